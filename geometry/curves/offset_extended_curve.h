#pragma once

// MbOffsetExtendedCurve: an equidistant of a basis curve whose range may
// reach beyond the basis's ends (extensions, continuing the basis along its
// end tangents) or stop short of them (trims). Its parameter is the basis's;
// its range is [basis start + start shift, basis end + end shift]. The basis
// is evaluated unchecked (_PointOn ...), which beyond the ends of an open
// basis continues it straight, so an extension is a straight piece tangent
// to the offset at the basis's end.
//
// The basis range and closedness are copied when the curve is set up and
// read again after every operation that can change them (cuts, transforms,
// a new basis, inversion, reading). The basis is held by reference count and
// is never itself an offset curve of either kind.
//
// Stream record (after the empty root part): the basis as an object pointer,
// distance, start shift, end shift.

#include "geometry/curves/curve_2d.h"
#include "storage/containers/parray.h"

class MbOffsetExtendedCurve : public MbCurve2D {
public:
    // Over c at distance d with the range t1..t2 (the basis's range when
    // omitted). An offset curve given as c contributes its basis and adds its
    // distance; with same the basis object itself is taken, else a copy.
    MbOffsetExtendedCurve(const MbCurve2D& c, double d, double t1, double t2, bool same);
    MbOffsetExtendedCurve(const MbCurve2D& c, double d, bool same);
    MbOffsetExtendedCurve(const MbOffsetExtendedCurve& other);
    explicit MbOffsetExtendedCurve(TapeInit init) : MbCurve2D(init) {}
    ~MbOffsetExtendedCurve() override;
    MbOffsetExtendedCurve& operator=(const MbOffsetExtendedCurve&) = delete;

    // Distance d, no shifts, the basis range read afresh, then Init(t1, t2).
    void Init(double d, double t1, double t2);
    // The shifts of the range t1..t2 (in either order); an end within
    // paramRegion of the basis's end keeps its shift. Nothing for an empty
    // range.
    void Init(double t1, double t2);
    // Brings t into the range: wrapped when closed (result 0), else clamped;
    // -1 or 1 when t lay before the start or beyond the end of an open basis.
    int ExtendedParam(double& t) const;
    void SetBasisCurve(MbCurve2D& c);
    void SetDistance(double d);
    // Appends the curve as plain curves: the start extension (a segment), the
    // offset of the basis (trimmed when an end is trimmed), the end extension.
    void GetCurves(PArray<MbCurve2D>& curves) const;
    // Moves the ends that lie inside the rectangle by the matrix: both inside,
    // the whole curve; one, a rotation and scaling about the other end that
    // takes the moved end where the matrix puts it. 0 nothing done, 1 done,
    // 2 done and degenerate.
    virtual int Deformation(const MbRect& r, const MbMatrix& m);
    // The start for end <= 1, the end for end >= 2.
    virtual MbCartPoint GetLimitPoint(int end) const;
    virtual void GetLimitPoint(int end, MbCartPoint& p) const;
    // NURBS of the given order through the piece t1..t2. Defined with the
    // spline approximation it uses (geometry/splines/offset_break.cpp).
    bool Break(MbNurbs& nurbs, double t1, double t2, int order) const;

    bool operator==(const MbOffsetExtendedCurve& other) const {
        return basis_ == other.basis_ && distance_ == other.distance_ && startShift_ == other.startShift_ &&
               endShift_ == other.endShift_;
    }
    bool operator!=(const MbOffsetExtendedCurve& other) const { return !(*this == other); }

    double GetDistance() const { return distance_; }
    double GetStartShift() const { return startShift_; }
    double GetEndShift() const { return endShift_; }
    const MbCurve2D* GetBasis() const { return basis_; }

    int IsA() const override { return ct_OffsetExtendedCurve; }
    void Transform(const MbMatrix& m) override;
    void Move(const MbVector& v) override;
    MbCurve2D* Duplicate() const override { return new MbOffsetExtendedCurve(*this); }
    void AddYourGabaritTo(MbRect& r) const override;
    bool IsSame(const MbCurve2D& other) const override;
    bool Scale(double sx, double sy, double& factor) override;
    double GetTMax() const override { return basisEnd_ + endShift_; }
    double GetTMin() const override { return basisStart_ + startShift_; }
    bool IsClosed() const override;
    void PointOn(double& t, MbCartPoint& p) const override;
    void FirstDer(double& t, MbVector& v) const override;
    void SecondDer(double& t, MbVector& v) const override;
    void ThirdDer(double& t, MbVector& v) const override;
    void _PointOn(double t, MbCartPoint& p) const override;
    void _FirstDer(double t, MbVector& v) const override;
    void _SecondDer(double t, MbVector& v) const override;
    void _ThirdDer(double t, MbVector& v) const override;
    double Curvature(double& t) const override;
    bool HasLength(double& length) const override;
    bool IsBounded() const override { return basis_ && basis_->IsBounded(); }
    bool IsStraight() const override { return basis_ && basis_->IsStraight(); }
    bool IsDegenerate() const override { return !basis_ || basis_->IsDegenerate(); }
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
    void OffsetCuspPoint(SArray<double>& params, double d) const override;
    bool DistanceAlong(double& t, double len, int sense) const override;
    MbCurve2D& GetBasisCurve() override { return basis_ ? *basis_ : *this; }
    using MbCurve2D::GetBasisCurve;

    static void Read(reader& in, MbOffsetExtendedCurve* curve);
    static void Write(writer& out, const MbOffsetExtendedCurve* curve);

private:
    void SetBasis(MbCurve2D* basis);
    // Copies the basis's range and closedness.
    void ReadBasisRange();
    // A cut piece of the basis as an extended offset curve over it.
    MbCurve2D* WrapPiece(MbCurve2D* piece, double t1, double t2) const;

    double distance_ = 0.0;
    double startShift_ = 0.0;
    double endShift_ = 0.0;
    double basisStart_ = 0.0;
    double basisEnd_ = 0.0;
    bool basisClosed_ = false;
    mutable double metricLength_ = -1.0;
    mutable MbRect gabarit_;
    MbCurve2D* basis_ = nullptr; // one reference held
};
