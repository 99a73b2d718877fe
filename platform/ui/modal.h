#pragma once
// The loop of a modal window (message boxes, dialogs): the window's owner is
// disabled while it runs; Enter and Escape typed anywhere in the window go to
// the window itself as WM_KEYDOWN; keyboard and mouse input for other windows
// is dropped; the loop ends when `done` says so, when the window is destroyed,
// or at WM_QUIT, which is posted again for the outer loop.
#include <functional>

#include "platform/ui/window.h"

namespace plat {

void RunModalLoop(HWND window, HWND owner, const std::function<bool()>& done);

} // namespace plat
