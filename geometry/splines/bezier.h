#pragma once

// MbBezier: the composite cubic Bezier curve, a chain of cubic segments
// joined at through points.
//
// The point array holds one triple per through point: left handle, through
// point, right handle (through point i is entry 3i + 1). Segment j has the
// control points entry 3j + 1, 3j + 2, (3j + 3) mod c and (3j + 4) mod c (c
// the entry count), so the last segment of a closed curve returns to through
// point 0; segment j covers the parameters [j, j + 1]. In an open curve the
// outer handles of the end points take no part in the curve.
//
// Handles are either computed from the through points by a tangent rule
// (formA 0: chord-weighted; any other value: Akima's five-point rule) or
// given (a control polygon, a trimmed piece, a hand-moved handle) and then
// kept until a rule recomputes that through point.
//
// Stream record, after the point-curve body: int16 nSplines, int16 formA;
// the handles are taken as stored. A stored segment count that does not fit
// the entries is replaced by the count the entries give.

#include "geometry/splines/poly_curve.h"
#include "storage/containers/parray.h"

class MbArc;
class MbContour;

class MbBezier : public MbPolyCurve {
public:
    MbBezier() = default;
    explicit MbBezier(TapeInit init) : MbPolyCurve(init) {}
    MbBezier(const MbBezier& other);
    // From a control polygon of 3K + 1 points: the polygon is kept and the two
    // outer handles mirror the inner ones.
    explicit MbBezier(const SArray<MbCartPoint>& poly);
    // The entries (handle, point, handle triples) as they are.
    MbBezier(bool isClosed, const SArray<MbCartPoint>& entries);
    // The open one-segment curve of source's segment j.
    MbBezier(const MbBezier& source, int j);
    ~MbBezier() override = default;

    // Curve through the points with handles by the current tangent rule.
    void Init(const SArray<MbCartPoint>& pts, bool isClosed);
    // Assignment.
    void Init(const MbBezier& other);
    // From a control polygon of 3K + 1 points; the outer handles coincide
    // with the end points.
    void InitCtrlPoints(const SArray<MbCartPoint>& poly);
    // Circular arc by segments of at most a quarter turn (at least one).
    void Init(const MbArc& arc);

    // Upper index and nSplines from the entry count and the closed flag.
    void SetNSplines();
    int GetNSplines() const { return nSplines; }
    int GetFormA() const { return formA; }
    // A new tangent rule recomputes every handle.
    void SetFormA(int form);
    // Only the flag: segments and handles stay.
    void LtSetClosed(bool c) { closed = c; }
    void SetDerives();
    // The handles of the through points whose handles depend on through point i.
    void SetDerives(int i);
    void EvaluateSlope(int i);
    void EvaluateSlope0(int i);
    void EvaluateSlope1(int i);

    // Normalises t and fills the evaluation cache for it.
    void Vvalue(double& t) const;

    // The piece t1..t2 (through the seam of a closed curve when t1 > t2) into
    // out as an open curve; false only for an empty piece of an open curve.
    bool Break(MbBezier& out, double t1, double t2) const;
    void Trimm(MbBezier& out, double t1, double t2, int sense) const;
    // Appends the four control points of segment j as a quadrilateral.
    void ConvexHull(int j, SArray<MbCartPoint>& out) const;
    // Appends a one-segment curve per segment whose ends differ.
    void GetSegments(PArray<MbBezier>& out) const;
    // A new contour of the segments, or null for a degenerate curve. Defined
    // beside the contour (geometry/contours/contour_conversions.cpp).
    MbContour* CreateContour() const;

    // --- curve protocol ---------------------------------------------------------------
    int IsA() const override { return ct_Bezier; }
    void Transform(const MbMatrix& m) override;
    void Move(const MbVector& v) override;
    MbCurve2D* Duplicate() const override { return new MbBezier(*this); }
    bool IsSame(const MbCurve2D& other) const override;
    bool Scale(double sx, double sy, double& factor) override;
    // The exact box: the segments' extremes are roots of their derivatives.
    void CalculateGabarit(MbRect& r) const override;
    int SubType1() const override { return ik_Bezier; }
    double GetTMax() const override { return nSplines; }
    double GetTMin() const override { return 0.0; }
    void PointOn(double& t, MbCartPoint& p) const override;
    void FirstDer(double& t, MbVector& v) const override;
    void SecondDer(double& t, MbVector& v) const override;
    void ThirdDer(double& t, MbVector& v) const override;
    // The point and derivatives of one evaluation at once.
    void Explore(double& t, int order, MbCartPoint& p, MbVector* ders) const override;
    bool IsDegenerate() const override;
    void Inverse() override;
    double Step(double t, double sag) const override;
    double DeviationStep(double t, double angle) const override;
    // Every joint kind 1; the ends kind 2 when open.
    bool GetBreakInfo(MbBreakInfo& info) const override;
    // The exact order-4 NURBS of the same shape, knots tripled at the joints;
    // false without a whole segment. The piece form cuts t1..t2 (sense < 1
    // reversed).
    bool Nurbs(MbNurbs& nurbs, bool flag) const override;
    bool Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const override;
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;
    int DeletePart(double t1, double t2, MbCurve2D*& part2) override;
    int TrimmPart(double t1, double t2, MbCurve2D*& part2) override;
    void OffsetCuspPoint(SArray<double>& params, double d) const override;
    // The nearest point over every segment, each bounded by the hull of its
    // Bezier poles.
    double PointProjection(const MbCartPoint& p) const override;
    double DistanceToPoint(const MbCartPoint& p) const override;

    // Through points, not entries.
    int GetPointsCount() const override { return int(points.Count()) / 3; }
    void GetPoint(int i, MbCartPoint& p) const override;
    void Rebuild() override;
    void SetClosed(bool c) override;
    // Indices out of range are ignored.
    void RemovePoint(int i) override;
    void AddPoint(const MbCartPoint& p) override;
    void InsertPoint(int i, const MbCartPoint& p) override;
    // Through point i moved, its neighbourhood's handles recomputed.
    void ChangePole(int i, const MbCartPoint& p) override;
    // Entry k moved: a through point drags its handles, a handle turns its
    // opposite handle into line (a smooth joint).
    void ChangePoint(int k, const MbCartPoint& p) override;

    static void Read(reader& in, MbBezier* bezier);
    static void Write(writer& out, const MbBezier* bezier);

private:
    const MbCartPoint& E(int k) const { return points[uint32_t(k)]; }
    MbCartPoint& E(int k) { return points[uint32_t(k)]; }
    // The rule's nSplines for the entries and the closed flag.
    int SplineRule() const;
    // The two handles of the one-segment open case.
    void TwoPointHandles();
    // Open curves: the end segments' middle legs and the outer handles.
    void OpenEndConditions(int i, bool resetOuter);
    void ZeroCache() const;

    int nSplines = 0;
    int formA = 0;
    mutable MbCartPoint evalPoint;
    mutable MbVector evalFirst;
    mutable MbVector evalSecond;
    mutable MbVector evalThird;
};
