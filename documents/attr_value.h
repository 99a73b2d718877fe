#pragma once
// Attribute values: the data of one attribute of a document, one Column of
// values per column of its type.
//
// usertype stream form: size (u16), then that many raw bytes.
// Column stream form:
//   type byte (code in bits 0-3, column flag in bit 4); column number (i16);
//   codes 1-7: count (unsigned int), then the values with their own widths;
//   code 8: texts, 9: nested Column pointers, 10: usertype pointers, each as
//   owns (u8), count (unsigned int), items; trailing byte (u8), from version
//   0x058000F4 (older streams read it as 255).
// AtObjAttribute stream form:
//   first text; second text; type number (double); source name (by version,
//   see Read); flags (u16, bits 0-1); key (four u16 up to version 0x05300001,
//   four unsigned int after it); columns (owns u8, count, Column pointers).
// Column 0 of an attribute gives the number of rows; the data columns follow.
#include <cstdint>
#include <memory>
#include <string>

#include "documents/attr_type.h"
#include "documents/smart_file_name.h"
#include "storage/containers/sarray.h"

inline constexpr uint32_t kColumnTrailerVersion = 0x058000F4;

class usertype : public virtual TapeBase {
public:
    usertype() = default;
    explicit usertype(TapeInit) {}
    usertype(const void* data, uint16_t size);
    usertype(const usertype& other);
    usertype& operator=(const usertype& other);
    ~usertype() override;

    const uint8_t* Data() const { return bytes_.get(); }
    uint16_t Size() const { return size_; }
    void Assign(const void* data, uint16_t size);

    // A size beyond the rest of the stream sets the stream error and reads
    // nothing.
    static void Read(reader& in, usertype* u);
    static void Write(writer& out, const usertype* u);

private:
    std::unique_ptr<uint8_t[]> bytes_;
    uint16_t size_ = 0;
};

class Column : public virtual TapeBase {
public:
    Column() = default;
    explicit Column(TapeInit) {}
    Column(const Column& other);
    // A deep copy of the values of the column's type.
    Column& operator=(const Column& other);
    ~Column() override;

    // The number of values; for a table the count of its first nested column
    // (0 without one).
    uint32_t Count() const;
    // The value at that row (for a string the text, for a table the nested
    // column, for a user type the usertype); null out of range.
    void* operator[](int row);

    static void Read(reader& in, Column* c);
    static void Write(writer& out, const Column* c);

    uint8_t type = 0;  // bits 0-3
    bool flag = false; // bit 4
    int32_t number = 0;
    SArray<char> chars{0, 1};
    SArray<unsigned char> uchars{0, 1};
    SArray<int> ints{0, 1};
    SArray<unsigned int> uints{0, 1};
    SArray<long> longs{0, 1};
    SArray<float> floats{0, 1};
    SArray<double> doubles{0, 1};
    PArray<std::string> strings{0, 1, true};
    PArray<usertype> users{0, 1, true};
    std::unique_ptr<PArray<Column>> nested; // type 9
    uint8_t trailer = 0;
};

class AtObjAttribute : public virtual TapeBase {
public:
    AtObjAttribute() = default;
    explicit AtObjAttribute(TapeInit) {}
    AtObjAttribute(const AtObjAttribute& other);
    AtObjAttribute& operator=(const AtObjAttribute& other);
    ~AtObjAttribute() override;

    // Reads the stream form, then converts values of the eight retired type
    // numbers (ConvertOldType).
    static void Read(reader& in, AtObjAttribute* a);
    static void Write(writer& out, const AtObjAttribute* a);

    // When the type number is one of the retired ones: the new number, the
    // listed column turned from unsigned ints into floats, and for one of
    // them a new column holding 2 at position 2. True when converted.
    bool ConvertOldType();

    uint8_t flags = 0; // bits 0-1
    MdFileOrLibFragmentName source;
    std::string text1;
    uint32_t key[4] = {0, 0, 0, 0};
    PArray<Column> columns{0, 1, true};
    std::string text2;
    double typeNumber = 0;
};
