// Feeds arbitrary bytes to the object-stream reader. Bit 1 of the first byte
// picks what is read: a planar graph (then copied, named, transformed and
// turned into contours, then rebuilt against a fixed curve set), or two curves (then intersected in both orders and
// cut by hatch lines and a hatch circle). Bit 0 picks the old stream widths.
// Every input must end without a crash, a leak or a hang.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/support/object_input.h"
#include "geometry/contours/contour.h"
#include "geometry/contours/contour_builder.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/contours/hatch_intersect.h"
#include "geometry/contours/planar_graph.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/mb_matrix.h"

namespace {

// The stored graph against a square with a circle inside: the inner point
// and the rebuild must cope with any names, modes and parameters.
void RebuildFrom(const MpGraph& graph) {
    const MbLineSegment s0(MbCartPoint(0, 0), MbCartPoint(4, 0)), s1(MbCartPoint(4, 0), MbCartPoint(4, 4)),
        s2(MbCartPoint(4, 4), MbCartPoint(0, 4)), s3(MbCartPoint(0, 4), MbCartPoint(0, 0));
    MbCircle circle(MbCartPoint(2, 2), 0.5);
    PArray<MbCurve2D> curves(5, 1, false);
    for (const MbCurve2D* c : {static_cast<const MbCurve2D*>(&s0), static_cast<const MbCurve2D*>(&s1),
                               static_cast<const MbCurve2D*>(&s2), static_cast<const MbCurve2D*>(&s3),
                               static_cast<const MbCurve2D*>(&circle)})
        curves.Add(const_cast<MbCurve2D*>(c));
    SArray<MbCrossPoint> crosses;
    CollectAllCrossPoints(curves, crosses);
    MbCartPoint p;
    (void)graph.GetPointIn(curves, crosses, p);
    PArray<MbContour> contours(0, 1, true);
    delete ContoursReconstructor(curves, &graph, contours);
}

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
    RebuildFrom(graph);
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
