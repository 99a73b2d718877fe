#pragma once
// The program's string table (module "z5view").
#include "platform/resources/resources.h"

enum : unsigned {
    IDS_FILES = 6301,         // "Файлы :"
    IDS_CANNOT_OPEN = 6303,   // "\r\nоткрыть невозможно."
    IDS_PROBLEMS_HEAD = 6304, // "При открытии файла\r\n - "
    IDS_PROBLEMS_MET = 6305,  // "\r\nвстретились следующие проблемы:\r\n\n"
    IDS_STYLE_LIBRARIES = 6306,
    IDS_LINE_STYLES = 6307,
    IDS_TEXT_STYLES = 6308,
    IDS_HATCH_STYLES = 6309,
    IDS_SHEET_STYLES = 6310,
    IDS_INSERTS = 6311,
    IDS_OTHER_FILES = 6312,
    IDS_OLE_VERSION = 6317,
    IDS_CANNOT_START_EDITOR = 6313, // "Невозможно запустить ЗОРВЕН-График.\n%s"
    IDS_EDITOR_NO_DOCUMENT = 6314, // "ЗОРВЕН-График не может открыть документ."
    IDS_DOCUMENT_NO_NAME = 6315,
    IDS_NO_TRANSFER_BUFFER = 6316,
    IDS_CLOSE_EDITED = 6318,
    // Why a file did not open, on the line below its name.
    IDS_WHY_MISSING = 6320,     // "нет такого файла"
    IDS_WHY_NO_ACCESS = 6321,   // "нет прав на чтение файла"
    IDS_WHY_FOLDER = 6322,      // "это папка, а не файл"
    IDS_WHY_NOT_A_FILE = 6323,  // "это не обычный файл"
    IDS_WHY_EMPTY = 6324,       // "файл пуст"
    IDS_WHY_NOT_DOCUMENT = 6325, // "это не документ ЗОРВЕН"
    IDS_WHY_DAMAGED = 6326,     // "файл повреждён"
    IDS_WHY_DAMAGED_AT = 6327,  // "файл повреждён: запись ", before the entry
    IDS_WHY_NO_MODULE = 6328,   // "нет модуля просмотра документов этого вида"
    IDS_WHY_NOT_SHOWN = 6329,   // "документы этого вида программа не показывает"
    IDS_WHY_IO_ERROR = 6330,    // "ошибка ввода-вывода при чтении файла"
    IDS_SHELL_SHEET = 6550, // the classes' names in the shell, 6550..6555
    IDS_SHELL_FRAGMENT = 6551,
    IDS_SHELL_TEXT = 6552,
    IDS_SHELL_SPECIFICATION = 6553,
    IDS_SHELL_PART = 6554,
    IDS_SHELL_ASSEMBLY = 6555,
    IDS_SHELL_VIEW_LINE = 6556,  // "%s\Shell\View = По&казать"
    IDS_SHELL_PRINT_LINE = 6557, // "%s\Shell\Print = &Печатать"
    IDS_VERB_IN_PLACE = 6558,
    IDS_VERB_IN_WINDOW = 6559,
    IDS_VERB_EDIT = 6560,
    IDS_FRAME_TITLE = 6501,
    IDS_HELP_FILE = 6505,
    IDS_TITLE_SHEET = 6506, // "%s - [Лист %s]"; 6507..6511 follow the types
    IDS_TITLE_FRAGMENT = 6507,
    IDS_TITLE_TEXT = 6508,
    IDS_TITLE_SPECIFICATION = 6509,
    IDS_TITLE_PART = 6510,
    IDS_TITLE_ASSEMBLY = 6511,
    IDS_RETURN_TO = 6036,  // "Вернуться в ", before the container document's name
    IDS_DOCUMENT = 6515,   // "документ": the container's document when it has no name
    IDS_NO_HELP = 6516,    // no help file: "%s", the name looked for
    IDS_HELP_FAILED = 6517, // the help of "%s" could not be shown
};

enum : unsigned { IDM_FRAME = 6530, IDM_FRAME_EMBEDDED = 6531, IDA_VIEW = 6520, IDA_SCALE_FIELD = 6521 };

plat::HINSTANCE ViewerModule();
// Gives the module the program's version block (about.cpp): the file version
// and, under "Comments", the build date (day.month.year) the build wrote.
void AddViewerVersion(plat::HINSTANCE module);
// The text of a string of the program (translated); "" when it is missing.
std::string ViewerString(unsigned id);
