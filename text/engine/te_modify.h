#pragma once
// The values that inline modifiers work on and the base of every modifier:
//   TeTsMod          the font state at a position of a line;
//   TeModify         the persistent base of the modifier kinds (te_modifiers.h);
//   TeAttrParagraph  paragraph attributes, each set or not defined (then the
//                    text style's value applies);
//   TeTabs           one tab stop.
//
// Stream forms (little-endian):
//   TeTsMod          float height, float width factor, string font name,
//                    u32 colour, u8 style flags
//   TeModify         i16 position, u8 kind, u8 sub-kind; the partner kinds are
//                    constants of each class and are not stored. Positions are
//                    32-bit in memory: a position above 32767 has no stream form
//                    and fails the write (0xFFFFFFFF, not placed, is 0xFFFF).
//   TeAttrParagraph  u8 alignment, seven u16 (line step, step before, step
//                    after, left edge, right edge, first-line position,
//                    numbering level), u16 style id (through the text-style
//                    bank), u8 tab flags, the tab stops
//   tab stops        u32 count, then per stop i16 position, u8 tab kind,
//                    u8 filler kind (only the low 4 bits of each count)
#include <cstdint>
#include <string>

#include "documents/style_id.h"
#include "gui/flags.h"
#include "storage/containers/sarray.h"
#include "storage/stream.h"

class TeTextLine;
struct TeCoordMM;

// One size variant of a text style, copied as a block into a font state.
struct TeTextStyleExt {
    uint8_t present = 0;
    float height = 0.0f;      // mm
    float widthFactor = 0.0f; // 1.0: the font's natural width
    float lineStep = 0.0f;    // mm
};

// Style flag bits shared by font states and text styles.
enum : uint8_t {
    kTeAlignMask = 0x03,
    kTeBold = 0x04,
    kTeItalic = 0x08,
    kTeUnderline = 0x10,
    kTeVariantsInUse = 0x80, // text styles only
};

// The colour that stands for the style's colour.
inline constexpr uint32_t kTeStyleColour = 0xFF000000u;

// The font state at a position of a line.
class TeTsMod final : public ItTeTextStyleFlags {
public:
    TeTsMod() = default;
    TeTsMod(const TeTsMod&) = default;
    TeTsMod& operator=(const TeTsMod&) = default;
    ~TeTsMod() = default;

    bool Has(uint8_t bit) const { return GetFlags() & bit; }
    void Set(uint8_t bit, bool on) { InitFlags(on ? (GetFlags() | bit) : (GetFlags() & ~bit)); }

    // The present byte and the line step of the variant are not stored.
    static void Read(reader& in, TeTsMod* state);
    static void Write(writer& out, const TeTsMod* state);

    TeTextStyleExt ext;
    std::string fontName;
    uint32_t colour = 0;
};

// The same size group: equal present bytes, heights, width factors and line
// steps within 0.01 mm. The same font state: also the same font name, colour
// and bold, italic and underline flags.
bool TeSameSizeGroup(const TeTsMod& a, const TeTsMod& b);
bool TeSameFontState(const TeTsMod& a, const TeTsMod& b);

// Height x 2/3 and x 1.5: the parts of indices, fractions and stacked groups.
void MakeFontSmall(TeTsMod& state);
void MakeFontBig(TeTsMod& state);

// One tab stop: position in 0.01 mm from the line's origin; low nibble the tab
// kind (0 left, 1 centre, 2 right, other decimal), high nibble the filler.
struct TeTabs {
    uint32_t position = 0;
    uint8_t kinds = 0;

    uint8_t Kind() const { return kinds & 0x0F; }
    uint8_t Filler() const { return kinds >> 4; }
    bool operator==(const TeTabs& o) const { return position == o.position && kinds == o.kinds; }
};

void WriteTabs(writer& out, const SArray<TeTabs>& tabs);
// Replaces the stops by those of the stream; stops at the first error.
void ReadTabs(reader& in, SArray<TeTabs>& tabs);
// Same count and every stop equal.
bool SameTabs(const SArray<TeTabs>& a, const SArray<TeTabs>& b);

// Paragraph attributes. Numbers are 0.01 mm in 16 bits, 0xFFFF not defined;
// the line step, paragraph steps and edges are signed, the first-line position
// carries a bias of 32767.
class TeAttrParagraph {
public:
    static constexpr uint16_t kNotDefined = 0xFFFF;
    static constexpr uint8_t kNoAlign = 255;
    static constexpr uint16_t kPosBias = 0x7FFF;
    static constexpr uint8_t kOwnTabs = 0x01;

    TeAttrParagraph() = default;
    TeAttrParagraph(uint8_t alignment, unsigned step, unsigned stepPre, unsigned stepPst, unsigned leftEdge,
                    unsigned rightEdge, unsigned posKS, unsigned level, WsStyleId style, uint8_t tabFlags,
                    const SArray<TeTabs>& tabs);
    TeAttrParagraph(const TeAttrParagraph& other) { *this = other; }
    TeAttrParagraph& operator=(const TeAttrParagraph& other);

    // The style id does not count.
    bool operator==(const TeAttrParagraph& other) const;
    bool operator!=(const TeAttrParagraph& other) const { return !(*this == other); }
    // An alignment, one of the six numbers or own tab stops is defined.
    bool IsChanged() const;
    // Takes what the source defines (not the level or the style).
    void CopyOnlyChanged(const TeAttrParagraph& source);
    // Undefines what equals the reference (not the level or the style).
    void SetNDEFifEqu(const TeAttrParagraph& reference);

    // A stored number as millimetres (signed, 0.01 mm).
    static float ToMM(uint16_t v) { return int16_t(v) * 0.01f; }

    static void Read(reader& in, TeAttrParagraph& attr);
    static void Write(writer& out, const TeAttrParagraph& attr);

    uint8_t alignment = kNoAlign;
    uint16_t step = kNotDefined;
    uint16_t stepPre = kNotDefined;
    uint16_t stepPst = kNotDefined;
    uint16_t leftEdge = kNotDefined;
    uint16_t rightEdge = kNotDefined;
    uint16_t posKS = kNotDefined;
    uint16_t level = 0;
    WsStyleId style;
    uint8_t tabFlags = 0;
    SArray<TeTabs> tabs;
};

// The persistent base of every inline modifier.
class TeModify : public TapeBase {
public:
    static constexpr uint32_t kNoPosition = 0xFFFFFFFFu;
    // The largest position that a stream can hold.
    static constexpr uint32_t kMaxStreamPosition = 0x7FFF;

    TeModify() = default;
    explicit TeModify(TapeInit) {}
    ~TeModify() override = default;

    // Changes the font state when a line walk passes the modifier.
    virtual int opFont(TeTsMod& state, bool apply);
    // Moves the layout cursor.
    virtual int opCoord(TeCoordMM& cursor, bool apply);
    // A new modifier of the same class and position, without a line.
    virtual TeModify* Duplicate() const;
    // Kind, sub-kind and position equal; kinds with data compare it too.
    virtual bool IsEqu(const TeModify& other) const;
    // Whether the stored kind is one this class stands for; the class alone
    // decides how a modifier is sorted and applied, so a read modifier whose
    // kind belongs to another class is dropped.
    virtual bool IsOwnKind() const;

    // The first-line position of the modifier's line.
    float GetPosKS() const;
    // The next tab stop at or right of x on the modifier's line; always true.
    bool GetRightPosTabulator(float x, float& position, uint8_t& tabKind, uint8_t& fillerKind) const;

    // ---- services while the engine applies the modifier (te_measure.cpp) ----
    // The index of the modifier being applied.
    uint32_t GetTecPos() const;
    uint32_t GetLastPos(uint8_t kind, uint8_t beginKind, uint8_t endKind) const;
    void CreateLine(float x1, float y1, float x2, float y2, bool flag);
    void CreateCircle(float cx, float cy, float r);
    void PutText(TeCoordMM& cursor, const std::string& s);
    TeTsMod GetFont() const;
    TeTsMod* GetPtrFont() const;
    // Rectangles of parts of the line ({left, top, right, bottom}); all
    // zeros while measuring is switched off.
    const float* GetRectBase(uint32_t index, uint8_t endKind, uint8_t beginKind, uint8_t endKind2);
    const float* GetRectStr(uint32_t first, uint32_t last);

    static void Read(reader& in, TeModify* m);
    static void Write(writer& out, const TeModify* m);

    uint32_t position = kNoPosition;
    uint8_t kind = 0;
    uint8_t subKind = 0;
    uint8_t begKind = 0;
    uint8_t endKind = 0;
    TeTextLine* line = nullptr; // the holder, not owned, not stored
};

// The special symbol that stands for a sign kind (0 for an unknown kind).
int GetTypSpecznac(int sign);
