// Writes the seed corpus of the hatch harness with the library's own writers:
// drawing_hatch_seeds <corpus dir>.
#include <cstdio>
#include <string>

#include "drawing/model/abstract_view.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/symbols/hatch.h"
#include "fuzz/drawing_hatch/hatch_shapes.h"
#include "fuzz/support/object_input.h"
#include "geometry/contours/contour.h"
#include "geometry/contours/planar_graph.h"
#include "geometry/curves/line_seg.h"

namespace {

using hatch_fuzz::AddRect;
using hatch_fuzz::Id;

// Makes a closed contour on the heap, which the caller must hand to an owner. The index (i + 1) %
// 4 joins the last corner to the first: Square(5, 5, 10) runs (5, 5), (15, 5), (15, 15), (5, 15)
// and back.
MbContour* Square(double x, double y, double s) {
    const MbCartPoint p[4] = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
    auto* c = new MbContour;
    for (int i = 0; i < 4; ++i) c->AddSegment(new MbLineSeg(p[i], p[(i + 1) % 4]));
    return c;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
        return 1;
    }
    const std::string root = argv[1];
    MdAbstractView view;
    auto save = [&](const char* name, uint8_t options, const MdHatch& h) {
        fuzz::SaveSeed(root + "/" + name, options,
                       fuzz::StreamBytes([&](writer& out) { out.writeObjectPointer(&h); }));
    };

    MdHatch lines(view, GrHatchNumbData(Id(0), 3, 45, 0, nullptr, kFreeColor, false));
    AddRect(lines, 0, 0, 30, 20);
    save("linear", 0, lines);
    // Option 4 makes VersionOf pick entry 2, 0x05000002.
    save("linear_old_version", 2 << 1, lines);

    MdHatch band(view, GrHatchNumbData(Id(7), 2, 30, 2, nullptr, 0x00FF0000, false));
    AddRect(band, 0, 0, 30, 20);
    save("band", 0, band);

    MdHatch arcs(view, GrHatchNumbData(Id(13), 5, 0, 0, nullptr, kFreeColor, false));
    AddRect(arcs, 0, 0, 20, 10);
    save("arcs", 0, arcs);

    MdHatch pattern(view, GrHatchNumbData(Id(14), 1, 40, 0, nullptr, kFreeColor, true));
    AddRect(pattern, 0, 0, 60, 60);
    save("pattern14", 0, pattern);

    MdHatch ring(view, 0x000000FFul);
    // The squares are nested: the inner one spans 5 to 15 within 0 to 20, which leaves a ring 5
    // wide.
    ring.FillArea().assContours.Add(Square(0, 0, 20));
    ring.FillArea().assContours.Add(Square(5, 5, 10));
    ring.FillArea().contoursDerived = false;
    save("colour_ring", 0, ring);

    // Associated curves and a point region: the curves are written shared.
    MdGeoLineSeg a(MbLineSeg({0, 0}, {10, 0}), Id(0), nullptr);
    // With a and c this closes a triangle. The three are locals, so they are added with false,
    // unlike the heap segments of AddRect, which the hatch owns.
    MdGeoLineSeg b(MbLineSeg({10, 0}, {0, 10}), Id(0), nullptr);
    MdGeoLineSeg c(MbLineSeg({0, 10}, {0, 0}), Id(0), nullptr);
    MdHatch assoc(view, GrHatchNumbData(Id(1), 2, 45, 0, nullptr, kFreeColor, false));
    assoc.AddBoundary(a, false);
    assoc.AddBoundary(b, false);
    SArray<MdCurveSegment> segs;
    // c is reached only through the region, while a is also an associated curve, so the stream
    // holds both cases.
    segs.Add(MdCurveSegment{&c, -1});
    segs.Add(MdCurveSegment{&a, 0});
    auto* region = new PointBoundaries(*new MpGraph, segs);
    region->contours.Add(Square(1, 1, 3));
    region->contoursDerived = false;
    assoc.FillArea().pntBoundaries.Add(region);
    assoc.WritingBeginEnd(true);
    save("associated", 0, assoc);
    assoc.WritingBeginEnd(false);
    // a and b are locals, so the list must let go of them without deleting; the region came from
    // new and is deleted.
    assoc.FillArea().assCurves.DetachAll();
    assoc.FillArea().pntBoundaries.DeleteAll();
    return 0;
}
