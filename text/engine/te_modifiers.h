#pragma once
// The modifier kinds of a text line. Every class is registered under its own
// name; a stream record is the TeModify part followed by the class's fields.
//
//  kind class          placed      kind class          placed
//   1   TeMDFont       simple       14  TeMDDrob_e     structural
//   2   TeMDColor      simple       15  TeMDUpDn_b     structural
//   4   TeMDItalic     simple       16  TeMDUpDn_u     structural
//   5   TeMDBold       simple       17  TeMDUpDn_d     structural
//   6   TeMDUnderline  simple       18  TeMDUpDn_e     structural
//   7   TeMDTab        simple       19  TeMDRet_b      structural
//   8   TeMDKS         simple       20  TeMDRet_2      structural
//   9   TeMDSupSub_b   structural   21  TeMDRet_e      structural
//  10   TeMDSupSub_2   structural   22  TeMDUser_b     structural
//  11   TeMDSupSub_e   structural   23  TeMDUser_e     structural
//  12   TeMDDrob_b     structural   24  TeMDSym        simple
//  13   TeMDDrob_2     structural   25  TeMDSys_b      structural
//                                   26  TeMDSys_e      structural
// Kind 3 has no class. A structural modifier owns the placeholder character
// 0x01 just before its position. TeModifyPop (no data) is the base of the
// middle and end members 10, 11, 13, 14, 16, 17, 18 and 26.
//
// Fields after the TeModify part: TeMDFont string font name, float height,
// float width factor; TeMDColor u32 colour; TeMDKS the paragraph attributes;
// TeMDSym string symbol font name; every other class nothing.
//
// Laying the modifiers out (opFont, opCoord) belongs to the layout engine:
// simple ones in te_simple.cpp, structures in te_struct.cpp, user modifiers
// in te_run.cpp.
#include "storage/containers/sarray.h"
#include "text/engine/te_modify.h"

// Modifier kinds.
enum TeeModifyKind : uint8_t {
    teFont = 1,
    teColor = 2,
    teItalic = 4,
    teBold = 5,
    teUnderline = 6,
    teTab = 7,
    teKS = 8,
    teSupSubB = 9,
    teSupSub2 = 10,
    teSupSubE = 11,
    teDrobB = 12,
    teDrob2 = 13,
    teDrobE = 14,
    teUpDnB = 15,
    teUpDnU = 16,
    teUpDnD = 17,
    teUpDnE = 18,
    teRetB = 19,
    teRet2 = 20,
    teRetE = 21,
    teUserB = 22,
    teUserE = 23,
    teSym = 24,
    teSysB = 25,
    teSysE = 26,
};

// Simple modifiers act before the character at their position: 1, 2, 4-8, 24.
bool TeIsSimpleKind(uint8_t kind);
// A new modifier of a structural kind (9-23, 25, 26) with its class's partner
// kinds; null for any other kind.
TeModify* TeCreateStructModify(uint8_t kind);

// Restores the saved layout cursor; the base of most middle and end members.
class TeModifyPop : public TeModify {
public:
    TeModifyPop() = default;
    explicit TeModifyPop(TapeInit) {}
    TeModify* Duplicate() const override;
    bool IsOwnKind() const override;
    int opCoord(TeCoordMM& cursor, bool apply) override;
    static void Read(reader& in, TeModifyPop* m) { TeModify::Read(in, m); }
    static void Write(writer& out, const TeModifyPop* m) { TeModify::Write(out, m); }
};

// A modifier class that stores nothing beyond its TeModify part: Kind and its
// partner kinds are constants of the class.
template <class Self, class Base, uint8_t Kind, uint8_t Beg, uint8_t End>
class TeBareModify : public Base {
public:
    TeBareModify() {
        this->kind = Kind;
        this->begKind = Beg;
        this->endKind = End;
    }
    explicit TeBareModify(TapeInit) : TeBareModify() {}
    TeModify* Duplicate() const override {
        Self* copy = new Self;
        copy->position = this->position;
        copy->subKind = DuplicateSubKind(this->subKind);
        return copy;
    }
    bool IsOwnKind() const override { return this->kind == Kind; }
    static void Read(reader& in, Self* m) { TeModify::Read(in, m); }
    static void Write(writer& out, const Self* m) { TeModify::Write(out, m); }

protected:
    // Structural members keep their sub-kind; the on-off kinds 4-6 keep
    // whether it is set; the tabulation has none.
    static uint8_t DuplicateSubKind(uint8_t s) {
        if constexpr (Kind == teTab)
            return 0;
        else if constexpr (Kind == teItalic || Kind == teBold || Kind == teUnderline)
            return s ? 1 : 0;
        else
            return s;
    }
};

// Font height, width factor and font name; sub-kind 1: the stored values
// apply, 0: the style's font.
class TeMDFont : public TeModify {
public:
    TeMDFont() { kind = teFont; }
    explicit TeMDFont(TapeInit) : TeMDFont() {}
    int opFont(TeTsMod& state, bool apply) override;
    TeModify* Duplicate() const override;
    bool IsEqu(const TeModify& other) const override;
    bool IsOwnKind() const override { return kind == teFont; }
    static void Read(reader& in, TeMDFont* m);
    static void Write(writer& out, const TeMDFont* m);

    std::string fontName;
    float height = 0.0f;
    float widthFactor = 0.0f;
};

// Text colour; sub-kind 1: the stored colour applies, 0: the style's.
class TeMDColor : public TeModify {
public:
    TeMDColor() { kind = teColor; }
    explicit TeMDColor(TapeInit) : TeMDColor() {}
    int opFont(TeTsMod& state, bool apply) override;
    TeModify* Duplicate() const override;
    bool IsEqu(const TeModify& other) const override;
    bool IsOwnKind() const override { return kind == teColor; }
    static void Read(reader& in, TeMDColor* m);
    static void Write(writer& out, const TeMDColor* m);

    uint32_t colour = 0;
};

// Sub-kind 1: the opposite of the style's bit, 0: as the style.
class TeMDItalic final : public TeBareModify<TeMDItalic, TeModify, teItalic, 0, 0> {
public:
    using TeBareModify::TeBareModify;
    int opFont(TeTsMod& state, bool apply) override;
};
class TeMDBold final : public TeBareModify<TeMDBold, TeModify, teBold, 0, 0> {
public:
    using TeBareModify::TeBareModify;
    int opFont(TeTsMod& state, bool apply) override;
};
class TeMDUnderline final : public TeBareModify<TeMDUnderline, TeModify, teUnderline, 0, 0> {
public:
    using TeBareModify::TeBareModify;
    int opFont(TeTsMod& state, bool apply) override;
};
// Tabulation to the next tab stop.
class TeMDTab final : public TeBareModify<TeMDTab, TeModify, teTab, 0, 0> {
public:
    using TeBareModify::TeBareModify;
    int opCoord(TeCoordMM& cursor, bool apply) override;
};

// Start of a paragraph: its attributes and, after renumbering, the numbers of
// its levels (never stored). Sub-kind: the paragraph type, low seven bits 0
// plain, 1 numbered and continuing, 2 numbered and starting anew.
class TeMDKS : public TeModify {
public:
    TeMDKS() { kind = teKS; }
    explicit TeMDKS(TapeInit) : TeMDKS() {}
    int opCoord(TeCoordMM& cursor, bool apply) override;
    TeModify* Duplicate() const override;
    bool IsEqu(const TeModify& other) const override;
    bool IsOwnKind() const override { return kind == teKS; }
    static void Read(reader& in, TeMDKS* m);
    static void Write(writer& out, const TeMDKS* m);

    // The number text of a numbered paragraph of a TeText: per level up to
    // the paragraph's, text before, number and text after (the higher
    // levels' texts dropped where a level does not keep them). One buffer
    // shared by all calls; empty for a plain paragraph.
    const std::string& GetNumStr() const;

    SArray<int> numbers;
    TeAttrParagraph attr;
};

// Indices: begin (upper index follows), lower index, end.
class TeMDSupSub_b final : public TeBareModify<TeMDSupSub_b, TeModify, teSupSubB, 255, teSupSubE> {
public:
    using TeBareModify::TeBareModify;
    int opFont(TeTsMod& state, bool apply) override;
    int opCoord(TeCoordMM& cursor, bool apply) override;
};
class TeMDSupSub_2 final : public TeBareModify<TeMDSupSub_2, TeModifyPop, teSupSub2, 255, 255> {
public:
    using TeBareModify::TeBareModify;
};
class TeMDSupSub_e final : public TeBareModify<TeMDSupSub_e, TeModifyPop, teSupSubE, teSupSubB, 255> {
public:
    using TeBareModify::TeBareModify;
    int opFont(TeTsMod& state, bool apply) override;
};
// Fractions: begin (numerator follows), bar, end.
class TeMDDrob_b final : public TeBareModify<TeMDDrob_b, TeModify, teDrobB, 255, teDrobE> {
public:
    using TeBareModify::TeBareModify;
    int opFont(TeTsMod& state, bool apply) override;
    int opCoord(TeCoordMM& cursor, bool apply) override;
};
class TeMDDrob_2 final : public TeBareModify<TeMDDrob_2, TeModifyPop, teDrob2, 255, 255> {
public:
    using TeBareModify::TeBareModify;
};
class TeMDDrob_e final : public TeBareModify<TeMDDrob_e, TeModifyPop, teDrobE, teDrobB, 255> {
public:
    using TeBareModify::TeBareModify;
    int opFont(TeTsMod& state, bool apply) override;
};
// Stacked groups: begin (middle value follows), upper, lower, end.
class TeMDUpDn_b final : public TeBareModify<TeMDUpDn_b, TeModify, teUpDnB, 255, teUpDnE> {
public:
    using TeBareModify::TeBareModify;
    int opFont(TeTsMod& state, bool apply) override;
    int opCoord(TeCoordMM& cursor, bool apply) override;
};
class TeMDUpDn_u final : public TeBareModify<TeMDUpDn_u, TeModifyPop, teUpDnU, 255, 255> {
public:
    using TeBareModify::TeBareModify;
    int opFont(TeTsMod& state, bool apply) override;
};
class TeMDUpDn_d final : public TeBareModify<TeMDUpDn_d, TeModifyPop, teUpDnD, 255, 255> {
public:
    using TeBareModify::TeBareModify;
};
class TeMDUpDn_e final : public TeBareModify<TeMDUpDn_e, TeModifyPop, teUpDnE, teUpDnB, 255> {
public:
    using TeBareModify::TeBareModify;
    int opFont(TeTsMod& state, bool apply) override;
};
// Row blocks: begin, any number of row separators, end.
class TeMDRet_b final : public TeBareModify<TeMDRet_b, TeModify, teRetB, 255, teRetE> {
public:
    using TeBareModify::TeBareModify;
    int opCoord(TeCoordMM& cursor, bool apply) override;
};
class TeMDRet_2 final : public TeBareModify<TeMDRet_2, TeModify, teRet2, 0, 0> {
public:
    using TeBareModify::TeBareModify;
    int opCoord(TeCoordMM& cursor, bool apply) override;
};
class TeMDRet_e final : public TeBareModify<TeMDRet_e, TeModify, teRetE, teRetB, 255> {
public:
    using TeBareModify::TeBareModify;
    int opCoord(TeCoordMM& cursor, bool apply) override;
};
// User modifiers drawn by a modifier program; sub-kind: the program type.
// Their font and coordinate programs run as the walk passes them; a
// coordinate program replayed without applying leaves neither the cursor
// nor the extent changed (te_run.cpp).
class TeMDUser_b final : public TeBareModify<TeMDUser_b, TeModify, teUserB, 255, teUserE> {
public:
    using TeBareModify::TeBareModify;
    int opFont(TeTsMod& state, bool apply) override;
    int opCoord(TeCoordMM& cursor, bool apply) override;
};
class TeMDUser_e final : public TeBareModify<TeMDUser_e, TeModify, teUserE, teUserB, 255> {
public:
    using TeBareModify::TeBareModify;
    int opFont(TeTsMod& state, bool apply) override;
    int opCoord(TeCoordMM& cursor, bool apply) override;
};
// Frame (sub-kind 0) or underline (other) around the enclosed run.
class TeMDSys_b final : public TeBareModify<TeMDSys_b, TeModify, teSysB, 255, teSysE> {
public:
    using TeBareModify::TeBareModify;
    int opCoord(TeCoordMM& cursor, bool apply) override;
};
class TeMDSys_e final : public TeBareModify<TeMDSys_e, TeModifyPop, teSysE, teSysB, 255> {
public:
    using TeBareModify::TeBareModify;
};

// A special symbol: sub-kind the character code, drawn in its own font.
class TeMDSym : public TeModify {
public:
    TeMDSym() { kind = teSym; }
    explicit TeMDSym(TapeInit) : TeMDSym() {}
    TeModify* Duplicate() const override;
    bool IsEqu(const TeModify& other) const override;
    bool IsOwnKind() const override { return kind == teSym; }
    int opCoord(TeCoordMM& cursor, bool apply) override;
    static void Read(reader& in, TeMDSym* m);
    static void Write(writer& out, const TeMDSym* m);

    std::string fontName;
};
