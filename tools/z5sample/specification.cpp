#include "tools/z5sample/specification.h"

#include "text/engine/te_line.h"
#include "text/engine/te_text.h"
#include "viewmodules/view2d/zsp_document.h"

namespace z5sample {

namespace {

std::unique_ptr<TeBaseElmText> Text(const std::string& s, int fractionVariant = -1) {
    auto text = std::make_unique<TeBaseElmText>();
    TeText owner(1);
    TeTextLine line(&owner);
    line.SetNewStr(s, false);
    if (fractionVariant >= 0) line.ModifyDrob(2, 3, 4, fractionVariant);
    auto* compact = new TeBaseElmTextLine;
    *compact = line;
    text->lines.Add(compact);
    return text;
}

ZspCell MakeCell(int column, const std::string& s, int fraction = -1) {
    ZspCell c;
    c.column = column;
    c.text = Text(s, fraction);
    return c;
}

} // namespace

std::unique_ptr<ZspDocument> MakeSpecification(const std::string& layouts, int elements) {
    auto spc = std::make_unique<ZspDocument>();
    spc->library = layouts;
    spc->form = spc->nextForm = 2.0;
    for (int i = 0; i < elements; ++i) {
        ZspElement e;
        if (i == 0 || i == 20) {
            // A block header: its name merged over the designation and name
            // columns.
            e.block = i == 0 ? 1 : 2;
            ZspCell c = MakeCell(1, i == 0 ? "Assembly units" : "Standard parts");
            c.text->secondKey = 1;
            e.cells.push_back(std::move(c));
        } else {
            e.object = true;
            e.cells.push_back(MakeCell(0, std::to_string(i)));
            e.cells.push_back(MakeCell(1, "ZRV." + std::to_string(100 + i)));
            if (i == 5)
                e.cells.push_back(MakeCell(2, "D 12 plate", 1)); // a two-line fraction
            else
                e.cells.push_back(MakeCell(2, "Part " + std::to_string(i)));
            ZspCell count = MakeCell(3, std::to_string(1 + i % 4));
            if (i == 7) count.suffix = " pcs";
            e.cells.push_back(std::move(count));
        }
        // An object element that asks for a new page.
        if (i == 12) e.newPage = true;
        spc->elements.push_back(std::move(e));
    }
    for (int block = 0; block < 2; ++block) {
        ZspTitle t;
        t.header = block ? 20 : 0;
        t.column = 2;
        t.text = Text(block ? "Name (parts)" : "Name (units)");
        spc->titles.push_back(std::move(t));
    }
    return spc;
}

} // namespace z5sample
