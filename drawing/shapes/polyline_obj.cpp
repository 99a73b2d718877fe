/*
 * Holds a polyline with a curve style, stores it, copies it and paints it through CurvePainters.
 * MdPolyline keeps the points and the copy and stream code, and the geometric and annotation forms
 * each add their own Put. The annotation form also has terminators at its two ends and moves the
 * end points of the polyline for a moment while it paints. Read and Write call the base parts
 * first, so their order is the order of the stream.
 */
#include "drawing/shapes/polyline_obj.h"

#include "drawing/model/curve_styles.h"
#include "drawing/model/painters.h"
#include "drawing/shapes/par_values.h"
#include "drawing/shapes/symbol_calls.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MdGeoPolyline);
IMP_PERSISTENT_CLASS(MdAnnPolyline);

// ---- MdPolyline ----

MdPolyline::MdPolyline(TapeInit init) : TapeBase(init), TaCurve(init), polyline(init) {
    style = WsStyleId(0xFFFF);
}

void MdPolyline::Assign(const PrObject& other) {
    TaCurve::Assign(other);
    // A source of another type supplies the curve part alone and leaves these points as they are.
    // The test for this keeps Init from being handed the object's own points.
    if (const auto* o = dynamic_cast<const MdPolyline*>(&other))
        if (o != this) polyline.Init(o->polyline.GetPoints(), o->polyline.IsClosed());
}

bool MdPolyline::GetLimitPoint(int which, MbCartPoint& point, int* index) const {
    point = par_values::LimitPointOf(polyline, which);
    if (index) *index = -1;
    return true;
}

void MdPolyline::Read(reader& in, MdPolyline* obj) {
    TaCurve::Read(in, obj);
    in.readObject(&obj->polyline);
}

void MdPolyline::Write(writer& out, const MdPolyline* obj) {
    TaCurve::Write(out, obj);
    out.writeObject(&obj->polyline);
}

// ---- MdGeoPolyline ----

void MdGeoPolyline::Put() { CurvePainters::PutGeoCurve(style, polyline, nullptr); }

// ---- MdAnnPolyline ----

MdAnnPolyline::MdAnnPolyline(const SArray<MbCartPoint>& points, const WsStyleId& begin, const WsStyleId& end)
    : MdPolyline(points, false, kThinLineStyle), MdAnnCurve(begin, end) {}

MdAnnPolyline::MdAnnPolyline(const WsStyleId& begin, const WsStyleId& end)
    : MdPolyline(kThinLineStyle), MdAnnCurve(begin, end) {}

void MdAnnPolyline::Assign(const PrObject& other) {
    MdPolyline::Assign(other);
    if (const auto* o = dynamic_cast<const MdAnnCurve*>(&other))
        if (o != this) MdAnnCurve::Assign(*o);
}

void MdAnnPolyline::Put() {
    const int n = polyline.GetPointsCount();
    // The code below reads the points at 0, 1, n - 2 and n - 1, so it needs at least two.
    if (n < 2 || polyline.IsDegenerate()) return;
    GrBaseCurvePainter* painter = CurvePainters::Ann;
    // Simplified drawing leaves out the terminators as well as the style.
    if (painter && painter->SimplifyDrawing()) {
        CurvePainters::PutContAnnCurve(polyline, nullptr);
        return;
    }
    // Under a style with a dash the line keeps its full length, so no point is moved or put back.
    if (GrCurveStylesBank::Get()->GetDash(style)) {
        PutTerminator(true, false);
        CurvePainters::PutAnnCurve(style, polyline, nullptr);
        PutTerminator(false, false);
        return;
    }
    // A triangle arrow sits on the line: the line starts (ends) under its
    // base, when the stretch is long enough to hold it.
    const double h = SymbolCalls::TriangleHeight(nullptr);
    // Returns true when it moved the end point; kept then holds the true point for the caller to
    // restore. PutTerminator runs before ChangePoint, while the polyline still ends at its true
    // point. With two points the second call measures from the moved start: length 10 and h 4 give
    // a line painted from 4 to 6.
    auto shorten = [&](bool atBegin, MbCartPoint& kept) {
        const int end = atBegin ? 0 : n - 1, next = atBegin ? 1 : n - 2;
        if (!IsTriangleArrow(atBegin ? beginTerminator : endTerminator)) {
            PutTerminator(atBegin, false);
            return false;
        }
        MbCartPoint p, q;
        polyline.GetPoint(end, p);
        polyline.GetPoint(next, q);
        if (p.DistanceToPoint(q) < h) return false;
        PutTerminator(atBegin, false);
        kept = p;
        p.MoveAlongLine(q, h);
        polyline.ChangePoint(end, p);
        return true;
    };
    MbCartPoint first, last;
    const bool begun = shorten(true, first);
    const bool ended = shorten(false, last);
    CurvePainters::PutContAnnCurve(polyline, nullptr);
    // The polyline is the object's own data, so the moved points must go back before Put returns.
    if (begun) polyline.ChangePoint(0, first);
    if (ended) polyline.ChangePoint(n - 1, last);
}

void MdAnnPolyline::Read(reader& in, MdAnnPolyline* obj) {
    MdPolyline::Read(in, obj);
    MdAnnCurve::Read(in, obj);
}

void MdAnnPolyline::Write(writer& out, const MdAnnPolyline* obj) {
    MdPolyline::Write(out, obj);
    MdAnnCurve::Write(out, obj);
}
