// The NURBS curve: data, constructors, initialisers, knot vectors,
// reparametrisation and the stream record.
#include "geometry/splines/nurbs.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs_detail.h"
#include "geometry/splines/spline_helpers.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

// Builds rational B-spline curves from poles, conic data, waves or foreign arrays, keeps their
// knot vectors in step with the poles, and stores them. The field degree holds the order k, one
// more than the polynomial degree. An open curve of n poles has n + k knots, a closed periodic one
// n + 2k - 1, and the range runs from knots[k - 1] to knots[count - k]. Initialisers first set
// order, poles, weights and knots, then derive the upper indices, workspaces, closing intervals
// and range from them, and finish with Refresh, which drops the cached span.
IMP_PERSISTENT_CLASS(MbNurbs);

using nurbs_detail::ClearItems;
using nurbs_detail::kEps52;

// --- construction --------------------------------------------------------------

MbNurbs::MbNurbs() = default;

MbNurbs::MbNurbs(TapeInit init) : MbPolyCurve(init) {}

// The evaluation caches are copied together with cachedSpan. Copying the index without the
// coefficients would make the copy evaluate a span it does not hold.
MbNurbs::MbNurbs(const MbNurbs& other)
    : MbPolyCurve(other), degree(other.degree), knotUpper(other.knotUpper), form(other.form),
      knots(other.knots), weights(other.weights), closingIntervals(other.closingIntervals), tMin(other.tMin),
      tMax(other.tMax), spanCoeffs(other.spanCoeffs), spanPlain(other.spanPlain), homDerivs(other.homDerivs),
      spanSteep(other.spanSteep), spanOrigin(other.spanOrigin), curveSteep(other.curveSteep),
      cachedSpan(other.cachedSpan) {}

MbNurbs::MbNurbs(int k, const SArray<MbCartPoint>& pts, bool isClosed) { Init(k, pts, isClosed); }

MbNurbs::MbNurbs(const SArray<MbCartPoint>& p) {
    if (p.Count() < 4) return;
    // p[0], p[1], p[2] are the poles and p[3] a point the conic passes through. With p[3] as
    // origin, (1-s)^2 a + 2s(1-s)w b + s^2 c = 0; the cross product with b gives s, and the larger
    // coordinate of b then gives w. For poles (0,0), (1,2), (2,0) and the point (1,1), A = B = -1,
    // so s = 0.5 and w = 0.5 / 0.5 = 1, a parabola.
    const MbVector a = p[0] - p[3], b = p[1] - p[3], c = p[2] - p[3];
    const double A = a.Cross(b), B = b.Cross(c), C = a.Cross(c);
    // The fallback weight is almost zero, which draws the curve close to the chord from p[0] to
    // p[2].
    double w = Math::AngleEps;
    if (std::fabs(C) * Math::AngleEps <= std::fabs(A * B)) {
        const double s =
            std::fabs(A - B) < Math::AngleEps ? 0.5 : (A - std::sqrt(std::fabs(A * B))) / (A - B);
        const bool useX = std::fabs(b.y) <= std::fabs(b.x);
        const double bc = useX ? b.x : b.y;
        const double num =
            useX ? s * s * c.x + (1 - s) * (1 - s) * a.x : s * s * c.y + (1 - s) * (1 - s) * a.y;
        const double den = 2.0 * s * (1.0 - s) * bc;
        // The fourth point at an end (s = 0 or 1) or a zero leg leaves the
        // weight undetermined: keep the fallback rather than divide by zero.
        if (den != 0.0 && std::isfinite(num / den)) w = -num / den;
    }
    // Rounds a weight close to 1 or -1 to exactly that, because the parabola test below compares
    // for equality.
    if (std::fabs(std::fabs(w) - 1.0) < Math::NewtonReg) w = w > 0 ? 1.0 : -1.0;

    const double aw = std::fabs(w);
    if (aw > 1.0)
        form = ncf_Hyperbola;
    else if (aw == 1.0)
        form = ncf_Parabola;
    else {
        // A circular arc needs legs of equal length and a middle weight equal to the sine of half
        // the angle between them, for example 0.7071 for legs at a right angle.
        const MbVector l1 = p[0] - p[1], l2 = p[2] - p[1];
        if (std::fabs(l1.Length2() - l2.Length2()) >= Math::LengthEps)
            form = ncf_Ellipse;
        else {
            const double cr = l1.Cross(l2), dt = l1.Dot(l2);
            const double phi = (cr == 0.0 && dt == 0.0) ? 0.0 : std::atan2(cr, dt);
            form = std::fabs(std::fabs(std::sin(phi / 2)) - aw) < 1.1920929e-7 ? ncf_Circle : ncf_Ellipse;
        }
    }
    degree = 3;
    points.Add(p[0]);
    points.Add(p[1]);
    points.Add(p[2]);
    weights.Add(1.0);
    weights.Add(w);
    weights.Add(1.0);
    Rebuild();
}

MbNurbs::MbNurbs(double angle, const MbCartPoint& p1, const MbCartPoint& p2) {
    double a = std::fabs(angle);
    if (!std::isfinite(a)) a = M_PI / 2;
    a = std::fmod(a, M_PI); // whole half turns off, as the subtraction loop would
    if (a > M_PI + Math::paramEpsilon) a -= M_PI;
    // Keeps a off 0 and pi, where the tangent is zero and the apex would fall onto the chord.
    a = std::clamp(a, Math::paramEpsilon, M_PI - Math::paramEpsilon);
    // a is half the angle the arc spans: the apex stands half the chord times tan(a) away from its
    // middle, with weight cos(a). Points (2,0) and (0,0) with a = pi/4 give the apex (1,1) and
    // weight 0.7071, a quarter circle. The sign of angle picks the side.
    const double half = p1.DistanceToPoint(p2) / 2;
    const double sign = angle > 0 ? 1.0 : -1.0;
    const double h = std::fabs(std::cos(a)) < Math::AngleEps ? sign * half : sign * half * std::tan(a);
    MbVector d = p1 - p2;
    const double len = d.Length();
    if (len > 0) d /= len;
    const MbCartPoint apex = (p1 + p2) * 0.5 + MbVector(-d.y, d.x) * h;
    degree = 3;
    form = ncf_Ellipse;
    points.Add(p1);
    points.Add(apex);
    points.Add(p2);
    weights.Add(1.0);
    weights.Add(std::cos(a));
    weights.Add(1.0);
    Rebuild();
}

MbNurbs::MbNurbs(const MbCartPoint& p1, const MbCartPoint& p2, double amplitude, double waveLength) {
    degree = 3;
    const double L = p1.DistanceToPoint(p2);
    // Written as negated comparisons so that NaN is refused as well. The curve then stays without
    // poles and with an empty range.
    if (!(L >= Math::LengthEps) || !(waveLength >= Math::paramEpsilon)) {
        knotUpper = -1;
        tMin = tMax = 0.0;
        Refresh();
        return;
    }
    // The wave count is bounded by what the 16-bit stream index can hold.
    const double waves = std::trunc(L / waveLength);
    const int c = waves < 1.0 ? 1 : int(std::min(waves, double(kMaxStoredIndex / 2 - 1)));
    // o is half a wave, stretched so that whole waves fill the length: L = 10 and waveLength = 4
    // give c = 2, o = 2.5 and poles at 1.25, 3.75, 6.25 and 8.75 between the ends. The poles stand
    // at twice the amplitude because a quadratic span with its ends on the axis rises only half as
    // high as its middle pole.
    const double o = L / (2.0 * c);
    const MbVector e = (p2 - p1) / L;
    const MbVector m(-e.y, e.x);
    points.Add(p1);
    for (int i = 0; i < 2 * c; ++i) {
        const double side = (i % 2 == 0) ? 2.0 * amplitude : -2.0 * amplitude;
        points.Add(p1 + e * (o / 2 + o * i) + m * side);
    }
    points.Add(p2);
    weights.Fill(points.Count(), 1.0);
    SyncUppersIndex();
    form = ncf_Free;
    DefineKnotsVector();
    SyncRange();
    SizeWorkspaces();
    Refresh();
}

// --- helpers -------------------------------------------------------------------

bool MbNurbs::Accepts(int k, bool isClosed, int n, int weightCount, int knotCount) {
    // The knot count must match exactly, since the range and the evaluation index by it: k = 4
    // with 5 poles takes 9 knots open and 12 closed.
    if (k < 2 || weightCount != n) return false;
    if (isClosed ? n < 3 : n < k) return false;
    return knotCount == (isClosed ? n + 2 * k - 1 : n + k);
}

namespace {

// The lowest value a knot may take after the given one.
double KnotFloor(double previous) {
    // The allowance is sixteen double epsilons, relative for large values and fixed for those
    // below 1.
    return previous - 16.0 * 2.220446049250313e-16 * std::max(1.0, std::fabs(previous));
}

} // namespace

bool MbNurbs::UsableData(const SArray<MbCartPoint>& pts, const SArray<double>& wts,
                         const SArray<double>& kts) {
    for (const MbCartPoint& p : pts)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    for (double w : wts)
        if (!std::isfinite(w)) return false;
    // The periodic ends of a closed curve, computed by subtraction, may step
    // back by a rounding error: only a real step back is refused.
    for (uint32_t i = 0; i < kts.Count(); ++i)
        if (!std::isfinite(kts[i]) || (i > 0 && kts[i] < KnotFloor(kts[i - 1]))) return false;
    return true;
}

void MbNurbs::SizeWorkspaces() {
    // Fill overwrites the cached coefficients, so a caller must also drop cachedSpan, as Refresh
    // does. At least one item is kept for a curve of order 0.
    const uint32_t k = uint32_t(std::max(degree, 1));
    spanCoeffs.Fill(k, MbHomogeneous());
    homDerivs.Fill(k, MbHomogeneous());
}

void MbNurbs::SyncUppers() {
    SyncUppersIndex();
    knotUpper = int(knots.Count()) - 1;
}

void MbNurbs::FillClosingIntervals() {
    ClearItems(closingIntervals);
    const int n = int(points.Count());
    // Records the last k - 1 knot intervals of a closed curve's range, knots[n] to knots[n + k -
    // 1], from which CloseKnotsVector can rebuild a periodic end. An open curve gets unit
    // intervals.
    for (int i = 0; i + 1 < degree; ++i) {
        const int a = n + i, b = n + i + 1;
        closingIntervals.Add(closed && b <= knotUpper ? knots[uint32_t(b)] - knots[uint32_t(a)] : 1.0);
    }
}

void MbNurbs::SyncRange() {
    const int count = int(knots.Count());
    // The last condition keeps tMax from lying before tMin. For k = 3, the open knots 0, 0, 0, 1,
    // 2, 2, 2 give the range 0..2 and the closed knots -2, -1, ..., 6 give 0..4.
    if (degree >= 1 && count >= degree && count - degree >= degree - 1) {
        tMin = knots[uint32_t(degree - 1)];
        tMax = knots[uint32_t(count - degree)];
    } else {
        tMin = tMax = 0.0;
    }
}

void MbNurbs::Empty() {
    degree = 0;
    knotUpper = -1;
    form = ncf_Free;
    knots.SetCapacity(0, true);
    weights.SetCapacity(0, true);
    closingIntervals.SetCapacity(0, true);
    homDerivs.SetCapacity(0, true);
    spanCoeffs.SetCapacity(0, true);
    tMin = tMax = 0.0;
    cachedSpan = kNoSpan;
    SyncUppersIndex();
    MbPolyCurve::Refresh();
}

// --- initialisation -------------------------------------------------------------

void MbNurbs::Init(int k, bool isClosed, const SArray<MbCartPoint>& pts, const SArray<double>& wts,
                   const SArray<double>& kts, NurbsCurveForm frm) {
    // Refused data leaves the curve as it was; nothing is assigned before both tests pass.
    if (!Accepts(k, isClosed, int(pts.Count()), int(wts.Count()), int(kts.Count())) ||
        !UsableData(pts, wts, kts))
        return;
    degree = k;
    closed = isClosed;
    if (&pts != &points) points = pts;
    if (&wts != &weights) weights = wts;
    if (&kts != &knots) knots = kts;
    form = frm;
    SyncUppers();
    SizeWorkspaces();
    FillClosingIntervals();
    SyncRange();
    SetClamped();
    Refresh();
}

void MbNurbs::Init(int k, const SArray<MbCartPoint>& pts, bool isClosed) {
    const int n = int(pts.Count());
    if (n < 2) return;
    // The order cannot exceed the number of poles, so a request for order 4 with 3 poles yields
    // order 3. The knots follow in Rebuild.
    degree = std::clamp(k, 2, n);
    closed = isClosed;
    if (&pts != &points) points = pts;
    weights.Fill(uint32_t(n), 1.0);
    ClearItems(knots);
    knots.Reserve(uint32_t(n + degree + (isClosed ? degree - 1 : 0)));
    ClearItems(closingIntervals);
    form = ncf_Free;
    Rebuild();
}

void MbNurbs::Init(int k, bool isClosed, const double* xy, const double* knotValues, int n, int knotCount) {
    if (!xy || !knotValues || n < 2 || knotCount < n + 2) return;
    const int kk = std::clamp(k, 2, n);
    // A vector that does not fit n and the order would send the evaluator
    // past the control points.
    if (knotCount != (isClosed ? n + 2 * kk - 1 : n + kk)) return;
    for (int i = 0; i < 2 * n; ++i)
        if (!std::isfinite(xy[i])) return;
    for (int i = 0; i < knotCount; ++i)
        if (!std::isfinite(knotValues[i]) || (i > 0 && knotValues[i] < KnotFloor(knotValues[i - 1]))) return;
    degree = kk;
    closed = isClosed;
    ClearItems(points);
    // xy holds the n x values first and then the n y values, not pairs.
    for (int i = 0; i < n; ++i) points.Add(MbCartPoint(xy[i], xy[n + i]));
    weights.Fill(uint32_t(n), 1.0);
    ClearItems(knots);
    for (int i = 0; i < knotCount; ++i) knots.Add(knotValues[i]);
    form = ncf_Free;
    SyncUppers();
    SizeWorkspaces();
    FillClosingIntervals();
    SyncRange();
    Refresh();
}

void MbNurbs::Init() {
    // Works on the arrays already in the object and derives the rest anew. Unlike the forms that
    // take data, it has no earlier state to fall back on, so a failed test empties the curve.
    if (!Accepts(degree, closed, int(points.Count()), int(weights.Count()), int(knots.Count())) ||
        !UsableData(points, weights, knots)) {
        Empty();
        return;
    }
    SyncUppers();
    SizeWorkspaces();
    FillClosingIntervals();
    SyncRange();
    SetClamped();
    Refresh();
}

void MbNurbs::Init(const MbNurbs& other) {
    if (&other == this) return;
    points = other.points;
    // The evaluation caches come along with the data they were computed from, so cachedSpan stays
    // valid.
    uppersIndex = other.uppersIndex;
    metricLength = other.metricLength;
    rect = other.rect;
    closed = other.closed;
    evalParam = other.evalParam;
    degree = other.degree;
    knotUpper = other.knotUpper;
    form = other.form;
    knots = other.knots;
    weights = other.weights;
    closingIntervals = other.closingIntervals;
    tMin = other.tMin;
    tMax = other.tMax;
    spanCoeffs = other.spanCoeffs;
    spanPlain = other.spanPlain;
    homDerivs = other.homDerivs;
    spanSteep = other.spanSteep;
    spanOrigin = other.spanOrigin;
    curveSteep = other.curveSteep;
    cachedSpan = other.cachedSpan;
}

bool MbNurbs::InitParasolid(int k, bool isClosed, bool rational, int vertexCount, const double* vertices,
                            int vertexDoubles, const int* multiplicities, int multiplicityCount,
                            const double* knotValues, int knotValueCount, double scale) {
    if (k < 2 || !vertices || !multiplicities || !knotValues || vertexDoubles < k ||
        multiplicityCount != knotValueCount || multiplicityCount < 2)
        return false;
    // Everything is built aside and committed only when it all succeeds.
    SArray<double> kts(0, 4);
    // Expands the distinct knots by their multiplicities and returns the last index. The vertex
    // count must then be the knot count less the order, with 2 numbers per vertex, or 3 when
    // rational.
    const int upper = ParasolidInitKnots(kts, k, multiplicities, knotValues, multiplicityCount);
    if (upper <= 0 || int(kts.Count()) != upper + 1) return false;
    const int dim = rational ? 3 : 2;
    if (vertexCount != upper - (k - 1) || vertexDoubles % dim != 0 || vertexCount != vertexDoubles / dim)
        return false;
    int n = vertexCount;
    if (isClosed) {
        // A periodic input repeats its first k - 1 vertices at the end, and these are dropped.
        // Where r knots before knots[k - 1] equal it, r knots are added at the end and r vertices
        // kept, so the count stays n + 2k - 1: k = 4 with 10 vertices gives n = 7 and 14 knots for
        // r = 0, or n = 8 and 15 knots for r = 1.
        n = vertexCount - (k - 1);
        int r = 0;
        for (int i = k - 2; i >= 0 && kts[uint32_t(i)] == kts[uint32_t(k - 1)]; --i) ++r;
        // The start multiplicity mirrored at the end.
        for (int i = 2 * k - 1 - r; i <= 2 * k - 2; ++i) {
            if (i < 0 || i >= int(kts.Count()) || vertexCount >= int(kts.Count())) return false;
            kts.Add(kts[uint32_t(vertexCount)] + kts[uint32_t(i)] - kts[uint32_t(k - 1)]);
        }
        n += r;
    }
    SArray<MbCartPoint> pts(uint32_t(std::max(n, 0)), 2);
    SArray<double> wts(uint32_t(std::max(n, 0)), 4);
    for (int j = 0; j < n && j < vertexCount; ++j) {
        if (rational) {
            const double X = vertices[3 * j], Y = vertices[3 * j + 1], W = vertices[3 * j + 2];
            if (W < Math::DeterminantMin) return false;
            // Rational vertices arrive multiplied by their weight: (2, 4, 2) with scale 10 becomes
            // the pole (10, 20) of weight 2. The scale leaves the weight alone.
            pts.Add(MbCartPoint(X * scale / W, Y * scale / W));
            wts.Add(W);
        } else {
            pts.Add(MbCartPoint(vertices[2 * j] * scale, vertices[2 * j + 1] * scale));
            wts.Add(1.0);
        }
    }
    if (int(pts.Count()) != n || n < 2) return false;
    degree = k;
    closed = isClosed;
    points = pts;
    weights = wts;
    knots = kts;
    SyncUppers();
    SizeWorkspaces();
    ClearItems(closingIntervals);
    for (int i = 0; i + 1 < k; ++i) {
        if (isClosed && n + i + 1 <= knotUpper)
            closingIntervals.Add(knots[uint32_t(n + i + 1)] - knots[uint32_t(n + i)]);
        else if (!isClosed && n - 2 >= 0 && n - k + 1 > 0)
            closingIntervals.Add((knots[uint32_t(n - 2)] - knots[uint32_t(k - 1)]) / (n - k + 1));
        else
            closingIntervals.Add(1.0);
    }
    SyncRange();
    form = ncf_Free;
    Refresh();
    return true;
}

// --- knot vector ----------------------------------------------------------------

void MbNurbs::DefineKnotsVector() {
    ClearItems(knots);
    ClearItems(closingIntervals);
    const int n = int(points.Count());
    const int k = degree;
    if (k >= 1) {
        if (closed && form == ncf_Free) {
            // Uniform periodic knots that begin k - 1 steps before 0, so the range is 0..n: n = 4
            // and k = 3 give -2, -1, ..., 6.
            for (int i = 0; i < n + 2 * k - 1; ++i) knots.Add(double(i - k + 1));
        } else {
            // Clamped knots, used for closed conic forms too. Each end value stands k times, which
            // makes the curve start and end at its outer poles: n = 5 and k = 3 give 0, 0, 0, 1,
            // 2, 3, 3, 3.
            for (int i = 0; i < k; ++i) knots.Add(0.0);
            for (int i = 1; i <= n - k + 1; ++i) knots.Add(double(i));
            const double last = double(std::max(n - k + 1, 0));
            for (int i = 1; i < k; ++i) knots.Add(last);
        }
        for (int i = 1; i < k; ++i) closingIntervals.Add(1.0);
    }
    knotUpper = int(knots.Count()) - 1;
}

void MbNurbs::Rebuild() {
    SyncUppersIndex();
    // The knots are always made anew here, so values set by a caller are lost. Points, degree,
    // closed and form must be final before the call, as the vector is built from them.
    DefineKnotsVector();
    const int count = int(knots.Count());
    const int n = int(points.Count());
    if (degree < 2 || degree + 1 >= count || n < degree) {
        tMin = tMax = 0.0;
    } else {
        SyncRange();
        SizeWorkspaces();
    }
    Refresh();
}

void MbNurbs::Refresh() {
    MbPolyCurve::Refresh();
    // Coefficients cached for a span describe the old poles, weights and knots, so any change to
    // these must end here.
    cachedSpan = kNoSpan;
}

void MbNurbs::OpenKnotsVector() {
    // Turns a periodic vector into a clamped one once closed has been set to false. For k = 3 and
    // N = 4, -2, -1, ..., 6 becomes 0, 0, 0, 1, 2, 2, 2, with the intervals 1, 1 kept for
    // CloseKnotsVector. tMin, tMax and the span cache are not updated here, so SyncRange and
    // Refresh have to follow.
    if (knots.Count() == 0 || closed) return;
    const int N = int(points.Count());
    const int k = degree;
    const int count = int(knots.Count());
    if (N + 2 * k - 1 != count) return; // not a periodic vector
    closingIntervals.Fill(uint32_t(k - 1), 1.0);
    // Must run before the end knots are overwritten below, since that wipes out these intervals.
    for (int i = 0; i + 1 < k; ++i)
        closingIntervals[uint32_t(i)] = knots[uint32_t(N + i + 1)] - knots[uint32_t(N + i)];
    for (int i = 0; i < k; ++i) knots[uint32_t(i)] = knots[uint32_t(k - 1)];
    for (int i = N + 1; i <= N + k - 1; ++i) knots[uint32_t(i)] = knots[uint32_t(N)];
    knots.ReallocItems(uint32_t(count - (k - 1)), false);
    knotUpper = int(knots.Count()) - 1;
}

void MbNurbs::CloseKnotsVector() {
    // The reverse of OpenKnotsVector, for use after closed has been set to true; it too leaves the
    // range and the cache to the caller.
    if (knots.Count() == 0 || !closed) return;
    const int N = int(points.Count());
    const int k = degree;
    if (int(knots.Count()) != N + k || int(closingIntervals.Count()) < k - 1)
        return; // not a clamped vector of this curve
    // The saved intervals first restore the end of the range, on which both later loops depend.
    // With 0, 0, 0, 1, 2, 2, 2 and intervals 1, 1 this gives 0, 0, 0, 1, 2, 3, 4; the next loop
    // puts -2, -1 in front and the last one appends 5, 6.
    for (int i = N + 1; i <= N + k - 1; ++i)
        knots[uint32_t(i)] = knots[uint32_t(i - 1)] + closingIntervals[uint32_t(i - N - 1)];
    const int m = N + k - 1;
    for (int j = 1; j <= k - 1; ++j)
        knots[uint32_t(k - 1 - j)] = knots[uint32_t(k - 1)] - (knots[uint32_t(m)] - knots[uint32_t(m - j)]);
    for (int j = 1; j <= k - 1; ++j)
        knots.Add(knots[uint32_t(k - 1 + j)] - knots[uint32_t(k - 1)] + knots[uint32_t(m)]);
    knotUpper = int(knots.Count()) - 1;
}

int MbNurbs::KnotMultiplicity(int i) const {
    if (i < 0 || i > knotUpper || i >= int(knots.Count())) return 0;
    // Knots count as equal only when they match exactly. The walk back to the start of the run
    // makes the result the same for each index within it.
    const double u = knots[uint32_t(i)];
    while (i > 0 && knots[uint32_t(i - 1)] == u) --i;
    int m = 0;
    while (i + m <= knotUpper && knots[uint32_t(i + m)] == u) ++m;
    return m;
}

void MbNurbs::SetLimitParam(double t1, double t2) {
    // The negated test also refuses NaN, a reversed range and one too short to divide into spans.
    if (!(t2 - t1 > Math::paramEpsilon)) return;
    if (std::fabs(t1 - tMin) <= kEps52 && std::fabs(t2 - tMax) <= kEps52) return;
    // A curve without a parameter range has nothing to stretch.
    if (!(tMax - tMin > 0.0)) return;
    const double f = (t2 - t1) / (tMax - tMin);
    const double t0 = tMin;
    uint32_t i = 0;
    while (i < knots.Count()) {
        const double u = knots[i];
        const double v = t1 + f * (u - t0);
        // Each run of equal knots is mapped once, so it stays exactly equal.
        while (i < knots.Count() && knots[i] == u) knots[i++] = v;
    }
    // Intervals are differences, so they take the factor but no offset: mapping 0..4 onto 1..3 has
    // f = 0.5, moves knot 3 to 2.5 and shrinks an interval of 1 to 0.5.
    for (double& c : closingIntervals) c *= f;
    SyncRange();
    Refresh();
}

// --- stream ----------------------------------------------------------------------

void MbNurbs::Write(writer& out, const MbNurbs* nurbs) {
    // Checked before the first byte goes out, so a refused curve leaves no partial record. The
    // weights are written without a count of their own and Read takes one per point, hence the
    // match.
    if (nurbs->knotUpper > kMaxStoredIndex || int(nurbs->knots.Count()) != nurbs->knotUpper + 1 ||
        int(nurbs->weights.Count()) != int(nurbs->points.Count()) ||
        nurbs->closingIntervals.Count() > uint32_t(kMaxStoredIndex) || nurbs->degree > kMaxStoredIndex) {
        out.setState(iobuf::kBadFormat);
        return;
    }
    MbPolyCurve::Write(out, nurbs);
    if (!out.good()) return;
    out << static_cast<unsigned short>(nurbs->degree & 0xFFFF);
    // The index of a curve without knots, -1, goes out as 0xFFFF, which Read gets back as -1 in
    // its signed short.
    out << static_cast<unsigned short>(nurbs->knotUpper & 0xFFFF);
    out << static_cast<unsigned short>(nurbs->form & 0xFFFF);
    out << nurbs->tMin << nurbs->tMax;
    for (double w : nurbs->weights) out << w;
    for (double u : nurbs->knots) out << u;
    out << static_cast<unsigned short>(nurbs->closingIntervals.Count());
    for (double c : nurbs->closingIntervals) out << c;
}

void MbNurbs::Read(reader& in, MbNurbs* nurbs) {
    MbPolyCurve::Read(in, nurbs);
    nurbs->cachedSpan = kNoSpan;
    short k = 0, upper = 0, frm = 0;
    double t0 = 0.0, t1 = 0.0;
    if (in.good()) in >> k >> upper >> frm >> t0 >> t1;
    const int n = int(nurbs->points.Count());
    const size_t knotCount = upper >= 0 ? size_t(upper) + 1 : 0;
    // Counts beyond the data are corrupt: refused before anything is reserved.
    if (in.good() && (upper < -1 || (size_t(n) + knotCount) * 8 > in.remaining()))
        in.setState(iobuf::kBadFormat);
    // The arrays are gathered in locals, so the curve takes them over only after the checks below.
    SArray<double> wts(0, 4), kts(0, 4), closing(0, 4);
    if (in.good()) {
        wts.Reserve(uint32_t(n));
        kts.Reserve(uint32_t(knotCount));
        for (int i = 0; i < n; ++i) {
            double w = 0.0;
            in >> w;
            wts.Add(w);
        }
        for (size_t i = 0; i < knotCount; ++i) {
            double u = 0.0;
            in >> u;
            kts.Add(u);
        }
        short m = 0;
        in >> m;
        if (in.good() && (m < 0 || size_t(m) * 8 > in.remaining())) in.setState(iobuf::kBadFormat);
        for (int i = 0; in.good() && i < m; ++i) {
            double c = 0.0;
            in >> c;
            closing.Add(c);
        }
    }
    bool sound = in.good() && k >= 2 && k <= kMaxStoredOrder;
    // Knots must be finite and non-decreasing, and no value may repeat more
    // than k times: a longer run leaves spans of zero length in the range.
    int run = 0;
    for (uint32_t i = 0; sound && i < kts.Count(); ++i) {
        sound = std::isfinite(kts[i]) && (i == 0 || kts[i - 1] <= kts[i]);
        run = (i > 0 && kts[i - 1] == kts[i]) ? run + 1 : 1;
        sound = sound && run <= k;
    }
    for (uint32_t i = 0; sound && i < wts.Count(); ++i) sound = std::isfinite(wts[i]);
    if (!sound) {
        // Nothing half-read is used; the acceptance test below empties the curve.
        nurbs->degree = 0;
        ClearItems(nurbs->knots);
        ClearItems(nurbs->weights);
        nurbs->Init();
        return;
    }
    // Order and arrays are set first because the calls that follow compute the workspaces, range
    // and indices from them.
    nurbs->degree = k;
    nurbs->form = frm;
    nurbs->weights = wts;
    nurbs->knots = kts;
    nurbs->closingIntervals = closing;
    // These values are provisional: on each path below the range is set again, from the knots or
    // to zero.
    nurbs->tMin = t0;
    nurbs->tMax = t1;
    nurbs->knotUpper = int(knotCount) - 1;
    nurbs->SizeWorkspaces();
    // A record that no valid curve could have written reads as an empty
    // curve, by the same test as Init; a valid one is clamped as Init does.
    if (!Accepts(k, nurbs->closed, n, int(wts.Count()), int(kts.Count()))) {
        nurbs->Init();
        return;
    }
    // An open curve counts as clamped when its first k knots are equal and so are its last k.
    // Accepts has passed by now, so there are at least k knots and the indices stay within the
    // array.
    const bool clamped = nurbs->closed || [&] {
        for (int i = 0; i < k; ++i)
            if (kts[uint32_t(i)] != kts[uint32_t(k - 1)] ||
                kts[uint32_t(knotCount - 1 - i)] != kts[uint32_t(knotCount - k)])
                return false;
        return true;
    }();
    nurbs->SyncRange();
    nurbs->SyncUppers();
    // The stored length and box describe the stored points and stay; a record
    // that is not clamped is clamped as Init does (same shape, new caches).
    if (!clamped) {
        nurbs->SetClamped();
        nurbs->Refresh();
    }
}

void MbNurbs::InsertPoint(double, const MbCartPoint&, double) {}
