// Construction, node parameters, span estimates and evaluation of the
// Hermite spline.
#include "geometry/splines/hermite.h"

#include <algorithm>
#include <cmath>

#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/piece_hulls.h"
#include "geometry/splines/spline_helpers.h"

// Interpolates 2D points by one cubic per span, with the first derivative continuous across inner
// nodes. Construction sets the points, node parameters and any end tangents, then Rebuild counts
// the spans. Evaluation finds the span and its weights in LocalCoordinate, has CalculateCurve work
// out the end derivatives, and blends points and derivatives with one of the Param functions. The
// const evaluation methods share and rewrite one cached span, keyed by evalParam.
MbHermit::MbHermit(const MbHermit& other)
    : MbPolyCurve(other), nSplines(other.nSplines), nodeParams(other.nodeParams),
      hasStartTangent(other.hasStartTangent), hasEndTangent(other.hasEndTangent),
      startTangent(other.startTangent), endTangent(other.endTangent) {
    // The cached span is not copied, so the key must say that none is held; the first evaluation
    // then computes it.
    evalParam = kNoEvalParam;
}

MbHermit::MbHermit(const SArray<MbCartPoint>& pts, bool isClosed, const MbVector& dirStart,
                   const MbVector& dirEnd) {
    nodeParams.ReallocItems(pts.Count() + (isClosed ? 1 : 0), true);
    Init(pts, isClosed, dirStart, dirEnd);
}

MbHermit::MbHermit(const SArray<MbCartPoint>& pts, const SArray<double>& nodes, bool isClosed,
                   const MbVector& dirStart, const MbVector& dirEnd) {
    nodeParams.ReallocItems(pts.Count() + (isClosed ? 1 : 0), true);
    Init(pts, nodes, isClosed, dirStart, dirEnd);
}

// No end tangent is set here, so CalculateCurve takes the chord for both derivatives and the
// result is the straight segment over [0, 1].
MbHermit::MbHermit(const MbCartPoint& p1, const MbCartPoint& p2) {
    points.Add(p1);
    points.Add(p2);
    nodeParams.Add(0.0);
    nodeParams.Add(1.0);
    Rebuild();
}

// --- initialisers ------------------------------------------------------------------------

double MbHermit::Chord(const MbCartPoint& a, const MbCartPoint& b) {
    // The floor keeps chord nodes strictly increasing where neighbouring points coincide; without
    // it LocalCoordinate would divide by a zero span length. A NaN distance ends up at the floor
    // too.
    const double d = a.DistanceToPoint(b);
    return d >= Math::paramRegion ? d : Math::paramRegion;
}

void MbHermit::ChordNodes() {
    const int n = int(points.Count());
    nodeParams.ReallocItems(uint32_t(n + 1), true);
    if (n < 2) return;
    // A closed curve has a span back to the first point, hence one node more than points: sides 3,
    // 4 and 5 give nodes 0, 3, 7 and 12 before the range is set.
    const int spans = closed ? n : n - 1;
    double t = 0.0;
    nodeParams.Add(t);
    for (int i = 1; i <= spans; ++i) {
        t += Chord(Pt(i - 1), Pt(i % n));
        nodeParams.Add(t);
    }
    ::SetLimitParam(nodeParams, 0.0, spans);
}

void MbHermit::SetTangents(const MbVector& dirStart, const MbVector& dirEnd) {
    // Both flags are cleared first: a short vector means no tangent, also
    // where an earlier one was given.
    hasStartTangent = hasEndTangent = false;
    startTangent = endTangent = MbVector();
    if (closed) return;
    const double ls = dirStart.Length(), le = dirEnd.Length();
    // Short, infinite and NaN lengths fail here. Just the direction is kept, since CalculateCurve
    // takes the length from the chord.
    if (ls > Math::paramEpsilon && std::isfinite(ls)) {
        startTangent = dirStart / ls;
        hasStartTangent = true;
    }
    if (le > Math::paramEpsilon && std::isfinite(le)) {
        endTangent = dirEnd / le;
        hasEndTangent = true;
    }
}

void MbHermit::Init(const SArray<MbCartPoint>& pts, bool isClosed, const MbVector& dirStart,
                    const MbVector& dirEnd) {
    if (&pts != &points) {
        points.ReallocItems(pts.Count(), true);
        points = pts;
    }
    SyncUppersIndex();
    // ChordNodes and SetTangents both read closed, so it is set before them.
    closed = isClosed;
    ChordNodes();
    SetTangents(dirStart, dirEnd);
    Rebuild();
}

void MbHermit::Init(const SArray<MbCartPoint>& pts, const SArray<double>& nodes, bool isClosed,
                    const MbVector& dirStart, const MbVector& dirEnd) {
    bool increasing = nodes.Count() >= 1;
    for (uint32_t i = 0; i < nodes.Count() && increasing; ++i)
        increasing = std::isfinite(nodes[i]) && (i == 0 || nodes[i] > nodes[i - 1]);
    // Unusable nodes are not reported: the curve falls back to chord nodes. A closed curve through
    // 4 points needs 5 nodes.
    if ((isClosed ? 1u : 0u) + pts.Count() != nodes.Count() || !increasing || pts.Count() < 2) {
        Init(pts, isClosed, dirStart, dirEnd);
        return;
    }
    // The spline's own node array is copied first; the copy has another address, so the repeated
    // call goes past this branch.
    if (&nodes == &nodeParams) {
        SArray<double> copy(nodes);
        Init(pts, copy, isClosed, dirStart, dirEnd);
        return;
    }
    if (&pts != &points) points = pts;
    nodeParams = nodes;
    SyncUppersIndex();
    closed = isClosed;
    SetTangents(dirStart, dirEnd);
    Rebuild();
}

void MbHermit::Init(const MbHermit& other) {
    if (&other == this) return;
    uppersIndex = other.uppersIndex;
    nSplines = other.nSplines;
    closed = other.closed;
    points = other.points;
    nodeParams = other.nodeParams;
    startTangent = other.startTangent;
    endTangent = other.endTangent;
    hasStartTangent = other.hasStartTangent;
    hasEndTangent = other.hasEndTangent;
    Refresh();
    metricLength = other.metricLength;
    rect = other.rect;
}

void MbHermit::Rebuild() {
    SyncUppersIndex();
    nSplines = std::max(0, int(nodeParams.Count()) - 1);
    Refresh();
}

void MbHermit::StartNodes() {
    const int n = int(points.Count());
    // The old first node is read before the array is rebuilt. Three closed points starting at 2
    // get nodes 2, 3, 4 and 5; nSplines is not updated here.
    const double base = nodeParams.Count() > 0 ? nodeParams[0] : 0.0;
    const int need = n + (closed && n >= 2 ? 1 : 0);
    nodeParams.ReallocItems(uint32_t(need), true);
    for (int i = 0; i < need; ++i) nodeParams.Add(base + i);
}

bool MbHermit::Usable() const {
    const int n = int(points.Count());
    return n >= 2 && nSplines >= 1 && nSplines <= n && int(nodeParams.Count()) == nSplines + 1;
}

bool MbHermit::Consistent() const {
    const int n = int(points.Count());
    if (int(nodeParams.Count()) != nSplines + 1 && !(n == 0 && nodeParams.Count() == 0)) return false;
    // A closed curve closed by the flag alone has no closing span: it is
    // still readable.
    const bool fits = n <= 1 ? nSplines == 0 : (nSplines == n - 1 || (closed && nSplines == n));
    if (!fits) return false;
    for (uint32_t i = 0; i < nodeParams.Count(); ++i)
        if (!std::isfinite(nodeParams[i]) || (i > 0 && !(nodeParams[i] > nodeParams[i - 1]))) return false;
    return true;
}

// --- parameters and spans ------------------------------------------------------------------

double MbHermit::GetTMax() const { return nodeParams.Count() > 0 ? nodeParams[nodeParams.Count() - 1] : 0.0; }

int MbHermit::GetIndex(double t) const {
    if (nSplines < 1 || int(nodeParams.Count()) < nSplines) return 0;
    const double* first = nodeParams.GetAddr();
    // A t on a node belongs to the span on its left, unlike in LocalCoordinate: with nodes 0, 1,
    // 2, 3, t = 1 gives 0 here and 1 there. The last node is not searched, so a t past the end
    // gives the last span.
    const int i = int(std::lower_bound(first, first + nSplines, t) - first);
    return i > 0 ? i - 1 : 0;
}

bool MbHermit::LocalCoordinate(double& t, int& i1, int& i2, double& w1, double& w2, double& ta,
                               double& tb) const {
    if (!Usable()) return false;
    const double tmin = Nd(0), tmax = Nd(nSplines);
    // The caller's own t is folded into the period or clamped to the range. On an open curve the
    // negated test sends NaN to tmin.
    if (closed) {
        FoldParameter(t, tmin, tmax, tmax - tmin);
    } else if (!(t >= tmin)) {
        t = tmin;
    } else if (t > tmax) {
        t = tmax;
    }
    // The span to the right of a node, the last one at tmax.
    const double* first = nodeParams.GetAddr();
    i1 = int(std::upper_bound(first, first + nSplines, t) - first);
    if (i1 > 0) --i1;
    i2 = i1 + 1;
    ta = Nd(i1);
    tb = Nd(i2);
    // The weights sum to 1, w1 being 1 at ta and w2 at tb: for ta = 2, tb = 4 and t = 2.5 they are
    // 0.75 and 0.25.
    w1 = (t - tb) / (ta - tb);
    w2 = (t - ta) / (tb - ta);
    return true;
}

void MbHermit::ParamPoint(double w1, double w2, double ta, double tb, double* basis) {
    // The order is start point, end point, start derivative, end derivative, as Evaluate
    // multiplies them. Halfway through a span of length 2 the values are 0.5, 0.5, 0.25 and -0.25.
    basis[0] = 3.0 * w1 * w1 - 2.0 * w1 * w1 * w1;
    basis[1] = 3.0 * w2 * w2 - 2.0 * w2 * w2 * w2;
    basis[2] = (w1 * w1 * w1 - w1 * w1) * (ta - tb);
    basis[3] = (w2 * w2 * w2 - w2 * w2) * (tb - ta);
}

void MbHermit::ParamFirst(double w1, double w2, double ta, double tb, double* basis) {
    basis[0] = (6.0 * w1 - 6.0 * w1 * w1) / (ta - tb);
    basis[1] = (6.0 * w2 - 6.0 * w2 * w2) / (tb - ta);
    basis[2] = 3.0 * w1 * w1 - 2.0 * w1;
    basis[3] = 3.0 * w2 * w2 - 2.0 * w2;
}

void MbHermit::ParamSecond(double w1, double w2, double ta, double tb, double* basis) {
    const double e = 1.0 / (ta - tb), f = -e;
    basis[0] = e * e * (6.0 - 12.0 * w1);
    basis[1] = f * f * (6.0 - 12.0 * w2);
    basis[2] = e * (6.0 * w1 - 2.0);
    basis[3] = f * (6.0 * w2 - 2.0);
}

void MbHermit::ParamThird(double ta, double tb, double* basis) {
    const double e = 1.0 / (ta - tb), f = -e;
    basis[0] = -12.0 * e * e * e;
    basis[1] = -12.0 * f * f * f;
    basis[2] = 6.0 * e * e;
    basis[3] = 6.0 * f * f;
}

void MbHermit::CalculateCurve(int i1, int i2, double ta, double tb) const {
    const int n = int(points.Count());
    if (n < 2) return;
    evalParam = i1;
    const MbCartPoint A = Pt(i1 % n), B = Pt(i2 % n);
    // After wrapping, prev below 0 or next at n or more means an open end with no neighbour.
    int prev = i1 - 1;
    if (closed && prev < 0) prev += n;
    int next = (i2 % n) + 1;
    if (closed && next >= n) next -= n;
    const int m = int(nodeParams.Count());
    const double delta = tb - ta;
    // Across the seam of a closed curve the neighbouring span is the last or the first one: nodes
    // 0, 1, 3, 6 give dtPrev = 1 + 3 = 4 for the first span.
    const double dtPrev = i1 >= 1 ? tb - Nd(i1 - 1) : delta + Nd(m - 1) - Nd(m - 2);
    const double dtNext = i2 + 1 < m ? Nd(i2 + 1) - ta : delta + Nd(1) - Nd(0);
    // An inner derivative is the difference of the two neighbouring points over their parameter
    // distance. Both spans meeting at the point get the same value, which keeps the first
    // derivative continuous.
    const MbVector TAc = prev >= 0 ? (B - Pt(prev)) / dtPrev : MbVector();
    const MbVector TBc = next < n ? (Pt(next) - A) / dtNext : MbVector();
    const MbVector chord = B - A;
    double basis[4];
    // The derivative at A.
    MbVector TA;
    if (prev >= 0) {
        TA = TAc;
    } else if (hasStartTangent) {
        TA = startTangent;
        // The tangent is turned to point along the chord, then scaled to the chord's mean speed:
        // length 6 over delta 2 gives 3.
        if (chord.Dot(startTangent) < 0.0) TA.Invert();
        TA *= chord.Length() / delta;
    } else if (next < n) {
        // Natural start: no second derivative at A.
        ParamSecond(1.0, 0.0, ta, tb, basis);
        // The second derivative at A is set to zero and solved for TA, which comes to 1.5 * chord
        // / delta - 0.5 * TBc.
        if (std::fabs(basis[2]) > Math::paramEpsilon)
            TA = -(MbVector(A) * basis[0] + MbVector(B) * basis[1] + TBc * basis[3]) / basis[2];
    } else {
        TA = chord / delta;
    }
    // The derivative at B.
    MbVector TB;
    if (next < n) {
        TB = TBc;
    } else if (hasEndTangent) {
        TB = endTangent;
        if (chord.Dot(endTangent) < 0.0) TB.Invert();
        TB *= chord.Length() / delta;
    } else if (prev < 0) {
        TB = chord / delta;
    } else {
        // The mirror of the natural start: a zero second derivative at B, solved for TB.
        ParamSecond(0.0, 1.0, ta, tb, basis);
        if (std::fabs(basis[3]) > Math::paramEpsilon)
            TB = -(MbVector(A) * basis[0] + MbVector(B) * basis[1] + TAc * basis[2]) / basis[3];
    }
    spanStart = A;
    spanEnd = B;
    spanStartDer = TA;
    spanEndDer = TB;
}

// --- evaluation ----------------------------------------------------------------------------

template <class Fill>
MbVector MbHermit::Evaluate(double& t, Fill fill, bool& ok) const {
    int i1, i2;
    double w1, w2, ta, tb;
    ok = LocalCoordinate(t, i1, i2, w1, w2, ta, tb);
    if (!ok) return MbVector();
    // The span index is the whole key, so a change of points, nodes or tangents must also reset
    // evalParam, or the old derivatives stay in use.
    if (double(i1) != evalParam) CalculateCurve(i1, i2, ta, tb);
    double b[4];
    fill(w1, w2, ta, tb, b);
    return MbVector(spanStart) * b[0] + MbVector(spanEnd) * b[1] + spanStartDer * b[2] + spanEndDer * b[3];
}

void MbHermit::PointOn(double& t, MbCartPoint& p) const {
    bool ok = false;
    const MbVector v = Evaluate(t, ParamPoint, ok);
    if (ok)
        p = MbCartPoint(v.x, v.y);
    else // no span: the first point, if any
        p = points.Count() > 0 ? points[0] : MbCartPoint();
}

void MbHermit::FirstDer(double& t, MbVector& v) const {
    bool ok = false;
    v = Evaluate(t, ParamFirst, ok);
}

void MbHermit::SecondDer(double& t, MbVector& v) const {
    bool ok = false;
    v = Evaluate(t, ParamSecond, ok);
}

void MbHermit::ThirdDer(double& t, MbVector& v) const {
    bool ok = false;
    v = Evaluate(
        t, [](double, double, double ta, double tb, double* b) { ParamThird(ta, tb, b); }, ok);
}

double MbHermit::Step(double t, double sag) const {
    double s = MbCurve2D::Step(t, sag);
    const int k = GetIndex(t) + 1;
    if (k < int(nodeParams.Count())) {
        const double next = Nd(k);
        // A step across the next node is cut to land just past it, in the next span: from 0.75, a
        // step of 0.5 with a node at 1 becomes 0.25 + paramDeltaMin.
        if (t + s > next) s = next - t + Math::paramDeltaMin;
    }
    return s >= Math::paramDeltaMin ? s : Math::paramDeltaMin;
}

double MbHermit::DeviationStep(double t, double angle) const {
    double s = MbCurve2D::DeviationStep(t, angle);
    const int k = GetIndex(t) + 1;
    if (k < int(nodeParams.Count())) {
        const double next = Nd(k);
        if (t + s > next) s = next - t + Math::paramDeltaMin;
    }
    double r = GetTMax() - GetTMin();
    // The cap is half the range per point: range 3 and 4 points give 0.375. With no points the
    // division is skipped.
    if (points.Count() != 0) r /= 2.0 * points.Count();
    s = std::min(s, r);
    s = std::max(s, r * Math::paramDeltaMin);
    return s >= Math::paramDeltaMin ? s : Math::paramDeltaMin;
}

double MbHermit::PointProjection(const MbCartPoint& p) const { return SplineProjection(*this, p); }

double MbHermit::DistanceToPoint(const MbCartPoint& p) const { return SplineDistance(*this, p); }
