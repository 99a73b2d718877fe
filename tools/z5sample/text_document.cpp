/*
 * Builds a sample text document in memory and hands it to the caller. The form options come first,
 * since the page format is initialised from them; then each page gets a frame and its 18
 * paragraphs, placed from the free zone the layout reports. Renumbering follows once every line is
 * in, and the title block text and the link come last.
 */
#include "tools/z5sample/text_document.h"

#include <cstdio>

#include "text/documents/te_edit_doc.h"
#include "text/documents/te_opt_styles.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_line.h"

namespace z5sample {

namespace {

constexpr float kLineStep = 8.0f;
constexpr int kParagraphsPerPage = 18;

// A numbered paragraph (continuing the numbers); with fraction, the two
// characters at fraction become the numerator and the denominator.
TeTextLine* Paragraph(TeEditDoc& doc, const std::string& text, int fraction = -1) {
    auto* line = new TeTextLine(&doc);
    line->SetNewStr(text, false);
    if (fraction >= 0) {
        const uint32_t at = uint32_t(fraction);
        // The two characters must be adjacent: the numerator starts at the first position, the
        // denominator at the second, and the third is just past it. In "The ratio is 12 of the
        // whole." with 13, the 1 sits at 13 and the 2 at 14, which gives (13, 14, 15, 2).
        line->ModifyDrob(at, at + 1, at + 2, 2);
    }
    line->ModifyKS(0, 1, nullptr);
    return line;
}

} // namespace

std::unique_ptr<TeEditDoc> MakeTextDocument(int pages, const std::string& layouts) {
    auto doc = std::make_unique<TeEditDoc>(nullptr, nullptr, 1.0f);
    TeOptionsStyles& o = *doc->options;
    // An empty name leaves the library names the options already hold.
    if (!layouts.empty()) {
        o.firstForm.libName = layouts;
        o.evenForm.libName = layouts;
        o.oddForm.libName = layouts;
    }
    o.firstForm.formNumber = 3.0;
    o.evenForm.formNumber = 4.0;
    o.oddForm.formNumber = 4.0;
    o.startPage = 1;
    o.addForms.value.after.Add(new AddFormArrayItem{layouts, 3.0});
    o.addForms.Changed();
    doc->pageFormat.Init(o);

    doc->lines.Flush();
    doc->frames.Flush();
    for (int p = 0; p < pages; ++p) {
        // The page's frame: its free zone where the stacked pages put it.
        doc->frames.Add(new TeTextFrame{0, 0, 0, 0, int(doc->lines.Count())});
        // Both line counts are the index of the page's first line, as no line is added between
        // them: 0 for the first page, 18 for the second.
        const TePageID page(static_cast<unsigned>(p));
        TeRectMM zone;
        doc->GetParamLayout(page, 15, &zone);
        *doc->frames[static_cast<uint32_t>(p)] = {zone.left, zone.top, zone.right, zone.bottom,
                                                  int(doc->lines.Count())};
        for (int k = 0; k < kParagraphsPerPage; ++k) {
            char text[96];
            std::snprintf(text, sizeof text, "Paragraph %d on page %d.",
                          p * kParagraphsPerPage + k + 1, p + 1);
            // The third paragraph holds the fraction one half.
            TeTextLine* line = p == 0 && k == 2 ? Paragraph(*doc, "The ratio is 12 of the whole.", 13)
                                                : Paragraph(*doc, text);
            // Heights fall from the top of the zone: the first line sits 8 below it, the
            // eighteenth 144.
            line->SetBegXY(zone.left + 2.0f, zone.top - kLineStep * float(k + 1));
            doc->lines.Add(line);
        }
    }
    doc->RenumTT();
    doc->SetGabaritLinesInvalid();

    // The designation in the title block, and one linked document.
    TeBaseElmText designation;
    auto* line = new TeBaseElmTextLine;
    line->text = "ZRV.100.001";
    designation.lines.Add(line);
    doc->SetStampText(&designation, 0x8002, false);
    doc->links = std::make_unique<BaseDocumentLinkerContainer>(doc.get());
    auto* link = new BaseDocumentLinker;
    link->fileName = "specification.zsp";
    link->ids.Add(1);
    doc->links->links.Add(link);
    return doc;
}

} // namespace z5sample
