// The NURBS curve itself: initialisers and their refusals, default knot
// vectors, reparametrisation, the conic, arc and wave constructors and the
// stream record.
#include <cmath>
#include <memory>

#include "geometry/contours/contour.h"
#include "geometry/curves/math_tolerances.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace nurbs_curve_test {

using namespace geotest;

namespace {

using V = std::vector<double>;

// Each description breaks one rule for order k and n points. An open curve needs k weights or more
// and n + k knots, a closed one n + 2k - 1 knots, so 4 closed points of order 3 need 9, not 7. A
// refusal must leave the earlier curve whole, not half overwritten.
TEST(NurbsInit, RefusedDescriptionsLeaveTheCurveUnchanged) {
    struct Case {
        const char* name;
        int k;
        bool closed;
        // Separate counts let a case spoil one of them while the others still fit.
        int points, weights, knots;
    };
    const Case cases[] = {
        {"order 1", 1, false, 3, 3, 4},
        {"open n = k - 1", 4, false, 3, 3, 7},
        {"closed n = 2", 2, true, 2, 2, 5},
        {"one weight short", 3, false, 4, 3, 7},
        {"closed with n + k knots", 3, true, 4, 4, 7},
    };
    for (const Case& c : cases) {
        // A fresh valid curve per case, so one case cannot hide damage done by another.
        MbNurbs curve = QuarterCircle();
        SArray<MbCartPoint> pts;
        SArray<double> w, kts;
        for (int i = 0; i < c.points; ++i) pts.Add(MbCartPoint(i, i * i));
        for (int i = 0; i < c.weights; ++i) w.Add(1.0);
        // Rising knot values keep the knot order from being a second reason to refuse.
        for (int i = 0; i < c.knots; ++i) kts.Add(i);
        curve.Init(c.k, c.closed, pts, w, kts, ncf_Free);
        // GetDegree answers the order k, one more than the polynomial degree: 3 for this quadratic
        // arc.
        EXPECT_EQ(curve.GetDegree(), 3) << c.name;
        EXPECT_EQ(curve.GetPointsCount(), 3) << c.name;
        EXPECT_EQ(ToVector(curve.GetKnots()), V({0, 0, 0, 1, 1, 1})) << c.name;
        // The cases fill their weights with ones, so sqrt(0.5) here shows that the old weights
        // survived.
        EXPECT_NEAR(curve.GetWeights()[1], std::sqrt(0.5), 1e-15) << c.name;
    }
}

TEST(NurbsInit, AcceptedDescriptionsDeriveRangeAndClosingIntervals) {
    const MbNurbs open = QuarterCircle();
    EXPECT_EQ(open.GetTMin(), 0.0);
    EXPECT_EQ(open.GetTMax(), 1.0);
    EXPECT_EQ(ToVector(open.GetClosingIntervals()), V({1.0, 1.0}));
    // The index of the last knot, not the count: six knots give 5.
    EXPECT_EQ(open.GetKnotUpper(), 5);

    // Order 3 with 4 closed points takes 4 + 2 * 3 - 1 = 9 knots. The range runs from knots[k - 1]
    // = knots[2] = 2 to knots[k - 1 + n] = knots[6] = 7; the knots outside it only support the
    // spans at the seam.
    const MbNurbs closed = Make(3, true, Pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), Vals({1, 1, 1, 1}),
                                Vals({0, 1, 2, 3, 4.5, 5, 7, 8, 9}));
    EXPECT_TRUE(closed.IsClosed());
    EXPECT_EQ(ToVector(closed.GetClosingIntervals()), V({0.5, 2.0})); // knots[5]-knots[4], knots[6]-knots[5]
    EXPECT_EQ(closed.GetTMin(), 2.0);
    EXPECT_EQ(closed.GetTMax(), 7.0);

    // An unclamped open vector is clamped without changing the curve.
    MbNurbs loose = Make(4, false, Pts({{0, 0}, {1, 3}, {4, 4}, {6, 0}}), Vals({1, 1, 1, 1}),
                         Vals({0, 1, 2, 3, 4, 5, 6, 7}));
    // For order 4 the range of 0..7 is knots[3]..knots[4], that is 3..4. Clamping repeats each end
    // four times, and the number of points stays as it was.
    EXPECT_EQ(ToVector(loose.GetKnots()), V({3, 3, 3, 3, 4, 4, 4, 4}));
    EXPECT_EQ(loose.GetPointsCount(), 4);
}

TEST(NurbsInit, PointsFormClampsTheOrderAndRefusesOnePoint) {
    // Five points carry at most order 5, so the requested 10 is lowered, not refused.
    MbNurbs c(10, Pts({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}), false);
    EXPECT_EQ(c.GetDegree(), 5);
    // One point cannot make a curve: the call is refused and the earlier order and points remain.
    c.Init(3, Pts({{7, 7}}), false);
    EXPECT_EQ(c.GetDegree(), 5);
    EXPECT_EQ(c.GetPointsCount(), 5);
}

TEST(NurbsInit, NoArgumentFormEmptiesAnInvalidCurve) {
    MbNurbs c = QuarterCircle();
    c.Init();
    EXPECT_EQ(c.GetDegree(), 3); // valid: kept
    MbNurbs bad;
    bad.Init();
    EXPECT_EQ(bad.GetDegree(), 0);
    // -1 is the upper index of an empty knot vector.
    EXPECT_EQ(bad.GetKnotUpper(), -1);
}

// The knots come as distinct values with multiplicities: {0, 1} with {3, 3} expands to 0 0 0 1 1
// 1. Order 3 then fits exactly 6 - 3 = 3 vertices. The curve may change only after the whole
// description has passed.
TEST(NurbsInit, MultiplicityFormCommitsOnlyOnSuccess) {
    MbNurbs c = QuarterCircle();
    const double v[] = {0, 0, 1, 1, 2, 2};
    const int mult[] = {3, 3};
    const double kv[] = {0, 1};
    // Vertex count does not fit the knots: refused after the knots were built.
    EXPECT_FALSE(c.InitParasolid(3, false, false, 4, v, 8, mult, 2, kv, 2, 1.0));
    EXPECT_EQ(ToVector(c.GetKnots()), V({0, 0, 0, 1, 1, 1}));
    EXPECT_NEAR(c.GetWeights()[1], std::sqrt(0.5), 1e-15);
    // A rational vertex with a zero weight: refused, nothing kept.
    const double hv[] = {0, 0, 1, 1, 1, 0, 2, 0, 1};
    // Rational vertices are triples with the weight last, so 9 doubles make three vertices and the
    // middle one, (1, 1), has weight 0.
    EXPECT_FALSE(c.InitParasolid(3, false, true, 3, hv, 9, mult, 2, kv, 2, 1.0));
    EXPECT_EQ(c.GetPointsCount(), 3);
    EXPECT_EQ(c.GetPoints()[1], MbCartPoint(1, 1));
    // The sound description.
    EXPECT_TRUE(c.InitParasolid(3, false, false, 3, v, 6, mult, 2, kv, 2, 2.0));
    // The last argument scales the vertices, (2, 2) * 2 = (4, 4), while the knots keep their
    // values.
    EXPECT_EQ(c.GetPoints()[2], MbCartPoint(4, 4));
    EXPECT_EQ(ToVector(c.GetKnots()), V({0, 0, 0, 1, 1, 1}));
}

// The open default has n + k = 8 knots, k equal ones at each end and unit steps between, with
// range 0..n - k + 1 = 3. The periodic default has n + 2k - 1 = 10 unit-spaced knots starting at
// -(k - 1) = -2, so its range is 0..n = 5.
TEST(NurbsKnotVector, DefaultVectorsOpenAndPeriodic) {
    const SArray<MbCartPoint> five = Pts({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}});
    MbNurbs open(3, five, false);
    EXPECT_EQ(ToVector(open.GetKnots()), V({0, 0, 0, 1, 2, 3, 3, 3}));
    MbNurbs closed(3, five, true);
    EXPECT_EQ(ToVector(closed.GetKnots()), V({-2, -1, 0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(closed.GetTMin(), 0.0);
    EXPECT_EQ(closed.GetTMax(), 5.0);
}

// The knot-vector conversions expect the caller to have switched the closed
// flag already; this probe reaches the flag.
class FlagProbe : public MbNurbs {
public:
    using MbNurbs::MbNurbs;
    // Changes the flag alone. The knot vector disagrees with it until the matching conversion has
    // run, so nothing should evaluate the curve in between.
    void SetFlag(bool c) { closed = c; }
};

TEST(NurbsKnotVector, OpenAndCloseTheVectorRoundTrip) {
    FlagProbe c(3, Pts({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}), true);
    c.OpenKnotsVector(); // flag still set: nothing happens
    EXPECT_EQ(c.GetKnotUpper(), 9);
    c.SetFlag(false);
    c.OpenKnotsVector();
    EXPECT_EQ(ToVector(c.GetKnots()), V({0, 0, 0, 1, 2, 3, 3, 3}));
    // The open vector ends at 3 and the closed range at 5; the two closing intervals of 1 keep the
    // spans in between, which closing needs to get the end 3 + 1 + 1 = 5 back.
    EXPECT_EQ(ToVector(c.GetClosingIntervals()), V({1, 1}));
    c.SetFlag(true);
    c.CloseKnotsVector();
    EXPECT_EQ(ToVector(c.GetKnots()), V({-2, -1, 0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(c.GetKnotUpper(), 9);
}

// The whole run of equal knots counts, wherever in it the index falls: indices 0 and 2 both lie in
// the fourfold start knot. An index outside the vector gives 0 rather than a read past its ends.
TEST(NurbsKnotVector, MultiplicityCountsRuns) {
    const MbNurbs c = OpenCubic(false);
    EXPECT_EQ(c.KnotMultiplicity(0), 4);
    EXPECT_EQ(c.KnotMultiplicity(2), 4);
    EXPECT_EQ(c.KnotMultiplicity(4), 1);
    EXPECT_EQ(c.KnotMultiplicity(-1), 0);
    EXPECT_EQ(c.KnotMultiplicity(c.GetKnotUpper() + 1), 0);
}

TEST(NurbsKnotVector, SetLimitParamMapsRunsExactly) {
    MbNurbs c = Make(3, false, Pts({{0, 0}, {1, 1}, {2, 0}, {3, 1}}), Vals({1, 1, 1, 1}),
                     Vals({0, 0, 0, 2, 4, 4, 4}));
    // Taken before the range changes, to compare with the point at the mapped parameter 0.5
    // afterwards.
    const MbCartPoint mid = PointAt(c, 2.0);
    // Range 0..4 becomes 0..1, a factor of 1/4: the inner knot 2 maps to 0.5, and the closing
    // intervals must be scaled along with the knots. The end runs must stay exactly equal, since
    // knots that differ by rounding would lose their multiplicity.
    c.SetLimitParam(0, 1);
    EXPECT_EQ(ToVector(c.GetKnots()), V({0, 0, 0, 0.5, 1, 1, 1}));
    EXPECT_EQ(ToVector(c.GetClosingIntervals()), V({0.25, 0.25}));
    EXPECT_EQ(c.GetTMax(), 1.0);
    EXPECT_LT(PointAt(c, 0.5).DistanceToPoint(mid), 1e-12);

    // A curve without a range is left alone instead of dividing by zero.
    MbNurbs flat = Make(2, false, Pts({{0, 0}, {1, 1}}), Vals({1, 1}), Vals({3, 3, 3, 3}));
    flat.SetLimitParam(0, 1);
    EXPECT_EQ(ToVector(flat.GetKnots()), V({3, 3, 3, 3}));
}

TEST(NurbsConstructors, ConicWeightAndForm) {
    // Equal legs, fourth point on the circle: a circular arc with w = sin(phi/2).
    const double s = std::sqrt(0.5);
    // The points are start, apex, end and a point the curve must pass through. The legs meet at a
    // right angle, so phi / 2 is 45 degrees.
    MbNurbs circle(Pts({{1, 0}, {1, 1}, {0, 1}, {s, s}}));
    EXPECT_EQ(circle.GetForm(), ncf_Circle);
    EXPECT_NEAR(circle.GetWeights()[1], std::sin(M_PI / 4), 1e-9);
    EXPECT_EQ(ToVector(circle.GetKnots()), V({0, 0, 0, 1, 1, 1}));
    // The circle is centred on the origin, so any parameter must give distance 1.
    EXPECT_NEAR(PointAt(circle, 0.37).DistanceToPoint(MbCartPoint(0, 0)), 1.0, 1e-12);

    // The parabola through the middle of the control triangle's median: w = 1
    // (also when the computed weight is off by 5e-7).
    MbNurbs parabola(Pts({{0, 0}, {1, 2}, {2, 0}, {1, 1}}));
    EXPECT_EQ(parabola.GetForm(), ncf_Parabola);
    EXPECT_EQ(parabola.GetWeights()[1], 1.0);
    // The curve's middle has height 2w / (1 + w). Setting that to 1 + 2.5e-7 gives w of about 1 +
    // 5e-7, which must snap to exactly 1 for the form to be a parabola.
    MbNurbs nearly(Pts({{0, 0}, {1, 2}, {2, 0}, {1, 1 + 2.5e-7}}));
    EXPECT_EQ(nearly.GetForm(), ncf_Parabola);
    EXPECT_EQ(nearly.GetWeights()[1], 1.0);

    // The fourth point at the start (s = 0) or a zero leg would divide by zero.
    MbNurbs atStart(Pts({{0, 0}, {1, 2}, {2, 0}, {0, 0}}));
    EXPECT_TRUE(std::isfinite(atStart.GetWeights()[1]));
    // The weight falls back to this small positive bound.
    EXPECT_EQ(atStart.GetWeights()[1], Math::AngleEps);
}

TEST(NurbsConstructors, ArcApexHalfAChordOffAtRightAngle) {
    // With a chord of 4 and a right angle at the apex, the apex stands over x = 2 at height 2 /
    // tan(45 degrees) = 2. The test accepts it on either side of the chord.
    MbNurbs arc(M_PI / 2, MbCartPoint(0, 0), MbCartPoint(4, 0));
    EXPECT_EQ(arc.GetForm(), ncf_Ellipse);
    const MbCartPoint apex = arc.GetPoints()[1];
    EXPECT_NEAR(apex.x, 2.0, 1e-12);
    EXPECT_NEAR(std::fabs(apex.y), 2.0, 1e-12);
    EXPECT_NEAR(arc.GetWeights()[1], 0.0, 1e-7);
}

TEST(NurbsConstructors, WaveHasOneControlPairPerHalfWave) {
    MbNurbs wave(MbCartPoint(0, 0), MbCartPoint(10, 0), 1.0, 3.0);
    // Two end points and three control pairs make 8, and order 3 then needs 8 + 3 = 11 knots over
    // the range 0..6.
    EXPECT_EQ(wave.GetPointsCount(), 8);
    EXPECT_EQ(ToVector(wave.GetKnots()), V({0, 0, 0, 1, 2, 3, 4, 5, 6, 6, 6}));
    EXPECT_EQ(PointAt(wave, 6.0), MbCartPoint(10, 0));
    // Coinciding ends give no direction to lay the wave along, so the curve stays without points.
    MbNurbs none(MbCartPoint(0, 0), MbCartPoint(0, 0), 1.0, 3.0);
    EXPECT_EQ(none.GetPointsCount(), 0);
}

// --- stream ----------------------------------------------------------------------

TEST(NurbsStream, RecordBytesAndExactRoundTrip) {
    MbNurbs c = QuarterCircle();
    PointAt(c, 0.3); // fill the evaluation caches
    const Bytes bytes = Written([&](writer& out) { out.writeObjectPointer(&c); });
    // Reading starts past the four bytes that the pointer form puts before the record.
    Cursor r(bytes, 4);
    EXPECT_EQ(r.U16(), 2); // point upper index
    // Coordinates in x, y pairs: (1, 0), (1, 1), (0, 1).
    for (double v : {1.0, 0.0, 1.0, 1.0, 0.0, 1.0}) EXPECT_EQ(r.F64(), v);
    r.F64(), r.F64(), r.F64(), r.F64(), r.F64(); // length and box
    EXPECT_EQ(r.U8(), 0);                        // open
    EXPECT_EQ(r.U16(), 3);                       // order
    EXPECT_EQ(r.U16(), 5);                       // knot upper index
    EXPECT_EQ(r.U16(), 0);                       // form
    // The parameter range, followed by the three weights and then the six knots.
    EXPECT_EQ(r.F64(), 0.0);
    EXPECT_EQ(r.F64(), 1.0);
    EXPECT_EQ(r.F64(), 1.0);
    EXPECT_EQ(r.F64(), std::sqrt(0.5));
    EXPECT_EQ(r.F64(), 1.0);
    for (double v : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) EXPECT_EQ(r.F64(), v);
    // A count of closing intervals, k - 1 = 2, unlike the upper indices stored for points and
    // knots.
    EXPECT_EQ(r.U16(), 2);
    EXPECT_EQ(r.F64(), 1.0);
    EXPECT_EQ(r.F64(), 1.0);
    // Nothing may follow. The evaluation above filled the caches, so this also shows that they are
    // not written.
    EXPECT_EQ(r.Left(), 0u);

    for (const MbNurbs& src : {OpenCubic(true), ClosedCubic(true)}) {
        // Starts as the opposite of the expected answer, so the reader itself has to set it.
        bool sound = false;
        std::unique_ptr<TapeBase> obj(
            ReadPointer(Written([&](writer& out) { out.writeObjectPointer(&src); }), sound));
        ASSERT_TRUE(sound);
        auto* back = dynamic_cast<MbNurbs*>(obj.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetDegree(), src.GetDegree());
        EXPECT_EQ(back->IsClosed(), src.IsClosed());
        EXPECT_EQ(ToVector(back->GetKnots()), ToVector(src.GetKnots()));
        EXPECT_EQ(ToVector(back->GetWeights()), ToVector(src.GetWeights()));
        EXPECT_EQ(ToVector(back->GetClosingIntervals()), ToVector(src.GetClosingIntervals()));
        EXPECT_EQ(back->GetTMin(), src.GetTMin());
        EXPECT_EQ(back->GetTMax(), src.GetTMax());
        // The caches come back empty, so the first evaluation has to build its span table anew
        // instead of trusting a stale one.
        EXPECT_EQ(back->GetCachedSpan(), MbNurbs::kNoSpan);
        EXPECT_EQ(back->GetEvalParam(), -100.0);
        // Compared last, since evaluating a curve sets the cached span and parameter checked
        // above.
        EXPECT_EQ(ShapeGap(*back, src), 0.0);
    }
}

TEST(NurbsStream, CorruptRecordsReadNothingOutOfBounds) {
    MbNurbs c = OpenCubic(false);
    const Bytes whole = Written([&](writer& out) { out.writeObjectPointer(&c); });
    // Cuts the record at every length past the four leading bytes, so the data runs out inside
    // each field in turn.
    for (size_t n = 5; n < whole.size(); ++n) {
        Bytes cut(whole.begin(), whole.begin() + long(n));
        bool sound = true;
        std::unique_ptr<TapeBase> obj(ReadPointer(cut, sound));
        EXPECT_FALSE(sound) << n;
        // The reader may return no object, but a curve it does return must be empty rather than
        // half filled.
        if (auto* back = dynamic_cast<MbNurbs*>(obj.get())) { EXPECT_EQ(back->GetDegree(), 0) << n; }
    }
    // Offsets of the order and knot index after the point body (6 points).
    const size_t orderAt = 4 + 2 + 6 * 16 + 8 + 32 + 1;
    const size_t upperAt = orderAt + 2;
    // Past the knot index and the form (2 bytes each) come the range (16) and six weights (48):
    // 145 + 68 = 213.
    const size_t firstKnotAt = upperAt + 4 + 16 + 6 * 8;
    // Overwrites bytes in place, so the record keeps its length and only the meaning of one field
    // changes.
    struct Edit {
        const char* name;
        size_t at;
        std::vector<uint8_t> bytes;
        bool sound; // whether the reader stays sound
    };
    const double nan = std::nan("");
    std::vector<uint8_t> nanBytes(8);
    std::memcpy(nanBytes.data(), &nan, 8);
    const double m1 = -1.0;
    std::vector<uint8_t> minusOne(8);
    std::memcpy(minusOne.data(), &m1, 8);
    // A value that can be read but makes no valid curve leaves the reader sound and the curve
    // empty. A knot index that cannot be followed makes the reader unsound. Bytes are stored low
    // first: FF 7F is 32767 and FE FF is -2.
    const Edit edits[] = {
        {"order 1", orderAt, {1, 0}, true},
        {"order 9 for 6 points", orderAt, {9, 0}, true},
        {"negative order", orderAt, {0xFF, 0xFF}, true},
        {"knot index beyond the data", upperAt, {0xFF, 0x7F}, false},
        {"knot index below -1", upperAt, {0xFE, 0xFF}, false},
        {"NaN knot (reads as 0: a run of 5)", firstKnotAt + 8 * 4, nanBytes, true},
        {"decreasing knot", firstKnotAt + 8 * 5, minusOne, true},
    };
    for (const Edit& e : edits) {
        Bytes bad = whole;
        std::copy(e.bytes.begin(), e.bytes.end(), bad.begin() + long(e.at));
        bool sound = !e.sound;
        std::unique_ptr<TapeBase> obj(ReadPointer(bad, sound));
        EXPECT_EQ(sound, e.sound) << e.name;
        auto* back = dynamic_cast<MbNurbs*>(obj.get());
        if (!back) continue;
        EXPECT_EQ(back->GetDegree(), 0) << e.name;
        EXPECT_EQ(back->GetKnotUpper(), -1) << e.name;
        MbCartPoint p;
        double t = 0.5;
        back->PointOn(t, p); // an emptied curve still evaluates safely
        // Its control points stay, but without order and knots it is
        // degenerate: nothing is cut from it.
        EXPECT_TRUE(back->IsDegenerate()) << e.name;
        EXPECT_EQ(back->CreateContour(), nullptr) << e.name;
    }
    // A knot count that does not fit n and k (one knot fewer, m adjusted).
    Bytes shortKnots(whole.begin(), whole.begin() + long(upperAt));
    // Order 4 with 6 points needs 10 knots.
    shortKnots.push_back(8); // knot upper index 8: 9 knots for 6 points of order 4
    shortKnots.push_back(0);
    shortKnots.insert(shortKnots.end(), whole.begin() + long(upperAt + 2),
                      whole.begin() + long(firstKnotAt + 9 * 8));
    // Keeps the closing intervals, a 2-byte count and three doubles, so that the record is
    // consistent apart from its knot count.
    shortKnots.insert(shortKnots.end(), whole.end() - 2 - 3 * 8, whole.end());
    bool sound = false;
    std::unique_ptr<TapeBase> obj(ReadPointer(shortKnots, sound));
    // All bytes are where the counts say, so the stream is sound; only the curve is rejected.
    EXPECT_TRUE(sound);
    auto* back = dynamic_cast<MbNurbs*>(obj.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetDegree(), 0);
}

TEST(NurbsStream, ReadClampsAnUnclampedRecord) {
    // The raw-array initialiser does not clamp, so it can write such a record.
    const double xy[] = {0, 1, 4, 6, 0, 3, 4, 0};
    const double kv[] = {0, 1, 2, 3, 4, 5, 6, 7};
    MbNurbs loose;
    loose.Init(4, false, xy, kv, 4, 8);
    // Makes sure the record really goes out unclamped; otherwise the check after reading would
    // prove nothing.
    ASSERT_EQ(loose.GetKnots()[0], 0.0);
    // The range is knots[3]..knots[4] = 3..4, and its middle must not move when reading clamps the
    // ends.
    const MbCartPoint mid = PointAt(loose, 3.5);
    bool sound = false;
    std::unique_ptr<TapeBase> obj(
        ReadPointer(Written([&](writer& out) { out.writeObjectPointer(&loose); }), sound));
    auto* back = dynamic_cast<MbNurbs*>(obj.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(ToVector(back->GetKnots()), V({3, 3, 3, 3, 4, 4, 4, 4}));
    EXPECT_LT(PointAt(*back, 3.5).DistanceToPoint(mid), 1e-12);
}

} // namespace

}  // namespace nurbs_curve_test
