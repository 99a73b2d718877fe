#pragma once
// The interpreter of user modifier programs: the program file and the queries
// on it. The file is read once, when the interpreter is made.
//
// Program file (object-stream encodings, little-endian):
//   long magic 0x20535342 ("BSS ")
//   titles:   u8 owner flag, u32 count, per record: i16 number, string title,
//             i16 second number, u8 byte
//   programs: u8 owner flag, u32 count, per record: i16 type, u32 word count
//             and the u32 code words, u8 owner flag and u32 count of the
//             constants, then the constants as strings (null: absent)
//   i16 file tag
// A program's type: bits 0-7 the user modifier number, bit 8 a font program
// (else a coordinate program), bit 9 a program of the end modifier.
// A damaged tail keeps the records read before it.
#include <cstdint>
#include <string>

#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"

class writer;

struct TeSSymIntr {
    int type = -1;
    SArray<uint32_t> code;
    PArray<std::string> constants;

    bool Matches(uint8_t number, bool fontMode, bool begin) const {
        return (type & 0xFF) == number && bool(type & 0x100) == fontMode && !(type & 0x200) == begin;
    }
};

struct TeSSymTitle {
    int number = -1;
    std::string title;
    int secondNumber = -1;
    uint8_t byte = 0;
};

class TeInterpret {
public:
    static constexpr int32_t kMagic = 0x20535342;
    enum : uint8_t {
        kHasPrograms = 0x01,
        kLoadSettled = 0x02,
    };

    // Loads the program file named by the text-editor options.
    TeInterpret();
    TeInterpret(const TeInterpret&) = delete;
    TeInterpret& operator=(const TeInterpret&) = delete;
    ~TeInterpret();

    bool Load();
    // Reads a program file; false when it cannot be opened or lacks the magic.
    bool LoadFile(const char* path);
    void CheckErrorLoad();
    bool IsPresentOpForTyp(uint8_t type, bool fontMode, bool begin) const;
    // The first program that matches, or null.
    const TeSSymIntr* FindProgram(uint8_t type, bool fontMode, bool begin) const;

    void LPush(float v) { stack.Add(v); }
    float LPop();

    int16_t fileTag = 0;
    SArray<float> stack;
    PArray<TeSSymIntr>* programs = nullptr;
    PArray<TeSSymTitle>* titles = nullptr;
    uint8_t flags = 0;
};

// Whether text may stand inside user modifier `type`: the file holds a
// coordinate program for its end.
bool IsEnableTextForUserModify(uint8_t type);
// Whether the program file was loaded and holds a program.
bool IsEnableUserModify();

// Writes a program file (the sample and test files of the project's tools).
void WriteModifierPrograms(writer& out, const PArray<TeSSymTitle>& titles, const PArray<TeSSymIntr>& programs,
                           int16_t fileTag);
