/*
 * Carries values between the viewer's tool controls and the code that drives them. Numbers going
 * out are formatted as text or sent as messages to the scale and page fields; captions coming back
 * are parsed, and the caller's variable is set only when a page parses. The methods share the
 * window pointers of the tool set, which may be null or have no handle yet, so they test these
 * before use. The rest keeps button states, focus and the visibility of the bars in step with the
 * target window.
 */
#include "viewer/toolset.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/edit_helpers.h"
#include "gui/view_process.h"
#include "platform/ui/window.h"

namespace {
// The buffer holds 49 characters and the terminator, so a longer caption comes back cut.
std::string CaptionOf(plat::TWindow* window) {
    char text[50] = {};
    window->GetWindowText(text, int(sizeof text));
    return text;
}
} // namespace

namespace {
std::string Format(const char* format, double value) {
    // The first call only measures; the second needs one byte more for the terminator, which the
    // final resize drops again.
    int length = std::snprintf(nullptr, 0, format, value);
    if (length <= 0) return std::string();
    std::string text(size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, value);
    text.resize(size_t(length));
    return text;
}
} // namespace

std::string FormatCoordinate(double value) { return Format("%.2f", value); }
std::string FormatScale(double value) { return Format("%.f", value); }

// Blanks around the number are accepted, other trailing text is not: "12 " gives 12, "12a" fails.
// Zero and negative numbers pass, so the range is left to ClampPage.
bool ParsePageNumber(const char* text, long& page) {
    if (!text) return false;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE) return false;
    while (*end == ' ') ++end;
    if (*end) return false;
    page = value;
    return true;
}

// Turns a page number counted from 1 into an index from 0, held within the document: of 5 pages, 3
// gives 2, 0 gives 0 and 9 gives 4. Without pages the result is -1.
int ClampPage(long number, int count) {
    if (count <= 0) return -1;
    if (number < 1) return 0;
    if (number > count) return count - 1;
    return int(number - 1);
}

void ViewerToolSet::SetStatusText(const char* text) {
    if (auto* bar = dynamic_cast<plat::TStatusBar*>(status)) bar->SetText(text ? text : "");
}

void ViewerToolSet::ShowCursorPosition(double x, double y, bool clear) {
    if (!cursorX || !cursorY) return;
    cursorX->SetText(clear ? "" : FormatCoordinate(x).c_str());
    cursorY->SetText(clear ? "" : FormatCoordinate(y).c_str());
    // Paints the new coordinates at once instead of waiting for the message queue to run empty.
    if (status && status->GetHandle()) plat::UpdateWindow(status->GetHandle());
}

void ViewerToolSet::ShowScale(bool flag, double scale) {
    // The message carries the address of a local parameter, so it must be sent, not posted, and
    // the receiver may not keep the pointer.
    if (scaleCombo) scaleCombo->SendMessage(WM_SHOW_SCALE, flag, reinterpret_cast<plat::LPARAM>(&scale));
}

void ViewerToolSet::ShowPage(int page, bool flag) {
    if (pageEdit) pageEdit->SendMessage(WM_SHOW_PAGE, flag, page);
}

bool ViewerToolSet::ReadScale(double& scale) {
    if (!scaleCombo) return false;
    return ReadScaleText(CaptionOf(scaleCombo).c_str(), scale);
}

bool ViewerToolSet::ReadPage(long& page) {
    if (!pageEdit) return false;
    return ParsePageNumber(CaptionOf(pageEdit).c_str(), page);
}

bool ViewerToolSet::IsTargetAlive() const { return target && plat::IsWindow(target->GetHandle()); }

void ViewerToolSet::EnableControls(bool enable) {
    for (plat::TWindow* w : {bar, scaleCombo, pageEdit})
        if (w && w->GetHandle() && w->IsWindowEnabled() != enable) w->EnableWindow(enable);
}

void ViewerToolSet::EnableScaleCombo(bool enable) {
    if (scaleCombo && scaleCombo->GetHandle()) scaleCombo->EnableWindow(enable);
}

// A field entered by its access key has its whole text selected, so that
// what is typed replaces it (as when Tab enters it).
void ViewerToolSet::SetFocusScale() {
    if (!scaleCombo || !scaleCombo->GetHandle()) return;
    scaleCombo->SetFocus();
    // The combo box takes both ends of the selection packed in lParam, start low and end high; -1
    // as the end means to the end of the text.
    scaleCombo->SendMessage(plat::CB_SETEDITSEL, 0, plat::MAKELPARAM(0, -1));
}

void ViewerToolSet::SetFocusPage() {
    if (!pageEdit || !pageEdit->GetHandle()) return;
    pageEdit->SetFocus();
    pageEdit->SendMessage(plat::EM_SETSEL, 0, -1);
}

plat::TButtonGadget* ViewerToolSet::ButtonOf(unsigned kind) const {
    switch (kind) {
    case kCmdZoomFrame: return zoomFrameButton;
    case kCmdShift:
    case kCmdShift3D: return panButton;
    case kCmdRotate: return rotateButton;
    case kCmdRotateAuto: return rotateAutoButton;
    case kCmdPanorama: return panoramaButton;
    default: return nullptr;
    }
}

void ViewerToolSet::SetProcessButton(unsigned kind, int state) {
    if (plat::TButtonGadget* button = ButtonOf(kind))
        button->SetButtonState(state ? plat::TButtonGadget::Down : plat::TButtonGadget::Up);
}

void ViewerToolSet::PlaceTooltip() {
    auto* gadgets = dynamic_cast<plat::TGadgetWindow*>(bar);
    plat::TTooltip* tip = gadgets ? gadgets->GetTooltip() : nullptr;
    if (!tip || !tip->GetHandle()) return;
    tip->SetWindowPos(topmost ? plat::HWND_TOP : plat::HWND_TOPMOST, 0, 0, 0, 0,
                      plat::SWP_NOMOVE | plat::SWP_NOSIZE | plat::SWP_NOACTIVATE);
}

void ViewerToolSet::ShowBarsOnFramePosChange(const plat::WINDOWPOS& pos) {
    if (!bar || !bar->GetHandle() || bar->IsWindowVisible() || !status || !status->GetHandle()) return;
    const bool shown = (pos.flags & plat::SWP_SHOWWINDOW) != 0;
    const bool reordered = (pos.flags & plat::SWP_NOZORDER) == 0;
    // A change of z-order counts only while the target is alive and visible; being shown counts by
    // itself.
    if (shown || (reordered && IsTargetAlive() && target->IsWindowVisible())) {
        bar->Show(plat::SW_SHOW);
        status->Show(plat::SW_SHOW);
    }
}

void ViewerToolSet::GetBarWindows(plat::TOcToolBarInfo& info) const {
    plat::TWindow* dock = bar ? bar->GetParentO() : nullptr;
    info.left = dock ? dock->GetHandle() : nullptr;
    info.bottom = status ? status->GetHandle() : nullptr;
}
