// Text formatting: vertical layout, alignment, page flow, renumbering and line
// breaking.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/syvars.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"
#include "text/engine/te_walk.h"

namespace {

// A multi-page text gains at most this many frames for one line that fits
// none: the frames stop growing in float long before.
constexpr uint32_t kMaxFrames = 10000;

bool HasKindBefore(const TeTextLine& line, uint8_t kind, uint32_t before) {
    for (const TeModify* m : line.modifiers)
        if (m->kind == kind && m->position < before) return true;
    return false;
}

} // namespace

// Moves y from the origin of line index - 1 to that of line index; y falls as the text goes down.
// Index 0, an index past the end and a null line leave y as it was, so the caller sets the start.
// The previous line must already be placed, since its begY and box are read.
void TeBaseText::CalculateYForLine(int index, float& y) {
    if (index <= 0 || uint32_t(index) >= lines.Count()) return;
    TeTextLine* p = lines[uint32_t(index - 1)];
    TeTextLine* l = lines[uint32_t(index)];
    if (!p || !l) return;
    const int ext = CountLineExtend();
    float step, before, after;
    p->GetAllStep(ext, step, before, after);
    // A line with lineData takes no ordinary step. A paragraph start still adds its own space
    // before and the previous line's space after.
    float d = l->lineData ? 0.0f : step;
    if (l->IsBeginParagraph()) d = l->GetDefStepParPre() + after + d;
    // A step factor more than 0.01 away from 1 is applied as it is: the boxes are not compared, so
    // tight factors may let lines overlap.
    if (std::fabs(stepFactor - 1.0f) > 0.01f) {
        y = y - d * stepFactor;
        return;
    }
    const float* lg = l->Gabarit();
    const float ltop = lg[1], lbegY = l->begY;
    const float* pg = p->Gabarit();
    // The rise of this line above its origin plus the depth of the previous one below its own,
    // which is the distance at which the two boxes just touch. With a rise of 4, a depth of 1.5
    // and a step of 5, y drops by 5.5 instead of 5. Subtracting each begY makes the result
    // independent of where the lines stand now.
    const float m = ltop + (p->begY - pg[3]) - lbegY;
    y = TeFinite(y - std::max(d, m));
}

// Works in two passes: the first stacks the lines and unites their boxes into frame 0, the second
// aligns each line, which needs the final frame width. The result is a copy of frame 0.
TeTextFrame TeBaseText::FormatText() {
    if (frames.Count() == 0) frames.Add(new TeTextFrame);
    TeTextFrame& f0 = *frames[0];
    const TeTextFrame copy = f0;
    TeRect u = TeRect::Empty();
    float y = 0.0f;
    for (uint32_t i = 0; i < lines.Count(); ++i) {
        TeTextLine* line = lines[i];
        if (!line) continue;
        // Forces a fresh measurement, so that neither the step below nor the united box uses an
        // outdated one.
        line->gabaritValid = false;
        CalculateYForLine(int(i), y);
        line->SetBegXY(line->begX, y);
        const float* g = line->Gabarit();
        u.Unite({g[0], g[1], g[2], g[3]});
    }
    f0.left = u.left;
    f0.top = u.top;
    f0.right = u.right;
    f0.bottom = u.bottom;
    // The frame shrinks or grows to the text unless these flags hold its height or width; the
    // values saved in copy are then put back.
    if (flags & kHeightFromFrame) {
        f0.top = copy.top;
        f0.bottom = copy.bottom;
    }
    if (flags & kWidthModeMask) {
        f0.left = copy.left;
        f0.right = copy.right;
    }
    const float W = f0.right - f0.left;
    for (TeTextLine* line : lines) {
        if (!line) continue;
        const float* g = line->Gabarit();
        const float w = g[2] - g[0];
        uint8_t align;
        float L, R;
        line->GetAlignAndEdge(align, L, R);
        // A tab before the end of the text cancels centring and right alignment, and the line
        // starts at its left indent.
        if (HasKindBefore(*line, teTab, uint32_t(line->text.size()))) align = 0;
        float x = L;
        // With W 100, w 40 and both indents 10, 40 is free: centring gives x = 30, and right
        // alignment gives x = 50, so the line ends at 90, its right indent.
        if (align == 1) x = L + (W - (w + L + R)) * 0.5f;
        if (align == 2) x = L + (W - (w + L + R));
        line->SetBegXY(TeFinite(x), line->begY);
        // A paragraph start places its first character from the left edge
        // whatever the origin: moving the origin does not move it.
        if (line->IsBeginParagraph() && (align == 0 || align == 3)) {
            line->gabaritValid = false;
            line->Gabarit();
        }
    }
    return f0;
}

namespace {

void Normalise(TeTextFrame& f) {
    if (f.left > f.right) std::swap(f.left, f.right);
    if (f.bottom > f.top) std::swap(f.bottom, f.top);
}

} // namespace

// Spreads the lines over the frames. A frame's page holds the index of its first line, or -1 when
// no line starts there; GabaritLinesInFrame relies on this. Within each frame y counts down from 0
// at the top.
void TeBaseText::PostFormatMultiPageText() {
    if (FrameKind() != teFrameMultiPage || lines.Count() == 0) return;
    if (frames.Count() == 0) frames.Add(new TeTextFrame);
    // Clears the marks of an earlier layout, so that frames the text no longer reaches do not keep
    // a first line.
    for (TeTextFrame* f : frames) f->page = -1;
    auto place = [](TeTextLine& line, float y) {
        line.SetBegXY(line.begX, y);
        line.Gabarit();
    };
    TeTextLine* first = lines[0];
    if (!first) return;
    place(*first, 0.0f);
    // Measured at y = 0, the box top equals the line's rise, so its negative puts the top of the
    // box on the top of the frame: a rise of 3.5 gives y = -3.5.
    float y = -first->Gabarit()[1];
    frames[0]->page = 0;
    uint32_t f = 0;
    for (uint32_t r = 0; r < lines.Count(); ++r) {
        TeTextLine* line = lines[r];
        if (!line) continue;
        CalculateYForLine(int(r), y);
        place(*line, y);
        // In a frame 100 high, a line whose box ends at -101 moves on. This is a loop because the
        // next frame may be too low for the line as well.
        while (line->Gabarit()[3] < -(frames[f]->top - frames[f]->bottom)) {
            if (f + 1 == frames.Count()) {
                if (frames.Count() >= kMaxFrames) break; // the line stays in the last frame
                const TeTextFrame& last = *frames[frames.Count() - 1];
                TeTextFrame* added = new TeTextFrame;
                added->right = last.right - last.left;
                // The new frame takes the last one's width and 1.5 more than its height, so
                // repeated rounds reach a frame deep enough for a tall line.
                added->bottom = -((last.top - last.bottom) + 1.5f);
                Normalise(*added);
                added->page = -1;
                frames.Add(added);
            }
            // The line was noted as the first of this frame but does not fit, so the frame is
            // marked as empty again before moving on.
            if (frames[f]->page == int(r)) frames[f]->page = -1;
            ++f;
            place(*line, 0.0f);
            y = -line->Gabarit()[1];
            place(*line, y);
            frames[f]->page = int(r);
        }
    }
}

TeRect TeBaseText::GabaritLinesInFrame(int frame) const {
    if (frame < 0 || uint32_t(frame) >= frames.Count()) return TeRect::Empty();
    const int first = frames[uint32_t(frame)]->page;
    if (first < 0) return TeRect::Empty();
    uint32_t end = lines.Count();
    if (uint32_t(frame) + 1 < frames.Count() && frames[uint32_t(frame) + 1]->page != -1)
        end = uint32_t(std::max(0, frames[uint32_t(frame) + 1]->page));
    TeRect r = TeRect::Empty();
    for (uint32_t i = uint32_t(first); i < end && i < lines.Count(); ++i)
        if (lines[i])
            r.Unite({lines[i]->gabarit[0], lines[i]->gabarit[1], lines[i]->gabarit[2], lines[i]->gabarit[3]});
    return r;
}

TeCoordMM TeBaseText::GetDistTxt() {
    TeRect r = GabaritLinesInFrame(0);
    if (r.right - r.left < 0.01f && r.top - r.bottom < 0.01f) r = TeRect{};
    const float h =
        DataBank::GetTeBank()->GetTextStyle(GetStyle())->GetTextStyleExt(CountLineExtend()).height;
    // Without a first line, 1.15 of the style height stands in for the top of its box.
    const float s = lines.Count() && lines[0] ? lines[0]->gabarit[1] : 1.15f * h;
    TeTextFrame f0;
    if (frames.Count()) f0 = *frames[0];
    const float free = ((f0.top - f0.bottom) - (r.top - r.bottom)) * 0.5f;
    return {f0.left, f0.top - free - s - 0.1f * h};
}

// Keeps one counter per level while going through the paragraph starts. With numbers beginning at
// 1, levels 0, 0, 1, 1, 0 give 1, 2, 2.1, 2.2, 3.
void TeText::RenumTT() {
    std::vector<int> counters;
    for (TeTextLine* line : lines) {
        if (!line || !line->IsBeginParagraph()) continue;
        TeMDKS* ks = dynamic_cast<TeMDKS*>(line->modifiers[0]);
        if (!ks) continue;
        const int type = ks->subKind & 0x7F;
        if (type == 1) {
            const std::size_t level = std::min<uint16_t>(ks->attr.level, kMaxLevel);
            if (counters.size() == level + 1) {
                ++counters[level];
            } else if (counters.size() < level + 1) {
                while (counters.size() < level + 1)
                    counters.push_back(numbering.GetBegNum(int(counters.size())));
            } else {
                // Returning to a higher level drops the deeper counters, so the next deeper
                // paragraph begins its numbering again.
                counters.resize(level + 1);
                ++counters[level];
            }
        } else if (type == 2) {
            // Type 2 restarts the list with a single counter, whatever level the paragraph has.
            counters.assign(1, numbering.GetBegNum(0));
        } else {
            continue;
        }
        ks->numbers.SetCapacity(uint32_t(counters.size()), true);
        for (int c : counters) ks->numbers.Add(c);
    }
}

// ---- line breaking --------------------------------------------------------------

float TeTextLine::CalculateWidthExt(bool& structured, int variant) {
    if (lineData) return gabarit[2] - gabarit[0];
    for (const TeModify* m : modifiers)
        if (m->kind == teSupSubB || m->kind == teDrobB || m->kind == teUpDnB) structured = true;
    // A width is kept while the gabarit stays valid: the gabarit is made anew
    // (and the widths dropped) after every change of the line.
    const bool keep = variant >= 1 && variant <= 3;
    // Each variant from 1 to 3 has its own slot and bit, variant 2 using mask 2. Gabarit comes
    // first because it may drop outdated widths, and a change of owner drops them all.
    if (keep) {
        Gabarit();
        if (widthsOwner != ownerText) widthsKnown = 0;
        if (widthsKnown & (1u << (variant - 1))) return widthsExt[variant - 1];
    }
    ++TeEngine::WidthWalks();
    TeCoordMM cur;
    InitDrawStyle(&cur, variant);
    *TeEngine::GetDrawFlag() = 1;
    TeRect u = TeRect::Empty();
    std::string run;
    float w, h;
    TeTsMod& ds = *TeEngine::GetPtrDrawStyle();
    TeWalkLine(
        *this,
        [&](uint32_t first, uint32_t count) {
            GetSubstr(run, first, count);
            if (run.empty()) return;
            GetExtent(run, w, h);
            u.Unite({cur.x, cur.y + 0.73f * h, cur.x + w, cur.y - 0.2f * h});
            cur.x += w;
        },
        [&](TeModify& m) {
            m.opFont(ds, true);
            m.opCoord(cur, true);
        });
    // The width comes from the united boxes, not from cur.x, because modifiers can also move the
    // cursor. Without any text it is 0.
    const float width = u.left > u.right ? 0.0f : u.right - u.left;
    if (keep) {
        widthsExt[variant - 1] = width;
        widthsKnown = uint8_t(widthsKnown | (1u << (variant - 1)));
        widthsOwner = ownerText;
    }
    return width;
}

// Finds how many characters fit into width: the text length if all do, or -1 if there is no usable
// break and force is off. The sign of width is a switch: a negative one allows a forced break at
// 0.
int TeTextLine::GetPosPerenos(float width, bool force, int variant) {
    const float wAbs = std::fabs(TeFinite(width));
    const long limit = long(std::min<double>(double(wAbs) * SyVars::InverseXDiskrete, 2e9));
    const uint32_t minimum = width >= 0 ? 1 : 0;
    const uint32_t len = uint32_t(text.size());
    // xs[j] is the x where character j begins, in the same whole units as limit.
    std::vector<long> xs(std::size_t(len) + 10, 0);
    float savedScale = 0.0f, savedAngle = 0.0f;
    // Measuring runs at scale 1 and angle 0. The owner's values are put back at the end, so
    // nothing in between may return early.
    if (ownerText) {
        savedScale = ownerText->outScale;
        savedAngle = ownerText->outAngle;
        ownerText->outScale = 1.0f;
        ownerText->outAngle = 0.0f;
    }
    InitDrawStyle(nullptr, variant);
    *TeEngine::GetDrawFlag() = 1;
    const TeStackScope stacks;
    TeCoordMM cur;
    bool overflow = false;
    uint32_t k = 0;
    // Entries [from, to] of xs from a run of raw characters; false on overflow.
    auto measureRaw = [&](uint32_t from, uint32_t to, bool withEnd) {
        const float mult = widthScale;
        PrepareMeasureFont(ownerText, *TeEngine::GetPtrDrawStyle(), &mult);
        const FontDC* fdc = FontDC::Get();
        // Each run starts from the cursor, so the truncation of single widths below does not build
        // up across runs.
        xs[from] = long(std::clamp<double>(double(TeFinite(cur.x)) * SyVars::InverseXDiskrete, -2e9, 2e9));
        if (xs[from] > limit) {
            k = from;
            return false;
        }
        // Between modifiers the entry at to is left to the next run, because the modifier may
        // shift the cursor first; only the last run fills it.
        const uint32_t last = withEnd ? to : to - 1;
        for (uint32_t j = from + 1; j <= last && j <= len; ++j) {
            xs[j] = xs[j - 1] +
                    long(fdc->CharWidth(static_cast<unsigned char>(text[j - 1])) * SyVars::InverseXDiskrete);
            if (xs[j] > limit) {
                k = j;
                return false;
            }
        }
        return true;
    };
    uint32_t prev = 0;
    uint32_t& i = *TeEngine::GetTecI();
    std::string run;
    for (i = 0; i < modifiers.Count() && !overflow; ++i) {
        TeModify* m = modifiers[i];
        // A position past the end counts as the end.
        const uint32_t p = std::min(m->position, len);
        // Measures the text before the modifier in the style still in force. Positions must not
        // decrease, as p - prev is unsigned.
        if (p != prev) {
            if (!measureRaw(prev, p, false)) {
                overflow = true;
                break;
            }
            GetSubstr(run, prev, p - prev);
            float w, h;
            GetExtent(run, w, h);
            cur.x += w;
            prev = p;
        }
        m->opFont(*TeEngine::GetPtrDrawStyle(), true);
        m->opCoord(cur, true);
    }
    if (!overflow && !measureRaw(prev, len, true)) overflow = true;
    int result = int(len);
    if (overflow) {
        // Order of choice: a blank before the overflow, then -1 unless forced, then the end of a
        // modifier that covers position 1, then a break between characters.
        const int b = LastBreakBlank(k);
        if (b == -1)
            result = force ? int(len) : -1;
        else if (b > 0)
            result = b;
        else if (!force)
            result = -1;
        else if (IsPosInModify(1, 0xFFFFFFFFu) && width >= 0)
            result = int(GetRightPosOutsideCurModify(0xFFFFFFFFu));
        else {
            // Walks towards k but stops just before a modifier's inside: with minimum 1, k 8 and
            // position 5 the first one inside, r becomes 4. The loop after it steps back while the
            // text is too wide, never below minimum.
            uint32_t r = minimum;
            while (r < k) {
                if (IsPosInModify(r, 0xFFFFFFFFu) && r > minimum) {
                    --r;
                    break;
                }
                ++r;
            }
            while (r < xs.size() && xs[r] > limit && r > minimum) --r;
            result = int(r);
        }
    }
    if (ownerText) {
        ownerText->outScale = savedScale;
        ownerText->outAngle = savedAngle;
    }
    return result;
}
