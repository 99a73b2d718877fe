/*
 * Provides two settings pages, one for the widths and colours of the system line types and one for
 * the colours of the system symbols. The dialog templates are built in code and added to the
 * library's resources once, and a static object registers both pages when the library loads. Each
 * page works on its own copies of styles, symbols and pens, so edits show in the sample views at
 * once but reach ObjsOpt only through ApplyData. SetupWindow has to run first, because it fills
 * the controls and records the sample rectangles that mouse clicks are tested against. ApplyData
 * returns true only when something changed.
 */
#include "drawing/symbols/setup_pages.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drawing/model/curve_styles.h"
#include "drawing/symbols/ann_symbol.h"
#include "drawing/symbols/style_view.h"
#include "gui/edit_helpers.h"
#include "gui/flags.h"
#include "gui/object_pens.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/updown.h"
#include "system/opt_pens.h"
#include "system/res_strings.h"
#include "system/sys_utils.h"

using namespace plat;

// The library's resource instance (drawing/model/module04.h, whose module
// object is not the window library's).
plat::HINSTANCE Z5View04Instance();

namespace {

// The ids run in parallel blocks. Line k has button 14040 + k, sample 28046 + k and a name string
// 14040 + k; symbol i has button 20240 + i and sample 34246 + i. The handlers subtract the base to
// get the index, so a block must stay contiguous and in the order of the options' colour arrays.
enum : unsigned {
    kLinePage = 14990,
    kSymbolPage = 14991,
    kLineColorTitle = 14050,
    kSymbolColorTitle = 14059,
    kLinePageTitle = 14060,
    kSymbolPageTitle = 14061,
    kLineName = 14040,
    kLineButton = 14040,
    kLineSample = 28046,
    kSymbolButton = 20240,
    kSymbolSample = 34246,
    kFrame = 23110,
    kEnChange = 0x0300,
};

// Main, thin and thick: screen edit, up-down and paper edit.
constexpr int kScreenEdit[3] = {101, 102, 103};
// The position in these arrays is the width group used throughout the page: group 1 is edit 102,
// up-down 108 and paper edit 105.
constexpr int kScreenUpDown[3] = {107, 108, 109};
constexpr int kPaperEdit[3] = {104, 105, 106};

// The page templates, added to the library's resources on first use.
TModule* PageModule() {
    // The lambda runs once, on the first call, so the templates are added a single time however
    // many pages are made.
    static TModule* module = [] {
        HINSTANCE m = Z5View04Instance();
        const uint32_t page = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
        const uint32_t shown = WS_VISIBLE, tab = WS_VISIBLE | WS_TABSTOP;
        const uint32_t group = BS_GROUPBOX, edit = tab | WS_BORDER;
        // UDS_AUTOBUDDY ties an up-down to the window created just before it, so in the item list
        // each up-down must directly follow its screen edit: 102 then 108, 101 then 107, 103 then
        // 109.
        const uint32_t spin = shown | UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_SETBUDDYINT |
                              0x80; // no thousands separators
        const unsigned none = 0xFFFF;

        DialogDecl lines;
        lines.style = page;
        lines.cx = 210;
        lines.cy = 175;
        lines.caption = "Системные типы линий";
        lines.items = {
            {"BUTTON", "", kFrame, group, 0, 0, 210, 175},
            {"BUTTON", "Толщина", none, shown | group, 4, 7, 201, 66},
            {"STATIC", "На экране", 14001, shown, 76, 15, 52, 10},
            {"STATIC", "На бумаге", 14002, shown, 129, 15, 59, 10},
            {"STATIC", "&Тонкая", 14004, shown, 7, 28, 70, 10},
            {"EDIT", "", 102, edit, 78, 25, 40, 12},
            {kUpDownClass, "", 108, spin, 107, 25, 11, 12},
            {"EDIT", "", 105, edit, 129, 25, 50, 13},
            {"STATIC", "&Основная", 14003, shown, 7, 41, 70, 10},
            {"EDIT", "", 101, edit, 78, 39, 40, 12},
            {kUpDownClass, "", 107, spin, 107, 39, 11, 12},
            {"EDIT", "", 104, edit, 129, 39, 50, 13},
            {"STATIC", "&Утолщенная", 14005, shown, 7, 54, 70, 10},
            {"EDIT", "", 103, edit, 78, 53, 40, 13},
            {kUpDownClass, "", 109, spin, 107, 53, 11, 12},
            {"EDIT", "", 106, edit, 129, 53, 50, 13},
            {"BUTTON", "Цвет", none, shown | group, 4, 80, 201, 88},
            {"BUTTON", "О&сновная", 14040, tab, 7, 94, 60, 12},
            {"BUTTON", "То&нкая", 14041, tab, 7, 108, 60, 12},
            {"BUTTON", "Ос&евая", 14042, tab, 7, 122, 60, 12},
            {"BUTTON", "&Штриховая", 14043, tab, 7, 136, 60, 12},
            {"BUTTON", "Утол&щенная", 14044, tab, 7, 150, 60, 12},
            {"BUTTON", "Пунктир &2", 14045, tab, 105, 94, 60, 12},
            {"BUTTON", "Осе&вая осн.", 14046, tab, 105, 108, 60, 12},
            {"BUTTON", "Штри&ховая осн.", 14047, tab, 105, 122, 60, 12},
            {"BUTTON", "Вспо&могат.", 14048, tab, 105, 136, 60, 12},
            {"BUTTON", "Линия о&брыва", 14049, tab, 105, 150, 60, 12},
        };
        // Places the samples beside their buttons, five to a column. For k = 2 the row is y = 122,
        // with sample 28048 next to button 14042 and sample 28053 next to button 14047.
        for (int k = 0; k < 5; ++k) {
            lines.items.push_back(
                {"STATIC", "", unsigned(kLineSample + k), shown, 68, int16_t(94 + 14 * k), 35, 12});
            lines.items.push_back(
                {"STATIC", "", unsigned(kLineSample + 5 + k), shown, 166, int16_t(94 + 14 * k), 35, 12});
        }
        AddDialog(m, kLinePage, lines);

        DialogDecl symbols;
        symbols.style = page;
        symbols.cx = 210;
        symbols.cy = 175;
        symbols.caption = "Цвета системных символов";
        // The button captions here are provisional, as SetupWindow replaces them with the names of
        // the symbols.
        symbols.items = {
            {"BUTTON", "", kFrame, group, 1, 0, 210, 175},
            {"BUTTON", "&Вспом.точка", 20240, tab, 12, 19, 60, 16},
            {"BUTTON", "&Крест", 20241, tab, 12, 59, 60, 16},
            {"BUTTON", "&Звезда", 20242, tab, 12, 99, 60, 16},
            {"BUTTON", "Кру&г", 20243, tab, 12, 139, 60, 16},
            {"BUTTON", "Ква&драт", 20244, tab, 109, 19, 60, 16},
            {"BUTTON", "&Треугольник", 20245, tab, 109, 59, 60, 16},
            {"BUTTON", "К&онверт", 20246, tab, 109, 99, 60, 16},
        };
        // Entry i is the corner of the sample beside button 20240 + i: sample 34250 sits at (172,
        // 13), next to button 20244 at (109, 19).
        const int16_t sx[7] = {75, 75, 75, 75, 172, 172, 172}, sy[7] = {13, 54, 95, 136, 13, 54, 95};
        for (int i = 0; i < 7; ++i)
            symbols.items.push_back({"STATIC", "", unsigned(kSymbolSample + i), shown, sx[i], sy[i], 25, 25});
        AddDialog(m, kSymbolPage, symbols);
        // Static, because the pointer to it is handed out for as long as the library is loaded.
        static TModule pages(m);
        return &pages;
    }();
    return module;
}

// String `format` of the library with the name put in.
std::string Title(unsigned format, const char* name) {
    // A missing string, or one without %s, falls back to the bare name, and a null name counts as
    // empty. Text beyond 511 characters is cut off by snprintf.
    const char* text = ItResId(format, Z5View04Instance());
    std::string pattern = text ? text : "%s";
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern.find("%s") != std::string::npos ? pattern.c_str() : "%s",
                  name ? name : "");
    return buffer;
}

// Asks for a colour; true with `colour` changed when the user chose another.
bool ChooseColour(SyDialog& page, uint32_t& colour, const std::string& title) {
    // SelectColor takes an unsigned long by reference, hence the copy. The caller's colour is
    // untouched on cancel, and choosing the same colour also returns false, which spares the
    // callers a redraw.
    unsigned long c = colour;
    if (!SelectColor(page.PopupOwner(), c, ResId(title.c_str()), Z5View04Instance())) return false;
    if (uint32_t(c) == colour) return false;
    colour = uint32_t(c);
    return true;
}

// The first of the rectangles that holds the point, or -1.
int SampleAt(const TRect* rects, int count, const TPoint& p) {
    // Right and bottom edges are excluded, so touching samples never both claim a point, and an
    // empty rectangle holds none.
    for (int k = 0; k < count; ++k)
        if (p.x >= rects[k].left && p.x < rects[k].right && p.y >= rects[k].top && p.y < rects[k].bottom)
            return k;
    return -1;
}

// Focuses the button and has the page take its click.
void PressButton(SyDialog& page, unsigned id) {
    HWND button = GetDlgItem(page.HWindow, int(id));
    if (!button) return;
    // The focus must be set before the click is handled, since GrSysSymbolsDialog::CmColor finds
    // its button by the focus. The click is posted, not sent, so it is handled after the mouse
    // message that caused it.
    SetFocus(button);
    PostMessage(page.HWindow, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Needs the child windows to exist, so it is called at the end of SetupWindow. A view without a
// window gets an empty rectangle, and clicks never hit it.
void StoreSampleRects(SyDialog& page, TControl* const* views, TRect* rects, int count) {
    for (int k = 0; k < count; ++k)
        rects[k] = views[k] && views[k]->HWindow ? ChildWindowRect(page.HWindow, views[k]->HWindow) : TRect();
}

} // namespace

// ---- GrSysCurveStyleDialog ----

TResponseTableEntry<GENERIC> GrSysCurveStyleDialog::__entries[] = {
    {WM_COMMAND, 14040, &OwlWParamLParam<&GrSysCurveStyleDialog::CmColor>},
    {WM_COMMAND, 14041, &OwlWParamLParam<&GrSysCurveStyleDialog::CmColor>},
    {WM_COMMAND, 14042, &OwlWParamLParam<&GrSysCurveStyleDialog::CmColor>},
    {WM_COMMAND, 14043, &OwlWParamLParam<&GrSysCurveStyleDialog::CmColor>},
    {WM_COMMAND, 14044, &OwlWParamLParam<&GrSysCurveStyleDialog::CmColor>},
    {WM_COMMAND, 14045, &OwlWParamLParam<&GrSysCurveStyleDialog::CmColor>},
    {WM_COMMAND, 14046, &OwlWParamLParam<&GrSysCurveStyleDialog::CmColor>},
    {WM_COMMAND, 14047, &OwlWParamLParam<&GrSysCurveStyleDialog::CmColor>},
    {WM_COMMAND, 14048, &OwlWParamLParam<&GrSysCurveStyleDialog::CmColor>},
    {WM_COMMAND, 14049, &OwlWParamLParam<&GrSysCurveStyleDialog::CmColor>},
    {WM_COMMAND, 101, &OwlWParamLParam<&GrSysCurveStyleDialog::EvWidth>},
    {WM_COMMAND, 102, &OwlWParamLParam<&GrSysCurveStyleDialog::EvWidth>},
    {WM_COMMAND, 103, &OwlWParamLParam<&GrSysCurveStyleDialog::EvWidth>},
    {WM_LBUTTONDOWN, 0, &OwlMouse<&GrSysCurveStyleDialog::EvLButtonDown>},
    {0, 0, nullptr},
};

GrSysCurveStyleDialog::GrSysCurveStyleDialog()
    : TWindow(nullptr, nullptr, PageModule()), SyDialog(TResId(unsigned(kLinePage)), PageModule(), false),
      font_(new ItParamFont(8)) {
    for (int g = 0; g < kGroups; ++g) {
        screen_[g] = new ItUpDownEdit(this, kScreenEdit[g], kScreenUpDown[g], 3, 1, 10, 1, PageModule());
        paper_[g] = new TEdit(this, kPaperEdit[g], 20, PageModule());
    }
    const PArray<WsStyle>& system = GrCurveStylesBank::Get()->SystemStyles();
    // The samples are copies of the bank's styles, so the bank is not altered while the user tries
    // things out. A missing entry, or one of another class, yields a default style, so samples_[k]
    // is never null; its pen may be, and the handlers test for that.
    for (int k = 0; k < kLines; ++k) {
        const auto* style = k < int(system.Count()) ? dynamic_cast<GrCurveStyle*>(system[k]) : nullptr;
        samples_[k] = style ? new GrUserCurveStyle(*style) : new GrUserCurveStyle();
        views_[k] = CreateGrStyleViewWindow(this, kLineSample + k, *samples_[k]);
    }
}

GrSysCurveStyleDialog::~GrSysCurveStyleDialog() {
    for (GrUserCurveStyle* s : samples_) delete s;
    delete font_;
}

// The page needs no outside data, so the pointer is cleared; ApplyData ignores its matching
// argument.
SyDialog* GrSysCurveStyleDialog::Make(void*& data) {
    data = nullptr;
    return new GrSysCurveStyleDialog();
}

bool GrSysCurveStyleDialog::Find(TEventInfo& info, TEqualOperator equal) {
    // The page's own table is searched first, and messages it does not list go on to SyDialog.
    return SearchEntries(__entries, info, equal) || SyDialog::Find(info, equal);
}

int GrSysCurveStyleDialog::GroupOf(int line) {
    static constexpr int kGroup[kLines] = {0, 1, 1, 1, 2, 1, 0, 0, 1, 1};
    return line >= 0 && line < kLines ? kGroup[line] : -1;
}

void GrSysCurveStyleDialog::SetupWindow() {
    // The base class goes first, because the code below needs the window and its controls.
    SyDialog::SetupWindow();
    for (int k = 0; k < kLines; ++k)
        if (HWND button = GetDlgItem(HWindow, int(kLineButton + k)))
            plat::SendMessage(button, WM_SETFONT, reinterpret_cast<WPARAM>(HFONT(*font_)), 1);
    const ObjsOpt* o = ObjsOpt::opt;
    // Without loaded options the page still opens, showing a width of 1 on the screen and 0.60,
    // 0.18 and 1.00 on paper.
    const int screens[kGroups] = {o ? o->screenWidth1.value : 1, o ? o->screenWidth2.value : 1,
                                  o ? o->screenWidth3.value : 1};
    const float papers[kGroups] = {o ? o->paperWidth1.value : 0.6f, o ? o->paperWidth2.value : 0.18f,
                                   o ? o->paperWidth3.value : 1.0f};
    for (int g = 0; g < kGroups; ++g) {
        screen_[g]->SetRange(1, DCPen::maxScreenWidth);
        screen_[g]->SetPos(screens[g]);
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", double(papers[g]));
        paper_[g]->SetWindowText(text);
        // Remembers the rounded text so that ApplyData can tell an edit from a mere display. A
        // stored 0.357 shows as 0.36; without the comparison, applying an untouched page would
        // store 0.36.
        paperShown_[g] = text;
        paper_[g]->SetValidator(new ItLowRangeValidator(0.001f, 10.0f, false, nullptr, true));
    }
    StoreSampleRects(*this, views_, rects_, kLines);
}

void GrSysCurveStyleDialog::CmColor(unsigned wParam, long) {
    // The low word of wParam is the control id and the high word the notification code; other
    // notifications of the same button are ignored.
    if (HIWORD(wParam) != BN_CLICKED) return;
    const int k = int(LOWORD(wParam)) - int(kLineButton);
    // Id 14043 gives k = 3. The test also keeps a sample without a pen out of the colour dialog.
    if (k < 0 || k >= kLines || !samples_[k]->GetPen()) return;
    const char* name = ItResId(kLineName + unsigned(k), Z5View04Instance());
    GrPen& pen = *samples_[k]->GetPen();
    uint32_t colour = pen.ScreenColor();
    if (!ChooseColour(*this, colour, Title(kLineColorTitle, name))) return;
    // Changes just the sample's pen; the option follows in ApplyData, which compares the two
    // colours.
    pen.SetScreenColor(colour);
    GrStyleViewWindowDraw(*views_[k], samples_[k]);
}

void GrSysCurveStyleDialog::EvWidth(unsigned wParam, long) {
    if (HIWORD(wParam) != kEnChange) return;
    int g = 0;
    while (g < kGroups && kScreenEdit[g] != int(LOWORD(wParam))) ++g;
    // An id outside the three edits ends with g == kGroups, and an edit that has no window yet
    // cannot be read.
    if (g == kGroups || !screen_[g]->HWindow) return;
    char text[11] = {};
    screen_[g]->GetWindowText(text, sizeof text);
    // An empty or non-numeric text counts as 0 in atol. The width shown in the samples is
    // converted from device to logical units, whereas ApplyData stores the up-down's own position.
    const long logical = DPtoLPLen(std::atol(text), nullptr);
    // Clamped before the cast, because a plain conversion to 8 bits would turn 300 into 44.
    const uint8_t width = uint8_t(logical < 0 ? 0 : logical > 255 ? 255 : logical);
    for (int k = 0; k < kLines; ++k) {
        if (GroupOf(k) != g || !samples_[k]->GetPen()) continue;
        samples_[k]->GetPen()->SetScreenWidth(width);
        GrStyleViewWindowDraw(*views_[k], samples_[k]);
    }
}

void GrSysCurveStyleDialog::EvLButtonDown(unsigned, TPoint& point) {
    // A click on a sample acts as a click on the button with the same index.
    const int k = SampleAt(rects_, kLines, point);
    if (k >= 0) PressButton(*this, kLineButton + unsigned(k));
}

bool GrSysCurveStyleDialog::ApplyData(void*, unsigned int&, long& lParam) {
    ObjsOpt* o = ObjsOpt::opt;
    if (!o) return false;
    // Listed in group order, main, thin and thick, to match screen_ and paper_.
    ItCfg_<int>* screens[kGroups] = {&o->screenWidth1, &o->screenWidth2, &o->screenWidth3};
    ItCfg_<float>* papers[kGroups] = {&o->paperWidth1, &o->paperWidth2, &o->paperWidth3};
    for (int g = 0; g < kGroups; ++g) screens[g]->Assign(screen_[g]->GetPos());
    for (int g = 0; g < kGroups; ++g) {
        char text[21] = {};
        // A paper edit without a window has no text to read, and its option stays as it is.
        if (!paper_[g]->HWindow) continue;
        paper_[g]->GetWindowText(text, sizeof text);
        // An untouched text leaves the stored width as it is (it shows it rounded).
        if (paperShown_[g] != text) papers[g]->Assign(float(std::atof(text)));
    }
    bool changed = false;
    // Runs after all widths are assigned, and lets the options themselves say whether a value was
    // modified; colours are compared directly below.
    for (int g = 0; g < kGroups; ++g)
        changed = changed || screens[g]->IsModified() || papers[g]->IsModified();
    for (int k = 0; k < kLines; ++k) {
        const GrPen* pen = samples_[k]->GetPen();
        if (!pen || pen->ScreenColor() == uint32_t(o->systemColors[k].value)) continue;
        o->systemColors[k].Assign((unsigned long)pen->ScreenColor());
        changed = true;
    }
    if (!changed) return false;
    if (PenCacheOptContainer* pens = PenCacheOptContainer::opt) {
        // The pens are initialised again only after the options hold the new widths and colours,
        // and not at all when nothing changed.
        pens->InitPens();
        pens->InitSymbolPens();
    }
    lParam = 0;
    return true;
}

// ---- GrSysSymbolsDialog ----

TResponseTableEntry<GENERIC> GrSysSymbolsDialog::__entries[] = {
    {WM_COMMAND, 20240, &OwlVoid<&GrSysSymbolsDialog::CmColor>},
    {WM_COMMAND, 20241, &OwlVoid<&GrSysSymbolsDialog::CmColor>},
    {WM_COMMAND, 20242, &OwlVoid<&GrSysSymbolsDialog::CmColor>},
    {WM_COMMAND, 20243, &OwlVoid<&GrSysSymbolsDialog::CmColor>},
    {WM_COMMAND, 20244, &OwlVoid<&GrSysSymbolsDialog::CmColor>},
    {WM_COMMAND, 20245, &OwlVoid<&GrSysSymbolsDialog::CmColor>},
    {WM_COMMAND, 20246, &OwlVoid<&GrSysSymbolsDialog::CmColor>},
    {WM_LBUTTONDOWN, 0, &OwlMouse<&GrSysSymbolsDialog::EvLButtonDown>},
    {0, 0, nullptr},
};

GrSysSymbolsDialog::GrSysSymbolsDialog()
    : TWindow(nullptr, nullptr, PageModule()), SyDialog(TResId(unsigned(kSymbolPage)), PageModule(), false) {
    PenCacheOptContainer* options = PenCacheOptContainer::opt;
    const PArray<WsStyle>& bank = GrSysSymbolsBank::Get()->OptionSymbols();
    for (int i = 0; i < kSymbols; ++i) {
        // Each page has its own pens, so a colour that is tried and not applied never reaches the
        // shared symbolPens.
        pens_[i] = options ? new GrPen(options->symbolPens[i]) : new GrPen();
        const auto* source = i < int(bank.Count()) ? dynamic_cast<MdAnnSymbol*>(bank[i]) : nullptr;
        // Where the bank has no symbol i, an unnamed one stands in, so symbols_[i] can be used
        // without a null test.
        symbols_[i] =
            source ? static_cast<MdAnnSymbol*>(source->Duplicate()) : new MdAnnSymbol("", nullptr, 0);
        // The symbol must have the page's pen before its view is made. CmColor later changes
        // pens_[i] and repaints the view without calling SetPen again.
        symbols_[i]->SetPen(*pens_[i], false);
        views_[i] = CreateGrStyleViewWindow(this, kSymbolSample + i, *symbols_[i]);
    }
}

GrSysSymbolsDialog::~GrSysSymbolsDialog() {
    for (int i = 0; i < kSymbols; ++i) {
        // Released in the reverse order of creation: the view was made for the symbol, and the
        // symbol was given the pen.
        delete views_[i];
        delete symbols_[i];
        delete pens_[i];
    }
}

SyDialog* GrSysSymbolsDialog::Make(void*& data) {
    data = nullptr;
    return new GrSysSymbolsDialog();
}

bool GrSysSymbolsDialog::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || SyDialog::Find(info, equal);
}

void GrSysSymbolsDialog::SetupWindow() {
    SyDialog::SetupWindow();
    for (int i = 0; i < kSymbols; ++i) {
        HWND button = GetDlgItem(HWindow, int(kSymbolButton + i));
        if (!button) continue;
        std::string name = symbols_[i]->name;
        // An empty name has no first character to change. The cast is needed because a byte above
        // 127 may be negative as a plain char, which toupper does not accept.
        if (!name.empty()) name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
        plat::SetWindowText(button, name.c_str());
    }
    StoreSampleRects(*this, views_, rects_, kSymbols);
}

void GrSysSymbolsDialog::CmColor() {
    // This handler gets no arguments, so the focused button tells which symbol is meant. With the
    // focus elsewhere the difference normally falls outside 0 to 6 and nothing happens; button
    // 20243 gives i = 3.
    const int i = GetDlgCtrlID(GetFocus()) - int(kSymbolButton);
    if (i < 0 || i >= kSymbols) return;
    uint32_t colour = pens_[i]->ScreenColor();
    if (!ChooseColour(*this, colour, Title(kSymbolColorTitle, symbols_[i]->name.c_str()))) return;
    pens_[i]->SetScreenColor(colour);
    views_[i]->Invalidate(true);
}

void GrSysSymbolsDialog::EvLButtonDown(unsigned, TPoint& point) {
    const int i = SampleAt(rects_, kSymbols, point);
    if (i >= 0) PressButton(*this, kSymbolButton + unsigned(i));
}

bool GrSysSymbolsDialog::ApplyData(void*, unsigned int&, long& lParam) {
    ObjsOpt* o = ObjsOpt::opt;
    if (!o) return false;
    bool changed = false;
    for (int i = 0; i < kSymbols; ++i) {
        const uint32_t colour = pens_[i]->ScreenColor();
        // Only colours that differ from the stored option are written, so an untouched page
        // returns false and leaves lParam alone.
        if (colour == uint32_t(o->symbolColors[i].value)) continue;
        o->symbolColors[i].Assign((unsigned long)colour);
        // The shared pen has to follow the option, because the constructor copies its colours from
        // symbolPens. Otherwise a reopened page would start with the old colour, find it different
        // from the option and write it back.
        if (PenCacheOptContainer* pens = PenCacheOptContainer::opt)
            pens->symbolPens[i].SetScreenColor(colour);
        lParam = 0;
        changed = true;
    }
    return changed;
}

// ---- Registration ----

namespace {

// The entries live as long as the library; the templates are there from its load on.
struct PageRegistration {
    // Members are initialised in the order of declaration, so this one must stay first: it puts
    // the templates in place before the entries that offer the pages are made.
    TModule* module = PageModule();
    SySetupEntry lines{*SsSet::Get(), &GrSysCurveStyleDialog::Make,
                       ItResId(kLinePageTitle, Z5View04Instance()), nullptr};
    SySetupEntry symbols{*SsSet::Get(), &GrSysSymbolsDialog::Make,
                         ItResId(kSymbolPageTitle, Z5View04Instance()), nullptr};
};

// Constructing this object while the library loads is what registers the pages; nothing here calls
// it by name.
PageRegistration g_registration;

} // namespace
