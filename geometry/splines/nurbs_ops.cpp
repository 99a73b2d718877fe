// NURBS representation changes: decomposition into Bezier segments, degree
// elevation, joining curves end to start, extension by tangent straight
// pieces and reversal. All work on the open form; a closed curve is opened
// first and, where the operation keeps closedness, closed again.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/nurbs_detail.h"
#include "geometry/splines/spline_helpers.h"

using nurbs_detail::ClearItems;
using nurbs_detail::kEps52;

bool MbNurbs::DecomposeCurve() {
    const int k = degree, p = k - 1;
    if (k < 2 || int(points.Count()) < k) return false;
    // The walk needs the open form: a closed curve that cannot be opened fails.
    if (closed && !UnClamped(false)) return false;
    int b = k, end = knotUpper - k;
    while (b <= end) {
        const int m = KnotMultiplicity(b);
        if (m > k) return false;
        if (m == k) {
            if (!(std::fabs(points[uint32_t(b)].x - points[uint32_t(b - 1)].x) <= Math::FineEps) ||
                !(std::fabs(points[uint32_t(b)].y - points[uint32_t(b - 1)].y) <= Math::FineEps) ||
                !(std::fabs(weights[uint32_t(b)] - weights[uint32_t(b - 1)]) <= Math::FineEps))
                return false;
            knots.RemoveAt(uint32_t(b));
            RemovePw(b);
            SyncUppers();
            --end;
            b += p;
        } else if (m < p) {
            double t = knots[uint32_t(b)];
            InsertKnots(t, p, kEps52);
            end = knotUpper - k;
            b += p;
        } else {
            b += p;
        }
    }
    Refresh();
    return true;
}

bool MbNurbs::RaiseDegree(int newDegree, double tol) {
    // Raised on a copy and compared: closing the raised curve again can fail
    // to remove the knots of the seam, and then the curve stays as it was.
    MbNurbs work(*this);
    if (!work.RaiseDegreeInPlace(newDegree, tol) || work.closed != closed || work.degree != newDegree ||
        !(std::fabs(work.tMin - tMin) <= Math::paramEpsilon) ||
        !(std::fabs(work.tMax - tMax) <= Math::paramEpsilon))
        return false;
    MbRect box;
    for (const MbCartPoint& p : points) box.Include(p);
    const double allowed =
        std::max({tol, Math::LengthEps, 1e-9 * std::hypot(box.xmax - box.xmin, box.ymax - box.ymin)});
    const int samples = 4 * int(knots.Count()) + 16;
    for (int i = 0; i <= samples; ++i) {
        double a = tMin + (tMax - tMin) * i / samples, b = a;
        MbCartPoint p, q;
        PointOn(a, p);
        work.PointOn(b, q);
        if (!(p.DistanceToPoint(q) <= allowed)) return false;
    }
    Init(work);
    return true;
}

bool MbNurbs::RaiseDegreeInPlace(int newDegree, double tol) {
    const int k = degree;
    if (k <= 1 || k >= newDegree || newDegree > kMaxStoredOrder) return false;
    const bool wasClosed = closed;
    if (!DecomposeCurve()) return false;
    // The walk below takes the Bezier form: k equal knots at each end, every
    // interior knot k - 1 times and the points that takes. A curve that Read
    // accepted but decomposition cannot bring there is refused before the
    // arrays are written.
    {
        const int n = int(points.Count()), count = int(knots.Count());
        if (count != n + k || int(weights.Count()) != n || (n - 1) % (k - 1) != 0) return false;
        for (int j = 1; j < k; ++j)
            if (knots[uint32_t(j)] != knots[0] ||
                knots[uint32_t(count - 1 - j)] != knots[uint32_t(count - 1)])
                return false;
        for (int j = k; j < count - k; j += k - 1)
            for (int m = 1; m < k - 1; ++m)
                if (knots[uint32_t(j + m)] != knots[uint32_t(j)]) return false;
    }
    PArray<SArray<double>> rows;
    int t = 0, Q = 0, p = 0;
    GetBinomialMatrix(k, newDegree, rows, t, Q, p);
    if (int(rows.Count()) != Q + 1) return false;
    {
        const double u = knots[uint32_t(k - 1)];
        knots.InsertCopies(uint32_t(k), uint32_t(std::max(t, 0)), u);
    }
    int s = k + t, i = 0;
    std::vector<MbHomogeneous> temp(size_t(p + 1));
    while (s < int(knots.Count()) - 1) {
        const double u = knots[uint32_t(s)];
        knots.InsertCopies(uint32_t(s), uint32_t(std::max(t, 0)), u);
        s += t;
        for (int j = 0; j <= p; ++j) temp[size_t(j)] = Pw(i + j);
        const int l = i + p;
        for (int a = 1; a <= Q - 1; ++a) {
            ++i;
            MbHomogeneous h;
            const SArray<double>& row = *rows[uint32_t(a)];
            for (int j = 0; j <= p; ++j)
                if (row[uint32_t(j)] != 0.0) h = h + temp[size_t(j)] * row[uint32_t(j)];
            if (i < l)
                SetPw(i, h);
            else
                InsertPw(i, h);
        }
        ++i;
        s += p;
    }
    SyncUppers();
    degree = newDegree;
    SizeWorkspaces();
    ClearItems(closingIntervals);
    for (int c = 1; c < newDegree; ++c) closingIntervals.Add(1.0);
    SyncRange();
    if (p - 1 > 0) {
        int A = newDegree, end = knotUpper - newDegree;
        while (A <= end) {
            RemoveKnot(A, p - 1, tol, Math::FineEps);
            A += t + 1;
            end -= p - 1;
        }
    }
    if (wasClosed) UnClamped(true);
    Refresh();
    return true;
}

bool MbNurbs::ReductionDegree(int, double) { return false; }

void MbNurbs::AddCurve(MbNurbs& other, bool smooth) {
    if (degree < 2 || other.degree < 2 || points.Count() < 2 || other.points.Count() < 2 || &other == this)
        return;
    // Built on copies: a failure leaves both curves as they were.
    MbNurbs head(*this), tail(other);
    head.UnClamped(false);
    tail.UnClamped(false);
    if (head.degree < tail.degree) {
        if (!head.RaiseDegree(tail.degree, Math::paramEpsilon)) return;
    } else if (tail.degree < head.degree) {
        if (!tail.RaiseDegree(head.degree, Math::paramEpsilon)) return;
    }
    if (head.closed || tail.closed) return;
    other.Init(tail);

    // Matching weights at the joint: the appended curve is scaled (which does
    // not change its shape) so that its first weight equals the last one here.
    const double wLast = head.weights[head.weights.Count() - 1];
    const double wFirst = tail.weights[0];
    if (wFirst != 0.0 && std::isfinite(wLast / wFirst) && wLast / wFirst != 1.0)
        for (double& w : tail.weights) w *= wLast / wFirst;

    const int k = head.degree;
    for (uint32_t i = 1; i < tail.points.Count(); ++i) {
        head.points.Add(tail.points[i]);
        head.weights.Add(tail.weights[i]);
    }
    const int oldUpper = head.knotUpper;
    head.knots.RemoveAt(head.knots.Count() - 1);
    const int J = oldUpper - 1;
    const double shift = head.knots[uint32_t(J)] - tail.knots[0];
    for (int i = k; i <= tail.knotUpper; ++i) head.knots.Add(tail.knots[uint32_t(i)] + shift);
    head.SyncUppers();
    head.closed = false;
    head.form = ncf_Free;
    head.SyncRange();
    if (smooth) head.RemoveKnot(J, k, Math::paramEpsilon, Math::FineEps);
    head.Refresh();
    Init(head);
    Refresh();
}

void MbNurbs::AddCurves(PArray<MbNurbs>& curves) {
    for (uint32_t i = 0; i < curves.Count(); ++i)
        if (curves[i]) AddCurve(*curves[i], true);
}

bool MbNurbs::ExtendNurbs(double t1, double t2, bool smooth) {
    const int k = degree;
    if (closed || k < 2 || !(t2 > t1) || points.Count() < 2) return false;
    double d = tMin - t1;
    if (d > kEps52) {
        if (d > Math::paramEpsilon) {
            double t = tMin;
            MbVector D;
            FirstDer(t, D);
            const MbCartPoint P0 = points[0];
            SArray<MbCartPoint> pts(2, 2);
            pts.Add(P0 - D * d);
            pts.Add(P0);
            SArray<double> wts(2, 4), kts(4, 4);
            wts.Add(weights[0]);
            wts.Add(weights[0]);
            kts.Add(t1);
            kts.Add(t1);
            kts.Add(tMin);
            kts.Add(tMin);
            // The piece is joined on a copy: a join that cannot be made leaves
            // this curve as it was.
            MbNurbs joined, rest(*this);
            joined.Init(2, false, pts, wts, kts, ncf_Free);
            joined.AddCurve(rest, smooth);
            if (joined.GetPointsCount() <= 2) return false;
            Init(joined);
        } else {
            for (int i = 0; i < k; ++i) knots[uint32_t(i)] = t1;
            tMin = t1;
            Refresh();
        }
    }
    d = t2 - tMax;
    if (d > kEps52) {
        if (d > Math::paramEpsilon) {
            double t = tMax;
            MbVector D;
            FirstDer(t, D);
            const MbCartPoint Pn = points[points.Count() - 1];
            const double wn = weights[weights.Count() - 1];
            SArray<MbCartPoint> pts(2, 2);
            pts.Add(Pn);
            pts.Add(Pn + D * d);
            SArray<double> wts(2, 4), kts(4, 4);
            wts.Add(wn);
            wts.Add(wn);
            kts.Add(tMax);
            kts.Add(tMax);
            kts.Add(t2);
            kts.Add(t2);
            MbNurbs piece;
            piece.Init(2, false, pts, wts, kts, ncf_Free);
            AddCurve(piece, smooth);
        } else {
            const int count = int(knots.Count());
            for (int i = count - k; i < count; ++i) knots[uint32_t(i)] = t2;
            tMax = t2;
            Refresh();
        }
    }
    return true;
}

void MbNurbs::Inverse() {
    const bool wasClosed = closed;
    if (wasClosed && !UnClamped(false)) return;
    if (points.Count() == 0) return;
    ArInvert(0, uppersIndex, points);
    std::reverse(weights.begin(), weights.end());
    const double c = tMin + tMax;
    const int k = degree;
    int i = k, j = knotUpper - k;
    while (j > i) {
        const double a = knots[uint32_t(i)], b = knots[uint32_t(j)];
        knots[uint32_t(i)] = c - b;
        knots[uint32_t(j)] = c - a;
        ++i;
        --j;
    }
    if (i == j) knots[uint32_t(i)] = c - knots[uint32_t(i)];
    if (wasClosed) UnClamped(true);
    Refresh();
}
