// Line breaking at the box or frame width, hidden spaces at wrap points, and
// the flow of lines through the frames of a text.
#include <algorithm>
#include <cmath>

#include "text/documents/te_edit_txt.h"
#include "text/documents/te_layout_common.h"
#include "text/engine/te_line.h"
#include "text/engine/te_modifiers.h"

namespace {

// The kinds of simple modifiers that a moved wrap point leaves behind.
constexpr uint8_t kStateKinds[] = {teFont, teColor, teItalic, teBold, teUnderline};

// A line that continues a paragraph does not count, whatever its type byte holds.
bool StartsPage(TeTextLine& l) { return l.IsBeginParagraph() && (l.GetTypBegParagraph() & 0x80); }

} // namespace

// ---- spaces -----------------------------------------------------------------------

void TeEditTxt::DeletePrevSpace(int line) {
    // Takes at most one leading space. An index outside the text makes Line return null, and
    // nothing happens.
    TeTextLine* l = Line(line);
    if (!l || l->text.empty() || l->text[0] != ' ') return;
    // The selection is corrected while the line still has its old text; the caret follows after
    // the removal.
    selecter->CorrectSelect(0, line, -1);
    l->remove(0, 1);
    l->gabaritValid = false;
    if (caret->line == line && caret->column > 0) --caret->column;
}

// Strips the run of plain spaces at the end, one at a time from the last, so that each selection
// correction matches a single removal. A hidden mark ends the run.
void TeEditTxt::DeletePostSpace(int line) {
    TeTextLine* l = Line(line);
    if (!l) return;
    const int oldEnd = int(l->text.size());
    while (!l->text.empty() && l->text.back() == ' ') {
        const uint32_t c = uint32_t(l->text.size() - 1);
        selecter->CorrectSelect(c, line, -1);
        l->remove(c, 1);
    }
    l->gabaritValid = false;
    if (caret->line == line && caret->column >= oldEnd) caret->column = int(l->text.size());
}

void TeEditTxt::PastPrevSpace(int line) {
    TeTextLine* l = Line(line);
    if (!l) return;
    selecter->CorrectSelect(0, line, 1);
    l->insert(0, " ", 1);
    l->gabaritValid = false;
    // Even a caret at column 0 moves, so it keeps standing before the same character.
    if (caret->line == line) ++caret->column;
}

// The caret is left alone: one at the old end then stands before the new space.
void TeEditTxt::PastPostSpace(int line) {
    TeTextLine* l = Line(line);
    if (!l) return;
    const uint32_t end = uint32_t(l->text.size());
    selecter->CorrectSelect(end, line, 1);
    l->insert(end, " ", 1);
    l->gabaritValid = false;
}

// ---- expected line count ----------------------------------------------------------

int TeEditTxt::GetWaitingCountLineForStyle(float width) {
    // Estimates how many lines, 1 to 4, the whole text needs at this width. Line breaking passes
    // the answer to GetPosPerenos. An empty text counts as one line.
    const int count = LineCount();
    if (count == 0) return 1;
    int starts[5];
    int n = 0;
    starts[n++] = 0;
    for (int i = 1; i < count && n < 4; ++i)
        if (lines[uint32_t(i)]->IsBeginParagraph()) starts[n++] = i;
    // Four paragraphs need at least four lines, which is already the largest answer. With fewer,
    // the slot after the last start holds the line count and closes the last paragraph.
    if (n == 4) return 4;
    starts[n] = count;
    // The width of paragraph k set in `variant` lines; construct tells of a
    // two-level construct in it.
    auto widthFor = [&](int k, int variant, bool& construct) {
        float w = 0.0f;
        for (int i = starts[k]; i < starts[k + 1]; ++i)
            w += lines[uint32_t(i)]->CalculateWidthExt(construct, variant);
        return w;
    };
    // A construct costs one line of the allowance. For width 100 and a variant 2 width of 180,
    // plain text gives 2 because 180 <= 200; with a construct it must fit 100, so the variant 3
    // width is tried against 200.
    if (n == 1) {
        bool c = false;
        const float w1 = widthFor(0, 1, c);
        if (w1 <= width && !c) return 1;
        const float w2 = widthFor(0, 2, c);
        if ((c && w2 <= width) || (!c && w2 <= 2 * width)) return 2;
        const float w3 = widthFor(0, 3, c);
        if ((c && w3 <= 2 * width) || (!c && w3 <= 3 * width)) return 3;
        return 4;
    }
    // Two paragraphs give 2 when each fits one line without constructs, and 3 when just one of
    // them needs more. With width 100 and no constructs, widths of 80 and 150 give 3, while 150
    // and 150 give 4.
    if (n == 2) {
        bool ca = false, cb = false;
        const float a2 = widthFor(0, 2, ca), b2 = widthFor(1, 2, cb);
        if (a2 <= width && b2 <= width && !ca && !cb) return 2;
        const float a3 = widthFor(0, 3, ca), b3 = widthFor(1, 3, cb);
        const bool none = !ca && !cb;
        if (a3 <= width && b3 <= width && !(ca && cb)) return 3;
        if (none && a3 <= width && b3 <= 2 * width) return 3;
        if (none && b3 <= width && a3 <= 2 * width) return 3;
        return 4;
    }
    bool c = false;
    const float a = widthFor(0, 3, c), b = widthFor(1, 3, c), d = widthFor(2, 3, c);
    return a <= width && b <= width && d <= width && !c ? 3 : 4;
}

// ---- one line -----------------------------------------------------------------------

bool TeEditTxt::HideTrailingSpaces(TeTextLine& l, bool hide, uint32_t from) {
    // One character replaces another, so the length stays the same and neither the caret nor the
    // selection needs correcting. The walk stops at the first character of another kind.
    const char was = hide ? ' ' : kHiddenMark, becomes = hide ? kHiddenMark : ' ';
    bool any = false;
    for (std::size_t i = l.text.size(); i > from && l.text[i - 1] == was; --i) {
        l.text[i - 1] = becomes;
        any = true;
    }
    if (any) l.gabaritValid = false;
    return any;
}

void TeEditTxt::ResetSpaceFactor(TeTextLine& l) {
    // The stretch left by an earlier justification has to go before the line is measured, or a
    // stretched line would look full and pull nothing up.
    if (std::fabs(l.kfSP - 1.0f) > kLayoutTol) {
        l.kfSP = 1.0f;
        l.gabaritValid = false;
    }
}

// A caret just behind a hidden space would stand at a wrap point, so it goes to the start of the
// next line. The last line has no next one and is left out.
void TeEditTxt::FixCaretAfterHiddenSpace() {
    TeTextLine* cl = Line(caret->line);
    if (!cl || caret->column <= 0 || caret->line >= LineCount() - 1) return;
    if (std::size_t(caret->column) <= cl->text.size() &&
        cl->text[std::size_t(caret->column - 1)] == kHiddenMark) {
        ++caret->line;
        caret->column = 0;
    }
}

// Fits one line to the right edge given in width: a line reaching it hands text to the next line,
// a shorter one takes text from there. The flag changed becomes true only when text crossed
// between lines. Lines with lineData are not touched.
void TeEditTxt::ArrangeStr(int line, float width, bool& changed) {
    changed = false;
    TeTextLine* l = Line(line);
    if (!l || l->lineData) return;
    // A line already ending at the edge, such as a justified one, keeps its breaks and its space
    // factor.
    if (std::fabs(l->Gabarit()[2] - width) <= kLayoutTol) {
        FixCaretAfterHiddenSpace();
        return;
    }
    if (!l->IsBeginParagraph()) DeletePrevSpace(line);
    ResetSpaceFactor(*l);
    if (l->Gabarit()[2] >= width)
        SplitLine(line, width, changed);
    else
        PullLines(line, width, changed);
    l = Line(line);
    // Text may have left the caret's line, so the column is brought back within its length before
    // the character in front of it is read.
    caret->column = std::clamp(caret->column, 0, LineLength(caret->line));
    FixCaretAfterHiddenSpace();
    ResetSpaceFactor(*l);
    TeTextLine* next = Line(line + 1);
    // Justification applies only when the paragraph goes on in the next line, so its last line
    // keeps natural spaces. With 20 of space, a right end of 90 and a width of 100, the factor is
    // (20 + 100 - 90) / 20 = 1.5: the spaces grow to 30 and the line ends at 100. With next to no
    // space the factor stays 1.
    if (l->GetDefAlign() == 3 && next && !next->IsBeginParagraph()) {
        const float S = l->GetExtentSpace();
        const float r = l->Gabarit()[2];
        float factor = l->kfSP;
        if (width > r) factor = S <= 0.1f ? 1.0f : (S + width - r) / S;
        if (std::fabs(factor - l->kfSP) > kLayoutTol) {
            l->kfSP = factor;
            l->gabaritValid = false;
        }
    }
}

// Moves the text after the break to the head of the next line and leaves the spaces at the break
// hidden at the end of this one. In "one  two" with a break found at 3, both spaces become marks,
// p ends at 5 and "two" moves on.
void TeEditTxt::SplitLine(int line, float width, bool& changed) {
    TeTextLine* l = Line(line);
    const uint32_t D = uint32_t(l->text.size());
    // The width is a right edge, while the break search wants the room the text itself has, so the
    // left edge comes off, and on a paragraph's first line GetDefPosKS as well.
    float avail = width - l->GetDefLeftEdge();
    if (l->IsBeginParagraph()) avail -= l->GetDefPosKS();
    const int n = GetWaitingCountLineForStyle(avail);
    const int found = l->GetPosPerenos(avail, true, n);
    // No break position, or one that would move the whole line on: the line
    // stays too long.
    if (found <= 0 || uint32_t(found) >= D) return;
    uint32_t p = uint32_t(found);
    // The character states at the break and at the end are read now, since the modifiers that
    // produce them are about to be deleted or split between two lines.
    TeTsMod atP, atD;
    l->GetSostToPos(p, atP);
    l->GetSostToPos(D, atD);
    while (p < D && (l->text[p] == ' ' || l->text[p] == kHiddenMark)) l->text[p++] = kHiddenMark;
    l->gabaritValid = false;
    if (p >= D) return; // only spaces were left over: they hang hidden at the end
    // Spaces hidden at the old end will stand inside the next line, so they become visible again.
    // The limit p keeps the marks just made at the new break.
    HideTrailingSpaces(*l, false, p);
    TeTextLine* next = Line(line + 1);
    // A paragraph's start must not receive this text, so a fresh line is put in between. Where the
    // paragraph already continues, its next line takes the text.
    if (!next || next->IsBeginParagraph()) {
        next = new TeTextLine(this);
        lines.InsertAt(uint32_t(line + 1), next);
        selecter->CorrectSelectInsertEmptyStr(line + 1);
        // A caret on a later line keeps its line, which is now one further down.
        if (caret->line >= line + 1) ++caret->line;
    }
    // The state the next line began with, needed below to keep its old text looking the same
    // behind the inserted part.
    TeTsMod next0;
    next->GetSostToPos(0, next0);
    selecter->CorrectPerenosSubstr(true, p, line);
    // State modifiers at the very end affect no character of this line; copied along, they would
    // change the text that follows the inserted part.
    for (uint8_t kind : kStateKinds) l->DeleteModifyInDiapozon(D, D + 1, kind);
    next->InsSubstr(*l, 0, p, D - p);
    l->remove(p, D - p);
    // With p = 6 and a length of 11, a caret at column 8 goes to column 2 of the next line, and
    // one already there at column 4 goes to 9. The branches exclude each other, so a caret just
    // moved is not shifted again.
    if (caret->line == line && uint32_t(caret->column) >= p) {
        caret->line = line + 1;
        caret->column -= int(p);
    } else if (caret->line == line + 1) {
        caret->column += int(D - p);
    }
    // The moved text lost the modifiers that stayed before the break, so its opening state is set
    // explicitly. The old text behind it, at D - p, gets its former state back where the two
    // differ.
    next->SetModifyIfSostNotEquDef(0, atP);
    next->SetModifyIfSostNotEquSost(D - p, next0, atD);
    DeletePrevSpace(line + 1);
    l->gabaritValid = false;
    next->gabaritValid = false;
    changed = true;
}

// Fills a short line from the lines after it. The loop goes on only while whole lines are
// swallowed and room remains, and it stops before a paragraph's start.
void TeEditTxt::PullLines(int line, float width, bool& changed) {
    TeTextLine* l = Line(line);
    for (;;) {
        TeTextLine* next = Line(line + 1);
        if (!next || next->IsBeginParagraph()) return;
        // The hidden spaces separate words again once text follows them, so they must count in the
        // measure. If they alone reach the edge, they are hidden again and nothing is pulled.
        if (HideTrailingSpaces(*l, false, 0) && l->Gabarit()[2] >= width) {
            HideTrailingSpaces(*l, true, 0);
            return;
        }
        const uint32_t D = uint32_t(l->text.size());
        const float room = l->Gabarit()[2] - width;
        const int n = GetWaitingCountLineForStyle(room);
        const bool noSpace = l->text.find_first_of(" \x02") == std::string::npos;
        const int found = next->GetPosPerenos(room, noSpace, n);
        // The line still ends at a wrap point, so its trailing spaces go back to being hidden.
        if (found <= 0) {
            HideTrailingSpaces(*l, true, 0);
            return;
        }
        const uint32_t N = uint32_t(next->text.size());
        uint32_t p = std::min(uint32_t(found), N);
        while (p < N && (next->text[p] == ' ' || next->text[p] == kHiddenMark)) next->text[p++] = kHiddenMark;
        // With D = 10 and p = 4, a caret at column 6 of the next line becomes column 2, and one at
        // column 4 goes up to column 14. If a hidden mark then precedes it, ArrangeStr sends it
        // back down to the next line's start.
        if (caret->line == line + 1) {
            if (uint32_t(caret->column) > p) {
                caret->column -= int(p);
            } else {
                caret->line = line;
                caret->column += int(D);
            }
        }
        TeTsMod atD, next0, nextP;
        l->GetSostToPos(D, atD);
        next->GetSostToPos(0, next0);
        next->GetSostToPos(p, nextP);
        selecter->CorrectPerenosSubstr(false, p, line + 1);
        for (uint8_t kind : kStateKinds) l->DeleteModifyInDiapozon(D, D + 1, kind);
        l->InsSubstr(*next, D, 0, p);
        next->remove(0, p);
        // The pulled text keeps the state it had at the head of its own line, not the one this
        // line ended with.
        l->SetModifyIfSostNotEquSost(D, next0, atD);
        l->gabaritValid = false;
        changed = true;
        // A break inside the next line means that no more fits. The rest gets the state it had at
        // p, because the modifiers before p went with the removed text.
        if (!next->text.empty()) {
            next->SetModifyIfSostNotEquDef(0, nextP);
            next->gabaritValid = false;
            return;
        }
        // The emptied line leaves the array, deleted or merely forgotten according to ownership.
        // Each round fetches the next line anew, so the old pointer is not used again.
        lines.DetachAt(uint32_t(line + 1), lines.Owns() ? DelDefault : DelForget);
        selecter->CorrectSelectDeleteEmptyStr(line + 1);
        if (caret->line > line) --caret->line;
        if (l->Gabarit()[2] >= width) return;
    }
}

// ---- the box ------------------------------------------------------------------------

void TeEditTxt::UnionBox(bool fromEmpty) {
    // Boxes are left, top, right, bottom with y growing upwards, so a height is top minus bottom.
    TeRect u = fromEmpty ? TeRect::Empty() : TeRect{};
    for (TeTextLine* l : lines) {
        const float* g = l->Gabarit();
        TeRect r{g[0], g[1], g[2], g[3]};
        uint8_t a;
        float L, R;
        l->GetAlignAndEdge(a, L, R);
        if (R > 0) r.right += R;
        // Centred and right-aligned lines count by their width and not by where alignment put
        // them. A line from 30 to 80 with a left edge of 5 counts as 5 to 55.
        if (a == 1 || a == 2) {
            const float d = L - r.left;
            r.left += d;
            r.right += d;
        }
        u.Unite(r);
    }
    gabarit = u;
}

void TeEditTxt::FinishBox(float* height) {
    // The height is reported before a fixed height replaces it: 40 of text in a fixed box of 100
    // gives 40, while boxHeight stays 100.
    if (height) *height = gabarit.top - gabarit.bottom;
    if (WidthMode() != 0 || IsTable()) gabarit.right = gabarit.left + boxWidth;
    if (FixedHeight() || IsTable()) gabarit.bottom = gabarit.top - boxHeight;
    boxWidth = gabarit.right - gabarit.left;
    boxHeight = gabarit.top - gabarit.bottom;
}

void TeEditTxt::PlaceBox(float* height) {
    // When the window fixes the layout, the box is left as it is and *height is not written, so it
    // keeps the caller's value.
    if (!(parent && parent->IsLayoutFixed())) {
        if (IsParent(teParentPlain) || WidthMode() == 0 || IsTable()) {
            UnionBox(true);
        } else {
            // Width zero is only provisional: this branch implies a width mode other than 0, so
            // the right side is set from boxWidth below.
            gabarit.left = gabarit.right = 0.0f;
            gabarit.top = lines[0]->Gabarit()[1];
            gabarit.bottom = lines[lines.Count() - 1]->Gabarit()[3];
        }
        if (height) *height = gabarit.top - gabarit.bottom;
        if (WidthMode() != 0 || IsTable()) gabarit.right = gabarit.left + boxWidth;
        if (FixedHeight() || IsTable()) gabarit.bottom = gabarit.top - boxHeight;
    }
    boxWidth = gabarit.right - gabarit.left;
    boxHeight = gabarit.top - gabarit.bottom;
}

// Places lines vertically without wrapping them and returns the first line whose y changed, or -1
// when none did or the text is empty.
int TeEditTxt::CalculateGabarit(unsigned first, unsigned last, float* height) {
    if (!LineCount()) return -1;
    const unsigned count = lines.Count();
    float y = first > 0 && first < count ? lines[first - 1]->begY : 0.0f;
    int result = -1;
    for (unsigned a = first; a < count && (a <= last || result >= 0); ++a) {
        TeTextLine* l = lines[a];
        CalculateYForLine(int(a), y);
        // The comparison needs the old begY, so it comes before SetBegXY.
        if (result < 0 && std::fabs(l->begY - y) > kLayoutTol) result = int(a);
        l->SetBegXY(l->GetDefLeftEdge(), y);
    }
    UnionBox(false);
    FinishBox(height);
    return result;
}

// ---- whole texts --------------------------------------------------------------------

bool TeEditTxt::MustStartNewFrame(TeTextLine& l, int line, float bottom, int frame) {
    // Frame -1 means that no frame is open yet. Positions are frame-local and negative downwards:
    // in a frame 200 high a bottom of -205 moves on and -200 stays. A page-starting line already
    // recorded as the frame's first is not moved again.
    if (frame < 0) return true;
    const TeTextFrame& f = *frames[uint32_t(frame)];
    if (bottom < -(f.top - f.bottom)) return true;
    return IsParent(teParentPages) && StartsPage(l) && f.page != line;
}

// Flows the text from first on. On entry last is the final line that must be done; on return it is
// the final line actually placed, unless the text is empty or has no width. Wrapping happens only
// in width mode 2; otherwise lines just get their positions.
void TeEditTxt::ArrangeText(bool force, unsigned first, unsigned& last, unsigned kind, float* height) {
    if (!LineCount()) return;
    // An empty box, or a fixed width of nothing: the text is not flowed.
    const bool noWidth = WidthMode() != 0 && std::fabs(boxWidth) <= kLayoutTol;
    if (noWidth || (std::fabs(gabarit.right - gabarit.left) < kLayoutTol &&
                    std::fabs(gabarit.top - gabarit.bottom) < kLayoutTol)) {
        // Positions are worked out without wrapping first. If the box still has no width, there is
        // nothing to wrap against and the flow ends here.
        CalculateGabarit(0, lines.Count() - 1, nullptr);
        if (std::fabs(gabarit.right - gabarit.left) <= kLayoutTol) {
            if (height) *height = boxHeight;
            return;
        }
    }
    first = std::min(first, lines.Count() - 1);
    unsigned lastWanted = last;
    bool changed = false, sameY = true;
    bool wrap = WidthMode() == 2;
    const unsigned count0 = lines.Count();
    float y = first > 0 ? lines[first - 1]->begY : 0.0f;
    last = first;
    if (FrameKind() != teFrameMultiPage) {
        for (unsigned i = first; i < lines.Count(); ++i) {
            TeTextLine* l = lines[i];
            uint8_t a;
            float L, R;
            l->GetAlignAndEdge(a, L, R);
            CalculateYForLine(int(i), y);
            if (std::fabs(y - l->begY) > kLayoutTol) sameY = false;
            // The flow may stop past the wanted range only if no line was added or removed, no y
            // shifted and the last wrap moved no text. Otherwise the lines below are out of date.
            if (i > lastWanted && lines.Count() == count0 && sameY && !changed) break;
            last = i;
            l->SetBegXY(L, y);
            if (!wrap) continue;
            // With kind 13 wrapping ends at the first paragraph start beyond line first + 1;
            // clearing changed lets the stop test above succeed.
            if (kind == 13 && i > first + 1 && l->IsBeginParagraph()) {
                wrap = false;
                changed = false;
                continue;
            }
            ArrangeStr(int(i), gabarit.right - R, changed);
            // From here later lines are only positioned. Force keeps wrapping them, except with
            // kind 12.
            if (!changed && i >= lastWanted && (!force || kind == 12)) wrap = false;
        }
    } else {
        if (frames.Count() == 0) frames.Add(new TeTextFrame(GetNewFrameRect(0)));
        int f;
        float acc;
        // From here y is local to the frame and acc is the frame's offset in the text, so a line's
        // begY is y + acc.
        y = FlowStart(first, f, acc);
        for (unsigned i = first; i < lines.Count(); ++i) {
            TeTextLine* l = lines[i];
            const float* g = l->Gabarit();
            const float topOff = g[1] - l->begY, bottomOff = g[3] - l->begY;
            uint8_t a;
            float L, R;
            l->GetAlignAndEdge(a, L, R);
            CalculateYForLine(int(i), y);
            // If no further frame can be had, y, acc and f stay as they are and the line runs past
            // the bottom of its frame.
            if (MustStartNewFrame(*l, int(i), y + bottomOff, f)) NextFrame(f, int(i), y, acc, topOff, false);
            if (std::fabs(y + acc - l->begY) > kLayoutTol) sameY = false;
            if (i > lastWanted && lines.Count() == count0 && sameY && !changed) break;
            last = i;
            l->SetBegXY(L, y + acc);
            if (!wrap) continue;
            const TeTextFrame& fr = *frames[uint32_t(std::max(f, 0))];
            const unsigned before = lines.Count();
            ArrangeStr(int(i), (fr.right - fr.left) - R, changed);
            // The wanted range follows its lines. The unsigned difference also works when lines
            // vanished: from 10 to 9 lines, a wanted 5 becomes 4.
            lastWanted += lines.Count() - before;
            if (kind == 12 && i >= lastWanted && !changed) wrap = false;
        }
    }
    PlaceBox(height);
}

bool TeEditTxt::NextFrame(int& f, int line, float& y, float& acc, float topOff, bool background) {
    // Going from -1 to frame 0 needs no new frame, as the callers make sure that one exists.
    if (f >= 0 && uint32_t(f) + 1 >= frames.Count()) {
        const bool added =
            background ? AddBackgroundFrame(f) : !IsParent(teParentNoNewFrames) && AppendFrame(f + 1);
        if (!added || uint32_t(f) + 1 >= frames.Count()) return false;
    }
    const float previousHeight = f >= 0 ? frames[uint32_t(f)]->top - frames[uint32_t(f)]->bottom : 0.0f;
    ++f;
    TeTextFrame& fr = *frames[uint32_t(f)];
    // Puts the line's top at the frame's top: a top 3 above the base line gives y = -3.
    y = -topOff;
    if (line == 0)
        for (int k = 0; k < f; ++k) frames[uint32_t(k)]->page = -1;
    // The line that opened the previous frame has moved on, so that frame now begins with no line,
    // marked by -1.
    if (f > 0 && frames[uint32_t(f - 1)]->page == line) frames[uint32_t(f - 1)]->page = -1;
    fr.page = line;
    // Unpaged frames are stacked downwards: with heights of 200 the offsets run 0, -200, -400.
    // Paged frames carry their own top.
    acc = IsPagedFrames() ? fr.top : (f > 0 ? acc - previousHeight : 0.0f);
    return true;
}

float TeEditTxt::FlowStart(unsigned first, int& f, float& acc) {
    f = -1;
    acc = 0.0f;
    float y = first > 0 ? lines[first - 1]->begY : 0.0f;
    // Frame -1 makes the first line open frame 0 through NextFrame.
    if (first == 0) return y;
    f = GetNumFrameForLine(int(first) - 1);
    for (int k = 0; k < f; ++k) acc -= frames[uint32_t(k)]->top - frames[uint32_t(k)]->bottom;
    if (IsPagedFrames()) acc = frames[uint32_t(f)]->top;
    // Turns the text position into a frame-local one: -450 in a frame at offset -400 gives -50.
    return y - acc;
}

bool TeEditTxt::AppendFrame(int index) {
    if (frames.Count() >= kMaxFrameCount) return false;
    TeTextFrame* f = new TeTextFrame(GetNewFrameRect(index));
    // No line begins here yet; NextFrame records the line when it enters the frame.
    f->page = -1;
    frames.Add(f);
    return true;
}

void TeEditTxt::CreateNewFrame(int firstLine) {
    const TeCoordMM size = GetFirstFrameSize();
    // Without a usable size, or at the frame limit, no frame is added, so the caller must check
    // the count again.
    if (std::fabs(size.x) <= kLayoutTol || std::fabs(size.y) <= kLayoutTol) return;
    if (frames.Count() >= kMaxFrameCount) return;
    frames.Add(new TeTextFrame{0.0f, 0.0f, size.x, -(size.y + 1.5f), firstLine});
}

void TeEditTxt::PlaceInFrame(TeTextLine& l, float frameWidth) {
    uint8_t a;
    float L, R;
    l.GetAlignAndEdge(a, L, R);
    const float* g = l.Gabarit();
    const float w = g[2] - g[0];
    float x = 0.0f;
    // Centres between the edges: a frame of 100, a line of 40 and edges of 10 give 10 + (100 - 60)
    // / 2 = 30. A line too wide to centre starts no further left than 0.
    if (a == 1)
        x = std::max(0.0f, L + (frameWidth - (w + L + R)) / 2);
    else if (a == 2)
        x = frameWidth - w;
    l.SetBegXY(x, l.begY);
    l.gabaritValid = false;
    l.Gabarit();
}

// Lays out all lines anew over the frames. Unlike in ArrangeText, begY stays local to the line's
// frame, so y starts over at each new one.
void TeEditTxt::MultiFrameFormat() {
    if (!LineCount()) return;
    SetNewCur(-1, -1, false);
    if (frames.Count() == 0) frames.Add(new TeTextFrame(GetNewFrameRect(0)));
    // Old first-line marks would mislead the page test below, which compares them with the current
    // line.
    for (TeTextFrame* f : frames) f->page = -1;
    TeTextLine* l0 = lines[0];
    l0->SetBegXY(0.0f, 0.0f);
    float y = -l0->Gabarit()[1];
    frames[0]->page = 0;
    uint32_t i = 0;
    for (uint32_t j = 0; j < lines.Count(); ++j) {
        TeTextLine* l = lines[j];
        const float yBefore = y;
        // Wrapping can change the line's height and with it the y it needs, so the line is placed
        // again from the same start until both agree, three times at most.
        for (int pass = 0; pass < 3; ++pass) {
            y = yBefore;
            CalculateYForLine(int(j), y);
            l->SetBegXY(0.0f, y);
            l->gabaritValid = false;
            bool moved = false;
            const TeTextFrame& cur = *frames[i];
            const bool below = l->Gabarit()[3] < -(cur.top - cur.bottom);
            if (below || (IsParent(teParentPages) && StartsPage(*l) && j > 0 && cur.page != int(j))) {
                if (i + 1 == frames.Count()) CreateNewFrame(int(j));
                // CreateNewFrame may have added nothing; the line then stays in the current frame.
                if (i + 1 < frames.Count()) {
                    if (frames[i]->page == int(j)) frames[i]->page = -1;
                    l->SetBegXY(0.0f, 0.0f);
                    y = -l->Gabarit()[1];
                    l->SetBegXY(0.0f, y);
                    frames[++i]->page = int(j);
                    moved = true;
                }
            }
            const TeTextFrame& fr = *frames[i];
            uint8_t a;
            float L, R;
            l->GetAlignAndEdge(a, L, R);
            bool changed = false;
            ArrangeStr(int(j), (fr.right - fr.left) - R, changed);
            float again = yBefore;
            CalculateYForLine(int(j), again);
            // A line moved to a new frame has its y from that frame's top, so the check against
            // yBefore, which belongs to the old frame, does not apply.
            if (moved || std::fabs(again - l->begY) <= kLayoutTol) break;
        }
        PlaceInFrame(*l, frames[i]->right - frames[i]->left);
        y = l->begY;
    }
}
