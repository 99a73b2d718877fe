/*
 * Builds three settings pages: background colours of the work field, background colours of the
 * model view, and scroll bars. A page's static Make copies the current options from BaseOpt::opt
 * into a heap block, which both the caller and the page then point to. Control handlers change
 * that block, and for some colours also a preview in the options, while the stored options stay as
 * they were. ApplyData writes the block back to the options and frees it; FreeData alone drops it
 * with the edits. The dialog templates and strings are added in code, and a static object at the
 * end registers the pages when the library loads.
 */
#include "gui/settings_pages.h"

#include <cstdlib>
#include <type_traits>

#include "gui/edit_helpers.h"
#include "gui/flags.h"
#include "gui/pen_cache.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/updown.h"
#include "system/module01.h"
#include "system/res_strings.h"
#include "system/screen_options.h"

using namespace plat;

namespace {

// Identifiers of the page templates and their strings. The small control numbers are written
// directly in the templates and belong to one page each: 102 is the system colour box on the work
// field page, the gradient box on the model page and the vertical bar box on the scroll page.
enum : unsigned {
    kWorkColorPage = 20703,
    kModelColorPage = 20705,
    kScrollPage = 20620,
    kScrollTitle = 20623,
    kWorkTitle = 20713,
    kWorkColorTitle = 20714,
    kTextColorTitle = 20715,
    kModelTitle = 20731,
    kFrameGroup = 23110,
    // Notification code an edit control sends in the high word of WM_COMMAND's wParam after its
    // text has changed.
    kEnChange = 0x0300,
};

// The page templates and strings, added to the library's module on first use.
HINSTANCE PageResources() {
    // The lambda initialises a function-local static, so the strings and templates are added once
    // and later calls just return the handle. It also lets the static registration below call this
    // function without depending on the order in which globals are constructed.
    static HINSTANCE module = [] {
        HINSTANCE m = Z5View01Instance();
        static const StringDecl strings[] = {
            {kScrollTitle, "Линейки прокрутки"},
            {kWorkTitle, "Фон рабочего поля"},
            {kWorkColorTitle, "Цвет фона рабочего поля"},
            {kTextColorTitle, "Цвет фона редактирования текста"},
            {kModelTitle, "Фон рабочего поля моделей"},
        };
        AddStrings(m, strings);
        const uint32_t page = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        // Items declared with neither of these styles lack WS_VISIBLE. WS_TABSTOP goes to the
        // controls the user can reach with the keyboard.
        const uint32_t shown = WS_VISIBLE, tab = WS_VISIBLE | WS_TABSTOP;
        const uint32_t check = BS_AUTOCHECKBOX, group = BS_GROUPBOX, swatch = WS_BORDER;
        // Identifier for labels and groups that no handler or setup step addresses.
        const unsigned none = 0xFFFF;

        // The group for the text editing background (101, 103, 105, 107) is declared without
        // WS_VISIBLE. Its values still travel from the options to the data block and back, so its
        // handlers and setup must stay in step with those of the visible group.
        DialogDecl work;
        work.style = page;
        work.cx = 214;
        work.cy = 179;
        work.caption = "Настройка цвета фона";
        work.items = {
            {"BUTTON", "", kFrameGroup, group, 0, 0, 214, 179},
            {"BUTTON", "Цвет фона рабочего поля", 100, shown | group, 6, 4, 202, 66},
            {"BUTTON", "Ц&вет окна, заданный в системе", 102, tab | check, 12, 16, 190, 10},
            {"STATIC", "", 106, shown | swatch, 12, 32, 80, 30},
            {"BUTTON", "&Цвет...", 104, tab, 140, 40, 60, 14},
            {"BUTTON", "Цвет фона редактирования текста", 101, group, 6, 76, 202, 66},
            {"BUTTON", "Цв&ет окна, заданный в системе", 103, WS_TABSTOP | check, 12, 88, 190, 10},
            {"STATIC", "", 107, swatch, 12, 104, 80, 30},
            {"BUTTON", "Цве&т...", 105, WS_TABSTOP, 140, 112, 60, 14},
            {"STATIC",
             "Не рекомендуется выбирать для фона цвета, не являющиеся сплошными. Это может привести к "
             "проблемам с отрисовкой фантомных объектов.",
             none, 0, 6, 148, 202, 26},
        };
        AddDialog(m, kWorkColorPage, work);

        // The numbers here must match the response table and RefreshGradient: 100, 104, 105, 107,
        // 108, 110 and 111 form the gradient part, which is enabled and disabled together, while
        // 103, 106 and 109 serve the plain background.
        DialogDecl model;
        model.style = page;
        model.cx = 214;
        model.cy = 179;
        model.caption = "Настройка цвета фона для моделей";
        model.items = {
            {"BUTTON", "", kFrameGroup, group, 0, 0, 214, 179},
            {"BUTTON", "Цвет фона рабочего поля", 101, shown | group, 6, 4, 202, 60},
            {"BUTTON", "Ц&вет окна, заданный в системе", 103, tab | check, 12, 16, 190, 10},
            {"STATIC", "", 109, shown | swatch, 12, 30, 80, 28},
            {"BUTTON", "&Цвет...", 106, tab, 140, 38, 60, 14},
            {"BUTTON", "Цвет фона при полутоновом отображении", 100, shown | group, 6, 70, 202, 104},
            {"STATIC", "Верхний цвет перехода", 110, shown, 12, 82, 120, 8},
            {"STATIC", "", 107, shown | swatch, 12, 92, 80, 22},
            {"BUTTON", "Цв&ет...", 104, tab, 140, 96, 60, 14},
            {"STATIC", "Нижний цвет перехода", 111, shown, 12, 118, 120, 8},
            {"STATIC", "", 108, shown | swatch, 12, 128, 80, 22},
            {"BUTTON", "Цве&т...", 105, tab, 140, 132, 60, 14},
            {"BUTTON", "Использовать &градиентный переход", 102, tab | check, 12, 158, 190, 10},
        };
        AddDialog(m, kModelColorPage, model);

        // The up-down control 112 follows its edit field 111 directly and has the buddy style
        // UDS_SETBUDDYINT, so it writes its position into the field as text. Those writes raise
        // change notifications too, which StepChanged receives.
        DialogDecl scroll;
        scroll.style = page;
        scroll.cx = 214;
        scroll.cy = 179;
        scroll.caption = "Установка линеек прокрутки";
        scroll.items = {
            {"BUTTON", "", kFrameGroup, group, 0, 0, 214, 179},
            {"BUTTON", "Линейки прокрутки", none, shown | group, 6, 4, 202, 60},
            {"BUTTON", "&Автоматическая установка линеек", 100, tab | check, 12, 16, 190, 10},
            {"BUTTON", "Всегда установлена &горизонтальная линейка", 101, tab | check, 12, 30, 190, 10},
            {"BUTTON", "Всегда установлена &вертикальная линейка", 102, tab | check, 12, 44, 190, 10},
            {"BUTTON", "Автосдвиг", none, group, 6, 70, 202, 48},
            {"BUTTON", "В&ключен", 110, WS_TABSTOP | check, 12, 82, 190, 10},
            {"STATIC", "&От размера окна, %", none, 0, 12, 98, 100, 8},
            {"EDIT", "", 111, WS_TABSTOP | WS_BORDER, 120, 96, 30, 12},
            {kUpDownClass, "", 112, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 150, 96, 10, 12},
        };
        AddDialog(m, kScrollPage, scroll);
        return m;
    }();
    return module;
}

// One module object shared by the pages. Its initialiser calls PageResources, so the templates are
// in place before a page constructor names one.
TModule* PagesModule() {
    static TModule module(PageResources());
    return &module;
}

// Asks the system each time instead of keeping the colour, so a changed Windows scheme is picked
// up at the next call.
COLORREF WindowColour() { return GetSysColor(COLOR_WINDOW); }

// Sets the mark without running the toggle handlers, because BM_SETCHECK sends no click
// notification. A page without a window, or an identifier without a control, is passed over.
void CheckButton(TWindow& page, int id, bool on) {
    if (HWND b = page.HWindow ? GetDlgItem(page.HWindow, id) : nullptr)
        plat::SendMessage(b, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The copy gives SelectColor an unsigned long to work on. It starts as the present colour, so if
// the call leaves it alone the caller gets the old colour back.
uint32_t Choose(SyDialog& page, uint32_t colour, unsigned title) {
    unsigned long c = colour;
    SelectColor(page.PopupOwner(), c, title, PageResources());
    return uint32_t(c);
}

// Sets an item only when its value differs (then marked changed).
template <class Item, class T>
void Put(Item& item, T value) {
    // Flags are assigned as 1 or 0. The branch is chosen by the deduced type, which is why callers
    // convert to bool explicitly where they mean a flag.
    if constexpr (std::is_same_v<T, bool>)
        item.Assign(value ? 1 : 0);
    else
        item.Assign(value);
}

} // namespace

// ---- ClShowWindow ----

ClShowWindow::ClShowWindow(TWindow* parent, int resourceId, TModule* module)
    : TStatic(parent, resourceId, module) {
    // A neutral colour until the page's SetupWindow sets the one from its data.
    SetBkgndColor(WindowColour());
}

void ClShowWindow::SetColor(COLORREF colour) { SetBkgndColor(colour); }

// ---- ApWindowColorDialog ----

TResponseTableEntry<GENERIC> ApWindowColorDialog::__entries[] = {
    {WM_COMMAND, 102, &OwlVoid<&ApWindowColorDialog::ToggleWork>},
    {WM_COMMAND, 103, &OwlVoid<&ApWindowColorDialog::ToggleText>},
    {WM_COMMAND, 104, &OwlVoid<&ApWindowColorDialog::ChooseWork>},
    {WM_COMMAND, 105, &OwlVoid<&ApWindowColorDialog::ChooseText>},
    {0, 0, nullptr},
};

// TWindow is named here because a virtual base is constructed by the most derived class. The
// swatches take this page as parent and attach to the template controls 106 and 107; by the OWL
// convention the parent owns such child objects, so the page keeps plain pointers.
ApWindowColorDialog::ApWindowColorDialog(ApWorkColorData* data)
    : TWindow(nullptr, nullptr, PagesModule()),
      SyDialog(TResId(unsigned(kWorkColorPage)), PagesModule(), false), data_(data),
      workSwatch_(new ClShowWindow(this, 106)), textSwatch_(new ClShowWindow(this, 107)) {}

// The page's own table is searched first, so its entry wins over one of the base dialog for the
// same message and identifier. The zero entry ends the table.
bool ApWindowColorDialog::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || SyDialog::Find(info, equal);
}

// Returns null and leaves data untouched when there are no options to edit.
SyDialog* ApWindowColorDialog::Make(void*& data) {
    BaseOpt* o = BaseOpt::opt;
    if (!o) return nullptr;
    // The options store "own colour" while the check boxes say "use the system colour", so the
    // flags are inverted here and again in ApplyData. With workFieldOwnColour at 0,
    // workUsesWindows is true: box 102 is checked, button 104 is disabled and the swatch shows the
    // window colour.
    auto* d = new ApWorkColorData{!o->workFieldOwnColour, !o->textEditOwnColour,
                                  uint32_t(o->workFieldColour.value), uint32_t(o->textEditColour.value)};
    data = d;
    return new ApWindowColorDialog(d);
}

void ApWindowColorDialog::SetupWindow() {
    // The base runs first, since in OWL that is where child objects such as the swatches get their
    // window handles.
    SyDialog::SetupWindow();
    CheckButton(*this, 102, data_->workUsesWindows);
    CheckButton(*this, 103, data_->textUsesWindows);
    EnableDlgItem(104, !data_->workUsesWindows);
    EnableDlgItem(105, !data_->textUsesWindows);
    workSwatch_->SetColor(data_->workUsesWindows ? WindowColour() : data_->work);
    textSwatch_->SetColor(data_->textUsesWindows ? WindowColour() : data_->text);
}

// Flips the stored flag instead of reading the box. This relies on BS_AUTOCHECKBOX changing its
// own mark at each click and on SetupWindow having started both from the same value. The chosen
// colour stays in the block while the system colour is in use, so clearing the box brings it back.
void ApWindowColorDialog::ToggleWork() {
    data_->workUsesWindows = !data_->workUsesWindows;
    EnableDlgItem(104, !data_->workUsesWindows);
    uint32_t c = data_->workUsesWindows ? WindowColour() : data_->work;
    workSwatch_->SetColor(c);
    if (BaseOpt::opt) BaseOpt::opt->workFieldPreview = {true, c};
}

void ApWindowColorDialog::ToggleText() {
    data_->textUsesWindows = !data_->textUsesWindows;
    EnableDlgItem(105, !data_->textUsesWindows);
    uint32_t c = data_->textUsesWindows ? WindowColour() : data_->text;
    textSwatch_->SetColor(c);
    if (BaseOpt::opt) BaseOpt::opt->textEditPreview = {true, c};
}

// Sets the swatch without looking at workUsesWindows, because button 104 is enabled only while the
// page uses its own colour.
void ApWindowColorDialog::ChooseWork() {
    data_->work = Choose(*this, data_->work, kWorkColorTitle);
    workSwatch_->SetColor(data_->work);
    if (BaseOpt::opt) BaseOpt::opt->workFieldPreview = {true, data_->work};
}

void ApWindowColorDialog::ChooseText() {
    data_->text = Choose(*this, data_->text, kTextColorTitle);
    textSwatch_->SetColor(data_->text);
    if (BaseOpt::opt) BaseOpt::opt->textEditPreview = {true, data_->text};
}

// Returns true, and sets lParam, only when at least one of the four items is marked modified. Both
// colours are stored even if the system colour is in use, so a chosen colour is still there the
// next time the page opens.
bool ApWindowColorDialog::ApplyData(void* data, unsigned int&, long& lParam) {
    auto* d = static_cast<ApWorkColorData*>(data);
    BaseOpt* o = BaseOpt::opt;
    bool changed = false;
    if (d && o) {
        Put(o->workFieldOwnColour, !d->workUsesWindows);
        Put(o->textEditOwnColour, !d->textUsesWindows);
        Put(o->workFieldColour, (unsigned long)d->work);
        Put(o->textEditColour, (unsigned long)d->text);
        // The preview ends here, as the options now hold the real values.
        o->workFieldPreview = {};
        o->textEditPreview = {};
        changed = o->workFieldOwnColour.IsModified() || o->textEditOwnColour.IsModified() ||
                  o->workFieldColour.IsModified() || o->textEditColour.IsModified();
        if (changed) {
            // Must follow the assignments above: the pen cache takes the window background as its
            // hide colour, and pens that erase by drawing in the old background would leave
            // visible lines.
            UpdateCacheHideColor();
            lParam = 3;
        }
    }
    // Last, because d points into this block. From here on data is gone and data_ is null.
    FreeData(data);
    return changed;
}

// Called on its own it cancels the edits: the previews are reset and the stored options were never
// touched. A null pointer is accepted, as deleting it does nothing.
void ApWindowColorDialog::FreeData(void* data) {
    if (BaseOpt* o = BaseOpt::opt) {
        o->workFieldPreview = {};
        o->textEditPreview = {};
    }
    delete static_cast<ApWorkColorData*>(data);
    if (data == data_) data_ = nullptr;
}

// ---- ApWindow3DColorDialog ----

TResponseTableEntry<GENERIC> ApWindow3DColorDialog::__entries[] = {
    {WM_COMMAND, 102, &OwlVoid<&ApWindow3DColorDialog::ToggleGradient>},
    {WM_COMMAND, 103, &OwlVoid<&ApWindow3DColorDialog::ToggleModel>},
    {WM_COMMAND, 104, &OwlVoid<&ApWindow3DColorDialog::ChooseUpper>},
    {WM_COMMAND, 105, &OwlVoid<&ApWindow3DColorDialog::ChooseLower>},
    {WM_COMMAND, 106, &OwlVoid<&ApWindow3DColorDialog::ChooseModel>},
    {0, 0, nullptr},
};

ApWindow3DColorDialog::ApWindow3DColorDialog(ApModelColorData* data)
    : TWindow(nullptr, nullptr, PagesModule()),
      SyDialog(TResId(unsigned(kModelColorPage)), PagesModule(), true), data_(data),
      upperSwatch_(new ClShowWindow(this, 107)), lowerSwatch_(new ClShowWindow(this, 108)),
      modelSwatch_(new ClShowWindow(this, 109)) {}

bool ApWindow3DColorDialog::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || SyDialog::Find(info, equal);
}

// As on the work field page, the system colour flag is the inverse of modelOwnColour, while the
// gradient flag is copied as it is.
SyDialog* ApWindow3DColorDialog::Make(void*& data) {
    BaseOpt* o = BaseOpt::opt;
    if (!o) return nullptr;
    auto* d = new ApModelColorData{bool(o->modelGradient), uint32_t(o->gradientFirst.value),
                                   uint32_t(o->gradientSecond.value), !o->modelOwnColour,
                                   uint32_t(o->modelColour.value)};
    data = d;
    return new ApWindow3DColorDialog(d);
}

void ApWindow3DColorDialog::SetupWindow() {
    SyDialog::SetupWindow();
    CheckButton(*this, 102, data_->gradient);
    CheckButton(*this, 103, data_->modelUsesWindows);
    RefreshGradient();
}

// Brings the controls and swatches in line with the data block, at setup and after the gradient
// box changes. It reads the block only, so repeated calls do no harm.
void ApWindow3DColorDialog::RefreshGradient() {
    EnableDlgItem(106, !data_->modelUsesWindows);
    modelSwatch_->SetColor(data_->modelUsesWindows ? WindowColour() : data_->model);
    // Disabling a group box does not disable the controls inside it, so the labels, buttons and
    // swatches are listed one by one. Box 102 is left out, or the gradient could not be switched
    // on again.
    for (unsigned id : {100u, 104u, 105u, 110u, 111u, 107u, 108u}) EnableDlgItem(id, data_->gradient);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // With the gradient off the swatches take the dialog's face colour and look empty. The two
    // colours remain in the block and return when it is switched on.
    upperSwatch_->SetColor(data_->gradient ? data_->upper : face);
    lowerSwatch_->SetColor(data_->gradient ? data_->lower : face);
}

void ApWindow3DColorDialog::ToggleGradient() {
    data_->gradient = !data_->gradient;
    RefreshGradient();
}

// Unlike the gradient settings, which show only in the swatches until applied, the plain model
// background is also previewed through the options.
void ApWindow3DColorDialog::ToggleModel() {
    data_->modelUsesWindows = !data_->modelUsesWindows;
    EnableDlgItem(106, !data_->modelUsesWindows);
    uint32_t c = data_->modelUsesWindows ? WindowColour() : data_->model;
    modelSwatch_->SetColor(c);
    if (BaseOpt::opt) BaseOpt::opt->modelPreview = {true, c};
}

void ApWindow3DColorDialog::ChooseUpper() {
    data_->upper = Choose(*this, data_->upper, kWorkColorTitle);
    upperSwatch_->SetColor(data_->upper);
}

void ApWindow3DColorDialog::ChooseLower() {
    data_->lower = Choose(*this, data_->lower, kWorkColorTitle);
    lowerSwatch_->SetColor(data_->lower);
}

void ApWindow3DColorDialog::ChooseModel() {
    data_->model = Choose(*this, data_->model, kTextColorTitle);
    modelSwatch_->SetColor(data_->model);
    if (BaseOpt::opt) BaseOpt::opt->modelPreview = {true, data_->model};
}

bool ApWindow3DColorDialog::ApplyData(void* data, unsigned int&, long& lParam) {
    auto* d = static_cast<ApModelColorData*>(data);
    BaseOpt* o = BaseOpt::opt;
    bool changed = false;
    if (d && o) {
        Put(o->modelGradient, bool(d->gradient));
        Put(o->gradientFirst, (unsigned long)d->upper);
        Put(o->gradientSecond, (unsigned long)d->lower);
        Put(o->modelOwnColour, !d->modelUsesWindows);
        Put(o->modelColour, (unsigned long)d->model);
        o->modelPreview = {};
        changed = o->modelGradient.IsModified() || o->gradientFirst.IsModified() ||
                  o->gradientSecond.IsModified() || o->modelOwnColour.IsModified() ||
                  o->modelColour.IsModified();
        // The hide colour is refreshed after any modified item, gradient ones included, and only
        // once the new values are in the options.
        if (changed) {
            UpdateCacheHideColor();
            lParam = 3;
        }
    }
    FreeData(data);
    return changed;
}

void ApWindow3DColorDialog::FreeData(void* data) {
    if (BaseOpt* o = BaseOpt::opt) o->modelPreview = {};
    delete static_cast<ApModelColorData*>(data);
    if (data == data_) data_ = nullptr;
}

// ---- ApSetScrollerDialog ----

TResponseTableEntry<GENERIC> ApSetScrollerDialog::__entries[] = {
    {WM_COMMAND, 100, &OwlVoid<&ApSetScrollerDialog::ToggleAutomatic>},
    {WM_COMMAND, 101, &OwlVoid<&ApSetScrollerDialog::ToggleHorz>},
    {WM_COMMAND, 102, &OwlVoid<&ApSetScrollerDialog::ToggleVert>},
    {WM_COMMAND, 110, &OwlVoid<&ApSetScrollerDialog::ToggleAutoScroll>},
    {WM_COMMAND, 111, &OwlWParamLParam<&ApSetScrollerDialog::StepChanged>},
    {0, 0, nullptr},
};

ApSetScrollerDialog::ApSetScrollerDialog(ApScrollData* data)
    : TWindow(nullptr, nullptr, PagesModule()), SyDialog(TResId(unsigned(kScrollPage)), PagesModule(), false),
      data_(data), edit_(new ItUpDownEdit(this, 111, 112, 0, 1, 100, 1, PagesModule())) {}

bool ApSetScrollerDialog::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || SyDialog::Find(info, equal);
}

// 3 in either direction means automatic for both, 1 means always shown, and any other value clears
// the mark. For example, horz 1 and vert 2 give automatic false, horzAlways true and vertAlways
// false, which ApplyData writes back as 1 and 2. The step keeps its low byte only: 300 would
// become 44.
SyDialog* ApSetScrollerDialog::Make(void*& data, int horz, int vert, bool autoScroll, int step) {
    auto* d =
        new ApScrollData{horz == 3 || vert == 3, horz == 1, vert == 1, autoScroll, int32_t(step & 0xFF)};
    data = d;
    return new ApSetScrollerDialog(d);
}

// The form used for registration; the compiler picks it from the overloads by the function type
// that SySetupEntry takes.
SyDialog* ApSetScrollerDialog::Make(void*& data) {
    BaseOpt* o = BaseOpt::opt;
    if (!o) return nullptr;
    return Make(data, o->scrollHorz.value, o->scrollVert.value, o->autoScroll.value != 0,
                o->autoScrollStep.value);
}

void ApSetScrollerDialog::SetupWindow() {
    SyDialog::SetupWindow();
    CheckButton(*this, 100, data_->automatic);
    CheckButton(*this, 101, data_->horzAlways);
    CheckButton(*this, 102, data_->vertAlways);
    CheckButton(*this, 110, data_->autoScroll);
    EnableDlgItem(101, !data_->automatic);
    EnableDlgItem(102, !data_->automatic);
    edit_->EnableWindow(data_->autoScroll);
    edit_->SetPos(data_->step);
}

// The two "always" marks keep their values while their boxes are disabled, so they count again if
// automatic mode is switched off before the page is applied.
void ApSetScrollerDialog::ToggleAutomatic() {
    data_->automatic = !data_->automatic;
    EnableDlgItem(101, !data_->automatic);
    EnableDlgItem(102, !data_->automatic);
}

void ApSetScrollerDialog::ToggleHorz() { data_->horzAlways = !data_->horzAlways; }
void ApSetScrollerDialog::ToggleVert() { data_->vertAlways = !data_->vertAlways; }

void ApSetScrollerDialog::ToggleAutoScroll() {
    data_->autoScroll = !data_->autoScroll;
    edit_->EnableWindow(data_->autoScroll);
}

void ApSetScrollerDialog::StepChanged(unsigned wParam, long) {
    // Change notifications also come when the program sets the text, so one may arrive before the
    // field has its handle or after FreeData has cleared data_. Other notifications of the field
    // are ignored.
    if (HIWORD(wParam) != kEnChange || !edit_->HWindow || !data_) return;
    char text[10];
    edit_->GetWindowText(text, sizeof text);
    // Empty text or text that does not start with a number gives 0.
    data_->step = int32_t(std::atol(text));
}

bool ApSetScrollerDialog::ApplyData(void* data, unsigned int&, long&) {
    auto* d = static_cast<ApScrollData*>(data);
    if (BaseOpt* o = BaseOpt::opt; d && o) {
        // Automatic mode overrides both marks and stores 3 in each direction; otherwise a set mark
        // gives 1 and a cleared one 2.
        Put(o->scrollHorz, d->automatic ? 3 : d->horzAlways ? 1 : 2);
        Put(o->scrollVert, d->automatic ? 3 : d->vertAlways ? 1 : 2);
        Put(o->autoScroll, bool(d->autoScroll));
        Put(o->autoScrollStep, int(d->step));
    }
    FreeData(data);
    // Reports success whether or not a value differed, unlike the colour pages, and leaves lParam
    // alone.
    return true;
}

void ApSetScrollerDialog::FreeData(void* data) {
    delete static_cast<ApScrollData*>(data);
    if (data == data_) data_ = nullptr;
}

// ---- Registration ----

namespace {

// The entries live as long as the library; their titles are translated when it loads.
struct PageRegistration {
    // PageResources is called while the title argument is being built, so the strings are already
    // in the module when the title is looked up. Members are constructed in declaration order,
    // which fixes the order in which the entries are made.
    SySetupEntry work{*SsSet::Get(), &ApWindowColorDialog::Make, ItResId(kWorkTitle, PageResources()),
                      nullptr};
    SySetupEntry model{*SsSet::Get(), &ApWindow3DColorDialog::Make, ItResId(kModelTitle, PageResources()),
                       nullptr};
    SySetupEntry scroll{*SsSet::Get(), &ApSetScrollerDialog::Make, ItResId(kScrollTitle, PageResources()),
                        nullptr};
};

PageRegistration g_registration;

} // namespace
