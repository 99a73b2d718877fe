// Feeds arbitrary bytes to the object-stream reader. Bit 1 of the first byte
// picks what is read: a planar graph (then copied, named, transformed and
// turned into contours), or two curves (then intersected in both orders and
// cut by hatch lines and a hatch circle). Bit 0 picks the old stream widths.
// Every input must end without a crash, a leak or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/support/object_input.h"
#include "geometry/contours/contour.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/contours/hatch_intersect.h"
#include "geometry/contours/planar_graph.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/mb_matrix.h"

namespace {

void ExerciseGraph(MpGraph& graph) {
    MpGraph copy(graph);
    MbMatrix mirror;
    mirror.SetEl(0, 0, -1.0);
    copy.Transform(mirror);
    copy.Rotate(MbCartPoint(1, 2), MbDirection(0.0, 1.0));
    copy.Move(MbVector(3, 4));
    PArray<MbContour> contours(0, 1, true);
    graph.MakeContours(contours);
    graph.SetLoopsOrientation(contours);
    SArray<int> names;
    graph.GetEdgeName(names);
    PArray<MbCurve2D> none(0, 1, false), used(0, 1, false);
    graph.GetUsedCurves(none, used);
    int data = 0;
    (void)graph.GetCurveData(0, data);
    (void)graph.GetOldData(0, data);
    SArray<int> unchanged, changed;
    graph.CurvesSort(none, unchanged, changed);
    PArray<MpVertex> vertices(0, 1, false);
    graph.GetVerticesArray(vertices);
    for (const MpVertex* v : vertices) (void)graph.GetLoopMode(v);
}

void ExerciseCurves(const MbCurve2D& a, const MbCurve2D& b) {
    SArray<MbCrossPoint> points;
    IntersectTwoCurves(&a, &b, points);
    IntersectTwoCurves(&b, &a, points);
    MbRect r;
    a.AddYourGabaritTo(r);
    SArray<MbCartPoint> cut;
    if (!r.IsEmpty()) {
        HatchIntersectLine((r.ymin + r.ymax) / 2.0, &a, cut);
        const MbCircle circle(MbCartPoint((r.xmin + r.xmax) / 2.0, (r.ymin + r.ymax) / 2.0),
                              (r.xmax - r.xmin) / 3.0 + 0.5);
        HatchIntersectCircle(&circle, &b, cut);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    reader& in = input.in();
    if (input.options() & 2) {
        TapeBase* obj = in.readObjectPointer();
        if (auto* graph = dynamic_cast<MpGraph*>(obj)) {
            std::unique_ptr<MpGraph> owned(graph);
            ExerciseGraph(*owned);
        } else {
            delete obj;
        }
        return 0;
    }
    // Held by reference, so that a segment the two curves share is freed once.
    const fuzz::HeldObject<MbCurve2D> a(in.readObjectPointer());
    const fuzz::HeldObject<MbCurve2D> b(in.good() ? in.readObjectPointer() : nullptr);
    if (a.get() && b.get()) ExerciseCurves(*a.get(), *b.get());
    return 0;
}
