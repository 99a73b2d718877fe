#pragma once
// The text of a dimension.
//
// MdDimensionTextLine is a rich-text line that keeps the parts of a dimension
// inscription apart: prefix, special symbol (diameter, radius...), nominal,
// tolerance, brackets, unit and the line's own free text. For painting and
// measuring it assembles one plain line from its parts and delegates to it;
// every change of a part drops the assembled line.
//
// MdDimensionText is the placed text (MdBaseText) whose rich text holds these
// lines: the first carries the parts, further lines are free text. It turns a
// measured value into the nominal (lengths, angles in degrees, minutes and
// seconds, ordinates in thousandths with sign), adds the deviations of a fit
// designation looked up in the fits library, and lays its lines out around
// the dimension line. Numbers are written with a decimal comma whatever the
// process locale.
//
// Stream forms:
//   MdDimensionTextLine  the TeTextLine part; u16 mask (0x0001 prefix, 0x0002
//                        nominal, 0x0004 tolerance, 0x0008 unit, 0x0010 symbol
//                        begin, 0x0020 symbol end present; 0x1000-0x4000 line
//                        flags 0-2); brackets (u8; an i32 in streams of
//                        version 0x05900053, absent below 0x05900054); the
//                        present elements; the present symbol modifiers as
//                        object pointers
//   MdDimensionText      the MdBaseText part; u8 flags
#include <string>

#include "drawing/annotations/base_text.h"
#include "text/engine/te_line.h"

class GDC;
class MdDimensionText;
class TeBaseElmTextLine;
class TeModify;

class MdDimensionTextLine : public TeTextLine {
public:
    // The one version whose brackets field is 32 bits wide, and the first with
    // the one-byte field.
    static constexpr uint32_t kWideBracketsVersion = 0x05900053;
    static constexpr uint32_t kBracketsVersion = 0x05900054;

    enum LineFlag : uint8_t { kFrame = 0x01, kUnderline = 0x02, kUser97 = 0x04 };

    explicit MdDimensionTextLine(TeBaseText* owner);
    MdDimensionTextLine(TeBaseText* owner, MdDimensionTextLine& other);
    explicit MdDimensionTextLine(TapeInit init);
    ~MdDimensionTextLine() override;

    void Init(TeTextLine& source) override;
    TeTextLine* StrDuplicate(TeBaseText* owner) override;
    void PutStr(unsigned long* colour) override;
    void CreateGabaritLine() override;
    bool is_null() const override;
    void ReadingEnd() override;

    // A non-empty text replaces the part (no modifiers); null or empty
    // removes it.
    void SetStrPrefix(const char* s) { SetPart(prefix, s); }
    void SetStrNominal(const char* s) { SetPart(nominal, s); }
    void SetStrUnit(const char* s) { SetPart(unit, s); }
    void CreateStrTolerance(const char* s) { SetPart(tolerance, s); }
    // The nominal of an angle: degrees and the degree sign, minutes and "'",
    // seconds and "\"", each when its text is not empty.
    void CreateStrNominal(const char* degrees, const char* minutes, const char* seconds);
    void CreateStrAngleNominal(double angle);
    // Stacked deviations, with the designation when one is given.
    void CreateStrToleranceSubSup(const std::string* designation, double upper, double lower);
    void CreateStrToleranceSubSup(const char* head, const TeBaseElmTextLine& upper,
                                  const TeBaseElmTextLine& lower, const char* tail);
    // The plus-minus sign and the value.
    void CreateStrTolerancePlusMinus(double value);
    void CreateStrTolerancePlusMinus(const TeBaseElmTextLine& value);
    // The characters of the upper and lower part of the tolerance's first
    // stacked pair (both left empty when there is none).
    void GetDefectFromTolerance(TeBaseElmTextLine& upper, TeBaseElmTextLine& lower) const;
    void InspectSymetryTolerance(MdDimensionText& text);
    // Whether the tolerance holds the plus-minus sign.
    bool ToleranceHasPlusMinus() const;
    void GetGMSFromNominal(std::string& degrees, std::string& minutes, std::string& seconds) const;

    // 1 to 4 a user-modifier symbol, other values none.
    void SetSpecSymbol(int kind);
    // A character of a symbol font.
    void SetSpecSymbol(const std::string& font, char character);
    int GetSpecSymbol() const;
    void GetSpecSymbolTypOther(std::string& font, char& character) const;
    void SetModSymbolBeg(TeModify* m);
    void SetModSymbolEnd(TeModify* m);

    // The assembled line, built when there is none.
    TeTextLine* CreateNormalTextLine();
    // Drops the tolerance and the assembled line.
    void DeleteTolerance();
    void DropAssembled();

    const TeBaseElmTextLine* Prefix() const { return prefix; }
    const TeBaseElmTextLine* Nominal() const { return nominal; }
    const TeBaseElmTextLine* Tolerance() const { return tolerance; }
    const TeBaseElmTextLine* Unit() const { return unit; }
    const TeModify* SymbolBegin() const { return symBeg; }
    const TeModify* SymbolEnd() const { return symEnd; }

    static void Read(reader& in, MdDimensionTextLine* line);
    static void Write(writer& out, const MdDimensionTextLine* line);

    uint8_t lineFlags = 0;
    uint8_t brackets = 0;

private:
    void SetPart(TeBaseElmTextLine*& part, const char* s);
    void ReplacePart(TeBaseElmTextLine*& part, TeBaseElmTextLine* value);
    void DeleteParts();

    TeModify* symBeg = nullptr;
    TeModify* symEnd = nullptr;
    TeBaseElmTextLine* prefix = nullptr;
    TeBaseElmTextLine* nominal = nullptr;
    TeBaseElmTextLine* tolerance = nullptr;
    TeBaseElmTextLine* unit = nullptr;
    TeTextLine* assembled = nullptr;
};

class MdDimensionText : public MdBaseText {
public:
    enum Flag : uint8_t {
        kHandNominal = 0x02,   // the nominal was typed by hand
        kNoDesignation = 0x04, // the fit designation is not shown
        kNoLookup = 0x08,      // deviations are not looked up
        kAngular = 0x10,       // degrees, minutes and seconds
        kOrdinate = 0x20,      // thousandths with sign
    };
    // The dimension-text kind of the text styles.
    static constexpr int kTextKind = 3;

    // textKind: 0 plain, 1 angular, 2 ordinate.
    MdDimensionText(unsigned char layer, unsigned textKind);
    MdDimensionText(const MdDimensionText& other);
    explicit MdDimensionText(TapeInit init);

    PrObject* Duplicate() const override { return new MdDimensionText(*this); }
    void ReadingEnd(MdObjOwner& owner) override;

    void Init(const MdDimensionText& other);
    // One empty line; the display bits 2 to 5 stay.
    void Clear();
    void DeleteAdditionalText();
    // Lays the lines out and computes the text's extent (frame 0); without a
    // context the screen's is used.
    void CalculateTextGabarit(GDC* dc);
    void SetBegPointForAllLines();
    void PerformTextOfAutoNominal(MdDimensionTextLine& line, double value);
    // Rebuilds nominal and tolerance from the value and a fit designation.
    bool Regenerate(double value, const std::string* designation);
    bool ToleranceNumberIsForbidden(const char* designation) const;
    bool GetNominalForToleranceSelection(double value, double& out) const;

    // The first line, null when the text has none of this class.
    MdDimensionTextLine* FirstLine() const;
    uint8_t GetDimFlags() const { return dimFlags; }
    void SetDimFlags(uint8_t f) { dimFlags = f; }
    bool IsPlain() const { return (dimFlags & (kAngular | kOrdinate)) == 0; }

    static void Read(reader& in, MdDimensionText* obj);
    static void Write(writer& out, const MdDimensionText* obj);

private:
    void ReplaceLines();
    uint8_t dimFlags = 0;
};

// Radians to degrees, minutes and seconds; seconds above 59.5 carry.
void RadToDegreeMinSec(double angle, int& degrees, int& minutes, float& seconds);

// Number texts of the dimensions ("C" formatting, any magnitude).
namespace dimtext {
// printf "%1.<decimals>f" of the value; "nan"/"inf" for those.
std::string Fixed(double v, int decimals, bool plusSign = false);
// Points become commas; trailing zeros and then a trailing comma removed
// when asked.
void ToComma(std::string& s, bool removeZeros);
// The unit factor of the units option (0.1 ... 0.0001, else 1).
double UnitFactor(int units);
} // namespace dimtext
