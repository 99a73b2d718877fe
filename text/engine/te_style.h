#pragma once
// The text style body and the process-wide text-style bank.
//
// TeTextStyle stream (after the WsStyle part):
//   4 variants, each: u8 present, float height, float height again (the second
//                     copy is the one kept), float width factor, float line step
//   string font name, u32 colour, u8 style flags,
//   five floats: first-line position, step before, step after, left edge,
//                right edge
//   tab stops (te_modify.h)
//
// The bank resolves style ids to text styles, maps a text kind to its global
// style and reads and writes style ids in text streams. Its owners switch its
// option styles, local styles, fragment container and parent style to the
// document they work on and put the previous values back afterwards.
#include "documents/style.h"
#include "documents/style_bank.h"
#include "text/engine/te_modify.h"

class TeTextStyle : public WsStyle, public ItTeTextStyleFlags {
public:
    // Left, plain, variant 0 = {1, 3.5, 1.0, 7.0}, variants 1-3 the same but
    // not present, "Noname", no font name, colour 0, paragraph values 0.
    TeTextStyle();
    explicit TeTextStyle(TapeInit);
    TeTextStyle(const TeTextStyle& other);
    // A width factor below 0.001 becomes 1.0, a height below 0.01 becomes 3.5,
    // a line step not above 0 twice the height; no name gives "Noname".
    TeTextStyle(float height, float widthFactor, const char* fontName, uint32_t colour, float lineStep,
                uint8_t alignment, bool bold, bool italic, bool underline, const char* name, float posKS,
                float stepPre, float stepPst, float leftEdge, float rightEdge);
    ~TeTextStyle() override = default;

    WsStyle* Duplicate() const override { return new TeTextStyle(*this); }
    void Assign(const WsStyle& other) override;
    bool operator!=(const WsStyle& other) const override { return !(*this == other); }
    bool operator==(const WsStyle& other) const override;
    // Two text styles compare as styles (an exact match, so that the
    // comparison is not ambiguous with its reversed form).
    bool operator==(const TeTextStyle& other) const { return *this == static_cast<const WsStyle&>(other); }
    bool IsEquivalentData(WsStyle& other) const override;
    // Every field but the font name: sizes and paragraph values within 0.01.
    bool IsEqualWithoutFontName(const WsStyle& other) const;

    // Variant index when variants are in use and that one is present, else 0.
    const TeTextStyleExt& GetTextStyleExt(int index) const;

    bool Has(uint8_t bit) const { return GetFlags() & bit; }
    uint8_t Alignment() const { return GetFlags() & kTeAlignMask; }

    static void Read(reader& in, TeTextStyle* style);
    static void Write(writer& out, const TeTextStyle* style);

    TeTextStyleExt ext[4];
    std::string fontName;
    uint32_t colour = 0;
    float posKS = 0.0f;
    float stepPre = 0.0f;
    float stepPst = 0.0f;
    float leftEdge = 0.0f;
    float rightEdge = 0.0f;
    SArray<TeTabs> tabs;

private:
    bool SameData(const TeTextStyle& o, bool withNumber) const;
};

class TeBank : public WsStylesBank {
public:
    TeBank();
    ~TeBank() override;

    WsStyle* GetDefStyle() override { return defStyle_; }
    WsStyle* GetStyleDefault() { return GetDefStyle(); }
    // The text style of an id; the default style when the id resolves to
    // another kind of body.
    TeTextStyle* GetTextStyle(const WsStyleId& id);

    // Sets the parent style; returns the previous one.
    WsStyleId SetIdStyleParent(WsStyleId id);
    WsStyleId GetIdStyleParent() const { return parent_; }

    // The global style of a text kind: a system id, or the null id.
    WsStyleId GetIdxStyleForTyp(int textKind) const;

    static void WriteTextStyle(writer& out, WsStyleId id);
    // Streams before 0x0590003E numbered the system styles from 11 on one
    // lower; ids added while reading map to their final ids.
    WsStyleId ReadTextStyle(reader& in) const;
    // The local style container as an object pointer (null when none).
    void WriteStyleSavers(writer& out) const;

private:
    TeTextStyle* defStyle_;
    WsStyleId parent_;
};
