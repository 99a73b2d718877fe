// Construction, tangent rules and evaluation of the composite Bezier curve.
#include "geometry/splines/bezier.h"

#include <cmath>

#include "geometry/curves/arc.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/piece_hulls.h"

namespace {

// Arc segments: quarter turns at most; a bogus sweep is not split further.
constexpr int kMaxArcSegments = 64;

MbCartPoint Lerp(const MbCartPoint& a, const MbCartPoint& b, double s) {
    return MbCartPoint(a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s);
}

// A zero vector comes back as zero instead of being divided by its length, so in EvaluateSlope1
// two coinciding neighbours give a zero weight and not a NaN.
MbVector Unit(const MbVector& v) {
    const double l = v.Length();
    return l > 0.0 ? v / l : MbVector();
}

} // namespace

MbBezier::MbBezier(const MbBezier& other)
    : MbPolyCurve(other), nSplines(other.nSplines), formA(other.formA), evalPoint(other.evalPoint),
      evalFirst(other.evalFirst), evalSecond(other.evalSecond), evalThird(other.evalThird) {
    Refresh();
}

MbBezier::MbBezier(const SArray<MbCartPoint>& poly) {
    const uint32_t m = poly.Count();
    if (m > 0) {
        // The outer handles mirror the inner ones in the end points.
        const MbCartPoint& p0 = poly[0];
        const MbCartPoint& pl = poly[m - 1];
        const MbCartPoint r0 = m > 1 ? MbCartPoint(2.0 * p0.x - poly[1].x, 2.0 * p0.y - poly[1].y) : p0;
        const MbCartPoint r1 =
            m > 1 ? MbCartPoint(2.0 * pl.x - poly[m - 2].x, 2.0 * pl.y - poly[m - 2].y) : pl;
        points.ReallocItems(m + 2, true);
        points.Add(r0);
        for (const MbCartPoint& p : poly) points.Add(p);
        points.Add(r1);
    }
    SyncUppersIndex();
    nSplines = uppersIndex > 0 ? uppersIndex / 3 : 0;
    Refresh();
}

// The entries must already be handle triples: no tangent rule runs here, so the given handles
// survive, and only the segment count is derived from the entries.
MbBezier::MbBezier(bool isClosed, const SArray<MbCartPoint>& entries) {
    points = entries;
    closed = isClosed;
    SetNSplines();
}

MbBezier::MbBezier(const MbBezier& source, int j) {
    const int c = int(source.points.Count());
    if (c > 0) {
        // The left handle of through point j, wrapped into the array even for a negative j; the
        // six entries copied from there may run across the seam. With c = 12 and j = 3 the base is
        // 9, and entries 9, 10, 11, 0, 1, 2 are taken, the closing segment of a closed curve.
        const int base = ((3 * (j % c)) % c + c) % c;
        auto src = [&](int k) { return source.points[uint32_t((base + k) % c)]; };
        for (int i = 0; i < 6; ++i) points.Add(src(i));
        const double eps = Math::LengthEps;
        // A handle lying on its point would give the segment a zero tangent:
        // a third of the way towards the neighbouring control point instead.
        if (E(2).IsSame(E(1), eps)) E(2) = Lerp(E(1), src(3), 1.0 / 3.0);
        // Reads src(2), the handle as the source has it, so the result does not depend on whether
        // the line before has just moved E(2).
        if (E(3).IsSame(E(4), eps)) E(3) = Lerp(E(4), src(2), 1.0 / 3.0);
        nSplines = 1;
    }
    SyncUppersIndex();
    Refresh();
}

// --- initialisers ------------------------------------------------------------------------

void MbBezier::Init(const SArray<MbCartPoint>& pts, bool isClosed) {
    // Each point enters three times, as left handle, through point and right handle in one place;
    // Rebuild then pulls the handles apart. The entries are collected aside, so pts is read to the
    // end before points is replaced.
    SArray<MbCartPoint> entries(pts.Count() * 3, 2);
    for (const MbCartPoint& p : pts) {
        entries.Add(p);
        entries.Add(p);
        entries.Add(p);
    }
    points = entries;
    closed = isClosed;
    SetNSplines();
    Rebuild();
}

void MbBezier::Init(const MbBezier& other) {
    if (&other == this) return;
    points = other.points;
    uppersIndex = other.uppersIndex;
    nSplines = other.nSplines;
    closed = other.closed;
    formA = other.formA;
    ZeroCache();
    Refresh();
}

void MbBezier::InitCtrlPoints(const SArray<MbCartPoint>& poly) {
    const uint32_t m = poly.Count();
    SArray<MbCartPoint> entries(m + 2, 2);
    if (m > 0) {
        entries.Add(poly[0]);
        for (const MbCartPoint& p : poly) entries.Add(p);
        entries.Add(poly[m - 1]);
    }
    points = entries;
    SyncUppersIndex();
    // Seven polygon points become nine entries and two segments. The inner handles stay as given;
    // resetting formA to 0 only decides which rule a later recomputation uses.
    nSplines = m > 0 ? int(m - 1) / 3 : 0;
    closed = false;
    formA = 0;
    ZeroCache();
    Refresh();
}

void MbBezier::Init(const MbArc& arc) {
    const double tmin = arc.GetTMin(), tmax = arc.GetTMax();
    const double span = tmax - tmin;
    // A quarter turn is one segment, a full turn four; a sweep too short for
    // that rule still gets one.
    double count = std::trunc((span - Math::paramEpsilon) * 0.6366197723675814 + 1.0);
    // The negated test also turns a NaN into 1, and the upper limit is applied before the
    // conversion to int, so the value always fits.
    if (!(count >= 1.0)) count = 1.0;
    if (count > kMaxArcSegments) count = kMaxArcSegments;
    nSplines = int(count);
    const double dt = span / nSplines;
    // Scales an end derivative of the arc to the length of a Bezier handle. For a quarter turn dt
    // / 4 is pi / 8, which gives about 0.5523 times the derivative, the usual cubic approximation
    // of a circle.
    const double f = (4.0 / 3.0) * std::tan(dt / 4.0);
    points.ReallocItems(uint32_t(3 * (nSplines + 1)), true);
    double t = tmin;
    MbCartPoint P;
    MbVector D;
    arc.PointOn(t, P);
    t = tmin;
    arc.FirstDer(t, D);
    D *= f;
    points.Add(P);
    // The second copy is the first through point, the one before it its unused outer handle. With
    // three entries per segment and the closing copy after the loop this makes 3 * (nSplines + 1)
    // entries.
    points.Add(P);
    for (int s = 1; s <= nSplines; ++s) {
        MbCartPoint Q;
        MbVector Ev;
        t = tmin + s * dt;
        arc.PointOn(t, Q);
        t = tmin + s * dt;
        arc.FirstDer(t, Ev);
        Ev *= f;
        points.Add(P + D);
        points.Add(Q - Ev);
        points.Add(Q);
        P = Q;
        D = Ev;
    }
    points.Add(P);
    SyncUppersIndex();
    closed = false;
    formA = 0;
    ZeroCache();
    Refresh();
}

// Clears the cached values but not evalParam, the key by which Vvalue recognises them; the key has
// to be reset separately, or the zeros would be returned as a valid result.
void MbBezier::ZeroCache() const {
    evalPoint = MbCartPoint();
    evalFirst = evalSecond = evalThird = MbVector();
}

// --- segments and tangents ---------------------------------------------------------------

int MbBezier::SplineRule() const {
    const int n = GetPointsCount();
    if (n - 1 <= 0) return 0;
    // The closing segment is counted only from three through points on: four points give three
    // segments open and four closed, while two points give one either way.
    return n - 1 + (n - 1 > 1 && closed ? 1 : 0);
}

void MbBezier::SetNSplines() {
    SyncUppersIndex();
    nSplines = SplineRule();
}

void MbBezier::Rebuild() {
    SetDerives();
    Refresh();
}

// Setting the form already in force does nothing, so hand-moved handles survive it; any other
// value runs the rule over all through points and replaces them.
void MbBezier::SetFormA(int form) {
    if (form == formA) return;
    formA = form;
    Rebuild();
}

void MbBezier::SetClosed(bool c) {
    if (c == closed) return;
    // Closing adds the segment from the last through point back to point 0, so four points go from
    // three segments to four, and opening drops it again. With fewer than three through points the
    // call changes nothing, not even the flag.
    if (c) {
        if (nSplines < 2) return;
        ++nSplines;
    } else {
        if (nSplines < 3) return;
        --nSplines;
    }
    closed = c;
    // The neighbours across the seam have changed, so the rule is rerun around point 0 and around
    // the last through point; handles further in keep their values.
    SetDerives(0);
    SetDerives(closed ? nSplines - 1 : nSplines);
    Refresh();
}

void MbBezier::SetDerives() {
    if (nSplines <= 0) return;
    const int n = GetPointsCount();
    // Through point 0 comes last: its end condition reads the left handle of
    // through point 1, computed before.
    for (int k = 1; k <= n; ++k) EvaluateSlope(k % n);
}

void MbBezier::SetDerives(int i) {
    if (nSplines == 0 || i < 0 || i > nSplines) return;
    const int w = formA != 0 ? 2 : 1;
    const int n = GetPointsCount();
    if (n <= 0) return;
    // i, i + 1, ..., i + w, then i - w, ..., i - 1.
    for (int k = 0; k <= 2 * w; ++k) {
        // The division yields 1 once k passes w and shifts the index back by a full window. With i
        // = 5 and w = 1 the order is 5, 6, 4.
        const int j = i + k - (k / (w + 1)) * (2 * w + 1);
        if (closed)
            EvaluateSlope(((j % n) + n) % n);
        else if (j >= 0 && j <= nSplines)
            EvaluateSlope(j);
    }
}

void MbBezier::EvaluateSlope(int i) {
    if (formA == 0)
        EvaluateSlope0(i);
    else
        EvaluateSlope1(i);
}

void MbBezier::TwoPointHandles() {
    if (points.Count() < 5) return;
    const MbCartPoint p0 = E(1), p1 = E(4);
    const MbVector d = p1 - p0;
    E(2) = p0 + d * (2.0 / 3.0);
    E(3) = p1 - d * (2.0 / 3.0);
}

// Acts only when i is an end through point. With E(1) = (0, 0), E(3) = (2, 1) and E(4) = (3, 0)
// the handle E(2) becomes (1, 1). It reads the handle of the inner neighbour, so that one has to
// be computed first.
void MbBezier::OpenEndConditions(int i, bool resetOuter) {
    const int c = int(points.Count());
    const int n = c / 3;
    // The end segments' middle legs run parallel to their chords at a third
    // of their length: the end segments have no third derivative.
    if (i == 0 && c >= 5) E(2) = E(3) + (E(1) - E(4)) / 3.0;
    if (i == n - 1 && c >= 5) E(c - 3) = E(c - 4) + (E(c - 2) - E(c - 5)) / 3.0;
    if (resetOuter) {
        E(0) = E(1);
        E(c - 1) = E(c - 2);
    }
}

void MbBezier::EvaluateSlope0(int i) {
    const int c = int(points.Count());
    const int n = c / 3;
    const int e = 3 * i + 1;
    if (!(e > 0 && e < c) || n < 2) return;
    // The neighbours are taken across the seam even in an open curve; there the inner handle this
    // gives an end point is overwritten by the end conditions below.
    const int g = ((e - 3) % c + c) % c;
    const int f = (e + 3) % c;
    const MbCartPoint P = E(e), Pg = E(g), Pf = E(f);
    const double El = (P - Pg).Length(), D = (P - Pf).Length();
    MbCartPoint left = P, right = P;
    // Each chord direction is weighted by the other chord's length, so the shorter chord counts
    // more. For points at 0, 1 and 3 on a line, El = 1, D = 2 and T = 1/3, which puts the handles
    // at 2/3 and 5/3, a third of each chord away. If a neighbour coincides with P, both handles
    // stay on P and the division by zero is avoided.
    if (!(El < Math::LengthEps || D < Math::LengthEps)) {
        const double s = (1.0 / 3.0) / (El + D);
        const MbVector T = ((Pf - P) * (El / D) + (P - Pg) * (D / El)) * s;
        left = P - T * El;
        right = P + T * D;
    }
    E(e - 1) = left;
    if (e + 1 < c) E(e + 1) = right;
    if (closed) return;
    if (n == 2)
        TwoPointHandles();
    else
        OpenEndConditions(i, false);
    E(0) = E(1);
    E(c - 1) = E(c - 2);
}

// Takes the five through points around i, turns their four differences into unit directions and
// blends the two chords meeting at point i into a tangent. Each handle is then set a third of its
// own chord's length along that tangent, so the joint is smooth although the handles may differ in
// length.
void MbBezier::EvaluateSlope1(int i) {
    const int c = int(points.Count());
    const int ns = nSplines;
    if (ns < 2) {
        TwoPointHandles();
        return;
    }
    if (!closed && (i < 0 || i > ns)) return;
    const int N = closed ? ns : ns + 1;
    if (N < 3 || 3 * N > c) return;
    const int cp = ((i % N) + N) % N;
    const int e = 3 * cp + 1;
    auto tp = [&](int k) { return E(3 * (((k % N) + N) % N) + 1); };
    MbCartPoint W[5];
    for (int k = 0; k < 5; ++k) W[k] = tp(i + k - 2);
    if (!closed) {
        // Open ends are extended by extrapolated points.
        if (i < 2) {
            const MbCartPoint P0 = tp(0), P1 = tp(1), P2 = tp(2);
            // Continues the first three points as a parabola: positions 0, 1, 4 along one axis
            // give Q1 = 1 and Q2 = 4. These replace the window entries that tp wrapped round to
            // the far end. With three points and i = 1 both this block and the next apply.
            const MbCartPoint Q1 = P2 + (P0 - P1) * 3.0;
            const MbCartPoint Q2 = P1 + (Q1 - P0) * 3.0;
            if (i == 0) {
                W[0] = Q2;
                W[1] = Q1;
            } else {
                W[0] = Q1;
            }
        }
        if (i > ns - 2) {
            const MbCartPoint L0 = tp(N - 1), L1 = tp(N - 2), L2 = tp(N - 3);
            const MbCartPoint R1 = L2 + (L0 - L1) * 3.0;
            const MbCartPoint R2 = L1 + (R1 - L0) * 3.0;
            if (i == ns) {
                W[3] = R1;
                W[4] = R2;
            } else {
                W[4] = R1;
            }
        }
    }
    MbVector Dk[4];
    for (int k = 0; k < 4; ++k) Dk[k] = W[k + 1] - W[k];
    const MbVector D1raw = Dk[1], D2raw = Dk[2];
    for (MbVector& v : Dk) v = Unit(v);
    const double w1 = std::fabs(Dk[0].Cross(Dk[1])), w2 = std::fabs(Dk[2].Cross(Dk[3]));
    MbVector T;
    if (std::fabs(w1 + w2) > Math::LengthEps) {
        // The weights are the sines of the turns before and after the joint. A sharper turn on the
        // left raises r and pulls the tangent towards the right chord, so a corner does not spread
        // into a straight run beside it.
        const double r = w1 / (w1 + w2);
        T = D1raw * (1.0 - r) + D2raw * r;
    }
    const double lt = T.Length();
    if (!(lt > Math::LengthEps)) return; // no tangent: the handles stay where they were
    E(e - 1) = W[2] - T * (D1raw.Length() / (3.0 * lt));
    if (e + 1 < c) E(e + 1) = W[2] + T * (D2raw.Length() / (3.0 * lt));
    // The end conditions adjust handles just computed (collinear points,
    // which give no tangent, keep theirs).
    if (!closed) OpenEndConditions(i, false);
}

// --- evaluation --------------------------------------------------------------------------------

void MbBezier::Vvalue(double& t) const {
    const double tmin = 0.0, tmax = nSplines;
    if (closed && tmax > tmin)
        FoldParameter(t, tmin, tmax, tmax - tmin);
    else if (!(t >= tmin))
        t = tmin;
    else if (t > tmax)
        t = tmax;
    // The cache is keyed by the normalised parameter alone, so code that alters the entries must
    // invalidate evalParam, or the old point would be returned here.
    if (t == evalParam) return;
    evalParam = t;
    const int c = int(points.Count());
    if (nSplines < 1 || c < 3) {
        // No segment: the first entry, standing still.
        evalPoint = c > 0 ? E(0) : MbCartPoint();
        evalFirst = evalSecond = evalThird = MbVector();
        return;
    }
    int k = int(std::floor(t));
    double h = t - k;
    // The end of an open curve belongs to the last segment: with nSplines = 3, t = 3 gives k = 2
    // and h = 1. At an inner joint floor picks the segment that starts there, so the derivatives
    // are those of the right side.
    if (k >= nSplines) {
        k = nSplines - 1;
        h = 1.0;
    }
    const MbCartPoint& C0 = E((3 * k + 1) % c);
    const MbCartPoint& C1 = E((3 * k + 2) % c);
    const MbCartPoint& C2 = E((3 * k + 3) % c);
    const MbCartPoint& C3 = E((3 * k + 4) % c);
    const double u = 1.0 - h;
    const double b0 = u * u * u, b1 = 3.0 * h * u * u, b2 = 3.0 * h * h * u, b3 = h * h * h;
    evalPoint = MbCartPoint(b0 * C0.x + b1 * C1.x + b2 * C2.x + b3 * C3.x,
                            b0 * C0.y + b1 * C1.y + b2 * C2.y + b3 * C3.y);
    evalFirst = (C1 - C0) * (3.0 * u * u) + (C2 - C1) * (6.0 * h * u) + (C3 - C2) * (3.0 * h * h);
    const MbVector a = (C0 - C1) + (C2 - C1), b = (C1 - C2) + (C3 - C2);
    evalSecond = a * (6.0 * u) + b * (6.0 * h);
    evalThird = MbVector(6.0 * C3.x - 18.0 * C2.x + 18.0 * C1.x - 6.0 * C0.x,
                         6.0 * C3.y - 18.0 * C2.y + 18.0 * C1.y - 6.0 * C0.y);
}

void MbBezier::PointOn(double& t, MbCartPoint& p) const {
    Vvalue(t);
    p = evalPoint;
}

void MbBezier::FirstDer(double& t, MbVector& v) const {
    Vvalue(t);
    v = evalFirst;
}

void MbBezier::SecondDer(double& t, MbVector& v) const {
    Vvalue(t);
    v = evalSecond;
}

void MbBezier::ThirdDer(double& t, MbVector& v) const {
    Vvalue(t);
    v = evalThird;
}

// ders must have room for min(order, 3) vectors; orders above 3 add nothing.
void MbBezier::Explore(double& t, int order, MbCartPoint& p, MbVector* ders) const {
    Vvalue(t);
    p = evalPoint;
    if (order >= 1) ders[0] = evalFirst;
    if (order >= 2) ders[1] = evalSecond;
    if (order >= 3) ders[2] = evalThird;
}

// For an index without a through point p is left unchanged.
void MbBezier::GetPoint(int i, MbCartPoint& p) const {
    const int k = 3 * i + 1;
    if (k > 0 && k < int(points.Count()) - 1) p = E(k);
}

double MbBezier::PointProjection(const MbCartPoint& p) const { return SplineProjection(*this, p); }

double MbBezier::DistanceToPoint(const MbCartPoint& p) const { return SplineDistance(*this, p); }
