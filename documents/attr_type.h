#pragma once
// Attribute types: the description of a small table of typed values that
// users attach to documents, with the headers of its columns.
//
// Element type codes (low four bits of a header's or column's type byte):
//   1 char  2 unsigned char  3 int  4 unsigned int  5 long  6 float
//   7 double  8 string  9 table of nested columns  10 user type (byte blocks)
//
// StHeader stream form:
//   name (text); width (i16); text (text); type byte (code in bits 0-3, value
//   list flag in bit 4); for codes 1-7 minimum and maximum (doubles), for 8
//   the string parameter (u16), for 9 the nested headers (owns u8, count
//   unsigned int, object pointers); header byte (u8); with the flag the value
//   list (owns u8, count unsigned int, texts).
// AtAttributeType stream form:
//   type number (double); second number (double); flags (u8, bits 0-3);
//   count value (i16); first and second text; the four size values as i16 in
//   the order first, fourth, second, third; columns (owns u8, count unsigned
//   int, StHeader pointers); key (four unsigned int, from version 0x05300002).
#include <cstdint>
#include <memory>
#include <string>

#include "storage/containers/parray.h"
#include "storage/stream.h"

enum AtElementType : uint8_t {
    atChar = 1,
    atUChar = 2,
    atInt = 3,
    atUInt = 4,
    atLong = 5,
    atFloat = 6,
    atDouble = 7,
    atString = 8,
    atTable = 9,
    atUserType = 10,
};

// Streams from this version on carry the key of an attribute type.
inline constexpr uint32_t kAttrTypeKeyVersion = 0x05300002;

class StHeader : public virtual TapeBase {
public:
    // Type 4, width from the screen's current font, text "0".
    StHeader();
    explicit StHeader(TapeInit) {}
    StHeader(const StHeader& other);
    StHeader& operator=(const StHeader& other);
    ~StHeader() override;

    // The width of a new header for a font of that character height:
    // (240 div height + 1) x 2.
    static int DefaultWidth(int charHeight);

    static void Read(reader& in, StHeader* h);
    static void Write(writer& out, const StHeader* h);

    uint8_t type = atUInt;     // bits 0-3
    bool hasValueList = false; // bit 4 of the type byte
    std::string name;
    uint16_t stringParam = 0; // type 8 only
    uint8_t headerByte = 0;
    double minimum = 0; // types 1-7
    double maximum = 0;
    std::string text = "0";
    int32_t width = 0;
    std::unique_ptr<PArray<std::string>> valueList; // with hasValueList
    std::unique_ptr<PArray<StHeader>> nested;       // type 9
};

class AtAttributeType : public virtual TapeBase {
public:
    // Two default columns, sizes 120, second number -1, flags 0x0F, count 1
    // and a new random type number.
    AtAttributeType();
    explicit AtAttributeType(TapeInit) {}
    // Copies everything but flag bit 4 (the columns as new headers).
    AtAttributeType(const AtAttributeType& other);
    AtAttributeType& operator=(const AtAttributeType& other);
    ~AtAttributeType() override;

    // A new random type number.
    static double SetNumbType();

    static void Read(reader& in, AtAttributeType* t);
    static void Write(writer& out, const AtAttributeType* t);

    static constexpr uint8_t kStoredFlags = 0x0F;
    static constexpr uint8_t kLocalMark = 0x10; // set by a document's local list, not stored

    std::string text1;
    std::string text2;
    int32_t sizes[4] = {120, 120, 120, 120};
    double typeNumber = 0;
    double number2 = -1.0;
    uint8_t flags = kStoredFlags;
    int32_t count = 1;
    PArray<StHeader> columns{0, 1, true};
    uint32_t key[4] = {0, 0, 0, 0};
};
