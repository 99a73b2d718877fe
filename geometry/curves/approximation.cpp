#include "geometry/curves/approximation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_polygon.h"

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

void CurveApproxPolygonSized(const MbCurve2D& curve, double sag, int size, unsigned short step,
                             MbPolygon& polygon) {
    polygon.Reserve(ApproxReserveCount(size));
    polygon.SetMaxDelta(step);
    CurveApproxAppend(curve, sag, polygon);
    polygon.Adjust();
}

void CurveApproxPolygon(const MbCurve2D& curve, double sag, MbPolygon& polygon) {
    unsigned short step = 0;
    const int size = EstimateCurvePolygonSize(curve, step);
    CurveApproxPolygonSized(curve, sag, size, step, polygon);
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

int EstimateCurvePolygonSize(const MbCurve2D& curve, unsigned short& step) {
    const int code = curve.IsA();
    const bool straight = code == ct_Line || code == ct_LineSeg || code == ct_LineSegment;
    return SizeAndStep(straight ? 2 : curve.IsClosed() ? 70 : 40, straight ? 1 : 30, step);
}

uint32_t ApproxReserveCount(long long n) {
    if (n <= 0) return 0;
    return n > std::numeric_limits<int>::max() ? uint32_t(std::numeric_limits<int>::max()) : uint32_t(n);
}

int SizeAndStep(long long points, long long growth, unsigned short& step) {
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
