// Running user modifier programs: a closed stack machine over floats with
// sixteen registers, the value stack, labels and jumps. A program reaches
// nothing but the font state or cursor it is given, the engine's draw style,
// cursor and font stacks, and the drawing primitives of its line.
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "text/engine/te_fonts.h"
#include "text/engine/te_interpret.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_modifiers.h"

namespace {

// Runs nested through measuring the enclosed text.
int g_runDepth = 0;

// The bases measured during the outermost run, by line and modifier index:
// measuring a base runs the programs of the user modifiers inside it, whose
// bases would otherwise be measured again for every enclosing pair.
struct BaseEntry {
    // Entries are matched by this pointer without reading through it. They last no longer than the
    // outermost run, so a line changed or freed later cannot match stale data.
    const TeTextLine* line;
    uint32_t index;
    TeRect rect;
};
std::vector<BaseEntry> g_bases;

// Lives on the stack of RunProgram, so each way out of a run lowers the depth. When the outermost
// run ends, the kept bases are dropped, because the text may change before the next one.
struct DepthGuard {
    DepthGuard() { ++g_runDepth; }
    ~DepthGuard() {
        if (--g_runDepth == 0) g_bases.clear();
    }
};

// A colour component from a register: NaN and values past the int range
// give 0.
uint32_t ColourByte(float v) {
    // The range test comes before the cast because converting an out-of-range float to int is
    // undefined. In range, the value is truncated and wrapped to its low byte: 300 gives 44 and -1
    // gives 255.
    if (!std::isfinite(v) || std::fabs(v) >= 2147483647.0f) return 0;
    return uint32_t(int32_t(v)) & 0xFF;
}

bool IsTrueTypeStyle(const TeTsMod& style) {
    float extra = 0.0f;
    bool trueType = true;
    // GetFont is called here for its trueType result alone. The flag starts as true, which is the
    // answer if the call leaves it unset.
    WindowsFontsSaver::Get().GetFont(style, extra, trueType, 0.0f, 1.0f);
    return trueType;
}

// The strtok parts of s at '|': empty runs are skipped.
std::vector<std::string> SplitBars(const std::string& s) {
    // "a||b|" gives "a" and "b". An empty field therefore does not hold its place: the parts after
    // it move up by one.
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == '|') ++i;
        if (i >= s.size()) break;
        std::size_t j = s.find('|', i);
        if (j == std::string::npos) j = s.size();
        parts.push_back(s.substr(i, j - i));
        i = j;
    }
    return parts;
}

void PushFont(const TeTsMod& style) {
    PArray<TeTsMod>& fonts = TeEngine::Fonts();
    // At the cap the push is dropped silently. The stack holds its own heap copy, so later changes
    // to style do not reach the saved state.
    if (fonts.Count() < TeInterpret::kStackCap) fonts.Add(new TeTsMod(style));
}

void PopFont(TeTsMod& style) {
    PArray<TeTsMod>& fonts = TeEngine::Fonts();
    if (fonts.Count() == 0) return;
    // The state is copied out before DetachAt deletes the stacked object. With an empty stack,
    // style keeps its value.
    style = *fonts[fonts.Count() - 1];
    fonts.DetachAt(fonts.Count() - 1, DelAlways);
}

// The state of one run.
struct RunState {
    TeInterpret& in;
    const TeSSymIntr& program;
    TeTextLine* line;
    TeTsMod* font;     // the font state the font operations work on
    TeCoordMM* cursor; // null in font mode
    // The registers start at zero in every run; nothing carries over from an earlier run through
    // them.
    float r[16] = {};
    TeRect base;
    bool baseDone = false;

    // The enclosed text is measured at the first request, so programs that never ask do not pay
    // for it. Later requests in the same run get the same rectangle, even if the font state has
    // changed since.
    const TeRect& Base() {
        if (!baseDone) {
            base = in.GetBase(line);
            baseDone = true;
        }
        return base;
    }

    // The index is the four-bit register field of the word, so a program can reach its first 16
    // constants. A missing one gives null, which callers must test.
    const std::string* Constant(unsigned d) const {
        return d < program.constants.Count() ? program.constants[d] : nullptr;
    }

    // Needs a cursor: it is reached through Group4 words that are skipped in font mode. Without
    // advance the x position is put back, so whatever is placed next starts at the same x.
    void Put(const std::string& s, bool advance) {
        if (!line) return;
        const float x = cursor->x;
        line->PutText(*cursor, s);
        if (!advance) cursor->x = x;
    }

    void Group2(unsigned d, unsigned n);
    void Group3(unsigned d, unsigned n);
    void Group4(unsigned d, unsigned n);
    void TextByKind(unsigned d, bool upright);
};

// Register and stack arithmetic. The high digit of n picks the source register and the low digit
// the operation: in word 0x2120, d is 1 and n is 0x20, so r[1] becomes the smaller of r[1] and
// r[2].
void RunState::Group2(unsigned d, unsigned n) {
    if (n > 0x9F) return;
    const unsigned src = n >> 4, op = n & 0xF;
    float& rd = r[d];
    const float rs = r[src];
    // Operations 2 to 0xB, except the copy 7, work on the stacks and have no source register, so
    // they are accepted only with a source digit of 0.
    if (src != 0 && op >= 0x2 && op <= 0xB && op != 0x7) return;
    switch (op) {
    case 0x0:
        if (rd >= rs) rd = rs;
        break;
    case 0x1:
        if (rd <= rs) rd = rs;
        break;
    case 0x2: {
        // t is the old top and goes back first, so u ends on top: 3 then 5 pushed becomes 5 then
        // 3.
        const float t = in.LPop(), u = in.LPop();
        in.LPush(t);
        in.LPush(u);
        break;
    }
    case 0x3: {
        SArray<TeCoordMM>& cursors = TeEngine::Cursors();
        // The pop is skipped in font mode, where there is no cursor, and on an empty stack; the
        // cursor then stays as it was.
        if (cursor && cursors.Count()) {
            *cursor = cursors[cursors.Count() - 1];
            cursors.RemoveAt(cursors.Count() - 1);
        }
        break;
    }
    case 0x4: PopFont(*font); break;
    case 0x5: {
        SArray<TeCoordMM>& cursors = TeEngine::Cursors();
        if (cursor && cursors.Count() < TeInterpret::kStackCap) cursors.Add(*cursor);
        break;
    }
    case 0x6: PushFont(*font); break;
    case 0x7: rd = rs; break;
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB: {
        const float t = in.LPop(), u = in.LPop();
        // The top value is the left operand: after pushing 2 and then 10, operation 0xB pushes 10
        // / 2 = 5 and operation 9 would push 8.
        in.LPush(op == 0x8 ? t + u : op == 0x9 ? t - u : op == 0xA ? t * u : t / u);
        break;
    }
    case 0xC: rd = rd + rs; break;
    case 0xD: rd = rd - rs; break;
    case 0xE: rd = rd * rs; break;
    case 0xF: rd = rd / rs; break;
    }
}

// One-register operations. Codes 0 to 3 and 0x80 take a value from the stack and 0x81 puts one
// there; the rest change the register alone, and unknown codes do nothing.
void RunState::Group3(unsigned d, unsigned n) {
    float& rd = r[d];
    const double v = rd;
    switch (n) {
    case 0x00: rd = rd + in.LPop(); break;
    case 0x01: rd = rd - in.LPop(); break;
    case 0x02: rd = rd * in.LPop(); break;
    case 0x03: rd = rd / in.LPop(); break;
    case 0x04: rd = 0.0f; break;
    case 0x05: rd = std::numbers::pi_v<float>; break;
    case 0x06: rd = float(std::sin(v)); break;
    case 0x07: rd = float(std::cos(v)); break;
    case 0x08: rd = float(std::tan(v)); break;
    case 0x09: rd = float(1.0 / std::tan(v)); break;
    case 0x0A: rd = 1.0f / rd; break;
    case 0x0B: rd = rd * rd; break;
    case 0x0C: rd = float(std::sqrt(v)); break;
    case 0x0D: rd = std::fabs(rd); break;
    case 0x0E: rd = rd * 0.5f; break;
    case 0x0F: rd = rd * (1.0f / 3.0f); break;
    case 0x10: rd = rd * 0.2f; break;
    case 0x11: rd = rd * 0.1f; break;
    case 0x12: rd = rd * 0.01f; break;
    case 0x13: rd = rd * 2.0f; break;
    case 0x14: rd = rd * 3.0f; break;
    case 0x15: rd = rd * 5.0f; break;
    case 0x16: rd = rd * 10.0f; break;
    case 0x17: rd = rd * 100.0f; break;
    case 0x18: rd = -rd; break;
    case 0x80: rd = in.LPop(); break;
    case 0x81: in.LPush(rd); break;
    default: break;
    }
}

// The constant holds the text, then the font name for a TrueType draw style, then the name for
// other fonts. "A|F1|F2" draws A in F1 or F2 accordingly; "A|F1" under a font that is not TrueType
// keeps the current name.
void RunState::TextByKind(unsigned d, bool upright) {
    const std::string* k = Constant(d);
    if (!k) return;
    const std::vector<std::string> parts = SplitBars(*k);
    if (parts.empty()) return;
    TeTsMod& style = *TeEngine::GetPtrDrawStyle();
    const bool trueType = IsTrueTypeStyle(style);
    const std::size_t fontPart = trueType ? 1 : 2;
    // The text is placed and the style restored even when the font stack
    // is full: the style is saved here as well.
    const TeTsMod saved = style;
    PushFont(style);
    if (parts.size() > fontPart) style.fontName = parts[fontPart];
    // The upright form clears italic, bold and underline for this text only, since the saved style
    // is put back at the end.
    if (upright) style.InitFlags(style.GetFlags() & ~(kTeItalic | kTeBold | kTeUnderline));
    Put(parts[0], true);
    PArray<TeTsMod>& fonts = TeEngine::Fonts();
    if (fonts.Count()) fonts.DetachAt(fonts.Count() - 1, DelAlways);
    style = saved;
}

void RunState::Group4(unsigned d, unsigned n) {
    float& rd = r[d];
    TeTsMod& f = *font;
    auto setComponent = [&](int shift) {
        // Masking drops the top byte of the colour, so a value with a marker there becomes a plain
        // three-component colour once one component is set.
        uint32_t c = f.colour & 0x00FFFFFFu;
        c = (c & ~(0xFFu << shift)) | (ColourByte(rd) << shift);
        f.colour = c;
    };
    auto setBit = [&](uint8_t bit) { f.Set(bit, std::fabs(rd) > 0.01f); };
    // These words read or write the cursor or place something in the line. In font mode they are
    // skipped before their operands are popped, so a program run there leaves those values on the
    // stack. A new word that uses cursor must be added to this list.
    const bool cursorOp = n == 0x08 || n == 0x09 || n == 0x12 || n == 0x13 || n == 0x1B || n == 0x1E ||
                          n == 0x22 || n == 0x25 || n == 0x26 || n == 0x80 || n == 0x81 || n == 0x82 ||
                          n == 0x88 || n == 0x89;
    if (cursorOp && !cursor) return;
    switch (n) {
    case 0x00: setComponent(0); break;
    case 0x01: setComponent(8); break;
    case 0x02: setComponent(16); break;
    case 0x03: f.ext.height = rd; break;
    case 0x04: f.ext.widthFactor = rd; break;
    case 0x05: setBit(kTeItalic); break;
    case 0x06: setBit(kTeBold); break;
    case 0x07: setBit(kTeUnderline); break;
    case 0x08: cursor->x = rd; break;
    case 0x09: cursor->y = rd; break;
    case 0x0A: rd = float(f.colour & 0xFF); break;
    case 0x0B: rd = float((f.colour >> 8) & 0xFF); break;
    case 0x0C: rd = float((f.colour >> 16) & 0xFF); break;
    case 0x0D: rd = f.ext.height; break;
    case 0x0E: rd = f.ext.widthFactor; break;
    case 0x0F: rd = f.Has(kTeItalic) ? 1.0f : 0.0f; break;
    case 0x10: rd = f.Has(kTeBold) ? 1.0f : 0.0f; break;
    case 0x11: rd = f.Has(kTeUnderline) ? 1.0f : 0.0f; break;
    case 0x12: rd = cursor->x; break;
    case 0x13: rd = cursor->y; break;
    // The rectangle comes from GetBase, which is empty without a line or with measuring switched
    // off, so programs must cope with zero sizes in 0x14 to 0x19.
    case 0x14: rd = Base().left; break;
    case 0x15: rd = Base().right; break;
    case 0x16: rd = Base().top; break;
    case 0x17: rd = Base().bottom; break;
    case 0x18: rd = Base().top - Base().bottom; break;
    case 0x19: rd = Base().right - Base().left; break;
    case 0x1A:
        if (const std::string* k = Constant(d)) f.fontName = *k;
        break;
    case 0x1B:
    case 0x1E:
        if (const std::string* k = Constant(d)) Put(*k, n == 0x1E);
        break;
    case 0x1C:
    case 0x1D: {
        const std::string* k = Constant(d);
        float w = 0.0f, h = 0.0f;
        if (k && line) line->GetExtent(*k, w, h);
        // One value is pushed even when the constant or the line is missing (0 then), so the stack
        // depth the program counts on does not change.
        in.LPush(n == 0x1C ? w : h);
        break;
    }
    case 0x20:
        // Slant correction: with a height of 4 an italic state moves the register by 1, and an
        // upright one leaves it alone.
        if (f.Has(kTeItalic)) rd = rd + f.ext.height * 0.25f;
        break;
    case 0x21:
        if (f.Has(kTeItalic)) rd = rd - f.ext.height * 0.25f;
        break;
    case 0x22:
        if (f.Has(kTeItalic)) cursor->x = cursor->x + f.ext.height * 0.25f;
        break;
    case 0x25:
    case 0x26: TextByKind(d, n == 0x26); break;
    case 0x80: {
        // Operands come off top first, so a program pushes y2, x2, y1 and then x1. They are popped
        // before the test, so a rejected line still uses up its four values.
        const float x1 = in.LPop(), y1 = in.LPop(), x2 = in.LPop(), y2 = in.LPop();
        // Coinciding ends draw nothing. Coordinates that are not numbers fail the comparison too.
        if ((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2) > 0 && line)
            line->CreateLine(TeFinite(x1), TeFinite(y1), TeFinite(x2), TeFinite(y2), false);
        break;
    }
    case 0x81: {
        const float xc = in.LPop(), yc = in.LPop(), rr = in.LPop();
        // A zero or negative radius, or one that is not a number, is ignored after its operands
        // are popped.
        if (rr > 0 && line) line->CreateCircle(TeFinite(xc), TeFinite(yc), TeFinite(rr));
        break;
    }
    case 0x82: {
        const float xc = in.LPop(), yc = in.LPop(), x1 = in.LPop(), y1 = in.LPop(), x2 = in.LPop(),
                    y2 = in.LPop();
        auto apart = [](float ax, float ay, float bx, float by) {
            return (ax - bx) * (ax - bx) + (ay - by) * (ay - by) > 0;
        };
        // The centre and the two other points must all differ from one another, or no arc is made.
        if (apart(xc, yc, x1, y1) && apart(xc, yc, x2, y2) && apart(x1, y1, x2, y2) && line)
            line->CreateArc(TeFinite(xc), TeFinite(yc), TeFinite(x1), TeFinite(y1), TeFinite(x2),
                            TeFinite(y2));
        break;
    }
    case 0x83: f.InitFlags(f.GetFlags() & ~(kTeItalic | kTeBold | kTeUnderline)); break;
    case 0x88: {
        const float v = TeFinite(in.LPop());
        if (line) line->CreateLine(v, cursor->y, v, cursor->y, false);
        break;
    }
    case 0x89: {
        const float v = TeFinite(in.LPop());
        if (line) line->CreateLine(cursor->x, v, cursor->x, v, false);
        break;
    }
    default: break;
    }
}

} // namespace

void TeInterpret::LPush(float v) {
    // A full stack drops the value without stopping the program.
    if (stack.Count() < kStackCap) stack.Add(v);
}

// Searches from the start of the code, so jumps go backward as well as forward, and stops at the
// first group-0 word: a label behind the program's end is not found. pc is changed only on a
// match; otherwise the program carries on after the jump word.
int TeInterpret::FindLabel(int& pc, const TeSSymIntr& program, uint32_t key) const {
    const int count = int(program.code.Count());
    int i = 0;
    for (; i < count && (program.code[uint32_t(i)] & 0xF000) != 0; ++i)
        if (program.code[uint32_t(i)] == key) {
            pc = i;
            return i;
        }
    return i;
}

// The high byte gives the condition and the low byte the label: 0x6305 pops a value and, if it is
// at least 0, goes to the word 0x5005.
void TeInterpret::opJMP(int& pc, const TeSSymIntr& program, uint32_t word) {
    const uint32_t cond = word & 0xFF00;
    bool jump = false;
    if (cond == 0x6000) {
        jump = true;
    } else if (cond == 0x6700) {
        jump = IsTrueTypeStyle(*TeEngine::GetPtrDrawStyle());
    } else {
        // Each condition other than 0x6000 and 0x6700 uses up one value, whether or not the jump
        // is taken.
        const float v = LPop();
        switch (cond) {
        case 0x6100: jump = v < 0; break;
        case 0x6200: jump = v <= 0; break;
        case 0x6300: jump = v >= 0; break;
        case 0x6400: jump = v > 0; break;
        // Equality with zero has a tolerance of 0.01, the same limit Group4 uses to turn a
        // register into an on/off flag.
        case 0x6500: jump = std::fabs(v) <= 0.01f; break;
        case 0x6600: jump = std::fabs(v) > 0.01f; break;
        default: break;
        }
    }
    if (jump) FindLabel(pc, program, 0x5000 + (word & 0xFF));
}

TeRect TeInterpret::GetBase(TeTextLine* line) {
    if (!TeEngine::MeasuringSwitch() || !line) return {};
    const uint32_t index = *TeEngine::GetTecI();
    for (const BaseEntry& e : g_bases)
        if (e.line == line && e.index == index) return e.rect;
    int& drawFlag = *TeEngine::GetDrawFlag();
    // A raised draw flag marks the walk as measuring; the tabulation, for one, paints its sign
    // only while the flag is 0.
    ++drawFlag;
    const TeRect r = line->GetRectBase(index, teUserE, teUserB, teUserE);
    --drawFlag;
    // Kept only inside a run, because the end of the outermost run is what clears the list. Nested
    // runs may have added entries during the measuring above, so no reference into the vector is
    // held across it.
    if (g_runDepth > 0) g_bases.push_back({line, index, r});
    return r;
}

// A type without a program for this mode and side leaves the target untouched.
void TeInterpret::Run(TeTextLine* line, uint8_t type, bool fontMode, bool begin, void* target) {
    const TeSSymIntr* program = FindProgram(type, fontMode, begin);
    if (program) RunProgram(*program, line, fontMode, target);
}

// target must point to a TeTsMod in font mode and to a TeCoordMM otherwise; the casts below do not
// check. Runs nested to kNestCap are skipped whole.
void TeInterpret::RunProgram(const TeSSymIntr& program, TeTextLine* line, bool fontMode, void* target) {
    if (!target || g_runDepth >= kNestCap) return;
    DepthGuard guard;
    RunState st{*this, program, line, nullptr, nullptr, {}, {}, false};
    if (fontMode) {
        st.font = static_cast<TeTsMod*>(target);
    } else {
        st.cursor = static_cast<TeCoordMM*>(target);
        // In cursor mode the font operations change the engine's draw style directly, so their
        // effect outlasts the run.
        st.font = TeEngine::GetPtrDrawStyle();
    }
    const uint32_t count = program.code.Count();
    int pc = 0;
    uint32_t words = 0;
    // A code without a group-0 word ends at its end.
    while (uint32_t(pc) < count && words < kWordBudget) {
        // pc moves on before the word is executed, so a jump can simply overwrite it. It then
        // points at the label word, which does nothing in the switch below but counts against the
        // budget.
        const uint32_t word = program.code[uint32_t(pc++)];
        ++words;
        // For example, 0x4B03 splits into group 0x4000, register 11 and operation 3, which sets
        // the font height from r[11].
        const unsigned group = word & 0xF000, d = (word >> 8) & 0xF, n = word & 0xFF;
        if (group == 0) break;
        switch (group) {
        case 0x1000:
        case 0x8000: {
            float v = float(word & 0xFFF);
            if (group == 0x8000) v *= 0.01f;
            LPush(word & 0x100 ? -v : v);
            break;
        }
        case 0x2000: st.Group2(d, n); break;
        case 0x3000: st.Group3(d, n); break;
        case 0x4000: st.Group4(d, n); break;
        case 0x6000: opJMP(pc, program, word); break;
        default: break;
        }
    }
    // Nested runs have stored their registers by now, so the outer run's values are the ones left
    // here.
    std::memcpy(lastRegisters, st.r, sizeof st.r);
    lastWords = words;
}

// ---- user modifiers ---------------------------------------------------------

namespace {

void RunUserFont(TeModify& m, TeTsMod& state, bool begin) {
    if (TeInterpret* intrp = SpecSymbolInterpreter::GetIntrp())
        intrp->Run(m.line, m.subKind, true, begin, &state);
}

// Runs the cursor program of one side of a pair. When it is not to be applied it still has to run,
// since its pushes and pops must keep the font and cursor stacks in step.
void RunUserCoord(TeModify& m, TeCoordMM& cursor, bool apply, bool begin) {
    TeInterpret* intrp = SpecSymbolInterpreter::GetIntrp();
    if (!intrp || !intrp->IsPresentOpForTyp(m.subKind, false, begin)) return;
    if (apply) {
        intrp->Run(m.line, m.subKind, false, begin, &cursor);
        return;
    }
    // Replayed for the font and stack effects only: nothing is drawn or
    // measured and the cursor stays.
    bool& measuring = TeEngine::MeasuringSwitch();
    int& drawFlag = *TeEngine::GetDrawFlag();
    const bool savedMeasuring = measuring;
    const TeRect savedMeasure = TeEngine::MeasureRect();
    TeCoordMM copy = cursor;
    // With measuring off, GetBase returns an empty rectangle at once instead of walking the
    // enclosed text.
    measuring = false;
    ++drawFlag;
    intrp->Run(m.line, m.subKind, false, begin, &copy);
    --drawFlag;
    // The saved value goes back rather than true, as the switch may have been off already. The
    // measured rectangle is restored as well, because placing text or lines can widen it.
    measuring = savedMeasuring;
    TeEngine::MeasureRect() = savedMeasure;
}

} // namespace

// The begin and end members differ only in the last argument, which picks the begin or the end
// program of the same subKind.
int TeMDUser_b::opFont(TeTsMod& state, bool) {
    RunUserFont(*this, state, true);
    return 1;
}

int TeMDUser_b::opCoord(TeCoordMM& cursor, bool apply) {
    RunUserCoord(*this, cursor, apply, true);
    return 0;
}

int TeMDUser_e::opFont(TeTsMod& state, bool) {
    RunUserFont(*this, state, false);
    return 1;
}

int TeMDUser_e::opCoord(TeCoordMM& cursor, bool apply) {
    RunUserCoord(*this, cursor, apply, false);
    return 0;
}
