#include "documents/doc_writer.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "documents/doc_reader.h"
#include "documents/smart_file_name.h"
#include "documents/provider_link.h"
#include "platform/kernel/files.h"
#include "storage/membuf.h"
#include "system/file_observer.h"
#include "system/sys_utils.h"

namespace {

std::string FolderOf(const std::string& host)
{
    std::size_t slash = host.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : host.substr(0, slash);
}

std::string BaseOf(const std::string& host)
{
    std::size_t slash = host.rfind('/');
    return slash == std::string::npos ? host : host.substr(slash + 1);
}

// fsync of a file or folder by host path.
bool SyncPath(const std::string& host, bool folder)
{
    int fd = ::open(host.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems cannot sync a folder; that is no failure of ours.
    bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return ok;
}

mode_t NewFileMode()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

// ---------------------------------------------------------------------------
// DocSafeSave

DocSafeSave::DocSafeSave(const char* target)
{
    if (!target || !*target) {
        error_ = iobuf::kIOError;
        return;
    }
    const bool exists = plat::ResolveHostPath(target, targetHost_);
    mode_t mode = NewFileMode();
    if (exists) {
        // The file is replaced only where it could have been rewritten: a
        // read-only or locked file refuses the save as it would refuse a write.
        plat::FileHandle old = plat::CreateFile(target, plat::GENERIC_READ | plat::GENERIC_WRITE, 0,
                                                plat::OPEN_EXISTING, 0);
        if (!old.IsValid()) {
            error_ = plat::GetLastError() == plat::ERROR_ACCESS_DENIED ? iobuf::kAccessDenied : iobuf::kIOError;
            return;
        }
        // A link keeps pointing at the document: its target is replaced.
        char real[PATH_MAX];
        if (::realpath(targetHost_.c_str(), real))
            targetHost_ = real;
        struct stat st;
        if (::stat(targetHost_.c_str(), &st) == 0)
            mode = st.st_mode & 07777;
    }
    std::string pattern = FolderOf(targetHost_) + "/." + BaseOf(targetHost_) + ".XXXXXX";
    int fd = ::mkstemp(pattern.data());  // created exclusively
    if (fd < 0) {
        error_ = (errno == EACCES || errno == EPERM || errno == EROFS) ? iobuf::kAccessDenied : iobuf::kIOError;
        return;
    }
    tempHost_ = pattern;
    const bool ok = ::fchmod(fd, mode) == 0;
    ::close(fd);
    if (!ok) {
        Discard();
        error_ = iobuf::kIOError;
        return;
    }
    tempName_ = plat::SystemName(tempHost_);
}

DocSafeSave::~DocSafeSave()
{
    if (!committed_)
        Discard();
}

void DocSafeSave::Discard()
{
    if (!tempHost_.empty() && !committed_)
        ::unlink(tempHost_.c_str());
}

uint32_t DocSafeSave::Commit(const EntryName& root)
{
    if (error_)
        return error_;
    if (committed_)
        return 0;
    uint32_t bits = 0;
    if (!SyncPath(tempHost_, false)) {
        bits = iobuf::kIOError;
    } else {
        // The new file must read back whole: its header, table and tree.
        Catalog check(tempName_.c_str(), iobuf::kModeRead, 0);
        if (!DocCatalogGood(check) || !check.name().sameAs(root))
            bits = iobuf::kIOError;
    }
    if (!bits && ::rename(tempHost_.c_str(), targetHost_.c_str()) != 0)
        bits = iobuf::kIOError;
    if (bits) {
        Discard();
        return bits;
    }
    committed_ = true;
    // The rename itself must survive a crash as well.
    return SyncPath(FolderOf(targetHost_), true) ? 0 : iobuf::kIOError;
}

// ---------------------------------------------------------------------------
// ZorvenDocWriter

void ZorvenDocWriter::OpenFile(SysDocumentType type)
{
    SyFileObserver::StopObserve(false);
    save_ = std::make_unique<DocSafeSave>(fileName_.c_str());
    catalog_ = std::make_unique<Catalog>(save_->TempName().c_str(), iobuf::kModeWrite, type);
    // Without a new file the catalog's buffer failed to open: say why.
    if (save_->error())
        catalog_->buffer()->setState(save_->error());
}

void ZorvenDocWriter::OpenImage(membuf& image, SysDocumentType type)
{
    SyFileObserver::StopObserve(false);
    catalog_ = std::make_unique<Catalog>(image, iobuf::kModeWrite, type);
}

ZorvenDocWriter::ZorvenDocWriter(ZorvenDocument& doc, const char* fileName, bool messages, bool)
    : document(&doc), fileName_(fileName ? fileName : ""), type_(doc.GetDocumentType()), messages_(messages)
{
    OpenFile(type_);
}

ZorvenDocWriter::ZorvenDocWriter(ZorvenDocument& doc, bool messages)
    : document(&doc), ownImage_(std::make_unique<membuf>()), type_(doc.GetDocumentType()), messages_(messages)
{
    OpenImage(*ownImage_, type_);
    if (!catalog_->isClosed()) {
        catalog_->setCurrentDir(catalog_.get());
        catalog_->ren(type_);
    }
}

ZorvenDocWriter::ZorvenDocWriter(SysDocumentType type, const char* fileName, bool messages)
    : fileName_(fileName ? fileName : ""), type_(type), messages_(messages)
{
    OpenFile(type_);
}

ZorvenDocWriter::ZorvenDocWriter(SysDocumentType type, membuf& image, bool messages)
    : type_(type), messages_(messages)
{
    OpenImage(image, type_);
}

ZorvenDocWriter::ZorvenDocWriter(ZorvenDocument& doc, membuf& image, bool messages)
    : document(&doc), type_(doc.GetDocumentType()), messages_(messages)
{
    OpenImage(image, type_);
}

ZorvenDocWriter::~ZorvenDocWriter()
{
    SyFileObserver::RestartObserve(false);
    catalog_->closeCatalog();
    if (save_)
        save_->Discard();
    if (written_)
        DocProviderJustSave(fileName_.c_str(), document);
    catalog_.reset();
    ownImage_.reset();
}

void ZorvenDocWriter::ReportFailure(uint32_t state) const
{
    if (messages_)
        FileErrorStrMessage((state & iobuf::kAccessDenied) ? IDS_DOC_READ_ONLY : IDS_DOC_WRITE_ERROR,
                            fileName_.empty() ? nullptr : fileName_.c_str());
}

bool ZorvenDocWriter::JustWrite(bool flag) { return document ? document->Write(*catalog_, flag) : false; }

bool ZorvenDocWriter::Write(bool flag, bool setMainName)
{
    if (!DocCatalogGood(*catalog_)) {
        written_ = false;
        const iobuf* buf = catalog_->buffer();
        ReportFailure(!catalog_->isClosed() && buf ? buf->state() : 0);
        return false;
    }
    // Names inside are stored relative to the file being written.
    const std::string savedMain = OpSmartFileName::GetMainFileName();
    OpSmartFileName::SetMainFileName(setMainName ? fileName_.c_str() : nullptr);
    written_ = JustWrite(flag);
    OpSmartFileName::SetMainFileName(savedMain.c_str());

    if (!written_) {
        catalog_->closeCatalog();
        if (save_)
            save_->Discard();
        ReportFailure(0);
        return false;
    }
    if (save_) {
        // The whole file, table included, is written and checked here.
        catalog_->closeCatalog();
        uint32_t bits = catalog_->buffer()->error();
        if (!bits)
            bits = save_->Commit(type_);
        else
            save_->Discard();
        if (bits) {
            written_ = false;
            ReportFailure(bits);
        }
    }
    return written_;
}

// ---------------------------------------------------------------------------
// ZorvenWCatalog

ZorvenWCatalog::ZorvenWCatalog(const char* fileName, SysDocumentType type, bool)
    : SafeSaveHolder(fileName), Catalog(save.TempName().c_str(), iobuf::kModeWrite, type), type_(uint16_t(type))
{
    if (save.error())
        buffer()->setState(save.error());
    SyFileObserver::StopObserve(false);
}

ZorvenWCatalog::~ZorvenWCatalog()
{
    SyFileObserver::RestartObserve(false);
    Commit();
}

bool ZorvenWCatalog::Commit()
{
    if (done_)
        return committed_;
    done_ = true;
    closeCatalog();
    uint32_t bits = buffer() ? buffer()->error() : iobuf::kIOError;
    if (!bits)
        bits = save.Commit(type_);
    committed_ = bits == 0;
    if (!committed_)
        save.Discard();
    return committed_;
}
