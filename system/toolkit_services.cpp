// Installs the system services that the window toolkit takes (see
// gui/toolkit_services.h), and the toolkit's texts in this library's string table.
#include "gui/toolkit_services.h"
#include "system/module01.h"
#include "system/res_strings.h"
#include "system/screen_options.h"

namespace {

const plat::StringDecl kStrings[] = {
    // Prompts of the view processes.
    {6250, "Укажите начальную точку прямоугольной рамки"},
    {6251, "Укажите конечную точку прямоугольной рамки"},
    {6252, "Переместите документ"},
    {6253, "Переместите документ и отпустите левую клавишу мыши"},
    {6254, "Поверните модель"},
    {6255, "Поверните модель и отпустите левую клавишу мыши"},
    {6256, "Приблизьте или отдалите изображение"},
    {6257, "Приблизьте или отдалите изображение и отпустите левую клавишу мыши"},
};

const char* TranslatedText(plat::ResId id, plat::HINSTANCE module)
{
    const char* text = ItResId(id, module);
    return text ? text : "";
}

struct Install {
    Install()
    {
        plat::AddStrings(Z5View01Instance(), kStrings);
        ToolkitServices services;
        services.resourceText = &TranslatedText;
        services.libraryModule = &Z5View01Instance;
        services.workWindowColor = &GetWorkWindowColor;
        SetToolkitServices(services);
    }
} g_install;

} // namespace
