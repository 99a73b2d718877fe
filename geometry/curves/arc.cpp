/*
 * Models a circular arc as a circle of its own cut to a range of angles with a direction of
 * travel. Two kinds of number run through the code: angles on the circle, and the arc's own
 * parameters; ParameterInto goes from the first to the second, BasisAngle and ParameterFrom go
 * back. Queries ask the circle first, then keep what OnArc accepts or fall back to an end point.
 * The bounding box is cached and computed on demand, so code that changes the circle or the range
 * finishes with Refresh, which empties it. Polygons come from the shared root walk, with a floor
 * under the sag.
 */
#include "geometry/curves/arc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/curves/approximation.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_matrix.h"
#include "geometry/curves/mb_polygon.h"
#include "geometry/curves/solvers.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MbArc);

// Sense 0 leaves t1 = t2 = 0: an empty arc on an empty circle.
MbArc::MbArc() : MbTrimmedCurve(*new MbCircle(), 0.0, 0.0, 0, Math::paramEpsilon) {}

// The points give only their directions from the centre; the radius comes from the argument, so
// neither point has to lie on the circle.
MbArc::MbArc(const MbCartPoint& centre, double radius, const MbCartPoint& p1, const MbCartPoint& p2,
             int sense)
    : MbTrimmedCurve(*new MbCircle(centre, radius), MbCircle::PolarAngle(centre, p1),
                     MbCircle::PolarAngle(centre, p2), sense, Math::paramEpsilon) {}

// The default constructor supplies the circle that Init then fills in.
MbArc::MbArc(MbCartPoint& c, MbCartPoint& p1, MbCartPoint& p2, int sense) : MbArc() {
    Init(c, p1, p2, sense);
}

MbArc::MbArc(const MbCartPoint& centre, double radius, double t1, double t2, int sense)
    : MbTrimmedCurve(*new MbCircle(centre, radius), t1, t2, sense, Math::paramEpsilon) {}

// The zero range is a placeholder until CopyParams runs. The circle is duplicated so that changing
// one arc leaves the other alone, and the cached box can be copied because both arcs cover the
// same points.
MbArc::MbArc(const MbArc& other)
    : MbTrimmedCurve(*other.Circle().Duplicate(), 0.0, 0.0, 0, Math::paramEpsilon), gabarit_(other.gabarit_) {
    CopyParams(other);
}

MbArc::MbArc(const MbCircle& circle, double t1, double t2, int sense)
    : MbTrimmedCurve(*circle.Duplicate(), t1, t2, sense, Math::paramEpsilon) {}

MbArc::MbArc(const MbCircle& circle, const MbCartPoint& p1, const MbCartPoint& p2, int sense)
    : MbTrimmedCurve(*circle.Duplicate(), MbCircle::PolarAngle(circle.centre, p1),
                     MbCircle::PolarAngle(circle.centre, p2), sense, Math::paramEpsilon) {}

// Unlike a bare trimmed curve, an arc waiting to be read has a circle
// already: Read replaces it, and an arc that was never read still evaluates.
MbArc::MbArc(TapeInit init) : MbTrimmedCurve(init) { SetBasis(new MbCircle()); }

// Writes into the circle this arc already has instead of replacing it, so the two arcs still share
// nothing afterwards.
MbArc& MbArc::operator=(const MbArc& other) {
    if (this == &other) return *this;
    circle().centre = other.Circle().centre;
    circle().radius = other.GetRadius();
    InitParam(other.GetT1(), other.GetT2(), other.Direction(), Math::paramEpsilon);
    Refresh();
    return *this;
}

// --- construction ------------------------------------------------------------

void MbArc::Init(double h, const MbCartPoint& p1, const MbCartPoint& p2) {
    // The arc keeps its old shape in these cases: sin(a) below would be zero or nearly so, and the
    // radius would blow up.
    if (!std::isfinite(h) || std::fabs(h) <= Math::paramEpsilon ||
        std::fabs(std::fabs(h) - std::numbers::pi) <= Math::paramEpsilon)
        return; // no span, or a full turn: nothing to build
    // h is half the signed sweep, positive for counter-clockwise travel. Half the chord is then r
    // * sin(a), which gives the radius below.
    const int s = h > 0.0 ? 1 : -1;
    const double a = std::fabs(h);
    const MbCartPoint m = (p1 + p2) * 0.5;
    const double c = p1.DistanceToPoint(m);
    const double r = c / std::sin(a);
    // Near a half turn r equals c, and rounding can make the difference slightly negative; the
    // clamp keeps the root from giving NaN.
    const double d = std::sqrt(std::max(0.0, r * r - c * c));
    const MbDirection u(p1, p2);
    const MbVector n(-u.y, u.x); // left normal of the chord
    // The centre lies left of the chord for a counter-clockwise arc under a half turn, and changes
    // side with either condition. Example: h = pi/4 from (1, 0) to (0, 1) gives c = d = 0.707, r =
    // 1, and m + n * d = (0, 0). At exactly a half turn d is 0 and the side does not matter.
    const bool left = (a < std::numbers::pi / 2.0 && s > 0) || (a > std::numbers::pi / 2.0 && s < 0);
    const MbCartPoint centre = left ? m + n * d : m - n * d;
    circle().centre = centre;
    circle().radius = r;
    InitParam(MbCircle::PolarAngle(centre, p1), MbCircle::PolarAngle(centre, p2), s, Math::paramEpsilon);
    Refresh();
}

void MbArc::Init(const MbCartPoint& centre, double radius, const MbCartPoint& p1, const MbCartPoint& p2,
                 bool clockwise) {
    circle().centre = centre;
    circle().radius = radius;
    InitParam(MbCircle::PolarAngle(centre, p1), MbCircle::PolarAngle(centre, p2), clockwise ? -1 : 1,
              Math::paramEpsilon);
    Refresh();
}

// Both angles are brought to the normal range before InitParam sees them, so the direction flag,
// not the size of the angles, decides which way the arc runs.
void MbArc::Init(const MbCartPoint& centre, double t1, double t2, double radius, bool clockwise) {
    NormalizeAngle(t1);
    NormalizeAngle(t2);
    circle().centre = centre;
    circle().radius = radius;
    InitParam(t1, t2, clockwise ? -1 : 1, Math::paramEpsilon);
    Refresh();
}

// The first point sets the radius, the second only the angle of the end. With centre (0, 0), p1 =
// (2, 0) and p2 = (0, 5), the radius is 2 and the arc ends at (0, 2).
void MbArc::Init(MbCartPoint& c, MbCartPoint& p1, MbCartPoint& p2, int sense) {
    circle().centre = c;
    circle().radius = c.DistanceToPoint(p1);
    InitParam(MbCircle::PolarAngle(c, p1), MbCircle::PolarAngle(c, p2), sense, Math::paramEpsilon);
    Refresh();
}

// Moves the start (end 1) or the other end to q and keeps the sweep, so the centre and the radius
// change. The fixed end is evaluated before Init overwrites the circle. A full turn is left as it
// was, since Init refuses it.
void MbArc::SetLimitPoint(int end, MbCartPoint& q) {
    const double h = (GetTMax() - GetTMin()) * 0.5 * Direction();
    if (end == 1)
        Init(h, q, CirclePoint(GetT2()));
    else
        Init(h, CirclePoint(GetT1()), q);
}

bool MbArc::OnSector(double angle) const {
    ParameterInto(angle);
    return OnArc(angle);
}

// Only the direction from the centre counts; the distance of the point from the circle plays no
// part.
bool MbArc::OnSector(const MbCartPoint& p) const {
    return OnSector(MbCircle::PolarAngle(Circle().centre, p));
}

// --- helpers -------------------------------------------------------------------

MbCartPoint MbArc::CirclePoint(double angle) const {
    MbCartPoint p;
    Circle()._PointOn(angle, p);
    return p;
}

// Expects an arc parameter, not a circle angle, and accepts AngleEps beyond either end. A running
// root walk sets that global to 1e-6, so answers close to an end can differ during a walk.
bool MbArc::OnArc(double t) const { return GetTMin() - t < Math::AngleEps && t - GetTMax() < Math::AngleEps; }

// Adds to params without clearing it, and what it adds are arc parameters, not the angles it was
// given.
void MbArc::KeepOnArc(const SArray<double>& angles, SArray<double>& params) const {
    for (double t : angles) {
        ParameterInto(t);
        if (OnArc(t)) params.Add(t);
    }
}

// --- protocol ------------------------------------------------------------------

void MbArc::Transform(const MbMatrix& m) {
    // The ends must be taken before the circle is transformed: their images, projected on the new
    // circle, give the new range.
    MbCartPoint p1 = CirclePoint(GetT1()), p2 = CirclePoint(GetT2());
    circle().Transform(m);
    p1.Transform(m);
    p2.Transform(m);
    // A mirroring turns the direction of travel.
    int sense = Direction();
    if (m.IsLeft()) sense = -sense;
    InitParam(Circle().PointProjection(p1), Circle().PointProjection(p2), sense, Math::paramEpsilon);
    Refresh();
}

void MbArc::Move(const MbVector& v) {
    MbTrimmedCurve::Move(v);
    // Moving the box saves computing it again. An empty box means "not computed" and has to stay
    // empty.
    if (!gabarit_.IsEmpty()) gabarit_.Move(v);
}

void MbArc::AddYourGabaritTo(MbRect& r) const {
    if (gabarit_.IsEmpty()) CalculateGabarit(gabarit_);
    if (gabarit_.IsEmpty()) return;
    r.Include(gabarit_.xmin, gabarit_.ymin);
    r.Include(gabarit_.xmax, gabarit_.ymax);
}

double MbArc::DistanceToPoint(const MbCartPoint& p) const {
    const double u = Circle().PointProjection(p);
    double t = u;
    ParameterInto(t);
    // A foot past an end (within the tolerance of OnArc) is off the arc.
    if (t >= GetTMin() && t <= GetTMax()) return p.DistanceToPoint(CirclePoint(u));
    // With the foot off the arc the nearer end decides: for the unit quarter arc from (1, 0) to
    // (0, 1) and the point (-1, 0), the distances are 2 and 1.414, and 1.414 is returned.
    return std::min(p.DistanceToPoint(CirclePoint(GetT1())), p.DistanceToPoint(CirclePoint(GetT2())));
}

bool MbArc::Scale(double sx, double sy, double& factor) {
    circle().Scale(sx, sy, factor);
    Refresh();
    return false;
}

// The ends alone are not enough: a counter-clockwise unit arc from 0 to 3*pi/4 ends at heights 0
// and 0.707, but passes through (0, 1) at pi/2, which sets the top of the box.
void MbArc::CalculateGabarit(MbRect& r) const {
    r.SetEmpty();
    r.Include(CirclePoint(GetT1()));
    r.Include(CirclePoint(GetT2()));
    // Every extreme of the circle that lies on the arc.
    for (double axis : {0.0, std::numbers::pi / 2.0, std::numbers::pi, 1.5 * std::numbers::pi}) {
        double t = axis;
        ParameterInto(t);
        if (GetTMin() - Math::AngleEps < t && t < GetTMax() + Math::AngleEps) r.Include(CirclePoint(axis));
    }
}

void MbArc::_PointOn(double t, MbCartPoint& p) const { p = CirclePoint(BasisAngle(t)); }

void MbArc::_FirstDer(double t, MbVector& v) const {
    Circle()._FirstDer(BasisAngle(t), v);
    // Against the circle's sense the angle falls as the parameter grows, so odd derivatives change
    // sign; in the second the two signs cancel.
    if (GetSense() < 0) v = -v;
}

void MbArc::_SecondDer(double t, MbVector& v) const { Circle()._SecondDer(BasisAngle(t), v); }

void MbArc::_ThirdDer(double t, MbVector& v) const {
    Circle()._ThirdDer(BasisAngle(t), v);
    if (GetSense() < 0) v = -v;
}

double MbArc::CalculateLengthT1T2(double t1, double t2, double) const {
    return std::fabs(t2 - t1) * Circle().radius;
}

void MbArc::Refresh() {
    MbTrimmedCurve::Refresh();
    gabarit_.SetEmpty();
}

MbCurve2D* MbArc::Offset(double d) const {
    const int s = Direction();
    // Positive d goes to the left of travel: towards the centre on a counter-clockwise arc, away
    // from it on a clockwise one. With r = 5 and s = 1, d = 2 gives 3; d = 7 gives -2, handled
    // below as radius 2 with both ends turned by pi.
    double r = Circle().radius - s * d;
    double a1 = GetT1(), a2 = GetT2();
    NormalizeAngle(a1);
    NormalizeAngle(a2);
    if (r < 0.0) { // beyond the centre: the arc flips to the other side
        r = -r;
        a1 += std::numbers::pi;
        a2 += std::numbers::pi;
    }
    return new MbArc(Circle().centre, r, a1, a2, s);
}

bool MbArc::BeginApprox(double sag, MbCartPoint& first, bool& more) const {
    // Skips the root walk's range test, so an empty arc still hands out its first point, with more
    // = false.
    CurveApproxStart(*this, CircleWalkSag(sag, Circle().radius), first, more);
    return true;
}

bool MbArc::GetNextPoint(MbCartPoint& p) const { return CurveApproxNext(p); }

void MbArc::CalculatePolygon(double sag, MbPolygon& polygon) const {
    sag = CircleWalkSag(sag, Circle().radius);
    // Reserved by the step, which the sag floor keeps above 4*pi/1000.
    const double h = Step(0.0, sag);
    const double reserve = h > 1e-10 ? (GetTMax() - GetTMin()) / h + 2.0 : 2.0;
    // At a step of 4*pi/1000 a full turn reserves 502 points. The cap comes before the conversion
    // because a double too large for uint32_t has no defined result.
    polygon.Reserve(reserve < 1e6 ? uint32_t(reserve) : 1000000u);
    CurveApproxAppend(*this, sag, polygon);
}

MbCurve2D* MbArc::Trimmed(double t1, double t2, int sense) const {
    if (std::fabs(t1 - t2) < Math::paramEpsilon) return nullptr;
    ParameterFrom(t1);
    ParameterFrom(t2);
    // The sense asked for is relative to this arc: 1 on a clockwise arc gives -1 on the circle.
    return new MbArc(Circle(), t1, t2, sense * Direction());
}

double MbArc::PointProjection(const MbCartPoint& p) const {
    double t = Circle().PointProjection(p);
    ParameterInto(t);
    // Within the angle tolerance beyond an end the arc's nearest point is
    // that end: a parameter past it names a point off the arc (in a contour,
    // one on the next segment).
    if (OnArc(t)) return std::clamp(t, GetTMin(), GetTMax());
    MbCartPoint start, end;
    GetStartPoint(start);
    GetEndPoint(end);
    // Off the arc the nearer end wins; at equal distances it is GetTMax().
    return (p - end).Length2() > (p - start).Length2() ? GetTMin() : GetTMax();
}

void MbArc::PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const {
    const double a = Circle().PointProjection(p);
    // The line from p through the centre meets the circle at right angles twice, at the near foot
    // and opposite it; either may lie off the arc.
    double b = a + std::numbers::pi;
    NormalizeAngle(b);
    for (double angle : {a, b}) {
        ParameterInto(angle);
        if (OnArc(angle)) params.Add(angle);
    }
}

void MbArc::IntersectHorizontal(double y, SArray<double>& params) const {
    SArray<double> angles(0, 2);
    Circle().IntersectHorizontal(y, angles);
    KeepOnArc(angles, params);
}

void MbArc::IntersectVertical(double x, SArray<double>& params) const {
    SArray<double> angles(0, 2);
    Circle().IntersectVertical(x, angles);
    KeepOnArc(angles, params);
}

// Moves t by an angle of len / r: with r = 2 and len = pi, t grows by pi/2. When the result leaves
// the arc the answer is false, but t has already moved.
bool MbArc::DistanceAlong(double& t, double len, int sense) const {
    const double r = Circle().radius;
    if (r == 0.0 || !std::isfinite(r)) return false; // no arc length to walk on a circle without a radius
    t += len / r * sense;
    return OnArc(t);
}

bool MbArc::GetMiddlePoint(MbCartPoint& p) const {
    double t = (GetTMax() - GetTMin()) * 0.5;
    PointOn(t, p);
    return true;
}

// --- stream --------------------------------------------------------------------

void MbArc::Read(reader& in, MbArc* arc) {
    MbTrimmedCurve::Read(in, arc);
    double v[5] = {};
    in >> v[0] >> v[1] >> v[2] >> v[3] >> v[4];
    // An infinite value or a short record makes no arc: it reads as the
    // degenerate arc of radius 0 at the finite part of the centre.
    if (!in.good() || !std::all_of(std::begin(v), std::end(v), [](double x) { return std::isfinite(x); }) ||
        !std::isfinite(v[3] + v[4])) {
        v[0] = std::isfinite(v[0]) ? v[0] : 0.0;
        v[1] = std::isfinite(v[1]) ? v[1] : 0.0;
        v[2] = v[3] = v[4] = 0.0;
    }
    // Replaces the circle the reading constructor made. The values are finite by now.
    arc->SetBasis(new MbCircle(MbCartPoint(v[0], v[1]), v[2]));
    arc->InitParam(v[3], v[3] + v[4], v[4] > 0.0 ? 1 : -1, Math::paramEpsilon);
    arc->Refresh();
}

void MbArc::Write(writer& out, const MbArc* arc) {
    MbTrimmedCurve::Write(out, arc);
    const MbCircle& c = arc->Circle();
    // The fifth value is the signed sweep, not the end angle; Read takes the direction from its
    // sign. A clockwise quarter from pi/2 is stored as pi/2 and -pi/2, and reads back as ending at
    // 0. The order must match Read.
    out << c.centre.x << c.centre.y << c.radius << arc->GetT1()
        << (arc->GetTMax() - arc->GetTMin()) * arc->GetSense();
}
