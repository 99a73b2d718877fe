#pragma once
// The resource module of the drawing library ("z5view04") and its module
// object "ObjDLL", created when the library loads and destroyed when it
// unloads. The setup pages, hatch builders, raster objects and style previews
// load their resources through the module object; the drawing options and the
// style and symbol banks use the instance handle directly.
#include "platform/resources/module.h"
#include "platform/resources/resources.h"

// The instance handle of this library's resources.
plat::HINSTANCE Z5View04Instance();

// The module object of this library; null before load and after unload.
plat::TModule* ObjModule();
