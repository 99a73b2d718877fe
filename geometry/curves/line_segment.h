#pragma once

// MbLineSegment: the straight segment stored as its two end points, the
// parameter running from 0 at point1 to 1 at point2. The light-weight
// alternative to MbLineSeg: the parameter is not a length and there is no
// basis curve.
//
// Stream record (after the empty root part): point1 x, point1 y, point2 x,
// point2 y as four doubles. The class also reads records stored under the
// name "MbSegment"; it always writes under "MbLineSegment".

#include "geometry/curves/curve_2d.h"

class MbLine;

class MbLineSegment : public MbCurve2D {
public:
    MbCartPoint point1; // parameter 0
    MbCartPoint point2; // parameter 1

    explicit MbLineSegment(TapeInit init) : MbCurve2D(init) {}
    MbLineSegment(const MbLineSegment& other) : MbCurve2D(), point1(other.point1), point2(other.point2) {}
    MbLineSegment(const MbCartPoint& p1, const MbCartPoint& p2) : point1(p1), point2(p2) {}
    // The horizontal segment from (p.x + a, p.y) to (p.x + b, p.y).
    MbLineSegment(const MbCartPoint& p, double a, double b) : point1(p.x + a, p.y), point2(p.x + b, p.y) {}
    // From p + t1 v to p + t2 v.
    MbLineSegment(const MbCartPoint& p, const MbVector& v, double t1, double t2)
        : point1(p + v * t1), point2(p + v * t2) {}
    // The line's points at t1 and t2; the sense is not used.
    MbLineSegment(const MbLine& line, double t1, double t2, int sense);

    // Restricts the segment to its parameter interval [a, b] (a > b reverses
    // it, values outside [0, 1] extend it).
    void Init(double a, double b);
    // From p at the angle over len; q receives the end.
    void Init6(const MbCartPoint& p, MbCartPoint& q, const double& len, const double& angle);
    // The parameter of the foot of the perpendicular from p; false when it
    // lies outside the segment (t written) or the segment has no length (t
    // not written).
    bool PointProjection(const MbCartPoint& p, double& t) const;
    // A distance along the segment turned into a parameter, in place; nothing
    // for a segment of no length.
    void LineParameterInto(double& d) const;

    int IsA() const override { return ct_LineSegment; }
    void Transform(const MbMatrix& m) override;
    void Move(const MbVector& v) override;
    MbCurve2D* Duplicate() const override { return new MbLineSegment(*this); }
    void AddYourGabaritTo(MbRect& r) const override;
    bool IsVisibleInRect(const MbRect& r, bool exact) const override;
    double DistanceToPoint(const MbCartPoint& p) const override;
    bool IsSame(const MbCurve2D& other) const override;
    bool Scale(double sx, double sy, double& factor) override;
    void AddYourGabaritMtr(MbRect& r, const MbMatrix& m) const override;
    int CurveType() const override { return ck_LineSegment; }
    int SubType1() const override { return ik_Other; }
    double GetTMax() const override { return 1.0; }
    double GetTMin() const override { return 0.0; }
    bool IsClosed() const override { return false; }
    void PointOn(double& t, MbCartPoint& p) const override;
    void FirstDer(double& t, MbVector& v) const override;
    void SecondDer(double& t, MbVector& v) const override;
    void ThirdDer(double& t, MbVector& v) const override;
    void _PointOn(double t, MbCartPoint& p) const override { p = point1 * (1.0 - t) + point2 * t; }
    void _FirstDer(double, MbVector& v) const override { v = point2 - point1; }
    void _SecondDer(double, MbVector& v) const override { v = MbVector(); }
    void _ThirdDer(double, MbVector& v) const override { v = MbVector(); }
    double Curvature(double& t) const override;
    bool HasLength(double& length) const override;
    bool IsStraight() const override { return true; }
    bool IsDegenerate() const override;
    double CalculateLengthT1T2(double t1, double t2, double eps) const override;
    double GetMetricLength() const override { return point1.DistanceToPoint(point2); }
    void Inverse() override;
    MbCurve2D* Offset(double d) const override;
    double Step(double, double) const override { return GetTMax() - GetTMin(); }
    double DeviationStep(double, double) const override { return GetTMax() - GetTMin(); }
    bool GetBreakInfo(MbBreakInfo& info) const override;
    bool Nurbs(MbNurbs& nurbs, bool flag) const override;
    bool Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const override;
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;
    int DeletePart(double t1, double t2, MbCurve2D*& part2) override;
    int TrimmPart(double t1, double t2, MbCurve2D*& part2) override;
    int PointRelative(const MbCartPoint& p) const override;
    double PointProjection(const MbCartPoint& p) const override;
    void IntersectHorizontal(double y, SArray<double>& params) const override;
    void IntersectVertical(double x, SArray<double>& params) const override;
    bool DistanceAlong(double& t, double len, int sense) const override;
    bool GetMiddlePoint(MbCartPoint& p) const override;
    bool GetCentre(MbCartPoint& p) const override { return GetMiddlePoint(p); }
    MbMatrix& GetTangentMatrix(int end, MbMatrix& m) const override;

    static void Read(reader& in, MbLineSegment* seg);
    static void Write(writer& out, const MbLineSegment* seg);

private:
    // Crossings with the line where coordinate `axis` (0 x, 1 y) equals c.
    void IntersectAxis(int axis, double c, SArray<double>& params) const;
};
