// Writes the seed corpora of the text-document fuzz targets with the
// project's own writers (run by hand:
// text_documents_seeds <tables corpus dir> <layouts corpus dir>).
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz/support/object_input.h"
#include "documents/style_container.h"
#include "text/documents/te_form_bank.h"
#include "text/documents/te_opt_styles.h"
#include "text/documents/te_stamp.h"
#include "text/documents/te_tbl.h"
#include "tools/layouts/layout_library.h"

namespace {

void Save(const std::string& path, uint8_t options, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.put(char(options));
    out << bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <tables corpus dir> <layouts corpus dir>\n", argv[0]);
        return 2;
    }
    const std::string tables = argv[1];
    auto table = layouts::TitleTable();
    table->AddLine(new TeTblLine(10, 55, 60, 55, 3)); // merged after reading
    Save(tables + "/table.bin", 0, fuzz::StreamBytes([&](writer& out) { table->WriteToFile(out); }));
    Save(tables + "/table_old.bin", 2, fuzz::StreamBytes([&](writer& out) {
             WsStyleDefinitionContainer styles("text user style library", nullptr, true);
             out.writeObjectPointer(&styles);
             table->WriteToFile(out);
         }));
    auto stamp = layouts::TitleBlock();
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
    return layouts::WriteLayoutLibrary(std::string(argv[2]) + "/zorven.lyt") ? 0 : 1;
}
