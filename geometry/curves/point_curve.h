#pragma once

// MbPointCurve: a single point that answers the whole curve protocol over a
// parameter range of its own, so that a place where a curve is expected can
// hold a point. Every parameter maps to the point, every derivative is zero,
// the length is zero; it may count as closed (its parameter then wraps).
//
// Stream record (after the empty root part): x, y (doubles), closed (bool:
// one byte, two in streams of version 0x050FFFFF and older), tmin, tmax
// (doubles).

#include "geometry/curves/curve_2d.h"

class MbPointCurve : public MbCurve2D {
public:
    // The range is [min(t1, t2), max(t1, t2)].
    MbPointCurve(const MbCartPoint& p, double t1, double t2, bool closed);
    MbPointCurve(const MbCartPoint& p, bool closed) : point_(p), closed_(closed) {}
    explicit MbPointCurve(bool closed) : closed_(closed) {}
    MbPointCurve(const MbPointCurve& other)
        : MbCurve2D(), point_(other.point_), closed_(other.closed_), tmin_(other.tmin_), tmax_(other.tmax_) {}
    explicit MbPointCurve(TapeInit init) : MbCurve2D(init) {}

    void Init(const MbCartPoint& p) { point_ = p; }
    void Init(const MbCartPoint& p, double t1, double t2, bool closed);
    void Init(double t1, double t2, bool closed);
    // Closed: whole periods added or taken away into the range (a range of no
    // length takes tmin); open: clamped to the range.
    void CheckParameter(double& t) const;

    const MbCartPoint& GetPoint() const { return point_; }

    int IsA() const override { return ct_PointCurve; }
    void Transform(const MbMatrix& m) override { point_.Transform(m); }
    void Move(const MbVector& v) override { point_ += v; }
    MbCurve2D* Duplicate() const override { return new MbPointCurve(*this); }
    void AddYourGabaritTo(MbRect& r) const override { r.Include(point_); }
    bool IsVisibleInRect(const MbRect& r, bool exact) const override;
    double DistanceToPoint(const MbCartPoint& p) const override { return point_.DistanceToPoint(p); }
    bool IsSame(const MbCurve2D& other) const override;
    bool Scale(double sx, double sy, double& factor) override;
    void AddYourGabaritMtr(MbRect& r, const MbMatrix& m) const override;
    double GetTMax() const override { return tmax_; }
    double GetTMin() const override { return tmin_; }
    bool IsClosed() const override { return closed_; }
    void PointOn(double& t, MbCartPoint& p) const override;
    void FirstDer(double& t, MbVector& v) const override;
    void SecondDer(double& t, MbVector& v) const override;
    void ThirdDer(double& t, MbVector& v) const override;
    void _PointOn(double, MbCartPoint& p) const override { p = point_; }
    void _FirstDer(double, MbVector& v) const override { v = MbVector(); }
    void _SecondDer(double, MbVector& v) const override { v = MbVector(); }
    void _ThirdDer(double, MbVector& v) const override { v = MbVector(); }
    double Curvature(double& t) const override;
    bool HasLength(double& length) const override;
    bool IsStraight() const override { return false; }
    bool IsDegenerate() const override { return false; }
    double GetMetricLength() const override { return 0.0; }
    void Inverse() override {}
    MbCurve2D* Offset(double) const override { return nullptr; }
    double Step(double t, double sag) const override;
    double DeviationStep(double, double) const override { return tmax_ - tmin_; }
    bool Nurbs(MbNurbs&, bool) const override { return false; }
    bool Nurbs(MbNurbs&, double, double, int, bool) const override { return false; }
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;
    int DeletePart(double, double, MbCurve2D*&) override { return 2; }
    int TrimmPart(double, double, MbCurve2D*&) override { return 2; }
    int PointRelative(const MbCartPoint& p) const override;
    double PointProjection(const MbCartPoint&) const override { return tmin_; }
    void IntersectHorizontal(double y, SArray<double>& params) const override;
    void IntersectVertical(double x, SArray<double>& params) const override;
    bool GetMiddlePoint(MbCartPoint& p) const override;
    bool GetCentre(MbCartPoint& p) const override;
    MbMatrix& GetTangentMatrix(int, MbMatrix& m) const override { return m; }

    static void Read(reader& in, MbPointCurve* curve);
    static void Write(writer& out, const MbPointCurve* curve);

private:
    MbCartPoint point_;
    bool closed_ = false;
    double tmin_ = 0.0;
    double tmax_ = 1.0;
};
