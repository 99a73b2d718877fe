#include "platform/ui/message_box.h"

#include <cstdio>
#include <utility>

namespace plat {

namespace {
MessageBoxHook& hook()
{
    static MessageBoxHook h;
    return h;
}

int DefaultAnswer(unsigned type)
{
    switch (type & 0x0F) {
    case MB_OKCANCEL: return IDOK;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDCANCEL;
    default: return IDOK;
    }
}
} // namespace

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned type, void* owner)
{
    if (hook())
        return hook()(MessageBoxRequest{owner, text, caption, type});
    // Without a window system attached the box is reported on the terminal
    // and answered with its default button.
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return DefaultAnswer(type);
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook h)
{
    return std::exchange(hook(), std::move(h));
}

} // namespace plat
