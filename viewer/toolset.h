#pragma once
// The controls of the frame's tool bar and status bar that follow the shown
// document: the bar, the status bar, the scale combo, the page edit, the two
// cursor-coordinate gadgets and the buttons of the five view processes, with
// the window they serve. The record never owns them: the bar code builds and
// destroys them; Reset only forgets them. Until the bars exist the record
// holds none and every operation does nothing.
#include <string>

#include "platform/owl/gadgets.h"
#include "platform/ole/embedding.h"
#include "platform/ui/window.h"

// Messages to the combo and the edit.
enum : plat::UINT {
    WM_SHOW_SCALE = 0x550, // wParam: flag; lParam: pointer to the double
    WM_SHOW_PAGE = 0x551,  // wParam: paged flag; lParam: the number
};

struct ViewerToolSet {
    plat::TWindow* bar = nullptr;
    plat::TWindow* status = nullptr;
    plat::TWindow* scaleCombo = nullptr;
    plat::TWindow* pageEdit = nullptr;
    plat::TTextGadget* cursorX = nullptr;
    plat::TTextGadget* cursorY = nullptr;
    plat::TButtonGadget* panButton = nullptr;
    plat::TButtonGadget* zoomFrameButton = nullptr;
    plat::TButtonGadget* rotateButton = nullptr;
    plat::TButtonGadget* rotateAutoButton = nullptr;
    plat::TButtonGadget* panoramaButton = nullptr;
    plat::TWindow* target = nullptr;
    bool topmost = false;

    void Reset() { *this = ViewerToolSet(); }
    void SetStatusText(const char* text);
    // Both gadgets show "%.2f" of their values, or are emptied.
    void ShowCursorPosition(double x, double y, bool clear);
    void ShowScale(bool flag, double scale);
    void ShowPage(int page, bool flag);
    // The combo's number. Only a finite positive scale is a scale: for any
    // other text the result is false. Letters after a number are dropped from
    // the combo, which then shows the value with no decimals.
    bool ReadScale(double& scale);
    // The page edit's number; false without an edit or for a text that is no
    // number in the range of an int.
    bool ReadPage(long& page);
    bool IsTargetAlive() const;
    void EnableControls(bool enable);
    void EnableScaleCombo(bool enable);
    void SetFocusScale();
    void SetFocusPage();
    // The button of the process kind takes the state.
    void SetProcessButton(unsigned kind, int state);
    plat::TButtonGadget* ButtonOf(unsigned kind) const;
    // The bar's tooltip window goes to the top of the z-order, among the
    // topmost windows while the frame is topmost.
    void PlaceTooltip();
    // A hidden bar and status bar come back when the frame's position change
    // shows it, or when it touches the z-order while the target is visible.
    void ShowBarsOnFramePosChange(const plat::WINDOWPOS& pos);
    // The windows lent to a container in place: the bar's docking window on
    // the left, the status bar at the bottom.
    void GetBarWindows(plat::TOcToolBarInfo& info) const;
};

// "%.2f" of any double, however long.
std::string FormatCoordinate(double value);
// "%.f" of any double.
std::string FormatScale(double value);
// A page number typed by the user: the whole text a decimal number; values
// outside long are false.
bool ParsePageNumber(const char* text, long& page);
// The 0-based page of a typed 1-based number, kept within 0 .. count - 1.
int ClampPage(long number, int count);
