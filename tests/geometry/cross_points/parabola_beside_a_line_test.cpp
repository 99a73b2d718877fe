// A parabola whose low point lies just beside a straight curve (a line, a
// segment of either class, an order-2 NURBS curve) or a big circle: the
// parabola y = a x^2 + d of order 3 or raised to 4, plain or rational (the
// same curve on a reparameterisation), its low point inside a span, at a
// knot or beside one, turned and scaled. Where d lies above the other curve
// the two do not meet (a touch at most, while d is within the tolerance);
// where it lies below, they cross at x = +-sqrt(-d / a): two crossings where
// those lie farther apart than the cluster distance, one touch where they lie
// closer (one contact, the curves on one side beyond it both ways). Both
// argument orders give the same points.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/contours/cross_point_merge.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/splines/nurbs.h"
#include "tests/geometry/support/either_way.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace parabola_beside_a_line_test {

using namespace geotest;

namespace {

// The frame of a case: x along the straight curve, y away from it, turned by
// angle, scaled by scale and moved to origin.
struct Frame {
    MbCartPoint origin;
    double angle = 0.0;
    double scale = 1.0;

    MbCartPoint At(double x, double y) const {
        const double c = std::cos(angle), s = std::sin(angle);
        return MbCartPoint(origin.x + scale * (c * x - s * y), origin.y + scale * (s * x + c * y));
    }
    MbVector Along(double x, double y) const {
        const double c = std::cos(angle), s = std::sin(angle);
        return MbVector(c * x - s * y, s * x + c * y);
    }
    // x of a world point in the frame.
    double X(const MbCartPoint& p) const {
        const MbVector v = Along(1.0, 0.0);
        return ((p.x - origin.x) * v.x + (p.y - origin.y) * v.y) / scale;
    }
};

// y = a x^2 + d for x in [-left, right] in the frame, a quadratic NURBS
// whose x runs linearly in its parameter on [0, 1], rational with the
// weights 1, c, c^2 (the same curve, run unevenly), knots inserted at
// `knots`, its order raised to 4 where cubic. `low` is given the parameter of
// the low point.
MbNurbs Parabola(const Frame& f, double a, double d, double left, double right, double c, bool cubic,
                 const std::vector<double>& knots, double& low) {
    const auto y = [&](double u, double v) { return a * u * v + d; }; // the blossom
    MbNurbs n = Make(3, false,
                     Pts({f.At(-left, y(-left, -left)), f.At(0.5 * (right - left), y(-left, right)),
                          f.At(right, y(right, right))}),
                     Vals({1.0, c, c * c}), Vals({0, 0, 0, 1, 1, 1}));
    const double s = left / (left + right);
    low = s / (s + c * (1.0 - s)); // where c t / (1 - t + c t) = s
    for (double k : knots) {
        double t = k;
        n.InsertKnots(t, 1, 0.0);
    }
    if (cubic) {
        EXPECT_TRUE(n.RaiseDegree(4, 0.0));
    }
    return n;
}

// The straight curves (and the big circle) beside the parabola, along the
// frame's x axis from x0 to x1 (a line all along).
enum class Beside { line, segment, plainSegment, nurbs2, circleBelow, circleAbove };

const char* Name(Beside kind) {
    switch (kind) {
    case Beside::line: return "a line";
    case Beside::segment: return "a segment";
    case Beside::plainSegment: return "a segment of its end points";
    case Beside::nurbs2: return "an order-2 NURBS";
    case Beside::circleBelow: return "a circle below";
    case Beside::circleAbove: return "a circle above";
    }
    return "";
}

// The other curve of the pair; a circle of radius r (in the frame) touches
// the x axis at the origin, its centre below or above: the gap between the
// curves grows by x^2 / 2r or shrinks by it (added to a).
std::unique_ptr<MbCurve2D> Other(const Frame& f, Beside kind, double x0, double knot, double x1, double r,
                                 double& a) {
    switch (kind) {
    case Beside::line: return std::make_unique<MbLine>(f.At(x0, 0.0), MbDirection(f.Along(1.0, 0.0)));
    case Beside::segment: return std::make_unique<MbLineSeg>(f.At(x0, 0.0), f.At(x1, 0.0));
    case Beside::plainSegment: return std::make_unique<MbLineSegment>(f.At(x0, 0.0), f.At(x1, 0.0));
    case Beside::nurbs2:
        return std::make_unique<MbNurbs>(Make(2, false, Pts({f.At(x0, 0.0), f.At(knot, 0.0), f.At(x1, 0.0)}),
                                              Vals({1, 1, 1}), Vals({0, 0, 0.5, 1, 1})));
    case Beside::circleBelow:
    case Beside::circleAbove: {
        const bool below = kind == Beside::circleBelow;
        a += (below ? 0.5 : -0.5) / r;
        return std::make_unique<MbCircle>(f.At(0.0, below ? -r : r), r * f.scale);
    }
    }
    return nullptr;
}

// What the pair must give, the gap between the curves being a x^2 + d in
// the frame (tol and cluster in the frame's units too): nothing where the
// low point lies beyond the tolerance above; one touch at most where it
// lies within it above, or within rounding below; one touch where it lies
// within the tolerance below, both crossings closer than the cluster
// distance (one contact, the curves on one side beyond it both ways); two
// crossings where it lies beyond the tolerance below. Places between (a dip
// as deep as the tolerance, crossings as far apart as the cluster distance,
// curves within the tolerance of each other longer than that) are not
// judged. Empty where the points given are right, else what was expected.
std::string Judge(const SArray<MbCrossPoint>& got, double a, double d, double tol, double cluster) {
    int crossings = 0, touches = 0;
    for (const MbCrossPoint& r : got) (r.state == 0 ? crossings : touches)++;
    const double apart = d < 0.0 ? 2.0 * std::sqrt(-d / a) : 0.0;
    const double within = 2.0 * std::sqrt(std::max(0.0, tol - d) / a);
    constexpr double kRounding = 1e-13;
    if (within > 0.7 * cluster) return {};
    if (d > 1.01 * tol) return got.Count() == 0 ? "" : "nothing";
    if (d >= -kRounding) return crossings == 0 && touches <= 1 ? "" : "a touch or nothing";
    if (-d < 0.99 * tol && apart < 0.7 * cluster) return crossings == 0 && touches == 1 ? "" : "one touch";
    if (-d > 1.01 * tol) return crossings == 2 && touches == 0 ? "" : "two crossings";
    return {};
}

// The points given, in the frame: state and x.
std::string Points(const SArray<MbCrossPoint>& got, const Frame& f) {
    std::string text;
    for (const MbCrossPoint& r : got) {
        char t[64];
        std::snprintf(t, sizeof t, " [%s at x %.3g]", r.state == 0 ? "crossing" : "touch", f.X(r.p));
        text += t;
    }
    return text;
}

// Intersects the pair both ways and checks the points against Judge, and
// that each lies within the tolerance of both curves.
void Check(const MbCurve2D& parabola, const MbCurve2D& other, const Frame& f, double a, double d,
           const std::string& what) {
    SArray<MbCrossPoint> got;
    IntersectEitherWay(&parabola, &other, got);
    const double size = PairExtent(parabola, other);
    const double tol = ContactTolerance(size);
    for (const MbCrossPoint& r : got) {
        EXPECT_LE(PointAt(*r.curve1, r.t1).DistanceToPoint(r.p), tol) << what;
        EXPECT_LE(PointAt(*r.curve2, r.t2).DistanceToPoint(r.p), tol) << what;
    }
    const std::string expected = Judge(got, a, d, tol / f.scale, kContactClusterShare * size / f.scale);
    EXPECT_TRUE(expected.empty()) << what << ": tolerance " << tol << ", expected " << expected << ", got"
                                  << Points(got, f);
}

} // namespace

// Parabolas whose low point lies beside a knot of theirs, within rounding of
// a straight curve with a knot of its own, or a little below it: the search
// of the pair found one crossing there, which the check of the changes of
// side left standing (it held none, or held both the way in and the way
// out). And a segment of its end points took the tolerance of the parabola
// alone (meeting it through its line), its other forms that of both curves:
// a dip of 0.7 of the pair's tolerance was two crossings. In 40 digits,
// against the order-2 NURBS (its second piece): on it, the low points lie
// 5.1e-15 and 8.0e-16 above it, no crossing; 1.3e-12 below, the crossings
// lie 1.09e-5 and 7.6e-7 apart (cluster distances 0.44, 2.2e-3); 0.7 of the
// tolerance below, the dips are 3.10e-7 and 1.54e-9 deep (tolerances
// 4.42e-7, 2.20e-9), the crossings 5.35e-3 and 2.6e-5 apart.
TEST(ParabolaBesideALine, ALowPointWithinTheToleranceBelowIsOneTouch) {
    struct Fixture {
        Frame frame;
        double left, right, a;
        bool cubic;
        std::vector<double> knots;
        double x0, knot, x1;
    };
    const Fixture fixtures[] = {
        {{{45.415951502829756, 81.900266994567261}, 5.5137124159936626, 113.19199603738952},
         0.25609675520056846,
         0.66405547213338156,
         4.8973894115448973,
         false,
         {0.2783201159849531, 0.37576685425073503, 0.47992266003050083},
         -1.5024573773565479,
         -0.30740491355411381,
         1.9290718898976165},
        {{{-39.082766435054126, -28.172545410146199}, 5.9259266542332272, 0.50128632463020051},
         0.72401529251172403,
         0.6525603126250088,
         4.5677815634390422,
         true,
         {0.52595416320580057, 0.62639489399471548, 0.73752881133942128, 0.79560878028930504},
         -1.7411384140147825,
         -0.21012092564331497,
         1.6166720696528039},
    };
    for (const Fixture& fx : fixtures) {
        // d in the frame: the low point on the line, 1.3e-12 of the world
        // above and below it, and 0.7 of the pair's tolerance below.
        const double world = 1.3e-12 / fx.frame.scale;
        for (const double share : {0.0, 1.0, -1.0, -0.7}) {
            for (const Beside kind : {Beside::nurbs2, Beside::line, Beside::segment, Beside::plainSegment}) {
                double a = fx.a, low = 0.0;
                double d = share * world;
                std::unique_ptr<MbCurve2D> other = Other(fx.frame, kind, fx.x0, fx.knot, fx.x1, 0.0, a);
                if (share == -0.7) {
                    const MbNurbs probe =
                        Parabola(fx.frame, fx.a, 0.0, fx.left, fx.right, 1.0, fx.cubic, fx.knots, low);
                    d = -0.7 * ContactTolerance(PairExtent(probe, *other)) / fx.frame.scale;
                }
                const MbNurbs parabola =
                    Parabola(fx.frame, fx.a, d, fx.left, fx.right, 1.0, fx.cubic, fx.knots, low);
                char what[96];
                std::snprintf(what, sizeof what, "scale %.3g, d %.3g against %s", fx.frame.scale, d,
                              Name(kind));
                Check(parabola, *other, fx.frame, a, d, what);
            }
        }
    }
}

// A knot of the order-2 NURBS 1.6e-6 of the world beside the low point of a
// rational parabola, 4.4e-10 below the line (tolerance 1.03e-9): the
// crossings lie 8.7e-6 before the knot and 5.5e-6 past it, one on each
// piece, 1.4e-5 apart (cluster distance 8.7e-4); the touch the searches
// found on the first piece holds the change of side on the second too, and
// no crossing is added there. In 40 digits, the low point lies
// 4.369652856756139823522629116613073173712e-10 below the first piece.
TEST(ParabolaBesideALine, AKnotOfTheLineBesideTheLowPointIsOneTouch) {
    const Frame f{{-67.623881116272855, -22.99771893846831}, 3.725777688125405, 0.35067343490613323};
    double a = 3.0688629466352144, low = 0.0;
    const double d = -1.2460545920636579e-09;
    const MbNurbs parabola = Parabola(f, a, d, 0.35351074114195935, 0.47772185006727674, 1.9214515156952781,
                                      false, {0.54168953779786089}, low);
    const std::unique_ptr<MbCurve2D> other =
        Other(f, Beside::nurbs2, -1.1110540690109478, 4.5464561213570676e-06, 1.8174976785598698, 0.0, a);
    Check(parabola, *other, f, a, d, "a knot of the line beside the low point");
}

// A few hundred pairs a seed: the parabola of order 3 or 4, plain or
// rational (the same curve, run unevenly), its low point inside a span, at
// a knot or within 1e-12 .. 1e-4 of one, from 1e-14 to 1e-6 of the frame
// above or below the other curve or on it, turned and scaled.
TEST(CrossingProperty, ParabolaBesideALine) {
    CurveGenerator gen(PropertySeed(8111));
    const int n = PropertyCurveCount();
    for (int i = 0; i < n; ++i) {
        Frame f;
        f.origin = gen.Point(100.0);
        f.angle = gen.Chance(0.2) ? 0.5 * std::numbers::pi * gen.Int(0, 3)
                                  : gen.Uniform(0.0, 2.0 * std::numbers::pi);
        f.scale = std::pow(10.0, gen.Uniform(-1.0, 3.0));
        const double left = gen.Uniform(0.2, 0.8), right = gen.Uniform(0.2, 0.8);
        double a = std::pow(10.0, gen.Uniform(std::log10(0.05), std::log10(5.0)));
        const int sign = gen.Int(-1, 1);
        const double d = sign == 0 ? 0.0 : sign * std::pow(10.0, gen.Uniform(-14.0, -6.0));
        const bool rational = gen.Chance(0.5);
        const double c = rational ? std::exp(gen.Uniform(std::log(0.3), std::log(3.0))) : 1.0;
        const bool cubic = gen.Chance(0.4);
        double low = 0.0;
        Parabola(f, a, d, left, right, c, false, {}, low);
        std::vector<double> knots;
        for (int k = gen.Int(0, 3); k > 0; --k) {
            const double t = gen.Uniform(0.05, 0.95);
            if (std::fabs(t - low) > 0.02) knots.push_back(t);
        }
        const int place = gen.Int(0, 2);
        if (place == 1) {
            knots.push_back(low);
        } else if (place == 2) {
            knots.push_back(low + (gen.Chance(0.5) ? 1.0 : -1.0) * std::pow(10.0, gen.Uniform(-12.0, -4.0)));
        }
        std::sort(knots.begin(), knots.end());
        const MbNurbs parabola = Parabola(f, a, d, left, right, c, cubic, knots, low);
        const double x0 = -gen.Uniform(1.0, 2.0), x1 = gen.Uniform(1.0, 2.0), knot = gen.Uniform(-0.5, 0.5);
        const double r = std::pow(10.0, gen.Uniform(1.3, 3.0));
        const Beside kind = Beside(gen.Int(0, 5));
        std::unique_ptr<MbCurve2D> other = Other(f, kind, x0, knot, x1, r, a);
        char what[256];
        std::snprintf(what, sizeof what,
                      "case %d: parabola a %.3g d %.3g order %d%s, low %s, angle %.17g scale %.3g against %s",
                      i, a, d, cubic ? 4 : 3, rational ? " rational" : "",
                      place == 0   ? "inside a span"
                      : place == 1 ? "at a knot"
                                   : "beside a knot",
                      f.angle, f.scale, Name(kind));
        Check(parabola, *other, f, a, d, what);
        if (::testing::Test::HasFailure()) return;
    }
}

} // namespace parabola_beside_a_line_test
