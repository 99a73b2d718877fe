// The cubic spline: point editing, reversal, trimming and the stream record.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/cubic_spline.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace cubic_spline_edit_test {

using namespace geotest;

namespace {

// Both shapes have four points. The open one takes four parameters, while the closed one takes a
// fifth, 4, where the curve comes back to point 0, so its period is 4. The spacing is uneven on
// purpose: a result that wrongly assumed unit intervals would show up in the tests below.
MbCubicSpline Wave(bool closed) {
    MbCubicSpline s;
    if (closed)
        s.Init(Pts({{0, 0}, {2, -1}, {3, 1}, {1, 2}}), Vals({0, 1, 2, 3.5, 4}), true);
    else
        s.Init(Pts({{0, 0}, {1, 1}, {2, -1}, {4, 0}}), Vals({0, 1, 2, 4}), false);
    return s;
}

// TrimmedBreak hands back a raw pointer, which the unique_ptr takes over and deletes. A null
// result survives the static_cast as null, so callers can test the returned pointer to see whether
// the trim was refused.
std::unique_ptr<MbCubicSpline> PieceOf(const MbCubicSpline& s, double t1, double t2, int sense) {
    return std::unique_ptr<MbCubicSpline>(static_cast<MbCubicSpline*>(s.TrimmedBreak(t1, t2, sense)));
}

} // namespace

// Inversion keeps the range and sends each parameter u to TMin + TMax - u, so the same point is
// found at the mirrored parameter. Both the open and the closed form are run, since the closed one
// must also keep its starting point.
TEST(CubicSplineEdit, InverseMirrorsTheParameters) {
    for (bool closed : {false, true}) {
        const MbCubicSpline before = Wave(closed);
        MbCubicSpline s(before);
        s.Inverse();
        // The sum is the same before and after the inversion because the range does not move, so
        // it can be taken from the inverted spline. For Wave it is 4, and u = 0.4 is looked up at
        // 3.6.
        const double b = s.GetTMin() + s.GetTMax();
        if (!closed) {
            // The knots 0, 1, 2, 4 become 4-4, 4-2, 4-1, 4-0. The long interval moves from the end
            // to the front, which a plain reversal of the points alone would miss.
            const double expected[] = {0, 2, 3, 4};
            for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(s.GetParams()[uint32_t(i)], expected[i]);
        } else {
            EXPECT_EQ(s.GetPoints()[0], before.GetPoints()[0]); // point 0 stays first
        }
        for (double u : {0.0, 0.4, 1.5, 2.7, 3.9})
            EXPECT_POINT_NEAR(PointAt(s, b - u), PointAt(before, u).x, PointAt(before, u).y, 1e-12)
                << closed << " " << u;
        // Mirroring twice must give back the starting spline, points, parameters and solution
        // together.
        s.Inverse();
        EXPECT_TRUE(s.IsSame(before));
    }
}

TEST(CubicSplineEdit, TrimmedPiecesCoincideWithTheSource) {
    const MbCubicSpline closed = Wave(true);
    // With sense 1 on a closed spline, a start above the end means going through the seam: from 3
    // up to 4, then on to 1, which is counted as 1 + 4 = 5. The piece therefore runs from 3 to 5
    // without a jump, and is open.
    auto seam = PieceOf(closed, 3.0, 1.0, 1);
    ASSERT_TRUE(seam);
    EXPECT_FALSE(seam->IsClosed());
    EXPECT_DOUBLE_EQ(seam->GetTMin(), 3.0);
    EXPECT_DOUBLE_EQ(seam->GetTMax(), 5.0);
    // The source knots inside the cut stay knots of the piece: 3.5, then the seam at 4.0.
    EXPECT_DOUBLE_EQ(seam->GetParams()[1], 3.5);
    EXPECT_DOUBLE_EQ(seam->GetParams()[2], 4.0);
    // The same u is passed to both splines. The piece holds 4.6 directly, while the closed source
    // wraps it to 0.6, and the points must still agree.
    for (double u : {3.0, 3.3, 3.9, 4.0, 4.6, 5.0})
        EXPECT_POINT_NEAR(PointAt(*seam, u), PointAt(closed, u).x, PointAt(closed, u).y, 1e-12) << u;

    const MbCubicSpline open = Wave(false);
    struct Case {
        double t1, t2;
        int sense;
    };
    // The three cases are cuts inside intervals, a cut exactly on two neighbouring knots, and a
    // backward cut, where t1 is the larger end and sense is -1.
    for (const Case& c : {Case{0.5, 3.0, 1}, Case{1.0, 2.0, 1}, Case{3.0, 0.5, -1}}) {
        auto piece = PieceOf(open, c.t1, c.t2, c.sense);
        ASSERT_TRUE(piece);
        const double lo = std::fmin(c.t1, c.t2), hi = std::fmax(c.t1, c.t2);
        // 0.125 is exact in binary, so the loop reaches s = 1.0 exactly and the far end of the
        // piece is compared too.
        for (double s = 0.0; s <= 1.0; s += 0.125) {
            const double u = lo + (hi - lo) * s;
            // A backward piece runs over the same range reversed.
            const double v = c.sense > 0 ? u : lo + hi - u;
            // For the backward case lo + hi is 3.5, so the source at 0.5 is compared with the
            // piece at 3.0, and the source at 3.0 with the piece at 0.5.
            EXPECT_POINT_NEAR(PointAt(*piece, v), PointAt(open, u).x, PointAt(open, u).y, 1e-12) << u;
        }
    }
    // Trimming to the full range must reproduce the source rather than an approximation of it.
    auto whole = PieceOf(open, 0.0, 4.0, 1);
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->IsSame(open));
    auto reversed = PieceOf(open, 4.0, 0.0, -1);
    ASSERT_TRUE(reversed);
    // The reversed piece begins at parameter 0 with the source's last point, (4, 0).
    EXPECT_POINT_NEAR(PointAt(*reversed, 0.0), 4.0, 0.0, 1e-15);
    // An open spline has no seam to pass, so a sense that contradicts the order of t1 and t2 gives
    // null. So do a cut of zero length and a cut from an empty spline.
    EXPECT_FALSE(PieceOf(open, 0.0, 4.0, -1));
    EXPECT_FALSE(PieceOf(open, 2.0, 2.0, 1));
    EXPECT_FALSE(PieceOf(MbCubicSpline(), 0.0, 1.0, 1));
}

TEST(CubicSplineEdit, DeleteAndTrimPartLeaveTheSplineWhole) {
    MbCubicSpline s = Wave(false);
    // The pointer only has to be something other than null, so that the check after DeletePart
    // proves the call itself cleared it. It is compared here and not followed.
    MbCurve2D* part2 = reinterpret_cast<MbCurve2D*>(&s);
    EXPECT_EQ(s.DeletePart(1.0, 2.0, part2), 2);
    EXPECT_EQ(part2, nullptr);
    EXPECT_EQ(s.TrimmPart(1.0, 2.0, part2), 2);
    // Neither call may have touched the points, parameters or solution, although both were given a
    // valid inner range.
    EXPECT_TRUE(s.IsSame(Wave(false)));
}

// An integer first argument selects the insertion by index, so the new parameter has to be derived
// from the neighbours. The companion test passes a double and selects the insertion by parameter.
TEST(CubicSplineEdit, InsertPointByIndex) {
    MbCubicSpline s = Wave(false);
    // Index 10 lies past the end, so the point is appended. Its parameter is the last one plus the
    // mean interval: the range 4 over 3 intervals gives 4 + 4/3.
    s.InsertPoint(10, MbCartPoint(5, 1));
    ASSERT_EQ(s.GetParamUpper(), 4);
    EXPECT_DOUBLE_EQ(s.GetParams()[4], 4.0 + 4.0 / 3.0);
    EXPECT_EQ(PointAt(s, s.GetTMax()), MbCartPoint(5, 1));

    s.InitC(Wave(false));
    // Between the knots at 1 and 2 the new parameter is their middle, 1.5, and the later points
    // keep theirs.
    s.InsertPoint(2, MbCartPoint(1.5, 0));
    EXPECT_DOUBLE_EQ(s.GetParams()[2], 1.5);
    EXPECT_EQ(PointAt(s, 1.5), MbCartPoint(1.5, 0));
    // A negative index puts the point in front. The spline now has parameters 0, 1, 1.5, 2, 4, so
    // the mean of its 4 intervals is 1 and the new start is -1.
    s.InsertPoint(-4, MbCartPoint(-1, 0));
    EXPECT_DOUBLE_EQ(s.GetParams()[0], 0.0 - 4.0 / 4.0);

    MbCubicSpline closed = Wave(true);
    closed.InsertPoint(4, MbCartPoint(0, 1)); // the closing interval
    ASSERT_EQ(closed.GetParamUpper(), 5);
    // The closing interval runs from 3.5 to 4, and the middle is 3.75. The last parameter stays 4,
    // so inserting there does not change the period.
    EXPECT_DOUBLE_EQ(closed.GetParams()[4], 3.75);
    EXPECT_DOUBLE_EQ(closed.GetParams()[5], 4.0);
    EXPECT_EQ(PointAt(closed, 3.75), MbCartPoint(0, 1));
}

TEST(CubicSplineEdit, InsertPointByParameter) {
    MbCubicSpline s = Wave(false);
    // The offset is half of paramRegion, near enough to count as the knot at 2. The point there is
    // replaced and the upper index stays 3; a second knot this close would leave an almost empty
    // interval.
    s.InsertPoint(2.0 + 0.5 * Math::paramRegion, MbCartPoint(2, -2)); // on a knot: replaced
    EXPECT_EQ(s.GetParamUpper(), 3);
    EXPECT_EQ(PointAt(s, 2.0), MbCartPoint(2, -2));
    // 3.0 falls strictly between the knots 2 and 4, so a new knot is made at exactly the parameter
    // given.
    s.InsertPoint(3.0, MbCartPoint(3, 0));
    ASSERT_EQ(s.GetParamUpper(), 4);
    EXPECT_DOUBLE_EQ(s.GetParams()[3], 3.0);
    // A parameter below the range is not clamped for insertion on an open spline: it extends the
    // range to start at -1.
    s.InsertPoint(-1.0, MbCartPoint(-1, 0));
    EXPECT_DOUBLE_EQ(s.GetTMin(), -1.0);
    EXPECT_EQ(PointAt(s, -1.0), MbCartPoint(-1, 0));

    MbCubicSpline closed = Wave(true);
    // 7.75 less one period of 4 is 3.75, between the last inner knot 3.5 and the closing knot 4.
    // The stored knot is the wrapped value.
    closed.InsertPoint(3.75 + 4.0, MbCartPoint(0.5, 1)); // wrapped into the closing interval
    ASSERT_EQ(closed.GetParamUpper(), 5);
    EXPECT_DOUBLE_EQ(closed.GetParams()[4], 3.75);
    EXPECT_EQ(PointAt(closed, 3.75), MbCartPoint(0.5, 1));
}

TEST(CubicSplineEdit, RebuildAfterPointEdits) {
    // Grown from nothing: the parameters start at 0.
    MbCubicSpline s;
    // A single point has no interval yet; the checks start once the second point gives the spline
    // its first one.
    s.AddPoint(MbCartPoint(0, 0));
    s.AddPoint(MbCartPoint(2, 0));
    ASSERT_EQ(s.GetParamUpper(), 1);
    EXPECT_DOUBLE_EQ(s.GetParams()[0], 0.0);
    // The first interval has length 1 although the points are 2 apart, so the parameter does not
    // follow the chord length here.
    EXPECT_DOUBLE_EQ(s.GetParams()[1], 1.0);
    EXPECT_POINT_NEAR(PointAt(s, 0.5), 1.0, 0.0, 1e-15);
    s.AddPoint(MbCartPoint(3, 3));
    EXPECT_EQ(s.GetParamUpper(), 2);

    // Down to two points: the chord, not the old curve.
    MbCubicSpline w = Wave(false);
    // The last point goes first, so index 2 is again the last one for the second call. What
    // remains is (0, 0) and (1, 1) at parameters 0 and 1.
    w.RemovePoint(3);
    w.RemovePoint(2);
    // One second derivative per point must remain. Values kept from the four-point solve would
    // bend the curve away from (0.5, 0.5).
    ASSERT_EQ(w.GetSecondDers().Count(), 2u);
    EXPECT_POINT_NEAR(PointAt(w, 0.5), 0.5, 0.5, 1e-15);

    // Closing needs four points; three reopen.
    MbCubicSpline c = Wave(true);
    // Reopening also drops the closing parameter: three points with three parameters give the
    // upper index 2, where a closed spline would give 3.
    c.RemovePoint(1);
    EXPECT_FALSE(c.IsClosed());
    EXPECT_EQ(c.GetParamUpper(), 2);

    MbCubicSpline changed = Wave(false);
    // An index past the end is clamped to the last point, so (5, 5) appears at parameter 4.
    changed.ChangePoint(99, MbCartPoint(5, 5));
    EXPECT_EQ(PointAt(changed, 4.0), MbCartPoint(5, 5));
    changed.RemovePoints();
    // An upper index of -1 is the mark of an empty spline, used throughout these tests.
    EXPECT_EQ(changed.GetParamUpper(), -1);
}

TEST(CubicSplineEdit, ConvertToClosedAndNodes) {
    MbCubicSpline s;
    // The last point repeats the first, which is what makes the closing possible. The repeat is
    // dropped, leaving 4 points, while its parameter stays as the closing one, so the upper index
    // is still 4.
    s.Init(Pts({{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}), false);
    ASSERT_TRUE(s.ConvertToClosed());
    EXPECT_TRUE(s.IsClosed());
    EXPECT_EQ(s.GetPoints().Count(), 4u);
    EXPECT_EQ(s.GetParamUpper(), 4);
    EXPECT_POINT_NEAR(PointAt(s, 4.0), 0.0, 0.0, 1e-15);
    // The ends (0, 0) and (4, 0) are apart, so the conversion is refused.
    EXPECT_FALSE(Wave(false).ConvertToClosed());

    const MbCubicSpline w = Wave(false);
    EXPECT_TRUE(w.IsNodePoint(2.0, 1e-6));
    EXPECT_FALSE(w.IsNodePoint(1.5, 1e-6));
    // 4.5 is outside the open range and must not be clamped to the end knot at 4 and then reported
    // as a node.
    EXPECT_FALSE(w.IsNodePoint(4.5, 1e-6));
}

// --- stream -----------------------------------------------------------------------------------

TEST(CubicSplineStream, ParameterLayoutRoundTrip) {
    const MbCubicSpline s = Wave(true);
    const Bytes bytes = Written([&](writer& out) { MbCubicSpline::Write(out, &s); });
    const size_t body = BodySize(4);
    // After the body comes the upper index as 4 bytes, then 5 parameters of 8 bytes, one more than
    // the 4 points because the spline is closed.
    ASSERT_EQ(bytes.size(), body + 4 + 5 * 8);
    Cursor c(bytes, body);
    EXPECT_EQ(c.I32(), 4);
    for (double t : {0.0, 1.0, 2.0, 3.5, 4.0}) EXPECT_EQ(c.F64(), t);
    MbCubicSpline back{TapeInit{}};
    EXPECT_TRUE(ReadBack(bytes, [&](reader& in) { MbCubicSpline::Read(in, &back); }));
    EXPECT_TRUE(back.IsSame(s));
}

TEST(CubicSplineStream, SecondDerivativeLayoutRoundTrip) {
    // Below version 0x0580001D: M pairs, then m; the parameters read back
    // uniform and M as stored. From 0x05100000 down int takes 2 bytes.
    MbCubicSpline s;
    // The parameters are uneven so that their loss is visible: 0.5 goes in, and the uniform 1.0
    // comes back.
    s.Init(Pts({{0, 0}, {1, 1}, {2, 0}}), Vals({0, 0.5, 2}), false);
    for (uint32_t version : {0x05800000u, 0x05000000u}) {
        const Bytes bytes = Written([&](writer& out) { MbCubicSpline::Write(out, &s); }, version);
        const size_t intSize = version > 0x050FFFFF ? 4 : 2;
        ASSERT_EQ(bytes.size(), BodySize(3) + 3 * 16 + intSize) << std::hex << version;
        Cursor c(bytes, BodySize(3));
        // The second derivatives follow the body directly, ahead of the count, so the first number
        // read there must be M[0].x.
        EXPECT_EQ(c.F64(), s.GetSecondDers()[0].x);
        MbCubicSpline back{TapeInit{}};
        EXPECT_TRUE(ReadBack(
            bytes, [&](reader& in) { MbCubicSpline::Read(in, &back); }, version));
        ASSERT_EQ(back.GetParamUpper(), 2);
        EXPECT_EQ(back.GetParams()[1], 1.0);
        // The stored M belong to the uneven parameters. Solving again on the uniform ones would
        // give other values, so exact equality shows they were taken as they stand.
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(back.GetSecondDers()[i], s.GetSecondDers()[i]);
    }
}

TEST(CubicSplineStream, GivenSecondDerivativesReadBackSolvedAgain) {
    // A trimmed piece keeps the source's M; its record holds only the
    // parameters, so reading solves its own spline again.
    MbCubicSpline w;
    w.Init(Pts({{0, 0}, {1, 1}, {2, -1}, {4, 0}, {5, 2}, {7, 1}}), Vals({0, 1, 2, 4, 5, 7}), false);
    // Both cuts fall inside intervals, so the piece gets end points that were not points of the
    // source, with the knots 1, 2 and 4 between them.
    auto piece = PieceOf(w, 0.5, 4.5, 1);
    ASSERT_TRUE(piece);
    const Bytes bytes = Written([&](writer& out) { MbCubicSpline::Write(out, piece.get()); });
    MbCubicSpline back{TapeInit{}};
    ASSERT_TRUE(ReadBack(bytes, [&](reader& in) { MbCubicSpline::Read(in, &back); }));
    EXPECT_EQ(back.GetParamUpper(), piece->GetParamUpper());
    for (uint32_t i = 0; i < back.GetPoints().Count(); ++i)
        EXPECT_EQ(back.GetPoints()[i], piece->GetPoints()[i]);
    MbCubicSpline solved;
    solved.Init(piece->GetPoints(), piece->GetParams(), false);
    EXPECT_TRUE(back.IsSame(solved));
    // Five points solved on their own do not give the second derivatives that the six-point source
    // had. This also proves that the comparison above is not true of just any two splines through
    // these points.
    EXPECT_FALSE(back.IsSame(*piece));
}

TEST(CubicSplineStream, DamagedRecordsReadBackEmpty) {
    const MbCubicSpline s = Wave(false);
    const Bytes good = Written([&](writer& out) { MbCubicSpline::Write(out, &s); });
    const size_t mAt = BodySize(4);
    struct Case {
        const char* name;
        Bytes bytes;
        // True where the record has the right length and only its values are bad. The stream then
        // reads to its end without error, yet the spline must still come out empty.
        bool sound;
    };
    // Overwrites just the 4 bytes of the upper index in a copy of the good record, leaving the
    // body and parameters as written.
    auto withM = [&](int32_t m) {
        Bytes b = good;
        std::memcpy(&b[mAt], &m, 4);
        return b;
    };
    Bytes falling = good;
    const double back = 5.0;
    std::memcpy(&falling[mAt + 4 + 2 * 8], &back, 8); // t[2] = 5 > t[3]
    // The huge count, 1 << 30, claims about 8 GiB of parameters that the record does not hold, so
    // the count cannot be believed before it is checked.
    const Case cases[] = {
        {"truncated", Bytes(good.begin(), good.end() - 3), false},
        {"m too small", withM(2), false}, // fewer parameters than points; the rest is left over
        {"huge m", withM(1 << 30), false},
        {"falling parameters", falling, true},
    };
    for (const Case& c : cases) {
        MbCubicSpline r{TapeInit{}};
        const bool sound = ReadBack(c.bytes, [&](reader& in) { MbCubicSpline::Read(in, &r); });
        EXPECT_EQ(r.GetParamUpper(), -1) << c.name;
        EXPECT_EQ(r.GetPoints().Count(), 0u) << c.name;
        // For the other records the outcome of the stream itself is left open; what counts is the
        // empty spline.
        if (!c.sound) continue;
        EXPECT_TRUE(sound) << c.name;
    }
    // m that fits the parameters but not the points (open, 4 points, m 4).
    MbCubicSpline five = Wave(false);
    five.AddPoint(MbCartPoint(5, 5));
    Bytes wrong = Written([&](writer& out) { MbCubicSpline::Write(out, &five); });
    // Drop the last point from the body: upper index 3, one point pair less.
    wrong[0] = 3;
    // The points start after 2 bytes and take 16 bytes each, so this cuts out the fifth. The
    // record now has 4 points with m = 4, five parameters, which would suit a closed spline but
    // not this open one.
    wrong.erase(wrong.begin() + 2 + 4 * 16, wrong.begin() + 2 + 5 * 16);
    MbCubicSpline r{TapeInit{}};
    EXPECT_TRUE(ReadBack(wrong, [&](reader& in) { MbCubicSpline::Read(in, &r); }));
    EXPECT_EQ(r.GetParamUpper(), -1);
}

TEST(CubicSplineStream, RegisteredUnderItsName) {
    const MbCubicSpline s = Wave(true);
    // Writing through the object pointer stores the type along with the data, so the reader has to
    // find the class by itself and create the object.
    const Bytes bytes = Written([&](writer& out) { out.writeObjectPointer(&s); });
    std::unique_ptr<TapeBase> obj;
    EXPECT_TRUE(ReadBack(bytes, [&](reader& in) { obj.reset(in.readObjectPointer()); }));
    // The reader returns the base type; the cast succeeds only if the object created really is a
    // cubic spline. The unique_ptr keeps ownership.
    auto* back = dynamic_cast<MbCubicSpline*>(obj.get());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsSame(s));
}

}  // namespace cubic_spline_edit_test
