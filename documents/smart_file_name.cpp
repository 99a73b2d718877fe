/*
 * Converts file names between the form stored in a document and a usable path, and looks for files
 * that have moved. Reading takes two texts, resolves the first against the main file name or the
 * base folder, and searches at once or on first use of the name; writing derives the relative text
 * anew from the current name. The main file name, base folder, alias and list of unkept names are
 * process-wide, so the main name must be set before names are read or written against it. The
 * fragment class adds one text after the base form.
 */
#include "documents/smart_file_name.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/kernel/files.h"
#include "platform/resources/codepage.h"
#include "storage/ios.h"
#include "storage/stream.h"
#include "system/folder_options.h"
#include "system/sys_helpers.h"
#include "system/sys_utils.h"

namespace {

// Size in bytes, terminator included, of the path buffers in this code, so a path in them has at
// most 259 bytes.
constexpr uint32_t kPath = 260;

// Library-wide strings, made on first use (other libraries' static
// initialisers may read names before this file's own initialisers ran).
std::string& MainFileName() {
    static std::string name;
    return name;
}

// A main file name takes precedence over the base folder, which is used if both its name and its
// alias are set. A failed conversion falls back to the stored full name.
std::string Resolve(const std::string& relative, const std::string& stored) {
    if (relative.empty()) return stored;
    char buf[kPath];
    const std::string& main = MainFileName();
    if (!main.empty())
        return IOSFullPathFromRelativePath(main.c_str(), relative.c_str(), buf, sizeof buf) == 0
                   ? std::string(buf)
                   : stored;
    const std::string& base = OpSmartFileName::BaseDirName();
    const std::string& alias = OpSmartFileName::BaseDirAlias();
    if (!base.empty() && !alias.empty())
        return IOSBasedPathToFull(relative.c_str(), base.c_str(), alias.c_str(), buf, sizeof buf) == 0
                   ? std::string(buf)
                   : stored;
    return stored;
}

// The name as it is stored: relative to the document being written, or
// through the base folder, or full.
std::string StoredForm(const std::string& fileName) {
    char work[kPath];
    std::strncpy(work, fileName.c_str(), sizeof work - 1);
    // strncpy writes no terminator when the source fills the space it is given, hence the explicit
    // zero.
    work[sizeof work - 1] = '\0';
    char buf[kPath];
    // The network form replaces the name before a relative form is computed, so the path functions
    // below work from it. Both buffers have kPath bytes, which keeps the whole-buffer copy in
    // bounds.
    if (FileOpt::opt && FileOpt::opt->networkNames && IOSLocalPathToUNC(work, buf, sizeof buf) == 0)
        std::memcpy(work, buf, sizeof work);
    const std::string& main = MainFileName();
    if (!main.empty())
        return IOSRelativePathFromFullPath(main.c_str(), work, buf, sizeof buf) == 0 ? buf : work;
    const std::string& base = OpSmartFileName::BaseDirName();
    const std::string& alias = OpSmartFileName::BaseDirAlias();
    if (!base.empty() && !alias.empty())
        return IOSFullPathToBased(work, base.c_str(), alias.c_str(), buf, sizeof buf) == 0 ? buf : work;
    return work;
}

// Names that could not be kept in the code page since the last take.
std::vector<std::string>& Unkept() {
    static std::vector<std::string> names;
    return names;
}

void NoteUnkept(const std::string& name) {
    if (std::find(Unkept().begin(), Unkept().end(), name) == Unkept().end()) Unkept().push_back(name);
}

std::string FilePart(const std::string& name) {
    char buf[kPath];
    return IOSFileExtract(name.c_str(), buf, sizeof buf) == 0 ? std::string(buf) : std::string();
}

std::string InFolder(const char* folder, const std::string& file) {
    if (!folder || !*folder || file.empty()) return {};
    // The unique_ptr takes over the array MakeFullPath returns and frees it with delete[]; a null
    // result becomes an empty name.
    std::unique_ptr<char[]> full(MakeFullPath(folder, file.c_str()));
    return full ? std::string(full.get()) : std::string();
}

} // namespace

// --- construction ----------------------------------------------------------------

OpSmartFileName::OpSmartFileName(const char* order, bool check)
    : checkOnRead(check), searched(false), searchOrder(order ? order : "") {}

// With searched set, GetStringFileName returns the given name as it is. The search order and
// relativeName stay empty, so a direct CheckSmartFileName call returns false.
OpSmartFileName::OpSmartFileName(const std::string& name)
    : checkOnRead(false), searched(true), storedName(name), fileName(name) {}

void OpSmartFileName::SetSmartFileName(const char* name, bool isSearched) {
    SetSmartFileName(std::string(name ? name : ""), isSearched);
}

// All three names start equal, so digits 1 and 2 of the search order try the same path until a
// read sets them apart.
void OpSmartFileName::SetSmartFileName(const std::string& name, bool isSearched) {
    searched = isSearched;
    storedName = relativeName = fileName = name;
}

const std::string& OpSmartFileName::GetStringFileName() {
    if (!searched) CheckSmartFileName();
    return fileName;
}

// Tries the digits in order and takes the first existing file. With "2134569", a document moved
// with its files from C:\old to D:\new misses the stored C:\old\a.x, then finds the resolved
// D:\new\a.x. An empty order or name returns early and leaves searched false.
bool OpSmartFileName::CheckSmartFileName() {
    if (searchOrder.empty() || fileName.empty() || relativeName.empty() || storedName.empty()) return false;
    const std::string file = FilePart(fileName);
    bool found = false;
    for (char digit : searchOrder) {
        std::string candidate;
        switch (digit) {
        case '1': candidate = relativeName; break;
        case '2': candidate = storedName; break;
        case '3': candidate = InFolder(GetApplPath(), file); break;
        case '4': {
            char cwd[kPath] = "";
            IOSGetCurrentDirectory(cwd, sizeof cwd);
            candidate = InFolder(cwd, file);
            break;
        }
        case '5': candidate = InFolder(GetSystemSysPath(), file); break;
        case '6': candidate = InFolder(GetSystemLibsPath(), file); break;
        case '9': {
            std::string hit;
            if (!file.empty() && plat::SearchPath(file, hit)) candidate = hit;
            break;
        }
        // An unlisted digit leaves the candidate empty and is passed over.
        default: break;
        }
        if (!candidate.empty() && IsFileExist(candidate.c_str())) {
            fileName = candidate;
            found = true;
            break;
        }
    }
    // Set after a miss too, with fileName unchanged, so GetStringFileName does not repeat the disk
    // search.
    searched = true;
    return found;
}

// --- statics ---------------------------------------------------------------------

void OpSmartFileName::SetMainFileName(const char* name) { MainFileName() = name ? name : ""; }

const char* OpSmartFileName::GetMainFileName() { return MainFileName().c_str(); }

std::vector<std::string> OpSmartFileName::TakeUnkeptNames() { return std::exchange(Unkept(), {}); }

// In the code page; what the page cannot hold is stored as '?' and the name
// is noted.
std::string OpSmartFileName::StoredText(const std::string& name) {
    if (!plat::Utf8FitsCodePage(name)) NoteUnkept(name);
    return plat::Utf8ToCodePage(name);
}

std::string OpSmartFileName::FromStoredText(const std::string& text) { return plat::CodePageToUtf8(text); }

std::string& OpSmartFileName::BaseDirName() {
    static std::string name;
    return name;
}

std::string& OpSmartFileName::BaseDirAlias() {
    static std::string alias;
    return alias;
}

// --- stream forms ----------------------------------------------------------------

reader& operator>>(reader& in, OpSmartFileName& name) {
    std::string relative, stored;
    in >> relative >> stored;
    name.relativeName = OpSmartFileName::FromStoredText(relative);
    name.storedName = OpSmartFileName::FromStoredText(stored);
    name.fileName = Resolve(name.relativeName, name.storedName);
    // The resolved path replaces the relative text because digit 1 tests relativeName as a path on
    // disk. This must happen before the search on the next line.
    name.relativeName = name.fileName;
    if (name.checkOnRead) name.CheckSmartFileName();
    return in;
}

writer& operator<<(writer& out, const OpSmartFileName& name) {
    // A relative form that cannot be kept is told by the full name it stands for.
    const std::string relative = StoredForm(name.fileName);
    if (!plat::Utf8FitsCodePage(relative)) NoteUnkept(name.fileName);
    // fileName may be a place the search found, so the relative text follows the file, while
    // storedName goes out as it was set or read.
    out << plat::Utf8ToCodePage(relative) << OpSmartFileName::StoredText(name.storedName);
    return out;
}

const std::string& OpSmartFileName::GetReadAndCheckedStringFileName(reader& in, const char* order,
                                                                    bool check) {
    static std::string result;
    OpSmartFileName name(order, check);
    in >> name;
    // GetStringFileName runs the search if the read did not, so a false flag merely delays it. The
    // copy into the static string is needed because the temporary name ends with this call.
    result = name.GetStringFileName();
    return result;
}

const std::string& OpSmartFileName::GetReadAndCheckedOldStringFileName(reader& in, const char* order,
                                                                       bool check) {
    static std::string result;
    std::string full;
    in >> full;
    OpSmartFileName name(order, check);
    // One text fills all three names and searched is false, so the next line runs the search. The
    // check flag is consulted by the stream operator alone and changes nothing here.
    name.SetSmartFileName(FromStoredText(full), false);
    result = name.GetStringFileName();
    return result;
}

const char* OpSmartFileName::GetReadAndCheckedFileName(reader& in, const char* order, bool check) {
    return GetReadAndCheckedStringFileName(in, order, check).c_str();
}

const char* OpSmartFileName::GetReadAndCheckedOldFileName(reader& in, const char* order, bool check) {
    return GetReadAndCheckedOldStringFileName(in, order, check).c_str();
}

// --- file or library fragment ------------------------------------------------------

MdFileOrLibFragmentName::MdFileOrLibFragmentName() : OpSmartFileName("2134569", false) {}

MdFileOrLibFragmentName::MdFileOrLibFragmentName(const std::string& file, const char* fragment)
    : OpSmartFileName("2134569", false) {
    SetFileName(file, fragment);
}

void MdFileOrLibFragmentName::SetFileName(const std::string& file, const char* fragment) {
    SetSmartFileName(file, false);
    fragmentName = fragment ? fragment : "";
}

// GetFileName may run the pending search, so a comparison can touch the disk and change fileName,
// which needs a non-const object.
bool MdFileOrLibFragmentName::IsEqualFileName(const std::string& name) {
    return FileNameCompare(GetFileName().c_str(), name.c_str());
}

// The files are compared first, which may start a search in both objects; fragment names are then
// compared by the same rule as file names.
bool MdFileOrLibFragmentName::operator==(MdFileOrLibFragmentName& other) {
    return IsEqualFileName(other.GetFileName()) &&
           FileNameCompare(fragmentName.c_str(), other.fragmentName.c_str());
}

// File "a.lib" with fragment "Part" gives "a.lib|Part". The file part is the searched name, not
// the stored one.
void MdFileOrLibFragmentName::GetFullName(std::string& out) {
    out = GetFileName();
    if (!fragmentName.empty()) out += "|" + fragmentName;
}

// The cast selects the base operator, which reads the two file texts; without it this overload
// would call itself. The fragment text comes third.
reader& operator>>(reader& in, MdFileOrLibFragmentName& name) {
    in >> static_cast<OpSmartFileName&>(name) >> name.fragmentName;
    return in;
}

// Must write in the order the reading operator expects: the base form, then the fragment.
writer& operator<<(writer& out, const MdFileOrLibFragmentName& name) {
    out << static_cast<const OpSmartFileName&>(name) << name.fragmentName;
    return out;
}
