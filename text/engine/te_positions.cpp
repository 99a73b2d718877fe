// Positions in a text line: structures around a position, caret steps, the
// font state at a position, blank widths, the origin and selection rectangles.
#include <algorithm>
#include <cmath>
#include <vector>

#include "storage/natchar.h"
#include "text/engine/te_interpret.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"
#include "text/engine/te_walk.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

bool IsWordChar(unsigned char c) { return CharType(c) & 0x0E; }
bool IsBlank(unsigned char c) { return CharType(c) & 0x01; }

bool IsBeginKind(uint8_t k) {
    return k == teSupSubB || k == teDrobB || k == teUpDnB || k == teRetB || k == teUserB || k == teSysB;
}
bool IsMiddleKind(uint8_t k) {
    return k == teSupSub2 || k == teDrob2 || k == teUpDnU || k == teUpDnD || k == teRet2;
}
bool IsEndKind(uint8_t k) {
    return k == teSupSubE || k == teDrobE || k == teUpDnE || k == teRetE || k == teUserE || k == teSysE;
}

// The family (0-5) of a structural kind, -1 for others.
int FamilyOf(uint8_t k) {
    switch (k) {
    case teSupSubB:
    case teSupSub2:
    case teSupSubE: return 0;
    case teDrobB:
    case teDrob2:
    case teDrobE: return 1;
    case teUpDnB:
    case teUpDnU:
    case teUpDnD:
    case teUpDnE: return 2;
    case teRetB:
    case teRet2:
    case teRetE: return 3;
    case teUserB:
    case teUserE: return 4;
    case teSysB:
    case teSysE: return 5;
    default: return -1;
    }
}

// Indexed by the result of FamilyOf; the order of both tables must follow its numbers.
const uint8_t kFamilyBegin[] = {teSupSubB, teDrobB, teUpDnB, teRetB, teUserB, teSysB};
const uint8_t kFamilyEnd[] = {teSupSubE, teDrobE, teUpDnE, teRetE, teUserE, teSysE};

} // namespace

// Counts begins minus ends at positions in (after, pos]; a kNone in after removes the lower bound.
// The result is true for any imbalance, so an end whose begin lies before the range counts too.
// Stopping at the first larger position relies on modifiers being sorted by position.
bool TeTextLine::IsModifyToLeftOfPos(uint32_t pos, uint8_t beginKind, uint8_t endKind, uint32_t after) const {
    if (after == kNone && pos == kNone) return false;
    int n = 0;
    for (const TeModify* m : modifiers) {
        if (m->position > pos) break;
        if (after != kNone && m->position <= after) continue;
        if (m->kind == beginKind) ++n;
        if (m->kind == endKind) --n;
    }
    return n != 0;
}

bool TeTextLine::IsPosInModify(uint32_t pos, uint32_t after) const {
    static const uint8_t pairs[][2] = {{9, 11}, {15, 18}, {12, 14}, {19, 21}, {22, 23}, {25, 26}};
    for (const auto& p : pairs)
        if (IsModifyToLeftOfPos(pos, p[0], p[1], after)) return true;
    // A range can start in one section of a structure and stop in the next. It may then hold kind
    // 10 alone: the pair 9/11 gives 0, but 9/10 gives -1, so the range counts as crossing a
    // structure.
    if (after != kNone) {
        static const uint8_t inner[][2] = {{9, 10},  {10, 11}, {15, 16}, {16, 17},
                                           {17, 18}, {12, 13}, {13, 14}};
        for (const auto& p : inner)
            if (IsModifyToLeftOfPos(pos, p[0], p[1], after)) return true;
    }
    return false;
}

uint8_t TeTextLine::SectionKindAt(uint32_t pos) const {
    // The stack holds one kind per open structure: a begin pushes, a middle member replaces the
    // top because the section changes but the structure stays open, an end pops. Members at pos
    // itself are included. The result 0 means outside any structure.
    std::vector<uint8_t> stack;
    for (const TeModify* m : modifiers) {
        if (m->position > pos) break;
        if (IsBeginKind(m->kind))
            stack.push_back(m->kind);
        else if (IsMiddleKind(m->kind)) {
            if (!stack.empty()) stack.back() = m->kind;
        } else if (IsEndKind(m->kind)) {
            if (!stack.empty()) stack.pop_back();
        }
    }
    return stack.empty() ? 0 : stack.back();
}

uint32_t TeTextLine::GetRightPosOutsideCurModify(uint32_t pos) const {
    if (pos == kNone) {
        // Without a position, the first end whose begin was not met on the way is sought, passing
        // over modifiers at positions 0 and 1.
        int counters[6] = {};
        for (const TeModify* m : modifiers) {
            if (m->position <= 1) continue;
            const int f = FamilyOf(m->kind);
            if (f < 0) continue;
            if (m->kind == kFamilyBegin[f]) ++counters[f];
            if (m->kind == kFamilyEnd[f] && --counters[f] == -1) return m->position;
        }
        return kNone;
    }
    const uint8_t k = SectionKindAt(pos);
    if (k == 0) return pos;
    const int family = FamilyOf(k);
    int n = 0;
    for (const TeModify* m : modifiers) {
        if (m->position <= pos || m->kind < teSupSubB || m->kind > teSysE || m->kind == teSym) continue;
        // Only kind k raises the count, so later sections of the same structure do not; a nested
        // structure that also has kind k raises it once and its end takes it back. The end that
        // brings -1 closes the structure around pos.
        if ((IsBeginKind(m->kind) || IsMiddleKind(m->kind)) && m->kind == k) ++n;
        if (IsEndKind(m->kind) && FamilyOf(m->kind) == family && --n == -1) return m->position;
    }
    return pos;
}

int TeTextLine::GetLeftPosOutsideCurModify(uint32_t pos) const {
    const uint8_t k = SectionKindAt(pos);
    if (k == 0) return int(pos);
    const int family = FamilyOf(k);
    int n = 0;
    // Going left, the roles turn round: ends open nested structures and the begin that brings -1
    // is the one around pos. Middle members do not matter here.
    for (uint32_t i = modifiers.Count(); i-- > 0;) {
        const TeModify* m = modifiers[i];
        if (m->position >= pos || FamilyOf(m->kind) != family) continue;
        if (m->kind == kFamilyBegin[family] && --n == -1) return int(m->position);
        if (m->kind == kFamilyEnd[family]) ++n;
    }
    return int(pos);
}

uint32_t TeTextLine::GetLeftPosOuterModify(uint32_t pos) const {
    while (pos > 0 && IsPosInModify(pos, kNone)) --pos;
    return pos;
}

bool TeTextLine::IsSetModifyInDiapozon(uint32_t from, uint32_t to, uint8_t kind, uint8_t subKind) const {
    for (const TeModify* m : modifiers) {
        if (m->kind != kind) continue;
        const bool inside = from == to ? m->position == from : (from <= m->position && m->position < to);
        if (inside && (subKind == 255 || m->subKind == subKind)) return true;
    }
    return false;
}

bool TeTextLine::IsEnableTextForCurrentModify(uint32_t pos) const {
    for (const TeModify* m : modifiers)
        if (m->position == pos) {
            if (m->kind != teUserB) return true;
            return IsEnableTextForUserModify(m->subKind);
        }
    return true;
}

// One caret step left, jumping over a whole structure when its end stands at pos. With a begin at
// 3 and its end at 9, the step from 9 goes to 3 - 1 = 2, and GetRight leads from 2 to 9. Partner
// byte 0 means no partner, 255 a place the caret does not leave, except for a middle member.
uint32_t TeTextLine::GetLeft(uint32_t pos) const {
    if (pos == 0) return 0;
    for (uint32_t i = 0; i < modifiers.Count(); ++i) {
        const TeModify* m = modifiers[i];
        if (m->position != pos) continue;
        // A middle member carries 255 in both partner bytes: the caret
        // leaves its structure before the begin, as from the end.
        const bool middle = m->begKind == 255 && m->endKind == 255 && FamilyOf(m->kind) >= 0;
        if (m->begKind == 255 && !middle) return pos;
        if (m->begKind == 0) continue;
        const uint8_t b = middle ? kFamilyBegin[FamilyOf(m->kind)] : m->begKind;
        int depth = 0;
        for (uint32_t j = i; j-- > 0;) {
            const TeModify* o = modifiers[j];
            if (o->kind == b && depth == 0) return o->position - 1;
            if (o->kind == (middle ? kFamilyEnd[FamilyOf(m->kind)] : m->kind)) ++depth;
            if (o->kind == b && depth > 0) --depth;
        }
    }
    return pos - 1;
}

uint32_t TeTextLine::GetRight(uint32_t pos) const {
    if (pos >= text.size()) return pos;
    for (uint32_t i = 0; i < modifiers.Count(); ++i) {
        const TeModify* m = modifiers[i];
        // A modifier's position lies just after its character, so the one about to be crossed is
        // at pos + 1.
        if (m->position != pos + 1) continue;
        if (m->endKind == 255) return pos;
        if (m->endKind == 0) continue;
        const uint8_t e = m->endKind;
        int depth = 0;
        for (uint32_t j = i + 1; j < modifiers.Count(); ++j) {
            const TeModify* o = modifiers[j];
            if (o->kind == e && depth == 0) return o->position;
            if (o->kind == m->kind) ++depth;
            if (o->kind == e && depth > 0) --depth;
        }
    }
    return pos + 1;
}

// Passes the rest of the current word, then the gap after it. If letters count as word characters
// and spaces do not, "ab  cd" goes from 0 over 2 to 4.
uint32_t TeTextLine::ChCtrlRight(uint32_t pos) const {
    const uint32_t len = uint32_t(text.size());
    while (pos < len && IsWordChar(static_cast<unsigned char>(text[pos]))) ++pos;
    while (pos < len && !IsWordChar(static_cast<unsigned char>(text[pos]))) ++pos;
    return std::min(pos, len);
}

uint32_t TeTextLine::ChCtrlLeft(uint32_t pos) const {
    const uint32_t len = uint32_t(text.size());
    if (pos == 0 || pos >= len) return pos;
    auto word = [&](uint32_t p) { return IsWordChar(static_cast<unsigned char>(text[p])); };
    // Lets a caret at the start of a word reach the previous one: in "ab  cd", 4 moves to 3, the
    // gap leads to 1, and the word to 0, which is returned.
    if (word(pos)) --pos;
    while (pos > 0 && !word(pos)) --pos;
    while (pos > 0 && word(pos)) --pos;
    return pos == 0 ? 0 : pos + 1;
}

// Gives the index of the last blank before pos that lies outside the structures, so that a break
// does not split one. The result is -1 for pos 0, and 0 when no such blank is found; index 0
// itself is not examined.
int TeTextLine::LastBreakBlank(uint32_t pos) const {
    if (pos == 0) return -1;
    for (uint32_t p = std::min<uint32_t>(pos, uint32_t(text.size())) - 1; p >= 1; --p)
        if (IsBlank(static_cast<unsigned char>(text[p])) && !IsPosInModify(p, kNone)) return int(p);
    return 0;
}

void TeTextLine::GetSostToPosExt(uint32_t pos, TeTsMod& state) {
    // Steps over the marker character so that its modifier, one position further, is part of the
    // state.
    if (pos < text.size() && text[pos] == 0x01) ++pos;
    GetSostToPos(pos, state);
}

int TeTextLine::GetSostToPosTrueCountLine(uint32_t pos, TeTsMod& state) {
    *TeEngine::GetDrawFlag() = 1;
    TeTsMod& ds = *TeEngine::GetPtrDrawStyle();
    const TeTextStyle& style = LineStyle();
    ds.ext = style.GetTextStyleExt(0);
    ds.fontName = style.fontName;
    ds.colour = style.colour;
    ds.InitFlags(style.GetFlags() & (kTeAlignMask | kTeBold | kTeItalic | kTeUnderline));
    // The loop runs on the engine's shared index, not a local one; a call in the loop that writes
    // it would move this loop too.
    uint32_t& i = *TeEngine::GetTecI();
    for (i = 0; i < modifiers.Count(); ++i) {
        TeModify* m = modifiers[i];
        if (m->position > pos) {
            TeEngine::CutStacks(TeEngine::Cursors().Count(), 0);
            break;
        }
        m->opFont(ds, true);
    }
    state = ds;
    return ds.GetFlags() & kTeAlignMask;
}

void TeTextLine::PrepareDrawStyleForEndParagraph() {
    TeTsMod state;
    GetSostToPos(uint32_t(text.size()), state);
    *TeEngine::GetPtrDrawStyle() = state;
}

// Touches the font only when the run has a blank. GetExtentSpace relies on this: its changed flag
// is cleared only after a run with blanks has selected the font.
uint32_t TeTextLine::GetLenSP(const std::string& run, float& total, bool selectFont) {
    const uint32_t n = uint32_t(std::count(run.begin(), run.end(), ' '));
    if (n) total += float(n) * GetLenFontSP(selectFont);
    return n;
}

float TeTextLine::GetExtentSpace() {
    InitDrawStyle(nullptr);
    *TeEngine::GetDrawFlag() = 1;
    TeTsMod& ds = *TeEngine::GetPtrDrawStyle();
    TeCoordMM scratch;
    float total = 0.0f;
    bool changed = true;
    std::string run;
    TeWalkLine(
        *this,
        [&](uint32_t first, uint32_t count) {
            GetSubstr(run, first, count);
            if (GetLenSP(run, total, changed)) changed = false;
        },
        [&](TeModify& m) {
            if (m.opFont(ds, true)) changed = true;
            if (m.opCoord(scratch, true)) changed = true;
        });
    return total;
}

void TeTextLine::SetBegXY(float x, float y) {
    x = TeFinite(x);
    y = TeFinite(y);
    if (std::fabs(x - begX) > 0.01f) {
        const float d = x - begX;
        // The box moves by the same distance, so the line need not be measured again. From 10 to
        // 12.5 adds 2.5 to both x edges; a move of 0.01 or less is ignored.
        gabarit[0] += d;
        gabarit[2] += d;
        begX = x;
    }
    if (std::fabs(y - begY) > 0.01f) {
        const float d = y - begY;
        gabarit[1] += d;
        gabarit[3] += d;
        begY = y;
    }
}

namespace {

// y is the baseline: a height of 10 reaches 7.3 above and 2 below it.
TeRect Box(float x, float y, float w, float h) { return {x, y + 0.73f * h, x + w, y - 0.2f * h}; }

} // namespace

TeRect TeTextLine::GetRect(uint32_t from, uint32_t to) {
    if (from == to) return {begX, begY, begX, begY};
    const TeStackScope stacks;
    const uint32_t len = uint32_t(text.size());
    from = std::min(from, len);
    to = std::min(to, len);
    TeCoordMM cur;
    InitDrawStyle(&cur);
    *TeEngine::GetDrawFlag() = 1;
    // A reference to the engine's shared rectangle, which opCoord can extend; hence it is saved
    // and put back around modifiers outside the selection.
    TeRect& mr = TeEngine::MeasureRect();
    mr = TeRect::Empty();
    TeRect result = mr;
    TeTsMod& ds = *TeEngine::GetPtrDrawStyle();
    bool started = false, finished = false;
    std::string run;
    float w, h;
    auto advance = [&](uint32_t a, uint32_t b) {
        if (b <= a) return;
        GetSubstr(run, a, b - a);
        GetExtent(run, w, h);
        cur.x += w;
    };
    auto box = [&](uint32_t a, uint32_t b) {
        GetSubstr(run, a, b > a ? b - a : 0);
        if (b <= a) run.clear();
        GetExtent(run, w, h);
        if (!run.empty()) mr.Unite(Box(cur.x, cur.y, w, h));
        cur.x += w;
    };
    uint32_t c = 0;
    uint32_t& i = *TeEngine::GetTecI();
    for (i = 0; i < modifiers.Count(); ++i) {
        TeModify* m = modifiers[i];
        const uint32_t e = std::min(m->position, len);
        if (e != c && !finished) {
            if (!started) {
                // The selection starts inside this run. With from 2, to 5 and a run 0 to 8, 2
                // characters are passed over, box measures 2 to 5 and the result is complete.
                if (c <= from && from < e) {
                    advance(c, from);
                    started = true;
                    const uint32_t end = std::min(e, to);
                    if (from <= to && to < e) finished = true;
                    box(from, end);
                } else {
                    advance(c, e);
                }
            } else {
                if (c <= to && to < e) finished = true;
                box(c, std::min(e, to));
            }
            if (finished) result = mr;
        }
        c = e;
        m->opFont(ds, true);
        const TeRect remembered = mr;
        const bool markKind = m->kind == teTab || m->kind == teSym;
        // A tab or symbol at from belongs to the selection, so the rectangle starts as a point
        // here for opCoord to widen; one at to is not applied.
        if (e == from && markKind && !started) {
            mr = {cur.x, cur.y, cur.x, cur.y};
            started = true;
        }
        if (!(e == to && markKind)) m->opCoord(cur, true);
        if (!started || e >= to) mr = remembered;
    }
    // Nothing up to the last modifier started the selection, so it lies in the tail after it.
    if (!started) {
        advance(c, from);
        mr = TeRect::Empty();
        box(from, to);
        result.Unite(mr);
    } else if (!finished) {
        box(c, to);
        result = mr;
    }
    return result;
}

TeRect TeTextLine::GetRectTo(uint32_t pos) {
    const TeStackScope stacks;
    const uint32_t len = uint32_t(text.size());
    pos = std::min(pos, len);
    TeCoordMM cur;
    InitDrawStyle(&cur);
    *TeEngine::GetDrawFlag() = 1;
    TeRect& mr = TeEngine::MeasureRect();
    // The x edges start reversed so that the first Unite sets them, while y already includes the
    // line's origin. With nothing to measure they are returned like this.
    mr = {1e20f, begY, -1e20f, begY};
    TeTsMod& ds = *TeEngine::GetPtrDrawStyle();
    std::string run;
    float w, h;
    auto box = [&](uint32_t a, uint32_t b) {
        if (b <= a) return;
        GetSubstr(run, a, b - a);
        GetExtent(run, w, h);
        mr.Unite(Box(cur.x, cur.y, w, h));
        cur.x += w;
    };
    uint32_t c = 0;
    bool done = false;
    uint32_t& i = *TeEngine::GetTecI();
    for (i = 0; i < modifiers.Count(); ++i) {
        TeModify* m = modifiers[i];
        const uint32_t e = std::min(m->position, len);
        if (e != c) {
            // pos falls within this run: later modifiers must not act, so the loop ends.
            if (c <= pos && pos < e) {
                box(c, pos);
                done = true;
                break;
            }
            box(c, e);
            c = e;
        }
        m->opFont(ds, true);
        const TeRect before = mr;
        const bool markKind = m->kind == teTab || m->kind == teSym;
        if (!(e == pos && markKind)) m->opCoord(cur, true);
        if (e >= pos) mr = before;
    }
    if (!done) box(c, pos);
    return mr;
}
