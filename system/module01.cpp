/*
 * Creates the resource module of the library once and fills it with its string table and version
 * data. Other code reaches the module through Z5View01Instance, whichever static initialiser calls
 * first, and the constant at the end forces creation at load if none has. Texts with %s are format
 * strings whose argument order matters: IDS_SETTINGS_NOT_KEPT takes the reason first and the file
 * name second.
 */
#include "system/module01.h"

#include "platform/registry/config_dir.h"

namespace {

// Texts of this library's string table (UTF-8 here; handed out in the
// system's code page).
const plat::StringDecl kModuleStrings[] = {
    {IDS_LANGUAGE_NAME, "Русский"},
    {IDS_TEMP_TEMPLATE, "z5XXXXXX.tmp"},
    {IDS_FILE_WRITE_ERROR, "Ошибка записи файла\n«%s»"},
    {IDS_CONFIRM_READONLY,
     "Данный документ открыт только на чтение\n\"%s\"\nВы действительно хотите его сохранить ?"},
    {IDS_LIBRARY_OPEN_ERROR, "Ошибка открытия библиотеки\n\"%s\""},
    {IDS_LIBRARY_STRUCTURE, "Неверная структура библиотеки\n\"%s\""},
    {IDS_SETTINGS_NOT_KEPT, "Настройки не удастся сохранить: %s\n\"%s\""},
    {IDS_WRITE_FAILED, "ошибка записи файла"},
    {IDS_WRITE_DISK_FULL, "на диске нет места"},
    {IDS_WRITE_NO_ACCESS, "нет доступа к файлу"},
    {IDS_WRITE_DEVICE_ERROR, "ошибка ввода-вывода"},
    {IDS_WRITE_DAMAGED, "файл повреждён"},
    {IDS_WRITE_TOO_LONG, "значение слишком длинное для файла"},
    {IDS_WRITE_READ_ONLY, "файловая система только для чтения"},
    {IDS_WRITE_NO_FOLDERS, "папку для файла не создать: файловая система не создаёт папок"},
    {IDS_WRITE_HELD, "файл занят другой программой"},
    {IDS_SETTINGS_NOT_DURABLE,
     "Настройки сохранены, но папку файла не удалось записать на диск (%s): при сбое системы до её записи "
     "изменения могут пропасть\n\"%s\""},
    {IDS_CONFIRM_EMBEDDED, "Документ встроен в OLE-документ\n\"%s\"\nСохранить копию документа в файл?"},
};

// The version stands here both as numbers and as text, 5 and 11 against "5.11", so both forms have
// to change together. Language 0x0419 is Russian and code page 1251 is Windows Cyrillic.
plat::VersionDecl Version() {
    plat::VersionDecl v;
    v.fileVersion[0] = v.productVersion[0] = 5;
    v.fileVersion[1] = v.productVersion[1] = 11;
    v.language = 0x0419;
    v.codePage = 1251;
    v.strings = {
        {"FileDescription", "Библиотека системных сервисов"},
        {"FileVersion", "5.11"},
        {"InternalName", "z5view01"},
        {"OriginalFilename", "z5view01.dll"},
        {"ProductName", "Zorven Viewer"},
        {"ProductVersion", "5.11"},
    };
    return v;
}

} // namespace

// The function-local static solves the order of initialisation between source files: the first
// caller runs the whole setup, and later callers get the same handle.
plat::HINSTANCE Z5View01Instance() {
    static plat::HINSTANCE instance = [] {
        // Every setting of the system lives under the program's name; this
        // runs before any option set reads one.
        plat::SetProgramName("z5view");
        plat::HINSTANCE h =
            plat::RegisterModule("z5view01", reinterpret_cast<const void*>(&Z5View01Instance));
        // Strings and version are attached before the handle is returned, so a caller does not
        // receive a module without its texts.
        plat::AddStrings(h, kModuleStrings);
        plat::SetVersion(h, Version());
        return h;
    }();
    return instance;
}

namespace {
// Created at load, before the initialisers that register their own resources.
[[maybe_unused]] const plat::HINSTANCE g_created = Z5View01Instance();
} // namespace
