#pragma once

// MbLineSeg: the line segment of the drawing model, the piece of an MbLine
// between two distances along it. Its parameter is the distance from the
// start point, from 0 to the length. The basis line is its own: every
// constructor that starts from an existing line or segment copies the line.
//
// Stream record (after the empty trimmed-curve part): start x, start y,
// end x, end y as four doubles. A segment read back runs along a line with
// its origin at the start point, with t1 = 0 and sense +1.

#include "geometry/curves/line.h"
#include "geometry/curves/trimmed_curve.h"

class MbLineSeg : public MbTrimmedCurve {
public:
    // A segment of zero length on the x axis.
    MbLineSeg();
    MbLineSeg(const MbLineSeg& other);
    // From p1 to p2; two points within FineEps give a zero-length segment
    // along (1, 0).
    MbLineSeg(const MbCartPoint& p1, const MbCartPoint& p2);
    // The piece t1..t2 of a copy of the line, in the sense.
    MbLineSeg(const MbLine& line, double t1, double t2, int sense);
    // The horizontal segment from (p.x + t1, p.y) to (p.x + t2, p.y).
    MbLineSeg(const MbCartPoint& p, double t1, double t2);
    explicit MbLineSeg(TapeInit init);

    // Rebuilds the segment from p1 to p2 as the two-point constructor does.
    void Init(const MbCartPoint& p1, const MbCartPoint& p2);
    // Rebuilds the segment as the piece t1..t2 of a copy of the line.
    void Init(const MbLine& line, double t1, double t2, int sense);
    // From p at the angle over the signed length len; q receives the end.
    void Init6(const MbCartPoint& p, MbCartPoint& q, const double& len, const double& angle);

    const MbLine& Line() const { return static_cast<const MbLine&>(*basis()); }

    int IsA() const override { return ct_LineSeg; }
    void Transform(const MbMatrix& m) override;
    MbCurve2D* Duplicate() const override { return new MbLineSeg(*this); }
    void AddYourGabaritTo(MbRect& r) const override;
    bool IsVisibleInRect(const MbRect& r, bool exact) const override;
    double DistanceToPoint(const MbCartPoint& p) const override;
    bool Scale(double sx, double sy, double& factor) override;
    void AddYourGabaritMtr(MbRect& r, const MbMatrix& m) const override;
    int CurveType() const override { return ck_LineSegment; }
    int SubType1() const override { return ik_LineSeg; }
    bool IsClosed() const override { return false; }
    void _PointOn(double t, MbCartPoint& p) const override;
    void _FirstDer(double t, MbVector& v) const override;
    void _SecondDer(double, MbVector& v) const override { v = MbVector(); }
    void _ThirdDer(double, MbVector& v) const override { v = MbVector(); }
    bool IsDegenerate() const override;
    double CalculateLengthT1T2(double t1, double t2, double) const override { return std::fabs(t2 - t1); }
    double GetMetricLength() const override { return GetTMax() - GetTMin(); }
    MbCurve2D* Offset(double d) const override;
    double Step(double, double) const override { return GetTMax() - GetTMin(); }
    double DeviationStep(double, double) const override { return GetTMax() - GetTMin(); }
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;
    double PointProjection(const MbCartPoint& p) const override;
    void PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const override;
    void IntersectHorizontal(double y, SArray<double>& params) const override;
    void IntersectVertical(double x, SArray<double>& params) const override;
    bool DistanceAlong(double& t, double len, int sense) const override;
    bool GetMiddlePoint(MbCartPoint& p) const override;
    bool GetCentre(MbCartPoint& p) const override { return GetMiddlePoint(p); }

    static void Read(reader& in, MbLineSeg* seg);
    static void Write(writer& out, const MbLineSeg* seg);

private:
    MbLine& line() { return static_cast<MbLine&>(*basis()); }
    // The basis point of a basis parameter.
    MbCartPoint BasisPoint(double u) const { return Line().origin + Line().direction * u; }
    // Own parameter within the range widened by paramEpsilon.
    bool InRange(double t) const;
    // Crossings with the line where coordinate `axis` (0 x, 1 y) equals c.
    void IntersectAxis(int axis, double c, SArray<double>& params) const;
    // Replaces the basis by a new line and runs 0..len along it.
    void Reset(const MbCartPoint& start, const MbCartPoint& end);
};
