#pragma once
// The help system of the window system: a window asks for a help file's
// contents or a topic by its context number. There is no help viewer on this
// machine; a hook (tests log through it) takes the requests, and without one
// every request fails.
#include <functional>
#include <string>

#include "platform/ui/window.h"

namespace plat {

enum : UINT { HELP_CONTEXT = 0x0001, HELP_QUIT = 0x0002, HELP_FINDER = 0x000B };

using HelpHook = std::function<bool(HWND window, const std::string& file, UINT command, uintptr_t data)>;
// Installs the hook (an empty one removes it); returns the previous one.
HelpHook SetHelpHook(HelpHook hook);
// The request to the hook; false without one.
bool WinHelp(HWND window, const char* file, UINT command, uintptr_t data);

} // namespace plat
