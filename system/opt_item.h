#pragma once
// Option items: one named setting with a default, held as text and as a typed
// value. An ini item keeps its value in "z5view.ini"; a key that the ini file
// lacks, or that holds the alias marker "%%Alias%%", is taken from the
// per-version branch of the machine registry
//   HKEY_LOCAL_MACHINE\SOFTWARE\ORVEX\Zorven Viewer\<major>.<minor>\<section>
// and written back there. Section, key and default are string ids of the
// module that declares the item, so that they can be translated.
//
// The item joins the option container under construction (opt_container.h),
// which loads, reads and writes its items as a group.
#include <cstdint>
#include <concepts>
#include <initializer_list>
#include <type_traits>
#include <string>

#include "platform/resources/resources.h"

// A string id or a pointer to a ready text, as resources name things.
using TResId = plat::ResId;

class ItOptionItem {
public:
    // Flag bits.
    enum : uint8_t {
        kLoadAtStart = 0x01,   // the container's first load reads it
        kModified = 0x02,      // changed since it was last saved
        kLoaded = 0x04,        // loaded, read or saved
        kDefault = 0x08,       // the value is the default
        kLinkedDefault = 0x10, // the default comes from another item
        kFromRegistry = 0x20,  // the ini file sent the value to the registry
    };

    ItOptionItem(TResId section, TResId key, TResId def, bool loadAtStart, plat::HINSTANCE instance);
    ItOptionItem(plat::HINSTANCE instance, TResId section, TResId key, TResId def, bool loadAtStart);
    // Copies ids, instance, text and flags 0x01-0x10; the copy joins the
    // container under construction.
    ItOptionItem(const ItOptionItem& other);
    // Copies the same data without joining a container.
    ItOptionItem& operator=(const ItOptionItem& other);
    virtual ~ItOptionItem();

    virtual void Load();
    virtual void Save();
    // Text to typed value.
    virtual void Parse() = 0;
    // Typed value to text.
    virtual void MakeStr() = 0;
    virtual void GetDefaultValue();
    virtual void LoadStrict();
    virtual void SaveStop();
    // Reads the value for (section, key) into convertBuffer; true when found.
    virtual bool GetOptionString(TResId section, TResId key, TResId def);
    virtual void WriteOptionString(TResId section, TResId key, const char* text);

    // LoadStrict when the item loads at start.
    void LoadStart();

    // Builds the registry branch of this version once.
    static void CreateRegBaseKey();
    // Reads a value of the ini file, or of the registry when the ini file
    // sends it there (then sets the item's from-registry flag). Returns the
    // length read, or 0 when the default is to be taken.
    static unsigned GetProfileStringA(const char* section, const char* key, char* buffer, unsigned size,
                                      ItOptionItem* item);
    // Colour text "r g b" (decimal, 0x hexadecimal or 0 octal numbers) to
    // red + green * 0x100 + blue * 0x10000. A text that cannot be read gives
    // the colour of the fallback text; false when neither can be read.
    static bool ParseColor(unsigned long& value, const char* text, const char* fallback);

    // The current text; null until first set.
    const char* GetText() const { return hasText_ ? text_.c_str() : nullptr; }
    uint8_t GetFlags() const { return flags_; }
    bool IsModified() const { return flags_ & kModified; }
    bool IsLoaded() const { return flags_ & kLoaded; }
    bool IsDefault() const { return flags_ & kDefault; }
    bool IsFromRegistry() const { return flags_ & kFromRegistry; }
    void SetModified(bool on) { SetFlag(kModified, on); }

    TResId Section() const { return section_; }
    TResId Key() const { return key_; }
    TResId DefaultId() const { return default_; }
    plat::HINSTANCE Instance() const { return instance_; }
    // The texts of the three ids (null when the module lacks the string).
    const char* SectionText() const;
    const char* KeyText() const;
    const char* DefaultText() const;

    // The ini file's name, "z5view.ini".
    static const char* const NAME_INI_FILE;
    // Full path of the ini file; empty until found or decided. (Plain
    // buffers: option sets built by static initialisers of other source
    // files use them before this file's own initialisers could run.)
    static constexpr unsigned kPathSize = 260;
    static char iniFileName[kPathSize];
    // Registry path of this version below HKEY_LOCAL_MACHINE; empty until needed.
    static char registryBaseKey[128];
    // Shared buffer for values read and numbers formatted.
    static constexpr unsigned kConvertSize = 256;
    static char convertBuffer[kConvertSize];
    // False once the ini file was looked for and not found.
    static bool iniOpenSuccess;
    // False after an ini (or registry) write failed.
    static bool iniWriteSuccess;
    // Forgets the decisions about the ini file and the registry branch, as a
    // new process would start (tests).
    static void ResetProcessState();

protected:
    void SetText(const char* text);
    void SetText(const std::string& text);
    void SetFlag(uint8_t bit, bool on) { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }
    // An assignment by a user of the item: modified set, default cleared.
    void MarkAssigned() {
        flags_ |= kModified;
        flags_ &= ~kDefault;
    }

    uint8_t flags_ = 0;

private:
    void JoinCurrentContainer();

    TResId section_;
    TResId key_;
    TResId default_;
    plat::HINSTANCE instance_ = nullptr;
    std::string text_;
    bool hasText_ = false;
};

// Conversions of typed values to and from option texts.
template <class T>
struct OptText;

template <>
struct OptText<int> {
    static void Parse(const char* text, const char* fallback, int& value);
    static std::string Format(int value);
};
template <>
struct OptText<float> {
    static void Parse(const char* text, const char* fallback, float& value);
    static std::string Format(float value);
};
template <>
struct OptText<double> {
    static void Parse(const char* text, const char* fallback, double& value);
    static std::string Format(double value);
};
// A colour: the 32-bit value red + green * 0x100 + blue * 0x10000.
template <>
struct OptText<unsigned long> {
    static void Parse(const char* text, const char* fallback, unsigned long& value);
    static std::string Format(unsigned long value);
};

// Sizes (anything with cx and cy, as the window library's size) and
// rectangles (left, top, right, bottom, as its rectangle).
template <class T>
concept OptSizeValue = requires(T v) {
    v.cx;
    v.cy;
};
template <class T>
concept OptRectValue = requires(T v) {
    v.left;
    v.top;
    v.right;
    v.bottom;
};

// Two numbers of a size text: digits only, a minus sign is skipped like any
// other character ("-5 7" gives 5 and 7).
void ParseSizeNumbers(const char* text, long& cx, long& cy);
// Four numbers of a rectangle text, where a minus sign starts a number.
void ParseRectNumbers(const char* text, long numbers[4]);
// The desktop's work area as position and size.
void DesktopWorkArea(long numbers[4]);
std::string FormatNumbers(std::initializer_list<long> numbers);

// A size text: "cx cy".
template <class T>
requires OptSizeValue<T>
struct OptText<T> {
    static void Parse(const char* text, const char*, T& value) {
        long cx = 0, cy = 0;
        ParseSizeNumbers(text, cx, cy);
        value.cx = static_cast<decltype(value.cx)>(cx);
        value.cy = static_cast<decltype(value.cy)>(cy);
    }
    static std::string Format(const T& v) { return FormatNumbers({long(v.cx), long(v.cy)}); }
};

// A rectangle text: "x y width height"; a width or height that is not
// positive stands for the desktop's work area.
template <class T>
requires OptRectValue<T>
struct OptText<T> {
    static void Parse(const char* text, const char*, T& value) {
        long n[4];
        ParseRectNumbers(text, n);
        if (n[2] <= 0 || n[3] <= 0) DesktopWorkArea(n);
        using C = decltype(value.left);
        value.left = static_cast<C>(n[0]);
        value.top = static_cast<C>(n[1]);
        value.right = static_cast<C>(n[0] + n[2]);
        value.bottom = static_cast<C>(n[1] + n[3]);
    }
    static std::string Format(const T& v) {
        return FormatNumbers({long(v.left), long(v.top), long(v.right - v.left), long(v.bottom - v.top)});
    }
};

// Colour objects (as the window library's colour: made from and giving back
// the 32-bit value red + green * 0x100 + blue * 0x10000).
template <class T>
concept OptColorValue = !std::is_arithmetic_v<T> && requires(const T c, uint32_t v) {
    T(v);
    { c.GetValue() } -> std::convertible_to<uint32_t>;
};

template <class T>
requires OptColorValue<T>
struct OptText<T> {
    static void Parse(const char* text, const char* fallback, T& value) {
        unsigned long v = 0;
        if (ItOptionItem::ParseColor(v, text, fallback)) value = T(static_cast<uint32_t>(v));
    }
    static std::string Format(const T& v) { return OptText<unsigned long>::Format(v.GetValue()); }
};

// Yes/no texts: "YES", "true" and the Cyrillic "ДА" in any case are true.
bool OptTextIsYes(const char* text);

class ItBOOLOpt : public ItOptionItem {
public:
    using ItOptionItem::ItOptionItem;
    void Parse() override;
    void MakeStr() override;

    operator bool() const { return value; }
    ItBOOLOpt& operator=(bool v);
    ItBOOLOpt& operator=(const ItBOOLOpt& other) = default;
    ItBOOLOpt(const ItBOOLOpt& other) = default;

    bool value = false;
};

// The text is the value.
class ItStringOpt : public ItOptionItem {
public:
    using ItOptionItem::ItOptionItem;
    void Parse() override {}
    void MakeStr() override {}

    operator const char*() const { return GetText(); }
    // Stores a new text as an assignment; an equal text (without regard to
    // case) changes nothing.
    ItStringOpt& operator=(const char* text);
    ItStringOpt& operator=(const ItStringOpt& other) = default;
    ItStringOpt(const ItStringOpt& other) = default;
};

template <class T>
class ItOpt_ : public ItOptionItem {
public:
    using ItOptionItem::ItOptionItem;
    ItOpt_(const ItOpt_& other) = default;
    ItOpt_& operator=(const ItOpt_& other) = default;

    void Parse() override { OptText<T>::Parse(GetText(), DefaultText(), value); }
    void MakeStr() override { SetText(OptText<T>::Format(value)); }

    operator T() const { return value; }
    ItOpt_& operator=(const T& v) {
        if (!(v == value)) {
            value = v;
            MarkAssigned();
        }
        return *this;
    }
    // Clamps the value: below low it becomes low, above high it becomes high.
    // Sizes and rectangles are left alone.
    void CheckRange(T low, T high) {
        if constexpr (OptSizeValue<T> || OptRectValue<T>)
            return;
        else if constexpr (OptColorValue<T>) {
            if (value.GetValue() < low.GetValue())
                value = low;
            else if (high.GetValue() < value.GetValue())
                value = high;
        } else if (value < low)
            value = low;
        else if (high < value)
            value = high;
    }

    T value{};
};
