#pragma once

// MbLine: the unbounded straight line, a point and a unit direction. The
// point of parameter t is origin + t * direction, so t is the signed distance
// from the origin. The reported range is [-1000, 1000], yet every evaluation
// takes any t unchanged.
//
// Stream record (after the empty root part): origin x, origin y,
// direction x, direction y as four doubles; read as stored, not normalised.

#include "geometry/curves/curve_2d.h"

class MbLine : public MbCurve2D {
public:
    MbCartPoint origin;
    MbDirection direction; // unit length, or zero for a line built from a zero vector

    MbLine() = default;
    explicit MbLine(TapeInit init) : MbCurve2D(init) {}
    // The direction is taken as given.
    MbLine(const MbCartPoint& p, const MbDirection& d) : origin(p), direction(d) {}
    // The vector normalised; the zero vector stays zero.
    MbLine(const MbCartPoint& p, const MbVector& v);
    MbLine(const MbCartPoint& p, double angle);
    // Through p1 towards p2 (MbDirection::Calculate).
    MbLine(const MbCartPoint& p1, const MbCartPoint& p2);
    // The line a*x + b*y + c = 0.
    MbLine(double a, double b, double c);
    MbLine(const MbLine& other) : MbCurve2D(), origin(other.origin), direction(other.direction) {}
    MbLine& operator=(const MbLine&) = default;

    void Init(double a, double b, double c);
    // Clips the line to the closed rectangle: the number of points (0, 1 or 2)
    // written to the first elements of points.
    int IntersectRect(const MbRect& r, MbCartPoint* points) const;

    int IsA() const override { return ct_Line; }
    void Transform(const MbMatrix& m) override;
    void Move(const MbVector& v) override { origin += v; }
    MbCurve2D* Duplicate() const override { return new MbLine(*this); }
    void AddYourGabaritTo(MbRect&) const override {}
    bool IsVisibleInRect(const MbRect& r, bool exact) const override;
    double DistanceToPoint(const MbCartPoint& p) const override;
    bool IsSame(const MbCurve2D& other) const override;
    bool Scale(double sx, double sy, double& factor) override;
    void AddYourGabaritMtr(MbRect&, const MbMatrix&) const override {}
    int CurveType() const override { return ck_Line; }
    int SubType1() const override { return ik_Line; }
    double GetTMax() const override { return 1000.0; }
    double GetTMin() const override { return -1000.0; }
    bool IsClosed() const override { return false; }
    void PointOn(double& t, MbCartPoint& p) const override { p = origin + direction * t; }
    void FirstDer(double&, MbVector& v) const override { v = MbVector(direction); }
    void SecondDer(double&, MbVector& v) const override { v = MbVector(); }
    void ThirdDer(double&, MbVector& v) const override { v = MbVector(); }
    void _PointOn(double t, MbCartPoint& p) const override { p = origin + direction * t; }
    void _FirstDer(double, MbVector& v) const override { v = MbVector(direction); }
    void _SecondDer(double, MbVector& v) const override { v = MbVector(); }
    void _ThirdDer(double, MbVector& v) const override { v = MbVector(); }
    bool HasLength(double&) const override { return false; }
    bool IsStraight() const override { return true; }
    double GetMetricLength() const override { return 1e300; }
    void Inverse() override { direction = -direction; }
    MbCurve2D* Offset(double d) const override;
    double Step(double, double) const override { return GetTMax() - GetTMin(); }
    double DeviationStep(double, double) const override { return GetTMax() - GetTMin(); }
    bool GetBreakInfo(MbBreakInfo& info) const override;
    bool Nurbs(MbNurbs& nurbs, bool flag) const override;
    bool Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const override;
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;
    int DeletePart(double, double, MbCurve2D*& part2) override;
    int TrimmPart(double t1, double t2, MbCurve2D*& part2) override;
    int PointRelative(const MbCartPoint& p) const override;
    double PointProjection(const MbCartPoint& p) const override {
        return (p - origin).Dot(MbVector(direction));
    }
    void PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const override;
    void IntersectHorizontal(double y, SArray<double>& params) const override;
    void IntersectVertical(double x, SArray<double>& params) const override;
    bool DistanceAlong(double& t, double len, int sense) const override;
    bool GetMiddlePoint(MbCartPoint&) const override { return false; }
    bool GetCentre(MbCartPoint&) const override { return false; }

    static void Read(reader& in, MbLine* line);
    static void Write(writer& out, const MbLine* line);

private:
    // The signed distance of p from the line times |direction|: positive on
    // the left.
    double SideOf(double x, double y) const;
};

// Whether the segment from start to end on the line has a point in r: the
// outcodes of the two ends (1e-6 beyond each side) decide where they can, the
// line's corner test where they cannot.
bool SegmentVisibleInRect(const MbCartPoint& start, const MbCartPoint& end, const MbLine& line,
                          const MbRect& r);

// The line with a line, the ground of every analytic intersection
// (contours/intersect_analytic.h): 1 and the point, or 0 for parallel (also
// coincident) lines.
int IntersectLineLine(const MbLine& l1, const MbLine& l2, MbCartPoint& p);
// Record form; curve fields the two lines, set even when nothing is found.
// Lines within AngleEps of parallel coincide where each origin lies within
// LengthEps of the other line (either order); they give l1's origin with
// state 1.
int IntersectLineLine(const MbLine* l1, const MbLine* l2, MbCrossPoint& r);
