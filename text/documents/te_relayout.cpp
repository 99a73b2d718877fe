// Re-layout after a change (the foreground path and the background path of
// paged documents), fitting to a fixed box, horizontal placement, width
// compression, vertical alignment of cell texts, and painting.
#include <algorithm>
#include <cmath>

#include "text/documents/te_edit_txt.h"
#include "text/documents/te_layout_common.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_modifiers.h"
#include "text/engine/te_style.h"

namespace {

// Range bounds beyond the last line are cut to it; -1 stays empty.
void Limit(uint32_t& v, uint32_t count) {
    // With count 0 the value is left alone, because count - 1 would wrap round to the largest
    // unsigned number.
    if (v != TeEditTxt::kNoRange && count && v > count - 1) v = count - 1;
}

} // namespace

// The rectangle is not used; the line range decides. The check for lines here is what lets InvalFG
// and InvalBG clamp to count - 1 and read the first line, so call them through this method.
void TeEditTxt::InvalRect(TeRect*, bool several, int first, int last, unsigned kind) {
    if (!LineCount()) return;
    if (editFlags & kEditBackground)
        InvalBG(several, first, last, kind);
    else
        InvalFG(several, first, last, kind);
}

void TeEditTxt::InvalidateParentWindow(int first) {
    if (!LineCount()) return;
    // With the interactive flag cleared, InvalFG leaves out its border drawing and
    // AddBackgroundFrame passes false to AddNewPage.
    TeFlagsCleared quiet(editFlags, kEditInteractive);
    InvalRect(nullptr, true, first, LineCount() - 1, 14);
}

void TeEditTxt::FullInvalidate() {
    for (TeTextLine* l : lines) {
        l->kfSP = 1.0f;
        l->gabaritValid = false;
    }
    InvalidateParentWindow(0);
    // The caret is set after the layout, since the lines may have been broken anew and moved by
    // then.
    SetNewCur(caret->column, caret->line, true);
}

void TeEditTxt::SetGabaritLinesInvalid() {
    for (TeTextLine* l : lines) l->gabaritValid = false;
}

// A last of kNoRange or beyond the text means the last line. A first beyond the text marks
// nothing, as the loop then has no turn.
void TeEditTxt::SetGabaritLinesInvalid(unsigned first, unsigned last) {
    if (!LineCount()) return;
    if (last == kNoRange || last >= lines.Count()) last = lines.Count() - 1;
    for (unsigned i = first; i <= last; ++i) lines[i]->gabaritValid = false;
}

void TeEditTxt::SetGabaritSelectLinesInvalid() {
    int b, e;
    selecter->GetBegAndEndY(b, e);
    if (b > e) std::swap(b, e);
    SetGabaritLinesInvalid(unsigned(b), unsigned(e));
}

namespace {

// Whether the previous line may now take the word typed at the caret: the
// caret stands after the first space of a continuation line.
bool PreviousMayTake(TeEditTxt& t, int first) {
    // In "ab cd" only column 3 qualifies: the character before it is the line's first space, so
    // "ab" has just been closed as a word and may fit on the line above. The first line of a
    // paragraph never qualifies, because its words can't leave the paragraph.
    TeTextLine* l = t.Line(first);
    if (!l || first <= 0 || l->IsBeginParagraph() || t.caret->line != first) return false;
    const int c = t.caret->column;
    if (c <= 0 || c >= int(l->text.size())) return false;
    return l->text[std::size_t(c - 1)] == ' ' && l->text.find(' ') == std::size_t(c - 1);
}

} // namespace

// Lays out the range at once: arranges the lines, fits the line step to a fixed box, derives the
// shifts from the text rectangle, then aligns and compresses each line. Needs at least one line.
// With several false, last is ignored.
void TeEditTxt::InvalFG(bool several, int first, int last, unsigned kind) {
    const int count = LineCount();
    if (!several) last = first;
    first = std::clamp(first, 0, count - 1);
    last = std::clamp(last, 0, count - 1);
    // The positions before the layout (this one and yFirst) are kept to tell afterwards whether
    // lines outside the range have moved too.
    const float y0 = lines[0]->begY;
    const float oldShiftY = shiftY;
    shiftX = shiftY = 0.0f;
    if (WidthMode() == 2 && !several && PreviousMayTake(*this, first)) {
        --first;
        TeTextLine* p = lines[uint32_t(first)];
        // The line above is about to be broken again with one more word, so its spacing factor
        // goes back to 1 and both lines are measured afresh.
        if (std::fabs(p->kfSP - 1.0f) > kLayoutTol) p->kfSP = 1.0f;
        p->gabaritValid = false;
        lines[uint32_t(first + 1)]->gabaritValid = false;
    }
    const float yFirst = lines[uint32_t(first)]->begY;
    float h = 0.0f;
    unsigned lastHandled = unsigned(last);
    ArrangeText(several, unsigned(first), lastHandled, kind, &h);
    // ArrangeText reports how far it got, which may be beyond the lines asked for; those need
    // placing as well.
    last = std::max(last, int(lastHandled));
    const int n = LineCount();
    if (FixedHeight() && n > 1 && std::fabs(boxHeight - h) > kLayoutTol) {
        TeTextLine* a = lines[0];
        TeTextLine* z = lines[uint32_t(n - 1)];
        // F is the part of the height that the line step does not scale: the first line's ascent
        // plus the last line's descent. Only h - F shrinks with stepFactor. With a box of 20, h 35
        // and F 5 the factor is multiplied by 15 / 30 = 0.5. A single line has no step, hence n >
        // 1.
        const float F = (a->Gabarit()[1] - a->begY) + (z->begY - z->Gabarit()[3]);
        // A box lower than the first ascent and last descent gets factor 0:
        // lines never run upward.
        if (std::fabs(h - F) > kLayoutTol) stepFactor *= std::max(0.0f, (boxHeight - F) / (h - F));
        // Text lower than the box is not spread out beyond its normal step, but a factor reduced
        // earlier can grow back towards 1.
        stepFactor = std::min(stepFactor, 1.0f);
        first = 0;
        last = n - 1;
        CalculateGabarit(0, unsigned(n - 1), &h);
    }
    // Taken before the rectangle is widened below, so the margins don't enter the alignment of the
    // lines. The frame copy that follows also needs the bare rectangle.
    const float W = gabarit.right - gabarit.left;
    if (IsParent(teParentPlain) && !IsTable() && frames.Count()) {
        frames[0]->left = gabarit.left;
        frames[0]->top = gabarit.top;
        frames[0]->right = gabarit.right;
        frames[0]->bottom = gabarit.bottom;
    }
    // Margins around the text for the parent: y grows upward, so the top is raised and the bottom
    // lowered. When format symbols are shown, one more text height is added at the right.
    if (parent && !IsTable()) {
        gabarit.left -= 1.0f;
        gabarit.right += 1.0f;
        gabarit.top += 0.5f;
        gabarit.bottom -= 0.5f;
        if (EnableSymFormat())
            gabarit.right += DataBank::GetTeBank()->GetTextStyle(GetStyle())->GetTextStyleExt(0).height;
    }
    shiftX = IsTable() ? 0.0f : -gabarit.left;
    shiftY = parent && parent->GetEditKind() == 6 ? 0.0f : -gabarit.top;
    const bool fixedWindow = parent && parent->IsLayoutFixed();
    // Decides how many lines are placed again. A moved first line, or a changed vertical shift,
    // takes in the whole text for the parents named here. Otherwise a move of the range's own
    // first line carries every line below it along, unless the parent's layout is fixed.
    if ((std::fabs(lines[0]->begY - y0) > kLayoutTol && IsParent(teParentClassified) && !IsTable()) ||
        (std::fabs(shiftY - oldShiftY) > kLayoutTol && IsParent(teParentRedrawOnShift))) {
        first = 0;
        last = n - 1;
    } else if (first > 0 && !fixedWindow && std::fabs(lines[uint32_t(first)]->begY - yFirst) > kLayoutTol) {
        last = n - 1;
    }
    VerticalAlignText(h);
    // In these cases all lines are placed again, because centred and right-aligned lines stand
    // against the common width W, which a change in one line can alter.
    const bool all = IsParent(teParentPlain) || WidthMode() == 0 || IsTable();
    const int from = all ? 0 : first, to = all ? n - 1 : std::min(last, n - 1);
    for (int i = from; i <= to; ++i) {
        TeTextLine* l = lines[uint32_t(i)];
        uint8_t a;
        float L, R;
        l->GetAlignAndEdge(a, L, R);
        SetWidthFactorForString(i, i >= first && i <= last ? boxWidth - (L + R) : boxWidth);
        float A = W;
        // On several pages a line is aligned within its own frame, not within the width of the
        // whole text.
        if (FrameKind() == teFrameMultiPage && frames.Count()) {
            const TeTextFrame& f = *frames[uint32_t(GetNumFrameForLine(i))];
            A = f.right - f.left;
        }
        PlaceLineX(*l, A, 0.0f);
    }
    if ((editFlags & kEditInteractive) && parent) DrawBorderWindow(nullptr);
}

void TeEditTxt::PlaceLineX(TeTextLine& l, float A, float) {
    uint8_t a;
    float L, R;
    l.GetAlignAndEdge(a, L, R);
    const float* g = l.Gabarit();
    const float lw = g[2] - g[0];
    float x = L;
    if (a == 1)
        x = std::max(0.0f, L + (A - (lw + L + R)) / 2);
    else if (a == 2)
        x = A - lw - R;
    l.SetBegXY(x, l.begY);
}

// Compresses a line that is wider than its room and answers whether its scale ended 0.001 or more
// away from where it was. The scale is first put back to 1, so repeated calls don't compound and a
// line that fits again regains its full width.
bool TeEditTxt::SetWidthFactorForString(int line, float width) {
    TeTextLine* l = Line(line);
    if (!l) return false;
    const float entry = l->widthScale;
    if (std::fabs(l->widthScale - 1.0f) > kLayoutTol) {
        l->widthScale = 1.0f;
        l->gabaritValid = false;
    }
    const float* g = l->Gabarit();
    float W = g[2] - g[0];
    float k = 0.0f;
    // Must come before GetPtrDrawStyle, which is read for the state at the paragraph's end.
    l->PrepareDrawStyleForEndParagraph();
    if (const TeTsMod* ds = TeEngine::GetPtrDrawStyle(); ds && ds->Has(kTeItalic)) {
        // Allowance for the slant of italic text: 0.375 of the height, 1.5 for a height of 4. If
        // the line closes with one of the modifiers tested below it becomes 2.5 times that, 3.75.
        k = ds->ext.height * 0.25f * 1.5f;
        if (l->modifiers.Count()) {
            const TeModify* m = l->modifiers[l->modifiers.Count() - 1];
            if (m->position >= l->text.size() &&
                (m->kind == teDrobE || m->kind == teSupSubE || m->kind == teUpDnE))
                k *= 2.5f;
        }
    }
    float leftOff = k;
    if (l->IsBeginParagraph()) leftOff += l->GetDefPosKS();
    const float avail = width - leftOff;
    // The slant allowance is taken from both the room and the measured width, so the scale is
    // computed from the rest alone.
    W -= k;
    if (std::fabs(W) > 0.001f && W > avail) {
        const float b = avail / W;
        l->widthScale = b;
        l->gabaritValid = false;
        const float* g2 = l->Gabarit();
        const float W2 = (g2[2] - g2[0]) - k;
        // The width need not shrink in proportion to the scale, so it is measured again and
        // corrected along a straight line. With W 120 and room 90, b is 0.75; if that measures 96,
        // e = 1 - 0.25 * 30 / 24 = 0.6875. The second test avoids dividing by zero when the scale
        // changed nothing, and min keeps the correction from widening the line.
        if (std::fabs(W2 - avail) > kLayoutTol && std::fabs(W2 - W) > kLayoutTol) {
            const float e = 1.0f - (1.0f - b) * (W - avail) / (W - W2);
            const float f = std::min(b, e);
            l->widthScale = f;
            if (std::fabs(f - b) > kLayoutTol) l->gabaritValid = false;
        }
    }
    return std::fabs(l->widthScale - entry) >= 0.001f;
}

// Sets originY for a table text only. For edit kind 6 one text height is centred on the frame: top
// 0, bottom -20 and height 4 give -12. Otherwise half the spare box height goes above the text,
// plus a tenth of the text height: top 0, box 20, h 10 and height 4 give -5.4.
void TeEditTxt::VerticalAlignText(float h) {
    if (!IsTable() || (parent && parent->IsLayoutFixed()) || !frames.Count()) return;
    const float H =
        DataBank::GetTeBank()->GetTextStyle(GetStyle())->GetTextStyleExt(CountLineExtend()).height;
    const TeTextFrame& f = *frames[0];
    if (parent && parent->GetEditKind() == 6)
        originY = (f.top + f.bottom) / 2 - H / 2;
    else
        originY = f.top - (boxHeight - h) / 2 - 0.1f * H;
}

// Notes whether a table cell's text fills its frame. It has to run before the layout changes the
// lines; PostInvalText then hands the answer to the parent and clears both flags.
void TeEditTxt::PreInvalText() {
    editFlags &= uint16_t(~(kEditFillsWidth | kEditFillsHeight));
    if (parent && parent->IsTableCell()) {
        if (IsTextMaximised(teOrientHorizontal)) editFlags |= kEditFillsWidth;
        if (IsTextMaximised(teOrientVertical)) editFlags |= kEditFillsHeight;
    }
}

void TeEditTxt::PostInvalText() {
    // The shift reads bits 4 and 5 of editFlags, so kEditFillsWidth and kEditFillsHeight have to
    // stay on these two bits.
    if (parent && parent->IsTableCell()) parent->SetMaximised(this, (editFlags >> 4) & 3);
    editFlags &= uint16_t(~(kEditFillsWidth | kEditFillsHeight));
}

// The horizontal answer is the widest line with its own edges, plus the text distance. The
// vertical one comes from the bottom of the last line, except for edit kind 6, which answers the
// distance alone. Other codes give 0.
float TeEditTxt::GetMinGran(int code) {
    if (code == teOrientHorizontal) {
        float m = 0.0f;
        for (TeTextLine* l : lines) {
            const float* g = l->Gabarit();
            m = std::max(m, (g[2] - g[0]) + l->GetDefLeftEdge() + l->GetDefRightEdge());
        }
        return m + GetDistTxt().x;
    }
    if (code == teOrientVertical) {
        if (parent && parent->GetEditKind() == 6) return GetDistTxt().y;
        if (!LineCount() || !frames.Count()) return 0.0f;
        return lines[lines.Count() - 1]->Gabarit()[3] + frames[0]->top + shiftY;
    }
    return 0.0f;
}

bool TeEditTxt::IsTextMaximised(int code) {
    if (!frames.Count() || !LineCount()) return false;
    const TeTextFrame& f = *frames[0];
    if (code == teOrientHorizontal) {
        if (WidthMode() != 0) return false;
        // GetMinGran includes the text distance, which is taken off again to compare the bare text
        // with the frame. The literal 1 must stay equal to teOrientHorizontal.
        return std::fabs(GetMinGran(1) - GetDistTxt().x - (f.right - f.left)) <= kLayoutTol;
    }
    if (code == teOrientVertical) {
        if (FixedHeight()) return false;
        return std::fabs(lines[0]->Gabarit()[1] - lines[lines.Count() - 1]->Gabarit()[3] -
                         (f.top - f.bottom)) <= kLayoutTol;
    }
    return false;
}

// ---- background layout ------------------------------------------------------------

void TeEditTxt::InvalBG(bool several, int first, int last, unsigned kind) {
    const int count = LineCount();
    if (!several) last = first;
    first = std::clamp(first, 0, count - 1);
    last = std::clamp(last, 0, count - 1);
    shiftX = shiftY = 0.0f;
    if (PreviousMayTake(*this, first)) {
        --first;
        TeTextLine* p = lines[uint32_t(first)];
        p->kfSP = 1.0f;
        p->gabaritValid = false;
    }
    // For these kinds the page marks are cleared from the frame after the one holding the
    // preceding line. If line first - 1 is in frame 2, frames 3 onward are cleared; with first 0
    // all are.
    if ((kind == 13 || kind == 14) && frames.Count()) {
        const int f = first > 0 ? GetNumFrameForLine(first - 1) : -1;
        for (uint32_t k = uint32_t(f + 1); k < frames.Count(); ++k) frames[k]->page = -1;
    }
    PreBGArrangeText(unsigned(first), unsigned(last));
    if (WantBGFormat(unsigned(first), false, nullptr)) {
        shiftX = -gabarit.left;
        shiftY = -gabarit.top;
    }
}

// Marks the lines as awaiting layout and answers the index from which frame marks were cleared. A
// text rectangle without any extent is taken as not laid out yet: everything is then arranged and
// moved so that the first line's top is at 0.
int TeEditTxt::PreBGArrangeText(unsigned first, unsigned last) {
    if (!LineCount()) return 0;
    if (std::fabs(gabarit.right - gabarit.left) < kLayoutTol &&
        std::fabs(gabarit.top - gabarit.bottom) < kLayoutTol) {
        SetBad(0, kNoRange);
        WantBGFormat(0, true, nullptr);
        const float top = lines[0]->Gabarit()[1];
        for (TeTextLine* l : lines) l->SetBegXY(l->begX, l->begY - top);
    }
    SetBad(first, last);
    if (!frames.Count()) return 0;
    int c = GetNumFrameForLine(int(std::min(first, lines.Count() - 1)));
    const int p = frames[uint32_t(c)]->page;
    // The frame of the first changed line keeps its mark if that is below first, and clearing
    // starts at the next one. With first 5, a mark of 3 is kept and a mark of 5 is cleared.
    if (p != -1 && unsigned(p) < first) ++c;
    for (uint32_t k = uint32_t(c); k < frames.Count(); ++k) frames[k]->page = -1;
    return c;
}

// Lines awaiting layout are held in two ranges, near before far; a lone range is moved to far.
// With far 10-20, marking 2-3 leaves near 2-3 apart; marking 8-9 next stretches near to 2-9, which
// touches far, and MergeRanges makes it 2-20.
void TeEditTxt::SetBad(unsigned first, unsigned last) {
    const uint32_t count = lines.Count();
    if (!count) return;
    Limit(nearBegin, count);
    Limit(nearEnd, count);
    Limit(farBegin, count);
    Limit(farEnd, count);
    if (last == kNoRange || last > count - 1) last = count - 1;
    if (first > count - 1) first = count - 1;
    if (first > last) std::swap(first, last);
    if (nearBegin == kNoRange) {
        nearBegin = first;
        nearEnd = last;
    } else {
        nearBegin = std::min(nearBegin, first);
        nearEnd = std::max(nearEnd, last);
    }
    if (farBegin == kNoRange) {
        farBegin = nearBegin;
        farEnd = nearEnd;
        nearBegin = nearEnd = kNoRange;
    } else {
        if (farBegin < nearEnd) farBegin = nearBegin;
        farEnd = std::max(farEnd, nearEnd);
    }
    MergeRanges();
}

void TeEditTxt::MergeRanges() {
    // An empty near range has to leave here, as adding 1 to its kNoRange end would wrap round.
    if (nearBegin == kNoRange) return;
    if (nearEnd + 1 >= farBegin) {
        farBegin = std::min(farBegin, nearBegin);
        nearBegin = nearEnd = kNoRange;
    } else if (nearBegin == farBegin) {
        nearBegin = nearEnd = kNoRange;
    }
}

void TeEditTxt::SetGood(unsigned line) {
    const uint32_t count = lines.Count();
    Limit(nearBegin, count);
    Limit(nearEnd, count);
    Limit(farBegin, count);
    Limit(farEnd, count);
    auto advance = [&](uint32_t& b, uint32_t& e) {
        if (b == kNoRange || b != line) return;
        ++b;
        if (e < b) b = e = kNoRange;
    };
    advance(nearBegin, nearEnd);
    advance(farBegin, farEnd);
    if (farBegin == kNoRange && nearBegin != kNoRange) {
        farBegin = nearBegin;
        farEnd = nearEnd;
        nearBegin = nearEnd = kNoRange;
    }
    MergeRanges();
}

bool TeEditTxt::AddBackgroundFrame(int f) {
    // AppendFrame is tried only if no new page could be added. With a parent there is no such
    // second attempt.
    if (!parent) return AddNewPage(false) || AppendFrame(f + 1);
    return IsParent(teParentPages) && !IsParent(teParentNoNewFrames) &&
           AddNewPage((editFlags & kEditInteractive) != 0);
}

// Lays out line a alone, then looks at line a + 1 only to see whether it would move. If so that
// line is marked in turn, so a change travels down line by line and stops where positions agree
// again.
bool TeEditTxt::BGArrangeText(unsigned a, Rect_<long>*) {
    if (a >= lines.Count()) return false;
    if (!frames.Count()) frames.Add(new TeTextFrame(GetNewFrameRect(0)));
    int f;
    float acc;
    float y = FlowStart(a, f, acc);
    bool moved = false, changed = false;
    for (unsigned d = a; d <= a + 1 && d < lines.Count(); ++d) {
        TeTextLine* l = lines[d];
        const float* g = l->Gabarit();
        // Offsets from the line's own origin, which stay usable when NextFrame puts the line
        // elsewhere.
        const float topOff = g[1] - l->begY, bottomOff = g[3] - l->begY;
        uint8_t al;
        float L, R;
        l->GetAlignAndEdge(al, L, R);
        CalculateYForLine(int(d), y);
        if (d == 0 && f < 0) NextFrame(f, 0, y, acc, topOff, true);
        if (MustStartNewFrame(*l, int(d), y + bottomOff, f)) NextFrame(f, int(d), y, acc, topOff, true);
        // Compared before SetBegXY overwrites the old position. A move of line a stays noted for
        // the next turn, so line a + 1 is then marked too.
        if (std::fabs(y + acc - l->begY) > kLayoutTol) moved = true;
        if (d == a + 1) {
            if (moved) SetBad(a + 1, a + 1);
            break;
        }
        l->SetBegXY(L, y + acc);
        const TeTextFrame& fr = *frames[uint32_t(std::max(f, 0))];
        const float fw = fr.right - fr.left;
        ArrangeStr(int(a), fw - R, changed);
        if ((changed || moved) && a + 1 < lines.Count()) SetBad(a + 1, a + 1);
        SetGood(a);
        // Alignment needs the final width, so it follows ArrangeStr.
        PlaceLineX(*l, fw, 0.0f);
        // Turns the sheet position back into the running flow position: with acc -300 a line at
        // -330 goes on from -30.
        y = l->begY - acc;
    }
    return changed || moved;
}

// ---- painting ---------------------------------------------------------------------

void TeEditTxt::Put(Rect_<long>& clip) {
    DrawBorderWindow(&clip);
    for (unsigned i = 0; i < lines.Count(); ++i) {
        // The line must be laid out before its rectangle is read, or the clip test would use an
        // old position.
        WantBGFormat(i, true, nullptr);
        const float* g = lines[i]->Gabarit();
        Rect_<long> r = MMToWindowRect({g[0], g[1], g[2], g[3]});
        // One unit wider, so that an empty line, whose rectangle may have no width, still passes
        // the strict overlap test and its symbols are drawn.
        if (EnableSymFormat()) ++r.right;
        const long l = std::max(r.left, clip.left), t = std::max(r.top, clip.top);
        const long rr = std::min(r.right, clip.right), b = std::min(r.bottom, clip.bottom);
        if (l < rr && t < b) PutStr(i);
        // Lines run down the window, so the first one ending below the clip is the last painted,
        // and those after it are not laid out here.
        if (r.bottom > clip.bottom) break;
    }
}

void TeEditTxt::PutStr(unsigned line) {
    if (line >= lines.Count()) return;
    if (editFlags & kEditBackground) WantBGFormat(line, true, nullptr);
    lines[line]->PutStr(nullptr);
}
