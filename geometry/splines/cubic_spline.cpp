/*
 * Interpolates points with a piecewise cubic, stored as points, increasing parameters and the
 * second derivative at each point, and evaluates that curve. Initialisation empties the spline,
 * checks and stores the input, then either adopts given second derivatives or solves a nearly
 * tridiagonal system for them. A closed spline has one parameter more than points, the extra one
 * marking the return to point 0. Evaluation first locates the interval, clamping or folding the
 * caller's parameter, and then blends the values at its two ends. Code that changes the geometry
 * must also reset the cached length, box and evaluation parameter.
 */
#include "geometry/splines/cubic_spline.h"

#include <cmath>
#include <vector>

#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/spline_approx.h"
#include "geometry/splines/spline_helpers.h"

MbCubicSpline::MbCubicSpline(const MbCubicSpline& other) : MbPolyCurve() { InitC(other); }

// --- initialisation ----------------------------------------------------------------

void MbCubicSpline::Delete() {
    Refresh();
    // An upper index below 1 makes CheckParam fail, so an emptied spline evaluates to zero points
    // and vectors.
    paramUpper = -1;
    hint = -1;
    points.SetCapacity(0, true);
    derivs.SetCapacity(0, true);
    params.SetCapacity(0, true);
    SyncUppersIndex();
}

// Relies on points and closed being set already. Four points give 0 to 3 when open and 0 to 4 when
// closed, the last interval leading back to point 0.
void MbCubicSpline::UniformParams() {
    const int n = int(points.Count());
    paramUpper = n - 1 <= 0 ? 0 : n - 1 + (closed ? 1 : 0);
    params.ReallocItems(uint32_t(paramUpper + 1), true);
    for (int i = 0; i <= paramUpper; ++i) params.Add(double(i));
}

bool MbCubicSpline::CountsFit() const {
    const int n = int(points.Count());
    return paramUpper >= 1 && paramUpper == n - 1 + (closed ? 1 : 0) && int(params.Count()) == paramUpper + 1;
}

// All checks come before the first assignment, so a refusal changes nothing here. Given parameters
// must increase strictly, because interval lengths are divisors in the solve and in evaluation.
bool MbCubicSpline::TakePoints(const SArray<MbCartPoint>& pts, const SArray<double>* pars, bool isClosed) {
    const uint32_t n = pts.Count();
    if (pars) {
        if (pars->Count() < 2 || pars->Count() != n + (isClosed ? 1u : 0u) || !StrictlyIncreasing(*pars))
            return false;
    } else if (n < 2) {
        return false;
    }
    points = pts;
    closed = isClosed;
    SyncUppersIndex();
    if (pars) {
        params = *pars;
        paramUpper = int(params.Count()) - 1;
    } else {
        UniformParams();
    }
    return true;
}

void MbCubicSpline::Init(const SArray<MbCartPoint>& pts, bool isClosed) {
    // The argument may be the spline's own array, which Delete would empty before it is read, so
    // such a call is repeated on copies. The other overloads do the same.
    if (&pts == &points) {
        SArray<MbCartPoint> copy(pts);
        Init(copy, isClosed);
        return;
    }
    Delete();
    // Delete has already run, so refused input leaves an empty spline and not the former one.
    if (TakePoints(pts, nullptr, isClosed)) Create();
}

void MbCubicSpline::Init(const SArray<MbCartPoint>& pts, const SArray<double>& pars, bool isClosed) {
    if (&pts == &points || &pars == &params) {
        SArray<MbCartPoint> p(pts);
        SArray<double> t(pars);
        Init(p, t, isClosed);
        return;
    }
    Delete();
    if (TakePoints(pts, &pars, isClosed)) Create();
}

void MbCubicSpline::Init(const SArray<MbCartPoint>& pts, const SArray<MbVector>& ders, bool isClosed) {
    if (&pts == &points || &ders == &derivs) {
        SArray<MbCartPoint> p(pts);
        SArray<MbVector> d(ders);
        Init(p, d, isClosed);
        return;
    }
    Delete();
    if (pts.Count() < 2 || ders.Count() != pts.Count()) return;
    // The given vectors are second derivatives at the points, not tangents. They are stored as
    // they are and nothing is solved, so smoothness at the joints depends on the caller.
    if (TakePoints(pts, nullptr, isClosed)) derivs = ders;
}

void MbCubicSpline::Init(const SArray<MbCartPoint>& pts, const SArray<MbVector>& ders,
                         const SArray<double>& pars, bool isClosed) {
    if (&pts == &points || &ders == &derivs || &pars == &params) {
        SArray<MbCartPoint> p(pts);
        SArray<MbVector> d(ders);
        SArray<double> t(pars);
        Init(p, d, t, isClosed);
        return;
    }
    Delete();
    if (ders.Count() != pts.Count()) return;
    if (TakePoints(pts, &pars, isClosed)) derivs = ders;
}

void MbCubicSpline::Init(const MbCurve2D& curve) {
    if (&curve == this) return;
    if (curve.IsA() == ct_CubicSpline) {
        InitC(static_cast<const MbCubicSpline&>(curve));
        return;
    }
    if (curve.IsA() == ct_LineSegment) {
        SArray<MbCartPoint> pts(2, 1);
        MbCartPoint a, b;
        curve.GetStartPoint(a);
        curve.GetEndPoint(b);
        pts.Add(a);
        pts.Add(b);
        SArray<double> pars(2, 1);
        pars.Add(0.0);
        pars.Add(1.0);
        Init(pts, pars, false);
        return;
    }
    // Other curve types are replaced by interpolation points with matching parameters, and the
    // usual solve then fits a spline through them.
    SArray<MbCartPoint> pts(0, 16);
    SArray<double> pars(0, 16);
    bool isClosed = false;
    CrtIntrpltnPr(3, 1e-6, curve, pts, pars, isClosed);
    Init(pts, pars, isClosed);
}

// The search hint and the cached values may be copied too, because they describe exactly the data
// copied with them.
void MbCubicSpline::InitC(const MbCubicSpline& other) {
    if (&other == this) return;
    params = other.params;
    derivs = other.derivs;
    points = other.points;
    paramUpper = other.paramUpper;
    uppersIndex = other.uppersIndex;
    closed = other.closed;
    hint = other.hint;
    metricLength = other.metricLength;
    rect = other.rect;
    evalParam = other.evalParam;
}

bool MbCubicSpline::SetLimitParam(double t1, double t2) {
    // The negated comparison also refuses NaN limits, along with a range that is too short or
    // reversed.
    if (paramUpper <= 0 || !(t2 - t1 >= Math::paramRegion)) return false;
    const int m = paramUpper;
    const double d = params[0];
    const double e = params[uint32_t(m)] - d;
    if (!(e > Math::paramEpsilon)) return false;
    const double f = (t2 - t1) / e;
    // Both ends are assigned directly so that they match the requested limits without rounding.
    // The old start stays in d for the interior parameters.
    params[0] = t1;
    params[uint32_t(m)] = t2;
    for (int i = 1; i < m; ++i) params[uint32_t(i)] = t1 + (params[uint32_t(i)] - d) * f;
    // Second derivatives scale with the square of the parameter scale.
    const double s = e / (t2 - t1);
    for (MbVector& v : derivs) v *= s * s;
    Refresh();
    return true;
}

// --- the solve ------------------------------------------------------------------------

void MbCubicSpline::Create() {
    if (int(points.Count()) - 1 < 2) {
        // Two points: the straight segment.
        derivs.ReallocItems(2, true);
        derivs.Add(MbVector());
        derivs.Add(MbVector());
    } else {
        MbVector d0, dn;
        // For a closed spline both vectors stay zero here, and InitCreate replaces them with the
        // right-hand sides of the periodic rows.
        CreateEndS(d0, dn);
        Create(d0, dn, false);
    }
    metricLength = -1.0;
    rect.SetEmpty();
    evalParam = kNoEvalParam;
}

void MbCubicSpline::CreateEndS(MbVector& d0, MbVector& dn) const {
    const int n = int(points.Count());
    if (closed || n < 3 || int(params.Count()) < n) return;
    auto t = [this](int i) { return params[uint32_t(i)]; };
    // Three points define one parabola, whose constant second derivative serves both ends. For
    // parameters 0, 1, 2 the coefficients are 1, 2 and 1, giving P0 - 2 P1 + P2.
    if (n == 3) {
        const double t0 = t(0), t1 = t(1), t2 = t(2);
        const double c0 = 2.0 / ((t1 - t0) * (t2 - t0));
        const double c1 = 2.0 / ((t1 - t0) * (t2 - t1));
        const double c2 = 2.0 / ((t2 - t0) * (t2 - t1));
        d0 = MbVector(c0 * P(0).x - c1 * P(1).x + c2 * P(2).x, c0 * P(0).y - c1 * P(1).y + c2 * P(2).y);
        dn = d0;
        return;
    }
    // Second derivative at t[at] of the Lagrange cubic through the points
    // first .. first + 3: for a product of three linear factors it is twice
    // the sum of the factors.
    auto cubicSecond = [&](int first, int at) {
        MbVector r;
        const double x = t(at);
        for (int j = first; j < first + 4; ++j) {
            double sum = 0.0, den = 1.0;
            for (int k = first; k < first + 4; ++k) {
                if (k == j) continue;
                sum += x - t(k);
                den *= t(j) - t(k);
            }
            const double c = 2.0 * sum / den;
            r.x += c * P(j).x;
            r.y += c * P(j).y;
        }
        return r;
    };
    // At parameters 0, 1, 2, 3 the start value has the weights 2, -5, 4, -1. With exactly four
    // points both ends use the same cubic.
    d0 = cubicSecond(0, 0);
    dn = cubicSecond(n - 4, n - 1);
}

// Sets up the first and last row of the system. With the defaults an open spline simply has its
// end second derivatives fixed to d0 and dn. The not-a-knot variant removes points and parameters
// from the spline, so callers must read the counts again afterwards.
void MbCubicSpline::InitCreate(MbVector& d0, MbVector& dn, SArray<MbVector>& rhs, double& a0, double& b0,
                               double& an, double& bn, bool notAKnot) {
    a0 = b0 = an = 0.0;
    bn = 1.0;
    const double reg = Math::paramRegion;
    if (!closed && notAKnot && paramUpper > 3) {
        // The first two intervals form one cubic: point 1 leaves the system.
        double H = params[2] - params[0];
        double u = (params[1] - params[0]) / H, v = 1.0 - u;
        // If the inner point lies too close to either neighbour, v * v * v - v tends to zero and
        // cannot be a divisor. The point then stays and the given end value applies.
        if (u > reg && v > reg) {
            const double s = 6.0 / ((v * v * v - v) * H * H);
            d0 = MbVector(s * (P(1).x - v * P(0).x - u * P(2).x), s * (P(1).y - v * P(0).y - u * P(2).y));
            // The condition that the merged cubic still passes through the removed point becomes
            // the first row. In the middle of the interval u = v = 0.5 and a0 is 1.
            a0 = (u * u * u - u) / (v * v * v - v);
            points.RemoveAt(1);
            params.RemoveAt(1);
            paramUpper = int(params.Count()) - 1;
        }
        // The last two likewise, with the indices as they are now.
        const int m = paramUpper, n = int(points.Count());
        H = params[uint32_t(m)] - params[uint32_t(m - 2)];
        u = (params[uint32_t(m - 1)] - params[uint32_t(m - 2)]) / H;
        v = 1.0 - u;
        if (u > reg && v > reg) {
            const double s = 6.0 / ((v * v * v - v) * H * H);
            dn = MbVector(s * (P(n - 2).x - v * P(n - 3).x - u * P(n - 1).x),
                          s * (P(n - 2).y - v * P(n - 3).y - u * P(n - 1).y));
            an = 1.0;
            bn = (u * u * u - u) / (v * v * v - v);
            points.RemoveAt(uint32_t(n - 2));
            params.RemoveAt(uint32_t(m - 1));
            paramUpper = int(params.Count()) - 1;
        }
        SyncUppersIndex();
    }
    const int n = int(points.Count());
    if (closed) {
        const int m = paramUpper;
        // The closing interval runs from the last point back to point 0.
        const double hn = params[uint32_t(m)] - params[uint32_t(n - 1)];
        const double h1 = H(1);
        const double H0 = h1 + hn;
        const double f0 = 3.0 / (hn * h1 * H0);
        d0 = MbVector(f0 * (hn * P(1).x - H0 * P(0).x + h1 * P(n - 1).x),
                      f0 * (hn * P(1).y - H0 * P(0).y + h1 * P(n - 1).y));
        // Row 0 is scaled to a diagonal of 1, and b0 couples it to the last unknown. With unit
        // spacing a0 and b0 are both 0.25.
        a0 = h1 * 0.5 / H0;
        b0 = hn * 0.5 / H0;
        const double h = H(n - 1);
        const double fn = 6.0 / (hn * hn * h);
        dn = MbVector(fn * (hn * P(n - 2).x - (hn + h) * P(n - 1).x + h * P(0).x),
                      fn * (hn * P(n - 2).y - (hn + h) * P(n - 1).y + h * P(0).y));
        // The last row is scaled so that its coefficient in column 0 is 1, as the elimination
        // expects. With unit spacing an is 1 and bn is 4.
        an = h / hn;
        bn = 2.0 * (h + hn) / hn;
    }
    rhs.Fill(uint32_t(n), MbVector());
    rhs[0] = d0;
    rhs[uint32_t(n - 1)] = dn;
    for (int i = 1; i <= n - 2; ++i) {
        const double hi = H(i), hi1 = H(i + 1);
        // Each interior row is divided by hi, which makes its coefficient below the diagonal 1.
        // Unit spacing gives the row 1, 4, 1 and the factor 6.
        const double f = 6.0 / (hi1 * hi * hi);
        rhs[uint32_t(i)] = MbVector(f * (hi1 * P(i - 1).x - (hi + hi1) * P(i).x + hi * P(i + 1).x),
                                    f * (hi1 * P(i - 1).y - (hi + hi1) * P(i).y + hi * P(i + 1).y));
    }
    derivs.Fill(uint32_t(n), MbVector());
}

void MbCubicSpline::Create(MbVector& d0, MbVector& dn, bool notAKnot) {
    if (int(points.Count()) < 3 || !CountsFit()) {
        derivs.Fill(points.Count(), MbVector());
        return;
    }
    SArray<MbVector> rhs(0, 1);
    double a0 = 0.0, b0 = 0.0, an = 0.0, bn = 1.0;
    InitCreate(d0, dn, rhs, a0, b0, an, bn, notAKnot);
    // The count is read only now because InitCreate may have removed points.
    const int n = int(points.Count());
    const bool cyc = closed;
    MbVector* r = rhs.GetAddr();
    std::vector<double> c(size_t(n), 0.0), w(size_t(n), 0.0);
    // Forward elimination. The closed system has a border column (the
    // coefficients of M[n-1] filled in above the diagonal) and its last row
    // starts with 1 in column 0; that row is reduced along with the others
    // until the border has decayed below FineEpsSqr.
    c[0] = a0;
    bool active = false;
    int lastBorder = -1;
    if (cyc) {
        w[0] = b0;
        lastBorder = 0;
        active = true;
    }
    for (int i = 1; i <= n - 3; ++i) {
        const double hi = H(i), hi1 = H(i + 1);
        // The coefficient below the diagonal is 1, so the previous row is subtracted without a
        // multiplier. For an open spline with unit spacing and fixed ends c runs 0, 0.25, 0.267.
        const double q = 1.0 / (2.0 * (hi + hi1) / hi - c[size_t(i - 1)]);
        c[size_t(i)] = (hi1 / hi) * q;
        r[i] = (r[i] - r[i - 1]) * q;
        if (cyc && active) {
            // Subtracting row i - 1 moves the leading entry of the last row one column on, and f
            // scales it back to 1. With unit spacing c settles near 0.268, so each step multiplies
            // an by about -3.7 while w shrinks at about the same rate. Once w is negligible, so is
            // the leading 1 beside an.
            const double f = -1.0 / c[size_t(i - 1)];
            r[n - 1] = (r[n - 1] - r[i - 1]) * f;
            an = an * f;
            bn = (bn - w[size_t(i - 1)]) * f;
            w[size_t(i)] = -q * w[size_t(i - 1)];
            lastBorder = i;
            active = std::fabs(w[size_t(i)]) > Math::FineEpsSqr;
        }
    }
    {
        const double ha = params[uint32_t(n - 2)] - params[uint32_t(n - 3)];
        const double hb = params[uint32_t(n - 1)] - params[uint32_t(n - 2)];
        const double q = 1.0 / (2.0 * (ha + hb) / ha - c[size_t(n - 3)]);
        r[n - 2] = (r[n - 2] - r[n - 3]) * q;
        if (!cyc) {
            c[size_t(n - 2)] = (hb / ha) * q;
        } else {
            const double g = 1.0 / (an - c[size_t(n - 3)]);
            r[n - 1] = (r[n - 1] - r[n - 3]) * g;
            const double wl = lastBorder >= 0 ? w[size_t(lastBorder)] : 0.0;
            bn = (bn - wl) * g;
            // In row n - 2 the border column and the entry above the diagonal are the same column,
            // so both go into one coefficient.
            c[size_t(n - 2)] = (hb / ha - wl) * q;
        }
    }
    MbVector* Md = derivs.GetAddr();
    // Exact comparison works because 0 and 1 are the values assigned for a fixed end. Otherwise
    // the last two rows both start with 1 in column n - 2, and their difference leaves only the
    // last unknown.
    if (an == 0.0 && bn == 1.0)
        Md[n - 1] = r[n - 1];
    else if (an == 0.0)
        Md[n - 1] = r[n - 1] / bn;
    else
        Md[n - 1] = (r[n - 1] - r[n - 2]) / (bn - c[size_t(n - 2)]);
    Md[n - 2] = r[n - 2] - c[size_t(n - 2)] * Md[n - 1];
    for (int i = n - 3; i >= 1; --i) {
        Md[i] = r[i] - c[size_t(i)] * Md[i + 1];
        // The border term exists only in rows up to lastBorder; beyond that it was dropped during
        // elimination.
        if (cyc && i <= lastBorder) Md[i] = Md[i] - w[size_t(i)] * Md[n - 1];
    }
    if (c[0] == 0.0)
        Md[0] = r[0];
    else if (!cyc)
        Md[0] = r[0] - c[0] * Md[1];
    else
        Md[0] = r[0] - c[0] * Md[1] - w[0] * Md[n - 1];
}

// --- evaluation --------------------------------------------------------------------------

bool MbCubicSpline::CheckParam(double& t, int& i0, int& i1, double& t0, double& t1) const {
    const int m = paramUpper;
    if (m < 1 || points.Count() < 1 || derivs.Count() != points.Count()) return false;
    const int n = int(points.Count());
    const double lo = params[0], hi = params[uint32_t(m)];
    if (!(t >= lo && t <= hi)) {
        if (!closed) {
            if (t > hi) {
                t = hi;
                i0 = m - 1;
                i1 = m % n;
            } else { // below the range, or NaN
                t = lo;
                i0 = 0;
                i1 = 1 % n;
            }
            t0 = params[uint32_t(i0)];
            t1 = params[uint32_t(i0 + 1)];
            return true;
        }
        FoldParameter(t, lo, hi, hi - lo);
    }
    // The search starts from the interval found last, which suits evaluation at neighbouring
    // parameters. The result is kept within 1 to m because it names the upper end of an interval.
    int k = hint;
    ArFind(params, t, k);
    if (k > m) k = m;
    if (k < 1) k = 1;
    hint = k;
    i0 = k - 1;
    // The remainder leads the closing interval back to point 0: with four points k = 4 gives i0 =
    // 3 and i1 = 0, while t1 is still params[4].
    i1 = k % n;
    t0 = params[uint32_t(k - 1)];
    t1 = params[uint32_t(k)];
    return true;
}

void MbCubicSpline::PointOn(double& t, MbCartPoint& p) const {
    int i0, i1;
    double t0, t1;
    if (!CheckParam(t, i0, i1, t0, t1)) {
        p = MbCartPoint();
        return;
    }
    const double h = t1 - t0, u = (t - t0) / h, v = 1.0 - u;
    // Next to a knot the stored point is returned as it is, free of rounding from the blend.
    if (u < Math::FineEps) {
        p = P(i0);
    } else if (v < Math::FineEps) {
        p = P(i1);
    } else {
        // The cubic is the chord plus a bend from the two second derivatives. In the middle of an
        // interval of length 1 both a and b are -0.0625.
        const double s = h * h / 6.0, a = (v * v * v - v) * s, b = (u * u * u - u) * s;
        p.x = v * P(i0).x + u * P(i1).x + a * M(i0).x + b * M(i1).x;
        p.y = v * P(i0).y + u * P(i1).y + a * M(i0).y + b * M(i1).y;
    }
}

// Evaluates the polygon through the points and leaves the second derivatives out.
void MbCubicSpline::PointOnLine(double& t, MbCartPoint& p) const {
    int i0, i1;
    double t0, t1;
    if (!CheckParam(t, i0, i1, t0, t1)) {
        p = MbCartPoint();
        return;
    }
    const double u = (t - t0) / (t1 - t0), v = 1.0 - u;
    if (u < Math::FineEps)
        p = P(i0);
    else if (v < Math::FineEps)
        p = P(i1);
    else
        p = MbCartPoint(v * P(i0).x + u * P(i1).x, v * P(i0).y + u * P(i1).y);
}

void MbCubicSpline::FirstDer(double& t, MbVector& d) const {
    int i0, i1;
    double t0, t1;
    if (!CheckParam(t, i0, i1, t0, t1)) {
        d = MbVector();
        return;
    }
    const double h = t1 - t0;
    double u = (t - t0) / h, v = 1.0 - u;
    // Rounding can put t slightly outside its interval, so u is held within 0 to 1.
    if (u < 0.0) {
        u = 0.0;
        v = 1.0;
    } else if (u > 1.0) {
        u = 1.0;
        v = 0.0;
    }
    // At the start of an interval the factors are -h / 3 and -h / 6, and at its end h / 6 and h /
    // 3.
    const double a = h * (1.0 / 6.0 - v * v / 2.0), b = h * (u * u / 2.0 - 1.0 / 6.0);
    d.x = (P(i1).x - P(i0).x) / h + a * M(i0).x + b * M(i1).x;
    d.y = (P(i1).y - P(i0).y) / h + a * M(i0).y + b * M(i1).y;
}

void MbCubicSpline::SecondDerLine(double& t, MbVector& d) const {
    int i0, i1;
    double t0, t1;
    if (!CheckParam(t, i0, i1, t0, t1)) {
        d = MbVector();
        return;
    }
    const double u = (t - t0) / (t1 - t0), v = 1.0 - u;
    if (u < Math::FineEps)
        d = M(i0);
    else if (v < Math::FineEps)
        d = M(i1);
    else
        d = MbVector(v * M(i0).x + u * M(i1).x, v * M(i0).y + u * M(i1).y);
}

void MbCubicSpline::ThirdDerConst(double& t, MbVector& d) const {
    int i0, i1;
    double t0, t1;
    if (!CheckParam(t, i0, i1, t0, t1)) {
        d = MbVector();
        return;
    }
    // This is the plain change across the interval; ThirdDer also divides it by the interval
    // length.
    d = M(i1) - M(i0);
}

// Extends an interval by the knot after it. In the last interval of an open spline there is none,
// so the window moves back to the last three knots and all indices and parameters are rewritten.
void MbCubicSpline::AddKnot(int& i0, double& t0, int& i1, double& t1, int& i2, double& t2) const {
    const int n = int(points.Count());
    i2 = i1 + 1;
    if (i2 <= n - 1) {
        t2 = params[uint32_t(i2)];
    } else if (closed) {
        i2 = 0;
        t2 = params[uint32_t(paramUpper)];
    } else {
        i2 = n - 1;
        i1 = n - 2;
        i0 = n - 3;
        t2 = params[uint32_t(i2)];
        t1 = params[uint32_t(i1)];
        t0 = params[uint32_t(i0)];
    }
    // In the closing interval (i1 = 0) the third knot is point 1, one period
    // on: the three knots must increase for the quadratic through them.
    if (closed && i1 == 0) t2 = params[1] + (params[uint32_t(paramUpper)] - params[0]);
}

bool MbCubicSpline::CombineThreeKnots(double& t, KnotWeights weights, MbVector& d) const {
    int i0, i1, i2;
    double ta, tb, tc;
    if (!CheckParam(t, i0, i1, ta, tb)) {
        d = MbVector();
        return false;
    }
    AddKnot(i0, ta, i1, tb, i2, tc);
    double w[3];
    weights(t, ta, tb, tc, w);
    d = M(i0) * w[0] + M(i1) * w[1] + M(i2) * w[2];
    return true;
}

namespace {

// The second derivative of the quadratic through three knots' second
// derivatives (Lagrange form), as weights of the three.
void BendWeights(double, double ta, double tb, double tc, double* w) {
    // The evaluation parameter is not used because a quadratic bends equally everywhere. Knots 0,
    // 1, 2 give the weights 1, -2, 1.
    w[0] = 2.0 / ((ta - tb) * (ta - tc));
    w[1] = 2.0 / ((tb - ta) * (tb - tc));
    w[2] = 2.0 / ((tc - ta) * (tc - tb));
}

} // namespace

// The cubic's own derivatives: the second is linear inside an interval, the
// third the constant slope of that line.
void MbCubicSpline::SecondDer(double& t, MbVector& d) const { SecondDerLine(t, d); }

void MbCubicSpline::ThirdDer(double& t, MbVector& d) const {
    int i0, i1;
    double t0, t1;
    if (!CheckParam(t, i0, i1, t0, t1)) {
        d = MbVector();
        return;
    }
    d = (M(i1) - M(i0)) * (1.0 / (t1 - t0));
}

// Within an interval the fourth derivative of a cubic is zero, so this estimates it from the
// second derivatives at three neighbouring knots. A spline with a single interval gives zero.
void MbCubicSpline::FourDer(double& t, MbVector& d) const {
    if (paramUpper <= 1)
        d = MbVector();
    else
        CombineThreeKnots(t, BendWeights, d);
}

bool MbCubicSpline::IsDegenerate() const { return paramUpper < 1 || IsPointConfluent(points); }

// --- geometry ------------------------------------------------------------------------------

void MbCubicSpline::Transform(const MbMatrix& m) {
    for (MbCartPoint& p : points) p.Transform(m);
    // The second derivatives depend linearly on the points, so they can be transformed along with
    // them and no new solve is needed.
    for (MbVector& v : derivs) v.Transform(m);
    Refresh();
}

// A shift changes neither the second derivatives nor the length, so both are kept and only the box
// moves along.
void MbCubicSpline::Move(const MbVector& v) {
    for (MbCartPoint& p : points) p.Move(v);
    if (!rect.IsEmpty()) rect.Move(v);
    evalParam = kNoEvalParam;
}

bool MbCubicSpline::Scale(double sx, double sy, double& /*factor*/) {
    for (MbCartPoint& p : points) {
        p.x *= sx;
        p.y *= sy;
    }
    for (MbVector& v : derivs) {
        v.x *= sx;
        v.y *= sy;
    }
    // Unequal factors change the length in a way that depends on the shape, so it is marked
    // unknown instead of being scaled.
    metricLength = -1.0;
    if (!rect.IsEmpty()) rect.Scale(sx, sy);
    evalParam = kNoEvalParam;
    return false;
}

bool MbCubicSpline::IsSame(const MbCurve2D& other) const {
    if (other.IsA() != IsA()) return false;
    const auto& s = static_cast<const MbCubicSpline&>(other);
    // The counts are compared first, which keeps the indexed loops below within both splines.
    if (s.points.Count() != points.Count() || s.paramUpper != paramUpper || s.closed != closed ||
        s.params.Count() != params.Count() || s.derivs.Count() != derivs.Count())
        return false;
    // The negated comparisons make a NaN in either spline count as a difference.
    for (uint32_t i = 0; i < params.Count(); ++i)
        if (!(std::fabs(params[i] - s.params[i]) <= Math::paramEpsilon)) return false;
    for (uint32_t i = 0; i < points.Count(); ++i)
        if (!points[i].IsSame(s.points[i], Math::LengthEps)) return false;
    for (uint32_t i = 0; i < derivs.Count(); ++i)
        if (!(std::fabs(derivs[i].x - s.derivs[i].x) < Math::LengthEps &&
              std::fabs(derivs[i].y - s.derivs[i].y) < Math::LengthEps))
            return false;
    return true;
}
