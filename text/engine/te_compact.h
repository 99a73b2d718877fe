#pragma once
// Compact copies of texts: the content of a line (characters, modifiers, the
// inline object) or of a whole text, without origin, gabarit or owner; kept by
// documents that hold many small texts, compared, turned back into texts and
// written as one line with escape codes.
//
// Streams:
//   compact line  char presence (1, or 0 for none and nothing follows; no
//                 presence byte before format 0x05400002), string text,
//                 modifiers (u8 owner flag, u32 count, object pointers),
//                 inline object (object pointer)
//   compact text  presence as above, lines (u8 owner flag, u32 count, compact
//                 lines), u16 cell id, u16 first key, u16 second key (the low
//                 16 bits; read back zero-extended)
// Read lines are repaired as text lines are: foreign kinds are dropped and
// structures without their begin removed.
#include <cstdint>
#include <string>

#include "storage/containers/parray.h"
#include "storage/stream.h"

class MdFrgDefinition;
class TeBaseText;
class TeLineData;
class TeModify;
class TeTextLine;

class TeBaseElmTextLine {
public:
    explicit TeBaseElmTextLine(const TeTextLine* source = nullptr);
    explicit TeBaseElmTextLine(const TeBaseElmTextLine* source);
    TeBaseElmTextLine(const TeBaseElmTextLine&) = delete;
    ~TeBaseElmTextLine();

    TeBaseElmTextLine& operator=(const TeTextLine& source);
    TeBaseElmTextLine& operator=(const TeBaseElmTextLine& source);

    void CopyToTextLine(TeTextLine& target) const;
    void ReadingEnd();
    void SetNewStr(const std::string& s, bool paragraph);
    void SetNewStr(const char* s, bool paragraph);
    void SetNewEmptyStr(bool paragraph);
    bool IsEquModify(const PArray<TeModify>& other) const;
    bool IsEquModify(const TeBaseElmTextLine& other) const { return IsEquModify(other.modifiers); }
    bool IsEquModify(const TeTextLine& other) const;
    bool IsEqu(const TeBaseElmTextLine& other) const;
    bool IsEqu(const TeTextLine& other) const;
    bool IsLTModify(const TeBaseElmTextLine& other) const;
    bool IsLT(const TeBaseElmTextLine& other) const;
    // Appends the escape form.
    void ToStr(std::string& out, unsigned char flag) const;

    TeLineData* lineData = nullptr;
    std::string text;
    PArray<TeModify> modifiers;

private:
    void Clear();
};

class TeBaseElmText {
public:
    TeBaseElmText(const TeBaseText* source, unsigned cellId, unsigned firstKey, unsigned secondKey);
    explicit TeBaseElmText(const TeBaseElmText* source = nullptr);
    TeBaseElmText(const TeBaseElmText&) = delete;
    ~TeBaseElmText() = default;

    TeBaseElmText& operator=(const TeBaseText& source);
    TeBaseElmText& operator=(const TeBaseElmText& source);

    bool IsEmpty() const;
    bool IsEqu(const TeBaseElmText& other, bool ignoreNumbers) const;
    bool IsEqu(const TeBaseText& other) const;
    void ReadingEnd();
    bool ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement);
    void CopyToBaseText(TeBaseText& target, unsigned* cellId) const;
    // Removes the modifiers of kinds 1 to 8.
    void DeleteFontModify();
    // The escape forms of the lines, separated by one blank.
    void ToStr(std::string& out, unsigned char flag) const;

    PArray<TeBaseElmTextLine> lines;
    uint32_t cellId = 0;
    uint32_t firstKey = 0xFFFFFFFFu;
    uint32_t secondKey = 0xFFFFFFFFu;
};

// The first format with a presence byte.
inline constexpr uint32_t kTeCompactPresenceVersion = 0x05400002;

reader& operator>>(reader& in, TeBaseElmTextLine*& line);
writer& operator<<(writer& out, const TeBaseElmTextLine* line);
reader& operator>>(reader& in, TeBaseElmText*& text);
writer& operator<<(writer& out, const TeBaseElmText* text);
// Arrays of compact texts: u8 owner flag, u32 count, the texts. The reader
// empties the array, stops at the first failure and keeps what it read.
reader& operator>>(reader& in, PArray<TeBaseElmText>& texts);
writer& operator<<(writer& out, const PArray<TeBaseElmText>& texts);
