// MbReparamCurve: the linear map, pieces and offsets, scaling, mapped
// answers of the basis.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/curves/circle.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/reparam_curve.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace reparam_curve_test {

namespace {

constexpr double kEps = 1e-9;
using geotest::Owned;

// A basis whose Scale stretches its parameter by 2 (reporting factor 2).
class StretchingSegment : public MbLineSegment {
public:
    StretchingSegment() : MbLineSegment(MbCartPoint(0, 0), MbCartPoint(10, 0)) {}
    double GetTMax() const override { return tmax_; }
    // The factor is set after the base call, so whatever that call wrote is replaced. Each call
    // doubles the range, whatever sx and sy are.
    bool Scale(double sx, double sy, double& factor) override {
        MbLineSegment::Scale(sx, sy, factor);
        tmax_ *= 2;
        factor = 2;
        return true;
    }

private:
    double tmax_ = 1.0;
};

} // namespace

TEST(ReparamCurve, LinearMap) {
    Owned<MbLineSegment> seg(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(10, 0)));
    // The basis parameter is (t - 10) * k with k = (1 - 0) / (20 - 10) = 0.1, so 15 maps to 0.5
    // and x = 5.
    MbReparamCurve c(*seg, 10, 20);
    EXPECT_EQ(c.GetTMin(), 10);
    EXPECT_NEAR(c.GetK(), 0.1, kEps);
    EXPECT_NEAR(c.GetTMax(), 20, kEps);
    EXPECT_NEAR(PointAt(c, 15).x, 5, kEps);
    double t = 15;
    MbVector d, basis;
    c.FirstDer(t, d);
    double u = 0.5;
    seg->FirstDer(u, basis);
    // By the chain rule the first derivative is that of the basis times k.
    EXPECT_NEAR(d.x, basis.x * 0.1, kEps);
    // 25 maps to 1.5, which the basis clamps to 1; mapped back that is 20, and the caller's t is
    // changed to it.
    t = 25; // corrected by the basis, mapped back
    MbCartPoint p;
    c.PointOn(t, p);
    EXPECT_NEAR(t, 20, kEps);

    // Ends given the wrong way round are put in order; the curve is not reversed and k stays
    // positive.
    MbReparamCurve reversed(*seg, 20, 10);
    EXPECT_EQ(reversed.GetTMin(), 10);
    EXPECT_NEAR(reversed.GetK(), 0.1, kEps);
    // The basis is shared, not copied: one use by the test's owner and one by each of the two
    // curves.
    EXPECT_EQ(seg->GetUseCount(), 3);
}

TEST(ReparamCurve, ZeroRangeKeepsTheMap) {
    Owned<MbLineSegment> seg(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(10, 0)));
    MbReparamCurve c(*seg, 10, 20);
    // An empty range would make k a division by zero, so the call changes nothing, not even the
    // start. A range of 1e-9 is refused in the same way.
    c.Init(5, 5);
    EXPECT_EQ(c.GetTMin(), 10);
    EXPECT_NEAR(c.GetK(), 0.1, kEps);
    c.Init(5, 5 + 1e-9);
    EXPECT_NEAR(c.GetK(), 0.1, kEps);
    EXPECT_TRUE(std::isfinite(c.GetTMax()));
}

TEST(ReparamCurve, NestedTakesTheInnerBasis) {
    Owned<MbLineSegment> seg(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(10, 0)));
    Owned<MbReparamCurve> inner(new MbReparamCurve(*seg, 10, 20));
    // The inner curve's basis is taken directly, so there is one map to go through and not a chain
    // of them.
    MbReparamCurve outer(*inner, 0, 2);
    EXPECT_EQ(outer.GetBasis(), seg.curve);
}

TEST(ReparamCurve, PiecesOfANestedCurveKeepNothingBehind) {
    // A reparametrised curve over a reparametrised one (as a stored record
    // may hold them): its pieces and offsets are made over the inner
    // curve's pieces, which are not left over (the leak check sees it).
    Owned<MbLineSegment> seg(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(10, 0)));
    Owned<MbReparamCurve> inner(new MbReparamCurve(*seg, 10, 20));
    Owned<MbReparamCurve> outer(new MbReparamCurve(*inner, 0, 2));
    // The constructor unwraps the inner curve, so the nesting has to be put in place afterwards.
    outer.curve->SetBasisCurve(*inner.curve);
    std::unique_ptr<MbCurve2D> piece(outer.curve->Trimmed(0.5, 1.5, 1));
    ASSERT_TRUE(piece);
    std::unique_ptr<MbCurve2D> offset(outer.curve->Offset(1));
    ASSERT_TRUE(offset);
}

TEST(ReparamCurve, TrimmedAndOffset) {
    Owned<MbLineSegment> seg(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(10, 0)));
    const MbReparamCurve c(*seg, 10, 20);
    // The piece starts again at 0 but keeps the pace of the original: 12 to 14 becomes 0 to 2,
    // over x from 2 to 4.
    std::unique_ptr<MbCurve2D> piece(c.Trimmed(12, 14, 1));
    ASSERT_EQ(piece->IsA(), ct_ReparamCurve);
    EXPECT_EQ(piece->GetTMin(), 0);
    EXPECT_NEAR(piece->GetTMax(), 2, kEps);
    EXPECT_NEAR(PointAt(*piece, 0).x, 2, kEps);
    EXPECT_NEAR(PointAt(*piece, 2).x, 4, kEps);

    // Unlike a trimmed piece, an offset keeps the original range, so equal parameters match on
    // both curves.
    std::unique_ptr<MbCurve2D> offset(c.Offset(1));
    ASSERT_EQ(offset->IsA(), ct_ReparamCurve);
    EXPECT_EQ(offset->GetTMin(), 10);
    EXPECT_NEAR(offset->GetTMax(), 20, kEps);
    EXPECT_NEAR(PointAt(*offset, 15).y, 1, kEps);
}

TEST(ReparamCurve, ScaleKeepsTheRange) {
    Owned<StretchingSegment> seg(new StretchingSegment);
    MbReparamCurve c(*seg, 10, 20);
    double factor = 0;
    // The basis now runs to 2 while the outer range stays 10 to 20, so k becomes 2 / 10 = 0.2. The
    // result is false, although the basis reports a stretch, because this curve's own range did
    // not change.
    EXPECT_FALSE(c.Scale(2, 2, factor));
    EXPECT_EQ(c.GetTMin(), 10);
    EXPECT_NEAR(c.GetTMax(), 20, kEps);
    EXPECT_NEAR(c.GetK(), 0.2, kEps);
}

TEST(ReparamCurve, MappedAnswers) {
    Owned<MbLineSegment> seg(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(10, 10)));
    const MbReparamCurve c(*seg, 10, 20);
    SArray<double> params(0, 2);
    // An entry that was there before the call must not be mapped: taken for a basis parameter, 0.5
    // would turn into 15.
    params.Add(0.5);
    c.IntersectHorizontal(5, params);
    ASSERT_EQ(params.Count(), 2u);
    EXPECT_EQ(params[0], 0.5); // left alone
    EXPECT_NEAR(params[1], 15, 1e-7);
    c.IntersectVertical(2, params);
    EXPECT_NEAR(params[2], 12, 1e-7);
    EXPECT_NEAR(c.PointProjection(MbCartPoint(8, 8)), 18, 1e-7);
    // The basis is asked at 0.2, where 12 maps to, and its step is divided by k to become a step
    // of the outer parameter.
    EXPECT_NEAR(c.Step(12, 0.1), seg->Step(0.2, 0.1) / 0.1, kEps);
}

TEST(ReparamCurve, CutsGoToTheBasisUnwrapped) {
    Owned<MbLineSegment> seg(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(10, 0)));
    MbReparamCurve c(*seg, 10, 20);
    MbCurve2D* part2 = nullptr;
    // 12 and 16 map to 0.2 and 0.6 on the basis. The curve keeps x from 0 to 2, and the far piece
    // comes back as a plain segment without the map.
    EXPECT_EQ(c.DeletePart(12, 16, part2), 1);
    std::unique_ptr<MbCurve2D> rest(part2);
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->IsA(), ct_LineSegment);
    EXPECT_NEAR(PointAt(c, 20).x, 2, kEps); // the map stays; the basis is shorter
}

TEST(ReparamCurve, WithoutBasis) {
    // With no basis the map falls back to start 0 and k = 1, and the queries below must answer
    // without reaching for one.
    const MbReparamCurve empty{TapeInit{}};
    EXPECT_TRUE(empty.IsDegenerate());
    EXPECT_EQ(empty.GetTMin(), 0);
    EXPECT_EQ(empty.GetK(), 1);
    EXPECT_EQ(PointAt(empty, 0.5), MbCartPoint());
    EXPECT_EQ(empty.Trimmed(0, 1, 1), nullptr);
}

}  // namespace reparam_curve_test
