// Writes seeds of a document's title-block fill with its own writer (run by
// hand: text_stamp_fill_seeds <corpus dir>): cells of each kind for pages and
// tables, at the current and the old widths, and an empty fill.
#include <cstdio>
#include <string>

#include "fuzz/support/object_input.h"
#include "text/documents/te_stamp_fill.h"

namespace {

TeBaseElmText* Cell(const char* s, unsigned id, unsigned page, unsigned table) {
    auto* t = new TeBaseElmText;
    t->lines.Add(new TeBaseElmTextLine);
    t->lines[0]->SetNewStr(s, true);
    t->cellId = id;
    t->firstKey = page;
    t->secondKey = table;
    return t;
}

} // namespace

int main(int argc, char** argv) {
    const char* given = fuzz::SeedFolder(argc, argv);
    if (!given) return 2;
    const std::string folder = given;
    TeStampFill fill;
    fill.Add(Cell("Designation", 2u << 14 | 1, TeStampFill::kNone, TeStampFill::kNone));
    fill.Add(Cell("Name", 2u << 14 | 2, TeStampFill::kNone, TeStampFill::kNone));
    fill.Add(Cell("Page note", 1u << 14 | 10, 3, TeStampFill::kNone));
    fill.Add(Cell("Every page", 1u << 14 | 11, TeStampFill::kEveryPage, TeStampFill::kNone));
    fill.Add(Cell("Table cell", 12, 0, 1));
    fill.Add(Cell("2", 3u << 14 | 7, 0, 0));
    for (bool old : {false, true})
        fuzz::SaveSeed(folder + (old ? "/cells_old" : "/cells"), old ? 1 : 0,
                       fuzz::StreamBytes([&](writer& out) { out << fill; }, old));
    TeStampFill none;
    fuzz::SaveSeed(folder + "/empty", 0, fuzz::StreamBytes([&](writer& out) { out << none; }));
    return 0;
}
