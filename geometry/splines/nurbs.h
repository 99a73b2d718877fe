#pragma once

// MbNurbs: the rational B-spline curve, the common target of every curve
// conversion and the curve the drawing objects hold.
//
// "degree" is the ORDER k of the curve (polynomial degree + 1): 2 straight
// pieces, 3 quadratic, 4 cubic. n is the number of control points (the
// points of the base class), each with one weight.
//
// Knot layout:
// - open curve: n + k knots, normally clamped (first k and last k equal);
// - closed curve: n + 2k - 1 knots; control point indices wrap modulo n, the
//   first and last k - 1 knots continue the intervals of the other end by
//   the period knots[n + k - 1] - knots[k - 1].
// tMin = knots[k - 1], tMax = knots[count - k]. closingIntervals holds k - 1
// knot intervals that continue the vector past the last control point of a
// closed curve (1.0 each for an open one).
//
// Evaluation caches (spanCoeffs, homDerivs, cachedSpan and the base's
// evalParam) are written by the const evaluators: one curve must not be
// evaluated from two threads at once. Every change of points, weights or
// knots ends with Refresh (caches dropped) or Rebuild (default knots, then
// Refresh).
//
// Stream record, after the point-curve body (little-endian):
//   int16  order          int16  knot upper index   int16  form
//   f64    tMin           f64    tMax
//   n x f64 weights       (knot upper index + 1) x f64 knots
//   int16  m              m x f64 closing intervals
// A record that does not describe a valid curve reads back as an empty one.

#include <algorithm>
#include <cmath>

#include "geometry/curves/mb_homogeneous.h"
#include "geometry/splines/poly_curve.h"
#include "storage/containers/array2.h"
#include "storage/containers/parray.h"

class MbArc;
class MbBezier;
class MbContour;

// The control points and weights of a piece of an open NURBS, cut as
// MbNurbs::CutPiece cuts it, in arrays of fixed room: no curve object and
// no allocation per cut. The piece's points are points[from .. from + count).
struct MbNurbsPiecePoles {
    static constexpr int kMaxOrder = 16, kPointRoom = 512, kKnotRoom = kPointRoom + kMaxOrder;
    MbCartPoint points[kPointRoom];
    double weights[kPointRoom];
    double knots[kKnotRoom];
    int order = 0;
    int from = 0, count = 0;
};

// Shape class of a NURBS curve.
enum NurbsCurveForm : int {
    ncf_Free = 0,
    ncf_Polyline = 1,
    ncf_Circle = 2,
    ncf_Ellipse = 3,
    ncf_Parabola = 4,
    ncf_Hyperbola = 5,
    ncf_Bezier = 7,
    ncf_Hermit = 9,
    ncf_BezierCubic = 10,
};

class MbNurbs : public MbPolyCurve {
public:
    static constexpr int kNoSpan = -100;
    // The largest order a stream record may carry: the span table is k x k.
    static constexpr int kMaxStoredOrder = 64;
    // BiC keeps its coefficient scratch in fixed arrays of this size.
    static constexpr int kMaxBiCOrder = 20;

    MbNurbs();
    explicit MbNurbs(TapeInit init);
    MbNurbs(const MbNurbs& other);
    MbNurbs& operator=(const MbNurbs&) = delete;
    // Uniform B-spline of order k over the points (Init (k, points, closed)).
    MbNurbs(int k, const SArray<MbCartPoint>& pts, bool closed);
    // Conic arc of order 3 from start, apex (where the end tangents meet), end
    // and a fourth point on the arc.
    explicit MbNurbs(const SArray<MbCartPoint>& p);
    // Arc from p1 to p2; angle is half the sweep, its sign picks the side.
    MbNurbs(double angle, const MbCartPoint& p1, const MbCartPoint& p2);
    // Quadratic wave about the segment p1 p2: one full wave per waveLength
    // (at least one), swinging by amplitude to both sides.
    MbNurbs(const MbCartPoint& p1, const MbCartPoint& p2, double amplitude, double waveLength);
    ~MbNurbs() override = default;

    // --- initialisation ---------------------------------------------------------
    // The complete description. Refused (nothing changes) unless k >= 2,
    // n >= 3 closed / n >= k open, one weight per point and n + k knots open /
    // n + 2k - 1 closed, finite points and weights and finite knots that never
    // decrease (beyond rounding). An open curve is clamped afterwards.
    void Init(int k, bool closed, const SArray<MbCartPoint>& pts, const SArray<double>& wts,
              const SArray<double>& kts, NurbsCurveForm frm);
    // Uniform B-spline with unit weights; k clamped into [2, n]; refused for
    // fewer than 2 points.
    void Init(int k, const SArray<MbCartPoint>& pts, bool closed);
    // From raw arrays: xy holds n x values, then n y values; unit weights.
    // Refused for n < 2 and for a knot count that does not fit n and k.
    void Init(int k, bool closed, const double* xy, const double* knotValues, int n, int knotCount);
    // Validates the stored members and re-derives the rest; a curve that
    // fails is emptied (its control points stay).
    void Init();
    void Init(const MbNurbs& other);
    // From distinct knot values with multiplicities and vertices (x, y) or,
    // rational, homogeneous (X, Y, W), scaled. False leaves the curve as it was.
    bool InitParasolid(int k, bool closed, bool rational, int vertexCount, const double* vertices,
                       int vertexDoubles, const int* multiplicities, int multiplicityCount,
                       const double* knotValues, int knotValueCount, double scale);

    // --- knot vector ---------------------------------------------------------------
    // Default knots for the points, order, closed flag and form: periodic
    // (i - k + 1) for a closed free-form curve, else clamped uniform.
    void DefineKnotsVector();
    // Periodic knots of a curve whose closed flag was just cleared -> clamped.
    void OpenKnotsVector();
    // Clamped knots of a curve whose closed flag was just set -> periodic.
    void CloseKnotsVector();
    // Length of the run of equal knots holding index i; 0 outside the vector.
    int KnotMultiplicity(int i) const;
    // Linear reparametrisation onto [t1, t2].
    void SetLimitParam(double t1, double t2);

    // --- knot insertion, removal, opening and closing --------------------------
    // The span s with knots[s] < t <= knots[s + 1], clamped to [k - 1, knotUpper - k].
    int Interv(double t) const;
    // Raises the multiplicity of t to min(multiplicity, k); t snaps to a knot
    // within eps. Returns the number of knots inserted.
    int InsertKnots(double& t, int multiplicity, double eps);
    // End knots of multiplicity k for an open curve (no Refresh).
    void SetClamped();
    // Removes up to count copies of knots[index] within the tolerances.
    int RemoveKnot(int index, int count, double relTol, double absTol);
    void RemoveAllKnots(double relTol, double absTol);
    // Closed -> open (false) or open with coinciding ends -> closed (true).
    bool UnClamped(bool toClosed);

    // --- decomposition, degree, joining, extension -----------------------------
    bool DecomposeCurve();
    bool RaiseDegree(int newDegree, double tol);
    bool ReductionDegree(int newDegree, double tol);
    // Appends other (assumed to start where this curve ends). Both curves stay
    // as they were when the orders cannot be matched.
    void AddCurve(MbNurbs& other, bool smooth);
    void AddCurves(PArray<MbNurbs>& curves);
    bool ExtendNurbs(double t1, double t2, bool smooth);

    // --- interpolation ------------------------------------------------------------
    bool CreateNURBS2(const SArray<MbCartPoint>& pts, const SArray<double>& params, bool closedInput);
    bool CreateNURBS4(const SArray<MbCartPoint>& pts, const SArray<double>& params, bool closedInput);
    bool CreateNURBS4(const SArray<MbCartPoint>& pts, const SArray<double>& params,
                      const MbVector& startVector, const MbVector& endVector, bool closedInput,
                      bool startIsTangent, bool endIsTangent);
    bool CreateNURBS4(const SArray<MbCartPoint>& pts, const SArray<MbVector>& tangents,
                      const SArray<double>& params, bool closedInput);
    bool CreateNURBS4(const SArray<double>& wts, const SArray<MbCartPoint>& pts, SArray<double>& params,
                      bool closedInput);

    // Cubic B-spline of a composite Bezier curve: C2 joints simple knots,
    // smooth joints double, corners triple. False (unchanged) below 6 entries.
    bool CreateNURBS4(const MbBezier& bezier);
    // The Bezier polygon of an open non-rational cubic into bezier. False,
    // bezier untouched, for other orders, closed curves, fewer than 4 points
    // or unequal weights (a rational curve has no such polygon).
    bool CreateBezier(MbBezier& bezier) const;

    // --- conversions and editing ------------------------------------------------------
    // The piece [t1, t2] (t1 < t2 inside the range; a closed curve is cut on
    // an opened copy).
    bool NurbsPlus(MbNurbs& result, double t1, double t2) const;
    // NurbsPlus cut in cut itself, without the copy into a result: the very
    // same piece. cut may be a workspace reused from one piece to the next
    // (every field a piece reads is set anew); it is left unspecified on
    // failure.
    bool CutPiece(MbNurbs& cut, double t1, double t2) const;
    // CutPiece's control points and weights, to the last bit, into poles:
    // 1 cut, 0 where CutPiece fails, -1 where the piece is not cut there (a
    // closed curve, an order past kMaxOrder, a part of the curve past the
    // room), which CutPiece cuts.
    int CutPiecePoles(MbNurbsPiecePoles& poles, double t1, double t2) const;
    // The piece from t1 to t2 (sense 1).
    bool Break(MbNurbs& result, double t1, double t2) const;
    // Inserts a point with its weight (a negative index counts as 0, one at or
    // past the count appends); form 0, default knots.
    void AddPoint(int index, const MbCartPoint& p, double weight);
    // A closed curve restarted at control point count / at parameter t; the
    // shape is kept.
    void CyclicShift(int count);
    void CyclicShift(double t);
    // The same curve with every interior knot of multiplicity k - 1.
    void Bezier(MbNurbs& result) const;
    // Appends a touching open curve.
    bool Concatenate(MbNurbs& other);
    // The curve split at its corner knots; null when degenerate. Defined
    // beside the contour (geometry/contours/contour_conversions.cpp).
    MbContour* CreateContour() const;
    // Control points moved until the curve passes through their old places.
    bool ThroughPoints();
    // Control points replaced by their projections onto the curve.
    bool PointsThrough();
    // The circular arc of an open conic quadratic (form 2), or null.
    MbArc* ConvertToConic() const;
    // The four control points of cubic Bezier segment i, ordered.
    void ConvexHull(int i, MbCartPoint* hull) const;
    // Smooth pieces of a cubic curve split at its triple knots; true when a
    // corner was found. Pieces appended to result (line segments when lines).
    bool BreakC0NURBS4(PArray<MbCurve2D>& result, bool lines) const;
    // Smooth pieces of a curve of any order split at its corners (knots are
    // removed first where possible). Straight pieces become line segments.
    bool BreakC0(PArray<MbCurve2D>& result);
    // Control points piled on the first or last one are spread apart a
    // fraction minLength towards the first distinct one.
    void SpreadEndPoles();

    // --- evaluation -----------------------------------------------------------------
    // The k basis values at x on span s into out[0 .. k - 1] (out holds k items).
    void Bsplvb(double x, int s, SArray<double>& out) const;
    // Normalises t and fills homDerivs for it (nothing more when t is the
    // parameter evaluated last).
    void Vvalue(double& t) const {
        NormalizeParam(t);
        if (t != evalParam || cachedSpan == kNoSpan) Evaluate(t);
    }
    // Basis of order k - index at t (normalised in place) into values, the
    // span into span; invSum = 1 / sum(values * weights). 1, or 0 when that
    // sum is below 2^-52 (invSum then holds the sum).
    int BasicFunctions(double& t, int index, double* values, int& span, double& invSum) const;
    // Power coefficients (in t) of N(i, r) on span j into coeffs[0 .. r];
    // nothing for orders above kMaxBiCOrder.
    void BiC(int i, int r, int j, double* coeffs) const;
    // The k basis values and their first derivatives into values[0 .. 2k - 1];
    // returns the index of the control point of values[0].
    int WeightFunctions(double& t, double* values) const;
    double StepD(double& t, double sag, bool useAngle, double angle) const;
    double DeviationStepD(double t, double angle) const;

    // --- curve protocol ------------------------------------------------------------
    int IsA() const override { return ct_Nurbs; }
    void Transform(const MbMatrix& m) override;
    void Move(const MbVector& v) override;
    MbCurve2D* Duplicate() const override { return new MbNurbs(*this); }
    bool IsSame(const MbCurve2D& other) const override;
    bool Scale(double sx, double sy, double& factor) override;
    int SubType1() const override { return ik_Nurbs; }
    double GetTMax() const override { return tMax; }
    double GetTMin() const override { return tMin; }
    bool IsPeriodic() const override;
    void PointOn(double& t, MbCartPoint& p) const override;
    void FirstDer(double& t, MbVector& v) const override;
    void SecondDer(double& t, MbVector& v) const override;
    void ThirdDer(double& t, MbVector& v) const override;
    bool IsDegenerate() const override;
    void Refresh() override;
    void Inverse() override;
    double Step(double t, double sag) const override { return StepD(t, sag, false, 0.0); }
    double DeviationStep(double t, double angle) const override { return DeviationStepD(t, angle); }
    bool GetBreakInfo(MbBreakInfo& info) const override;
    bool Nurbs(MbNurbs& nurbs, bool flag) const override;
    bool Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const override;
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override;
    int DeletePart(double t1, double t2, MbCurve2D*& part2) override;
    int TrimmPart(double t1, double t2, MbCurve2D*& part2) override;
    void OffsetCuspPoint(SArray<double>& params, double d) const override;
    // The root's nearest point, searched on the spans between all knots: a
    // short span beside a knot of high multiplicity may run far faster than
    // the samples of a longer piece show.
    double PointProjection(const MbCartPoint& p) const override;
    double DistanceToPoint(const MbCartPoint& p) const override;

    void Rebuild() override;
    void SetClosed(bool c) override;
    void RemovePoint(int index) override;
    void AddPoint(const MbCartPoint& p) override;
    void InsertPoint(int index, const MbCartPoint& p) override;
    void ChangePoint(int index, const MbCartPoint& p) override;
    // Does nothing for this class.
    virtual void InsertPoint(double t, const MbCartPoint& p, double eps);

    // --- read access -----------------------------------------------------------------
    int GetDegree() const { return degree; }
    int GetKnotUpper() const { return knotUpper; }
    NurbsCurveForm GetForm() const { return NurbsCurveForm(form); }
    const SArray<double>& GetKnots() const { return knots; }
    const SArray<double>& GetWeights() const { return weights; }
    const SArray<double>& GetClosingIntervals() const { return closingIntervals; }
    int GetCachedSpan() const { return cachedSpan; }

    static void Read(reader& in, MbNurbs* nurbs);
    static void Write(writer& out, const MbNurbs* nurbs);

private:
    // The open curve of two turns of this closed one, from tMin to
    // tMin + 2 (tMax - tMin); false for an open curve.
    bool TwoTurns(MbNurbs& result) const;
    // The d-th derivative of the homogeneous curve at the last evaluated
    // parameter; zero past the order. Read in place: a copy goes through the
    // stack, where the wide load of its coordinates waits for the narrow
    // stores that made it.
    const MbHomogeneous& HomDer(int d) const {
        static constexpr MbHomogeneous kZero;
        return d < degree && d < int(homDerivs.Count()) ? homDerivs[uint32_t(d)] : kZero;
    }
    // InsertKnots of a closed curve: on the unwrapped periodic form, every
    // period's copy of t at once, then closed again.
    int InsertKnotsPeriodic(double& t, int multiplicity, double eps);
    // Into window, the part of an open curve that a piece [t1, t2] is cut
    // from (NurbsPlus); false where the curve is not a plain open one.
    bool Window(double t1, double t2, MbNurbs& window) const;
    // The control points first .. last of that part; false where there is
    // none.
    bool WindowSpan(double t1, double t2, int& first, int& last) const;
    // RaiseDegree's work, which may leave the curve changed when it fails.
    bool RaiseDegreeInPlace(int newDegree, double tol);
    // Whether the order, closed flag and counts describe a valid curve.
    static bool Accepts(int k, bool isClosed, int n, int weightCount, int knotCount);
    // Whether points and weights are finite and the knots finite and never
    // decreasing by more than rounding.
    static bool UsableData(const SArray<MbCartPoint>& pts, const SArray<double>& wts,
                           const SArray<double>& kts);
    // Sizes the evaluation tables for the order.
    void SizeWorkspaces();
    // Upper indices from the counts.
    void SyncUppers();
    // closingIntervals from the knots (closed) or 1.0 each (open).
    void FillClosingIntervals();
    // tMin and tMax from the knots.
    void SyncRange();
    // Drops everything but the control points.
    void Empty();
    // Brings t into the range (wrap or clamp; NaN gives tMin).
    void NormalizeParam(double& t) const {
        if (closed)
            FoldParameter(t, tMin, tMax, tMax - tMin);
        else if (std::isnan(t))
            t = tMin;
        else
            t = std::clamp(t, tMin, tMax);
    }
    // Fills homDerivs for t (in the range).
    void Evaluate(double t) const;
    // Evaluate's part for a curve that may have steep spans: whether the
    // weights of cachedSpan (new when newSpan) are steep, and if so its
    // evaluation at t. Kept out of line, so that the plain and ordinary
    // rational spans keep their registers.
    bool EvaluateSteep(double t, bool newSpan) const;
    // Weighted control point i (index taken modulo n).
    MbHomogeneous Pw(int i) const;
    void SetPw(int i, const MbHomogeneous& h);
    void InsertPw(int i, const MbHomogeneous& h);
    void RemovePw(int i);
    // The common tail of the interpolation builders.
    void CommitInterpolant(int k, NurbsCurveForm frm, const SArray<MbHomogeneous>& poles,
                           const SArray<double>& kts);
    // The span of t for one walk step (the given one inside, the first or
    // last span at the ends); false when t lies outside the range.
    bool WalkSpan(double t, int& span, int lastIdx) const;
    // The step that leaves the span across the run of knots at its end in the
    // walking direction (dist plus 1% of the next span); run gets the run's
    // length. False at the curve end (step unchanged).
    bool CrossKnotRun(bool forward, int span, int lastIdx, double dist, double& step, int& run) const;
    // One walk of the step rules from the current state of one direction.
    int SurStep(bool useAngle, double& t, double& step, int& span, int lastIdx, bool forward,
                double& angleBudget, double& sagBudget, double d1, double d2, double d3, double d4,
                double angleFloor, double sagFloor) const;
    int SurDeviationStep(double& t, double& step, int& span, int lastIdx, bool forward, double& angleBudget,
                         double& curvBudget, double d1, double d2, double d3, double angleFloor,
                         double curvFloor) const;

    int degree = 0;
    int knotUpper = -1;
    int form = ncf_Free;
    SArray<double> knots{0, 4};
    SArray<double> weights{0, 4};
    SArray<double> closingIntervals{0, 4};
    double tMin = 0.0;
    double tMax = 0.0;
    // The Newton coefficients of the homogeneous polynomial of cachedSpan
    // (the diagonal of its table of scaled differences), k of them.
    mutable SArray<MbHomogeneous> spanCoeffs{0, 1};
    // The weights of cachedSpan are all equal: the weight's derivatives are 0.
    mutable bool spanPlain = false;
    mutable SArray<MbHomogeneous> homDerivs{0, 1};
    // The weights of cachedSpan are all positive and spread wide: homDerivs
    // then hold the curve moved by -spanOrigin (the control point of the
    // largest term of the weight sum at evalParam), summed from the basis
    // values (see Evaluate).
    mutable bool spanSteep = false;
    mutable MbCartPoint spanOrigin;
    // Some span's weights may be steep: the positive weights of the whole
    // curve spread wider than a steep span's. Taken at the first evaluation
    // after the caches are dropped (cachedSpan == kNoSpan), so that the spans
    // of a curve of ordinary weights are never looked at for it.
    mutable bool curveSteep = false;
    mutable int cachedSpan = kNoSpan;
};

// Converts the Bezier curve (CreateNURBS4) and appends its smooth pieces
// (BreakC0NURBS4 with lines) to pieces.
void CreateSmoothFromBezier(const MbBezier& bezier, PArray<MbCurve2D>& pieces, bool lines);
