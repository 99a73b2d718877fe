// The "EDIT" control: a text field that edits as a desktop user expects.
//
// The caret moves by the arrows (Ctrl: by words), Home and End; Shift with
// them, a drag of the mouse and a double-click (a word) select; Ctrl+A
// selects everything; typing, Delete and BackSpace replace or remove the
// selection. Ctrl+C, Ctrl+X and Ctrl+V (Ctrl+Insert, Shift+Delete and
// Shift+Insert) copy, cut and paste through the clipboard; a selection made
// by the user becomes the primary selection, which a middle click pastes.
// The text scrolls sideways to keep the caret in view.
#include "platform/gdi/gdi.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/control_paint.h"
#include "platform/ui/window_internal.h"

namespace plat {

using ui_detail::FillFramed;
using ui_detail::FillSolid;
using ui_detail::Painted;

namespace {

// What a field takes from the user until EM_LIMITTEXT says otherwise, and
// the most EM_LIMITTEXT with 0 lets it take.
constexpr size_t kDefaultEditLimit = 30000;
constexpr size_t kLargestEditLimit = 0x7FFFFFFE;
// The room between the frame and the text, on either side.
constexpr int kTextInset = 3;

struct EditState {
    // The selection runs between the anchor and the caret (empty when they
    // are the same); both are offsets into the text.
    size_t anchor = 0, caret = 0;
    int scroll = 0; // pixels of the text left of the field's visible part
    bool modified = false;
    bool replacing = false; // the field itself changes its text
    bool dragging = false;  // the left button selects
    size_t limit = kDefaultEditLimit;

    size_t Start() const { return std::min(anchor, caret); }
    size_t End() const { return std::max(anchor, caret); }
    bool Selected() const { return anchor != caret; }
};

ui_detail::ControlTable<EditState> g_edits;

bool IsMultiline(HWND hwnd) { return WindowStyle(hwnd) & ES_MULTILINE; }
bool IsReadOnly(HWND hwnd) { return WindowStyle(hwnd) & ES_READONLY; }

// The lines of an edit's text (split at "\r\n", or a lone "\n").
std::vector<std::string> EditLines(const std::string& text) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            if (text[i] == '\r') ++i;
            lines.emplace_back();
        } else {
            lines.back().push_back(text[i]);
        }
    }
    return lines;
}

// ---- Characters and words ---------------------------------------------------------

// Letters and digits of the code page (Cyrillic included) and the underscore
// make words.
bool IsWordCharacter(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

// One character back or ahead; a line break "\r\n" is one step.
size_t PreviousCharacter(const std::string& text, size_t at) {
    if (at == 0) return 0;
    return at >= 2 && text[at - 2] == '\r' && text[at - 1] == '\n' ? at - 2 : at - 1;
}
size_t NextCharacter(const std::string& text, size_t at) {
    if (at >= text.size()) return text.size();
    return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? at + 2 : at + 1;
}

// Ctrl+Left: to the start of the word before; Ctrl+Right: to the end of the
// word after.
size_t WordBefore(const std::string& text, size_t at) {
    while (at > 0 && !IsWordCharacter(static_cast<unsigned char>(text[at - 1]))) --at;
    while (at > 0 && IsWordCharacter(static_cast<unsigned char>(text[at - 1]))) --at;
    return at;
}
size_t WordAfter(const std::string& text, size_t at) {
    while (at < text.size() && !IsWordCharacter(static_cast<unsigned char>(text[at]))) ++at;
    while (at < text.size() && IsWordCharacter(static_cast<unsigned char>(text[at]))) ++at;
    return at;
}

// The word at an offset (a double-click's): the run of word characters, or
// of other characters, that the character there belongs to.
std::pair<size_t, size_t> WordAt(const std::string& text, size_t at) {
    if (text.empty()) return {0, 0};
    if (at >= text.size()) at = text.size() - 1;
    const bool word = IsWordCharacter(static_cast<unsigned char>(text[at]));
    size_t first = at, last = at + 1;
    while (first > 0 && IsWordCharacter(static_cast<unsigned char>(text[first - 1])) == word) --first;
    while (last < text.size() && IsWordCharacter(static_cast<unsigned char>(text[last])) == word) ++last;
    return {first, last};
}

// A text from elsewhere (the clipboard) as the field can hold it: no
// control characters; in a one-line field, line breaks and tabs within the
// text become spaces and those at its end go. Only its start is made when
// more than `most` characters would come out (a pasted text of megabytes
// fills a field of thousands).
std::string FieldText(const std::string& text, bool multiline, size_t most) {
    std::string out;
    out.reserve(std::min(text.size(), most + 2));
    bool pendingBreak = false;
    for (size_t i = 0; i < text.size() && out.size() <= most; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (multiline)
                out += "\r\n";
            else
                pendingBreak = !out.empty();
            continue;
        }
        if (c == '\t' && !multiline) {
            pendingBreak = !out.empty();
            continue;
        }
        if (c < 0x20 || c == 0x7F) continue;
        if (pendingBreak) out.push_back(' ');
        pendingBreak = false;
        out.push_back(char(c));
    }
    return out;
}

// ---- Geometry -----------------------------------------------------------------------

// The area the text shows in (client coordinates).
RECT EditTextArea(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return {r.left + kTextInset, r.top + 1, std::max(r.left + kTextInset, r.right - kTextInset),
            r.bottom - 1};
}

// The x of every caret place of the text in the field's font, the first 0:
// text.size() + 1 values.
std::vector<int> CaretPlaces(HDC dc, HWND hwnd, const std::string& text) {
    HFONT font = reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    int widths[256];
    if (!GetCharWidthA(dc, 0, 255, widths)) std::fill(std::begin(widths), std::end(widths), 7);
    if (old) SelectObject(dc, old);
    std::vector<int> places(text.size() + 1, 0);
    long long x = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        x += widths[static_cast<unsigned char>(text[i])];
        places[i + 1] = int(std::min<long long>(x, INT_MAX / 2));
    }
    return places;
}

std::vector<int> CaretPlaces(HWND hwnd, const std::string& text) {
    HDC dc = GetDC(hwnd);
    std::vector<int> places = CaretPlaces(dc, hwnd, text);
    ReleaseDC(hwnd, dc);
    return places;
}

// The caret place nearest to a point of the client area.
size_t PlaceAt(HWND hwnd, const EditState& e, int x) {
    const std::string text = WindowText(hwnd);
    const std::vector<int> places = CaretPlaces(hwnd, text);
    const int at = x - EditTextArea(hwnd).left + e.scroll;
    auto after = std::lower_bound(places.begin(), places.end(), at);
    if (after == places.end()) return text.size();
    size_t i = size_t(after - places.begin());
    if (i > 0 && at - places[i - 1] < places[i] - at) --i;
    return i;
}

// Scrolls so that the caret is in view, and no further than the text needs.
void ScrollToCaret(HWND hwnd, EditState& e) {
    if (IsMultiline(hwnd)) return;
    const std::string text = WindowText(hwnd);
    const std::vector<int> places = CaretPlaces(hwnd, text);
    const RECT area = EditTextArea(hwnd);
    const int width = std::max(1, int(area.right - area.left));
    const int x = places[std::min(e.caret, text.size())];
    int scroll = e.scroll;
    // Going out at the left, a quarter of the field more comes into view.
    if (x < scroll) scroll = std::max(0, x - width / 4);
    if (x >= scroll + width) scroll = x - width + 1;
    scroll = std::clamp(scroll, 0, std::max(0, places.back() - width + 1));
    if (scroll != e.scroll) {
        e.scroll = scroll;
        InvalidateRect(hwnd, nullptr, true);
    }
}

// ---- Changes ----------------------------------------------------------------------

void EditNotify(HWND hwnd, UINT code) {
    if (HWND parent = GetParent(hwnd))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(unsigned(GetDlgCtrlID(hwnd)), code),
                    reinterpret_cast<LPARAM>(hwnd));
}

// The selection from the anchor to the caret, scrolled into view and shown.
void SetEditSelection(HWND hwnd, EditState& e, size_t anchor, size_t caret) {
    const size_t length = size_t(GetWindowTextLength(hwnd));
    e.anchor = std::min(anchor, length);
    e.caret = std::min(caret, length);
    ScrollToCaret(hwnd, e);
    InvalidateRect(hwnd, nullptr, true);
}

// A selection the user made is the primary selection.
void OfferPrimary(HWND hwnd, const EditState& e) {
    if (!e.Selected()) return;
    const std::string text = WindowText(hwnd);
    PutSelectionText(Selection::Primary, text.substr(e.Start(), e.End() - e.Start()), hwnd);
}

void MoveCaret(HWND hwnd, EditState& e, size_t to, bool extend) {
    SetEditSelection(hwnd, e, extend ? e.anchor : to, to);
    if (extend) OfferPrimary(hwnd, e);
}

// Replaces the selection with a text; limited, only as much of it as the
// field's limit leaves room for. False when nothing changed.
bool ReplaceSelection(HWND hwnd, EditState& e, std::string added, bool limited) {
    std::string text = WindowText(hwnd);
    const size_t first = std::min(e.Start(), text.size()), last = std::min(e.End(), text.size());
    if (limited) {
        const size_t kept = text.size() - (last - first);
        const size_t room = e.limit > kept ? e.limit - kept : 0;
        if (added.size() > room) added.resize(room);
        // A line break is not cut in half.
        if (!added.empty() && added.back() == '\r') added.pop_back();
    }
    if (added.empty() && first == last) return false;
    NoteTextReplaced(hwnd, first, last - first, added);
    text.replace(first, last - first, added);
    e.replacing = true;
    SetWindowText(hwnd, text.c_str());
    // The procedure may have been left while the text was set (a window
    // destroyed by the parent): the record is looked up again.
    EditState* after = g_edits.Find(hwnd);
    if (!after) return true;
    after->replacing = false;
    after->modified = true;
    after->anchor = after->caret = first + added.size();
    ScrollToCaret(hwnd, *after);
    EditNotify(hwnd, EN_CHANGE);
    return true;
}

void EraseRange(HWND hwnd, EditState& e, size_t first, size_t last) {
    e.anchor = first;
    e.caret = last;
    ReplaceSelection(hwnd, e, std::string(), false);
}

void CopySelection(HWND hwnd, const EditState& e) {
    if (!e.Selected()) return;
    const std::string text = WindowText(hwnd);
    PutSelectionText(Selection::Clipboard, text.substr(e.Start(), e.End() - e.Start()), hwnd);
}

void PasteInto(HWND hwnd, Selection from) {
    std::string text;
    const EditState* field = g_edits.Find(hwnd);
    if (IsReadOnly(hwnd) || !field || !SelectionText(from, text, field->limit)) return;
    // Asking the display runs no messages, but the field is looked up again
    // all the same: its record is what changes.
    if (EditState* e = g_edits.Find(hwnd))
        ReplaceSelection(hwnd, *e, FieldText(text, IsMultiline(hwnd), e->limit), true);
}

// ---- Keys ---------------------------------------------------------------------------

// The combo box whose edit the window is, or null.
HWND ComboOfEdit(HWND hwnd) {
    char cls[32] = {};
    HWND parent = GetParent(hwnd);
    return parent && GetClassName(parent, cls, sizeof cls) && std::string(cls) == kComboBoxClass ? parent
                                                                                                 : nullptr;
}

// The keys that move, select, delete and go through the clipboard; true
// when the key was one of them.
bool EditKey(HWND hwnd, EditState& e, WPARAM key) {
    const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    const std::string text = WindowText(hwnd);
    switch (key) {
    case VK_LEFT:
        if (control)
            MoveCaret(hwnd, e, WordBefore(text, e.caret), shift);
        else
            MoveCaret(hwnd, e, e.Selected() && !shift ? e.Start() : PreviousCharacter(text, e.caret), shift);
        return true;
    case VK_RIGHT:
        if (control)
            MoveCaret(hwnd, e, WordAfter(text, e.caret), shift);
        else
            MoveCaret(hwnd, e, e.Selected() && !shift ? e.End() : NextCharacter(text, e.caret), shift);
        return true;
    case VK_HOME: MoveCaret(hwnd, e, 0, shift); return true;
    case VK_END: MoveCaret(hwnd, e, text.size(), shift); return true;
    case VK_DELETE:
        if (IsReadOnly(hwnd)) {
            if (shift && !control) CopySelection(hwnd, e);
            return true;
        }
        if (shift && !control) {
            CopySelection(hwnd, e);
            ReplaceSelection(hwnd, e, std::string(), false);
        } else if (e.Selected()) {
            ReplaceSelection(hwnd, e, std::string(), false);
        } else {
            EraseRange(hwnd, e, e.caret, control ? WordAfter(text, e.caret) : NextCharacter(text, e.caret));
        }
        return true;
    case VK_INSERT:
        if (control && !shift)
            CopySelection(hwnd, e);
        else if (shift && !control)
            PasteInto(hwnd, Selection::Clipboard);
        return true;
    default: break;
    }
    if (!control || shift || GetKeyState(VK_MENU) < 0) return false;
    switch (key) {
    case 'A':
        SetEditSelection(hwnd, e, 0, text.size());
        OfferPrimary(hwnd, e);
        return true;
    case 'C': CopySelection(hwnd, e); return true;
    case 'X':
        CopySelection(hwnd, e);
        if (!IsReadOnly(hwnd)) ReplaceSelection(hwnd, e, std::string(), false);
        return true;
    case 'V': PasteInto(hwnd, Selection::Clipboard); return true;
    default: return false;
    }
}

// A typed character: it replaces the selection; BackSpace removes the
// selection or the character before the caret (Ctrl: the word before).
void EditCharacter(HWND hwnd, EditState& e, WPARAM character) {
    if (IsReadOnly(hwnd) || character > 0xFF) return;
    if (character == VK_BACK) {
        if (e.Selected()) {
            ReplaceSelection(hwnd, e, std::string(), false);
            return;
        }
        const std::string text = WindowText(hwnd);
        const size_t caret = std::min(e.caret, text.size());
        EraseRange(hwnd, e,
                   GetKeyState(VK_CONTROL) < 0 ? WordBefore(text, caret) : PreviousCharacter(text, caret),
                   caret);
        return;
    }
    std::string added;
    if (character == VK_RETURN && IsMultiline(hwnd))
        added = "\r\n";
    else if (character >= 0x20 && character != 0x7F)
        added.assign(1, char(character));
    else
        return; // control characters (Ctrl with a letter, Delete's) type nothing
    // A character that does not fit is refused whole.
    const size_t length = size_t(GetWindowTextLength(hwnd));
    const size_t kept = length - (std::min(e.End(), length) - std::min(e.Start(), length));
    if (kept + added.size() > e.limit) return;
    ReplaceSelection(hwnd, e, added, false);
}

// ---- Painting -------------------------------------------------------------------------

void PaintLines(HWND hwnd, HDC dc, RECT r, COLORREF colour) {
    // One line of text after the other from the top.
    TEXTMETRIC tm{};
    GetTextMetricsA(dc, &tm);
    const int height = std::max<int>(1, tm.tmHeight);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    int y = r.top + 2;
    for (const std::string& line : EditLines(WindowText(hwnd))) {
        if (y >= r.bottom) break;
        TextOutA(dc, r.left, y, line.c_str(), int(line.size()));
        y += height;
    }
}

// The one line: the visible part of the text, the selection highlighted and
// the caret while the field has the focus.
void PaintField(HWND hwnd, HDC dc, const EditState& e, COLORREF colour) {
    const std::string text = WindowText(hwnd);
    const std::vector<int> places = CaretPlaces(dc, hwnd, text);
    const RECT area = EditTextArea(hwnd);
    HFONT font = reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRIC tm{};
    GetTextMetricsA(dc, &tm);
    const int height = std::max<int>(1, tm.tmHeight);
    const int top = (area.top + area.bottom - height) / 2;
    const int origin = area.left - e.scroll;
    SaveDC(dc);
    IntersectClipRect(dc, area.left - 1, area.top, area.right + 1, area.bottom);
    SetBkMode(dc, TRANSPARENT);
    // The characters in view only: a long text costs no more than a short one.
    const size_t from = std::min(
        text.size(), size_t(std::upper_bound(places.begin(), places.end(), e.scroll) - places.begin()) - 1);
    size_t to = from;
    while (to < text.size() && places[to] < e.scroll + (area.right - area.left)) ++to;
    const bool focused = GetFocus() == hwnd;
    const size_t selFirst = focused ? std::clamp(e.Start(), from, to) : to;
    const size_t selLast = focused ? std::clamp(e.End(), from, to) : to;
    auto run = [&](size_t a, size_t b, COLORREF ink) {
        if (b <= a) return;
        SetTextColor(dc, ink);
        TextOutA(dc, origin + places[a], top, text.data() + a, int(b - a));
    };
    run(from, selFirst, colour);
    if (selLast > selFirst) {
        FillSolid(dc, {origin + places[selFirst], top, origin + places[selLast], top + height},
                  GetSysColor(COLOR_HIGHLIGHT));
        run(selFirst, selLast, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    run(selLast, to, colour);
    if (focused) {
        const int x = origin + places[std::min(e.caret, text.size())];
        FillSolid(dc, {x, top, x + 1, top + height}, GetSysColor(COLOR_WINDOWTEXT));
    }
    RestoreDC(dc, -1);
    if (oldFont) SelectObject(dc, oldFont);
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        // The caret after the text the field is made with, as after one set.
        EditState& e = g_edits[hwnd];
        e.anchor = e.caret = size_t(GetWindowTextLength(hwnd));
        return 0;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, true); return 0;
    case EM_SETSEL: {
        // A start of -1 removes the selection; an end of -1 (or past the
        // text) is the end of the text.
        EditState& e = g_edits[hwnd];
        const size_t length = size_t(GetWindowTextLength(hwnd));
        if (int(wParam) == -1) {
            SetEditSelection(hwnd, e, e.caret, e.caret);
            return 1;
        }
        const size_t start = std::min(size_t(std::max(0, int(wParam))), length);
        const size_t end = int(lParam) < 0 ? length : std::min(size_t(lParam), length);
        SetEditSelection(hwnd, e, start, end);
        return 1;
    }
    case EM_GETSEL: {
        const EditState& e = g_edits[hwnd];
        const int start = int(std::min<size_t>(e.Start(), INT_MAX)),
                  end = int(std::min<size_t>(e.End(), INT_MAX));
        if (wParam) *reinterpret_cast<int*>(wParam) = start;
        if (lParam) *reinterpret_cast<int*>(lParam) = end;
        return LRESULT(MAKELPARAM(start, end));
    }
    case EM_REPLACESEL: {
        EditState& e = g_edits[hwnd];
        const char* added = reinterpret_cast<const char*>(lParam);
        ReplaceSelection(hwnd, e, added ? added : "", false);
        return 0;
    }
    case EM_SCROLLCARET: ScrollToCaret(hwnd, g_edits[hwnd]); return 1;
    case EM_SETMODIFY: g_edits[hwnd].modified = wParam != 0; return 0;
    case EM_GETMODIFY: return g_edits[hwnd].modified;
    case WM_SETTEXT: {
        // A text set from outside has the caret at its end, nothing
        // selected, so that what is typed next goes after it.
        const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
        EditState& e = g_edits[hwnd];
        if (!e.replacing) {
            e.modified = false;
            e.anchor = e.caret = size_t(GetWindowTextLength(hwnd));
            ScrollToCaret(hwnd, e);
        }
        return result;
    }
    case WM_COPY: CopySelection(hwnd, g_edits[hwnd]); return 0;
    case WM_CUT:
    case WM_CLEAR: {
        EditState& e = g_edits[hwnd];
        if (message == WM_CUT) CopySelection(hwnd, e);
        if (!IsReadOnly(hwnd)) ReplaceSelection(hwnd, e, std::string(), false);
        return 0;
    }
    case WM_PASTE: PasteInto(hwnd, Selection::Clipboard); return 0;
    case WM_KEYDOWN:
        if (wParam == VK_TAB) {
            // A combo box's dropped list closes on its item as Tab leaves it.
            if (HWND box = ui_detail::DroppedComboOf(hwnd)) ui_detail::TakeDroppedItem(box);
            ui_detail::FocusNextTabStop(hwnd, GetKeyState(VK_SHIFT) < 0);
        }
        // A combo box's edit leaves the keys of the list to its box.
        if (HWND box = ComboOfEdit(hwnd);
            box && (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR || wParam == VK_NEXT ||
                    wParam == VK_F1 + 3 || wParam == VK_RETURN || wParam == VK_ESCAPE)) {
            SendMessage(box, WM_KEYDOWN, wParam, lParam);
            return 0;
        }
        EditKey(hwnd, g_edits[hwnd], wParam);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+Down and Alt+Up in a combo box's edit drop and close its list.
        if (HWND box = ComboOfEdit(hwnd); box && (wParam == VK_UP || wParam == VK_DOWN))
            return SendMessage(box, WM_SYSKEYDOWN, wParam, lParam);
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_NCDESTROY: g_edits.Erase(hwnd); return DefWindowProc(hwnd, message, wParam, lParam);
    case EM_SETREADONLY: {
        uint32_t style = WindowStyle(hwnd);
        SetWindowLongPtr(hwnd, GWL_STYLE, wParam ? style | ES_READONLY : style & ~uint32_t(ES_READONLY));
        InvalidateRect(hwnd, nullptr, true);
        return 1;
    }
    case EM_LIMITTEXT:
        g_edits[hwnd].limit = wParam ? std::min(size_t(wParam), kLargestEditLimit) : kLargestEditLimit;
        return 0;
    case EM_GETLIMITTEXT: return LRESULT(g_edits[hwnd].limit);
    case EM_GETLINECOUNT: return LRESULT(EditLines(WindowText(hwnd)).size());
    case EM_GETLINE: {
        std::vector<std::string> lines = EditLines(WindowText(hwnd));
        if (!lParam || wParam >= lines.size()) return 0;
        uint16_t size;
        std::memcpy(&size, reinterpret_cast<void*>(lParam), sizeof size);
        size_t n = std::min<size_t>(size, lines[wParam].size());
        std::memcpy(reinterpret_cast<char*>(lParam), lines[wParam].data(), n);
        return LRESULT(n);
    }
    case WM_CHAR: EditCharacter(hwnd, g_edits[hwnd], wParam); return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        EditState* e = g_edits.Find(hwnd);
        if (!e || GetFocus() != hwnd) return 0;
        const size_t at = PlaceAt(hwnd, *e, GET_X_LPARAM(lParam));
        SetEditSelection(hwnd, *e, (wParam & MK_SHIFT) ? e->anchor : at, at);
        if (wParam & MK_SHIFT) OfferPrimary(hwnd, *e);
        e->dragging = true;
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE: {
        EditState* e = g_edits.Find(hwnd);
        if (!e || !e->dragging || GetCapture() != hwnd) return 0;
        const size_t at = PlaceAt(hwnd, *e, GET_X_LPARAM(lParam));
        if (at != e->caret) SetEditSelection(hwnd, *e, e->anchor, at);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        // A word, as the second click of a double-click.
        SetFocus(hwnd);
        EditState* e = g_edits.Find(hwnd);
        if (!e) return 0;
        const std::string text = WindowText(hwnd);
        const auto [first, last] = WordAt(text, PlaceAt(hwnd, *e, GET_X_LPARAM(lParam)));
        SetEditSelection(hwnd, *e, first, last);
        OfferPrimary(hwnd, *e);
        e->dragging = false;
        SetCapture(hwnd);
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
        // The end of a drag: what it selected is the primary selection.
        EditState* e = g_edits.Find(hwnd);
        const bool dragged = e && std::exchange(e->dragging, false);
        if (message == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
        if (EditState* now = g_edits.Find(hwnd); now && dragged) OfferPrimary(hwnd, *now);
        return 0;
    }
    case WM_MBUTTONDOWN: {
        // The primary selection goes in where the middle button clicks.
        if (IsReadOnly(hwnd)) return 0;
        SetFocus(hwnd);
        EditState* e = g_edits.Find(hwnd);
        if (!e || GetFocus() != hwnd) return 0;
        const size_t at = PlaceAt(hwnd, *e, GET_X_LPARAM(lParam));
        SetEditSelection(hwnd, *e, at, at);
        PasteInto(hwnd, Selection::Primary);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, true);
        if (message == WM_SETFOCUS) ScrollToCaret(hwnd, g_edits[hwnd]);
        EditNotify(hwnd, message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS);
        return 0;
    case WM_SIZE: ScrollToCaret(hwnd, g_edits[hwnd]); return 0;
    case WM_PAINT:
        Painted(hwnd, [hwnd](HDC dc, RECT r) {
            const uint32_t style = WindowStyle(hwnd);
            FillFramed(dc, r, GetSysColor(style & ES_READONLY ? COLOR_BTNFACE : COLOR_WINDOW),
                       GetSysColor(COLOR_BTNSHADOW));
            const COLORREF colour = GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
            if (style & ES_MULTILINE) {
                r.left += kTextInset;
                PaintLines(hwnd, dc, r, colour);
                return;
            }
            PaintField(hwnd, dc, g_edits[hwnd], colour);
        });
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

bool IsEditClass(HWND hwnd) {
    char name[16];
    return GetClassName(hwnd, name, sizeof name) > 0 && std::strcmp(name, "EDIT") == 0;
}

} // namespace

void ui_detail::SelectAllOnEntry(HWND control) {
    if (IsEditClass(control))
        SendMessage(control, EM_SETSEL, 0, -1);
    else if (char name[16];
             GetClassName(control, name, sizeof name) > 0 && std::strcmp(name, kComboBoxClass) == 0)
        SendMessage(control, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
}

void ui_detail::FocusNextTabStop(HWND hwnd, bool backwards) {
    HWND control = hwnd;
    if (HWND box = ComboOfEdit(hwnd)) control = box;
    HWND next = control;
    for (;;) {
        next = GetWindow(next, backwards ? GW_HWNDPREV : GW_HWNDNEXT);
        if (!next) next = GetWindow(control, backwards ? GW_HWNDLAST : GW_HWNDFIRST);
        if (!next || next == control) return;
        uint32_t style = WindowStyle(next);
        if ((style & WS_TABSTOP) && IsWindowVisible(next) && IsWindowEnabled(next)) break;
    }
    SetFocus(next);
    SelectAllOnEntry(next);
}

void ui_detail::RegisterEditControl() {
    WNDCLASS wc;
    wc.className = "EDIT";
    wc.proc = EditProc;
    wc.style = CS_DBLCLKS;
    RegisterClass(wc);
}

} // namespace plat
