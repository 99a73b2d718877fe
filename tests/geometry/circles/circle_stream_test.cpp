// Stream records of the circle, the arc, the point curve and the
// length-trimmed curve through the object streams; old and damaged records
// from hand-built bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/curves/approximation.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/len_trimmed_curve.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/mb_polygon.h"
#include "geometry/curves/point_curve.h"
#include "storage/iobuf.h"
#include "storage/membuf.h"
#include "storage/stream.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace circle_stream_test {

namespace {

using geotest::Bytes;
constexpr double kPi = std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();

// The bytes fn writes; the writer must end sound.
Bytes Written(const std::function<void(writer&)>& fn) {
    // Starting from false means the expectation passes only if the helper reports a good writer
    // through the pointer.
    bool good = false;
    Bytes bytes = geotest::Written(fn, &good);
    EXPECT_TRUE(good);
    return bytes;
}

// Reads the bytes back with `read`, from a stream of the given version.
void ReadBytes(const Bytes& bytes, const std::function<void(reader&)>& read, uint32_t version = 0) {
    geotest::ReadBack(bytes, read, version);
}

// One object read back from a sound record.
template <class T>
std::unique_ptr<T> ReadOne(const Bytes& bytes) {
    // The stream hands over a new object that the caller owns. If it has another type the cast
    // gives null, the object is deleted here so that it does not leak, and the caller gets null;
    // callers therefore test the result before using it. The check for no remaining bytes shows
    // that the reader took the whole record and not just enough of it.
    std::unique_ptr<T> result;
    ReadBytes(bytes, [&](reader& in) {
        TapeBase* obj = in.readObjectPointer();
        EXPECT_TRUE(in.good());
        EXPECT_EQ(in.remaining(), 0u);
        result.reset(dynamic_cast<T*>(obj));
        if (!result) delete obj;
    });
    return result;
}

// The record of an object pointer: byte 2, flag, tag, then the body.
Bytes Header(const char* name, uint8_t flag = 0) {
    // The tag goes out low byte first, so a tag of 0x1234 would give the bytes 34 12. The tests
    // below pass 0x80 as the flag for an object that later records may refer back to.
    uint16_t tag = hash(name);
    return {2, flag, uint8_t(tag & 0xFF), uint8_t(tag >> 8)};
}

// Takes a double, so a call such as Append(old, 4) also writes eight bytes: the integer is
// converted first.
void Append(Bytes& b, double v) {
    uint8_t raw[8];
    std::memcpy(raw, &v, 8);
    b.insert(b.end(), raw, raw + 8);
}

// Has its own name instead of overloading Append; otherwise the integer type of an argument would
// quietly decide how many bytes are written.
void Append16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t(v >> 8));
}

// Copies instead of casting the pointer, since offsets such as 21 are not aligned for a double.
// Nothing checks the range: from + 8 * n must not exceed the size of b, which is why the tests
// assert the size first.
std::vector<double> Doubles(const Bytes& b, size_t from, size_t n) {
    std::vector<double> v(n);
    std::memcpy(v.data(), b.data() + from, n * 8);
    return v;
}

// The object goes out as a top-level pointer, so its body starts at byte 4, after the header.
Bytes Written(const TapeBase* obj) {
    return Written([&](writer& out) { out.writeObjectPointer(obj); });
}

// A persistent class that is no curve.
class NotACurve : public TapeBase {
public:
    // Neither Read nor Write moves any data, so the four bytes of Header("NotACurve") are already
    // a complete record of this class.
    explicit NotACurve(TapeInit) {}
    static void Read(reader&, NotACurve*) {}
    static void Write(writer&, const NotACurve*) {}
};
IMP_PERSISTENT_CLASS(NotACurve);

// A length-trimmed record over a new line segment (0,0)-(10,0).
Bytes LenTrimmedRecord(double t1, double t2, int16_t sense, double length, const MbRect& extent) {
    Bytes b = Header("MbLenTrimmedCurve");
    // The real writer makes the basis, so only the outer record is laid out by hand. Its fields
    // must follow in this order: basis, t1, t2, sense in two bytes, length, then the four bounds
    // of the extent.
    Bytes basis = Written([](writer& out) {
        MbLineSegment seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
        out.writeObjectPointer(&seg);
    });
    b.insert(b.end(), basis.begin(), basis.end());
    Append(b, t1);
    Append(b, t2);
    // The cast keeps the bit pattern: a sense of -1 becomes 0xFFFF and is written as FF FF.
    Append16(b, uint16_t(sense));
    Append(b, length);
    for (double v : {extent.xmin, extent.ymin, extent.xmax, extent.ymax}) Append(b, v);
    return b;
}

} // namespace

TEST(CircleStreams, CircleIsCentreAndRadius) {
    MbCircle circle(MbCartPoint(1, -2), 3.5);
    Bytes bytes = Written(&circle);
    ASSERT_EQ(bytes.size(), 4u + 24u);
    // Exact comparison is right here, as the doubles are stored bit for bit and not computed.
    EXPECT_EQ(Doubles(bytes, 4, 3), (std::vector<double>{1, -2, 3.5}));
    auto back = ReadOne<MbCircle>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->centre, circle.centre);
    EXPECT_EQ(back->radius, 3.5);
}

TEST(CircleStreams, ArcKeepsStartSpanAndSense) {
    MbArc arc(MbCartPoint(1, 2), 3.0, kPi / 2.0, 0.0, -1); // clockwise quarter
    MbRect r;
    // Fills the arc's cached extent before writing. The arc read back has an empty one, which
    // shows that the cache is not part of the record.
    arc.AddYourGabaritTo(r);
    ASSERT_FALSE(arc.CachedGabarit().IsEmpty());
    Bytes bytes = Written(&arc);
    ASSERT_EQ(bytes.size(), 4u + 40u);
    // The last two values are the start and the signed span: from pi/2 to 0 clockwise is -pi/2.
    // The sign carries the sense, so five doubles are enough and no separate sense field exists.
    EXPECT_EQ(Doubles(bytes, 4, 5), (std::vector<double>{1, 2, 3, kPi / 2.0, -kPi / 2.0}));
    auto back = ReadOne<MbArc>(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetT1(), kPi / 2.0);
    // The parameter range is the size of the span without its sign, so a clockwise quarter also
    // ends at +pi/2.
    EXPECT_DOUBLE_EQ(back->GetTMax(), kPi / 2.0);
    EXPECT_EQ(back->GetSense(), -1);
    EXPECT_TRUE(back->CachedGabarit().IsEmpty());
    EXPECT_TRUE(back->IsSame(arc));

    // Across the seam: t1 as held, t2 beyond 2 pi.
    MbArc seam(MbCartPoint(0, 0), 1.0, 1.5 * kPi, kPi / 2.0, 1);
    // Counter-clockwise from 1.5 pi to pi/2 is a span of pi, so the end comes back as 1.5 pi + pi
    // = 2.5 pi and not as the pi/2 given to the constructor.
    auto again = ReadOne<MbArc>(Written(&seam));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->GetT1(), 1.5 * kPi);
    EXPECT_DOUBLE_EQ(again->GetT2(), 2.5 * kPi);
}

TEST(CircleStreams, PointCurveRecordAndItsOldForm) {
    MbPointCurve curve(MbCartPoint(4, 5), 3.0, 1.0, true);
    Bytes bytes = Written(&curve);
    // Header 4, point 16, closed flag 1, two parameters 16: the flag sits at byte 20 and the
    // parameters start at byte 21.
    ASSERT_EQ(bytes.size(), 4u + 16u + 1u + 16u);
    EXPECT_EQ(Doubles(bytes, 4, 2), (std::vector<double>{4, 5}));
    EXPECT_EQ(bytes[20], 1);
    // The constructor was given 3 and then 1, but the record holds the smaller parameter first.
    EXPECT_EQ(Doubles(bytes, 21, 2), (std::vector<double>{1, 3}));
    auto back = ReadOne<MbPointCurve>(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsSame(curve));

    Bytes old = Header("MbPointCurve");
    Append(old, 4);
    Append(old, 5);
    Append16(old, 1); // the closed flag in two bytes
    Append(old, 1);
    Append(old, 3);
    // The version passed at the end selects the old layout. Read as a current record, the flag
    // would take only one byte, and the parameters would be taken from byte 21 instead of 22.
    ReadBytes(
        old,
        [&](reader& in) {
            std::unique_ptr<TapeBase> obj(in.readObjectPointer());
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.remaining(), 0u);
            auto* c = dynamic_cast<MbPointCurve*>(obj.get());
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(c->IsSame(curve));
        },
        0x050FFFFF);
}

TEST(CircleStreams, LenTrimmedCurvesShareTheirBasis) {
    // The basis is counted by reference and held by both curves, so it has to come from the heap
    // and the test never deletes it.
    auto* circle = new MbCircle(MbCartPoint(0, 0), 2.0);
    MbLenTrimmedCurve a(*circle, 0.0, 1.0, 1), b(*circle, 2.0, 1.5, -1);
    // Only a has its length and extent computed before writing; b stays uncomputed. The reader
    // must restore the first pair of caches and leave b's length at -1.
    const double length = a.GetMetricLength();
    MbRect extent;
    a.AddYourGabaritTo(extent);
    membuf image;
    {
        // Both curves go through one writer, because a shared basis can be recognised only within
        // a single stream. The block ends the writer before a reader opens the same image.
        writer out(image, iobuf::kModeWrite);
        out.writeObjectPointer(&a);
        out.writeObjectPointer(&b);
        ASSERT_TRUE(out.good());
    }
    reader in(image, iobuf::kModeRead);
    Bytes bytes(in.remaining());
    in.readBytes(bytes.data(), bytes.size());
    // a's body starts with its basis: a new shared record of the circle.
    const Bytes circleHead = Header("MbCircle", 0x80);
    EXPECT_TRUE(std::equal(circleHead.begin(), circleHead.end(), bytes.begin() + 4));
    // a's header is 4 bytes, the circle's header 4 and its three doubles 24, so t1 starts at byte
    // 32. The two parameters take 16 bytes, which puts the sense at bytes 48 and 49 and the length
    // at byte 50.
    const size_t body = 4 + 4 + 24;
    EXPECT_EQ(Doubles(bytes, body, 2), (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(bytes[body + 16], 1);
    EXPECT_EQ(bytes[body + 17], 0);
    EXPECT_EQ(Doubles(bytes, body + 18, 1)[0], length);

    ReadBytes(bytes, [&](reader& rin) {
        // Declarators are initialised from left to right, so oa takes the first record and ob the
        // second. The order matters, as b's record refers back to the circle in a's.
        std::unique_ptr<TapeBase> oa(rin.readObjectPointer()), ob(rin.readObjectPointer());
        EXPECT_TRUE(rin.good());
        auto* ra = dynamic_cast<MbLenTrimmedCurve*>(oa.get());
        auto* rb = dynamic_cast<MbLenTrimmedCurve*>(ob.get());
        ASSERT_TRUE(ra && rb);
        EXPECT_EQ(ra->GetBasis(), rb->GetBasis());
        // A count of two proves that the back-reference led to the same circle; two separate
        // copies would each show one.
        EXPECT_EQ(ra->GetBasis()->GetUseCount(), 2);
        EXPECT_TRUE(ra->IsSame(a));
        EXPECT_TRUE(rb->IsSame(b));
        EXPECT_EQ(ra->CachedLength(), length);
        EXPECT_EQ(ra->CachedGabarit(), extent);
        EXPECT_EQ(rb->CachedLength(), -1.0);
        EXPECT_EQ(rb->GetSense(), -1);
    });

    // A basis of its own is written unshared.
    MbLenTrimmedCurve alone(*new MbCircle(MbCartPoint(0, 0), 1.0), 0.0, 1.0, 1);
    Bytes single = Written(&alone);
    // Byte 5 is the flag in the nested header of the basis. It is 0 for a basis with one holder,
    // against 0x80 for the shared circle above.
    EXPECT_EQ(single[5], 0);
}

TEST(CircleStreams, LenTrimmedCachesStandOnlyForTakenParameters) {
    // On the segment (0,0)-(10,0) the parameters 0.1 and 0.3 stand at x = 1 and x = 3, so a length
    // of 2 and this extent are the true values for that piece.
    const MbRect extent(1, 0, 3, 0);
    struct Case {
        double t1, t2;
        int16_t sense;
        double length;
        MbRect extent;
        // Tells whether both caches survive. They stand or fall together: a length of -7 also
        // discards a sound extent, and a parameter changed on reading discards both, since they
        // described another piece.
        bool kept;
    } cases[] = {
        {0.1, 0.3, 1, 2.0, extent, true},    {0.3, 0.1, -1, 2.0, extent, true},
        {0.3, 0.1, 1, 2.0, extent, false},  // refused by the basis: degenerate
        {-0.5, 0.3, 1, 2.0, extent, false}, // clamped to 0
        {0.1, 0.3, 1, -7.0, extent, false}, // no such length
        {0.1, 0.3, 1, kInf, extent, false},  {0.1, 0.3, 1, 2.0, MbRect(3, 0, 1, 0), false}, // no such extent
        {0.1, 0.3, 1, -1.0, MbRect(), true}, // nothing computed yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t1 << " " << c.t2 << " " << c.sense << " " << c.length);
        // ReadOne expects a good stream, so refused parameters or caches are corrected quietly and
        // do not count as a format error.
        auto back = ReadOne<MbLenTrimmedCurve>(LenTrimmedRecord(c.t1, c.t2, c.sense, c.length, c.extent));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->CachedLength(), c.kept ? c.length : -1.0);
        EXPECT_EQ(back->CachedGabarit(), c.kept ? c.extent : MbRect());
    }
}

TEST(CircleStreams, LenTrimmedWithoutABasisIsBadFormatAndHarmless) {
    // Apart from the missing basis this record is complete, with a length of 5 and a sound extent.
    // Those values must be dropped all the same, as the length of -1 below shows.
    Bytes nullBasis = Header("MbLenTrimmedCurve");
    nullBasis.push_back(0); // null pointer
    Append(nullBasis, 0.0);
    Append(nullBasis, 1.0);
    Append16(nullBasis, 1);
    Append(nullBasis, 5.0);
    for (double v : {0.0, 0.0, 1.0, 1.0}) Append(nullBasis, v);

    // The flag 0x80 makes the curve itself a shared object with a number, which lets its own basis
    // field name it.
    Bytes selfBasis = Header("MbLenTrimmedCurve", 0x80);
    selfBasis.push_back(3); // back-reference to object 0: itself
    selfBasis.push_back(0);
    Append(selfBasis, 0.0);
    Append(selfBasis, 1.0);
    Append16(selfBasis, 1);

    Bytes notACurve = Header("MbLenTrimmedCurve");
    Bytes other = Header("NotACurve");
    notACurve.insert(notACurve.end(), other.begin(), other.end());

    for (const Bytes* record : {&nullBasis, &selfBasis, &notACurve}) {
        ReadBytes(*record, [&](reader& in) {
            std::unique_ptr<TapeBase> obj(in.readObjectPointer());
            EXPECT_FALSE(in.good());
            auto* c = dynamic_cast<MbLenTrimmedCurve*>(obj.get());
            if (!c) return; // the stream gave up before the curve was made
            EXPECT_EQ(c->GetBasis(), nullptr);
            EXPECT_TRUE(c->IsDegenerate());
            EXPECT_EQ(c->CachedLength(), -1.0);
            MbCartPoint p(1, 1);
            double t = 0.5;
            // The evaluation calls have no expected values. The check is that they return at all
            // without a basis to ask.
            c->PointOn(t, p);
            MbVector d;
            c->FirstDer(t, d);
            c->_PointOn(0.5, p);
            EXPECT_EQ(c->GetMetricLength(), 0.0);
            MbRect r;
            c->AddYourGabaritTo(r);
            EXPECT_TRUE(r.IsEmpty());
            EXPECT_EQ(c->Offset(1.0), nullptr);
            EXPECT_EQ(c->Trimmed(0.0, 1.0, 1), nullptr);
            std::unique_ptr<MbCurve2D> copy(c->Duplicate());
            EXPECT_EQ(static_cast<MbLenTrimmedCurve*>(copy.get())->GetBasis(), nullptr);
            EXPECT_EQ(c->GetRadius(), 0.0);
            MbPolygon polygon;
            CurveApproxPolygon(*c, 0.1, polygon);
            EXPECT_LE(polygon.Count(), 1u);
            (void)c->DistanceToPoint(MbCartPoint(0, 0));
            (void)c->PointProjection(MbCartPoint(0, 0));
            Bytes again = Written(c); // writes a null basis, nothing worse
            // Byte 4 is the first of the body, the same place where nullBasis above holds its 0.
            EXPECT_EQ(again[4], 0);
        });
    }
}

TEST(CircleStreams, LenTrimmedLoopThroughAnotherCurveIsCutAtOnce) {
    // A's basis is B, whose basis refers back to A while A is still being read.
    Bytes loop = Header("MbLenTrimmedCurve", 0x80);
    // Both headers carry 0x80, so A is object 0 and B is object 1; the reference 3, 0 that follows
    // stands in B's basis field and names A.
    Bytes inner = Header("MbLenTrimmedCurve", 0x80);
    loop.insert(loop.end(), inner.begin(), inner.end());
    loop.push_back(3);
    loop.push_back(0);
    // B's record lies inside A's, so the first pass supplies B's remaining fields and the second
    // A's.
    for (int i = 0; i < 2; ++i) {
        Append(loop, 0.0);
        Append(loop, 1.0);
        Append16(loop, 1);
        Append(loop, -1.0);
        for (double v : {1e300, 1e300, -1e300, -1e300}) Append(loop, v);
    }
    ReadBytes(loop, [&](reader& in) {
        TapeBase* obj = in.readObjectPointer();
        EXPECT_FALSE(in.good());
        auto* a = dynamic_cast<MbLenTrimmedCurve*>(obj);
        ASSERT_NE(a, nullptr);
        auto* b = dynamic_cast<const MbLenTrimmedCurve*>(a->GetBasis());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetBasis(), nullptr); // the loop was cut inside
        // A is the only holder of B. A count above one would mean that something from the cut loop
        // still held it.
        EXPECT_EQ(b->GetUseCount(), 1);
        EXPECT_TRUE(a->IsDegenerate());
        MbCartPoint p;
        double t = 0.5;
        a->PointOn(t, p);
        // The object came back as a raw pointer with no owner. Taking one reference and dropping
        // it destroys A, and with it A's hold on B.
        a->AddRef();
        a->Release(); // both go: nothing leaks
    });
}

TEST(CircleStreams, TruncatedAndInfiniteRecordsGiveDegenerateCurves) {
    // Truncated after the centre.
    Bytes circle = Header("MbCircle");
    Append(circle, 1);
    Append(circle, 2);
    Bytes arc = Header("MbArc");
    for (double v : {1.0, 2.0, 3.0}) Append(arc, v);
    Bytes point = Header("MbPointCurve");
    Append(point, 1);
    Bytes len = LenTrimmedRecord(0.1, 0.3, 1, 2.0, MbRect(1, 0, 3, 0));
    // The record ends with 8 bytes of length and 32 of extent, so cutting 20 leaves basis,
    // parameters, sense and length whole and breaks off within the extent. Even so the curve has
    // to come back degenerate.
    len.resize(len.size() - 20);
    for (const Bytes* record : {&circle, &arc, &point, &len}) {
        ReadBytes(*record, [&](reader& in) {
            std::unique_ptr<TapeBase> obj(in.readObjectPointer());
            EXPECT_FALSE(in.good());
            if (auto* c = dynamic_cast<MbCurve2D*>(obj.get())) {
                // The point curve is left out of this check, but like the others it must still get
                // through the polygon call below.
                if (c->IsA() != ct_PointCurve) { EXPECT_TRUE(c->IsDegenerate()) << c->IsA(); }
                MbPolygon polygon;
                c->CalculatePolygon(0.1, polygon);
            }
        });
    }

    // Infinities.
    Bytes infCircle = Header("MbCircle");
    // The record is complete, so the stream stays good. Only the infinite radius is replaced by 0,
    // and the centre is kept.
    for (double v : {1.0, 2.0, kInf}) Append(infCircle, v);
    auto c = ReadOne<MbCircle>(infCircle);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->radius, 0.0);
    EXPECT_EQ(c->centre, MbCartPoint(1, 2));
    EXPECT_TRUE(c->IsDegenerate());

    Bytes infArc = Header("MbArc");
    // In record order: centre (0, 0), radius 1, an infinite start and a span of 1.
    for (double v : {0.0, 0.0, 1.0, -kInf, 1.0}) Append(infArc, v);
    auto a = ReadOne<MbArc>(infArc);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->IsDegenerate());
    double t = 0.5;
    MbCartPoint p;
    a->PointOn(t, p);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));

    Bytes infPoint = Header("MbPointCurve");
    // Infinite values are replaced one by one: x becomes 0 while y stays 1, and the lower
    // parameter becomes 0 while the upper stays 2.
    for (double v : {kInf, 1.0}) Append(infPoint, v);
    infPoint.push_back(1);
    Append(infPoint, -kInf);
    Append(infPoint, 2.0);
    auto pc = ReadOne<MbPointCurve>(infPoint);
    ASSERT_TRUE(pc);
    EXPECT_EQ(pc->GetPoint(), MbCartPoint(0, 1));
    EXPECT_EQ(pc->GetTMin(), 0.0);
    EXPECT_EQ(pc->GetTMax(), 2.0);
}

}  // namespace circle_stream_test
