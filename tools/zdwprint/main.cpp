// zdwprint: prints a text document (".zdw") to a PDF file, one PDF page per
// page of the document, each the size of the document's first page. A
// specification (".zsp") is read through our own element source
// (tools/spcfile), laid out by the specification view and printed one PDF
// page per frame.
//
//   zdwprint FILE.zdw OUT.pdf
//   zdwprint FILE.zsp OUT.pdf
//
// It reads the file with the text document reader, asks the document for its
// page count and paints every page with the document's page output into the
// platform's printer context at 600 dpi. Exit status 0 on success, 1 when
// the document cannot be read (the message says why) or the PDF cannot be
// written, 2 on wrong arguments.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "documents/doc_reader.h"
#include "gui/gdc.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/tgdi.h"
#include "text/documents/spc_view_object.h"
#include "text/documents/te_edit_doc.h"
#include "tools/spcfile/spc_file.h"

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

// Paints every frame of a specification on its own PDF page.
bool PrintSpecification(spcfile::SpcFileSource& source, const char* pdf) {
    SpcViewObject view(1.0f);
    view.source = &source;
    if (!view.InitEx(nullptr, 1.0f)) return false;
    const int pages = view.GetCountPages();
    TeRectMM sheet;
    view.GetPageRect(0, sheet);
    plat::PrinterSettings settings;
    settings.outputPath = pdf;
    settings.paperWidthMm = sheet.Width() > 1 ? sheet.Width() : 210;
    settings.paperHeightMm = sheet.Height() > 1 ? sheet.Height() : 297;
    settings.dpi = 600;
    plat::HDC hdc = plat::CreatePrinterDC(settings);
    if (!hdc) return false;
    bool ok = plat::StartDoc(hdc, pdf) > 0;
    SyVars::SetVars(&SetPrinterVars, hdc);
    for (int page = 0; ok && page < pages; ++page) {
        ok = plat::StartPage(hdc) > 0;
        if (!ok) break;
        {
            GDC gdc(hdc, GDC::NoAutoDelete);
            view.SetDC(&gdc);
            TeRectMM r;
            view.GetPageRect(page, r);
            // The page's top-left corner on the paper's.
            SetSPCTransformMatrix(-r.left, -r.top, 0.0f, 0.0f, 0, 0, 0);
            Rect_<long> clip = view.MMToWindowRect(r);
            view.DrawPage(page, clip);
            ReSetSPCTransformMatrix();
            view.SetDC(nullptr);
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

// Why the file could not be read as a document of the type: what it shows
// before it is read (no such file, a folder, empty, not a document of this
// system, a document of another kind), else that its contents are damaged.
const char* WhyUnreadable(const char* path, SysDocumentType expected) {
    SysDocumentType type = sdtNone;
    DocFileFault fault = CheckDocumentFile(path, &type);
    if (fault != DocFileFault::none) return DocFileFaultText(fault);
    if (type != expected) return expected == sdtText ? "not a text document" : "not a specification";
    return DocFileFaultText(DocFileFault::damaged);
}

int CannotRead(const char* path, SysDocumentType expected) {
    std::fprintf(stderr, "zdwprint: cannot read %s: %s\n", path, WhyUnreadable(path, expected));
    return 1;
}

bool EndsWith(const std::string& s, const char* tail) {
    const std::size_t n = std::char_traits<char>::length(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zdwprint FILE.zdw OUT.pdf\n");
        return 2;
    }
    if (EndsWith(argv[1], ".zsp")) {
        spcfile::SpcFileSource source;
        if (!source.ReadFile(argv[1])) return CannotRead(argv[1], sdtSpecification);
        if (!PrintSpecification(source, argv[2])) {
            std::fprintf(stderr, "zdwprint: cannot print to %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    TeTextDocumentReader reader(argv[1], false);
    std::unique_ptr<ZorvenDocument> read(reader.ReadDocument());
    auto* doc = dynamic_cast<TeEditDoc*>(read.get());
    if (!doc) return CannotRead(argv[1], sdtText);
    if (!Print(*doc, argv[2])) {
        std::fprintf(stderr, "zdwprint: cannot print to %s\n", argv[2]);
        return 1;
    }
    return 0;
}
