/*
 * Builds the page choice dialog in code and carries the page number in and out through a pointer.
 * The constructor registers the template by way of PageModule, SetupWindow fills the controls, and
 * CmOk writes the number back. The title and the page variable are kept as plain pointers, so both
 * must outlive the dialog.
 */
#include "viewer/page_dialog.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "gui/edit_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/updown.h"
#include "viewer/strings.h"

using namespace plat;

namespace {
constexpr uint32_t kDefPushButton = 0x01, kAutoHScroll = 0x80, kReadOnly = 0x800;
constexpr unsigned kIdHelp = 9;

// The static's initializer runs once, so the template is registered a single time and all callers
// share one module object.
TModule* PageModule() {
    static TModule module = [] {
        HINSTANCE m = ViewerModule();
        DialogDecl d;
        d.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        d.cx = 220;
        d.cy = 100;
        d.caption = "Выбор страницы для вставки";
        const uint32_t v = WS_VISIBLE | WS_TABSTOP;
        // The arrows must directly follow the number edit: UDS_AUTOBUDDY ties them to the control
        // created just before.
        d.items = {
            {"BUTTON", "OK", IDOK, v | kDefPushButton, 13, 78, 60, 14},
            {"BUTTON", "Отмена", IDCANCEL, v, 78, 78, 60, 14},
            {"BUTTON", "С&правка", kIdHelp, v, 143, 78, 60, 14},
            {"STATIC", "Документ :", unsigned(-1), WS_VISIBLE, 8, 4, 204, 9},
            {"EDIT", "", IDC_PAGE_TITLE, v | WS_BORDER | kReadOnly | kAutoHScroll, 8, 16, 204, 12},
            {"STATIC", "Количество страниц :", unsigned(-1), WS_VISIBLE, 8, 33, 124, 9},
            {"EDIT", "", IDC_PAGE_COUNT, v | WS_BORDER | kReadOnly | kAutoHScroll, 136, 32, 76, 12},
            {"STATIC", "Номер страницы для вставки", unsigned(-1), WS_VISIBLE, 8, 57, 148, 12},
            {"EDIT", "", IDC_PAGE_NUMBER, v | WS_BORDER | kAutoHScroll, 157, 56, 50, 12},
            {kUpDownClass, "", IDC_PAGE_ARROWS,
             WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 196, 56, 11, 12},
        };
        AddDialog(m, unsigned(IDD_CHOOSE_PAGE), d);
        return TModule(m);
    }();
    return &module;
}

// Matters where long is wider than int: 3000000000 becomes 2147483647.
int AsInt(long value) { return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : int(value); }
} // namespace

// The zero row ends the table.
TResponseTableEntry<GENERIC> GetNumPageDialog::__entries[] = {
    {WM_COMMAND, IDOK, &OwlVoid<&GetNumPageDialog::CmOk>},
    {0, 0, nullptr},
};

// The page variable is read here already, so the pointer must not be null.
GetNumPageDialog::GetNumPageDialog(TWindow* parent, const char* title, int count, long* page)
    : TWindow(parent, nullptr, PageModule()),
      SiDialog(parent, TResId(unsigned(IDD_CHOOSE_PAGE)), PageModule(), false), title_(title), count_(count),
      page_(page), pageEdit_(new ItUpDownEdit(this, IDC_PAGE_NUMBER, IDC_PAGE_ARROWS, 0, 1, count,
                                              AsInt(*page), PageModule())) {}

void GetNumPageDialog::SetupWindow() {
    // The base call comes first, because the controls must exist before they are filled.
    SiDialog::SetupWindow();
    pageEdit_->SetPos(AsInt(*page_));
    SetDlgItemText(HWindow, IDC_PAGE_TITLE, title_ ? title_ : "");
    char count[16];
    std::snprintf(count, sizeof count, "%d", count_);
    SetDlgItemText(HWindow, IDC_PAGE_COUNT, count);
}

// The text is fetched before the base call, which may close the window. Typing "12abc" stores 12.
void GetNumPageDialog::CmOk() {
    char text[20] = {};
    GetDlgItemText(HWindow, IDC_PAGE_NUMBER, text, int(sizeof text));
    TDialog::CmOk();
    // What atol reads, without its undefined overflow.
    *page_ = std::strtol(text, nullptr, 10);
}

// Commands missing from this table fall through to the base dialog.
bool GetNumPageDialog::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || SiDialog::Find(info, equal);
}
