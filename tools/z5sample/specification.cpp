/*
 * Builds a sample specification in memory, which the caller then writes to a file. One loop fills
 * the elements cell by cell, each cell's text coming from the same helper that makes the column
 * titles and title block texts. The titles refer to the block headers by element index, so the two
 * loops must agree.
 */
#include "tools/z5sample/specification.h"

#include "platform/resources/codepage.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"
#include "viewmodules/view2d/zsp_document.h"

namespace z5sample {

namespace {

// Makes a text of one line; a negative fractionVariant leaves the line without a fraction.
std::unique_ptr<TeBaseElmText> Text(const std::string& s, int fractionVariant = -1) {
    auto text = std::make_unique<TeBaseElmText>();
    TeText owner(1);
    TeTextLine line(&owner);
    line.SetNewStr(s, false);
    if (fractionVariant >= 0) line.ModifyDrob(2, 3, 4, fractionVariant);
    // The line is bound to the local owner and both end with this function, so the result keeps a
    // separate heap object assigned from it.
    auto* compact = new TeBaseElmTextLine;
    *compact = line;
    text->lines.Add(compact);
    return text;
}

// The columns of the standard specification form.
enum Column { kFormat, kZone, kPosition, kDesignation, kName, kCount, kNote };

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
        // Elements 0 and 20 head the two blocks; the second appears only when elements is above
        // 20.
        if (i == 0 || i == 20) {
            // A block header: its name merged over the designation and name
            // columns.
            e.block = i == 0 ? 1 : 2;
            ZspCell c = MakeCell(kDesignation, i == 0 ? "Assembly units" : "Standard parts");
            c.text->secondKey = 1;
            e.cells.push_back(std::move(c));
        } else {
            e.object = true;
            e.cells.push_back(MakeCell(kFormat, "A4"));
            // The position is the loop index, so the parts start at 1 and go from 19 to 21, the
            // second header taking 20.
            e.cells.push_back(MakeCell(kPosition, std::to_string(i)));
            e.cells.push_back(MakeCell(kDesignation, "ZRV." + std::to_string(100 + i)));
            if (i == 5)
                e.cells.push_back(MakeCell(kName, "D 12 plate", 1)); // a two-line fraction
            else
                e.cells.push_back(MakeCell(kName, "Part " + std::to_string(i)));
            // Counts cycle through 1 to 4: element 7 gets 1 + 3 = 4.
            ZspCell count = MakeCell(kCount, std::to_string(1 + i % 4));
            if (i == 7) count.suffix = " pcs";
            e.cells.push_back(std::move(count));
            if (i == 3) e.cells.push_back(MakeCell(kNote, "Painted"));
        }
        // An object element that asks for a new page.
        if (i == 12) e.newPage = true;
        spc->elements.push_back(std::move(e));
    }
    for (int block = 0; block < 2; ++block) {
        ZspTitle t;
        // The same indices as the header elements above; moving a header means changing both.
        t.header = block ? 20 : 0;
        t.column = kName;
        t.text = Text(block ? "Name (parts)" : "Name (units)");
        spc->titles.push_back(std::move(t));
    }
    // The title block's designation and name, for every page.
    spc->stampFill.SetStampText(Text("ZRV.100.000").get(), 0x8002);
    // The literal is UTF-8 and needs converting, unlike the ASCII texts. The pointer passed is
    // valid only during this statement.
    spc->stampFill.SetStampText(Text(plat::Utf8ToCodePage("Фланец")).get(), 0x8001);
    return spc;
}

} // namespace z5sample
