/*
 * Keeps a segment as a line of its own with a unit direction, plus a stretch t1..t2 along it and a
 * sense. Two parameters are in play: the basis parameter is a signed distance from the line's
 * origin, the own parameter a distance from the segment's start. ParameterInto turns the first
 * into the second in place, and ParameterFrom goes back. Queries project onto the line, convert,
 * then test the own range. Code that rebuilds a segment sets the basis first and the range after
 * it, since t1 and t2 mean nothing without their line.
 */
#include "geometry/curves/line_seg.h"

#include <algorithm>
#include <cmath>

#include "geometry/curves/math_tolerances.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MbLineSeg);

namespace {

// The line from p1 through p2 with a unit direction; (1, 0) for two points
// within FineEps.
MbLine* LineThrough(const MbCartPoint& p1, const MbCartPoint& p2) {
    const double length = p1.DistanceToPoint(p2);
    // Dividing by a length this small would give a meaningless direction, so a fixed unit vector
    // stands in.
    if (length <= Math::FineEps) return new MbLine(p1, MbDirection(1.0, 0.0));
    // For (0, 0) and (3, 4) the length is 5 and the direction (0.6, 0.8). Being a unit vector, it
    // makes the distance p1 to p2 the basis parameter of p2, which the constructor and Init rely
    // on.
    return new MbLine(p1, MbDirection((p2.x - p1.x) / length, (p2.y - p1.y) / length));
}

} // namespace

MbLineSeg::MbLineSeg() : MbTrimmedCurve(*new MbLine(), 0.0, 0.0, 1, Math::paramEpsilon) {}

// The base starts with an empty range on a duplicate line, and CopyParams then brings over the
// range. Sharing the line instead would let Offset, which moves the line of its copy, shift the
// source as well.
MbLineSeg::MbLineSeg(const MbLineSeg& other)
    : MbTrimmedCurve(*other.Line().Duplicate(), 0.0, 0.0, 1, Math::paramEpsilon) {
    CopyParams(other);
}

MbLineSeg::MbLineSeg(const MbCartPoint& p1, const MbCartPoint& p2)
    : MbTrimmedCurve(*LineThrough(p1, p2), 0.0, p1.DistanceToPoint(p2), 1, Math::paramEpsilon) {}

MbLineSeg::MbLineSeg(const MbLine& line, double t1, double t2, int sense)
    : MbTrimmedCurve(*line.Duplicate(), t1, t2, sense, Math::paramEpsilon) {}

// The order of t1 and t2 sets the sense: with p = (2, 0), t1 = 5 and t2 = 1 it runs from (7, 0)
// back to (3, 0) with sense -1. Equal values also give -1.
MbLineSeg::MbLineSeg(const MbCartPoint& p, double t1, double t2)
    : MbTrimmedCurve(*new MbLine(p, MbDirection(1.0, 0.0)), t1, t2, t2 > t1 ? 1 : -1, Math::paramEpsilon) {}

// Unlike a bare trimmed curve, an empty segment has a line from the start:
// Read replaces it, and an object that was never read still evaluates.
MbLineSeg::MbLineSeg(TapeInit init) : MbTrimmedCurve(init) { SetBasis(new MbLine()); }

void MbLineSeg::Init6(const MbCartPoint& p, MbCartPoint& q, const double& len, const double& angle) {
    const MbDirection d(std::cos(angle), std::sin(angle));
    SetBasis(new MbLine(p, d));
    // A negative len keeps the direction of the angle and reverses the sense: from (1, 0) at angle
    // 0 with len -5, the range is 0 to -5 and q is (-4, 0).
    InitParam(0.0, len, len > 0.0 ? 1 : -1, Math::paramEpsilon);
    q = p + d * len;
    Refresh();
}

void MbLineSeg::Init(const MbCartPoint& p1, const MbCartPoint& p2) {
    SetBasis(LineThrough(p1, p2));
    InitParam(0.0, p1.DistanceToPoint(p2), 1, Math::paramEpsilon);
    Refresh();
}

void MbLineSeg::Init(const MbLine& line, double t1, double t2, int sense) {
    SetBasis(line.Duplicate());
    InitParam(t1, t2, sense, Math::paramEpsilon);
    Refresh();
}

void MbLineSeg::Reset(const MbCartPoint& start, const MbCartPoint& end) {
    SetBasis(new MbLine(start, end));
    InitParam(0.0, start.DistanceToPoint(end), 1, Math::paramEpsilon);
}

// Accepts values just outside the range, so a caller that needs a strict parameter must clamp
// afterwards, as PointProjection does.
bool MbLineSeg::InRange(double t) const {
    return GetTMin() - t < Math::paramEpsilon && t - GetTMax() < Math::paramEpsilon;
}

void MbLineSeg::Transform(const MbMatrix& m) {
    // The ends must be taken before the line changes, because BasisPoint evaluates the current
    // line. They are transformed as points and projected back, which finds their new distances:
    // under a scale by 2 about the origin, ends at 1 and 3 on the x axis land at 2 and 6.
    MbCartPoint p1 = BasisPoint(GetT1()), p2 = BasisPoint(GetT2());
    const int dir = Direction();
    line().Transform(m);
    p1.Transform(m);
    p2.Transform(m);
    InitParam(Line().PointProjection(p1), Line().PointProjection(p2), dir, Math::paramEpsilon);
    Refresh();
}

void MbLineSeg::AddYourGabaritTo(MbRect& r) const {
    MbCartPoint p;
    GetStartPoint(p);
    r.Include(p);
    GetEndPoint(p);
    r.Include(p);
}

bool MbLineSeg::IsVisibleInRect(const MbRect& r, bool) const {
    MbCartPoint start, end;
    GetStartPoint(start);
    GetEndPoint(end);
    return SegmentVisibleInRect(start, end, Line(), r);
}

double MbLineSeg::DistanceToPoint(const MbCartPoint& p) const {
    const double u = Line().PointProjection(p);
    // ParameterInto overwrites its argument, so u keeps the basis parameter that BasisPoint needs.
    // Past the ends the nearer end counts: for (0, 0) to (4, 0) and the point (6, 0), u is 6 and
    // the result is min(6, 2) = 2.
    double t = u;
    ParameterInto(t);
    if (t >= GetTMin() && t <= GetTMax()) return p.DistanceToPoint(BasisPoint(u));
    return std::min(p.DistanceToPoint(BasisPoint(GetT1())), p.DistanceToPoint(BasisPoint(GetT2())));
}

bool MbLineSeg::Scale(double sx, double sy, double& factor) {
    if (!line().Scale(sx, sy, factor)) return false;
    // Distances along the line grow by the factor the line reports, so both limits are multiplied
    // by it. When the line returns false the range is left as it was.
    InitParam(GetT1() * factor, GetT2() * factor, Direction(), Math::paramEpsilon);
    Refresh();
    return true;
}

void MbLineSeg::AddYourGabaritMtr(MbRect& r, const MbMatrix& m) const {
    MbCartPoint p;
    GetStartPoint(p);
    p.Transform(m);
    r.Include(p);
    GetEndPoint(p);
    p.Transform(m);
    r.Include(p);
}

void MbLineSeg::_PointOn(double t, MbCartPoint& p) const {
    // With sense -1 the segment runs down the basis line: for t1 = 5, own parameter 2 is basis
    // parameter 3.
    p = BasisPoint(GetSense() < 0 ? GetT1() - t : GetT1() + t);
}

void MbLineSeg::_FirstDer(double, MbVector& v) const {
    v = MbVector(Line().direction);
    if (GetSense() < 0) v = -v;
}

bool MbLineSeg::IsDegenerate() const {
    const double length = GetTMax();
    // A segment longer than maxLength counts as degenerate too, not just one that is too short.
    return length < Math::minLength || length > Math::maxLength;
}

MbCurve2D* MbLineSeg::Offset(double d) const {
    auto* copy = new MbLineSeg(*this);
    const MbDirection& dir = Line().direction;
    // The sense turns the shift, so a positive d moves to the left of the running direction rather
    // than of the basis line: along +x, d = 2 moves up by 2, and a segment reversed on the same
    // line moves down by 2.
    const double s = Direction() * d;
    copy->line().Move(MbVector(-dir.y * s, dir.x * s));
    return copy;
}

MbCurve2D* MbLineSeg::Trimmed(double t1, double t2, int sense) const {
    // Callers must expect null for an empty piece. Otherwise the own parameters become basis ones
    // and the senses multiply: on a reversed segment with t1 = 10, the piece 1..3 is 9..7 on the
    // line.
    if (std::fabs(t2 - t1) < Math::paramEpsilon) return nullptr;
    ParameterFrom(t1);
    ParameterFrom(t2);
    return new MbLineSeg(Line(), t1, t2, sense * Direction());
}

double MbLineSeg::PointProjection(const MbCartPoint& p) const {
    double t = Line().PointProjection(p);
    ParameterInto(t);
    if (InRange(t)) return std::clamp(t, GetTMin(), GetTMax());
    MbCartPoint start, end;
    GetStartPoint(start);
    GetEndPoint(end);
    // The foot lies beyond an end, so the nearer end answers; equal distances give the end point.
    return (p - end).Length2() > (p - start).Length2() ? GetTMin() : GetTMax();
}

void MbLineSeg::PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const {
    double t = Line().PointProjection(p);
    ParameterInto(t);
    if (InRange(t)) params.Add(t);
}

void MbLineSeg::IntersectAxis(int axis, double c, SArray<double>& params) const {
    const MbLine& l = Line();
    const double across = axis == 0 ? l.direction.x : l.direction.y;
    const double origin = axis == 0 ? l.origin.x : l.origin.y;
    // The direction is a unit vector, so across is the sine of the angle to the axis line and can
    // be compared with an angle tolerance. For origin (0, 0), direction (0.6, 0.8) and x = 3, t is
    // 3 / 0.6 = 5.
    if (std::fabs(across) >= Math::AngleEps) {
        double t = (c - origin) / across;
        ParameterInto(t);
        if (InRange(t)) params.Add(t);
    } else if (std::fabs(c - origin) < Math::LengthEps) { // along the line
        // The whole segment lies on the axis line, so its two ends stand for the endless
        // crossings.
        params.Add(GetTMin());
        params.Add(GetTMax());
    }
}

void MbLineSeg::IntersectHorizontal(double y, SArray<double>& params) const { IntersectAxis(1, y, params); }

void MbLineSeg::IntersectVertical(double x, SArray<double>& params) const { IntersectAxis(0, x, params); }

bool MbLineSeg::DistanceAlong(double& t, double len, int sense) const {
    // The parameter is already a length, so no scaling is needed. t stays moved even when the
    // result is false.
    t += sense * len;
    return InRange(t);
}

bool MbLineSeg::GetMiddlePoint(MbCartPoint& p) const {
    double t = (GetTMax() - GetTMin()) * 0.5;
    PointOn(t, p);
    return true;
}

void MbLineSeg::Read(reader& in, MbLineSeg* seg) {
    MbTrimmedCurve::Read(in, seg);
    double v[4] = {};
    in >> v[0] >> v[1] >> v[2] >> v[3];
    MbCartPoint start(v[0], v[1]), end(v[2], v[3]);
    // An infinite coordinate, or ends so far apart that their distance
    // overflows, makes no segment: it reads as the zero-length segment at the
    // finite part of the start.
    if (!std::all_of(std::begin(v), std::end(v), [](double x) { return std::isfinite(x); }) ||
        !std::isfinite(start.DistanceToPoint(end))) {
        // The distance test matters for finite input too: x values of 1e308 and -1e308 differ by
        // more than a double holds. The reset keeps the range handed to InitParam finite.
        start = MbCartPoint(std::isfinite(v[0]) ? v[0] : 0.0, std::isfinite(v[1]) ? v[1] : 0.0);
        end = start;
    }
    seg->Reset(start, end);
}

void MbLineSeg::Write(writer& out, const MbLineSeg* seg) {
    MbTrimmedCurve::Write(out, seg);
    MbCartPoint start, end;
    seg->GetStartPoint(start);
    seg->GetEndPoint(end);
    // Just the ends are stored, in running order, so the original origin, t1 and sense do not
    // survive a round trip. The order must match Read.
    out << start.x << start.y << end.x << end.y;
}
