/*
 * Finds the upper and lower deviations that a fit designation has for a nominal size, and writes
 * the libraries they come from. A library is a catalog with a directory for the group, in it one
 * for the list, and in that an entry per designation holding a table of size ranges. GrQualityBank
 * keeps the names of six lists in memory and the last table loaded in current_; a lookup goes from
 * the name to its list and group, then to the table, then to the range holding the size. Loading
 * another table replaces current_, so a table pointer obtained from the bank must not be kept
 * across lookups.
 */
#include "drawing/dimensions/fits.h"

#include <cstring>

#include "drawing/model/module04.h"
#include "platform/kernel/files.h"
#include "platform/resources/resources.h"
#include "storage/iobuf.h"
#include "system/folder_options.h"
#include "drawing/model/env_options.h"
#include "geometry/curves/math_tolerances.h"
#include "system/module01.h"
#include "system/sys_utils.h"

IMP_PERSISTENT_CLASS(QualityContens);

namespace {

constexpr unsigned kLibraryNameId = 20000;
constexpr unsigned kOpenErrorId = IDS_LIBRARY_OPEN_ERROR;
constexpr unsigned kStructureErrorId = IDS_LIBRARY_STRUCTURE;
// The version is stored as the character '2', not as the number 2.
constexpr unsigned char kLibraryVersion = '2';
constexpr const char* kVersionEntry = "version";

// A static inside a function is built at the first call, so the path can be set during the
// start-up of other units.
std::string& PathOverride() {
    static std::string path;
    return path;
}

} // namespace

// ---- QualityContens ----

QualityContens::QualityContens(const One_Qual_Rec* src, int count) {
    // A null source gives an empty table whatever the count says.
    for (int i = 0; src && i < count; ++i) records.push_back(src[i]);
}

void QualityContens::Reset() {
    records.clear();
    designation.clear();
    list = 1;
    group = 1;
}

// After a failure the table is empty and, for bad contents, the stream is marked bad, which makes
// GetQuality drop the object.
void QualityContens::Read(reader& in, QualityContens* obj) {
    obj->Reset();
    const uint16_t count = in.readU16();
    if (!in.good()) return;
    // A count beyond the entry's bytes is a damaged entry: no table.
    if (std::size_t(count) * sizeof(One_Qual_Rec) > in.remaining()) {
        in.setState(iobuf::kBadFormat);
        return;
    }
    obj->records.resize(count);
    for (One_Qual_Rec& r : obj->records) {
        // The bounds are signed 16-bit values; the cast restores the sign.
        r.low = int16_t(in.readU16());
        r.high = int16_t(in.readU16());
        in >> r.upper >> r.lower;
    }
    // A table cut short is emptied, so that a partial set of ranges cannot be used.
    if (!in.good()) obj->records.clear();
    // Records out of order or overlapping would give a size the deviations
    // of another range: no table.
    if (in.good() && !obj->Ordered()) {
        obj->records.clear();
        in.setState(iobuf::kBadFormat);
    }
}

// Ranges must have a positive width and ascend, but may touch: 0 to 3 followed by 3 to 6 passes, 0
// to 3 followed by 2 to 6 does not. An empty table passes.
bool QualityContens::Ordered() const {
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].low >= records[i].high) return false;
        if (i > 0 && records[i].low < records[i - 1].high) return false;
    }
    return true;
}

void QualityContens::Write(writer& out, const QualityContens* obj) {
    // The count has 16 bits, so records past 65535 are left out and the count still agrees with
    // what follows it.
    const std::size_t n = std::min<std::size_t>(obj->records.size(), 0xFFFF);
    out << uint16_t(n);
    for (std::size_t i = 0; i < n; ++i) {
        const One_Qual_Rec& r = obj->records[i];
        out << int16_t(r.low) << int16_t(r.high) << r.upper << r.lower;
    }
}

// ---- QualityLib ----

QualityLib::QualityLib(const std::string& path, unsigned mode)
    : Catalog(path.c_str(), mode == 2 ? iobuf::kModeWrite : iobuf::kModeRead, EntryName(0)) {}

bool QualityLib::IsSound() const {
    iobuf* buf = buffer();
    return !isClosed() && buf && buf->good();
}

// 255 stands for a version that cannot be read. The stream's state is taken before closeEntry,
// after which the reader is not used.
unsigned char QualityLib::GetVersion() {
    if (!IsSound()) return 255;
    FileIterator it(*this, EntryName(kVersionEntry));
    FileEntry* e = it.currentFile();
    if (!e) return 255;
    reader* in = openRead(e);
    if (!in) return 255;
    const unsigned char v = in->readU8();
    const bool good = in->good();
    closeEntry();
    return good ? v : 255;
}

bool QualityLib::PutVersion(unsigned char version) {
    if (!IsSound()) return false;
    // The version entry lives in the root, while an earlier CdOrMd may have left a deeper
    // directory current.
    setCurrentDir(this);
    FileEntry* e = create(EntryName(kVersionEntry));
    writer* out = e ? openWrite(e) : nullptr;
    if (!out) return false;
    *out << version;
    const bool good = out->good();
    closeEntry();
    return good;
}

// Makes the directory group/list current and returns the list number, or -1. A missing directory
// is created if the library is writable. After a failure the current directory may be the root or
// the group, so callers stop there.
int QualityLib::CdOrMd(unsigned group, unsigned list) {
    if (!IsSound() || group == 0 || list == 0 || group >= EntryName::kNoName || list >= EntryName::kNoName)
        return -1;
    // Starting from the root keeps the result independent of where the previous call ended.
    setCurrentDir(this);
    for (unsigned number : {group, list}) {
        DirEntry* here = currentDir();
        DirIterator it(*here, EntryName(int(number)));
        DirEntry* dir = it.currentDir();
        if (!dir && writable()) dir = md(EntryName(int(number)));
        if (!dir || (dir != here && !here->mine(dir))) return -1;
        setCurrentDir(dir);
    }
    return int(list);
}

// If the directory cannot be entered, names keeps its old contents; the clearing comes after that
// test. Entry names that are not text are listed in their string form.
void QualityLib::GetNames(PArray<std::string>& names, unsigned group, unsigned list) {
    if (CdOrMd(group, list) < 0) return;
    names.DeleteAll();
    for (FileIterator it(*currentDir()); it.currentFile(); ++it) {
        const EntryName& n = it.currentFile()->name();
        names.Add(new std::string(n.isText() ? n.text() : n.toString()));
    }
}

// The caller owns the table returned. Null means an empty designation, a missing entry or contents
// that could not be read.
QualityContens* QualityLib::GetQuality(const std::string& designation, unsigned group, unsigned list) {
    if (designation.empty() || CdOrMd(group, list) < 0) return nullptr;
    FileIterator it(*currentDir(), EntryName(designation));
    FileEntry* e = it.currentFile();
    reader* in = e ? openRead(e) : nullptr;
    if (!in) return nullptr;
    QualityContens* table = in->readPointer<QualityContens>(true);
    // A failed read may still have produced an object, which has to be deleted here.
    if (!in->good()) {
        delete table;
        table = nullptr;
    }
    closeEntry();
    if (table) {
        // These three fields are not part of the stored table, so they are filled in from the
        // request.
        table->designation = designation;
        table->list = int(list);
        table->group = int(group);
    }
    return table;
}

bool QualityLib::PutQuality(const std::string& designation, unsigned group, unsigned list,
                            const QualityContens& table) {
    if (designation.empty() || CdOrMd(group, list) < 0) return false;
    FileEntry* e = create(EntryName(designation));
    writer* out = e ? openWrite(e) : nullptr;
    if (!out) return false;
    out->writeObjectPointer(&table);
    const bool good = out->good();
    closeEntry();
    return good;
}

// The caller owns the library returned. The version is checked for reading alone, because a
// library being written does not have its version entry yet.
QualityLib* OpenQualityLib(const std::string& path, bool forWriting, bool showMessage) {
    if (path.empty()) return nullptr;
    auto* lib = new QualityLib(path, forWriting ? 2 : 1);
    unsigned error = 0;
    if (!lib->IsSound())
        error = kOpenErrorId;
    else if (!forWriting && lib->GetVersion() != kLibraryVersion)
        error = kStructureErrorId;
    if (!error) return lib;
    if (showMessage) FileErrorStrMessage(error, path.c_str());
    delete lib;
    return nullptr;
}

bool WriteQualityLibInto(const std::string& newFile, const std::vector<QualityEntry>& entries,
                         unsigned char version) {
    {
        // The inner block ends the library's life before the file is read back below.
        std::unique_ptr<QualityLib> lib(OpenQualityLib(newFile, true, false));
        if (!lib || !lib->PutVersion(version)) return false;
        // PutQuality stands on the left of the && in the loop, so the remaining entries are still
        // written after one has failed, while the failure is remembered.
        bool good = true;
        for (const QualityEntry& e : entries)
            good = lib->PutQuality(e.designation, e.group, e.list,
                                   QualityContens(e.records.data(), int(e.records.size()))) &&
                   good;
        // closeCatalog is called before good is looked at, so the catalog is closed after a failed
        // entry too.
        if (!lib->closeCatalog() || !good) return false;
    }
    return CatalogReadsBack(newFile.c_str(), EntryName(0));
}

// The contents go to a separate file, which must read back as a catalog before the function given
// to ReplaceFileWith reports success.
bool WriteQualityLib(const std::string& path, const std::vector<QualityEntry>& entries,
                     unsigned char version) {
    return plat::ReplaceFileWith(
        path, [&](const std::string& newFile) { return WriteQualityLibInto(newFile, entries, version); });
}

// ---- GrQualityBank ----

std::unique_ptr<GrQualityBank> GrQualityBank::bank;

const char* GrQualityBank::LibraryName() {
    // The name is loaded once and kept, so the pointer returned stays valid. A missing resource
    // string falls back to the fixed name.
    static std::string name = [] {
        char text[64] = "";
        const int n = plat::LoadString(Z5View04Instance(), kLibraryNameId, text, int(sizeof text));
        return std::string(n > 0 ? text : "zorven.tol");
    }();
    return name.c_str();
}

std::string GrQualityBank::LibraryPath() {
    if (!PathOverride().empty()) return PathOverride();
    const char* folder = GetSystemSysPath();
    // The array returned by MakeFullPath is released here; if it is null, the bare file name is
    // used.
    std::unique_ptr<char[]> full(MakeFullPath(folder ? folder : "", LibraryName()));
    return full ? std::string(full.get()) : std::string(LibraryName());
}

// A bank already made keeps the names it has read; after Drop the next Get reads them from the new
// path.
void GrQualityBank::SetLibraryPath(const std::string& path) { PathOverride() = path; }

// The bank is kept only if Init succeeds, so a failed start is tried again at the next call. The
// pointer belongs to the class and is invalid after Drop.
GrQualityBank* GrQualityBank::Get(bool showMessages) {
    if (!bank) {
        auto made = std::make_unique<GrQualityBank>();
        if (made->Init(showMessages)) bank = std::move(made);
    }
    return bank.get();
}

void GrQualityBank::Drop() { bank.reset(); }

bool GrQualityBank::Init(bool showMessages) {
    Clear();
    std::unique_ptr<QualityLib> lib(OpenQualityFile(showMessages));
    if (!lib) return false;
    // The index packs the group and list into one number, while the library counts both from 1: i
    // = 4 is group 2, list 2.
    for (int i = 0; i < 6; ++i) lib->GetNames(lists_[i], unsigned(i / 3 + 1), unsigned(i % 3 + 1));
    return true;
}

void GrQualityBank::Clear() {
    for (auto& l : lists_) l.DeleteAll();
    current_.reset();
}

QualityLib* GrQualityBank::OpenQualityFile(bool showMessages) {
    return OpenQualityLib(LibraryPath(), false, showMessages);
}

bool GrQualityBank::ExistQuality(const std::string& designation) const {
    for (const auto& l : lists_)
        for (uint32_t i = 0; i < l.Count(); ++i)
            if (l[i] && *l[i] == designation) return true;
    return false;
}

// Makes current_ the table of the designation. List 0 asks for a search through the names, where
// the first match wins; groupIndex counts from 0, the list from 1.
bool GrQualityBank::GetQuality(const char* designation, unsigned char list, int groupIndex) {
    if (!designation) return false;
    // Byte comparison, as the system's string compare of designations.
    if (current_ && std::strcmp(current_->designation.c_str(), designation) == 0) return true;
    if (list == 0) {
        for (int i = 0; i < 6 && list == 0; ++i) {
            const auto& l = lists_[i];
            for (uint32_t k = 0; k < l.Count(); ++k)
                if (l[k] && *l[k] == designation) {
                    // Setting list also ends the outer loop, as the break leaves just the inner
                    // one. A match at i = 5 gives list 3 and groupIndex 1.
                    list = uint8_t(i % 3 + 1);
                    groupIndex = i / 3;
                    break;
                }
        }
        if (list == 0) return false;
    }
    // A library that cannot be opened leaves no table: the previous
    // designation's deviations must not be shown for this one.
    current_.reset();
    std::unique_ptr<QualityLib> lib(OpenQualityFile(false));
    if (lib) {
        current_.reset(lib->GetQuality(designation, unsigned(groupIndex + 1), list));
        ++loads;
    }
    // True does not promise a table: current_ is null if the library or the entry could not be
    // read, and users of current_ test for that.
    return true;
}

bool GrQualityBank::GetDefects(const char* designation, double nominal, double& upper, double& lower) {
    return GetQuality(designation, 0, 0) && FindDefectsInArray(nominal, upper, lower);
}

// Reads from a library the caller has already opened, which saves reopening it for a run of names.
// Group and list both count from 1 here, and the previous current_ is destroyed.
bool GrQualityBank::GetDefects(QualityLib& lib, const char* designation, double nominal, double& upper,
                               double& lower, int group, int list) {
    current_.reset(lib.GetQuality(designation ? designation : "", unsigned(group), unsigned(list)));
    ++loads;
    return FindDefectsInArray(nominal, upper, lower);
}

// A range holds sizes above its low bound up to and including its high bound, with 0.005 of slack
// at the top. With ranges 0 to 3 and 3 to 6, both 3 and 3.004 take the first and 3.01 the second.
// On false, upper and lower are left unchanged.
bool FindDefects(const QualityContens& table, double v, double& upper, double& lower) {
    // Tables built from records in memory have not passed the check in Read, so the order is
    // tested here as well.
    if (!table.Ordered()) return false;
    for (std::size_t i = 0; i < table.records.size(); ++i) {
        const One_Qual_Rec& r = table.records[i];
        // A table that starts above 0 leaves its lower end to the range
        // below, where the class is not defined.
        if (v <= r.high + 0.005 && (r.low < v || (i == 0 && r.low <= 0 && v >= r.low - 0.005))) {
            upper = r.upper;
            lower = r.lower;
            return true;
        }
    }
    return false;
}

bool GrQualityBank::FindDefectsInArray(double v, double& upper, double& lower) const {
    return current_ && FindDefects(*current_, v, upper, lower);
}

// The table stays the bank's property and lasts until the next load; null can also mean a known
// name whose table could not be read.
QualityContens* GrQualityBank::LbGetQualityContens(const char* designation) {
    return GetQuality(designation, 0, 0) ? current_.get() : nullptr;
}

namespace {
// The first list is shown regardless of the options, and without an options object the other lists
// are shown too.
bool ListShown(int list, bool filtered) {
    const EnvDrawOpt* env = EnvDrawOpt::opt;
    if (!filtered || !env) return true;
    if (list == 2) return env->fitsSecondList.value != 0;
    if (list == 3) return env->fitsThirdList.value != 0;
    return true;
}
} // namespace

// The index counts through the shown lists of one group as if they were joined. With 10, 5 and 8
// names and the second list hidden, index 12 is entry 2 of the third list. The filtered argument
// must therefore match the one used to build the list the index refers to.
QualityContens* GrQualityBank::LbGetQualityContens(unsigned index, bool groupIndex, bool filtered) {
    const int g = groupIndex ? 1 : 0;
    for (int list = 1; list <= 3; ++list) {
        if (!ListShown(list, filtered)) continue;
        const auto& l = lists_[g * 3 + list - 1];
        if (index < l.Count()) {
            if (!l[index]) return nullptr;
            const std::string name = *l[index];
            return GetQuality(name.c_str(), uint8_t(list), g) ? current_.get() : nullptr;
        }
        index -= l.Count();
    }
    return nullptr;
}

// Collects the designations whose deviations at this size stay within the given limits. The result
// is emptied first, so a library that cannot be opened gives an empty list.
void GrQualityBank::LbFillQualityLists(double nominal, double highestUpper, double lowestLower,
                                       bool groupIndex, bool filtered, PArray<std::string>& result) {
    result.DeleteAll();
    std::unique_ptr<QualityLib> lib(OpenQualityFile(false));
    if (!lib) return;
    const int g = groupIndex ? 1 : 0;
    for (int list = 1; list <= 3; ++list)
        if (ListShown(list, filtered)) FillOneList(result, list, g, nominal, highestUpper, lowestLower, *lib);
}

void GrQualityBank::FillOneList(PArray<std::string>& result, int listIndex, int groupIndex, double nominal,
                                double highestUpper, double lowestLower, QualityLib& lib) {
    const auto& l = lists_[groupIndex * 3 + listIndex - 1];
    for (uint32_t i = 0; i < l.Count(); ++i) {
        if (!l[i]) continue;
        const std::string name = *l[i];
        double u = 0.0, lo = 0.0;
        // Limits that are met exactly count as inside, thanks to the tolerance. For limits 25 and
        // 0, deviations 21 and 0 pass while an upper deviation of 30 does not. The check loads the
        // tables through current_, which ends up with the last one tried.
        if (GetDefects(lib, name.c_str(), nominal, u, lo, groupIndex + 1, listIndex) &&
            lo - lowestLower > -Math::LengthEps && highestUpper - u > -Math::LengthEps)
            result.Add(new std::string(name));
    }
}
