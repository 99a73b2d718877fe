// Open ends that stop just short of a line or a circle: an arc, a segment, a
// NURBS curve or a contour whose extension beyond its end meets the other
// curve within a few 1e-6 of the size. A point is given there only where the
// end itself lies on the other curve to the pair's contact tolerance, and
// every point given lies on both curves, at parameters in their ranges.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "geometry/contours/contour.h"
#include "geometry/contours/cross_point_merge.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs.h"
#include "tests/geometry/support/either_way.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace open_ends_test {

using namespace geotest;

namespace {

// A curve with an open end, and the other curve placed by that end.
struct EndCase {
    std::unique_ptr<MbCurve2D> curve;
    std::unique_ptr<MbCurve2D> other;
    const MbCurve2D* piece = nullptr; // the piece of the end (the curve, or a contour's)
    std::string what;
};

// The distance of p from a line or a circle.
double DistanceFrom(const MbCurve2D& other, const MbCartPoint& p) {
    if (other.IsA() == ct_Circle) {
        const auto& c = static_cast<const MbCircle&>(other);
        return std::fabs(p.DistanceToPoint(c.centre) - std::fabs(c.radius));
    }
    const auto& l = static_cast<const MbLine&>(other);
    return std::fabs((p - l.origin).Cross(MbVector(l.direction)));
}

// The end of the curve at its start or its end, and the unit tangent there
// pointing out of the curve.
void EndOf(const MbCurve2D& c, bool atStart, MbCartPoint& end, MbVector& out) {
    const double t = atStart ? c.GetTMin() : c.GetTMax();
    end = PointAt(c, t);
    out = FirstDerAt(c, t);
    out.Normalize();
    if (atStart) out = -out;
}

// Every point given for the pair (both orders alike) lies within tol of
// both curves at its own parameters, inside their ranges (a straight end
// within AngleEps of a line shares its line to LengthEps: MeetSegments);
// where the end lies within half the tolerance of its piece's pair and the curve meets it (reach: it
// crosses the other curve before its end or its extension crosses it within
// LengthEps), a point lies by the end (within the cluster distance).
void CheckEnd(const EndCase& c, const MbCartPoint& end, bool reach, int i) {
    const MbCurve2D& a = *c.curve;
    const MbCurve2D& b = *c.other;
    SArray<MbCrossPoint> got;
    IntersectEitherWay(&a, &b, got);
    const double size = PairExtent(a, b);
    bool alongLine = false;
    if (b.IsA() == ct_Line && (c.piece->IsA() == ct_LineSeg || c.piece->IsA() == ct_LineSegment)) {
        MbVector along = FirstDerAt(*c.piece, c.piece->GetTMin());
        along.Normalize();
        alongLine =
            std::fabs(along.Cross(MbVector(static_cast<const MbLine&>(b).direction))) < Math::AngleEps;
    }
    const double tol = alongLine ? Math::LengthEps : ContactTolerance(size);
    const double slack = 1e-15 * size;
    bool byEnd = false;
    for (const MbCrossPoint& r : got) {
        EXPECT_GE(r.t1, a.GetTMin()) << i << " " << c.what;
        EXPECT_LE(r.t1, a.GetTMax()) << i << " " << c.what;
        EXPECT_LE(PointAt(a, r.t1).DistanceToPoint(r.p), tol + slack) << i << " " << c.what;
        EXPECT_LE(PointAt(b, r.t2).DistanceToPoint(r.p), tol + slack) << i << " " << c.what;
        EXPECT_LE(DistanceFrom(b, PointAt(a, r.t1)), tol + slack) << i << " " << c.what;
        byEnd = byEnd || r.p.DistanceToPoint(end) <= kContactClusterShare * size;
    }
    // A contour's pieces meet the other curve to their own tolerance.
    const double endTol = ContactTolerance(PairExtent(*c.piece, b));
    if (reach && DistanceFrom(b, end) <= 0.5 * endTol) {
        EXPECT_TRUE(byEnd) << i << " " << c.what << ": the end's point lost";
    }
}

// A line or a circle through the point `beyond` of the size along the
// tangent out of the end (negative: inside the curve), at the angle to it.
std::unique_ptr<MbCurve2D> OtherBy(CurveGenerator& gen, const MbCartPoint& end, const MbVector& out,
                                   double size, double beyond, double angle, bool circle, std::string& what) {
    const MbCartPoint at = end + out * (beyond * size);
    const double side = gen.Chance(0.5) ? 1.0 : -1.0;
    MbVector dir = out * std::cos(angle) + MbVector(-out.y, out.x) * (side * std::sin(angle));
    dir.Normalize();
    char text[96];
    std::snprintf(text, sizeof text, " beyond %.3g angle %.3g", beyond, angle);
    what += text;
    if (!circle) {
        what += " line";
        return std::make_unique<MbLine>(at, MbDirection(dir));
    }
    const double radius = gen.Uniform(0.3, 2.0) * size;
    const double turn = gen.Chance(0.5) ? 1.0 : -1.0;
    what += " circle";
    return std::make_unique<MbCircle>(at + MbVector(-dir.y, dir.x) * (turn * radius), radius);
}

// The curve whose end is tried: an arc, a segment of either class, an open
// NURBS curve.
std::unique_ptr<MbCurve2D> EndPiece(CurveGenerator& gen, int kind, std::string& what) {
    switch (kind) {
    case 0: {
        const double a0 = gen.Uniform(0.0, 2.0 * std::numbers::pi), span = gen.Uniform(0.2, 5.5);
        const int sense = gen.Chance(0.5) ? 1 : -1;
        what = "arc";
        return std::make_unique<MbArc>(gen.Point(50.0), gen.Uniform(0.5, 60.0), a0, a0 + span, sense);
    }
    case 1: {
        const MbCartPoint p = gen.Point(50.0);
        what = "segment";
        return std::make_unique<MbLineSegment>(p, p + gen.Vector(40.0));
    }
    case 2: {
        const MbCartPoint p = gen.Point(50.0);
        what = "line piece";
        return std::make_unique<MbLineSeg>(p, p + gen.Vector(40.0));
    }
    default: {
        TestCurve t = gen.Nurbs(false);
        what = t.what;
        return std::move(t.curve);
    }
    }
}

// The piece, or a contour of a segment and the piece, ending at the piece's
// end or starting at its start.
EndCase DrawCase(CurveGenerator& gen, bool& atStart) {
    EndCase c;
    const int kind = gen.Int(0, 3);
    std::unique_ptr<MbCurve2D> piece = EndPiece(gen, kind, c.what);
    atStart = gen.Chance(0.5);
    c.piece = piece.get();
    if (!gen.Chance(0.3)) {
        c.curve = std::move(piece);
        return c;
    }
    auto contour = std::make_unique<MbContour>();
    const MbCartPoint from = PointAt(*piece, piece->GetTMin()), to = PointAt(*piece, piece->GetTMax());
    if (atStart) {
        contour->AddSegment(piece.release());
        contour->AddSegment(new MbLineSegment(to, to + gen.Vector(30.0)));
    } else {
        contour->AddSegment(new MbLineSegment(from - gen.Vector(30.0), from));
        contour->AddSegment(piece.release());
    }
    c.what = "contour ending in " + c.what;
    c.curve = std::move(contour);
    return c;
}

} // namespace

// An end on the other curve within the pair's tolerance (about 1e-8 here)
// is the point, at the end's parameter; an end farther off is none, however
// near beyond it the extension meets the other curve (within LengthEps):
// - an arc (radius 10, angles 0 to 1) whose circle a line through its centre
//   or a circle crossing square to it meets 5e-10 or 5e-8 of angle beyond
//   its end, the end 5e-9 or 5e-7 from it (the line's case in 40 digits:
//   4.999999980e-9 and 4.999999987e-7), the tolerance 9.6e-9;
// - an open contour of that arc and a segment, met so beyond its start;
// - a trimmed line and a segment of its end points, (0, 0) to (10, 0), whose
//   extension a line crosses 3e-7 before the start at angles 0.01 and 0.5,
//   the start 2.99995e-9 or 1.438e-7 from it in 40 digits, the tolerance
//   1e-8 (the first lay beyond paramEpsilon on the trimmed line, lost; the
//   second was given on the segment at its start, its point 3e-7 off it).
// Both orders.
TEST(OpenEnds, AMeetingBeyondAnEndIsTheEndsOnlyWhereTheEndLiesOnTheOther) {
    const MbArc arc(MbCartPoint(0, 0), 10.0, 0.0, 1.0, 1);
    MbContour contour;
    const MbCartPoint arcEnd = PointAt(arc, arc.GetTMax());
    ASSERT_TRUE(contour.AddSegment(arc.Duplicate()));
    ASSERT_TRUE(contour.AddSegment(new MbLineSegment(arcEnd, arcEnd + MbVector(-3.0, 1.0))));
    const MbLineSeg piece(MbCartPoint(0, 0), MbCartPoint(10, 0));
    const MbLineSegment segment(MbCartPoint(0, 0), MbCartPoint(10, 0));
    // A circle of radius 5 square to the arc's circle through its point at
    // the angle a.
    auto squareCircle = [](double a) {
        const MbCartPoint q(10.0 * std::cos(a), 10.0 * std::sin(a));
        return std::make_unique<MbCircle>(q + MbVector(-std::sin(a), std::cos(a)) * 5.0, 5.0);
    };
    struct Case {
        const MbCurve2D* curve;
        std::unique_ptr<MbCurve2D> other;
        bool atStart; // the end met: the curve's start or its end
        bool meets;
        const char* what;
    };
    Case cases[] = {
        {&arc, std::make_unique<MbLine>(MbCartPoint(0, 0), MbDirection(1.0 + 5e-10)), false, true,
         "arc, line"},
        {&arc, std::make_unique<MbLine>(MbCartPoint(0, 0), MbDirection(1.0 + 5e-8)), false, false,
         "arc, line"},
        {&arc, squareCircle(1.0 + 5e-10), false, true, "arc, circle"},
        {&arc, squareCircle(1.0 + 5e-8), false, false, "arc, circle"},
        {&contour, std::make_unique<MbLine>(MbCartPoint(0, 0), MbDirection(-5e-10)), true, true,
         "contour, line"},
        {&contour, std::make_unique<MbLine>(MbCartPoint(0, 0), MbDirection(-5e-8)), true, false,
         "contour, line"},
        {&piece, std::make_unique<MbLine>(MbCartPoint(-3e-7, 0), MbDirection(0.01)), true, true,
         "trimmed line"},
        {&piece, std::make_unique<MbLine>(MbCartPoint(-3e-7, 0), MbDirection(0.5)), true, false,
         "trimmed line"},
        {&segment, std::make_unique<MbLine>(MbCartPoint(-3e-7, 0), MbDirection(0.01)), true, true, "segment"},
        {&segment, std::make_unique<MbLine>(MbCartPoint(-3e-7, 0), MbDirection(0.5)), true, false, "segment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.meets ? ", meeting" : ", short"));
        const double end = c.atStart ? c.curve->GetTMin() : c.curve->GetTMax();
        SArray<MbCrossPoint> got;
        IntersectEitherWay(c.curve, c.other.get(), got);
        uint32_t atEnd = 0;
        for (const MbCrossPoint& r : got) {
            EXPECT_GE(r.t1, c.curve->GetTMin());
            EXPECT_LE(r.t1, c.curve->GetTMax());
            EXPECT_LE(DistanceFrom(*c.other, PointAt(*c.curve, r.t1)), 1e-8);
            EXPECT_LE(PointAt(*c.other.get(), r.t2).DistanceToPoint(r.p), 1e-8);
            if (r.t1 == end) {
                ++atEnd;
                EXPECT_EQ(r.p.DistanceToPoint(PointAt(*c.curve, end)), 0.0);
            }
        }
        EXPECT_EQ(atEnd, c.meets ? 1u : 0u);
        if (!c.meets) {
            EXPECT_EQ(got.Count(), 0u);
        }
    }
}

// An end whose extension meets a line or a circle just beyond it, square or
// at a shallow angle: a point by the end where the end lies within the
// tolerance of the pair, none where it lies two tolerances off or more;
// every point on both curves.
// - an open cubic NURBS, searched within its range only (it gave no point
//   where the crossing lay half a tolerance beyond its end);
// - an arc (radius 10, angles 0 to 1) met at 1e-6 and 1e-7 rad: the closed
//   forms merge the two crossings into a touch at the tangent point, which
//   may lie beyond the end (it was dropped there).
// Both orders.
TEST(OpenEnds, AnEndOnTheOtherJustShortOfItsMeetingIsAPoint) {
    const MbNurbs cubic = OpenCubic(false);
    const MbArc arc(MbCartPoint(0, 0), 10.0, 0.0, 1.0, 1);
    struct Case {
        const MbCurve2D* curve;
        double beyond; // along the tangent out of the end, in tolerances of the pair
        double angle;
        bool circle;
    };
    const Case cases[] = {
        {&cubic, 0.5, 0.5 * std::numbers::pi, false},
        {&cubic, 0.5, 0.5 * std::numbers::pi, true},
        {&cubic, 3.0, 0.5 * std::numbers::pi, false},
        {&cubic, 10.0, 0.5 * std::numbers::pi, true},
        {&cubic, 0.5, 1e-3, false},
        {&cubic, 3e4, 1e-5, true},
        {&arc, 0.5, 1e-6, false},
        {&arc, 0.5, 1e-7, true},
        {&arc, 50.0, 1e-7, false},
        {&arc, 10.0, 0.5 * std::numbers::pi, true},
    };
    for (const Case& c : cases) {
        MbCartPoint end;
        MbVector out;
        EndOf(*c.curve, false, end, out);
        const double size = PairExtent(*c.curve, *c.curve);
        const double tol = ContactTolerance(size);
        const MbCartPoint at = end + out * (c.beyond * tol);
        const MbVector dir = out * std::cos(c.angle) + MbVector(-out.y, out.x) * std::sin(c.angle);
        std::unique_ptr<MbCurve2D> other;
        if (c.circle) {
            other = std::make_unique<MbCircle>(at + MbVector(-dir.y, dir.x) * size, size);
        } else {
            other = std::make_unique<MbLine>(at, MbDirection(dir));
        }
        const double off = DistanceFrom(*other, end),
                     pairTol = ContactTolerance(PairExtent(*c.curve, *other));
        SCOPED_TRACE(std::string(c.curve == &cubic ? "cubic" : "arc") + (c.circle ? ", circle" : ", line") +
                     " beyond " + std::to_string(c.beyond) + " angle " + std::to_string(c.angle));
        ASSERT_TRUE(off <= 0.6 * pairTol || off >= 2.0 * pairTol) << off << " " << pairTol;
        SArray<MbCrossPoint> got;
        IntersectEitherWay(c.curve, other.get(), got);
        uint32_t byEnd = 0;
        for (const MbCrossPoint& r : got) {
            EXPECT_LE(DistanceFrom(*other, PointAt(*c.curve, r.t1)), pairTol);
            EXPECT_LE(PointAt(*other, r.t2).DistanceToPoint(r.p), pairTol);
            if (r.p.DistanceToPoint(end) <= kContactClusterShare * size) ++byEnd;
        }
        EXPECT_EQ(byEnd, off <= pairTol ? 1u : 0u) << off << " " << pairTol;
    }
}

// A few hundred ends a seed: the crossing with the extension lies 1e-10 to
// 1e-5 of the size beyond the end or before it, at angles from square down
// to 1e-7, against a line and a circle; a NURBS end as any other.
TEST(CrossingProperty, OpenEndsShortOfALineOrCircle) {
    CurveGenerator gen(PropertySeed(8021));
    const int n = PropertyCurveCount();
    for (int i = 0; i < n; ++i) {
        bool atStart = false;
        EndCase c = DrawCase(gen, atStart);
        MbCartPoint end;
        MbVector out;
        EndOf(*c.curve, atStart, end, out);
        MbRect box;
        c.curve->AddYourGabaritTo(box);
        const double size = std::hypot(box.xmax - box.xmin, box.ymax - box.ymin);
        const double beyond = std::pow(10.0, gen.Uniform(-10.0, -5.0)) * (gen.Chance(0.8) ? 1.0 : -1.0);
        const double angle = gen.Chance(0.3) ? std::pow(10.0, gen.Uniform(-7.0, -1.0))
                                             : gen.Uniform(0.1, 0.5 * std::numbers::pi);
        c.what += atStart ? " at its start" : " at its end";
        c.other = OtherBy(gen, end, out, size, beyond, angle, gen.Chance(0.5), c.what);
        CheckEnd(c, end, beyond < 0.0 || beyond * size <= 0.5 * Math::LengthEps, i);
        if (::testing::Test::HasFailure()) return;
    }
}

} // namespace open_ends_test
