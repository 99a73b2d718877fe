// Pieces cut from closed NURBS curves across their seams: every point of the
// piece lies on the curve at the parameter it stands for, in both senses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace nurbs_seam_cut_test {

using namespace geotest;

namespace {

// The largest distance between the piece and the curve at 257 points, the
// piece's parameter standing for the curve's from A to B (B past tMax across
// the seam, at most one turn later) in sense > 0 and back from B to A
// otherwise.
double PieceGap(const MbNurbs& curve, const MbNurbs& piece, double A, double B, int sense) {
    const double lo = curve.GetTMin(), period = curve.GetTMax() - lo;
    const double p0 = piece.GetTMin(), p1 = piece.GetTMax();
    double gap = 0.0;
    for (int i = 0; i <= 256; ++i) {
        const double f = i / 256.0;
        double t = sense > 0 ? A + f * (B - A) : B - f * (B - A);
        if (t >= lo + period) t -= period;
        const double d = PointAt(piece, p0 + f * (p1 - p0)).DistanceToPoint(PointAt(curve, t));
        gap = std::max(gap, std::isfinite(d) ? d : HUGE_VAL);
    }
    return gap;
}

// A random closed curve of order 2-6, rational or not, half of them with a
// knot raised to a random multiplicity up to k (a corner), at a knot or
// between.
MbNurbs Drawn(CurveGenerator& gen, TestCurve& drawn) {
    const int k = gen.Int(2, 6);
    drawn = gen.NurbsOfOrder(k, true, gen.Chance(0.6));
    MbNurbs curve(static_cast<const MbNurbs&>(*drawn.curve));
    if (gen.Chance(0.5)) {
        const SArray<double>& knots = curve.GetKnots();
        const double lo = curve.GetTMin(), period = curve.GetTMax() - lo;
        double t = gen.Chance(0.5) ? knots[uint32_t(gen.Int(k - 1, int(knots.Count()) - k))]
                                   : lo + gen.Uniform(0.0, period);
        curve.InsertKnots(t, gen.Int(1, k), 0.0);
    }
    return curve;
}

// Random closed curves cut from t1 to t2 where t2 comes first.
TEST(NurbsSeamCut, PieceAcrossTheSeamLiesOnTheCurve) {
    CurveGenerator gen(PropertySeed(4471));
    const int count = PropertyCurveCount(2000);
    int cut = 0;
    for (int i = 0; i < count; ++i) {
        TestCurve drawn;
        MbNurbs curve = Drawn(gen, drawn);
        const double lo = curve.GetTMin(), period = curve.GetTMax() - lo;
        std::ostringstream what;
        what << drawn.what << " case " << i;
        // Either end may lie close to the seam: a short stretch on one side
        // of it is where a joint there is hard to smooth away exactly.
        auto near = [&gen] { return std::exp(gen.Uniform(std::log(1e-6), std::log(1e-2))); };
        const double t1 = lo + (gen.Chance(0.25) ? 1.0 - near() : gen.Uniform(0.02, 0.98)) * period;
        const double t2 = lo + (gen.Chance(0.25) ? near() : gen.Uniform(0.0, 0.96)) * (t1 - lo);
        const double A = t1, B = t2 + period;
        for (const int sense : {1, -1}) {
            MbNurbs piece;
            ASSERT_TRUE(sense > 0 ? curve.Nurbs(piece, t1, t2, 1, false)
                                  : curve.Nurbs(piece, t2, t1, -1, false))
                << what.str();
            EXPECT_FALSE(piece.IsClosed()) << what.str();
            EXPECT_NEAR(piece.GetTMax() - piece.GetTMin(), B - A, 1e-9 * period) << what.str();
            EXPECT_LE(PieceGap(curve, piece, A, B, sense), 1e-12 * drawn.size)
                << what.str() << " t1=" << t1 << " t2=" << t2 << " sense " << sense;
        }
        ++cut;
    }
    EXPECT_EQ(cut, count);
}

// A closed curve restarted anywhere is the same closed curve from there on.
TEST(NurbsSeamCut, RestartedCurveKeepsItsShape) {
    CurveGenerator gen(PropertySeed(4473));
    const int count = PropertyCurveCount(500);
    for (int i = 0; i < count; ++i) {
        TestCurve drawn;
        const MbNurbs curve = Drawn(gen, drawn);
        const double lo = curve.GetTMin(), period = curve.GetTMax() - lo;
        const double t = lo + gen.Uniform(0.0, 1.0) * period;
        MbNurbs shifted(curve);
        shifted.CyclicShift(t);
        ASSERT_TRUE(shifted.IsClosed()) << drawn.what << " case " << i;
        ASSERT_NEAR(shifted.GetTMax() - shifted.GetTMin(), period, 1e-9 * period)
            << drawn.what << " case " << i;
        EXPECT_LE(PieceGap(curve, shifted, t, t + period, 1), 1e-12 * drawn.size)
            << drawn.what << " case " << i << " t=" << t;
    }
}

} // namespace

} // namespace nurbs_seam_cut_test
