#pragma once

// MbCircle: the full circle, parametrised by the polar angle. The point of
// parameter t is centre + radius * (cos t, sin t) over [0, 2*pi]; the circle
// is closed and always runs counter-clockwise (a clockwise circle exists only
// as an arc). The radius is not forced positive: an offset larger than the
// radius gives a negative one, and such a circle, like one of radius 0, is
// degenerate.
//
// Stream record (after the empty root part): centre x, centre y, radius as
// three doubles.

#include "geometry/curves/curve_2d.h"

class MbCircle : public MbCurve2D {
public:
    MbCartPoint centre;
    double radius = 0.0;

    MbCircle() = default;
    explicit MbCircle(double r) : radius(r) {}
    MbCircle(const MbCircle& other) : MbCurve2D(), centre(other.centre), radius(other.radius) {}
    MbCircle(const MbCartPoint& c, double r) : centre(c), radius(r) {}
    // Centred at c through p.
    MbCircle(const MbCartPoint& c, const MbCartPoint& p) : centre(c), radius(c.DistanceToPoint(p)) {}
    explicit MbCircle(TapeInit init) : MbCurve2D(init) {}

    // The polar angle of p about c in [0, 2*pi); 0 for p = c.
    static double PolarAngle(const MbCartPoint& c, const MbCartPoint& p);

    int IsA() const override { return ct_Circle; }
    void Transform(const MbMatrix& m) override;
    void Move(const MbVector& v) override { centre += v; }
    MbCurve2D* Duplicate() const override { return new MbCircle(*this); }
    void AddYourGabaritTo(MbRect& r) const override;
    bool IsVisibleInRect(const MbRect& r, bool exact) const override;
    double DistanceToPoint(const MbCartPoint& p) const override;
    bool IsSame(const MbCurve2D& other) const override;
    bool Scale(double sx, double sy, double& factor) override;
    void AddYourGabaritMtr(MbRect& r, const MbMatrix& m) const override;
    int CurveType() const override { return ck_Circle; }
    int SubType1() const override { return ik_Circle; }
    double GetTMax() const override;
    double GetTMin() const override { return 0.0; }
    bool IsClosed() const override { return true; }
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
    bool IsBounded() const override { return true; }
    bool IsDegenerate() const override;
    double CalculateLengthT1T2(double t1, double t2, double eps) const override;
    double GetMetricLength() const override;
    void Inverse() override {}
    MbCurve2D* Offset(double d) const override;
    bool BeginApprox(double sag, MbCartPoint& first, bool& more) const override;
    bool GetNextPoint(MbCartPoint& p) const override;
    void CalculatePolygon(double sag, MbPolygon& polygon) const override;
    double Step(double t, double sag) const override;
    double DeviationStep(double, double angle) const override { return angle; }
    bool GetBreakInfo(MbBreakInfo& info) const override;
    bool Nurbs(MbNurbs& nurbs, bool flag) const override;
    bool Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const override;
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;
    int DeletePart(double t1, double t2, MbCurve2D*& part2) override;
    int TrimmPart(double t1, double t2, MbCurve2D*& part2) override;
    int PointRelative(const MbCartPoint& p) const override;
    double PointProjection(const MbCartPoint& p) const override { return PolarAngle(centre, p); }
    void PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const override;
    void IntersectHorizontal(double y, SArray<double>& params) const override;
    void IntersectVertical(double x, SArray<double>& params) const override;
    void Isoclinal(const MbVector& v, SArray<double>& params) const override;
    bool DistanceAlong(double& t, double len, int sense) const override;
    bool GetCentre(MbCartPoint& p) const override;
    double GetRadius() const override { return radius; }

    // The rotation walk: the angular step whose chord has the sag (at most 500
    // steps over the angle). False when the sag exceeds half the radius.
    bool CalcApproxParameters(double sag, double angle) const;

    static void Read(reader& in, MbCircle* circle);
    static void Write(writer& out, const MbCircle* circle);

    // State of the rotation walk: the current point and the sine and cosine of
    // the angular step (one walk at a time in the library).
    static MbCartPoint approxPnt;
    static double sinFi;
    static double cosFi;
};

// The sag of the circle and arc walks: at least (1 - cos(2*pi/1000)) * R, the
// sag of a chord spanning 4*pi/1000, so that a full turn takes at most 500
// chords. A sag that is not a number takes the floor.
double CircleWalkSag(double sag, double radius);
