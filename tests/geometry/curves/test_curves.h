/*
 * Builds curves from small functions for the point and its three derivatives, so a test can
 * compare results with known formulas. An evaluation in FnCurve corrects the parameter, maps it to
 * the functions' own parameter, calls the function and applies the accumulated matrix. Factories
 * and subclasses fix the formulas, and Piece fills the slots a trimmed curve needs to be
 * instantiated. Owned holds one reference to a curve for a scope, which is how the raw pointers
 * from the factories are meant to be kept.
 */
#pragma once
// Test-only curves: a curve given by functions of its parameter that supplies
// only the pure slots of the protocol (so every other answer is the root's),
// a kinked curve with its break answer, and a concrete trimmed piece.
#include <cmath>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/curves/break_info.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/trimmed_curve.h"

namespace curvetest {

constexpr double kPi = std::numbers::pi;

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
    // The functions stay as given; transforms gather in the matrix that PointOn and Der apply to
    // their results.
    void Transform(const MbMatrix& m) override { m_ = m_ * m; }
    void Move(const MbVector& v) override { m_.Move(v.x, v.y); }
    MbCurve2D* Duplicate() const override { return new FnCurve(*this); }
    // Takes the box of 65 sampled points, so an extremum between two samples is slightly missed.
    // On a full ellipse the samples 0, 16, 32 and 48 fall on the axis points. Each call also adds
    // 65 to evaluations.
    void AddYourGabaritTo(MbRect& r) const override {
        for (int i = 0; i <= 64; ++i) {
            MbCartPoint p;
            double t = tmin_ + (tmax_ - tmin_) * i / 64.0;
            PointOn(t, p);
            r.Include(p);
        }
    }
    // Identity, not shape: a duplicate does not count as the same curve.
    bool IsSame(const MbCurve2D& other) const override { return &other == this; }
    double GetTMax() const override { return tmax_; }
    double GetTMin() const override { return tmin_; }
    bool IsClosed() const override { return closed_; }
    // The corrected parameter goes back to the caller through t, while the reversal affects just
    // the argument handed to the function.
    void PointOn(double& t, MbCartPoint& p) const override {
        CorrectParameter(t);
        ++evaluations;
        p = p_(Own(t));
        p.Transform(m_);
    }
    // Reversal replaces t by tmin + tmax - t, and each differentiation brings out a factor of -1.
    // The first and third derivatives therefore change sign, and the second keeps it.
    void FirstDer(double& t, MbVector& v) const override { Der(t, d1_, reversed_ ? -1.0 : 1.0, v); }
    void SecondDer(double& t, MbVector& v) const override { Der(t, d2_, 1.0, v); }
    void ThirdDer(double& t, MbVector& v) const override { Der(t, d3_, reversed_ ? -1.0 : 1.0, v); }
    bool HasLength(double& length) const override {
        length = GetMetricLength();
        return true;
    }
    double GetMetricLength() const override { return CalculateMetricLength(); }
    // Flips a flag and leaves the range alone, so a second call restores the curve exactly.
    void Inverse() override { reversed_ = !reversed_; }
    bool Nurbs(MbNurbs&, bool) const override { return false; }
    bool Nurbs(MbNurbs&, double, double, int, bool) const override { return false; }
    MbCurve2D* Trimmed(double, double, int) const override { return nullptr; }
    // Leaves the curve whole, and clears part2 so that the caller does not read an old pointer.
    int DeletePart(double, double, MbCurve2D*& part2) override {
        part2 = nullptr;
        return 0;
    }
    int TrimmPart(double, double, MbCurve2D*& part2) override {
        part2 = nullptr;
        return 0;
    }

private:
    // Mirrors the parameter within the range: on a reversed [0, 10], 3 reads the functions at 0 +
    // 10 - 3 = 7.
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

// Serves as a VectorFn for derivatives that vanish everywhere, such as the second and third of a
// straight line.
inline MbVector Zero(double) { return {}; }

// (10 t, 0) over [0, 1]: straight, length 10.
inline FnCurve* Straight10() {
    return new FnCurve(
        0.0, 1.0, false, [](double t) { return MbCartPoint(10.0 * t, 0.0); },
        [](double) { return MbVector(10.0, 0.0); }, Zero, Zero);
}

// (t^3, t^2 / 1000) over [-1, 1]: the first derivative vanishes at 0.
inline FnCurve* Cubic() {
    // At 0 the second derivative is (0, 1/500), so it still gives a direction where the first
    // gives none.
    return new FnCurve(
        -1.0, 1.0, false, [](double t) { return MbCartPoint(t * t * t, t * t / 1000.0); },
        [](double t) { return MbVector(3.0 * t * t, t / 500.0); },
        [](double t) { return MbVector(6.0 * t, 1.0 / 500.0); }, [](double) { return MbVector(6.0, 0.0); });
}

// The ellipse (a cos t, b sin t) over [0, 2 pi], closed.
inline FnCurve* Ellipse(double a, double b) {
    // The functions capture a and b by value because they outlive this call.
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
    // asin yields a value in [-pi/2, pi/2], so a negative one is moved up a turn into the range.
    // For r = 2 and y = -1 it is -pi/6, which adds 11pi/6 and then 7pi/6. A line touching the top
    // adds pi/2 twice.
    void IntersectHorizontal(double y, SArray<double>& params) const override {
        if (std::fabs(y) > r_) return;
        double t = std::asin(y / r_);
        params.Add(t < 0.0 ? t + 2.0 * kPi : t);
        params.Add(kPi - t);
    }
    // The two crossings mirror each other in the x axis. At x = r they are 0 and 2 pi, both ends
    // of the range.
    void IntersectVertical(double x, SArray<double>& params) const override {
        if (std::fabs(x) > r_) return;
        double t = std::acos(x / r_);
        params.Add(t);
        params.Add(2.0 * kPi - t);
    }

private:
    double r_;
};

// (0, 0) to the kink (1, 1) to (2, 0.5) over [0, 2]; the first derivative
// jumps at 1.
class KinkedCurve : public FnCurve {
public:
    // The value 1 belongs to the first branch, so the derivative there is (1, 1) and turns to (1,
    // -0.5) just after it.
    KinkedCurve()
        : FnCurve(
              0.0, 2.0, false,
              [](double t) { return t <= 1.0 ? MbCartPoint(t, t) : MbCartPoint(t, 1.0 - (t - 1.0) / 2.0); },
              [](double t) { return t <= 1.0 ? MbVector(1.0, 1.0) : MbVector(1.0, -0.5); }, Zero, Zero) {}
    // The inherited version would build a plain FnCurve and lose the break answer.
    MbCurve2D* Duplicate() const override { return new KinkedCurve(*this); }
    // Breaks go in by ascending parameter, the two ends as br_Second and the kink as br_First.
    bool GetBreakInfo(MbBreakInfo& info) const override {
        info.Reset(false, 0.0);
        info.Append(0.0, br_Second);
        info.Append(1.0, br_First);
        info.Append(2.0, br_Second);
        return true;
    }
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
            // A piece's own parameter starts at 0, whatever its basis parameters are.
            double t = GetTMax() * i / 64.0;
            PointOn(t, p);
            r.Include(p);
        }
    }
    double GetMetricLength() const override { return CalculateMetricLength(); }
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override {
        // t1 and t2 are own parameters of this piece, since the piece itself is passed as the
        // basis.
        return new Piece(*this, t1, t2, sense);
    }
};

// Owns a test curve for the length of a test.
template <class T>
struct Owned {
    // Takes one reference that the destructor gives back, so the pointer must not be null. Copying
    // is deleted because two destructors would then release a single reference.
    explicit Owned(T* c) : curve(c) { curve->AddRef(); }
    ~Owned() { curve->Release(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return curve; }
    T& operator*() const { return *curve; }
    T* curve;
};

inline std::vector<double> Items(const SArray<double>& a) { return {a.begin(), a.end()}; }

} // namespace curvetest
