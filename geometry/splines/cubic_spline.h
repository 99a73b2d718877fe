#pragma once

// MbCubicSpline: the interpolating cubic spline, a C2 piecewise cubic that
// passes through its points P[0 .. n-1] at the parameters t[0 .. m].
//
// Between two consecutive points the curve is the cubic fixed by the two
// points and the second derivatives M at them. M comes from the tridiagonal
// system of first-derivative continuity: an open spline prescribes the end
// rows (the second derivative of the interpolating parabola or cubic of the
// end points), a closed one solves the cyclic system. The solve keeps a fixed
// order of operations (painting depends on the exact values it gives).
//
// Parameters: open m = n - 1; closed m = n, t[m] being the parameter at which
// the curve returns to P[0]. They increase strictly: initialisers given
// parameters that do not are refused (the spline is left empty). Interval k
// (1 <= k <= m) runs from t[k-1] to t[k] and from P[k-1] to P[k mod n]; a
// parameter equal to an inner knot t[k] evaluates in interval k.
//
// Stream record, after the point-curve body:
//   version >= 0x0580001D:  int m, (m + 1) x f64 parameters; M is solved
//                           again on reading (a spline whose M was given,
//                           such as a trimmed piece, reads back re-solved:
//                           the record holds only the parameters);
//   older versions:         n x (f64, f64) M, then int m; the parameters
//                           read back as 0, 1, ..., m and M is kept.
// int is 4 bytes from version 0x05100000 on, 2 bytes before. A record whose
// m does not fit the point count and the closed flag reads back empty.

#include "geometry/splines/poly_curve.h"

class MbCubicSpline : public MbPolyCurve {
public:
    // The stream version from which the record holds parameters instead of M.
    static constexpr uint32_t kParamsVersion = 0x0580001D;

    MbCubicSpline() = default;
    explicit MbCubicSpline(TapeInit init) : MbPolyCurve(init) {}
    MbCubicSpline(const MbCubicSpline& other);
    ~MbCubicSpline() override = default;

    // --- initialisation: each first empties the spline; invalid input leaves
    // it empty -------------------------------------------------------------------

    // Uniform parameters 0, 1, ..., m. Nothing for fewer than 2 points.
    void Init(const SArray<MbCartPoint>& pts, bool isClosed);
    // Given parameters: one per point, one more when closed, at least two,
    // strictly increasing.
    void Init(const SArray<MbCartPoint>& pts, const SArray<double>& pars, bool isClosed);
    // Given second derivatives (one per point, taken as they are) with uniform
    // or given parameters: nothing is solved.
    void Init(const SArray<MbCartPoint>& pts, const SArray<MbVector>& ders, bool isClosed);
    void Init(const SArray<MbCartPoint>& pts, const SArray<MbVector>& ders, const SArray<double>& pars,
              bool isClosed);
    // A line segment becomes the two-point spline over 0, 1; a cubic spline is
    // copied; any other curve is approximated (CrtIntrpltnPr).
    void Init(const MbCurve2D& curve);
    // Exact copy, caches included.
    void InitC(const MbCubicSpline& other);
    // Empty: no points, parameters or second derivatives.
    void Delete();
    // Linear reparametrisation onto [t1, t2], M rescaled so that the shape is
    // kept. False, nothing changed, for m <= 0, t2 - t1 < paramRegion or an old
    // range not above paramEpsilon.
    bool SetLimitParam(double t1, double t2);

    // --- the solve ---------------------------------------------------------------

    // M from the points and parameters; resets the cached length and box.
    void Create();
    // End second derivatives of an open spline: those of the parabola through
    // three points, or of the cubics through the first and the last four.
    void CreateEndS(MbVector& d0, MbVector& dn) const;
    // Sets up the system (InitCreate) and solves it into M.
    void Create(MbVector& d0, MbVector& dn, bool notAKnot);
    // The end rows of the system: rhs gets the n right-hand sides; the first
    // row reads M[0] + a0 M[1] (+ b0 M[n-1] closed) = d0, the last
    // an M[n-2] + bn M[n-1] (+ M[0] closed) = dn. notAKnot (open, m > 3)
    // removes the second and the last-but-one point.
    void InitCreate(MbVector& d0, MbVector& dn, SArray<MbVector>& rhs, double& a0, double& b0, double& an,
                    double& bn, bool notAKnot);

    // --- evaluation ------------------------------------------------------------------

    // Brings t into the range and finds its interval: points i0, i1, parameters
    // t0, t1. False when m < 1 (t untouched).
    bool CheckParam(double& t, int& i0, int& i1, double& t0, double& t1) const;
    // The chord of the interval (linear interpolation of the points).
    void PointOnLine(double& t, MbCartPoint& p) const;
    // M interpolated linearly in the interval (exact for the cubic piece).
    void SecondDerLine(double& t, MbVector& v) const;
    // M[i1] - M[i0] of the interval, not divided by its length.
    void ThirdDerConst(double& t, MbVector& v) const;
    // Second derivative of the quadratic through three consecutive M.
    void FourDer(double& t, MbVector& v) const;
    // Extends the interval (i0, i1) to three consecutive knots.
    void AddKnot(int& i0, double& t0, int& i1, double& t1, int& i2, double& t2) const;

    // --- editing (the spline's own slots) ---------------------------------------

    using MbPolyCurve::InsertPoint;
    // Inserts p at the parameter t, or replaces the point of a knot within
    // paramRegion of t; the spline is solved again.
    virtual void InsertPoint(double t, const MbCartPoint& p);
    // Empties the spline (Delete).
    virtual void RemovePoints() { Delete(); }

    // Closes an open spline whose ends coincide within paramRegion (the last
    // point goes, the last parameter becomes the closing one).
    bool ConvertToClosed();
    // The piece from t1 to t2, forward along the curve for sense > 0, backward
    // otherwise; it keeps the second derivatives it had (no solve). Null for an
    // unusable region.
    MbCurve2D* TrimmedBreak(double t1, double t2, int sense) const;
    // One parameter step at t for the chordal deviation sag, also limited by
    // the turning angle when useAngle.
    double StepD(double& t, double sag, bool useAngle, double angle) const;
    double DeviationStepD(double t, double angle) const;

    // --- curve protocol ---------------------------------------------------------------
    int IsA() const override { return ct_CubicSpline; }
    void Transform(const MbMatrix& m) override;
    void Move(const MbVector& v) override;
    MbCurve2D* Duplicate() const override { return new MbCubicSpline(*this); }
    bool IsSame(const MbCurve2D& other) const override;
    bool Scale(double sx, double sy, double& factor) override;
    double GetTMax() const override { return paramUpper > 0 ? params[uint32_t(paramUpper)] : 0.0; }
    double GetTMin() const override { return paramUpper > 0 ? params[0] : 0.0; }
    void PointOn(double& t, MbCartPoint& p) const override;
    void FirstDer(double& t, MbVector& v) const override;
    void SecondDer(double& t, MbVector& v) const override;
    void ThirdDer(double& t, MbVector& v) const override;
    bool IsDegenerate() const override;
    void Inverse() override;
    double Step(double t, double sag) const override { return StepD(t, sag, true, 0.35); }
    double DeviationStep(double t, double angle) const override { return DeviationStepD(t, angle); }
    // Every knot: kind 3 inside; the ends kind 2 when open, 3 when closed.
    bool GetBreakInfo(MbBreakInfo& info) const override;
    // The exact order-4 NURBS of the same shape; false without a solved spline
    // (fewer than two points). The piece form converts the trimmed piece.
    bool Nurbs(MbNurbs& nurbs, bool flag) const override;
    bool Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const override;
    MbCurve2D* Trimmed(double t1, double t2, int sense) const override { return TrimmedBreak(t1, t2, sense); }
    // The spline is never cut in place: 2 (the whole curve), part2 null.
    int DeletePart(double t1, double t2, MbCurve2D*& part2) override;
    int TrimmPart(double t1, double t2, MbCurve2D*& part2) override;
    // The nearest point over every span, each bounded by the hull of its
    // Bezier poles.
    double PointProjection(const MbCartPoint& p) const override;
    double DistanceToPoint(const MbCartPoint& p) const override;
    void IntersectHorizontal(double y, SArray<double>& result) const override;
    void IntersectVertical(double x, SArray<double>& result) const override;
    bool IsNodePoint(double t, double eps) const override;

    void Rebuild() override;
    void InsertPoint(int index, const MbCartPoint& p) override;
    void ChangePoint(int index, const MbCartPoint& p) override;

    // --- read access --------------------------------------------------------------------
    int GetParamUpper() const { return paramUpper; }
    const SArray<double>& GetParams() const { return params; }
    const SArray<MbVector>& GetSecondDers() const { return derivs; }

    static void Read(reader& in, MbCubicSpline* spline);
    static void Write(writer& out, const MbCubicSpline* spline);

private:
    // Copies points and parameters after checking their counts and order.
    bool TakePoints(const SArray<MbCartPoint>& pts, const SArray<double>* pars, bool isClosed);
    // Uniform parameters 0 .. m for the current points.
    void UniformParams();
    // Whether m fits the point count and the closed flag.
    bool CountsFit() const;
    bool StrictlyIncreasingParams() const;
    // h_i = t[i] - t[i-1].
    double H(int i) const { return params[uint32_t(i)] - params[uint32_t(i - 1)]; }
    const MbCartPoint& P(int i) const { return points[uint32_t(i)]; }
    const MbVector& M(int i) const { return derivs[uint32_t(i)]; }
    // d1, d2, d3 of the step walks at t.
    double FirstLength(double& t) const;
    double SecondLineLength(double& t) const;
    double ThirdConstLength(double& t) const;
    void IntersectAxis(double c, bool horizontal, SArray<double>& result) const;
    // M at the three knots around t (AddKnot) combined by the weights.
    using KnotWeights = void (*)(double t, double ta, double tb, double tc, double* w);
    bool CombineThreeKnots(double& t, KnotWeights weights, MbVector& d) const;

    SArray<MbVector> derivs{0, 4}; // M, one per point
    SArray<double> params{0, 4};   // t[0 .. m]
    int paramUpper = -1;           // m
    mutable int hint = -1;         // interval of the last evaluation
};

// One walking step of MbCubicSpline::StepD within the interval of t.
// Results: 1 go on; 2 go on, the interval's end was reached; 0 budget spent;
// -2 t outside the range or the end of the range reached.
int SurStepCS(double& t, double& step, const SArray<double>& params, int hint, bool forward, bool useAngle,
              double& angleBudget, double& sagBudget, double d1, double d2, double root2, double d3,
              double angleLimit, double sagLimit);
// One walking step of MbCubicSpline::DeviationStepD.
int SurDeviationStepCS(double& t, double& step, const SArray<double>& params, int hint, bool forward,
                       double& angleBudget, double& changeBudget, double d1, double d2, double d3,
                       double angleLimit, double changeLimit);
