/*
 * Builds the viewer's tool bar and status bar and runs the scale and page fields in the status
 * bar. BuildViewerBars creates the windows and records them in a ViewerToolSet, and
 * DestroyViewerBars takes them down again. Keys typed in a field go through its window procedure
 * to MyStatus, which reads the text, puts the saved text back when it cannot be used, and
 * otherwise updates the field before telling the frame with WM_SCALE_ENTERED or WM_PAGE_ENTERED. A
 * choice from the dropped list takes a longer way: its closing posts WM_STATUS_CLOSEUP, and
 * CloseUp then decides by the flags set meanwhile. The tool bar stores its visibility and place in
 * regValue as it is destroyed, so regValue has to outlive it.
 */
#include "viewer/bars.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/edit_helpers.h"
#include "platform/ui/accel.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/sysparams.h"
#include "system/sys_utils.h"
#include "viewer/frame.h"
#include "viewer/harbor.h"
#include "viewer/reg_value.h"
#include "viewer/strings.h"

using namespace plat;

// OwlMain sets this from the command line before the frame is made; BuildViewerBars reads it while
// filling the tool bar, so a later change does not affect a bar already built.
bool runsEmbedded = false;

// The order must stay ascending: ShowScale looks for the first larger item to place a new scale,
// and StepToNearest relies on the same order. The count of 15 is also the threshold in MyCombo's
// WM_ENABLE case.
const char* const kScalePresets[15] = {"0.100", "0.200", "0.250", "0.400", "0.500", "0.667", "0.800", "1.000",
                                       "1.250", "1.500", "2.000", "2.500", "4.000", "5.000", "10.000"};

namespace {
// ScaleText refuses a longer text too, so a scale it formats fits what the user may type.
constexpr int kTextLimit = 20;  // of the scale field
constexpr size_t kSavedText = 49; // characters kept of a field's text

// The scale field set up last, and its edit's own procedure.
MyStatus* g_comboStatus = nullptr;
// Null until the first MyCombo::SetupWindow; ScaleEditProc then falls back to DefWindowProc.
WNDPROC g_editProc = nullptr;

std::string Cut(const std::string& text) { return text.substr(0, std::min(text.size(), kSavedText)); }

// Texts to be read and texts to be saved both come through here, so they are cut at the same
// length.
std::string TextOf(HWND hwnd) { return Cut(WindowText(hwnd)); }

// Loaded at the first call and kept for the rest of the run; both fields share the table.
HACCEL ScaleKeys() {
    static HACCEL keys = LoadAccelerators(ViewerModule(), ResId(unsigned(IDA_SCALE_FIELD)));
    return keys;
}

// The fields paint over their own border: a face-coloured strip and a recessed frame.
void PaintFieldBorder(HWND hwnd) {
    // Drawn outside the control's own painting, so callers run this after the base class has
    // handled WM_PAINT, or the control would paint over it. The rectangle has the window's size
    // moved to the origin. With borders one pixel wide, the strip covers two pixels on each side
    // and the recessed frame goes on top of it.
    HDC dc = GetDC(hwnd);
    if (!dc) return;
    RECT w;
    GetWindowRect(hwnd, &w);
    TRect r(0, 0, w.right - w.left, w.bottom - w.top);
    const int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    FillRectColour(dc, {r.left, r.top, r.right, r.top + 2 * by}, face);
    FillRectColour(dc, {r.left, r.bottom - 2 * by, r.right, r.bottom}, face);
    FillRectColour(dc, {r.left, r.top, r.left + 2 * bx, r.bottom}, face);
    FillRectColour(dc, {r.right - 2 * bx, r.top, r.right, r.bottom}, face);
    Draw3DFrame(dc, r, 3);
    ReleaseDC(hwnd, dc);
}

// Enter, F4 and the typed characters of either field; true when taken.
bool FieldKey(MyStatus* status, UINT message, WPARAM key, bool scale, HWND combo) {
    if (!status) return false;
    // True here means that the character is swallowed: one outside the field's set never reaches
    // the control.
    if (message == WM_CHAR) return !(scale ? IsScaleCharacter(unsigned(key)) : IsFieldCharacter(unsigned(key)));
    if (message != WM_KEYDOWN) return false;
    if (key == VK_RETURN) {
        if (scale)
            status->AcceptScale();
        else
            status->AcceptPage();
        return true;
    }
    // F4 closes a dropped list without a choice. The key is marked but not taken, so the combo box
    // still gets it and closes the list; CloseUp later sees the mark and restores the saved text.
    if (key == 0x73 /* F4 */ && scale && combo && SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0))
        status->cancelled = true;
    return false;
}

// The status bar of the scale field that holds the edit: the one set up last
// unless the edit's own combo box says otherwise.
MyStatus* StatusOfEdit(HWND combo) {
    // The lookup through the parent matters when more than one status bar exists, since
    // g_comboStatus knows just the latest one.
    if (auto* field = dynamic_cast<MyCombo*>(TWindow::GetWindowPtr(combo)))
        if (auto* status = dynamic_cast<MyStatus*>(field->Parent)) return status;
    return g_comboStatus;
}

// The fields' own keys (Escape: command 20033 to the field, the combo box
// for the scale field's edit); true when the key was one.
bool FieldCommandKey(HWND field, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A window procedure gets the parts of a message, while TranslateAccelerator wants a whole
    // MSG. The message keeps the window that got the key, but the resulting WM_COMMAND goes to the
    // field, whose WindowProc handles kCmdEscape.
    MSG msg;
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    return TranslateAccelerator(field, ScaleKeys(), &msg);
}

// Whether the user is typing into the field's edit: it has the keys and
// holds what was typed since its text was last set. The view shows its scale
// and page in the fields on every paint, which may come between two keys:
// what is being typed is kept until it is taken or left.
bool BeingTyped(HWND edit) {
    // Setting an edit's text from the program clears its modify flag, so the flag tells typed text
    // from shown text.
    return edit && GetFocus() == edit && SendMessage(edit, plat::EM_GETMODIFY, 0, 0) != 0;
}

// Where the frame keeps its view, as the fields' focus goes back there.
HWND FocusHome(MyFrame* frame) {
    // The view can exist before its window does, so its handle is tested as well; without one the
    // frame itself gets the focus. Null means that there is nowhere to go, and callers then leave
    // the focus alone.
    if (!frame) return nullptr;
    if (frame->View() && frame->View()->GetHandle()) return frame->View()->GetHandle();
    return frame->GetHandle();
}

// Replaces the procedure of the edit inside the combo box, because the keys go to that child
// window and not to MyCombo. Returning 0 takes a message; whatever is left goes on to the edit's
// former procedure.
LRESULT ScaleEditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND combo = GetParent(hwnd);
    MyStatus* status = StatusOfEdit(combo);
    switch (message) {
    case WM_SETFOCUS:
        if (status) status->FocusReport();
        break;
    case WM_KEYDOWN:
        if (FieldCommandKey(combo, hwnd, message, wParam, lParam)) return 0;
        if (FieldKey(status, message, wParam, true, combo)) return 0;
        if (wParam == VK_TAB && status && SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0)) {
            // Tab takes the item of the dropped list and moves on: to the
            // page field, else (a drawing has no pages) back to the view.
            status->tabbedOut = true;
            // tabbedOut has to be set before this call, which may close the list and move the
            // focus. CloseUp passes the flag on to the frame when the posted message arrives.
            LRESULT result = g_editProc ? CallWindowProc(g_editProc, hwnd, message, wParam, lParam) : 0;
            // The edit still having the focus means that Tab found no other field to go to.
            if (GetFocus() == hwnd)
                if (HWND home = FocusHome(status->Frame())) plat::SetFocus(home);
            return result;
        }
        break;
    case WM_CHAR:
        if (FieldKey(status, message, wParam, true, combo)) return 0;
        break;
    default: break;
    }
    return g_editProc ? CallWindowProc(g_editProc, hwnd, message, wParam, lParam)
                      : DefWindowProc(hwnd, message, wParam, lParam);
}

// One module object for the whole run, so the pointers handed to the windows here stay valid as
// long as they do.
TModule* ViewerTModule() {
    static TModule module(ViewerModule());
    return &module;
}

} // namespace

// Backspace arrives as a WM_CHAR like the printable characters; without it in the set, typed text
// could not be deleted with that key.
bool IsFieldCharacter(unsigned c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '+' || c == 'e' || c == 'E' || c == ' ' ||
           c == VK_BACK;
}

// The page field refuses the comma and the colon; for the scale, ReadScaleText decides what a text
// with them means.
bool IsScaleCharacter(unsigned c) { return IsFieldCharacter(c) || c == ',' || c == ':'; }

// Formats with six decimals: 0.5 becomes "0.500000". The limit of 20 characters leaves 13 digits
// before the point, so 1e12 still fits and 1e13 does not. A scale of 0.0000001 would be written
// "0.000000" and is refused because it reads back as zero. On false, text keeps its old value.
bool ScaleText(double scale, std::string& text) {
    if (!std::isfinite(scale) || scale <= 0) return false;
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, "%f", scale);
    // Too large for the field, or too small to read back as a scale.
    if (n <= 0 || n > kTextLimit || std::strtod(buffer, nullptr) <= 0) return false;
    text = buffer;
    return true;
}

// Type 1 is a flat frame in the window frame colour and ignores the four side flags. Type 2 is
// raised and type 3 recessed, both with the sides asked for; other types draw nothing.
void Draw3DFrame(HDC dc, const TRect& r, int type, bool left, bool top, bool right, bool bottom) {
    const int bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
    if (type == 1) {
        COLORREF c = GetSysColor(COLOR_WINDOWFRAME);
        FillRectColour(dc, {r.left, r.top, r.right, r.top + by}, c);
        FillRectColour(dc, {r.left, r.bottom - by, r.right, r.bottom}, c);
        FillRectColour(dc, {r.left, r.top, r.left + bx, r.bottom}, c);
        FillRectColour(dc, {r.right - bx, r.top, r.right, r.bottom}, c);
        return;
    }
    // A complete recessed frame is left to TUIBorder; a partial one goes on to the strips below.
    if (type == 3 && left && top && right && bottom) {
        TUIBorder(r, TUIBorder::Recessed).Paint(dc);
        return;
    }
    if (type != 2 && type != 3) return;
    COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    COLORREF first = type == 2 ? light : dark, second = type == 2 ? dark : light;
    // Bottom and right are filled last, so they own the corners they share with the top and left
    // strips.
    if (top) FillRectColour(dc, {r.left, r.top, r.right, r.top + by}, first);
    if (left) FillRectColour(dc, {r.left, r.top, r.left + bx, r.bottom}, first);
    if (bottom) FillRectColour(dc, {r.left, r.bottom - by, r.right, r.bottom}, second);
    if (right) FillRectColour(dc, {r.right - bx, r.top, r.right, r.bottom}, second);
}

// ---- The tool bar ------------------------------------------------------------------

MyBar::MyBar(MyFrame* frame, int location)
    : TWindow(frame, nullptr, ViewerTModule()),
      TDockableControlBar(frame,
                          location == alLeft || location == alRight ? TGadgetWindow::Vertical
                                                                    : TGadgetWindow::Horizontal,
                          new TFont("MS Sans Serif", -13), ViewerTModule()),
      frame_(frame) {
    SetWindowText(ViewerString(IDS_FRAME_TITLE).c_str());
}

void MyBar::Paint(TDC& dc, bool erase, TRect& rect) {
    TRect r = GetClientRect();
    // A floating bar gets neither frame nor grip here.
    if (!dynamic_cast<TFloatingSlip*>(GetSlip())) {
        Draw3DFrame(dc, r, 2);
        // The grip: two raised lines at the start.
        bool across = GetDirection() == Horizontal;
        // On a horizontal bar the two lines start at x 3 and 6 and are two pixels wide; on a
        // vertical bar the same numbers apply to y.
        for (int i = 0; i < 2; ++i) {
            int at = 3 + 3 * i;
            TRect g = across ? TRect(at, 3, at + 2, r.bottom - 3) : TRect(3, at, r.right - 3, at + 2);
            Draw3DFrame(dc, g, 2);
        }
    }
    PaintGadgets(dc, erase, rect);
}

// Only -1 really destroys the bar. Any other value, as from closing it, hides the window and keeps
// it for being shown again.
void MyBar::Destroy(int retVal) {
    if (retVal == -1)
        TDockableControlBar::Destroy(retVal);
    else if (GetHandle())
        Show(SW_HIDE);
}

std::string MyBar::GetHintText(unsigned id, bool tooltip) {
    if (!frame_) return TGadgetWindow::GetHintText(id, tooltip);
    if (tooltip) return frame_->TooltipText(id);
    char text[256] = {};
    frame_->GetHintText(id, text, int(sizeof text), MyFrame::hintStatus);
    return text;
}

// On false the two results are left untouched; otherwise the frame answers both, as CommandEnabled
// also fills in checked.
bool MyBar::QueryCommand(unsigned id, bool& enabled, bool& checked) {
    if (!frame_) return false;
    enabled = frame_->CommandEnabled(id, checked);
    return true;
}

LRESULT MyBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Saved before the base class handles the message, while the style, the slip and its window
    // can still be asked. regValue must therefore still exist: the display-lost handler in OwlMain
    // destroys the frame before it calls FreeViewerGlobals, which writes and deletes the settings.
    if (message == WM_DESTROY && regValue) {
        bool visible = GetStyle() & WS_VISIBLE;
        // Changes the visibility bit alone; the other flags keep their values.
        regValue->flags = uint8_t(visible ? regValue->flags | RegValue::kBarVisible
                                          : regValue->flags & ~RegValue::kBarVisible);
        TDockingSlip* slip = GetSlip();
        regValue->barLocation = slip ? slip->GetLocation() : alNone;
        // The floating rectangle is stored just for a bar that floats, so a docked one leaves the
        // last floating place as it was.
        if (regValue->barLocation == alNone && slip && slip->GetSlipWindow()->GetHandle()) {
            TRect r = slip->GetSlipWindow()->GetWindowRect();
            regValue->floatLeft = r.left;
            regValue->floatTop = r.top;
            regValue->floatRight = r.right;
            regValue->floatBottom = r.bottom;
        }
    }
    return TDockableControlBar::WindowProc(message, wParam, lParam);
}

// ---- The scale field -------------------------------------------------------------------

MyCombo::MyCombo(TWindow* frame)
    : TComboBox(frame, kIdScaleField, 0, 0, 80, 100, CBS_DROPDOWN, kTextLimit, ViewerTModule()) {
    // Sorting is switched off because a sort by text would put "10.000" before "2.000"; ShowScale
    // finds the numeric place itself. The border goes because PaintFieldBorder draws one. The
    // field starts disabled until ShowScale has a scale to show.
    Attr.Style = (Attr.Style & ~(uint32_t(WS_BORDER) | uint32_t(CBS_SORT))) | WS_DISABLED;
}

void MyCombo::SetupWindow() {
    TComboBox::SetupWindow();
    HFONT font = nullptr;
    if (auto* window = dynamic_cast<TGadgetWindow*>(Parent)) {
        font = window->GetFont();
        SendMessage(WM_SETFONT, WPARAM(font), 0);
    }
    // The window system's combo box is as high as its field; its list drops
    // below it.
    SetWindowPos(nullptr, 0, 0, Attr.W, GetStandartGadgetHeight(font),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessage(CB_LIMITTEXT, kTextLimit, 0);
    // By now Parent has to be the status bar. With another parent this becomes null, and
    // ScaleEditProc then passes keys on without acting on them.
    g_comboStatus = dynamic_cast<MyStatus*>(Parent);
    edit = GetDlgItem(GetHandle(), kComboEditId);
    if (edit) {
        WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(edit, GWLP_WNDPROC));
        // An edit that already has ScaleEditProc must not have it stored as the former procedure,
        // or the procedure would call itself without end.
        if (previous != &ScaleEditProc) g_editProc = previous;
        SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&ScaleEditProc));
    }
}

// The keys normally belong to the edit inside, so comparing with the combo box alone would miss a
// field in use.
bool MyCombo::HasFocus() const {
    HWND focus = GetFocus();
    return focus && (focus == GetHandle() || (edit && focus == edit));
}

// With insert set, for a scale the user entered, a value not yet in the list becomes a new item.
// Without it, as for a scale reported by the view, just the field's text changes, and not at all
// while the user is typing.
void MyCombo::ShowScale(bool insert, double scale) {
    auto* status = dynamic_cast<MyStatus*>(Parent);
    if (!insert && BeingTyped(edit)) return;
    for (int i = 0, n = GetCount(); i < n; ++i) {
        char text[64] = {};
        // An item that would not fit the buffer with its NUL is passed over.
        if (GetStringLen(i) >= int(sizeof text)) continue;
        GetString(text, i);
        // Compared as numbers, so 0.5 selects "0.500" instead of adding "0.500000" beside it.
        if (std::fabs(std::strtod(text, nullptr) - scale) < 1e-6) {
            SetSelIndex(i);
            // While the field has the focus, the saved text must follow what is shown, or leaving
            // the field would bring the previous scale back.
            if (status && HasFocus()) status->SaveScaleText();
            return;
        }
    }
    std::string text;
    if (!ScaleText(scale, text)) return; // no list item from a value that is no scale
    // Finds the first item larger than the scale: 0.3 goes before "0.400", at index 3 of the
    // presets. With no larger item, at ends as the count and the scale goes last.
    int at = 0;
    for (int n = GetCount(); at < n; ++at) {
        char item[64] = {};
        if (GetStringLen(at) >= int(sizeof item)) continue;
        GetString(item, at);
        if (std::strtod(item, nullptr) > scale) break;
    }
    if (insert) {
        int index = InsertString(text.c_str(), at);
        if (index >= 0) SetSelIndex(index);
    } else {
        SetWindowText(text.c_str());
        SetEditSel(0, 0);
    }
    if (status && HasFocus()) status->SaveScaleText();
    // The first scale shown meets an empty list, finds no match and so gets here; enabling the
    // window then fills in the presets through WM_ENABLE.
    if (!IsWindowEnabled()) EnableWindow(true);
}

// Down picks the first item larger than the field's value, up the last smaller one: from 0.3 they
// lead to "0.400" and "0.250". At either end nothing is selected, but the result is still true and
// the key is used up. An unreadable text gives false, and the key takes its usual way.
bool MyCombo::StepToNearest(bool down) {
    double value = 0;
    if (!ReadScaleText(WindowText(GetHandle()).c_str(), value)) return false;
    // The presets and the scales shown stand in the list in order.
    int target = -1;
    for (int i = 0, n = GetCount(); i < n; ++i) {
        char text[64] = {};
        if (GetStringLen(i) >= int(sizeof text)) continue;
        GetString(text, i);
        const double item = std::strtod(text, nullptr);
        // The margin of 1e-6 keeps the current scale itself from counting as its own neighbour
        // after rounding.
        if (down ? item > value + 1e-6 : item < value - 1e-6) {
            target = i;
            if (down) break;
        }
    }
    if (target >= 0) SetSelIndex(target);
    return true;
}

LRESULT MyCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    auto* status = dynamic_cast<MyStatus*>(Parent);
    switch (message) {
    case WM_KEYDOWN:
        if ((wParam == VK_DOWN || wParam == VK_UP) && StepToNearest(wParam == VK_DOWN)) return 0;
        if (FieldKey(status, message, wParam, true, GetHandle())) return 0;
        break;
    case WM_CHAR:
        if (FieldKey(status, message, wParam, true, GetHandle())) return 0;
        break;
    case WM_SETFOCUS:
        if (status) status->FocusReport();
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kCmdEscape) {
            if (status) status->Cancel(true);
            return 0;
        }
        break;
    case WM_PAINT: {
        LRESULT result = TComboBox::WindowProc(message, wParam, lParam);
        PaintFieldBorder(GetHandle());
        return result;
    }
    case WM_SHOW_SCALE:
        // lParam is the address of a double, in AcceptScale that of a local variable, so this
        // message must be sent and not posted.
        if (lParam) ShowScale(wParam != 0, *reinterpret_cast<const double*>(lParam));
        return 0;
    case WM_ENABLE:
        // The test keeps the presets from being added again each time the field is enabled.
        if (wParam && GetCount() < 15)
            for (const char* preset : kScalePresets) AddString(preset);
        break;
    default: break;
    }
    return TComboBox::WindowProc(message, wParam, lParam);
}

// ---- The page field ----------------------------------------------------------------------

MyEdit::MyEdit(TWindow* frame) : TEdit(frame, kIdPageField, "", 0, 0, 50, 21, 0, false, ViewerTModule()) {
    constexpr uint32_t kWantReturn = 0x1000, kAutoHScroll = 0x80, kAutoVScroll = 0x40;
    // Starts disabled; WM_SHOW_PAGE enables the field once there is a page to show, and disables
    // it again for a view without pages.
    Attr.Style |= WS_DISABLED | kWantReturn | kAutoHScroll | kAutoVScroll;
}

void MyEdit::SetupWindow() {
    TEdit::SetupWindow();
    if (auto* window = dynamic_cast<TGadgetWindow*>(Parent))
        SendMessage(WM_SETFONT, WPARAM(HFONT(window->GetFont())), 0);
    status_ = dynamic_cast<MyStatus*>(Parent);
}

LRESULT MyEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
        if (FieldCommandKey(GetHandle(), GetHandle(), message, wParam, lParam)) return 0;
        // The key goes on to the base class, but the character Return produces is refused in the
        // WM_CHAR case, so no line break gets into the text.
        if (wParam == VK_RETURN && status_) status_->AcceptPage();
        break;
    case WM_CHAR:
        if (!IsFieldCharacter(unsigned(wParam))) return 0;
        break;
    case WM_SETFOCUS:
        if (status_) status_->FocusReport();
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kCmdEscape) {
            if (status_) status_->Cancel(false);
            return 0;
        }
        break;
    case WM_PAINT: {
        LRESULT result = TEdit::WindowProc(message, wParam, lParam);
        PaintFieldBorder(GetHandle());
        return result;
    }
    case WM_SHOW_PAGE:
        // A non-zero wParam shows the page number in lParam; zero empties and disables the field,
        // even if the user is typing there.
        if (wParam) {
            if (BeingTyped(GetHandle())) return 0;
            char text[32];
            std::snprintf(text, sizeof text, "%ld", long(lParam));
            SetWindowText(text);
            if (!IsWindowEnabled()) EnableWindow(true);
            // A field that has the keys (Tab from the scale list took them
            // there before the view showed its page) keeps its whole text
            // selected, so that the page typed replaces it.
            if (plat::GetFocus() == GetHandle()) SendMessage(plat::EM_SETSEL, 0, -1);
        } else {
            SetWindowText("");
            EnableWindow(false);
        }
        return 0;
    default: break;
    }
    return TEdit::WindowProc(message, wParam, lParam);
}

// ---- Gadgets ---------------------------------------------------------------------------------

MyGadget::MyGadget(TWindow& control) : TControlGadget(control) {
    // The control gets a pointer back to its gadget, for whichever of the two field types it is.
    if (auto* combo = dynamic_cast<MyCombo*>(&control)) combo->gadget = this;
    if (auto* edit = dynamic_cast<MyEdit*>(&control)) edit->gadget = this;
}

void MyGadget::Inserted() {
    TControlGadget::Inserted();
    // The fields paint their own border, so one from the gadget would double it.
    SetBorderStyle(None);
}

void MyGadget::SetBounds(const TRect& bounds) {
    TGadget::SetBounds(bounds);
    TSize d;
    // The plain gadget's size stands for the space around the control, both sides together. If
    // d.cx is 6, bounds from 10 to 70 put the control at 13 with a width of 54. Its height stays
    // its own, since the combo box has set that to match its font.
    TGadget::GetDesiredSize(d);
    if (!Control->GetHandle()) return;
    TRect own = Control->GetWindowRect();
    Control->SetWindowPos(nullptr, bounds.left + d.cx / 2, bounds.top + d.cy / 2, bounds.Width() - d.cx,
                          own.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Registers tooltips for the control and for its child windows, such as the edit in the combo box,
// which receive the mouse themselves. Every window is entered twice: by its rectangle in the
// status bar's coordinates and by its handle.
void MyGadget::Created() {
    TControlGadget::Created();
    TTooltip* tip = Window ? Window->GetTooltip() : nullptr;
    if (!tip || !tip->GetHandle() || !Control->GetHandle()) return;
    std::string text = ViewerString(Control->GetId());
    auto addPair = [&](HWND control, unsigned id, bool callback) {
        TOOLINFO byRect;
        byRect.hwnd = Window->GetHandle();
        byRect.uId = id;
        RECT r;
        GetWindowRect(control, &r);
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ScreenToClient(Window->GetHandle(), &a);
        ScreenToClient(Window->GetHandle(), &b);
        byRect.rect = {a.x, a.y, b.x, b.y};
        // A child's rectangle asks for its text when the tip is shown; MyStatus::GetHintText
        // answers for the edit's id with the text of the scale field.
        byRect.lpszText = callback ? LPSTR_TEXTCALLBACK : text.data();
        tip->AddTool(byRect);
        TOOLINFO byWindow;
        byWindow.uFlags = TTF_IDISHWND;
        byWindow.hwnd = Window->GetHandle();
        byWindow.uId = reinterpret_cast<uintptr_t>(control);
        byWindow.lpszText = text.data();
        tip->AddTool(byWindow);
    };
    addPair(Control->GetHandle(), Control->GetId(), false);
    for (HWND child = GetWindow(Control->GetHandle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        addPair(child, unsigned(GetDlgCtrlID(child)), true);
}

MyTextGadget::MyTextGadget(int id, unsigned textId, TAlign align, unsigned numChars, const char* text)
    : TTextGadget(id, Recessed, align, numChars, text) {
    // A text number other than 0 wins over the text given to the constructor.
    if (textId) Text = ViewerString(textId);
}

void MyTextGadget::GetDesiredSize(TSize& size) {
    // Measured without the mnemonic's "&".
    std::string measured = Text;
    if (size_t amp = measured.find('&'); amp != std::string::npos) measured.erase(amp, 1);
    // The base class measures Text itself, so the shortened text stands in for it during the call
    // and must be put back afterwards.
    std::string own = std::exchange(Text, measured);
    TTextGadget::GetDesiredSize(size);
    Text = own;
    TGadget::TBorders b = GetBorders();
    // The cursor's coordinates hold the longest number they show.
    if (GetId() == kIdCursorX || GetId() == kIdCursorY) {
        HDC dc = GetDesktopWindowDC();
        HGDIOBJ old = SelectObject(dc, GetFont());
        TSize widest(0, 0);
        GetTextExtentPoint32A(dc, kWidestCoordinate, int(std::strlen(kWidestCoordinate)), &widest);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        // Keeping the larger width means that the cell need not grow as the coordinates change
        // while the cursor moves.
        size.cx = std::max<int>(size.cx, widest.cx + Margins.Left + Margins.Right + b.Left + b.Right + 2);
    }
    // The same height function sizes the combo box, so text cells and fields line up.
    size.cy = GetStandartGadgetHeight(GetFont()) + b.Top + b.Bottom;
}

void MyTextGadget::Paint(TDC& dc) {
    if (Text.empty()) {
        TTextGadget::Paint(dc);
        return;
    }
    PaintBorder(dc);
    TRect inner(Bounds.left + Borders.Left, Bounds.top + Borders.Top, Bounds.right - Borders.Right,
                Bounds.bottom - Borders.Bottom);
    FillRectColour(dc, inner, GetSysColor(COLOR_BTNFACE));
    inner.left += Margins.Left;
    inner.right -= Margins.Right;
    HGDIOBJ old = SelectObject(dc, GetFont());
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(Enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    // A text wider than the gadget keeps its start and a file name it ends
    // with ("Напечатано в файл /.../Записка.pdf"): the folder gives way.
    unsigned format = DT_SINGLELINE | DT_VCENTER | DT_PATH_ELLIPSIS | DT_END_ELLIPSIS |
                      (Align == Center ? DT_CENTER : Align == Right ? DT_RIGHT : DT_LEFT);
    DrawTextA(dc, Text.c_str(), int(Text.size()), &inner, format);
    SelectObject(dc, old);
}

// ---- The status bar ----------------------------------------------------------------------------

MyStatus::MyStatus(MyFrame* frame, MyCombo* scale, MyEdit* page)
    : TWindow(frame, nullptr, ViewerTModule()), TStatusBar(frame, TGadget::Recessed, 0, nullptr, ViewerTModule()),
      frame_(frame), scale_(scale), page_(page) {
    EnableTooltip(true);
    // Paint shows hints through a message gadget of type MyTextGadget; with the stock gadget left
    // in place the cast there would fail and no hint would appear.
    if (TTextGadget* old = GetMessageGadget()) delete Remove(*old);
    auto* message = new MyTextGadget(0, IDS_STATUS_MESSAGE, TTextGadget::Left, 10);
    message->WideAsPossible = true;
    Insert(*message, Before);
    Spacings.BetweenGadgets = Spacings.AtEnds = uint8_t(Spacings.AtEnds + 2);
}

MyStatus::~MyStatus() {
    // A newer status bar may have registered its field already, and its entry must survive the end
    // of this one.
    if (g_comboStatus == this) g_comboStatus = nullptr;
}

void MyStatus::Paint(TDC& dc, bool erase, TRect& rect) {
    // Just the top and bottom lines are drawn, as the left and right flags are false.
    Draw3DFrame(dc, GetClientRect(), 2, false, true, false, true);
    auto* message = dynamic_cast<MyTextGadget*>(GetMessageGadget());
    if (hint_.empty() || !message) {
        PaintGadgets(dc, erase, rect);
        return;
    }
    // The hint inside the message area, in place of its text.
    std::string text = hint_;
    // Swapping lends the hint to the gadget for one painting. Afterwards text holds the real
    // message, and the second swap returns it.
    message->SwapText(text);
    PaintGadgets(dc, erase, rect);
    message->SwapText(text);
}

std::string MyStatus::GetHintText(unsigned id, bool tooltip) {
    // The scale field's edit has the field's text.
    if (id == unsigned(kComboEditId)) id = kIdScaleField;
    if (id == kIdScaleField || id == kIdPageField) return ViewerString(id);
    return TStatusBar::GetHintText(id, tooltip);
}

void MyStatus::FocusReport() {
    // Entering either field ends what the view is doing at that moment.
    if (frame_) frame_->StopViewProcess();
}

void MyStatus::SaveScaleText() {
    if (scale_ && scale_->GetHandle()) savedScale = TextOf(scale_->GetHandle());
}

void MyStatus::AcceptScale() {
    // An earlier cancel must not make CloseUp throw away the scale accepted now.
    cancelled = false;
    if (!scale_ || !scale_->GetHandle()) return;
    // Return in a dropped list takes the scale the pointer highlights.
    plat::SelectComboHighlight(scale_->GetHandle());
    std::string text = TextOf(scale_->GetHandle());
    double value = 0;
    std::string shown;
    // The text must be readable and the value must also fit the field when written out; failing
    // either one restores the saved text and tells the frame nothing.
    if (!ReadScaleText(text.c_str(), value) || !ScaleText(value, shown)) {
        // No scale: the field shows what it had.
        scale_->SetWindowText(savedScale.c_str());
    } else {
        // The field is updated first, because the message to the frame carries no value. The new
        // item is selected, and its text is saved if the field has the focus.
        scale_->SendMessage(WM_SHOW_SCALE, 1, reinterpret_cast<LPARAM>(&value));
        if (frame_ && frame_->GetHandle()) frame_->SendMessage(WM_SCALE_ENTERED);
    }
    // The list closes on the text taken, which is the one saved now.
    if (scale_->GetDroppedState()) scale_->HideList();
}

void MyStatus::AcceptPage() {
    if (!page_ || !page_->GetHandle()) return;
    std::string text = TextOf(page_->GetHandle());
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    // Refuses a text without a number at its start, an infinite or undefined value, and one
    // outside the range of long. The upper bound is written as -LONG_MIN, a power of two that a
    // double holds exactly, which LONG_MAX need not be.
    if (end == text.c_str() || !std::isfinite(value) || value < double(LONG_MIN) || value >= -double(LONG_MIN)) {
        page_->SetWindowText(savedPage.c_str());
        return;
    }
    // Taken: no longer being typed, the field shows the page as read.
    page_->SendMessage(plat::EM_SETMODIFY, 0, 0);
    // The cast drops the fraction: "2.7" becomes page 2. Text after the number is ignored, so "3
    // 5" gives 3. Whether such a page exists is not checked here.
    page_->SendMessage(WM_SHOW_PAGE, 1, LPARAM(long(value)));
    if (frame_ && frame_->GetHandle()) frame_->SendMessage(WM_PAGE_ENTERED);
}

void MyStatus::Cancel(bool scale) {
    // The field shows its saved text at once; a dropped list closes
    // without a choice.
    if (scale && scale_ && scale_->GetHandle()) {
        // The list closes before the text is restored, so the closing cannot leave another text in
        // the field.
        if (scale_->GetDroppedState()) scale_->HideList();
        scale_->SetWindowText(savedScale.c_str());
    } else if (!scale && page_ && page_->GetHandle()) {
        page_->SetWindowText(savedPage.c_str());
    }
    if (HWND home = FocusHome(frame_)) plat::SetFocus(home);
}

// Runs from the posted message after the list has closed. A cancelled list restores the saved text
// and reports nothing; otherwise the selected item becomes both the shown and the saved text, and
// the frame is told, with wParam 1 if Tab ended the list.
void MyStatus::CloseUp() {
    if (scale_ && scale_->GetHandle()) {
        if (cancelled) {
            scale_->SetWindowText(savedScale.c_str());
        } else {
            int selected = scale_->GetSelIndex();
            if (selected >= 0) {
                char text[64] = {};
                if (scale_->GetStringLen(selected) < int(sizeof text)) {
                    scale_->GetString(text, selected);
                    savedScale = Cut(text);
                    scale_->SetWindowText(savedScale.c_str());
                }
            }
            if (frame_ && frame_->GetHandle()) frame_->SendMessage(WM_SCALE_ENTERED, tabbedOut ? 1 : 0);
        }
    }
    // When the focus left during a pending close-up, CBN_KILLFOCUS kept the saved text for this
    // routine, so it is cleared here instead.
    if (!editing) savedScale.clear();
    // The three flags belong to one closing of the list and are reset last, after their use above.
    closeUpPending = false;
    cancelled = false;
    tabbedOut = false;
}

LRESULT MyStatus::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_STATUS_CLOSEUP) {
        CloseUp();
        return 0;
    }
    // A non-zero lParam marks a WM_COMMAND that comes from a control, not from a menu or an
    // accelerator.
    if (message == WM_COMMAND && lParam) {
        unsigned id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kIdScaleField && scale_ && scale_->GetHandle()) {
            switch (code) {
            case CBN_SETFOCUS:
                editing = true;
                // What the field shows on entry is what it returns to if the user leaves without
                // accepting.
                savedScale = TextOf(scale_->GetHandle());
                return 0;
            case CBN_SELENDCANCEL: cancelled = true; return 0;
            case CBN_CLOSEUP:
                closeUpPending = true;
                // Posted rather than called, so the combo box can finish its own work first and
                // the selection and the cancelled flag are settled when CloseUp reads them.
                PostMessage(GetHandle(), WM_STATUS_CLOSEUP, 0, 0);
                return 0;
            case CBN_KILLFOCUS:
                // Leaving the field without Return drops what was typed. With a close-up pending
                // the text stays, since CloseUp still needs the selection and the saved text.
                if (!closeUpPending) {
                    scale_->SetWindowText(savedScale.c_str());
                    savedScale.clear();
                }
                editing = false;
                return 0;
            default: return 0;
            }
        }
        if (id == kIdPageField && page_ && page_->GetHandle()) {
            switch (code) {
            case EN_SETFOCUS:
                editing = true;
                savedPage = TextOf(page_->GetHandle());
                return 0;
            case EN_KILLFOCUS:
                // The pending close-up is that of the scale list; the page field's text is left
                // alone until it is done.
                if (!closeUpPending) {
                    page_->SetWindowText(savedPage.c_str());
                    savedPage.clear();
                }
                editing = false;
                return 0;
            default: return 0;
            }
        }
    }
    return TStatusBar::WindowProc(message, wParam, lParam);
}

// ---- Building the bars ---------------------------------------------------------------------------

MyHarbor* BuildViewerBars(TWindow* window, ViewerToolSet& toolSet, bool reread) {
    // A window of another kind gives null and leaves toolSet as it was. A decorated window that is
    // no MyFrame is accepted: frame is then null, and the parents are set by hand below.
    auto* decorated = dynamic_cast<TDecoratedFrame*>(window);
    if (!decorated) return nullptr;
    auto* frame = dynamic_cast<MyFrame*>(window);
    auto* harbor = new MyHarbor(*decorated);
    delete toolSet.bar;
    toolSet.bar = nullptr;
    // Without saved settings the bar docks on the left.
    int location = regValue ? regValue->barLocation : alLeft;
    auto* bar = new MyBar(frame, location);
    if (frame == nullptr) bar->SetParent(window);
    toolSet.bar = bar;
    // A bar hidden in the last run is still built, without the visible style, so it can be shown
    // later.
    if (regValue && !(regValue->flags & RegValue::kBarVisible)) bar->Attr.Style &= ~uint32_t(WS_VISIBLE);

    using B = TButtonGadget;
    auto toggle = [](unsigned id) { return new B(ResId(id), int(id), B::NonExclusive, true, B::Up); };
    // These buttons are made ahead because toolSet keeps pointers to them; their places on the bar
    // come from the Insert calls below.
    toolSet.panButton = toggle(kCmdPan);
    toolSet.zoomFrameButton = toggle(kCmdZoomByFrame);
    toolSet.rotateButton = toggle(kCmdRotateModel);
    toolSet.rotateAutoButton = toggle(kCmdRotateAutoToggle);
    toolSet.panoramaButton = toggle(kCmdPanoramaToggle);
    auto command = [bar](unsigned id) { bar->Insert(*new B(ResId(id), int(id), B::Command, true, B::Up)); };
    command(kCmdOpen);
    if (!runsEmbedded) command(kCmdPrint);
    command(kCmdEdit);
    bar->Insert(*toolSet.panButton);
    bar->Insert(*toolSet.rotateButton);
    bar->Insert(*toolSet.rotateAutoButton);
    bar->Insert(*toolSet.panoramaButton);
    command(kCmdRefresh);
    if (reread) command(kCmdReread);
    command(kCmdShowAll);
    command(kCmdFitWindow);
    bar->Insert(*toolSet.zoomFrameButton);
    command(kCmdZoomIn);
    command(kCmdZoomOut);
    command(kCmdBackToContainer);

    // The status bar's children go with it.
    delete toolSet.status;
    toolSet.status = nullptr;
    // These pointed into the old status bar and would be left dangling.
    toolSet.scaleCombo = toolSet.pageEdit = nullptr;
    toolSet.cursorX = toolSet.cursorY = nullptr;
    // The fields are made before the status bar, whose constructor takes them. They start with the
    // window as parent, and their SetupWindow looks for a MyStatus there, so they must be inserted
    // before they are set up.
    auto* combo = new MyCombo(window);
    auto* edit = new MyEdit(window);
    auto* x = new MyTextGadget(kIdCursorX, 0, TTextGadget::Center, 4);
    auto* y = new MyTextGadget(kIdCursorY, 0, TTextGadget::Center, 4);
    auto* status = new MyStatus(frame, combo, edit);
    if (frame == nullptr) status->SetParent(window);
    // The order of these calls is the order on the bar, after the message area that the
    // constructor put in front.
    status->Insert(*new MyTextGadgetWithoutBorder(0, IDS_LABEL_SCALE, TTextGadget::Left, 10));
    status->Insert(*new MyGadget(*combo));
    status->Insert(*new MyTextGadgetWithoutBorder(0, IDS_LABEL_PAGE, TTextGadget::Left, 10));
    status->Insert(*new MyGadget(*edit));
    status->Insert(*new TSeparatorGadget(0));
    status->Insert(*new MyTextGadgetWithoutBorder(0, 0, TTextGadget::Left, 1, "X"));
    status->Insert(*x);
    status->Insert(*new TSeparatorGadget(0));
    status->Insert(*new MyTextGadgetWithoutBorder(0, 0, TTextGadget::Left, 1, "Y"));
    status->Insert(*y);
    toolSet.status = status;
    toolSet.scaleCombo = combo;
    toolSet.pageEdit = edit;
    toolSet.cursorX = x;
    toolSet.cursorY = y;
    return harbor;
}

void DestroyViewerBars(ViewerToolSet& toolSet) {
    for (TWindow* w : {toolSet.bar, toolSet.status}) {
        if (!w) continue;
        // -1 is needed because MyBar merely hides itself for other values. It also makes the bar
        // save its state on WM_DESTROY, before the object is deleted.
        w->Destroy(-1);
        delete w;
    }
    // Clears the pointers to the deleted windows and their gadgets, so that building the bars
    // again does not delete them twice.
    toolSet.Reset();
}
