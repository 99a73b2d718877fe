// Stream forms of the placement, the rectangle and the polygon, written and
// read through a memory image; old layouts from hand-built bytes.
#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "geometry/curves/mat_obj.h"
#include "geometry/curves/mb_placement.h"
#include "geometry/curves/mb_polygon.h"
#include "geometry/curves/mb_rect.h"
#include "storage/membuf.h"
#include "storage/stream.h"

namespace streams_test {

namespace {

// Writes with `write`, then reads back with `read` from a stream of the
// given version.
void RoundTrip(const std::function<void(writer&)>& write, const std::function<void(reader&)>& read,
               uint32_t readVersion = 0) {
    // The image outlives both streams: the writer fills it and the reader is then opened on the
    // same bytes.
    membuf image;
    {
        // The writer sits in its own scope so that it is destroyed before the reader opens the
        // image.
        writer out(image, 0);
        write(out);
        // A failed ASSERT returns from RoundTrip alone. The calling test then goes on to its own
        // checks with an object that `read` never filled.
        ASSERT_TRUE(out.good());
    }
    reader in(image, 0);
    // Zero keeps the version the reader starts with. The version is set on the reader side only,
    // so a test of an old layout must write the old bytes by hand in `write`.
    if (readVersion) in.setVersion(readVersion);
    read(in);
}

TEST(PlacementStream, SixDoubles) {
    // The X axis is given with length 3, and the turn from X to Y is clockwise (0*0 - 3*1 < 0).
    // The test therefore covers a left-handed placement built from an axis that is not of unit
    // length.
    const MbPlacement p({1, 2}, {0, 3}, {1, 0});
    MbPlacement q;
    RoundTrip([&](writer& out) { out << p; },
              [&](reader& in) {
                  // The record is the origin and the two axes, 48 bytes, with no flag or matrix
                  // beside them. The handedness and the matrix compared below must therefore be
                  // rebuilt from these six numbers. The check has to come before the read, which
                  // consumes them.
                  EXPECT_EQ(in.remaining(), 6 * sizeof(double));
                  in >> q;
                  EXPECT_TRUE(in.good());
              });
    EXPECT_EQ(q.GetOrigin(), MbCartPoint(1, 2));
    EXPECT_EQ(q.GetAxisX(), p.GetAxisX());
    EXPECT_EQ(q.GetAxisY(), p.GetAxisY());
    EXPECT_EQ(q.IsLeft(), p.IsLeft());
    EXPECT_EQ(q.LocalToWorld(), p.LocalToWorld());
}

TEST(PlacementStream, TinyAxisComponentsBecomeZero) {
    MbPlacement q;
    // The order is origin, X axis, Y axis, so this is X = (1, 1e-12) and Y = (-1e-13, -1). The two
    // tiny parts are noise that the read turns into zero.
    RoundTrip([](writer& out) { out << 0.0 << 0.0 << 1.0 << 1e-12 << -1e-13 << -1.0; },
              [&](reader& in) { in >> q; });
    EXPECT_EQ(q.GetAxisX(), MbDirection(1, 0));
    EXPECT_EQ(q.GetAxisY(), MbDirection(0, -1));
    // With X = (1, 0) and Y = (0, -1) the cross product is -1, hence left-handed.
    EXPECT_TRUE(q.IsLeft());
}

TEST(PlacementStream, DegenerateAxesGiveFiniteMatrices) {
    MbPlacement q;
    // Both axes are zero vectors, so the local-to-world matrix has no inverse. The read must still
    // leave finite elements in the inverse; which values they take is not fixed here.
    RoundTrip([](writer& out) { out << 5.0 << 6.0 << 0.0 << 0.0 << 0.0 << 0.0; },
              [&](reader& in) { in >> q; });
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_TRUE(std::isfinite(q.WorldToLocal().El(i, j)));
}

TEST(PlacementStream, ValuesThatAreNotNumbersAreBadFormat) {
    // Each of the six values in turn not a number or infinite: the record is
    // refused and the placement is the world's own, not a matrix of NaN.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL})
        for (int at = 0; at < 6; ++at) {
            // The placement starts away from the world's own, so the checks below can tell a reset
            // from a placement that was merely left alone.
            MbPlacement q({3, 4}, {0, 1}, {-1, 0});
            RoundTrip(
                [&](writer& out) {
                    // Without the bad value the six numbers are origin (0, 0), X = (1, 0), Y = (0,
                    // 1), a valid record. Any refusal is thus due to the one value at `at`; for at
                    // = 2 it is the x of the X axis.
                    for (int i = 0; i < 6; ++i) out << (i == at ? bad : (i == 2 || i == 5 ? 1.0 : 0.0));
                },
                [&](reader& in) {
                    in >> q;
                    EXPECT_FALSE(in.good()) << at << " " << bad;
                });
            // The origin was (3, 4) before the read, so a refused record overwrites the target as
            // well as failing the stream.
            EXPECT_EQ(q.GetOrigin(), MbCartPoint(0, 0));
            EXPECT_EQ(q.LocalToWorld(), MbMatrix());
            EXPECT_EQ(q.WorldToLocal(), MbMatrix());
        }
}

TEST(RectStream, FourDoubles) {
    const MbRect r(-1, 2, 3.5, 4);
    MbRect s;
    // The empty rectangle is written second and read into the same variable, which by then holds
    // r. The read must replace the old limits, not extend them.
    RoundTrip([&](writer& out) { out << r << MbRect(); },
              [&](reader& in) {
                  // Two rectangles of four doubles each. The empty one takes the same 32 bytes and
                  // has no shorter form.
                  EXPECT_EQ(in.remaining(), 8 * sizeof(double));
                  in >> s;
                  EXPECT_EQ(s, r);
                  in >> s;
                  EXPECT_EQ(s, MbRect());
              });
}

// Reading through a pointer makes the polygon on the heap and leaves it to the caller, so it is
// wrapped at once and a failing ASSERT in a test cannot leak it. A null pointer in the stream
// comes back as an empty unique_ptr.
std::unique_ptr<MbPolygon> ReadPolygon(reader& in) {
    MbPolygon* p = nullptr;
    in >> p;
    return std::unique_ptr<MbPolygon>(p);
}

TEST(PolygonStream, RoundTripBothPrecisions) {
    MbPolygon single;
    single.AddPoint(1.5, -2);
    single.AddPoint(3, 4);
    MbPolygon dbl;
    dbl.AddPoint(1.25, 2);
    // The far coordinate -3e6 moves this polygon to double precision. 0.1 has no exact float form,
    // so a detour through floats would lose digits.
    dbl.AddPoint(-3e6, 0.1);
    RoundTrip([&](writer& out) { out << &single << &dbl << static_cast<const MbPolygon*>(nullptr); },
              [&](reader& in) {
                  // present, mode, count, two float pairs
                  auto a = ReadPolygon(in);
                  ASSERT_TRUE(a);
                  EXPECT_TRUE(a->IsSinglePrecision());
                  ASSERT_EQ(a->Count(), 2u);
                  EXPECT_EQ(a->GetPoint(0), MbCartPoint(1.5, -2));
                  auto b = ReadPolygon(in);
                  ASSERT_TRUE(b);
                  EXPECT_FALSE(b->IsSinglePrecision());
                  ASSERT_EQ(b->Count(), 2u);
                  EXPECT_EQ(b->GetPoint(1), MbCartPoint(-3e6, 0.1));
                  EXPECT_EQ(in.remaining(), 1u); // the null pointer is one byte
                  EXPECT_EQ(ReadPolygon(in), nullptr);
                  EXPECT_TRUE(in.good());
              });
}

TEST(PolygonStream, ByteLayout) {
    MbPolygon single;
    single.AddPoint(1, 2);
    RoundTrip([&](writer& out) { out << &single; },
              [&](reader& in) {
                  // 14 bytes: the presence byte, the mode byte, a four-byte count and one pair of
                  // floats.
                  EXPECT_EQ(in.remaining(), 1u + 1u + 4u + 8u);
                  EXPECT_EQ(in.readU8(), 1);
                  // The second byte is the mode, and 1 stands for single precision. The hand-built
                  // records below rely on this, with 0 for doubles.
                  EXPECT_EQ(in.readU8(), 1);
                  EXPECT_EQ(in.readU32(), 1u);
              });
}

TEST(PolygonStream, StreamsBeforeTheModeByteAreSinglePrecision) {
    RoundTrip(
        [](writer& out) {
            // The old record has no mode byte: presence, a four-byte count, then floats. A reader
            // that still looked for a mode would take the first byte of the count for it and
            // misplace what follows.
            out.writeU8(1);
            out.writeU32(2);
            out << 1.0f << 2.0f << 3.0f << 4.0f;
        },
        [](reader& in) {
            auto p = ReadPolygon(in);
            ASSERT_TRUE(p);
            EXPECT_TRUE(p->IsSinglePrecision());
            ASSERT_EQ(p->Count(), 2u);
            EXPECT_EQ(p->GetPoint(1), MbCartPoint(3, 4));
            EXPECT_TRUE(in.good());
        },
        0x05900031);
}

TEST(PolygonStream, OldStreamsHaveATwoByteCount) {
    RoundTrip(
        [](writer& out) {
            out.writeU8(1);
            // This layout is older still, with a count of two bytes and no mode. Reading four
            // bytes here would swallow half of the first float.
            out.writeU16(1);
            out << 5.0f << 6.0f;
        },
        [](reader& in) {
            auto p = ReadPolygon(in);
            ASSERT_TRUE(p);
            ASSERT_EQ(p->Count(), 1u);
            EXPECT_EQ(p->GetPoint(0), MbCartPoint(5, 6));
            EXPECT_TRUE(in.good());
        },
        0x050FFFFF);
}

TEST(PolygonStream, FarFloatPointSwitchesToDouble) {
    RoundTrip(
        [](writer& out) {
            out.writeU8(1);
            out.writeU8(1);
            out.writeU32(2);
            // 3e6 is exact as a float, so it is the size of the coordinate that forces the switch,
            // not lost digits. It comes in the second point, after one point is already stored as
            // floats.
            out << 1.0f << 2.0f << 3e6f << 4.0f;
        },
        [](reader& in) {
            auto p = ReadPolygon(in);
            ASSERT_TRUE(p);
            EXPECT_FALSE(p->IsSinglePrecision());
            // The point read before the switch must be carried over, so both are still there.
            EXPECT_EQ(p->Count(), 2u);
        });
}

TEST(PolygonStream, TruncatedRecordKeepsWhatWasRead) {
    for (unsigned char mode : {1, 0}) {
        RoundTrip(
            [mode](writer& out) {
                out.writeU8(1);
                out.writeU8(mode);
                // Three points are announced but just three numbers follow, so the second point
                // lacks its y.
                out.writeU32(3);
                if (mode)
                    out << 1.0f << 2.0f << 3.0f; // one point and a half
                else
                    out << 1.0 << 2.0 << 3.0;
            },
            [mode](reader& in) {
                // A polygon comes back even though the stream failed. A caller has to look at
                // good() to learn that the record was cut short.
                auto p = ReadPolygon(in);
                ASSERT_TRUE(p);
                EXPECT_EQ(p->IsSinglePrecision(), mode == 1);
                // The half-read second point is dropped, not added with a made-up y.
                ASSERT_EQ(p->Count(), 1u);
                EXPECT_EQ(p->GetPoint(0), MbCartPoint(1, 2));
                EXPECT_FALSE(in.good());
            });
    }
}

TEST(PolygonStream, HugeCountAllocatesNothingUpFront) {
    for (unsigned char mode : {1, 0}) {
        RoundTrip(
            [mode](writer& out) {
                out.writeU8(1);
                out.writeU8(mode);
                // Reserving for this count at 16 bytes a point would ask for about 64 GiB.
                out.writeU32(0xFFFFFFFFu);
                out << 1.0 << 2.0;
            },
            [](reader& in) {
                auto p = ReadPolygon(in);
                ASSERT_TRUE(p);
                // The 16 bytes that follow make two points when read as floats and one when read
                // as doubles, hence the upper bound for both modes.
                EXPECT_LE(p->Count(), 2u);
                EXPECT_LT(p->Capacity(), 1000u);
                EXPECT_FALSE(in.good());
            });
    }
}

// A persistent class on the reference-counted base.
class CountedProbe : public MatObj {
public:
    // The probe adds no data of its own; Read and Write just pass on to MatObj.
    CountedProbe() = default;
    explicit CountedProbe(TapeInit init) : MatObj(init) {}
    static void Read(reader& in, CountedProbe* obj) { MatObj::Read(in, obj); }
    static void Write(writer& out, const CountedProbe* obj) { MatObj::Write(out, obj); }
};
IMP_PERSISTENT_CLASS(CountedProbe);

TEST(MatObjStream, ReadObjectHasCountZero) {
    auto* obj = new CountedProbe;
    // Two references are taken so that the written object has a count other than zero. If the
    // count went into the stream, the object read back would show 2.
    obj->AddRef();
    obj->AddRef();
    RoundTrip([&](writer& out) { out.writeObjectPointer(obj); },
              [](reader& in) {
                  EXPECT_EQ(in.remaining(), 1u + 1u + 2u); // pointer form, flag, tag: no body
                  auto* read = in.readPointer<CountedProbe>();
                  ASSERT_NE(read, nullptr);
                  EXPECT_EQ(read->GetUseCount(), 0);
                  // Release returns the count after lowering it, here from 0 to -1. The test has
                  // no delete of its own and gives the object up through this call.
                  EXPECT_EQ(read->Release(), -1);
              });
    obj->Release();
    EXPECT_EQ(obj->Release(), 0);
}

} // namespace

}  // namespace streams_test
