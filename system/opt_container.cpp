#include "platform/resources/codepage.h"
#include "system/opt_container.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/kernel/files.h"
#include "platform/registry/config_dir.h"
#include "platform/registry/nocase.h"
#include "platform/ui/message_box.h"
#include "storage/catalog.h"
#include "storage/ios.h"
#include "storage/iobuf.h"
#include "system/file_observer.h"
#include "system/module01.h"
#include "system/opt_catalog_item.h"
#include "system/opt_support.h"
#include "system/res_strings.h"
#include "system/sys_utils.h"

ItOptionContainer* ItOptionContainerCloser::currentContainer = nullptr;

bool ItOptionContainer::iniWriteSuccess = true;
bool ItOptionContainer::cfgCheck = true;
bool ItOptionContainer::prjCheck = true;
bool ItOptionContainer::cfgWriteSuccess = true;
bool ItOptionContainer::prjWriteSuccess = true;
bool ItOptionContainer::iniOpenSuccess = true;
bool ItOptionContainer::cfgOpenSuccess = true;
bool ItOptionContainer::prjOpenSuccess = true;
bool ItOptionContainer::cfgWriteErrorShown = false;
bool ItOptionContainer::notDurableShown = false;
Catalog* ItOptionContainer::sharedDefaults = nullptr;

namespace {

bool Usable(Catalog* c) { return c && !c->isClosed() && c->buffer() && !c->buffer()->error(); }

// Opens an option file; an unusable catalog is deleted at once.
Catalog* OpenOptionFile(const char* name, unsigned mode) {
    if (!name || !*name) return nullptr;
    auto* c = new Catalog(name, mode, EntryName(0));
    if (!Usable(c)) {
        delete c;
        return nullptr;
    }
    return c;
}

const char* ConfigFileName() {
    return FsOpt::opt ? static_cast<const char*>(FsOpt::opt->configFileName) : nullptr;
}

const char* ProjectFileName() {
    return FsOpt::opt ? static_cast<const char*>(FsOpt::opt->projectFileName) : nullptr;
}

// The configuration every user shares, held as the defaults of the user's
// own while the configuration is read.
class SharedDefaultsScope {
public:
    explicit SharedDefaultsScope(const char* ownName) : previous_(ItOptionContainer::sharedDefaults) {
        const std::string shared = FsOpt::SharedConfigFileName();
        std::error_code ec;
        if (!shared.empty() && !(ownName && std::filesystem::equivalent(shared, ownName, ec)) &&
            std::filesystem::is_regular_file(shared, ec))
            catalog_.reset(OpenOptionFile(shared.c_str(), 0x1));
        ItOptionContainer::sharedDefaults = catalog_.get();
    }
    ~SharedDefaultsScope() { ItOptionContainer::sharedDefaults = previous_; }
    SharedDefaultsScope(const SharedDefaultsScope&) = delete;
    SharedDefaultsScope& operator=(const SharedDefaultsScope&) = delete;

private:
    std::unique_ptr<Catalog> catalog_;
    Catalog* previous_;
};

// A whole write of the configuration (or project) file that is allowed lets
// its items write again: an item that met a failure before switched them off,
// and only the containers' permission is given back by the settings dialog.
void AllowItemWrites(bool config) {
    if (config)
        ItConfigItem::cfgWriteSuccess = true;
    else
        ItProjectItem::prjWriteSuccess = true;
}

// The changed catalog items a write-back is about to carry. Writing clears
// their changed mark; when the file does not keep them after all, the mark
// comes back, so that the next write carries them again.
class PendingItems {
public:
    void Add(const ItOptionContainer& c) {
        for (ItOptionItem* item : c.items)
            if (item->IsModified() && dynamic_cast<ItConfigItem*>(item)) items_.push_back(item);
    }
    void Restore() {
        for (ItOptionItem* item : items_) item->SetModified(true);
    }

private:
    std::vector<ItOptionItem*> items_;
};

// Runs fn with the container current, then puts the previous one back.
template <class Fn>
void AsCurrent(ItOptionContainer* c, Fn fn) {
    ItOptionContainer* previous = ItOptionContainerCloser::currentContainer;
    ItOptionContainerCloser::currentContainer = c;
    fn();
    ItOptionContainerCloser::currentContainer = previous;
}

// The per-user configuration folder is made on the first write into it: 0
// when the file is elsewhere or its folder is there (or made now), else the
// file code of why it cannot be made (a folder above it the user may not
// write in gives "no access"). A file system that answers as one that makes
// no folders is read-only where it answers so, or its mount says so.
int MakeConfigFolderFor(const std::string& name) {
    const std::string folder = plat::UserConfigDir();
    if (name.compare(0, folder.size() + 1, folder + "/") != 0) return 0;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!ec) return 0;
    const int err = ec.value();
    if (err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP)
        return plat::OnReadOnlyFileSystem(folder) ? ItOptionContainer::kReadOnly : ItOptionContainer::kNoFolders;
    return ItOptionContainer::CodeOfErrno(err);
}

} // namespace

namespace {

// The copy of an option file the catalog of a write-back works on.
struct OptionFileCopy {
    OptionFileCopy(const std::string& name, int folderFailure)
        : rewrite(plat::HostPath(name)), folderFailure(folderFailure) {}
    plat::FileRewrite rewrite;
    int folderFailure; // the file layer's code of why its folder cannot be made
};

// An option file written back: the catalog's session changes a copy of the
// file in memory, which then replaces the file whole (plat::FileRewrite),
// read back before it takes the file's place as a document's new file is.
class OptionFileCatalog : private OptionFileCopy, public Catalog {
public:
    OptionFileCatalog(const std::string& name, int folderFailure)
        : OptionFileCopy(name, folderFailure),
          Catalog(rewrite.Ready() && !folderFailure ? rewrite.Name().c_str() : "", 0x13, EntryName(0)) {}

    // Why the copy could not be made (a file layer code), 0 when it was.
    int CopyFailure() const {
        if (folderFailure) return folderFailure;
        return rewrite.Ready() ? 0 : ItOptionContainer::CodeOfErrno(rewrite.Error());
    }
    // Closes the session and replaces the file: 0, or the file layer's code
    // of the failure (the file as it was). `durable` tells whether the
    // folder was synced after the file took its place.
    int Finish(bool& durable, uint32_t& folderError) {
        durable = true;
        if (const int failure = CopyFailure()) return failure;
        if (!closeCatalog()) return ItOptionContainer::FailureCode(buffer(), ItOptionContainer::kValueTooLong);
        if (!rewrite.Commit([](const std::string& newName) {
                return CatalogReadsBack(plat::SystemName(newName).c_str(), EntryName(0));
            }))
            return ItOptionContainer::CodeOfErrno(rewrite.Error());
        durable = rewrite.Durable();
        folderError = durable ? 0 : plat::GetLastError(); // of the folder's sync
        return 0;
    }

};

} // namespace

Catalog* ItOptionContainer::OpenToWrite(const std::string& name, bool* made) {
    const int folderFailure = MakeConfigFolderFor(name);
    if (made) {
        std::string host;
        *made = !plat::ResolveHostPath(name, host);
    }
    return new OptionFileCatalog(name, folderFailure);
}

int ItOptionContainer::FinishWrite(Catalog* catalog, const std::string& name, bool made) {
    (void)made;
    auto* file = dynamic_cast<OptionFileCatalog*>(catalog);
    if (!file) {
        delete catalog;
        return 11;
    }
    bool durable = true;
    uint32_t folderError = 0;
    const int code = file->Finish(durable, folderError);
    delete catalog;
    if (!durable) NotDurable(name.c_str(), folderError);
    return code;
}

int ItOptionContainer::CodeOfErrno(int err) {
    return err == EROFS ? kReadOnly : IOSErrorFromPlatform(plat::ErrorFromErrno(err));
}

void ItOptionContainer::NotDurable(const char* fileName, uint32_t error) {
    if (notDurableShown) return;
    notDurableShown = true;
    const char* why = plat::WriteFaultWords(plat::WriteFaultOfError(error));
    const std::string reason = plat::Utf8ToCodePage(*why ? why : "ошибка записи на диск");
    const std::string shown = plat::DisplayName(fileName ? fileName : "");
    SysMessageBoxTwoText(reason.c_str(), shown.c_str(), IDS_SETTINGS_NOT_DURABLE, Z5View01Instance(),
                         plat::MB_ICONEXCLAMATION);
}

int ItOptionContainer::OpenFailureCode(const Catalog* catalog, const std::string& name) {
    // A file that cannot be made for want of its folder: why the folder
    // cannot be made is the reason, not that the file is not there.
    if (const int folder = MakeConfigFolderFor(name)) return folder;
    if (const auto* file = dynamic_cast<const OptionFileCatalog*>(catalog))
        if (const int failure = file->CopyFailure()) return failure;
    return FailureCode(catalog ? catalog->buffer() : nullptr, kFileDamaged);
}

int ItOptionContainer::FailureCode(const iobuf* buf, int badFormat) {
    if (!buf) return 11;
    if (buf->fileError()) return buf->fileError();
    return (buf->error() & iobuf::kBadFormat) ? badFormat : 11;
}

bool ItOptionContainer::EndWrite(Catalog* catalog, const std::string& name, bool made, bool config,
                                 bool reported) {
    const int code = FinishWrite(catalog, name, made);
    if (code && !reported) WriteFailed(config, name.c_str(), code);
    return !code && !reported;
}

void ItOptionContainer::WriteFailed(bool config, const char* fileName, int code) {
    if (config) {
        ConfigWriteError(fileName, code);
        ItConfigItem::cfgWriteSuccess = false;
        cfgWriteSuccess = false;
    } else {
        FileWriteError(fileName);
        ItProjectItem::prjWriteSuccess = false;
        prjWriteSuccess = false;
    }
}

const char* ItOptionContainer::WriteFailureReason(int code) {
    unsigned id = IDS_WRITE_FAILED;
    switch (code) {
    case 3: id = IDS_WRITE_DISK_FULL; break;
    case 8: id = IDS_WRITE_HELD; break;
    case 9: id = IDS_WRITE_NO_ACCESS; break;
    case 12: id = IDS_WRITE_DEVICE_ERROR; break;
    case kFileDamaged: id = IDS_WRITE_DAMAGED; break;
    case kValueTooLong: id = IDS_WRITE_TOO_LONG; break;
    case kReadOnly: id = IDS_WRITE_READ_ONLY; break;
    case kNoFolders: id = IDS_WRITE_NO_FOLDERS; break;
    default: break;
    }
    return ItResId(id, nullptr, Z5View01Instance());
}

void ItOptionContainer::ConfigWriteError(const char* fileName, int code) {
    // Once in a process: the settings still apply for as long as it runs.
    if (cfgWriteErrorShown) return;
    cfgWriteErrorShown = true;
    // "No access" on a file system mounted read-only is that.
    std::string host;
    if (fileName) plat::ResolveHostPath(fileName, host);
    // "No access" where the disk has no free block is a file system that
    // answers a full disk so (FAT through FUSE answers EPERM).
    const char* why = (code == 9 || code == 8) && !host.empty() && plat::OnReadOnlyFileSystem(host)
                          ? ItResId(IDS_WRITE_READ_ONLY, nullptr, Z5View01Instance())
                      : code == 9 && !host.empty() && plat::FolderIsFull(plat::HostFolderOf(host))
                          ? WriteFailureReason(3)
                          : WriteFailureReason(code);
    const std::string reason = why ? why : "";
    const std::string shown = plat::DisplayName(fileName ? fileName : "");
    SysMessageBoxTwoText(reason.c_str(), shown.c_str(), IDS_SETTINGS_NOT_KEPT, Z5View01Instance(),
                         plat::MB_ICONEXCLAMATION);
}

// --- current container --------------------------------------------------------

void ItOptionContainerCloser::MakeCurrent(ItOptionContainer* self) {
    previous = currentContainer;
    currentContainer = self;
}

void ItOptionContainerCloser::RestoreCurrent() {
    currentContainer = previous;
    previous = nullptr;
}

// --- construction and destruction ------------------------------------------------

ItOptionContainer::ItOptionContainer(int capacity) : ItOptionContainer(capacity, OptionOrder::Other) {}

ItOptionContainer::ItOptionContainer(int capacity, OptionOrder place) : order(place) {
    items.reserve(capacity > 0 ? static_cast<size_t>(capacity) : 0);
    if (currentContainer) currentContainer->AddSubContainer(this);
    MakeCurrent(this);
    ItOptionsObserver::Register(this);
}

ItOptionContainer::ItOptionContainer(int capacity, uint8_t fileFlags) : ItOptionContainer(capacity) {
    flags |= fileFlags & (kReadAtEnd | kSaveAtDestruction);
}

ItOptionContainer::ItOptionContainer(const ItOptionContainer& other) : ItOptionContainerCloser() {
    items.reserve(other.items.size());
    flags = static_cast<uint8_t>((other.flags & kKept) | kRead | kCopy);
    MakeCurrent(this);
}

ItOptionContainer::~ItOptionContainer() {
    std::string ownFile;
    ItOptionContainer* outer = currentContainer;
    currentContainer = this;
    if (!IsCopy() && (flags & kSaveAtDestruction)) {
        bool config = IsConfig();
        const char* name = config ? ConfigFileName() : IsProject() ? ProjectFileName() : nullptr;
        if (name && SyFileObserver::CheckBeforeWrite(name)) {
            ownFile = name;
            catalog = OpenToWrite(ownFile);
        } else
            flags &= ~kSaveAtDestruction;
    }
    ItOptionsObserver::Unregister(this);
    items.clear();
    subContainers.clear();

    // What the closer does after the container's own part.
    std::string changed;
    if (!IsCopy() && (flags & kSaveAtDestruction) && FsOpt::opt) {
        if (IsConfig() && FsOpt::opt->configFileName.IsLoaded())
            changed = FsOpt::opt->configFileName.GetText() ? FsOpt::opt->configFileName.GetText() : "";
        else if (IsProject() && FsOpt::opt->projectFileName.IsLoaded())
            changed = FsOpt::opt->projectFileName.GetText() ? FsOpt::opt->projectFileName.GetText() : "";
    }
    if (catalog) {
        // Written back as the closer lets it go: a failure is said.
        const bool config = IsConfig();
        const bool reported = config ? !cfgWriteSuccess : !prjWriteSuccess;
        EndWrite(catalog, ownFile, false, config, reported || ownFile.empty());
    }
    catalog = nullptr;
    if (!changed.empty()) SyFileObserver::FileChangedByMyself(changed.c_str(), true);
    currentContainer = outer == this ? previous : outer;
}

ItOptionContainer::EndContainer::EndContainer() : container(currentContainer) {
    if (container) container->EndWithoutCatalog();
}

ItOptionContainer::EndContainer::EndContainer(Catalog* catalog) : container(currentContainer) {
    if (container) container->EndWithCatalog(catalog);
}

ItOptionContainer::EndContainer::~EndContainer() {
    if (container && !container->IsCopy() && (container->flags & kSaveAtDestruction))
        container->SaveOptions();
}

void ItOptionContainer::EndWithoutCatalog() {
    if (!IsCopy()) {
        std::optional<SharedDefaultsScope> shared;
        if (flags & kReadAtEnd) {
            if (IsConfig()) {
                catalog = OpenOptionFile(ConfigFileName(), 0x1);
                shared.emplace(ConfigFileName());
            } else if (IsProject()) {
                catalog = OpenOptionFile(ProjectFileName(), 0x1);
            }
        }
        LoadOptions();
        delete catalog;
        catalog = nullptr;
    }
    RestoreCurrent();
}

void ItOptionContainer::EndWithCatalog(Catalog* c) {
    ItConfigItem::cfgOpenSuccess = true;
    ItProjectItem::prjOpenSuccess = true;
    if (!c || Usable(c)) {
        catalog = c;
        LoadOptions();
    }
    RestoreCurrent();
    catalog = nullptr;
    flags &= ~kSaveAtDestruction;
}

// --- loading, reading, writing ------------------------------------------------------

void ItOptionContainer::LoadOptions() {
    AsCurrent(this, [&] {
        bool first = flags & kFirstLoad;
        for (ItOptionItem* item : items) {
            if (first)
                item->LoadStart();
            else
                item->Load();
        }
    });
    flags &= ~kFirstLoad;
}

bool ItOptionContainer::ReadOptions(Catalog* c) {
    if (flags & kRead) return false;
    catalog = c;
    bool result = !c || Usable(c);
    AsCurrent(this, [&] {
        for (ItOptionItem* item : items) item->LoadStrict();
    });
    catalog = nullptr;
    flags |= kRead;
    return result;
}

void ItOptionContainer::SaveStopAll() {
    AsCurrent(this, [&] {
        for (ItOptionItem* item : items) item->SaveStop();
    });
}

void ItOptionContainer::WriteOptions(Catalog* c) {
    catalog = c;
    SaveStopAll();
    catalog = nullptr;
    flags &= ~kRead;
}

void ItOptionContainer::SaveOptions(Catalog* c) {
    catalog = c;
    SaveStopAll();
    for (ItOptionContainer* sub : subContainers) sub->SaveOptions(c);
    catalog = nullptr;
    flags &= ~kSaveAtDestruction;
}

void ItOptionContainer::SaveOptions() {
    AsCurrent(this, [&] { SaveOptionsItems(); });
    for (ItOptionContainer* sub : subContainers) sub->SaveOptions();
}

void ItOptionContainer::SaveOptionsItems() {
    auto saveToFile = [&](bool config, bool& writeSuccess, bool& check, const char* name) {
        if (!writeSuccess) return;
        std::string file = name ? name : "";
        if (check && !file.empty() && SyFileObserver::CheckBeforeWrite(file.c_str())) {
            AllowItemWrites(config);
            bool opened = false, made = false;
            if (!catalog) {
                catalog = ItOptionContainer::OpenToWrite(file, &made);
                opened = true;
            }
            PendingItems pending;
            pending.Add(*this);
            if (opened && !Usable(catalog))
                WriteFailed(config, file.c_str(), OpenFailureCode(catalog, file));
            else
                SaveStopAll();
            if (opened) {
                // A failure the items met is said already (writing is off).
                if (!EndWrite(catalog, file, made, config, !writeSuccess)) pending.Restore();
                catalog = nullptr;
            }
            SyFileObserver::FileChangedByMyself(file.c_str(), true);
        } else {
            check = false;
        }
    };
    if (IsConfig())
        saveToFile(true, cfgWriteSuccess, cfgCheck, ConfigFileName());
    else if (IsProject())
        saveToFile(false, prjWriteSuccess, prjCheck, ProjectFileName());
    else if (iniWriteSuccess)
        SaveStopAll();
}

// --- the observer ----------------------------------------------------------------------

std::vector<ItOptionContainer*>& ItOptionsObserver::observer() {
    // Made on first use, so that option sets built by static initialisers of
    // any source file find it.
    static std::vector<ItOptionContainer*> list;
    return list;
}

void ItOptionsObserver::Register(ItOptionContainer* container) {
    auto& list = observer();
    auto later = std::find_if(list.begin(), list.end(),
                              [&](const ItOptionContainer* c) { return c->order > container->order; });
    list.insert(later, container);
}

void ItOptionsObserver::Unregister(ItOptionContainer* container) {
    auto& list = observer();
    auto it = std::find(list.begin(), list.end(), container);
    if (it != list.end()) list.erase(it);
}

namespace {
bool OfType(const ItOptionContainer* c, int type) {
    switch (type) {
    case ItOptionsObserver::Config: return c->IsConfig();
    case ItOptionsObserver::Project: return c->IsProject();
    case ItOptionsObserver::Ini: return !c->IsConfig() && !c->IsProject();
    default: return true;
    }
}
} // namespace

void ItOptionsObserver::ReadOptions(int type) {
    if (type != Config && type != Project) return;
    auto& list = observer();
    unsigned count = 0;
    for (ItOptionContainer* c : list)
        if (OfType(c, type) && !c->IsRead()) ++count;
    if (count == 0) return;

    Catalog* catalog = type == Config ? OpenOptionFile(ConfigFileName(), 0x1) : nullptr;
    std::optional<SharedDefaultsScope> shared;
    if (type == Config) shared.emplace(ConfigFileName());
    optsupport::SendToMainWindow(kReadStart, (count & 0xFFFFu) << 16, 0);
    // The list may change while containers read (a project name loaded on
    // first use, for one), so positions are taken afresh each time.
    for (size_t i = 0; i < list.size(); ++i) {
        if (catalog && !Usable(catalog)) break;
        ItOptionContainer* c = list[i];
        optsupport::SendToMainWindow(kReadStep, static_cast<unsigned long>(i + 1), 0);
        if (OfType(c, type) && !c->IsRead()) {
            c->ReadOptions(catalog);
            optsupport::SendToMainWindow(kReadStep, static_cast<unsigned long>(i + 1), 0);
        }
    }
    optsupport::SendToMainWindow(kReadEnd, 0, 0);
    delete catalog;
}

void ItOptionsObserver::WriteOptions(int type) {
    Catalog* catalog = nullptr;
    bool opened = false, made = false;
    std::string name;
    if (type == Config || type == Project) {
        bool allowed =
            type == Config ? ItOptionContainer::cfgWriteSuccess : ItOptionContainer::prjWriteSuccess;
        const char* n = type == Config ? ConfigFileName() : ProjectFileName();
        name = n ? n : "";
        if (allowed && !name.empty() && SyFileObserver::CheckBeforeWrite(name.c_str())) {
            AllowItemWrites(type == Config);
            catalog = ItOptionContainer::OpenToWrite(name, &made);
            opened = true;
        }
    }
    if (catalog && Usable(catalog)) {
        auto& list = observer();
        PendingItems pending;
        for (ItOptionContainer* c : list)
            if (OfType(c, type)) pending.Add(*c);
        for (size_t i = 0; i < list.size() && Usable(catalog); ++i)
            if (OfType(list[i], type)) list[i]->WriteOptions(catalog);
        // A failure the items met is said already (writing is off); one of
        // the write-back is said here. Either way the file is whole.
        const bool reported =
            !(type == Config ? ItOptionContainer::cfgWriteSuccess : ItOptionContainer::prjWriteSuccess);
        if (!ItOptionContainer::EndWrite(catalog, name, made, type == Config, reported)) pending.Restore();
        SyFileObserver::FileChangedByMyself(name.c_str(), true);
        return;
    }
    if (opened) {
        const int code = ItOptionContainer::OpenFailureCode(catalog, name);
        if (type == Config)
            ItOptionContainer::ConfigWriteError(name.c_str(), code);
        else
            FileWriteError(name.c_str());
    }
    if (type == Ini) {
        auto& list = observer();
        for (size_t i = 0; i < list.size(); ++i)
            if (OfType(list[i], Ini)) list[i]->WriteOptions(nullptr);
    }
    delete catalog;
}

void ItOptionsObserver::ReadWaiting() {
    for (int type : {int(Project), int(Config)})
        if (IsWillRead(type)) ReadOptions(type);
}

bool ItOptionsObserver::IsWillRead(int type) {
    if (type != Config && type != Project) return false;
    for (ItOptionContainer* c : observer())
        if (OfType(c, type) && !c->IsRead()) return true;
    return false;
}

void ItOptionsObserver::SetWillRead(bool willRead, int type) {
    for (ItOptionContainer* c : observer()) {
        if (!OfType(c, type)) continue;
        if (willRead)
            c->flags &= ~ItOptionContainer::kRead;
        else
            c->flags |= ItOptionContainer::kRead;
    }
}
