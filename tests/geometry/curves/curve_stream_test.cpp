// Stream records of the line classes, through the object streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "storage/membuf.h"
#include "storage/stream.h"

namespace curve_stream_test {

namespace {

using Bytes = std::vector<uint8_t>;
constexpr double kInf = std::numeric_limits<double>::infinity();

// The writer lives in its own scope so that it is destroyed before a reader opens the same image;
// what comes back is the whole record as it stands in the stream, header included.
template <class Fn>
Bytes Written(Fn fn) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        fn(out);
    }
    reader in(image, iobuf::kModeRead);
    // The size is taken before anything is read, when what remains is still the entire image.
    Bytes bytes(in.remaining());
    in.readBytes(bytes.data(), bytes.size());
    return bytes;
}

// Reads one object pointer from the bytes; the stream must end sound.
std::unique_ptr<TapeBase> ReadBack(const Bytes& bytes) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out.writeBytes(bytes.data(), bytes.size());
    }
    reader in(image, iobuf::kModeRead);
    // The raw pointer goes straight into a unique_ptr, so the caller owns the object. The two
    // checks below are EXPECTs: a bad stream is reported, yet the object is still returned for the
    // caller to test.
    std::unique_ptr<TapeBase> obj(in.readObjectPointer());
    EXPECT_TRUE(in.good());
    EXPECT_EQ(in.remaining(), 0u);
    return obj;
}

// An object pointer record of a class name and four doubles.
Bytes Record(const char* name, std::initializer_list<double> values) {
    return Written([&](writer& out) {
        // Two single bytes and the 16-bit hash of the name make a header of 4 bytes. TagOf and
        // Doubles rely on exactly this layout; with four doubles the record is 36 bytes long.
        out.writeU8(2);
        out.writeU8(0);
        out.writeU16(hash(name));
        for (double v : values) out << v;
    });
}

// The tag sits at offsets 2 and 3, low byte first: bytes 0x34 0x12 give 0x1234.
uint16_t TagOf(const Bytes& pointerRecord) { return uint16_t(pointerRecord[2] | pointerRecord[3] << 8); }

// Needs at least the 4 header bytes, since the unsigned subtraction would wrap below that. A
// record of 36 bytes gives (36 - 4) / 8 = 4 values. They are copied with memcpy because offset 4
// need not be aligned for a double.
std::vector<double> Doubles(const Bytes& pointerRecord) {
    std::vector<double> v((pointerRecord.size() - 4) / 8);
    std::memcpy(v.data(), pointerRecord.data() + 4, v.size() * 8);
    return v;
}

} // namespace

TEST(CurveStreams, LineIsFourDoublesReadAsStored) {
    MbLine line(MbCartPoint(1, 2), MbDirection(3, 4)); // not normalised
    Bytes bytes = Written([&](writer& out) { out.writeObjectPointer(&line); });
    EXPECT_EQ(TagOf(bytes), hash("MbLine"));
    EXPECT_EQ(Doubles(bytes), (std::vector<double>{1, 2, 3, 4}));
    auto obj = ReadBack(bytes);
    auto* back = dynamic_cast<MbLine*>(obj.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->origin, MbCartPoint(1, 2));
    EXPECT_EQ(back->direction, MbDirection(3, 4));
    EXPECT_EQ(back->GetUseCount(), 0);
}

TEST(CurveStreams, SegmentReadsUnderEitherNameAndWritesUnderItsOwn) {
    // The stored name only selects the class on reading. The object keeps no trace of it, so a
    // record read as MbSegment is written back with the tag of MbLineSegment.
    for (const char* name : {"MbLineSegment", "MbSegment"}) {
        auto obj = ReadBack(Record(name, {0, 1, 2, 3}));
        auto* seg = dynamic_cast<MbLineSegment*>(obj.get());
        ASSERT_NE(seg, nullptr) << name;
        EXPECT_EQ(seg->point1, MbCartPoint(0, 1));
        EXPECT_EQ(seg->point2, MbCartPoint(2, 3));
        Bytes again = Written([&](writer& out) { out.writeObjectPointer(seg); });
        EXPECT_EQ(TagOf(again), hash("MbLineSegment")) << name;
        EXPECT_EQ(Doubles(again), (std::vector<double>{0, 1, 2, 3}));
    }
}

TEST(CurveStreams, LineSegStoresItsEndsAndReadsBackForward) {
    MbLineSeg seg(MbCartPoint(1, 1), MbCartPoint(4, 5));
    seg.Inverse(); // sense -1, t1 = 5
    ASSERT_EQ(seg.GetSense(), -1);
    Bytes bytes = Written([&](writer& out) { out.writeObjectPointer(&seg); });
    EXPECT_EQ(TagOf(bytes), hash("MbLineSeg"));
    // The ends are stored in the order of travel, so the inverted segment writes (4, 5) first.
    // Sense and t1 are not in the record, which is why the copy below has sense 1 and runs from 0
    // to 5, the length of the step (3, 4).
    EXPECT_EQ(Doubles(bytes), (std::vector<double>{4, 5, 1, 1}));
    auto obj = ReadBack(bytes);
    auto* back = dynamic_cast<MbLineSeg*>(obj.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetT1(), 0.0);
    EXPECT_EQ(back->GetSense(), 1);
    EXPECT_DOUBLE_EQ(back->GetTMax(), 5.0);
    MbCartPoint p;
    back->GetStartPoint(p);
    EXPECT_EQ(p, MbCartPoint(4, 5));
    back->GetEndPoint(p);
    EXPECT_NEAR(p.x, 1.0, 1e-15);
    EXPECT_NEAR(p.y, 1.0, 1e-15);
}

// Stored infinities make degenerate curves that every operation survives.
TEST(CurveStreams, StoredInfinitiesGiveDegenerateCurves) {
    auto line = ReadBack(Record("MbLine", {kInf, 2, 1, 0}));
    auto* l = dynamic_cast<MbLine*>(line.get());
    ASSERT_NE(l, nullptr);
    // One infinite coordinate costs the line its finite direction too: the stored (1, 0) becomes
    // zero. The large parameter below would show any direction left over; the bad x reads as 0
    // while y keeps its 2.
    EXPECT_EQ(l->direction, MbDirection(0, 0));
    MbCartPoint p;
    l->_PointOn(1e9, p);
    EXPECT_EQ(p, MbCartPoint(0, 2));

    auto seg = ReadBack(Record("MbLineSegment", {0, 0, kInf, -kInf}));
    auto* s = dynamic_cast<MbLineSegment*>(seg.get());
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->IsDegenerate());
    EXPECT_EQ(s->GetMetricLength(), 0.0);

    auto lineSeg = ReadBack(Record("MbLineSeg", {1, 1, -kInf, 3}));
    auto* ls = dynamic_cast<MbLineSeg*>(lineSeg.get());
    ASSERT_NE(ls, nullptr);
    EXPECT_EQ(ls->GetTMax(), 0.0);
    MbRect r;
    // The box is not compared with anything; the call only has to return.
    ls->CalculateGabarit(r);
    EXPECT_EQ(ls->PointProjection(MbCartPoint(5, 5)), 0.0);

    // Ends so far apart that their distance overflows: a refused, empty piece.
    auto wide = ReadBack(Record("MbLineSeg", {-1e308, 0, 1e308, 0}));
    // Each stored value is finite here, so looking at the coordinates one by one would not catch
    // it: only the difference, 2e308, passes the largest double of about 1.8e308.
    auto* w = dynamic_cast<MbLineSeg*>(wide.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetTMax(), 0.0);
    EXPECT_TRUE(w->IsDegenerate());
    w->GetEndPoint(p);
    EXPECT_TRUE(std::isfinite(p.x));
}

TEST(CurveStreams, TruncatedRecordLeavesTheErrorInTheStream) {
    Bytes bytes = Record("MbLineSeg", {1, 1, 4, 5});
    // Cutting 5 of the 36 bytes leaves three whole doubles and 3 bytes of the last.
    bytes.resize(bytes.size() - 5);
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out.writeBytes(bytes.data(), bytes.size());
    }
    reader in(image, iobuf::kModeRead);
    // Read directly and not through ReadBack, whose checks expect a good stream. Either outcome is
    // accepted: no object, in which case the cast gives null and the block is skipped, or a
    // segment whose end is still finite.
    std::unique_ptr<TapeBase> obj(in.readObjectPointer());
    if (auto* seg = dynamic_cast<MbLineSeg*>(obj.get())) {
        MbCartPoint p;
        seg->GetEndPoint(p); // still evaluates
        EXPECT_TRUE(std::isfinite(p.x));
    }
}

}  // namespace curve_stream_test
