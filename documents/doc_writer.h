#pragma once
// Writing documents into files and memory images.
//
// A document file is never rewritten in place: the writer builds the whole
// new file beside the old one (created exclusively, with the old file's
// permissions; the catalog makes it durable through the descriptor that wrote
// it and checks its closing), checks that it opens as a catalog with the right
// root, and only then renames it over the old file and syncs the folder. Any
// failure before the rename removes the new file alone; the old file stays as
// it was, byte for byte. Once the rename is done the save has happened and is
// reported so, even when the folder cannot be synced afterwards. All of this
// happens inside Write, so its result covers the whole file, table included.
//
// The new file has no name until just before its rename (plat::FileReplacement);
// a save killed in that moment leaves it named after its own inode beside the
// document, and the next save of the same document removes it, touching no
// other file (settings files are replaced the same way).
//
// Messages (this library's strings, shown with the file name):
//   23402 the document or the file could not be written
//   23405 access to the file is denied (read only)
// and, after a write that kept the document but not every file name inside
// it (names the document's code page cannot hold), a warning naming them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "documents/document.h"
#include "platform/kernel/files.h"
#include "storage/catalog.h"

class membuf;

// A new file that is to take the place of `target`.
class DocSafeSave {
public:
    // Checks that the target (when it exists) may be opened for writing, then
    // creates the new file in its folder. error() tells why not.
    explicit DocSafeSave(const char* target);
    // Removes the new file unless it was committed.
    ~DocSafeSave();
    DocSafeSave(const DocSafeSave&) = delete;
    DocSafeSave& operator=(const DocSafeSave&) = delete;

    // Buffer state bits of a failed preparation: kAccessDenied when the
    // target or its folder may not be written, else kIOError; 0 when ready.
    uint32_t error() const { return error_; }
    // The new file's name, for the catalog that writes it.
    const std::string& TempName() const { return tempName_; }
    // After the catalog on the new file was closed (and made it durable):
    // checks it opens as a good catalog whose root is `root`, renames it over
    // the target and syncs the folder. Returns 0 once the rename is done (the
    // target replaced: Durable() tells whether the folder was synced too), or
    // the error bits after removing the new file (the target untouched).
    uint32_t Commit(const EntryName& root);
    // False when the folder could not be synced after the rename: the new
    // file is in place but might not survive a crash of the system.
    bool Durable() const { return durable_; }
    // Removes the new file (when it is still there).
    void Discard();
    bool Committed() const { return committed_; }

private:
    std::string targetName_; // the file finally replaced (links followed)
    std::unique_ptr<plat::FileReplacement> replacement_;
    std::string tempName_;
    uint32_t error_ = 0;
    bool committed_ = false;
    bool durable_ = false;
};

class ZorvenDocWriter {
public:
    // Into a file, with the root numbered by the document's type. The last
    // bool is not used.
    ZorvenDocWriter(ZorvenDocument& doc, const char* fileName, bool messages, bool);
    // Into a new memory image of the writer's own (deleted with the writer).
    ZorvenDocWriter(ZorvenDocument& doc, bool messages);
    // Into a file, without a document (a derived writer writes in JustWrite).
    ZorvenDocWriter(SysDocumentType type, const char* fileName, bool messages);
    // Into the caller's memory image.
    ZorvenDocWriter(SysDocumentType type, membuf& image, bool messages);
    ZorvenDocWriter(ZorvenDocument& doc, membuf& image, bool messages);
    // Restarts the file observer, closes the catalog (an image gets its
    // tree), drops an uncommitted new file, and reports a successful save to
    // the provider.
    virtual ~ZorvenDocWriter();
    ZorvenDocWriter(const ZorvenDocWriter&) = delete;
    ZorvenDocWriter& operator=(const ZorvenDocWriter&) = delete;

    // Writes the document with names inside stored relative to the file
    // written (setMainName) or absolute; for a file, commits it as described
    // above. False, with a message when asked, on any failure.
    virtual bool Write(bool flag, bool setMainName);
    // The document's own Write; false without a document.
    virtual bool JustWrite(bool flag);

    Catalog* GetCatalog() const { return catalog_.get(); }
    // The image made by the memory constructor, or null.
    membuf* OwnImage() const { return ownImage_.get(); }
    bool Written() const { return written_; }
    // The file names of the last Write that the document could not keep as
    // they are (UTF-8; stored with '?' for what the code page lacks).
    const std::vector<std::string>& UnkeptNames() const { return unkept_; }

protected:
    ZorvenDocument* document = nullptr;

private:
    void OpenFile(SysDocumentType type);
    void OpenImage(membuf& image, SysDocumentType type);
    void ReportFailure(uint32_t state) const;
    void ReportUnkept() const;

    std::unique_ptr<membuf> ownImage_; // outlives the catalog over it
    std::unique_ptr<DocSafeSave> save_;
    std::unique_ptr<Catalog> catalog_;
    std::string fileName_; // a copy: empty for memory images
    SysDocumentType type_;
    bool messages_;
    bool written_ = false;
    std::vector<std::string> unkept_;
};

namespace docdetail {
struct SafeSaveHolder {
    explicit SafeSaveHolder(const char* target) : save(target) {}
    DocSafeSave save;
};
} // namespace docdetail

// A catalog opened for writing a new file that replaces `fileName` on
// Commit; destroyed without Commit it drops the new file and the old one
// stays untouched. The file observer is stopped meanwhile.
class ZorvenWCatalog : private docdetail::SafeSaveHolder, public Catalog {
public:
    ZorvenWCatalog(const char* fileName, SysDocumentType type, bool);
    ~ZorvenWCatalog() override;

    // Closes the catalog and puts the new file in place of the old one.
    // False when anything failed: the old file is then untouched. True once
    // the new file took the old one's place, even when the folder could not
    // be synced afterwards (as a document's save): Durable() tells that.
    bool Commit();
    bool Durable() const { return committed_ && save.Durable(); }

private:
    bool done_ = false;
    bool committed_ = false;
    uint16_t type_;
};
