#pragma once
// The resource module of this library ("z5view01"): its string tables,
// dialogs and bitmaps, created by the first static initialiser that asks for
// it, and the numbers of the strings that the system services use.
#include "platform/resources/resources.h"

// The instance handle of this library's resources.
plat::HINSTANCE Z5View01Instance();

// Strings of this library used by the system services.
enum : unsigned {
    IDS_LANGUAGE_NAME = 100,      // "Русский": tells whether the code page shows the resources
    IDS_TEMP_TEMPLATE = 23259,    // template of unique temporary names
    IDS_FILE_WRITE_ERROR = 23402, // "Ошибка записи файла ..."
    IDS_CONFIRM_READONLY = 23406, // saving a read-only document
    IDS_CONFIRM_EMBEDDED = 23408, // saving an embedded document to a file
    IDS_LIBRARY_OPEN_ERROR = 23409, // a library file cannot be opened
    IDS_LIBRARY_STRUCTURE = 23410,  // a library file of another structure
    IDS_SETTINGS_NOT_KEPT = 23411,  // the user's settings file cannot be written: why, and its name
    IDS_WRITE_FAILED = 23412,       // reasons a file could not be written
    IDS_WRITE_DISK_FULL = 23413,
    IDS_WRITE_NO_ACCESS = 23414,
    IDS_WRITE_DEVICE_ERROR = 23415,
    IDS_WRITE_DAMAGED = 23416,
    IDS_WRITE_TOO_LONG = 23417,
    IDS_WRITE_READ_ONLY = 23418,
    IDS_WRITE_NO_FOLDERS = 23419,
    IDS_SETTINGS_NOT_DURABLE = 23420, // written, but its folder not synced: why, and its name
    IDS_WRITE_HELD = 23421,
};
