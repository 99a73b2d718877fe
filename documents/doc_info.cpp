/*
 * Packs and formats dates, and moves a document's information between its fields and a directory
 * of small catalog entries. Write and Read both work from the catalog's current directory: they
 * step into the information directory, handle one entry at a time and step back out. The dates
 * decide whether a read can succeed, while the other entries may be absent. The autosave entry is
 * named by a number hashed from a text, and the static functions look it up without building an
 * information object.
 */
#include "documents/doc_info.h"

#include <cstdio>
#include <ctime>

#include "documents/doc_catalog.h"
#include "documents/document.h"
#include "documents/list_forms.h"
#include "platform/registry/profile.h"
#include "storage/catalog.h"

namespace {

const char kInfoDir[] = "_ZD_I";
const char kDatesEntry[] = "_DI_D";
const char kCommentEntry[] = "_DI_C";
const char kAutosaveFlagEntry[] = "_DI_N";

// Computed once when the library loads.
const struct AutosaveTable {
    uint16_t numbers[5];
    AutosaveTable() {
        const char* names[] = {"_DI_A_MAIN", "_DI_A_MAIN_DEMO", "_DI_A_LIGHT", "_DI_A_LIGHT_DEMO"};
        // Setting the top four bits puts the numbers in 0xF000 to 0xFFFF: a hash ending in 0x0123
        // gives 0xF123. None can be 0, so the closing 0 marks the end of the table without doubt.
        for (int i = 0; i < 4; ++i) numbers[i] = uint16_t(hash(names[i]) | 0xF000);
        numbers[4] = 0;
    }
} g_autosave;

// Looks only in the current directory, so callers must stand in the document's directory, not
// already inside the information directory.
DirEntry* FindInfoDir(Catalog& catalog) {
    Entry* e = catalog.currentDir()->find(kInfoDir, Entry::Dir);
    return e ? e->asDir() : nullptr;
}

// Appends one field of a date: "%02d", or only its last digit when the
// pattern asks for one digit and the value has one.
void AppendField(std::string& out, unsigned value, std::size_t run) {
    char digits[16];
    // The value is first written with two digits, then the leading zero is skipped for a run of
    // one: 7 gives "07" for "dd" and "7" for "d", while 12 gives "12" for both.
    std::snprintf(digits, sizeof digits, "%02u", value % 100);
    out += (run == 1 && value < 10) ? digits + 1 : digits;
}

} // namespace

// The year is counted from 1980 in seven bits, which covers 1980 to 2107. For 15 March 2024 the
// parts are 44 << 9, 3 << 5 and 15, together 0x586F.
uint16_t getPackDate(int year, char month, char day) {
    return uint16_t((day & 0x1F) | ((month << 5) & 0x1E0) | (((year - 1980) << 9) & 0xFE00));
}

uint16_t getPackTime(unsigned char hours, unsigned char minutes, unsigned char seconds) {
    return uint16_t(((hours << 11) & 0xF800) | ((minutes << 5) & 0x7E0) | (seconds & 0x1F));
}

void DateTime::Init() {
    std::time_t now = std::time(nullptr);
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections below.
    std::tm local{};
    localtime_r(&now, &local);
    date = getPackDate(local.tm_year + 1900, char(local.tm_mon + 1), char(local.tm_mday));
    time = getPackTime(uint8_t(local.tm_hour), uint8_t(local.tm_min), uint8_t(local.tm_sec));
}

// Text is appended to out, so the caller clears it first when needed. With the pattern
// "d.MM.yyyy", 5 March 2024 gives "5.03.2024"; characters other than the three letters are copied
// as they are.
void ConvertDataToWindowsFormat(unsigned year, unsigned month, unsigned day, std::string& out) {
    char buffer[256] = {};
    plat::GetProfileString("intl", "sShortDate", "", buffer, sizeof buffer);
    std::string pattern = buffer[0] ? buffer : "dd.MM.yy";
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        if (lower != 'd' && lower != 'm' && lower != 'y') {
            out += c;
            ++i;
            continue;
        }
        std::size_t run = 0;
        // Setting bit 0x20 lowers the letter, so "Dd" is one run of two.
        while (i < pattern.size() && (pattern[i] | 0x20) == lower) {
            ++run;
            ++i;
        }
        if (lower == 'd') {
            AppendField(out, day, run);
        } else if (lower == 'm') {
            AppendField(out, month, run);
        } else {
            char digits[16];
            if (run < 3)
                std::snprintf(digits, sizeof digits, "%02u", year % 100);
            else
                std::snprintf(digits, sizeof digits, "%04u", year % 10000);
            out += digits;
        }
    }
}

void DateTime::PutDateTimeAsString(std::string& out) const {
    out.clear();
    ConvertDataToWindowsFormat((date >> 9) + 1980u, (date >> 5) & 0xFu, date & 0x1Fu, out);
    char text[32];
    std::snprintf(text, sizeof text, "  %02u:%02u:%02u", unsigned(time >> 11), unsigned((time >> 5) & 0x3F),
                  unsigned(time & 0x1F));
    out += text;
}

// ---------------------------------------------------------------------------

ZorvenDocInfo::ZorvenDocInfo(Catalog* catalog) {
    // When Read fails after the dates were taken over, they are replaced here as well. Copying
    // created to modified makes both the same instant, which two clock readings might not give.
    if (!catalog || !Read(*catalog)) {
        created.Init();
        modified = created;
    }
}

ZorvenDocInfo::ZorvenDocInfo(const ZorvenDocInfo& other)
    : created(other.created), modified(other.modified), author(other.author),
      autosaveName(other.autosaveName), autosaveFlag(other.autosaveFlag) {
    CopyStringList(comment, other.comment);
}

ZorvenDocInfo& ZorvenDocInfo::operator=(const ZorvenDocInfo& other) {
    if (this == &other) return *this;
    created = other.created;
    modified = other.modified;
    autosaveFlag = other.autosaveFlag;
    author = other.author;
    CopyStringList(comment, other.comment);
    return *this;
}

ZorvenDocInfo::~ZorvenDocInfo() = default;

bool ZorvenDocInfo::operator!=(const ZorvenDocInfo& other) const {
    if (created != other.created || modified != other.modified || author != other.author ||
        comment.Count() != other.comment.Count())
        return true;
    for (uint32_t i = 0; i < comment.Count(); ++i) {
        const std::string* a = comment[i];
        const std::string* b = other.comment[i];
        // Two lines are equal when both are null or both hold the same text; a null line differs
        // from an empty one.
        if ((a == nullptr) != (b == nullptr) || (a && *a != *b)) return true;
    }
    return false;
}

const uint16_t* ZorvenDocInfo::AutosaveNumbers() { return g_autosave.numbers; }

bool ZorvenDocInfo::Write(Catalog& catalog) {
    if (!catalog.isClosed())
        if (DirEntry* old = FindInfoDir(catalog)) catalog.del(old);
    DirEntry* dir = catalog.md(kInfoDir, 0);
    if (!dir || !DocEnterDir(catalog, dir)) return false;

    if (writer* out = DocCreateWrite(catalog, kDatesEntry)) {
        *out << created.date << created.time;
        // The new time is stored in this object too, so after a write the field and the entry
        // agree.
        modified.Init();
        *out << modified.date << modified.time;
        catalog.closeEntry();
        if (!author.empty() || comment.Count() > 0) {
            if (writer* text = DocCreateWrite(catalog, kCommentEntry)) {
                *text << author;
                WriteStringList(*text, comment);
                catalog.closeEntry();
            }
        }
    }
    if (!autosaveName.empty()) {
        if (writer* out = DocCreateWrite(catalog, AutosaveNumbers()[0])) {
            *out << autosaveName;
            catalog.closeEntry();
        }
        if (writer* out = DocCreateWrite(catalog, kAutosaveFlagEntry)) {
            *out << autosaveFlag;
            catalog.closeEntry();
        }
    } else {
        // Without a name no flag entry is written, and Read takes a missing entry as 0, so the
        // field is set to what a later read will give.
        autosaveFlag = 0;
    }
    // The state is taken before leaving, and the step back is made on failure too, so the caller's
    // directory is current again.
    bool result = DocCatalogGood(catalog);
    DocLeaveDir(catalog);
    return result;
}

// Works in stages: dates, autosave flag, then author and comment, each only when the stage before
// succeeded. Failing to enter the directory returns before anything has to be undone.
bool ZorvenDocInfo::Read(Catalog& catalog) {
    if (!DocCatalogGood(catalog)) return false;
    DirEntry* dir = FindInfoDir(catalog);
    if (!dir || !DocEnterDir(catalog, dir)) return false;

    bool success = false;
    if (reader* in = DocOpenRead(catalog, kDatesEntry)) {
        // Reading into locals keeps the old dates whole when the entry breaks off after the first
        // values.
        DateTime c, m;
        *in >> c.date >> c.time >> m.date >> m.time;
        success = in->good();
        catalog.closeEntry();
        if (success) {
            created = c;
            modified = m;
        }
    }
    if (success) {
        if (reader* in = DocOpenRead(catalog, kAutosaveFlagEntry)) {
            uint8_t flag = 0;
            *in >> flag;
            success = in->good();
            catalog.closeEntry();
            // Any nonzero byte becomes 1.
            if (success) autosaveFlag = flag != 0;
        } else {
            autosaveFlag = 0;
        }
    }
    if (success) {
        if (reader* in = DocOpenRead(catalog, kCommentEntry)) {
            *in >> author;
            ReadStringList(*in, comment);
            success = in->good();
            catalog.closeEntry();
            // Null lines are dropped, the others keep their order.
            for (uint32_t i = comment.Count(); i-- > 0;)
                if (!comment[i]) comment.DetachAt(i);
        }
    }
    DocLeaveDir(catalog);
    return success;
}

void ZorvenDocInfo::PrepareAutosavedDocName(const std::string& name, int n) {
    // An empty name with n = 3 gives "$$$NONAME3", so the autosave name is never left empty, and
    // Write will store it.
    autosaveName = name.empty() ? "$$$NONAME" + std::to_string(n) : name;
}

char* ZorvenDocInfo::GetAutosavedDocName(Catalog& catalog) {
    if (!DocCatalogGood(catalog)) return nullptr;
    DirEntry* dir = FindInfoDir(catalog);
    if (!dir || !DocEnterDir(catalog, dir)) return nullptr;
    char* result = nullptr;
    if (reader* in = DocOpenRead(catalog, AutosaveNumbers()[0])) {
        std::string name;
        *in >> name;
        if (in->good()) {
            // One byte more than the text, because copy writes no terminator. A failed read leaves
            // result null, and the entry and directory are still closed and left below.
            result = new char[name.size() + 1];
            name.copy(result, name.size());
            result[name.size()] = '\0';
        }
        catalog.closeEntry();
    }
    DocLeaveDir(catalog);
    return result;
}

bool ZorvenDocInfo::CheckAutosavedDocument(Catalog& catalog) {
    DirEntry* dir = catalog.isClosed() ? nullptr : FindInfoDir(catalog);
    if (!dir || !DocEnterDir(catalog, dir)) return false;
    bool found = false;
    // Opening an entry is the whole test; its content is not read. The loop ends at the first
    // entry found or at the closing 0, and an opened entry is closed before the directory is left.
    for (const uint16_t* n = AutosaveNumbers(); *n && !found; ++n) {
        if (DocOpenRead(catalog, *n)) {
            found = true;
            catalog.closeEntry();
        }
    }
    DocLeaveDir(catalog);
    return found;
}
