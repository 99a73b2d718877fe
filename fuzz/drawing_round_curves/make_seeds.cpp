// Writes the seed corpus of the round-curve harness with the library's own
// writers: drawing_round_curves_seeds <corpus dir>.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/ellipse_arc_obj.h"
#include "drawing/shapes/ellipse_obj.h"
#include "drawing/shapes/equid_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/shapes/poly_curve_obj.h"
#include "drawing/shapes/polygon_obj.h"
#include "drawing/shapes/polyline_obj.h"
#include "geometry/contours/contour.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/nurbs.h"
#include "geometry/curves/line_seg.h"
#include "tests/drawing/model/model_fixture.h"

namespace {

// The option byte comes first and the object stream after it, so one stream can be saved several
// times under different options. Neither the open nor the write is checked, and no folder is
// created, so the corpus folder must exist before the run.
void Save(const std::string& path, uint8_t options, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.put(char(options));
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Gives every value of the curve a solver index, so that it is stored.
void Register(TaCurve& c, int& next) {
    // The values have to be created before GetUsedCoords can collect them. An index of -1 marks a
    // value as unregistered; one that already has an index keeps it. As next is passed by
    // reference, numbering runs on from curve to curve and no index is handed out twice.
    c.CreateAllParCoords(nullptr);
    ParCoordList used;
    c.GetUsedCoords(&used);
    for (ParCoord* u : used)
        if (u->GetIndex() == -1) u->SetIndex(next++);
}

SArray<MbCartPoint> Points(std::initializer_list<MbCartPoint> points) {
    SArray<MbCartPoint> p;
    for (const MbCartPoint& q : points) p.Add(q);
    return p;
}

// Splines, polylines, contours, polygons, rectangles and offsets.
void SaveFreeCurves(const std::string& root) {
    const WsStyleId style(1, WsStyleId::wsOptionStyle);
    MdGeoPolyCurve nurbs(*new MbNurbs(4, Points({{0, 0}, {1, 2}, {3, 2}, {4, 0}, {6, 1}}), false), style);
    // Creates the coordinates of the spline's points, which the next line needs in order to reach
    // the x of point 1. One registered value is enough here, and it has to stay registered until
    // both streams that hold the spline are written.
    nurbs.CreateAllParCoords(nullptr);
    nurbs.Points()[1]->x->SetIndex(0); // registered: the array is written
    MdGeoPolyCurve bezier(*new MbBezier(Points({{0, 0}, {1, 1}, {2, 1}, {3, 0}})), style);
    MdGeoPolyline polyline(MbPolyline(Points({{0, 0}, {5, 0}, {5, 5}}), false), style);
    MdAnnPolyline leader(Points({{0, 0}, {4, 3}, {8, 3}}), WsStyleId(60, WsStyleId::wsOptionStyle),
                         WsStyleId(51, WsStyleId::wsOptionStyle));
    auto* contour = new MbContour();
    contour->Init(Points({{0, 0}, {4, 0}, {4, 3}}));
    MdGeoContour shape(contour, style);
    auto* bits = new PArray<MbCurve2D>(0, 1, true);
    bits->Add(new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(2, 0)));
    shape.SetBits(bits, nullptr);
    MdGeoRegularPolygon hexagon(style);
    hexagon.Init(6, MbCartPoint(0, 0), 5, MbCartPoint(1, 0), false);
    hexagon.SetNewCorner(2, 0.5, 0.5, true);
    hexagon.SetNewCorner(0, 0.5, 1, false);
    hexagon.ResetCorners();
    MdGeoRectangle rectangle(style);
    rectangle.SetNewCorner(1, 0.5, 0.5, true);
    rectangle.Init(MbCartPoint(1, 1), 3, 5, MbDirection(1, 0));
    // Kept as a plain pointer because it is needed twice: as the base of follows and as an object
    // of its own in the stream. It is deleted by hand at the end of this function, unlike the base
    // of owns, which is passed straight in.
    auto* line = new MdGeoLineSeg(MbCartPoint(0, 0), MbCartPoint(10, 0), style, nullptr);
    MdEquid follows(line, true, 1, 2, 2);
    follows.Rebuild(&style);
    MdEquid owns(new MdGeoPolyline(MbPolyline(Points({{0, 0}, {6, 0}, {6, 6}, {0, 6}}), true), style), false,
                 1, 1, 2);
    // Set before Rebuild, so that the offset is built with this bit in place.
    owns.bits |= MdEquid::kRoundCorners;
    owns.Rebuild(&style);
    // Opens the writing phase for the offset that follows another object; the matching call with
    // false comes once both streams are made.
    follows.WritingBeginEnd(true);
    const auto bytes = model_test::Bytes([&](writer& out) {
        // The followed segment first, as the view's list holds it.
        for (const TapeBase* obj : std::initializer_list<const TapeBase*>{
                 line, &follows, &owns, &nurbs, &bezier, &polyline, &leader, &shape})
            out.writeObjectPointer(obj);
    });
    // A second stream for the corner shapes. The spline is written here too, so its index may not
    // be cleared before this point.
    const auto shapes = model_test::Bytes([&](writer& out) {
        for (const TapeBase* obj : std::initializer_list<const TapeBase*>{&hexagon, &rectangle, &nurbs})
            out.writeObjectPointer(obj);
    });
    follows.WritingBeginEnd(false);
    // Back to the unregistered state, now that nothing more is written from the spline.
    nurbs.Points()[1]->x->SetIndex(-1);
    // The five files share one byte sequence and differ in the option byte alone: 0, 8, 6, 32 and
    // 34. The shift binds tighter than the bar, so 32 | 1 << 1 is 32 + 2.
    Save(root + "/free_curves", 0, bytes);
    Save(root + "/free_curves_read_only", 8, bytes);
    Save(root + "/free_curves_at_0x05900029", 3 << 1, bytes);
    Save(root + "/free_curves_at_0x05000000", 32, bytes);
    Save(root + "/free_curves_at_0x05900050", 32 | 1 << 1, bytes);
    Save(root + "/polygons", 0, shapes);
    Save(root + "/polygons_at_0x05400001", 32 | 3 << 1, shapes);
    // An offset of a stream whose base is a kernel curve.
    MbCircle circle(MbCartPoint(0, 0), 2);
    // Put together field by field instead of through an MdEquid, because the base here is a bare
    // MbCircle rather than a drawing object. The class is named by the 16-bit hash of its name,
    // and the order and width of each field must stay as they are for the reader to keep in step.
    const auto kernel = model_test::Bytes([&](writer& out) {
        out.writeU8(2);
        out.writeU8(0);
        out.writeU16(hash("MdEquid"));
        out.writeU8(0);
        out << 1.0f;
        out.writeU8(0);
        out.writeObjectPointer(&circle);
        for (int i = 0; i < 2; ++i) {
            out.writeU8(1);
            out.writeU32(0);
        }
    });
    Save(root + "/offset_of_a_kernel_curve", 32 | 2 << 1, kernel);
    delete line;
}

} // namespace

// Saves the same curves in two states, first without solver indexes and then with them, so the
// order of the steps matters: the plain stream must be made before Register runs. The free curves
// come last and are built separately.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
        return 1;
    }
    const std::string root = argv[1];
    const WsStyleId style(0, WsStyleId::wsOptionStyle);
    MdGeoCircle circle(MbCartPoint(1, 2), 3, style, nullptr);
    MdGeoArc arc(MbArc(MbCartPoint(0, 0), 2.0, 0.5, 2.5, 1), style);
    MdGeoEllipse ellipse(MbEllipse(4, 2, MbCartPoint(1, 1), 0.3), style, nullptr);
    MdGeoEllArc ellArc(MbEllipseArc(MbEllipse(4, 2, MbPlacement()), 2.0, 0.5, -1), style, nullptr);
    MdAnnCircle annCircle(style, MbCartPoint(0, 0), 1);
    MdAnnArc annArc(style, MbArc(MbCartPoint(0, 0), 2.0, 0.0, 1.0, -1));
    // The terminator and the hidden pair give the annotation arc some content beyond its bare
    // geometry, so the seed holds a filled pair array.
    annArc.endTerminator = WsStyleId(51, WsStyleId::wsOptionStyle);
    annArc.hidePairs.Add(MdHidePair{0.1, 0.3});
    // Takes its geometry from the ellipse object above, as the elliptic arc below does from
    // ellArc.
    MdAnnEllipse annEllipse(style, ellipse.ellipse);
    MdAnnEllArc annEllArc(style, ellArc.arc);
    auto* bits = new PArray<MbCurve2D>(0, 1, true);
    bits->Add(new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(1, 1)));
    circle.SetBits(bits, nullptr);

    const auto plain = model_test::Bytes([&](writer& out) {
        for (const TaCurve* c : std::initializer_list<const TaCurve*>{
                 &circle, &arc, &ellipse, &ellArc, &annCircle, &annArc, &annEllipse, &annEllArc})
            out.writeObjectPointer(c);
    });
    Save(root + "/all_forms", 0, plain);
    Save(root + "/all_forms_read_only", 8, plain);

    // One counter for all four curves, so that their indexes stay distinct within the stream.
    int next = 0;
    for (TaCurve* c : std::initializer_list<TaCurve*>{&circle, &arc, &ellipse, &ellArc}) Register(*c, next);
    // Only the four geometric curves are written again; the annotation curves were never
    // registered.
    const auto withValues = model_test::Bytes([&](writer& out) {
        for (const TaCurve* c : std::initializer_list<const TaCurve*>{&circle, &arc, &ellipse, &ellArc})
            out.writeObjectPointer(c);
    });
    // One stream under five option bytes: 0, 16, 4, 6 and 24, the last being bits 8 and 16
    // together.
    Save(root + "/with_values", 0, withValues);
    Save(root + "/with_values_official", 16, withValues);
    Save(root + "/with_values_at_0x05400002", 2 << 1, withValues);
    Save(root + "/with_values_at_0x05900029", 3 << 1, withValues);
    Save(root + "/with_values_read_only_official", 8 | 16, withValues);
    // Undoes Register by setting each index back to -1 before the curves go out of scope at the
    // end of main. It must come after the stream is made, or the values would be written as
    // unregistered.
    for (TaCurve* c : std::initializer_list<TaCurve*>{&circle, &arc, &ellipse, &ellArc}) {
        ParCoordList used;
        c->GetUsedCoords(&used);
        for (ParCoord* u : used)
            if (u->GetIndex() >= 0) u->SetIndex(-1);
    }
    SaveFreeCurves(root);
    return 0;
}
