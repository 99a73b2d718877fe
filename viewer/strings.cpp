#include "viewer/strings.h"

#include "system/res_strings.h"
#include "viewer/toolkit/resources.h"

namespace {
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
    {IDS_CLOSE_EDITED, "Документ открыт для редактирования. Закрыть его?"},
    {IDS_FRAME_TITLE, "ЗОРВЕН Viewer 5.11"},
    {IDS_HELP_FILE, "z5view.hlp"},
    {IDS_TITLE_SHEET, "%s - [Лист %s]"},
    {IDS_TITLE_FRAGMENT, "%s - [Фрагмент %s]"},
    {IDS_TITLE_TEXT, "%s - [Текст %s]"},
    {IDS_TITLE_SPECIFICATION, "%s - [Спецификация %s]"},
    {IDS_TITLE_PART, "%s - [Деталь %s]"},
    {IDS_TITLE_ASSEMBLY, "%s - [Сборка %s]"},
};
} // namespace

plat::HINSTANCE ViewerModule() {
    static plat::HINSTANCE module = [] {
        plat::HINSTANCE m = ToolkitModule();
        plat::AddStrings(m, kStrings);
        return m;
    }();
    return module;
}

std::string ViewerString(unsigned id) {
    const char* text = ItResId(plat::ResId(id), ViewerModule()).Text();
    return text ? text : "";
}
