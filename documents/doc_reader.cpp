/*
 * Finds which kind of document a file holds, tells why a file cannot be read as one, copies a
 * catalog into one memory block and runs the reading of a document. The document type is the
 * number of the catalog's root, so the type test, the reader and GetInfo start from that number. A
 * reader gets its catalog in the constructor, Read checks it and hands the work to the kind's
 * JustRead, and the destructor closes the catalog if asked and reports a success. The fault
 * functions share the platform's last error, so they depend on when it is cleared and read. The
 * path functions at the end walk or build directories from the catalog's root, and they move its
 * current directory as they go.
 */
#include "documents/doc_reader.h"

#include <cerrno>
#include <cstdio>

#include "documents/doc_catalog.h"
#include "documents/provider_link.h"
#include "platform/kernel/files.h"
#include "platform/resources/resources.h"
#include "storage/file_buf.h"
#include "storage/membuf.h"
#include "storage/pool.h"
#include "system/module01.h"
#include "system/sys_utils.h"

namespace {

const plat::StringDecl kDocReaderStrings[] = {
    {IDS_DOC_OPEN_ERROR, "Ошибка открытия файла\n\"%s\""},
    {IDS_DOC_WRITE_ERROR, "Ошибка записи файла\n«%s»"},
    {IDS_DOC_BAD_STRUCTURE, "Неверная структура файла\n\"%s\""},
    {IDS_DOC_READ_ONLY,
     "Ошибка записи файла.\nДоступ к файлу (или устройству)\nразрешен только для чтения\n«%s»"},
};

// The flag exists for its initializer, which registers the strings during static initialization,
// before main. Z5View01Instance therefore has to work that early.
[[maybe_unused]] const bool g_docReaderStrings = [] {
    plat::AddStrings(Z5View01Instance(), kDocReaderStrings);
    return true;
}();

} // namespace

SysDocumentType GetDocType(const char* fileName, bool messages) {
    EntryName root(0);
    uint32_t error = Catalog::GetRootName(fileName, root);
    SysDocumentType type = sdtNone;
    // Stays 0 on success; a root named by a text, or by a number that is no document type, counts
    // as bad structure just like an unreadable catalog.
    unsigned message = 0;
    if (error)
        message = (error & iobuf::kIOError) ? IDS_DOC_OPEN_ERROR : IDS_DOC_BAD_STRUCTURE;
    else if (!root.isText() && IsDocumentType(root.number()))
        type = SysDocumentType(root.number());
    else
        message = IDS_DOC_BAD_STRUCTURE;
    if (message && messages) FileErrorStrMessage(message, fileName);
    return type;
}

DocFileFault CheckDocumentFile(const char* fileName, SysDocumentType* type) {
    if (type) *type = sdtNone;
    if (!fileName || !*fileName) return DocFileFault::missing;
    switch (plat::CheckReadableFile(fileName)) {
    case plat::FileFault::none: break;
    case plat::FileFault::missing: return DocFileFault::missing;
    case plat::FileFault::noAccess: return DocFileFault::noAccess;
    case plat::FileFault::folder: return DocFileFault::folder;
    case plat::FileFault::notAFile: return DocFileFault::notAFile;
    case plat::FileFault::empty: return DocFileFault::empty;
    }
    // A stale input/output error from earlier work would otherwise be taken by ReadFaultOr below
    // for a fault of this file.
    plat::SetLastError(plat::ERROR_SUCCESS);
    const SysDocumentType found = GetDocType(fileName, false);
    if (type) *type = found;
    if (found != sdtNone) return DocFileFault::none;
    // `none` serves here as a value that differs from ioError. The test must precede the look at
    // the first bytes, since a failing disk says nothing about the file's content.
    if (ReadFaultOr(DocFileFault::none) == DocFileFault::ioError) return DocFileFault::ioError;
    // The file's first two bytes tell a compound file of the system.
    uint8_t magic[2] = {};
    std::string host;
    plat::ResolveHostPath(fileName, host);
    // A file shorter than two bytes gives a short read without setting errno, so an old EIO left
    // there would be reported as an input/output error.
    errno = 0;
    std::FILE* file = std::fopen(host.c_str(), "rb");
    const bool read = file && std::fread(magic, 1, 2, file) == 2;
    const bool failed = !read && errno == EIO;
    // The low byte comes first whatever the host's byte order: bytes 0x34, 0x12 compare as 0x1234.
    // After a failed or short read the bytes are not compared, and the file counts as no document.
    const bool ours = read && (magic[0] | magic[1] << 8) == file_buf::kMagic;
    if (file) std::fclose(file);
    if (failed) return DocFileFault::ioError;
    return ours ? DocFileFault::damaged : DocFileFault::notADocument;
}

DocFileFault ReadFaultOr(DocFileFault otherwise) {
    return plat::GetLastError() == plat::ERROR_IO_DEVICE ? DocFileFault::ioError : otherwise;
}

DocFileFault UnreadFault(const char* fileName, SysDocumentType* type) {
    if (type) *type = sdtNone;
    // The last error has to be looked at first, because CheckDocumentFile clears it and a second
    // attempt that succeeds would hide the fault.
    return ReadFaultOr(DocFileFault::none) == DocFileFault::ioError ? DocFileFault::ioError
                                                                     : CheckDocumentFile(fileName, type);
}

const char* DocFileFaultText(DocFileFault fault) {
    switch (fault) {
    case DocFileFault::missing: return plat::FileFaultText(plat::FileFault::missing);
    case DocFileFault::noAccess: return plat::FileFaultText(plat::FileFault::noAccess);
    case DocFileFault::folder: return plat::FileFaultText(plat::FileFault::folder);
    case DocFileFault::notAFile: return plat::FileFaultText(plat::FileFault::notAFile);
    case DocFileFault::empty: return plat::FileFaultText(plat::FileFault::empty);
    case DocFileFault::notADocument: return "not a document of this system";
    case DocFileFault::damaged: return "damaged";
    case DocFileFault::ioError: return "input/output error";
    default: return "";
    }
}

const char* ReadMirrorToMemory(Catalog& catalog) {
    std::size_t length = 0;
    return ReadMirrorToMemory(catalog, length);
}

const char* ReadMirrorToMemory(Catalog& catalog, std::size_t& length) {
    length = 0;
    if (!DocCatalogGood(catalog)) return nullptr;
    uint8_t* block = nullptr;
    iobuf* buf = catalog.buffer();
    if (auto* image = dynamic_cast<membuf*>(buf)) {
        // The copy works on a closed image; the image's own state comes back.
        const uint32_t saved = image->state();
        image->setState(iobuf::kClosed);
        length = image->toMemory(block, 0);
        // Clearing the bits first keeps kClosed, set just for the copy, out of the restored state.
        image->clearState(0xFFFFFFFF);
        image->setState(saved);
    } else {
        const std::string name = buf->DOSFileName();
        if (name.empty()) return nullptr;
        // The file is opened a second time by name, so the catalog's own buffer and its state are
        // left alone.
        FileMemBuf copy(name.c_str());
        if (!copy.good()) return nullptr;
        copy.setState(iobuf::kClosed);
        length = copy.toMemory(block, 0);
    }
    // An empty result and a missing block both count as failure; length goes back to 0, so it
    // agrees with the null returned.
    if (!length || !block) {
        delete[] block;
        length = 0;
        return nullptr;
    }
    return reinterpret_cast<const char*>(block);
}

// ---------------------------------------------------------------------------
// ZorvenDocReader

ZorvenDocReader::ZorvenDocReader(const char* fileName, SysDocumentType expected, bool messages)
    : ownedCatalog_(std::make_unique<Catalog>(fileName, iobuf::kModeRead, 0)), catalog_(ownedCatalog_.get()),
      fileName_(fileName ? fileName : ""), expected_(expected), messages_(messages), closeCatalog_(true) {}

ZorvenDocReader::ZorvenDocReader(bool closeOnDestroy, Catalog& catalog, SysDocumentType expected,
                                 bool messages)
    : catalog_(&catalog), expected_(expected), messages_(messages), closeCatalog_(closeOnDestroy) {}

// The reader owns the catalog but not the image under it, so the image must outlive the reader,
// whose destructor still closes the catalog.
ZorvenDocReader::ZorvenDocReader(membuf& image, SysDocumentType expected, bool messages)
    : ownedCatalog_(std::make_unique<Catalog>(image, iobuf::kModeRead, 0)), catalog_(ownedCatalog_.get()),
      expected_(expected), messages_(messages), closeCatalog_(true) {}

ZorvenDocReader::~ZorvenDocReader() {
    if (closeCatalog_) catalog_->closeCatalog();
    // A reader on a catalog or an image has no name: its caller reports.
    if (succeeded_) DocProviderJustOpen(fileName_.c_str(), document);
}

void ZorvenDocReader::Report(unsigned stringId) const {
    if (messages_) FileErrorStrMessage(stringId, fileName_.empty() ? nullptr : fileName_.c_str());
}

long ZorvenDocReader::RootNumber() const {
    // -1 marks a text root, which callers reject with a test for negative numbers. They check the
    // catalog first.
    return catalog_->name().isText() ? -1 : long(catalog_->name().number());
}

ZorvenDocument* ZorvenDocReader::ReadDocument() { return Read() ? document : nullptr; }

bool ZorvenDocReader::Read() {
    if (!DocCatalogGood(*catalog_)) {
        const iobuf* buf = catalog_->buffer();
        // The buffer's state is consulted only while the catalog is open; a closed one is reported
        // as bad structure.
        const bool ioError = !catalog_->isClosed() && buf && (buf->state() & iobuf::kIOError);
        Report(ioError ? IDS_DOC_OPEN_ERROR : IDS_DOC_BAD_STRUCTURE);
        succeeded_ = false;
        return false;
    }
    const long root = RootNumber();
    // The objects read go to an arena of the document's own, allocated in
    // bulk; the document takes it over (without one, it closes here).
    z5pool::ArenaHold pool(z5pool::Arena::Create());
    {
        // The inner block ends the scope before the arena is handed over, so only the work of
        // JustRead allocates from it.
        z5pool::ArenaScope scope(pool.Get());
        // The tests run left to right, so JustRead is not called for a text root or a wrong type:
        // with 2 expected and a root of 3 the read fails at once and no document is made.
        succeeded_ = root >= 0 && (expected_ == sdtNone || expected_ == root) && JustRead(SysDocumentType(root));
    }
    // This depends on the document, not on success: its objects lie in the arena, which would
    // otherwise go with `pool` on return.
    if (document) document->AdoptObjectPool(std::move(pool));
    if (!succeeded_) Report(IDS_DOC_BAD_STRUCTURE);
    return succeeded_;
}

SysDocumentType ZorvenDocReader::GetDocType() const {
    if (!DocCatalogGood(*catalog_)) return sdtNone;
    const long root = RootNumber();
    return IsDocumentType(root) ? SysDocumentType(root) : sdtNone;
}

SysDocumentType ZorvenDocReader::GetInfo(double& width, double& height, unsigned long& fileLength) {
    width = height = 0;
    fileLength = 0;
    if (!DocCatalogGood(*catalog_)) return sdtNone;
    // Set before the root is examined, so a text root gives sdtNone together with a real length.
    fileLength = catalog_->buffer()->DOSFileLen();
    const long root = RootNumber();
    if (root < 0) return sdtNone;
    if (root == sdtSheet || root == sdtFragment) {
        Entry* dir = catalog_->currentDir()->find(kExtentDir, Entry::Dir);
        // The extent's directory stays the current directory.
        if (dir && DocEnterDir(*catalog_, dir->asDir())) {
            if (reader* in = DocOpenRead(*catalog_, kExtentEntry)) {
                double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                *in >> x1 >> y1 >> x2 >> y2;
                // Taken before the entry is closed, and the entry is closed whether the four
                // numbers were read or not.
                const bool good = in->good();
                catalog_->closeEntry();
                if (good) {
                    // A plain difference, so x1 = 10 and x2 = 430 give 420, and corners in reverse
                    // order give a negative size.
                    width = x2 - x1;
                    height = y2 - y1;
                }
            }
        }
    }
    return SysDocumentType(root);
}

// ---------------------------------------------------------------------------
// Tree paths

bool SeparatePathToDivisionsArray(const std::string& path, PArray<std::string>& parts) {
    std::string work = path;
    // Cuts from the right: "a|b|c" yields c, then b, and the remaining a is added after the loop.
    // "a||b" adds b, then meets the empty part after "a|" and fails with b still in the array.
    for (std::size_t bar; (bar = work.rfind('|')) != std::string::npos;) {
        std::string part = work.substr(bar + 1);
        if (part.empty()) return false;
        parts.Add(new std::string(std::move(part)));
        work.erase(bar);
    }
    if (!work.empty()) parts.Add(new std::string(work));
    // Counts the whole array, so parts the caller had in it before the call count too.
    return parts.Count() > 0;
}

namespace {

// A child directory of that name having attribute bit `bit`.
DirEntry* FindTreeDir(const DirEntry& dir, const std::string& name, uint8_t bit) {
    DirIterator it(dir, EntryName(name), bit);
    return it.currentDir();
}

// Makes parts [from, 0] (stored last first) inside the current directory,
// each inside the one before; ORs attr into the innermost.
DirEntry* MakeTreeDirs(Catalog& catalog, const TreePath& parts, uint32_t from, uint8_t attr) {
    DirEntry* made = nullptr;
    // Counts from `from` down to 0 without wrapping the unsigned index. For "a|b|c", stored as c,
    // b, a, a start of 1 makes b, enters it and makes c, which is not entered.
    for (uint32_t i = from + 1; i-- > 0;) {
        made = catalog.md(*parts[i], 0x04);
        // Directories made before the failure stay in the catalog.
        if (!made) return nullptr;
        if (i > 0 && !DocEnterDir(catalog, made)) return nullptr;
    }
    made->Attr |= attr;
    return made;
}

} // namespace

DirEntry* SetCatalogPointer(Catalog& catalog, const std::string& path, bool create, uint8_t attr) {
    if (path.empty()) return &catalog;
    TreePath parts;
    if (!SeparatePathToDivisionsArray(path, parts)) return nullptr;
    const uint32_t last = 0; // the parts come last first
    // Cannot wrap, since a successful split leaves at least one part.
    uint32_t i = parts.Count() - 1;
    bool missing = catalog.isClosed();
    if (!missing) {
        catalog.setCurrentDir(&catalog);
        // With "a|b|c" and only a present, a is entered at index 2, b is missed at index 1, and
        // MakeTreeDirs goes on from there inside a.
        for (; i > last; --i) {
            DirEntry* next = FindTreeDir(*catalog.currentDir(), *parts[i], 0x04);
            if (!next) {
                missing = true;
                break;
            }
            DocEnterDir(catalog, next);
        }
    }
    if (missing) return create ? MakeTreeDirs(catalog, parts, i, attr) : nullptr;

    const DirEntry& dir = *catalog.currentDir();
    // A directory with bit 0x04 wins over one of the same name with 0x08. One that is found is
    // returned as it is, without attr.
    if (DirEntry* found = FindTreeDir(dir, *parts[last], 0x04)) return found;
    if (DirEntry* found = FindTreeDir(dir, *parts[last], 0x08)) return found;
    return create ? MakeTreeDirs(catalog, parts, last, attr) : nullptr;
}

// ---------------------------------------------------------------------------
// CatalogForTree

docdetail::OwnedImage::OwnedImage(bool make) {
    if (make) image = std::make_unique<membuf>();
}

// Defined here, where membuf is a complete type, as its deletion through the unique_ptr needs.
docdetail::OwnedImage::~OwnedImage() = default;

CatalogForTree::CatalogForTree(const char* fileName, unsigned short mode, const char* rootName)
    : OwnedImage(false), Catalog(fileName, mode, EntryName(rootName)), inMemory_(0) {}

// The image exists before Catalog receives it because OwnedImage comes first in the class's base
// list; that list, not the order written here, decides.
CatalogForTree::CatalogForTree(const char* rootName)
    : OwnedImage(true), Catalog(*image, iobuf::kModeRead | iobuf::kModeWrite, EntryName(rootName)),
      inMemory_(1) {}

CatalogForTree::~CatalogForTree() {
    // The tree goes into the image while the image is still there.
    closeCatalog();
}
