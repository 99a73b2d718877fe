/*
 * Puts drawings, text documents and specifications behind one page interface, with a small adapter
 * class for each kind. The factory at the end picks the adapter by the document's runtime type;
 * the adapter holds a plain reference, so the document must outlive it. A caller takes page counts
 * and sheet rectangles in millimetres from the adapter, and gives back a matrix to device pixels
 * when a page is to be painted. Drawings are painted through that matrix, while texts and
 * specifications reduce it to a scale and the device point of the sheet's top-left corner.
 */
#include "viewmodules/view2d/view_pages.h"

#include <algorithm>
#include <cmath>

#include "geometry/curves/mb_cart_point.h"
#include "gui/gdc.h"
#include "gui/syvars.h"
#include "text/documents/spc_view_object.h"
#include "text/documents/te_edit_doc.h"
#include "viewmodules/view2d/view2d.h"
#include "viewmodules/view2d/zdr_document.h"
#include "viewmodules/view2d/zsp_document.h"

namespace {

// A sheet to stand in where a page has none of its own: A4 upright, its top
// edge on the x axis.
const MbRect kPlainSheet(0, -297, 210, 0);

// Each side must be at least 1 and below 1e6, and the left and bottom edges must lie within 1e7 of
// the origin. A 210 by 297 sheet passes; one whose edges coincide has a side of 0 and makes the
// callers fall back to kPlainSheet.
bool Usable(const MbRect& r) {
    return std::isfinite(r.xmin) && std::isfinite(r.xmax) && std::isfinite(r.ymin) && std::isfinite(r.ymax) &&
           r.xmax - r.xmin >= 1 && r.ymax - r.ymin >= 1 && r.xmax - r.xmin < 1e6 && r.ymax - r.ymin < 1e6 &&
           std::fabs(r.xmin) < 1e7 && std::fabs(r.ymin) < 1e7;
}

// The clamp to a billion either way keeps the result inside a 32-bit int, both for the casts in
// TopLeft and when the text painter negates the point.
long Pixel(double v) { return std::lround(std::clamp(v, -1e9, 1e9)); }

// Where the top-left corner of a sheet falls on the device.
plat::TPoint TopLeft(const MbRect& sheet, const MbMatrix& paperToDevice) {
    // Sheet y grows upward, so the top edge is ymax.
    MbCartPoint p(sheet.xmin, sheet.ymax);
    p.Transform(paperToDevice);
    return plat::TPoint(int(Pixel(p.x)), int(Pixel(p.y)));
}

class DrawingPages : public ViewPages {
public:
    explicit DrawingPages(ZdrDocument& doc) : doc_(doc) {}
    ZorvenDocument& Document() override { return doc_; }
    // A drawing without pages still counts as one; its sheet can be given all the same, since the
    // size belongs to the document and not to a page.
    int Count() override { return std::max(1, doc_.CountPageInDocument()); }
    bool Column() const override { return false; }
    MbRect Sheet(int) override { return MbRect(0, 0, doc_.Width(), doc_.Height()); }
    void Paint(GDC& dc, int page, const MbMatrix& m, double deviceMm, const plat::TRect&) override {
        View2D::PaintObjects(dc, doc_, page, m, deviceMm);
    }
    int NumberBase() override { return 1; }

private:
    ZdrDocument& doc_;
};

class TextPages : public ViewPages {
public:
    explicit TextPages(TeEditDoc& doc) : doc_(doc) {}
    ZorvenDocument& Document() override { return doc_; }
    int Count() override { return std::max(1, doc_.CountPageInDocument()); }
    bool Column() const override { return true; }
    MbRect Sheet(int page) override {
        // Also reached for page 0 of an empty document, because Count reports 1 there.
        if (page >= doc_.CountPageInDocument()) return kPlainSheet;
        double l = 0, t = 0, r = 0, b = 0;
        doc_.GabRect(page, l, t, r, b, nullptr);
        // Sorting the corners makes the order in which the document returns them irrelevant.
        MbRect sheet(std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b));
        return Usable(sheet) ? sheet : kPlainSheet;
    }
    void Paint(GDC& dc, int page, const MbMatrix& m, double, const plat::TRect&) override {
        // The last test guards the division below; written as a negated comparison, it turns away
        // NaN as well as zero and negative values.
        if (page < 0 || page >= doc_.CountPageInDocument() || !(SyVars::InverseXDiskrete > 0)) return;
        // The page output puts the page's top-left corner at the negated
        // offset, at its scale times the device's pixels per millimetre.
        plat::TPoint at = TopLeft(Sheet(page), m);
        plat::TPoint offset(-at.x, -at.y);
        // With 8 device pixels to a sheet millimetre and InverseXDiskrete at 4, the page is put
        // out at scale 2.
        doc_.OutPage(page, &dc, m.GetScaleX() / SyVars::InverseXDiskrete, 0, offset, nullptr);
    }
    int NumberBase() override { return doc_.GetNumStartPage(); }

private:
    TeEditDoc& doc_;
};

class SpecificationPages : public ViewPages {
public:
    explicit SpecificationPages(ZspDocument& doc) : doc_(doc) {}
    ZorvenDocument& Document() override { return doc_; }
    // The first call lays the specification out, and the answer is at least 1 even when that
    // fails, so a count of 1 does not prove that there is a layout. Sheet and Paint test the
    // layout for themselves.
    int Count() override { return doc_.CountPageInDocument(); }
    bool Column() const override { return true; }
    MbRect Sheet(int page) override {
        SpcViewObject* view = doc_.Layout();
        if (!view || page < 0 || page >= Count()) return kPlainSheet;
        MbRect sheet = Paper(*view, page);
        return Usable(sheet) ? sheet : kPlainSheet;
    }
    void Paint(GDC& dc, int page, const MbMatrix& m, double, const plat::TRect&) override {
        SpcViewObject* view = doc_.Layout();
        if (!view || page < 0 || page >= Count() || !(SyVars::XDiskrete > 0)) return;
        TeRectMM r;
        view->GetPageRect(page, r);
        r = r.Normalized();
        plat::TPoint at = TopLeft(MbRect(r.left, r.bottom, r.right, r.top), m);
        view->SetScale(float(m.GetScaleX() * SyVars::XDiskrete));
        view->SetDC(&dc);
        // The page's top-left corner on the device's point.
        SetSPCTransformMatrix(-r.left, -r.top, 0.0f, 0.0f, at.x, at.y, 0);
        Rect_<long> clip = view->MMToWindowRect(r);
        view->DrawPage(page, clip);
        // The transform is kept outside the view object and the layout outlives this call, so both
        // are undone here; otherwise the layout would hold a pointer to a device context that
        // belongs to the caller. An early return added after SetDC has to do the same. The scale
        // may stay, as the next Paint sets it again.
        ReSetSPCTransformMatrix();
        view->SetDC(nullptr);
    }
    int NumberBase() override { return doc_.GetNumStartPage(); }

private:
    static MbRect Paper(SpcViewObject& view, int page) {
        TeRectMM r;
        view.GetPageRect(page, r);
        r = r.Normalized();
        return MbRect(r.left, r.bottom, r.right, r.top);
    }
    ZspDocument& doc_;
};

} // namespace

// A null document fails all three casts and so gives null, the same answer as an unknown kind.
std::unique_ptr<ViewPages> ViewPages::For(ZorvenDocument* document) {
    if (auto* drawing = dynamic_cast<ZdrDocument*>(document)) return std::make_unique<DrawingPages>(*drawing);
    if (auto* text = dynamic_cast<TeEditDoc*>(document)) return std::make_unique<TextPages>(*text);
    if (auto* spc = dynamic_cast<ZspDocument*>(document)) return std::make_unique<SpecificationPages>(*spc);
    return nullptr;
}

MbRect ViewPages::AllSheets() {
    MbRect all;
    // Sheets shown one at a time lie on the same spot with the same size, so the first stands for
    // them all.
    if (!Column()) return Sheet(0);
    for (int page = 0, n = Count(); page < n; ++page) all.Include(Sheet(page));
    return all;
}
