#pragma once
// Shared helpers of the spline tests: point and vector comparisons, small
// point sets and the byte-level stream round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

#include "geometry/curves/curve_2d.h"
#include "geometry/curves/mb_cart_point.h"
#include "storage/containers/sarray.h"
#include "storage/iobuf.h"
#include "storage/membuf.h"
#include "tests/support/stream_bytes.h"
#include "storage/stream.h"

namespace splinetest {

using Bytes = std::vector<uint8_t>;

inline SArray<MbCartPoint> Pts(std::initializer_list<MbCartPoint> list) {
    SArray<MbCartPoint> a(uint32_t(list.size()), 1);
    for (const MbCartPoint& p : list) a.Add(p);
    return a;
}

inline SArray<double> Params(std::initializer_list<double> list) {
    SArray<double> a(uint32_t(list.size()), 1);
    for (double t : list) a.Add(t);
    return a;
}

// Both coordinates within tol; more context may be streamed after it.
#define EXPECT_POINT_NEAR(p, ex, ey, tol)                                                                    \
    EXPECT_TRUE(std::fabs((p).x - (ex)) <= (tol) && std::fabs((p).y - (ey)) <= (tol))                        \
        << #p << " = (" << (p).x << ", " << (p).y << "), expected (" << (ex) << ", " << (ey) << ") "

// The point and the first derivative of a curve at t (t taken by value).
inline MbCartPoint At(const MbCurve2D& c, double t) {
    MbCartPoint p;
    c.PointOn(t, p);
    return p;
}

inline MbVector Der(const MbCurve2D& c, double t) {
    MbVector v;
    c.FirstDer(t, v);
    return v;
}

// The bytes fn writes to a fresh stream of the given version (0: newest).
inline Bytes Written(const std::function<void(writer&)>& fn, uint32_t version = 0, bool* good = nullptr) {
    return z5test::StreamBytes(fn, version, good);
}

// Runs read over the bytes as a stream of the given version (0: newest);
// returns whether the reader ended sound.
inline bool ReadBack(const Bytes& bytes, const std::function<void(reader&)>& read, uint32_t version = 0) {
    return z5test::ReadStreamBytes(bytes, read, version);
}

// Little-endian cursor over a record.
class Cursor {
public:
    explicit Cursor(const Bytes& b, size_t at = 0) : bytes_(b), at_(at) {}
    int16_t I16() {
        int16_t v = 0;
        std::memcpy(&v, &bytes_.at(at_ + 1) - 1, 2);
        at_ += 2;
        return v;
    }
    int32_t I32() {
        int32_t v = 0;
        std::memcpy(&v, &bytes_.at(at_ + 3) - 3, 4);
        at_ += 4;
        return v;
    }
    uint8_t U8() { return bytes_.at(at_++); }
    double F64() {
        double v = 0;
        std::memcpy(&v, &bytes_.at(at_ + 7) - 7, 8);
        at_ += 8;
        return v;
    }
    void Skip(size_t n) { at_ += n; }
    size_t At() const { return at_; }
    size_t Left() const { return bytes_.size() - at_; }

private:
    const Bytes& bytes_;
    size_t at_;
};

// Size of the point-curve body of n points.
inline size_t BodySize(size_t n) { return 2 + n * 16 + 8 + 32 + 1; }

} // namespace splinetest
