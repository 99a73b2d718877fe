// The inner point of a stored enclosing region after its curves were edited:
// a place next to a vertex or an edge whose curves did not change, checked
// against the changed curves, else a place near an old corner that still
// exists, else a point on the bisector of two crossing curves.

#include <cmath>

#include "geometry/contours/contour_builder.h"
#include "geometry/contours/planar_graph.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/math_tolerances.h"

namespace {

// True when every sample of k lies on the side of c (side +1 left, -1
// right). The walk keeps a positive step floor, so it always ends.
bool CurveLiesOnSide(const MbCurve2D& c, const MbCurve2D& k, int side) {
    // Callers pass side as +1 or -1; a side of 0 would make every sample pass.
    const double tmin = k.GetTMin(), tmax = k.GetTMax();
    // The floor is a ten-thousandth of the parameter range, so the walk takes at most about 10,000
    // steps however small the sag step becomes.
    const double floor = std::fmax((tmax - tmin) * 1e-4, Math::paramEpsilon);
    double t = tmin;
    auto passes = [&](double u) {
        MbCartPoint p;
        k.PointOn(u, p);
        // A sample on c itself gives 0 and passes, so k may touch c or run along it and still
        // count as lying on the side.
        return side * c.PointRelative(p) >= 0;
    };
    if (!passes(t)) return false;
    while (t < tmax - Math::paramEpsilon) {
        const double step = std::fabs(k.DeviationStep(t, Math::deviateSag));
        t += std::isfinite(step) && step > floor ? step : floor;
        // Snapping to tmax tests the end point itself and makes the loop condition fail on the
        // next turn.
        if (t > tmax - Math::paramEpsilon) t = tmax;
        if (!passes(t)) return false;
    }
    return true;
}

size_t NearestCrossPoint(const MpVertex& v, const SArray<MbCrossPoint>& list) {
    // An empty list also yields 0, so the caller has to rule that out before indexing. Between
    // equally near points the first one wins.
    size_t best = 0;
    double dmin = 1e300;
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const double d = (list[i].p - v.point).Length();
        if (d < dmin) dmin = d, best = i;
    }
    return best;
}

bool BisectorPoint(const MbCrossPoint& x, const MbCurve2D& a, const MbCurve2D& b, bool sa, bool sb, int mode,
                   MbCartPoint& result) {
    // The tangents are taken GraphEps away from the crossing, on the parts that meet at the
    // corner: just before it along the arriving curve a, just after it along the leaving curve b.
    // A false sense means travel against the parameter, which flips the shift.
    double pa = x.t1 + (sa ? -GraphEps : GraphEps);
    double pb = x.t2 + (sb ? GraphEps : -GraphEps);
    MbVector ra, rb;
    a.FirstDer(pa, ra);
    b.FirstDer(pb, rb);
    // The offset is the mean of one percent of each curve's approximate length, speed at the
    // corner times parameter range, so it scales with the shapes.
    const double h = 0.5 * (0.01 * ra.Length() * (a.GetTMax() - a.GetTMin()) +
                            0.01 * rb.Length() * (b.GetTMax() - b.GetTMin()));
    auto unit = [](MbVector v, bool forward) {
        const double len = v.Length();
        if (len > 0.0) v /= len;
        return forward ? v : -v;
    };
    ra = unit(ra, sa);
    rb = unit(rb, sb);
    // The sum of the two travel directions turned a quarter left. With ra = (1, 0) and rb = (0, 1)
    // it is (-1, 1), which is left of both curves; a negative mode then moves the point to the
    // right instead.
    const MbVector n(-ra.y - rb.y, ra.x + rb.x);
    const MbCartPoint p = x.p + n * (mode * h);
    const int m = mode < 0 ? -1 : 1;
    const int da = a.PointRelative(p) * (sa ? 1 : -1) * m;
    const int db = b.PointRelative(p) * (sb ? 1 : -1) * m;
    // A side of 0 is refused too, so the point must lie strictly on the wanted side of both
    // curves. The result is written only after this test.
    if (da < 1 || db < 1) return false;
    result = p;
    return true;
}

// Two percent of the edge's parameter span past its start, in the direction of travel: t1 = 3, t2
// = 1 with a false sense gives 3 - 0.04 = 2.96.
double StepInto(const MpEdge& e) { return e.t1 + 0.02 * (e.sense ? 1.0 : -1.0) * std::fabs(e.t2 - e.t1); }

} // namespace

bool MpGraph::GetPointIn(const PArray<MbCurve2D>& curves, SArray<MbCrossPoint>& crosses,
                         MbCartPoint& result) const {
    const int count = int(curves.Count());
    // Stored names must index the list, and every vertex needs both edges.
    for (const MpLoop* loop : loops)
        for (const MpEdge* e : loop->edges)
            if (e->name < 0 || e->name >= count || !curves[uint32_t(e->name)]) return false;
    PArray<MpVertex> verts(0, 5, false);
    GetVerticesArray(verts);
    for (const MpVertex* v : verts)
        if (!v->inEdge || !v->outEdge) return false;
    if (verts.Count() == 0) return false;

    // The two lists choose the branch below: nothing changed, everything changed, or a mix. Within
    // a branch the first accepted candidate is returned, so the order of the loops is their
    // priority.
    SArray<int> unchanged, changed;
    CurvesSort(curves, unchanged, changed);
    // No range or null check is needed here, because the loops at the top have already refused bad
    // names.
    auto curveOf = [&](const MpEdge* e) { return curves[uint32_t(e->name)]; };
    auto isUnchanged = [&](const MpEdge* e) { return unchanged.IsExist(e->name); };
    auto isChanged = [&](const MpEdge* e) { return changed.IsExist(e->name); };
    auto pointAt = [&](const MpVertex* v, const MbCurve2D* c, double q) {
        GetPoint(v, c, q, result);
        return true;
    };
    // Scratch lists shared by the lambdas and loops below. The side check writes to split and
    // leaves pair alone, which lets a loop over pair call it while iterating.
    SArray<MbCrossPoint> split, pair;
    // The side check of a set of curves at p; relief, when given, lets a
    // crossing curve on the wrong side count when it lies wholly on that
    // curve's side.
    auto passes = [&](const SArray<int>& set, const MbCartPoint& p, const MbCurve2D* relief, int reliefSide) {
        for (int k : set) {
            int d = 0;
            // The side comes from the current data, or else from the old data; a curve with
            // neither cannot be judged and fails the point.
            if (!GetCurveData(k, d) && !GetOldData(k, d)) return false;
            const MbCurve2D* kc = curves[uint32_t(k)];
            if (kc->PointRelative(p) * d >= 0) continue;
            GetSplitList(kc, curves, crosses, split);
            int others = 0;
            // A curve on whose wrong side p lies is still excused when its split list holds no
            // crossing with another curve.
            for (const MbCrossPoint& x : split) others += x.curve2 != kc;
            if (others == 0) continue;
            if (relief && reliefSide != 0 && CurveLiesOnSide(*relief, *kc, reliefSide)) continue;
            return false;
        }
        return true;
    };
    auto bisector = [&](const MpVertex* v) {
        const MpEdge* in = v->inEdge;
        const MpEdge* out = v->outEdge;
        if (in->name == out->name) return false;
        const MbCurve2D* ci = curveOf(in);
        const MbCurve2D* co = curveOf(out);
        GetPairCrossPoints(ci, co, crosses, pair);
        const size_t n = pair.Count();
        if (n == 0) return false;
        // The crossing nearest to the stored vertex is tried first, then the others in list order
        // with wrap-around: for n = 3 and start = 2 the order is 2, 0, 1.
        const size_t start = NearestCrossPoint(*v, pair);
        for (size_t k = 0; k < n; ++k)
            if (BisectorPoint(pair[uint32_t((start + k) % n)], *ci, *co, in->sense, out->sense,
                              GetLoopMode(v), result))
                return true;
        return false;
    };
    auto bothChangedCorner = [&](const MpVertex* v) {
        return v->inEdge->name != v->outEdge->name && isChanged(v->inEdge) && isChanged(v->outEdge);
    };

    // With no changed curves there is nothing to check a point against, so the first corner of two
    // unchanged edges is enough.
    if (changed.Count() == 0) {
        for (const MpVertex* v : verts)
            if (isUnchanged(v->inEdge) && isUnchanged(v->outEdge))
                return pointAt(v, curveOf(v->outEdge), StepInto(*v->outEdge));
        return false;
    }

    // Three searches from strict to loose: a corner whose crossing still sits at the start of the
    // outgoing edge, then a crossing inside that edge's old range, then the crossing that moved
    // least.
    if (unchanged.Count() == 0) {
        for (const MpVertex* v : verts) {
            if (!bothChangedCorner(v)) continue;
            GetPairCrossPoints(curveOf(v->inEdge), curveOf(v->outEdge), crosses, pair);
            for (const MbCrossPoint& x : pair)
                if (std::fabs(x.t2 - v->outEdge->t1) < GraphEps)
                    return pointAt(v, curveOf(v->outEdge), StepInto(*v->outEdge));
        }
        for (const MpVertex* v : verts) {
            if (!bothChangedCorner(v)) continue;
            const MpEdge* out = v->outEdge;
            GetPairCrossPoints(curveOf(v->inEdge), curveOf(out), crosses, pair);
            // An edge run against the parameter has t1 above t2, hence the ordering. The step then
            // starts from the crossing and covers two percent of what remains: t1 = 0, t2 = 10 and
            // a crossing at 4 give 4.12.
            const double lo = std::fmin(out->t1, out->t2), hi = std::fmax(out->t1, out->t2);
            for (const MbCrossPoint& x : pair)
                if (x.t2 > lo && x.t2 < hi)
                    return pointAt(v, curveOf(out),
                                   x.t2 + 0.02 * (out->sense ? 1.0 : -1.0) * std::fabs(out->t2 - x.t2));
        }
        const MpVertex* bestVertex = nullptr;
        double bestRatio = 1e300;
        for (const MpVertex* v : verts) {
            const MpEdge* out = v->outEdge;
            if (!isChanged(v->inEdge) || !isChanged(out)) continue;
            const double span = std::fabs(out->t2 - out->t1);
            // A span this small would make the ratio below meaningless or divide by zero.
            if (span <= GraphEps) continue;
            GetPairCrossPoints(curveOf(v->inEdge), curveOf(out), crosses, pair);
            for (const MbCrossPoint& x : pair) {
                // The shift of the crossing as a fraction of the edge: t1 = 2, t2 = 6 and a
                // crossing at 3 give 0.25. Being relative, it compares edges of different
                // parametrisation.
                const double ratio = std::fabs(out->t1 - x.t2) / span;
                if (ratio < bestRatio) bestRatio = ratio, bestVertex = v;
            }
        }
        if (bestVertex)
            return pointAt(bestVertex, curveOf(bestVertex->outEdge), StepInto(*bestVertex->outEdge));
        return false;
    }

    if (count == 2)
        for (const MpVertex* v : verts)
            if (bisector(v)) return true;

    // The vertex itself is tested against the changed curves, while the returned point is taken a
    // little way into the outgoing edge.
    for (const MpVertex* v : verts)
        if (isUnchanged(v->inEdge) && isUnchanged(v->outEdge) && passes(changed, v->point, nullptr, 0))
            return pointAt(v, curveOf(v->outEdge), StepInto(*v->outEdge));

    SArray<double> params;
    for (uint32_t i = 0; i < verts.Count(); ++i) {
        const MpVertex* v = verts[i];
        const MpEdge* out = v->outEdge;
        if (!isUnchanged(out)) continue;
        // The end of the outgoing edge is taken to be the next vertex of the array, so this step
        // relies on the vertices standing in loop order.
        const MpVertex* next = verts[(i + 1) % verts.Count()];
        const MbCurve2D* c = curveOf(out);
        GetSplitList(c, curves, crosses, split);
        // The parameters are drawn from split before the side check below overwrites it.
        GetSplitParams(c, split, params);
        int side = 0;
        const bool hasSide = GetCurveData(out->name, side);
        for (uint32_t j = 0; j + 1 < params.Count(); ++j) {
            const double a = params[j], b = params[j + 1];
            // Where the neighbouring edge is unchanged too, that end of the edge must still be
            // where it was; the other end may have moved. With cuts 0, 3, 7, 10 and an edge from 7
            // to 3 of false sense, only the piece 3 to 7 fits both ends, and its middle 5 is
            // tried.
            if (isUnchanged(v->inEdge) && std::fabs((out->sense ? a : b) - out->t1) >= GraphEps) continue;
            if (isUnchanged(next->outEdge) && std::fabs((out->sense ? b : a) - out->t2) >= GraphEps) continue;
            double m = 0.5 * (a + b);
            MbCartPoint p;
            c->PointOn(m, p);
            // Without current side data 0 is passed, which switches the relief off.
            if (passes(changed, p, c, hasSide ? side : 0)) return pointAt(v, c, m);
        }
    }

    for (const MpVertex* v : verts) {
        if (!bothChangedCorner(v)) continue;
        GetPairCrossPoints(curveOf(v->inEdge), curveOf(v->outEdge), crosses, pair);
        // The crossing must match the old end of the incoming edge and the old start of the
        // outgoing one, so the corner has stayed in place on both curves. It is then tested
        // against the unchanged curves.
        for (const MbCrossPoint& x : pair)
            if (std::fabs(x.t1 - v->inEdge->t2) < GraphEps && std::fabs(x.t2 - v->outEdge->t1) < GraphEps &&
                passes(unchanged, x.p, nullptr, 0))
                return pointAt(v, curveOf(v->outEdge), StepInto(*v->outEdge));
    }

    // The last resort for a mix of changed and unchanged curves: only the two curves of the corner
    // judge the point here.
    for (const MpVertex* v : verts)
        if (bisector(v)) return true;
    return false;
}
