#pragma once

// MbContour: a chain of segment curves traversed one after the other under a
// single parameter; itself a curve.
//
// Parameter: [0, paramLength], paramLength the sum of the segments' ranges.
// Segment i starts at off(i), the sum of the ranges before it; a contour
// parameter t inside segment i is the segment parameter
// t - off(i) + tmin(i), and back. At a joint the later segment is chosen.
//
// Segments are shared by reference count: storing a segment takes a
// reference, dropping one releases it (deleting it when nobody else holds
// it). A caller that hands over a fresh curve (count 0) gives it to the
// contour. The segment array itself never deletes.
//
// Stream record (after the empty root part):
//   4 x f64   cached box xmin, ymin, xmax, ymax (empty when not computed)
//   f64       cached parameter length (-1 when not computed)
//   f64       cached metric length (-1 when not computed)
//   u8        closed
//   u8        owns flag, always 0
//   count     unsigned int (4 bytes in current streams), then the segments as
//             object pointers; a segment also held elsewhere is written once
//             and referred to again by later holders.
// Reading drops null and self-referring segments; the stored caches are used
// unless a segment is an arc (or segments were dropped), when they are
// recomputed.

#include "geometry/curves/curve_2d.h"
#include "storage/containers/parray.h"

class MbContour : public MbCurve2D {
public:
    MbContour();
    explicit MbContour(TapeInit init);
    // From curves without any connection test: same = the curves themselves
    // become segments (the source array stops owning them), else copies.
    MbContour(PArray<MbCurve2D>& curves, bool same);
    // Deep copy: every segment duplicated; the caches copied as they stand.
    MbContour(const MbContour& other);
    MbContour& operator=(const MbContour& other);
    ~MbContour() override;

    void Init(const MbContour& other);

    size_t GetSegmentsCount() const { return segments.Count(); }
    MbCurve2D* GetSegment(size_t i) const { return i < segments.Count() ? segments[uint32_t(i)] : nullptr; }

    // closed = the first segment's start and the last one's end coincide
    // within LengthEps; false without segments.
    void SetClosed();
    // Whether every joint, the last one back to the start included, closes
    // within paramDeltaMin / 10; closed is not changed.
    bool CheckClosed() const;
    void SetDegenerated() { DeleteSegments(); }

    // The segment of t (corrected in place: wrapped when closed, clamped when
    // open) and the segment's own parameter there; -1 without segments (local
    // untouched). Segments of a range not above paramEpsilon are never chosen.
    int FindSegment(double& t, double& local) const;
    double CalculateParamLength() const;

    // --- editing -----------------------------------------------------------------
    // Appends c at the end when it connects (within 1e-6, or moved onto the
    // end when closer than 10 LengthEps); a contour gives its segments. False
    // for null or an unconnected curve, which is then left as it was.
    bool AddSegment(MbCurve2D* c);
    // AddSegment; a curve that nobody holds afterwards (a flattened contour,
    // a refused curve) is deleted.
    bool AddSegmentOrDeleteCurve(MbCurve2D* c);
    // The piece of basis from t1 to t2 appended; the segment added (the last
    // one for a contour piece) or null.
    MbCurve2D* AddSegment(MbCurve2D* basis, double t1, double t2, int sense);
    // Inserts before min(index, count) / after min(index, count - 1), without
    // a connection test.
    void AddAtSegment(MbCurve2D* c, size_t index);
    void AddAfterSegment(MbCurve2D* c, size_t index);
    void DeleteSegments();
    void DeleteSegment(size_t index);
    // Gives the segments up without deleting them (see GiveUp).
    void DetachSegments();
    MbCurve2D* DetachSegment(size_t index);
    void SetSegment(MbCurve2D& c, size_t index);
    // Raw array operations with reference counting only: no connection test,
    // no cache or closedness update. Invalid indices are ignored.
    void SegmentsAdd(MbCurve2D& c);
    void SegmentsInsert(size_t index, MbCurve2D& c);
    void SegmentsRemove(size_t index);
    void SegmentsDetach(size_t index);
    // Recomputes the box, both lengths and the closed flag.
    void Calculate();

    // --- curve protocol --------------------------------------------------------
    int IsA() const override { return ct_Contour; }
    void Transform(const MbMatrix& m) override;
    void Move(const MbVector& v) override;
    MbCurve2D* Duplicate() const override { return new MbContour(*this); }
    void AddYourGabaritTo(MbRect& r) const override;
    double DistanceToPoint(const MbCartPoint& p) const override;
    // The nearest of the segments' answers; the segments' searches end once
    // one of them comes nearer than `enough`.
    double DistanceToPointBelow(const MbCartPoint& p, double enough) const override;
    bool IsSame(const MbCurve2D& other) const override;
    // Segments whose range the scaling changes are wrapped in reparametrised
    // curves, so the contour keeps its parametrisation. Returns false.
    bool Scale(double sx, double sy, double& factor) override;
    void AddYourGabaritMtr(MbRect& r, const MbMatrix& m) const override;
    void CalculateGabarit(MbRect& r) const override;
    int CurveType() const override { return ck_Contour; }
    int SubType1() const override { return ik_Contour; }
    double GetTMax() const override;
    double GetTMin() const override { return 0.0; }
    bool IsClosed() const override { return closed; }
    void PointOn(double& t, MbCartPoint& p) const override;
    void FirstDer(double& t, MbVector& v) const override;
    void SecondDer(double& t, MbVector& v) const override;
    void ThirdDer(double& t, MbVector& v) const override;
    void Explore(double& t, int order, MbCartPoint& p, MbVector* ders) const override;
    bool HasLength(double& length) const override;
    bool IsBounded() const override { return true; }
    double CalculateMetricLength() const override;
    double GetMetricLength() const override;
    void Refresh() override;
    // Segments in reverse order, each inverted once; caches and closed stay.
    void Inverse() override;
    // The segments' polygons joined, each shared end once.
    void CalculatePolygon(double sag, MbPolygon& polygon) const override;
    double Step(double t, double sag) const override;
    double DeviationStep(double t, double angle) const override;
    bool GetBreakInfo(MbBreakInfo& info) const override;
    // The segments' NURBS forms joined (contour_conversions.cpp).
    bool Nurbs(MbNurbs& nurbs, bool flag) const override;
    bool Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const override;
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;
    int DeletePart(double t1, double t2, MbCurve2D*& part2) override;
    int TrimmPart(double t1, double t2, MbCurve2D*& part2) override;

    // --- geometry (contour_geometry.cpp) -----------------------------------------
    // 1 inside, -1 outside (always for an open contour), 0 on the contour.
    int IsPointInside(const MbCartPoint& p) const;
    int PointRelative(const MbCartPoint& p) const override;
    double PointProjection(const MbCartPoint& p) const override;
    void PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const override;
    void IntersectHorizontal(double y, SArray<double>& params) const override;
    void IntersectVertical(double x, SArray<double>& params) const override;
    // Keeps t1..t2 in place (through the start when closed and t1 > t2); the
    // contour has segments and an open one gets t1 <= t2.
    void Trimm(double t1, double t2);
    void SelfIntersect(SArray<MbCrossPoint>& points) const override;
    bool IsSelfIntersect() const;
    // Signed area, positive counter-clockwise; 0 when open.
    double Area() const;
    int GetSense() const;
    void SetSense(int sense);
    double CalculateLengthT1T2(double t1, double t2, double eps) const override;
    bool DistanceAlong(double& t, double len, int sense) const override;
    void OffsetCuspPoint(SArray<double>& params, double d) const override;
    // Each segment's answers, at the contour's parameters: within a segment
    // the contour's tangent is the segment's.
    void Isoclinal(const MbVector& v, SArray<double>& params) const override;
    bool IsStraight() const override;
    double GetRadius() const override;
    // A closed polygon of line segments through the points (no tests).
    void Init(const SArray<MbCartPoint>& points);
    void InitAsRectangle(const MbCartPoint* corners);
    // Drops the ray crossings at params where the contour does not cross the
    // line of direction dir transversally (touches, runs along).
    static void FilterRayCrossings(const MbContour& contour, SArray<double>& params, const MbVector& dir);
    // Distance to the contour, positive on the left of the direction of travel.
    static double SignedDistance(const MbContour& contour, const MbCartPoint& p);

    // --- offsets and corners (contour_offset.cpp) ------------------------------------
    // Offset contours at +d1 (to res2) and/or -d2 (to res1): side 0, 1 or 2 (both);
    // none on a side whose cutting at its crossings is refused (InsertCrossPoints).
    void Equid(double d1, double d2, int side, bool rounded, PArray<MbCurve2D>& res1,
               PArray<MbCurve2D>& res2) const;
    // Every segment offset, corners joined by arcs, no trimming.
    MbCurve2D* Offset(double d) const override;
    // Moves the segments into connected chains appended to res.
    void CreateNewContours(PArray<MbCurve2D>& res);
    void FilletZero(int sense, bool force);
    void FilletTwoSegmentsZero(int& i, int sense, bool force);
    void ChamferZero(double d);
    void ChamferTwoSegmentsZero(int& i, double d);
    void BreakSegment(int& i, unsigned from, SArray<MbCrossPoint>& points, bool first);
    // Cuts the segments at their crossings with one another and their own;
    // whether there was any. Pieces that go on cutting one another beyond a
    // bound on the work leave no segment (and false).
    bool InsertCrossPoints();
    void DeleteDegenerateSegments(double d, const MbCurve2D* base, bool rounded);
    bool CheckConnection() const;
    bool FilletTwoSegments(int& i, double radius);
    bool ChamferTwoSegments(int& i, double len1, double value2, bool byAngle, bool firstIsCurrent);

    static void Read(reader& in, MbContour* contour);
    static void Write(writer& out, const MbContour* contour);

private:
    // Parameter offset of segment i: the sum of the ranges before it.
    double SegmentOffset(size_t i) const;
    // The turn at the joint of segment i and (i + 1) mod n (+1 left, -1 right,
    // 0 straight) with the corner point and the two unit tangents.
    int CornerTurn(size_t i, MbCartPoint& p, MbVector& d1, MbVector& d2) const;

    void InvalidateCaches();
    void RecomputeLengths();
    void CopySegments(const MbContour& other);
    // Stores c at position i, or c's segments when c is a contour, each with
    // a reference taken; the number stored.
    size_t InsertFlattened(MbCurve2D* c, size_t i);
    // The contour's reference to a segment given up without deleting it.
    static void GiveUp(MbCurve2D* c);
    // Whether c is this contour or a contour holding it (a cycle).
    bool WouldCycle(const MbCurve2D* c) const;

    PArray<MbCurve2D> segments{0, 1, false};
    mutable double paramLength = -1.0;
    mutable double metricLength = -1.0;
    bool closed = false;
    mutable MbRect gabarit;
};

// Offsets of any curve at +d1 and/or -d2 (side 0, 1, 2). Contours and the
// curves turned into contours (polylines, Bezier and NURBS curves) go through
// MbContour::Equid unless simple is set; otherwise the curve's own Offset
// puts +d1 into res1 and -d2 into res2.
void Equid(MbCurve2D* curve, double d1, double d2, int side, bool rounded, bool simple,
           PArray<MbCurve2D>& res1, PArray<MbCurve2D>& res2);

// Moves the start point of c onto p by c's class: point curves change their
// first point (a Bezier curve its first passing point), segments and arcs
// their start keeping their end, reparametrised curves and contours pass it
// to their basis or first segment. False for other classes (c unchanged).
bool ChangeFirstPoint(MbCurve2D* c, const MbCartPoint& p);
