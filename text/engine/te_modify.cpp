/*
 * Supplies the values that inline modifiers work on and the default behaviour of the modifier
 * base. Paragraph attributes work in layers: one method undefines what equals a reference, another
 * lays the defined values over a second set, and a reserved value marks a number as not defined.
 * Positions are 16-bit in streams and 32-bit in memory, so the readers widen with sign and the
 * writers narrow again. The tab search asks the line holding the modifier for its left edge, stops
 * and step, and falls back to fixed values when there is no line.
 */
#include "text/engine/te_modify.h"

#include <cmath>

#include "storage/iobuf.h"
#include "text/engine/te_line.h"
#include "text/engine/te_library.h"
#include "text/engine/te_style.h"

IMP_PERSISTENT_CLASS(TeModify);

// ---- TeTsMod --------------------------------------------------------------------

void TeTsMod::Read(reader& in, TeTsMod* state) {
    in >> state->ext.height >> state->ext.widthFactor >> state->fontName >> state->colour;
    uint8_t flags = 0;
    in >> flags;
    // The present byte and the line step are not read, so they keep whatever the state held
    // before.
    state->InitFlags(flags);
}

void TeTsMod::Write(writer& out, const TeTsMod* state) {
    out << state->ext.height << state->ext.widthFactor << state->fontName << state->colour
        << uint8_t(state->GetFlags());
}

bool TeSameSizeGroup(const TeTsMod& a, const TeTsMod& b) {
    return a.ext.present == b.ext.present && std::fabs(a.ext.height - b.ext.height) <= 0.01f &&
           std::fabs(a.ext.widthFactor - b.ext.widthFactor) <= 0.01f &&
           std::fabs(a.ext.lineStep - b.ext.lineStep) <= 0.01f;
}

bool TeSameFontState(const TeTsMod& a, const TeTsMod& b) {
    // The alignment bits and the variants bit are masked out, so states differing only there count
    // as the same font.
    constexpr uint8_t kFlags = kTeBold | kTeItalic | kTeUnderline;
    return TeSameSizeGroup(a, b) && a.fontName == b.fontName && a.colour == b.colour &&
           (a.GetFlags() & kFlags) == (b.GetFlags() & kFlags);
}

// Only the height changes; width factor and line step stay. MakeFontBig is the inverse apart from
// rounding: 3 mm becomes 2 mm and then 3 mm again.
void MakeFontSmall(TeTsMod& state) { state.ext.height = state.ext.height * 2.0f / 3.0f; }

void MakeFontBig(TeTsMod& state) { state.ext.height = state.ext.height * 1.5f; }

// ---- tab stops ------------------------------------------------------------------

void WriteTabs(writer& out, const SArray<TeTabs>& tabs) {
    out.writeU32(tabs.Count());
    for (const TeTabs& t : tabs) {
        // Each stop takes four bytes, two for the position and one each for kind and filler;
        // ReadTabs divides by that size.
        out << int16_t(t.position);
        out << uint8_t(t.Kind()) << uint8_t(t.Filler());
    }
}

void ReadTabs(reader& in, SArray<TeTabs>& tabs) {
    // The old stops go first, so a stream that fails at the count leaves an empty list.
    tabs.SetCapacity(0, true);
    uint32_t count = in.readU32();
    if (!in.good()) return;
    // The count comes from the stream and may be damaged, so the reservation is limited to what
    // the remaining bytes can hold: a count of 1000000 with 40 bytes left reserves 10.
    const std::size_t fits = in.remaining() / 4;
    tabs.ReallocItems(uint32_t(count < fits ? count : fits), true);
    for (uint32_t i = 0; i < count; ++i) {
        short position = 0;
        uint8_t kind = 0, filler = 0;
        in >> position >> kind >> filler;
        // Stops read completely before the error stay in the list.
        if (!in.good()) break;
        TeTabs t;
        // Widening with sign lets a negative position survive a round trip: -1 becomes 0xFFFFFFFF,
        // which WriteTabs narrows to -1 again.
        t.position = uint32_t(int32_t(position));
        // Kind 2 with filler 3 is packed as 0x32; the upper four bits of either byte are dropped.
        t.kinds = uint8_t((kind & 0x0F) | ((filler & 0x0F) << 4));
        tabs.Add(t);
    }
}

// Order matters: the same stops in another order are not the same.
bool SameTabs(const SArray<TeTabs>& a, const SArray<TeTabs>& b) {
    if (a.Count() != b.Count()) return false;
    for (uint32_t i = 0; i < a.Count(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

// ---- TeAttrParagraph ------------------------------------------------------------

TeAttrParagraph::TeAttrParagraph(uint8_t alignment, unsigned step, unsigned stepPre, unsigned stepPst,
                                 unsigned leftEdge, unsigned rightEdge, unsigned posKS, unsigned level,
                                 WsStyleId style, uint8_t tabFlags, const SArray<TeTabs>& tabs)
    : alignment(alignment), step(uint16_t(step)), stepPre(uint16_t(stepPre)), stepPst(uint16_t(stepPst)),
      leftEdge(uint16_t(leftEdge)), rightEdge(uint16_t(rightEdge)), posKS(uint16_t(posKS)),
      level(uint16_t(level)), style(style), tabFlags(tabFlags) {
    // The parameter hides the member, hence this. The numbers above are cut to 16 bits, so an
    // argument of 0xFFFFFFFF becomes kNotDefined.
    this->tabs = tabs;
}

// The copy constructor also goes through here, so a new field must be added to this list or copies
// will lose it.
TeAttrParagraph& TeAttrParagraph::operator=(const TeAttrParagraph& o) {
    if (this == &o) return *this;
    alignment = o.alignment;
    step = o.step;
    stepPre = o.stepPre;
    stepPst = o.stepPst;
    leftEdge = o.leftEdge;
    rightEdge = o.rightEdge;
    posKS = o.posKS;
    level = o.level;
    style = o.style;
    tabFlags = o.tabFlags;
    tabs = o.tabs;
    return *this;
}

// The level counts although the style id does not.
bool TeAttrParagraph::operator==(const TeAttrParagraph& o) const {
    return alignment == o.alignment && step == o.step && stepPre == o.stepPre && stepPst == o.stepPst &&
           leftEdge == o.leftEdge && rightEdge == o.rightEdge && posKS == o.posKS && level == o.level &&
           tabFlags == o.tabFlags && SameTabs(tabs, o.tabs);
}

namespace {
// The six numbers that IsChanged, CopyOnlyChanged and SetNDEFifEqu look at.
constexpr uint16_t TeAttrParagraph::*kSixNumbers[] = {
    &TeAttrParagraph::step,     &TeAttrParagraph::stepPre,   &TeAttrParagraph::stepPst,
    &TeAttrParagraph::leftEdge, &TeAttrParagraph::rightEdge, &TeAttrParagraph::posKS,
};
} // namespace

bool TeAttrParagraph::IsChanged() const {
    // The flag decides for the tabs, so an own but empty list still counts as a change.
    if (alignment != kNoAlign || (tabFlags & kOwnTabs)) return true;
    for (auto field : kSixNumbers)
        if (this->*field != kNotDefined) return true;
    return false;
}

void TeAttrParagraph::CopyOnlyChanged(const TeAttrParagraph& source) {
    if (source.alignment != kNoAlign) alignment = source.alignment;
    for (auto field : kSixNumbers)
        if (source.*field != kNotDefined) this->*field = source.*field;
    // Tab stops are replaced as a whole, never merged; an own empty list removes the stops of the
    // target.
    if (source.tabFlags & kOwnTabs) {
        tabs = source.tabs;
        tabFlags |= kOwnTabs;
    }
}

// The comparison is exact: a step of 500 against 500 becomes kNotDefined, while 501 stays. Laying
// the result over the reference with CopyOnlyChanged gives back the numbers and alignment that
// were defined before.
void TeAttrParagraph::SetNDEFifEqu(const TeAttrParagraph& reference) {
    if (alignment == reference.alignment) alignment = kNoAlign;
    for (auto field : kSixNumbers)
        if (this->*field == reference.*field) this->*field = kNotDefined;
    // Two empty lists are also the same, so the own-tabs flag is dropped then too.
    if (SameTabs(tabs, reference.tabs)) {
        tabFlags &= uint8_t(~kOwnTabs);
        tabs.SetCapacity(0, true);
    }
}

void TeAttrParagraph::Read(reader& in, TeAttrParagraph& a) {
    in >> a.alignment >> a.step >> a.stepPre >> a.stepPst >> a.leftEdge >> a.rightEdge >> a.posKS >> a.level;
    // The style id lies between the level and the tab flags, and it is read through the bank, so
    // the chain is split here to keep the stream order.
    a.style = DataBank::GetTeBank()->ReadTextStyle(in);
    in >> a.tabFlags;
    ReadTabs(in, a.tabs);
}

void TeAttrParagraph::Write(writer& out, const TeAttrParagraph& a) {
    out << a.alignment << a.step << a.stepPre << a.stepPst << a.leftEdge << a.rightEdge << a.posKS << a.level;
    TeBank::WriteTextStyle(out, a.style);
    out << a.tabFlags;
    WriteTabs(out, a.tabs);
}

// ---- TeModify -------------------------------------------------------------------

int TeModify::opFont(TeTsMod&, bool) { return 0; }

// Leaves the cursor alone and returns 0, so kinds that do not affect the layout need no override.
int TeModify::opCoord(TeCoordMM&, bool) { return 0; }

// The copy has no line and belongs to the caller; its sub-kind stays 0.
TeModify* TeModify::Duplicate() const {
    TeModify* copy = new TeModify;
    copy->position = position;
    copy->kind = kind;
    return copy;
}

// The holding line is not compared, so modifiers on different lines can be equal.
bool TeModify::IsEqu(const TeModify& o) const {
    return kind == o.kind && subKind == o.subKind && position == o.position;
}

bool TeModify::IsOwnKind() const {
    // The plain base stands for the kinds that no class has.
    return kind == 0 || kind == 3 || kind > teSysE;
}

float TeModify::GetPosKS() const { return line ? line->GetDefPosKS() : 0.0f; }

// Tries three sources in turn: the left edge on a paragraph's first line, the line's tab stops,
// then regular steps beyond the last stop. Left edge and steps report kind 0 and filler 0.
bool TeModify::GetRightPosTabulator(float x, float& position, uint8_t& tabKind, uint8_t& fillerKind) const {
    tabKind = fillerKind = 0;
    if (line && line->IsBeginParagraph()) {
        float left = line->GetDefLeftEdge();
        // With a hanging indent the edge acts as a stop: for x 8 and edge 15 the result is 15.
        // Once x has reached the edge, the search goes on to the real stops.
        if (left > x) {
            position = left;
            return true;
        }
    }
    // This step holds without a line; GetDefPosTab receives its address and can set another.
    float step = 10.0f;
    static const SArray<TeTabs> none;
    const SArray<TeTabs>& stops = line ? line->GetDefPosTab(&step) : none;
    const TeTabs* best = nullptr;
    float largest = 0.0f;
    for (const TeTabs& t : stops) {
        float p = float(t.position) * 0.01f;
        if (p > largest) largest = p;
        // The stops need not be sorted, as the smallest suitable position wins. A stop exactly at
        // x qualifies.
        if (p >= x && (!best || t.position < best->position)) best = &t;
    }
    if (best) {
        position = float(best->position) * 0.01f;
        tabKind = best->Kind();
        fillerKind = best->Filler();
        return true;
    }
    // The steps are counted at once: adding them one by one stops changing
    // the value far from 0 and would never reach x.
    double v = largest;
    // From x 0 upwards, whole steps are added to the last stop: with last stop 25, step 10 and x
    // 42, ceil(1.7) is 2 and the result is 45. If the last stop already equals x, nothing is
    // added.
    if (x >= 0) {
        if (v < x) v += std::ceil((double(x) - v) / step) * step;
    } else {
        double limit = double(x) - step;
        if (v > limit) v -= std::ceil((v - limit) / step) * step;
    }
    position = float(v);
    return true;
}

void TeModify::Read(reader& in, TeModify* m) {
    short position = 0;
    in >> position >> m->kind >> m->subKind;
    // Sign extension turns the stored 0xFFFF back into kNoPosition, while 0 to 32767 stay
    // unchanged.
    m->position = uint32_t(int32_t(position));
    m->line = nullptr;
}

void TeModify::Write(writer& out, const TeModify* m) {
    if (m->position != kNoPosition && m->position > kMaxStreamPosition) {
        // The position has no 16-bit form: wrapping it would move the
        // modifier elsewhere in the line.
        out.setState(iobuf::kBadFormat);
        return;
    }
    // kNoPosition passes the check above and narrows to -1, the form that Read widens again.
    out << short(m->position) << m->kind << m->subKind;
}

// The order of the table is the mapping: sign 2 gives 77, while -1 and 10 give 0. No entry is 0,
// so 0 clearly means an unknown sign.
int GetTypSpecznac(int sign) {
    static const int kSymbols[] = {2, 14, 77, 1, 81, 4, 3, 30, 32, 31};
    return sign >= 0 && sign < 10 ? kSymbols[sign] : 0;
}
