// Editing at the caret: typing, caret moves, two-level constructs, user
// modifiers, special symbols and the paste markup.
#include <algorithm>
#include <cstring>

#include "text/documents/te_edit_txt.h"
#include "text/documents/te_page_format.h"
#include "text/documents/te_layout_common.h"
#include "text/engine/te_interpret.h"
#include "text/engine/te_line.h"

namespace {

// Edits the text at the caret: inserts typed characters, moves the caret, wraps a range in
// constructs or modifiers, and turns pasted markup into those same calls. The edits go to the
// TeTextLine under the caret or at the start of the selection and clear its gabaritValid. Caret,
// selection and curStyle are shared state, so the paste loop depends on every step leaving the
// caret where the next one must insert. User moves and pastes take the drawn caret off first and
// make it again at the end.
constexpr char kControls[] = "@$;#~^\n";

// Characters up to the first control character of the markup.
std::size_t PastePrefixLength(const std::string& s) {
    // The count leaves out the closing zero of the literal, so a zero character in the text does
    // not end the prefix.
    const std::size_t n = s.find_first_of(kControls, 0, sizeof kControls - 1);
    return n == std::string::npos ? s.size() : n;
}

// Reads "(name)" at the front; the name up to ')' or the end.
bool ReadFontName(std::string& s, std::string& name) {
    if (s.empty() || s[0] != '(') return false;
    const std::size_t close = s.find(')');
    // For "(Arial)65" the bracket closes at 6, so 5 characters are taken and "65" stays in s.
    // Without ')' the whole rest becomes the name and s ends up empty.
    name = s.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    s.erase(0, close == std::string::npos ? s.size() : close + 1);
    return true;
}

// Reads decimal digits at the front; false when there are none.
bool ReadNumber(std::string& s, unsigned& value) {
    std::size_t n = 0;
    value = 0;
    while (n < s.size() && s[n] >= '0' && s[n] <= '9') {
        // The cap keeps a long run of digits from overflowing: at most 100000 * 10 + 9 is computed
        // before it is cut back to 100000. The remaining digits are still consumed.
        value = std::min(value * 10 + unsigned(s[n] - '0'), 100000u);
        ++n;
    }
    s.erase(0, n);
    return n > 0;
}

} // namespace

bool TeEditTxt::ChKeyChar(const std::string& chars, bool) {
    TeTextLine* l = Line(caret->line);
    if (!l) return false;
    // Formatting up to the next line comes before the insertion, because the column is read and
    // changed right after it.
    WantBGFormat(unsigned(caret->line + 1), true, nullptr);
    caret->column = int(l->ChKeyChar(uint32_t(std::max(caret->column, 0)), chars));
    l->gabaritValid = false;
    SetModifyText(true);
    return true;
}

bool TeEditTxt::ChMoveCaret(unsigned code, bool user) {
    if (!LineCount()) {
        caret->column = caret->line = 0;
        return false;
    }
    SetNewCur(-1, -1, false); // a caret left outside by a change of the lines
    // Only a user move starts from the selection. The nested calls further down pass false and so
    // leave the selection and the drawn caret alone.
    const bool sel = IsSelect() && user;
    // Both ends are read before SbrosSelect resets the selection.
    const TePos b = selecter->GetBegSelect(), e = selecter->GetEndSelect();
    if (user) {
        DeleteCaret();
        SbrosSelect(true);
    }
    const int last = LineCount() - 1;
    // Even codes go towards the start of the text and odd ones towards its end, so a selection is
    // left from its beginning or its end accordingly.
    const TePos ref = sel ? (code % 2 == 0 ? b : e) : TePos{caret->column, caret->line};
    bool impossible = true;
    switch (code) {
    case 0:
    case 10: impossible = ref.line == 0 && ref.column == 0; break;
    case 1:
    case 11: impossible = ref.line >= last && ref.column >= LineLength(last); break;
    case 2:
    case 4: impossible = ref.column == 0; break;
    case 3:
    case 5: impossible = ref.column >= LineLength(ref.line); break;
    case 6:
    case 8: impossible = ref.line == 0; break;
    case 7:
    case 9: impossible = ref.line >= last; break;
    default: break;
    }
    int col = caret->column, line = caret->line;
    if (!impossible) {
        // With columns 3 to 8 selected on one line, code 0 puts the caret at 3 and code 1 at 8;
        // neither goes a character further. The word and line moves continue from that edge.
        if (sel && code <= 7) {
            col = ref.column;
            line = ref.line;
        }
        TeTextLine* l = Line(line);
        const int len = LineLength(line);
        switch (code) {
        case 0:
            if (sel) break;
            if (col == 0 && line > 0) {
                // At the start of a line, one step left is a move up and then to the line's end.
                // The nested calls change the caret itself, so col and line are read back from it.
                ChMoveCaret(6, false);
                ChMoveCaret(5, false);
                col = caret->column;
                line = caret->line;
            } else {
                col = std::min(col, len) - 1;
                // A position closed to the current modifier is stepped over: from column 5 the
                // caret goes to 4, or to 3 if 4 is closed.
                if (col > 0 && !l->IsEnableTextForCurrentModify(uint32_t(col))) --col;
            }
            break;
        case 1:
            if (sel) break;
            // A hidden mark under the caret counts as the end of the line, so the step goes to the
            // start of the next line.
            if ((col >= len || l->is_null() || (col < len && l->text[std::size_t(col)] == kHiddenMark)) &&
                line < last) {
                ChMoveCaret(7, false);
                ChMoveCaret(4, false);
                col = caret->column;
                line = caret->line;
            } else {
                col = std::min(col + 1, len);
                if (col < len && !l->IsEnableTextForCurrentModify(uint32_t(col))) ++col;
            }
            break;
        case 2: col = int(l->ChCtrlLeft(uint32_t(std::clamp(col, 0, len)))); break;
        case 3: col = int(l->ChCtrlRight(uint32_t(std::clamp(col, 0, len)))); break;
        case 4: col = 0; break;
        case 5: col = len; break;
        case 6:
            --line;
            col = std::min(col, LineLength(line));
            break;
        case 7:
            ++line;
            // The line below must be formatted before its length is used to limit the column.
            WantBGFormat(unsigned(line), true, nullptr);
            col = std::min(col, LineLength(line));
            break;
        case 10: col = line = 0; break;
        case 11: {
            int n;
            // Formatting can change the number of lines, so it is repeated until the count stays
            // the same.
            do {
                n = LineCount();
                WantBGFormat(unsigned(n), true, nullptr);
            } while (n != LineCount());
            line = LineCount() - 1;
            col = LineLength(line);
            break;
        }
        default: break;
        }
    }
    line = std::clamp(line, 0, last);
    col = std::clamp(col, 0, LineLength(line));
    // The caret does not come to rest behind hidden marks: with two letters and one mark, column 3
    // becomes 2. This also holds when the move itself was impossible.
    const std::string& t = lines[uint32_t(line)]->text;
    while (col > 0 && t[std::size_t(col - 1)] == kHiddenMark) --col;
    SetNewCur(col, line, user);
    if (user) MakeCaret(true);
    return !impossible;
}

void TeEditTxt::SetModify(int code, uint8_t size) {
    int line, from, to;
    if (IsSelect()) {
        const TePos b = selecter->GetBegSelect(), e = selecter->GetEndSelect();
        line = b.line;
        from = b.column;
        // Only the first line of a selection is changed; one that runs on to later lines is cut at
        // the end of that line. Without a selection the range is empty and lies at the caret.
        to = b.line == e.line ? e.column : LineLength(b.line);
    } else {
        line = caret->line;
        from = to = caret->column;
    }
    TeTextLine* l = Line(line);
    if (!l) return;
    const int len = LineLength(line);
    // A selection made leftwards covers the same characters.
    if (from > to) std::swap(from, to);
    // The end is limited first, since the start is then limited by it; the range handed to the
    // line is thus ordered and inside the text.
    to = std::clamp(to, 0, len);
    from = std::clamp(from, 0, to);
    switch (code) {
    case teModSupSub: l->SetModifySupSub(size, uint32_t(from), uint32_t(to)); break;
    case teModDrob: l->SetModifyDrob(size, uint32_t(from), uint32_t(to)); break;
    case teModUser: l->SetModifyUser(size, uint32_t(from), uint32_t(to)); break;
    case teModUpDn: l->SetModifyUpDn(size, uint32_t(from), uint32_t(to)); break;
    default: return;
    }
    l->gabaritValid = false;
}

uint8_t TeEditTxt::SetUserModify(uint8_t code) {
    // Where the modifier is allowed it goes to the selection or the caret through SetModify.
    // Otherwise it is inserted as an empty range at the caret, which then moves on two columns.
    if (IsEnableTextForUserModify(code)) {
        SetModify(teModUser, code);
        return code;
    }
    TeTextLine* l = Line(caret->line);
    if (!l) return code;
    WantBGFormat(unsigned(caret->line + 1), true, nullptr);
    const uint32_t c = uint32_t(std::clamp(caret->column, 0, int(l->text.size())));
    l->SetModifyUser(code, c, c);
    SetModifyText(true);
    SetNewCur(int(c) + 2, caret->line, true);
    l->gabaritValid = false;
    return code;
}

bool TeEditTxt::SetUserSymbol(uint8_t code, const std::string* font) {
    TeTextLine* l = Line(caret->line);
    if (!l) return true;
    // The copy is put back after the insertion, so a symbol in another font does not change the
    // style for further typing.
    const TeTsMod saved = *curStyle;
    const std::string name = font ? *font : curStyle->fontName;
    l->SetModifySym(char(code), uint32_t(std::max(caret->column, 0)), name.c_str());
    *curStyle = saved;
    l->gabaritValid = false;
    return true;
}

void TeEditTxt::EditPastTextFromPopupMenu(const std::string& text, bool paragraphs, bool wrap,
                                          bool hashSymbols) {
    if (!LineCount()) return;
    const int remembered = caret->line;
    DeleteCaret();
    // Every pass removes at least one character from the front of this copy, which is what ends
    // the loop.
    std::string work = text;
    bool construct = false, second = false;
    auto right = [&](int n) { SetNewCur(caret->column + n, caret->line, false); };
    auto symbol = [&] {
        std::string font;
        const bool named = ReadFontName(work, font);
        unsigned code = 0;
        ReadNumber(work, code);
        // The symbol code is one byte, and a zero byte or a missing number inserts nothing.
        // SetUserSymbol leaves the caret in place, hence the step right after it.
        if ((code & 0xFF) == 0) return;
        SetUserSymbol(uint8_t(code), named ? &font : nullptr);
        right(1);
    };
    while (!work.empty()) {
        const std::size_t n = PastePrefixLength(work);
        if (n > 0) {
            // The style is taken anew at the caret before each run, since the steps before it may
            // have moved the caret into or out of a construct.
            LoadCurStyle(false);
            ChKeyChar(work.substr(0, n), true);
            work.erase(0, n);
            continue;
        }
        const char c = work[0];
        work.erase(0, 1);
        switch (c) {
        case '#':
            if (!hashSymbols) {
                ChKeyChar("#", true);
            } else if (!work.empty() && work[0] == '#') {
                work.erase(0, 1);
                ChKeyChar("#", true);
            } else {
                symbol();
            }
            break;
        case '^':
            if (!work.empty() && work[0] == '^') {
                work.erase(0, 1);
                ChKeyChar("^", true);
            } else {
                symbol();
            }
            break;
        case '$':
            if (!construct) {
                // After '$' come an optional 'b' or 'd' for a fraction and an optional size
                // letter: "$dm" gives teModDrob with size 2, and a bare '$' gives teModSupSub with
                // size 1.
                bool fraction = false;
                uint8_t size = 1;
                if (!work.empty() && (work[0] == 'b' || work[0] == 'd')) {
                    fraction = true;
                    work.erase(0, 1);
                }
                if (!work.empty() && (work[0] == 'l' || work[0] == 'm' || work[0] == 's')) {
                    size = work[0] == 'l' ? 1 : work[0] == 'm' ? 2 : 3;
                    work.erase(0, 1);
                }
                // Without a selection SetModify gets an empty range, so the construct is created
                // at the caret and wraps no existing text.
                SbrosSelect(true);
                SetModify(fraction ? teModDrob : teModSupSub, size);
                // Into the construct's first level.
                right(1);
                construct = true;
                second = false;
            } else {
                // Leaving takes two steps in all: ';' has already made one of them, or the closing
                // '$' makes both.
                right(second ? 1 : 2);
                construct = second = false;
            }
            break;
        case ';':
            // Only the first ';' inside a construct changes the level; any other one is typed as
            // text.
            if (construct && !second) {
                second = true;
                right(1);
            } else {
                ChKeyChar(";", true);
            }
            break;
        case '@':
            if (!work.empty() && work[0] == '/') {
                work.erase(0, 1);
                // A construct lies within one line, so line breaks inside it are dropped.
                if (!construct) ChReturn(true, false, false);
            } else {
                unsigned code = 0;
                if (ReadNumber(work, code) && (code & 0xFF) != 0) SetUserModify(uint8_t(code));
            }
            break;
        case '\n':
            if (!construct) ChReturn(true, false, false);
            break;
        default: // '~' is dropped
            break;
        }
    }
    if (!paragraphs) {
        MakeCaret(true);
        return;
    }
    if (TeTextLine* l = Line(remembered)) {
        l->ChangeBegParagraph(255, nullptr);
        l->gabaritValid = false;
    }
    // In this case only the line where the paste began is invalidated, not the whole text.
    if ((flags & kEditorFlag) || !wrap) {
        DeleteCaret();
        InvalRect(nullptr, true, remembered, remembered, 12);
        MakeCaret(true);
        return;
    }
    DeleteCaret();
    const uint8_t saved = flags;
    // The text is laid out once in width mode 2 with the line scales reset to 1, then the
    // paragraph starts are changed, and then it is laid out again in its own mode.
    flags = uint8_t((flags & ~kWidthModeMask) | (2 << 2));
    for (TeTextLine* l : lines) {
        l->kfSP = 1.0f;
        l->widthScale = 1.0f;
        l->gabaritValid = false;
    }
    InvalRect(nullptr, true, 0, 0, 12);
    for (TeTextLine* l : lines) {
        l->ChangeBegParagraph(0, nullptr);
        l->gabaritValid = false;
    }
    // Only the width-mode bits come from the saved byte; the other flag bits keep what the first
    // pass left in them.
    flags = uint8_t((flags & ~kWidthModeMask) | (saved & kWidthModeMask));
    InvalRect(nullptr, true, 0, 0, 12);
    MakeCaret(true);
}

bool TeEditTxt::IsEnableMultilinePast(ApVirtEdit* window, unsigned cell) {
    // Cells are compared by their low 14 bits, so 0x4005 and 0x0005 count as the same cell. The
    // material cell takes several lines only in a window whose layout is fixed; without a window
    // it refuses them.
    const bool material = (cell & 0x3FFF) == (TePageFormatInfo::GetIdCellMaterial() & 0x3FFF);
    return !(material && !(window && window->IsLayoutFixed()));
}
