/*
 * Turns a text listing into modifier program records, writes such records to a file, and runs one
 * program of a file on a sample line. AssembleBss fills a BssListing line by line, and
 * BssAsmCommand writes it out only once the whole listing is accepted. BssRunCommand loads a file
 * into an interpreter, picks a program by type, mode and end, and prints what the run leaves
 * behind, with PrintingLine showing what was drawn.
 */
#include "tools/richtext/bss_asm.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/ui/message_box.h"
#include "storage/iobuf.h"
#include "storage/stream.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"
#include "tools/cli.h"

namespace {

// Accepts s only when strtol reads it to its end without a range error, so "12x" is refused. With
// base 0 the prefix decides: "0x10" gives 16 and "010" gives 8. v may be overwritten even when the
// answer is false.
bool ParseInt(const std::string& s, long& v, int base) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtol(s.c_str(), &end, base);
    return errno == 0 && *end == '\0';
}

// A quoted string starting at in's next non-blank character.
bool ParseQuoted(std::istringstream& in, std::string& out) {
    in >> std::ws;
    if (in.get() != '"') return false;
    out.clear();
    for (int c; (c = in.get()) != EOF;) {
        if (c == '"') return true;
        // A backslash takes the next character as it stands, so \n gives the letter n, not a line
        // break.
        if (c == '\\') {
            c = in.get();
            if (c == EOF) return false;
        }
        out += char(c);
    }
    return false;
}

} // namespace

// After a failure out still holds the records read up to there. The const and code lines add to
// the record program points at, which changes only at the next program line: a title or tag line
// in between does not end a program.
bool AssembleBss(const std::string& listing, BssListing& out, std::string& error) {
    std::istringstream lines(listing);
    std::string line;
    TeSSymIntr* program = nullptr;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::string word;
        // Blank and comment lines are skipped but still counted, so the number in a message
        // matches the listing.
        if (!(in >> word)) continue;
        auto fail = [&](const char* what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        long v = 0;
        if (word == "title") {
            auto* t = new TeSSymTitle;
            out.titles.Add(t);
            std::string n1, n2, b;
            long a = 0, c = 0, d = 0;
            in >> n1;
            if (!ParseInt(n1, a, 0) || !ParseQuoted(in, t->title) || !(in >> n2 >> b) ||
                !ParseInt(n2, c, 0) || !ParseInt(b, d, 0))
                return fail("title NUMBER \"TEXT\" NUMBER BYTE expected");
            // The casts keep the low bits only: 65535 becomes -1 in a 16-bit field, and 256
            // becomes 0 in the byte.
            t->number = int16_t(a);
            t->secondNumber = int16_t(c);
            t->byte = uint8_t(d);
        } else if (word == "program") {
            std::string t;
            if (!(in >> t) || !ParseInt(t, v, 0)) return fail("program TYPE expected");
            program = new TeSSymIntr;
            program->type = int16_t(v);
            out.programs.Add(program);
        } else if (word == "const") {
            if (!program) return fail("a constant outside a program");
            in >> std::ws;
            if (in.peek() == 'n') {
                std::string null;
                in >> null;
                if (null != "null") return fail("const \"TEXT\" or const null expected");
                // The absent constant still takes a place in the list, so the constants after it
                // keep their positions.
                program->constants.Add(nullptr);
            } else {
                std::string text;
                if (!ParseQuoted(in, text)) return fail("const \"TEXT\" or const null expected");
                program->constants.Add(new std::string(text));
            }
        } else if (word == "tag") {
            std::string t;
            if (!(in >> t) || !ParseInt(t, v, 0)) return fail("tag NUMBER expected");
            out.tag = int16_t(v);
        } else {
            if (!program) return fail("code words outside a program");
            do {
                // strtol accepts a minus sign, so negative values need their own test; the upper
                // bound keeps the cast to 32 bits exact. The first word was already read as the
                // line's keyword, and the loop fetches the rest.
                if (!ParseInt(word, v, 16) || v < 0 || v > 0xFFFFFFFFL)
                    return fail("a hex code word expected");
                program->code.Add(uint32_t(v));
            } while (in >> word);
        }
    }
    return true;
}

bool WriteModifierProgramsFile(const std::string& file, const PArray<TeSSymTitle>& titles,
                               const PArray<TeSSymIntr>& programs, int16_t tag) {
    writer out(file.c_str(), iobuf::kModeWrite);
    WriteModifierPrograms(out, titles, programs, tag);
    // Closing writes what is left and the file's table: its failure counts.
    if (!out.buffer()) return false;
    out.buffer()->closeBuff();
    return out.good();
}

int BssAsmCommand(const char* listingPath, const char* outPath) {
    std::ifstream file(listingPath);
    if (!file) {
        std::fprintf(stderr, "richtext: cannot open %s\n", listingPath);
        return 1;
    }
    std::stringstream all;
    all << file.rdbuf();
    BssListing listing;
    std::string error;
    // Assembling ends before WriteReplacing is called, so a listing that fails leaves outPath
    // alone.
    if (!AssembleBss(all.str(), listing, error)) {
        std::fprintf(stderr, "richtext: %s: %s\n", listingPath, error.c_str());
        return 1;
    }
    return toolcli::WriteReplacing("richtext", outPath, [&](const std::string& newFile) {
        return WriteModifierProgramsFile(newFile, listing.titles, listing.programs, listing.tag);
    });
}

namespace {

// A line that prints what is drawn on it instead of painting.
class PrintingLine : public TeTextLine {
public:
    using TeTextLine::TeTextLine;
    void OutBlockText(float& x, float& y, std::string& run, bool prepare) override {
        // The arguments are references: printing first shows them as they came, before the base
        // class can change them.
        std::printf("text %.3f %.3f \"%s\"\n", x, y, run.c_str());
        TeTextLine::OutBlockText(x, y, run, prepare);
    }
    // Unlike OutBlockText, the three shape overrides do not call the base class; they only print.
    void DrawLine(float x1, float y1, float x2, float y2, bool) override {
        std::printf("line %.3f %.3f %.3f %.3f\n", x1, y1, x2, y2);
    }
    void DrawCircle(float cx, float cy, float r) override {
        std::printf("circle %.3f %.3f %.3f\n", cx, cy, r);
    }
    void DrawArc(float cx, float cy, float x1, float y1, float x2, float y2) override {
        std::printf("arc %.3f %.3f %.3f %.3f %.3f %.3f\n", cx, cy, x1, y1, x2, y2);
    }
};

} // namespace

int BssRunCommand(const char* path, const char* typeText, const char* mode, const char* which) {
    long type = 0;
    const bool font = std::string(mode) == "font", begin = std::string(which) == "begin";
    // The type must fit the byte that FindProgram is given: without the bound, 257 would be looked
    // up as 1.
    if (!ParseInt(typeText, type, 0) || type < 0 || type > 255 || (!font && std::string(mode) != "coord") ||
        (!begin && std::string(which) != "end")) {
        std::fprintf(stderr, "usage: richtext bss FILE TYPE font|coord begin|end\n");
        return 2;
    }
    plat::SetMessageBoxHook([](const plat::MessageBoxRequest&) { return plat::IDOK; });
    TeInterpret interpreter; // no options: nothing loaded until LoadFile
    if (!interpreter.LoadFile(path)) {
        std::fprintf(stderr, "richtext: %s is no modifier program file\n", path);
        return 1;
    }
    const TeSSymIntr* program = interpreter.FindProgram(uint8_t(type), font, begin);
    if (!program) {
        std::printf("no program\n");
        return 0;
    }
    // A sample line "Ab" in a 5 mm font, the run's target at (10, 0).
    TeText text(1);
    auto* line = new PrintingLine(&text);
    line->SetNewStr("Ab", true);
    text.lines.Add(line);
    line->InitDrawStyle(nullptr);
    // The height is changed in a copy that is then stored back, so the engine's style and the
    // state handed to a font program start out equal.
    TeTsMod state = TeEngine::GetDrawStyle();
    state.ext.height = 5.0f;
    *TeEngine::GetPtrDrawStyle() = state;
    // RunProgram takes its target as void*: state for a font program, cursor for a coordinate
    // program. The last print must follow the same choice.
    TeCoordMM cursor{10.0f, 0.0f};
    // The draw flag is down: what the program draws reaches the printing line.
    interpreter.RunProgram(*program, line, font, font ? static_cast<void*>(&state) : &cursor);
    for (int i = 0; i < 16; ++i)
        std::printf("R%d %g%s", i, interpreter.lastRegisters[i], i % 4 == 3 ? "\n" : "  ");
    // The value stack, bottom first; at most its top 16 values.
    const uint32_t count = interpreter.stack.Count(), shown = count < 16 ? count : 16;
    std::printf("stack (%u)%s", count, shown < count ? " ..." : "");
    for (uint32_t i = count - shown; i < count; ++i) std::printf(" %g", interpreter.stack[i]);
    std::printf("\nwords %u\n", interpreter.lastWords);
    if (font)
        std::printf("font \"%s\" height %g width %g flags 0x%02X colour 0x%08X\n", state.fontName.c_str(),
                    state.ext.height, state.ext.widthFactor, state.GetFlags(), state.colour);
    else
        std::printf("cursor %g %g\n", cursor.x, cursor.y);
    TeEngine::CutStacks(0, 0);
    return 0;
}
