#pragma once
// The catalog tree: a compound buffer seen as a tree of directories (DirEntry)
// and files (FileEntry), each file entry being one byte stream of the buffer.
// Documents, option catalogs and libraries are catalogs whose root is named by
// a number or a text; their entries are named by numbers or texts.
//
// The whole tree lives in the buffer's system stream as one record, read when
// the catalog opens and written when it closes:
//   1 byte   0x80 (ignored when read)
//   2 bytes  tag: hash("Catalog_v"), or hash("Catalog") in older files
//   ...      the root's DirEntry_v record ("Catalog": a DirEntry record)
//   4 bytes  "Catalog_v" with a root version above 0x05900056 only: the count
//            hint, the largest size the object table of the catalog's stream
//            reached (the next reader reserves that many slots)
// The root takes index 0 of the object table, so the parent pointers of its
// children are back-references to index 0.
//
// Entry part of every record: parent (object pointer), attribute (u8), name
// kind (u8: 0 number, 1 text), name (u16 or text).
//   "FileEntry"   version switch to the buffer version; Entry part; FileSpace
//   "FileEntry_v" version (u32); version switch; Entry part; FileSpace
//   "DirEntry"    version switch to the buffer version; Entry part; children
//   "DirEntry_v"  version (u32); version switch; Entry part; children
// FileSpace: count (unsigned int), cluster numbers (int), used length (u16).
// Children: owns (u8), count (u32), count object pointers.
// A version switch makes the stream version the entry's version (the buffer
// version when that is 0) while its fields and children are read or written.
#include <cstdint>
#include <string>

#include "storage/containers/list.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

class DirEntry;
class FileEntry;
class Catalog;

// The name of an entry: a number up to 0xFFFF or a text (in the system's code
// page). 0 and the null text both mean "no name": an entry created in a
// directory without a name is numbered 0xFFFF.
class EntryName {
public:
    // Implicit, so that every operation takes a number or a text alike.
    EntryName(int number) : number_(static_cast<uint16_t>(number)) {}
    EntryName(const char* text) {
        if (text) {
            isText_ = true;
            text_ = text;
        }
    }
    EntryName(const std::string& text) : isText_(true), text_(text) {}

    static constexpr uint16_t kNoName = 0xFFFF;

    bool isText() const { return isText_; }
    uint16_t number() const { return number_; }
    const std::string& text() const { return text_; }
    // 0, or the null text.
    bool empty() const { return !isText_ && number_ == 0; }
    // Equal names: numbers by value, texts ignoring the case of Latin and
    // Cyrillic letters; a number never equals a text.
    bool sameAs(const EntryName& other) const;
    // For messages and listings: the number in decimal, or the text.
    std::string toString() const;

private:
    bool isText_ = false;
    uint16_t number_ = 0;
    std::string text_;
};

class Entry : public TapeBase {
public:
    // The kinds an iterator visits.
    enum FileDir : uint8_t { File = 1, Dir = 2, Any = 3 };
    // Attribute bits the catalog itself gives meaning to: entries marked with
    // either are skipped by renaming and by file copying.
    static constexpr uint8_t kProtectedAttrs = 0x03;
    // Passed as `after`: insert at the head of the directory.
    static Entry* const AtHead;

    // A detached entry (no parent), attribute 0, the name stored unchanged.
    explicit Entry(const EntryName& name);
    // An entry created in `parent` (see DirEntry::insert).
    Entry(const EntryName& name, DirEntry* parent, uint8_t attr = 0, Entry* after = nullptr);
    explicit Entry(TapeInit);
    ~Entry() override;
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

    virtual FileEntry* asFile() { return nullptr; }
    virtual DirEntry* asDir() { return nullptr; }
    // True when the key is -2; owners of entries match their own keys.
    virtual bool match(long key) { return key == -2; }

    // The topmost ancestor (the entry itself without a parent).
    Entry* root();
    // The catalog at the root, or null.
    Catalog* catalog();
    // Refused (false) when the parent holds an entry of that name not marked
    // with the protected attributes (the entry itself included).
    bool ren(const EntryName& name);

    const EntryName& name() const { return name_; }
    DirEntry* parent() const { return parent_; }

    static void Read(reader& in, Entry* e);
    static void Write(writer& out, const Entry* e);

    // The version with which the entry's contents and record are read and
    // written; new entries take the default version.
    uint32_t version;
    uint8_t Attr = 0;

protected:
    // Lets the stream version follow the entry's version for one record.
    class VersionSwitch {
    public:
        VersionSwitch(tape& t, uint32_t version);
        ~VersionSwitch();
        VersionSwitch(const VersionSwitch&) = delete;
        VersionSwitch& operator=(const VersionSwitch&) = delete;

    private:
        tape& tape_;
        uint32_t previous_;
    };

private:
    friend class DirEntry;
    DirEntry* parent_ = nullptr;
    EntryName name_;
};

class FileEntry : public Entry {
public:
    FileEntry(const EntryName& name, DirEntry* parent, uint8_t attr = 0, Entry* after = nullptr);
    explicit FileEntry(TapeInit);

    FileEntry* asFile() override { return this; }
    // The entry's stream in the catalog's buffer.
    FileSpace& space() { return space_; }
    const FileSpace& space() const { return space_; }

    static void Read(reader& in, FileEntry* e);
    static void Write(writer& out, const FileEntry* e);

protected:
    static void ReadBody(reader& in, FileEntry* e);
    static void WriteBody(writer& out, const FileEntry* e);

private:
    FileSpace space_;
};

// The form the program creates: its record carries its version.
class FileEntry_v : public FileEntry {
public:
    FileEntry_v(const EntryName& name, DirEntry* parent, uint8_t attr = 0, uint32_t version = 0,
                Entry* after = nullptr);
    explicit FileEntry_v(TapeInit t) : FileEntry(t) {}

    static void Read(reader& in, FileEntry_v* e);
    static void Write(writer& out, const FileEntry_v* e);
};

class DirEntry : public Entry {
public:
    using EntryList = List<Entry>;

    ~DirEntry() override;

    DirEntry* asDir() override { return this; }

    // Links the entry into this directory: at the end when after is null, at
    // the head when it is AtHead, otherwise behind after (at the end when after
    // is not a child). Detaches it from its old parent first. Null gives null.
    Entry* insert(Entry* e, Entry* after = nullptr);
    // True when this directory is the entry itself or one of its ancestors.
    bool mine(const Entry* e) const;

    EntryList& children() { return list_; }
    const EntryList& children() const { return list_; }
    // The first child of that name and kind (Entry::File, Dir or Any), or null.
    Entry* find(const EntryName& name, uint8_t kind = Any) const;

    static void Read(reader& in, DirEntry* e);

protected:
    DirEntry(const EntryName& name, DirEntry* parent, uint8_t attr, Entry* after);
    explicit DirEntry(const EntryName& name);
    explicit DirEntry(TapeInit);

    static void ReadBody(reader& in, DirEntry* e);
    static void WriteBody(writer& out, const DirEntry* e);

private:
    friend class Entry;
    EntryList list_{true};
};

// The form the program creates (reading either directory record makes one).
class DirEntry_v : public DirEntry {
public:
    DirEntry_v(const EntryName& name, DirEntry* parent, uint8_t attr = 0, Entry* after = nullptr)
        : DirEntry(name, parent, attr, after) {}
    explicit DirEntry_v(TapeInit t) : DirEntry(t) {}

    static void Read(reader& in, DirEntry_v* e);
    static void Write(writer& out, const DirEntry_v* e);

protected:
    explicit DirEntry_v(const EntryName& name) : DirEntry(name) {}
};

// Makers of entries of other classes for md and create.
using DirFactory = DirEntry* (*)(const EntryName& name, DirEntry* parent, uint8_t attr, Entry* after);
using FileFactory = FileEntry* (*)(const EntryName& name, DirEntry* parent, uint8_t attr, uint32_t version,
                                   Entry* after);

class Catalog : public DirEntry_v {
public:
    // Results of CopyTo and MoveTo.
    enum CopyResult : int {
        CopyDone = 0,
        CopySourceNotOpen = 1,  // the entry's root is no open catalog in good state
        CopyDestNotOpen = 2,    // nor the destination's
        CopySourceReadOnly = 3, // moving out of a catalog that cannot be written
        CopyDestReadOnly = 4,
        CopyIntoItself = 5,
        CopyAlreadyThere = 6, // the destination is the entry's parent already
        CopyIntoOwnChild = 7, // the entry is a directory holding the destination
        CopyForeignDir = 8,
        CopyMakeDirFailed = 9,
        CopyDirNotInDest = 10,
        CopyCreateFileFailed = 11,
        CopyOpenSourceFailed = 12,
        CopyOpenDestFailed = 13,
        CopyReadFailed = 14,
        CopyWriteFailed = 15,
        CopyRootCannotMove = 16,
        CopyUnknownKind = 17,
        CopyTooDeep = 18, // the entry would lie deeper than kMaxLevel
    };

    // The deepest level an entry may lie at (the root's own entries are at
    // level 1). The tree is written back as nested objects, one level each,
    // and a stream refuses to nest deeper; so md and create refuse to make an
    // entry below this level, and MoveTo to move one there.
    static constexpr unsigned kMaxLevel = tape::kMaxDepth;

    // Over a file. The object stream is a reader when the mode's two low bits
    // are 1, a writer when 2, both otherwise. Only the low byte of the mode
    // reaches the file.
    Catalog(const char* fileName, unsigned mode, const EntryName& root, const char* text = nullptr);
    // Over a memory image, which stays the caller's.
    Catalog(membuf& image, unsigned mode, const EntryName& root);
    ~Catalog() override;

    // Writes the tree back (when changed and writable) and closes the buffer.
    // True when nothing failed, on the way or before: a file written then
    // holds the new tree; otherwise it holds what it held before (see
    // file_buf.h) and buffer()->fileError() tells why.
    bool closeCatalog();

    // Null when refused: the catalog cannot be written, the name is taken, or
    // the entry would lie below kMaxLevel.
    DirEntry* md(const EntryName& name, uint8_t attr = 0, Entry* after = nullptr,
                 DirFactory factory = nullptr);
    FileEntry* create(const EntryName& name, uint8_t attr = 0, uint32_t version = 0, Entry* after = nullptr,
                      FileFactory factory = nullptr);
    bool del(Entry* e);

    int CopyTo(Entry* e, DirEntry* dest);
    int MoveTo(Entry* e, DirEntry* dest);
    static int PreCheck(Catalog*& source, Entry* e, Catalog*& dest, DirEntry* destDir);
    static int WorkCopyTo(Catalog* source, Entry* e, Catalog* dest, DirEntry* destDir, bool move);
    static int WorkCopyFileTo(Catalog* source, FileEntry* e, Catalog* dest, DirEntry* destDir, bool move);

    // Opens an entry's stream on the catalog's buffer with the entry's
    // version: for reading, or emptied for writing. Null when refused.
    reader* openRead(FileEntry* e);
    writer* openWrite(FileEntry* e);
    // Ends the entry opened last.
    void closeEntry();

    // Reads the name of a catalog file's root without reading the tree.
    // Returns the buffer's error bits (0 on success); `name` stays 0 for a
    // system stream of any other tag.
    static uint32_t GetRootName(const char* fileName, EntryName& name);

    iobuf* buffer() const { return stream_ ? stream_->buffer() : nullptr; }
    tape& stream() { return *stream_; }
    reader* in() const { return dynamic_cast<reader*>(stream_); }
    writer* out() const { return dynamic_cast<writer*>(stream_); }

    DirEntry* currentDir() const { return current_; }
    void setCurrentDir(DirEntry* dir) { current_ = dir ? dir : this; }

    bool isClosed() const { return (state_ & 0x0F) != 0; }
    bool isChanged() const { return (state_ & kChanged) != 0; }
    void setChanged() { state_ |= kChanged; }
    // Open, its buffer in good state and allowing writing.
    bool writable() const;

private:
    static constexpr uint8_t kClosedState = 0x01;
    static constexpr uint8_t kChanged = 0x10;

    Catalog(tape* stream, const EntryName& root);
    void init();
    void readTree();
    bool usable() const;

    tape* stream_ = nullptr;
    DirEntry* current_ = this;
    uint8_t state_ = 0;
};

// Walks the children of one directory that pass its filters.
class EntryIterator : public LIterator<Entry> {
public:
    // `attrByte`: the attribute mask in bits 0-6 and the exclude mode in bit 7
    // (clear: an entry must have every mask bit; set: an entry with any mask
    // bit is skipped). `key` -2 matches every entry.
    EntryIterator(const DirEntry& dir, uint8_t kind, const EntryName& name = 0, uint8_t attrByte = 0,
                  long key = -2);
    EntryIterator(const EntryIterator&) = default;
    EntryIterator& operator=(const EntryIterator&) = default;
    ~EntryIterator() override = default;

    // Replaces the name filter (0 or a null text: any name) from the next step.
    void set_name(const EntryName& name) { name_ = name; }
    void restart();
    bool founded() const;
    // The current entry, null at the end.
    Entry* current() const { return Current(); }
    // Returns the current entry and moves on.
    Entry* operator++(int);
    // Moves on and returns the new current entry.
    Entry* operator++();

    virtual FileEntry* currentFile() const;
    virtual DirEntry* currentDir() const;

private:
    void skipToMatch();

    EntryName name_;
    uint8_t kind_;
    uint8_t mask_;
    bool exclude_;
    long key_;
};

class FileIterator : public EntryIterator {
public:
    explicit FileIterator(const DirEntry& dir, const EntryName& name = 0, uint8_t attrByte = 0, long key = -2)
        : EntryIterator(dir, Entry::File, name, attrByte, key) {}
    FileEntry* currentFile() const override;
    DirEntry* currentDir() const override { return nullptr; }
};

class DirIterator : public EntryIterator {
public:
    explicit DirIterator(const DirEntry& dir, const EntryName& name = 0, uint8_t attrByte = 0, long key = -2)
        : EntryIterator(dir, Entry::Dir, name, attrByte, key) {}
    FileEntry* currentFile() const override { return nullptr; }
    DirEntry* currentDir() const override;
};

class AnyIterator : public EntryIterator {
public:
    explicit AnyIterator(const DirEntry& dir, const EntryName& name = 0, uint8_t attrByte = 0, long key = -2)
        : EntryIterator(dir, Entry::Any, name, attrByte, key) {}
};

// Whether the file opens for reading as a sound catalog (its header, table
// and tree read without an error) whose root is `root`: what a writer checks
// of a new file before it takes an old one's place.
bool CatalogReadsBack(const char* fileName, const EntryName& root);
