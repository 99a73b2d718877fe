#include "geometry/curves/approximation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/contours/contour.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_polygon.h"
#include "geometry/splines/poly_curve.h"

namespace {

// Tolerances in force while a walk runs.
constexpr double kWalkLengthEps = 1e-7;
constexpr double kWalkAngleEps = 1e-6;
constexpr double kWalkParamEpsilon = 1e-7;

// A step never shorter than this share of the walked range, so that a curve
// whose Step answers 0 (or NaN) still reaches its end: at most this many
// chords per walk.
constexpr double kMaxWalkSteps = 100000.0;

struct ApproxState {
    const MbCurve2D* curve = nullptr; // the curve being walked
    double t = 0.0;                   // parameter of the last point handed out
    double end = 0.0;                 // parameter of the last point of the walk
    double sag = Math::SAG;           // the sag handed to Step
    double minStep = 0.0;             // floor of the steps of this walk
    bool override = false;            // the tolerance override is in force
    double savedLengthEps = 0.0;
    double savedAngleEps = 0.0;
    double savedParamEpsilon = 0.0;
};

ApproxState state;

void OverrideOn() {
    if (state.override) return; // the values saved first stay saved
    state.savedLengthEps = Math::LengthEps;
    state.savedAngleEps = Math::AngleEps;
    state.savedParamEpsilon = Math::paramEpsilon;
    Math::LengthEps = kWalkLengthEps;
    Math::AngleEps = kWalkAngleEps;
    Math::paramEpsilon = kWalkParamEpsilon;
    state.override = true;
}

void OverrideOff() {
    if (!state.override) return;
    Math::LengthEps = state.savedLengthEps;
    Math::AngleEps = state.savedAngleEps;
    Math::paramEpsilon = state.savedParamEpsilon;
    state.override = false;
}

// Whether a point follows the one at state.t; the override ends with the walk.
bool MoreFollows() {
    bool more = state.end - Math::paramEpsilon > state.t;
    if (!more) {
        OverrideOff();
        state.curve = nullptr;
    }
    return more;
}

void StartWalk(const MbCurve2D& curve, double sag, double t1, double t2) {
    OverrideOn();
    state.curve = &curve;
    state.t = t1;
    state.end = t2;
    state.sag = sag;
    const double span = std::fabs(t2 - t1);
    state.minStep = std::isfinite(span) ? span / kMaxWalkSteps : 0.0;
}

bool IsPolyCurveClass(int code) {
    return code == ct_Bezier || code == ct_Hermit || code == ct_Nurbs || code == ct_CubicSpline;
}

const MbContour* AsContour(const MbCurve2D& curve) {
    return curve.IsA() == ct_Contour ? dynamic_cast<const MbContour*>(&curve) : nullptr;
}

// The point-based curves sized by their point count: polylines, Bezier,
// Hermite, NURBS and cubic-spline curves.
const MbPolyCurve* AsSizedPolyCurve(const MbCurve2D& curve) {
    const int code = curve.IsA();
    return code == ct_Polyline || IsPolyCurveClass(code) ? dynamic_cast<const MbPolyCurve*>(&curve) : nullptr;
}

// A point count as a reservation: negative counts reserve nothing.
uint32_t ReserveCount(long long n) {
    if (n <= 0) return 0;
    return n > std::numeric_limits<int>::max() ? uint32_t(std::numeric_limits<int>::max()) : uint32_t(n);
}

void ContourPolygon(const MbContour& contour, double sag, MbPolygon& polygon) {
    const size_t n = contour.GetSegmentsCount();
    long long total = 0;
    unsigned short step = 0;
    for (size_t i = 0; i < n; ++i) {
        const MbCurve2D* segment = contour.GetSegment(i);
        if (!segment) continue;
        unsigned short s = 0;
        total += EstimatePolygonSize(*segment, s);
        step = std::max(step, s);
    }
    polygon.Reserve(ReserveCount(total));
    polygon.SetMaxDelta(step);
    MbPolygon part;
    bool first = true;
    for (size_t i = 0; i < n; ++i) {
        const MbCurve2D* segment = contour.GetSegment(i);
        if (!segment) continue;
        part.SimpleFlushPoints();
        segment->CalculatePolygon(sag, part);
        if (part.Count() > 1) {
            if (!first) part.RemovePoint(0); // the previous segment's last point
            polygon.AddPolygon(part);
        }
        first = false;
    }
}

} // namespace

void CurveApproxStart(const MbCurve2D& curve, double sag, MbCartPoint& first, bool& more) {
    StartWalk(curve, sag, curve.GetTMin(), curve.GetTMax());
    curve.PointOn(state.t, first);
    more = MoreFollows();
}

bool CurveApproxBegin(const MbCurve2D& curve, double sag, MbCartPoint& first, bool& more) {
    const double tmin = curve.GetTMin(), tmax = curve.GetTMax();
    if (!(tmax > tmin) || !std::isfinite(tmin) || !std::isfinite(tmax)) {
        more = false;
        return false;
    }
    CurveApproxStart(curve, sag, first, more);
    return true;
}

bool CurveApproxNext(MbCartPoint& p) {
    if (!state.curve) return false;
    double h = std::fabs(state.curve->Step(state.t, state.sag));
    if (!(h >= state.minStep)) // NaN too
        h = state.minStep;
    double next = state.t + h;
    if (next > state.end - Math::paramEpsilon || !(h > 0.0)) next = state.end;
    state.t = next;
    double t = next;
    state.curve->PointOn(t, p);
    return MoreFollows();
}

void CurveApproxAppend(const MbCurve2D& curve, double sag, MbPolygon& polygon) {
    MbCartPoint p;
    bool more = false;
    CurveApproxStart(curve, sag, p, more);
    polygon.AddPoint(p);
    while (more) {
        more = CurveApproxNext(p);
        polygon.AddPoint(p);
    }
}

void CurveApproxPolygon(const MbCurve2D& curve, double sag, MbPolygon& polygon) {
    if (const MbContour* contour = AsContour(curve)) {
        ContourPolygon(*contour, sag, polygon);
    } else {
        unsigned short step = 0;
        polygon.Reserve(ReserveCount(EstimatePolygonSize(curve, step)));
        polygon.SetMaxDelta(step);
        CurveApproxAppend(curve, sag, polygon);
    }
    polygon.Adjust();
}

bool CurveApproxBeginPiece(const MbCurve2D& curve, double sag, double t1, double t2, MbCartPoint& first,
                           bool& more) {
    // A parameter that is not finite walks nowhere: the piece shrinks to a
    // point.
    if (!std::isfinite(t1)) t1 = curve.GetTMin();
    if (!std::isfinite(t2)) t2 = t1;
    if (curve.IsClosed() && t1 > t2)
        t2 += curve.GetTMax() - curve.GetTMin(); // through the seam; PointOn wraps
    StartWalk(curve, sag, t1, t2);
    double t = t1;
    curve.PointOn(t, first);
    more = MoreFollows();
    return true;
}

void EndApprox() {
    OverrideOff();
    state.curve = nullptr;
}

bool IsApproxRunning() { return state.override; }

int EstimatePolygonSize(const MbCurve2D& curve, unsigned short& step) {
    const int code = curve.IsA();
    long long points = 0, growth = 0;
    if (code == ct_Line || code == ct_LineSeg || code == ct_LineSegment) {
        points = 2;
        growth = 1;
    } else if (const MbPolyCurve* poly = AsSizedPolyCurve(curve)) {
        long long n = std::max(0, poly->GetPointsCount()) + (curve.IsClosed() ? 1 : 0);
        growth = n;
        points = code == ct_Polyline ? n : 7 * n;
    } else {
        points = curve.IsClosed() ? 70 : 40;
        growth = 30;
    }
    step = growth >= 65536 ? 65535 : static_cast<unsigned short>(growth);
    return points > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(points);
}

// The root class's approximation slots run the generic walk.

bool MbCurve2D::BeginApprox(double sag, MbCartPoint& first, bool& more) const {
    return CurveApproxBegin(*this, sag, first, more);
}
bool MbCurve2D::GetNextPoint(MbCartPoint& p) const { return CurveApproxNext(p); }
void MbCurve2D::CalculatePolygon(double sag, MbPolygon& polygon) const {
    CurveApproxPolygon(*this, sag, polygon);
}
