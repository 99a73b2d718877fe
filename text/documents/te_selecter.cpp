// The selection of an editable text and its corrections when characters or
// lines move.
#include <algorithm>

#include "text/documents/te_edit_txt.h"
#include "text/engine/te_line.h"

// An empty text gives the default position. Columns may go one past the line's end: in a line of 5
// characters, column 9 and column -1 both give 6.
TePos TeSelecter::Clamped(int column, int line) const {
    const int n = owner_->LineCount();
    if (n == 0) return {};
    // Compared unsigned: a negative value reads as the largest.
    const unsigned l = std::min(unsigned(line), unsigned(n - 1));
    const unsigned c = std::min(unsigned(column), unsigned(owner_->LineLength(int(l)) + 1));
    return {int(c), int(l)};
}

TePos TeSelecter::GetBegSelect() const { return Clamped(begColumn, begLine); }

TePos TeSelecter::GetEndSelect() const { return Clamped(endColumn, endLine); }

void TeSelecter::GetBegAndEndY(int& begin, int& end) const {
    // Held at 0 for an empty text, because std::clamp needs a lower bound no greater than the
    // upper one. A negative line becomes 0 here, whereas Clamped turns it into the last line.
    const int last = std::max(owner_->LineCount() - 1, 0);
    begin = std::clamp(begLine, 0, last);
    end = std::clamp(endLine, 0, last);
}

bool TeSelecter::IsSelect() const { return !(GetBegSelect() == GetEndSelect()); }

bool TeSelecter::IsInSelect(TePos p) const {
    if (!IsSelect()) return false;
    // Both ends count as inside. The raw fields are compared, so begin must not lie after end, the
    // order SortedBegEnd sets up.
    const bool afterBegin = p.line > begLine || (p.line == begLine && p.column >= begColumn);
    const bool beforeEnd = p.line < endLine || (p.line == endLine && p.column <= endColumn);
    return afterBegin && beforeEnd;
}

bool TeSelecter::IsEquCarretAnd(TePos p) const {
    const TeCaret& c = *owner_->caret;
    if (c.column == p.column && c.line == p.line) return true;
    const int len = owner_->LineLength(c.line);
    // A position past the line's end equals a caret standing at the end. Clamped can return such a
    // column: length + 1.
    return c.line == p.line && c.column == len && p.column > len;
}

bool TeSelecter::IsEquCarretAndBeg() const { return IsEquCarretAnd(GetBegSelect()); }

bool TeSelecter::IsEquCarretAndEnd() const { return IsEquCarretAnd(GetEndSelect()); }

void TeSelecter::ClearSelect(bool) {
    begColumn = begLine = endColumn = endLine = 0;
    while (highlight.Count()) highlight.RemoveAt(highlight.Count() - 1);
}

void TeSelecter::SortedBegEnd() {
    if (endLine < begLine || (endLine == begLine && endColumn < begColumn)) {
        std::swap(begColumn, endColumn);
        std::swap(begLine, endLine);
    }
}

namespace {

// Applies fn to the begin and to the end.
template <class Fn>
void Both(TeSelecter& s, Fn fn) {
    fn(s.begColumn, s.begLine);
    fn(s.endColumn, s.endLine);
}

} // namespace

// Moves the ends that lie to the right of column by delta. An end exactly at column stays, so text
// inserted there does not push it.
void TeSelecter::CorrectSelect(unsigned column, int line, int delta) {
    Both(*this, [&](int& c, int& l) {
        if (l != line || unsigned(c) <= column) return;
        long v = long(c) + delta;
        // A removal cannot pull an end to the left of the place it happened: with column 4 and
        // delta -3, column 10 becomes 7 but column 6 stops at 4.
        if (delta <= 0) v = std::max(v, long(column));
        c = int(v);
    });
}

// The line is split at column. With a split at 5, an end at column 7 goes to column 2 of the next
// line, and an end at 5 stays where it is.
void TeSelecter::CorrectSelectRetStr(unsigned column, int line) {
    Both(*this, [&](int& c, int& l) {
        if (l == line && unsigned(c) > column) {
            ++l;
            c = int(unsigned(c) - column);
        } else if (l > line) {
            ++l;
        }
    });
}

// The line is joined to the one before it. Call this before the text is joined, since the previous
// line's old length is the offset: 10 characters there turn column 3 into 13.
void TeSelecter::CorrectSelectDelStr(int line) {
    const int prevLength = owner_->LineLength(line - 1);
    Both(*this, [&](int& c, int& l) {
        if (l == line) {
            if (line == 0) {
                c = 0;
                l = 0;
            } else {
                --l;
                c += prevLength;
            }
        } else if (l > line) {
            --l;
        }
    });
}

void TeSelecter::CorrectSelectInsertEmptyStr(int line) {
    Both(*this, [&](int&, int& l) {
        // An end on the line itself moves too, because the empty line goes in above it.
        if (l >= line) ++l;
    });
}

void TeSelecter::CorrectSelectDeleteEmptyStr(int line) {
    Both(*this, [&](int&, int& l) {
        // An end on the removed line keeps its number and so lands on the line that takes its
        // place.
        if (l > line) --l;
    });
}

void TeSelecter::CorrectPerenosSubstr(bool toNext, unsigned p, int line) {
    if (toNext) {
        // Must be read while the line still holds its tail. With length 20 and p 15, five
        // characters move down: column 18 becomes column 3 of the next line, and column 2 there
        // becomes 7.
        const int length = owner_->LineLength(line);
        Both(*this, [&](int& c, int& l) {
            if (l == line && unsigned(c) > p) {
                ++l;
                c = int(unsigned(c) - p);
            } else if (l == line + 1) {
                c += length - int(p);
            }
        });
    } else {
        // Here the first p characters of the line go up to the end of the previous line, whose
        // length has to be its length before they arrive.
        const int prevLength = owner_->LineLength(line - 1);
        Both(*this, [&](int& c, int& l) {
            if (l != line) return;
            if (unsigned(c) <= p) {
                --l;
                c += prevLength;
            } else {
                c = int(unsigned(c) - p);
            }
        });
    }
}
