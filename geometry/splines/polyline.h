#pragma once

// MbPolyline: the broken line. Straight segments join consecutive points; a
// closed polyline adds the segment from the last point back to the first.
//
// Parameter: [0, segmentCount]; segment i covers [i, i + 1] and runs from
// points[i] to points[(i + 1) mod count], linearly in the parameter (so the
// parameter is not proportional to arc length). segmentCount is 0 for fewer
// than two points, count - 1 when open, count when closed. A parameter t
// lies on segment max(0, floor(t - paramEpsilon)): a vertex k >= 1 belongs
// to the end of segment k - 1.
//
// Stream record: the point-curve body, then int16 segmentCount (a polyline
// of more than 32767 segments is refused by the writer). A stored count that
// disagrees with the points is recomputed from them.

#include "geometry/splines/poly_curve.h"

class MbContour;
class MbCubicSpline;

class MbPolyline : public MbPolyCurve {
public:
    MbPolyline() = default;
    explicit MbPolyline(TapeInit init) : MbPolyCurve(init) {}
    // The open polyline p1, p2 (one segment, also when they coincide).
    MbPolyline(const MbCartPoint& p1, const MbCartPoint& p2);
    MbPolyline(const SArray<MbCartPoint>& pts, bool closed) { Init(pts, closed); }
    MbPolyline(const MbPolyline& other) : MbPolyCurve(other), segmentCount(other.segmentCount) {}
    // The closed rectangle (xmin, ymin), (xmin, ymax), (xmax, ymax), (xmax,
    // ymin); no points for an empty rectangle.
    explicit MbPolyline(const MbRect& r);

    void Init(const SArray<MbCartPoint>& pts, bool closed);
    // Axis-parallel rectangle with opposite corners p1 and p2: p1, (p2.x,
    // p1.y), p2, (p1.x, p2.y), closed; no points when the corners coincide.
    void Init(const MbCartPoint& p1, const MbCartPoint& p2);
    // Regular polygon of n vertices about centre. Not inscribed: the first
    // vertex lies at radius towards dirPoint. Inscribed: radius is that of the
    // inscribed circle and the direction to dirPoint meets an edge's middle.
    // No points for n <= 2 or radius <= LengthEps.
    void Init(int n, const MbCartPoint& centre, double radius, const MbCartPoint& dirPoint, bool inscribed);
    // Rectangle with one corner at origin, width along dir and height along
    // dir turned counter-clockwise.
    void Init(const MbCartPoint& origin, double height, double width, const MbDirection& dir);

    int GetSegmentCount() const { return segmentCount; }
    // Closed: wrapped into [0, segmentCount]; open: clamped to it.
    void CheckParameter(double& t) const;
    // The vertices of the piece t1..t2 in the direction of growing parameter:
    // an open polyline from min to max, a closed one from t1 forward to t2
    // (through the seam when t1 > t2). out is emptied first.
    void Trimm(SArray<MbCartPoint>& out, double t1, double t2) const;

    // --- curve protocol --------------------------------------------------------
    int IsA() const override { return ct_Polyline; }
    void Transform(const MbMatrix& m) override;
    void Move(const MbVector& v) override;
    MbCurve2D* Duplicate() const override { return new MbPolyline(*this); }
    bool IsSame(const MbCurve2D& other) const override;
    bool Scale(double sx, double sy, double& factor) override;
    void AddYourGabaritMtr(MbRect& r, const MbMatrix& m) const override;
    void CalculateGabarit(MbRect& r) const override;
    int CurveType() const override { return ck_Polyline; }
    int SubType1() const override { return ik_Polyline; }
    double GetTMax() const override { return segmentCount; }
    double GetTMin() const override { return 0.0; }
    void PointOn(double& t, MbCartPoint& p) const override;
    void FirstDer(double& t, MbVector& v) const override;
    void SecondDer(double& t, MbVector& v) const override;
    void ThirdDer(double& t, MbVector& v) const override;
    void _SecondDer(double, MbVector& v) const override { v = MbVector(); }
    void _ThirdDer(double, MbVector& v) const override { v = MbVector(); }
    bool IsDegenerate() const override;
    double CalculateMetricLength() const override;
    double CalculateLengthT1T2(double t1, double t2, double eps) const override;
    void Inverse() override;
    // To just past the next vertex; the second argument is not used.
    double Step(double t, double sag) const override;
    double DeviationStep(double t, double angle) const override { return Step(t, angle); }
    // Every vertex parameter 0 .. segmentCount, kind 1.
    bool GetBreakInfo(MbBreakInfo& info) const override;
    bool Nurbs(MbNurbs& nurbs, bool flag) const override;
    bool Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const override;
    // Always open; null for a piece shorter than paramEpsilon.
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;
    int DeletePart(double t1, double t2, MbCurve2D*& part2) override;
    int TrimmPart(double t1, double t2, MbCurve2D*& part2) override;
    // On a closed polyline the result is not reduced into the range.
    bool DistanceAlong(double& t, double len, int sense) const override;
    bool GetMiddlePoint(MbCartPoint& p) const override;
    // The average of the points; false without segments.
    bool GetCentre(MbCartPoint& p) const override;

    void Rebuild() override;

    // --- segment queries and conversions (polyline_queries.cpp) ----------------
    double DistanceToPoint(const MbCartPoint& p) const override;
    // The nearest segment (the first of equals), -1 without segments.
    int FindNearestSegment(const MbCartPoint& p) const;
    double PointProjection(const MbCartPoint& p) const override;
    int PointRelative(const MbCartPoint& p) const override;
    void IntersectHorizontal(double y, SArray<double>& params) const override;
    void IntersectVertical(double x, SArray<double>& params) const override;
    // Crossings of non-adjacent segments, both parameters on this polyline.
    void SelfIntersect(SArray<MbCrossPoint>& points) const override;
    // The vertices farthest right and left of the line through the first
    // point along dir (right first).
    void Isoclinal(const MbVector& dir, SArray<double>& params) const override;
    // Every segment moved by d to the left, vertices at the new corners.
    MbCurve2D* Offset(double d) const override;
    // Moves the vertex nearest to p's foot onto p; its index.
    int ChangeThroughPoint(const MbCartPoint& p);
    // One line segment per segment of non-zero length; null when none.
    // Defined beside the contour (geometry/contours/contour_conversions.cpp).
    MbContour* CreateContour() const;
    // Points and chord-length parameters (on [0, segmentCount]) for a smooth
    // curve through the vertices; false when there are too few distinct ones.
    bool GetSplinePoints(SArray<MbCartPoint>& pts, SArray<double>& params) const;
    MbCubicSpline* CubicSpline() const;
    MbNurbs* SmoothNurbs() const;

    static void Read(reader& in, MbPolyline* polyline);
    static void Write(writer& out, const MbPolyline* polyline);

private:
    // segmentCount from the point count and the closed flag.
    int SegmentRule() const;
    // Clamped into the range when open, folded when closed; NaN gives 0.
    double InRange(double t) const;
    // The segment of an in-range parameter and the point there.
    int SegmentOf(double t) const;
    MbCartPoint SegmentPoint(int i, double t) const;
    const MbCartPoint& Vertex(long long i) const;
    bool WalkForward(double& t, double len) const;
    bool WalkBackward(double& t, double len) const;

    int segmentCount = 0;
};
