#pragma once
// Reading documents: the type test of a file, the reader base of every
// document kind, the memory mirror of an opened document, and catalogs whose
// directories form a tree addressed by paths ("a|b|c").
//
// Messages (this library's strings, shown with the file name; nothing is
// shown without a file name):
//   23400 opening or reading the file failed (input/output error)
//   23404 any other error, a root named by a text or outside 1-6, a root not
//         of the expected type, or a failed read of the document
#include <cstddef>
#include <memory>
#include <string>

#include "documents/document.h"
#include "storage/catalog.h"

class membuf;

enum : unsigned {
    IDS_DOC_OPEN_ERROR = 23400,
    IDS_DOC_WRITE_ERROR = 23402,
    IDS_DOC_BAD_STRUCTURE = 23404,
    IDS_DOC_READ_ONLY = 23405,
};

// The drawing's extent in drawing sheets and fragments: directory 115, file
// entry 122, beginning with four doubles x1, y1, x2, y2.
inline constexpr uint16_t kExtentDir = 115;
inline constexpr uint16_t kExtentEntry = 122;

// The type of the document in the file (its root number); 0 when it cannot
// be read or is no document. With messages set, failures are shown.
SysDocumentType GetDocType(const char* fileName, bool messages);

// Why a file cannot be a document of this system, as far as it shows before
// a reader takes it: the file system's faults, a file that is not a compound
// file of the system at all, and one that is but whose catalog names no
// document type (damaged). none with its type when its root names a document.
// A disk that fails to give the file up (an input/output error) is
// `ioError`: no fault of the file, which may be whole.
enum class DocFileFault { none, missing, noAccess, folder, notAFile, empty, notADocument, damaged, ioError };
DocFileFault CheckDocumentFile(const char* fileName, SysDocumentType* type = nullptr);
// The fault in words: "no such file", "no permission to read it", "is a
// folder", "is not a regular file", "is empty", "not a document of this
// system", "damaged", "input/output error"; "" for none.
const char* DocFileFaultText(DocFileFault fault);
// After a read of a document failed: ioError when what the file layer met
// last was an input/output error (clear the last error before reading),
// else `otherwise`.
DocFileFault ReadFaultOr(DocFileFault otherwise);
// Why a file that did not open or read as a document cannot be: an
// input/output error met on the way (clear the last error before opening),
// else what CheckDocumentFile finds; none, with its type, when the file
// shows as a document.
DocFileFault UnreadFault(const char* fileName, SysDocumentType* type = nullptr);

// The whole compound image of the catalog's memory image or file, in the flat
// memory-image form (membuf::toMemory), as a new[] block the caller deletes
// with delete[]; null when the catalog is bad, has no file name or the copy
// fails. A memory image keeps its state word.
const char* ReadMirrorToMemory(Catalog& catalog);
const char* ReadMirrorToMemory(Catalog& catalog, std::size_t& length);

// The base of every document reader. The kind's JustRead makes the document
// and reads it from the catalog's current directory (the root unless the
// caller moved it); the caller takes the document.
class ZorvenDocReader {
public:
    // On a file, opened for reading; the reader owns and closes the catalog.
    ZorvenDocReader(const char* fileName, SysDocumentType expected, bool messages);
    // On the caller's catalog, never deleted; closed at the end only when
    // closeOnDestroy is set.
    ZorvenDocReader(bool closeOnDestroy, Catalog& catalog, SysDocumentType expected, bool messages);
    // On a memory image, which stays the caller's.
    ZorvenDocReader(membuf& image, SysDocumentType expected, bool messages);
    // Closes the catalog when asked; after a successful read of a named file
    // reports the opening to the provider.
    virtual ~ZorvenDocReader();
    ZorvenDocReader(const ZorvenDocReader&) = delete;
    ZorvenDocReader& operator=(const ZorvenDocReader&) = delete;

    // Read, then the document on success, else null.
    virtual ZorvenDocument* ReadDocument();
    // Checks the catalog and its root against the expected type (0: any
    // number) and runs JustRead.
    virtual bool Read();
    virtual void ReaderHook() {}
    virtual bool HasReadErrors() { return false; }
    // Makes and reads the document of this root number and stores it in
    // `document`; on failure deletes what it made and returns false.
    virtual bool JustRead(SysDocumentType root) = 0;

    // The root number when the catalog is good and it is 1 to 6, else 0.
    SysDocumentType GetDocType() const;
    // The root number, the file's length and the drawing's extent for sheets
    // and fragments (0 when unknown).
    SysDocumentType GetInfo(double& width, double& height, unsigned long& fileLength);

    Catalog* GetCatalog() const { return catalog_; }
    ZorvenDocument* GetDocument() const { return document; }
    bool Succeeded() const { return succeeded_; }
    // The file the reader was made on; empty for a catalog or an image.
    const std::string& FileName() const { return fileName_; }
    // Why a document that was read is refused all the same (UTF-8), when its
    // kind says more than that the file is damaged; "" otherwise.
    const std::string& Refusal() const { return refusal; }

protected:
    ZorvenDocument* document = nullptr;
    std::string refusal;

private:
    // The root number of a good catalog, or -1 for a text root.
    long RootNumber() const;
    void Report(unsigned stringId) const;

    std::unique_ptr<Catalog> ownedCatalog_;
    Catalog* catalog_ = nullptr;
    std::string fileName_; // a copy: empty for a catalog or an image
    SysDocumentType expected_;
    bool messages_;
    bool succeeded_ = false;
    bool closeCatalog_;
};

// A list of texts (comment lines, path components).
class Comment : public PArray<std::string> {
public:
    Comment() : PArray<std::string>(0, 1, true) {}
};

class TreePath : public Comment {
public:
    uint8_t flag = 0;
};

// Splits "a|b|c" into its components, last first (c, b, a). A leading "|" is
// ignored; an empty component (two "|" in a row, a trailing "|") or an empty
// path fails (components appended before stay).
bool SeparatePathToDivisionsArray(const std::string& path, PArray<std::string>& parts);

// The tree directory of a path below the root: every component is a
// directory with attribute bit 0x04 (the last may have 0x08 instead), names
// compared without case. With create, missing components are made (attribute
// 0x04) and attr is ORed into the last one made. Every component but the last
// is entered; an empty path gives the root itself and changes nothing. Null
// when not found (or a make fails).
DirEntry* SetCatalogPointer(Catalog& catalog, const std::string& path, bool create, uint8_t attr);

namespace docdetail {
// Keeps a memory image alive for as long as the catalog over it: a base
// constructed before the catalog and destroyed after it.
struct OwnedImage {
    explicit OwnedImage(bool make);
    ~OwnedImage();
    std::unique_ptr<membuf> image;
};
} // namespace docdetail

// A catalog whose directories form a tree addressed by paths.
class CatalogForTree : private docdetail::OwnedImage, public Catalog {
public:
    // On a file, in the given mode.
    CatalogForTree(const char* fileName, unsigned short mode, const char* rootName);
    // On a new memory image of its own, read and write, with that root name.
    explicit CatalogForTree(const char* rootName);
    ~CatalogForTree() override;

    bool InMemory() const { return inMemory_ != 0; }
    membuf* Image() const { return image.get(); }

private:
    uint8_t inMemory_;
};
