/*
 * Null-aware and string-returning wrappers over the library's services: texts come through the
 * ring of ItResId, messages go to the main window, and folder and path results are copied into
 * strings.
 */
#include "system/opt_support.h"

#include "platform/ui/window.h"
#include "system/module01.h"
#include "system/res_strings.h"
#include "system/sys_helpers.h"
#include "system/sys_utils.h"

namespace optsupport {

const char* ResText(plat::ResId id, plat::HINSTANCE instance) {
    // Id 0 is answered here because ItResId would turn it into an empty text, while callers test
    // for null.
    if (id.IsNumber() && id.Number() == 0) return nullptr;
    const char* text = ItResId(id, nullptr, instance ? instance : Z5View01Instance());
    // A string the module lacks has no text (rather than an empty one).
    return text && *text ? text : (id.IsNumber() ? nullptr : text);
}

long SendToMainWindow(unsigned message, unsigned long wParam, long lParam) {
    plat::HWND w = GetMainWindow();
    return w ? static_cast<long>(plat::SendMessage(w, message, wParam, lParam)) : 0;
}

std::string ProgramFolder() {
    char buf[kMaxPathName];
    GetExePath(buf, sizeof buf);
    return buf;
}

std::string CompressPath(const std::string& path, int maxChars) {
    const char* shortened = ::CompressPath(path.c_str(), maxChars, false);
    return shortened ? shortened : path;
}

} // namespace optsupport
