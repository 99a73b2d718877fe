/*
 * Builds dialogs from binary templates and drives them. Parse turns the bytes into a
 * DialogTemplate; CreateDialogIndirectParam measures the font, scales dialog units to pixels,
 * creates the window and its controls, then sends WM_INITDIALOG. A map from window to DialogData
 * holds the state the calls share: an entry appears once the window exists and DialogClassProc
 * erases it on WM_NCDESTROY. DialogBoxParam loops until EndDialog marks the entry or the entry is
 * gone. HandleDialogKeys turns keys into messages and focus moves, over the control order that
 * KeyboardOrder collects.
 */
#include "platform/ui/dialog.h"

#include "platform/ui/access_keys.h"

#include "platform/gdi/gdi.h"
#include "platform/resources/codepage.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/window_internal.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "platform/registry/nocase.h"
#include "platform/ui/common_controls.h"
#include <map>
#include <string>
#include <vector>

namespace plat {

namespace {

// What the dialog class keeps per dialog.
struct DialogData {
    DLGPROC proc = nullptr;
    // Owned by the dialog and deleted on WM_NCDESTROY; null when the template gives no point size.
    HFONT font = nullptr;
    int baseX = 6, baseY = 13; // font base units
    // Set by EndDialog; the window itself still exists, hidden, until someone destroys it.
    bool ended = false;
    intptr_t result = 0;
    LRESULT msgResult = 0; // what the procedure answers for the message it handled
};

// Allocated once and not freed, so windows destroyed while the program exits still find the map.
std::map<HWND, DialogData>& Dialogs() {
    static auto* dialogs = new std::map<HWND, DialogData>;
    return *dialogs;
}

// Looks up without inserting. The pointer stays good while other dialogs come and go, as map nodes
// do not move, but dangles once this dialog is destroyed; look again after any call that can run
// foreign code.
DialogData* Data(HWND h) {
    auto it = Dialogs().find(h);
    return it == Dialogs().end() ? nullptr : &it->second;
}

bool IsClass(HWND hwnd, const char* name) {
    char buffer[64];
    return GetClassName(hwnd, buffer, sizeof buffer) > 0 && strcasecmp(buffer, name) == 0;
}

// The push button of the dialog, or of a dialog inside it, that has the focus, or null.
HWND FocusedPushButton(HWND dialog) {
    HWND focus = GetFocus();
    if (!focus || !IsChild(dialog, focus) || !IsClass(focus, "BUTTON")) return nullptr;
    HWND parent = GetParent(focus);
    // A button deeper down counts only if its direct parent is a control parent, since that window
    // will receive the WM_COMMAND.
    if (parent != dialog && !(GetWindowLongPtr(parent, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)) return nullptr;
    return (uint32_t(GetWindowLongPtr(focus, GWL_STYLE)) & BS_TYPEMASK) == BS_PUSHBUTTON ? focus : nullptr;
}

// The dialog's controls as the keyboard goes through them: its visible,
// enabled children in z-order, those of a visible control parent inside it
// (a child dialog, a settings page) in its place.
void KeyboardOrder(HWND parent, std::vector<HWND>& out) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        uint32_t style = WindowStyle(c);
        // Tested before going deeper, so a hidden or disabled page drops out with all its
        // controls. With A, a page holding B and C, then D, the order is A, B, C, D.
        if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
        if (GetWindowLongPtr(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
            KeyboardOrder(c, out);
        else
            out.push_back(c);
    }
}

bool IsTabStop(HWND hwnd) { return WindowStyle(hwnd) & WS_TABSTOP; }

LRESULT DialogClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogData* data = Data(hwnd);
    if (data && data->proc && message != WM_NCDESTROY) {
        // The procedure may send this dialog another message while handling one. Saving the answer
        // keeps the two apart: if it set 5 and then sends a message answered with 7, the inner
        // call returns 7 and puts 5 back.
        LRESULT saved = data->msgResult;
        data->msgResult = 0;
        intptr_t handled = data->proc(hwnd, message, wParam, lParam);
        // Looked up anew because the procedure may have destroyed the dialog, which erases the
        // entry `data` points to.
        DialogData* after = Data(hwnd);
        LRESULT answer = after ? after->msgResult : 0;
        if (after) after->msgResult = saved;
        // For WM_INITDIALOG the return value itself is the answer: CreateDialogIndirectParam reads
        // it to decide whether to set the focus.
        if (handled) return message == WM_INITDIALOG ? handled : answer;
        data = Data(hwnd); // the procedure may have destroyed the dialog
    }
    switch (message) {
    case WM_KEYDOWN:
        // Return presses the push button that has the focus, else the
        // default one (IDOK).
        if (wParam == VK_RETURN) {
            // The command goes to the button's own parent, which may be a child dialog, so the
            // procedure that knows the id gets it.
            if (HWND button = FocusedPushButton(hwnd))
                SendMessage(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                            reinterpret_cast<LPARAM>(button));
            else
                SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        } else if (wParam == VK_ESCAPE)
            SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    // Closing only asks: the window stays until the procedure answers IDCANCEL by ending or
    // destroying the dialog.
    case WM_CLOSE: SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); return 0;
    case WM_NEXTDLGCTL: {
        HWND target =
            lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(hwnd, GetFocus(), wParam != 0);
        if (target && IsWindow(target)) {
            SetFocus(target);
            ui_detail::SelectAllOnEntry(target);
        }
        return 0;
    }
    // Kept from the dialog procedure. Once the entry is erased, Data returns null, which is how a
    // modal loop learns that its dialog is gone.
    case WM_NCDESTROY:
        if (data) {
            if (data->font) DeleteObject(data->font);
            Dialogs().erase(hwnd);
        }
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// A cursor over a template that never reads past its end.
struct TemplateReader {
    std::span<const uint8_t> d;
    // May point past the end after a skip or Align4; the next U16 notices.
    size_t at = 0;
    // Once false it stays false. Reads past the end yield 0, so callers may read several fields
    // and check afterwards.
    bool ok = true;

    uint16_t U16() {
        if (at + 2 > d.size()) {
            ok = false;
            return 0;
        }
        // Low byte first: 34 12 gives 0x1234.
        uint16_t v = uint16_t(d[at] | d[at + 1] << 8);
        at += 2;
        return v;
    }
    uint32_t U32() {
        // Read in a statement of its own, because the operands of | have no fixed order and the
        // low half must be taken first.
        uint32_t lo = U16();
        return lo | uint32_t(U16()) << 16;
    }
    std::u16string Text() {
        std::u16string s;
        // A text without its closing zero ends at the end of the data and leaves ok false.
        for (char16_t c; ok && (c = char16_t(U16())) != 0;) s.push_back(c);
        return s;
    }
    // 0xFFFF and an ordinal, or a text; ordinal is 0 for a text.
    std::u16string Field(uint16_t& ordinal) {
        ordinal = 0;
        // Only peeks: when the word is not 0xFFFF the position is unchanged and Text reads it as
        // the first character. A zero word is thus an empty text.
        if (at + 2 <= d.size() && d[at] == 0xFF && d[at + 1] == 0xFF) {
            at += 2;
            ordinal = U16();
            return {};
        }
        return Text();
    }
    // Rounds the offset from the start of the template, not the memory address: 22 becomes 24, and
    // 24 stays.
    void Align4() { at = (at + 3) & ~size_t(3); }
};

// One control, with position and size still in dialog units.
struct ItemTemplate {
    std::string windowClass, text;
    uint32_t style = 0, exStyle = 0, id = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
};

struct DialogTemplate {
    uint32_t style = 0, exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string windowClass, caption, font;
    uint16_t pointSize = 0;
    std::vector<ItemTemplate> items;
};

std::string Ansi(const std::u16string& s) { return Utf16ToCodePage(s, AnsiCodePage()); }

// Reads fields strictly in stored order, so no read may be moved or dropped even when its value is
// unused. False means the data ended early; t is then partly filled.
bool Parse(std::span<const uint8_t> data, DialogTemplate& t) {
    TemplateReader r{data};
    // The second word tells the forms apart: 0xFFFF marks the extended one, while the plain one
    // has the high half of its style there.
    bool extended = data.size() >= 4 && data[2] == 0xFF && data[3] == 0xFF;
    uint16_t count;
    if (extended) {
        r.U16();
        r.U16();
        r.U32(); // help id
        // The extended form stores the extended style before the style, the plain form the other
        // way round; the items below differ likewise.
        t.exStyle = r.U32();
        t.style = r.U32();
    } else {
        t.style = r.U32();
        t.exStyle = r.U32();
    }
    count = r.U16();
    t.x = int16_t(r.U16());
    t.y = int16_t(r.U16());
    t.cx = int16_t(r.U16());
    t.cy = int16_t(r.U16());
    uint16_t ordinal;
    r.Field(ordinal); // menu
    t.windowClass = Ansi(r.Field(ordinal));
    t.caption = Ansi(r.Field(ordinal));
    // Size and font name are present only with this bit. Without it pointSize stays 0 and no font
    // is created.
    if (t.style & DS_SETFONT) {
        t.pointSize = r.U16();
        if (extended) r.at += 4; // weight, italic, character set
        t.font = Ansi(r.Text());
    }
    static const char* kAtoms[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
    // A count larger than the data holds stops at the first item that runs out, and the function
    // then returns false.
    for (unsigned i = 0; i < count && r.ok; ++i) {
        ItemTemplate item;
        // Items start on four-byte boundaries, while the texts before them can end on any even
        // offset.
        r.Align4();
        if (extended) {
            r.U32(); // help id
            item.exStyle = r.U32();
            item.style = r.U32();
        } else {
            item.style = r.U32();
            item.exStyle = r.U32();
        }
        item.x = int16_t(r.U16());
        item.y = int16_t(r.U16());
        item.cx = int16_t(r.U16());
        item.cy = int16_t(r.U16());
        item.id = extended ? r.U32() : r.U16();
        std::u16string cls = r.Field(ordinal);
        // Ordinal 0x82 gives index 2, "STATIC"; an ordinal outside the range leaves the class name
        // empty.
        item.windowClass = ordinal >= 0x80 && ordinal <= 0x85 ? kAtoms[ordinal - 0x80] : Ansi(cls);
        item.text = Ansi(r.Field(ordinal));
        // The length word is read first, then its count is skipped: from offset 100 with length 4,
        // the reader ends at 106.
        r.at += r.U16(); // creation data
        t.items.push_back(std::move(item));
    }
    return r.ok && t.items.size() == count;
}

} // namespace

// Templates that name no class use this one, so it has to be registered before such a dialog is
// created.
void ui_detail::RegisterDialogClass() {
    WNDCLASS wc;
    wc.className = "#32770";
    wc.proc = DialogClassProc;
    wc.background = GetSysColor(COLOR_BTNFACE);
    RegisterClass(wc);
}

HWND CreateDialogParam(HINSTANCE module, ResId templateId, HWND parent, DLGPROC proc, LPARAM init) {
    return CreateDialogIndirectParam(module, LoadResourceData(module, RT_DIALOG, templateId), parent, proc,
                                     init);
}

bool IsExtendedDialogTemplate(std::span<const uint8_t> data) {
    return data.size() >= 4 && data[0] == 1 && data[1] == 0 && data[2] == 0xFF && data[3] == 0xFF;
}

HWND CreateDialogIndirectParam(HINSTANCE module, std::span<const uint8_t> dialogTemplate, HWND parent,
                               DLGPROC proc, LPARAM init) {
    DialogTemplate t;
    if (dialogTemplate.empty() || !Parse(dialogTemplate, t)) return nullptr;
    // Checked before the font and window are made, so these early returns have nothing to release.
    for (const ItemTemplate& item : t.items)
        if (!GetClassInfo(item.windowClass.c_str(), nullptr))
            return nullptr; // as the platform does: a dialog without its controls is no dialog
    // The font and its base units.
    HFONT font = nullptr;
    int baseX = 6, baseY = 13;
    HDC dc = GetDC(nullptr);
    if (t.pointSize) {
        LOGFONT lf;
        // Points to pixels, where adding 36 rounds to the nearest: 8 points at 96 dpi give -(768 +
        // 36) / 72 = -11. The negative sign asks for character height rather than cell height.
        lf.lfHeight = -(int(t.pointSize) * GetDeviceCaps(dc, LOGPIXELSY) + 36) / 72;
        snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", t.font.c_str());
        font = CreateFontIndirectA(lf);
    }
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SIZE extent;
    static const char kSample[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    TEXTMETRIC tm;
    if (GetTextExtentPoint32A(dc, kSample, 52, &extent) && GetTextMetricsA(dc, &tm)) {
        // The average width of the 52 letters, rounded: an extent of 312 gives 312 / 26 = 12, then
        // 13 / 2 = 6. If measuring fails, 6 and 13 remain.
        baseX = std::max(1, (extent.cx / 26 + 1) / 2);
        baseY = std::max(1, int(tm.tmHeight));
    }
    // The font must leave the device context before that is released, as the dialog goes on using
    // it and later deletes it.
    if (oldFont) SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);

    // Horizontal units are quarters of baseX, vertical ones eighths of baseY: with 6 and 13, a
    // width of 50 becomes 75 and a height of 14 becomes 22.
    auto px = [&](int v, bool vertical) { return vertical ? v * baseY / 8 : v * baseX / 4; };
    const char* cls = t.windowClass.empty() ? "#32770" : t.windowClass.c_str();
    // Visibility is held back until WM_INITDIALOG has run, so the dialog does not appear half
    // filled.
    uint32_t style = t.style & ~WS_VISIBLE & ~uint32_t(DS_SETFONT);
    uint32_t exStyle = t.exStyle;
    // A child dialog's controls are its parent dialog's to the keyboard.
    if (t.style & DS_CONTROL) style = (style | WS_CHILD) & ~WS_POPUP, exStyle |= WS_EX_CONTROLPARENT;
    HWND dialog = CreateWindowEx(exStyle, cls, t.caption.c_str(), style, px(t.x, false), px(t.y, true),
                                 px(t.cx, false), px(t.cy, true), parent, 0, module, nullptr);
    if (!dialog) {
        // No entry owns the font yet, so it is deleted here.
        if (font) DeleteObject(font);
        return nullptr;
    }
    // Messages sent during CreateWindowEx found no entry and got default handling; from here on
    // the procedure sees them.
    DialogData& data = Dialogs()[dialog];
    data.proc = proc;
    data.font = font;
    data.baseX = baseX;
    data.baseY = baseY;
    HWND firstTab = nullptr;
    for (const ItemTemplate& item : t.items) {
        HWND control =
            CreateWindowEx(item.exStyle, item.windowClass.c_str(), item.text.c_str(), item.style | WS_CHILD,
                           px(item.x, false), px(item.y, true), px(item.cx, false), px(item.cy, true), dialog,
                           item.id, module, nullptr);
        if (control && font) SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        if (control && !firstTab && (item.style & WS_TABSTOP)) firstTab = control;
    }
    if (font) SendMessage(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    // A nonzero answer lets the first tab stop take the focus; zero means the procedure placed it
    // itself. The procedure may also have destroyed windows, hence the IsWindow checks here and
    // below.
    if (SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), init) && firstTab &&
        IsWindow(firstTab))
        SetFocus(firstTab);
    if (IsWindow(dialog) && (t.style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOW);
    return IsWindow(dialog) ? dialog : nullptr;
}

intptr_t DialogBoxParam(HINSTANCE module, ResId templateId, HWND parent, DLGPROC proc, LPARAM init) {
    // Made before the dialog, whose creation can already move the focus.
    ModalFocus focus;
    HWND owner = parent ? GetAncestorRoot(parent) : nullptr;
    HWND dialog = CreateDialogParam(module, templateId, owner, proc, init);
    if (!dialog) return -1;
    DialogData* data = Data(dialog);
    // The procedure may call EndDialog during WM_INITDIALOG; the dialog is then not shown and the
    // loop's condition already holds.
    if (data && !data->ended) {
        ShowWindow(dialog, SW_SHOW);
        SetActiveWindow(dialog);
    }
    RunModalLoop(dialog, owner, [&] {
        data = Data(dialog);
        return !data || data->ended;
    });
    data = Data(dialog);
    // Copied before DestroyWindow erases the entry. A dialog destroyed without EndDialog counts as
    // cancelled.
    intptr_t result = data ? data->result : intptr_t(IDCANCEL);
    focus.Restore(dialog);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    if (owner && IsWindow(owner)) SetActiveWindow(owner);
    return result;
}

// Holds only for the message being handled: DialogClassProc clears the value before the procedure
// runs and restores the outer one afterwards.
void SetDialogMsgResult(HWND dialog, LRESULT result) {
    if (DialogData* data = Data(dialog)) data->msgResult = result;
}

// Only marks and hides, so the calling procedure returns to a living window. DialogBoxParam
// destroys it after its loop; a modeless dialog remains for its creator to destroy.
bool EndDialog(HWND dialog, intptr_t result) {
    DialogData* data = Data(dialog);
    if (!data) return false;
    data->ended = true;
    data->result = result;
    ShowWindow(dialog, SW_HIDE);
    PostMessage(nullptr, WM_NULL, 0, 0); // wakes a waiting loop
    return true;
}

HWND GetNextDlgTabItem(HWND dialog, HWND from, bool previous) {
    std::vector<HWND> order;
    KeyboardOrder(dialog, order);
    size_t stops = size_t(std::count_if(order.begin(), order.end(), IsTabStop));
    // With no tab stop there is nothing to find; past this point the searches below can be
    // dereferenced.
    if (!stops) return nullptr;
    // Where `from` stands: itself, or the control that holds it (the edit of a combo box).
    auto at = order.end();
    for (HWND h = from; h && h != dialog && at == order.end(); h = GetParent(h))
        at = std::find(order.begin(), order.end(), h);
    // `from` is null, hidden or outside the dialog: start at the first stop, or the last when
    // going back.
    if (at == order.end()) {
        auto first = std::find_if(order.begin(), order.end(), IsTabStop);
        auto last = std::find_if(order.rbegin(), order.rend(), IsTabStop);
        return previous ? *last : *first;
    }
    size_t i = size_t(at - order.begin());
    for (size_t step = 1; step <= order.size(); ++step) {
        // Adding the size before subtracting keeps the unsigned index from wrapping: at 0 of 5,
        // one step back is (0 + 5 - 1) % 5 = 4. The last step returns to the start, so a lone tab
        // stop finds itself.
        HWND c = order[previous ? (i + order.size() - step) % order.size() : (i + step) % order.size()];
        if (IsTabStop(c)) return c;
    }
    return nullptr;
}

bool IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !IsWindow(dialog) || !(msg->hwnd == dialog || IsChild(dialog, msg->hwnd))) return false;
    // The hooks come first; a message they swallow does not reach the key handling.
    return CallMsgFilter(msg, MSGF_DIALOGBOX) || HandleDialogKeys(dialog, msg);
}

bool HandleDialogKeys(HWND dialog, MSG* msg) {
    if (!msg || !IsWindow(dialog) || !(msg->hwnd == dialog || IsChild(dialog, msg->hwnd))) return false;
    // A negative key state means held down, so Ctrl+Tab is left to others.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
        const bool back = GetKeyState(VK_SHIFT) < 0;
        if (HWND box = ui_detail::DroppedComboOf(GetFocus())) {
            // A dropped list closes on its item, then the focus goes on from
            // its box (wherever the box's owner put it on the choice).
            HWND next = GetNextDlgTabItem(dialog, box, back);
            ui_detail::TakeDroppedItem(box);
            if (next) SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), 1);
            return true;
        }
        // Sent as a message rather than moved here, so the dialog procedure can take it over.
        SendMessage(dialog, WM_NEXTDLGCTL, back ? 1 : 0, 0);
        return true;
    }
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
        HELPINFO info;
        HWND focus = GetFocus();
        info.hItemHandle = focus && IsChild(dialog, focus) ? focus : dialog;
        info.iCtrlId = GetDlgCtrlID(info.hItemHandle);
        GetCursorPos(&info.MousePos);
        SendMessage(dialog, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        return true;
    }
    if (msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSCHAR) {
        // The visible, enabled controls with an access key, in keyboard order.
        std::vector<HWND> controls;
        KeyboardOrder(dialog, controls);
        std::vector<unsigned char> letters;
        // One entry per control, even without a letter, so that the index found also fits
        // `controls`.
        for (HWND c : controls) letters.push_back(AccessLetter(WindowText(c)));
        int found = MatchAccessKey(*msg, letters);
        if (found >= 0) {
            HWND c = controls[size_t(found)];
            uint32_t style = uint32_t(GetWindowLongPtr(c, GWL_STYLE));
            if (IsClass(c, "BUTTON") && (style & BS_TYPEMASK) != BS_GROUPBOX) {
                SetFocus(c);
                SendMessage(c, BM_CLICK, 0, 0); // a check box steps its state, the dialog hears the click
            } else {
                // A static text or group names the control after it.
                HWND next = GetNextDlgTabItem(dialog, c, false);
                if (next) {
                    SetFocus(next);
                    ui_detail::SelectAllOnEntry(next);
                }
            }
            return true;
        }
        // Alt with a key that types nothing (an arrow, F4) is not a mnemonic.
        unsigned key = unsigned(msg->wParam & 0xFF);
        // WM_SYSCHAR carries a character in wParam, WM_SYSKEYDOWN a key code whose character must
        // be derived.
        int character = msg->message == WM_SYSCHAR ? int(key) : KeyMessageCharacter(msg->lParam);
        bool letterKey = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
        if (msg->message == WM_SYSKEYDOWN && character <= 0 && !letterKey) return false;
        // The dialog is asked with the character typed, when the key carries one.
        LRESULT answer = SendMessage(dialog, WM_MENUCHAR, character > 0 ? WPARAM(character) : WPARAM(key), 0);
        if (HIWORD(uintptr_t(answer)) != MNC_CLOSE) MessageBeep(0);
        return true;
    }
    return false;
}

// Scales with the base units stored at creation, by the same formula as the controls, so results
// line up with them. With 6 and 13, left 7 becomes 10 and top 7 becomes 11; fractions are dropped.
bool MapDialogRect(HWND dialog, RECT* rect) {
    DialogData* data = Data(dialog);
    if (!data || !rect) return false;
    rect->left = rect->left * data->baseX / 4;
    rect->right = rect->right * data->baseX / 4;
    rect->top = rect->top * data->baseY / 8;
    rect->bottom = rect->bottom * data->baseY / 8;
    return true;
}

bool SetDlgItemText(HWND dialog, int id, const char* text) {
    return SetWindowText(GetDlgItem(dialog, id), text);
}

int GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    return GetWindowText(GetDlgItem(dialog, id), buffer, size);
}

} // namespace plat
