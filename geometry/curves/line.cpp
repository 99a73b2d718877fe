/*
 * Models an infinite line as an origin and a direction, normally of length 1, so that a parameter
 * is a signed distance from the origin. Side tests, point distances and rectangle visibility rest
 * on SideOf, and pieces cut from the line become MbLineSeg objects. A zero direction makes the
 * line degenerate. Of the two functions that intersect lines, one gives just the point; the other
 * also gives both parameters and recognises coinciding lines.
 */
#include "geometry/curves/line.h"

#include <cmath>

#include "geometry/curves/break_info.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MbLine);

namespace {

// Tolerances of the line's own tests, fixed whatever Math says.
constexpr double kCornerEps = 1e-10;

// Strictly inside the range widened by kCornerEps.
bool InWidened(double v, double lo, double hi) { return v > lo - kCornerEps && v < hi + kCornerEps; }

} // namespace

MbLine::MbLine(const MbCartPoint& p, const MbVector& v) : origin(p), direction(v.x, v.y) {
    double len = v.Length();
    // A zero vector is kept as it is instead of being divided by its length.
    if (len != 0.0) direction = MbDirection(v.x / len, v.y / len);
}

MbLine::MbLine(const MbCartPoint& p, double angle) : origin(p), direction(std::cos(angle), std::sin(angle)) {}

MbLine::MbLine(const MbCartPoint& p1, const MbCartPoint& p2) : origin(p1), direction(p1, p2) {}

MbLine::MbLine(double a, double b, double c) { Init(a, b, c); }

void MbLine::Init(double a, double b, double c) {
    // The origin is where ax + by + c = 0 meets an axis, the x axis by preference. For 3, 4, -6 it
    // is (2, 0) with direction (0.8, -0.6), and SideOf then equals (3x + 4y - 6) / 5, so it has
    // the sign of the equation's left side. With a and b both within FloatEps, c is ignored.
    if (std::fabs(a) > Math::FloatEps)
        origin = MbCartPoint(-c / a, 0.0);
    else if (std::fabs(b) > Math::FloatEps)
        origin = MbCartPoint(0.0, -c / b);
    else
        origin = MbCartPoint(0.0, 0.0);
    double len = std::hypot(a, b);
    direction = len != 0.0 ? MbDirection(b / len, -a / len) : MbDirection(b, -a);
}

double MbLine::SideOf(double x, double y) const {
    // The cross product of the direction with the vector from the origin, positive to the left of
    // the direction.
    return (y - origin.y) * direction.x - (x - origin.x) * direction.y;
}

// The array must have room for two points; the result says how many were filled. The
// near-horizontal and near-vertical cases come first because the general part divides by both
// components of the direction.
int MbLine::IntersectRect(const MbRect& r, MbCartPoint* points) const {
    const double e = Math::LengthEps;
    const double x1 = r.xmin, y1 = r.ymin, x2 = r.xmax, y2 = r.ymax;
    if (x2 + e < x1 - e || y2 + e < y1 - e) return 0;

    if (std::fabs(direction.y) < Math::AngleEps) { // horizontal
        if (!InWidened(origin.y, y1, y2)) return 0;
        points[0] = MbCartPoint(x1, origin.y);
        if (std::fabs(x2 - x1) < e) return 1;
        points[1] = MbCartPoint(x2, origin.y);
        return 2;
    }
    if (std::fabs(direction.x) < Math::AngleEps) { // vertical
        if (!InWidened(origin.x, x1, x2)) return 0;
        points[0] = MbCartPoint(origin.x, y1);
        if (std::fabs(y2 - y1) < e) return 1;
        points[1] = MbCartPoint(origin.x, y2);
        return 2;
    }

    int n = 0;
    const double k = direction.x / direction.y;
    double xa = origin.x + (y1 - origin.y) * k;
    if (InWidened(xa, x1, x2)) points[n++] = MbCartPoint(xa, y1);
    if (std::fabs(y2 - y1) < e) return n;
    double xb = origin.x + (y2 - origin.y) * k;
    if (InWidened(xb, x1, x2)) points[n++] = MbCartPoint(xb, y2);
    if (n == 2) return 2;

    const double m = direction.y / direction.x;
    const MbCartPoint side[2] = {{x1, origin.y + (x1 - origin.x) * m}, {x2, origin.y + (x2 - origin.x) * m}};
    auto counts = [&](const MbCartPoint& c) { return InWidened(c.y, y1, y2); };
    // A line that misses both the bottom and the top edge can only pass from side to side.
    if (n == 0) {
        if (counts(side[0])) points[n++] = side[0];
        if (std::fabs(x2 - x1) < e) return n;
        if (counts(side[1])) points[n++] = side[1];
        return n;
    }
    if (std::fabs(x2 - x1) < e) return 1;
    // A first hit at a corner is found again on a side edge, so the second point must differ from
    // it by LengthEps in some coordinate. In the rectangle 0..4 by 0..2, a line of slope 1/4
    // through (0, 0) hits the bottom there and misses the top at x = 8; the left edge repeats (0,
    // 0), and the right edge supplies (4, 1).
    for (const MbCartPoint& c : side) {
        if (counts(c) && (std::fabs(c.x - points[0].x) >= e || std::fabs(c.y - points[0].y) >= e)) {
            points[1] = c;
            return 2;
        }
    }
    return 1;
}

void MbLine::Transform(const MbMatrix& m) {
    origin.Transform(m);
    direction.Transform(m);
}

bool MbLine::IsVisibleInRect(const MbRect& r, bool) const {
    // The rectangle is convex, so the line misses it exactly when all corners lie strictly on one
    // side; a corner on the line counts as touching.
    const MbCartPoint corners[4] = {{r.xmin, r.ymin}, {r.xmin, r.ymax}, {r.xmax, r.ymax}, {r.xmax, r.ymin}};
    bool firstNegative = false;
    for (int i = 0; i < 4; ++i) {
        double s = SideOf(corners[i].x, corners[i].y);
        if (std::fabs(s) < kCornerEps) return true;
        if (i == 0)
            firstNegative = s < 0.0;
        else if ((s < 0.0) != firstNegative)
            return true;
    }
    return false;
}

bool SegmentVisibleInRect(const MbCartPoint& start, const MbCartPoint& end, const MbLine& line,
                          const MbRect& r) {
    constexpr double e = 1e-6;
    // Bits 1, 2, 4 and 8 mark a point left, right, below and above the widened rectangle; 0 means
    // inside.
    auto outcode = [&](const MbCartPoint& p) {
        return (p.x < r.xmin - e ? 1 : 0) | (p.x > r.xmax + e ? 2 : 0) | (p.y < r.ymin - e ? 4 : 0) |
               (p.y > r.ymax + e ? 8 : 0);
    };
    const int c1 = outcode(start), c2 = outcode(end);
    if (c1 == 0 || c2 == 0) return true;
    if (c1 & c2) return false;                          // both beyond the same side
    if ((c1 | c2) == 3 || (c1 | c2) == 12) return true; // across the rectangle within its band
    // The line must be the one through both ends. They share no outside zone here, so if the line
    // enters the rectangle, it does so between them. For 0..4 by 0..2, the ends (-1, 1) and (2, 3)
    // have codes 1 and 8, and the corners (0, 0) and (0, 2) lie on opposite sides: visible.
    return line.IsVisibleInRect(r, false);
}

double MbLine::DistanceToPoint(const MbCartPoint& p) const { return std::fabs(SideOf(p.x, p.y)); }

bool MbLine::IsSame(const MbCurve2D& other) const {
    if (other.IsA() != ct_Line) return false;
    const auto& l = static_cast<const MbLine&>(other);
    const double e = Math::LengthEps;
    // This compares the representation: the same points described from another origin or in the
    // opposite direction do not count as the same line.
    return std::fabs(origin.x - l.origin.x) < e && std::fabs(origin.y - l.origin.y) < e &&
           std::fabs(direction.x - l.direction.x) < e && std::fabs(direction.y - l.direction.y) < e;
}

bool MbLine::Scale(double sx, double sy, double& factor) {
    origin.x *= sx;
    origin.y *= sy;
    direction.x *= sx;
    direction.y *= sy;
    // The factor is the stretch of the parameter: (0.6, 0.8) scaled by 5 both ways becomes (3, 4),
    // so t turns into 5t. If the direction collapses to zero, the answer is false and the origin
    // stays scaled.
    factor = std::hypot(direction.x, direction.y);
    if (factor == 0.0) return false;
    direction = MbDirection(direction.x / factor, direction.y / factor);
    return true;
}

MbCurve2D* MbLine::Offset(double d) const {
    // A positive d moves the line to its left, the side where SideOf is positive.
    return new MbLine(MbCartPoint(origin.x - d * direction.y, origin.y + d * direction.x), direction);
}

bool MbLine::GetBreakInfo(MbBreakInfo& info) const {
    info.Reset(false, 0.0);
    return true;
}

MbCurve2D* MbLine::Trimmed(double t1, double t2, int sense) const {
    if (std::fabs(t2 - t1) < Math::paramEpsilon) return nullptr;
    return new MbLineSeg(*this, t1, t2, sense);
}

int MbLine::DeletePart(double, double, MbCurve2D*& part2) {
    part2 = nullptr;
    return 0;
}

int MbLine::TrimmPart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    // The piece runs from t1 to t2 in either order. The result 2 tells the caller to discard the
    // line itself; for an empty range nothing replaces it.
    if (std::fabs(t2 - t1) > Math::paramEpsilon) part2 = new MbLineSeg(*this, t1, t2, t1 < t2 ? 1 : -1);
    return 2;
}

int MbLine::PointRelative(const MbCartPoint& p) const {
    double s = SideOf(p.x, p.y);
    if (std::fabs(s) < Math::LengthEps) return 0;
    return s > 0.0 ? 1 : -1;
}

void MbLine::PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const {
    params.Add(PointProjection(p));
}

void MbLine::IntersectHorizontal(double y, SArray<double>& params) const {
    if (std::fabs(direction.y) >= Math::AngleEps) params.Add((y - origin.y) / direction.y);
}

void MbLine::IntersectVertical(double x, SArray<double>& params) const {
    if (std::fabs(direction.x) >= Math::AngleEps) params.Add((x - origin.x) / direction.x);
}

bool MbLine::DistanceAlong(double& t, double len, int sense) const {
    t += sense * len;
    return true;
}

void MbLine::Read(reader& in, MbLine* line) {
    MbCurve2D::Read(in, line);
    double v[4] = {};
    in >> v[0] >> v[1] >> v[2] >> v[3];
    // An infinite coordinate makes no line: it reads as the degenerate line of
    // zero direction, at the finite part of the origin.
    bool finite = std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]) && std::isfinite(v[3]);
    line->origin = MbCartPoint(std::isfinite(v[0]) ? v[0] : 0.0, std::isfinite(v[1]) ? v[1] : 0.0);
    line->direction = finite ? MbDirection(v[2], v[3]) : MbDirection(0.0, 0.0);
}

void MbLine::Write(writer& out, const MbLine* line) {
    MbCurve2D::Write(out, line);
    out << line->origin.x << line->origin.y << line->direction.x << line->direction.y;
}

int IntersectLineLine(const MbLine& l1, const MbLine& l2, MbCartPoint& p) {
    // Solves o1 + t1 d1 = o2 + t2 d2. For unit directions det is, up to sign, the sine of the
    // angle between them. With (0, 0) along (1, 0) and (3, -2) along (0, 1), det is -1, t2 is 2
    // and t1 is 3, which gives the point (3, 0).
    const double det = l1.direction.y * l2.direction.x - l1.direction.x * l2.direction.y;
    if (std::fabs(det) < Math::AngleEps) return 0;
    const double dx = l2.origin.x - l1.origin.x, dy = l2.origin.y - l1.origin.y;
    const double t2 = (l1.direction.x * dy - l1.direction.y * dx) / det;
    // Dividing by the larger component of the direction avoids one that is zero or close to it.
    const double t1 = std::fabs(l1.direction.x) > std::fabs(l1.direction.y)
                          ? (l2.direction.x * t2 + dx) / l1.direction.x
                          : (l2.direction.y * t2 + dy) / l1.direction.y;
    l1._PointOn(t1, p);
    return 1;
}

int IntersectLineLine(const MbLine* l1, const MbLine* l2, MbCrossPoint& r) {
    r.curve1 = l1;
    r.curve2 = l2;
    const double det = l1->direction.y * l2->direction.x - l1->direction.x * l2->direction.y;
    if (std::fabs(det) >= Math::AngleEps) {
        const double dx = l2->origin.x - l1->origin.x, dy = l2->origin.y - l1->origin.y;
        r.t2 = (l1->direction.x * dy - l1->direction.y * dx) / det;
        r.t1 = std::fabs(l1->direction.x) > std::fabs(l1->direction.y)
                   ? (l2->direction.x * r.t2 + dx) / l1->direction.x
                   : (l2->direction.y * r.t2 + dy) / l1->direction.y;
        l1->_PointOn(r.t1, r.p);
        r.state = 0;
        return 1;
    }
    // Within AngleEps the lines are one where the stretch between their
    // origins lies within LengthEps of both: the gap is linear along them, so
    // each origin is measured from the other line, whichever comes first.
    if (!(l1->DistanceToPoint(l2->origin) < Math::LengthEps &&
          l2->DistanceToPoint(l1->origin) < Math::LengthEps))
        return 0;
    // Coinciding lines have no single crossing, so the first origin stands for it and state 1
    // marks the case. Origins (5, 0) and (2, 0), both along (1, 0), give t1 = 0 and t2 = 3.
    r.p = l1->origin;
    r.t1 = 0.0;
    r.t2 = (l1->origin - l2->origin).Dot(MbVector(l2->direction));
    r.state = 1;
    return 1;
}
