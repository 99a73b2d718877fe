#pragma once
// The program's resources that the toolkit uses: the module "z5view" with the
// prompt of the manual shift (string 6252).
#include "platform/resources/resources.h"

plat::HINSTANCE ToolkitModule();
// A string of the program's module; "" when it is missing.
const char* ItToolkitString(unsigned id);
