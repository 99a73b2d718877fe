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
#include "text/engine/te_engine.h"

class writer;
class TeTextLine;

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

    // Runs the first program that matches; target is the font state (a
    // TeTsMod) in font mode, else the layout cursor (a TeCoordMM).
    void Run(TeTextLine* line, uint8_t type, bool fontMode, bool begin, void* target);
    // Runs one program (the tools and tests run programs of their own).
    void RunProgram(const TeSSymIntr& program, TeTextLine* line, bool fontMode, void* target);
    // The extent of the text enclosed by the current user modifier pair, all
    // zeros while measuring is off or without a line.
    TeRect GetBase(TeTextLine* line);
    // Pushes are dropped once the value stack holds kStackCap values.
    void LPush(float v);
    // 0.0 on an empty stack.
    float LPop();
    // Continues at the first word equal to key when there is one (pc is set to
    // its index, which is returned); else pc is left and the index of the code's
    // end is returned (its group-0 word, or its length without one).
    int FindLabel(int& pc, const TeSSymIntr& program, uint32_t key) const;
    // One jump word: continues at label (word & 0xFF) when its condition holds.
    void opJMP(int& pc, const TeSSymIntr& program, uint32_t word);

    // A run executes at most this many words.
    static constexpr uint32_t kWordBudget = 100000;
    // The value stack and the engine's cursor and font stacks grow no further.
    static constexpr uint32_t kStackCap = 4096;
    // Runs nested through measuring the enclosed text deeper than this do
    // nothing.
    static constexpr int kNestCap = 16;

    // The registers as the last run left them and the words it executed.
    float lastRegisters[16] = {};
    uint32_t lastWords = 0;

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
