#pragma once
// The colour dialog of the platform: a modal box in which the user picks a
// colour, offered the caller's 16 custom colours, which the box may change.
//
// It is a dialog (the dialog class) with a grid of 48 basic colours, a grid
// of the 16 custom colours, the colour chosen shown large with its red,
// green and blue (0 to 255) in edit fields, a button that puts the colour
// into the custom colours, and OK and Cancel. A click on a swatch chooses its
// colour; OK (or Enter) ends with the colour chosen and the custom colours
// written back, Cancel, Escape and closing end with no choice.
//
// A hook, when set, answers in place of the user: it gets the data (and may
// change the colour and the custom colours) and returns IDOK or IDCANCEL, the
// way tests answer message boxes. Without a hook and without a display the box
// is cancelled at once, so headless runs never wait (what is waiting for the
// box when it starts is handled first).
#include <functional>
#include <memory>
#include <string>

#include "platform/gdi/types.h"
#include "platform/ui/window.h"

namespace plat {

enum : unsigned { CC_RGBINIT = 0x0001 };

struct CHOOSECOLOR {
    HWND owner = nullptr;
    COLORREF rgbResult = 0;         // the colour offered first (with CC_RGBINIT) and the colour chosen
    COLORREF* custColors = nullptr; // 16 colours, changed in place; may be null
    unsigned flags = 0;
    unsigned error = 0;
};

inline constexpr int kCustomColourCount = 16;
inline constexpr int kBasicColourCount = 48;

// The class of the swatch grids and of the large swatch.
inline constexpr const char* kColourGridClass = "Z5ColourGrid";
// The box's controls.
enum : int {
    kBasicColoursId = 0x2D0,
    kCustomColoursId,
    kChosenColourId,
    kRedEditId,
    kGreenEditId,
    kBlueEditId,
    kAddCustomColourId,
};

// The basic colours, row by row (8 to a row): from light tints through the
// full colours to dark shades, the last column grey from white to black.
COLORREF BasicColour(int index);
// A swatch of a grid (client coordinates); empty for an index outside it.
RECT ColourSwatchRect(HWND grid, int index);
// The swatch shown selected, -1 when none is.
int SelectedColourSwatch(HWND grid);

struct ColourChoice;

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
    std::unique_ptr<ColourChoice> choice_;
    HWND hwnd_ = nullptr;
};

// The hook answers for the user: it may change data.rgbResult and the custom
// colours and returns IDOK or IDCANCEL. `dialog` is the dialog's window.
using ColourDialogHook = std::function<int(CHOOSECOLOR& data, HWND dialog, const std::string& title)>;
// Sets the hook; returns the previous one.
ColourDialogHook SetColourDialogHook(ColourDialogHook hook);

} // namespace plat
