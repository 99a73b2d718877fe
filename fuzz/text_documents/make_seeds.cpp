// Writes the seed corpora of the text-document fuzz targets with the
// project's own writers (run by hand:
// text_documents_seeds <tables corpus dir> <layouts corpus dir> <zdw corpus dir>).
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>

#include "fuzz/support/object_input.h"
#include "documents/style_container.h"
#include "text/documents/te_form_bank.h"
#include "text/documents/te_opt_styles.h"
#include "text/documents/te_stamp.h"
#include "text/documents/te_tbl.h"
#include "documents/doc_writer.h"
#include "text/documents/te_edit_doc.h"
#include "tools/layouts/layout_library.h"
#include "tools/z5sample/text_document.h"

namespace {

// Writes one seed as an option byte followed by the bytes of an object stream, the layout that
// fuzz::ObjectInput takes apart again. Below, main builds a table, a title block, a form and text
// options, and saves them singly or combined into streams. The layout library comes next, and the
// text documents last, because one of them is given the path of that library.
void Save(const std::string& path, uint8_t options, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.put(char(options));
    out << bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <tables corpus dir> <layouts corpus dir> <zdw corpus dir>\n", argv[0]);
        return 2;
    }
    const std::string tables = argv[1];
    auto table = layouts::TitleTable();
    // The same table object goes into table.bin, table_old.bin and table_object.bin, so this line
    // appears in all three.
    table->AddLine(new TeTblLine(10, 55, 60, 55, 3)); // merged after reading
    Save(tables + "/table.bin", 0, fuzz::StreamBytes([&](writer& out) { table->WriteToFile(out); }));
    // The option bytes used here (0, 2, 4, 6, 8) are all even: bit 0, which picks the old widths,
    // stays clear to match StreamBytes called without oldWidths. The "old" in the name therefore
    // does not mean old widths; this stream differs from table.bin by the style container ahead of
    // the table.
    Save(tables + "/table_old.bin", 2, fuzz::StreamBytes([&](writer& out) {
             WsStyleDefinitionContainer styles("text user style library", nullptr, true);
             out.writeObjectPointer(&styles);
             table->WriteToFile(out);
         }));
    auto stamp = layouts::TitleBlock();
    // The parts are written one by one, and their order is the format. The casts matter too, since
    // the operand type selects the stream operator and with it how the number is stored.
    Save(tables + "/stamp_old.bin", 4, fuzz::StreamBytes([&](writer& out) {
             WsStyle::Write(out, stamp.get());
             WsStyleDefinitionContainer styles("text user style library", nullptr, true);
             out.writeObjectPointer(&styles);
             out << uint8_t(1) << static_cast<unsigned int>(1);
             out.writeObjectPointer(stamp->tables[0]);
             out << uint8_t(1) << static_cast<unsigned int>(1);
             TeTblPosition::Write(out, *stamp->Position(0));
             out << *stamp->names[0];
         }));
    TeFormSheet form("form");
    form.stampOn = true;
    Save(tables + "/form.bin", 6, fuzz::StreamBytes([&](writer& out) {
             out.writeObjectPointer(&form);
             TeTblPosition::Write(out, *stamp->Position(0));
         }));
    Save(tables + "/table_object.bin", 6,
         fuzz::StreamBytes([&](writer& out) { out.writeObjectPointer(table.get()); }));
    TeOptionsStyles options(nullptr);
    options.addForms.value.before.Add(new AddFormArrayItem{"none.lyt", 2.0});
    Save(tables + "/text_options.bin", 8, fuzz::StreamBytes([&](writer& out) { options.SimpleWrite(out); }));
    // A failure here ends the run before any document is made, though the table seeds already
    // written stay in place.
    if (!layouts::WriteLayoutLibrary(std::string(argv[2]) + "/zorven.lyt")) return 1;
    // Text documents: one page with its forms from the library just written,
    // and two pages with the standard library (absent while fuzzing).
    const std::string lib = std::string(argv[2]) + "/zorven.lyt";
    const std::string zdw = argv[3];
    bool good = true;
    // The list needs elements of one type, so the second tuple spells out std::string(); a plain
    // "" would deduce const char* and not compile.
    for (auto [pages, name, forms] : {std::tuple{1, "one_page.zdw", lib}, std::tuple{2, "two_pages.zdw", std::string()}}) {
        std::unique_ptr<TeEditDoc> doc = z5sample::MakeTextDocument(pages, forms);
        ZorvenDocWriter out(*doc, (zdw + "/" + name).c_str(), false, false);
        // Write stands left of && so that it runs even when good is already false: if the first
        // document fails, the second is still written and the exit code is 1.
        good = out.Write(false, true) && good;
    }
    return good ? 0 : 1;
}
