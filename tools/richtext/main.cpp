// richtext sample FILE   writes a compound file (a text document's catalog)
//                        holding a sample rich text in its entry "Text"
// richtext programs FILE writes a sample modifier program file
// richtext dump FILE     prints the rich text of such a file: frames, style,
//                        kind and flags, then per line its characters
//                        (placeholders as "·") and its modifiers as
//                        position:kind/sub-kind
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "storage/catalog.h"
#include "text/engine/te_interpret.h"
#include "text/engine/te_line.h"
#include "tools/richtext/sample_text.h"

namespace {

constexpr uint32_t kVersion = 0x0590005C;
constexpr int kTextDocument = 3;

int WriteSample(const char* path) {
    std::unique_ptr<TeText> text(MakeSampleText());
    Catalog cat(path, iobuf::kModeWrite, kTextDocument);
    if (!cat.buffer() || !cat.buffer()->good()) return 1;
    writer* out = cat.openWrite(cat.create("Text", 0, kVersion));
    if (!out) return 1;
    out->writeObjectPointer(text.get());
    const bool good = out->good();
    cat.closeEntry();
    cat.closeCatalog();
    return good ? 0 : 1;
}

int WritePrograms(const char* path) {
    PArray<TeSSymTitle> titles;
    PArray<TeSSymIntr> programs;
    MakeSamplePrograms(titles, programs);
    writer out(path, iobuf::kModeWrite);
    WriteModifierPrograms(out, titles, programs, 7);
    return out.good() ? 0 : 1;
}

int Dump(const char* path) {
    Catalog cat(path, iobuf::kModeRead, kTextDocument);
    if (!cat.buffer() || !cat.buffer()->good()) {
        std::fprintf(stderr, "richtext: cannot open %s\n", path);
        return 1;
    }
    FileEntry* entry = dynamic_cast<FileEntry*>(cat.find("Text", Entry::File));
    reader* in = entry ? cat.openRead(entry) : nullptr;
    if (!in) {
        std::fprintf(stderr, "richtext: no text in %s\n", path);
        return 1;
    }
    std::unique_ptr<TeBaseText> text(in->readPointer<TeBaseText>(true));
    const bool good = in->good();
    cat.closeEntry();
    if (!text) {
        std::fprintf(stderr, "richtext: the text cannot be read\n");
        return 1;
    }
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

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "sample") == 0) return WriteSample(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "programs") == 0) return WritePrograms(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0) return Dump(argv[2]);
    std::fprintf(stderr, "usage: richtext sample|programs|dump FILE\n");
    return 2;
}
