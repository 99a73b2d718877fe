#pragma once
// Multi-level paragraph numbering of a TeText.
//
// Entry 0 of the levels is the default description (null when the text has
// none); entries 1 and up describe particular levels, found by their level
// field. What no description gives comes from the text-editor options.
//
// Stream form:
//   u8 font flags (255: no own font)
//   i16 entry count including entry 0, negated when entry 0 is null
//   the entries from 0 (or 1), each: string text before, i16 number form,
//     string text after, i16 start, bool save previous text, i16 level
//   float gap, bool gap flag          only when entry 0 exists
//   the own font (TeTsMod form)       only when the font flags are not 255
#include <string>

#include "storage/containers/parray.h"
#include "text/engine/te_modify.h"

class TeText;

// Number forms: 1 arabic, 2 and 3 roman upper and lower case, 4 and 5 Latin
// letters, 6 and 7 Cyrillic letters (Windows Cyrillic code page).
enum tee_TypNum : int {
    teNumArabic = 1,
    teNumRomanUpper = 2,
    teNumRomanLower = 3,
    teNumLatinUpper = 4,
    teNumLatinLower = 5,
    teNumCyrillicUpper = 6,
    teNumCyrillicLower = 7,
};

struct TeLevelNum {
    std::string before;
    int form = 0;
    std::string after;
    int start = 1;
    bool savePrevious = true;
    int level = -1;
};

class TeNum {
public:
    static constexpr uint8_t kNoFont = 255;
    // Font flag bits: set = the property follows the text's style.
    enum : uint8_t {
        kFlagFontName = 0x01,
        kFlagHeight = 0x02,
        kFlagWidth = 0x04,
        kFlagItalic = 0x08,
        kFlagBold = 0x10,
        kFlagUnderline = 0x20,
        kFlagColour = 0x40,
    };

    explicit TeNum(TeText* owner);
    TeNum(const TeNum& other);
    TeNum& operator=(const TeNum& other);
    ~TeNum();

    // The first entry from 1 on for the level, else entry 0 (may be null).
    const TeLevelNum* GetLevel(int level) const;
    std::string GetTxtBefore(int level) const;
    int GetTxtNum(int level) const;
    std::string GetTxtAfter(int level) const;
    int GetBegNum(int level) const;
    bool GetSavText(int level) const;
    float GetZazor() const;
    bool GetFlZazor() const;
    // Compares the five values against entry 0, or against the options when
    // there is no entry 0 or againstOptions is set.
    bool IsEqDefault(const TeLevelNum& level, bool againstOptions) const;

    // Marks, from the own font, which properties equal the text's style.
    void SetFlagEqParentStyle();
    // Copies the marked properties of the text's style into the own font.
    void LoadStyleToFlag();
    // The font state of the numbers.
    TeTsMod GetDefTs();

    TeText* owner;
    uint8_t fontFlags = kNoFont;
    TeTsMod* font = nullptr;
    float gap = 0.0f;
    bool gapFlag = false;
    PArray<TeLevelNum> levels;
};

writer& operator<<(writer& out, const TeNum& num);
reader& operator>>(reader& in, TeNum& num);

// The text of a number in a form; one process-wide string, overwritten by the
// next call. Negative values give "" in forms 2-7; other forms give "".
const std::string& ConvertIntToStr(int value, int form);
