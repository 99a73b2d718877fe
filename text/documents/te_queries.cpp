// The character and paragraph state at the caret or common to a selection,
// as the edit window shows it.
#include <cmath>
#include <limits>

#include "text/documents/te_edit_txt.h"
#include "text/documents/te_layout_common.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_modifiers.h"
#include "text/engine/te_style.h"

namespace {

// Holds the font name that GetFontParam hands out by pointer for a selection. The next such query
// overwrites it, so a caller that keeps the name must copy it.
std::string g_fontNameResult;
const std::string g_mixedFontName;

TeFPValue Bool(bool v) {
    TeFPValue r{};
    r.colour = 0;
    r.b = v;
    return r;
}
TeFPValue Float(float v) {
    TeFPValue r{};
    r.f = v;
    return r;
}
TeFPValue Colour(uint32_t v) {
    TeFPValue r{};
    r.colour = v;
    return r;
}

// The same property has two codings: the modifier kind stored along a line, and the bit in a
// character state (OnOffBit). Anything other than italic and bold falls through to underline, so
// call both only for the three on/off properties.
uint8_t OnOffKind(int p) { return p == teFPItalic ? teItalic : p == teFPBold ? teBold : teUnderline; }
uint8_t OnOffBit(int p) { return p == teFPItalic ? kTeItalic : p == teFPBold ? kTeBold : kTeUnderline; }

float ParagraphValue(const TeTextLine& l, int p) {
    switch (p) {
    case teFPStep: return l.GetDefStep(0);
    case teFPStepPre: return l.GetDefStepParPre();
    case teFPStepPst: return l.GetDefStepParPst();
    case teFPLeftEdge: return l.GetDefLeftEdge();
    case teFPRightEdge: return l.GetDefRightEdge();
    default: return l.GetDefPosKS();
    }
}

} // namespace

// The answer when a selection has no common value, and also for an unknown property or a line that
// can't be read. Numbers answer infinity, which no real height or step equals; flags answer false
// and colours 0, which are ordinary values too.
TeFPValue TeEditTxt::Exit_if_Mixed(int p) {
    switch (p) {
    case teFPItalic:
    case teFPBold:
    case teFPUnderline: return Bool(false);
    case teFPColour: return Colour(0);
    case teFPFontName: {
        TeFPValue r{};
        r.name = &g_mixedFontName;
        return r;
    }
    default:
        if (p >= teFPHeight && p <= teFPPosKS) return Float(std::numeric_limits<float>::infinity());
        return Colour(0);
    }
}

// Without a selection, character properties come from curStyle and paragraph ones from the caret's
// line. With a selection, the value at its start is the candidate, and the first difference found
// further on ends the search through Exit_if_Mixed.
TeFPValue TeEditTxt::GetFontParam(int p) {
    if (p < 0 || p > teFPPosKS) return Exit_if_Mixed(p);
    TeTextLine* caretLine = Line(caret->line);
    if (!IsSelect()) {
        const TeTsMod& s = *curStyle;
        switch (p) {
        case teFPItalic:
        case teFPBold:
        case teFPUnderline: return Bool(s.Has(OnOffBit(p)));
        case teFPColour: return Colour(s.colour);
        case teFPHeight: return Float(s.ext.height);
        case teFPWidthFactor: return Float(s.ext.widthFactor);
        case teFPFontName: {
            TeFPValue r{};
            // Points into curStyle itself, so the name seen through it follows later changes of
            // the caret state.
            r.name = &curStyle->fontName;
            return r;
        }
        default: return caretLine ? Float(ParagraphValue(*caretLine, p)) : Exit_if_Mixed(p);
        }
    }
    int b, e;
    selecter->GetBegAndEndY(b, e);
    // Relies on the order of the enum: every paragraph property has to stand at or after teFPStep,
    // and the character ones before it.
    if (p >= teFPStep) {
        const TePos begin = selecter->GetBegSelect();
        TeTextLine* first = Line(begin.line);
        if (!first) return Exit_if_Mixed(p);
        const float v = ParagraphValue(*first, p);
        for (int i = begin.line + 1; i <= e; ++i) {
            TeTextLine* l = Line(i);
            // Past the first selected line only paragraph beginnings are compared. The first line
            // counts even when the selection starts in the middle of its paragraph.
            if (l && l->IsBeginParagraph() && std::fabs(ParagraphValue(*l, p) - v) > kLayoutTol)
                return Exit_if_Mixed(p);
        }
        return Float(v);
    }
    const TePos bs = selecter->GetBegSelect(), es = selecter->GetEndSelect();
    TeTsMod result;
    bool have = false;
    TeBank* bank = DataBank::GetTeBank();
    for (int i = b; i <= e; ++i) {
        TeTextLine* l = Line(i);
        if (!l) continue;
        const uint32_t len = uint32_t(l->text.size());
        const uint32_t start = std::min(i == b ? uint32_t(bs.column) : 0u, len);
        const uint32_t end = std::min(i == e ? uint32_t(es.column) : len, len);
        TeTsMod st;
        // The state at the start already includes the modifiers before it, so each line is first
        // compared by this state and then searched only for changes inside the part.
        l->GetSostToPos(start, st);
        if (!have) {
            result = st;
            have = true;
        } else {
            bool differs = false;
            switch (p) {
            case teFPItalic:
            case teFPBold:
            case teFPUnderline: differs = st.Has(OnOffBit(p)) != result.Has(OnOffBit(p)); break;
            case teFPColour: differs = st.colour != result.colour; break;
            case teFPHeight: differs = st.ext.height != result.ext.height; break;
            case teFPWidthFactor: differs = st.ext.widthFactor != result.ext.widthFactor; break;
            default: differs = st.fontName != result.fontName; break;
            }
            if (differs) return Exit_if_Mixed(p);
        }
        // Changes count only strictly between start and end. With start 2 and end 3 there is no
        // such position; with end 4 only position 3 is left to look at.
        if (start + 1 >= end) continue;
        TeTextStyle* style = bank->GetTextStyle(l->GetDefStyle());
        const TeTextStyleExt& ext = style->GetTextStyleExt(CountLineExtend());
        switch (p) {
        case teFPItalic:
        case teFPBold:
        case teFPUnderline: {
            const bool styleOn = style->Has(OnOffBit(p));
            const bool resultOn = result.Has(OnOffBit(p));
            // The last argument picks the change that would leave the starting state: 1 when the
            // text starts as its style has it, 0 when it starts departed from the style. Plain
            // text in a bold style therefore passes 0.
            if (l->IsSetModifyInDiapozon(start + 1, end, OnOffKind(p), resultOn == styleOn ? 1 : 0))
                return Exit_if_Mixed(p);
            break;
        }
        case teFPColour:
            for (const TeModify* m : l->modifiers) {
                if (m->kind != teColor || m->position <= start || m->position >= end) continue;
                const auto* c = dynamic_cast<const TeMDColor*>(m);
                // A modifier with subKind 0 returns to the style, so the style's own colour is
                // what it brings. Fonts below follow the same rule.
                const uint32_t v = c && c->subKind ? c->colour : style->colour;
                if (v != result.colour) return Exit_if_Mixed(p);
            }
            break;
        default:
            for (const TeModify* m : l->modifiers) {
                if (m->kind != teFont || m->position <= start || m->position >= end) continue;
                const auto* f = dynamic_cast<const TeMDFont*>(m);
                if (p == teFPFontName) {
                    const std::string& name = f && f->subKind ? f->fontName : style->fontName;
                    if (!name.empty() && name != result.fontName) return Exit_if_Mixed(p);
                    continue;
                }
                float v = p == teFPHeight ? ext.height : ext.widthFactor;
                if (f && f->subKind) v = p == teFPHeight ? f->height : f->widthFactor;
                // A height or width factor of about zero carries no value of its own, so it is
                // passed over and does not make the selection mixed. An empty font name is treated
                // likewise above.
                if (std::fabs(v) <= kLayoutTol) continue;
                const float r = p == teFPHeight ? result.ext.height : result.ext.widthFactor;
                if (std::fabs(v - r) > kLayoutTol) return Exit_if_Mixed(p);
            }
            break;
        }
    }
    if (!have) return Exit_if_Mixed(p);
    switch (p) {
    case teFPItalic:
    case teFPBold:
    case teFPUnderline: return Bool(result.Has(OnOffBit(p)));
    case teFPColour: return Colour(result.colour);
    case teFPHeight: return Float(result.ext.height);
    case teFPWidthFactor: return Float(result.ext.widthFactor);
    default: {
        // result dies on return, so the name is copied to storage that outlives the call.
        g_fontNameResult = result.fontName;
        TeFPValue r{};
        r.name = &g_fontNameResult;
        return r;
    }
    }
}

// Compares every selected line, not just paragraph beginnings. A mixed selection answers the
// alignment of the document's style, so the caller can't tell it from a uniform one; a document
// without lines answers 0.
uint8_t TeEditTxt::GetAlign() {
    if (!LineCount()) return 0;
    if (!IsSelect()) return Line(caret->line) ? Line(caret->line)->GetDefAlign() : 0;
    int b, e;
    selecter->GetBegAndEndY(b, e);
    if (b > e) std::swap(b, e);
    const uint8_t a = lines[uint32_t(b)]->GetDefAlign();
    for (int i = b + 1; i <= e; ++i)
        if (lines[uint32_t(i)]->GetDefAlign() != a)
            return DataBank::GetTeBank()->GetTextStyle(GetStyle())->Alignment();
    return a;
}

// The result points into a line or into the style and is not a copy, so it must not be kept across
// edits. Selected lines must agree in step (within the tolerance) and in every tab, in order;
// otherwise the style's tabs are answered with a step of 10.
const SArray<TeTabs>* TeEditTxt::GetPosTab(float* step) {
    TeTextStyle* style = DataBank::GetTeBank()->GetTextStyle(GetStyle());
    auto styleTabs = [&] {
        if (step) *step = 10.0f;
        return &style->tabs;
    };
    if (!LineCount()) return styleTabs();
    if (!IsSelect()) return &lines[uint32_t(CaretLine())]->GetDefPosTab(step);
    int b, e;
    selecter->GetBegAndEndY(b, e);
    if (b > e) std::swap(b, e);
    float s0 = 0.0f;
    const SArray<TeTabs>& t0 = lines[uint32_t(b)]->GetDefPosTab(&s0);
    for (int i = b + 1; i <= e; ++i) {
        float s = 0.0f;
        const SArray<TeTabs>& t = lines[uint32_t(i)]->GetDefPosTab(&s);
        if (t.Count() != t0.Count() || std::fabs(s - s0) > kLayoutTol) return styleTabs();
        for (uint32_t k = 0; k < t.Count(); ++k)
            if (!(t[k] == t0[k])) return styleTabs();
    }
    if (step) *step = s0;
    return &t0;
}

// One numbered paragraph is enough. GetSelectAbs widens the range to whole paragraphs first, so a
// caret in the middle of a paragraph still reaches its beginning, where the type is kept.
bool TeEditTxt::IsNumerate() {
    int b, e;
    if (!GetSelectAbs(b, e)) return false;
    for (int i = b; i <= e; ++i) {
        TeTextLine* l = Line(i);
        if (!l || !l->IsBeginParagraph()) continue;
        const int t = l->GetTypBegParagraph();
        if (t == 1 || t == 2 || t == 129 || t == 130) return true;
    }
    return false;
}

int TeEditTxt::GetLevelNumerate() {
    if (!LineCount()) return 0;
    int line = IsSelect() ? selecter->GetBegSelect().line : CaretLine();
    while (line > 0 && !lines[uint32_t(line)]->IsBeginParagraph()) --line;
    if (IsSelect()) {
        --line;
        while (line > 0 && !lines[uint32_t(line)]->IsBeginParagraph()) --line;
    }
    TeTextLine* l = Line(line);
    if (!l || !l->IsBeginParagraph() || l->GetTypBegParagraph() == 0) return 0;
    return l->GetAttrParagraph().level;
}

WsStyleId TeEditTxt::GetTextStyle() {
    int b, e;
    if (!GetSelectAbs(b, e)) return GetStyle();
    const WsStyleId id = lines[uint32_t(b)]->GetDefStyle();
    if (e > b && !(lines[uint32_t(b + 1)]->GetDefStyle() == id)) return GetStyle();
    return id;
}

bool TeEditTxt::IsPosInModify(TePos point, unsigned kind) const {
    const TeTextLine* l = Line(point.line);
    return l && l->IsPosInModify(uint32_t(point.column), kind);
}

bool TeEditTxt::IsCurInModify(unsigned kind) const {
    // TePos is built with the column first, then the line.
    return IsPosInModify({caret->column, caret->line}, kind);
}

// True only for text within one line that carries no lineData. A selection over several lines, or
// one whose end lies past the last character, answers false.
bool TeEditTxt::IsEraseModify() const {
    if (!LineCount()) return false;
    if (!selecter->IsSelect()) {
        const TeTextLine* l = Line(caret->line);
        return l && !l->lineData;
    }
    int b, e;
    selecter->GetBegAndEndY(b, e);
    if (b != e) return false;
    const TeTextLine* l = Line(b);
    return l && !l->lineData && selecter->GetEndSelect().column <= int(l->text.size());
}

bool TeEditTxt::GetSelectAbs(int& begin, int& end) const {
    if (!LineCount()) {
        begin = end = 0;
        return false;
    }
    if (selecter->IsSelect()) {
        selecter->GetBegAndEndY(begin, end);
        if (begin > end) std::swap(begin, end);
    } else {
        begin = end = CaretLine();
    }
    while (begin > 0 && !lines[uint32_t(begin)]->IsBeginParagraph()) --begin;
    while (end < LineCount() - 1 && !lines[uint32_t(end)]->IsEndParagraph()) ++end;
    return true;
}
