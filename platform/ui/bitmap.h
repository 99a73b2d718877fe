#pragma once
// Bitmaps from module resources: a bitmap resource is a packed
// device-independent bitmap (header, colour table, rows) as the platform keeps it.
#include "platform/gdi/types.h"
#include "platform/resources/resources.h"

namespace plat {

// A 32-bit bitmap with the picture of the module's bitmap resource; null when
// the resource is missing or not a readable uncompressed bitmap.
HBITMAP LoadBitmap(HINSTANCE module, ResId id);

} // namespace plat
