#pragma once
// Run-time loading of libraries.
//
// The system names libraries as its platform does ("VIEWER05.DLL", with or
// without a folder). Such a name maps to the shared object lib<base>.so in the
// same folder, base being the file name lower-cased without its extension; a
// name that already ends in ".so" is taken as it is. A library that registers
// its own resource module while it loads is known by that module; any other is
// registered under its base name.
#include <string>
#include <string_view>

#include "platform/resources/resources.h"

namespace plat {

// The host file name of the shared object that stands for a library name.
std::string SharedObjectName(std::string_view libraryName);

// Loads the library (again: raises its load count) and returns its module;
// null when it cannot be loaded, with ERROR_MOD_NOT_FOUND as the last error.
HINSTANCE LoadLibrary(std::string_view libraryName);

// The module of a library this process has loaded (linked in or through
// LoadLibrary), named by its platform or base name; null when there is none.
// Nothing is loaded.
HINSTANCE GetModuleHandle(std::string_view libraryName);

// The address of an exported function or variable of a loaded module, or null.
void* GetProcAddress(HINSTANCE module, const char* symbol);

// Lowers the load count of a library loaded by LoadLibrary; false for a module
// that LoadLibrary did not load.
bool FreeLibrary(HINSTANCE module);

} // namespace plat
