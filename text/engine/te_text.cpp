/*
 * Builds, copies, edits and streams a text made of lines and frames, to which TeText adds
 * numbering. A text stores its own style id only when it differs from the default, which is the
 * bank's parent style or else the style of the text kind; the font state is worked out from that
 * on request. Init is the common path for copying and for moving lines, and a moved line leaves a
 * null slot behind, so walks over the lines test for null. Reading restores lines, frames, style
 * and flags first and only then lets the lines and the numbering react.
 */
#include "text/engine/te_text.h"

#include <memory>

#include "text/engine/te_library.h"
#include "text/engine/te_lists.h"
#include "text/engine/te_line.h"
#include "text/engine/te_style.h"

IMP_PERSISTENT_CLASS(TeBaseText);
IMP_PERSISTENT_CLASS(TeText);

// ---- construction ---------------------------------------------------------------

TeBaseText::TeBaseText(int kind) : flags(kFillAllowed), textKind(kind) { CreateEmptyTextForTyp(teFrameFree); }

// Inside this constructor Init is the TeBaseText version even when a TeText is being built, which
// is why the TeText constructor copies the numbering itself.
TeBaseText::TeBaseText(TeBaseText& source, bool duplicate) { Init(source, duplicate); }

TeBaseText::TeBaseText(TapeInit) {}

TeBaseText::~TeBaseText() {
    RemoveLines();
    frames.DeleteAll();
}

// A list that does not own its lines only lets go of them; deleting would free lines held
// elsewhere.
void TeBaseText::RemoveLines() {
    if (lines.Owns())
        lines.DeleteAll();
    else
        lines.DetachAll();
}

// The record is static and overwritten by the next call for any text, so take what is needed
// before asking again.
TeTsMod* TeBaseText::PtrCurStyle() {
    static TeTsMod current;
    const TeTextStyle& s = *DataBank::GetTeBank()->GetTextStyle(GetStyle());
    current.ext = s.GetTextStyleExt(CountLineExtend());
    current.fontName = s.fontName;
    current.colour = s.colour;
    current.InitFlags(s.GetFlags() & (kTeAlignMask | kTeBold | kTeItalic | kTeUnderline));
    return &current;
}

TeBaseText* TeBaseText::Duplicate() { return new TeBaseText(*this, true); }

TeBaseText* TeBaseText::Init(TeBaseText& source, bool duplicate) {
    if (&source == this) return this;
    textKind = source.textKind;
    alignment = source.alignment;
    // Must follow the copy of textKind, because SetStyle compares the id with the default of that
    // kind.
    SetStyle(source.style_);
    frames.DeleteAll();
    for (const TeTextFrame* f : source.frames)
        if (f) frames.Add(new TeTextFrame(*f));
    stepFactor = source.stepFactor;
    // Bits outside kStoredFlags remain this text's own: own flags 0x80 and source flags 0x21 give
    // 0xA1.
    flags = uint8_t((flags & ~kStoredFlags) | (source.flags & kStoredFlags));
    RemoveLines();
    for (uint32_t i = 0; i < source.lines.Count(); ++i) {
        TeTextLine* line = source.lines[i];
        if (!line) continue;
        if (duplicate) {
            lines.Add(line->StrDuplicate(this));
        } else {
            // The line gets its new owner, and the source slot is nulled so that two texts never
            // hold the same line.
            line->ownerText = this;
            lines.Add(line);
            source.lines[i] = nullptr;
        }
    }
    // A source with no lines, or only null slots, still yields a text with one line. The line
    // joins the list before ModifyKS runs on it.
    if (lines.Count() == 0) {
        TeTextLine* line = new TeTextLine(this);
        lines.Add(line);
        line->ModifyKS(0, 0, nullptr);
    }
    return this;
}

void TeBaseText::GetExternalFilesNames(ZorDocExternalFiles& names) {
    for (TeTextLine* line : lines)
        if (line) line->GetExternalFilesNames(names);
}

void TeBaseText::ReadingEnd() {
    for (TeTextLine* line : lines)
        if (line) line->ReadingEnd();
}

bool TeBaseText::ChangeInsertsFragment(MdFrgDefinition& old, MdFrgDefinition* replacement) {
    bool result = false;
    for (uint32_t i = 0; i < lines.Count();) {
        TeTextLine* line = lines[i];
        if (!line) {
            ++i;
            continue;
        }
        // Once one line has changed, the stored extents of all lines after it are marked invalid,
        // even if those lines hold no reference to the fragment.
        if (result) line->gabaritValid = false;
        bool remove = false;
        bool changed = line->ChangeInsertsOfFragment(old, replacement, remove);
        result = result || changed;
        // Removal moves the next line into slot i, so the index advances only when the line stays.
        if (remove)
            lines.DetachAt(i, DelDefault);
        else
            ++i;
    }
    return result;
}

// ---- styles ---------------------------------------------------------------------

WsStyleId TeBaseText::GetGlbStyle() const { return DataBank::GetTeBank()->GetIdxStyleForTyp(textKind); }

// The text's own style wins, then the bank's parent style, then the style of the text kind. The
// result can change with the bank's parent although the text itself is untouched.
WsStyleId TeBaseText::GetStyle() const {
    if (!style_.IsNull()) return style_;
    WsStyleId parent = DataBank::GetTeBank()->GetIdStyleParent();
    return parent.IsNull() ? GetGlbStyle() : parent;
}

void TeBaseText::SetStyle(WsStyleId id) {
    WsStyleId parent = DataBank::GetTeBank()->GetIdStyleParent();
    WsStyleId def = parent.IsNull() ? GetGlbStyle() : parent;
    style_ = id == def ? GetNullId() : id;
}

// ---- frames ---------------------------------------------------------------------

void TeBaseText::CreateEmptyTextForTyp(int kind) {
    if (frames.Count() == 0) frames.Add(new TeTextFrame);
    TeTextFrame& f = *frames[0];
    f.page = 0;
    flags = uint8_t((flags | kFillAllowed) & ~kEditorFlag);
    float width = 0.0f, height = 0.0f;
    uint8_t bits = 0;
    switch (kind) {
    case teFrameFree: break;
    case teFrameOne:
        bits = 0x01 | 0x08;
        width = 175.0f;
        break;
    case teFrameMultiPage:
        bits = 0x02 | 0x08;
        width = 175.0f;
        height = 220.0f;
        break;
    // An unknown kind keeps the old sides and kind bits, but the page and the two flags above have
    // been reset by then.
    default: return;
    }
    // A multi-page text gets bits 0x0A and a frame from (0, 0) to (175, -220), as y falls down the
    // page.
    flags = uint8_t((flags & ~(kFrameKindMask | kWidthModeMask | kHeightFromFrame)) | bits);
    // From the corners (0, 0) and (width, -height).
    f.left = 0.0f;
    f.top = 0.0f;
    f.right = width;
    f.bottom = -height;
}

void TeBaseText::Erase() {
    SetStyle(GetNullId());
    RemoveLines();
    alignment = kNoAlign;
    // Copied before DeleteAll frees the original. The sides survive erasing; the lines do not, and
    // no empty line is added as Init does.
    TeTextFrame* kept = new TeTextFrame(frames.Count() && frames[0] ? *frames[0] : TeTextFrame{});
    kept->page = 0;
    frames.DeleteAll();
    frames.Add(kept);
}

// ---- layout values --------------------------------------------------------------

int TeBaseText::CountLineExtend() const {
    const uint32_t n = lines.Count();
    if (n > 3) return 0;
    int e = int(n);
    for (const TeTextLine* line : lines) {
        if (!line) continue;
        const uint32_t count = line->modifiers.Count();
        // Written as i + 1 < count so that a line without modifiers does not wrap the unsigned
        // count. The break lets a line add one at most: two lines, one with a fraction, give 3;
        // three such lines pass 3 and give 0.
        for (uint32_t i = 0; i + 1 < count; ++i) {
            uint8_t k = line->modifiers[i]->kind;
            if (k == teSupSubB || k == teDrobB || k == teUpDnB) {
                ++e;
                break;
            }
        }
        if (e > 3) return 0;
    }
    return e;
}

bool TeBaseText::IsStylePresent(WsStyleId id) const {
    for (const TeTextLine* line : lines)
        if (line && line->IsBeginParagraph() && line->GetDefStyle() == id) return true;
    return false;
}

// ---- stream ---------------------------------------------------------------------

namespace {

// Frames: u8 owner flag (the text always owns them), u32 count, the frames.
void ReadFrameList(reader& in, PArray<TeTextFrame>& frames) {
    frames.DeleteAll();
    uint8_t owns = 0;
    in >> owns;
    unsigned int count = 0;
    in >> count;
    if (!in.good()) return;
    // A frame takes 18 bytes, four floats and a short. With 90 bytes left at most 5 slots are
    // reserved, so a damaged count cannot force a huge allocation.
    const std::size_t fits = in.remaining() / 18;
    frames.ReallocItems(uint32_t(count < fits ? count : fits));
    for (uint32_t i = 0; i < count; ++i) {
        auto f = std::make_unique<TeTextFrame>();
        short page = 0;
        in >> f->left >> f->top >> f->right >> f->bottom >> page;
        // A frame cut short is freed by the unique_ptr, and the complete ones before it are kept.
        if (!in.good()) break;
        f->page = page;
        frames.Add(f.release());
    }
}

void WriteFrameList(writer& out, const PArray<TeTextFrame>& frames) {
    // Null slots are not written, so the count that precedes the frames has to leave them out too.
    uint32_t count = 0;
    for (const TeTextFrame* f : frames)
        if (f) ++count;
    out << uint8_t(1) << static_cast<unsigned int>(count);
    for (const TeTextFrame* f : frames)
        if (f) out << f->left << f->top << f->right << f->bottom << short(f->page);
}

} // namespace

int TeBaseText::IndexOfLine(const TeTextLine* line) const {
    const uint32_t n = lines.Count();
    for (uint32_t d : {0u, 1u, 2u}) {
        // Tries the slots around the last hit: hint 4 tests 3, 4 and 5. With hint 0 the first
        // index wraps to the largest value and fails i < n. A stale hint only costs the full
        // search.
        const uint32_t i = lineIndexHint + d - 1;
        if (i < n && lines[i] == line) {
            lineIndexHint = i;
            return int(i);
        }
    }
    const int found = lines.IndexOf(line);
    if (found >= 0) lineIndexHint = uint32_t(found);
    return found;
}

void TeBaseText::ReadFrames(reader& in, PArray<TeTextFrame>& frames) { ReadFrameList(in, frames); }

void TeBaseText::WriteFrames(writer& out, const PArray<TeTextFrame>& frames) { WriteFrameList(out, frames); }

void TeBaseText::Read(reader& in, TeBaseText* t) {
    ReadOwnedList(in, t->lines);
    ReadFrameList(in, t->frames);
    // Layout and erasing read frame 0: a text stored without frames gets the
    // frame a new text starts with.
    if (t->frames.Count() == 0) t->frames.Add(new TeTextFrame);
    t->style_ = DataBank::GetTeBank()->ReadTextStyle(in);
    short kind = 0;
    in >> kind >> t->stepFactor >> t->flags >> t->alignment;
    t->textKind = kind;
    // Output scale and angle are not in the stream, so they go back to their starting values.
    t->outScale = -1.0f;
    t->outAngle = 5.0f;
    // Runs after frames, style, kind and flags are in place, so a line can rely on its text. There
    // is no null test because reading has dropped null lines.
    for (TeTextLine* line : t->lines) line->TextJustRead(t);
    uint8_t reserved = 0;
    in >> reserved;
}

void TeBaseText::Write(writer& out, const TeBaseText* t) {
    WriteOwnedList(out, t->lines);
    WriteFrameList(out, t->frames);
    TeBank::WriteTextStyle(out, t->style_);
    out << short(t->textKind) << t->stepFactor << t->flags << t->alignment << uint8_t(0);
}

// ---- TeText ---------------------------------------------------------------------

TeText::TeText(int kind) : TeBaseText(kind), numbering(this) {}

TeText::TeText(TeText& source, bool duplicate) : TeBaseText(source, duplicate), numbering(source.numbering) {
    numbering.owner = this;
}

TeText::TeText(TapeInit) : TeBaseText(TapeInit{}), numbering(this) {}

// Returns null for a source that is no TeText, but its lines, frames and style have been taken
// over by then; only the numbering is left as it was.
TeBaseText* TeText::Init(TeBaseText& source, bool duplicate) {
    TeBaseText::Init(source, duplicate);
    TeText* text = dynamic_cast<TeText*>(&source);
    if (!text) return nullptr;
    if (text != this) numbering = text->numbering;
    numbering.owner = this;
    return this;
}

void TeText::Read(reader& in, TeText* t) {
    TeBaseText::Read(in, t);
    // The owner is set before the numbering is read, and RenumTT waits until both lines and
    // numbering are loaded.
    t->numbering.owner = t;
    in >> t->numbering;
    t->RenumTT();
}

void TeText::Write(writer& out, const TeText* t) {
    TeBaseText::Write(out, t);
    out << t->numbering;
}
