#pragma once
// Catalog option items: options kept as small object streams in the entries of
// a catalog file rather than in the ini file. Configuration items live in the
// configuration file (".cfg"), project items in the project file (".prj") or,
// for per-document copies, in the document's own catalog.
//
// Layout: section and key are entry numbers. An id below 0x10000 is its own
// number; a text is hashed (start 0; for each byte, taken signed: double, then
// exclusive-or the byte) and numbered hash mod 41535 + 24000. In the catalog's
// current directory the section number names a directory (0: the root
// itself), and in it the key number names the file entry holding the value in
// its stream form:
//   yes/no, int          signed 16 bits (an int is cut to 16 bits)
//   float, double        4 / 8 bytes
//   colour               unsigned 32 bits
//   text                 unsigned 16-bit length and the bytes
// The catalog that items read from or write to is the one their current
// container holds (opt_container.h).
#include <cstdint>
#include <string>

#include "system/opt_item.h"

class Catalog;
class reader;
class writer;

class ItConfigItem : public ItOptionItem {
public:
    ItConfigItem(TResId section, TResId key, TResId def, bool loadAtStart, plat::HINSTANCE instance);
    ItConfigItem(const ItConfigItem& other);
    ItConfigItem& operator=(const ItConfigItem& other) = default;

    // Catalog items load their defaults; values come from reading a catalog.
    void Load() override { GetDefaultValue(); }
    // Writes the item alone into the configuration file.
    void Save() override;
    void MakeStr() override {}
    void LoadStrict() override;
    bool GetOptionString(TResId section, TResId key, TResId def) override;
    void WriteOptionString(TResId section, TResId key, const char* text) override;

    // The value's stream form. Read returns false when the stream did not
    // hold a usable value (the item then takes its default).
    virtual bool Read(reader& in) = 0;
    virtual void Write(writer& out) = 0;
    // Shows the file-write error (`code`: the file layer's code of the
    // failure, 0 when not known) and switches writing of this kind off.
    virtual void ErrorWrite(const char* fileName, int code);

    bool GetConfig(Catalog* catalog, TResId section, TResId key);
    void WriteConfig(Catalog* catalog, TResId section, TResId key);

    // The entry number of a section or key id.
    static uint16_t EntryNumber(TResId id);

    // Whether items of the configuration kind may be read and written.
    static bool cfgOpenSuccess;
    static bool cfgWriteSuccess;

protected:
    // For the project kind.
    struct ProjectKind {};
    ItConfigItem(ProjectKind, TResId section, TResId key, TResId def, bool loadAtStart,
                 plat::HINSTANCE instance);
    ItConfigItem(ProjectKind, const ItConfigItem& other);

    // The file a lone Save writes to.
    virtual const char* OwnFileName() const;
    // The observer's checks and the catalog write of a lone Save.
    void SaveAlone(const char* fileName);

    bool* readPermission;
    bool* writePermission;
};

class ItProjectItem : public ItConfigItem {
public:
    ItProjectItem(TResId section, TResId key, TResId def, bool loadAtStart, plat::HINSTANCE instance);
    ItProjectItem(const ItProjectItem& other);
    ItProjectItem& operator=(const ItProjectItem& other) = default;

    void Save() override;
    // The linked item's value when linked, else the default text.
    void GetDefaultValue() override;
    // Keeps a linked item modified, so that it is written with every save.
    void SaveStop() override;
    void ErrorWrite(const char* fileName, int code) override;
    // Copies the linked item's value.
    virtual void MakeDefault() {}

    static bool prjOpenSuccess;
    static bool prjWriteSuccess;

protected:
    const char* OwnFileName() const override;
    // Linked default and modified set, default cleared.
    void MarkLinked();
};

// Stream forms of the catalog values.
template <class T>
struct CatValue;
uint32_t ReadCatalogU32(reader& in);
void WriteCatalogU32(writer& out, uint32_t v);
template <>
struct CatValue<int> {
    static void Read(reader& in, int& v);
    static void Write(writer& out, int v);
};
template <>
struct CatValue<float> {
    static void Read(reader& in, float& v);
    static void Write(writer& out, float v);
};
template <>
struct CatValue<double> {
    static void Read(reader& in, double& v);
    static void Write(writer& out, double v);
};
template <>
struct CatValue<unsigned long> {
    static void Read(reader& in, unsigned long& v);
    static void Write(writer& out, unsigned long v);
};

// A colour object: its unsigned 32-bit value.
template <class T>
requires OptColorValue<T>
struct CatValue<T> {
    static void Read(reader& in, T& v) { v = T(ReadCatalogU32(in)); }
    static void Write(writer& out, const T& v) { WriteCatalogU32(out, v.GetValue()); }
};

// Reads the text form into a text of at most 255 characters; false (and the
// stream's error set) for a negative length or one past the entry's end.
bool ReadCatalogText(reader& in, std::string& text);
// Whether the stream is still in good state.
bool CatalogStreamGood(reader& in);

// A typed catalog item over its kind (configuration or project).
template <class T, class Base>
class ItCatalogTyped : public Base {
public:
    using Base::Base;

    void Parse() override { OptText<T>::Parse(this->GetText(), this->DefaultText(), value); }
    bool Read(reader& in) override {
        T v{};
        CatValue<T>::Read(in, v);
        if (!CatalogStreamGood(in)) return false;
        value = v;
        return true;
    }
    void Write(writer& out) override { CatValue<T>::Write(out, value); }

    operator T() const { return value; }
    // An assignment by a user: a different value marks the item modified.
    void Assign(const T& v) {
        if (!(v == value)) {
            value = v;
            this->MarkAssigned();
        }
    }
    void CheckRange(T low, T high) {
        if constexpr (OptColorValue<T>) {
            if (value.GetValue() < low.GetValue())
                value = low;
            else if (high.GetValue() < value.GetValue())
                value = high;
        } else if (value < low) {
            value = low;
        } else if (high < value) {
            value = high;
        }
    }

    T value{};
};

template <class T>
class ItCfg_ : public ItCatalogTyped<T, ItConfigItem> {
public:
    using ItCatalogTyped<T, ItConfigItem>::ItCatalogTyped;
    ItCfg_& operator=(const T& v) {
        this->Assign(v);
        return *this;
    }
};

template <class T>
class ItPrj_ : public ItCatalogTyped<T, ItProjectItem> {
public:
    using ItCatalogTyped<T, ItProjectItem>::ItCatalogTyped;
    // A per-document copy of a global item: same section, key and instance,
    // no default text, load at start, the default taken from the global one.
    ItPrj_(const ItPrj_& global, bool linkToIt)
        : ItCatalogTyped<T, ItProjectItem>(global.Section(), global.Key(), TResId(0u), true,
                                           global.Instance()) {
        if (linkToIt) {
            linked = &global;
            this->MarkLinked();
        }
    }
    ItPrj_& operator=(const T& v) {
        this->Assign(v);
        return *this;
    }
    void MakeDefault() override {
        if (linked) this->value = linked->value;
    }

    const ItPrj_* linked = nullptr;
};

// Yes/no: "YES", "TRUE" or "ДА" in any case; stored as a signed 16-bit 0 or 1.
class ItBOOLCfg : public ItCfg_<int> {
public:
    using ItCfg_<int>::ItCfg_;
    void Parse() override { value = OptTextIsYes(DefaultText()) ? 1 : 0; }
    operator bool() const { return value != 0; }
    ItBOOLCfg& operator=(bool v) {
        Assign(v ? 1 : 0);
        return *this;
    }
};

class ItBOOLPrj : public ItPrj_<int> {
public:
    using ItPrj_<int>::ItPrj_;
    void Parse() override { value = OptTextIsYes(DefaultText()) ? 1 : 0; }
    operator bool() const { return value != 0; }
    ItBOOLPrj& operator=(bool v) {
        Assign(v ? 1 : 0);
        return *this;
    }
};

// Text items: the text is the value.
class ItStringCfg : public ItConfigItem {
public:
    using ItConfigItem::ItConfigItem;
    void Parse() override {}
    bool Read(reader& in) override;
    void Write(writer& out) override;
    operator const char*() const { return GetText(); }
    // An assignment: a different text (without regard to case) marks it modified.
    ItStringCfg& operator=(const char* text);
};

class ItStringPrj : public ItProjectItem {
public:
    using ItProjectItem::ItProjectItem;
    ItStringPrj(const ItStringPrj& global, bool linkToIt);
    void Parse() override {}
    bool Read(reader& in) override;
    void Write(writer& out) override;
    void MakeDefault() override;
    operator const char*() const { return GetText(); }
    ItStringPrj& operator=(const char* text);

    const ItStringPrj* linked = nullptr;
};
