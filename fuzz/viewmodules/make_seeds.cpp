// Writes the seed corpus of the drawing reader with the module's own writer:
// viewmodules_drawing_seeds <corpus dir>. Each seed is the flat memory image
// of a drawing file.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "documents/doc_reader.h"
#include "drawing/model/objects_list.h"
#include "storage/catalog.h"
#include "storage/iobuf.h"
#include "viewmodules/view2d/sample_curves.h"
#include "viewmodules/view2d/zdr_document.h"

namespace {

// Turns a drawing into a seed by way of a temporary file: doc is written as name.zdr, read back
// through a catalog into one memory block, and that block is stored as name.img. False means the
// drawing could not be written or no image came back.
bool Save(ZdrDocument& doc, const std::string& dir, const std::string& name) {
    std::string file = dir + "/" + name + ".zdr";
    if (!doc.WriteFile(file.c_str())) return false;
    std::size_t length = 0;
    std::unique_ptr<const char[]> image;
    {
        // The inner scope ends the catalog's life before the file under it is removed; the image
        // outlives both.
        Catalog catalog(file.c_str(), iobuf::kModeRead, EntryName(0));
        image.reset(ReadMirrorToMemory(catalog, length));
    }
    // Removed before the image is tested, so a failed read leaves no .zdr among the seeds either.
    std::remove(file.c_str());
    if (!image) return false;
    std::ofstream(dir + "/" + name + ".img", std::ios::binary).write(image.get(), std::streamsize(length));
    return true;
}

// obj is dereferenced at once, so it must not be null.
void Add(ZdrView& view, MdViewObj* obj) { view.GetObjects().Add(*obj, view); }

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: viewmodules_drawing_seeds <corpus dir>\n");
        return 2;
    }
    std::string dir = argv[1];
    bool ok = true;
    {
        ZdrDocument doc(sdtSheet, 200, 100);
        ZdrView& view = doc.AddPage("Sheet 1");
        Add(view, NewSampleSegment(MbCartPoint(20, 50), MbCartPoint(180, 50)));
        Add(view, NewSampleCircle(MbCartPoint(60, 50), 20));
        Add(view, NewSampleArc(MbCartPoint(140, 50), 20, 0, 180));
        // With &= the call on the right still runs after an earlier failure, so one bad seed does
        // not keep the later ones from being written.
        ok &= Save(doc, dir, "sheet");
    }
    {
        ZdrDocument doc(sdtFragment, 50, 50);
        ZdrView& first = doc.AddPage("one");
        Add(first, NewSampleCircle(MbCartPoint(1, 1), 3));
        ZdrView& second = doc.AddPage("two");
        // The axes (0, 1) and (-1, 0) are a quarter turn from (1, 0) and (0, 1), so this page's
        // placement is both moved and turned.
        second.SetPlacements(2.0f, MbPlacement(MbCartPoint(10, 10), MbVector(0, 1), MbVector(-1, 0)),
                             MbPlacement());
        Add(second, NewSampleSegment(MbCartPoint(0, 0), MbCartPoint(5, 5)));
        doc.Libraries() = {{1, "lines.lsl"}, {6, "insert.zfr"}, {9, "other"}};
        ok &= Save(doc, dir, "fragment_pages_libraries");
    }
    {
        ZdrDocument doc(sdtSheet, 100, 80);
        ZdrView& view = doc.AddPage("picture");
        // The picture may come back null; the seed is then still saved, with the segment alone.
        if (MdViewObj* picture = NewSamplePicture(MbCartPoint(10, 10), 40)) Add(view, picture);
        Add(view, NewSampleSegment(MbCartPoint(0, 20), MbCartPoint(60, 20)));
        ok &= Save(doc, dir, "picture");
    }
    {
        // A sheet with drawing views beside its own, numbered and named.
        ZdrDocument doc(sdtSheet, 420, 297);
        ZdrView& own = doc.AddPage("Sheet 1");
        Add(own, NewSampleSegment(MbCartPoint(5, 5), MbCartPoint(415, 5)));
        for (uint8_t n = 1; n <= 2; ++n) {
            auto view = std::make_unique<ZdrView>();
            // View 1 gets 1 and the origin (100, 100), view 2 gets 2 and (200, 100).
            view->SetPlacements(float(n), MbPlacement(), MbPlacement(MbCartPoint(100.0 * n, 100), MbVector(1, 0),
                                                                     MbVector(0, 1)));
            view->number = n;
            view->name = "view " + std::to_string(n);
            // The circle goes in before the move below, which leaves view null.
            Add(*view, NewSampleCircle(MbCartPoint(0, 0), 10));
            doc.Pages()[0].views.push_back(std::move(view));
        }
        ok &= Save(doc, dir, "named_views");
    }
    {
        ZdrDocument doc(sdtSheet, 10, 10);
        // A page with no objects at all.
        doc.AddPage("empty");
        ok &= Save(doc, dir, "empty");
    }
    return ok ? 0 : 1;
}
