/*
 * Holds the data of a text style, with its copying, comparing and streaming, and resolves style
 * ids to such styles. A style keeps four size variants: variant 0 is the fallback, and the others
 * count only when they are marked present and the style flags turn variants on. Copying goes
 * through Assign and the comparisons share SameData, so a new field has to enter Assign, SameData,
 * Read and Write together. The bank adds a default style for ids that give no text style, a parent
 * style that callers swap, and the renumbering of ids from older streams.
 */
#include "text/engine/te_style.h"

#include <cmath>

#include "text/engine/te_library.h"

IMP_PERSISTENT_CLASS(TeTextStyle);

namespace {

bool Near(float a, float b) { return std::fabs(a - b) <= 0.01f; }

// Variants 1-3 get the same sizes although marked absent, so comparing and writing all four never
// meets unset values.
void SetVariants(TeTextStyle& s, float height, float widthFactor, float lineStep) {
    s.ext[0] = TeTextStyleExt{1, height, widthFactor, lineStep};
    for (int i = 1; i < 4; ++i) {
        s.ext[i] = s.ext[0];
        s.ext[i].present = 0;
    }
}

} // namespace

TeTextStyle::TeTextStyle() : WsStyle("Noname") { SetVariants(*this, 3.5f, 1.0f, 7.0f); }

TeTextStyle::TeTextStyle(TapeInit) : WsStyle(TapeInit{}) {}

// The base starts from TapeInit, then Assign fills the WsStyle part and the fields here. A virtual
// call inside a constructor runs this class's own Assign.
TeTextStyle::TeTextStyle(const TeTextStyle& other) : TapeBase(), WsStyle(TapeInit{}), ItTeTextStyleFlags() {
    Assign(other);
}

TeTextStyle::TeTextStyle(float height, float widthFactor, const char* fontName, uint32_t colour,
                         float lineStep, uint8_t alignment, bool bold, bool italic, bool underline,
                         const char* name, float posKS, float stepPre, float stepPst, float leftEdge,
                         float rightEdge)
    : WsStyle(name ? name : "Noname"), fontName(fontName ? fontName : ""), colour(colour), posKS(posKS),
      stepPre(stepPre), stepPst(stepPst), leftEdge(leftEdge), rightEdge(rightEdge) {
    uint8_t f = uint8_t(alignment & kTeAlignMask);
    if (bold) f |= kTeBold;
    if (italic) f |= kTeItalic;
    if (underline) f |= kTeUnderline;
    InitFlags(f);
    if (widthFactor < 0.001f) widthFactor = 1.0f;
    if (height < 0.01f) height = 3.5f;
    // Uses the height corrected just above, so height 0 with step 0 gives 3.5 and then 7.0. The
    // negated test also sends a NaN step to the default.
    if (!(lineStep > 0.0f)) lineStep = 2.0f * height;
    SetVariants(*this, height, widthFactor, lineStep);
}

void TeTextStyle::Assign(const WsStyle& other) {
    WsStyle::Assign(other);
    const TeTextStyle* o = dynamic_cast<const TeTextStyle*>(&other);
    // A source of another style class has already given its WsStyle part; the text fields here
    // then stay as they were.
    if (!o || o == this) return;
    for (int i = 0; i < 4; ++i) ext[i] = o->ext[i];
    fontName = o->fontName;
    colour = o->colour;
    InitFlags(o->GetFlags());
    posKS = o->posKS;
    stepPre = o->stepPre;
    stepPst = o->stepPst;
    leftEdge = o->leftEdge;
    rightEdge = o->rightEdge;
    tabs = o->tabs;
}

// Leaves the font name to the callers. Near accepts 3.50 against 3.505 and rejects 3.50 against
// 3.52.
bool TeTextStyle::SameData(const TeTextStyle& o, bool withNumber) const {
    if (!SameTabs(tabs, o.tabs)) return false;
    if (withNumber && number != o.number) return false;
    if (name != o.name) return false;
    for (int i = 0; i < 4; ++i) {
        if (ext[i].present != o.ext[i].present || !Near(ext[i].height, o.ext[i].height) ||
            !Near(ext[i].widthFactor, o.ext[i].widthFactor) || !Near(ext[i].lineStep, o.ext[i].lineStep))
            return false;
    }
    return colour == o.colour && GetFlags() == o.GetFlags() && Near(posKS, o.posKS) &&
           Near(stepPre, o.stepPre) && Near(stepPst, o.stepPst) && Near(leftEdge, o.leftEdge) &&
           Near(rightEdge, o.rightEdge);
}

bool TeTextStyle::IsEqualWithoutFontName(const WsStyle& other) const {
    const TeTextStyle* o = dynamic_cast<const TeTextStyle*>(&other);
    return o && SameData(*o, true);
}

bool TeTextStyle::operator==(const WsStyle& other) const {
    const TeTextStyle* o = dynamic_cast<const TeTextStyle*>(&other);
    return o && IsEqualWithoutFontName(other) && fontName == o->fontName;
}

// Unlike operator==, this ignores the style number, so equal styles stored under different numbers
// match.
bool TeTextStyle::IsEquivalentData(WsStyle& other) const {
    const TeTextStyle* o = dynamic_cast<const TeTextStyle*>(&other);
    return o && fontName == o->fontName && SameData(*o, false);
}

const TeTextStyleExt& TeTextStyle::GetTextStyleExt(int index) const {
    // Index 0, an index outside 1-3 and an absent variant all fall through to variant 0.
    if ((GetFlags() & kTeVariantsInUse) && index >= 1 && index <= 3 && ext[index].present) return ext[index];
    return ext[0];
}

void TeTextStyle::Read(reader& in, TeTextStyle* s) {
    WsStyle::Read(in, s);
    for (TeTextStyleExt& e : s->ext) {
        bool present = false;
        in >> present >> e.height >> e.height >> e.widthFactor >> e.lineStep;
        e.present = present ? 1 : 0;
    }
    in >> s->fontName >> s->colour;
    uint8_t flags = 0;
    in >> flags;
    s->InitFlags(flags);
    in >> s->posKS >> s->stepPre >> s->stepPst >> s->leftEdge >> s->rightEdge;
    ReadTabs(in, s->tabs);
}

void TeTextStyle::Write(writer& out, const TeTextStyle* s) {
    WsStyle::Write(out, s);
    // The height goes out twice because Read consumes two floats for it.
    for (const TeTextStyleExt& e : s->ext)
        out << bool(e.present) << e.height << e.height << e.widthFactor << e.lineStep;
    out << s->fontName << s->colour << uint8_t(s->GetFlags());
    out << s->posKS << s->stepPre << s->stepPst << s->leftEdge << s->rightEdge;
    WriteTabs(out, s->tabs);
}

// ---- TeBank ---------------------------------------------------------------------

TeBank::TeBank() : defStyle_(new TeTextStyle) {}

TeBank::~TeBank() { delete defStyle_; }

TeTextStyle* TeBank::GetTextStyle(const WsStyleId& id) {
    // A dynamic_cast of null gives null, so an id that finds no style also ends at the default and
    // callers need no null check.
    if (TeTextStyle* s = dynamic_cast<TeTextStyle*>(GetStyle(id))) return s;
    return defStyle_;
}

WsStyleId TeBank::SetIdStyleParent(WsStyleId id) {
    WsStyleId previous = parent_;
    parent_ = id;
    return previous;
}

WsStyleId TeBank::GetIdxStyleForTyp(int textKind) const {
    const PArray<WsStyle>* options = GetOptionsStyles();
    if (!options) return GetNullId();
    // Applies only when the list has exactly TextStyleCount entries; with another length the table
    // below is used even with prjOpt on.
    if (TeOptStyles::prjOpt && options->Count() == TeOptStyles::TextStyleCount()) {
        switch (textKind) {
        case 0: return WsStyleId(0, WsStyleId::wsOptionStyle);
        case 9: return WsStyleId(1, WsStyleId::wsOptionStyle);
        case 10: return WsStyleId(2, WsStyleId::wsOptionStyle);
        default: return GetNullId();
        }
    }
    // Indexed by text kind: kind 2 gives style 12, kind 14 gives 11. The -1 at kind 0 is a filler
    // that the range check keeps from being cast to an unsigned number.
    static const int kDrawing[15] = {-1, 0, 12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 11};
    if (textKind < 1 || textKind > 14) return GetNullId();
    return WsStyleId(uint16_t(kDrawing[textKind]), WsStyleId::wsOptionStyle);
}

void TeBank::WriteTextStyle(writer& out, WsStyleId id) { out << id.GetValue(); }

WsStyleId TeBank::ReadTextStyle(reader& in) const {
    unsigned short value = 0;
    in >> value;
    WsStyleId id(value);
    // Done before the local mapping, which has to see current numbers. An old 11 becomes 12, while
    // 10 and ids of other types stay.
    if (int32_t(in.version()) < 0x0590003E && id.GetType() == WsStyleId::wsOptionStyle && id.GetNumber() > 10)
        id = WsStyleId(uint16_t(id.GetNumber() + 1), WsStyleId::wsOptionStyle);
    if (const WsStyleDefinitionContainer* local = GetLocalStyles()) return local->GetTrueIdAddedContainer(id);
    return id;
}

void TeBank::WriteStyleSavers(writer& out) const { out.writeObjectPointer(GetLocalStyles()); }
