/*
 * Builds the inscription of a dimension from a measured value, a fit designation and the drawing
 * options, and keeps it as separately owned parts until it is drawn or measured. Regenerate writes
 * the nominal and tolerance of the first line through the Create methods; PutStr and
 * CreateGabaritLine go through CreateNormalTextLine, which joins the parts into one cached line.
 * Setting a part or a symbol drops that cache, but lineFlags and brackets are open fields, so a
 * later change to them shows only after DropAssembled. CalculateTextGabarit measures the lines,
 * places them and measures again. Read and Write share one mask layout and must change together.
 */
#include "drawing/dimensions/dim_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "drawing/dimensions/fits.h"
#include "drawing/model/doc_options.h"
#include "geometry/curves/math_tolerances.h"
#include "gui/gdc.h"
#include "platform/ui/window.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_library.h"
#include "text/engine/te_modifiers.h"
#include "text/engine/te_text.h"

IMP_PERSISTENT_CLASS(MdDimensionTextLine);
IMP_PERSISTENT_CLASS(MdDimensionText);

namespace {

// Special-symbol types of the user modifiers.
constexpr int kDegreeSign = 3;
constexpr int kPlusMinusSign = 6;
// Type 3 is left out because it is the degree sign of angle nominals. The index plus one is the
// kind used by SetSpecSymbol and GetSpecSymbol, so kind 3 is type 2 and kind 4 is type 4.
constexpr int kSymbolTypes[4] = {0, 1, 2, 4};
// Placeholder character for a structure in the text. It is not part of the visible number, so
// Plain drops it.
constexpr uint8_t kMarker = 0x01;

DocDrawOpt* Options() { return GrDocOpt::Current(); }
// The member pointer picks the option. Without a current options object the fallback applies, so
// texts can still be built.
int OptInt(ItPrj_<int> DocDrawOpt::*item, int fallback) {
    const DocDrawOpt* o = Options();
    return o ? (o->*item).value : fallback;
}
bool OptBool(ItBOOLPrj DocDrawOpt::*item, bool fallback) {
    const DocDrawOpt* o = Options();
    return o ? (o->*item).value != 0 : fallback;
}
float OptFloat(ItPrj_<float> DocDrawOpt::*item, float fallback) {
    const DocDrawOpt* o = Options();
    return o ? (o->*item).value : fallback;
}

TeBaseElmTextLine* NewElement(const std::string& s) {
    auto* e = new TeBaseElmTextLine();
    e->SetNewStr(s, false);
    return e;
}

// Appends an element's text and modifiers (paragraph modifiers skipped).
void AppendElement(TeTextLine& line, const TeBaseElmTextLine& e) {
    // Taken before the text grows, because modifier positions count from the start of the element:
    // with 5 characters already in the line, position 2 becomes 7. A modifier without a position
    // goes where the element starts.
    const uint32_t start = uint32_t(line.text.size());
    line.text += e.text;
    for (const TeModify* m : e.modifiers)
        if (m && m->kind != teKS)
            line.CopyModify(m->position == TeModify::kNoPosition ? start : start + m->position, m);
}

// Brings the formatting at the end of the line back to the style's state.
void Restore(TeTextLine& line, const TeTsMod& style) {
    // The added blank makes end a position inside the text while the state is read and balanced;
    // it is erased afterwards. Without this step the formatting of one part would run on into the
    // next.
    const uint32_t end = uint32_t(line.text.size());
    TeTsMod state;
    line.GetSostToPos(end, state);
    line.text += ' ';
    line.SetModifyIfSostNotEquSost(end, style, state);
    line.text.erase(end, 1);
}

// A negative subKind accepts any user modifier.
bool HasUserModifier(const PArray<TeModify>& list, int subKind = -1) {
    for (const TeModify* m : list)
        if (m && m->kind == teUserB && (subKind < 0 || m->subKind == subKind)) return true;
    return false;
}

// The text without the structure markers.
std::string Plain(const std::string& s, uint32_t from, uint32_t to) {
    std::string out;
    for (uint32_t i = from; i < to && i < s.size(); ++i)
        if (uint8_t(s[i]) != kMarker) out += s[i];
    return out;
}

} // namespace

// ---- number texts ----

namespace dimtext {

std::string Fixed(double v, int decimals, bool plusSign) {
    // Handled first to fix the spelling, since a library may write a NaN with a sign or extra
    // characters.
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? (plusSign ? "+inf" : "inf") : "-inf";
    // The largest double has 309 digits before the point. With sign, point and the at most 9
    // decimals asked for by the callers here, 400 characters are enough.
    char buffer[400];
    // to_chars ignores the process locale and writes a minus but no plus, so the separator is
    // known to be a point and the plus is added by hand.
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    std::string s(buffer, r.ec == std::errc() ? r.ptr : buffer);
    if (plusSign && (s.empty() || s[0] != '-')) s.insert(s.begin(), '+');
    return s;
}

void ToComma(std::string& s, bool removeZeros) {
    for (char& c : s)
        if (c == '.') c = ',';
    // Without a comma the zeros belong to the whole number: 100 must stay 100, while 12,50 becomes
    // 12,5 and 12,00 becomes 12.
    if (!removeZeros || s.find(',') == std::string::npos) return;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == ',') s.pop_back();
}

// The result is never zero, so Regenerate may divide by it to turn a typed nominal back into the
// unscaled size.
double UnitFactor(int units) {
    switch (units) {
    case 1: return 0.1;
    case 2: return 0.01;
    case 3: return 0.001;
    case 4: return 0.0001;
    default: return 1.0;
    }
}

} // namespace dimtext

void RadToDegreeMinSec(double a, int& deg, int& min, float& sec) {
    const float d = float(a * Math::RADDEG);
    // Values beyond the int range are clamped before truncation.
    const auto toInt = [](float f) {
        if (!std::isfinite(f)) return 0;
        // 2147483520 is the largest float below 2^31, so the cast further down stays in range, and
        // ++deg still has room.
        if (f >= 2147483520.0f) return 2147483520;
        if (f <= -2147483520.0f) return -2147483520;
        return int(f);
    };
    deg = toInt(d);
    const float m = (d - float(deg)) * 60.0f;
    min = toInt(m);
    sec = (m - float(min)) * 60.0f;
    // 59.8 seconds would round to 60, so they become the next minute, and a 60th minute the next
    // degree: 29 degrees 59 minutes 59.8 seconds ends as exactly 30 degrees.
    if (sec > 59.5f) {
        sec = 0.0f;
        if (++min >= 60) {
            min -= 60;
            ++deg;
        }
    }
}

// ---- MdDimensionTextLine ----

MdDimensionTextLine::MdDimensionTextLine(TeBaseText* owner) : TeTextLine(owner) {}

MdDimensionTextLine::MdDimensionTextLine(TeBaseText* owner, MdDimensionTextLine& other) : TeTextLine(owner) {
    // Inside a constructor the virtual call resolves to this class's Init. The member pointers are
    // already null by then, so the deletes in the setters have nothing to free.
    Init(other);
}

// TapeBase is not a direct base, yet it may be named here because it is a virtual one, which the
// most derived class has to initialise itself.
MdDimensionTextLine::MdDimensionTextLine(TapeInit init) : TapeBase(init), TeTextLine(init) {}

MdDimensionTextLine::~MdDimensionTextLine() {
    delete symBeg;
    delete symEnd;
    DeleteParts();
}

void MdDimensionTextLine::DeleteParts() {
    for (TeBaseElmTextLine** p : {&prefix, &nominal, &tolerance, &unit}) {
        delete *p;
        *p = nullptr;
    }
    DropAssembled();
}

void MdDimensionTextLine::DropAssembled() {
    delete assembled;
    assembled = nullptr;
}

// Takes ownership of value, which must not be the element already stored, because that one is
// deleted first. Part changes belong here so that no outdated assembled line survives them.
void MdDimensionTextLine::ReplacePart(TeBaseElmTextLine*& part, TeBaseElmTextLine* value) {
    delete part;
    part = value;
    DropAssembled();
}

void MdDimensionTextLine::SetPart(TeBaseElmTextLine*& part, const char* s) {
    // The new element is built before ReplacePart deletes the old one, so s may point into the
    // text of the part being replaced.
    ReplacePart(part, s && *s ? NewElement(s) : nullptr);
}

void MdDimensionTextLine::DeleteTolerance() { ReplacePart(tolerance, nullptr); }

void MdDimensionTextLine::Init(TeTextLine& source) {
    TeTextLine::Init(source);
    // Only an exact type match goes on to the parts; for other lines the base Init is all there is
    // to copy. The static_cast relies on this test.
    if (typeid(source) != typeid(MdDimensionTextLine)) return;
    auto& o = static_cast<MdDimensionTextLine&>(source);
    if (&o == this) return;
    SetModSymbolBeg(o.symBeg ? o.symBeg->Duplicate() : nullptr);
    SetModSymbolEnd(o.symEnd ? o.symEnd->Duplicate() : nullptr);
    const std::pair<TeBaseElmTextLine**, TeBaseElmTextLine*> parts[] = {
        {&prefix, o.prefix}, {&nominal, o.nominal}, {&tolerance, o.tolerance}, {&unit, o.unit}};
    for (const auto& [mine, theirs] : parts)
        if (theirs) ReplacePart(*mine, new TeBaseElmTextLine(theirs));
    lineFlags = uint8_t(o.lineFlags & 0x07);
    brackets = o.brackets;
    DropAssembled();
    // The copy gets an assembled line of its own, bound to this line's owner. This has to come
    // last, since the setters above drop the cache.
    if (o.assembled) assembled = new TeTextLine(ownerText, o.assembled);
}

TeTextLine* MdDimensionTextLine::StrDuplicate(TeBaseText* owner) {
    return new MdDimensionTextLine(owner, *this);
}

// Takes ownership of m and points it back to this line. Passing the modifier already held keeps
// it; null removes it.
void MdDimensionTextLine::SetModSymbolBeg(TeModify* m) {
    if (m != symBeg) delete symBeg;
    symBeg = m;
    if (m) m->line = this;
    DropAssembled();
}

void MdDimensionTextLine::SetModSymbolEnd(TeModify* m) {
    if (m != symEnd) delete symEnd;
    symEnd = m;
    if (m) m->line = this;
    DropAssembled();
}

void MdDimensionTextLine::SetSpecSymbol(int kind) {
    if (kind < 1 || kind > 4) {
        SetModSymbolBeg(nullptr);
        SetModSymbolEnd(nullptr);
        return;
    }
    const int number = GetTypSpecznac(kSymbolTypes[kind - 1]);
    auto* b = new TeMDUser_b;
    auto* e = new TeMDUser_e;
    b->subKind = e->subKind = uint8_t(number);
    SetModSymbolBeg(b);
    SetModSymbolEnd(e);
}

void MdDimensionTextLine::SetSpecSymbol(const std::string& font, char character) {
    // A font character uses a begin modifier only, so an end left over from a user symbol has to
    // go.
    SetModSymbolEnd(nullptr);
    auto* m = new TeMDSym;
    m->subKind = uint8_t(character);
    m->fontName = font;
    SetModSymbolBeg(m);
}

// Looks at the begin modifier alone: 5 stands for a font character, 1 to 4 for the user symbols,
// and 0 for no symbol or one that is not in the table.
int MdDimensionTextLine::GetSpecSymbol() const {
    if (!symBeg) return 0;
    if (symBeg->kind == teSym) return 5;
    if (symBeg->kind != teUserB) return 0;
    for (int i = 0; i < 4; ++i)
        if (symBeg->subKind == GetTypSpecznac(kSymbolTypes[i])) return i + 1;
    return 0;
}

void MdDimensionTextLine::GetSpecSymbolTypOther(std::string& font, char& character) const {
    if (const auto* s = dynamic_cast<const TeMDSym*>(symBeg)) {
        font = s->fontName;
        character = char(s->subKind);
    }
}

void MdDimensionTextLine::CreateStrNominal(const char* degrees, const char* minutes, const char* seconds) {
    auto* e = new TeBaseElmTextLine();
    e->SetNewStr(std::string(), false);
    TeTextLine work(ownerText);
    if (degrees && *degrees) {
        work.text += degrees;
        // The degree sign is a user modifier set right after the digits, not a typed character.
        // GetGMSFromNominal finds it again by its subKind.
        const uint32_t p = uint32_t(work.text.size());
        work.ModifyUser(p, p, GetTypSpecznac(kDegreeSign));
    }
    if (minutes && *minutes) work.text += std::string(minutes) + "'";
    if (seconds && *seconds) work.text += std::string(seconds) + "\"";
    *e = work;
    ReplacePart(nominal, e);
}

void MdDimensionTextLine::CreateStrAngleNominal(double a) {
    int deg = 0, min = 0;
    float sec = 0.0f;
    RadToDegreeMinSec(a, deg, min, sec);
    // 0 gives whole degrees, 1 degrees and minutes, other values seconds as well. Rounding runs
    // upwards from the seconds, so with 0 an angle of 12 degrees 29 minutes 40 seconds first
    // becomes 12 degrees 30 minutes and then 13 degrees.
    const int p = OptInt(&DocDrawOpt::i14082, 1);
    const auto carry = [&] {
        sec = 0.0f;
        if (++min >= 60) {
            min -= 60;
            ++deg;
        }
    };
    if (p == 0) {
        if (sec >= 30.0f)
            carry();
        else
            sec = 0.0f;
        if (min > 29) ++deg;
        min = 0;
    } else if (p == 1) {
        if (sec >= 30.0f)
            carry();
        else
            sec = 0.0f;
    }
    const int s = int(std::lround(sec));
    // With all three parts zero the nominal would come out empty, so a zero angle is written as 0
    // with the degree sign.
    if (deg == 0 && min == 0 && s == 0) return CreateStrNominal("0", "", "");
    // A zero part becomes an empty text, which CreateStrNominal leaves out: half a degree is
    // written as 30' without a leading zero.
    const auto part = [](int v) { return v ? std::to_string(v) : std::string(); };
    CreateStrNominal(part(deg).c_str(), part(min).c_str(), part(s).c_str());
}

void MdDimensionTextLine::CreateStrToleranceSubSup(const char* head, const TeBaseElmTextLine& upper,
                                                   const TeBaseElmTextLine& lower, const char* tail) {
    TeTextLine work(ownerText);
    if (head) work.text += head;
    // The three offsets are taken while the text grows, so the stack covers just the two
    // deviations, and head and tail stay outside it.
    const uint32_t begin = uint32_t(work.text.size());
    AppendElement(work, upper);
    const uint32_t middle = uint32_t(work.text.size());
    AppendElement(work, lower);
    const uint32_t end = uint32_t(work.text.size());
    if (tail) work.text += tail;
    if (!upper.text.empty() || !lower.text.empty()) work.ModifySupSub(begin, middle, end, 2);
    auto* e = new TeBaseElmTextLine();
    *e = work;
    ReplacePart(tolerance, e);
}

void MdDimensionTextLine::CreateStrToleranceSubSup(const std::string* designation, double upper,
                                                   double lower) {
    std::string u = dimtext::Fixed(upper, 5, true), l = dimtext::Fixed(lower, 5, true);
    const auto firstComma = [](std::string& s) {
        if (auto i = s.find('.'); i != std::string::npos) s[i] = ',';
    };
    firstComma(u);
    firstComma(l);
    // Texts without a comma, such as inf, are not trimmed.
    if (u.find(',') != std::string::npos && l.find(',') != std::string::npos) {
        // Zeros are removed from both texts together so that they keep the same number of
        // decimals: 0.05 and -0.025 start as +0,05000 and -0,02500 and end as +0,050 and -0,025.
        while (u.size() > 1 && l.size() > 1 && u.back() == '0' && l.back() == '0') {
            u.pop_back();
            l.pop_back();
        }
        if (u.back() == ',') u.pop_back();
        if (l.back() == ',') l.pop_back();
    }
    TeBaseElmTextLine up, low;
    up.SetNewStr(std::string(), false);
    low.SetNewStr(std::string(), false);
    if (designation && !designation->empty()) {
        // Two deviations share one pair of brackets around the stack, so the brackets go into head
        // and tail. A single deviation carries them in its own text, and a zero one stays blank.
        if (upper != 0.0 && lower != 0.0) {
            up.SetNewStr(u, false);
            low.SetNewStr(l, false);
            return CreateStrToleranceSubSup((*designation + "(").c_str(), up, low, ")");
        }
        if (upper != 0.0) up.SetNewStr("(" + u + ")", false);
        if (lower != 0.0) low.SetNewStr("(" + l + ")", false);
        return CreateStrToleranceSubSup(designation->c_str(), up, low, nullptr);
    }
    if (upper != 0.0) up.SetNewStr(u, false);
    if (lower != 0.0) low.SetNewStr(l, false);
    CreateStrToleranceSubSup(nullptr, up, low, nullptr);
}

void MdDimensionTextLine::CreateStrTolerancePlusMinus(double value) {
    std::string s = dimtext::Fixed(value, 5);
    dimtext::ToComma(s, true);
    TeBaseElmTextLine e;
    e.SetNewStr(s, false);
    CreateStrTolerancePlusMinus(e);
}

void MdDimensionTextLine::CreateStrTolerancePlusMinus(const TeBaseElmTextLine& value) {
    // An empty value removes the tolerance instead of leaving a lone plus-minus sign.
    if (value.text.empty()) return ReplacePart(tolerance, nullptr);
    TeTextLine work(ownerText);
    // The sign goes in first. AppendElement reads the text length after it, so the value's
    // modifiers are shifted past whatever the sign added.
    work.ModifyUser(0, 0, GetTypSpecznac(kPlusMinusSign));
    AppendElement(work, value);
    auto* e = new TeBaseElmTextLine();
    *e = work;
    ReplacePart(tolerance, e);
}

bool MdDimensionTextLine::ToleranceHasPlusMinus() const {
    return tolerance && HasUserModifier(tolerance->modifiers, GetTypSpecznac(kPlusMinusSign));
}

void MdDimensionTextLine::GetDefectFromTolerance(TeBaseElmTextLine& upper, TeBaseElmTextLine& lower) const {
    upper.SetNewStr(std::string(), false);
    lower.SetNewStr(std::string(), false);
    if (!tolerance) return;
    const PArray<TeModify>& list = tolerance->modifiers;
    uint32_t b = 0;
    while (b < list.Count() && !(list[b] && list[b]->kind == teSupSubB)) ++b;
    if (b >= list.Count()) return;
    // Counts stacks nested inside the first one, so that their separators and ends are not taken
    // for its own. If the first stack lacks a separator or an end, both results stay empty.
    int depth = 0;
    uint32_t sep = TeModify::kNoPosition, end = TeModify::kNoPosition;
    for (uint32_t i = b + 1; i < list.Count(); ++i) {
        const TeModify* m = list[i];
        if (!m) continue;
        if (m->kind == teSupSubB)
            ++depth;
        else if (m->kind == teSupSubE) {
            if (depth == 0) {
                end = m->position;
                break;
            }
            --depth;
        } else if (m->kind == teSupSub2 && depth == 0 && sep == TeModify::kNoPosition)
            sep = m->position;
    }
    if (sep == TeModify::kNoPosition || end == TeModify::kNoPosition) return;
    const uint32_t begin = list[b]->position;
    // Plain removes the structure markers, so the results can be compared or read as numbers.
    upper.SetNewStr(Plain(tolerance->text, begin, sep), false);
    lower.SetNewStr(Plain(tolerance->text, sep, end), false);
}

void MdDimensionTextLine::InspectSymetryTolerance(MdDimensionText& text) {
    if (!tolerance || ToleranceHasPlusMinus()) return;
    TeBaseElmTextLine up, low;
    GetDefectFromTolerance(up, low);
    if (text.IsPlain()) {
        const double u = std::strtod(up.text.c_str(), nullptr), l = std::strtod(low.text.c_str(), nullptr);
        if (u == 0.0 && l == 0.0) return;
        if (std::fabs(l) != std::fabs(u))
            CreateStrToleranceSubSup(nullptr, u, l);
        else
            CreateStrTolerancePlusMinus(u);
        return;
    }
    // Compares characters, not values: +0,5 over -0,5 becomes plus-minus 0,5, while +0,50 over
    // -0,5 stays stacked.
    if (!up.text.empty() && !low.text.empty() && up.text[0] == '+' && low.text[0] == '-' &&
        up.text.compare(1, std::string::npos, low.text, 1, std::string::npos) == 0) {
        TeBaseElmTextLine rest;
        rest.SetNewStr(up.text.substr(1), false);
        CreateStrTolerancePlusMinus(rest);
    }
}

void MdDimensionTextLine::GetGMSFromNominal(std::string& degrees, std::string& minutes,
                                            std::string& seconds) const {
    if (!nominal) return;
    std::string s = nominal->text;
    uint32_t p = TeModify::kNoPosition;
    for (const TeModify* m : nominal->modifiers)
        if (m && m->kind == teUserB && m->subKind == GetTypSpecznac(kDegreeSign)) p = m->position;
    // The character just before the position is left out of the degrees, and the erase also takes
    // the one at the position: for p = 3 the degrees are characters 0 and 1, and the rest starts
    // at index 4.
    if (p != TeModify::kNoPosition && p >= 1 && p <= s.size()) {
        degrees = s.substr(0, p - 1);
        s.erase(0, std::min<std::size_t>(s.size(), std::size_t(p) + 1));
    }
    // Each search runs on what the cut before it left, so the order degrees, minutes, seconds
    // matters. A result whose mark is missing keeps the caller's value.
    if (auto i = s.find('\''); i != std::string::npos) {
        minutes = s.substr(0, i);
        s.erase(0, i + 1);
    }
    if (auto i = s.find('"'); i != std::string::npos) seconds = s.substr(0, i);
}

// The returned line stays owned by this object. Callers must not delete it, nor keep the pointer
// across a change of a part.
TeTextLine* MdDimensionTextLine::CreateNormalTextLine() {
    if (!assembled) {
        auto* n = new TeTextLine(ownerText);
        n->ModifyKS(0, 0, nullptr);
        n->SetBegXY(0.0f, 0.0f);
        const TeTsMod style = n->StyleState();
        n->SetDefStyle(GetDefStyle());
        const auto part = [&](const TeBaseElmTextLine* e) {
            if (!e) return;
            AppendElement(*n, *e);
            Restore(*n, style);
        };
        part(prefix);
        if (brackets == 1) n->text += "(";
        if (brackets == 2) n->text += "[";
        // s0 lies behind the prefix and the opening bracket, so the structures set below enclose
        // only symbol, nominal and tolerance.
        const uint32_t s0 = uint32_t(n->text.size());
        if (GetSpecSymbol() != 0) {
            for (const TeModify* m : {symBeg, symEnd}) {
                if (!m) continue;
                // Each symbol modifier gets its own marker and stands directly behind it: with 4
                // characters present, the marker is at index 4 and the modifier at position 5.
                const uint32_t at = uint32_t(n->text.size());
                n->text += char(kMarker);
                n->CopyModify(at + 1, m);
            }
        }
        part(nominal);
        part(tolerance);
        // Each set bit wraps the core (and the structures around it so far).
        if (lineFlags & kFrame) n->ModifySys(s0, uint32_t(n->text.size()), 0);
        if (lineFlags & kUnderline) n->ModifySys(s0, uint32_t(n->text.size()), 1);
        if (lineFlags & kUser97) n->ModifyUser(s0, uint32_t(n->text.size()), 97);
        if (lineFlags & 0x07) Restore(*n, style);
        if (brackets == 1) n->text += ")";
        if (brackets == 2) n->text += "]";
        part(unit);
        const uint32_t own = uint32_t(n->text.size());
        n->text += text;
        // The free text follows the parts, so its modifiers move by own, the length assembled so
        // far. Paragraph modifiers go to 0 because they apply to the line as a whole.
        for (const TeModify* m : modifiers)
            if (m) n->CopyModify(m->kind == teKS ? 0 : own + m->position, m);
        // The structures at s0 and the paragraph modifiers at 0 were added after modifiers further
        // along the text, so the list is put in order once it is complete.
        n->SortedModify();
        assembled = n;
    }
    // Owner and origin are refreshed on every call, so moving the line needs no rebuild.
    assembled->ownerText = ownerText;
    assembled->SetBegXY(begX, begY);
    return assembled;
}

void MdDimensionTextLine::PutStr(unsigned long* colour) { CreateNormalTextLine()->PutStr(colour); }

void MdDimensionTextLine::CreateGabaritLine() {
    TeTextLine* n = CreateNormalTextLine();
    n->CreateGabaritLine();
    // Copied back because SetBegPointForAllLines and CalculateTextGabarit read the box from this
    // line, not from the assembled one.
    std::memcpy(gabarit, n->gabarit, sizeof gabarit);
    gabaritValid = true;
}

// Brackets and line flags do not count: a line with nothing else is empty, and
// CalculateTextGabarit leaves it out of the frame unless it is the first.
bool MdDimensionTextLine::is_null() const {
    if (!text.empty() || symBeg || symEnd) return false;
    for (const TeBaseElmTextLine* e : {prefix, nominal, tolerance, unit})
        if (e && !e->text.empty()) return false;
    return true;
}

void MdDimensionTextLine::ReadingEnd() {
    TeTextLine::ReadingEnd();
    bool user = symBeg && symBeg->kind == teUserB;
    for (const TeBaseElmTextLine* e : {prefix, nominal, tolerance, unit})
        if (e && HasUserModifier(e->modifiers)) user = true;
    if (!is_null() && HasUserModifier(modifiers)) user = true;
    // The symbol interpreter is created only when the line just read uses a user modifier, be it
    // in its symbol, a part or its free text.
    if (user) SpecSymbolInterpreter::Create();
}

void MdDimensionTextLine::Read(reader& in, MdDimensionTextLine* line) {
    TeTextLine::Read(in, line);
    const uint16_t mask = in.readU16();
    const uint32_t v = in.version();
    // The width must match the stream version, or every later field would be read from the wrong
    // place. Only the low byte of the wide form is kept.
    if (v == kWideBracketsVersion)
        line->brackets = uint8_t(in.readU32() & 0xFF);
    else if (v >= kBracketsVersion)
        line->brackets = in.readU8();
    else
        line->brackets = 0;
    TeBaseElmTextLine** parts[] = {&line->prefix, &line->nominal, &line->tolerance, &line->unit};
    // Bit i announces part i, and the elements follow in that same order, which Write has to keep.
    // The loop ends once the stream has failed.
    for (int i = 0; i < 4 && in.good(); ++i) {
        if (!(mask & (1u << i))) continue;
        TeBaseElmTextLine* e = nullptr;
        in >> e;
        line->ReplacePart(*parts[i], e);
    }
    if ((mask & 0x10) && in.good()) line->SetModSymbolBeg(in.readPointer<TeModify>(true));
    if ((mask & 0x20) && in.good()) line->SetModSymbolEnd(in.readPointer<TeModify>(true));
    // Bits 12 to 14 hold the flags: a mask of 0x5003 means prefix and nominal present and flags 5,
    // that is kFrame and kUser97.
    line->lineFlags = uint8_t((mask >> 12) & 0x07);
}

void MdDimensionTextLine::Write(writer& out, const MdDimensionTextLine* line) {
    TeTextLine::Write(out, line);
    uint16_t mask = 0;
    const TeBaseElmTextLine* parts[] = {line->prefix, line->nominal, line->tolerance, line->unit};
    for (int i = 0; i < 4; ++i)
        if (parts[i]) mask |= uint16_t(1u << i);
    if (line->symBeg) mask |= 0x10;
    if (line->symEnd) mask |= 0x20;
    mask |= uint16_t((line->lineFlags & 0x07) << 12);
    // The mask goes out first because Read needs it to know which elements and modifiers follow.
    // The brackets take one byte, the form Read expects from kBracketsVersion on.
    out << mask << uint8_t(line->brackets);
    for (const TeBaseElmTextLine* e : parts)
        if (e) out << e;
    if (line->symBeg) out.writeObjectPointer(line->symBeg);
    if (line->symEnd) out.writeObjectPointer(line->symEnd);
}

// ---- MdDimensionText ----

MdDimensionText::MdDimensionText(unsigned char layer, unsigned textKind)
    : MdBaseText(MbPlacement(), kTextKind, nullptr) {
    dimFlags = textKind == 1 ? kAngular : textKind == 2 ? kOrdinate : 0;
    ReplaceLines();
    SetLayer(layer);
}

MdDimensionText::MdDimensionText(const MdDimensionText& other)
    : TapeBase(other), MdBaseText(other), dimFlags(other.dimFlags) {}

MdDimensionText::MdDimensionText(TapeInit init) : TapeBase(init), MdBaseText(init) {}

// Keeps an existing text object and its frames; only the lines and the alignment are reset.
void MdDimensionText::ReplaceLines() {
    if (!text_) text_ = new TeBaseText(kTextKind);
    text_->lines.DeleteAll();
    text_->lines.Add(new MdDimensionTextLine(text_));
    text_->alignment = 0;
    if (!text_->frames.Count()) text_->frames.Add(new TeTextFrame);
}

MdDimensionTextLine* MdDimensionText::FirstLine() const {
    if (!text_ || !text_->lines.Count()) return nullptr;
    return dynamic_cast<MdDimensionTextLine*>(text_->lines[0]);
}

void MdDimensionText::Init(const MdDimensionText& other) {
    MdBaseText::Assign(other);
    dimFlags = other.dimFlags;
}

void MdDimensionText::Clear() {
    MdBaseText::Clear(kTextKind);
    ReplaceLines();
    // Drops kHandNominal, so the next Regenerate writes the measured value again.
    dimFlags &= 0x3C;
}

void MdDimensionText::DeleteAdditionalText() {
    if (!text_) return;
    while (text_->lines.Count() > 1) text_->lines.DetachAt(text_->lines.Count() - 1, DelDefault);
}

void MdDimensionText::ReadingEnd(MdObjOwner& owner) {
    MdBaseText::ReadingEnd(owner);
    if (!text_) return;
    // A stream without lines of this class gets one empty first line.
    if (!FirstLine()) {
        auto* line = new MdDimensionTextLine(text_);
        if (text_->lines.Count())
            text_->lines.InsertAt(0, line);
        else
            text_->lines.Add(line);
    }
    if (!text_->frames.Count()) text_->frames.Add(new TeTextFrame);
}

void MdDimensionText::PerformTextOfAutoNominal(MdDimensionTextLine& line, double v) {
    if (dimFlags & kAngular) return line.CreateStrAngleNominal(v);
    std::string s;
    bool remove = true;
    if (dimFlags & kOrdinate) {
        const double x = v * 0.001;
        // 1500 gives 1.5 and is written as +1,500 with its zeros kept. A value of 0.2 gives
        // 0.0002, falls below the limit and is written as a plain 0 without sign.
        if (std::fabs(x) > 0.0005) {
            s = dimtext::Fixed(x, 3, true);
            remove = false;
        } else {
            s = dimtext::Fixed(x, 1);
        }
    } else {
        // A value of 125 with units option 1 and two decimals gives 12.5, then 12,50, and finally
        // 12,5 unless b14114 keeps the zeros. The clamp below stops an odd option value from
        // reaching Fixed.
        const double x = v * dimtext::UnitFactor(OptInt(&DocDrawOpt::i14115, 0));
        const int d = std::clamp(OptInt(&DocDrawOpt::i14079, 2), 0, 9);
        s = dimtext::Fixed(x, d);
        remove = !OptBool(&DocDrawOpt::b14114, false);
    }
    dimtext::ToComma(s, remove);
    line.SetStrNominal(s.c_str());
}

// Compares the first number in the designation with the limit n: for n = 6, H7 is forbidden and H5
// is not. H7/g6 is not forbidden either, because more text follows the number.
bool MdDimensionText::ToleranceNumberIsForbidden(const char* f) const {
    const int n = OptInt(&DocDrawOpt::i14080, 1);
    if (!f || n <= 0 || OptBool(&DocDrawOpt::b14096, true)) return false;
    const char* p = f;
    while (*p && !(*p >= '0' && *p <= '9')) ++p;
    if (!*p) return false;
    long g = 0;
    while (*p >= '0' && *p <= '9') {
        // Capped so that a long run of digits cannot overflow.
        g = std::min<long>(g * 10 + (*p - '0'), 1000000);
        ++p;
    }
    return *p == 0 && g >= n;
}

bool MdDimensionText::GetNominalForToleranceSelection(double value, double& out) const {
    if (!(dimFlags & kHandNominal)) {
        out = value;
        return true;
    }
    const MdDimensionTextLine* q = FirstLine();
    if (!q || !q->Nominal()) return false;
    const char* s = q->Nominal()->text.c_str();
    char* end = nullptr;
    out = std::strtod(s, &end);
    // The whole text has to be a number; an empty nominal or leftover characters give false,
    // although out has been written by then.
    return end && *end == 0 && end != s;
}

// True means that an automatic nominal was written or a designation was applied.
bool MdDimensionText::Regenerate(double v, const std::string* designation) {
    MdDimensionTextLine* q = FirstLine();
    if (!q) return false;
    bool result = false;
    // Angular and ordinate texts ignore the designation and return here.
    if (!IsPlain()) {
        if (!(dimFlags & kHandNominal)) {
            PerformTextOfAutoNominal(*q, v);
            result = true;
            if (dimFlags & kAngular) q->InspectSymetryTolerance(*this);
        }
        return result;
    }
    const double u = dimtext::UnitFactor(OptInt(&DocDrawOpt::i14115, 0));
    double r = 0.0;
    if (dimFlags & kHandNominal) {
        if (q->Nominal() && !q->Nominal()->text.empty()) {
            std::string s = q->Nominal()->text;
            for (char& c : s)
                if (c == ',') c = '.';
            char* end = nullptr;
            const double n = std::strtod(s.c_str(), &end);
            // A typed nominal is in displayed units, so dividing by u gives the size for the
            // lookup: 2,5 at a factor of 0.1 is 25. Text that is not a number gives -1, which
            // fails the size test below.
            r = end && *end == 0 && end != s.c_str() ? n / u : -1.0;
        }
    } else {
        PerformTextOfAutoNominal(*q, v);
        result = true;
        r = v;
    }
    const bool hasF = designation && !designation->empty();
    const char* f = hasF ? designation->c_str() : "";
    const bool showF = !(dimFlags & kNoDesignation) && hasF && !ToleranceNumberIsForbidden(f);
    // A size that is zero, negative or not finite is not looked up; the designation is then
    // handled alone further down.
    if (hasF && r > 1.1920929e-7 && std::isfinite(r)) {
        q->DeleteTolerance();
        bool written = false;
        GrQualityBank* bank = (dimFlags & kNoLookup) ? nullptr : GrQualityBank::Get(false);
        double upper = 0.0, lower = 0.0;
        if (bank && bank->GetDefects(f, r, upper, lower)) {
            // The lookup used the unscaled size, so the deviations need the same factor as the
            // nominal.
            upper *= u;
            lower *= u;
            if (upper != 0.0 || lower != 0.0) {
                if (upper == -lower)
                    q->CreateStrTolerancePlusMinus(upper);
                else
                    q->CreateStrToleranceSubSup(showF ? designation : nullptr, upper, lower);
                written = true;
            }
        }
        // Reached with no bank, no entry or two zero deviations: the designation itself then
        // serves as the tolerance.
        if (!written && showF) q->CreateStrTolerance(f);
        return true;
    }
    if (hasF) {
        q->DeleteTolerance();
        if (showF) q->CreateStrTolerance(f);
        return true;
    }
    // Without a designation, a stacked tolerance is read back and rewritten, and opposite
    // deviations turn into plus-minus. A tolerance without a stack reads as two zeros and is
    // removed, which also clears a designation left by an earlier call.
    if (!q->ToleranceHasPlusMinus() && q->Tolerance()) {
        TeBaseElmTextLine up, low;
        q->GetDefectFromTolerance(up, low);
        const auto number = [](std::string s) {
            if (auto i = s.find(','); i != std::string::npos) s[i] = '.';
            return std::atof(s.c_str());
        };
        const double upper = number(up.text), lower = number(low.text);
        if (upper != 0.0 || lower != 0.0) {
            if (upper == -lower)
                q->CreateStrTolerancePlusMinus(upper);
            else
                q->CreateStrToleranceSubSup(nullptr, upper, lower);
        } else {
            q->DeleteTolerance();
        }
    }
    return result;
}

void MdDimensionText::SetBegPointForAllLines() {
    if (!text_) return;
    const uint8_t a = text_->alignment;
    // Needed only for alignments other than 0: with a widest line of 10, a line of 6 starts at 2
    // for alignment 1 and at 4 for alignment 2.
    float W = 0.0f;
    if (a != 0)
        for (TeTextLine* l : text_->lines)
            if (l) W = std::max(W, l->gabarit[2] - l->gabarit[0]);
    const float g = OptFloat(&DocDrawOpt::f14075, 1.0f);
    float x = 0.0f;
    for (uint32_t i = 0; i < text_->lines.Count(); ++i) {
        TeTextLine* l = text_->lines[i];
        if (!l) continue;
        // Edges are taken relative to the line's current origin, so its old place has no effect.
        // The first line gets its bottom at g, the second its top at -g: with g = 1, b = -2 and t
        // = 5, y is 3 or -6.
        const float y0 = l->begY, t = l->gabarit[1] - y0, b = l->gabarit[3] - y0;
        float y = 0.0f;
        if (i == 0)
            y = g - b;
        else if (i == 1)
            y = -(g + t);
        else
            text_->CalculateYForLine(int(i), y);
        const float w = l->gabarit[2] - l->gabarit[0];
        if (a == 0)
            x = 0.0f;
        else if (a == 1)
            x = (W - w) * 0.5f;
        else if (a == 2)
            x = W - w;
        l->SetBegXY(x, y);
    }
}

void MdDimensionText::CalculateTextGabarit(GDC* dc) {
    if (!text_) return;
    plat::HDC hdc = nullptr;
    std::unique_ptr<GDC> screen;
    if (!dc) {
        hdc = plat::GetWindowDC(nullptr);
        screen = std::make_unique<GDC>(hdc, GDC::NoAutoDelete);
        dc = screen.get();
    }
    // Context and scale are put back at the end, so curGdc does not keep pointing at the temporary
    // screen context.
    GDC* savedDC = text_->curGdc;
    const float savedScale = text_->outScale;
    text_->curGdc = dc;
    text_->outScale = 1.0f;
    // First pass at the origin, because placement needs the sizes. The second pass below takes the
    // boxes at their final places.
    for (TeTextLine* l : text_->lines) {
        if (!l) continue;
        l->SetBegXY(0.0f, 0.0f);
        l->CreateGabaritLine();
        l->gabaritValid = true;
    }
    SetBegPointForAllLines();
    // Y grows upwards, so top takes the maximum and bottom the minimum. Left and right start at 0,
    // so the frame always covers the text origin in x.
    float left = 0.0f, top = -1e23f, right = 0.0f, bottom = 1e23f;
    for (uint32_t i = 0; i < text_->lines.Count(); ++i) {
        TeTextLine* l = text_->lines[i];
        // The first line counts even when empty, so that the starting values of top and bottom are
        // replaced.
        if (!l || (i > 0 && l->is_null())) continue;
        l->CreateGabaritLine();
        const float* r = l->gabarit;
        left = std::min(left, r[0]);
        top = std::max(top, r[1]);
        right = std::max(right, r[2]);
        bottom = std::min(bottom, r[3]);
    }
    if (!text_->frames.Count()) text_->frames.Add(new TeTextFrame);
    if (!text_->frames[0]) text_->frames[0] = new TeTextFrame;
    TeTextFrame& f = *text_->frames[0];
    f.left = left;
    f.top = top;
    f.right = right;
    f.bottom = bottom;
    f.page = 0;
    text_->curGdc = savedDC;
    text_->outScale = savedScale;
    // The wrapper does not own the handle (NoAutoDelete), so it goes first and the handle is
    // released afterwards.
    screen.reset();
    if (hdc) plat::ReleaseDC(nullptr, hdc);
}

void MdDimensionText::Read(reader& in, MdDimensionText* obj) {
    MdBaseText::Read(in, obj);
    obj->dimFlags = in.readU8();
}

void MdDimensionText::Write(writer& out, const MdDimensionText* obj) {
    MdBaseText::Write(out, obj);
    out << uint8_t(obj->dimFlags);
}
