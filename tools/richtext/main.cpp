// richtext sample FILE   writes a compound file (a text document's catalog)
//                        holding a sample rich text in its entry "Text"
// richtext programs FILE writes a sample modifier program file
// richtext dump FILE     prints the rich text of such a file: frames, style,
//                        kind and flags, then per line its characters
//                        (placeholders as "·") and its modifiers as
//                        position:kind/sub-kind
// richtext bss-asm LISTING OUT.bss
//                        writes a modifier program file from a listing
// richtext bss FILE TYPE font|coord begin|end
//                        runs the matching program on a sample line and
//                        prints the registers, the value stack, the words
//                        run, the font state or cursor and what it drew
// richtext render FILE OUT.png [--scale S] [--angle DEG] [--pdf OUT.pdf]
//                        [--bitmap]
//                        lays the text out, paints it on white at 96 dpi
//                        (and on a printer page of a PDF file) and prints
//                        each line's gabarit in mm and in pixels (on standard
//                        error when a file goes to standard output); --bitmap
//                        draws the printer's characters as bitmaps
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <cstring>
#include <memory>
#include <string>

#include "documents/doc_reader.h"
#include "storage/catalog.h"
#include "text/engine/te_interpret.h"
#include "text/engine/te_line.h"
#include "platform/gdi/gdi.h"
#include "tools/cli.h"
#include "tools/richtext/bss_asm.h"
#include "tools/richtext/render.h"
#include "tools/richtext/sample_text.h"

namespace {

constexpr uint32_t kVersion = 0x0590005C;
constexpr int kTextDocument = 3;

// The whole file: a catalog that closes without a failure and reads back.
bool WriteSampleInto(const std::string& newFile) {
    std::unique_ptr<TeText> text(MakeSampleText());
    Catalog cat(newFile.c_str(), iobuf::kModeWrite, kTextDocument);
    if (!cat.buffer() || !cat.buffer()->good()) return false;
    writer* out = cat.openWrite(cat.create("Text", 0, kVersion));
    if (!out) return false;
    out->writeObjectPointer(text.get());
    const bool good = out->good();
    cat.closeEntry();
    return cat.closeCatalog() && good && CatalogReadsBack(newFile.c_str(), kTextDocument);
}

int WritePrograms(const char* path) {
    return toolcli::WriteReplacing("richtext", path, [](const std::string& newFile) {
        PArray<TeSSymTitle> titles;
        PArray<TeSSymIntr> programs;
        MakeSamplePrograms(titles, programs);
        return WriteModifierProgramsFile(newFile, titles, programs, 7);
    });
}

// Reads the text of a file; null (with a message) when it cannot.
std::unique_ptr<TeBaseText> ReadText(const char* path, bool& good) {
    plat::SetLastError(plat::ERROR_SUCCESS);
    Catalog cat(path, iobuf::kModeRead, kTextDocument);
    if (!cat.buffer() || !cat.buffer()->good()) {
        const DocFileFault fault = UnreadFault(path);
        std::fprintf(stderr, "richtext: cannot open %s: %s\n", path,
                     DocFileFaultText(fault == DocFileFault::none ? DocFileFault::damaged : fault));
        return nullptr;
    }
    FileEntry* entry = dynamic_cast<FileEntry*>(cat.find("Text", Entry::File));
    reader* in = entry ? cat.openRead(entry) : nullptr;
    if (!in) {
        std::fprintf(stderr, "richtext: no text in %s\n", path);
        return nullptr;
    }
    std::unique_ptr<TeBaseText> text(in->readPointer<TeBaseText>(true));
    good = in->good();
    cat.closeEntry();
    if (!text) std::fprintf(stderr, "richtext: the text cannot be read\n");
    if (text) text->ReadingEnd();
    return text;
}

void PrintLines(std::FILE* out, const std::vector<RenderedLine>& lines) {
    int index = 0;
    for (const RenderedLine& r : lines)
        std::fprintf(out, "line %d gabarit %.3f %.3f %.3f %.3f px %d %d %d %d\n", index++, r.mm[0], r.mm[1],
                     r.mm[2], r.mm[3], r.px.left, r.px.top, r.px.right, r.px.bottom);
}

int Render(int argc, char** argv) {
    const char* path = argv[2];
    const char* png = argv[3];
    RenderOptions options;
    const char* pdf = nullptr;
    for (int i = 4; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scale" && i + 1 < argc)
            options.scale = std::strtof(argv[++i], nullptr);
        else if (a == "--angle" && i + 1 < argc)
            options.angleDegrees = std::strtof(argv[++i], nullptr);
        else if (a == "--pdf" && i + 1 < argc)
            pdf = argv[++i];
        else if (a == "--bitmap")
            options.textAsBitmap = true;
        else {
            std::fprintf(stderr, "richtext: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (!(options.scale > 0.001f && options.scale < 1000.0f) || !std::isfinite(options.angleDegrees)) {
        std::fprintf(stderr, "richtext: the scale must lie in (0.001, 1000) and the angle be a number\n");
        return 2;
    }
    bool good = true;
    std::unique_ptr<TeBaseText> text = ReadText(path, good);
    if (!text) return 1;
    std::vector<RenderedLine> lines;
    plat::HDC dc = RenderText(*text, options, lines);
    if (!dc) {
        std::fprintf(stderr, "richtext: the text has no lines\n");
        return 1;
    }
    // The lines are listed on the standard error when a file goes to the
    // standard output (told before: a file replaced is a new file).
    std::FILE* said = toolcli::MessageStream(png);
    if (pdf && said == stdout) said = toolcli::MessageStream(pdf);
    const int written = toolcli::WriteReplacing(
        "richtext", png, [&](const std::string& newFile) { return plat::WriteDCToPng(dc, newFile); });
    plat::DeleteDC(dc);
    if (written) return written;
    PrintLines(said, lines);
    if (pdf) {
        std::vector<RenderedLine> pageLines;
        // The printer puts the PDF in place only when it is written whole.
        if (!RenderTextToPdf(*text, options, pdf, pageLines))
            return toolcli::ReportUnwritten("richtext", pdf);
        std::fputs("page\n", said);
        PrintLines(said, pageLines);
    }
    return 0;
}

int Dump(const char* path) {
    bool good = true;
    std::unique_ptr<TeBaseText> text = ReadText(path, good);
    if (!text) return 1;
    for (const TeTextFrame* f : text->frames)
        std::printf("frame %.2f %.2f %.2f %.2f page %d\n", f->left, f->top, f->right, f->bottom, f->page);
    std::printf("style 0x%04X kind %d flags 0x%02X\n", text->GetStoredStyle().GetValue(), text->textKind,
                text->flags);
    int index = 0;
    for (const TeTextLine* line : text->lines) {
        std::string shown;
        for (char c : line->text) shown += c == 0x01 ? "\xC2\xB7" : std::string(1, c);
        std::printf("line %d \"%s\"", index++, shown.c_str());
        for (const TeModify* m : line->modifiers) std::printf(" %u:%u/%u", m->position, m->kind, m->subKind);
        std::printf("\n");
    }
    if (!good) std::printf("(the stream ended in error)\n");
    return 0;
}

constexpr const char kUsage[] =
    "usage: richtext sample|programs|dump FILE\n"
    "       richtext render FILE OUT.png [--scale S] [--angle DEG] [--pdf OUT.pdf] [--bitmap]\n"
    "       richtext bss-asm LISTING OUT.bss\n"
    "       richtext bss FILE TYPE font|coord begin|end\n";

} // namespace

int main(int argc, char** argv) {
    if (int answer = toolcli::AnswerCommandLine(
            "richtext", kUsage, "", argc, argv,
            {{"--scale", true}, {"--angle", true}, {"--pdf", true}, {"--bitmap"}});
        answer >= 0)
        return answer;
    if (argc == 3 && std::strcmp(argv[1], "sample") == 0)
        return toolcli::WriteReplacing("richtext", argv[2], WriteSampleInto);
    if (argc == 3 && std::strcmp(argv[1], "programs") == 0) return WritePrograms(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return Dump(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "render") == 0) return Render(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "bss-asm") == 0) return BssAsmCommand(argv[2], argv[3]);
    if (argc == 6 && std::strcmp(argv[1], "bss") == 0)
        return BssRunCommand(argv[2], argv[3], argv[4], argv[5]);
    std::fputs(kUsage, stderr);
    return 2;
}
