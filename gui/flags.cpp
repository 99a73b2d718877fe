/*
 * Lets the user pick a colour in the platform's dialog and hands it back only on confirmation.
 * SelectColor fills the dialog data through PreparationColorData, runs the dialog between two
 * notices to the main window and reads the result from the same data. The custom colours sit in
 * one static table, built on first use.
 */
#include "gui/flags.h"

#include <string>

#include "platform/ui/message_box.h"
#include "system/res_strings.h"

namespace {

constexpr plat::UINT kPopupBracket = 0x608; // to the main window around every popup

struct CustomColorTable {
    plat::COLORREF colours[plat::kCustomColourCount];
    CustomColorTable() {
        colours[0] = 0x010101;
        for (int n = 1; n < plat::kCustomColourCount; ++n) colours[n] = 0x101010u * n;
    }
};

} // namespace

plat::COLORREF* CustomColors() {
    static CustomColorTable table;
    return table.colours;
}

void PreparationColorData(unsigned long colour, plat::CHOOSECOLOR& data, plat::HWND) {
    data.flags = plat::CC_RGBINIT;
    data.error = 0;
    data.rgbResult = static_cast<plat::COLORREF>(colour);
    data.custColors = CustomColors();
}

bool SelectColor(plat::HWND parent, unsigned long& colour, plat::ResId title, plat::HINSTANCE module) {
    plat::CHOOSECOLOR data;
    PreparationColorData(colour, data, parent);
    data.owner = parent;
    if (!module && parent)
        module = reinterpret_cast<plat::HINSTANCE>(plat::GetWindowLongPtr(parent, plat::GWLP_HINSTANCE));
    const char* text = ItResId(title, module);
    plat::ColourDialog dialog(parent, data, text ? text : "");

    plat::HWND main = plat::GetAppMainWindow();
    plat::LPARAM window = reinterpret_cast<plat::LPARAM>(dialog.Handle());
    if (main) plat::SendMessage(main, kPopupBracket, 0, window);
    int answer = dialog.Execute();
    // Messages are handled while the dialog is open and the main window can be destroyed
    // meanwhile, so it is checked again before the closing notice.
    if (main && plat::IsWindow(main)) plat::SendMessage(main, kPopupBracket, 1, window);
    if (answer != plat::IDOK) return false;
    colour = data.rgbResult;
    return true;
}
