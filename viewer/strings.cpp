/*
 * Holds the viewer's texts, menus and keyboard shortcuts and loads them into the toolkit's
 * resource module. ViewerModule does the loading on its first call and hands out the same module
 * from then on; ViewerString goes through it, so a text can be fetched without any set-up.
 * Strings, menu items and keys are tied together by command number alone: 6020, for one, has a
 * tooltip, a menu item and several keys. A renumbered command must therefore change in every table
 * that has it.
 */
#include "viewer/strings.h"

#include "platform/ui/accel.h"
#include "system/res_strings.h"
#include "viewer/pictures.h"
#include "viewer/toolkit/resources.h"

namespace {
// Texts that begin or end with line breaks, tabs or a blank are pieces to be joined with others,
// so that white space belongs to them. The number and order of the % places are fixed by the code
// that fills them. In the two shell lines the equals sign is syntax too: with the identifier
// filled in, WriteClassesRootLine splits "ZorvenZDRFile\Shell\View = По&казать" there.
const plat::StringDecl kStrings[] = {
    {IDS_FILES, "Файлы :"},
    {IDS_CANNOT_OPEN, "\r\nоткрыть невозможно."},
    {IDS_PROBLEMS_HEAD, "При открытии файла\r\n - "},
    {IDS_PROBLEMS_MET, "\r\nвстретились следующие проблемы:\r\n\n"},
    {IDS_STYLE_LIBRARIES, "Невозможно открыть файлы библиотек стилей:"},
    {IDS_LINE_STYLES, "\r\n - линий\t\t"},
    {IDS_TEXT_STYLES, "\r\n - текстов\t\t"},
    {IDS_HATCH_STYLES, "\r\n - штриховок\t"},
    {IDS_SHEET_STYLES, "\r\n - оформлений\t"},
    {IDS_INSERTS, "Невозможно открыть файлы внешних вставок:"},
    {IDS_OTHER_FILES, "Невозможно открыть файлы : "},
    {IDS_OLE_VERSION, "Версия библиотеки OLE(%d/%d) не соответствует возможностям ЗОРВЕН-График(%d/%d)"},
    {IDS_CANNOT_START_EDITOR, "Невозможно запустить ЗОРВЕН-График.\n%s"},
    {IDS_EDITOR_NO_DOCUMENT, "ЗОРВЕН-График не может открыть документ."},
    {IDS_DOCUMENT_NO_NAME, "Документ не имеет имени."},
    {IDS_NO_TRANSFER_BUFFER, "Не могу сформировать буфер для передачи в ЗОРВЕН-График."},
    {IDS_WHY_MISSING, "нет такого файла"},
    {IDS_WHY_NO_ACCESS, "нет прав на чтение файла"},
    {IDS_WHY_FOLDER, "это папка, а не файл"},
    {IDS_WHY_NOT_A_FILE, "это не обычный файл"},
    {IDS_WHY_EMPTY, "файл пуст"},
    {IDS_WHY_NOT_DOCUMENT, "это не документ ЗОРВЕН"},
    {IDS_WHY_DAMAGED, "файл повреждён"},
    {IDS_WHY_DAMAGED_AT, "файл повреждён: запись "},
    {IDS_WHY_NO_MODULE, "нет модуля просмотра документов этого вида"},
    {IDS_WHY_NOT_SHOWN, "документы этого вида программа не показывает"},
    {IDS_WHY_IO_ERROR, "ошибка ввода-вывода при чтении файла"},
    {IDS_CLOSE_EDITED, "Имеется документ, открытый на редактирование в ЗОРВЕН.\r\nЗакрыть этот документ?"},
    {IDS_SHELL_SHEET, "ЗОРВЕН-Лист чертежа"},
    {IDS_SHELL_FRAGMENT, "ЗОРВЕН-Фрагмент чертежа"},
    {IDS_SHELL_TEXT, "ЗОРВЕН-Текстовый документ"},
    {IDS_SHELL_SPECIFICATION, "ЗОРВЕН-Спецификация"},
    {IDS_SHELL_PART, "ЗОРВЕН-Деталь"},
    {IDS_SHELL_ASSEMBLY, "ЗОРВЕН-Сборка"},
    {IDS_SHELL_VIEW_LINE, "%s\\Shell\\View = По&казать"},
    {IDS_SHELL_PRINT_LINE, "%s\\Shell\\Print = &Печатать"},
    {IDS_VERB_IN_PLACE, "Показать на &месте"},
    {IDS_VERB_IN_WINDOW, "Показать в &окне"},
    {IDS_VERB_EDIT, "&Редактировать"},
    {IDS_FRAME_TITLE, "ЗОРВЕН Viewer 5.11"},
    {IDS_HELP_FILE, "z5view.hlp"},
    {IDS_TITLE_SHEET, "%s - [Лист %s]"},
    {IDS_TITLE_FRAGMENT, "%s - [Фрагмент %s]"},
    {IDS_TITLE_TEXT, "%s - [Текст %s]"},
    {IDS_TITLE_SPECIFICATION, "%s - [Спецификация %s]"},
    {IDS_TITLE_PART, "%s - [Деталь %s]"},
    {IDS_TITLE_ASSEMBLY, "%s - [Сборка %s]"},
    {IDS_RETURN_TO, "Вернуться в "},
    {IDS_DOCUMENT, "документ"},
    {IDS_NO_HELP, "Справочная система не установлена: нет файла %s."},
    {IDS_HELP_FAILED, "Справку из файла %s показать невозможно."},
    // The commands' texts: the tooltip, and after a line break the hint.
    {6000, "Редактировать документ"},
    {6002, "Вывод на внешнее устройство"},
    {6010, "Сдвинуть изображение"},
    {6012, "Обновить изображение"},
    {6014, "Перечитать файл и обновить изображение"},
    {6016, "Подогнать окно под изображение"},
    {6018, "Изменить масштаб рамкой"},
    {6020, "Увеличить масштаб изображения"},
    {6022, "Уменьшить масштаб изображения"},
    {6024, "Показать полностью"},
    {6025, "Поворот изображения"},
    {6026, "Повернуть по часовой стрелке"},
    {6028, "Повернуть против часовой стрелки"},
    {6034, "Вкл/выкл режим \"поверх остальных\""},
    {6038, "Настройка параметров отображения"},
    {6040, "Повернуть модель"},
    {6042, "Приблизить/отдалить изображение"},
    {6053, "Ориентация"},
    {6054, "Ориентация - спереди"},
    {6056, "Ориентация - сзади"},
    {6058, "Ориентация - сверху"},
    {6060, "Ориентация - снизу"},
    {6062, "Ориентация - слева"},
    {6064, "Ориентация - справа"},
    {6066, "Ориентация - изометрия"},
    {6068, "Изменить номер отображаемой страницы многостраничного документа"},
    {6070, "Вращать модель"},
    {6110, "Заменить объект"},
    {6141, "Отображение модели"},
    {6142, "Отображение - каркас"},
    {6144, "Отображение - с удалением невидимых линий"},
    {6146, "Отображение - невидимые линии тонкие"},
    {6148, "Отображение - полутоновое"},
    {6150, "Перспективное отображение"},
    {6152, "Разобрать компоненты сборки"},
    {20006, "Открыть документ"},
    {20015, "Содержание справочной системы"},
    {20018, "О программе"},
    {20051, "Информация о документе\nИнформация о документе"},
    // The tool bar and the status bar.
    {24310, "Закончить просмотр"},
    {6502, "Панель управления ЗОРВЕН Viewer"},
    {6503, "&Масштаб"},
    {6504, "С&траница"},
    {6532, "Текущая страница документа"},
    {6533, "Текущий масштаб"},
};
} // namespace

// The frame's menu: File, View (the view's commands, with the sub-popups of
// zoom, rotation, orientation and model display) and Help.
static std::vector<plat::MenuItemDecl> FrameMenu() {
    using I = plat::MenuItemDecl;
    // A popup carries no command of its own, hence the 0; the flag marks it as a holder of the
    // items passed in.
    auto popup = [](const char* text, std::vector<I> items) {
        return I(text, 0, plat::MF_POPUP, std::move(items));
    };
    // The key named after a tab is only a label. The key itself works through ViewKeys, so a
    // shortcut has to be changed in both places: "Ctrl+W" here and 'W' with 6020 there.
    // EmbeddedFrameMenu relies on File standing first and View second.
    return {
        popup("&Файл", {I("&Открыть...\tCtrl+O", 20006), I("Пере&читать\tShift+F9", 6014),
                        I("&Редактировать\tCtrl+R", 6000), I(), I("&Печать...\tCtrl+P", 6002), I(),
                        I("&Выход\tCtrl+Q", 6082)}),
        popup(
            "&Вид",
            {popup("&Масштабирование", {I("Изменить масштаб &рамкой", 6018), I("&Увеличить\tCtrl+W", 6020),
                                        I("У&меньшить\tCtrl+S", 6022), I("Показать &полностью\tCtrl+A", 6024),
                                        I("Приблизить/&отдалить", 6042)}),
             I("&Сдвинуть изображение", 6010),
             popup("&Поворот изображения",
                   {I("По &часовой стрелке", 6026), I("&Против часовой стрелки", 6028)}),
             popup("&Ориентация", {I("Спереди", 6054), I("Сзади", 6056), I("Сверху", 6058), I("Снизу", 6060),
                                   I("Слева", 6062), I("Справа", 6064), I("Изометрия", 6066)}),
             popup("Отображение &модели", {I("Каркас", 6142), I("С удалением невидимых линий", 6144),
                                           I("Невидимые линии тонкие", 6146), I("Полутоновое", 6148),
                                           I("Перспектива", 6150), I("Разобрать компоненты сборки", 6152)}),
             I("Повернуть модель", 6040), I("Вращать модель", 6070), I(), I("&Страница...", 6068),
             I("О&бновить\tCtrl+F9", 6012), I("Подогнать &окно\tCtrl+F", 6016), I(),
             I("Поверх &остальных\tCtrl+T", 6034), I("&Настройка...\tCtrl+N", 6038),
             I("&Информация о документе", 20051)}),
        popup("&Справка", {I("&Содержание", 20015), I("&О программе...", 20018)}),
    };
}

// The menu of the embedded run: no File group (the container's), the View
// group with the embedded object's own commands (the return to the
// container's document named as the frame finds it), and Help.
static std::vector<plat::MenuItemDecl> EmbeddedFrameMenu() {
    // Built from a fresh copy of the full menu, so a command added to View or Help appears in the
    // embedded run by itself.
    std::vector<plat::MenuItemDecl> menu = FrameMenu();
    // Removes File by position; after that the front entry is View, which the insertion below
    // counts on. A group put before File in FrameMenu would break both steps.
    menu.erase(menu.begin());
    // Editing is added again because it went away with the File group. The empty item at the end
    // parts these commands from View's own.
    menu.front().popup.insert(menu.front().popup.begin(),
                              {plat::MenuItemDecl("&Заменить объект...", 6110),
                               plat::MenuItemDecl("&Редактировать\tCtrl+R", 6000),
                               plat::MenuItemDecl("Вернуться в документ", 24310), plat::MenuItemDecl()});
    return menu;
}

// The keys of the view's commands.
static std::vector<plat::ACCEL> ViewKeys() {
    using plat::ACCEL;
    // With the virtual key flag the code names a key, not a character, so 'W' matches whether the
    // letter would come out large or small.
    constexpr uint8_t V = plat::FVIRTKEY, S = plat::FSHIFT, C = plat::FCONTROL, A = plat::FALT;
    // As in Windows accelerator tables, Shift, Ctrl and Alt must match exactly. That is why the
    // plus key needs a separate entry for each combination that should zoom in. The table is
    // shared by both menus, so the keys of File commands are in it for the embedded run too.
    std::vector<ACCEL> keys = {
        {V, plat::VK_ADD, 6020},      {V | S, plat::VK_ADD, 6020},
        {V, plat::VK_SUBTRACT, 6022}, {V | S, plat::VK_SUBTRACT, 6022},
        // The main keyboard's "=" and "+" key and its "-", as the keypad's,
        // with or without Ctrl ("+" is often the shifted "=").
        {V, plat::VK_OEM_PLUS, 6020},     {V | S, plat::VK_OEM_PLUS, 6020},
        {V | C, plat::VK_OEM_PLUS, 6020}, {V | C | S, plat::VK_OEM_PLUS, 6020},
        {V, plat::VK_OEM_MINUS, 6022},    {V | C, plat::VK_OEM_MINUS, 6022},
        {V | A, plat::VK_LEFT, 6072}, {V | A, plat::VK_RIGHT, 6074},
        {V | A, plat::VK_UP, 6076},   {V | A, plat::VK_DOWN, 6078},
        {V, plat::VK_ESCAPE, 20033},  {V | C, plat::VK_F9, 6012},
        {V | S, plat::VK_F9, 6014},   {V, plat::VK_F3, 20006},
        {V, plat::VK_F1, 20015}, // help, as Справка › Содержание
        {V | C, 'W', 6020},           {V | C, 'S', 6022},
        {V | C, 'O', 20006},          {V | C, 'A', 6024},
        {V | C, 'F', 6016},           {V | C, 'R', 6000},
        {V | C, 'T', 6034},           {V | C, 'N', 6038},
        {V | C, 'P', 6002},           {V | C, 'Q', 6082},
    };
    // Alt with the letters of the bar labels "&Масштаб" and "С&траница", in
    // either case and alphabet (code page 1251).
    for (int c : {int('V'), int('v'), 204, 236}) keys.push_back({A, uint16_t(c), 6030});
    // No virtual key flag here, so the codes are characters and each case needs its own entry. 210
    // and 242 are the large and small Т of code page 1251, the letter on the N key of a Russian
    // keyboard, which is why N goes with the label "С&траница".
    for (int c : {int('N'), int('n'), 210, 242}) keys.push_back({A, uint16_t(c), 6032});
    return keys;
}

plat::HINSTANCE ViewerModule() {
    // The initialiser of a local static runs once, even when several threads arrive together, so
    // nothing is added twice and no caller sees a half-filled module.
    static plat::HINSTANCE module = [] {
        // The resources join those of the toolkit in one module, so their numbers must not clash
        // with the toolkit's own.
        plat::HINSTANCE m = ToolkitModule();
        plat::AddStrings(m, kStrings);
        plat::AddMenu(m, plat::ResId(unsigned(IDM_FRAME)), FrameMenu());
        plat::AddMenu(m, plat::ResId(unsigned(IDM_FRAME_EMBEDDED)), EmbeddedFrameMenu());
        // Keys go in as a finished binary template under the accelerator type, while strings and
        // menus have adding functions that take the declarations directly.
        plat::AddRawResource(m, plat::RT_ACCELERATOR, plat::ResId(unsigned(IDA_VIEW)),
                             plat::BuildAcceleratorTemplate(ViewKeys()));
        // The scale field's keys: Escape cancels the input.
        plat::AddRawResource(m, plat::RT_ACCELERATOR, plat::ResId(unsigned(IDA_SCALE_FIELD)),
                             plat::BuildAcceleratorTemplate(std::vector<plat::ACCEL>{{plat::FVIRTKEY, plat::VK_ESCAPE, 20033}}));
        AddViewerPictures(m);
        AddViewerVersion(m);
        return m;
    }();
    return module;
}

// Usable at any time, since the call of ViewerModule loads the table if that has not happened yet.
// The callers in the registration code take the result as code page text and convert it where they
// need UTF-8.
std::string ViewerString(unsigned id) {
    const char* text = ItResId(plat::ResId(id), ViewerModule()).Text();
    // A std::string must not be built from a null pointer, so an unknown number gives an empty
    // text instead.
    return text ? text : "";
}
