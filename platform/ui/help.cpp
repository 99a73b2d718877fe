/*
 * Holds one hook in a function-local static, constructed at first use, and sends help requests to
 * it, a null file name as "".
 */
#include "platform/ui/help.h"

#include <utility>

namespace plat {

namespace {
HelpHook& HelpHookSlot() {
    static HelpHook hook;
    return hook;
}
} // namespace

HelpHook SetHelpHook(HelpHook hook) { return std::exchange(HelpHookSlot(), std::move(hook)); }

bool WinHelp(HWND window, const char* file, UINT command, uintptr_t data) {
    return HelpHookSlot() ? HelpHookSlot()(window, file ? file : "", command, data) : false;
}

} // namespace plat
