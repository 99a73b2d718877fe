// Degenerate and bad input to the searches and crossings: contours with
// zero-length pieces, repeated joints or folding back on themselves, NURBS
// with knots one rounding step apart, and parameters, points or lines that
// are not numbers or infinite. Every answer is finite, ends, and reports no
// crossing that is not on both curves.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_segment.h"
#include "geometry/splines/nurbs.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace degenerate_input_test {

using namespace geotest;

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The spacing of doubles from 1 up to 2, so 1 + kEps is the very next double after 1 and no
// parameter fits between the two knots built from it.
constexpr double kEps = 2.220446049250313e-16; // 2^-52

bool Finite(const MbCartPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Joins each point to the next with a segment, so n points make n - 1 pieces. A point given twice
// running makes a zero-length piece, which AddSegment is expected to accept like the others.
std::unique_ptr<MbContour> Chain(std::initializer_list<MbCartPoint> pts) {
    auto c = std::make_unique<MbContour>();
    const std::vector<MbCartPoint> v(pts);
    // Writing the bound as i + 1 keeps an empty list from wrapping the unsigned size around.
    for (size_t i = 0; i + 1 < v.size(); ++i) EXPECT_TRUE(c->AddSegment(new MbLineSegment(v[i], v[i + 1])));
    return c;
}

// A cubic through (0,0) (1,2) (2,-1) (3,2) (4,0) (5,1) with a knot pair one
// rounding step apart at 1 (and a second pair at 2 when doubled).
MbNurbs CloseKnots(bool rational) {
    // Order 4 with six poles needs 6 + 4 = 10 knots. The fourfold 0 and 2 at the ends pin the
    // curve to its first and last poles.
    return Make(4, false, Pts({{0, 0}, {1, 2}, {2, -1}, {3, 2}, {4, 0}, {5, 1}}),
                rational ? Vals({1, 3, 0.5, 2, 1, 1}) : Vals({1, 1, 1, 1, 1, 1}),
                Vals({0, 0, 0, 0, 1, 1 + kEps, 2, 2, 2, 2}));
}

// One curve with its expected answers. The curve is held as a factory because a unique_ptr could
// not be copied out of the braced list in Cases; each test so builds its own.
struct Case {
    std::string name;
    std::function<std::unique_ptr<MbCurve2D>()> make;
    // Parameters where the pieces meet, both ends included, for the reference searches. A chain
    // spends one unit on each piece, even one of no length.
    std::vector<double> splits;
    MbLine line; // crosses the curve at `crossings` distinct points
    int crossings;
    int selfCrossings; // -1: not checked (overlapping pieces)
    // Negative when there is no simple exact value; the length then comes from ReferenceLength.
    double length;
};

std::vector<Case> Cases() {
    // The vertical line x = 1 and the horizontal line y = 1.
    const MbLine x1(MbCartPoint(1, -5), MbDirection(0, 1)), y1(MbCartPoint(-5, 1), MbDirection(1, 0));
    return {
        {"zero-length piece",
         [] {
             return Chain({{0, 0}, {2, 0}, {2, 0}, {2, 2}});
         },
         {0, 1, 2, 3},
         y1,
         1,
         0,
         4},
        {"repeated joints, closed",
         [] {
             // Seven pieces, three of them of zero length; the other four are the sides of a
             // square, 4 * 2 = 8. The line y = 1 meets it at (2, 1) and (0, 1).
             return Chain({{0, 0}, {2, 0}, {2, 0}, {2, 0}, {2, 2}, {2, 2}, {0, 2}, {0, 0}});
         },
         {0, 1, 2, 3, 4, 5, 6, 7},
         y1,
         2,
         0,
         8},
        {"folding back",
         [] {
             // The second piece runs back over half of the first, so the length is 2 + 1 + 2 = 5
             // although the drawn shape is shorter.
             return Chain({{0, 0}, {2, 0}, {1, 0}, {1, 2}});
         },
         {0, 1, 2, 3},
         y1,
         1,
         -1,
         5},
        {"folding back onto its start",
         [] {
             // The line x = 1 meets the leg out and the leg back at the same place, (1, 1/3),
             // which counts as one crossing.
             return Chain({{0, 0}, {3, 1}, {0, 0}, {0, 3}});
         },
         {0, 1, 2, 3},
         x1,
         1,
         -1,
         2 * std::sqrt(10.0) + 3},
        {"knots 2^-52 apart",
         [] { return std::unique_ptr<MbCurve2D>(new MbNurbs(CloseKnots(false))); },
         {0, 1, 1 + kEps, 2},
         x1,
         1,
         0,
         -1},
        {"rational, knots 2^-52 apart",
         [] { return std::unique_ptr<MbCurve2D>(new MbNurbs(CloseKnots(true))); },
         {0, 1, 1 + kEps, 2},
         x1,
         1,
         0,
         -1},
    };
}

TEST(DegenerateInput, SearchesAndCrossingsStayFiniteAndTrue) {
    for (const Case& k : Cases()) {
        SCOPED_TRACE(k.name);
        const std::unique_ptr<MbCurve2D> c = k.make();
        ASSERT_GT(c->GetTMax(), c->GetTMin());
        const double tmin = c->GetTMin(), tmax = c->GetTMax();
        // Scale of the shapes, making the tolerance 1e-9 * 10 = 1e-8.
        const double size = 10.0;

        const double length = c->CalculateMetricLength();
        const double refLength = k.length >= 0 ? k.length : ReferenceLength(*c, k.splits);
        EXPECT_NEAR(length, refLength, 1e-9 * size);

        for (const MbCartPoint& p :
             {MbCartPoint(3, -1), MbCartPoint(1.5, 0.5), MbCartPoint(2, 0), MbCartPoint(-1, 4)}) {
            const double t = c->PointProjection(p);
            // Written as two comparisons so that a NaN parameter fails as well.
            ASSERT_TRUE(t >= tmin && t <= tmax) << t;
            const double d = c->DistanceToPoint(p);
            const double ref = ReferenceNearest(*c, p, k.splits).distance;
            EXPECT_NEAR(d, ref, 1e-9 * size) << p.x << " " << p.y;
            // Compares distances, not parameters, since several parameters can share the nearest
            // place: in the first chain every t from 1 to 2 lies at (2, 0).
            EXPECT_NEAR(PointAt(*c, t).DistanceToPoint(p), ref, 1e-9 * size) << p.x << " " << p.y;
            SArray<double> feet;
            c->PerpendicularPoint(p, feet);
            for (double f : feet) EXPECT_TRUE(std::isfinite(f));
        }

        // DistanceAlong moves t forward from the start by half the length. The result is checked
        // by measuring back to tmin, because t itself need not be unique: half of 4 in the first
        // chain ends on its zero-length piece.
        double t = tmin;
        EXPECT_TRUE(c->DistanceAlong(t, 0.5 * length, 1));
        EXPECT_NEAR(ReferenceLength(*c, tmin, t, k.splits), 0.5 * length, 1e-9 * size);

        SArray<double> params;
        c->Isoclinal(MbVector(1, 1), params);
        c->OffsetCuspPoint(params, 0.5);
        for (double u : params) EXPECT_TRUE(std::isfinite(u));
        MbCartPoint low;
        double tl = 0;
        c->LowestPoint(low, tl);
        EXPECT_TRUE(Finite(low) && std::isfinite(tl));
        MbRect box;
        c->CalculateGabarit(box);
        EXPECT_TRUE(std::isfinite(box.xmin) && std::isfinite(box.ymax));
        MbCartPoint centre;
        c->GetCentre(centre);
        EXPECT_TRUE(Finite(centre));

        SArray<MbCrossPoint> got;
        // The line goes first, so t2 is the parameter on the curve.
        IntersectTwoCurves(&k.line, c.get(), got);
        std::vector<MbCartPoint> distinct;
        for (const MbCrossPoint& r : got) {
            ASSERT_TRUE(Finite(r.p));
            EXPECT_LT(PointAt(*c, r.t2).DistanceToPoint(r.p), 1e-9 * size);
            // The line directions have unit length, so the cross product is the distance from the
            // line.
            EXPECT_LT(
                std::fabs((r.p - k.line.origin).Cross(MbVector(k.line.direction.x, k.line.direction.y))),
                1e-9 * size);
            // Overlapping pieces or joints may give several records at one place; those closer
            // than LengthEps count once.
            bool seen = false;
            for (const MbCartPoint& q : distinct) seen = seen || q.DistanceToPoint(r.p) < Math::LengthEps;
            if (!seen) distinct.push_back(r.p);
        }
        EXPECT_EQ(int(distinct.size()), k.crossings);

        SArray<MbCrossPoint> self;
        c->SelfIntersect(self);
        for (const MbCrossPoint& r : self) EXPECT_TRUE(Finite(r.p));
        if (k.selfCrossings >= 0) {
            EXPECT_EQ(int(self.Count()), k.selfCrossings);
        }
    }
}

TEST(DegenerateInput, NotANumberOrInfiniteArguments) {
    for (const Case& k : Cases()) {
        SCOPED_TRACE(k.name);
        const std::unique_ptr<MbCurve2D> c = k.make();
        const double tmin = c->GetTMin(), tmax = c->GetTMax();
        for (double bad : {kNan, kInf, -kInf}) {
            double t = bad;
            MbCartPoint p;
            c->PointOn(t, p);
            EXPECT_TRUE(Finite(p)) << bad;
            t = bad;
            EXPECT_FALSE(c->DistanceAlong(t, 1.0, 1)) << bad;
            // A refused distance must leave t where it was, so t starts from a known value here.
            t = tmin;
            EXPECT_FALSE(c->DistanceAlong(t, bad, 1)) << bad;
            EXPECT_EQ(t, tmin);
            // An infinite parameter must still give a finite step; for NaN either result is
            // accepted.
            EXPECT_TRUE(std::isfinite(c->Step(bad, 0.1)) || std::isnan(bad)) << bad;
            const double u = c->PointProjection(MbCartPoint(bad, 1.0));
            EXPECT_TRUE(u >= tmin && u <= tmax) << bad;
            SArray<double> params;
            c->PerpendicularPoint(MbCartPoint(1.0, bad), params);
            c->Isoclinal(MbVector(bad, 1.0), params);
            c->OffsetCuspPoint(params, bad);
            EXPECT_EQ(params.Count(), 0u) << bad;
            // A NaN length would fail this comparison too.
            EXPECT_GE(c->CalculateLengthT1T2(tmin, bad, 1e-6), 0.0) << bad;
            // A line through a point that is not a number meets nothing.
            const MbLine line(MbCartPoint(bad, 0.0), MbDirection(0, 1));
            SArray<MbCrossPoint> got;
            IntersectTwoCurves(&line, c.get(), got);
            EXPECT_EQ(got.Count(), 0u) << bad;
        }
    }
}

} // namespace

}  // namespace degenerate_input_test
