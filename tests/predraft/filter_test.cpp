// The flat curve filter: weights, the unite rules and what FilterFlatCurves
// leaves in the array.

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/len_trimmed_curve.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/splines/nurbs.h"
#include "predraft/flat_filter.h"

namespace filter_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

MbLineSeg* Seg(double x1, double y1, double x2, double y2) {
    return new MbLineSeg(MbCartPoint(x1, y1), MbCartPoint(x2, y2));
}

// Each arc lies on the same circle, centre (1, 1) and radius 2, so the tests differ only in the
// angles.
MbArc* Arc(double t1, double t2) { return new MbArc(MbCartPoint(1, 1), 2.0, t1, t2, 1); }

// Start and end of every non-empty slot, in order, with null slots as "-".
std::vector<std::string> Describe(const PArray<MbCurve2D>& curves) {
    std::vector<std::string> out;
    for (MbCurve2D* c : curves) {
        if (!c) {
            out.push_back("-");
            continue;
        }
        const MbCartPoint a = PointAt(*c, c->GetTMin()), b = PointAt(*c, c->GetTMax());
        char text[96];
        // Rounding to six places hides numeric noise. Adding 0.0 turns a negative zero into a
        // plain one: -1e-9 rounds to -0, which %g would print as "-0". The leading number is the
        // curve's type, 17 for a segment.
        std::snprintf(text, sizeof text, "%d (%g,%g)-(%g,%g)", c->IsA(), std::round(a.x * 1e6) / 1e6 + 0.0,
                      std::round(a.y * 1e6) / 1e6 + 0.0, std::round(b.x * 1e6) / 1e6 + 0.0,
                      std::round(b.y * 1e6) / 1e6 + 0.0);
        out.push_back(text);
    }
    return out;
}

std::vector<double> WeightOf(MbCurve2D& c) {
    SAWeight w;
    FlatCurveFilter::CalculateWeight(c, w);
    return std::vector<double>(w.begin(), w.end());
}

TEST(FlatWeights, StraightPiecesAreKeyedByFoldedDirectionAndIntercepts) {
    MatPtr<MbCurve2D> h(Seg(0, 4, 3, 4)), v(Seg(4, 0, 4, 3)), back(Seg(3, 3, 1, 1)), fore(Seg(0, 0, 2, 2));
    // The weight is direction, x intercept, y intercept. A horizontal line meets no x axis, so
    // -1e300 stands in its place; for a vertical one the y intercept is missing instead.
    EXPECT_EQ(WeightOf(*h), (std::vector<double>{0.0, -1e300, 4.0}));
    const std::vector<double> vw = WeightOf(*v);
    ASSERT_EQ(vw.size(), 3u);
    EXPECT_DOUBLE_EQ(vw[0], kPi / 2);
    EXPECT_EQ(vw[1], 4.0);
    EXPECT_EQ(vw[2], -1e300);
    const std::vector<double> bw = WeightOf(*back), fw = WeightOf(*fore);
    // The piece from (3,3) to (1,1) runs at 225 degrees, which is folded to 45, so both diagonals
    // get the same key. The tolerance allows for rounding in the angle.
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(bw[i], fw[i], 1e-12);
}

TEST(FlatFilter, OneCurveEvenDegenerateComesBackUnchanged) {
    // The array does not own its curves, so the test deletes the segment itself. The filter must
    // leave that setting alone.
    PArray<MbCurve2D> curves(0, 1, false);
    MbCurve2D* degenerate = Seg(1, 1, 1, 1);
    curves.Add(degenerate);
    FilterFlatCurves(curves);
    ASSERT_EQ(curves.Count(), 1u);
    // A lone curve is not examined; in company, the same kind of segment is dropped, as a later
    // test shows.
    EXPECT_EQ(curves[0], degenerate);
    EXPECT_FALSE(curves.Owns());
    delete degenerate;
}

TEST(FlatFilter, ArcsPassUntouchedAndKeptCurvesComeOutReversed) {
    PArray<MbCurve2D> curves;
    MbCurve2D* s1 = Seg(0, 0, 1, 0);
    MbCurve2D* s2 = Seg(0, 1, 0, 2);
    MbCurve2D* a = Arc(0, 1);
    MbCurve2D* a2 = Arc(0, 1);
    MbCurve2D* s3 = Seg(0, 5, 1, 6);
    // The arcs move to the front in their own order and the segments follow last to first.
    // Pointers are compared, so no curve may be replaced by a copy. The two equal arcs are both
    // kept.
    for (MbCurve2D* c : {s1, s2, a, a2, s3}) curves.Add(c);
    FilterFlatCurves(curves);
    ASSERT_EQ(curves.Count(), 5u);
    EXPECT_EQ(curves[0], a);
    EXPECT_EQ(curves[1], a2);
    EXPECT_EQ(curves[2], s3);
    EXPECT_EQ(curves[3], s2);
    EXPECT_EQ(curves[4], s1);
    EXPECT_TRUE(curves.Owns());
}

TEST(FlatFilter, LinesAndDegenerateSegmentsAreDroppedAndEqualCirclesMerge) {
    PArray<MbCurve2D> curves;
    curves.Add(new MbLine(MbCartPoint(0, 0), MbCartPoint(1, 1)));
    curves.Add(Seg(2, 2, 2, 2));
    curves.Add(new MbCircle(MbCartPoint(1, 2), 3));
    // The radii differ by a tenth of the length tolerance, so the two circles count as equal.
    curves.Add(new MbCircle(MbCartPoint(1, 2), 3 + 0.1 * Math::LengthEps));
    FilterFlatCurves(curves);
    int circles = 0;
    for (MbCurve2D* c : curves) {
        // Merging can leave null slots behind, so anyone walking the result has to test each
        // entry.
        if (!c) continue;
        EXPECT_EQ(c->IsA(), ct_Circle);
        ++circles;
    }
    EXPECT_EQ(circles, 1);
}

TEST(FlatFilter, SegmentsOnOneLineUnite) {
    struct Case {
        std::vector<std::array<double, 4>> in;
        std::vector<std::string> out;
    };
    // In turn: overlapping, touching, apart by a gap, overlapping in opposite directions,
    // parallel, and a chain of three. Only the gap and the parallel pair stay separate, and they
    // come out in reverse. In the chain the merged slot is left null.
    const Case cases[] = {
        {{{0, 0, 2, 0}, {1, 0, 3, 0}}, {"17 (0,0)-(3,0)"}},
        {{{0, 0, 1, 0}, {1, 0, 2, 0}}, {"17 (0,0)-(2,0)"}},
        {{{0, 0, 1, 0}, {2, 0, 3, 0}}, {"17 (2,0)-(3,0)", "17 (0,0)-(1,0)"}},
        {{{0, 0, 2, 2}, {3, 3, 1, 1}}, {"17 (0,0)-(3,3)"}},
        {{{0, 0, 1, 1}, {0, 1, 1, 2}}, {"17 (0,1)-(1,2)", "17 (0,0)-(1,1)"}},
        {{{1, 0, 4, 0}, {0, 0, 1, 0}, {4, 0, 5, 0}}, {"17 (0,0)-(5,0)", "-"}},
    };
    for (const Case& c : cases) {
        PArray<MbCurve2D> curves;
        for (const auto& s : c.in) curves.Add(Seg(s[0], s[1], s[2], s[3]));
        FilterFlatCurves(curves);
        EXPECT_EQ(Describe(curves), c.out);
    }
}

TEST(FlatFilter, ArcsOfOneCircleUniteInAFilterBuiltDirectly) {
    {
        // The filter gets its own inner scope in these blocks, so out is read only after the
        // filter has been destroyed. Arcs do unite here, unlike through FilterFlatCurves.
        PArray<MbCurve2D> curves, out;
        curves.Add(Arc(1, 3));
        curves.Add(Arc(0, 2));
        { FlatCurveFilter filter(curves, out); }
        ASSERT_EQ(out.Count(), 1u);
        const MbArc& arc = static_cast<const MbArc&>(*out[0]);
        // The arcs 1 to 3 and 0 to 2 overlap between 1 and 2 and together span 0 to 3.
        EXPECT_NEAR(arc.GetT1(), 0.0, 1e-12);
        EXPECT_NEAR(arc.GetT2(), 3.0, 1e-12);
    }
    {
        PArray<MbCurve2D> curves, out;
        // The two arcs overlap from 3 to 3.5 and meet again where the full turn returns to 0, so
        // the union is a whole circle.
        curves.Add(Arc(3, Math::PI2));
        curves.Add(Arc(0, 3.5));
        { FlatCurveFilter filter(curves, out); }
        ASSERT_EQ(out.Count(), 1u);
        EXPECT_EQ(out[0]->IsA(), ct_Circle);
    }
    {
        // A circle arriving after arcs replaces them and closes the leaf.
        PArray<MbCurve2D> curves, out;
        curves.Add(Arc(0.5, 0.7));
        curves.Add(new MbCircle(MbCartPoint(1, 1), 2.0));
        curves.Add(Arc(4, 5));
        curves.Add(Arc(0, 1));
        { FlatCurveFilter filter(curves, out); }
        int kept = 0;
        for (MbCurve2D* c : out)
            if (c) {
                ++kept;
                EXPECT_EQ(c->IsA(), ct_Circle);
            }
        EXPECT_EQ(kept, 1);
    }
}

TEST(FlatFilter, SplinesMergeOnlyWhenTheSame) {
    SArray<MbCartPoint> p1, p2;
    for (double x : {0.0, 1.0, 2.0, 3.0}) {
        p1.Add(MbCartPoint(x, x * x));
        // The second point set differs in one point only: at x = 1 it has 5 where the first has 1.
        p2.Add(MbCartPoint(x, x == 1.0 ? 5.0 : x * x));
    }
    PArray<MbCurve2D> curves;
    curves.Add(new MbNurbs(3, p1, false));
    curves.Add(new MbNurbs(3, p1, false));
    curves.Add(new MbNurbs(3, p2, false));
    curves.Add(Seg(0, 100, 1, 100));
    FilterFlatCurves(curves);
    int nurbs = 0;
    for (MbCurve2D* c : curves)
        if (c && c->IsA() == ct_Nurbs) ++nurbs;
    // The two equal splines become one and the differing one stays, which makes two.
    EXPECT_EQ(nurbs, 2);
}

TEST(FlatFilter, ALengthTrimmedCurveOverItsWholeBasisBecomesTheBasis) {
    PArray<MbCurve2D> curves, out;
    // The piece holds its basis by reference.
    curves.Add(new MbLenTrimmedCurve(*new MbEllipse(3.0, 2.0, MbCartPoint(0, 0), 0.0), 0.0, Math::PI2, 1));
    { FlatCurveFilter filter(curves, out); }
    ASSERT_EQ(out.Count(), 1u);
    // The trimmed range is the full turn, so the wrapper adds nothing and the ellipse itself comes
    // out.
    EXPECT_EQ(out[0]->IsA(), ct_Ellipse);
}

TEST(FlatFilter, ALeftHandedEllipseArcIsTurnedRightHandedOnce) {
    // The second axis points down, which makes the placement left-handed.
    const MbPlacement left(MbCartPoint(0, 0), MbVector(1, 0), MbVector(0, -1));
    MbEllipseArc arc(MbEllipse(3, 2, left), 0.2, 1.0, 1);
    const MbCartPoint a = PointAt(arc, arc.GetTMin()), b = PointAt(arc, arc.GetTMax());
    FlatCurveFilter::NormalizeEllipseArc(arc);
    ASSERT_NE(arc.GetEllipse(), nullptr);
    EXPECT_FALSE(arc.GetEllipse()->GetPlacement().IsLeft());
    const MbCartPoint c = PointAt(arc, arc.GetTMin()), d = PointAt(arc, arc.GetTMax());
    // The same points, run the other way.
    EXPECT_NEAR(c.x, b.x, 1e-9);
    EXPECT_NEAR(c.y, b.y, 1e-9);
    EXPECT_NEAR(d.x, a.x, 1e-9);
    EXPECT_NEAR(d.y, a.y, 1e-9);
    const double t1 = arc.GetT1();
    FlatCurveFilter::NormalizeEllipseArc(arc);
    // Compared exactly: the placement is right-handed by now, so a second call must not change the
    // arc at all.
    EXPECT_EQ(arc.GetT1(), t1);
}

} // namespace

}  // namespace filter_test
