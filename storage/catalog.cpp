/*
 * Keeps a tree of named files and directories inside one buffer: a file entry holds the list of
 * clusters with its contents, and the tree itself is stored as records in the buffer's system
 * stream. Opening a catalog reads that tree into linked entries; creating, deleting, renaming and
 * copying work on the entries in memory and mark the catalog changed, and closing writes the tree
 * back. Record readers and writers must stay in step, field by field. New entries go into the
 * current directory, which the copying code therefore switches and restores, and the buffer has
 * one stream open at a time.
 */
#include "storage/catalog.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "storage/containers/stream_forms.h"
#include "storage/file_buf.h"
#include "storage/membuf.h"
#include "storage/natchar.h"

namespace {

// Record tags of the system stream.
const uint16_t kCatalogTag = hash("Catalog");
// Closing a catalog writes this tag even when the tree was read under the older one; readTree and
// GetRootName accept both.
const uint16_t kCatalogVTag = hash("Catalog_v");

// A "Catalog_v" root above this version is followed by the count hint.
constexpr uint32_t kHintVersion = 0x05900056;

// Name kinds in the Entry part.
constexpr uint8_t kNumberName = 0;
constexpr uint8_t kTextName = 1;

// An entry's name as it is kept once the entry stands in a directory.
EntryName placedName(const EntryName& name) { return name.empty() ? EntryName(EntryName::kNoName) : name; }

} // namespace

// ---------------------------------------------------------------------------
// EntryName

bool EntryName::sameAs(const EntryName& other) const {
    // A number and a text are different names even when they print alike: number 12 does not match
    // the text "12".
    if (isText_ != other.isText_) return false;
    return isText_ ? AreStringsEq(text_, other.text_, false) : number_ == other.number_;
}

std::string EntryName::toString() const { return isText_ ? text_ : std::to_string(number_); }

// ---------------------------------------------------------------------------
// Entry

Entry* const Entry::AtHead = reinterpret_cast<Entry*>(static_cast<intptr_t>(-1));

Entry::Entry(const EntryName& name) : version(iobuf::defaultVersion()), name_(name) { shared = true; }

Entry::Entry(const EntryName& name, DirEntry* parent, uint8_t attr, Entry* after)
    : version(iobuf::defaultVersion()), Attr(attr), name_(placedName(name)) {
    shared = true;
    if (parent) parent->insert(this, after);
}

Entry::Entry(TapeInit) : version(iobuf::defaultVersion()), name_(EntryName::kNoName) {}

Entry::~Entry() {
    // Takes the entry out of its parent's list, so deleting an entry leaves no dangling item
    // there. Catalog::del relies on this to advance through a directory's children.
    if (parent_) parent_->list_.Detach(this);
}

Entry* Entry::root() {
    Entry* e = this;
    while (e->parent_) e = e->parent_;
    return e;
}

// Null when the topmost entry is not a catalog, as for an entry that has not been placed in one.
Catalog* Entry::catalog() { return dynamic_cast<Catalog*>(root()); }

// Compares the new name with the entries of the same directory, files and directories alike, and
// refuses it when an unprotected one has it. The entry itself is among those compared. An entry
// without a parent takes any name.
bool Entry::ren(const EntryName& newName) {
    EntryName placed = placedName(newName);
    if (parent_) {
        for (ListItem<Entry>* n = parent_->list_.Head(); n; n = n->next) {
            Entry* sibling = n->item;
            if (sibling->name_.sameAs(placed) && !(sibling->Attr & kProtectedAttrs)) return false;
        }
    }
    name_ = placed;
    if (Catalog* cat = catalog()) cat->setChanged();
    return true;
}

// Sets the stream's version for the lifetime of the object and restores the previous one on
// destruction, so nested records can each have their own. Version 0 selects the buffer's version,
// or the default when the stream has no buffer.
Entry::VersionSwitch::VersionSwitch(tape& t, uint32_t version) : tape_(t), previous_(t.version()) {
    tape_.setVersion(version ? version : (t.buffer() ? t.buffer()->version() : iobuf::defaultVersion()));
}

Entry::VersionSwitch::~VersionSwitch() { tape_.setVersion(previous_); }

void Entry::Read(reader& in, Entry* e) {
    // The parent is always written before its children: a back-reference.
    // The directory that reads the entry links it, so the pointer is only
    // checked here.
    TapeBase* parent = in.readReference();
    // A null parent is accepted. A wrong one only sets the error state and reading goes on, so
    // callers check the stream before they use the entry.
    if (parent && !dynamic_cast<DirEntry*>(parent)) in.setState(iobuf::kBadFormat);
    e->Attr = in.readU8();
    uint8_t kind = in.readU8();
    if (kind == kNumberName) {
        e->name_ = EntryName(in.readU16());
    } else if (kind == kTextName) {
        // The text is read as a pointer because the record may hold a null, which becomes the "no
        // name" number; the string read belongs to this code and is deleted once copied.
        std::string* text = nullptr;
        in >> text;
        e->name_ = text ? EntryName(*text) : EntryName(EntryName::kNoName);
        delete text;
    } else {
        in.setState(iobuf::kBadFormat);
    }
}

void Entry::Write(writer& out, const Entry* e) {
    // A parent that is not in the object table (an entry written on its own)
    // is written as null rather than as a copy of the whole parent.
    const DirEntry* parent = e->parent_;
    out.writeObjectPointer(parent && out.objects().IndexOf(parent) >= 0 ? parent : nullptr);
    out.writeU8(e->Attr);
    if (e->name_.isText()) {
        out.writeU8(kTextName);
        out << e->name_.text();
    } else {
        out.writeU8(kNumberName);
        out.writeU16(e->name_.number());
    }
}

// ---------------------------------------------------------------------------
// FileEntry

FileEntry::FileEntry(const EntryName& name, DirEntry* parent, uint8_t attr, Entry* after)
    : Entry(name, parent, attr, after) {
    shared = false;
}

FileEntry::FileEntry(TapeInit t) : Entry(t) {}

// Reads the entry part, the cluster list and the used length, in the order WriteBody puts them,
// then checks the list against the buffer's cluster table.
void FileEntry::ReadBody(reader& in, FileEntry* e) {
    Entry::Read(in, e);
    FileSpace& space = e->space_;
    in >> static_cast<SArray<int>&>(space);
    space.setUsedLength(in.readU16());
    // After a failed read the cluster list may be incomplete, so it is neither checked nor handed
    // to the buffer.
    if (!in.good()) return;
    iobuf* buf = in.buffer();
    if (space.Count() != 0) {
        // A used length longer than the last cluster would read beyond it.
        int last = space[space.Count() - 1];
        // The last cluster's number is checked against the table before it is used as an index;
        // one out of range is left for addStream to reject. With a last cluster of 512 bytes, a
        // used length of 512 passes and 600 is a bad format.
        if (last >= 0 && uint32_t(last) < buf->clusterCount() &&
            space.usedLength() > buf->cluster(uint32_t(last)).length) {
            in.setState(iobuf::kBadFormat);
            return;
        }
    }
    // Checks that every cluster lies in the table and belongs to no other
    // stream (bad format otherwise).
    buf->addStream(&space);
}

void FileEntry::WriteBody(writer& out, const FileEntry* e) {
    Entry::Write(out, e);
    out << static_cast<const SArray<int>&>(e->space_);
    out.writeU16(e->space_.usedLength());
}

void FileEntry::Read(reader& in, FileEntry* e) {
    // This record form stores no version of its own, so the buffer's version decides how the body
    // is read; Write uses the same one.
    e->version = in.buffer()->version();
    VersionSwitch sw(in, e->version);
    ReadBody(in, e);
}

void FileEntry::Write(writer& out, const FileEntry* e) {
    VersionSwitch sw(out, out.buffer()->version());
    WriteBody(out, e);
}

FileEntry_v::FileEntry_v(const EntryName& name, DirEntry* parent, uint8_t attr, uint32_t version,
                         Entry* after)
    : FileEntry(name, parent, attr, after) {
    this->version = version;
}

void FileEntry_v::Read(reader& in, FileEntry_v* e) {
    // The version comes first in the record and is read before the switch, because the layout of
    // the body depends on it.
    e->version = in.readU32();
    VersionSwitch sw(in, e->version);
    ReadBody(in, e);
}

void FileEntry_v::Write(writer& out, const FileEntry_v* e) {
    out.writeU32(e->version);
    VersionSwitch sw(out, e->version);
    WriteBody(out, e);
}

// ---------------------------------------------------------------------------
// DirEntry

DirEntry::DirEntry(const EntryName& name, DirEntry* parent, uint8_t attr, Entry* after)
    : Entry(name, parent, attr, after) {}

DirEntry::DirEntry(const EntryName& name) : Entry(name) {}

DirEntry::DirEntry(TapeInit t) : Entry(t) {}

DirEntry::~DirEntry() {
    // The children's parent links are cleared first: otherwise each child deleted by the flush
    // would try to detach itself from the list being flushed.
    for (ListItem<Entry>* n = list_.Head(); n; n = n->next) n->item->parent_ = nullptr;
    list_.Flush(DelDefault);
}

// Moves the entry into this directory, right from its old parent if it has one, and returns it.
// Returns null, with nothing changed, for a null entry or when the move would make the tree a
// cycle. It does not compare names; callers that need unique names check beforehand.
Entry* DirEntry::insert(Entry* e, Entry* after) {
    if (!e) return nullptr;
    // A directory cannot hold itself or one of its ancestors.
    if (DirEntry* dir = e->asDir(); dir && dir->mine(this)) return nullptr;
    // An entry stands in one list at a time, so it leaves the old one before it enters the new
    // one.
    if (e->parent_) e->parent_->list_.Detach(e);
    if (after == AtHead)
        list_.InsertHead(e);
    else
        list_.Insert(e, after);
    e->parent_ = this;
    return e;
}

// Climbs the parent links from the entry. A directory counts as its own, which is what lets insert
// refuse a directory placed into itself.
bool DirEntry::mine(const Entry* e) const {
    for (; e; e = e->parent_)
        if (e == this) return true;
    return false;
}

// Looks at direct children only and returns the first match in list order. The kind is a set of
// bits, so a file and a directory of one name can be told apart or searched together.
Entry* DirEntry::find(const EntryName& name, uint8_t kind) const {
    for (ListItem<Entry>* n = list_.Head(); n; n = n->next) {
        Entry* e = n->item;
        bool kindOk = ((kind & File) && e->asFile()) || ((kind & Dir) && e->asDir());
        if (kindOk && e->name().sameAs(name)) return e;
    }
    return nullptr;
}

void DirEntry::ReadBody(reader& in, DirEntry* e) {
    Entry::Read(in, e);
    uint8_t owns = in.readU8();
    uint32_t count = in.readU32();
    (void)owns; // every directory read owns its children: see below
    // Children come as new objects only: a back-reference would give one
    // entry two owners (or make the tree a cycle). A count beyond the stream
    // ends with the stream's error, one byte at least being read each time.
    for (uint32_t i = 0; i < count && in.good(); ++i) {
        Entry* child = in.readPointer<Entry>(true);
        if (!in.good()) {
            // The child is not linked to any directory yet, so nothing else would delete it.
            delete child;
            break;
        }
        // A null child is passed over. A child the directory refuses is deleted here, since it has
        // no owner, and the error state ends the loop.
        if (child && !e->insert(child, nullptr)) {
            delete child;
            in.setState(iobuf::kBadFormat);
        }
    }
    // A record whose list did not own its children would leave them to
    // nobody; the tree read from a file always owns what it read.
    e->list_.SetOwns(true);
}

void DirEntry::WriteBody(writer& out, const DirEntry* e) {
    Entry::Write(out, e);
    out.writeU8(e->list_.Owns() ? 1 : 0);
    // The count precedes the children and tells ReadBody how many object pointers to expect.
    out.writeU32(static_cast<uint32_t>(e->list_.Count()));
    for (ListItem<Entry>* n = e->list_.Head(); n && out.good(); n = n->next) out.writeObjectPointer(n->item);
}

void DirEntry::Read(reader& in, DirEntry* e) {
    e->version = in.buffer()->version();
    {
        VersionSwitch sw(in, e->version);
        ReadBody(in, e);
    }
    // The version is raised only after the body has been read with the buffer's own version.
    // DirEntry_v::Write stores this field and writes the body by it, so an old directory is
    // written back at this version or a later one.
    if (e->version < kStreamWideVersion) e->version = kStreamWideVersion;
}

void DirEntry_v::Read(reader& in, DirEntry_v* e) {
    e->version = in.readU32();
    VersionSwitch sw(in, e->version);
    ReadBody(in, e);
}

void DirEntry_v::Write(writer& out, const DirEntry_v* e) {
    out.writeU32(e->version);
    VersionSwitch sw(out, e->version);
    WriteBody(out, e);
}

// Registrations. Old "DirEntry" records are read into DirEntry_v objects and
// never written under their own tag (the program makes only the _v forms).
namespace {
TapeBase* createDirEntry() { return new DirEntry_v(TapeInit{}); }
// The pointer must be a DirEntry one: the read and write functions below get it as void* and cast
// it straight back to that type.
void* castDirEntry(TapeBase* obj) { return dynamic_cast<DirEntry*>(obj); }
void readDirEntry(reader& in, void* obj) { DirEntry::Read(in, static_cast<DirEntry*>(obj)); }
void writeDirEntry(writer& out, const void* obj) {
    if (auto* dir = dynamic_cast<const DirEntry_v*>(static_cast<const DirEntry*>(obj)))
        DirEntry_v::Write(out, dir);
    else
        out.setState(iobuf::kBadFormat);
}

const TapeClassOf<FileEntry> fileEntryClass("FileEntry");
const TapeClassOf<FileEntry_v> fileEntryVClass("FileEntry_v");
const TapeClass dirEntryClass("DirEntry", nullptr, &createDirEntry, &castDirEntry, &readDirEntry,
                              &writeDirEntry);
const TapeClassOf<DirEntry_v> dirEntryVClass("DirEntry_v");
} // namespace

// ---------------------------------------------------------------------------
// Catalog

namespace {
// The two lowest mode bits choose the stream: 1 reads, 2 writes, 0 and 3 do both. The caller owns
// the result; the catalog deletes it in its destructor.
tape* streamFor(const char* fileName, unsigned mode, const char* text) {
    switch (mode & 0x3) {
    case 1: return new reader(fileName, mode, text);
    case 2: return new writer(fileName, mode, text);
    default: return new rw(fileName, mode, text);
    }
}

tape* streamFor(membuf& image, unsigned mode) {
    switch (mode & 0x3) {
    case 1: return new reader(image, mode);
    case 2: return new writer(image, mode);
    default: return new rw(image, mode);
    }
}
} // namespace

// Takes ownership of the stream. The base is built with the given root name, which reading the
// stored tree replaces.
Catalog::Catalog(tape* stream, const EntryName& root) : DirEntry_v(root), stream_(stream) { init(); }

Catalog::Catalog(const char* fileName, unsigned mode, const EntryName& root, const char* text)
    : Catalog(streamFor(fileName, mode, text), root) {}

Catalog::Catalog(membuf& image, unsigned mode, const EntryName& root)
    : Catalog(streamFor(image, mode), root) {}

Catalog::~Catalog() {
    // Closing comes first because it writes the tree through the stream, and it needs the
    // children, which the base class destructor has not yet touched.
    closeCatalog();
    delete stream_;
    stream_ = nullptr;
}

// Any error state in the buffer makes the catalog unusable, so after one failure the operations
// that check this refuse to go on.
bool Catalog::usable() const {
    iobuf* buf = buffer();
    return !isClosed() && buf && buf->good();
}

bool Catalog::writable() const { return usable() && (buffer()->mode() & iobuf::kModeWrite); }

void Catalog::init() {
    iobuf* buf = buffer();
    if (!buf) return;
    // A root name given for a writable buffer is a change in itself, so the tree is written at
    // closing even if nothing is added.
    if ((buf->mode() & iobuf::kModeWrite) && (name().isText() || name().number() != EntryName::kNoName))
        setChanged();
    // The stored tree is read only from a good buffer that is not marked changed, and only when
    // there is a reader.
    if (!buf->good() || buf->changed() || !in()) return;
    try {
        readTree();
    } catch (...) {
        // The catalog stands with what was read.
        buf->setState(iobuf::kTreeRead);
    }
}

void Catalog::readTree() {
    reader& rd = *in();
    iobuf* buf = buffer();
    unsigned char head[3];
    // The header is one record byte, which is not checked here, and a 16-bit tag with the low byte
    // first: bytes 0x34 0x12 make 0x1234.
    if (rd.readBytes(head, 3) < 3) {
        buf->setState(iobuf::kBadFormat);
        return;
    }
    uint16_t tag = static_cast<uint16_t>(head[1] | head[2] << 8);
    tape::Reg& table = rd.objects();
    // The catalog enters the object table before its children are read, because their records
    // refer back to it as their parent. closeCatalog adds it at the same point when writing, so
    // the references agree.
    table.Add(this);
    uint32_t hint = 0;
    if (tag == kCatalogTag) {
        DirEntry::Read(rd, this);
    } else if (tag == kCatalogVTag) {
        DirEntry_v::Read(rd, this);
        if (version > kHintVersion) hint = rd.readU32();
    } else {
        buf->setState(iobuf::kBadFormat);
        return;
    }
    table.Flush();
    // Every object of the buffer takes four bytes at least: a hint beyond
    // that is not believed.
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < buf->clusterCount(); ++i) bytes += buf->cluster(i).length;
    // The hint only sizes the table in advance. With a hint of 1000 and clusters of 2000 bytes in
    // all, 2000 / 4 = 500 places are reserved.
    table.Reserve(static_cast<std::size_t>(std::min<uint64_t>(hint, bytes / 4)));
    if (children().Count() == 0) buf->setChanged(true);
}

// Writes the tree if something changed and closes the buffer. A second call does no work and only
// reports the buffer's state, so calling it before the destructor is fine.
bool Catalog::closeCatalog() {
    iobuf* buf = buffer();
    if (isClosed()) return buf && buf->good();
    // Set before the writing starts: from here usable() is false and the entry operations refuse,
    // while the code below works on the buffer directly.
    state_ |= kClosedState;
    if (!buf) return false;
    tape::Reg& table = stream_->objects();
    // Taken before the flush, which empties the table. The larger of the present count and the
    // highest recorded one becomes the hint for the next reading.
    uint32_t hint = std::max<uint32_t>(static_cast<uint32_t>(table.Count()), table.maxCount);
    table.Flush();
    uint8_t mode = buf->mode();
    // The tree is written only to a good, writable buffer that is not scratch, and only when the
    // catalog or the buffer's image changed.
    if (buf->good() && !(mode & iobuf::kModeScratch) && (mode & iobuf::kModeWrite) &&
        (isChanged() || buf->imageChanged())) {
        buf->close();
        if (mode & iobuf::kModeSmooth) {
            // The tree is written below from the entries in memory, not from the stream deleted
            // here.
            buf->del(&buf->systemStream());
            buf->smooth();
        }
        buf->open(&buf->systemStream(), iobuf::kModeWrite | iobuf::kModeEmpty, buf->version());
        if (writer* wr = out()) {
            // Without the catalog in the table, Entry::Write would store a null parent for its
            // direct children.
            table.Add(this);
            wr->writeU8(kSharedObjectRecord);
            wr->writeU16(kCatalogVTag);
            DirEntry_v::Write(*wr, this);
            wr->writeU32(hint);
            table.Flush();
        } else {
            buf->setState(iobuf::kTreeWrite);
        }
    }
    // Done whether or not a tree was written, and before the result is taken, so an error met
    // while closing is reported too.
    buf->closeBuff();
    return buf->good();
}

namespace {

// The level of dir below its root (the root is level 0).
unsigned LevelOf(const DirEntry* dir) {
    unsigned level = 0;
    for (const Entry* e = dir; e && e->parent(); e = e->parent()) ++level;
    return level;
}

// The levels an entry takes with all it holds: 1 for a file or an empty
// directory.
unsigned HeightOf(const Entry* e) {
    // A directory holding a directory that holds one file gives 3.
    unsigned below = 0;
    if (const auto* dir = dynamic_cast<const DirEntry*>(e))
        for (const ListItem<Entry>* n = dir->children().Head(); n; n = n->next)
            below = std::max(below, HeightOf(n->item));
    return below + 1;
}

// Whether what is copied or moved stays within the deepest level: the entry
// itself when placed into destDir, else (a directory copied) what it holds.
bool FitsBelow(const DirEntry* destDir, const Entry* e, bool itself) {
    // Copying a directory transfers only its contents, so its own level is not counted. For a
    // directory holding only files and a destination at level 2, copying the contents reaches
    // level 2 + 1 = 3, while moving the directory itself reaches 2 + 2 = 4.
    unsigned height = HeightOf(e);
    if (!itself && dynamic_cast<const DirEntry*>(e)) --height;
    return LevelOf(destDir) + height <= Catalog::kMaxLevel;
}

} // namespace

// Makes the directory in the current one. Returns null when the catalog is not writable, the
// current directory is at the deepest level or it already has a directory of that name; a file of
// that name does not count. An empty name is looked up as the "no name" number, the form in which
// it is stored.
DirEntry* Catalog::md(const EntryName& dirName, uint8_t attr, Entry* after, DirFactory factory) {
    if (!writable() || LevelOf(current_) >= kMaxLevel || current_->find(placedName(dirName), Dir))
        return nullptr;
    DirEntry* dir =
        factory ? factory(dirName, current_, attr, after) : new DirEntry_v(dirName, current_, attr, after);
    if (dir) setChanged();
    return dir;
}

FileEntry* Catalog::create(const EntryName& fileName, uint8_t attr, uint32_t fileVersion, Entry* after,
                           FileFactory factory) {
    if (!writable() || LevelOf(current_) >= kMaxLevel || current_->find(placedName(fileName), File))
        return nullptr;
    FileEntry* file = factory ? factory(fileName, current_, attr, fileVersion, after)
                              : new FileEntry_v(fileName, current_, attr, fileVersion, after);
    // Checked before the space is used below, since a factory may return null.
    if (!file) return nullptr;
    setChanged();
    // Makes the new file's stream known to the buffer, as FileEntry::ReadBody does for files read
    // from the tree.
    buffer()->addStream(&file->space());
    return file;
}

// Deletes an entry with all it holds, freeing the streams of its files. The root, entries of
// another catalog and entries not placed in any are refused. If a child cannot be deleted, the
// directory stays with what is left in it.
bool Catalog::del(Entry* e) {
    if (!e || e == this || e->root() != this || !writable()) return false;
    iobuf* buf = buffer();
    if (FileEntry* file = e->asFile()) {
        buf->del(&file->space());
    } else if (DirEntry* dir = e->asDir()) {
        // The current directory may lie inside the one being deleted; it moves up to the parent so
        // that it does not point to a deleted entry.
        if (dir->mine(current_)) current_ = dir->parent() ? dir->parent() : this;
        // Children first, so that every stream is freed.
        while (Entry* child = dir->children().Head() ? dir->children().Head()->item : nullptr)
            if (!del(child)) return false;
    } else {
        return false;
    }
    delete e;
    setChanged();
    return true;
}

// Finds the two catalogs and returns the code of the first rule broken. The order matters: a null
// entry is caught by the source test before it is used, and a null destination ends as "not open".
// CopyDone must be zero, since callers treat any other value as failure.
int Catalog::PreCheck(Catalog*& source, Entry* e, Catalog*& dest, DirEntry* destDir) {
    source = e ? e->catalog() : nullptr;
    if (!source || !source->usable()) return CopySourceNotOpen;
    if (e == destDir) return CopyIntoItself;
    if (destDir && destDir == e->parent()) return CopyAlreadyThere;
    if (DirEntry* dir = e->asDir(); dir && destDir && dir->mine(destDir)) return CopyIntoOwnChild;
    dest = destDir ? destDir->catalog() : nullptr;
    if (!dest || !dest->usable()) return CopyDestNotOpen;
    if (!dest->writable()) return CopyDestReadOnly;
    return CopyDone;
}

int Catalog::CopyTo(Entry* e, DirEntry* destDir) {
    Catalog* source = nullptr;
    Catalog* dest = nullptr;
    if (int rc = PreCheck(source, e, dest, destDir)) return rc;
    if (!FitsBelow(destDir, e, false)) return CopyTooDeep;
    return WorkCopyTo(source, e, dest, destDir, false);
}

// Within one catalog the entry is only relinked and no contents are copied. Between catalogs the
// contents are copied and the source is deleted afterwards.
int Catalog::MoveTo(Entry* e, DirEntry* destDir) {
    Catalog* source = nullptr;
    Catalog* dest = nullptr;
    if (int rc = PreCheck(source, e, dest, destDir)) return rc;
    if (!source->writable()) return CopySourceReadOnly;
    if (!e->parent()) return CopyRootCannotMove;
    // Within one catalog the directory itself goes into the destination and takes a level there;
    // between catalogs only its contents do.
    if (!FitsBelow(destDir, e, source == dest)) return CopyTooDeep;
    if (source != dest) return WorkCopyTo(source, e, dest, destDir, true);
    destDir->insert(e, nullptr);
    source->setChanged();
    return CopyDone;
}

int Catalog::WorkCopyTo(Catalog* source, Entry* e, Catalog* dest, DirEntry* destDir, bool move) {
    if (FileEntry* file = e->asFile()) return WorkCopyFileTo(source, file, dest, destDir, move);
    DirEntry* dir = e->asDir();
    if (!dir) return CopyUnknownKind;
    if (dir->root() != source) return CopyForeignDir;
    // The directory's contents go into the destination directory, which is
    // the destination's current directory meanwhile.
    DirEntry* savedSource = source->current_;
    DirEntry* savedDest = dest->current_;
    source->current_ = dir;
    dest->current_ = destDir;
    int rc = CopyDone;
    for (AnyIterator it(*dir); rc == CopyDone && it.current();) {
        // The iterator steps on before the child is handled, so it already stands on the next
        // entry during the copy.
        Entry* child = it++;
        if (FileEntry* file = child->asFile()) {
            // Children are copied without the move flag: the source directory is deleted in one go
            // at the end, so a failure halfway leaves it whole.
            rc = WorkCopyFileTo(source, file, dest, destDir, false);
            continue;
        }
        const EntryName& childName = child->name();
        DirEntry* target = nullptr;
        if (!childName.isText() && childName.number() == EntryName::kNoName)
            target = dest;
        else if (Entry* found = destDir->find(childName, Dir))
            target = found->asDir();
        if (target) {
            // An existing directory is merged with the copied one: it keeps its own attributes and
            // gains those of the source.
            target->Attr |= child->Attr;
        } else {
            target = dest->md(childName, child->Attr);
            if (!target) {
                rc = CopyMakeDirFailed;
                break;
            }
            if (target->root() != dest) {
                rc = CopyDirNotInDest;
                break;
            }
        }
        rc = WorkCopyTo(source, child, dest, target, false);
        dest->current_ = destDir;
    }
    // The failing paths above leave the loop with break rather than return, so the current
    // directories are restored in every case.
    source->current_ = savedSource;
    dest->current_ = savedDest;
    if (move && rc == CopyDone) source->del(e);
    return rc;
}

int Catalog::WorkCopyFileTo(Catalog* source, FileEntry* e, Catalog* dest, DirEntry* destDir, bool move) {
    FileEntry* target = nullptr;
    // An unprotected file of the same name is reused and written over. A protected one leaves the
    // target null, and create() below then fails on the name.
    if (Entry* found = destDir->find(e->name(), File); found && !(found->Attr & kProtectedAttrs))
        target = found->asFile();
    if (!target) {
        // create() works in the current directory, so the destination is made current just for
        // that call.
        DirEntry* saved = dest->current_;
        dest->current_ = destDir;
        target = dest->create(e->name(), e->Attr, e->version);
        dest->current_ = saved;
        // An existing protected file of that name stands in the way.
        if (!target) return CopyCreateFileFailed;
    }
    // Must come before anything is opened: opening an entry for writing empties it, which would
    // lose the contents of a file copied onto itself.
    if (target == e) return CopyDone;
    if (!source->openRead(e)) return CopyOpenSourceFailed;
    iobuf* in = source->buffer();
    // Source and destination may share one buffer, which has one stream open
    // at a time: the contents are taken whole before the destination opens.
    uint32_t size = in->size();
    std::vector<char> data;
    int rc = CopyDone;
    if (size != 0) {
        data.resize(size);
        if (in->getln(data.data(), size) != size || !in->good()) rc = CopyReadFailed;
    }
    source->closeEntry();
    if (rc == CopyDone && size != 0) {
        if (!dest->openWrite(target)) {
            rc = CopyOpenDestFailed;
        } else {
            iobuf* outBuf = dest->buffer();
            if (outBuf->putln(data.data(), size) != size || !outBuf->good()) rc = CopyWriteFailed;
            dest->closeEntry();
            // Checked again because closing the entry can itself put the buffer into an error
            // state.
            if (!outBuf->good()) rc = CopyWriteFailed;
        }
    }
    // The source file is deleted only after a complete copy; any failure leaves it in place.
    if (move && rc == CopyDone) source->del(e);
    return rc;
}

// Returns the catalog's own reader, set to the entry's stream and version, or null. The caller
// does not delete it but ends the reading with closeEntry().
reader* Catalog::openRead(FileEntry* e) {
    reader* rd = in();
    if (!rd || !e || !usable() || e->root() != this) return nullptr;
    if (!buffer()->open(&e->space(), iobuf::kModeRead, e->version)) return nullptr;
    return rd;
}

// The stream is opened empty, so what is written replaces the old contents.
writer* Catalog::openWrite(FileEntry* e) {
    writer* wr = out();
    if (!wr || !e || !writable() || e->root() != this) return nullptr;
    if (!buffer()->open(&e->space(), iobuf::kModeWrite | iobuf::kModeEmpty, e->version)) return nullptr;
    return wr;
}

void Catalog::closeEntry() {
    if (iobuf* buf = buffer()) buf->close();
}

// Reads just the start of the root record, without building the tree, and returns the stream's
// error state. The root name stays number 0 unless a name was read without error. The order of the
// fields follows Entry::Write.
uint32_t Catalog::GetRootName(const char* fileName, EntryName& rootName) {
    rootName = EntryName(0);
    reader rd(fileName, iobuf::kModeRead);
    if (!rd.good()) return rd.error();
    uint8_t head[3];
    rd.readBytes(head, 3);
    uint16_t tag = static_cast<uint16_t>(head[1] | head[2] << 8);
    if (tag == kCatalogVTag)
        rd.setVersion(rd.readU32());
    else if (tag != kCatalogTag)
        return rd.error();
    // The parent reference: a zero byte stands alone, any other is followed by two bytes that are
    // skipped.
    if (rd.readU8() != 0) {
        uint8_t skip[2];
        rd.readBytes(skip, 2);
    }
    rd.readU8(); // attribute
    uint8_t kind = rd.readU8();
    if (kind == kNumberName) {
        uint16_t number = rd.readU16();
        if (rd.good()) rootName = EntryName(number);
    } else if (kind == kTextName) {
        std::string text;
        rd >> text;
        if (rd.good()) rootName = EntryName(text);
    }
    return rd.error();
}

// ---------------------------------------------------------------------------
// EntryIterator

EntryIterator::EntryIterator(const DirEntry& dir, uint8_t kind, const EntryName& name, uint8_t attrByte,
                             long key)
    : LIterator<Entry>(dir.children()), name_(name), kind_(kind), mask_(attrByte & 0x7F),
      exclude_((attrByte & 0x80) != 0), key_(key) {
    // Moves to the first match at once, so Current() is either a matching entry or null from the
    // start.
    restart();
}

void EntryIterator::restart() {
    Restart();
    skipToMatch();
}

bool EntryIterator::founded() const {
    Entry* e = Current();
    if (!e) return false;
    if (!(((kind_ & Entry::File) && e->asFile()) || ((kind_ & Entry::Dir) && e->asDir()))) return false;
    // The low seven bits of the attribute byte are the mask and the top bit reverses the test.
    // 0x01 takes entries with bit 0x01 set, 0x81 those without it, and 0 takes all.
    if (exclude_ ? (e->Attr & mask_) != 0 : (e->Attr & mask_) != mask_) return false;
    if (!name_.empty()) {
        const EntryName& n = e->name();
        if (name_.isText() != n.isText()) return false;
        if (name_.isText() ? !name_.text().empty() && !n.sameAs(name_) : n.number() != name_.number())
            return false;
    }
    // A key of -2 switches the key test off; with any other the entry's own match() decides.
    return key_ == -2 || e->match(key_);
}

void EntryIterator::skipToMatch() {
    while (Current() && !founded()) Next();
}

// Returns the entry it stood on and moves to the next match first, so the caller may work on the
// returned entry while the iterator is already past it.
Entry* EntryIterator::operator++(int) {
    Entry* e = Current();
    if (e) {
        Next();
        skipToMatch();
    }
    return e;
}

Entry* EntryIterator::operator++() {
    if (Current()) {
        Next();
        skipToMatch();
    }
    return Current();
}

FileEntry* EntryIterator::currentFile() const { return Current() ? Current()->asFile() : nullptr; }
DirEntry* EntryIterator::currentDir() const { return Current() ? Current()->asDir() : nullptr; }
FileEntry* FileIterator::currentFile() const {
    // The cast is unchecked and relies on the iterator stopping at files only.
    return Current() ? static_cast<FileEntry*>(Current()) : nullptr;
}
DirEntry* DirIterator::currentDir() const { return Current() ? static_cast<DirEntry*>(Current()) : nullptr; }

// Opens the file again as a separate read-only catalog and compares the root name found there. The
// 0 is only a placeholder name, which reading the tree replaces; in a read-only mode it does not
// mark the catalog changed.
bool CatalogReadsBack(const char* fileName, const EntryName& root) {
    Catalog check(fileName, iobuf::kModeRead, 0);
    const iobuf* buf = check.buffer();
    return !check.isClosed() && buf && buf->good() && check.name().sameAs(root);
}
