/*
 * Makes compact copies of text lines and whole texts, turns them back, compares them, writes them
 * as escape strings and streams them. A copy holds duplicates of the source's modifiers and inline
 * object, so it can outlive the source. On the way back the duplicates are made again and the
 * inline object is tied to its new text line. The escape output and the line reader both borrow a
 * temporary TeTextLine, because the substring and repair code works on text lines. Operations on a
 * text run over its lines and leave the content to them, and a single-object reader hands out its
 * result only after everything was read.
 */
#include "text/engine/te_compact.h"

#include <algorithm>

#include "storage/iobuf.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_lists.h"
#include "text/engine/te_text.h"

// ---- compact lines --------------------------------------------------------------

TeBaseElmTextLine::TeBaseElmTextLine(const TeTextLine* source) {
    if (source) *this = *source;
}

TeBaseElmTextLine::TeBaseElmTextLine(const TeBaseElmTextLine* source) {
    if (source) *this = *source;
}

TeBaseElmTextLine::~TeBaseElmTextLine() { delete lineData; }

// Empties the modifier list only. Callers set the characters themselves, and CopyContent replaces
// the inline object.
void TeBaseElmTextLine::Clear() {
    // A list that does not own its modifiers must only let go of them, since somebody else will
    // delete them.
    if (modifiers.Owns())
        modifiers.DeleteAll();
    else
        modifiers.DetachAll();
}

namespace {

// Appends the modifiers, so the list has to be empty beforehand, and must not be called with the
// line itself as source.
template <class Source>
void CopyContent(TeBaseElmTextLine& self, const Source& source, const PArray<TeModify>& mods,
                 TeLineData* data, bool clearOwner) {
    self.text = source.text;
    for (const TeModify* m : mods)
        if (m) self.modifiers.Add(m->Duplicate());
    // The old object goes before the new one is duplicated; if both were the same object, the
    // duplicate would be made from freed memory. The self-assignment test in operator= prevents
    // that.
    delete self.lineData;
    self.lineData = data ? data->Duplicate() : nullptr;
    // An inline object points back at its text line. A compact line is not a text line, so a
    // duplicate taken from one must not keep that pointer.
    if (self.lineData && clearOwner) self.lineData->line = nullptr;
}

} // namespace

TeBaseElmTextLine& TeBaseElmTextLine::operator=(const TeTextLine& source) {
    Clear();
    CopyContent(*this, source, source.modifiers, source.lineData, true);
    return *this;
}

TeBaseElmTextLine& TeBaseElmTextLine::operator=(const TeBaseElmTextLine& source) {
    if (&source == this) return *this;
    Clear();
    CopyContent(*this, source, source.modifiers, source.lineData, false);
    return *this;
}

// Replaces the characters, modifiers and inline object of the target; each modifier is copied to
// the position it has here. The target's owner text is left alone, so the caller sets it.
void TeBaseElmTextLine::CopyToTextLine(TeTextLine& target) const {
    target.SetNewStr(text, false);
    for (const TeModify* m : modifiers) target.CopyModify(m->position, m);
    delete target.lineData;
    target.lineData = lineData ? lineData->Duplicate() : nullptr;
    // The duplicate has to point at the line that now holds it, not at whatever the stored object
    // named.
    if (target.lineData) target.lineData->line = &target;
}

void TeBaseElmTextLine::ReadingEnd() {
    // One teUserB modifier is enough to need the interpreter, so the search ends at the first.
    for (const TeModify* m : modifiers)
        if (m->kind == teUserB) {
            SpecSymbolInterpreter::Create();
            return;
        }
}

void TeBaseElmTextLine::SetNewStr(const std::string& s, bool paragraph) {
    Clear();
    text = s;
    // A paragraph start is itself a modifier at position 0; without it the line continues the
    // paragraph before it.
    if (paragraph) {
        auto* ks = new TeMDKS;
        ks->position = 0;
        modifiers.Add(ks);
    }
}

void TeBaseElmTextLine::SetNewStr(const char* s, bool paragraph) {
    SetNewStr(std::string(s ? s : ""), paragraph);
}

void TeBaseElmTextLine::SetNewEmptyStr(bool paragraph) { SetNewStr(std::string(), paragraph); }

// Compares pairwise, so the same modifiers in another order are not equal. The counts are compared
// last, which makes a list that is merely the beginning of the other unequal.
bool TeBaseElmTextLine::IsEquModify(const PArray<TeModify>& other) const {
    const uint32_t n = std::min(modifiers.Count(), other.Count());
    for (uint32_t i = 0; i < n; ++i)
        if (!modifiers[i]->IsEqu(*other[i])) return false;
    return modifiers.Count() == other.Count();
}

bool TeBaseElmTextLine::IsEquModify(const TeTextLine& other) const { return IsEquModify(other.modifiers); }

// Characters and modifiers decide; the inline object takes no part.
bool TeBaseElmTextLine::IsEqu(const TeBaseElmTextLine& other) const {
    return text == other.text && IsEquModify(other);
}

bool TeBaseElmTextLine::IsEqu(const TeTextLine& other) const {
    return text == other.text && IsEquModify(other);
}

// Compares the kinds of all common pairs first, and only then the sub kinds. With kinds 3, 5 and
// 3, 6 the second pair decides, even if the sub kinds of the first pair differ. Positions are not
// looked at.
bool TeBaseElmTextLine::IsLTModify(const TeBaseElmTextLine& other) const {
    const uint32_t n = std::min(modifiers.Count(), other.modifiers.Count());
    for (uint32_t i = 0; i < n; ++i)
        if (modifiers[i]->kind != other.modifiers[i]->kind)
            return modifiers[i]->kind < other.modifiers[i]->kind;
    for (uint32_t i = 0; i < n; ++i)
        if (modifiers[i]->subKind != other.modifiers[i]->subKind)
            return modifiers[i]->subKind < other.modifiers[i]->subKind;
    return modifiers.Count() < other.modifiers.Count();
}

bool TeBaseElmTextLine::IsLT(const TeBaseElmTextLine& other) const {
    if (text == other.text) return IsLTModify(other);
    return text < other.text;
}

namespace {

// Appends pieces; a number followed by a digit is ended by "~".
class EscapeWriter {
public:
    explicit EscapeWriter(std::string& out) : out_(out) {}
    void Piece(const std::string& s) {
        // An empty piece returns before the flag is cleared, so a digit that follows later is
        // still separated from the number.
        if (s.empty()) return;
        // Without the mark, number 12 followed by the text "3" would read as 123; it is written as
        // "12~3".
        if (afterNumber_ && s[0] >= '0' && s[0] <= '9') out_ += '~';
        out_ += s;
        afterNumber_ = false;
    }
    void Number(int n) {
        // Going through Piece also separates two numbers in a row.
        Piece(std::to_string(n));
        afterNumber_ = true;
    }

private:
    std::string& out_;
    bool afterNumber_ = false;
};

const char* SizeMark(uint8_t subKind) { return subKind == 2 ? "m" : subKind == 3 ? "s" : ""; }

} // namespace

// Walks the modifiers in list order, writing the characters between two of them and then the code
// of the modifier. A teDrobB of sub kind 2 gives "$dm", its teDrob2 ";" and its teDrobE "$".
void TeBaseElmTextLine::ToStr(std::string& out, unsigned char) const {
    TeTextLine line(nullptr);
    CopyToTextLine(line);
    EscapeWriter w(out);
    std::string run;
    uint32_t end = 0;
    for (const TeModify* m : line.modifiers) {
        // A modifier may stand beyond the last character; it is treated as standing at the end.
        const uint32_t p = std::min<uint32_t>(m->position, uint32_t(line.text.size()));
        if (p != end) {
            line.GetSubstr(run, end, p > end ? p - end : 0);
            if (p > end) w.Piece(run);
            end = p;
        }
        switch (m->kind) {
        case teSupSubB:
            w.Piece("$");
            w.Piece(SizeMark(m->subKind));
            break;
        case teSupSub2:
        case teDrob2: w.Piece(";"); break;
        case teSupSubE:
        case teDrobE: w.Piece("$"); break;
        case teDrobB:
            w.Piece("$d");
            w.Piece(SizeMark(m->subKind));
            break;
        case teUserB:
            w.Piece("@");
            w.Number(m->subKind);
            break;
        case teSym: {
            const auto* sym = dynamic_cast<const TeMDSym*>(m);
            w.Piece("^");
            w.Piece("(");
            w.Piece(sym ? sym->fontName : std::string());
            w.Piece(")");
            w.Number(m->subKind);
            break;
        }
        // Other kinds, such as font and colour changes, have no code and are lost in this form.
        default: break;
        }
    }
    line.GetSubstr(run, end, 0xFFFFFFFFu);
    if (end < line.text.size() || end == 0) w.Piece(run);
}

// ---- compact texts --------------------------------------------------------------

TeBaseElmText::TeBaseElmText(const TeBaseText* source, unsigned c, unsigned f, unsigned s)
    : cellId(c), firstKey(f), secondKey(s) {
    // The assignment from a text does not touch the cell id and keys, so the values from the
    // initializer list stay.
    if (source) *this = *source;
}

TeBaseElmText::TeBaseElmText(const TeBaseElmText* source) {
    if (source) *this = *source;
}

TeBaseElmText& TeBaseElmText::operator=(const TeBaseText& source) {
    // Null lines of the source are skipped, so the copy can have fewer lines than the source.
    lines.Flush();
    for (const TeTextLine* line : source.lines)
        if (line) lines.Add(new TeBaseElmTextLine(line));
    return *this;
}

TeBaseElmText& TeBaseElmText::operator=(const TeBaseElmText& source) {
    // Flushing the lines below would otherwise empty the source too.
    if (&source == this) return *this;
    cellId = source.cellId;
    firstKey = source.firstKey;
    secondKey = source.secondKey;
    lines.Flush();
    for (const TeBaseElmTextLine* line : source.lines) lines.Add(new TeBaseElmTextLine(line));
    return *this;
}

bool TeBaseElmText::IsEmpty() const {
    // A single line is judged by its characters alone.
    return lines.Count() == 0 || (lines.Count() == 1 && lines[0]->text.empty());
}

bool TeBaseElmText::IsEqu(const TeBaseElmText& other, bool ignoreNumbers) const {
    const uint32_t n = std::min(lines.Count(), other.lines.Count());
    for (uint32_t i = 0; i < n; ++i)
        if (!lines[i]->IsEqu(*other.lines[i])) return false;
    if (lines.Count() != other.lines.Count()) return false;
    return ignoreNumbers ||
           (cellId == other.cellId && firstKey == other.firstKey && secondKey == other.secondKey);
}

bool TeBaseElmText::IsEqu(const TeBaseText& other) const {
    const uint32_t n = std::min(lines.Count(), other.lines.Count());
    for (uint32_t i = 0; i < n; ++i)
        if (!other.lines[i] || !lines[i]->IsEqu(*other.lines[i])) return false;
    return lines.Count() == other.lines.Count();
}

void TeBaseElmText::ReadingEnd() {
    for (TeBaseElmTextLine* line : lines) line->ReadingEnd();
}

bool TeBaseElmText::ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) {
    bool changed = false;
    for (uint32_t i = 0; i < lines.Count();) {
        TeBaseElmTextLine* line = lines[i];
        bool remove = false;
        // The call stands left of the || so that it runs for every inline object, even after an
        // earlier one reported a change.
        if (line->lineData)
            changed = line->lineData->ChangeInsertsOfFragment(definition, replacement, remove) || changed;
        // The inline object asks for its line to go. The next line then moves to index i, so the
        // index stays.
        if (remove)
            lines.DetachAt(i, DelDefault);
        else
            ++i;
    }
    return changed;
}

// The old first line serves as a pattern for the new ones and is deleted last. A target of 3 lines
// receiving 2 is cut to 1, grows to 3 and ends with 2.
void TeBaseElmText::CopyToBaseText(TeBaseText& target, unsigned* cell) const {
    const bool had = target.lines.Count() > 0;
    while (target.lines.Count() > 1) target.lines.DetachAt(target.lines.Count() - 1, DelDefault);
    for (const TeBaseElmTextLine* compact : lines) {
        TeTextLine* line =
            had && target.lines[0] ? new TeTextLine(&target, target.lines[0]) : new TeTextLine(&target);
        line->ownerText = &target;
        compact->CopyToTextLine(*line);
        line->gabaritValid = false;
        // A line with an inline object takes its box from that object at once; other lines stay
        // marked as not measured.
        if (line->lineData) {
            const TeRect g = line->lineData->GetGabarit();
            line->gabarit[0] = g.left;
            line->gabarit[1] = g.top;
            line->gabarit[2] = g.right;
            line->gabarit[3] = g.bottom;
            line->gabaritValid = true;
        }
        target.lines.Add(line);
    }
    if (had) target.lines.DetachAt(0, DelDefault);
    if (cell) *cell = cellId;
}

void TeBaseElmText::DeleteFontModify() {
    for (TeBaseElmTextLine* line : lines)
        for (uint32_t i = 0; i < line->modifiers.Count();) {
            const uint8_t k = line->modifiers[i]->kind;
            // After a removal the next modifier has index i, so only a kept one advances the
            // index.
            if (k >= 1 && k <= 8)
                line->modifiers.DetachAt(i, DelDefault);
            else
                ++i;
        }
}

void TeBaseElmText::ToStr(std::string& out, unsigned char flag) const {
    // The text form replaces the string, while the line form called below appends to it.
    out.clear();
    for (uint32_t i = 0; i < lines.Count(); ++i) {
        if (i) out += ' ';
        lines[i]->ToStr(out, flag);
    }
}

// ---- streams --------------------------------------------------------------------

namespace {

// Formats without the byte could not store an absent object, so there it counts as present. A
// failed read counts as absent, and the caller returns null with the stream in error.
bool Present(reader& in) {
    if (in.version() < kTeCompactPresenceVersion) return true;
    char presence = 0;
    in >> presence;
    return in.good() && presence != 0;
}

void WritePresence(writer& out, bool present) {
    if (out.version() >= kTeCompactPresenceVersion) out << char(present ? 1 : 0);
}

} // namespace

reader& operator>>(reader& in, TeBaseElmTextLine*& line) {
    line = nullptr;
    if (!Present(in)) return in;
    // Read into a text line so that the list gets the same repair as the
    // lines of texts.
    TeTextLine scratch(nullptr);
    in >> scratch.text;
    TeTextLine::ReadModifiers(in, &scratch);
    TeLineData* data = in.readPointer<TeLineData>(true);
    // Nothing owns the inline object yet, so it has to be deleted here.
    if (!in.good()) {
        delete data;
        return in;
    }
    scratch.ModifyDoctor();
    line = new TeBaseElmTextLine;
    line->text = scratch.text;
    // Moves the modifiers instead of duplicating them. Their line pointer names the temporary
    // line, which is gone on return, so it is cleared.
    while (scratch.modifiers.Count()) {
        TeModify* m = scratch.modifiers.DetachAt(0);
        m->line = nullptr;
        line->modifiers.Add(m);
    }
    line->lineData = data;
    return in;
}

writer& operator<<(writer& out, const TeBaseElmTextLine* line) {
    WritePresence(out, line != nullptr);
    if (!line) {
        // Old formats have no way to say "none", so writing a null there fails the stream rather
        // than shifting everything behind it.
        if (out.version() < kTeCompactPresenceVersion) out.setState(iobuf::kBadFormat);
        return out;
    }
    out << line->text;
    WriteOwnedList(out, line->modifiers);
    out.writeObjectPointer(line->lineData);
    return out;
}

reader& operator>>(reader& in, TeBaseElmText*& text) {
    text = nullptr;
    if (!Present(in)) return in;
    auto* t = new TeBaseElmText;
    uint8_t owns = 0;
    unsigned int count = 0;
    in >> owns >> count;
    for (uint32_t i = 0; i < count && in.good(); ++i) {
        TeBaseElmTextLine* line = nullptr;
        in >> line;
        if (!in.good()) {
            delete line;
            break;
        }
        if (line) t->lines.Add(line);
    }
    // Only 16 bits are stored: a key left at 0xFFFFFFFF comes back as 0xFFFF and no longer equals
    // the original.
    uint16_t cell = 0, first = 0, second = 0;
    in >> cell >> first >> second;
    if (!in.good()) {
        delete t;
        return in;
    }
    t->cellId = cell;
    t->firstKey = first;
    t->secondKey = second;
    text = t;
    return in;
}

writer& operator<<(writer& out, const TeBaseElmText* text) {
    WritePresence(out, text != nullptr);
    if (!text) {
        if (out.version() < kTeCompactPresenceVersion) out.setState(iobuf::kBadFormat);
        return out;
    }
    out << uint8_t(1) << static_cast<unsigned int>(text->lines.Count());
    for (const TeBaseElmTextLine* line : text->lines) out << line;
    out << uint16_t(text->cellId) << uint16_t(text->firstKey) << uint16_t(text->secondKey);
    return out;
}

reader& operator>>(reader& in, PArray<TeBaseElmText>& texts) {
    texts.Flush();
    // What is read here is owned here, whatever the stored flag says.
    texts.SetOwns(true);
    uint8_t owns = 0;
    unsigned int count = 0;
    in >> owns >> count;
    // The count comes from the stream, so a failed read has to end the loop; absent entries are
    // skipped.
    for (uint32_t i = 0; i < count && in.good(); ++i) {
        TeBaseElmText* t = nullptr;
        in >> t;
        if (!in.good()) {
            delete t;
            break;
        }
        if (t) texts.Add(t);
    }
    return in;
}

writer& operator<<(writer& out, const PArray<TeBaseElmText>& texts) {
    out << uint8_t(1) << static_cast<unsigned int>(texts.Count());
    for (const TeBaseElmText* t : texts) out << t;
    return out;
}
