// zdwprint: prints a text document (".zdw") to a PDF file, one PDF page per
// page of the document, each the size of the document's first page.
//
//   zdwprint FILE.zdw OUT.pdf
//
// It reads the file with the text document reader, asks the document for its
// page count and paints every page with the document's page output into the
// platform's printer context at 600 dpi. Exit status 0 on success, 1 when
// the document cannot be read or the PDF cannot be written, 2 on wrong
// arguments.
#include <cmath>
#include <cstdio>
#include <memory>

#include "gui/gdc.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/tgdi.h"
#include "text/documents/te_edit_doc.h"

namespace {

bool Print(TeEditDoc& doc, const char* pdf) {
    const int pages = doc.CountPageInDocument();
    if (pages <= 0) return false;
    double left = 0, top = 0, right = 0, bottom = 0;
    doc.GabRect(0, left, top, right, bottom, nullptr);
    plat::PrinterSettings settings;
    settings.outputPath = pdf;
    settings.paperWidthMm = std::fabs(right - left) > 1 ? std::fabs(right - left) : 210;
    settings.paperHeightMm = std::fabs(top - bottom) > 1 ? std::fabs(top - bottom) : 297;
    settings.dpi = 600;
    plat::HDC hdc = plat::CreatePrinterDC(settings);
    if (!hdc) return false;
    bool ok = plat::StartDoc(hdc, doc.FileName().c_str()) > 0;
    SyVars::SetVars(&SetPrinterVars, hdc);
    for (int page = 0; ok && page < pages; ++page) {
        ok = plat::StartPage(hdc) > 0;
        if (!ok) break;
        {
            GDC gdc(hdc, GDC::NoAutoDelete);
            plat::TPoint offset(0, 0);
            doc.OutPage(page, &gdc, 1.0, 0, offset, nullptr);
        }
        ok = plat::EndPage(hdc) > 0;
    }
    SyVars::ReleaseVars(nullptr);
    if (ok)
        ok = plat::EndDoc(hdc) > 0;
    else
        plat::AbortDoc(hdc);
    plat::DeleteDC(hdc);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zdwprint FILE.zdw OUT.pdf\n");
        return 2;
    }
    TeTextDocumentReader reader(argv[1], false);
    std::unique_ptr<ZorvenDocument> read(reader.ReadDocument());
    auto* doc = dynamic_cast<TeEditDoc*>(read.get());
    if (!doc) {
        std::fprintf(stderr, "zdwprint: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!Print(*doc, argv[2])) {
        std::fprintf(stderr, "zdwprint: cannot print to %s\n", argv[2]);
        return 1;
    }
    return 0;
}
