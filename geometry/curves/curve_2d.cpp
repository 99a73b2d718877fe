// Root defaults of the curve protocol that are not numerical scans, and the
// parameter functions shared by every curve class. The root's axis-line and
// self-intersections are the numeric searches of the intersection part of
// the library and are defined there (contours/curve_intersect.cpp).

#include "geometry/curves/curve_2d.h"

#include <cmath>
#include <memory>
#include <utility>

#include "geometry/curves/break_info.h"
#include "geometry/curves/math_tolerances.h"

namespace {

// Beyond this many periods a parameter is folded by a remainder first; closer
// in, whole periods are added one by one, as the callers have always done.
constexpr double kFoldLoopPeriods = 8.0;

} // namespace

// Moves t by whole periods into [lo, hi]; a t equal to hi stays there. With the range 0 to 6 and
// period 6, 20 goes down to 2 in three steps, while 100 is far enough out to be reduced by the
// remainder to 4. If hi - lo is shorter than the period, a t in the gap ends up just below lo.
void FoldParameter(double& t, double lo, double hi, double period) {
    if (std::isnan(t)) {
        t = lo;
        return;
    }
    // Without a usable period, or with an infinite t, folding has no meaning, so t goes to the
    // nearer end.
    if (!(period > 0.0) || !std::isfinite(period) || std::isinf(t)) {
        if (t < lo)
            t = lo;
        else if (t > hi)
            t = hi;
        return;
    }
    if (t < lo - kFoldLoopPeriods * period || t > hi + kFoldLoopPeriods * period) {
        t = lo + std::fmod(t - lo, period); // within one period of lo
    }
    // A few rounds suffice now; the bound only guards against a period so small
    // against t that adding it changes nothing.
    for (int i = 0; t < lo && i < 2 * int(kFoldLoopPeriods) + 2; ++i) t += period;
    for (int i = 0; t > hi && i < 2 * int(kFoldLoopPeriods) + 2; ++i) t -= period;
}

void CorrectParamToRange(bool closed, double tmin, double tmax, double& t) {
    if (closed) {
        // The upper bound stops short of tmax so that the seam has one parameter, tmin. A t within
        // paramRegion below tmax is folded to just under tmin, and the last line snaps it to tmin.
        // On an open curve a t farther outside than the tolerance is left as it is.
        FoldParameter(t, tmin, tmax - Math::paramRegion, tmax - tmin);
    } else if (std::fabs(t - tmax) <= Math::paramRegion) {
        t = tmax;
    }
    if (std::fabs(t - tmin) <= Math::paramRegion) t = tmin;
}

void AddUniqueParam(SArray<double>& params, double t) {
    for (double p : params)
        if (std::fabs(p - t) < Math::paramEpsilon) return;
    params.Add(t);
}

// The sorted copy is taken once, here. Parameters put into the array by another route afterwards
// are unknown to it and would not be recognised as duplicates.
UniqueParams::UniqueParams(SArray<double>& params) : params_(params), sorted_(params.begin(), params.end()) {}

void UniqueParams::Add(double t) {
    // The nearest items on either side are the only ones that can be close.
    auto above = sorted_.lower_bound(t);
    // Each neighbour is tested for existence before it is read, which also covers an empty set.
    // The array receives the parameters in order of arrival, not sorted.
    if (above != sorted_.end() && std::fabs(*above - t) < Math::paramEpsilon) return;
    if (above != sorted_.begin() && std::fabs(*std::prev(above) - t) < Math::paramEpsilon) return;
    sorted_.insert(t);
    params_.Add(t);
}

// Only t2 decides: of two records with the same parameter on the second curve the first stays,
// even when their t1 differ.
void AddUniqueCrossPoint(SArray<MbCrossPoint>& points, const MbCrossPoint& point) {
    for (const MbCrossPoint& p : points)
        if (std::fabs(p.t2 - point.t2) < Math::paramEpsilon) return;
    points.Add(point);
}

// --- members besides the protocol -------------------------------------------

void MbCurve2D::CorrectParameter(double& t) const {
    double tmin = GetTMin(), tmax = GetTMax();
    if (IsClosed()) {
        // On a closed curve tmax is kept and not turned into tmin, because the fold includes its
        // upper bound.
        FoldParameter(t, tmin, tmax, tmax - tmin);
    } else if (t < tmin) {
        t = tmin;
    } else if (t > tmax) {
        t = tmax;
    }
}

// The snaps follow the fold, so a t just above tmax comes out as tmin and one just below tmin as
// tmax. An open curve is not clamped here, unlike in CorrectParameter.
void MbCurve2D::CorrectCyclicParameter(double& t) const {
    double tmin = GetTMin(), tmax = GetTMax();
    if (IsClosed()) FoldParameter(t, tmin, tmax, tmax - tmin);
    if (std::fabs(t - tmax) < Math::paramEpsilon) t = tmax;
    if (std::fabs(t - tmin) < Math::paramEpsilon) t = tmin;
}

void MbCurve2D::OrderCutParameters(double& t1, double& t2) const {
    // The swap precedes the correction, so on a closed curve t1 may end up greater than t2: in the
    // range 0 to 6, the pair 5 and 8 becomes 5 and 2, a piece across the seam.
    if (t1 > t2) std::swap(t1, t2);
    CorrectParameter(t1);
    CorrectParameter(t2);
}

MbCurve2D* MbCurve2D::InverseDuplicate() const {
    MbCurve2D* copy = Duplicate();
    if (copy) copy->Inverse();
    return copy;
}

void MbCurve2D::Read(reader& in, MbCurve2D* curve) { MatObj::Read(in, curve); }

void MbCurve2D::Write(writer& out, const MbCurve2D* curve) { MatObj::Write(out, curve); }

// --- root defaults ----------------------------------------------------------

bool MbCurve2D::IsVisibleInRect(const MbRect& r, bool exact) const {
    // The cheap box test can only rule the curve out. For the exact answer an end inside the
    // rectangle is enough; a curve with both ends outside has to cross one of the sides to get in.
    MbRect extent;
    AddYourGabaritTo(extent);
    TaeTwoRectPos pos;
    if (!r.Intersect(extent, pos)) return false;
    if (!exact) return true;

    const double e = Math::LengthEps;
    // Rejects a rectangle that is inverted by more than the tolerance, or has NaN bounds, before
    // any search is started.
    if (!(r.xmax + e >= r.xmin - e && r.ymax + e >= r.ymin - e)) return false;
    // The margin is needed because crossings lie on the sides themselves, where rounding could put
    // them slightly outside.
    auto inside = [&](const MbCartPoint& p) {
        return r.xmin - e < p.x && p.x < r.xmax + e && r.ymin - e < p.y && p.y < r.ymax + e;
    };

    MbCartPoint p;
    GetStartPoint(p);
    if (inside(p)) return true;
    GetEndPoint(p);
    if (inside(p)) return true;

    // The crossings with the lines of the four sides, one side after another.
    const struct {
        bool horizontal;
        double c;
    } sides[4] = {{true, r.ymin}, {true, r.ymax}, {false, r.xmin}, {false, r.xmax}};
    SArray<double> params(0, 4);
    for (const auto& side : sides) {
        params.ReallocItems(params.Capacity(), true);
        if (side.horizontal)
            IntersectHorizontal(side.c, params);
        else
            IntersectVertical(side.c, params);
        for (double t : params) {
            // The search used the endless line through the side, so each crossing still has to be
            // checked against the rectangle.
            PointOn(t, p);
            if (inside(p)) return true;
        }
    }
    return false;
}

bool MbCurve2D::Scale(double sx, double sy, double& /*factor*/) {
    MbMatrix m;
    m.SetEl(0, 0, sx);
    m.SetEl(1, 1, sy);
    Transform(m);
    return false;
}

void MbCurve2D::AddYourGabaritMtr(MbRect& r, const MbMatrix& m) const {
    if (m.IsSingle()) {
        AddYourGabaritTo(r);
        return;
    }
    // A copy is transformed because the extent of the moved curve is wanted, not that of its moved
    // box, which could be larger. This curve stays unchanged, and so does r when no copy can be
    // made.
    std::unique_ptr<MbCurve2D> copy(Duplicate()); // ours alone: count 0
    if (!copy) return;
    copy->Transform(m);
    copy->AddYourGabaritTo(r);
}

bool MbCurve2D::IsPeriodic() const {
    if (!IsClosed()) return false;
    double tmin = GetTMin(), tmax = GetTMax();
    MbCartPoint p0, p1;
    MbVector d0, d1;
    PointOn(tmin, p0);
    PointOn(tmax, p1);
    // The evaluators take the parameter by reference and may change it, so both ends are fetched
    // again.
    tmin = GetTMin();
    tmax = GetTMax();
    FirstDer(tmin, d0);
    FirstDer(tmax, d1);
    if (std::fabs(p0.x - p1.x) >= Math::LengthEps || std::fabs(p0.y - p1.y) >= Math::LengthEps) return false;
    double l0 = d0.Length(), l1 = d1.Length();
    // A vanishing end derivative has no direction to compare, so coinciding end points are enough.
    // Otherwise the quotient below is the sine of the angle between the end tangents.
    if (l0 < Math::LengthEps || l1 < Math::LengthEps) return true;
    return std::fabs(d0.Cross(d1)) / (l0 * l1) < Math::AngleEps;
}

// ders must have room for order vectors and is not touched for order 0. A t corrected by PointOn
// is the one the derivatives then use.
void MbCurve2D::Explore(double& t, int order, MbCartPoint& p, MbVector* ders) const {
    PointOn(t, p);
    if (order >= 1) FirstDer(t, ders[0]);
    if (order >= 2) SecondDer(t, ders[1]);
    if (order >= 3) ThirdDer(t, ders[2]);
}

void MbCurve2D::_PointOn(double t, MbCartPoint& p) const {
    // PointOn may pull its argument back to the range, so it works on a copy and t still tells how
    // far outside the point lies. For an open curve ending at 5, t = 7 gives the end point plus
    // twice the end derivative.
    double u = t;
    PointOn(u, p);
    if (IsClosed()) return;
    double tmin = GetTMin(), tmax = GetTMax();
    if (t < tmin) {
        MbVector d;
        FirstDer(tmin, d);
        p += d * (t - tmin);
    } else if (t > tmax) {
        MbVector d;
        FirstDer(tmax, d);
        p += d * (t - tmax);
    }
}

// t is a local copy here, so a correction made by FirstDer does not reach the caller.
void MbCurve2D::_FirstDer(double t, MbVector& v) const { FirstDer(t, v); }

void MbCurve2D::_SecondDer(double t, MbVector& v) const {
    // Outside the range _PointOn continues an open curve as a straight line, whose higher
    // derivatives are zero.
    if (!IsClosed() && (t < GetTMin() || t > GetTMax())) {
        v = MbVector();
        return;
    }
    SecondDer(t, v);
}

void MbCurve2D::_ThirdDer(double t, MbVector& v) const {
    if (!IsClosed() && (t < GetTMin() || t > GetTMax())) {
        v = MbVector();
        return;
    }
    ThirdDer(t, v);
}

// Computes d1 x d2 / |d1|^3 with its sign. A circle of radius 2 run by its angle gives 4 / 8 =
// 0.5. Where the first derivative vanishes the answer is 0, which avoids the division.
double MbCurve2D::Curvature(double& t) const {
    MbVector d1, d2;
    FirstDer(t, d1);
    double len = d1.Length();
    if (len < Math::LengthEps) return 0.0;
    SecondDer(t, d2);
    return d1.Cross(d2) / (len * len * len);
}

// The derivative is taken by the parameter, not by arc length. For the parabola (t, t^2) at t = 1,
// s is 5 and d1.d2 is 4, which gives -24 / 55.9 = -0.43.
double MbCurve2D::CrvtDer(double& t) const {
    MbVector d1, d2, d3;
    FirstDer(t, d1);
    double s = d1.Length2();
    if (s < Math::LengthEps * Math::LengthEps) return 0.0;
    SecondDer(t, d2);
    ThirdDer(t, d3);
    return (d1.Cross(d3) * s - 3.0 * d1.Dot(d2) * d1.Cross(d2)) / (std::sqrt(s) * s * s);
}

// The radius carries the sign of the curvature. A nearly straight spot gets the large positive
// value 1 / LengthEps, whichever way it bends.
double MbCurve2D::CrvRadius(double& t) const {
    double k = Curvature(t);
    return std::fabs(k) > Math::LengthEps ? 1.0 / k : 1.0 / Math::LengthEps;
}

double MbCurve2D::CrvRadiusDer(double& t) const {
    double k = Curvature(t);
    // Follows from (1 / k)' = -k' / k^2, with the same limit on k as in CrvRadius so that the
    // divisor cannot become 0.
    double q = std::fabs(k) > Math::LengthEps ? k * k : Math::LengthEps * Math::LengthEps;
    return -CrvtDer(t) / q;
}

MbCartPoint MbCurve2D::CrvCentre(double& t) const {
    double r = CrvRadius(t);
    MbCartPoint p;
    MbVector d;
    PointOn(t, p);
    FirstDer(t, d);
    double len = d.Length();
    // The sign of the radius chooses the side of the tangent. With a zero derivative the tangent
    // is zero as well, and the centre returned is the curve point itself.
    MbVector tangent = len != 0.0 ? d / len : MbVector();
    return p + tangent.Perpendicular() * r;
}

// Looks at the parameter range alone, not at the size of the geometry.
bool MbCurve2D::IsDegenerate() const { return GetTMax() - GetTMin() < Math::paramEpsilon; }

double MbCurve2D::CalculateMetricLength() const {
    return CalculateLengthT1T2(GetTMin(), GetTMax(), Math::LengthEps);
}

int MbCurve2D::PointRelative(const MbCartPoint& p) const {
    // The sign of the offset from the tangent at the projected point gives the side, 1 towards the
    // tangent's perpendicular and -1 away from it. An offset below LengthEps counts as on the
    // curve.
    double t = PointProjection(p);
    MbVector tangent;
    FirstDer(t, tangent);
    tangent.Normalize();
    MbCartPoint q;
    PointOn(t, q);
    double d = (p - q).Dot(tangent.Perpendicular());
    if (std::fabs(d) < Math::LengthEps) return 0;
    return d > 0.0 ? 1 : -1;
}

void MbCurve2D::GetStartPoint(MbCartPoint& p) const {
    double t = GetTMin();
    PointOn(t, p);
}

void MbCurve2D::GetEndPoint(MbCartPoint& p) const {
    double t = GetTMax();
    PointOn(t, p);
}

MbMatrix& MbCurve2D::GetTangentMatrix(int end, MbMatrix& m) const {
    // An end of 1 means the start of the curve; any other value means its end.
    double t = end == 1 ? GetTMin() : GetTMax();
    MbVector d;
    FirstDer(t, d);
    double len = d.Length();
    MbDirection dir(0.0, 0.0);
    if (len != 0.0) dir = MbDirection(d.x / len, d.y / len);
    MbCartPoint p;
    PointOn(t, p);
    m.Init();
    m.Rotate(dir);
    m.Move(p.x, p.y);
    return m;
}

double MbCurve2D::GetParamDelta() const { return Math::paramDeltaMin; }

double MbCurve2D::GetParamPrecision() const { return Math::paramRegion; }

bool MbCurve2D::IsNodePoint(double, double) const { return false; }

bool MbCurve2D::GetBreakInfo(MbBreakInfo& info) const {
    bool closed = IsClosed();
    double tmin = GetTMin(), tmax = GetTMax();
    // A closed curve passes on its period and lists no breaks; an open one has period 0 and a
    // break at each end.
    info.Reset(closed, closed ? tmax - tmin : 0.0);
    if (!closed) {
        info.Append(tmin, br_Second);
        info.Append(tmax, br_Second);
    }
    return true;
}
