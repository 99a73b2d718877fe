/*
 * Evaluates, measures, cuts, intersects and approximates a full circle held as a centre and a
 * radius, with polar angles as parameters. The underscored evaluators take the angle as given,
 * while PointOn and the derivative methods beside it correct it first and then call them. Cutting
 * leaves the circle alone and hands back a new MbArc or null. Approximation is a walk: BeginApprox
 * fixes the step through CalcApproxParameters and gives the first point, then GetNextPoint turns
 * that point step by step until it answers false. The walk's state is static, so one walk must end
 * before the next begins.
 */
#include "geometry/curves/circle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/curves/arc.h"
#include "geometry/curves/break_info.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_matrix.h"
#include "geometry/curves/mb_polygon.h"
#include "geometry/curves/mb_rect.h"
#include "geometry/curves/solvers.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MbCircle);

// GetNextPoint turns this point about its own object's centre, so it must run on the circle that
// began the walk.
MbCartPoint MbCircle::approxPnt;
double MbCircle::sinFi = 0.0;
double MbCircle::cosFi = 1.0;

namespace {

// The step of Step for a sag of a tenth of the radius or more: 2*acos(0.9).
constexpr double kCoarseStep = 0.9020536235925;
// Walks never take more steps than this over a full turn.
constexpr int kMaxApproxSteps = 500;
// 1 - cos(2*pi/1000): the sag of a chord spanning 4*pi/1000 on a unit circle.
const double kSagFloor = 1.0 - std::cos(2.0 * std::numbers::pi / 1000.0);

// The rotation walk's step count and the steps taken so far.
int approxSteps = 0;
int approxCount = 0;

// Length of the image of the unit x vector: the factor of a radius under m.
double RowLength(const MbMatrix& m) { return std::hypot(m.El(0, 0), m.El(0, 1)); }

// Outcode of a point against r, 1e-6 beyond each side.
int Outcode(const MbCartPoint& p, const MbRect& r) {
    // One bit per side: 0 is inside, 1, 2, 4 or 8 beside a single side, a sum such as 5 off a
    // corner.
    int code = 0;
    if (p.x < r.xmin - 1e-6) code |= 1;
    if (p.x > r.xmax + 1e-6) code |= 2;
    if (p.y < r.ymin - 1e-6) code |= 4;
    if (p.y > r.ymax + 1e-6) code |= 8;
    return code;
}

} // namespace

double CircleWalkSag(double sag, double radius) {
    // At radius 100 the floor is about 0.00197, so a requested 0.0001 is walked as 0.00197.
    const double floor = kSagFloor * radius;
    return sag >= floor ? sag : floor;
}

double MbCircle::PolarAngle(const MbCartPoint& c, const MbCartPoint& p) {
    const double dx = p.x - c.x, dy = p.y - c.y;
    if (dx == 0.0 && dy == 0.0) return 0.0;
    double a = std::atan2(dy, dx);
    // atan2 answers from -pi to pi, so a point straight below comes as -pi/2 and leaves as 3*pi/2.
    return a < 0.0 ? a + 2.0 * std::numbers::pi : a;
}

void MbCircle::Transform(const MbMatrix& m) {
    centre.Transform(m);
    radius *= RowLength(m);
}

void MbCircle::AddYourGabaritTo(MbRect& r) const {
    // Two opposite corners fix the box, and a negative radius merely swaps them.
    r.Include(centre.x - radius, centre.y - radius);
    r.Include(centre.x + radius, centre.y + radius);
}

bool MbCircle::IsVisibleInRect(const MbRect& r, bool) const {
    const double e = Math::LengthEps;
    if (r.xmax + e < r.xmin - e || r.ymax + e < r.ymin - e) return false;
    const int code = Outcode(centre, r);
    const double dx = std::min(std::fabs(centre.x - r.xmin), std::fabs(centre.x - r.xmax));
    const double dy = std::min(std::fabs(centre.y - r.ymin), std::fabs(centre.y - r.ymax));
    // Distance to the nearest corner, right off a corner; beside a single side the perpendicular
    // distance replaces it.
    double nearest = std::hypot(dx, dy);
    if (code == 1 || code == 2)
        nearest = dx;
    else if (code == 4 || code == 8)
        nearest = dy;
    double farthest = 0.0;
    for (double x : {r.xmin, r.xmax})
        for (double y : {r.ymin, r.ymax})
            farthest = std::max(farthest, std::hypot(centre.x - x, centre.y - y));
    // Rectangle 0..4 by 0..4, centre (2, 2): the corners are 2.83 away, so radius 3 misses it
    // though the centre is inside.
    if (farthest + 1e-10 <= radius) return false; // the circle runs round the whole rectangle
    return code == 0 || radius + 1e-10 > nearest;
}

double MbCircle::DistanceToPoint(const MbCartPoint& p) const {
    return std::fabs(centre.DistanceToPoint(p) - radius);
}

bool MbCircle::IsSame(const MbCurve2D& other) const {
    if (other.IsA() != ct_Circle) return false;
    const auto& c = static_cast<const MbCircle&>(other);
    return std::fabs(radius - c.radius) < Math::LengthEps && centre.IsSame(c.centre, Math::LengthEps);
}

bool MbCircle::Scale(double sx, double sy, double&) {
    centre.x *= sx;
    centre.y *= sy;
    radius *= sx;
    return false;
}

void MbCircle::AddYourGabaritMtr(MbRect& r, const MbMatrix& m) const {
    MbCartPoint c = centre;
    c.Transform(m);
    const double rr = radius * RowLength(m);
    r.Include(c.x - rr, c.y - rr);
    r.Include(c.x + rr, c.y + rr);
}

double MbCircle::GetTMax() const { return Math::PI2; }

void MbCircle::PointOn(double& t, MbCartPoint& p) const {
    // t is the caller's variable, so a correction made here reaches the caller too.
    CorrectParameter(t);
    _PointOn(t, p);
}

void MbCircle::FirstDer(double& t, MbVector& v) const {
    CorrectParameter(t);
    _FirstDer(t, v);
}

void MbCircle::SecondDer(double& t, MbVector& v) const {
    CorrectParameter(t);
    _SecondDer(t, v);
}

void MbCircle::ThirdDer(double& t, MbVector& v) const {
    CorrectParameter(t);
    _ThirdDer(t, v);
}

void MbCircle::_PointOn(double t, MbCartPoint& p) const {
    p = MbCartPoint(centre.x + radius * std::cos(t), centre.y + radius * std::sin(t));
}

void MbCircle::_FirstDer(double t, MbVector& v) const {
    v = MbVector(-radius * std::sin(t), radius * std::cos(t));
}

void MbCircle::_SecondDer(double t, MbVector& v) const {
    v = MbVector(-radius * std::cos(t), -radius * std::sin(t));
}

void MbCircle::_ThirdDer(double t, MbVector& v) const {
    v = MbVector(radius * std::sin(t), -radius * std::cos(t));
}

// A radius no larger than minRadius gives a fixed 1e8 instead of dividing by almost nothing.
double MbCircle::Curvature(double&) const { return std::fabs(radius) > Math::minRadius ? 1.0 / radius : 1e8; }

bool MbCircle::HasLength(double& length) const {
    length = GetMetricLength();
    return true;
}

// The negated >= makes a NaN radius degenerate too.
bool MbCircle::IsDegenerate() const { return !(radius >= Math::minRadius) || radius > Math::maxRadius; }

double MbCircle::CalculateLengthT1T2(double t1, double t2, double) const {
    // A range through angle 0 is unrolled: from 3*pi/2 to pi/2 the end becomes 5*pi/2, and the
    // length is pi * radius.
    if (t2 < t1) t2 += Math::PI2;
    return (t2 - t1) * radius;
}

double MbCircle::GetMetricLength() const { return Math::PI2 * radius; }

MbCurve2D* MbCircle::Offset(double d) const { return new MbCircle(centre, radius - d); }

double MbCircle::Step(double, double sag) const {
    // Half the step has cosine 1 - sag/radius: radius 10 and sag 0.05 give about 0.2. At a tenth
    // of the radius the formula meets kCoarseStep.
    if (radius > Math::minRadius && radius > 10.0 * sag) return 2.0 * std::acos(1.0 - sag / radius);
    return kCoarseStep;
}

bool MbCircle::GetBreakInfo(MbBreakInfo& info) const {
    info.Reset(true, Math::PI2);
    return true;
}

MbCurve2D* MbCircle::Trimmed(double t1, double t2, int sense) const {
    if (std::fabs(t1 - t2) < Math::paramEpsilon) return nullptr;
    return new MbArc(*this, t1, t2, sense);
}

int MbCircle::DeletePart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    const double tmin = GetTMin(), tmax = GetTMax();
    CorrectParameter(t1);
    CorrectParameter(t2);
    const double d = std::fabs(t1 - t2);
    // Nothing or the whole circle would go: part2 stays null, and since the answer is 2 either way
    // the caller must look at part2.
    if (d <= Math::paramEpsilon || d >= (tmax - tmin) - Math::paramEpsilon) return 2;
    // What stays of the circle once the counter-clockwise piece t1..t2 is gone;
    // it replaces the circle.
    part2 = new MbArc(*this, t2, t1, 1);
    return 2;
}

// Keeping t1..t2 means deleting t2..t1, so DeletePart builds the arc from t1 counter-clockwise to
// t2.
int MbCircle::TrimmPart(double t1, double t2, MbCurve2D*& part2) { return DeletePart(t2, t1, part2); }

int MbCircle::PointRelative(const MbCartPoint& p) const {
    const double d = centre.DistanceToPoint(p);
    if (std::fabs(d - radius) < Math::LengthEps) return 0;
    return d >= radius ? -1 : 1;
}

void MbCircle::PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const {
    double a = PolarAngle(centre, p);
    params.Add(a);
    a += std::numbers::pi;
    NormalizeAngle(a);
    params.Add(a);
}

void MbCircle::IntersectHorizontal(double y, SArray<double>& params) const {
    if (IsDegenerate()) return;
    const double dy = y - centre.y;
    // Tested before the miss below, so a line outside by less than LengthEps still touches.
    if (std::fabs(std::fabs(dy) - radius) < Math::LengthEps) { // touching
        params.Add(dy > 0.0 ? std::numbers::pi / 2.0 : 1.5 * std::numbers::pi);
        return;
    }
    if (y <= centre.y - radius || y >= centre.y + radius) return;
    // Radius 5, dy = 3: a = atan2(3, 4) = 0.6435, b = 2.4981. With dy = -3 a starts negative,
    // hence the normalising.
    double a = std::atan2(dy, std::sqrt(radius * radius - dy * dy));
    NormalizeAngle(a);
    double b = std::numbers::pi - a;
    NormalizeAngle(b);
    params.Add(a);
    params.Add(b);
}

void MbCircle::IntersectVertical(double x, SArray<double>& params) const {
    if (IsDegenerate()) return;
    const double dx = x - centre.x;
    if (std::fabs(std::fabs(dx) - radius) < Math::LengthEps) {
        params.Add(dx > 0.0 ? 0.0 : std::numbers::pi);
        return;
    }
    if (x <= centre.x - radius || x >= centre.x + radius) return;
    // The root is positive, so a lies in (0, pi) and its mirror in (pi, 2*pi); neither needs
    // normalising.
    const double a = std::atan2(std::sqrt(radius * radius - dx * dx), dx);
    params.Add(a);
    params.Add(Math::PI2 - a);
}

void MbCircle::Isoclinal(const MbVector& v, SArray<double>& params) const {
    // The tangent runs a quarter turn ahead of its angle, so a horizontal v gives top and bottom.
    double a = v.DirectionAngle() + std::numbers::pi / 2.0;
    NormalizeAngle(a);
    double b = a + std::numbers::pi;
    NormalizeAngle(b);
    params.Add(a);
    params.Add(b);
}

bool MbCircle::DistanceAlong(double& t, double len, int sense) const {
    // A circle without a usable radius has no arc length to walk.
    if (radius == 0.0 || !std::isfinite(radius)) return false;
    // Radius 2, length pi, sense -1 from t = 0 gives -pi/2, normalised to 3*pi/2.
    t += len / radius * sense;
    NormalizeAngle(t);
    return true;
}

bool MbCircle::GetCentre(MbCartPoint& p) const {
    p = centre;
    return true;
}

// --- the rotation walk -----------------------------------------------------

bool MbCircle::CalcApproxParameters(double sag, double angle) const {
    const double r = radius;
    if (!(r > 0.0) || !std::isfinite(r) || !(sag <= r / 2.0))
        return false; // no circle to walk, or a sag of more than half the radius
    const double a = 2.0 * std::acos(1.0 - sag / r);
    int n = kMaxApproxSteps;
    // Compares without dividing, so a step of zero keeps 500. Radius 10, sag 1, full turn: a =
    // 0.902, 6.97 steps, rounded up to 7.
    if (a > 0.002 * angle) {
        const double steps = std::ceil(angle / a);
        n = steps > kMaxApproxSteps ? kMaxApproxSteps : (steps > 0.0 ? int(steps) : 1);
    }
    // Sharing the angle evenly, instead of stepping by a, lands the last step on the end angle.
    sinFi = std::sin(angle / n);
    cosFi = std::cos(angle / n);
    approxSteps = n;
    approxCount = 0;
    return true;
}

bool MbCircle::BeginApprox(double sag, MbCartPoint& first, bool& more) const {
    more = true;
    if (!CalcApproxParameters(CircleWalkSag(sag, radius), Math::PI2)) {
        more = false; // nothing to walk: no GetNextPoint may follow
        return false;
    }
    approxPnt = MbCartPoint(centre.x + radius, centre.y);
    first = approxPnt;
    return true;
}

bool MbCircle::GetNextPoint(MbCartPoint& p) const {
    const double dx = approxPnt.x - centre.x, dy = approxPnt.y - centre.y;
    approxPnt = MbCartPoint(centre.x + dx * cosFi - dy * sinFi, centre.y + dx * sinFi + dy * cosFi);
    p = approxPnt;
    ++approxCount;
    // False comes with the last point, not after it, so p still counts.
    return approxCount < approxSteps;
}

void MbCircle::CalculatePolygon(double sag, MbPolygon& polygon) const {
    // The walk hands out at most one point per step plus the first, so the
    // reservation by the step is capped there.
    const double h = Step(0.0, CircleWalkSag(sag, radius));
    double reserve = 2.0;
    if (h > 1e-10) reserve = std::min((GetTMax() - GetTMin()) / h + 2.0, double(kMaxApproxSteps + 2));
    // Radius 10, sag 1: 8.97 truncates to 8, the first point plus seven steps.
    polygon.Reserve(uint32_t(reserve));
    MbCartPoint p;
    bool more = false;
    if (!BeginApprox(sag, p, more)) return;
    polygon.AddPoint(p);
    while (more) {
        more = GetNextPoint(p);
        polygon.AddPoint(p);
    }
}

// --- stream ----------------------------------------------------------------

void MbCircle::Read(reader& in, MbCircle* circle) {
    MbCurve2D::Read(in, circle);
    double x = 0.0, y = 0.0, r = 0.0;
    in >> x >> y >> r;
    // An infinite value or a short record makes no circle: it reads as the
    // degenerate circle of radius 0 at the finite part of the centre.
    if (!in.good() || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(r)) {
        x = std::isfinite(x) ? x : 0.0;
        y = std::isfinite(y) ? y : 0.0;
        r = 0.0;
    }
    circle->centre = MbCartPoint(x, y);
    circle->radius = r;
}

// Read takes the three doubles in this order; change both together.
void MbCircle::Write(writer& out, const MbCircle* circle) {
    MbCurve2D::Write(out, circle);
    out << circle->centre.x << circle->centre.y << circle->radius;
}
