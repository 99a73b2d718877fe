#pragma once

// Helpers shared by the geometry tests and benchmarks: point and value
// arrays, point comparisons, small curves defined by functions, NURBS and
// contour fixtures, cross-point records and the byte-level stream helpers.
// Evaluation by value (PointAt, FirstDerAt, SecondDerAt) comes with
// geometry/curves/curve_2d.h.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/curves/break_info.h"
#include "geometry/curves/cross_point.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/trimmed_curve.h"
#include "geometry/splines/nurbs.h"
#include "storage/containers/sarray.h"
#include "storage/iobuf.h"
#include "storage/membuf.h"
#include "tests/support/stream_bytes.h"
#include "storage/stream.h"

namespace geotest {

constexpr double kPi = std::numbers::pi;

// --- arrays ----------------------------------------------------------------------------------

inline SArray<MbCartPoint> Pts(std::initializer_list<MbCartPoint> list) {
    SArray<MbCartPoint> a(uint32_t(list.size()), 1);
    for (const MbCartPoint& p : list) a.Add(p);
    return a;
}

inline SArray<double> Vals(std::initializer_list<double> list) {
    SArray<double> a(uint32_t(list.size()), 1);
    for (double v : list) a.Add(v);
    return a;
}

inline std::vector<double> ToVector(const SArray<double>& a) {
    return std::vector<double>(a.begin(), a.end());
}

// The third derivative at t, t brought into the range first.
inline MbVector ThirdDerAt(const MbCurve2D& c, double t) {
    MbVector v;
    c.ThirdDer(t, v);
    return v;
}

// --- curves defined by functions ----------------------------------------------------------

class FnCurve : public MbCurve2D {
public:
    using PointFn = std::function<MbCartPoint(double)>;
    using VectorFn = std::function<MbVector(double)>;

    FnCurve(double tmin, double tmax, bool closed, PointFn p, VectorFn d1, VectorFn d2, VectorFn d3)
        : tmin_(tmin), tmax_(tmax), closed_(closed), p_(std::move(p)), d1_(std::move(d1)), d2_(std::move(d2)),
          d3_(std::move(d3)) {}
    FnCurve(const FnCurve& other) = default;

    // Counts evaluations of PointOn and the derivatives (benchmarks).
    mutable long evaluations = 0;

    int IsA() const override { return 90; }
    void Transform(const MbMatrix& m) override { m_ = m_ * m; }
    void Move(const MbVector& v) override { m_.Move(v.x, v.y); }
    MbCurve2D* Duplicate() const override { return new FnCurve(*this); }
    void AddYourGabaritTo(MbRect& r) const override {
        for (int i = 0; i <= 64; ++i) {
            MbCartPoint p;
            double t = tmin_ + (tmax_ - tmin_) * i / 64.0;
            PointOn(t, p);
            r.Include(p);
        }
    }
    bool IsSame(const MbCurve2D& other) const override { return &other == this; }
    double GetTMax() const override { return tmax_; }
    double GetTMin() const override { return tmin_; }
    bool IsClosed() const override { return closed_; }
    void PointOn(double& t, MbCartPoint& p) const override {
        CorrectParameter(t);
        ++evaluations;
        p = p_(Own(t));
        p.Transform(m_);
    }
    void FirstDer(double& t, MbVector& v) const override { Der(t, d1_, reversed_ ? -1.0 : 1.0, v); }
    void SecondDer(double& t, MbVector& v) const override { Der(t, d2_, 1.0, v); }
    void ThirdDer(double& t, MbVector& v) const override { Der(t, d3_, reversed_ ? -1.0 : 1.0, v); }
    bool HasLength(double& length) const override {
        length = GetMetricLength();
        return true;
    }
    double GetMetricLength() const override { return CalculateMetricLength(); }
    void Inverse() override { reversed_ = !reversed_; }
    bool Nurbs(MbNurbs&, bool) const override { return false; }
    bool Nurbs(MbNurbs&, double, double, int, bool) const override { return false; }
    MbCurve2D* Trimmed(double, double, int) const override { return nullptr; }
    int DeletePart(double, double, MbCurve2D*& part2) override {
        part2 = nullptr;
        return 0;
    }
    int TrimmPart(double, double, MbCurve2D*& part2) override {
        part2 = nullptr;
        return 0;
    }

private:
    double Own(double t) const { return reversed_ ? tmin_ + tmax_ - t : t; }
    void Der(double& t, const VectorFn& fn, double sign, MbVector& v) const {
        CorrectParameter(t);
        ++evaluations;
        v = fn(Own(t)) * sign;
        v.Transform(m_);
    }

    double tmin_, tmax_;
    bool closed_;
    PointFn p_;
    VectorFn d1_, d2_, d3_;
    MbMatrix m_;
    bool reversed_ = false;
};

inline MbVector Zero(double) { return {}; }

// (10 t, 0) over [0, 1]: straight, length 10.
inline FnCurve* Straight10() {
    return new FnCurve(
        0.0, 1.0, false, [](double t) { return MbCartPoint(10.0 * t, 0.0); },
        [](double) { return MbVector(10.0, 0.0); }, Zero, Zero);
}

// (t^3, t^2 / 1000) over [-1, 1]: the first derivative vanishes at 0.
inline FnCurve* Cubic() {
    return new FnCurve(
        -1.0, 1.0, false, [](double t) { return MbCartPoint(t * t * t, t * t / 1000.0); },
        [](double t) { return MbVector(3.0 * t * t, t / 500.0); },
        [](double t) { return MbVector(6.0 * t, 1.0 / 500.0); }, [](double) { return MbVector(6.0, 0.0); });
}

// The ellipse (a cos t, b sin t) over [0, 2 pi], closed.
inline FnCurve* Ellipse(double a, double b) {
    return new FnCurve(
        0.0, 2.0 * kPi, true, [=](double t) { return MbCartPoint(a * std::cos(t), b * std::sin(t)); },
        [=](double t) { return MbVector(-a * std::sin(t), b * std::cos(t)); },
        [=](double t) { return MbVector(-a * std::cos(t), -b * std::sin(t)); },
        [=](double t) { return MbVector(a * std::sin(t), -b * std::cos(t)); });
}

// A circle of radius r about the origin with exact axis-line crossings in
// place of the intersection library.
class AxisCircle : public FnCurve {
public:
    explicit AxisCircle(double r)
        : FnCurve(
              0.0, 2.0 * kPi, true, [=](double t) { return MbCartPoint(r * std::cos(t), r * std::sin(t)); },
              [=](double t) { return MbVector(-r * std::sin(t), r * std::cos(t)); },
              [=](double t) { return MbVector(-r * std::cos(t), -r * std::sin(t)); },
              [=](double t) { return MbVector(r * std::sin(t), -r * std::cos(t)); }),
          r_(r) {}
    void IntersectHorizontal(double y, SArray<double>& params) const override {
        if (std::fabs(y) > r_) return;
        double t = std::asin(y / r_);
        params.Add(t < 0.0 ? t + 2.0 * kPi : t);
        params.Add(kPi - t);
    }
    void IntersectVertical(double x, SArray<double>& params) const override {
        if (std::fabs(x) > r_) return;
        double t = std::acos(x / r_);
        params.Add(t);
        params.Add(2.0 * kPi - t);
    }

private:
    double r_;
};

// Two straight pieces over [0, 2] meeting at a kink, a break of the curve,
// where the first derivative jumps.
class KinkedCurve : public FnCurve {
public:
    // The kink at t = c (1 by default): (0, 0) to (c, c) to (2, c - (2 - c) / 2).
    explicit KinkedCurve(double c = 1.0)
        : FnCurve(
              0.0, 2.0, false,
              [c](double t) { return t <= c ? MbCartPoint(t, t) : MbCartPoint(t, c - (t - c) / 2.0); },
              [c](double t) { return t <= c ? MbVector(1.0, 1.0) : MbVector(1.0, -0.5); }, Zero, Zero),
          corner_(c) {}
    MbCurve2D* Duplicate() const override { return new KinkedCurve(*this); }
    bool GetBreakInfo(MbBreakInfo& info) const override {
        info.Reset(false, 0.0);
        info.Append(0.0, br_Second);
        info.Append(corner_, br_First);
        info.Append(2.0, br_Second);
        return true;
    }

private:
    double corner_;
};

// A concrete trimmed curve; its copies share the basis.
class Piece : public MbTrimmedCurve {
public:
    Piece(const MbCurve2D& basis, double t1, double t2, int sense)
        : MbTrimmedCurve(basis, t1, t2, sense, Math::paramEpsilon) {}
    int IsA() const override { return 91; }
    MbCurve2D* Duplicate() const override { return new Piece(*GetBasis(), GetT1(), GetT2(), GetSense()); }
    void AddYourGabaritTo(MbRect& r) const override {
        for (int i = 0; i <= 64; ++i) {
            MbCartPoint p;
            double t = GetTMax() * i / 64.0;
            PointOn(t, p);
            r.Include(p);
        }
    }
    double GetMetricLength() const override { return CalculateMetricLength(); }
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override {
        return new Piece(*this, t1, t2, sense);
    }
};

// Owns a test curve for the length of a test.
template <class T>
struct Owned {
    explicit Owned(T* c) : curve(c) { curve->AddRef(); }
    ~Owned() { curve->Release(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return curve; }
    T& operator*() const { return *curve; }
    T* curve;
};

// --- NURBS ----------------------------------------------------------------------------------

// A curve from the full description (Init refusing gives an empty curve);
// the rational quadratic quarter of the unit circle from (1,0) to (0,1) on
// [0,1]; an open cubic of 6 points with interior knots 1, 2.5 on [0, 4]
// (rational: unequal weights); a closed periodic cubic over 6 points
// (uniform knots), rational or not.
inline MbNurbs Make(int k, bool closed, const SArray<MbCartPoint>& pts, const SArray<double>& wts,
                    const SArray<double>& kts, NurbsCurveForm form = ncf_Free) {
    MbNurbs c;
    c.Init(k, closed, pts, wts, kts, form);
    return c;
}

inline MbNurbs QuarterCircle() {
    return Make(3, false, Pts({{1, 0}, {1, 1}, {0, 1}}), Vals({1, std::sqrt(0.5), 1}),
                Vals({0, 0, 0, 1, 1, 1}));
}

inline MbNurbs OpenCubic(bool rational) {
    const SArray<double> w = rational ? Vals({1, 2, 0.5, 1.5, 3, 1}) : Vals({1, 1, 1, 1, 1, 1});
    return Make(4, false, Pts({{0, 0}, {1, 2}, {3, 3}, {4, 1}, {6, 0}, {7, 2}}), w,
                Vals({0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4}));
}

inline MbNurbs ClosedCubic(bool rational) {
    const SArray<double> w = rational ? Vals({1, 2, 0.5, 1.5, 3, 1}) : Vals({1, 1, 1, 1, 1, 1});
    SArray<double> kts;
    for (int i = 0; i < 6 + 2 * 4 - 1; ++i) kts.Add(double(i - 3));
    return Make(4, true, Pts({{0, 0}, {2, -1}, {4, 0}, {5, 2}, {3, 4}, {0, 3}}), w, kts);
}

// The largest distance between a(t) and b(map(t)) over samples of a's range.
inline double ShapeGap(const MbNurbs& a, const MbNurbs& b, int samples = 97) {
    double gap = 0.0;
    const double a0 = a.GetTMin(), a1 = a.GetTMax(), b0 = b.GetTMin(), b1 = b.GetTMax();
    for (int i = 0; i <= samples; ++i) {
        const double s = double(i) / samples;
        gap = std::max(gap, PointAt(a, a0 + s * (a1 - a0)).DistanceToPoint(PointAt(b, b0 + s * (b1 - b0))));
    }
    return gap;
}

// The largest distance between nurbs(t) and curve(map(t)) over samples of
// the NURBS range, map(t) = a + b t.
inline double Gap(const MbNurbs& nurbs, const MbCurve2D& curve, double a = 0.0, double b = 1.0,
                  int samples = 101) {
    double gap = 0.0;
    const double t0 = nurbs.GetTMin(), t1 = nurbs.GetTMax();
    for (int i = 0; i <= samples; ++i) {
        const double t = t0 + (t1 - t0) * i / samples;
        gap = std::max(gap, PointAt(nurbs, t).DistanceToPoint(PointAt(curve, a + b * t)));
    }
    return gap;
}

// --- contours and cross points ------------------------------------------------------------

// The closed polygon of line segments through the points.
inline std::unique_ptr<MbContour> Polygon(std::initializer_list<MbCartPoint> pts) {
    SArray<MbCartPoint> a(0, 4);
    for (const MbCartPoint& p : pts) a.Add(p);
    auto c = std::make_unique<MbContour>();
    c->Init(a);
    return c;
}

inline MbCrossPoint Cross(double t1, double t2, const MbCurve2D* c1 = nullptr, const MbCurve2D* c2 = nullptr,
                          unsigned char state = 0, MbCartPoint p = MbCartPoint()) {
    MbCrossPoint r;
    r.p = p;
    r.t1 = t1;
    r.t2 = t2;
    r.curve1 = c1;
    r.curve2 = c2;
    r.state = state;
    return r;
}

// The records of got whose point lies within dist of p.
inline int CountNear(const SArray<MbCrossPoint>& got, const MbCartPoint& p, double dist) {
    int n = 0;
    for (const MbCrossPoint& r : got) n += r.p.DistanceToPoint(p) <= dist ? 1 : 0;
    return n;
}

// Whether every record's point lies on both of its curves within tol at its
// parameters.
inline bool OnBoth(const SArray<MbCrossPoint>& got, double tol) {
    for (const MbCrossPoint& r : got) {
        if (!r.curve1 || !r.curve2) return false;
        if (!(PointAt(*r.curve1, r.t1).DistanceToPoint(r.p) <= tol) ||
            !(PointAt(*r.curve2, r.t2).DistanceToPoint(r.p) <= tol))
            return false;
    }
    return true;
}

// --- streams --------------------------------------------------------------------------------

using z5test::Bytes;

// The bytes fn writes to a fresh stream of the given version (0: newest).
inline Bytes Written(const std::function<void(writer&)>& fn, uint32_t version = 0, bool* good = nullptr) {
    return z5test::StreamBytes(fn, version, good);
}

// Runs read over the bytes as a stream of the given version (0: newest);
// returns whether the reader ended sound.
inline bool ReadBack(const Bytes& bytes, const std::function<void(reader&)>& read, uint32_t version = 0) {
    return z5test::ReadStreamBytes(bytes, read, version);
}

// The same, telling in good whether the writer ended sound.
inline Bytes Written(const std::function<void(writer&)>& fn, bool* good) { return Written(fn, 0, good); }

// Reads one object pointer from the bytes; sound tells whether the reader
// ended without error.
inline TapeBase* ReadPointer(const Bytes& bytes, bool& sound) {
    TapeBase* obj = nullptr;
    sound = z5test::ReadStreamBytes(bytes, [&](reader& in) { obj = in.readObjectPointer(); });
    return obj;
}

// Little-endian cursor over a record.
class Cursor {
public:
    explicit Cursor(const Bytes& b, size_t at = 0) : bytes_(b), at_(at) {}
    uint8_t U8() { return bytes_.at(at_++); }
    int16_t I16() { return int16_t(U16()); }
    uint16_t U16() {
        uint16_t v = uint16_t(bytes_.at(at_) | bytes_.at(at_ + 1) << 8);
        at_ += 2;
        return v;
    }
    int32_t I32() { return int32_t(U32()); }
    uint32_t U32() {
        uint32_t v = 0;
        std::memcpy(&v, &bytes_.at(at_ + 3) - 3, 4);
        at_ += 4;
        return v;
    }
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

} // namespace geotest

// Both coordinates within eps.
#define EXPECT_PT(p, X, Y, eps)                                                                              \
    do {                                                                                                     \
        EXPECT_NEAR((p).x, (X), (eps));                                                                      \
        EXPECT_NEAR((p).y, (Y), (eps));                                                                      \
    } while (0)

// Both coordinates within tol; more context may be streamed after it.
#define EXPECT_POINT_NEAR(p, ex, ey, tol)                                                                    \
    EXPECT_TRUE(std::fabs((p).x - (ex)) <= (tol) && std::fabs((p).y - (ey)) <= (tol))                        \
        << #p << " = (" << (p).x << ", " << (p).y << "), expected (" << (ex) << ", " << (ey) << ") "

// Each record's point lies on both of its curves at its parameters.
#define EXPECT_ON_BOTH(r, tol)                                                                               \
    do {                                                                                                     \
        ASSERT_NE((r).curve1, nullptr);                                                                      \
        ASSERT_NE((r).curve2, nullptr);                                                                      \
        EXPECT_LT(PointAt(*(r).curve1, (r).t1).DistanceToPoint((r).p), (tol));                               \
        EXPECT_LT(PointAt(*(r).curve2, (r).t2).DistanceToPoint((r).p), (tol));                               \
    } while (0)
