// NURBS interpolation: the broken line and the cubic interpolants through
// data points at caller-given parameters (not-a-knot, given end vectors,
// given tangents at every point, given weights).
//
// The cubic collocation systems are banded; they are solved by the forward
// elimination and back substitution below, without pivoting (the collocation
// matrix of strictly increasing parameters is totally positive). Vector
// formulas apply to x, y and w alike: data enter as weighted points.
//
// Every builder tests its input first and changes nothing when it refuses:
// counts that do not match, fewer than two parameters, and parameters that
// do not increase strictly (which would give infinite control points).
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/nurbs_detail.h"
#include "geometry/splines/spline_helpers.h"

using nurbs_detail::BasisValues;
using nurbs_detail::ClearItems;

namespace {

using Hom = MbHomogeneous;
using Homs = std::vector<MbHomogeneous>;

// A point enters with weight 1 and a vector with weight 0, so adding a scaled vector to a point
// leaves the weight at 1.
Hom H(const MbCartPoint& p) { return {p.x, p.y, 1.0}; }
Hom V(const MbVector& v) { return {v.x, v.y, 0.0}; }

// The common precondition: at least two parameters, one per point (one more
// when the input is closed), increasing strictly.
bool ParamsFit(uint32_t pointCount, const SArray<double>& u, bool closedInput) {
    if (u.Count() < 2) return false;
    // A closed input of 4 points needs 5 parameters, the last being where the curve returns to the
    // first point.
    if (u.Count() != pointCount + (closedInput ? 1u : 0u)) return false;
    return StrictlyIncreasing(u);
}

// The data points, the first repeated at the end for a closed input.
Homs Data(const SArray<MbCartPoint>& pts, bool closedInput) {
    Homs q;
    q.reserve(pts.Count() + 1);
    for (const MbCartPoint& p : pts) q.push_back(H(p));
    if (closedInput && pts.Count()) q.push_back(H(pts[0]));
    return q;
}

// The cubic basis at t on span s of kts.
struct Basis4 {
    double b0, b1, b2, b3;
};
// The four values weigh control points s - 3 .. s. At a simple knot closing span s, b0 is zero,
// which is why the interior rows below leave it out.
Basis4 B(const SArray<double>& kts, double t, int s) {
    double out[4];
    BasisValues(kts.GetAddr(), 4, t, s, out);
    return {out[0], out[1], out[2], out[3]};
}

// Knots u0 x4, u2 .. u(L-2), uL x4 and the control points of the not-a-knot
// cubic through q (n = q.size() >= 4).
void SolveNotAKnot(const Homs& q, const double* u, SArray<double>& kts, Homs& P) {
    const int n = int(q.size()), L = n - 1;
    nurbs_detail::ClearItems(kts);
    for (int i = 0; i < 4; ++i) kts.Add(u[0]);
    for (int i = 2; i <= L - 2; ++i) kts.Add(u[i]);
    for (int i = 0; i < 4; ++i) kts.Add(u[L]);
    P.assign(size_t(n), Hom());
    P[0] = q[0];
    P[size_t(L)] = q[size_t(L)];
    Homs R(static_cast<size_t>(n));
    std::vector<double> d(size_t(n), 0.0);
    double e = 0.0;

    // As u[1] is not a knot, it lies inside the first span and its row involves P[0] .. P[3]. P[0]
    // is known and moves to the right side, leaving three unknowns and hence the extra coefficient
    // e.
    Basis4 b = B(kts, u[1], 3);
    R[1] = (q[1] - q[0] * b.b0) / b.b1;
    d[1] = b.b2 / b.b1;
    e = b.b3 / b.b1;

    b = B(kts, u[2], 3);
    // With four points there are no interior knots, so u[2] also lies inside the single span and
    // b0 counts. Both rows are scaled to a unit coefficient of P[1], and their difference
    // eliminates it.
    if (L == 3) {
        const Hom Rp = (q[2] - q[0] * b.b0) / b.b1;
        const double dp = b.b2 / b.b1, ep = b.b3 / b.b1;
        R[2] = (Rp - R[1]) / (dp - d[1]);
        d[2] = (ep - e) / (dp - d[1]);
    } else {
        // Here u[2] is the first interior knot, so b0 vanishes. Substituting row 1 for P[1]
        // changes the coefficients of both P[2] and P[3], the latter through e.
        const double g = 1.0 / (b.b2 - d[1] * b.b1);
        R[2] = (q[2] - R[1] * b.b1) * g;
        d[2] = (b.b3 - e * b.b1) * g;
    }
    // With five points the last row, at u[3], reaches back to P[1] and so meets the e term of row
    // 1. That is why it cannot share the general closing row below. P[1] is substituted first,
    // then row 2 is subtracted to remove P[2].
    if (L == 4) {
        b = B(kts, u[3], 4);
        const double g = 1.0 / (b.b1 - d[1] * b.b0);
        const Hom Rp = (q[3] - R[1] * b.b0) * g;
        const double dp = (b.b2 - e * b.b0) * g, ep = b.b3 * g;
        R[3] = (Rp - R[2]) / (dp - d[2]);
        d[3] = ep / (dp - d[2]);
    }
    if (L >= 5) {
        for (int i = 3; i <= L - 2; ++i) {
            // The parameter u[i] is knot i + 2, the right end of span i + 1, so the row holds P[i
            // - 1], P[i] and P[i + 1].
            b = B(kts, u[i], i + 1);
            const double g = 1.0 / (b.b2 - d[size_t(i - 1)] * b.b1);
            R[size_t(i)] = (q[size_t(i)] - R[size_t(i - 1)] * b.b1) * g;
            d[size_t(i)] = b.b3 * g;
        }
        // Since u[L - 1] is not a knot, this row has four terms, P[L - 3] .. P[L]. It takes two
        // eliminations: row L - 3 is substituted, then row L - 2 subtracted.
        b = B(kts, u[L - 1], L);
        const double g = 1.0 / (b.b1 - d[size_t(L - 3)] * b.b0);
        const Hom Rp = (q[size_t(L - 1)] - R[size_t(L - 3)] * b.b0) * g;
        const double dp = b.b2 * g, ep = b.b3 * g;
        R[size_t(L - 1)] = (Rp - R[size_t(L - 2)]) / (dp - d[size_t(L - 2)]);
        d[size_t(L - 1)] = ep / (dp - d[size_t(L - 2)]);
    }
    // Back substitution starts from the known P[L]. P[1] comes last because it needs both P[2] and
    // P[3].
    for (int i = L - 1; i >= 2; --i) P[size_t(i)] = R[size_t(i)] - P[size_t(i + 1)] * d[size_t(i)];
    P[1] = R[1] - P[2] * d[1] - P[3] * e;
}

} // namespace

// The argument k is the order, 2 for the broken line and 4 for the cubics, and kts must hold
// poles.Count() + k knots. The result is stored as an open curve even for closed input, whose ends
// then merely coincide.
void MbNurbs::CommitInterpolant(int k, NurbsCurveForm frm, const SArray<MbHomogeneous>& poles,
                                const SArray<double>& kts) {
    degree = k;
    closed = false;
    form = frm;
    SizeWorkspaces();
    ClearItems(points);
    ClearItems(weights);
    ClearItems(closingIntervals);
    for (const MbHomogeneous& h : poles) {
        // A pole of nearly zero weight has no usable quotient x / w, so it is kept at the origin
        // with a tiny weight instead of being divided. Negative weights pass the test by their
        // magnitude.
        if (std::fabs(h.w) >= Math::FineEps) {
            points.Add(MbCartPoint(h.x / h.w, h.y / h.w));
            weights.Add(h.w);
        } else {
            points.Add(MbCartPoint(0.0, 0.0));
            weights.Add(Math::FineEps);
        }
    }
    knots = kts;
    SyncUppers();
    // The end knots give the range because each builder repeats them k times.
    tMin = knots[0];
    tMax = knots[knots.Count() - 1];
    for (int i = 1; i < k; ++i) closingIntervals.Add(1.0);
    Refresh();
}

bool MbNurbs::CreateNURBS2(const SArray<MbCartPoint>& pts, const SArray<double>& params, bool closedInput) {
    if (!ParamsFit(pts.Count(), params, closedInput)) return false;
    const Homs q = Data(pts, closedInput);
    SArray<MbHomogeneous> poles(uint32_t(q.size()), 4);
    for (const Hom& h : q) poles.Add(h);
    // Doubling the end parameters puts every data point at its own knot: parameters 0, 1, 3 give
    // knots 0, 0, 1, 3, 3 for three poles.
    SArray<double> kts(params.Count() + 2, 4);
    kts.Add(params[0]);
    for (double u : params) kts.Add(u);
    kts.Add(params[params.Count() - 1]);
    CommitInterpolant(2, ncf_Free, poles, kts);
    return true;
}

bool MbNurbs::CreateNURBS4(const SArray<MbCartPoint>& pts, const SArray<double>& params, bool closedInput) {
    if (!ParamsFit(pts.Count(), params, closedInput)) return false;
    const int n = int(params.Count());
    const Homs q = Data(pts, closedInput);
    // Fewer than four points do not determine a cubic, so end tangents are derived and the
    // overload with end vectors does the work. Closed input this short is refused.
    if (n <= 3) {
        if (closedInput) return false;
        const double* u = params.GetAddr();
        MbVector v0, v1;
        const MbCartPoint &Q0 = pts[0], &Q1 = pts[1];
        if (n == 2) {
            // Constant velocity at both ends puts the inner control points at the thirds of the
            // chord, which gives a straight segment.
            v0 = v1 = (Q1 - Q0) / (u[1] - u[0]);
        } else {
            const MbCartPoint& Q2 = pts[2];
            const double h1 = u[1] - u[0], h2 = u[2] - u[0], h3 = u[2] - u[1];
            // These are the derivatives at u[0] and u[2] of the parabola through the three points.
            // For parameters 0, 1, 2 the start is -1.5 * Q0 + 2 * Q1 - 0.5 * Q2. The cubic with
            // these end tangents is that parabola itself.
            const MbCartPoint s =
                Q0 * (-(h1 + h2) / (h1 * h2)) + Q1 * (h2 / (h1 * h3)) + Q2 * (-h1 / (h2 * h3));
            const MbCartPoint e =
                Q0 * (h3 / (h1 * h2)) + Q1 * (-h2 / (h1 * h3)) + Q2 * ((h2 + h3) / (h2 * h3));
            v0 = MbVector(s);
            v1 = MbVector(e);
        }
        return CreateNURBS4(pts, params, v0, v1, false, true, true);
    }
    SArray<double> kts(uint32_t(n + 4), 4);
    Homs P;
    SolveNotAKnot(q, params.GetAddr(), kts, P);
    SArray<MbHomogeneous> poles(uint32_t(P.size()), 4);
    // The solved weights are 1 up to rounding, as the basis sums to one; writing 1.0 removes the
    // residue.
    for (const Hom& h : P) poles.Add(MbHomogeneous(h.x, h.y, 1.0));
    CommitInterpolant(4, ncf_Free, poles, kts);
    return true;
}

// Each end vector is a first derivative when its flag is true and a second derivative when it is
// false. All parameters become knots, so there are n + 2 control points for n data points, and the
// two end conditions supply the missing equations.
bool MbNurbs::CreateNURBS4(const SArray<MbCartPoint>& pts, const SArray<double>& params,
                           const MbVector& startVector, const MbVector& endVector, bool closedInput,
                           bool startIsTangent, bool endIsTangent) {
    if (!ParamsFit(pts.Count(), params, closedInput)) return false;
    const int n = int(params.Count());
    const Homs q = Data(pts, closedInput);
    const double* u = params.GetAddr();
    SArray<double> kts(uint32_t(n + 6), 4);
    for (int i = 0; i < 4; ++i) kts.Add(u[0]);
    for (int i = 1; i <= n - 2; ++i) kts.Add(u[i]);
    for (int i = 0; i < 4; ++i) kts.Add(u[n - 1]);

    Homs P(static_cast<size_t>(n + 2)), R(static_cast<size_t>(n + 2));
    std::vector<double> d(size_t(n + 2), 0.0);
    P[0] = q[0];
    P[size_t(n + 1)] = q[size_t(n - 1)];
    const Hom vs = V(startVector), ve = V(endVector);
    if (startIsTangent) {
        // The derivative at a clamped cubic end is 3 * (P[1] - P[0]) / (u[1] - u[0]). With P[1]
        // known, d[1] = 0 lets the loop below treat it like any reduced row.
        P[1] = q[0] + vs * ((u[1] - u[0]) / 3.0);
        R[1] = P[1];
        d[1] = 0.0;
    } else {
        // The second derivative at the start is alpha * P[0] - (alpha + beta) * P[1] + beta *
        // P[2]. Solving for P[1] gives R[1] and d[1]. With two points there is a single span, and
        // beta equals alpha.
        const double h = u[1] - u[0];
        const double alpha = 6.0 / (h * h);
        const double beta = n > 2 ? 6.0 / ((u[2] - u[0]) * h) : alpha;
        const double c = -1.0 / (alpha + beta);
        R[1] = (vs - q[0] * alpha) * c;
        d[1] = beta * c;
    }
    if (endIsTangent) P[size_t(n)] = q[size_t(n - 1)] - ve * ((u[n - 1] - u[n - 2]) / 3.0);
    // With two points and both tangents given, all four control points are already known.
    if (!(n == 2 && startIsTangent && endIsTangent)) {
        for (int i = 2; i <= n - 1; ++i) {
            // Data point i - 1 sits at knot i + 2, the right end of span i + 1, so b0 drops out
            // and the system stays tridiagonal.
            const Basis4 b = B(kts, u[i - 1], i + 1);
            const double g = 1.0 / (b.b2 - d[size_t(i - 1)] * b.b1);
            R[size_t(i)] = (q[size_t(i - 1)] - R[size_t(i - 1)] * b.b1) * g;
            d[size_t(i)] = b.b3 * g;
        }
        if (!endIsTangent) {
            // The mirror image of the start condition, with P[n - 1] replaced by its reduced row.
            // P[n] must be known before the back substitution that follows.
            const double h = u[n - 1] - u[n - 2];
            const double alpha = 6.0 / (h * h);
            const double beta = n > 2 ? 6.0 / ((u[n - 1] - u[n - 3]) * h) : alpha;
            const double c = -1.0 / (d[size_t(n - 1)] * beta + alpha + beta);
            R[size_t(n)] = (ve - R[size_t(n - 1)] * beta) * c;
            P[size_t(n)] = R[size_t(n)] - P[size_t(n + 1)] * (alpha * c);
        }
        for (int i = n - 1; i >= 2; --i) P[size_t(i)] = R[size_t(i)] - P[size_t(i + 1)] * d[size_t(i)];
        if (!startIsTangent) P[1] = R[1] - P[2] * d[1];
    }
    SArray<MbHomogeneous> poles(uint32_t(P.size()), 4);
    for (const Hom& h : P) poles.Add(MbHomogeneous(h.x, h.y, 1.0));
    CommitInterpolant(4, ncf_Free, poles, kts);
    return true;
}

// Each interior parameter is a double knot, so a point and its tangent fix two control points of
// their own and no system has to be solved. This gives 2n control points and 2n + 4 knots.
bool MbNurbs::CreateNURBS4(const SArray<MbCartPoint>& pts, const SArray<MbVector>& tangents,
                           const SArray<double>& params, bool closedInput) {
    if (!ParamsFit(pts.Count(), params, closedInput) || tangents.Count() != pts.Count()) return false;
    const int n = int(params.Count());
    const Homs q = Data(pts, closedInput);
    const double* u = params.GetAddr();
    SArray<double> kts(uint32_t(2 * n + 4), 4);
    for (int i = 0; i < 4; ++i) kts.Add(u[0]);
    for (int i = 1; i <= n - 2; ++i) {
        kts.Add(u[i]);
        kts.Add(u[i]);
    }
    for (int i = 0; i < 4; ++i) kts.Add(u[n - 1]);
    SArray<MbHomogeneous> poles(uint32_t(2 * n), 4);
    poles.Add(q[0]);
    poles.Add(q[0] + V(tangents[0]) * ((u[1] - u[0]) / 3.0));
    for (int j = 1; j <= n - 2; ++j) {
        // At a double knot just b2 and b3 remain: b2 * Pa + b3 * Pb is the point, and Pb - Pa
        // equals v. With parameters 0, 1, 2, x = 6 and tangent 3, both values are 0.5 and v is 2,
        // giving Pb = 7 and Pa = 5.
        const Basis4 b = B(kts, u[j], 2 * j + 1);
        const Hom v = V(tangents[uint32_t(j)]) * ((u[j + 1] - u[j - 1]) / 3.0);
        const Hom Pb = (q[size_t(j)] / b.b2 + v) / (b.b3 / b.b2 + 1.0);
        const Hom Pa = q[size_t(j)] / b.b2 - Pb * (b.b3 / b.b2);
        poles.Add(MbHomogeneous(Pa.x, Pa.y, 1.0));
        poles.Add(MbHomogeneous(Pb.x, Pb.y, 1.0));
    }
    // A closed input has no separate tangent for its closing parameter; the first point and its
    // tangent serve both ends.
    const int e = closedInput ? 0 : n - 1;
    const Hom Qe = closedInput ? q[0] : q[size_t(n - 1)];
    poles.Add(Qe - V(tangents[uint32_t(e)]) * ((u[n - 1] - u[n - 2]) / 3.0));
    poles.Add(Qe);
    for (MbHomogeneous& h : poles) h.w = 1.0;
    CommitInterpolant(4, ncf_Hermit, poles, kts);
    return true;
}

bool MbNurbs::CreateNURBS4(const SArray<double>& wts, const SArray<MbCartPoint>& pts, SArray<double>& params,
                           bool closedInput) {
    if (!ParamsFit(pts.Count(), params, closedInput) || wts.Count() != pts.Count()) return false;
    bool equal = true;
    for (double w : wts) equal = equal && w == wts[0];
    // A common weight does not alter the shape, so the unweighted builder is used and the weights
    // are replaced afterwards. That change comes after the commit, hence the second Refresh. A NaN
    // compares unequal and goes on to the test below.
    if (equal) {
        if (!CreateNURBS4(pts, params, closedInput)) return false;
        for (double& w : weights) w = wts[0];
        Refresh();
        return true;
    }
    for (double w : wts)
        if (!std::isfinite(w)) return false;
    // The weights are interpolated along with the points, in weighted form; a zero weight enters
    // as the zero triple.
    Homs q;
    for (uint32_t i = 0; i < pts.Count(); ++i) {
        MbHomogeneous h;
        h.Set(pts[i], wts[i]);
        h.w = wts[i];
        q.push_back(wts[i] != 0.0 ? h : MbHomogeneous(0.0, 0.0, 0.0));
    }
    if (closedInput) q.push_back(q[0]);
    const int n = int(params.Count());
    if (n < 4 && closedInput) return false;
    // Short input is augmented on a copy of the parameters: the caller's
    // array is left as it came.
    std::vector<double> u(params.begin(), params.end());
    // Two weighted points are joined linearly and sampled at the thirds, which the cubic solver
    // reproduces. Weights 1 and 4 give 2 and 3 in between.
    if (n == 2) {
        const double h = u[1] - u[0];
        u = {u[0], u[0] + h / 3, u[0] + 2 * h / 3, u[1]};
        const Hom H0 = q[0], H1 = q[1];
        q = {H0, (H0 * 2.0 + H1) / 3.0, (H0 + H1 * 2.0) / 3.0, H1};
    } else if (n == 3) {
        const double u0 = u[0], u1 = u[1], u2 = u[2];
        // The parabola through the three weighted points, sampled at the two midpoints to make the
        // five points the solver needs. Parameters 0, 1, 2 become 0, 0.5, 1, 1.5, 2.
        auto quad = [&](double t) {
            return q[0] * ((u1 - t) * (u2 - t) / ((u2 - u0) * (u1 - u0))) -
                   q[1] * ((u2 - t) * (u0 - t) / ((u2 - u1) * (u1 - u0))) +
                   q[2] * ((u1 - t) * (u0 - t) / ((u2 - u1) * (u2 - u0)));
        };
        const double m1 = (u0 + u1) * 0.5, m2 = (u1 + u2) * 0.5;
        const Homs q3 = q;
        u = {u0, m1, u1, m2, u2};
        // The lambda reads q by reference; the list is evaluated in full before q is replaced.
        q = {q3[0], quad(m1), q3[1], quad(m2), q3[2]};
    }
    SArray<double> kts(uint32_t(u.size() + 4), 4);
    Homs P;
    SolveNotAKnot(q, u.data(), kts, P);
    SArray<MbHomogeneous> poles(uint32_t(P.size()), 4);
    // The solved weights are kept here, and CommitInterpolant divides them out of the coordinates.
    for (const Hom& h : P) poles.Add(h);
    CommitInterpolant(4, ncf_Free, poles, kts);
    return true;
}
