// The page fill of a specification: which frame every line of every element
// falls on, the empty lines that fill a frame, where a page's drawing
// starts, and the drawing of one page through the line table.
#include <algorithm>
#include <climits>

#include "text/documents/spc_elm_container.h"
#include "text/documents/spc_string_table.h"
#include "text/documents/spc_view_object.h"
#include "text/documents/te_formater.h"
#include "text/engine/te_library.h"
#include "text/engine/te_modify.h"
#include "text/engine/te_style.h"

namespace {

// Bounds are inclusive: rectangles that only share an edge, one ending at 10 and the other
// starting at 10, still meet. Top must not exceed bottom, as in window coordinates.
bool RectsMeet(const Rect_<long>& a, const Rect_<long>& b) {
    return std::max(a.left, b.left) <= std::min(a.right, b.right) &&
           std::max(a.top, b.top) <= std::min(a.bottom, b.bottom);
}

const TeRectMM& Zero() {
    static const TeRectMM zero;
    return zero;
}

} // namespace

// The pointer leads into items, which CreateElm clears and refills, so it must not be kept across
// a rebuild. Null means the element is out of range.
const SpcViewObjectInfoArrayItem* SpcViewObjectInfoArray::Item(int element) {
    MakeCurrent();
    return element >= 0 && element < int(items.size()) ? &items[std::size_t(element)] : nullptr;
}

bool SpcViewObjectInfoArray::IsEnableFillToEndPage() {
    SpcAbstractElmContainer* s = view->source;
    if (!s) return true;
    if (s->IsSheetSpesification()) return false;
    if (s->IsChangeList() && s->externalCount) return false;
    return true;
}

// The lines of a frame, from one of two sources: the view's description (capacity) or the finished
// layout (content). CreateElm asks for capacity with both flags false, a path that returns before
// MakeCurrent and so never needs the layout being built.
int SpcViewObjectInfoArray::CountLineFrame(int frame, bool laidOut, bool counted) {
    SpcAbstractElmContainer* s = view->source;
    const int descr = view->GetCountLineFrameFromDescr(frame);
    const bool change = s && s->IsChangeList();
    if (change && !s->externalCount) return descr;
    auto content = [&](const std::vector<int>& v) {
        return frame >= 0 && frame < int(v.size()) ? v[std::size_t(frame)] : 0;
    };
    if ((s && s->IsSheetSpesification()) || change) {
        // Without frame padding, frame 0 gets a practically endless capacity and later frames add
        // none, so content does not break by line count.
        if (!counted) return frame == 0 ? INT_MAX : 0;
        MakeCurrent();
        const int k = content(countedLines);
        return change && frame < int(countedLines.size()) ? std::max(k, descr) : k;
    }
    if (!laidOut) return descr;
    MakeCurrent();
    return content(counted ? countedLines : allLines);
}

int SpcViewObjectInfoArray::CountFrame(bool laidOut) {
    if (laidOut) MakeCurrent();
    return items.empty() ? 1 : items.back().lastFrame + 1;
}

// Lays out all elements in one pass, whatever last is; last only allows an early return when that
// element already has a valid rectangle. C is the summed capacity of frames 0 to f, L counts all
// lines and K those not skipped, while kf and af count the same two for the current frame only.
void SpcViewObjectInfoArray::CreateElm(int last) {
    if (last >= 0 && last < int(items.size()) && items[std::size_t(last)].rectValid) return;
    items.clear();
    countedLines.clear();
    allLines.clear();
    SpcAbstractElmContainer* s = view->source;
    const TeSpcStringTable* table = view->lineTable.get();
    const bool fillToEnd = IsEnableFillToEndPage();
    int f = 0;
    long long C = CountLineFrame(0, false, false);
    long long L = 0, K = 0;
    int kf = 0, af = 0;
    // S means that no line stands on the current frame yet. N means that no object element without
    // a page break of its own has been met on it.
    bool S = true, N = true;
    int H = -1, B = -1, from = -1, to = -1;
    const bool U = s && s->IsBottomUp();
    const int count = view->CountElm();
    const float h = table ? table->lineHeight : 0.0f;
    // Ends frame f. C grows by the next frame's capacity, so the comparison of K with C stays
    // cumulative over all frames.
    auto close = [&]() {
        S = N = true;
        countedLines.push_back(kf);
        allLines.push_back(af);
        kf = af = 0;
        ++f;
        C += CountLineFrame(f, false, false);
    };
    items.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        SpcViewObjectInfoArrayItem it;
        it.objectElm = s->IsObjectElm(i);
        it.lineCount = std::max(view->CountLineForElmSpc(i), 1);
        const int block = s->GetElmBlock(i);
        // An element that opens no block inherits the header and block of the last one that did.
        if (block == -1) {
            it.header = H;
        } else {
            H = i;
            it.header = i;
        }
        it.block = block == -1 ? B : block;
        if (block != -1) B = block;
        it.newPage = s->IsNewPageElm(i, it.block) && !s->externalCount;
        if (it.newPage) {
            // A break is ignored at the top of a frame, and also when neither this element nor the
            // frame so far has an object element. With capacities 20 and 30 and K at 12, d is 8: K
            // becomes 20, the frame closes and C becomes 50.
            if (!S && (!N || it.objectElm)) {
                if (fillToEnd) {
                    const long long d = std::max<long long>(C - K, 0);
                    K += d, L += d, kf += int(d), af += int(d);
                    // Here fill counts the empty lines before this element; on the last element it
                    // is set again below to count those after it.
                    it.fill = int(d);
                }
                close();
            }
        } else {
            N = N && !it.objectElm;
        }
        // The source is asked for a page start only when an element begins a frame, not when one
        // merely runs over onto it. The skipped range it gives stays in force until the next such
        // question.
        if (S) {
            int header = -1, a = -1, b = -1;
            it.startElm = s->GetPageStart(i, &header, &a, &b);
            if (header != -1) it.header = H = header;
            from = a, to = b;
            it.skipFrom = a, it.skipTo = b;
            S = false;
        } else {
            it.startElm = i;
        }
        if (table) {
            it.rect = table->BaseGabarit(false);
            it.rect.bottom = it.rect.top - h * float(it.lineCount);
            // L includes padding, so rectangles leave room for empty lines. With a base top of 0,
            // a line height of 8, L at 3 and two lines, top and bottom are -24 and -40, or 40 and
            // 24 when stacking upwards.
            const float dy = U ? h * float(L + it.lineCount) : -h * float(L);
            it.rect.top += dy;
            it.rect.bottom += dy;
            it.rectValid = true;
        }
        for (int j = 0; j < it.lineCount; ++j) {
            if (j == 0) {
                it.firstFrame = f;
                it.countedStart = int(K);
                it.lineStart = int(L);
                it.skipped = from <= i && i <= to;
            }
            // Set before the frame can close below, so an element whose last line exactly fills a
            // frame still ends on that frame.
            if (j == it.lineCount - 1) it.lastFrame = f;
            ++L, ++af;
            if (!it.skipped) ++K, ++kf;
            const bool lastLine = i == count - 1 && j == it.lineCount - 1;
            // A full frame closes at once, except after the very last line, where closing would
            // add an empty frame. With capacity 20, a three-line element starting at K 18 puts two
            // lines on frame 0 and one on frame 1.
            if (K == C && fillToEnd && !lastLine) {
                close();
            } else if (!(K == C && fillToEnd && lastLine)) {
                S = false;
            }
        }
        items.push_back(it);
    }
    if (fillToEnd) {
        const long long d = std::max<long long>(C - K, 0);
        kf += int(std::min<long long>(d, INT_MAX)), af += int(std::min<long long>(d, INT_MAX));
        if (!items.empty()) items.back().fill = int(std::min<long long>(d, INT_MAX));
    }
    // The last frame is recorded here and not through close, which would open another. Even an
    // empty specification therefore has one entry in each list.
    countedLines.push_back(kf);
    allLines.push_back(af);
    // Upward stacking started from the base rectangle; moving everything down by the height of all
    // frames brings it into the range used by downward stacking. This must follow the pushes
    // above, as the frame counts may be read from them.
    if (U) {
        long long T = 0;
        for (int fr = 0; fr < CountFrame(false); ++fr) T += CountLineFrame(fr, false, true);
        for (auto& it : items) {
            it.rect.top -= h * float(T);
            it.rect.bottom -= h * float(T);
        }
    }
}

const TeRectMM& SpcViewObjectInfoArray::GetGabarit(int element) {
    const SpcViewObjectInfoArrayItem* it = Item(element);
    return it && it->rectValid ? it->rect : Zero();
}

// With found given, element is ignored and the search goes by y: the last element starting above
// it wins. For tops 0, -16 and -24, a y of -20 gives element 1. A y above everything gives 0, and
// a null y gives the last element.
TeRectMM SpcViewObjectInfoArray::GabaritElm(int element, float* y, int* found) {
    if (!found) return GetGabarit(element);
    MakeCurrent();
    if (items.empty()) {
        *found = -1;
        return {};
    }
    int k = LastIndex();
    for (int i = 0; i < int(items.size()); ++i)
        if (y && !(items[std::size_t(i)].rect.top > *y)) {
            k = i - 1;
            break;
        }
    *found = std::clamp(k, 0, LastIndex());
    return GetGabarit(*found);
}

TeRectMM SpcViewObjectInfoArray::GabaritFrame(int frame) {
    const TeSpcStringTable* table = view->lineTable.get();
    if (!table) return {};
    TeRectMM r = table->BaseGabarit(false);
    r.top = 0.0f;
    // For example, 20 lines of height 8 and a band difference of 15 give a bottom of -175.
    r.bottom = -(table->lineHeight * float(CountLineFrame(frame, true, true)) + (view->firstBands[2] - view->firstBands[3]));
    return r;
}

int SpcViewObjectInfoArray::CountLineElm(int element) {
    const SpcViewObjectInfoArrayItem* it = Item(element);
    return it ? it->lineCount : 1;
}

int SpcViewObjectInfoArray::GetBlockNumber(int element) {
    const SpcViewObjectInfoArrayItem* it = Item(element);
    return it ? it->block : -1;
}

bool SpcViewObjectInfoArray::IsObjectStartOnNewPage(int element) {
    const SpcViewObjectInfoArrayItem* it = Item(element);
    return it && it->newPage;
}

bool SpcViewObjectInfoArray::IsElmObjType(int element) {
    const SpcViewObjectInfoArrayItem* it = Item(element);
    return it && it->objectElm;
}

// Turns a page number into the arguments PutFillSpc needs: the first element that is not skipped
// and reaches the page, and how many of its lines earlier pages already took.
void SpcViewObjectInfoArray::GetStartParamPage(int page, int& block, int& start, int& skipLines, int& header,
                                               int& from, int& to) {
    MakeCurrent();
    block = 0, start = 0, skipLines = 0, header = -1, from = -1, to = -1;
    if (items.empty()) return;
    int index = -1;
    for (int i = 0; i < int(items.size()); ++i)
        if (!items[std::size_t(i)].skipped && items[std::size_t(i)].lastFrame >= page) {
            index = i;
            break;
        }
    if (index < 0) {
        index = 0;
    } else if (page != items[std::size_t(index)].firstFrame) {
        long long before = 0;
        for (int fr = 0; fr < page && fr < int(countedLines.size()); ++fr) before += countedLines[std::size_t(fr)];
        // If frame 0 holds 20 counted lines and the element started at 18, page 1 skips its first
        // 2 lines.
        skipLines = int(std::max<long long>(before - items[std::size_t(index)].countedStart, 0));
    }
    const SpcViewObjectInfoArrayItem& it = items[std::size_t(index)];
    header = it.header, from = it.skipFrom, to = it.skipTo;
    // The source may start the drawing at another element than the one found; an index outside the
    // list falls back to the found one.
    start = it.startElm != -1 ? it.startElm : index;
    if (start < 0 || start >= int(items.size())) start = index;
    block = header != -1 ? items[std::size_t(start)].block : 0;
}

// Walks the elements from start, using up to lines table lines, and moves pos along with them.
// Lines that are not drawn still count in m, so the padding at the end comes out right.
void SpcViewObjectInfoArray::PutFillSpc(int page, bool draw, Rect_<long>* clip, TeCoordMM& pos, int block,
                                        int start, int skipLines, int lines, unsigned long* colour, int from,
                                        int to) {
    MakeCurrent();
    SpcAbstractElmContainer* s = view->source;
    TeSpcStringTable* table = view->lineTable.get();
    const bool U = s && s->IsBottomUp();
    const float h = table ? table->lineHeight : 0.0f;
    float yEnd = 0.0f;
    if (page != -1) yEnd = pos.y - h * float(lines) * (U ? -1.0f : 1.0f);
    if (!s || !table) return;
    const TeEditContainers containers = view->GetTeEditContainers(0, true);
    TeFormater formater(nullptr, &containers, view->dc);
    int m = 0;
    int currentBlock = block;
    bool O = true, first = true;
    const int count = int(items.size());
    for (int o = std::max(start, 0); o < count && m < lines; ++o) {
        if (from <= o && o <= to) continue;
        const SpcViewObjectInfoArrayItem& it = items[std::size_t(o)];
        // This repeats the page-break rule of CreateElm, with O in the part of N and first in that
        // of S. The two must stay alike, or pages would be drawn differently from how they were
        // counted.
        if (o != start && it.newPage) {
            if ((!O || it.objectElm) && !first) {
                FillToEndPage(false, clip, m, lines, pos, colour);
                return;
            }
        } else {
            O = O && !it.objectElm;
        }
        first = false;
        if (it.block != -1) currentBlock = it.block;
        int i0 = 0, i1 = it.lineCount - 1;
        if (draw && o == start) {
            if (U)
                i1 = it.lineCount - skipLines - 1;
            else
                i0 = std::min(skipLines, it.lineCount);
        }
        const int n = i1 - i0 + 1;
        for (int i = i0; i <= i1 && m < lines; ++i) {
            ++m;
            table->posX = pos.x;
            // Going up, elements stack upwards but the lines inside one still run down. Three
            // lines of height 8 from 0 start at 24, come down to 0, and pos.y is then raised to 24
            // for the next element.
            table->posY = (U && i == i0) ? pos.y + h * float(n) : pos.y;
            const TeRectMM line = table->BaseGabarit(true);
            pos.y = line.bottom;
            if (U && i == i1) pos.y += h * float(n);
            TeRectMM test = line;
            test.bottom -= h;
            const Rect_<long> r = view->MMToWindowRect(test);
            if (clip) {
                if (!U && i == i0 && clip->bottom < r.top) {
                    // The whole element lies below the clip.
                    break;
                }
                if (U && clip->top > r.bottom) continue;
            }
            bool drawn;
            if (draw)
                drawn = U ? !(line.top - 0.01f > yEnd) : m - 1 < lines;
            else
                drawn = !clip || RectsMeet(r, *clip);
            if (!drawn) continue;
            TeTsMod* font = s->GetFont();
            TeTextStyle* def = dynamic_cast<TeTextStyle*>(DataBank::GetTeBank()->GetStyleDefault());
            std::unique_ptr<TeTextStyle> kept;
            if (font && def) {
                kept = std::make_unique<TeTextStyle>(*def);
                // This changes the bank's shared default style in place, so it must be put back
                // after drawing or the font would carry over to other texts. Any new exit from the
                // loop body has to restore it too.
                ApplySpcFont(*def, *font);
            }
            const int style = view->UpdateTextOfStrTable(currentBlock, o, i, formater);
            {
                TeBankContainersInstalled installed(view->GetTeEditContainers(0, style > 0));
                table->Draw(view, true, true, colour);
            }
            // The kept copy of the default style is freed once restored.
            if (kept) def->Assign(*kept);
            // The same table also draws the empty lines in FillToEndPage, which loads no text, so
            // no text may stay behind.
            table->Clear();
        }
    }
    FillToEndPage(false, clip, m, lines, pos, colour);
}

// Draws the empty lines numbered from up to but not including to; 12 and 20 give eight. Once a
// line has passed the clip the rest lie further away, so the loop stops and pos stays there.
void SpcViewObjectInfoArray::FillToEndPage(bool, Rect_<long>* clip, int from, int to, TeCoordMM& pos,
                                           unsigned long* colour) {
    TeSpcStringTable* table = view->lineTable.get();
    if (!table) return;
    const bool U = view->source && view->source->IsBottomUp();
    const float h = table->lineHeight;
    for (int k = from; k < to; ++k) {
        table->posX = pos.x;
        table->posY = U ? pos.y + h : pos.y;
        const TeRectMM line = table->BaseGabarit(true);
        pos.y = U ? line.top : line.bottom;
        const Rect_<long> r = view->MMToWindowRect(line);
        if (clip) {
            if (!U && r.top > clip->bottom) break;
            if (U && r.bottom < clip->top) break;
        }
        if (!clip || RectsMeet(r, *clip)) table->Draw(view, true, true, colour);
    }
}
