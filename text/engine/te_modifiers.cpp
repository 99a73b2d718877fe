/*
 * Creates, copies, compares and streams the modifier kinds of a text line. The classes that carry
 * data pass the base part first in both Read and Write, then their own fields in one fixed order,
 * so the two sides must change together. Kinds without data take their copying and streaming from
 * the TeBareModify template, and the structural ones are made through a factory that maps a kind
 * to its class. Copies come back without a holding line, so the caller has to place them. The
 * paragraph start also builds its number text here, from its level numbers and the numbering of
 * the text that owns its line.
 */
#include "text/engine/te_modifiers.h"

#include <cmath>

#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

IMP_PERSISTENT_CLASS(TeModifyPop);
IMP_PERSISTENT_CLASS(TeMDFont);
IMP_PERSISTENT_CLASS(TeMDColor);
IMP_PERSISTENT_CLASS(TeMDItalic);
IMP_PERSISTENT_CLASS(TeMDBold);
IMP_PERSISTENT_CLASS(TeMDUnderline);
IMP_PERSISTENT_CLASS(TeMDTab);
IMP_PERSISTENT_CLASS(TeMDKS);
IMP_PERSISTENT_CLASS(TeMDSupSub_b);
IMP_PERSISTENT_CLASS(TeMDSupSub_2);
IMP_PERSISTENT_CLASS(TeMDSupSub_e);
IMP_PERSISTENT_CLASS(TeMDDrob_b);
IMP_PERSISTENT_CLASS(TeMDDrob_2);
IMP_PERSISTENT_CLASS(TeMDDrob_e);
IMP_PERSISTENT_CLASS(TeMDUpDn_b);
IMP_PERSISTENT_CLASS(TeMDUpDn_u);
IMP_PERSISTENT_CLASS(TeMDUpDn_d);
IMP_PERSISTENT_CLASS(TeMDUpDn_e);
IMP_PERSISTENT_CLASS(TeMDRet_b);
IMP_PERSISTENT_CLASS(TeMDRet_2);
IMP_PERSISTENT_CLASS(TeMDRet_e);
IMP_PERSISTENT_CLASS(TeMDUser_b);
IMP_PERSISTENT_CLASS(TeMDUser_e);
IMP_PERSISTENT_CLASS(TeMDSym);
IMP_PERSISTENT_CLASS(TeMDSys_b);
IMP_PERSISTENT_CLASS(TeMDSys_e);

// The range test depends on kinds 4 to 8 being consecutive in the enum; kind 3 falls outside it
// and is not simple.
bool TeIsSimpleKind(uint8_t kind) {
    return kind == teFont || kind == teColor || (kind >= teItalic && kind <= teKS) || kind == teSym;
}

// The caller owns the result, which still has position kNoPosition, sub-kind 0 and no line. The
// class constructors fill in the partner kinds. Simple kinds, 0, 3 and anything above 26 give
// null, so the result has to be tested.
TeModify* TeCreateStructModify(uint8_t kind) {
    switch (kind) {
    case teSupSubB: return new TeMDSupSub_b;
    case teSupSub2: return new TeMDSupSub_2;
    case teSupSubE: return new TeMDSupSub_e;
    case teDrobB: return new TeMDDrob_b;
    case teDrob2: return new TeMDDrob_2;
    case teDrobE: return new TeMDDrob_e;
    case teUpDnB: return new TeMDUpDn_b;
    case teUpDnU: return new TeMDUpDn_u;
    case teUpDnD: return new TeMDUpDn_d;
    case teUpDnE: return new TeMDUpDn_e;
    case teRetB: return new TeMDRet_b;
    case teRet2: return new TeMDRet_2;
    case teRetE: return new TeMDRet_e;
    case teUserB: return new TeMDUser_b;
    case teUserE: return new TeMDUser_e;
    case teSysB: return new TeMDSys_b;
    case teSysE: return new TeMDSys_e;
    default: return nullptr;
    }
}

// ---- TeModifyPop ----------------------------------------------------------------

TeModify* TeModifyPop::Duplicate() const {
    // The kind is copied because one class stands for several kinds here; the classes derived
    // through TeBareModify override this with a copy of their own type.
    TeModifyPop* copy = new TeModifyPop;
    copy->position = position;
    copy->kind = kind;
    return copy;
}

bool TeModifyPop::IsOwnKind() const {
    switch (kind) {
    case teSupSub2:
    case teSupSubE:
    case teDrob2:
    case teDrobE:
    case teUpDnU:
    case teUpDnD:
    case teUpDnE:
    case teSysE: return true;
    default: return false;
    }
}

// ---- TeMDFont -------------------------------------------------------------------

TeModify* TeMDFont::Duplicate() const {
    TeMDFont* copy = new TeMDFont;
    copy->position = position;
    // The sub-kind is only an on-off switch for a font, so any nonzero value is folded to 1: a 5
    // is copied as 1.
    copy->subKind = subKind ? 1 : 0;
    copy->fontName = fontName;
    copy->height = height;
    copy->widthFactor = widthFactor;
    return copy;
}

// Heights and width factors may differ by up to 0.01, so 2.500 equals 2.505 but not 2.520. The
// cast guards against an object of another class that carries the same kind.
bool TeMDFont::IsEqu(const TeModify& other) const {
    if (!TeModify::IsEqu(other)) return false;
    const TeMDFont* o = dynamic_cast<const TeMDFont*>(&other);
    return o && fontName == o->fontName && std::fabs(height - o->height) <= 0.01f &&
           std::fabs(widthFactor - o->widthFactor) <= 0.01f;
}

void TeMDFont::Read(reader& in, TeMDFont* m) {
    TeModify::Read(in, m);
    in >> m->fontName >> m->height >> m->widthFactor;
}

void TeMDFont::Write(writer& out, const TeMDFont* m) {
    TeModify::Write(out, m);
    out << m->fontName << m->height << m->widthFactor;
}

// ---- TeMDColor ------------------------------------------------------------------

TeModify* TeMDColor::Duplicate() const {
    TeMDColor* copy = new TeMDColor;
    copy->position = position;
    copy->subKind = subKind ? 1 : 0;
    copy->colour = colour;
    return copy;
}

// The base comparison covers kind, sub-kind and position; the colour must match exactly.
bool TeMDColor::IsEqu(const TeModify& other) const {
    const TeMDColor* o = dynamic_cast<const TeMDColor*>(&other);
    return TeModify::IsEqu(other) && o && colour == o->colour;
}

void TeMDColor::Read(reader& in, TeMDColor* m) {
    TeModify::Read(in, m);
    m->colour = in.readU32();
}

void TeMDColor::Write(writer& out, const TeMDColor* m) {
    TeModify::Write(out, m);
    out.writeU32(m->colour);
}

// ---- TeMDKS ---------------------------------------------------------------------

TeModify* TeMDKS::Duplicate() const {
    TeMDKS* copy = new TeMDKS;
    copy->position = position;
    // Copied whole, since bits above the paragraph type may be set; GetNumStr masks them off
    // itself.
    copy->subKind = subKind;
    copy->attr = attr;
    copy->numbers = numbers;
    return copy;
}

// The attribute comparison ignores the style id, and the computed numbers are not looked at, so
// renumbering alone does not make two paragraph starts differ.
bool TeMDKS::IsEqu(const TeModify& other) const {
    const TeMDKS* o = dynamic_cast<const TeMDKS*>(&other);
    return TeModify::IsEqu(other) && o && attr == o->attr;
}

// The numbers are not in the stream and are left as they were, which is empty for a new object.
void TeMDKS::Read(reader& in, TeMDKS* m) {
    TeModify::Read(in, m);
    TeAttrParagraph::Read(in, m->attr);
}

void TeMDKS::Write(writer& out, const TeMDKS* m) {
    TeModify::Write(out, m);
    TeAttrParagraph::Write(out, m->attr);
}

// The returned reference points at the shared buffer, so its text lasts only until the next call.
const std::string& TeMDKS::GetNumStr() const {
    static std::string buffer;
    buffer.clear();
    const TeText* text = line ? dynamic_cast<const TeText*>(line->ownerText) : nullptr;
    const int type = subKind & 0x7F;
    if (!numbers.Count() || !text || (type != 1 && type != 2)) return buffer;
    const TeNum& num = text->numbering;
    // Stops at the paragraph's own level or when the numbers run out. With numbers {2, 3}, level
    // 1, decimal numbers and "." after each, the result is "2.3." if level 1 keeps the higher
    // texts and "3." if it does not.
    for (uint32_t i = 0; i <= attr.level && i < numbers.Count(); ++i) {
        const int level = int(i);
        if (!num.GetSavText(level)) buffer.clear();
        buffer += num.GetTxtBefore(level);
        buffer += ConvertIntToStr(numbers[i], num.GetTxtNum(level));
        buffer += num.GetTxtAfter(level);
    }
    return buffer;
}

// ---- TeMDSym --------------------------------------------------------------------

TeModify* TeMDSym::Duplicate() const {
    TeMDSym* copy = new TeMDSym;
    copy->position = position;
    // Here the sub-kind is the character code, so it must not be folded to 0 or 1.
    copy->subKind = subKind;
    copy->fontName = fontName;
    return copy;
}

bool TeMDSym::IsEqu(const TeModify& other) const {
    const TeMDSym* o = dynamic_cast<const TeMDSym*>(&other);
    return TeModify::IsEqu(other) && o && fontName == o->fontName;
}

// The character code travels as the sub-kind in the base part, so just the font name follows.
void TeMDSym::Read(reader& in, TeMDSym* m) {
    TeModify::Read(in, m);
    in >> m->fontName;
}

void TeMDSym::Write(writer& out, const TeMDSym* m) {
    TeModify::Write(out, m);
    out << m->fontName;
}
