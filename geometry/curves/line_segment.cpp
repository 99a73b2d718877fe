/*
 * Keeps a segment as its two end points, with a parameter that is the fraction of the way from
 * point1 to point2, 0 to 1, and not a length. Lengths are therefore divided by the segment's
 * length on the way in, and a zero length is handled apart. PointOn and the derivative methods
 * clamp the caller's parameter in place, which the cutting methods build on. Since there is no
 * stored line or range, transforming, moving or reversing just changes the points. The class can
 * also be read from streams under a second name.
 */
#include "geometry/curves/line_segment.h"

#include <algorithm>
#include <cmath>

#include "geometry/curves/break_info.h"
#include "geometry/curves/line.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MbLineSegment);

namespace {

// The second name under which older files store segments. It is registered
// for reading only, so a segment is always written under "MbLineSegment".
TapeBase* CreateSegment() { return new MbLineSegment(TapeInit{}); }
// Yields the address of the MbLineSegment itself, or null for another type. ReadSegment and
// WriteSegment cast the void pointer straight back, which is valid just for that exact address.
void* CastSegment(TapeBase* obj) { return dynamic_cast<MbLineSegment*>(obj); }
void ReadSegment(reader& in, void* obj) { MbLineSegment::Read(in, static_cast<MbLineSegment*>(obj)); }
void WriteSegment(writer& out, const void* obj) {
    MbLineSegment::Write(out, static_cast<const MbLineSegment*>(obj));
}
const TapeClass segmentAlias("MbSegment", nullptr, &CreateSegment, &CastSegment, &ReadSegment, &WriteSegment);

void Clamp01(double& t) { t = std::clamp(t, 0.0, 1.0); }

// Callers pass 1 - axis to get the other coordinate.
double Coord(const MbCartPoint& p, int axis) { return axis == 0 ? p.x : p.y; }

} // namespace

// The sense is ignored, since the order of t1 and t2 already fixes which end comes first.
MbLineSegment::MbLineSegment(const MbLine& line, double t1, double t2, int) {
    line._PointOn(t1, point1);
    line._PointOn(t2, point2);
}

void MbLineSegment::Init(double a, double b) {
    // Both ends are copied first, because the new point2 depends on the old point1. For (0, 0) to
    // (10, 0), a = 0.2 and b = 0.5 give (2, 0) to (5, 0). Fractions outside 0..1 are not clamped
    // and extend the segment.
    const MbCartPoint p1 = point1, p2 = point2;
    point1 = p1 * (1.0 - a) + p2 * a;
    point2 = p1 * (1.0 - b) + p2 * b;
}

void MbLineSegment::Init6(const MbCartPoint& p, MbCartPoint& q, const double& len, const double& angle) {
    q = MbCartPoint(p.x + len * std::cos(angle), p.y + len * std::sin(angle));
    point1 = p;
    point2 = q;
}

bool MbLineSegment::PointProjection(const MbCartPoint& p, double& t) const {
    const MbVector d = point2 - point1;
    const double length = d.Length();
    if (length == 0.0) return false;
    // The dot product with the unit vector is a distance, and the second division makes it a
    // fraction: for (0, 0) to (10, 0) and the point (4, 3) it is 4, then 0.4. t is stored
    // unclamped even when the result is false; a zero length alone leaves it untouched.
    t = (p - point1).Dot(d / length) / length;
    return GetTMin() - t < Math::paramEpsilon && t - GetTMax() < Math::paramEpsilon;
}

void MbLineSegment::LineParameterInto(double& d) const {
    const double length = GetMetricLength();
    // Turns a distance into a fraction; on a zero-length segment the value passes through
    // unchanged.
    if (length != 0.0) d /= length;
}

void MbLineSegment::Transform(const MbMatrix& m) {
    point1.Transform(m);
    point2.Transform(m);
}

void MbLineSegment::Move(const MbVector& v) {
    point1 += v;
    point2 += v;
}

void MbLineSegment::AddYourGabaritTo(MbRect& r) const {
    r.Include(point1);
    r.Include(point2);
}

bool MbLineSegment::IsVisibleInRect(const MbRect& r, bool) const {
    MbCartPoint start, end;
    GetStartPoint(start);
    GetEndPoint(end);
    return SegmentVisibleInRect(start, end, MbLine(point1, point2), r);
}

double MbLineSegment::DistanceToPoint(const MbCartPoint& p) const {
    // The projection already falls back to the nearer end, so the point at t is the closest one on
    // the segment.
    double t = PointProjection(p);
    MbCartPoint q;
    PointOn(t, q);
    return p.DistanceToPoint(q);
}

bool MbLineSegment::IsSame(const MbCurve2D& other) const {
    if (other.IsA() != IsA()) return false;
    const auto& s = static_cast<const MbLineSegment&>(other);
    // Ends are compared in order, so the same segment run the other way is not the same curve.
    return point1.IsSame(s.point1, Math::LengthEps) && point2.IsSame(s.point2, Math::LengthEps);
}

bool MbLineSegment::Scale(double sx, double sy, double&) {
    point1.x *= sx;
    point2.x *= sx;
    point1.y *= sy;
    point2.y *= sy;
    // The parameter is a fraction, so it needs no factor after scaling: factor is left unset and
    // the result is false even though the points have changed.
    return false;
}

void MbLineSegment::AddYourGabaritMtr(MbRect& r, const MbMatrix& m) const {
    MbCartPoint p1 = point1, p2 = point2;
    p1.Transform(m);
    p2.Transform(m);
    r.Include(p1);
    r.Include(p2);
}

void MbLineSegment::PointOn(double& t, MbCartPoint& p) const {
    // The clamp writes back to the caller: 1.3 comes back as 1. DeletePart and TrimmPart see their
    // cut parameters changed this way.
    Clamp01(t);
    _PointOn(t, p);
}

void MbLineSegment::FirstDer(double& t, MbVector& v) const {
    Clamp01(t);
    // The vector has the segment's length, not unit length, because t runs over 0..1.
    v = point2 - point1;
}

void MbLineSegment::SecondDer(double& t, MbVector& v) const {
    Clamp01(t);
    v = MbVector();
}

void MbLineSegment::ThirdDer(double& t, MbVector& v) const {
    Clamp01(t);
    v = MbVector();
}

double MbLineSegment::Curvature(double& t) const {
    Clamp01(t);
    return 0.0;
}

bool MbLineSegment::HasLength(double& length) const {
    length = GetMetricLength();
    return length != 0.0;
}

bool MbLineSegment::IsDegenerate() const {
    // Each coordinate is compared on its own, so this is a box test and not a test of the
    // distance.
    return std::fabs(point1.x - point2.x) < Math::paramRegion &&
           std::fabs(point1.y - point2.y) < Math::paramRegion;
}

double MbLineSegment::CalculateLengthT1T2(double t1, double t2, double) const {
    MbCartPoint p1, p2;
    // Parts beyond the ends do not count, as PointOn clamps: on a segment of length 10, 0.5 to 2
    // measures 5.
    PointOn(t1, p1);
    PointOn(t2, p2);
    return p1.DistanceToPoint(p2);
}

void MbLineSegment::Inverse() { std::swap(point1, point2); }

MbCurve2D* MbLineSegment::Offset(double d) const {
    const MbDirection u(point1, point2);
    auto* copy = new MbLineSegment(*this);
    // (-u.y, u.x) is the left normal, so a positive d shifts to the left when going from point1 to
    // point2.
    copy->Move(MbVector(-u.y * d, u.x * d));
    return copy;
}

bool MbLineSegment::GetBreakInfo(MbBreakInfo& info) const {
    info.Reset(false, 0.0);
    return true;
}

MbCurve2D* MbLineSegment::Trimmed(double t1, double t2, int) const {
    MbCartPoint p1, p2;
    // Uses _PointOn, so the clamp of PointOn is not applied to the limits. The sense is ignored;
    // the order of t1 and t2 gives the direction.
    _PointOn(t1, p1);
    _PointOn(t2, p2);
    return new MbLineSegment(p1, p2);
}

int MbLineSegment::DeletePart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    OrderCutParameters(t1, t2);
    const double tmin = GetTMin(), tmax = GetTMax(), eps = Math::paramEpsilon;
    // The result is 0 when the cut is empty and nothing changes, 1 when the segment was shortened
    // or split, and 2 when nothing usable is left. On 2 for a cut of the whole range the points
    // stay as they were.
    if (std::fabs(t1 - t2) < eps) return 0;
    const bool atStart = std::fabs(t1 - tmin) < eps, atEnd = std::fabs(t2 - tmax) < eps;
    if (atStart && atEnd) return 2;
    if (atStart) {
        MbCartPoint p;
        PointOn(t2, p);
        point1 = p;
    } else if (atEnd) {
        MbCartPoint p;
        PointOn(t1, p);
        point2 = p;
    } else {
        // A cut in the middle, say 0.3..0.6, leaves 0..0.3 here and hands 0.6..1 to the caller as
        // part2. The copy must be made before point2 moves, since t2 refers to the full segment.
        auto* rest = new MbLineSegment(*this);
        MbCartPoint p;
        PointOn(t1, p);
        point2 = p;
        // Evaluated on the copy, whose ends are still the original ones.
        rest->PointOn(t2, p);
        rest->point1 = p;
        part2 = rest;
    }
    return IsDegenerate() ? 2 : 1;
}

int MbLineSegment::TrimmPart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    OrderCutParameters(t1, t2);
    const double tmin = GetTMin(), tmax = GetTMax(), eps = Math::paramEpsilon;
    if (std::fabs(t1 - t2) < eps) return 2;
    MbCartPoint p1, p2;
    // Both points are found before either end is replaced, because PointOn depends on both ends.
    PointOn(t1, p1);
    PointOn(t2, p2);
    point1 = p1;
    point2 = p2;
    if (IsDegenerate()) return 2;
    // PointOn has clamped t1 and t2 by now, so limits lying beyond both ends compare as the full
    // range and give 0, meaning unchanged. 1 means trimmed.
    return std::fabs(t1 - tmin) >= eps || std::fabs(t2 - tmax) >= eps ? 1 : 0;
}

int MbLineSegment::PointRelative(const MbCartPoint& p) const {
    const MbDirection u(point1, point2);
    const double r = point1.DistanceToPoint(p);
    const double scale = r > 1.0 ? r : 1.0;
    // The cross product of the unit direction with the vector from point1 is the signed distance
    // from the line, positive on the left. The tolerance grows with the distance once that exceeds
    // 1: at 100 from point1 a point counts as on the line within 100 * AngleEps. Points on the
    // line beyond the ends also give 0.
    const double s = (p.y - point1.y) * u.x - (p.x - point1.x) * u.y;
    if (std::fabs(s) < scale * Math::AngleEps) return 0;
    return s > 0.0 ? 1 : -1;
}

double MbLineSegment::PointProjection(const MbCartPoint& p) const {
    double t = 0.0;
    if (PointProjection(p, t)) return std::clamp(t, GetTMin(), GetTMax());
    // Reached for a foot beyond an end and for a zero-length segment, where the distances are
    // equal and the result is the upper limit.
    return (p - point2).Length2() > (p - point1).Length2() ? GetTMin() : GetTMax();
}

void MbLineSegment::IntersectAxis(int axis, double c, SArray<double>& params) const {
    const double along = Coord(point2, 1 - axis) - Coord(point1, 1 - axis);
    const double across = Coord(point2, axis) - Coord(point1, axis);
    // Parallel to the line, or no segment at all (both differences zero: the
    // comparison includes equality so that nothing divides by zero).
    if (std::fabs(across) <= 1e-10 * std::max(std::fabs(along), std::fabs(across))) {
        // A parallel segment counts just when it lies on the axis line itself, and then both
        // limits are reported.
        if (std::fabs(c - Coord(point1, axis)) < 1e-10) {
            params.Add(GetTMin());
            params.Add(GetTMax());
        }
        return;
    }
    // For (0, 0) to (10, 5) and y = 2, across is 5 and t is 0.4. A value slightly outside 0..1 is
    // added as it is, not clamped.
    const double t = (c - Coord(point1, axis)) / across;
    if (GetTMin() - t < Math::paramEpsilon && t - GetTMax() < Math::paramEpsilon) params.Add(t);
}

void MbLineSegment::IntersectHorizontal(double y, SArray<double>& params) const {
    IntersectAxis(1, y, params);
}

void MbLineSegment::IntersectVertical(double x, SArray<double>& params) const { IntersectAxis(0, x, params); }

bool MbLineSegment::DistanceAlong(double& t, double len, int sense) const {
    const double length = GetMetricLength();
    if (length == 0.0) return false;
    // Only the sign of sense matters. On a length of 10, going 3 forward from 0.2 gives 0.5. t
    // stays moved even when it leaves the range.
    t += len * (sense < 0 ? -1.0 : 1.0) / length;
    return GetTMin() - Math::paramEpsilon < t && t < GetTMax() + Math::paramEpsilon;
}

bool MbLineSegment::GetMiddlePoint(MbCartPoint& p) const {
    p = MbCartPoint((point1.x + point2.x) * 0.5, (point1.y + point2.y) * 0.5);
    return true;
}

MbMatrix& MbLineSegment::GetTangentMatrix(int end, MbMatrix& m) const {
    double t = end == 1 ? GetTMin() : GetTMax();
    MbCartPoint p;
    PointOn(t, p);
    m.Init();
    // The rotation comes before the move so that it does not swing the shift about the origin.
    // Both ends use the direction from point1 to point2.
    m.Rotate(MbDirection(point1, point2));
    m.Move(p.x, p.y);
    return m;
}

void MbLineSegment::Read(reader& in, MbLineSegment* seg) {
    MbCurve2D::Read(in, seg);
    double v[4] = {};
    in >> v[0] >> v[1] >> v[2] >> v[3];
    seg->point1 = MbCartPoint(v[0], v[1]);
    seg->point2 = MbCartPoint(v[2], v[3]);
    // An infinite coordinate makes no segment: it reads as the degenerate
    // segment at the finite part of point1.
    if (!std::all_of(std::begin(v), std::end(v), [](double x) { return std::isfinite(x); })) {
        // One infinite value anywhere collapses the segment: (1, 2) to (infinity, 4) becomes (1,
        // 2) twice.
        seg->point1 = MbCartPoint(std::isfinite(v[0]) ? v[0] : 0.0, std::isfinite(v[1]) ? v[1] : 0.0);
        seg->point2 = seg->point1;
    }
}

void MbLineSegment::Write(writer& out, const MbLineSegment* seg) {
    MbCurve2D::Write(out, seg);
    out << seg->point1.x << seg->point1.y << seg->point2.x << seg->point2.y;
}
