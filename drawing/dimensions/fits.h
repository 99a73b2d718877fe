#pragma once
// The fits library: upper and lower deviations of a fit designation (such as
// h14) for a nominal size, read from the library file "zorven.tol" in the
// system folder.
//
// The file is a catalog: a root entry "version" holding the byte '2';
// directories 1 and 2 (the groups of designations), each with directories 1,
// 2 and 3 (the lists of the group); in each list one entry per designation,
// named by it, holding a QualityContens object pointer.
//
// Stream form of QualityContens: u16 count, then count records of 12 bytes
// (i16 lower end of the size range, i16 upper end, f32 upper deviation, f32
// lower deviation, all mm, little-endian). A record count beyond the bytes of
// the entry, or records out of order or overlapping, are refused (bad format,
// no table).
//
// GrQualityBank is the process-wide cache: the six designation lists, read
// once, and the table of the designation looked up last.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/catalog.h"
#include "storage/containers/parray.h"
#include "storage/stream.h"

#pragma pack(push, 1)
struct One_Qual_Rec {
    int16_t low = 0;
    int16_t high = 0;
    float upper = 0.0f;
    float lower = 0.0f;
};
#pragma pack(pop)
static_assert(sizeof(One_Qual_Rec) == 12);

class QualityContens : public TapeBase {
public:
    QualityContens() = default;
    explicit QualityContens(TapeInit init) : TapeBase(init) {}
    QualityContens(const One_Qual_Rec* records, int count);

    void Reset();
    // Each record's range is not empty and starts at or above the end of the
    // one before.
    bool Ordered() const;

    int list = 1;
    int group = 1;
    std::vector<One_Qual_Rec> records;
    std::string designation;

    static void Read(reader& in, QualityContens* obj);
    static void Write(writer& out, const QualityContens* obj);
};

// The deviations of the first record whose range holds the size: a record
// takes sizes above its lower end up to 0.005 above its upper end, a first
// record from 0 also down to 0.005 below 0. A table whose records are out of
// order or overlap gives none.
bool FindDefects(const QualityContens& table, double size, double& upper, double& lower);

class QualityLib : public Catalog {
public:
    // mode: 1 read, 2 write.
    QualityLib(const std::string& path, unsigned mode);

    // Open, its buffer in good state.
    bool IsSound() const;
    // The byte of the root entry "version"; 255 when missing or unreadable.
    unsigned char GetVersion();
    // Enters group/list from the root, making missing directories when the
    // library is writable; the list number, or -1.
    int CdOrMd(unsigned group, unsigned list);
    void GetNames(PArray<std::string>& names, unsigned group, unsigned list);
    // A new table of the designation, or null.
    QualityContens* GetQuality(const std::string& designation, unsigned group, unsigned list);
    // Writes a table under the designation (for the library maker).
    bool PutQuality(const std::string& designation, unsigned group, unsigned list,
                    const QualityContens& table);
    // Writes the version entry.
    bool PutVersion(unsigned char version);
};

// One designation of a library.
struct QualityEntry {
    unsigned group, list;
    std::string designation;
    std::vector<One_Qual_Rec> records;
};

// Writes a library of the entries (version byte '2' unless another is given)
// into a new empty file and checks that it reads back; false when a part
// cannot be written.
bool WriteQualityLibInto(const std::string& newFile, const std::vector<QualityEntry>& entries,
                         unsigned char version = '2');
// The same in place of the file at `path`, which stays as it was when that
// fails.
bool WriteQualityLib(const std::string& path, const std::vector<QualityEntry>& entries,
                     unsigned char version = '2');

// The library at the path (null for an empty path or on an error, which is
// shown with the path when asked).
QualityLib* OpenQualityLib(const std::string& path, bool forWriting, bool showMessage);

class GrQualityBank {
public:
    // The library file name in the system folder.
    static const char* LibraryName();
    // The full path of the library file; settable for tests and tools (an
    // empty path restores the system folder).
    static std::string LibraryPath();
    static void SetLibraryPath(const std::string& path);

    // The bank, made and initialised on first use; null while the library
    // cannot be read.
    static GrQualityBank* Get(bool showMessages);
    // Forgets the bank (the next Get reads the library again).
    static void Drop();

    bool Init(bool showMessages);
    void Clear();
    QualityLib* OpenQualityFile(bool showMessages);
    bool ExistQuality(const std::string& designation) const;
    bool GetQuality(const char* designation, unsigned char list, int groupIndex);
    bool GetDefects(const char* designation, double nominal, double& upper, double& lower);
    bool GetDefects(QualityLib& lib, const char* designation, double nominal, double& upper, double& lower,
                    int group, int list);
    bool FindDefectsInArray(double nominal, double& upper, double& lower) const;
    QualityContens* LbGetQualityContens(const char* designation);
    QualityContens* LbGetQualityContens(unsigned index, bool groupIndex, bool filtered);
    void LbFillQualityLists(double nominal, double highestUpper, double lowestLower, bool groupIndex,
                            bool filtered, PArray<std::string>& result);
    void FillOneList(PArray<std::string>& result, int listIndex, int groupIndex, double nominal,
                     double highestUpper, double lowestLower, QualityLib& lib);

    const PArray<std::string>& List(int i) const { return lists_[i]; }
    const QualityContens* Current() const { return current_.get(); }
    // How many tables were loaded from the file (for the cache's users).
    unsigned loads = 0;

    static std::unique_ptr<GrQualityBank> bank;

private:
    PArray<std::string> lists_[6] = {PArray<std::string>(8, 8, true), PArray<std::string>(8, 8, true),
                                     PArray<std::string>(8, 8, true), PArray<std::string>(8, 8, true),
                                     PArray<std::string>(8, 8, true), PArray<std::string>(8, 8, true)};
    std::unique_ptr<QualityContens> current_;
};
