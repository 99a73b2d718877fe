#pragma once
// The colour dialog of the platform: a modal box in which the user picks a
// colour, offered the caller's 16 custom colours, which the box may change.
//
// It is a window of the window system (class kColourDialogClass) with OK and
// Cancel buttons. A hook, when set, answers in place of the user: it gets the
// data (and may change the colour and the custom colours) and returns IDOK or
// IDCANCEL, the way tests answer message boxes. Without a hook and without a
// display the box is cancelled at once, so headless runs never wait.
#include <functional>
#include <string>

#include "platform/gdi/types.h"
#include "platform/ui/window.h"

namespace plat {

enum : unsigned { CC_RGBINIT = 0x0001 };

struct CHOOSECOLOR {
    HWND owner = nullptr;
    COLORREF rgbResult = 0;         // the colour offered first and the colour chosen
    COLORREF* custColors = nullptr; // 16 colours, changed in place; may be null
    unsigned flags = 0;
    unsigned error = 0;
};

inline constexpr const char* kColourDialogClass = "Z5ColourDialog";
inline constexpr int kCustomColourCount = 16;

// One run of the dialog. The window exists from construction to destruction,
// so that callers can name it (in notices to the main window) before and
// after Execute.
class ColourDialog {
public:
    ColourDialog(HWND parent, CHOOSECOLOR& data, const std::string& title);
    ~ColourDialog();
    ColourDialog(const ColourDialog&) = delete;
    ColourDialog& operator=(const ColourDialog&) = delete;

    HWND Handle() const { return hwnd_; }
    // Runs the dialog modally; IDOK (the data hold the chosen colour) or IDCANCEL.
    int Execute();

private:
    HWND parent_;
    CHOOSECOLOR& data_;
    HWND hwnd_ = nullptr;
};

// The hook answers for the user: it may change data.rgbResult and the custom
// colours and returns IDOK or IDCANCEL. `dialog` is the dialog's window.
using ColourDialogHook = std::function<int(CHOOSECOLOR& data, HWND dialog, const std::string& title)>;
// Sets the hook; returns the previous one.
ColourDialogHook SetColourDialogHook(ColourDialogHook hook);

} // namespace plat
