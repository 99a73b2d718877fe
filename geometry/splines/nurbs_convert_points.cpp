// NURBS forms of the point-defined curves, of contours and of NURBS curves
// themselves. All are exact: a polyline becomes an order-2 curve, Bezier,
// cubic and Hermite splines order-4 curves of the same shape, a contour its
// segments' forms joined end to start, a NURBS curve a copy or a cut piece.
//
// Piece forms take (A, B) = (t1, t2) for sense >= 1 (NURBS: >= 0), else
// (t2, t1); they build the piece from A to B and reverse it at the end in
// the second case. On a closed curve the region may run across the seam.
#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/hermite.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/nurbs_detail.h"
#include "geometry/splines/polyline.h"
#include "geometry/splines/spline_helpers.h"

using nurbs_detail::kEps52;

namespace {

enum class PieceStart { Refused, Done, Cut };

// The common start of the piece forms of the point curves: the region, and
// the whole conversion (reversed for sense < 1) when the piece is the whole
// curve from its start.
PieceStart StartPiece(const MbCurve2D& c, MbNurbs& nurbs, double t1, double t2, int sense, bool flag,
                      PieceRegionOf& r) {
    if (!PieceRegion(c, t1, t2, sense >= 1, r)) return PieceStart::Refused;
    if (!r.whole || !(std::fabs(r.A - c.GetTMin()) < Math::paramEpsilon)) return PieceStart::Cut;
    if (!c.Nurbs(nurbs, flag)) return PieceStart::Refused;
    if (sense < 1) nurbs.Inverse();
    return PieceStart::Done;
}

// The curve of order k with unit weights over the control points and
// knots, reversed for sense < 1; committed only when the arrays were
// accepted.
bool InitUnitWeights(MbNurbs& result, int k, const SArray<MbCartPoint>& pts, const SArray<double>& kts,
                     NurbsCurveForm form, int sense = 1) {
    SArray<double> wts(pts.Count(), 4);
    wts.Fill(pts.Count(), 1.0);
    MbNurbs made;
    made.Init(k, false, pts, wts, kts, form);
    if (made.GetDegree() != k) return false;
    result.Init(made);
    if (sense < 1) result.Inverse();
    return true;
}

} // namespace

// --- polyline ------------------------------------------------------------------

bool MbPolyline::Nurbs(MbNurbs& nurbs, bool) const {
    const int s = segmentCount, n = int(points.Count());
    if (s <= 0 || n < 1) return false;
    SArray<MbCartPoint> pts(uint32_t(s + 1), 4);
    SArray<double> kts(uint32_t(s + 3), 4);
    for (int i = 0; i <= s; ++i) pts.Add(points[uint32_t(i % n)]);
    kts.Add(0.0);
    for (int i = 0; i <= s; ++i) kts.Add(double(i));
    kts.Add(double(s));
    return InitUnitWeights(nurbs, 2, pts, kts, ncf_Polyline);
}

bool MbPolyline::Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const {
    if (uppersIndex < 1) return false;
    PieceRegionOf r;
    const PieceStart start = StartPiece(*this, nurbs, t1, t2, sense, flag, r);
    if (start != PieceStart::Cut) return start == PieceStart::Done;
    const double A = r.A;
    double B = r.B;
    const bool acrossSeam = r.acrossSeam;
    const int n = int(points.Count()), s = segmentCount;
    const double reg = Math::paramRegion;
    SArray<MbCartPoint> pts(0, 8);
    SArray<double> kts(0, 8);
    kts.Add(A);
    kts.Add(A);
    pts.Add(PointAt(*this, A));
    const int iA = int(std::floor(A + reg)) + 1;
    if (!acrossSeam) {
        const int iB = int(std::floor(B - reg));
        for (int i = iA; i <= iB && i < n; ++i) {
            pts.Add(points[uint32_t(i)]);
            kts.Add(double(i));
        }
    } else {
        for (int i = iA; i <= n - 1; ++i) {
            pts.Add(points[uint32_t(i)]);
            kts.Add(double(i));
        }
        // Past the seam the vertices' parameters continue from s.
        const double end = B + s;
        for (int j = 0; j < n && s + j <= end - reg; ++j) {
            if (s + j <= A + reg) continue;
            pts.Add(points[uint32_t(j)]);
            kts.Add(double(s + j));
        }
        B = end;
    }
    kts.Add(B);
    kts.Add(B);
    pts.Add(PointAt(*this, B));
    return InitUnitWeights(nurbs, 2, pts, kts, ncf_Polyline, sense);
}

// --- composite Bezier curve ---------------------------------------------------------

bool MbBezier::Nurbs(MbNurbs& nurbs, bool) const {
    const int n = int(points.Count()), K = nSplines;
    if (K < 1 || n < 6) return false;
    const int m = closed ? n + 2 : n - 1;
    SArray<MbCartPoint> pts(uint32_t(m), 4);
    SArray<double> kts(uint32_t(m + 4), 4);
    for (int i = 1; i < m; ++i) pts.Add(points[uint32_t(i % n)]);
    kts.Add(0.0);
    for (int j = 0; j <= K; ++j)
        for (int c = 0; c < 3; ++c) kts.Add(double(j));
    kts.Add(double(K));
    return InitUnitWeights(nurbs, 4, pts, kts, ncf_Bezier);
}

bool MbBezier::Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const {
    if (uppersIndex < 5 || nSplines < 1) return false;
    PieceRegionOf r;
    const PieceStart start = StartPiece(*this, nurbs, t1, t2, sense, flag, r);
    if (start != PieceStart::Cut) return start == PieceStart::Done;
    const double A = r.A;
    double B = r.B;
    const bool acrossSeam = r.acrossSeam;
    const int n = int(points.Count()), K = nSplines;
    const double reg = Math::paramRegion;
    if (acrossSeam) B += K;
    const int jA = int(std::floor(A + reg)) + 1, jB = int(std::floor(B - reg));
    const bool inner = jA <= jB;
    const double E = inner ? jA - A : B - A;
    const double F = inner ? jB - B : -E;
    // Entry of through point j (its parameter continued past the seam).
    const auto through = [&](int j) { return 3 * (j % K) + 1; };
    const auto entry = [&](int i) { return points[uint32_t(((i % n) + n) % n)]; };

    SArray<MbCartPoint> pts(0, 8);
    SArray<double> kts(0, 8);
    const MbCartPoint pA = PointAt(*this, A), pB = PointAt(*this, B);
    for (int c = 0; c < 4; ++c) kts.Add(A);
    pts.Add(pA);
    pts.Add(pA + FirstDerAt(*this, A + reg) * (E / 3.0));
    for (int j = jA; j <= jB; ++j) {
        const int e = through(j);
        MbCartPoint left = entry(e - 1), right = entry(e + 1);
        const MbCartPoint q = entry(e);
        // The handles beside the cut ends shrink with their spans.
        if (j == jA) left = q + (left - q) * E;
        if (j == jB) right = q + (right - q) * (B - jB);
        pts.Add(left);
        pts.Add(q);
        pts.Add(right);
        for (int c = 0; c < 3; ++c) kts.Add(double(j));
    }
    pts.Add(pB + FirstDerAt(*this, B - reg) * (F / 3.0));
    pts.Add(pB);
    for (int c = 0; c < 4; ++c) kts.Add(B);
    return InitUnitWeights(nurbs, 4, pts, kts, ncf_Bezier, sense);
}

// --- cubic spline -------------------------------------------------------------------

bool MbCubicSpline::Nurbs(MbNurbs& nurbs, bool) const {
    const int n = int(points.Count());
    if (params.Count() < 2 || n < 2 || derivs.Count() < uint32_t(n)) return false;
    const MbVector& m0 = derivs[0];
    const MbVector& mn = closed ? derivs[0] : derivs[uint32_t(n - 1)];
    return nurbs.CreateNURBS4(points, params, m0, mn, closed, false, false);
}

bool MbCubicSpline::Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool) const {
    std::unique_ptr<MbCurve2D> piece(TrimmedBreak(t1, t2, sense));
    return piece && piece->Nurbs(nurbs, true);
}

// --- Hermite spline --------------------------------------------------------------------

bool MbHermit::Nurbs(MbNurbs& nurbs, bool) const {
    const int n = int(points.Count());
    if (uppersIndex <= 0 || int(nodeParams.Count()) < n) return false;
    SArray<MbCartPoint> pts(uint32_t(n), 4);
    SArray<MbVector> ders(uint32_t(n), 4);
    SArray<double> pars(nodeParams.Count(), 4);
    for (int i = 0; i < n; ++i) {
        pts.Add(PointAt(*this, nodeParams[uint32_t(i)]));
        ders.Add(FirstDerAt(*this, nodeParams[uint32_t(i)]));
    }
    const int count = closed ? n + 1 : n;
    for (int i = 0; i < count && i < int(nodeParams.Count()); ++i) pars.Add(nodeParams[uint32_t(i)]);
    return nurbs.CreateNURBS4(pts, ders, pars, closed);
}

bool MbHermit::Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const {
    if (uppersIndex <= 0 || nSplines <= 0 || int(nodeParams.Count()) < nSplines + 1) return false;
    const int last = nSplines, count = int(nodeParams.Count());
    const double period = nodeParams[uint32_t(last)] - nodeParams[0];
    PieceRegionOf r;
    const PieceStart start = StartPiece(*this, nurbs, t1, t2, sense, flag, r);
    if (start != PieceStart::Cut) return start == PieceStart::Done;
    const double A = r.A;
    double B = r.B;
    const bool whole = r.whole, acrossSeam = r.acrossSeam;
    int iA = 0, iB = 0, hint = 0;
    ArFind(nodeParams, A, iA);
    hint = iA;
    ArFind(nodeParams, B, hint);
    iB = hint - 1;
    if (iA >= 0 && iA < count && iB < last) {
        if (std::fabs(nodeParams[uint32_t(iA)] - A) < Math::paramEpsilon) ++iA;
        if (iB >= 0 && std::fabs(nodeParams[uint32_t(iB)] - B) < Math::paramEpsilon) --iB;
        if (acrossSeam) {
            iB += count;
            B += period;
        }
    } else {
        iA = 0;
        iB = -1;
    }
    SArray<MbCartPoint> pts(0, 8);
    SArray<MbVector> ders(0, 8);
    SArray<double> pars(0, 8);
    const auto sample = [&](double t, double at) {
        pts.Add(PointAt(*this, t));
        ders.Add(FirstDerAt(*this, t));
        pars.Add(at);
    };
    sample(A, A);
    for (int i = iA; i <= iB; ++i) {
        if (acrossSeam && i == count) continue;
        double t = nodeParams[uint32_t(i % count)];
        if (acrossSeam && t < A) t += period;
        // The node that closes the loop coincides with the first: skip repeats.
        if (t <= pars[pars.Count() - 1] + Math::paramEpsilon) continue;
        sample(nodeParams[uint32_t(i % count)], t);
    }
    const bool closedPiece = whole && closed;
    if (closedPiece)
        pars.Add(B); // the closing parameter: the loop returns to its start
    else if (B > pars[pars.Count() - 1] + Math::paramEpsilon)
        sample(B, B);
    if (!nurbs.CreateNURBS4(pts, ders, pars, closedPiece)) return false;
    if (sense < 1) nurbs.Inverse();
    return true;
}

// --- NURBS ------------------------------------------------------------------------------

bool MbNurbs::Nurbs(MbNurbs& nurbs, bool) const {
    if (&nurbs != this) nurbs.Init(*this);
    return true;
}

bool MbNurbs::Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool) const {
    if (&nurbs == this) return false;
    double A = 0.0, B = 0.0;
    bool whole = true, acrossSeam = false;
    MbCartPoint region = sense >= 0 ? MbCartPoint(t1, t2) : MbCartPoint(t2, t1);
    if (!CheckTrimmedRgn(tMin, tMax, closed, region, whole, acrossSeam)) return false;
    A = region.x;
    B = region.y;
    const double eps = Math::paramEpsilon;
    if (whole && (std::fabs(A - tMin) < eps || (acrossSeam && std::fabs(A - tMax) < eps))) {
        nurbs.Init(*this);
        if (sense < 0) nurbs.Inverse();
        return true;
    }
    if (acrossSeam) {
        // The cut runs on an open copy of two turns of the curve (its poles
        // and periodic knots unrolled twice), from A on the first turn to B
        // on the second: the seam stays the curve's own knots, with no joint
        // to smooth away afterwards.
        MbNurbs twice;
        if (!TwoTurns(twice)) return false;
        if (!twice.NurbsPlus(nurbs, A, B + (tMax - tMin))) {
            // A at the very end of the first turn: only the start is left.
            if (!(tMax - A <= eps) || !NurbsPlus(nurbs, tMin, B)) return false;
        }
    } else if (!NurbsPlus(nurbs, A, B)) {
        return false;
    }
    if (sense < 0) nurbs.Inverse();
    if (whole && closed) nurbs.UnClamped(true);
    return true;
}

bool MbNurbs::TwoTurns(MbNurbs& result) const {
    const int k = degree, n = int(points.Count());
    // A closed curve of n poles keeps n + 2k - 1 periodic knots.
    if (!closed || k < 2 || n < 2 || int(knots.Count()) != n + 2 * k - 1) return false;
    const double period = tMax - tMin;
    const int count = 2 * n + k - 1;
    SArray<MbCartPoint> pts(uint32_t(count), 1);
    SArray<double> wts(uint32_t(count), 1), kts(uint32_t(count + k), 1);
    for (int i = 0; i < count; ++i) {
        pts.Add(points[uint32_t(i % n)]);
        wts.Add(weights[uint32_t(i % n)]);
    }
    for (int i = 0; i < count + k; ++i)
        kts.Add(i < n + 2 * k - 1 ? knots[uint32_t(i)] : knots[uint32_t(i - n)] + period);
    result.Init(k, false, pts, wts, kts, ncf_Free);
    return result.degree == k && !result.closed && result.tMin == tMin &&
           std::fabs(result.tMax - (tMin + 2.0 * period)) <= Math::paramEpsilon * period;
}

// The control points, weights and knots of an open curve that the spans of
// t1 and t2 and those between reach (k - 1 points before the span of t1,
// the knots to k past that of t2), unclamped as they lie: inserting knots at
// t1 and t2 there takes the very steps it takes on the whole curve (each
// step reads only the k points and 2k knots about its span), and cutting
// at them leaves the very same piece.
bool MbNurbs::WindowSpan(double t1, double t2, int& first, int& last) const {
    const int k = degree, p = k - 1, n = int(points.Count());
    if (k < 2 || n < k || int(weights.Count()) != n || int(knots.Count()) != n + k || !std::isfinite(t1) ||
        !std::isfinite(t2))
        return false;
    first = Interv(t1) - p;
    last = Interv(t2);
    if (first < 0 || last < first + p || last >= n) return false;
    // Knots repeated more often than the order at t1 or t2 keep the points
    // beside them in the cut: those are taken too (the knots inserted snap
    // to knots within kEps52).
    const double* U = knots.GetAddr();
    while (first > 0 && U[first - 1] >= t1 - 2.0 * kEps52) --first;
    while (last + 1 < n && U[last + k + 1] <= t2 + 2.0 * kEps52) ++last;
    return true;
}

bool MbNurbs::Window(double t1, double t2, MbNurbs& window) const {
    int first = 0, last = 0;
    if (!WindowSpan(t1, t2, first, last)) return false;
    const int k = degree, p = k - 1;
    const double* U = knots.GetAddr();
    window.degree = k;
    window.closed = false;
    window.form = form;
    // Room for the knots the cut inserts (k at either end) without growing;
    // a window cut again and again keeps the room it has.
    const uint32_t count = uint32_t(last - first + 1), room = uint32_t(2 * k);
    auto clear = [](auto& items, uint32_t size) {
        items.ReallocItems(std::max(items.Capacity(), size), true);
    };
    clear(window.points, count + room);
    clear(window.weights, count + room);
    clear(window.knots, count + uint32_t(k) + room);
    std::copy(points.GetAddr() + first, points.GetAddr() + last + 1, window.points.AppendItems(count));
    std::copy(weights.GetAddr() + first, weights.GetAddr() + last + 1, window.weights.AppendItems(count));
    std::copy(U + first, U + last + k + 1, window.knots.AppendItems(count + uint32_t(k)));
    window.SyncUppers();
    window.SizeWorkspaces();
    window.tMin = window.knots[uint32_t(p)];
    window.tMax = window.knots[uint32_t(last - first + 1)];
    window.Refresh();
    return true;
}

bool MbNurbs::NurbsPlus(MbNurbs& result, double t1, double t2) const {
    if (&result == this) return false;
    MbNurbs cut;
    if (!CutPiece(cut, t1, t2)) return false;
    result.Init(cut);
    return true;
}

bool MbNurbs::CutPiece(MbNurbs& cut, double t1, double t2) const {
    if (!(t2 - t1 > Math::paramEpsilon) || &cut == this) return false;
    if (!closed && Window(t1, t2, cut)) {
        // Only the control points whose spans reach into [t1, t2] are cut:
        // a piece of a long curve costs its own spans, not the whole curve.
    } else {
        cut.Init(*this);
        if (cut.closed && !cut.UnClamped(false)) return false;
    }
    const int k = cut.degree;
    if (k < 2) return false;
    cut.InsertKnots(t1, k, kEps52);
    cut.InsertKnots(t2, k, kEps52);
    // The knots before t1 go, each with the point of its place, all at once.
    uint32_t before = 0;
    while (before < cut.knots.Count() && cut.knots[before] < t1 && before < cut.points.Count()) ++before;
    auto dropFront = [before](auto& items) {
        const uint32_t kept = std::min(before, items.Count());
        std::copy(items.begin() + kept, items.end(), items.begin());
        for (uint32_t i = 0; i < kept; ++i) items.RemoveAt(items.Count() - 1);
    };
    dropFront(cut.knots);
    dropFront(cut.points);
    dropFront(cut.weights);
    if (cut.knots.Count() == 0 || !(cut.knots[0] >= t1)) return false;
    while (cut.knots.Count() > 0 && cut.knots[cut.knots.Count() - 1] > t2 && cut.points.Count() > 0) {
        cut.knots.RemoveAt(cut.knots.Count() - 1);
        cut.points.RemoveAt(cut.points.Count() - 1);
        cut.weights.RemoveAt(cut.weights.Count() - 1);
    }
    if (cut.knots.Count() == 0 || !(cut.knots[cut.knots.Count() - 1] <= t2)) return false;
    cut.SyncUppers();
    if (!Accepts(k, false, int(cut.points.Count()), int(cut.weights.Count()), int(cut.knots.Count())))
        return false;
    cut.tMin = t1;
    cut.tMax = t2;
    cut.FillClosingIntervals();
    cut.Refresh();
    return true;
}

int MbNurbs::CutPiecePoles(MbNurbsPiecePoles& poles, double t1, double t2) const {
    using Poles = MbNurbsPiecePoles;
    if (!(t2 - t1 > Math::paramEpsilon)) return 0;
    int first = 0, last = 0;
    const int k = degree;
    if (closed || k > Poles::kMaxOrder || !WindowSpan(t1, t2, first, last)) return -1;
    // The window is copied 2k places into the room: the knots inserted go
    // before it or after it, whichever moves fewer, k at either end.
    const int n = last - first + 1, front = 2 * k;
    if (front + n + 2 * k > Poles::kPointRoom || front + n + 3 * k > Poles::kKnotRoom) return -1;
    poles.order = k;
    std::copy(points.GetAddr() + first, points.GetAddr() + last + 1, poles.points + front);
    std::copy(weights.GetAddr() + first, weights.GetAddr() + last + 1, poles.weights + front);
    std::copy(knots.GetAddr() + first, knots.GetAddr() + last + k + 1, poles.knots + front);
    // The window's arrays as InsertKnots reads and changes those of a curve.
    struct Arrays {
        Poles& room;
        MbCartPoint* pts;
        double* wts;
        double* u;
        int order, pointCount, knotCount;
        int Order() const { return order; }
        int PointCount() const { return pointCount; }
        int KnotCount() const { return knotCount; }
        int KnotUpper() const { return knotCount - 1; }
        double Knot(int i) const { return u[i]; }
        int Interv(double x) const {
            const int lo = order - 1, hi = std::max(knotCount - 1 - order, lo);
            return nurbs_detail::SpanOf(u, knotCount, lo, hi, x);
        }
        MbHomogeneous Pw(int i) const {
            const int m = pointCount;
            i = ((i % m) + m) % m;
            MbHomogeneous h;
            h.Set(pts[i], wts[i]);
            return h;
        }
        void SetPw(int i, const MbHomogeneous& h) {
            h.GetCartPoint(pts[i]);
            wts[i] = h.w;
        }
        void OpenPoints(int i, int r) {
            if (i <= pointCount - i && pts - room.points >= r) {
                std::copy(pts, pts + i, pts - r);
                std::copy(wts, wts + i, wts - r);
                pts -= r;
                wts -= r;
            } else {
                std::copy_backward(pts + i, pts + pointCount, pts + pointCount + r);
                std::copy_backward(wts + i, wts + pointCount, wts + pointCount + r);
            }
            pointCount += r;
        }
        void InsertKnots(int i, double x, int r) {
            if (i <= knotCount - i && u - room.knots >= r) {
                std::copy(u, u + i, u - r);
                u -= r;
            } else {
                std::copy_backward(u + i, u + knotCount, u + knotCount + r);
            }
            std::fill(u + i, u + i + r, x);
            knotCount += r;
        }
    } arrays{poles, poles.points + front, poles.weights + front, poles.knots + front, k, n, n + k};
    nurbs_detail::InsertKnotsOpen(arrays, t1, k, kEps52);
    nurbs_detail::InsertKnotsOpen(arrays, t2, k, kEps52);
    // CutPiece's ends: the knots before t1 go with the points of their
    // places, then those past t2 with the last points.
    const double* u = arrays.u;
    int before = 0;
    while (before < arrays.knotCount && u[before] < t1 && before < arrays.pointCount) ++before;
    int kept = arrays.pointCount - before, keptKnots = arrays.knotCount - before;
    if (keptKnots == 0 || !(u[before] >= t1)) return 0;
    while (keptKnots > 0 && u[before + keptKnots - 1] > t2 && kept > 0) {
        --keptKnots;
        --kept;
    }
    if (keptKnots == 0 || !(u[before + keptKnots - 1] <= t2)) return 0;
    if (!Accepts(k, false, kept, kept, keptKnots)) return 0;
    poles.from = int(arrays.pts - poles.points) + before;
    poles.count = kept;
    return 1;
}
