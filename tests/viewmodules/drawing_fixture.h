#pragma once
// Drawings for the 2D module's tests, and the pixels of what was painted.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "documents/doc_reader.h"
#include "drawing/model/objects_list.h"
#include "storage/catalog.h"
#include "storage/iobuf.h"
#include "viewmodules/view2d/quiet_reader.h"
#include "viewmodules/view2d/sample_curves.h"
#include "viewmodules/view2d/zdr_document.h"

namespace z5test {

// A 200 x 100 mm sheet: a segment (20, 50)-(180, 50), a circle about
// (60, 50) of radius 20 and the upper half of a circle about (140, 50) of
// radius 20.
inline std::unique_ptr<ZdrDocument> TestDrawing() {
    auto doc = std::make_unique<ZdrDocument>(sdtSheet, 200, 100);
    ZdrView& view = doc->AddPage("Sheet 1");
    auto add = [&](MdViewObj* obj) { view.GetObjects().Add(*obj, view); };
    add(NewSampleSegment(MbCartPoint(20, 50), MbCartPoint(180, 50)));
    add(NewSampleCircle(MbCartPoint(60, 50), 20));
    add(NewSampleArc(MbCartPoint(140, 50), 20, 0, 180));
    return doc;
}

// A colour of the device interface (0x00BBGGRR) as Png::At gives it (0xRRGGBB).
inline uint32_t AsRgb(uint32_t colorref) {
    return (colorref & 0xFF) << 16 | (colorref & 0xFF00) | (colorref >> 16 & 0xFF);
}

// Reads a drawing file through the module's reader; null when it fails.
inline std::unique_ptr<ZdrDocument> ReadDrawing(const std::string& path,
                                                ViewProblemList* problems = nullptr) {
    Catalog catalog(path.c_str(), iobuf::kModeRead, EntryName(0));
    ZdrQuietReader reader(catalog);
    ZorvenDocument* doc = reader.ReadDocument();
    if (doc) doc->ChangeFileName(path);
    if (problems)
        for (std::size_t i = 0; i < reader.Problems().Count(); ++i)
            problems->Add(new ViewProblem(*reader.Problems()[i]));
    return std::unique_ptr<ZdrDocument>(dynamic_cast<ZdrDocument*>(doc));
}

// Rewrites one entry of a drawing file, in the sheet's folder (116) or in
// the first page's (117) with what write puts in it; false when the file
// has no such folder.
template <class Fn>
bool RewriteEntry(const std::string& path, uint16_t dir, int entry, Fn write) {
    Catalog catalog(path.c_str(), iobuf::kModeWrite | iobuf::kModeRead, EntryName(0));
    if (!catalog.buffer()->good()) return false;
    Entry* d = catalog.find(EntryName(int(dir)));
    if (!d || !d->asDir()) return false;
    DirEntry* target = d->asDir();
    if (dir == ZdrDocument::kPagesDir) {
        Entry* page = target->find(EntryName(1));
        if (!page || !page->asDir()) return false;
        target = page->asDir();
    }
    catalog.setCurrentDir(target);
    if (Entry* old = target->find(EntryName(entry))) catalog.del(old);
    writer* out = catalog.openWrite(catalog.create(entry));
    if (!out) return false;
    write(*out);
    catalog.closeEntry();
    return true;
}

// The entry a failed read of the drawing names as damaged; "" when it names
// none.
inline std::string DamagedEntry(const std::string& path) {
    ViewProblemList problems(0, 4, true);
    if (ReadDrawing(path, &problems)) return "";
    for (std::size_t i = 0; i < problems.Count(); ++i)
        if (problems[i]->kind == ViewProblem::DamagedEntry) return problems[i]->fileName;
    return "";
}

// The pixels of a PNG file.
class Png {
public:
    explicit Png(const std::string& path) : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(surface_); }
    Png(const Png&) = delete;
    Png& operator=(const Png&) = delete;

    bool Ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(surface_); }
    int Height() const { return cairo_image_surface_get_height(surface_); }
    // Red, green and blue as 0xRRGGBB; 0xFFFFFFFF outside.
    uint32_t At(int x, int y) const {
        if (x < 0 || y < 0 || x >= Width() || y >= Height()) return 0xFFFFFFFFu;
        cairo_surface_flush(surface_);
        const unsigned char* row =
            cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
        uint32_t pixel;
        std::memcpy(&pixel, row + 4 * x, 4);
        return pixel & 0xFFFFFF;
    }
    // An inked pixel (of any colour, not near white) within r pixels of (x, y).
    bool InkNear(int x, int y, int r = 2) const {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                uint32_t p = At(x + dx, y + dy);
                if (p != 0xFFFFFFFFu && std::min({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) < 160) return true;
            }
        return false;
    }
    // A dark pixel (drawn in black) within r pixels of (x, y).
    bool DarkNear(int x, int y, int r = 2) const {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                uint32_t p = At(x + dx, y + dy);
                if (p != 0xFFFFFFFFu && ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80)
                    return true;
            }
        return false;
    }

private:
    cairo_surface_t* surface_;
};

} // namespace z5test
