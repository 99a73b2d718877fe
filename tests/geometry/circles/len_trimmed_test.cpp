// The length-trimmed curve: its two caches, the shared basis, offsets and
// pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/curves/circle.h"
#include "geometry/curves/len_trimmed_curve.h"
#include "geometry/curves/line.h"
#include "geometry/curves/mb_matrix.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace len_trimmed_test {

using namespace geotest;

namespace {} // namespace

TEST(LenTrimmedCurve, LengthIsComputedOnceAndAgainAfterTransform) {
    Owned<FnCurve> basis(Ellipse(4, 2));
    MbLenTrimmedCurve piece(*basis, 0.0, kPi, 1);
    EXPECT_EQ(piece.CachedLength(), -1.0);
    // The curve counts its evaluations. Differences from this mark are compared, so any made
    // during construction do not matter.
    const long before = basis->evaluations;
    const double length = piece.GetMetricLength();
    const long computing = basis->evaluations - before;
    EXPECT_GT(computing, 0);
    EXPECT_NEAR(length, 9.6884482205476, 1e-6); // half the ellipse's perimeter
    EXPECT_EQ(piece.GetMetricLength(), length);
    EXPECT_EQ(basis->evaluations - before, computing); // cached

    MbMatrix twice;
    twice.Scale(2.0);
    // The transform reaches the basis itself, whose counter rises again below. The old length no
    // longer fits, so the cache goes back to -1 and the next request computes it anew.
    piece.Transform(twice);
    EXPECT_EQ(piece.CachedLength(), -1.0);
    EXPECT_NEAR(piece.GetMetricLength(), 2.0 * length, 1e-6);
    EXPECT_GT(basis->evaluations - before, computing);
}

TEST(LenTrimmedCurve, MoveShiftsAComputedExtentWithoutRecomputing) {
    Owned<FnCurve> basis(Ellipse(4, 2));
    MbLenTrimmedCurve piece(*basis, 0.0, kPi, 1);
    // With no extent computed there is nothing to shift. The first request then works on the moved
    // ellipse, centred at x = 1, and finds -4 + 1 = -3 and 4 + 1 = 5.
    piece.Move(MbVector(1, 0));
    EXPECT_TRUE(piece.CachedGabarit().IsEmpty()); // never computed: stays empty
    MbRect r;
    piece.AddYourGabaritTo(r);
    EXPECT_NEAR(r.xmin, -3.0, 1e-6);
    EXPECT_NEAR(r.xmax, 5.0, 1e-6);
    EXPECT_NEAR(r.ymax, 2.0, 1e-6);
    const double length = piece.GetMetricLength();
    const long evaluations = basis->evaluations;
    // Now the extent is known, so the move only adds 10 to its y bounds and the counter stands
    // still. The length is kept as well, since a shift does not change it.
    piece.Move(MbVector(0, 10));
    MbRect moved;
    piece.AddYourGabaritTo(moved);
    EXPECT_EQ(basis->evaluations, evaluations);
    EXPECT_EQ(moved.ymax, r.ymax + 10.0);
    EXPECT_EQ(moved.xmin, r.xmin);
    EXPECT_EQ(piece.CachedLength(), length);
}

TEST(LenTrimmedCurve, OffsetOfAReversedPieceOffsetsTheBasisTheOtherWay) {
    auto* circle = new MbCircle(MbCartPoint(0, 0), 5.0);
    MbLenTrimmedCurve forward(*circle, 0.0, kPi / 2.0, 1);
    // Covers the same quarter as forward, on the same circle, but runs the other way.
    MbLenTrimmedCurve backward(*circle, kPi / 2.0, 0.0, -1);
    std::unique_ptr<MbCurve2D> fo(forward.Offset(1.0)), bo(backward.Offset(1.0));
    ASSERT_TRUE(fo && bo);
    // Left of a counter-clockwise run is inside; of a clockwise run, outside.
    EXPECT_DOUBLE_EQ(fo->GetRadius(), 4.0);
    EXPECT_DOUBLE_EQ(bo->GetRadius(), 6.0);
    auto* b = dynamic_cast<MbLenTrimmedCurve*>(bo.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetT1(), kPi / 2.0);
    EXPECT_EQ(b->GetT2(), 0.0);
    EXPECT_EQ(b->GetSense(), -1);
    // The offset piece has a basis of its own, so the original circle still counts only its two
    // first holders.
    EXPECT_EQ(b->GetBasis()->GetUseCount(), 1);
    EXPECT_EQ(circle->GetUseCount(), 2);
}

TEST(LenTrimmedCurve, CopiesAndPieces) {
    auto* line = new MbLine(MbCartPoint(0, 0), MbDirection(1, 0));
    MbLenTrimmedCurve a(*line, 2.0, 8.0, 1), b(*line, 1.0, 0.0, -1);
    EXPECT_EQ(line->GetUseCount(), 2);
    // Computed before the copy is made, so that the test can see Duplicate carry the cached length
    // along.
    a.GetMetricLength();
    std::unique_ptr<MbCurve2D> copy(a.Duplicate());
    auto* c = dynamic_cast<MbLenTrimmedCurve*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->GetBasis(), line);
    EXPECT_EQ(c->GetBasis()->GetUseCount(), 1);
    EXPECT_EQ(c->CachedLength(), a.CachedLength());
    EXPECT_NEAR(c->CachedLength(), 6.0, 1e-12);
    EXPECT_TRUE(c->IsSame(a));

    // Parameters count from the start of the piece, so 0 and 6 on a stand at 2 and 8 on the line.
    std::unique_ptr<MbCurve2D> whole(a.Trimmed(0.0, a.GetTMax(), 1));
    auto* w = dynamic_cast<MbLenTrimmedCurve*>(whole.get());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsSame(a));
    EXPECT_NE(w->GetBasis(), line);
    // A trimmed piece starts with no length computed, even when it covers the whole curve; only a
    // plain copy keeps the cache.
    EXPECT_EQ(w->CachedLength(), -1.0);
    std::unique_ptr<MbCurve2D> back(a.Trimmed(4.0, 1.0, -1)); // 6 back to 3 on the line
    auto* k = dynamic_cast<MbLenTrimmedCurve*>(back.get());
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->GetT1(), 6.0);
    EXPECT_EQ(k->GetT2(), 3.0);
    EXPECT_EQ(line->GetUseCount(), 2);
}

TEST(LenTrimmedCurve, SetBasisCurveProjectsTheEnds) {
    auto* line = new MbLine(MbCartPoint(0, 0), MbDirection(1, 0));
    MbLenTrimmedCurve piece(*line, 2.0, 8.0, 1);
    piece.GetMetricLength();
    const double length = piece.CachedLength();
    EXPECT_NEAR(length, 6.0, 1e-12);
    piece.SetBasisCurve(*line);
    EXPECT_EQ(piece.CachedLength(), length); // the same basis: nothing changes
    auto* other = new MbLine(MbCartPoint(5, 1), MbDirection(1, 0));
    // The old ends at x = 2 and x = 8 are projected onto a line that starts at x = 5, giving 2 - 5
    // = -3 and 8 - 5 = 3. The piece was the only holder of the first line, so that pointer is not
    // used again from here on.
    piece.SetBasisCurve(*other);
    EXPECT_EQ(piece.GetBasis(), other);
    EXPECT_EQ(other->GetUseCount(), 1);
    EXPECT_EQ(piece.GetT1(), -3.0);
    EXPECT_EQ(piece.GetT2(), 3.0);
    EXPECT_EQ(piece.CachedLength(), -1.0);
}

}  // namespace len_trimmed_test
