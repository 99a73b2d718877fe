/*
 * Finds, reads and writes attribute types kept by number in a tree catalog. A lookup turns the
 * number into an entry name, then looks in one fixed directory or walks the folder tree, as
 * settled by the root version in the constructor. The entry found goes to ReadType or WriteType,
 * which open it as a stream, move one object pointer and close it. Lookups move the catalog's
 * current directory, so that is state they share. The functions at the end test whether a path is
 * such a library and swap the caller's pointer.
 */
#include "documents/attr_library.h"

#include "documents/attr_type.h"
#include "documents/libwst/lib_style.h"
#include "platform/ui/message_box.h"
#include "storage/ios.h"
#include "system/sys_utils.h"

namespace {

constexpr uint8_t kSkipProtected = 0x80 | Entry::kProtectedAttrs;
constexpr uint8_t kFolderAttr = 0x04;
constexpr uint8_t kTypeDirAttr = 0x08;
constexpr uint8_t kTypeFileAttr = 0x01;

// The type file of a type directory: the first of that name with attribute bit 0.
FileEntry* TypeFileIn(DirEntry& dir) {
    FileIterator it(dir, kAttrTypeFileName, kTypeFileAttr);
    return it.currentFile();
}

} // namespace

bool CreateNameFromNumber(double number, std::string& out) {
    out = StyleEntryName(number);
    return !out.empty();
}

// ---------------------------------------------------------------------------
// LibTypeAttr

LibTypeAttr::LibTypeAttr(const std::string& path, unsigned short mode)
    : CatalogForTree(path.c_str(), mode, mode >= 2 ? kAttrLibraryRootName : nullptr) {
    // Version 0x05700001 is still flat, 0x05700002 is a tree. For a tree typesDir_ stays null,
    // because those lookups start from the root instead.
    flat_ = version < kAttrLibTreeVersion;
    if (!flat_) return;
    DirIterator it(*this, kAttrTypeDirectory, kSkipProtected);
    if (DirEntry* dir = it.currentDir()) {
        setCurrentDir(dir);
        typesDir_ = dir;
    } else if (IsSound()) {
        // Falls back to the root only when the catalog opened; otherwise typesDir_ stays null and
        // FindEntryInLibOld finds nothing.
        setCurrentDir(this);
        typesDir_ = this;
    }
}

LibTypeAttr::~LibTypeAttr() = default;

bool LibTypeAttr::IsSound() const {
    iobuf* buf = buffer();
    return !isClosed() && buf && buf->good();
}

FileEntry* LibTypeAttr::FindEntryInLib(const std::string& folder, double number, std::string& foundFolder) {
    std::string name;
    if (!CreateNameFromNumber(number, name)) return nullptr;
    if (!flat_) return FindEntryInLibNew(folder, name, foundFolder);
    // A flat library has no folders, so the caller's folder is handed back unchanged, even when
    // the entry is not found.
    foundFolder = folder;
    return FindEntryInLibOld(name);
}

FileEntry* LibTypeAttr::FindEntryInLibOld(const std::string& name) {
    if (!typesDir_) return nullptr;
    setCurrentDir(typesDir_);
    FileIterator it(*typesDir_, EntryName(name), kSkipProtected);
    return it.currentFile();
}

FileEntry* LibTypeAttr::FindEntryInLibNew(const std::string& folder, const std::string& name,
                                          std::string& foundFolder) {
    // Folder "A|B" with 12.5 gives "A|B|12.500000"; an empty folder gives the bare name, without a
    // leading bar.
    const std::string path = folder.empty() ? name : folder + "|" + name;
    if (DirEntry* dir = SetCatalogPointer(*this, path, false, 0)) {
        setCurrentDir(dir);
        foundFolder = folder;
        // A directory that exists but lacks its type file ends the lookup with null; the
        // whole-tree search below is not tried.
        return TypeFileIn(*dir);
    }
    // Not where it was said to be: search the whole tree.
    setCurrentDir(this);
    // foundFolder doubles as the running path of the search and is not cleared here, so names are
    // appended to what the caller passed in; FindInLib passes an empty string.
    FileEntry* result = nullptr;
    for (DirIterator it(*this); it.current(); ++it)
        if (!GetSibling(it.currentDir(), name, result, foundFolder)) break;
    return result;
}

bool LibTypeAttr::GetSibling(DirEntry* entry, const std::string& name, FileEntry*& result,
                             std::string& folder) {
    if (!entry || !currentDir()->mine(entry)) return false;
    setCurrentDir(entry);
    bool goOn = true;
    // The type bit is tested first, so a directory with both bits is not searched as a folder. A
    // matching name without a type file lets the search go on.
    if (entry->Attr & kTypeDirAttr) {
        const EntryName& n = entry->name();
        if (n.isText() && n.sameAs(EntryName(name))) {
            if (FileEntry* file = TypeFileIn(*entry)) {
                result = file;
                goOn = false;
            }
        }
    } else if (entry->Attr & kFolderAttr) {
        // The path grows on the way down and is put back when the folder held nothing: "A" becomes
        // "A|B" while B is searched, then "A" again. On success it is left as the answer.
        const std::string remembered = folder;
        if (!folder.empty()) folder += "|";
        folder += entry->name().toString();
        for (DirIterator it(*entry); it.current(); ++it) {
            goOn = GetSibling(it.currentDir(), name, result, folder);
            if (!goOn) break;
        }
        if (goOn) folder = remembered;
    }
    // Steps back up so that the next sibling passes the mine() test above, which needs the parent
    // to be current.
    if (DirEntry* parent = currentDir()->parent()) setCurrentDir(parent);
    return goOn;
}

std::unique_ptr<AtAttributeType> LibTypeAttr::FindInLib(const std::string& folder, double number) {
    std::string found;
    return ReadType(FindEntryInLib(folder, number, found));
}

std::unique_ptr<AtAttributeType> LibTypeAttr::ReadType(FileEntry* entry) {
    if (!entry) return nullptr;
    const char* caption = "attrlibtype::ReadType";
    reader* in = nullptr;
    // Opened only on a sound catalog with the read bit in its mode; otherwise the pointer stays
    // null and takes the error path below.
    if (IsSound() && (buffer()->mode() & iobuf::kModeRead)) in = openRead(entry);
    if (!in || !in->good()) {
        SysMessageBox("Bad stream before read", caption, plat::MB_OK);
        closeEntry();
        return nullptr;
    }
    in->objects().Flush();
    std::unique_ptr<AtAttributeType> type = ReadOwnedObjectAs<AtAttributeType>(*in);
    in->objects().Flush();
    if (!in->good()) SysMessageBox("Bad stream after read", caption, plat::MB_OK);
    closeEntry();
    return type;
}

bool LibTypeAttr::WriteType(FileEntry* entry, AtAttributeType* type) {
    const char* caption = "attrlibtype::WriteType";
    writer* out = IsSound() && entry ? openWrite(entry) : nullptr;
    if (!out || !out->good()) {
        SysMessageBox("Bad stream before write", caption, plat::MB_OK);
        closeEntry();
        return false;
    }
    bool ok = true;
    if (type) {
        // Written whole, not as a reference to a shared object.
        type->shared = false;
    }
    out->objects().Flush();
    out->writeObjectPointer(type);
    out->objects().Flush();
    if (!out->good()) {
        SysMessageBox("Bad stream after write", caption, plat::MB_OK);
        ok = false;
    }
    closeEntry();
    return ok;
}

// ---------------------------------------------------------------------------
// Opening

bool OpenLibTypeAttr::IsLibraryTypeAtrr(const std::string& path, bool create, bool& isNew) {
    isNew = false;
    if (path.empty()) return false;
    // A nonzero result is taken as a missing file, which counts as a library only if it may be
    // created.
    if (IOSFileExists(path.c_str()) != 0) {
        isNew = create;
        return create;
    }
    LibTypeAttr lib(path, iobuf::kModeRead);
    if (!lib.IsSound()) return false;
    const EntryName& root = lib.name();
    return lib.version < kAttrLibNamedRootVersion || (root.isText() && root.text() == kAttrLibraryRootName);
}

bool OpenLibTypeAttr::OpenLibraryTypeAtrr(std::unique_ptr<LibTypeAttr>& library, const std::string& path,
                                          bool forWriting, bool dropOnFailure) {
    if (path.empty()) {
        library.reset();
        return false;
    }
    try {
        bool isNew = false;
        bool isLibrary = IsLibraryTypeAtrr(path, forWriting, isNew);
        if (isLibrary) {
            // Released first, because make_unique would otherwise open the new library while the
            // old one, perhaps on the same file, was still open.
            library.reset();
            library = std::make_unique<LibTypeAttr>(
                path, static_cast<unsigned short>(forWriting ? iobuf::kModeRead | iobuf::kModeWrite
                                                             : iobuf::kModeRead));
            if (library->IsSound()) return true;
        }
        if (dropOnFailure) library.reset();
        // Without dropOnFailure, a path that is no library leaves the previous library in place,
        // and the result is then true.
        return library != nullptr;
    } catch (...) {
        library.reset();
        return false;
    }
}
