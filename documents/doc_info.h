#pragma once
// Document information: creation and modification dates, author, comment
// lines, and for a copy saved automatically the name of the document it was
// saved from. Stored as the directory "_ZD_I" of the document's directory:
//
//   "_DI_D"  always: created (date, time), modified (date, time), four u16
//   "_DI_C"  with an author or comment lines: author (text), then the comment
//            lines in the text-list form (list_forms.h)
//   entry numbered by the first autosave number, with an autosave name: the
//            name (text)
//   "_DI_N"  with an autosave name: autosaveFlag (u8)
//
// Every entry is written with the current default version, attribute 0. A
// write replaces the whole directory, so no old entry survives.
#include <cstdint>
#include <string>

#include "documents/external_files.h"
#include "storage/containers/parray.h"

class Catalog;

// A packed date and time, date first.
//   date: bits 0-4 day, 5-8 month, 9-15 year - 1980
//   time: bits 0-4 seconds modulo 32 (not halved), 5-10 minutes, 11-15 hours
struct DateTime {
    uint16_t date = 0;
    uint16_t time = 0;

    // Now, in local time.
    void Init();
    // The date in the user's short-date pattern, two blanks and hh:mm:ss.
    void PutDateTimeAsString(std::string& out) const;
    bool operator==(const DateTime&) const = default;
};

uint16_t getPackDate(int year, char month, char day);
uint16_t getPackTime(unsigned char hours, unsigned char minutes, unsigned char seconds);
// Appends the date in the short-date pattern of the user's profile (section
// "intl", key "sShortDate"; "dd.MM.yy" when absent): a run of d, M or y
// (either case) is the day, month or year; one d or M gives one digit below
// 10; up to two y give the year modulo 100, more the full year.
void ConvertDataToWindowsFormat(unsigned year, unsigned month, unsigned day, std::string& out);

class ZorvenDocInfo {
public:
    // Reads the information from the catalog when one is given; without one,
    // or when reading fails, both dates are now.
    explicit ZorvenDocInfo(Catalog* catalog = nullptr);
    ZorvenDocInfo(const ZorvenDocInfo& other);
    // Copies everything but the autosave name.
    ZorvenDocInfo& operator=(const ZorvenDocInfo& other);
    ~ZorvenDocInfo();
    // Dates, author and comment lines; not the autosave name or flag.
    bool operator!=(const ZorvenDocInfo& other) const;
    bool operator==(const ZorvenDocInfo& other) const { return !(*this != other); }

    // Rewrites "_ZD_I" in the catalog's current directory; sets modified to
    // now. False when the catalog is or becomes bad or "_ZD_I" cannot be made.
    bool Write(Catalog& catalog);
    // False without "_ZD_I" or "_DI_D", or when a read fails (the fields read
    // before the failure stay).
    bool Read(Catalog& catalog);

    // Shows the information in the document-information dialog (defined in
    // doc_info_dialog.cpp); true when it changed. Empties the autosave name;
    // a change clears the autosave flag.
    bool FillInformation(const std::string& fileName, ZorDocExternalFiles& files);

    // The name given, or "$$$NONAME" and n when it is empty.
    void PrepareAutosavedDocName(const std::string& name, int n);
    void ReleaseAutosavedDocName() { autosaveName.clear(); }
    // The stored autosave name as a new[] text the caller deletes, or null.
    static char* GetAutosavedDocName(Catalog& catalog);
    // Whether "_ZD_I" holds the entry of any of the four autosave numbers.
    static bool CheckAutosavedDocument(Catalog& catalog);
    // The four autosave numbers and a closing 0: for "_DI_A_MAIN",
    // "_DI_A_MAIN_DEMO", "_DI_A_LIGHT", "_DI_A_LIGHT_DEMO", the text hash of
    // the name ORed with 0xF000. The first is the one this library writes.
    static const uint16_t* AutosaveNumbers();

    DateTime created;
    DateTime modified;
    std::string author;
    PArray<std::string> comment{0, 1, true};
    std::string autosaveName;
    uint8_t autosaveFlag = 1;
};
