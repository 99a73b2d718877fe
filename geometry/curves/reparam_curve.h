#pragma once

// MbReparamCurve: a basis curve under a linearly changed parameter - the
// same points, in the same direction, over a range the caller chooses. The
// own parameter t and the basis parameter u are tied by
//   u = bmin + (t - t0) k,   t = (u - bmin) / k + t0,
// with bmin the basis's current start (read at each use) and k > 0 basis
// units per own unit. Every question goes to the basis with parameters
// mapped in and, where results are parameters, mapped back out.
//
// The basis is held by reference count and is never itself a reparametrised
// curve when made by the constructor. A curve without basis (an empty object
// before reading, or one read from a record without a usable basis) is
// degenerate and answers every operation without touching a basis.
//
// Stream record (after the empty root part): the basis as an object pointer,
// t0 and k as doubles. A k that is not finite and positive is corrupt data.

#include "geometry/curves/curve_2d.h"

class MbReparamCurve : public MbCurve2D {
public:
    // The curve itself becomes the basis (its basis when it is reparametrised
    // already), presented over t1..t2.
    MbReparamCurve(MbCurve2D& c, double t1, double t2);
    MbReparamCurve(const MbReparamCurve& other);
    // No basis, t0 = 0, k = 1.
    explicit MbReparamCurve(TapeInit init) : MbCurve2D(init) {}
    ~MbReparamCurve() override;
    MbReparamCurve& operator=(const MbReparamCurve&) = delete;

    // The map that presents the basis over t1..t2 (in either order). A range
    // shorter than paramEpsilon, or a basis without range, gives no finite map:
    // the previous one stays.
    void Init(double t1, double t2);
    // A new basis under the same map.
    void SetBasisCurve(MbCurve2D& c);

    double GetT0() const { return t0_; }
    double GetK() const { return k_; }
    const MbCurve2D* GetBasis() const { return basis_; }

    // Own parameter to basis parameter and back.
    double ToBasis(double t) const { return BasisMin() + (t - t0_) * k_; }
    double FromBasis(double u) const { return (u - BasisMin()) / k_ + t0_; }

    int IsA() const override { return ct_ReparamCurve; }
    void Transform(const MbMatrix& m) override;
    void Move(const MbVector& v) override;
    MbCurve2D* Duplicate() const override { return new MbReparamCurve(*this); }
    void AddYourGabaritTo(MbRect& r) const override;
    bool IsVisibleInRect(const MbRect& r, bool exact) const override;
    double DistanceToPoint(const MbCartPoint& p) const override;
    double DistanceToPointBelow(const MbCartPoint& p, double enough) const override;
    bool IsSame(const MbCurve2D& other) const override;
    // The basis's; a stretched basis parameter stretches k, so the own range
    // stays. Always false.
    bool Scale(double sx, double sy, double& factor) override;
    void CalculateGabarit(MbRect& r) const override;
    int CurveType() const override { return ck_Reparam; }
    double GetTMax() const override;
    double GetTMin() const override { return t0_; }
    bool IsClosed() const override { return basis_ && basis_->IsClosed(); }
    void PointOn(double& t, MbCartPoint& p) const override;
    void FirstDer(double& t, MbVector& v) const override;
    void SecondDer(double& t, MbVector& v) const override;
    void ThirdDer(double& t, MbVector& v) const override;
    void _PointOn(double t, MbCartPoint& p) const override;
    void _FirstDer(double t, MbVector& v) const override;
    void _SecondDer(double t, MbVector& v) const override;
    void _ThirdDer(double t, MbVector& v) const override;
    double Curvature(double& t) const override;
    double CrvtDer(double& t) const override;
    double CrvRadius(double& t) const override;
    double CrvRadiusDer(double& t) const override;
    MbCartPoint CrvCentre(double& t) const override;
    bool HasLength(double& length) const override;
    bool IsBounded() const override { return basis_ && basis_->IsBounded(); }
    bool IsStraight() const override { return basis_ && basis_->IsStraight(); }
    bool IsDegenerate() const override { return !basis_ || basis_->IsDegenerate(); }
    double CalculateMetricLength() const override;
    double CalculateLengthT1T2(double t1, double t2, double eps) const override;
    double GetMetricLength() const override;
    void Refresh() override;
    void Inverse() override;
    MbCurve2D* Offset(double d) const override;
    double Step(double t, double sag) const override;
    double DeviationStep(double t, double angle) const override;
    bool GetBreakInfo(MbBreakInfo& info) const override;
    bool Nurbs(MbNurbs& nurbs, bool flag) const override;
    bool Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const override;
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;
    int DeletePart(double t1, double t2, MbCurve2D*& part2) override;
    int TrimmPart(double t1, double t2, MbCurve2D*& part2) override;
    int PointRelative(const MbCartPoint& p) const override;
    double PointProjection(const MbCartPoint& p) const override;
    void PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const override;
    void IntersectHorizontal(double y, SArray<double>& params) const override;
    void IntersectVertical(double x, SArray<double>& params) const override;
    void SelfIntersect(SArray<MbCrossPoint>& points) const override;
    void OffsetCuspPoint(SArray<double>& params, double d) const override;
    bool DistanceAlong(double& t, double len, int sense) const override;
    bool GetMiddlePoint(MbCartPoint& p) const override;
    bool GetCentre(MbCartPoint& p) const override;
    double GetRadius() const override { return basis_ ? basis_->GetRadius() : 0.0; }
    MbCurve2D& GetBasisCurve() override { return basis_ ? *basis_ : *this; }
    using MbCurve2D::GetBasisCurve;

    static void Read(reader& in, MbReparamCurve* curve);
    static void Write(writer& out, const MbReparamCurve* curve);

private:
    void SetBasis(MbCurve2D* basis);
    double BasisMin() const { return basis_ ? basis_->GetTMin() : 0.0; }
    // Maps t into the basis, lets fn(basis, u) answer there with u by
    // reference (the basis may correct it) and hands the corrected t back.
    // The basis must be present.
    template <class Fn>
    auto AtBasis(double& t, Fn fn) const {
        double u = ToBasis(t);
        auto result = fn(*basis_, u);
        t = FromBasis(u);
        return result;
    }
    // The basis's derivative of the order (1 to 3) at t mapped in and back,
    // times k to that power.
    MbVector MappedDer(int order, double& t) const;
    // The parameters appended from index first on, mapped back.
    void MapBack(SArray<double>& params, uint32_t first) const;

    MbCurve2D* basis_ = nullptr; // one reference held
    double t0_ = 0.0;
    double k_ = 1.0;
};
