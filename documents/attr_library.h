#pragma once
// Attribute-type libraries (".lat"): tree catalogs whose root is named
// "types attributes library", holding attribute types by their number.
//
// Layouts, chosen by the version of the root entry:
//   flat (below 0x05700002): file entries named by the "%f" text of the type
//     number, in the directory "dir_type" below the root or, without one, in
//     the root itself;
//   tree (0x05700002 and newer): folders (directory attribute 0x04) holding
//     folders or type directories (attribute 0x08); a type directory is named
//     by the "%f" text of the number and holds the file entry
//     "file name for write type of attribute to dir" (attribute bit 0). The
//     folder names from the root down, joined with "|", are its folder path.
// Every type entry holds one object pointer to an AtAttributeType. Entries
// whose attribute byte has bit 0 or 1 set are ignored by the flat lookups.
#include <memory>
#include <string>

#include "documents/doc_reader.h"

class AtAttributeType;

inline constexpr const char* kAttrLibraryRootName = "types attributes library";
inline constexpr const char* kAttrTypeDirectory = "dir_type";
inline constexpr const char* kAttrTypeFileName = "file name for write type of attribute to dir";
// Root versions from this one use the tree layout.
inline constexpr uint32_t kAttrLibTreeVersion = 0x05700002;
// Root versions below this one are libraries whatever their root name.
inline constexpr uint32_t kAttrLibNamedRootVersion = 0x05400001;

// The entry name of a type number: its "%f" text ("12.500000"). False only
// when the number could not be formatted.
bool CreateNameFromNumber(double number, std::string& out);

class LibTypeAttr : public CatalogForTree {
public:
    // Mode 1 reads; 3 reads and writes and creates a missing file, which then
    // gets the root name "types attributes library".
    LibTypeAttr(const std::string& path, unsigned short mode);
    ~LibTypeAttr() override;

    bool IsSound() const;
    bool IsFlat() const { return flat_; }

    // The type's file entry, searched in the folder (tree layout: anywhere in
    // the tree when it is not there; foundFolder receives where it was).
    FileEntry* FindEntryInLib(const std::string& folder, double number, std::string& foundFolder);
    FileEntry* FindEntryInLibOld(const std::string& name);
    FileEntry* FindEntryInLibNew(const std::string& folder, const std::string& name,
                                 std::string& foundFolder);
    // One step of the tree search; false once the type was found (or the
    // entry is not where the search stands).
    bool GetSibling(DirEntry* entry, const std::string& name, FileEntry*& result, std::string& folder);
    // The type of that number in the folder (new, the caller's), or null.
    std::unique_ptr<AtAttributeType> FindInLib(const std::string& folder, double number);
    std::unique_ptr<AtAttributeType> ReadType(FileEntry* entry);
    bool WriteType(FileEntry* entry, AtAttributeType* type);

private:
    DirEntry* typesDir_ = nullptr; // flat layout: "dir_type" or the root
    bool flat_ = false;
};

namespace OpenLibTypeAttr {
// Whether the path is a library: a sound catalog whose root is older than
// named roots or is named "types attributes library". A missing file is one
// to create when `create` is set (isNew then true).
bool IsLibraryTypeAtrr(const std::string& path, bool create, bool& isNew);
// Opens the library into `library` (deleting what it held): for writing with
// mode 3, creating a missing file, else read-only. True when it opened sound.
// Otherwise dropOnFailure empties the pointer; without it the pointer keeps
// what it holds, and the result says whether it holds a library. An empty
// path empties the pointer and gives false.
bool OpenLibraryTypeAtrr(std::unique_ptr<LibTypeAttr>& library, const std::string& path, bool forWriting,
                         bool dropOnFailure);
} // namespace OpenLibTypeAttr
