#include "documents/doc_writer.h"

#include "documents/doc_catalog.h"
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>

#include "documents/doc_reader.h"
#include "documents/smart_file_name.h"
#include "documents/provider_link.h"
#include "platform/kernel/files.h"
#include "platform/resources/codepage.h"
#include "platform/ui/message_box.h"
#include "storage/membuf.h"
#include "system/file_observer.h"
#include "system/sys_utils.h"

// ---------------------------------------------------------------------------
// DocSafeSave

DocSafeSave::DocSafeSave(const char* target) {
    if (!target || !*target) {
        error_ = iobuf::kIOError;
        return;
    }
    std::string host;
    const bool exists = plat::ResolveHostPath(target, host);
    targetName_ = plat::SystemName(host);
    // A device or a pipe is written to as it is, once the document is whole
    // (opened here, a pipe's reader would meet an end before the document);
    // a dangling link makes the file it names.
    struct stat st {};
    if (exists && ::stat(host.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        // The file is replaced only where it could have been rewritten: a
        // read-only file, or one another program keeps locked, refuses the
        // save as it would refuse a write. Another save of it (or a reader)
        // holds it for a moment only, and is waited for.
        plat::FileHandle old = plat::OpenExclusive(target);
        if (!old.IsValid()) {
            error_ =
                plat::GetLastError() == plat::ERROR_ACCESS_DENIED ? iobuf::kAccessDenied : iobuf::kIOError;
            return;
        }
        // A link keeps pointing at the document: its target is replaced.
        std::string finalName;
        if (plat::GetFinalPathName(targetName_, finalName)) targetName_ = finalName;
    }
    // Owner-only while it is written; it takes the old file's permissions
    // (or a new file's) when it replaces it.
    replacement_ = std::make_unique<plat::FileReplacement>(plat::HostPath(targetName_));
    if (!replacement_->Ready()) {
        const int err = replacement_->Error();
        error_ = (err == EACCES || err == EPERM || err == EROFS) ? iobuf::kAccessDenied : iobuf::kIOError;
        return;
    }
    tempName_ = plat::SystemName(replacement_->NewName());
}

DocSafeSave::~DocSafeSave() {
    if (!committed_) Discard();
}

void DocSafeSave::Discard() {
    if (committed_ || !replacement_) return;
    replacement_->Discard();
    tempName_.clear();
}

uint32_t DocSafeSave::Commit(const EntryName& root) {
    if (error_) return error_;
    if (committed_) return 0;
    // The new file must read back whole: its header, table and tree.
    if (!CatalogReadsBack(tempName_.c_str(), root)) replacement_->Fail(0);
    if (!replacement_->Ready() || !replacement_->Commit()) {
        tempName_.clear();
        return iobuf::kIOError;
    }
    // The document is replaced from here on, whatever follows.
    committed_ = true;
    durable_ = replacement_->Durable();
    return 0;
}

// ---------------------------------------------------------------------------
// ZorvenDocWriter

void ZorvenDocWriter::OpenFile(SysDocumentType type) {
    SyFileObserver::StopObserve(false);
    save_ = std::make_unique<DocSafeSave>(fileName_.c_str());
    catalog_ = std::make_unique<Catalog>(save_->TempName().c_str(), iobuf::kModeWrite, type);
    // Without a new file the catalog's buffer failed to open: say why.
    if (save_->error()) catalog_->buffer()->setState(save_->error());
}

void ZorvenDocWriter::OpenImage(membuf& image, SysDocumentType type) {
    SyFileObserver::StopObserve(false);
    catalog_ = std::make_unique<Catalog>(image, iobuf::kModeWrite, type);
}

ZorvenDocWriter::ZorvenDocWriter(ZorvenDocument& doc, const char* fileName, bool messages, bool)
    : document(&doc), fileName_(fileName ? fileName : ""), type_(doc.GetDocumentType()), messages_(messages) {
    OpenFile(type_);
}

ZorvenDocWriter::ZorvenDocWriter(ZorvenDocument& doc, bool messages)
    : document(&doc), ownImage_(std::make_unique<membuf>()), type_(doc.GetDocumentType()),
      messages_(messages) {
    OpenImage(*ownImage_, type_);
    if (!catalog_->isClosed()) {
        catalog_->setCurrentDir(catalog_.get());
        catalog_->ren(type_);
    }
}

ZorvenDocWriter::ZorvenDocWriter(SysDocumentType type, const char* fileName, bool messages)
    : fileName_(fileName ? fileName : ""), type_(type), messages_(messages) {
    OpenFile(type_);
}

ZorvenDocWriter::ZorvenDocWriter(SysDocumentType type, membuf& image, bool messages)
    : type_(type), messages_(messages) {
    OpenImage(image, type_);
}

ZorvenDocWriter::ZorvenDocWriter(ZorvenDocument& doc, membuf& image, bool messages)
    : document(&doc), type_(doc.GetDocumentType()), messages_(messages) {
    OpenImage(image, type_);
}

ZorvenDocWriter::~ZorvenDocWriter() {
    SyFileObserver::RestartObserve(false);
    catalog_->closeCatalog();
    if (save_) save_->Discard();
    if (written_) DocProviderJustSave(fileName_.c_str(), document);
    catalog_.reset();
    ownImage_.reset();
}

void ZorvenDocWriter::ReportFailure(uint32_t state) const {
    if (messages_)
        FileErrorStrMessage((state & iobuf::kAccessDenied) ? IDS_DOC_READ_ONLY : IDS_DOC_WRITE_ERROR,
                            fileName_.empty() ? nullptr : fileName_.c_str());
}

void ZorvenDocWriter::ReportUnkept() const {
    std::string text = plat::Utf8ToCodePage("Документ записан, но имена этих файлов в нём не сохранить: в них есть "
                                            "знаки вне кодовой страницы 1251:");
    for (const std::string& name : unkept_) text += "\r\n   " + plat::DisplayName(name);
    SysMessageBox(text.c_str(), nullptr, plat::MB_ICONEXCLAMATION);
}

bool ZorvenDocWriter::JustWrite(bool flag) { return document ? document->Write(*catalog_, flag) : false; }

bool ZorvenDocWriter::Write(bool flag, bool setMainName) {
    if (!DocCatalogGood(*catalog_)) {
        written_ = false;
        const iobuf* buf = catalog_->buffer();
        ReportFailure(!catalog_->isClosed() && buf ? buf->state() : 0);
        return false;
    }
    // Names inside are stored relative to the file being written.
    const std::string savedMain = OpSmartFileName::GetMainFileName();
    OpSmartFileName::SetMainFileName(setMainName ? fileName_.c_str() : nullptr);
    OpSmartFileName::TakeUnkeptNames();
    written_ = JustWrite(flag);
    unkept_ = OpSmartFileName::TakeUnkeptNames();
    OpSmartFileName::SetMainFileName(savedMain.c_str());

    if (!written_) {
        catalog_->closeCatalog();
        if (save_) save_->Discard();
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
    if (written_ && messages_ && !unkept_.empty()) ReportUnkept();
    return written_;
}

// ---------------------------------------------------------------------------
// ZorvenWCatalog

ZorvenWCatalog::ZorvenWCatalog(const char* fileName, SysDocumentType type, bool)
    : SafeSaveHolder(fileName), Catalog(save.TempName().c_str(), iobuf::kModeWrite, type),
      type_(uint16_t(type)) {
    if (save.error()) buffer()->setState(save.error());
    SyFileObserver::StopObserve(false);
}

ZorvenWCatalog::~ZorvenWCatalog() {
    SyFileObserver::RestartObserve(false);
    // Without Commit nothing replaces the old file: the new one goes with the
    // holder.
    done_ = true;
}

bool ZorvenWCatalog::Commit() {
    if (done_) return committed_;
    done_ = true;
    closeCatalog();
    uint32_t bits = buffer() ? buffer()->error() : iobuf::kIOError;
    if (!bits) bits = save.Commit(type_);
    committed_ = bits == 0;
    if (!committed_) save.Discard();
    return committed_;
}
