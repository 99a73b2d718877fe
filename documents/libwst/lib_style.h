#pragma once
// Style libraries (".lcs" curve styles, ".lhs" hatch styles, ".lts" text
// styles): catalog files whose root name says the library kind ("curve user
// style library", "hatch user style library", "text user style library",
// "layout user style library"). The system only reads them.
//
// Layout:
//   - styles lie in the root (directory number 0) or in a directory directly
//     below the root named by a number (the directory number);
//   - each style is one entry named by the "%f" text of its number (six
//     decimals: style 2.5 is the entry "2.500000");
//   - a style entry is a file entry whose stream holds one object pointer to
//     the body (WsStyle or derived), or a directory holding a file entry of
//     the same name with the body, beside further entries that the style
//     reads itself (WsStyle::ReadFromCatalog);
//   - every lookup skips entries whose attribute byte has bit 0 or 1 set.
//
// Style entries are StyleFileEntry_0 or StyleFileEntry_v records: the file
// entry record, then the style's name (text) and the stamp of the entry (low
// and high u16). Library definitions copy the stamp and later compare it: a
// style whose stamp changed counts as changed.
#include <cstdint>
#include <memory>
#include <string>

#include "storage/catalog.h"

class WsStyle;

// Root versions below this one are accepted whatever their root name.
inline constexpr uint32_t kStyleLibNamedRootVersion = 0x05300001;

// Messages of the library open (this library's strings, "%s" the path).
enum : unsigned {
    IDS_STYLE_LIB_OPEN_ERROR = 23409,    // the library failed to open or is damaged
    IDS_STYLE_LIB_BAD_STRUCTURE = 23410, // its root name is not the expected one
};

// The "%f" text of a number, the name of its library entry ("2.500000").
std::string StyleEntryName(double number);

// Reads one owned object pointer (null or a new object) and keeps the object
// when it is of class T, also one cut short; an object of any other class is
// dropped and null returned, the stream staying as it is.
template <class T>
std::unique_ptr<T> ReadOwnedObjectAs(reader& in) {
    const std::size_t mark = in.objects().Count();
    TapeBase* obj = in.readOwnedObjectPointer();
    std::unique_ptr<T> typed(dynamic_cast<T*>(obj));
    if (!typed) in.drop(obj, mark);
    return typed;
}

// The style part of a style entry.
class StyleFileEntry {
public:
    virtual ~StyleFileEntry() = default;

    // The stamp as one comparable value: high x 65535 + low.
    uint32_t Stamp() const { return StampValue(stampLow, stampHigh); }
    static uint32_t StampValue(uint16_t low, uint16_t high) { return uint32_t(high) * 65535u + low; }

    std::string styleName;
    uint16_t stampLow = 0;
    uint16_t stampHigh = 0;

protected:
    static void ReadStylePart(reader& in, StyleFileEntry* e);
    static void WriteStylePart(writer& out, const StyleFileEntry* e);
};

// Registered as "StyleFileEntry_0" and, for older files, "StyleFileEntry".
class StyleFileEntry_0 : public FileEntry, public StyleFileEntry {
public:
    StyleFileEntry_0(const EntryName& name, DirEntry* parent, uint8_t attr = 0, Entry* after = nullptr)
        : FileEntry(name, parent, attr, after) {}
    explicit StyleFileEntry_0(TapeInit t) : FileEntry(t) {}

    static void Read(reader& in, StyleFileEntry_0* e);
    static void Write(writer& out, const StyleFileEntry_0* e);
};

class StyleFileEntry_v : public FileEntry_v, public StyleFileEntry {
public:
    StyleFileEntry_v(const EntryName& name, DirEntry* parent, uint8_t attr = 0, uint32_t version = 0,
                     Entry* after = nullptr)
        : FileEntry_v(name, parent, attr, version, after) {}
    explicit StyleFileEntry_v(TapeInit t) : FileEntry_v(t) {}

    static void Read(reader& in, StyleFileEntry_v* e);
    static void Write(writer& out, const StyleFileEntry_v* e);
};

// One open style library. It lives for one operation: open, look up, delete.
// Every lookup first makes the style directory current (CdOrMd).
class WsLibStyle : public Catalog {
public:
    // Opens the catalog read-only and enters the style directory.
    WsLibStyle(const std::string& path, unsigned dirNumber);
    ~WsLibStyle() override;

    // Open, not closed, its buffer without error bits.
    bool IsSound() const;

    // Makes the root current, then the directory of that number below it (0:
    // the root). Its number, or -1 when it is missing or the catalog is not
    // sound.
    int CdOrMd(unsigned dirNumber);
    // Entries of the style directory minus 1; -1 for a missing or empty one.
    int MaxIndex(unsigned dirNumber);
    bool IsFindStyle(double number, unsigned dirNumber);
    // The first entry (file or directory) named by the number, or the entry
    // at that position (from 0, in catalog order); null when none.
    Entry* FindEntry(double number, unsigned dirNumber);
    Entry* FindEntry(int index, unsigned dirNumber);
    // The body of the entry that FindEntry finds (new, the caller's), or null.
    std::unique_ptr<WsStyle> Find(double number, unsigned dirNumber);
    std::unique_ptr<WsStyle> Find(int index, unsigned dirNumber);
    // The style part of a style's entry (for a style stored as a directory,
    // of the file entry of the same name inside it); null when none.
    StyleFileEntry* StylePart(Entry* entry);
    // The position of the entry whose text name is the "%f" text of the number
    // (compared case-sensitively); the last position when none has it; -1 for
    // a missing or empty directory.
    int GetIntNumb(double number, unsigned dirNumber);
    // The smallest whole number from 1.0 up that names no entry (numbered
    // entries by their number, text names read whole as numbers); 0.0 for a
    // missing directory.
    double FreeDoubleNumb(unsigned dirNumber);
    std::unique_ptr<WsStyle> ReadStyle(FileEntry* entry);
    std::unique_ptr<WsStyle> ReadStyleFromCatalog(DirEntry* entry);
    // The file name and extension of the library path.
    void GetName(std::string& out) const;

    const std::string& Path() const { return path_; }

private:
    std::unique_ptr<WsStyle> ReadBody(FileEntry* entry, const char* caption);

    std::string path_;
};

// Opens and checks a library; the caller owns the result. Null for an empty
// path, a library that is not sound (missing, damaged, or an exception while
// opening: message 23409), and a library whose root entry, of version
// 0x05300001 or newer, is named by a number or by another text than the
// expected root name (an empty expected name takes any text; message 23410).
// Older roots pass whatever their name. Messages show only when asked for.
// The fourth argument and the parent window are not used (message boxes find
// their owner themselves).
std::unique_ptr<WsLibStyle> OpenStyleLibrary(const std::string& path, const char* rootName,
                                             unsigned dirNumber, bool unused = false, bool messages = false,
                                             void* parent = nullptr);
