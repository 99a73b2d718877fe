/*
 * Runs a modal colour picker built from an ordinary dialog and a small window class that paints
 * and selects colour swatches. Each grid window has its own record of colours and selection in
 * g_grids, and each open box has a ColourChoice that the dialog procedure finds by window handle.
 * A click or arrow key in a grid, or typing in a number field, reaches the dialog as WM_COMMAND,
 * which updates the choice and then brings grids and fields into line with it. The caller's data
 * are written only when Execute ends with OK, or by a hook that answers instead of the user.
 */
#include "platform/ui/colour_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "platform/resources/codepage.h"
#include "platform/resources/resources.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/control_paint.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/presenter.h"
#include "platform/ui/sysparams.h"

namespace plat {

// What one run of the box keeps: the colour chosen so far and the custom
// colours as the user changed them.
struct ColourChoice {
    COLORREF colour = 0;
    COLORREF custom[kCustomColourCount] = {};
    int nextCustom = 0; // the custom swatch the add button fills when none is selected
    // Stays 0 until OK or Cancel is pressed, which ends the modal loop. Nothing sets it back, so
    // one object serves one run.
    int answer = 0;
    bool settingFields = false; // the box writes the edit fields itself
};

namespace {

ColourDialogHook& ColourDialogHookSlot() {
    static ColourDialogHook hook;
    return hook;
}

// ---- The swatch grid -------------------------------------------------------------------

enum : UINT { kSwatchPicked = 1 }; // WM_COMMAND code: a swatch was chosen by click or key

// What one grid window shows. The colours fill it row by row, and selected is an index into them
// or -1. SetGrid keeps columns at 1 or more, as both Rows and CellRect divide by it.
struct SwatchGrid {
    std::vector<COLORREF> colours;
    int columns = 1;
    int selected = -1;
    bool selectable = true;

    // Rounds up, so 9 colours in 8 columns take 2 rows. An empty grid still counts as one row,
    // which keeps the division in CellRect valid.
    int Rows() const { return std::max(1, (int(colours.size()) + columns - 1) / columns); }
};

ui_detail::ControlTable<SwatchGrid> g_grids;

// Cells have whole-pixel sizes, so what is left of the division stays empty at the right and
// bottom: a client 100 wide with 8 columns has cells of 12 and 4 pixels over. With 8 columns,
// index 10 is column 2 of row 1.
RECT CellRect(HWND hwnd, const SwatchGrid& g, int index) {
    if (index < 0 || index >= int(g.colours.size())) return {};
    RECT client;
    GetClientRect(hwnd, &client);
    const int w = int(client.right) / g.columns, h = int(client.bottom) / g.Rows();
    const int x = index % g.columns * w, y = index / g.columns * h;
    return {x, y, x + w, y + h};
}

// Replaces the whole content and drops the selection, so a caller that wants a swatch marked must
// call SelectSwatch afterwards.
void SetGrid(HWND hwnd, std::vector<COLORREF> colours, int columns, bool selectable) {
    SwatchGrid& g = g_grids[hwnd];
    g.colours = std::move(colours);
    g.columns = std::max(1, columns);
    g.selectable = selectable;
    g.selected = -1;
    InvalidateRect(hwnd, nullptr, true);
}

// Any index outside the grid, or any index in a grid that is not selectable, clears the selection.
// The parent is not told, so the dialog can move the mark without setting off its own handling of
// a pick.
void SelectSwatch(HWND hwnd, int index) {
    SwatchGrid* g = g_grids.Find(hwnd);
    if (!g) return;
    int now = index >= 0 && index < int(g->colours.size()) && g->selectable ? index : -1;
    if (now == g->selected) return;
    g->selected = now;
    InvalidateRect(hwnd, nullptr, true);
}

void PaintGrid(HWND hwnd, HDC dc, RECT r, const SwatchGrid& g) {
    ui_detail::FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    const bool focused = GetFocus() == hwnd;
    for (int i = 0; i < int(g.colours.size()); ++i) {
        RECT cell = CellRect(hwnd, g, i);
        // Three pixels leave room for the two-pixel selection frame and a gap of one pixel before
        // the swatch. A grid without selection needs no such room and fills its cells.
        const int inset = g.selectable ? 3 : 0;
        RECT swatch{cell.left + inset, cell.top + inset, cell.right - inset, cell.bottom - inset};
        ui_detail::FillFramed(dc, swatch, g.colours[size_t(i)], GetSysColor(COLOR_BTNSHADOW));
        if (i != g.selected) continue;
        // The selected swatch: a dark frame round it, in the highlight colour
        // while the grid has the focus.
        COLORREF mark = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_WINDOWTEXT);
        HBRUSH brush = CreateSolidBrush(mark);
        for (int k = 0; k < 2; ++k) {
            RECT frame{cell.left + k, cell.top + k, cell.right - k, cell.bottom - k};
            FrameRect(dc, frame, brush);
        }
        DeleteObject(brush);
    }
}

// The selection is set before the message goes out because the dialog reads the picked index back
// from the grid. The notice is sent even when the swatch was already selected, so picking it again
// applies its colour again.
void Picked(HWND hwnd, int index) {
    SelectSwatch(hwnd, index);
    if (HWND parent = GetParent(hwnd))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(unsigned(GetDlgCtrlID(hwnd)), kSwatchPicked),
                    reinterpret_cast<LPARAM>(hwnd));
}

LRESULT SwatchGridProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    SwatchGrid* g = g_grids.Find(hwnd);
    switch (message) {
    case WM_PAINT:
        ui_detail::Painted(hwnd, [&](HDC dc, RECT r) {
            if (g) PaintGrid(hwnd, dc, r, *g);
        });
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (!g || !g->selectable) return 0;
        SetFocus(hwnd);
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        // Hit testing uses the same CellRect as painting, so the two agree. A click in the
        // leftover strip at an edge picks nothing.
        for (int i = 0; i < int(g->colours.size()); ++i) {
            RECT c = CellRect(hwnd, *g, i);
            if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
                Picked(hwnd, i);
                break;
            }
        }
        return 0;
    }
    case WM_KEYDOWN: {
        if (!g || !g->selectable || g->colours.empty()) return 0;
        const int n = int(g->colours.size());
        int step = wParam == VK_LEFT ? -1 : wParam == VK_RIGHT ? 1 : wParam == VK_UP ? -g->columns
                   : wParam == VK_DOWN ? g->columns : 0;
        if (!step) return 0;
        // With nothing selected, whichever arrow is pressed starts at the first swatch. Otherwise
        // a step that leaves the grid is ignored: with 48 swatches in 8 columns, Down from 45
        // would be 53 and does nothing, while Right from 7 goes on to 8 in the next row.
        int next = g->selected < 0 ? 0 : g->selected + step;
        if (next >= 0 && next < n) Picked(hwnd, next);
        return 0;
    }
    case WM_SETFOCUS:
    // The colour of the selection mark depends on the focus, so both changes need a repaint.
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, true); return 0;
    case WM_NCDESTROY: g_grids.Erase(hwnd); break;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void RegisterGridClass() {
    static bool done = [] {
        WNDCLASS wc;
        wc.className = kColourGridClass;
        wc.proc = SwatchGridProc;
        // With this style the second of two quick clicks arrives as WM_LBUTTONDBLCLK, which the
        // procedure treats like a single click.
        wc.style = CS_DBLCLKS;
        wc.background = CLR_INVALID;
        RegisterClass(wc);
        return true;
    }();
    (void)done;
}

// ---- The box ---------------------------------------------------------------------------

std::map<HWND, ColourChoice*>& Choices() {
    static auto* choices = new std::map<HWND, ColourChoice*>;
    return *choices;
}

// The pointer is borrowed from the ColourDialog that owns the choice. It is found only between
// WM_INITDIALOG and WM_DESTROY; outside that span the result is null and the procedure ignores
// commands.
ColourChoice* ChoiceOf(HWND dialog) {
    auto it = Choices().find(dialog);
    return it == Choices().end() ? nullptr : it->second;
}

// The grids and the fields show the colour chosen; `typed` is the field the
// user is typing in, which keeps its text.
void ShowChoice(HWND dialog, ColourChoice& c, int typed = 0) {
    const COLORREF colour = c.colour;
    if (HWND chosen = GetDlgItem(dialog, kChosenColourId)) SetGrid(chosen, {colour}, 1, false);
    // Setting a field's text raises EN_CHANGE. Without this flag the handler would rebuild the
    // colour from a mix of new and old fields while they are still being written.
    c.settingFields = true;
    const unsigned parts[] = {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
    const int edits[] = {kRedEditId, kGreenEditId, kBlueEditId};
    for (int k = 0; k < 3; ++k)
        if (edits[k] != typed) SetDlgItemText(dialog, edits[k], std::to_string(parts[k]).c_str());
    c.settingFields = false;
}

// A colour typed or chosen elsewhere selects the basic swatch that has it.
void SelectBasicOf(HWND dialog, COLORREF colour) {
    int at = -1;
    for (int i = 0; i < kBasicColourCount && at < 0; ++i)
        if (BasicColour(i) == colour) at = i;
    // Without a match the index is still -1, which clears the basic grid's selection.
    SelectSwatch(GetDlgItem(dialog, kBasicColoursId), at);
}

// Text that does not start with a number, or an empty field, counts as 0, and larger numbers are
// cut to the range: "300" gives 255 and "-5" gives 0.
int FieldValue(HWND dialog, int id) {
    std::string text = WindowText(GetDlgItem(dialog, id));
    long v = std::strtol(text.c_str(), nullptr, 10);
    return int(std::clamp(v, 0L, 255L));
}

// Stores the current colour in the selected custom swatch, or else in the next slot in turn, going
// from 15 back to 0. The stored swatch ends up selected, so a second press writes the same slot
// instead of using up another. The caller's array is not touched here.
void AddCustom(HWND dialog, ColourChoice& c) {
    HWND custom = GetDlgItem(dialog, kCustomColoursId);
    int slot = SelectedColourSwatch(custom);
    if (slot < 0) {
        slot = c.nextCustom;
        c.nextCustom = (c.nextCustom + 1) % kCustomColourCount;
    }
    c.custom[slot] = c.colour;
    // SetGrid clears the selection, so the slot has to be selected after it.
    SetGrid(custom, {std::begin(c.custom), std::end(c.custom)}, 8, true);
    SelectSwatch(custom, slot);
}

intptr_t ColourDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* c = reinterpret_cast<ColourChoice*>(lParam);
        Choices()[hwnd] = c;
        std::vector<COLORREF> basic;
        for (int i = 0; i < kBasicColourCount; ++i) basic.push_back(BasicColour(i));
        SetGrid(GetDlgItem(hwnd, kBasicColoursId), std::move(basic), 8, true);
        SetGrid(GetDlgItem(hwnd, kCustomColoursId), {std::begin(c->custom), std::end(c->custom)}, 8, true);
        for (int id : {kRedEditId, kGreenEditId, kBlueEditId}) SendMessage(GetDlgItem(hwnd, id), EM_LIMITTEXT, 3, 0);
        ShowChoice(hwnd, *c);
        SelectBasicOf(hwnd, c->colour);
        int custom = -1;
        // A custom swatch is marked only if no basic one matched, so the box opens with at most
        // one mark. White, for example, is basic swatch 7 and also the default of the custom
        // colours; the basic one wins.
        for (int i = 0; i < kCustomColourCount && custom < 0; ++i)
            if (c->custom[i] == c->colour && SelectedColourSwatch(GetDlgItem(hwnd, kBasicColoursId)) < 0)
                custom = i;
        SelectSwatch(GetDlgItem(hwnd, kCustomColoursId), custom);
        return 0; // the focus stays where it is until the box runs
    }
    ColourChoice* c = ChoiceOf(hwnd);
    if (message == WM_DESTROY) {
        Choices().erase(hwnd);
        return 0;
    }
    if (!c || message != WM_COMMAND) return 0;
    const int id = int(LOWORD(wParam)), code = int(HIWORD(wParam));
    switch (id) {
    case IDOK:
    case IDCANCEL:
        // Only records the answer. The loop in Execute sees it and ends, and the window stays
        // until the ColourDialog is destroyed.
        if (code == BN_CLICKED) c->answer = id;
        return 1;
    case kBasicColoursId:
    case kCustomColoursId: {
        if (code != int(kSwatchPicked)) return 1;
        HWND grid = GetDlgItem(hwnd, id);
        SwatchGrid* g = g_grids.Find(grid);
        int i = SelectedColourSwatch(grid);
        if (!g || i < 0) return 1;
        c->colour = g->colours[size_t(i)];
        // The other grid loses its mark, so that only the swatch just picked is shown as the
        // source of the colour.
        SelectSwatch(GetDlgItem(hwnd, id == kBasicColoursId ? kCustomColoursId : kBasicColoursId), -1);
        ShowChoice(hwnd, *c);
        return 1;
    }
    case kRedEditId:
    case kGreenEditId:
    case kBlueEditId:
        if (code != int(EN_CHANGE) || c->settingFields) return 1;
        // Every keystroke counts. With red 255 and blue 0, typing 128 into an empty green field
        // gives green 1, 12 and then 128; only the last, RGB(255, 128, 0), equals a basic colour,
        // and swatch 17 lights up.
        c->colour = RGB(FieldValue(hwnd, kRedEditId), FieldValue(hwnd, kGreenEditId), FieldValue(hwnd, kBlueEditId));
        // The field being typed in is left alone, since writing the clamped number back would
        // replace an empty or half-typed text under the caret.
        ShowChoice(hwnd, *c, id);
        SelectBasicOf(hwnd, c->colour);
        SelectSwatch(GetDlgItem(hwnd, kCustomColoursId), -1);
        return 1;
    case kAddCustomColourId:
        if (code == BN_CLICKED) AddCustom(hwnd, *c);
        return 1;
    default: return 0;
    }
}

DialogDecl BoxTemplate(const std::string& title) {
    DialogDecl t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 226;
    t.cy = 176;
    t.caption = title.empty() ? "Цвет" : CodePageToUtf8(title);
    const uint32_t child = WS_CHILD | WS_VISIBLE;
    const uint32_t tab = child | WS_TABSTOP;
    // The order of the items is also the Tab order, and each label with an access letter stands
    // just before the control it leads to. Both selectable grids have cells of 18 by 15 dialog
    // units (144/8 by 90/6 and 30/2). The large swatch is no tab stop, as it only displays.
    t.items = {
        {"STATIC", "&Основные цвета:", unsigned(-1), child, 5, 5, 144, 9},
        {kColourGridClass, "", kBasicColoursId, tab, 5, 15, 144, 90},
        {"STATIC", "&Дополнительные цвета:", unsigned(-1), child, 5, 110, 144, 9},
        {kColourGridClass, "", kCustomColoursId, tab, 5, 120, 144, 30},
        {"STATIC", "Цвет:", unsigned(-1), child, 156, 5, 65, 9},
        {kColourGridClass, "", kChosenColourId, child, 156, 15, 65, 38},
        {"STATIC", "&Красный:", unsigned(-1), child, 156, 62, 36, 9},
        {"EDIT", "", kRedEditId, tab | WS_BORDER, 194, 60, 27, 12},
        {"STATIC", "&Зелёный:", unsigned(-1), child, 156, 78, 36, 9},
        {"EDIT", "", kGreenEditId, tab | WS_BORDER, 194, 76, 27, 12},
        {"STATIC", "&Синий:", unsigned(-1), child, 156, 94, 36, 9},
        {"EDIT", "", kBlueEditId, tab | WS_BORDER, 194, 92, 27, 12},
        {"BUTTON", "Добавить в &набор", kAddCustomColourId, tab, 156, 120, 65, 14},
        {"BUTTON", "ОК", unsigned(IDOK), tab, 116, 157, 50, 14},
        {"BUTTON", "Отмена", unsigned(IDCANCEL), tab, 171, 157, 50, 14},
    };
    return t;
}

} // namespace

// An index outside the table gives black, the same value as the last grey, so the result cannot
// tell a bad index from a real one.
COLORREF BasicColour(int index) {
    if (index < 0 || index >= kBasicColourCount) return 0;
    // Eight columns: seven hues and grey; six rows: two tints, the full
    // colour, three shades.
    static const COLORREF kHues[7] = {RGB(255, 0, 0),   RGB(255, 128, 0), RGB(255, 255, 0), RGB(0, 255, 0),
                                      RGB(0, 255, 255), RGB(0, 0, 255),   RGB(255, 0, 255)};
    static const int kGreys[6] = {255, 192, 160, 128, 64, 0};
    static const double kTint[6] = {0.75, 0.5, 0, 0, 0, 0}, kShade[6] = {1, 1, 1, 0.75, 0.5, 0.25};
    const int row = index / 8, column = index % 8;
    if (column == 7) return RGB(kGreys[row], kGreys[row], kGreys[row]);
    // The tint moves a part towards 255, then the shade scales it towards 0. For orange's green
    // part of 128, row 0 gives 128 + 127 * 0.75 = 223.25, so 223, and row 3 gives 128 * 0.75 = 96.
    auto part = [&](unsigned v) {
        double lit = v + (255 - v) * kTint[row];
        return int(std::lround(lit * kShade[row]));
    };
    const COLORREF hue = kHues[column];
    return RGB(part(GetRValue(hue)), part(GetGValue(hue)), part(GetBValue(hue)));
}

RECT ColourSwatchRect(HWND grid, int index) {
    SwatchGrid* g = g_grids.Find(grid);
    return g ? CellRect(grid, *g, index) : RECT{};
}

int SelectedColourSwatch(HWND grid) {
    SwatchGrid* g = g_grids.Find(grid);
    return g ? g->selected : -1;
}

// Keeps a reference to data, which must therefore outlive the object. The grid class must be
// registered and the choice filled before the window is created, because the template names the
// class and WM_INITDIALOG reads the choice.
ColourDialog::ColourDialog(HWND parent, CHOOSECOLOR& data, const std::string& title)
    : parent_(IsWindow(parent) ? GetAncestorRoot(parent) : nullptr), data_(data),
      choice_(std::make_unique<ColourChoice>()) {
    RegisterGridClass();
    // The top byte is cut off so that the colour can compare equal to a basic one. Without
    // CC_RGBINIT the box starts with black.
    choice_->colour = data.flags & CC_RGBINIT ? data.rgbResult & 0xFFFFFFu : 0;
    for (int i = 0; i < kCustomColourCount; ++i)
        choice_->custom[i] = data.custColors ? data.custColors[i] : RGB(255, 255, 255);
    hwnd_ = CreateDialogIndirectParam(nullptr, BuildDialogTemplate(BoxTemplate(title)), parent_, ColourDialogProc,
                                      reinterpret_cast<LPARAM>(choice_.get()));
    if (!hwnd_) return;
    RECT r;
    GetWindowRect(hwnd_, &r);
    const int w = int(r.right - r.left), h = int(r.bottom - r.top);
    SetWindowPos(hwnd_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2,
                 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The window goes first, while choice_ still exists, so WM_DESTROY can take the borrowed pointer
// out of the map.
ColourDialog::~ColourDialog() {
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
}

// A hook is asked before the window is checked, so it answers even if creation failed; anything it
// returns other than IDOK counts as IDCANCEL. It works on the caller's data directly, and the
// ColourChoice plays no part.
int ColourDialog::Execute() {
    std::string title = WindowText(hwnd_);
    if (ColourDialogHookSlot()) {
        int answer = ColourDialogHookSlot()(data_, hwnd_, title);
        return answer == IDOK ? IDOK : IDCANCEL;
    }
    if (!hwnd_) return IDCANCEL;

    // The focus goes back where it was once the box is done. An answer
    // given before the run (a test's click) ends it at once.
    ModalFocus focus;
    ColourChoice& c = *choice_;
    ShowWindow(hwnd_, SW_SHOW);
    SetActiveWindow(hwnd_);
    if (HWND basic = GetDlgItem(hwnd_, kBasicColoursId)) SetFocus(basic);
    UpdateWindow(hwnd_);
    // Posted rather than sent, so messages already queued come first and an OK among them can
    // still decide the answer.
    if (!GetPresenter()) PostMessage(hwnd_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    RunModalLoop(hwnd_, parent_, [&] { return c.answer != 0; });
    focus.Restore(hwnd_);
    // Code run by the modal loop may have destroyed either window, hence the checks.
    if (IsWindow(hwnd_)) ShowWindow(hwnd_, SW_HIDE);
    if (IsWindow(parent_)) SetActiveWindow(parent_);
    // Leaving here keeps the caller's data as they were, and custom colours added during the run
    // are dropped with the choice.
    if (c.answer != IDOK) return IDCANCEL;
    data_.rgbResult = c.colour;
    if (data_.custColors) std::copy(std::begin(c.custom), std::end(c.custom), data_.custColors);
    return IDOK;
}

// Returns the old hook so that a caller can put it back later. Setting an empty one brings back
// the real box.
ColourDialogHook SetColourDialogHook(ColourDialogHook hook) {
    return std::exchange(ColourDialogHookSlot(), std::move(hook));
}

} // namespace plat
