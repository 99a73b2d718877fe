#pragma once

// MbTrimmedCurve: the piece of a basis curve between the basis parameters t1
// and t2, run from t1 towards t2. Abstract base of the trimmed line segment,
// the arc and the length-trimmed curve.
//
// The own parameter u runs over [0, |t2 - t1|]; its basis parameter is
// t1 + u when t2 > t1, else t1 - u. The basis is shared by reference count:
// transforming or moving the piece transforms or moves the basis in place, and
// with it every other curve on it. Trimmed curves are never nested: a piece of
// a piece takes the inner piece's basis.
//
// InitParam is the only writer of t1, t2 and sense besides Scale and the
// subclasses' copies. Refused parameters leave t1 = t2 = 0, sense -1: a
// degenerate piece.

#include <cmath>

#include "geometry/curves/curve_2d.h"

class MbTrimmedCurve : public MbCurve2D {
public:
    // A piece of c from t1 to t2 in the sense; eps is InitParam's tolerance.
    MbTrimmedCurve(const MbCurve2D& c, double t1, double t2, int sense, double eps);
    explicit MbTrimmedCurve(TapeInit init) : MbCurve2D(init) {}
    ~MbTrimmedCurve() override;
    MbTrimmedCurve(const MbTrimmedCurve&) = delete;
    MbTrimmedCurve& operator=(const MbTrimmedCurve&) = delete;

    // Sets t1, t2 and sense from scratch, folding into a closed basis's range
    // and refusing values that contradict the sense on an open one.
    void InitParam(double t1, double t2, int sense, double eps);
    // Corrects u in place (wrapped when closed, clamped when open) and returns
    // its basis parameter.
    double GetBasisParameter(double& u) const;
    // Own parameter to basis parameter, in place.
    void ParameterFrom(double& u) const;
    // Basis parameter to own parameter, in place.
    void ParameterInto(double& t) const;
    double GetCurrentParamLength(double u) const { return u - GetTMin(); }

    double GetT1() const { return t1_; }
    double GetT2() const { return t2_; }
    int GetSense() const { return sense_; }
    // +1 when the piece runs along its basis, else -1.
    int Direction() const { return t2_ > t1_ ? 1 : -1; }
    const MbCurve2D* GetBasis() const { return basis_; }

    void Transform(const MbMatrix& m) override;
    void Move(const MbVector& v) override;
    bool IsSame(const MbCurve2D& other) const override;
    bool Scale(double sx, double sy, double& factor) override;
    int CurveType() const override { return ck_Trimmed; }
    double GetTMax() const override { return std::fabs(t2_ - t1_); }
    double GetTMin() const override { return 0.0; }
    bool IsClosed() const override;
    void PointOn(double& t, MbCartPoint& p) const override;
    void FirstDer(double& t, MbVector& v) const override;
    void SecondDer(double& t, MbVector& v) const override;
    void ThirdDer(double& t, MbVector& v) const override;
    void Explore(double& t, int order, MbCartPoint& p, MbVector* ders) const override;
    double Curvature(double& t) const override;
    bool HasLength(double& length) const override;
    bool IsBounded() const override { return true; }
    bool IsTrimmed() const override { return true; }
    bool IsStraight() const override;
    bool IsDegenerate() const override;
    void Inverse() override;
    double Step(double t, double sag) const override;
    double DeviationStep(double t, double angle) const override;
    bool GetBreakInfo(MbBreakInfo& info) const override;
    bool Nurbs(MbNurbs& nurbs, bool flag) const override;
    bool Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const override;
    int DeletePart(double t1, double t2, MbCurve2D*& part2) override;
    int TrimmPart(double t1, double t2, MbCurve2D*& part2) override;
    int PointRelative(const MbCartPoint& p) const override;
    void Isoclinal(const MbVector& v, SArray<double>& params) const override;
    MbMatrix& GetTangentMatrix(int end, MbMatrix& m) const override;
    MbCurve2D& GetBasisCurve() override;
    using MbCurve2D::GetBasisCurve;

    static void Read(reader& in, MbTrimmedCurve* curve);
    static void Write(writer& out, const MbTrimmedCurve* curve);

protected:
    // Takes a reference to the new basis and gives the old one back.
    void SetBasis(MbCurve2D* basis);
    // Field-by-field copy of the parameters, for the subclasses' copies.
    void CopyParams(const MbTrimmedCurve& other) {
        t1_ = other.t1_;
        t2_ = other.t2_;
        sense_ = other.sense_;
    }
    // Scale's stretch of the parameters.
    void ScaleParams(double factor) {
        t1_ *= factor;
        t2_ *= factor;
    }
    MbCurve2D* basis() const { return basis_; }

private:
    MbCurve2D* basis_ = nullptr; // one reference held
    double t1_ = 0.0;
    double t2_ = 0.0;
    int sense_ = 1;
};
