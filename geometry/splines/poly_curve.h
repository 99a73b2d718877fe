#pragma once

// MbPolyCurve: the abstract base of the curves shaped by an ordered array of
// points (polylines, cubic splines, Bezier, Hermite and NURBS curves).
//
// It holds what they share: the points with their upper index (count - 1,
// -1 when empty), the closed flag and three caches: the metric length (-1.0
// = not computed), the bounding box (empty = not computed) and evalParam,
// the parameter of the last evaluation a subclass keeps results for (-100.0
// = none). The point-editing operations end with the subclass's Rebuild,
// through which it re-derives its structure and drops its caches.
//
// Stream body, which every subclass's record begins with (little-endian):
//   int16      upper index (0xFFFF when empty)
//   f64 pairs  the points, x then y, upper index + 1 of them
//   f64        cached metric length
//   4 x f64    cached box: xmin, ymin, xmax, ymax
//   u8         closed (any nonzero byte reads as true)
// The caches are stored as they stand and read back verbatim; evalParam is
// not stored. The 16-bit index limits a storable curve to 32768 points: a
// larger curve is refused with the writer's bad-format state.

#include "geometry/curves/curve_2d.h"

class MbPolyCurve : public MbCurve2D {
public:
    static constexpr double kNoEvalParam = -100.0;
    // The largest upper index the stream form holds.
    static constexpr int kMaxStoredIndex = 32767;

    MbPolyCurve();
    explicit MbPolyCurve(TapeInit init);
    // Copies the points and the caches (not reset).
    MbPolyCurve(const MbPolyCurve& other);
    MbPolyCurve& operator=(const MbPolyCurve&) = delete;
    ~MbPolyCurve() override = default;

    // --- curve protocol --------------------------------------------------------
    void AddYourGabaritTo(MbRect& r) const override;
    bool IsClosed() const override { return closed; }
    bool HasLength(double& length) const override;
    bool IsBounded() const override { return true; }
    // Whether every non-degenerate pair of consecutive points is parallel to
    // the first such pair (turning back counts as parallel); the closing pair
    // of a closed curve is not tested.
    bool IsStraight() const override;
    double GetMetricLength() const override;
    void Refresh() override;
    // The root walk with the reservation sized by the points
    // (EstimatePolygonSize below).
    void CalculatePolygon(double sag, MbPolygon& polygon) const override;

    // --- point editing, in slot order ----------------------------------------
    virtual int GetPointsCount() const { return int(points.Count()); }
    // p = points[index] with index clamped; p untouched when there are none.
    virtual void GetPoint(int index, MbCartPoint& p) const;
    virtual void Rebuild() = 0;
    virtual void SetClosed(bool c);
    virtual void RemovePoint(int index);
    virtual void AddPoint(const MbCartPoint& p);
    // A negative index inserts at the front, one at or past the count appends.
    virtual void InsertPoint(int index, const MbCartPoint& p);
    virtual void ChangePole(int index, const MbCartPoint& p) { ChangePoint(index, p); }
    virtual void ChangePoint(int index, const MbCartPoint& p);

    // The walk of the piece t1..t2 (through the seam of a closed curve when
    // t1 > t2), continued with GetNextPoint. Always true.
    bool BeginApprox2(double sag, double t1, double t2, MbCartPoint& first, bool& more) const;

    int GetUppersIndex() const { return uppersIndex; }
    const SArray<MbCartPoint>& GetPoints() const { return points; }
    double GetEvalParam() const { return evalParam; }

    static void Read(reader& in, MbPolyCurve* curve);
    static void Write(writer& out, const MbPolyCurve* curve);

protected:
    // Point count to upper index; the subclasses call it from Rebuild and
    // their initialisers.
    void SyncUppersIndex() { uppersIndex = int(points.Count()) - 1; }

    int uppersIndex = -1;
    SArray<MbCartPoint> points;
    mutable double metricLength = -1.0;
    mutable MbRect rect;
    bool closed = false;
    mutable double evalParam = kNoEvalParam;
};

// The number of points to reserve for a curve's polygon, and in step the
// polygon's growth step: polylines (MbPolyline) their point count, one more
// when closed (step the same); Bezier, Hermite, NURBS and cubic-spline curves
// seven times that (step that count); any other curve as the root walk
// reserves (EstimateCurvePolygonSize: lines and segments 2, step 1; others 70
// closed, 40 open, step 30).
int EstimatePolygonSize(const MbCurve2D& curve, unsigned short& step);
