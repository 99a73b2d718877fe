#pragma once
// Object streams and the class registry.
//
// Every persistent object is written to and read from one stream of a compound
// buffer (iobuf) by `writer` and `reader` (`rw` does both). They share a `tape`
// that holds the buffer and the table of shared objects. Every persistent class
// derives from TapeBase and registers a TapeClass whose 16-bit tag is the
// `hash` of the class name; an object record carries that tag, so a reader
// creates objects of any class registered by any loaded library.
//
// Byte format (little-endian):
//   object record:   1 byte  0x80 when the object is shared, else 0
//                    2 bytes class tag
//                    n bytes the class's Write output
//   object pointer:  0                 null
//                    2, record         a new object (a shared one joins the table)
//                    3, u8 index       a shared object already in the table
//                    1, u16 index      the same, index 256..65535
//                    4, i32 index      the same, index above 65535
//   basic types:     bool 1 byte (read as 2 bytes in an old stream), char 1,
//                    short 2, int and unsigned int 2 bytes in an old stream
//                    (version below 0x05100000) and 4 bytes from it, long,
//                    unsigned long and float 4, double 8, long double 10;
//                    text: u16 length then the bytes, 0xFFFF meaning null.
//
// Every operation first tests the buffer's error bits and does nothing while
// one is set: values read then are zero, objects and texts null. A caller reads
// a whole record and tests the buffer state once at the end.
//
// Making a class persistent:
//
//   class MbFoo : public virtual TapeBase {
//   public:
//       explicit MbFoo(TapeInit) {}                       // empty object for reading
//       static void Read(reader& in, MbFoo* obj);         // base-class part first
//       static void Write(writer& out, const MbFoo* obj);
//   };
//   // in the source file:
//   IMP_PERSISTENT_CLASS(MbFoo);
//
// Reading a pointer of a known class checks its class:
//   MbFoo* p = nullptr; in >> p;        // wrong class: bad format, p null
//   out << p;                           // object pointer form
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "storage/pool.h"

class iobuf;
class membuf;
class reader;
class writer;

// 16-bit class tag of a class name: the name's length, XOR every little-endian
// pair of bytes, XOR a last odd byte. "abc" gives 0x6201, "Catalog" 0x6F3B.
uint16_t hash(const char* name);

// Streams whose version is below this one keep int, unsigned int and bool in
// their old widths.
constexpr uint32_t kStreamWideVersion = 0x05100000;

// First byte of the record of a shared object (0 for one that is not shared).
constexpr uint8_t kSharedObjectRecord = 0x80;

// Argument of the constructor that makes an empty object to be read into.
struct TapeInit {
    explicit TapeInit() = default;
};

class TapeTable;

// Base of every persistent class.
class TapeBase {
public:
    TapeBase() = default;
    explicit TapeBase(TapeInit) {}
    // A copy is in no reader's table.
    TapeBase(const TapeBase& other) : shared(other.shared) {}
    TapeBase& operator=(const TapeBase& other) {
        shared = other.shared;
        return *this;
    }
    // Takes the object out of the table of the reader that made it, when it
    // is still listed there.
    virtual ~TapeBase();
    virtual void dummy();
    // Called by reader::drop for an object that the reader made and that its
    // reader will not keep (tableMark is the table's count when its record
    // began): the object leaves the table and is deleted as what it is, with
    // its loose parts (LooseParts). A class overrides it only to keep
    // something alive around the deletion; what goes is decided here.
    virtual void DropRefused(reader& in, std::size_t tableMark);
    // Appends the objects that this one names without owning them and that
    // nothing else holds, so that they go with it when it is dropped (the
    // curve of the view a sign stands on, the coordinates only a point
    // names). Each is listed as the object it is, while everything is still
    // alive; the destructor of this object must neither free nor touch one.
    // Of those, only what came in with this object's record and no owner
    // took is freed, once however often it is listed.
    virtual void LooseParts(std::vector<TapeBase*>& parts);

    // True when other objects may point to this one: it is then written once
    // and referred to by its index in the object table afterwards. The owner
    // sets it; reading restores it from the record.
    bool shared = false;

private:
    friend class TapeTable;
    // The table of the reader that made this object while it lists it.
    TapeTable* listedIn_ = nullptr;

public:
    // Persistent objects live in arenas (storage/pool.h): a document's
    // objects in the document's own.
    Z5_POOLED_CLASS
};

// Registration record of one persistent class.
class TapeClass {
public:
    using CreateFn = TapeBase* (*)();
    using CastFn = void* (*)(TapeBase*); // null when the object is of another class
    using ReadFn = void (*)(reader&, void*);
    using WriteFn = void (*)(writer&, const void*);

    // Registers the class under the part of `name` after its last blank. A
    // second class whose name hashes to a registered tag is not registered (the
    // first registration wins). `type` is the run-time type that writeObject
    // maps to this record; null for a record registered for reading only.
    TapeClass(const char* name, const std::type_info* type, CreateFn create, CastFn cast, ReadFn read,
              WriteFn write);
    // Unregisters the record when it was registered.
    ~TapeClass();
    // A copy holds the fields only; the registration stays with its record.
    TapeClass(const TapeClass& other) { *this = other; }

    // An empty record (tag 0) for lookups.
    TapeClass() = default;

    // Looks a tag (for a name: hash of the whole name) up in the registry and
    // takes the registered record's fields; not found: every field 0 and the
    // "Zorven system error!" box.
    TapeClass& operator=(uint16_t tag);
    TapeClass& operator=(const char* name);
    TapeClass& operator=(const TapeClass& other);

    // The registered record of a tag, or null (no message box).
    static const TapeClass* find(uint16_t tag);
    // The registered record that writes objects of this run-time type, or null.
    static const TapeClass* find(const std::type_info& type);
    // Number of registered records.
    static std::size_t count();

    uint16_t tag = 0;
    CreateFn create = nullptr;
    CastFn cast = nullptr;
    ReadFn read = nullptr;
    WriteFn write = nullptr;
    const std::type_info* type = nullptr;

private:
    bool registered_ = false;
};

// Registration record of class T from its TapeInit constructor and its static
// Read and Write.
template <class T>
class TapeClassOf : public TapeClass {
public:
    explicit TapeClassOf(const char* name)
        : TapeClass(name, &typeid(T), &Create, &Cast, &ReadThunk, &WriteThunk) {}

private:
    static TapeBase* Create() {
        // Arena slots are aligned to 8 bytes only.
        static_assert(alignof(T) <= z5pool::kGranule, "a persistent class aligned beyond 8 bytes");
        if constexpr (std::is_abstract_v<T>)
            return nullptr;
        else
            return new T(TapeInit{});
    }
    static void* Cast(TapeBase* obj) { return dynamic_cast<T*>(obj); }
    static void ReadThunk(reader& in, void* obj) { T::Read(in, static_cast<T*>(obj)); }
    static void WriteThunk(writer& out, const void* obj) { T::Write(out, static_cast<const T*>(obj)); }
};

// Registers class `cls` under its plain name for the life of the library.
#define IMP_PERSISTENT_CLASS(cls) static const TapeClassOf<cls> tapeClass_##cls(#cls)

// The table of shared objects in the order in which they were written or
// read, plus the largest count it has reached (the catalog writes it as the
// hint with which the next reader reserves its table).
class TapeTable {
public:
    TapeTable() = default;
    TapeTable(const TapeTable&) = delete;
    TapeTable& operator=(const TapeTable&) = delete;
    // The objects still listed outlive the table and leave its watch.
    ~TapeTable();
    std::size_t Count() const { return items_.size(); }
    TapeBase* operator[](std::size_t i) const { return items_[i]; }
    void Add(TapeBase* obj);
    // Adds an object that the reader of this table made: while it is listed,
    // its deletion takes it out of the table (whoever deletes it), so that a
    // later back-reference to its index is bad format, never a freed object.
    void AddMade(TapeBase* obj);
    long IndexOf(const TapeBase* obj) const;
    void Reserve(std::size_t n) {
        items_.reserve(n);
        watched_.reserve(n);
    }
    // Empties the table, keeping the largest count reached.
    void Flush();
    // Forgets the object in the table without changing any index.
    void Forget(const TapeBase* obj);
    // Forgets every object from index n on, the indices staying: a later
    // reference to one of them is bad format.
    void ForgetFrom(std::size_t n);
    // Whether obj came in after the table held n entries: made by the
    // reads since then, not one read before them (which the table lists
    // below n).
    bool CameAfter(const TapeBase* obj, std::size_t n) const;
    // Drops the objects from index n on.
    void Truncate(std::size_t n);
    // Marks a listed object as taken by an owner (read through an owned
    // pointer): its owner frees it, so no one who only names it may. The
    // mark outlives the object's leaving the table by truncation or
    // ForgetFrom (its owner still holds it) and goes with Forget (the
    // object is freed) or when the reader makes a new object at its
    // address (Made).
    void Take(const TapeBase* obj);
    bool Taken(const TapeBase* obj) const { return taken_.count(obj) != 0; }
    void Made(const TapeBase* obj);
    uint32_t maxCount = 0;

private:
    // The object at index i leaves this table's watch: its deletion no
    // longer concerns the table.
    void Unwatch(std::size_t i);

    std::vector<TapeBase*> items_;
    // Index of each object, so that back-references are found at once.
    std::unordered_map<const TapeBase*, std::size_t> index_;
    // The listed objects that an owner took.
    std::unordered_set<const TapeBase*> taken_;
    // Whether each listed object is one this table's reader made (AddMade).
    std::vector<bool> watched_;
};

// The state shared by a reader and a writer over one buffer.
class tape {
public:
    using Reg = TapeTable;

    // The record of the class used last, compared first before the registry
    // is searched.
    static TapeClass manager;

    // Deepest nesting of objects being read or written at once; a deeper
    // record is taken as bad format (it would exhaust the call stack).
    static constexpr unsigned kMaxDepth = 200;

    tape(const tape&) = delete;
    tape& operator=(const tape&) = delete;
    virtual ~tape();

    iobuf* buffer() const { return buf_; }
    // Error bits of the buffer (the end-of-stream and closed bits excluded).
    uint32_t error() const;
    bool good() const { return error() == 0; }
    // Sets state bits in the buffer.
    void setState(uint32_t bits);
    // Version of the open stream; decides the widths of int, unsigned int and
    // bool.
    uint32_t version() const;
    void setVersion(uint32_t version);
    bool oldStream() const { return version() < kStreamWideVersion; }

    Reg& objects() { return reg_; }
    unsigned depth() const { return depth_; }

protected:
    tape() = default;
    // Over a memory image the tape does not own.
    tape(membuf& image, unsigned mode);
    // Over a file it opens and owns (the text argument is passed on).
    tape(const char* name, unsigned mode, const char* text = nullptr);
    void init(unsigned mode);

    // Raw bytes; each returns the count moved.
    std::size_t getBytes(void* data, std::size_t n);
    std::size_t putBytes(const void* data, std::size_t n);

    // Nesting guard; false (and bad format) past kMaxDepth.
    bool enter();
    void leave() { --depth_; }

    iobuf* buf_ = nullptr;
    unsigned depth_ = 0;
    bool ownsBuf_ = false;
    Reg reg_;

    friend class reader;
    friend class writer;
};

class reader : public virtual tape {
public:
    reader(membuf& image, unsigned mode);
    reader(const char* name, unsigned mode, const char* text = nullptr);

    // Reads an object record into `obj`, or into a new object of the record's
    // class when `obj` is null. Null when nothing could be read. A given object
    // of another class than the record's sets bad format. A given object lies
    // in its holder: it never enters the table of shared objects, so no later
    // pointer can name it.
    TapeBase* readObject(TapeBase* obj = nullptr);
    // Reads an object pointer (null, a new object or a back-reference).
    TapeBase* readObjectPointer();
    // Reads a pointer to an object that the caller will own: null or a new
    // object only. A back-reference there would let two owners delete one
    // object (or make a cycle), so it is refused as bad format.
    TapeBase* readOwnedObjectPointer();
    // Reads a pointer that must be null or a back-reference to an object read
    // before (a parent, for instance); a new object there is bad format.
    TapeBase* readReference();

    // Drops an object that the reads since the table held tableMark entries
    // made and that its reader will not keep (a class its slot does not
    // take, a record it cannot use): it is deleted as what it is, never as
    // the class its slot wanted (DropRefused), with its loose parts, and the
    // table forgets it with everything that came in with it, so that no
    // later reference finds what is freed. An object read before the mark
    // is left to those who hold it; null is ignored. The stream's state is
    // the caller's to set. Every refused or broken-off object a reader made
    // goes this way.
    void drop(TapeBase* obj, std::size_t tableMark);

    // Reads a pointer to an object of class T that the caller will own; an
    // object of another class is dropped and gives null, the stream staying
    // good. One whose record broke off is dropped too (the stream is bad).
    template <class T>
    T* readOwnedOf() {
        const std::size_t mark = reg_.Count();
        TapeBase* obj = readOwnedObjectPointer();
        T* typed = dynamic_cast<T*>(obj);
        if (typed && good()) return typed;
        drop(obj, mark);
        return nullptr;
    }

    // Reads a pointer to an object of class T that the caller will own, read
    // whole: an object of another class (bad format) and one whose record
    // broke off are dropped and give null.
    template <class T>
    T* readOwnedWhole() {
        const std::size_t mark = reg_.Count();
        T* typed = readPointer<T>(true);
        if (typed && !good()) {
            drop(typed, mark);
            return nullptr;
        }
        return typed;
    }

    // Reads a pointer and checks it is of class T; an object of another class
    // sets bad format and gives null (a new object read for nothing is
    // dropped).
    template <class T>
    T* readPointer(bool owned = false) {
        TapeBase* obj = owned ? readOwnedObjectPointer() : readObjectPointer();
        return checkedCast<T>(obj);
    }

    reader& operator>>(bool& v);
    reader& operator>>(char& v);
    reader& operator>>(signed char& v);
    reader& operator>>(unsigned char& v);
    reader& operator>>(short& v);
    reader& operator>>(unsigned short& v);
    reader& operator>>(int& v);
    reader& operator>>(unsigned int& v);
    reader& operator>>(long& v);          // 4 bytes, sign-extended
    reader& operator>>(unsigned long& v); // 4 bytes
    reader& operator>>(float& v);
    reader& operator>>(double& v);       // a NaN reads as 0.0
    reader& operator>>(long double& v);  // 10-byte extended
    reader& operator>>(char*& v);        // new[] text, null for the null text
    reader& operator>>(std::string& v);  // the null text gives ""
    reader& operator>>(std::string*& v); // new string, null for the null text

    // Object pointer of class T.
    template <class T>
    requires std::is_base_of_v<TapeBase, T> reader& operator>>(T*& v) {
        v = readPointer<T>();
        return *this;
    }

    // Fixed widths whatever the stream version.
    uint8_t readU8();
    uint16_t readU16();
    uint32_t readU32();
    int32_t readI32() { return static_cast<int32_t>(readU32()); }
    // Raw bytes; returns the count read.
    std::size_t readBytes(void* data, std::size_t n);

    // Bytes left in the open stream.
    std::size_t remaining() const;

    // Whether obj is the object that the last pointer read created, rather
    // than one read before and referred to: only such an object is the
    // caller's to free when its record turns out bad.
    bool createdLast(const TapeBase* obj) const { return obj && obj == lastNew_; }

protected:
    reader() = default;

private:
    template <class T>
    T* checkedCast(TapeBase* obj) {
        if (!obj) return nullptr;
        if (T* typed = dynamic_cast<T*>(obj)) return typed;
        refuse(obj);
        return nullptr;
    }
    // A pointer of the wrong class: bad format; the object is deleted when
    // this read made it and nobody else can hold it.
    void refuse(TapeBase* obj);
    void readValue(void* data, std::size_t n);
    TapeBase* readIndexed(unsigned form);
    void readLen(uint16_t& len, bool& isNull);

    TapeBase* lastNew_ = nullptr; // the object the last pointer read created
    std::size_t lastNewMark_ = 0; // the table's count when its record began
};

class writer : public virtual tape {
public:
    writer(membuf& image, unsigned mode);
    writer(const char* name, unsigned mode, const char* text = nullptr);

    // Writes the object's record (flag, tag, fields). A class without a
    // registered record or without a write function sets bad format and writes
    // nothing.
    void writeObject(const TapeBase* obj);
    // Writes a null, a back-reference to a shared object already written, or
    // byte 2 and the record.
    void writeObjectPointer(const TapeBase* obj);

    writer& operator<<(bool v);
    writer& operator<<(char v);
    writer& operator<<(signed char v);
    writer& operator<<(unsigned char v);
    writer& operator<<(short v);
    writer& operator<<(unsigned short v);
    writer& operator<<(int v);
    writer& operator<<(unsigned int v);
    writer& operator<<(long v);          // 4 bytes
    writer& operator<<(unsigned long v); // 4 bytes
    writer& operator<<(float v);
    writer& operator<<(double v);
    writer& operator<<(long double v);
    // Texts of up to 65534 bytes; a longer one is refused with bad format
    // (its length has no form). Null is written as 0xFFFF.
    writer& operator<<(const char* v);
    writer& operator<<(const std::string& v);
    writer& operator<<(const std::string* v);

    // Object pointer.
    template <class T>
    requires std::is_base_of_v<TapeBase, T> writer& operator<<(const T* v) {
        writeObjectPointer(v);
        return *this;
    }
    template <class T>
    requires std::is_base_of_v<TapeBase, T> writer& operator<<(T* v) {
        writeObjectPointer(v);
        return *this;
    }

    // Fixed widths whatever the stream version.
    void writeU8(uint8_t v);
    void writeU16(uint16_t v);
    void writeU32(uint32_t v);
    void writeI32(int32_t v) { writeU32(static_cast<uint32_t>(v)); }
    // Raw bytes.
    std::size_t writeBytes(const void* data, std::size_t n);

protected:
    writer() = default;

private:
    const TapeClass* classOf(const TapeBase* obj);
    void writeRecord(const TapeBase* obj, const TapeClass* cls);
};

class rw : public writer, public reader {
public:
    rw(membuf& image, unsigned mode);
    rw(const char* name, unsigned mode, const char* text = nullptr);

protected:
    rw() = default;
};
