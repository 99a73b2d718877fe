#pragma once
// Flag words and the colour choice.
//
// ItFlags is the base from which drawing objects, tools, combo boxes and
// dialogs take their flag bits: one 8-bit field behind two virtual
// operations, which are the first two slots of every drawing object's table.
// A class needing more bits overrides both and keeps the high byte itself.
//
// SelectColor asks the user for a colour with the platform's colour dialog,
// titled from a string resource and bracketed by notices to the main window
// (message 0x608, wParam 0 before and 1 after, lParam the dialog window). The
// 16 custom colours of the dialog live for the whole process, so colours the
// user adds are offered again the next time.
#include <cstdint>

#include "platform/resources/resources.h"
#include "platform/ui/colour_dialog.h"
#include "platform/ui/window.h"

class ItFlags {
public:
    // Keeps the low 8 bits; the high 8 bits are dropped.
    virtual void InitFlags(unsigned short flags) { flags_ = static_cast<uint8_t>(flags); }
    virtual unsigned short GetFlags() const { return flags_; }

protected:
    // No virtual destructor: derived objects are never deleted through ItFlags.
    ~ItFlags() = default;

    uint8_t flags_ = 0;
};

// The flag word of text styles and font states: bits 0-1 alignment (0 left,
// 1 centre, 2 right, 3 justify), bit 2 bold, bit 3 italic, bit 4 underline,
// bit 7 (text styles only) size variants 1 to 3 in use.
class ItTeTextStyleFlags : public ItFlags {
public:
    ItTeTextStyleFlags() = default;
    ItTeTextStyleFlags(const ItTeTextStyleFlags&) = default;
    ItTeTextStyleFlags& operator=(const ItTeTextStyleFlags&) = default;

protected:
    ~ItTeTextStyleFlags() = default;
};

// The dialog's custom colours: 0x010101, then 0x101010 * n for n = 1 to 15.
plat::COLORREF* CustomColors();

// Fills the dialog data: CC_RGBINIT, no error, the colour, the custom colours.
// The parent is not used.
void PreparationColorData(unsigned long colour, plat::CHOOSECOLOR& data, plat::HWND parent);

// True and the chosen colour stored in `colour` when the user confirms; false
// with `colour` unchanged otherwise. The title is string `title` of `module`
// (null: the parent's module).
bool SelectColor(plat::HWND parent, unsigned long& colour, plat::ResId title, plat::HINSTANCE module);
