/*
 * Stores option items as numbered entries in a catalog file, with sections as directories and keys
 * as files inside them. A load goes from LoadStrict through GetOptionString and GetConfig to the
 * item's own Read; a save goes through WriteConfig to its Write, either for a container's open
 * catalog or, with SaveAlone, for a file opened just for that item. Configuration and project
 * items share this path but have separate permission flags, file names and error reports. Both
 * directions rely on the catalog's current directory, which has to be restored after each entry.
 */
#include "system/opt_catalog_item.h"

#include <algorithm>
#include <memory>

#include "platform/registry/nocase.h"
#include "storage/catalog.h"
#include "storage/iobuf.h"
#include "storage/stream.h"
#include "system/file_observer.h"
#include "system/opt_container.h"
#include "system/opt_support.h"
#include "system/sys_utils.h"

// Shared by the items of one kind: after a failure clears a flag, the others of that kind skip the
// same operation. Project items have their own pair, so a bad project file does not block the
// configuration.
bool ItConfigItem::cfgOpenSuccess = true;
bool ItConfigItem::cfgWriteSuccess = true;
bool ItProjectItem::prjOpenSuccess = true;
bool ItProjectItem::prjWriteSuccess = true;

namespace {

// An item built outside a container finds no current container and marks nothing.
void MarkContainerConfig() {
    if (ItOptionContainer* c = ItOptionContainerCloser::currentContainer)
        c->flags |= ItOptionContainer::kConfig;
}

// Also takes back the configuration mark that an earlier item may have left. A configuration item
// constructed afterwards sets that mark again beside kProject.
void MarkContainerProject() {
    if (ItOptionContainer* c = ItOptionContainerCloser::currentContainer) {
        c->flags &= ~ItOptionContainer::kConfig;
        c->flags |= ItOptionContainer::kProject;
    }
}

// Usable for reading or writing entries: open and its buffer in good state.
bool CatalogUsable(Catalog* catalog) {
    return catalog && !catalog->isClosed() && catalog->buffer() && !catalog->buffer()->error();
}

void LeaveDirectory(Catalog* catalog) {
    if (DirEntry* parent = catalog->currentDir()->parent()) catalog->setCurrentDir(parent);
}

} // namespace

// --- construction -----------------------------------------------------------

ItConfigItem::ItConfigItem(TResId section, TResId key, TResId def, bool loadAtStart, plat::HINSTANCE instance)
    : ItOptionItem(section, key, def, loadAtStart, instance), readPermission(&cfgOpenSuccess),
      writePermission(&cfgWriteSuccess) {
    MarkContainerConfig();
}

// The permission pointers are set anew and not taken from the source, so a plain copy obeys the
// configuration flags even when it is made from a project item.
ItConfigItem::ItConfigItem(const ItConfigItem& other)
    : ItOptionItem(other), readPermission(&cfgOpenSuccess), writePermission(&cfgWriteSuccess) {
    MarkContainerConfig();
}

// The ProjectKind tag selects this form, which binds the project flags from the start and does not
// mark the container as configuration.
ItConfigItem::ItConfigItem(ProjectKind, TResId section, TResId key, TResId def, bool loadAtStart,
                           plat::HINSTANCE instance)
    : ItOptionItem(section, key, def, loadAtStart, instance), readPermission(&ItProjectItem::prjOpenSuccess),
      writePermission(&ItProjectItem::prjWriteSuccess) {
    MarkContainerProject();
}

ItConfigItem::ItConfigItem(ProjectKind, const ItConfigItem& other)
    : ItOptionItem(other), readPermission(&ItProjectItem::prjOpenSuccess),
      writePermission(&ItProjectItem::prjWriteSuccess) {
    MarkContainerProject();
}

ItProjectItem::ItProjectItem(TResId section, TResId key, TResId def, bool loadAtStart,
                             plat::HINSTANCE instance)
    : ItConfigItem(ProjectKind{}, section, key, def, loadAtStart, instance) {}

ItProjectItem::ItProjectItem(const ItProjectItem& other) : ItConfigItem(ProjectKind{}, other) {}

// --- entry numbers ----------------------------------------------------------

uint16_t ItConfigItem::EntryNumber(TResId id) {
    // A numeric id is used as its low 16 bits; a name is hashed into 24000 to 65534. For "AB", h
    // goes from 0 to 65, then to 130 xor 66 = 192, and the number is 24192. The hash decides where
    // a value is stored, so changing it would make entries already saved under names unfindable.
    // The signed char cast gives characters above 127 the same number on platforms where char is
    // unsigned.
    if (id.IsNumber()) return static_cast<uint16_t>(id.Number());
    uint32_t h = 0;
    for (const char* p = id.Raw(); *p; ++p)
        h = (h << 1) ^ static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    return static_cast<uint16_t>(h % 41535u + 24000u);
}

// --- reading and writing through the current container's catalog -------------

void ItConfigItem::LoadStrict() {
    // The default mark is dropped first, so a value found in a catalog does not keep it from an
    // earlier load.
    flags_ &= ~kDefault;
    if (!GetOptionString(Section(), Key(), DefaultId())) GetDefaultValue();
    flags_ |= kLoaded;
}

// The default id is ignored: false tells LoadStrict that neither catalog had a readable value, and
// it applies the default itself.
bool ItConfigItem::GetOptionString(TResId section, TResId key, TResId) {
    ItOptionContainer* c = ItOptionContainerCloser::currentContainer;
    if (!c || (!c->catalog && !ItOptionContainer::sharedDefaults)) return false;
    // The user's own value, else the one every user shares.
    if (c->catalog && GetConfig(c->catalog, section, key)) return true;
    // The comparison avoids a second search when the container is itself working on the shared
    // catalog.
    Catalog* shared = ItOptionContainer::sharedDefaults;
    return shared && shared != c->catalog && GetConfig(shared, section, key);
}

// The text argument is unused, since WriteConfig lets the item write its value in its own binary
// form.
void ItConfigItem::WriteOptionString(TResId section, TResId key, const char*) {
    ItOptionContainer* c = ItOptionContainerCloser::currentContainer;
    if (c && c->catalog) WriteConfig(c->catalog, section, key);
}

// True only when Read accepted the entry. A missing section or key is just false, but an unusable
// catalog also turns reading off for the items of this kind.
bool ItConfigItem::GetConfig(Catalog* catalog, TResId section, TResId key) {
    if (!*readPermission || !catalog) return false;
    if (!CatalogUsable(catalog)) {
        *readPermission = false;
        return false;
    }
    uint16_t s = EntryNumber(section);
    if (s != 0) {
        Entry* dir = catalog->currentDir()->find(EntryName(int(s)), Entry::Dir);
        // A directory that belongs to another catalog counts as missing. The current directory has
        // not been moved yet, so returning here needs no restoring.
        if (!dir || !dir->asDir() || dir->catalog() != catalog) return false;
        catalog->setCurrentDir(dir->asDir());
    } else {
        catalog->setCurrentDir(catalog);
    }
    bool result = false;
    if (catalog->in()) {
        Entry* e = catalog->currentDir()->find(EntryName(int(EntryNumber(key))), Entry::File);
        reader* in = e && e->asFile() ? catalog->openRead(e->asFile()) : nullptr;
        if (in) {
            result = Read(*in);
            // Closing the entry clears the stream's error bits, so one bad
            // entry does not turn reading off for the whole catalog.
            catalog->closeEntry();
        }
    }
    // Reached whether or not the entry was read; otherwise the next item would look for its
    // section inside this one.
    LeaveDirectory(catalog);
    return result;
}

// Unlike reading, this creates a missing section directory and key entry. An existing entry is
// opened again under the same number, so a repeated save does not add a second one.
void ItConfigItem::WriteConfig(Catalog* catalog, TResId section, TResId key) {
    if (!*writePermission || !catalog) return;
    if (!CatalogUsable(catalog)) {
        const iobuf* buf = catalog->buffer();
        std::string name = buf ? buf->DOSFileName() : std::string();
        // A buffer that failed at opening is closed; one that failed on the
        // way met a value it cannot hold.
        ErrorWrite(name.c_str(), ItOptionContainer::FailureCode(buf, buf && buf->isClosed()
                                                                         ? ItOptionContainer::kFileDamaged
                                                                         : ItOptionContainer::kValueTooLong));
        return;
    }
    uint16_t s = EntryNumber(section);
    if (s != 0) {
        Entry* dir = catalog->currentDir()->find(EntryName(int(s)), Entry::Dir);
        DirEntry* d = dir ? dir->asDir() : catalog->md(EntryName(int(s)));
        // Null when the directory could not be made; the current directory is still the old one.
        if (!d) return;
        catalog->setCurrentDir(d);
    } else {
        catalog->setCurrentDir(catalog);
    }
    EntryName k(int(EntryNumber(key)));
    Entry* e = catalog->currentDir()->find(k, Entry::File);
    FileEntry* f = e ? e->asFile() : catalog->create(k);
    if (f && catalog->out()) {
        if (writer* out = catalog->openWrite(f)) {
            Write(*out);
            catalog->closeEntry();
        }
    }
    LeaveDirectory(catalog);
}

void ItConfigItem::ErrorWrite(const char* fileName, int code) {
    ItOptionContainer::WriteFailed(true, fileName, code);
}

void ItProjectItem::ErrorWrite(const char* fileName, int code) {
    ItOptionContainer::WriteFailed(false, fileName, code);
}

// --- saving an item on its own -------------------------------------------------

const char* ItConfigItem::OwnFileName() const {
    return FsOpt::opt ? static_cast<const char*>(FsOpt::opt->configFileName) : nullptr;
}

const char* ItProjectItem::OwnFileName() const {
    return FsOpt::opt ? static_cast<const char*>(FsOpt::opt->projectFileName) : nullptr;
}

// Writes a modified item to its own file in a fixed order: ask whether the file may be
// overwritten, open, write, finish, then tell the observer. With no file name, or when overwriting
// is refused, nothing is written and the modified mark is still dropped.
void ItConfigItem::SaveAlone(const char* fileName) {
    if ((flags_ & kModified) && fileName && *fileName && SyFileObserver::CheckBeforeWrite(fileName)) {
        std::string name = fileName; // the option text may change meanwhile
        bool made = false;
        Catalog* catalog = ItOptionContainer::OpenToWrite(name, &made);
        // Remembered before writing so that a flag that goes from true to false shows a failure
        // reported during this very call, which must not be reported twice.
        const bool allowed = *writePermission;
        if (allowed && !CatalogUsable(catalog))
            ErrorWrite(name.c_str(), ItOptionContainer::OpenFailureCode(catalog, name));
        else
            WriteConfig(catalog, Section(), Key());
        // A failure met on the way is said already (writing is off).
        const bool reported = allowed && !*writePermission;
        // Called after a failed opening or write as well, since it takes over the catalog and
        // learns from made whether OpenToWrite created the file.
        const int code = ItOptionContainer::FinishWrite(catalog, name, made);
        if (code && !reported) ErrorWrite(name.c_str(), code);
        // Lets the observer treat the change as the process's own and send its direct notice at
        // once.
        SyFileObserver::FileChangedByMyself(name.c_str(), true);
        flags_ |= kLoaded;
        // Not kept: the next save carries the value again.
        if (code || reported) return;
    }
    flags_ &= ~kModified;
}

void ItConfigItem::Save() { SaveAlone(OwnFileName()); }

void ItProjectItem::Save() { SaveAlone(OwnFileName()); }

// --- project items -------------------------------------------------------------

void ItProjectItem::GetDefaultValue() {
    // A linked item takes its default from the global item through MakeDefault, not from a default
    // string.
    if (flags_ & kLinkedDefault) {
        MakeDefault();
        flags_ |= kDefault;
        return;
    }
    ItOptionItem::GetDefaultValue();
}

// A linked item is marked modified again after the base has finished, so its inherited value is
// still due at the next save.
void ItProjectItem::SaveStop() {
    ItOptionItem::SaveStop();
    if (flags_ & kLinkedDefault) flags_ |= kModified;
}

void ItProjectItem::MarkLinked() {
    flags_ |= kLinkedDefault | kModified;
    flags_ &= ~kDefault;
}

// --- stream forms ----------------------------------------------------------------

bool CatalogStreamGood(reader& in) { return in.good(); }

void CatValue<int>::Read(reader& in, int& v) {
    short s = 0;
    in >> s;
    v = s;
}

// An int takes 16 bits in the file, so only -32768 to 32767 survive a round trip; 40000 would come
// back as -25536.
void CatValue<int>::Write(writer& out, int v) { out << static_cast<short>(v); }

void CatValue<float>::Read(reader& in, float& v) { in >> v; }

void CatValue<float>::Write(writer& out, float v) { out << v; }

void CatValue<double>::Read(reader& in, double& v) { in >> v; }

void CatValue<double>::Write(writer& out, double v) { out << v; }

uint32_t ReadCatalogU32(reader& in) { return in.readU32(); }

void WriteCatalogU32(writer& out, uint32_t v) { out.writeU32(v); }

void CatValue<unsigned long>::Read(reader& in, unsigned long& v) { v = ReadCatalogU32(in); }

// unsigned long has 64 bits on some platforms, but the entry keeps 32, so the file layout is the
// same on each and higher bits are dropped.
void CatValue<unsigned long>::Write(writer& out, unsigned long v) {
    WriteCatalogU32(out, static_cast<uint32_t>(v));
}

// The text is assigned only after the whole entry has been read without error, so on false the
// caller's string is unchanged.
bool ReadCatalogText(reader& in, std::string& text) {
    // The length is a signed 16-bit number; texts keep at most 255
    // characters (the rest is skipped).
    short len = 0;
    in >> len;
    if (!in.good()) return false;
    // Checked before any bytes are taken: a negative length would turn into a huge size_t, and one
    // beyond the remaining data means a damaged entry.
    if (len < 0 || static_cast<size_t>(len) > in.remaining()) {
        in.setState(iobuf::kBadFormat);
        return false;
    }
    size_t keep = std::min<size_t>(static_cast<size_t>(len), ItOptionItem::kConvertSize - 1);
    in.readBytes(ItOptionItem::convertBuffer, keep);
    ItOptionItem::convertBuffer[keep] = '\0';
    // Skips the tail in pieces so that the stream ends up behind the text. With 255 characters
    // kept, a length of 600 leaves 345, read as 256 and then 89.
    for (size_t rest = static_cast<size_t>(len) - keep; rest > 0;) {
        char skip[256];
        size_t n = std::min(rest, sizeof skip);
        if (in.readBytes(skip, n) != n) break;
        rest -= n;
    }
    if (!in.good()) return false;
    text = ItOptionItem::convertBuffer;
    return true;
}

namespace {
void WriteCatalogText(writer& out, const char* text) {
    // A text that was never set is written empty: the 0xFFFF of a null text
    // would read back as a negative length.
    out << (text ? text : "");
}

// Null equals only null, not an empty text. Case is ignored, so assigning "abc" over "ABC" keeps
// the old spelling and does not mark the item.
bool SameText(const char* a, const char* b) { return (!a && !b) || (a && b && plat::EqualNoCase(a, b)); }
} // namespace

// A failed read leaves the present text alone; LoadStrict then falls back to the shared value or
// the default.
bool ItStringCfg::Read(reader& in) {
    std::string text;
    if (!ReadCatalogText(in, text)) return false;
    SetText(text);
    return true;
}

void ItStringCfg::Write(writer& out) { WriteCatalogText(out, GetText()); }

// The mark is set only for a real difference, so assigning the same text again causes no save.
ItStringCfg& ItStringCfg::operator=(const char* text) {
    if (!SameText(GetText(), text)) {
        SetText(text);
        MarkAssigned();
    }
    return *this;
}

// Takes section, key and instance from the global item but no default string. When linked, it
// keeps the address of the global item, which therefore has to outlive this one.
ItStringPrj::ItStringPrj(const ItStringPrj& global, bool linkToIt)
    : ItProjectItem(global.Section(), global.Key(), TResId(0u), true, global.Instance()) {
    if (linkToIt) {
        linked = &global;
        MarkLinked();
    }
}

bool ItStringPrj::Read(reader& in) {
    std::string text;
    if (!ReadCatalogText(in, text)) return false;
    SetText(text);
    return true;
}

void ItStringPrj::Write(writer& out) { WriteCatalogText(out, GetText()); }

// Reads the global item's text at the time of the call, so later changes there show up the next
// time the default is applied.
void ItStringPrj::MakeDefault() {
    if (linked) SetText(linked->GetText());
}

// An assignment changes only this item; the linked global item is const here and keeps its text.
ItStringPrj& ItStringPrj::operator=(const char* text) {
    if (!SameText(GetText(), text)) {
        SetText(text);
        MarkAssigned();
    }
    return *this;
}
