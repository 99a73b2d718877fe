/*
 * Describes the dialogs as item tables in code and registers them, with one string and the list of
 * scales, under a module handle. The first call of PreDraftModule drives it: Instance builds and
 * adds the resources, then the TModule object is made around the handle it returns. PreDraftString
 * reads through that same object, so a lookup can't run before the resources are in place.
 */
#include "predraft/resources.h"

#include <vector>

#include "platform/ui/buttons.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/progress.h"
#include "platform/ui/updown.h"

using namespace plat;

namespace predraft {

namespace {

// The styles below are shared by the item tables. kTab already contains WS_VISIBLE, so the styles
// built on it need no kShown.
constexpr uint32_t kDialogStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr uint32_t kShown = WS_VISIBLE, kTab = WS_VISIBLE | WS_TABSTOP;
constexpr uint32_t kGroup = kShown | BS_GROUPBOX;
constexpr uint32_t kRadio = kTab | BS_AUTORADIOBUTTON;
constexpr uint32_t kEdit = kTab | WS_BORDER;
// With neither UDS_AUTOBUDDY nor UDS_SETBUDDYINT, an up-down picks no edit for itself and writes
// no number into one; the pairing and the stepping have to come from code.
constexpr uint32_t kSpin = WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS;

// The options dialog: the part form adds the hatching column on the right,
// the assembly form the exploded-view check box.
DialogDecl OptionsDialog(bool assembly) {
    // The last column sets the width: 200 + 90 plus a margin of 4 gives 294 for an assembly, and
    // 294 + 77 + 4 gives 375 for a part.
    DialogDecl d;
    d.style = kDialogStyle;
    d.cx = assembly ? 294 : 375;
    d.cy = 175;
    d.caption = "Параметры чертежа";
    // The order of the items matters. It is the tab order, and a label's mnemonic moves the focus
    // to the control after it, so each label stands before its field. WS_GROUP on 105 and on 132
    // starts a new radio set, which keeps the hidden line choice apart from the choice of cut or
    // section. The numbers must agree with the ids in DraftOptionsDialog.
    d.items = {
        {"BUTTON", "Выбор видов", 119, kGroup, 4, 2, 92, 150},
        {"BUTTON", "&Виды", 120, kGroup, 8, 12, 84, 120},
        {kTreeViewClass, "", 102, kTab | WS_BORDER | TVS_HASBUTTONS | TVS_SHOWSELALWAYS, 12, 22, 76, 106},
        {"BUTTON", "В&ыбрать все виды", 117, kTab | BS_AUTO3STATE, 8, 138, 84, 10},
        {"BUTTON", "Активный вид", 121, kGroup, 100, 2, 96, 104},
        {"STATIC", "&Масштаб", 104, kShown, 104, 14, 34, 8},
        {"COMBOBOX", "", 103, kTab | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 140, 12, 52, 80},
        {"BUTTON", "Невидимые линии", 122, kGroup, 104, 28, 88, 42},
        {"BUTTON", "&Удалять", 105, kRadio | WS_GROUP, 108, 38, 80, 10},
        {"BUTTON", "Не уд&алять", 106, kRadio, 108, 48, 80, 10},
        {"BUTTON", "У&словно", 107, kRadio, 108, 58, 80, 10},
        {"BUTTON", "Линии перех&одов", 108, kTab | BS_AUTOCHECKBOX, 104, 74, 90, 10}, // whole in the group
        {"BUTTON", "Поля между видами", 124, kGroup, 100, 108, 96, 44},
        {"STATIC", "&X = ", 114, kShown, 104, 122, 18, 8},
        {"EDIT", "", 111, kEdit, 124, 120, 50, 12},
        {kUpDownClass, "", 110, kSpin, 174, 120, 10, 12},
        {"STATIC", "&Y = ", 115, kShown, 104, 136, 18, 8},
        {"EDIT", "", 113, kEdit, 124, 134, 50, 12},
        {kUpDownClass, "", 112, kSpin, 174, 134, 10, 12},
        {"BUTTON", "Разрезы/сечения", 125, kGroup, 200, 2, 90, 150},
        {"BUTTON", "", 126, kGroup, 204, 10, 82, 70},
        {"LISTBOX", "", 128, kTab | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 208, 20, 74, 56},
        {"BUTTON", "&Добавить", 130, kTab, 204, 84, 40, 14},
        {"BUTTON", "Уда&лить", 129, kTab, 246, 84, 40, 14},
        {"BUTTON", "Разре&з", 132, kRadio | WS_GROUP, 208, 104, 70, 10},
        {"BUTTON", "С&ечение", 131, kRadio, 208, 116, 70, 10},
    };
    // Ids 133 to 140 exist in the part form alone and 109 in the assembly form alone, so code
    // serving both forms must expect missing controls.
    if (assembly) {
        d.items.push_back({"BUTTON", "&Разнесенный вид", 109, kTab | BS_AUTOCHECKBOX, 104, 88, 90, 10});
    } else {
        const std::vector<DialogItemDecl> hatch = {
            {"BUTTON", "Штриховка", 127, kGroup, 294, 2, 77, 150},
            {"STATIC", "&Шаг", 137, kShown, 298, 16, 24, 8},
            {"EDIT", "", 136, kEdit, 322, 14, 34, 12},
            {kUpDownClass, "", 135, kSpin, 356, 14, 10, 12},
            {"STATIC", "У&гол", 138, kShown, 298, 32, 24, 8},
            {"EDIT", "", 134, kEdit, 322, 30, 34, 12},
            {kUpDownClass, "", 133, kSpin, 356, 30, 10, 12},
            {"STATIC", "", 139, kShown | SS_BLACKFRAME, 298, 48, 69, 78},
            {"BUTTON", "Ст&иль ...", 140, kTab, 298, 132, 69, 14},
        };
        d.items.insert(d.items.end(), hatch.begin(), hatch.end());
    }
    // The row of three buttons is 62 + 62 + 50 = 174 wide, so it runs from 58 to 232 of 294, or
    // from 98 to 272 of 375. The casts are needed because the sums are int and braces refuse the
    // narrowing.
    const int16_t buttons = assembly ? 58 : 98;
    d.items.push_back({"BUTTON", "Создать", IDOK, kTab, buttons, 157, 50, 14});
    d.items.push_back({"BUTTON", "Отмена", IDCANCEL, kTab, int16_t(buttons + 62), 157, 50, 14});
    d.items.push_back({"BUTTON", "С&правка", 9, kTab, int16_t(buttons + 124), 157, 50, 14});
    return d;
}

// The ids must match the enum of MakeFlatProjectorDlg. The text of 103 is a prefix: SetupWindow
// reads it back and appends a space and the number of views.
DialogDecl ProgressDialog() {
    DialogDecl d;
    d.style = kDialogStyle;
    d.cx = 245;
    d.cy = 42;
    d.caption = "Генерация видов";
    d.items = {
        {"STATIC", "", 102, kShown, 6, 4, 176, 8},
        {kProgressClass, "", 101, kShown | WS_BORDER, 6, 14, 176, 10},
        {"BUTTON", "Отмена", 104, kTab, 190, 12, 50, 14},
        {"STATIC", "Количество видов:", 103, kShown, 6, 28, 176, 8},
    };
    return d;
}

HINSTANCE Instance() {
    // The static's initializer runs once, so later calls return the same handle without
    // registering anything again.
    static HINSTANCE module = [] {
        HINSTANCE m = RegisterModule("z3dpredr", reinterpret_cast<const void*>(&Instance));
        static const StringDecl strings[] = {{kViewCaptionString, "Вид: "}};
        AddStrings(m, strings);
        AddDialog(m, kPartOptionsDialog, OptionsDialog(false));
        AddDialog(m, kAssemblyOptionsDialog, OptionsDialog(true));
        AddDialog(m, kProgressDialog, ProgressDialog());
        // The strings lie back to back, each closed by a zero, and an empty string ends the list.
        // Each entry is a literal of its own because an octal escape takes up to three digits:
        // joined, the zero before 0.01 would swallow that entry's first digit.
        static const char scales[] = "0.001\0" "0.01\0" "0.1\0" "0.2\0" "0.25\0" "0.4\0" "0.5\0" "1\0" "2\0"
                                     "2.5\0" "4\0" "5\0" "10\0" "50\0" "100\0";
        // The literal's own closing zero ends the list.
        AddRawResource(m, RT_RCDATA, kScaleList, std::vector<uint8_t>(scales, scales + sizeof scales));
        return m;
    }();
    return module;
}

} // namespace

TModule* PreDraftModule() {
    static TModule module("PreDraftDLL", Instance());
    return &module;
}

// The buffer bounds the text at 256 bytes with its closing zero. An empty string and a missing one
// give the same result.
std::string PreDraftString(unsigned id) {
    char buffer[256];
    return PreDraftModule()->LoadString(id, buffer, sizeof buffer) > 0 ? std::string(buffer) : std::string();
}

} // namespace predraft
