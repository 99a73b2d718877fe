#pragma once

// MbCurve2D: the abstract root of every planar curve.
//
// A curve maps a closed parameter interval [tmin, tmax] to the plane. All that
// the rest of the system does with a curve goes through the virtual protocol
// below, declared in its fixed slot order. The root gives every operation that
// can be computed from evaluation alone a default; concrete classes override
// what they can answer exactly or faster.
//
// Parameter conventions:
// - operations taking the parameter by reference (PointOn, FirstDer, ...)
//   bring it into the range in place: wrapped on a closed curve, clamped on an
//   open one; the underscored forms (_PointOn, ...) evaluate any parameter;
// - parameters closer than Math::paramEpsilon are equal, a parameter within
//   Math::paramRegion of an end or a break lies on it;
// - the curve runs in the direction of growing parameter, "left" is the side
//   of the left normal (-y', x').
//
// Every operation that leaves the curve unchanged is const. The generic scans
// keep no state between calls: their evaluation functions get the curve and
// the search data through the solver's data pointer.
//
// Curves are shared by reference count (MatObj): Duplicate, Trimmed, Offset,
// InverseDuplicate and the second part of DeletePart hand out new curves with
// count 0 that belong to the caller.

#include <set>
#include <vector>

#include "geometry/curves/cross_point.h"
#include "geometry/curves/mat_obj.h"
#include "geometry/curves/mb_cart_point.h"
#include "geometry/curves/mb_matrix.h"
#include "geometry/curves/mb_rect.h"
#include "storage/containers/sarray.h"

class MbBreakInfo;
class MbNurbs;
class MbPolygon;
class reader;
class writer;

// Class codes answered by IsA.
enum MbCurveClass : int {
    ct_Line = 5,
    ct_Circle = 6,
    ct_Conic = 7,
    ct_Ellipse = 8,
    ct_Cosinusoid = 11,
    ct_Polyline = 12,
    ct_Bezier = 13,
    ct_Hermit = 14,
    ct_Nurbs = 15,
    ct_OffsetCurve = 16,
    ct_LineSeg = 17,
    ct_Arc = 18,
    ct_EllipseArc = 19,
    ct_LenTrimmedCurve = 20,
    ct_LineSegment = 21,
    ct_OffsetExtendedCurve = 22,
    ct_ReparamCurve = 23,
    ct_CubicSpline = 24,
    ct_PointCurve = 25,
    ct_Contour = 26,
};

// Kinds answered by CurveType. The self-intersection search treats the kinds
// polyline, other, trimmed, reparametrised and contour as curves that may
// cross themselves.
enum MbCurveKind : int {
    ck_Line = 0,
    ck_Polyline = 1,
    ck_Conic = 2,
    ck_Circle = 3,
    ck_Ellipse = 4,
    ck_Cosinusoid = 7,
    ck_Other = 8,
    ck_LineSegment = 9,
    ck_Arc = 11,
    ck_EllipseArc = 12,
    ck_Trimmed = 13,
    ck_Reparam = 14,
    ck_Contour = 15,
};

// Rows and columns of the two-curve intersection table (SubType1).
enum MbIntersectKind : int {
    ik_Line = 0,
    ik_Polyline = 1,
    ik_Circle = 2,
    ik_Ellipse = 3,
    ik_Bezier = 4,
    ik_Nurbs = 5,
    ik_Other = 6,
    ik_LineSeg = 7,
    ik_Arc = 8,
    ik_EllipseArc = 9,
    ik_Contour = 10,
};

class MbCurve2D : public MatObj {
public:
    MbCurve2D() = default;
    explicit MbCurve2D(TapeInit) {}
    ~MbCurve2D() override = default;

    // --- the protocol, in slot order ---------------------------------------

    virtual int IsA() const = 0;
    virtual void Transform(const MbMatrix& m) = 0;
    virtual void Move(const MbVector& v) = 0;
    virtual MbCurve2D* Duplicate() const = 0;
    // Widens r so that it holds the curve.
    virtual void AddYourGabaritTo(MbRect& r) const = 0;
    // Whether the curve has a point in r; exact asks for more than the extent.
    virtual bool IsVisibleInRect(const MbRect& r, bool exact) const;
    virtual double DistanceToPoint(const MbCartPoint& p) const;
    virtual bool IsSame(const MbCurve2D& other) const = 0;
    // Scales x by sx and y by sy. True means the parameters were stretched and
    // factor holds the multiplier for parameters held on this curve.
    virtual bool Scale(double sx, double sy, double& factor);
    virtual void AddYourGabaritMtr(MbRect& r, const MbMatrix& m) const;
    // The exact extent: r is reset to the smallest box around the curve.
    virtual void CalculateGabarit(MbRect& r) const;
    virtual int CurveType() const { return ck_Other; }
    virtual int SubType1() const { return ik_Other; }
    virtual double GetTMax() const = 0;
    virtual double GetTMin() const = 0;
    // The length of the parameter range, GetTMax() - GetTMin().
    double GetTRange() const { return GetTMax() - GetTMin(); }
    virtual bool IsClosed() const = 0;
    virtual bool IsPeriodic() const;
    virtual void PointOn(double& t, MbCartPoint& p) const = 0;
    virtual void FirstDer(double& t, MbVector& v) const = 0;
    virtual void SecondDer(double& t, MbVector& v) const = 0;
    virtual void ThirdDer(double& t, MbVector& v) const = 0;
    // The point and the first `order` derivatives (order 0 to 3, into
    // ders[0 .. order - 1]) at t, t brought into the range as PointOn does.
    // A curve built on another answers with one evaluation of its basis, so
    // that curves nested in each other cost each level once.
    virtual void Explore(double& t, int order, MbCartPoint& p, MbVector* ders) const;
    virtual void _PointOn(double t, MbCartPoint& p) const;
    virtual void _FirstDer(double t, MbVector& v) const;
    virtual void _SecondDer(double t, MbVector& v) const;
    virtual void _ThirdDer(double t, MbVector& v) const;
    virtual double Curvature(double& t) const;
    virtual double CrvtDer(double& t) const;
    virtual double CrvRadius(double& t) const;
    virtual double CrvRadiusDer(double& t) const;
    virtual MbCartPoint CrvCentre(double& t) const;
    virtual bool HasLength(double& length) const = 0;
    virtual bool IsBounded() const { return false; }
    virtual bool IsTrimmed() const { return false; }
    virtual bool IsStraight() const { return false; }
    virtual bool IsDegenerate() const;
    virtual double CalculateMetricLength() const;
    virtual double CalculateLengthT1T2(double t1, double t2, double eps) const;
    virtual double GetMetricLength() const = 0;
    // Forgets cached values after a change of shape.
    virtual void Refresh() {}
    virtual void Inverse() = 0;
    // A new curve at signed distance d to the left.
    virtual MbCurve2D* Offset(double d) const;
    virtual bool BeginApprox(double sag, MbCartPoint& first, bool& more) const;
    virtual bool GetNextPoint(MbCartPoint& p) const;
    virtual void CalculatePolygon(double sag, MbPolygon& polygon) const;
    virtual double Step(double t, double sag) const;
    virtual double DeviationStep(double t, double angle) const;
    virtual bool GetBreakInfo(MbBreakInfo& info) const;
    virtual bool Nurbs(MbNurbs& nurbs, bool flag) const = 0;
    virtual bool Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const = 0;
    // A new curve for the piece t1..t2; sense +1 along the curve, -1 against.
    virtual MbCurve2D* Trimmed(double t1, double t2, int sense) const = 0;
    // Removes t1..t2: 0 nothing removed, 1 changed (part2 may receive the other
    // side of a hole), 2 nothing remains.
    virtual int DeletePart(double t1, double t2, MbCurve2D*& part2) = 0;
    // Keeps only t1..t2: 0 unchanged, 1 trimmed, 2 nothing remains.
    virtual int TrimmPart(double t1, double t2, MbCurve2D*& part2) = 0;
    // +1 left, -1 right, 0 on the curve.
    virtual int PointRelative(const MbCartPoint& p) const;
    virtual double PointProjection(const MbCartPoint& p) const;
    virtual void PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const;
    // The root's IntersectHorizontal, IntersectVertical and SelfIntersect are
    // the numeric searches of the intersection part of the library and are
    // defined there (geometry/contours/curve_intersect.cpp).
    virtual void IntersectHorizontal(double y, SArray<double>& params) const;
    virtual void IntersectVertical(double x, SArray<double>& params) const;
    virtual void Isoclinal(const MbVector& v, SArray<double>& params) const;
    virtual void SelfIntersect(SArray<MbCrossPoint>& points) const;
    virtual void OffsetCuspPoint(SArray<double>& params, double d) const;
    // Moves t by the arc length len, forward for sense >= 0.
    virtual bool DistanceAlong(double& t, double len, int sense) const;
    virtual bool GetMiddlePoint(MbCartPoint& p) const;
    virtual void GetStartPoint(MbCartPoint& p) const;
    virtual void GetEndPoint(MbCartPoint& p) const;
    // Centre of gravity of the curve as a uniform wire.
    virtual bool GetCentre(MbCartPoint& p) const;
    virtual double GetRadius() const { return 0.0; }
    // Frame at an end (1 the start, any other value the end): origin at the
    // end point, x axis along the tangent.
    virtual MbMatrix& GetTangentMatrix(int end, MbMatrix& m) const;
    virtual MbCurve2D& GetBasisCurve() { return *this; }
    virtual double GetParamDelta() const;
    virtual double GetParamPrecision() const;
    virtual bool IsNodePoint(double t, double eps) const;

    // --- virtual members besides the protocol ----------------------------------
    // The searches of the curve algorithms (curve_algorithms.h) that a class
    // may answer from what it keeps or forward to the curves it is made of;
    // the root gives the plain answer.

    // DistanceToPoint for a caller that only asks whether the curve comes
    // nearer than `enough`: a search may end at the first point it finds
    // that near and give that point's distance, below `enough`, and may pass
    // over pieces its bounds hold farther than `enough`: an answer of
    // `enough` or more tells only that the curve comes no nearer. The root:
    // the search of CurveDistanceBelow where the curve has hulls (a
    // spline's), DistanceToPoint otherwise.
    virtual double DistanceToPointBelow(const MbCartPoint& p, double enough) const;
    // The same of the stretch [a, b] alone (within the range, a < b):
    // infinite where it holds no parameter to search. The root: the search
    // of CurveStretchDistanceBelow, a spline's pieces bounded by their hulls.
    virtual double StretchDistanceBelow(const MbCartPoint& p, double a, double b, double enough) const;
    // The nodes of the smooth pieces of [t1, t2] at the angle
    // (CurveSmoothNodes). The root: MeasureCurveSmoothNodes, found afresh.
    virtual std::vector<double> GetSmoothNodes(double t1, double t2, double angle) const;

    // --- members besides the protocol ---------------------------------------

    const MbCurve2D& GetBasisCurve() const { return const_cast<MbCurve2D*>(this)->GetBasisCurve(); }

    // Closed: whole periods added or taken away until t lies in the range;
    // open: t clamped to it.
    void CorrectParameter(double& t) const;
    // The wrapping of a closed curve, then t snaps to tmax, then to tmin, when
    // closer than paramEpsilon.
    void CorrectCyclicParameter(double& t) const;
    // The start of every DeletePart and TrimmPart: the two parameters in
    // ascending order, each brought into the range.
    void OrderCutParameters(double& t1, double& t2) const;
    MbCurve2D* InverseDuplicate() const;
    // Point of smallest y and its parameter.
    void LowestPoint(MbCartPoint& p, double& t) const;

    // The root part of a stream record: nothing is stored.
    static void Read(reader& in, MbCurve2D* curve);
    static void Write(writer& out, const MbCurve2D* curve);
};

// --- evaluation by value ----------------------------------------------------
// The point and the derivatives at t, the parameter brought into the range
// first as PointOn and FirstDer do.

inline MbCartPoint PointAt(const MbCurve2D& c, double t) {
    MbCartPoint p;
    c.PointOn(t, p);
    return p;
}

inline MbVector FirstDerAt(const MbCurve2D& c, double t) {
    MbVector v;
    c.FirstDer(t, v);
    return v;
}

inline MbVector SecondDerAt(const MbCurve2D& c, double t) {
    MbVector v;
    c.SecondDer(t, v);
    return v;
}

// Appends t unless an item lies closer than paramEpsilon to it.
void AddUniqueParam(SArray<double>& params, double t);
// AddUniqueParam for many parameters: each is looked up among the ones
// already there in logarithmic time. The array must change only through it
// while it lives; the order of the additions is kept.
class UniqueParams {
public:
    explicit UniqueParams(SArray<double>& params);
    void Add(double t);

private:
    SArray<double>& params_;
    std::set<double> sorted_;
};
// Appends the point unless an item's parameter on the second curve lies
// closer than paramEpsilon to the new point's.
void AddUniqueCrossPoint(SArray<MbCrossPoint>& points, const MbCrossPoint& point);
// Closed: whole periods added while t < tmin, taken away while
// t > tmax - paramRegion; open: t snaps to tmax within paramRegion. Then t
// snaps to tmin within paramRegion.
void CorrectParamToRange(bool closed, double tmin, double tmax, double& t);

// Folds t by whole periods until lo <= t <= hi: the period is added while
// t < lo and taken away while t > hi. Within a few periods this is that very
// arithmetic; a parameter far out is folded by a remainder first, a NaN becomes
// lo, an infinite parameter or an unusable period (zero, negative, infinite)
// clamps t to [lo, hi] instead, so that no parameter read from a file can keep
// the loop running.
void FoldParameter(double& t, double lo, double hi, double period);
