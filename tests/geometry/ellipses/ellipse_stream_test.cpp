// Stream records of the ellipse, elliptic arc, cosinusoid, offset, extended
// offset and reparametrised curves, and the damaged records they must
// survive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/curves/circle.h"
#include "geometry/curves/cosinusoid.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/curves/offset_extended_curve.h"
#include "geometry/curves/reparam_curve.h"
#include "storage/iobuf.h"
#include "storage/membuf.h"
#include "storage/stream.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace ellipse_stream_test {

namespace {

using Bytes = std::vector<uint8_t>;
using geotest::Owned;
constexpr double kPi = std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Runs fn on a writer over a memory buffer and returns exactly the bytes it produced, so that
// tests can inspect them, patch them or feed them to ReadObjects.
template <class Fn>
Bytes Written(Fn fn) {
    membuf image;
    {
        // The writer has a scope of its own so that it is finished and destroyed before a reader
        // opens the same buffer.
        writer out(image, iobuf::kModeWrite);
        fn(out);
    }
    reader in(image, iobuf::kModeRead);
    Bytes bytes(in.remaining());
    in.readBytes(bytes.data(), bytes.size());
    return bytes;
}

Bytes WrittenObject(const TapeBase* obj) {
    return Written([&](writer& out) { out.writeObjectPointer(obj); });
}

// Reads `count` object pointers; `good` tells how the stream ended.
std::vector<std::unique_ptr<TapeBase>> ReadObjects(const Bytes& bytes, size_t count, bool* good = nullptr) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out.writeBytes(bytes.data(), bytes.size());
    }
    reader in(image, iobuf::kModeRead);
    std::vector<std::unique_ptr<TapeBase>> objects;
    // Null results are kept as empty entries, so the list holds exactly `count` items and callers
    // may index it even after a failed read.
    for (size_t i = 0; i < count; ++i) objects.emplace_back(in.readObjectPointer());
    // A caller that passes no flag expects a sound record, and a bad stream then fails the test
    // here; a caller that passes one judges the outcome itself.
    if (good)
        *good = in.good();
    else
        EXPECT_TRUE(in.good());
    return objects;
}

// Reads one object and hands it over as a T. An object of another type gives null and is deleted
// together with the list.
template <class T>
std::unique_ptr<T> ReadBack(const Bytes& bytes, bool* good = nullptr) {
    auto objects = ReadObjects(bytes, 1, good);
    auto* typed = dynamic_cast<T*>(objects[0].get());
    // The list gives up the object only once the cast has succeeded, so there is exactly one owner
    // at any time.
    if (typed) objects[0].release();
    return std::unique_ptr<T>(typed);
}

// The doubles that follow a pointer record's 4-byte head.
std::vector<double> Doubles(const Bytes& record, size_t from = 4) {
    // The division rounds down, so a tail shorter than 8 bytes is ignored.
    std::vector<double> v((record.size() - from) / 8);
    // Copied rather than cast, because the doubles start at offset 4 and need not be aligned in
    // the byte vector.
    std::memcpy(v.data(), record.data() + from, v.size() * 8);
    return v;
}

// A pointer record of a class name: new object, not shared, then the body.
Bytes Record(const char* name, const Bytes& body) {
    // The name's 16-bit hash goes in low byte first.
    Bytes r = {2, 0, uint8_t(hash(name) & 0xFF), uint8_t(hash(name) >> 8)};
    r.insert(r.end(), body.begin(), body.end());
    return r;
}

Bytes DoublesBytes(std::initializer_list<double> values) {
    Bytes b(values.size() * 8);
    std::memcpy(b.data(), std::data(values), b.size());
    return b;
}

// The first part is taken by value, so shared pieces such as the null basis or the circle record
// can be used again for the next case.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(EllipseStreams, EllipseIsPlacementAndAxes) {
    MbEllipse e(3, 2, MbCartPoint(1, -1), kPi / 2);
    MbRect r;
    e.AddYourGabaritTo(r); // caches are not stored
    const Bytes bytes = WrittenObject(&e);
    const auto v = Doubles(bytes);
    // Two doubles of origin, four of axes and two semi-axes. A stored extent would raise the count
    // above 8, which is why the extent is computed before writing.
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], -1);
    // The y component of the x axis: sin(pi/2) = 1.
    EXPECT_NEAR(v[3], 1, 1e-15);
    EXPECT_EQ(v[6], 3);
    EXPECT_EQ(v[7], 2);
    auto back = ReadBack<MbEllipse>(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsSame(e));
}

TEST(EllipseStreams, EllipseArcOverItsEllipse) {
    MbEllipseArc arc(MbEllipse(3, 2, MbCartPoint(1, 1), 0.2), 2, 1, -1);
    // The length is taken before writing, and the arc read back must give the same value to the
    // last bit.
    const double length = arc.GetMetricLength();
    auto back = ReadBack<MbEllipseArc>(WrittenObject(&arc));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsSame(arc));
    EXPECT_EQ(back->GetSense(), -1);
    ASSERT_NE(back->GetEllipse(), nullptr);
    // The arc is the only holder of its ellipse; the reader must not leave a reference of its own
    // behind.
    EXPECT_EQ(back->GetBasis()->GetUseCount(), 1);
    EXPECT_EQ(back->GetMetricLength(), length);
}

TEST(EllipseStreams, EllipseArcOverAnotherCurveIsBadFormat) {
    // The length-trimmed record with a circle as its basis.
    MbLenTrimmedCurve piece(*new MbCircle(MbCartPoint(), 1), 0, 1, 1);
    Bytes bytes = WrittenObject(&piece);
    const uint16_t tag = hash("MbEllipseArc");
    // Replacing the two tag bytes passes the record off as an elliptic arc, while its body still
    // holds the circle.
    bytes[2] = uint8_t(tag & 0xFF);
    bytes[3] = uint8_t(tag >> 8);
    bool good = true;
    auto back = ReadBack<MbEllipseArc>(bytes, &good);
    EXPECT_FALSE(good);
    // The reader may give no object or an arc without a usable ellipse. Such an arc has to report
    // itself degenerate and still answer calls, with 0 for a projection.
    if (back) {
        EXPECT_TRUE(back->IsDegenerate());
        MbRect r;
        back->CalculateGabarit(r);
        EXPECT_EQ(back->PointProjection(MbCartPoint(1, 1)), 0.0);
    }
}

TEST(EllipseStreams, CosinusoidKeepsItsPhaseAsHeld) {
    MbCosinusoid w(MbPlacement(MbCartPoint(1, 2), MbVector(1, 0), MbVector(0, 1)), 1.5, 0.3, 2.0, 0.5, 4.0);
    // Besides the phase, the ends are negated and swapped: 0.5 to 4 becomes -4 to -0.5, as v[9]
    // and v[10] show below.
    w.Inverse(); // phase -0.3, not normalised
    // Called for its effect on the cache, so that the last double of the record is a real length.
    w.GetMetricLength();
    const Bytes bytes = WrittenObject(&w);
    const auto v = Doubles(bytes);
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0], 2.0);
    EXPECT_EQ(v[1], -0.3);
    EXPECT_EQ(v[2], 1.5);
    EXPECT_EQ(v[9], -4.0);
    EXPECT_EQ(v[10], -0.5);
    EXPECT_GT(v[11], 0); // the length as cached
    auto back = ReadBack<MbCosinusoid>(bytes);
    ASSERT_NE(back, nullptr);
    // Compared exactly: bringing the phase into 0 to 2 pi on reading would give about 5.98.
    EXPECT_EQ(back->GetPhase(), -0.3);
    EXPECT_TRUE(back->IsSame(w));
}

TEST(EllipseStreams, OffsetCurves) {
    const MbOffsetCurve offset(MbCircle(MbCartPoint(1, 1), 3), -0.5);
    auto o = ReadBack<MbOffsetCurve>(WrittenObject(&offset));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(o->IsSame(offset));
    EXPECT_EQ(o->GetBasis()->GetUseCount(), 1);

    const MbOffsetExtendedCurve extended(MbLineSegment(MbCartPoint(0, 0), MbCartPoint(10, 0)), 1, -0.5, 1.2,
                                         false);
    const Bytes bytes = WrittenObject(&extended);
    // The last three doubles, cut off without a head, so the conversion starts at 0. They are the
    // distance and the two extensions.
    const auto tail = Doubles(Bytes(bytes.end() - 24, bytes.end()), 0);
    ASSERT_EQ(tail.size(), 3u);
    EXPECT_EQ(tail[0], 1);
    EXPECT_EQ(tail[1], -0.5);
    // The end 1.2 is stored as its excess over the segment's own end 1, hence 0.2, with a
    // tolerance for the subtraction.
    EXPECT_NEAR(tail[2], 0.2, 1e-12);
    auto e = ReadBack<MbOffsetExtendedCurve>(bytes);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->IsSame(extended));
    EXPECT_NEAR(e->GetTMax(), 1.2, 1e-12);

    Owned<MbLineSegment> seg(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(10, 0)));
    const MbReparamCurve reparam(*seg, 10, 20);
    const Bytes rb = WrittenObject(&reparam);
    // The record ends with the new start parameter and the factor, 16 bytes in all.
    EXPECT_EQ(Doubles(Bytes(rb.end() - 16, rb.end()), 0), (std::vector<double>{10, reparam.GetK()}));
    auto r = ReadBack<MbReparamCurve>(rb);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->IsSame(reparam));
}

TEST(EllipseStreams, SharedBasisIsWrittenOnceAndReadShared) {
    Owned<MbCircle> circle(new MbCircle(MbCartPoint(), 5));
    const MbOffsetCurve a(circle.curve, 1, true);
    const MbOffsetExtendedCurve b(*circle, 2, true);
    const MbReparamCurve c(*circle, 0, 1);
    // All three go through one writer, since a shared object can be referred back to only within
    // the same stream.
    const Bytes bytes = Written([&](writer& out) {
        out.writeObjectPointer(&a);
        out.writeObjectPointer(&b);
        out.writeObjectPointer(&c);
    });
    auto objects = ReadObjects(bytes, 3);
    auto* ra = dynamic_cast<MbOffsetCurve*>(objects[0].get());
    auto* rb = dynamic_cast<MbOffsetExtendedCurve*>(objects[1].get());
    auto* rc = dynamic_cast<MbReparamCurve*>(objects[2].get());
    ASSERT_TRUE(ra && rb && rc);
    EXPECT_EQ(ra->GetBasis(), rb->GetBasis());
    EXPECT_EQ(ra->GetBasis(), rc->GetBasis());
    // One count for each of the three curves, with nothing left over from the reading.
    EXPECT_EQ(ra->GetBasis()->GetUseCount(), 3);
}

TEST(EllipseStreams, DamagedWrapperRecords) {
    const double inf = kInf;
    struct Case {
        const char* name;
        Bytes body;
    };
    const Bytes null = {0};
    const Bytes circle = Record("MbCircle", DoublesBytes({0, 0, 1}));
    // The order matters: the loop cuts the entry at index 7 by hand, so new cases belong at the
    // end.
    const Case cases[] = {
        {"MbOffsetCurve", Concat(null, DoublesBytes({1}))},               // no basis
        {"MbOffsetExtendedCurve", Concat(null, DoublesBytes({1, 0, 0}))}, // no basis
        {"MbReparamCurve", Concat(null, DoublesBytes({0, 1}))},           // no basis
        {"MbReparamCurve", Concat(circle, DoublesBytes({0, 0}))},         // k = 0
        {"MbReparamCurve", Concat(circle, DoublesBytes({0, -2}))},        // k < 0
        {"MbReparamCurve", Concat(circle, DoublesBytes({0, inf}))},       // k infinite
        {"MbReparamCurve", Concat(circle, DoublesBytes({inf, 1}))},       // t0 infinite
        {"MbOffsetCurve", Concat(circle, DoublesBytes({1}))},             // truncated: cut below
        {"MbCosinusoid", DoublesBytes({1, 0, 1, 0, 0, 1, 0, 0, 1, 0})},   // truncated
        {"MbEllipse", DoublesBytes({0, 0, 1, 0, 0, 1, 3})},               // truncated
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Bytes bytes = Record(cases[i].name, cases[i].body);
        // Entry 7 is a sound record until this cut, which leaves 5 of the last double's 8 bytes.
        if (i == 7) bytes.resize(bytes.size() - 3);
        bool good = true;
        auto objects = ReadObjects(bytes, 1, &good);
        EXPECT_FALSE(good);
        auto* curve = dynamic_cast<MbCurve2D*>(objects[0].get());
        // Giving no object at all is an accepted answer to a damaged record.
        if (!curve) continue;
        // Whatever was made answers without a basis or a loop.
        MbCartPoint p = PointAt(*curve, 0.5);
        EXPECT_TRUE(std::isfinite(p.x));
        MbRect r;
        curve->AddYourGabaritTo(r);
        if (auto* reparam = dynamic_cast<MbReparamCurve*>(curve)) {
            // A factor of 0, below 0 or infinite must not reach the curve, or its parameter range
            // would be empty, reversed or not finite.
            EXPECT_GT(reparam->GetK(), 0);
            EXPECT_TRUE(std::isfinite(reparam->GetTMax()));
        }
    }
}

TEST(EllipseStreams, BasisThatLeadsBackToTheCurveIsRefused) {
    // A shared offset curve whose basis pointer refers back to itself.
    const uint16_t tag = hash("MbOffsetCurve");
    // The 0x80 stands where Record writes 0 and marks the object as shared, so that the pair 3, 0
    // in the place of the basis can refer back to it.
    Bytes bytes = {2, 0x80, uint8_t(tag & 0xFF), uint8_t(tag >> 8), 3, 0};
    bytes = Concat(bytes, DoublesBytes({1}));
    bool good = true;
    auto curve = ReadBack<MbOffsetCurve>(bytes, &good);
    // A curve that is its own basis would ask itself for each point without end.
    EXPECT_FALSE(good);
    if (curve) {
        EXPECT_EQ(curve->GetBasis(), nullptr);
        EXPECT_TRUE(curve->IsDegenerate());
    }
}

TEST(EllipseStreams, StoredInfinitiesGiveDegenerateCurves) {
    // The record is whole, so the stream stays good; only the first semi-axis is infinite, and the
    // curve must take it without passing it on to its points.
    auto e = ReadBack<MbEllipse>(Record("MbEllipse", DoublesBytes({0, 0, 1, 0, 0, 1, kInf, 2})));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->IsDegenerate());
    EXPECT_TRUE(std::isfinite(PointAt(*e, 1).x));
    MbMatrix stretch;
    stretch.ScaleX(2);
    e->Transform(stretch);
    EXPECT_TRUE(std::isfinite(e->GetA()));

    // The bad value takes the place of the second end. 1e300 is finite, but an interval that long
    // has to count as degenerate too.
    for (double bad : {kInf, -kInf, 1e300}) {
        auto w = ReadBack<MbCosinusoid>(
            Record("MbCosinusoid", DoublesBytes({1, 0, 1, 0, 0, 1, 0, 0, 1, 0, bad, -1})));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->IsDegenerate());
        MbRect r;
        w->AddYourGabaritTo(r);
        SArray<double> params(0, 2);
        // There is no expectation on the result; the call just has to return instead of walking
        // through an endless number of periods.
        w->IntersectHorizontal(0.5, params);
        EXPECT_TRUE(std::isfinite(w->Step(0, 0.01)));
    }
}

}  // namespace ellipse_stream_test
