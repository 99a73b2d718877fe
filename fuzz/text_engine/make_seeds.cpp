// Writes the seed corpora of the text fuzz targets from the sample text and
// the sample program file of the richtext tool:
//   text_engine_seeds <stream corpus dir> <program corpus dir> <compact corpus dir>
// The stream corpus holds the sample text, one of its lines, its numbering,
// a style, and (line_objects.bin) the sample text with a vertical text and a
// picture standing in two of its lines.
#include <cstdio>
#include <memory>
#include <string>

#include "storage/iobuf.h"
#include "storage/membuf.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_interpret.h"
#include "text/engine/te_line.h"
#include "text/engine/te_line_objects.h"
#include "text/engine/te_style.h"
#include "tools/richtext/sample_text.h"

namespace {

// Writes option byte + the object stream that fn writes.
template <class Fn>
void Seed(const std::string& path, uint8_t options, Fn fn) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        fn(out);
    }
    reader in(image, iobuf::kModeRead);
    std::string bytes(in.remaining(), '\0');
    in.readBytes(bytes.data(), bytes.size());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fputc(options, f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <stream corpus dir> <program corpus dir> <compact corpus dir>\n",
                     argv[0]);
        return 2;
    }
    const std::string streams = argv[1], programs = argv[2];
    std::unique_ptr<TeText> text(MakeSampleText());
    Seed(streams + "/text.bin", 0, [&](writer& out) { out.writeObjectPointer(text.get()); });
    Seed(streams + "/line.bin", 0, [&](writer& out) { out.writeObjectPointer(text->lines[1]); });
    Seed(streams + "/numbering.bin", 2, [&](writer& out) { out << text->numbering; });
    {
        std::unique_ptr<TeText> holder(MakeSampleText());
        TeTextLine* vertical = holder->lines[0];
        auto* v = new TeVertTextData(vertical, nullptr);
        v->text = MakeSampleText();
        delete vertical->lineData;
        vertical->lineData = v;
        TeTextLine* picture = holder->lines[1];
        auto* p = new TeFRGData(picture, nullptr);
        p->placement.fileName = "frame.zfr";
        p->placement.right = 40.0f;
        p->placement.bottom = -20.0f;
        p->placement.rotation = 1;
        p->placement.scale = 0.5f;
        delete picture->lineData;
        picture->lineData = p;
        Seed(streams + "/line_objects.bin", 0, [&](writer& out) { out.writeObjectPointer(holder.get()); });
    }
    TeTextStyle style(5.0f, 0.9f, "Arial", 0xFF, 0, 1, true, false, false, "seed", 1, 2, 3, 4, 5);
    style.tabs.Add(TeTabs{1500, 0x21});
    Seed(streams + "/style.bin", 0, [&](writer& out) { out.writeObjectPointer(&style); });

    PArray<TeSSymTitle> titles;
    PArray<TeSSymIntr> records;
    MakeSamplePrograms(titles, records);
    writer out((programs + "/sample.bss").c_str(), iobuf::kModeWrite);
    WriteModifierPrograms(out, titles, records, 7);

    const std::string compact = argv[3];
    TeBaseElmText one(text.get(), 3, 0xFFFFFFFFu, 2);
    Seed(compact + "/text.bin", 0, [&](writer& w) { w << &one; });
    PArray<TeBaseElmText> many;
    many.Add(new TeBaseElmText(&one));
    many.Add(new TeBaseElmText(text.get(), 1, 2, 3));
    Seed(compact + "/array.bin", 2, [&](writer& w) { w << many; });
    return 0;
}
