// Lengths, nearest points, distances and extents of the curve root's generic
// algorithms: closed forms for the sharp cases, and seeded random curves
// against the independent references.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "geometry/curves/offset_curve.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/nurbs.h"
#include "tests/geometry/curves/nearest_check.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace curve_measure_test {

using namespace geotest;

namespace {

// Order 2 through the given points with the given knots: a polyline whose
// corners sit at the inner knots.
MbNurbs Broken(const SArray<MbCartPoint>& pts, const SArray<double>& knots) {
    SArray<double> w;
    for (uint32_t i = 0; i < pts.Count(); ++i) w.Add(1.0);
    return Make(2, false, pts, w, knots);
}

// A single cubic span (t, 9 t (1 - t)) scaled: the top of y lies inside the
// span, far from any knot.
MbNurbs Arch(bool rational) {
    return Make(4, false, Pts({{0, 0}, {1, 3}, {2, 3}, {3, 0}}),
                rational ? Vals({1, 2, 0.5, 1}) : Vals({1, 1, 1, 1}), Vals({0, 0, 0, 0, 1, 1, 1, 1}));
}

void ExpectBoxNear(const MbRect& box, const MbRect& ref, double tol, const std::string& what = "") {
    EXPECT_NEAR(box.xmin, ref.xmin, tol) << what;
    EXPECT_NEAR(box.xmax, ref.xmax, tol) << what;
    EXPECT_NEAR(box.ymin, ref.ymin, tol) << what;
    EXPECT_NEAR(box.ymax, ref.ymax, tol) << what;
}

// Two straight Bezier segments meeting at a right corner in (10, 0).
MbBezier Corner() { return MbBezier(Pts({{0, 0}, {3, 0}, {7, 0}, {10, 0}, {10, 3}, {10, 7}, {10, 10}})); }

TEST(CurveLength, SplitsAtKinksAndHonoursEps) {
    // The kink at 0.1 lies inside the first step of the old step rule.
    const MbNurbs square = Broken(Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Vals({0, 0, 0.1, 2, 3, 3}));
    EXPECT_NEAR(square.CalculateMetricLength(), 30.0, 30.0 * 1e-12);
    EXPECT_NEAR(square.CalculateLengthT1T2(0.05, 2.5, Math::LengthEps), 5.0 + 10.0 + 5.0, 1e-10);
    EXPECT_EQ(square.CalculateLengthT1T2(2.5, 0.05, 1e-3), square.CalculateLengthT1T2(0.05, 2.5, 1e-3));

    const MbBezier corner = Corner();
    EXPECT_NEAR(corner.CalculateMetricLength(), 20.0, 1e-12);

    const MbNurbs quarter = QuarterCircle();
    for (double eps : {1e-2, 1e-6, 1e-13})
        EXPECT_NEAR(quarter.CalculateLengthT1T2(0.0, 1.0, eps), kPi / 2, std::max(eps, 1e-14)) << eps;
    // A small curve is measured to its own size, not to an absolute tolerance.
    MbNurbs tiny = QuarterCircle();
    MbMatrix shrink;
    shrink.Scale(1e-5);
    tiny.Transform(shrink);
    EXPECT_NEAR(tiny.CalculateMetricLength(), 1e-5 * kPi / 2, 1e-5 * 1e-11);
}

// Coordinates whose squares leave the range of doubles: the speeds and
// chords are measured without overflow or underflow, so the length is the
// curve's own and a walk of half of it ends at the middle (the quarter
// circle is symmetric about t = 0.5).
TEST(CurveLength, CurvesOfHugeAndTinySizeMeasureTheirLength) {
    for (double scale : {1e160, 1e-160}) {
        MbNurbs c = QuarterCircle();
        MbMatrix m;
        m.Scale(scale);
        c.Transform(m);
        const double length = c.CalculateLengthT1T2(0.0, 1.0, 0.0);
        EXPECT_NEAR(length / scale, kPi / 2, 1e-12) << scale;
        double t = 0.0;
        EXPECT_TRUE(c.DistanceAlong(t, length / 2, 1)) << scale;
        EXPECT_NEAR(t, 0.5, 1e-9) << scale;
    }
}

TEST(CurveNearest, ProjectionAndDistanceAgree) {
    const MbNurbs bent = Broken(Pts({{0, 0}, {10, 0}, {10, 10}}), Vals({0, 0, 1, 2, 2}));
    struct Case {
        MbCartPoint p;
        double t, distance;
    } cases[] = {
        {{5, 1}, 0.5, 1.0},              // over the first leg
        {{11, -1}, 1.0, std::sqrt(2.0)}, // beyond the corner: the corner itself
        {{9, 5}, 1.5, 1.0},              // inside the bend, the second leg nearer
        {{-3, -4}, 0.0, 5.0},            // before the start
        {{10, 14}, 2.0, 4.0},            // past the end
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(bent.PointProjection(c.p), c.t, 1e-12) << c.p.x << " " << c.p.y;
        EXPECT_NEAR(bent.DistanceToPoint(c.p), c.distance, 1e-12) << c.p.x << " " << c.p.y;
    }
    // The same at the corner of a composite Bezier curve.
    const MbBezier corner = Corner();
    EXPECT_NEAR(corner.DistanceToPoint(MbCartPoint(11, -1)), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(corner.PointProjection(MbCartPoint(11, -1)), 1.0, 1e-12);

    // Above the arch (y = 3x - x^2, top radius 1/2) the top is nearest.
    const MbNurbs arch = Arch(false);
    EXPECT_NEAR(arch.PointProjection(MbCartPoint(1.5, 3.0)), 0.5, 1e-12);
    EXPECT_NEAR(arch.DistanceToPoint(MbCartPoint(1.5, 3.0)), 0.75, 1e-12);
}

TEST(CurveNearest, BadPointsGiveNoNaN) {
    const MbNurbs arch = Arch(true);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double t = arch.PointProjection(MbCartPoint(nan, 1.0));
    EXPECT_TRUE(t >= arch.GetTMin() && t <= arch.GetTMax());
    EXPECT_FALSE(std::isnan(arch.DistanceToPoint(MbCartPoint(nan, 1.0))));
    EXPECT_FALSE(std::isnan(arch.DistanceToPoint(MbCartPoint(1e300, -1e300))));
    // A point at infinity lies infinitely far from a curve and from its
    // offset (at once: a search would pass no piece over).
    const double inf = std::numeric_limits<double>::infinity();
    const std::unique_ptr<const MbCurve2D> offset(arch.Offset(0.5));
    for (const MbCurve2D* c : {static_cast<const MbCurve2D*>(&arch), offset.get()}) {
        EXPECT_EQ(c->DistanceToPoint(MbCartPoint(inf, -inf)), inf);
        EXPECT_EQ(c->DistanceToPoint(MbCartPoint(nan, inf)), inf);
        const double u = c->PointProjection(MbCartPoint(-inf, 0.0));
        EXPECT_TRUE(u >= c->GetTMin() && u <= c->GetTMax());
    }
}

TEST(CurveExtent, FindsExtremaInsideSpans) {
    MbRect box;
    Arch(false).CalculateGabarit(box);
    EXPECT_NEAR(box.ymax, 2.25, 1e-12);
    EXPECT_NEAR(box.ymin, 0.0, 1e-15);
    EXPECT_NEAR(box.xmax, 3.0, 1e-15);

    // The rational arch: y = 3 t (1 - t) (2 (1 - t) + 0.5 t) / w(t); its top
    // against the reference.
    const MbNurbs rational = Arch(true);
    rational.CalculateGabarit(box);
    const MbRect ref = ReferenceExtent(rational, {});
    EXPECT_NEAR(box.ymax, ref.ymax, 1e-12);
    EXPECT_NEAR(box.xmax, ref.xmax, 1e-12);

    // A quarter circle's box is the unit square; the corner keeps its kink.
    QuarterCircle().CalculateGabarit(box);
    EXPECT_NEAR(box.xmax, 1.0, 1e-14);
    EXPECT_NEAR(box.ymax, 1.0, 1e-14);
    Corner().CalculateGabarit(box);
    EXPECT_NEAR(box.xmax, 10.0, 1e-14);
    EXPECT_NEAR(box.ymin, 0.0, 1e-14);
}

// An order 6 rational NURBS whose last span swings out and back (a weight
// of 4.4 on its sixth point) between the probes of a piece that takes in
// the spans before it: the tangents at the probes all turned alike, and the
// box held none of the swing (its left and top 5 and 14 short). The extent
// of the exact curve in 40 digits.
TEST(CurveExtent, HoldsASpanThatSwingsOutBetweenTheProbes) {
    const MbNurbs c = Make(6, false,
                           Pts({{-37.667101162352644, -43.729121728025106},
                                {-1.2339432022739629, -32.126830969443809},
                                {-40.68888875294617, -20.670688614487069},
                                {-9.4312291707359961, -48.700134964463359},
                                {50.526746725550844, -10.174492181462234},
                                {-26.548580986558157, 1.3626801067347714},
                                {-55.507519466080048, 21.219841249406137},
                                {4.0579332945634761, -49.820780421686933},
                                {-40.820885317584782, -29.683705177313254}}),
                           Vals({0.28436458605576581, 0.99234546953386782, 0.50529428707553481,
                                 0.97398391055335864, 0.26310146257845529, 4.3612132157809427, 1.0396406959218019,
                                 0.22742102813735746, 0.57032376615971914}),
                           Vals({2.9386652608883779, 2.9386652608883779, 2.9386652608883779, 2.9386652608883779,
                                 2.9386652608883779, 2.9386652608883779, 4.3512635633472501, 6.2621948549718152,
                                 6.2621948549718152, 6.4730945776617688, 6.4730945776617688, 6.4730945776617688,
                                 6.4730945776617688, 6.4730945776617688, 6.4730945776617688}));
    MbRect exact, cached;
    c.CalculateGabarit(exact);
    c.AddYourGabaritTo(cached);
    for (const MbRect* box : {&exact, &cached}) {
        EXPECT_NEAR(box->xmin, -45.84427071437755970308775, 1e-12);
        EXPECT_NEAR(box->xmax, -9.062638902330026938812541, 1e-12);
        EXPECT_NEAR(box->ymin, -43.7291217280251061083618, 1e-12);
        EXPECT_NEAR(box->ymax, 13.33669131888393823737206, 1e-12);
    }
}

TEST(CurveMeasure, ClosedCurveWithARepeatedKnotAtItsStart) {
    // Order 3 on a square, knots -2 -1 0 0 1 2 3 3 4: tMin = 0 sits on a
    // repeated knot.
    const MbNurbs c = Make(3, true, Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Vals({1, 1, 1, 1}),
                           Vals({-2, -1, 0, 0, 1, 2, 3, 3, 4}));
    const std::vector<double> splits{0, 1, 2, 3};
    EXPECT_NEAR(c.CalculateMetricLength(), ReferenceLength(c, splits), 1e-9);
    for (const MbCartPoint& p : {MbCartPoint(5, 5), MbCartPoint(12, -1), MbCartPoint(0, 0)}) {
        const double d = c.DistanceToPoint(p);
        ASSERT_FALSE(std::isnan(d));
        EXPECT_NEAR(d, ReferenceNearest(c, p, splits).distance, 1e-9);
        EXPECT_NEAR(PointAt(c, c.PointProjection(p)).DistanceToPoint(p), d, 1e-9);
    }
    MbRect box;
    c.CalculateGabarit(box);
    ExpectBoxNear(box, ReferenceExtent(c, splits), 1e-9);
}

TEST(CurveMeasure, OffsetsOfNurbsAgainstTheReferences) {
    // A rational cubic with a double knot, offset to both sides.
    const MbNurbs basis = Make(4, false, Pts({{0, 0}, {2, 5}, {4, -1}, {7, 3}, {9, 0}, {12, 4}}),
                               Vals({1, 2.5, 0.4, 1, 3, 1}), Vals({0, 0, 0, 0, 1, 1, 2, 2, 2, 2}));
    for (double d : {0.3, -0.2}) {
        const MbOffsetCurve off(basis, d);
        const std::vector<double> splits{0, 1, 2};
        const double size = 15.0;
        EXPECT_NEAR(off.CalculateMetricLength(), ReferenceLength(off, splits), 1e-9 * size) << d;
        MbRect box;
        off.CalculateGabarit(box);
        ExpectBoxNear(box, ReferenceExtent(off, splits), 1e-9 * size, std::to_string(d));
        const MbCartPoint p(6, 6);
        EXPECT_NEAR(off.DistanceToPoint(p), ReferenceNearest(off, p, splits).distance, 1e-9 * size) << d;
    }
}

// --- seeded properties --------------------------------------------------------------------------

TEST(CurveMeasureProperty, LengthMatchesReference) {
    CurveGenerator gen(1901);
    const int n = PropertyCurveCount();
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        const TestCurve c = gen.Any();
        const double ref = ReferenceLength(*c.curve, c.splits, 1e-11 * c.size);
        const double got =
            c.curve->CalculateLengthT1T2(c.curve->GetTMin(), c.curve->GetTMax(), Math::LengthEps);
        worst = std::max(worst, std::fabs(got - ref) / c.size);
        ASSERT_NEAR(got, ref, 1e-9 * c.size) << i << " " << c.what;
    }
    RecordProperty("worst_relative", Scientific(worst));
}

TEST(CurveMeasureProperty, NearestPointIsNearest) {
    CurveGenerator gen(1902);
    const int n = PropertyCurveCount();
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        const TestCurve c = gen.Any();
        CheckNearestPointsAbout(i, c, gen, 3, 0.2, worst);
    }
    RecordProperty("worst_relative", Scientific(worst));
}

TEST(CurveMeasureProperty, ExtentHoldsTheCurveTightly) {
    CurveGenerator gen(1903);
    const int n = PropertyCurveCount();
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        const TestCurve c = gen.Any();
        const MbRect ref = ReferenceExtent(*c.curve, c.splits);
        MbRect exact, cached;
        c.curve->CalculateGabarit(exact);
        c.curve->AddYourGabaritTo(cached);
        const double tol = 1e-9 * c.size;
        worst = std::max(
            {worst, std::fabs(exact.xmin - ref.xmin) / c.size, std::fabs(exact.xmax - ref.xmax) / c.size,
             std::fabs(exact.ymin - ref.ymin) / c.size, std::fabs(exact.ymax - ref.ymax) / c.size});
        for (const MbRect* box : {&exact, &cached}) {
            const std::string which = box == &exact ? " exact " : " cached ";
            ASSERT_NEAR(box->xmin, ref.xmin, tol) << i << which << c.what;
            ASSERT_NEAR(box->ymin, ref.ymin, tol) << i << which << c.what;
            ASSERT_NEAR(box->xmax, ref.xmax, tol) << i << which << c.what;
            ASSERT_NEAR(box->ymax, ref.ymax, tol) << i << which << c.what;
        }
    }
    RecordProperty("worst_relative", Scientific(worst));
}

// Long splines, most of whose spans lie inside the box the others make: the
// box still takes the one span that swings out (a large weight amid a walk,
// a closed curve's spans over its seam), whichever way the spans lie.
TEST(CurveMeasureProperty, BoxOfLongSplinesKeepsTheSpanThatSwingsOut) {
    struct Case {
        int order;
        bool closed;
        double weight; // of the middle control
    };
    for (const Case& k : {Case{5, false, 1.0}, Case{5, false, 1e4}, Case{3, true, 50.0}, Case{4, true, 1.0}}) {
        SArray<MbCartPoint> pts;
        SArray<double> w;
        double x = 0.0, y = 0.0, heading = 0.0;
        for (int i = 0; i < 120; ++i) {
            pts.Add(MbCartPoint(x, y));
            w.Add(i == 60 ? k.weight : 1.0);
            heading += 0.9 * std::sin(0.37 * i);
            x += std::cos(heading);
            y += std::sin(heading);
        }
        // The middle control pulled far out: only its spans reach there.
        pts[60] = MbCartPoint(pts[60].x + 40.0, pts[60].y - 40.0);
        const MbNurbs base(k.order, pts, k.closed);
        MbNurbs c;
        c.Init(k.order, k.closed, pts, w, base.GetKnots(), ncf_Free);
        std::vector<double> splits;
        for (double u : c.GetKnots())
            if (u >= c.GetTMin() && u <= c.GetTMax()) splits.push_back(u);
        const MbRect ref = ReferenceExtent(c, splits);
        MbRect box;
        c.CalculateGabarit(box);
        const double tol = 1e-9 * std::hypot(ref.xmax - ref.xmin, ref.ymax - ref.ymin);
        const std::string what = "order " + std::to_string(k.order) + (k.closed ? " closed" : " open");
        EXPECT_NEAR(box.xmin, ref.xmin, tol) << what;
        EXPECT_NEAR(box.ymin, ref.ymin, tol) << what;
        EXPECT_NEAR(box.xmax, ref.xmax, tol) << what;
        EXPECT_NEAR(box.ymax, ref.ymax, tol) << what;
    }
}

} // namespace

}  // namespace curve_measure_test
