/*
 * Turns a set of plane curves into closed loops and the contours made from them. The three
 * builders at the end coarsen the tolerances, make a working list of distinct curves and run
 * BuildGraph. BuildGraph repeatedly picks the curve nearest a start point, traces a loop from it
 * by choosing the extreme turn at each crossing, and takes the loop's curves out of the list. A
 * box grid over the working list, found through a thread scope, speeds up the search for crossings
 * and must hear of each removal. Crossings are either collected beforehand into a list or, when
 * that list is empty, computed per curve as needed.
 */
#include "geometry/contours/contour_builder.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "geometry/contours/box_grid.h"
#include "geometry/contours/contour.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/contours/planar_graph.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_rect.h"
#include "geometry/curves/thread_scoped.h"

// Both constants are computed once at program start, so the coarser values that CoarseTolerances
// sets later do not change them. TraceParamEps is both the distance within which two parameters
// count as one vertex and the step off a vertex at which tangents and curvatures are sampled.
const double TraceParamEps = 10.0 * Math::NewtonReg;
const double TraceAngleEps = 10.0 * Math::AngleEps;

namespace {

constexpr double kPi = 3.14159265358979323846;

template <class T>
void Clear(SArray<T>& a) {
    a.SetCapacity(a.Capacity(), true);
}

// The curves of a working list by their boxes, in a uniform grid over the
// boxes of them all: the curves whose boxes come near a curve's box are
// found by the cells it covers, in the list's order (a crossing needs the two
// boxes to meet, to a margin). A curve without a finite box, or one covering
// many cells, is a candidate for every query. Curves taken out of the list
// are marked and no longer offered.
class CurveGrid {
public:
    // Needs a list without null entries, because Boxes asks each curve for its box. The boxes are
    // taken here once, so the curves must keep their shape while the grid is in use.
    explicit CurveGrid(const PArray<MbCurve2D>& curves) : list_(&curves), grid_(Boxes(curves), 10.0 * Math::LengthEps) {
        const uint32_t n = curves.Count();
        alive_.assign(n, 1);
        for (uint32_t i = 0; i < n; ++i) {
            // For a curve listed twice, emplace keeps the first index; lookups by pointer then
            // refer to that first place.
            ids_.emplace(curves[i], i);
            curves_.push_back(curves[i]);
        }
        // Counts of the curves still there, for Position.
        fenwick_.assign(n, 0);
        // Builds the tree in one pass: node k is complete when reached and hands its sum to the
        // next node covering it, k plus its lowest set bit. With n = 8, node 6 (binary 110) passes
        // its 2 on to node 8.
        for (size_t k = 1; k <= n; ++k) {
            fenwick_[k - 1] += 1;
            const size_t up = k + (k & (~k + 1));
            if (up <= n) fenwick_[up - 1] += fenwick_[k - 1];
        }
    }

    // Compares the address of the array, not its contents: a copy holding the same curves is not
    // served, since removals from it would not reach the grid.
    bool Serves(const PArray<MbCurve2D>& curves) const { return &curves == list_; }
    bool Alive(const MbCurve2D* c) const {
        const auto at = ids_.find(c);
        return at != ids_.end() && alive_[at->second];
    }
    void Drop(const MbCurve2D* c) {
        const auto at = ids_.find(c);
        // A second drop of the same curve must change nothing, or the tree would count it out
        // twice and Position would come out too small.
        if (at == ids_.end() || !alive_[at->second]) return;
        alive_[at->second] = 0;
        // Visits the nodes that count this curve. For index 4 in a list of 8 these are nodes 5, 6
        // and 8.
        for (size_t k = at->second + 1; k <= fenwick_.size(); k += k & (~k + 1)) --fenwick_[k - 1];
    }
    // The index of c in the list now (the curves before it that are still
    // there), UINT32_MAX when it is gone.
    uint32_t Position(const MbCurve2D* c) const {
        const auto at = ids_.find(c);
        if (at == ids_.end() || !alive_[at->second]) return UINT32_MAX;
        long before = 0;
        // Sums the curves still there at original indices 0 to at->second - 1. With curves 1 and 3
        // dropped, the curve first at index 4 is now at 2, as only 0 and 2 stand before it.
        for (size_t k = at->second; k > 0; k -= k & (~k + 1)) before += fenwick_[k - 1];
        return uint32_t(before);
    }

    // The curves of the list other than c, still there, whose boxes come
    // near c's, in the list's order; with after set, only those after c.
    const std::vector<uint32_t>& Near(const MbCurve2D* c, bool after) {
        const auto at = ids_.find(c);
        uint32_t self = UINT32_MAX;
        MbRect box;
        if (at != ids_.end()) {
            self = at->second;
            box = grid_.Box(self);
        } else {
            // A curve outside the list can be asked about too; self then stays UINT32_MAX and
            // excludes nothing. With after set, though, k < self would hold for the whole list and
            // nothing would be found.
            c->AddYourGabaritTo(box);
        }
        // The returned reference is to this one buffer, which the next call overwrites, so a
        // caller must finish its walk before asking the same grid again.
        found_.clear();
        for (uint32_t k : grid_.Near(box))
            if (alive_[k] && k != self && !(after && k < self)) found_.push_back(k);
        return found_;
    }
    MbCurve2D* Curve(uint32_t k) const { return curves_[k]; }

private:
    static std::vector<MbRect> Boxes(const PArray<MbCurve2D>& curves) {
        std::vector<MbRect> boxes(curves.Count());
        for (uint32_t i = 0; i < curves.Count(); ++i) curves[i]->AddYourGabaritTo(boxes[i]);
        return boxes;
    }

    // Kept for the address test in Serves only; it is not read through.
    const PArray<MbCurve2D>* list_;
    BoxGrid grid_;
    std::unordered_map<const MbCurve2D*, uint32_t> ids_;
    std::vector<MbCurve2D*> curves_; // in the list's first order
    // Indexed by the original place in the list, like curves_, so indices from Near stay valid
    // after removals while the list itself closes up.
    std::vector<char> alive_;
    // Binary indexed tree over alive_: node k, stored at k - 1, counts the curves still there
    // among the last (lowest set bit of k) places up to k. Drop and Position each take a
    // logarithmic number of steps.
    std::vector<long> fenwick_;
    std::vector<uint32_t> found_;
};

// The grid of the working list a builder runs on, while it runs.
struct GridScope : ThreadScoped<GridScope> {
    // Building the scope makes the grid reachable for the helper functions below without passing
    // it along; it must be built on the very array those helpers change.
    explicit GridScope(const PArray<MbCurve2D>& curves) : grid(curves) {}
    CurveGrid grid;
};

// The innermost builder's grid, or null outside a builder.
CurveGrid* ActiveGrid() {
    GridScope* scope = GridScope::Innermost();
    return scope ? &scope->grid : nullptr;
}

// The grid when it serves the working list curves, else null.
CurveGrid* GridServing(const PArray<MbCurve2D>& curves) {
    CurveGrid* grid = ActiveGrid();
    // Inside a builder the helpers may still be handed another list; they then get null and fall
    // back to a plain scan.
    return grid && grid->Serves(curves) ? grid : nullptr;
}

// SelfIntersect is called only for the kinds listed here. A new kind that can cross itself has to
// be added, or its own crossings will not become vertices.
bool MaySelfIntersect(const MbCurve2D& c) {
    switch (c.CurveType()) {
    case ck_Polyline:
    case ck_Other:
    case ck_Trimmed:
    case ck_Reparam:
    case ck_Contour: return true;
    default: return false;
    }
}

// Joins the two ends of a closed curve into one crossing of the curve with itself. For a circle
// over 0 to 2 pi it has t1 = 0 and t2 = 2 pi, so tracing can stop and go on at the seam.
MbCrossPoint ClosurePoint(const MbCurve2D* c) {
    MbCrossPoint x;
    double t = c->GetTMin();
    c->PointOn(t, x.p);
    // Read again instead of using t, which PointOn takes by reference and may correct.
    x.t1 = c->GetTMin();
    x.t2 = c->GetTMax();
    x.curve1 = x.curve2 = c;
    x.state = 1;
    return x;
}

MbCrossPoint Swapped(const MbCrossPoint& x) {
    MbCrossPoint s = x;
    std::swap(s.t1, s.t2);
    std::swap(s.curve1, s.curve2);
    return s;
}

// Self-intersections and the closure point of one curve.
void AddOwnPoints(const MbCurve2D* c, SArray<MbCrossPoint>& result) {
    if (MaySelfIntersect(*c)) c->SelfIntersect(result);
    if (c->IsClosed()) result.Add(ClosurePoint(c));
}

// A copy of x with the parameter moved to the other end of a closed curve
// when it lies at one end; false when it does not.
bool SeamCopy(const MbCurve2D* c, double& t) {
    if (!c || !c->IsClosed()) return false;
    if (std::fabs(t - c->GetTMin()) < TraceParamEps) {
        t = c->GetTMax();
        return true;
    }
    if (std::fabs(t - c->GetTMax()) < TraceParamEps) {
        t = c->GetTMin();
        return true;
    }
    return false;
}

// The seam copies of an entry of a split list: one for a seam of its own
// curve at t1 and one for a seam of the other curve at t2. With chain set the
// second starts from the first when one was made, else from x.
void AddSeamCopies(const MbCrossPoint& x, bool chain, SArray<MbCrossPoint>& result) {
    // ChooseNextCurve compares parameters directly, without wrapping. A crossing at 0 on a circle
    // over 0 to 2 pi must therefore also stand in the list at 2 pi, or a walk arriving at that end
    // would not see it.
    MbCrossPoint own = x;
    const bool made = SeamCopy(x.curve1, own.t1);
    if (made) result.Add(own);
    MbCrossPoint other = chain && made ? own : x;
    if (SeamCopy(x.curve2, other.t2)) result.Add(other);
}

double CurvatureAt(const MbCurve2D* c, double t) { return c->Curvature(t); }

// t is a copy, so a correction made by FirstDer does not reach the caller's parameter.
MbVector DerAt(const MbCurve2D* c, double t) {
    MbVector v;
    c->FirstDer(t, v);
    return v;
}

// The angles of TurnAngle lie within -pi to pi, apart from its sentinel of 3 pi in size. A bound
// of 3 pi therefore admits each real turn at a fresh vertex, and InitialBest loses to each of
// them.
MbTurn InitialBound(int mode) { return mode > 0 ? MbTurn{3 * kPi, 1e300} : MbTurn{-3 * kPi, -1e300}; }
MbTurn InitialBest(int mode) { return mode > 0 ? MbTurn{-3 * kPi, -1e300} : MbTurn{3 * kPi, 1e300}; }

int ModeSign(int mode) { return mode > 0 ? 1 : -1; }

// Tries one branch of o leaving the vertex; true when it became the best.
bool TryBranch(const MbVector& u, double cu, MbVector d, double k, int mode, const MbTurn& bound,
               MbTurn& best) {
    return IsBetterTurn(TurnAngle(u, d, cu, k, mode), k, mode, bound, best);
}

bool EvaluateBranch(const MbCurve2D* o, double x, double cu, const MbVector& u, int mode, const MbTurn& bound,
                    MbTurn& best, bool& senseOut) {
    // Tangent and curvature are taken a step e inside the branch, since at the vertex itself they
    // may belong to the neighbouring piece or be undefined.
    const double e = TraceParamEps;
    auto forward = [&] {
        return TryBranch(u, cu, DerAt(o, x + e), CurvatureAt(o, x + e), mode, bound, best);
    };
    auto backward = [&] {
        // Going backward along the curve reverses the tangent and changes the sign of the
        // curvature.
        return TryBranch(u, cu, -DerAt(o, x - e), -CurvatureAt(o, x - e), mode, bound, best);
    };
    // At an end of the parameter range only the direction into the curve is tried. On a closed
    // curve the other direction comes from the seam copy, which has the parameter of the other
    // end.
    if (std::fabs(x - o->GetTMin()) < e) {
        if (!forward()) return false;
        senseOut = true;
        return true;
    }
    if (std::fabs(x - o->GetTMax()) < e) {
        if (!backward()) return false;
        senseOut = false;
        return true;
    }
    bool accepted = false;
    if (forward()) {
        senseOut = true;
        accepted = true;
    }
    // Tried after forward and against the same best, so it replaces the forward branch only when
    // it is the better turn.
    if (backward()) {
        senseOut = false;
        accepted = true;
    }
    return accepted;
}

MbRect GabaritOfAll(const PArray<MbCurve2D>& curves) {
    MbRect r;
    for (const MbCurve2D* c : curves) c->AddYourGabaritTo(r);
    return r;
}

// Removes curve i of the working list (deleted when the list owns it).
void DropCurveAt(PArray<MbCurve2D>& curves, uint32_t i) {
    // The grid is told first, while curves[i] is still the curve to be dropped. Removing a curve
    // from the working list in any other way would leave the grid's positions wrong.
    if (CurveGrid* grid = GridServing(curves)) grid->Drop(curves[i]);
    curves.DetachAt(i, DelDefault);
}

// Takes c out of the working list; the graph's grid, when it serves the
// list, knows where c stands (a working list holds each curve once).
void DropCurve(PArray<MbCurve2D>& curves, const MbCurve2D* c) {
    if (CurveGrid* grid = GridServing(curves)) {
        const uint32_t i = grid->Position(c);
        // A curve already gone has position UINT32_MAX and fails the range test, so dropping twice
        // does nothing.
        if (i < curves.Count() && curves[i] == c) DropCurveAt(curves, i);
        return;
    }
    for (uint32_t i = curves.Count(); i-- > 0;)
        if (curves[i] == c) DropCurveAt(curves, i);
}

void RemoveCurve(PArray<MbCurve2D>& curves, SArray<MbCrossPoint>& list, const MbCurve2D* c) {
    DropCurve(curves, c);
    RemoveCurveCrossPoints(list, c);
}

void RemoveLoopCurves(PArray<MbCurve2D>& curves, SArray<MbCrossPoint>& list, const MpLoop& loop) {
    std::unordered_set<const MbCurve2D*> done;
    for (const MpEdge* e : loop.edges) {
        const MbCurve2D* c = e->curve;
        // A loop may run over several pieces of one curve, but the curve is taken out once, and as
        // a whole, even when the loop uses only a part of it.
        if (!done.insert(c).second) continue;
        bool there = false;
        if (CurveGrid* grid = GridServing(curves)) {
            there = grid->Position(c) != UINT32_MAX;
        } else {
            for (const MbCurve2D* k : curves) there = there || k == c;
        }
        if (!there) continue;
        RemoveCurveCrossPoints(list, c);
        DropCurve(curves, c);
    }
}

// The curves of the working list nearest the start point first (the graph's
// grid in scope).
using CurveOrder = std::vector<const MbCurve2D*>;

void SortCurvesByDistance(PArray<MbCurve2D>& curves, const MbCartPoint& s, SArray<MbCrossPoint>& list,
                          CurveOrder& order) {
    if (list.Count() > 0) {
        // A curve with fewer than two points on it closes no loop: it goes
        // with its points, from the last curve back, the counts of the
        // curves it met falling as it goes.
        std::unordered_map<const MbCurve2D*, int> ends;
        std::unordered_map<const MbCurve2D*, std::vector<uint32_t>> points;
        for (uint32_t k = 0; k < list.Count(); ++k) {
            const MbCrossPoint& x = list[k];
            // A point of a curve with itself counts twice for that curve. A lone circle with just
            // its closure point thus has two ends and stays, while a line met once has one and
            // goes.
            ++ends[x.curve1];
            ++ends[x.curve2];
            points[x.curve1].push_back(k);
            if (x.curve2 != x.curve1) points[x.curve2].push_back(k);
        }
        std::vector<char> gone(list.Count(), 0);
        bool dropped = false;
        // One pass from the back: when dropping a curve lowers the count of one already passed,
        // that one stays for now.
        for (uint32_t i = curves.Count(); i-- > 0;) {
            const MbCurve2D* c = curves[i];
            if (ends[c] >= 2) continue;
            for (uint32_t k : points[c]) {
                if (gone[k]) continue;
                gone[k] = 1;
                --ends[list[k].curve1];
                --ends[list[k].curve2];
            }
            DropCurveAt(curves, i);
            dropped = true;
        }
        if (dropped) {
            // Moves the kept points forward in their order, then cuts the tail off.
            uint32_t kept = 0;
            for (uint32_t k = 0; k < list.Count(); ++k)
                if (!gone[k]) list[kept++] = list[k];
            while (list.Count() > kept) list.RemoveAt(list.Count() - 1);
        }
    }
    // The start point does not move and curves only leave the list: the
    // order is sorted once (stable: equal distances keep the list's order),
    // and the curves gone are passed over from then on.
    if (order.empty()) {
        std::vector<double> dist(curves.Count());
        for (uint32_t i = 0; i < curves.Count(); ++i) dist[i] = curves[i]->DistanceToPoint(s);
        std::vector<uint32_t> idx(curves.Count());
        for (uint32_t i = 0; i < curves.Count(); ++i) idx[i] = i;
        std::stable_sort(idx.begin(), idx.end(), [&](uint32_t a, uint32_t b) { return dist[a] < dist[b]; });
        for (uint32_t i : idx) order.push_back(curves[i]);
    }
    size_t dead = 0;
    // Only gone curves at the front are erased; those further on are passed over by
    // PickStartCurve. Alive looks the pointer up without reading the curve, which may have been
    // deleted. A grid must be in scope here.
    CurveGrid* grid = ActiveGrid();
    while (dead < order.size() && !grid->Alive(order[dead])) ++dead;
    order.erase(order.begin(), order.begin() + long(dead));
}

// Takes the nearest curve that can be part of a loop and narrows list to that curve's points. Null
// means that no curve left can start a loop.
const MbCurve2D* PickStartCurve(const PArray<MbCurve2D>& curves, SArray<MbCrossPoint>& list,
                                const CurveOrder& order, const MbCurve2D* previous) {
    SArray<MbCrossPoint> split;
    CurveGrid* grid = ActiveGrid();
    for (const MbCurve2D* c : order) {
        if (!grid->Alive(c)) continue;
        // The curve tried in the last round is passed over while others remain, so that the search
        // moves on.
        if (c == previous && curves.Count() > 1) continue;
        GetSplitList(c, curves, list, split);
        // An open curve that meets nothing cannot close a loop.
        if (!c->IsClosed() && split.Count() == 0) continue;
        // With the chosen curve's points in list, the next GetSplitList calls for this curve
        // filter them instead of intersecting again. TraceLoop empties the list before it goes on
        // to other curves.
        list = split;
        return c;
    }
    return nullptr;
}

// Whether a loop has an edge of the graph's loops (the same curve over the
// same parameters, either way): the graph's edges by curve, taken in as
// loops join it.
class SharedEdges {
public:
    bool Has(const MpGraph& graph, const MpLoop& loop) {
        // Loops only join the graph while it is built: new ones show by the count.
        if (graph.loops.Count() != seen_.size()) {
            for (const MpLoop* l : graph.loops) {
                if (!seen_.insert(l).second) continue;
                for (const MpEdge* a : l->edges) edges_[a->curve].push_back(a);
            }
        }
        // Parameters are compared exactly, without a tolerance, and the second test catches the
        // same piece run in the opposite direction.
        for (const MpEdge* b : loop.edges) {
            const auto at = edges_.find(b->curve);
            if (at == edges_.end()) continue;
            for (const MpEdge* a : at->second)
                if ((a->t1 == b->t1 && a->t2 == b->t2) || (a->t1 == b->t2 && a->t2 == b->t1)) return true;
        }
        return false;
    }

private:
    std::unordered_set<const MpLoop*> seen_;
    std::unordered_map<const MbCurve2D*, std::vector<const MpEdge*>> edges_;
};

double PointAt(const MbCurve2D* c, double wMin, double wMax, MbCartPoint& p) {
    // The weights add up to one, which keeps t in the curve's range. Weights 0.628 and 0.372 on a
    // range 0 to 10 give about 3.72, and swapped about 6.28.
    double t = c->GetTMin() * wMin + c->GetTMax() * wMax;
    c->PointOn(t, p);
    return t;
}

// Keeps the curves on one side of contour: those inside it with keepInside, else those outside. A
// curve that crosses it is removed in both cases, and the points of each removed curve leave list
// as well.
void PruneCurvesByContour(PArray<MbCurve2D>& curves, SArray<MbCrossPoint>& list, const MbContour& contour,
                          bool keepInside) {
    constexpr double a = 0.6283185307179586, b = 0.3716814692820414;
    for (uint32_t i = curves.Count(); i-- > 0;) {
        const MbCurve2D* c = curves[i];
        SArray<MbCrossPoint> pts;
        IntersectTwoCurves(&contour, c, pts);
        bool crosses = false;
        // Points with state 1 are not taken as crossings here.
        for (const MbCrossPoint& x : pts) crosses = crosses || x.state != 1;
        bool remove = crosses;
        // A curve that does not cross the contour lies on one side of it, so a single point
        // decides. If that point falls on the contour itself, a second one is tried; if both do,
        // the curve stays with keepInside and goes otherwise.
        if (!crosses) {
            MbCartPoint p;
            PointAt(c, a, b, p);
            int r = contour.IsPointInside(p);
            if (r == 0) {
                PointAt(c, b, a, p);
                r = contour.IsPointInside(p);
            }
            remove = keepInside ? r == -1 : r != -1;
        }
        if (remove) {
            RemoveCurveCrossPoints(list, c);
            DropCurveAt(curves, i);
        }
    }
}

void PlaceEnclosedLoop(PArray<MbCurve2D>& curves, SArray<MbCrossPoint>& list, MpGraph& graph,
                       PArray<MbContour>& contours, uint32_t first, MpLoop* loop, MbContour* contour,
                       const MbCartPoint& s) {
    // Files a traced loop either as the outer one around s or as a hole. Takes over loop and
    // contour: they end up in graph and contours together, or both are deleted.
    const int r = contour->IsPointInside(s);
    loop->outer = r != -1;
    if (r != -1) {
        // Once an outer loop is known, only curves inside it can still bound holes.
        PruneCurvesByContour(curves, list, *contour, true);
        graph.InsertLoop(loop);
        // The outer contour goes in at first, before the holes, without moving contours the caller
        // already had.
        contours.InsertAt(std::min(first, contours.Count()), contour);
        return;
    }
    // What lies inside a hole, or crosses it, cannot be reached from s.
    PruneCurvesByContour(curves, list, *contour, false);
    MbCartPoint q;
    double t = contour->GetTMin();
    contour->PointOn(t, q);
    for (uint32_t i = 0; i < graph.loops.Count(); ++i) {
        if (graph.loops[i]->outer || first + i >= contours.Count()) continue;
        // Loop i of the graph and contour first + i belong together; additions must keep the two
        // arrays in step for this lookup.
        const MbContour* hole = contours[first + i];
        int at = hole->IsPointInside(q);
        if (at == 0) {
            MbCartPoint q2;
            PointAt(contour, 0.7853981633974483, 0.21460183660255172, q2);
            at = hole->IsPointInside(q2) != -1 ? 1 : -1;
        }
        // The new loop lies within a hole found earlier, so it does not bound the region around s
        // and is discarded.
        if (at == 1) {
            delete loop;
            delete contour;
            return;
        }
    }
    graph.AddLoop(loop);
    contours.Add(contour);
}

// Removes and deletes the contours from index first on.
void DropContoursFrom(PArray<MbContour>& contours, uint32_t first) {
    for (uint32_t i = contours.Count(); i-- > first;) contours.DetachAt(i, DelAlways);
}

// The builders' tolerance setting, with the defaults restored on every path.
class CoarseTolerances {
public:
    CoarseTolerances() {
        // Tolerances are only made coarser: one that is already above the limit is left alone.
        if (Math::LengthEps < 0.001) Math::SetValue(0, 0.001);
        if (Math::AngleEps < 0.0001) Math::SetValue(1, 0.0001);
        // One call serves several tolerances, so it is made as soon as one of them is finer than
        // wanted, for example NewtonEps below 0.00001 or paramRegion below 0.0002.
        if (0.001 * 0.01 > Math::NewtonEps || Math::NewtonReg < 0.001 || 0.001 * 0.01 > Math::paramEpsilon ||
            0.001 * 0.2 > Math::paramRegion || 0.001 * 0.01 > Math::QuadraticEps)
            Math::SetValue(4, 0.001);
    }
    ~CoarseTolerances() { Math::SetDefaultValues(); }
    // A copy would reset the tolerances when it ends, while the builder is still running.
    CoarseTolerances(const CoarseTolerances&) = delete;
    CoarseTolerances& operator=(const CoarseTolerances&) = delete;
};

// Separates out lists that CurveGrid cannot take, since it reads each curve it is given.
bool HasNull(const PArray<MbCurve2D>& curves) {
    for (const MbCurve2D* c : curves)
        if (!c) return true;
    return false;
}

// Each distinct curve of the input once, not owned. Equal curves have boxes
// that meet: only those are compared.
void WorkingList(const PArray<MbCurve2D>& input, PArray<MbCurve2D>& work) {
    // Short lists and lists with nulls are compared pair by pair. Either way the first of several
    // equal curves is kept and the order of the input preserved.
    if (input.Count() < 16 || HasNull(input)) {
        for (MbCurve2D* c : input) {
            if (!c) continue;
            bool seen = false;
            for (const MbCurve2D* k : work) seen = seen || k == c || k->IsSame(*c);
            if (!seen) work.Add(c);
        }
        return;
    }
    CurveGrid grid(input);
    std::unordered_set<const MbCurve2D*> added;
    std::vector<char> kept(input.Count(), 0);
    for (uint32_t i = 0; i < input.Count(); ++i) {
        MbCurve2D* c = input[i];
        bool seen = added.count(c) != 0;
        for (uint32_t k : grid.Near(c, false)) {
            // Candidates come in list order, so from the first k >= i on there are no earlier
            // curves left to compare with.
            if (seen || k >= i) break;
            seen = kept[k] && grid.Curve(k)->IsSame(*c);
        }
        if (seen) continue;
        kept[i] = 1;
        added.insert(c);
        work.Add(c);
    }
}

MbCartPoint OuterStart(const PArray<MbCurve2D>& work) {
    const MbRect r = GabaritOfAll(work);
    // A point one unit to the right of all boxes is outside each curve. With a common box of 0 to
    // 10 by 0 to 4 it is (11, 2).
    return {r.xmax + 1.0, (r.ymin + r.ymax) * 0.5};
}

} // namespace

// --- cross-point lists ---------------------------------------------------------------

void CollectCurveCrossPoints(const MbCurve2D* c, const PArray<MbCurve2D>& curves,
                             SArray<MbCrossPoint>& result) {
    // Appends to result without clearing it. Crossings with other curves are asked for with c
    // first, and its own points follow. Under a builder's grid, curves already dropped from the
    // working list no longer contribute.
    if (!c) return;
    if (CurveGrid* grid = GridServing(curves)) {
        for (uint32_t k : grid->Near(c, false)) {
            const MbCurve2D* other = grid->Curve(k);
            if (other && other != c) IntersectTwoCurves(c, other, result);
        }
    } else {
        for (const MbCurve2D* k : curves)
            if (k && k != c) IntersectTwoCurves(c, k, result);
    }
    AddOwnPoints(c, result);
}

void CollectAllCrossPoints(const PArray<MbCurve2D>& curves, SArray<MbCrossPoint>& result) {
    // Pairs whose boxes do not come near each other meet nowhere: the grid
    // offers the others, in the order of the pairs (i, j), i < j.
    bool usable = true;
    for (const MbCurve2D* c : curves) usable = usable && c;
    if (!usable || curves.Count() < 16) {
        // Each pair is intersected once, with the earlier curve first.
        for (uint32_t i = 0; i < curves.Count(); ++i) {
            const MbCurve2D* c = curves[i];
            if (!c) continue;
            for (uint32_t j = i + 1; j < curves.Count(); ++j)
                if (curves[j] && curves[j] != c) IntersectTwoCurves(c, curves[j], result);
            AddOwnPoints(c, result);
        }
        return;
    }
    CurveGrid grid(curves);
    for (uint32_t i = 0; i < curves.Count(); ++i) {
        const MbCurve2D* c = curves[i];
        // If one curve stands in the list twice, Near counts from its first place; the test j > i
        // then keeps pairs from being collected again.
        for (uint32_t j : grid.Near(c, true))
            if (j > i && grid.Curve(j) != c) IntersectTwoCurves(c, grid.Curve(j), result);
        AddOwnPoints(c, result);
    }
}

// Gives the crossings of c, each turned so that c is curve1 and t1 its parameter. An empty list
// means nothing was collected beforehand: the crossings are then computed here and list is handed
// back empty. Result must be a different array from list, as it is cleared after list is filled.
void GetSplitList(const MbCurve2D* c, const PArray<MbCurve2D>& curves, SArray<MbCrossPoint>& list,
                  SArray<MbCrossPoint>& result) {
    const bool scratch = list.Count() == 0;
    if (scratch) CollectCurveCrossPoints(c, curves, list);
    Clear(result);
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const MbCrossPoint x = list[i];
        // A point of c with itself enters twice, once swapped, so both of its parameters appear as
        // t1. The closure point of a circle gives (0, 2 pi) and (2 pi, 0), which already covers
        // the seam, so no seam copies are needed.
        const bool self = x.curve1 == c && x.curve2 == c;
        if (x.curve1 == c) {
            result.Add(x);
            if (!self) AddSeamCopies(x, false, result);
        }
        if (x.curve2 == c) {
            const MbCrossPoint sw = Swapped(x);
            result.Add(sw);
            if (!self) AddSeamCopies(sw, true, result);
        }
    }
    if (scratch) Clear(list);
}

void RemoveCurveCrossPoints(SArray<MbCrossPoint>& list, const MbCurve2D* c) {
    // Runs from the back so that removals do not shift the entries still to be tested.
    for (uint32_t i = list.Count(); i-- > 0;)
        if (list[i].curve1 == c || list[i].curve2 == c) list.RemoveAt(i);
}

void GetPairCrossPoints(const MbCurve2D* c1, const MbCurve2D* c2, const SArray<MbCrossPoint>& list,
                        SArray<MbCrossPoint>& result) {
    Clear(result);
    // A list with any entries is taken as complete: a pair missing from it yields an empty result
    // and is not intersected. Only an empty list leads to a computation.
    if (list.Count() > 0) {
        for (const MbCrossPoint& x : list) {
            if (x.curve1 == c1 && x.curve2 == c2) result.Add(x);
            if (x.curve1 == c2 && x.curve2 == c1) result.Add(Swapped(x));
        }
        return;
    }
    if (!c1 || !c2) return;
    if (c1 != c2) {
        IntersectTwoCurves(c1, c2, result);
        return;
    }
    SArray<MbCrossPoint> own;
    AddOwnPoints(c1, own);
    for (const MbCrossPoint& x : own) {
        result.Add(x);
        result.Add(Swapped(x));
    }
}

void GetSplitParams(const MbCurve2D* c, const SArray<MbCrossPoint>& list, SArray<double>& result) {
    Clear(result);
    for (const MbCrossPoint& x : list) {
        if (x.curve1 == c) result.Add(x.t1);
        if (x.curve2 == c) result.Add(x.t2);
    }
    result.Sort([](const double* a, const double* b) { return *a < *b ? -1 : *a > *b ? 1 : 0; });
    // Of parameters closer than TraceParamEps the smaller is kept. A chain of close neighbours
    // shrinks to its smallest member, even when its ends are further apart than that.
    for (uint32_t i = result.Count(); i-- > 1;)
        if (std::fabs(result[i] - result[i - 1]) < TraceParamEps) result.RemoveAt(i);
}

// --- loop tracing --------------------------------------------------------------------

double TurnAngle(const MbVector& u, MbVector v, double cu, double cv, int mode) {
    // Signed angle from direction u to v, positive to the left; u must already have unit length.
    // For u = (1, 0) and v = (0, 2) the result is pi / 2.
    const double len = v.Length();
    if (len != 0.0) v /= len;
    const double cross = u.x * v.y - u.y * v.x, dot = u.x * v.x + u.y * v.y;
    const double sentinel = mode > 0 ? -3 * kPi : 3 * kPi;
    // Nearly parallel directions are settled here, where noise in cross could flip atan2 between
    // pi and -pi. Straight on gives 0; for a turn right back, the curvatures decide on which side
    // the branch leaves.
    if (std::fabs(cross) < TraceAngleEps && std::fabs(dot) > TraceAngleEps) {
        if (dot >= 0.0) return 0.0;
        if (std::fabs(cv - cu) >= TraceAngleEps) return cv <= -cu ? kPi : -kPi;
        // When even the curvatures do not tell the sides apart, or v is zero, the branch gets an
        // angle that ranks behind each real turn. It can win only when nothing better is found.
        return sentinel;
    }
    if (dot == 0.0 && cross == 0.0) return sentinel;
    return std::atan2(cross, dot);
}

// With mode > 0 the largest angle below bound wins, otherwise the smallest above it; curvature
// breaks ties. The bound itself is excluded, so after a failed turn of pi / 2 the candidates pi /
// 2, 0 and -pi / 2 yield 0 in mode 1.
bool IsBetterTurn(double a, double c, int mode, const MbTurn& bound, MbTurn& best) {
    const double e = TraceAngleEps;
    bool accept = false;
    if (mode > 0) {
        if (a > bound.a + e) return false;
        if (std::fabs(a - bound.a) < e && c > bound.c - e) return false;
        if (a > best.a + e)
            accept = true;
        else if (std::fabs(a - best.a) >= e)
            return false;
        else
            accept = c > best.c + e;
    } else {
        if (a < bound.a - e) return false;
        if (std::fabs(a - bound.a) < e && c < bound.c + e) return false;
        if (a < best.a - e)
            accept = true;
        else if (std::fabs(a - best.a) >= e)
            return false;
        else
            accept = c < best.c - e;
    }
    if (accept) best = {a, c};
    return accept;
}

// Picks the branch on which to leave the vertex at parameter t of c, among the curves crossing
// there and c itself. next and nextSense tell where and in which direction it starts. Null means
// that no branch lies within bound.
const MbCurve2D* ChooseNextCurve(const MbCurve2D* c, double t, bool sense, const SArray<MbCrossPoint>& split,
                                 int mode, const MbTurn& bound, double& next, bool& nextSense,
                                 MbTurn& chosen) {
    const double e = TraceParamEps;
    double cu;
    MbVector u;
    // The direction of arrival is sampled just before the vertex, on the side the walk comes from.
    if (sense) {
        cu = CurvatureAt(c, t - e);
        u = DerAt(c, t - e);
    } else {
        cu = -CurvatureAt(c, t + e);
        u = -DerAt(c, t + e);
    }
    const double len = u.Length();
    if (len != 0.0) u /= len;
    MbTurn best = InitialBest(mode);
    const MbCurve2D* pick = nullptr;
    for (const MbCrossPoint& x : split) {
        if (std::fabs(x.t1 - t) >= e || !x.curve2) continue;
        bool s = true;
        if (EvaluateBranch(x.curve2, x.t2, cu, u, mode, bound, best, s)) {
            pick = x.curve2;
            next = x.t2;
            nextSense = s;
        }
    }
    chosen = best;
    // An open curve cannot go on past its end. When a branch of c has been picked from the
    // crossings already, going on along c is not tried again.
    const bool blocked = sense ? c->GetTMax() <= t + e : c->GetTMin() >= t - e;
    if ((blocked && !c->IsClosed()) || pick == c) return pick;
    const double k = sense ? CurvatureAt(c, t + e) : -CurvatureAt(c, t - e);
    const MbVector d = sense ? DerAt(c, t + e) : -DerAt(c, t - e);
    if (IsBetterTurn(TurnAngle(u, d, cu, k, mode), k, mode, bound, best)) {
        pick = c;
        next = t;
        nextSense = sense;
        // Going on across the seam starts at the opposite end of the range, so that the following
        // search runs in the direction of travel.
        if (c->IsClosed()) {
            if (!sense && std::fabs(c->GetTMin() - t) < e) next = c->GetTMax();
            if (sense && std::fabs(c->GetTMax() - t) < e) next = c->GetTMin();
        }
    }
    chosen = best;
    return pick;
}

bool NextSplitParam(const MbCurve2D* c, double x, bool sense, const SArray<MbCrossPoint>& split, double& y) {
    const double e = TraceParamEps;
    auto search = [&](double shift, bool skipX, double& found) {
        bool any = false;
        for (const MbCrossPoint& p : split) {
            // In the wrapped search the starting point itself is left out, or a full turn would
            // lead straight back to it.
            if (skipX && p.t1 == x) continue;
            const double v = p.t1 + shift;
            if (sense) {
                if (v > x + e && v < 1e300 - e && (!any || v < found)) found = v, any = true;
            } else {
                if (v < x - e && v > -1e300 + e && (!any || v > found)) found = v, any = true;
            }
        }
        return any;
    };
    double v = 0.0;
    if (search(0.0, false, v)) {
        y = v;
        return true;
    }
    // On a closed curve the search goes on behind the seam with the points shifted by one period.
    // Forward from 5 on a range 0 to 6.28 with points at 1 and 5, it finds 7.28 and returns 1.
    if (!c->IsClosed()) return false;
    const double period = c->GetTMax() - c->GetTMin();
    if (!search(sense ? period : -period, true, v)) return false;
    y = sense ? v - period : v + period;
    return true;
}

bool CloseLoopAt(MpLoop& loop, const MbCurve2D* c, double x, bool sense) {
    // The loop is closed when the walk is about to repeat an edge it holds: same curve, start and
    // direction. Edges before that one only led up to the loop and are removed: with E0, E1, E2
    // and a return to E1, the loop is E1, E2. This may delete the start edge.
    for (uint32_t i = 0; i < loop.edges.Count(); ++i) {
        const MpEdge* e = loop.edges[i];
        if (e->curve == c && std::fabs(e->t1 - x) < TraceParamEps && e->sense == sense) {
            while (i-- > 0) loop.edges.DetachAt(0, DelDefault);
            return true;
        }
    }
    return false;
}

// Makes the piece of c around t between its nearest split parameters. Splits at 2 and 7 with t = 4
// give 2 to 7, or 7 to 2 when sense is false. Null when c has no split to bound the piece on
// either side.
MpEdge* MakeStartEdge(const MbCurve2D* c, double t, bool sense, const SArray<MbCrossPoint>& split) {
    const double e = TraceParamEps;
    bool hasLo = false, hasHi = false;
    double lo = 0.0, hi = 0.0;
    for (const MbCrossPoint& x : split) {
        const double p = x.t1;
        if (p < t - e && (!hasLo || p > lo)) lo = p, hasLo = true;
        if (p > t + e && (!hasHi || p < hi)) hi = p, hasHi = true;
    }
    // When t lies on a split point, the piece ends there: it is the one before that point if there
    // is a split below, else the one after it.
    for (const MbCrossPoint& x : split) {
        const double p = x.t1;
        if (std::fabs(p - t) >= e) continue;
        if (hasLo && std::fabs(lo - p) > e) hi = p, hasHi = true;
        if (hasHi && std::fabs(hi - p) > e) lo = p, hasLo = true;
    }
    const double period = c->GetTMax() - c->GetTMin();
    if (hasLo && !hasHi) {
        // With a split on one side only, an open curve is followed to its end, while a closed one
        // wraps to the split first met behind the seam; lo may then be greater than hi.
        if (!c->IsClosed()) {
            hi = c->GetTMax();
            hasHi = true;
        } else {
            for (const MbCrossPoint& x : split) {
                const double v = x.t1 + period;
                if (v > lo + e && (!hasHi || v < hi + period)) hi = v - period, hasHi = true;
            }
        }
    } else if (!hasLo && hasHi) {
        if (!c->IsClosed()) {
            lo = c->GetTMin();
            hasLo = true;
        } else {
            for (const MbCrossPoint& x : split) {
                const double v = x.t1 - period;
                if (v < hi - e && (!hasLo || v > lo - period)) lo = v + period, hasLo = true;
            }
        }
    }
    if (!hasLo || !hasHi) return nullptr;
    if (!sense) std::swap(lo, hi);
    return new MpEdge(c, lo, hi, sense);
}

// Walks from edge, taking the extreme turn allowed by mode at each vertex, and backs up from dead
// ends to try the next best turn. On success the loop owns edge, which may already be deleted; on
// failure the result is null and edge still belongs to the caller. list is used up in either case.
MpLoop* TraceLoop(MpEdge* edge, int mode, const PArray<MbCurve2D>& curves, SArray<MbCrossPoint>& list,
                  SArray<MbCrossPoint>& split) {
    if (!edge || !edge->curve) return nullptr;
    GetSplitList(edge->curve, curves, list, split);
    // list may hold only the start curve's points. Left in place, it would hide the crossings of
    // the following curves with the rest; emptied, it makes GetSplitList compute them afresh.
    Clear(list);
    auto* loop = new MpLoop(edge, mode);
    const MbTurn initial = InitialBound(mode);
    MbTurn bound = initial;
    // The turn taken for each edge after the first, so it holds one entry fewer than the loop has
    // edges. Backing up takes both away together.
    std::vector<MbTurn> taken;
    // Counts the edges reached through ChooseNextCurve and ends a walk that finds no closure.
    // Edges given up are not credited back.
    long budget = 4L * long(curves.Count());
    const int m = ModeSign(mode);
    while (budget >= 0 && curves.Count() > 0) {
        const MpEdge* cur = loop->GetEdge();
        const MbCurve2D* c = cur->curve;
        const double t = cur->t2;
        const bool sense = cur->sense;
        double x = 0.0;
        bool s = true;
        MbTurn chosen;
        if (const MbCurve2D* n = ChooseNextCurve(c, t, sense, split, mode, bound, x, s, chosen)) {
            if (CloseLoopAt(*loop, n, x, s)) return loop;
            GetSplitList(n, curves, list, split);
            double y = 0.0;
            if (!NextSplitParam(n, x, s, split, y)) {
                // The branch leads to no further vertex. With its turn as the new bound the same
                // vertex offers the next best one, and split must be reloaded for c, as it now
                // holds the points of n.
                bound = chosen;
                GetSplitList(c, curves, list, split);
                continue;
            }
            if (std::fabs(x - y) < TraceParamEps && n->IsClosed()) {
                // The closed curve is met at a single point: it stands alone.
                while (loop->edges.Count() > 1) loop->DeleteEdge();
                MpEdge* first = loop->edges[0];
                first->curve = n;
                first->curveKind = unsigned(n->IsA());
                first->sense = true;
                first->t1 = n->GetTMin();
                first->t2 = n->GetTMax();
                RemoveCurveCrossPoints(list, n);
                return loop;
            }
            loop->AddEdge(new MpEdge(n, x, y, s));
            // Tested again at the far end, since the new edge may finish exactly where an earlier
            // edge on the same curve begins.
            if (CloseLoopAt(*loop, n, y, s)) return loop;
            taken.push_back(chosen);
            bound = initial;
            --budget;
            continue;
        }
        // Straight on along the current curve.
        const double k = sense ? CurvatureAt(c, t + TraceParamEps) : -CurvatureAt(c, t - TraceParamEps);
        double y = 0.0;
        // Going straight on counts as angle 0 and is allowed only while the bound has not passed
        // it. In mode 1, after a turn of -pi / 2 has failed, m * bound.a is negative and the walk
        // backs up instead.
        if (m * bound.a + TraceAngleEps > 0.0 &&
            (std::fabs(bound.a) > TraceAngleEps || m * bound.c - TraceAngleEps > m * k) &&
            NextSplitParam(c, t, sense, split, y)) {
            loop->AddEdge(new MpEdge(c, t, y, sense));
            if (CloseLoopAt(*loop, c, y, sense)) return loop;
            // Recorded as the worst possible turn, so on coming back to this vertex no branch is
            // left and the walk backs up further.
            taken.push_back(InitialBest(mode));
            bound = initial;
            continue;
        }
        if (loop->edges.Count() < 2 || taken.empty()) break;
        loop->DeleteEdge();
        // Resuming with the failed turn as bound makes the vertex before it offer only the turns
        // not yet tried.
        bound = taken.back();
        taken.pop_back();
        GetSplitList(loop->GetEdge()->curve, curves, list, split);
    }
    // Failed: the start edge goes back to the caller if the loop still holds it.
    const int at = loop->edges.IndexOf(edge);
    // DelForget lets the start edge outlive the loop, because BuildGraph reverses it for a second
    // try or deletes it itself.
    if (at >= 0) loop->edges.DetachAt(uint32_t(at), DelForget);
    delete loop;
    return nullptr;
}

// --- graph building ------------------------------------------------------------------

MpGraph* BuildGraph(PArray<MbCurve2D>& curves, const MbCartPoint& s, int mode, bool nest,
                    SArray<MbCrossPoint>& list, PArray<MbContour>& contours) {
    // The caller's array may already hold contours; those of this graph begin here.
    const uint32_t first = contours.Count();
    auto* graph = new MpGraph;
    graph->mode = mode;
    // Spent only by rounds that get as far as making a contour. The other rounds take their start
    // curve out of the list, so the work ends either way.
    long budget = list.Count() > 0 ? long(list.Count()) + long(curves.Count()) : 4L * long(curves.Count());
    const MbCurve2D* previous = nullptr;
    CurveOrder order;
    SArray<MbCrossPoint> split;
    // From here on curves must leave the list through DropCurveAt, so that the grid follows.
    const GridScope grid(curves);
    SharedEdges shared;
    while (curves.Count() > 0 && budget > 0) {
        SortCurvesByDistance(curves, s, list, order);
        if (mode > 0 && graph->loops.Count() > 0) previous = nullptr;
        const MbCurve2D* c = PickStartCurve(curves, list, order, previous);
        if (!c) {
            curves.Flush(DelDefault);
            break;
        }
        const double t = c->PointProjection(s);
        double tp = t;
        MbCartPoint p;
        c->PointOn(tp, p);
        const MbVector d = DerAt(c, t);
        // Chooses the direction that keeps s on the left for mode 1 and on the right for mode -1.
        // With s at the origin, p = (1, 0) and d = (0, 1), the product is 1, so mode 1 goes
        // forward and mode -1 backward.
        const bool sense = ((p.x - s.x) * d.y - (p.y - s.y) * d.x) * mode > 0.0;
        GetSplitList(c, curves, list, split);
        MpEdge* edge = MakeStartEdge(c, t, sense, split);
        if (!edge) {
            // list holds only the points of c here. Kept, it would make SortCurvesByDistance count
            // too few ends on the other curves and drop them.
            Clear(list);
            RemoveCurve(curves, list, c);
            previous = c;
            continue;
        }
        MpLoop* loop = TraceLoop(edge, mode, curves, list, split);
        if (!loop) {
            // Second try in the opposite direction. Since s is now on the other side of the
            // travel, the turning rule is mirrored along with it.
            edge->Reverse();
            loop = TraceLoop(edge, -mode, curves, list, split);
        }
        if (!loop) {
            delete edge;
            RemoveCurve(curves, list, c);
        } else if (shared.Has(*graph, *loop)) {
            // The loop runs over a piece that a stored loop already has; c is dropped so that the
            // next round cannot trace it again.
            RemoveCurve(curves, list, c);
            delete loop;
        } else {
            MbContour* contour = loop->MakeContour();
            --budget;
            if (!contour) {
                RemoveCurve(curves, list, c);
                delete loop;
            } else {
                RemoveLoopCurves(curves, list, *loop);
                if (mode > 0 && nest) {
                    PlaceEnclosedLoop(curves, list, *graph, contours, first, loop, contour, s);
                } else {
                    graph->AddLoop(loop);
                    contours.Add(contour);
                }
            }
        }
        previous = c;
    }
    if (graph->loops.Count() == 0) {
        delete graph;
        return nullptr;
    }
    return graph;
}

// --- contour builders ----------------------------------------------------------------

void RemoveOppositePairs(PArray<MbCurve2D>& curves) {
    if (curves.Count() >= 16 && !HasNull(curves)) {
        // A curve and its equal or reversed copy have boxes that meet: only
        // those are compared, in the list's order, and both go.
        CurveGrid grid(curves);
        std::vector<char> gone(curves.Count(), 0);
        for (uint32_t i = 0; i < curves.Count(); ++i) {
            if (gone[i]) continue;
            MbCurve2D* c = grid.Curve(i);
            MbCurve2D* reversed = nullptr;
            bool made = false;
            // Curves go in pairs: of three equal ones the first two are removed and the third
            // stays.
            for (uint32_t j : grid.Near(c, true)) {
                if (j <= i || gone[j]) continue;
                const MbCurve2D* other = grid.Curve(j);
                if (!made) {
                    // The reversed copy is made only once there is a neighbour to compare with.
                    reversed = c->InverseDuplicate();
                    made = true;
                }
                if (c->IsSame(*other) || (reversed && reversed->IsSame(*other))) {
                    gone[i] = gone[j] = 1;
                    grid.Drop(c);
                    grid.Drop(other);
                    break;
                }
            }
            delete reversed;
        }
        // Removal waits until the comparisons are over, because gone is indexed by the original
        // places; going from the back keeps those valid.
        for (uint32_t i = curves.Count(); i-- > 0;)
            if (gone[i]) DropCurveAt(curves, i);
        return;
    }
    for (uint32_t i = 0; i < curves.Count();) {
        MbCurve2D* reversed = curves[i]->InverseDuplicate();
        bool removed = false;
        for (uint32_t j = i + 1; j < curves.Count(); ++j) {
            if (curves[i]->IsSame(*curves[j]) || (reversed && reversed->IsSame(*curves[j]))) {
                // The later index goes first, so that i still points at its curve. After that i is
                // not advanced, as the next curve has moved into its place.
                DropCurveAt(curves, j);
                DropCurveAt(curves, i);
                removed = true;
                break;
            }
        }
        delete reversed;
        if (!removed) ++i;
    }
}

// Finds the outer outlines by tracing from a point outside all curves with mode -1. Contours are
// appended to contours, and the graph returned belongs to the caller; null when there is no loop.
MpGraph* OuterContoursBuilder(const PArray<MbCurve2D>& curves, PArray<MbContour>& contours) {
    CoarseTolerances tolerances;
    // The working list does not own its curves, so dropping them while the graph is built leaves
    // the caller's curves alive.
    PArray<MbCurve2D> work(curves.Count(), 1, false);
    WorkingList(curves, work);
    const MbCartPoint s = OuterStart(work);
    RemoveOppositePairs(work);
    // Starts empty, so crossings are computed per curve, and only for curves the search comes to.
    SArray<MbCrossPoint> list(0, 1);
    MpGraph* graph = BuildGraph(work, s, -1, false, list, contours);
    if (graph) {
        graph->SetEdgeName(curves);
        graph->SetLoopsOrientation(contours);
    }
    return graph;
}

MpGraph* EncloseContoursBuilder(const PArray<MbCurve2D>& curves, const MbCartPoint& point,
                                PArray<MbCurve2D>& used, PArray<MbContour>& contours) {
    CoarseTolerances tolerances;
    const uint32_t first = contours.Count();
    PArray<MbCurve2D> work(curves.Count(), 1, false);
    WorkingList(curves, work);
    SArray<MbCrossPoint> list(0, 1);
    MpGraph* graph = BuildGraph(work, point, 1, true, list, contours);
    // Accepted only when a loop around the point was found; holes alone do not bound a region.
    if (graph && graph->loops[0]->outer) {
        graph->SetEdgeName(curves);
        // Emptied without deleting, and only on success: when nothing is found, used keeps what it
        // had.
        used.Flush(DelForget);
        graph->GetUsedCurves(curves, used);
        graph->SetLoopsOrientation(contours);
        return graph;
    }
    delete graph;
    // Takes back just the contours added by this call, so the caller finds its array as it was.
    DropContoursFrom(contours, first);
    return nullptr;
}

MpGraph* ContoursReconstructor(const PArray<MbCurve2D>& curves, const MpGraph* old,
                               PArray<MbContour>& contours) {
    if (!old) return nullptr;
    CoarseTolerances tolerances;
    const uint32_t first = contours.Count();
    PArray<MbCurve2D> work(curves.Count(), 1, false);
    WorkingList(curves, work);
    SArray<MbCrossPoint> list(0, 1);
    // All crossings are collected in advance here: GetPointIn is given them, and with a filled
    // list the first round of BuildGraph can drop curves that have fewer than two points.
    CollectAllCrossPoints(work, list);
    MbCartPoint s = OuterStart(work);
    int mode = -1;
    if (old->mode > 0) {
        // A graph made around a point needs such a point again; GetPointIn finds it from the old
        // graph, and without one there is no result.
        if (!old->GetPointIn(work, list, s)) return nullptr;
        mode = 1;
    }
    MpGraph* graph = BuildGraph(work, s, mode, false, list, contours);
    if (!graph) return nullptr;
    // The rebuilt graph must have as many loops as the old one. Otherwise it is given up together
    // with the contours added here.
    if (graph->loops.Count() != old->loops.Count()) {
        delete graph;
        DropContoursFrom(contours, first);
        return nullptr;
    }
    if (mode < 0)
        graph->SetEdgeName(curves);
    else
        graph->SetAllName(curves, old);
    graph->SetLoopsOrientation(contours);
    return graph;
}
