#pragma once
// What the window toolkit takes from the library's system services: string
// resources loaded and translated through the resource-string cache, and the
// colour of the work window from the screen options.
//
// The system services sit beside the toolkit in the same library and install
// these when the library loads (system/toolkit_services.cpp), so that the
// toolkit's own files need nothing from them at link time. Without them
// (the toolkit linked alone) texts come straight from the string table,
// untranslated, and the work window has the system's window colour.
#include <cstdint>

#include "platform/resources/resources.h"

struct ToolkitServices {
    // The text of string `id` of a module; "" when there is none. The pointer
    // stays valid until several more texts have been asked for.
    const char* (*resourceText)(plat::ResId id, plat::HINSTANCE module) = nullptr;
    // The module of this library, whose string table holds the toolkit's texts.
    plat::HINSTANCE (*libraryModule)() = nullptr;
    // The background colour of document windows.
    uint32_t (*workWindowColor)() = nullptr;
};

void SetToolkitServices(const ToolkitServices& services);

// Through the installed services, or their stand-ins.
const char* ToolkitText(plat::ResId id, plat::HINSTANCE module);
const char* ToolkitLibraryText(unsigned id);
plat::HINSTANCE ToolkitLibraryModule();
uint32_t ToolkitWorkWindowColor();
