/*
 * Holds closed outlines as loops of directed edges, an edge being a parameter range on a curve,
 * with neighbouring edges meeting in a shared vertex. An edge owns the vertex it makes;
 * MpLoop::CreateVertices closes the ring by letting the next edge begin there, so it must run
 * before the links are followed. Naming replaces an edge's curve pointer by an index into the
 * caller's curve list, so contours have to be made before it. After that, names, ranges, senses
 * and vertices are enough to transform and stream the graph and to tell which curves have changed.
 */
#include "geometry/contours/planar_graph.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/contours/box_grid.h"
#include "geometry/contours/contour.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_matrix.h"
#include "geometry/curves/mb_rect.h"
#include "storage/iobuf.h"

IMP_PERSISTENT_CLASS(MpVertex);
IMP_PERSISTENT_CLASS(MpEdge);
IMP_PERSISTENT_CLASS(MpLoop);
IMP_PERSISTENT_CLASS(MpGraph);

// Serves as a parameter tolerance in PieceOf and MakeContour, and as a length in GetPoint.
const double GraphEps = 10.0 * Math::NewtonReg;

namespace {

// Brings an angle that left [0, 2*pi] by less than a turn back into it.
double WrapTurn(double x) {
    if (x > Math::PI2) return x - Math::PI2;
    if (x < 0.0) return x + Math::PI2;
    return x;
}

double TurnOf(double dx, double dy) {
    // atan2 gives (-pi, pi], so the lower half plane is shifted: (0, -1) gives -pi/2 and becomes
    // 3*pi/2.
    const double r = std::atan2(dy, dx);
    return r < 0.0 ? r + Math::PI2 : r;
}

// A walk mode is a sign: a stored value is kept by its sign only.
int SignOf(int v) { return (v > 0) - (v < 0); }

// Every pointer of a stream record takes at least one byte.
bool CountFits(reader& in, int n) {
    // Checked before looping on a count from the stream: a count of 1000 with 40 bytes left marks
    // the stream bad instead of starting 1000 reads.
    if (n < 0 || size_t(n) > in.remaining()) {
        in.setState(iobuf::kBadFormat);
        return false;
    }
    return true;
}

// Gives a new curve for the range a to b. A range within GraphEps of the whole curve is copied, or
// copied inverted when it runs from the maximum down to the minimum; only a true part is trimmed.
MbCurve2D* PieceOf(const MbCurve2D& c, double a, double b, bool forward) {
    if (forward && std::fabs(a - c.GetTMin()) < GraphEps && std::fabs(b - c.GetTMax()) < GraphEps)
        return c.Duplicate();
    if (!forward && std::fabs(a - c.GetTMax()) < GraphEps && std::fabs(b - c.GetTMin()) < GraphEps)
        return c.InverseDuplicate();
    return c.Trimmed(a, b, forward ? 1 : -1);
}

} // namespace

// --- vertex -------------------------------------------------------------------------

void MpVertex::Read(reader& in, MpVertex* v) {
    in >> v->point.x >> v->point.y;
    // The links are not in the stream; CreateVertices sets them again once the whole loop is read.
    v->inEdge = v->outEdge = nullptr;
}

void MpVertex::Write(writer& out, const MpVertex* v) { out << v->point.x << v->point.y; }

// --- edge ----------------------------------------------------------------------------

MpEdge::MpEdge(const MbCurve2D* c, double a, double b, bool forward)
    : curve(c), t1(a), t2(b), sense(forward), curveKind(c ? unsigned(c->IsA()) : 0u) {
    // On an open curve the sense fixes the order of the parameters: 5 and 2 become 2 to 5 forward,
    // and 5 to 2 reversed. On a closed curve the order is kept, since a range may run across the
    // seam and 5 to 2 then differs from 2 to 5.
    if (c && !c->IsClosed()) {
        t1 = forward ? std::fmin(a, b) : std::fmax(a, b);
        t2 = forward ? std::fmax(a, b) : std::fmin(a, b);
    }
}

// Covers the whole curve; c must not be null here, as its range is read before the other
// constructor gets to test it.
MpEdge::MpEdge(const MbCurve2D* c, bool forward)
    : MpEdge(c, forward ? c->GetTMin() : c->GetTMax(), forward ? c->GetTMax() : c->GetTMin(), forward) {}

// Neither the curve nor the begin vertex is taken from the source. The copy is known by its name
// and kind, and a loop copy links its begin vertex afterwards.
MpEdge::MpEdge(const MpEdge& other)
    : TapeBase(), name(other.name), t1(other.t1), t2(other.t2), sense(other.sense),
      curveKind(other.curveKind) {
    if (other.endVertex) MakeEndVertex(other.endVertex->point);
}

MpVertex* MpEdge::MakeEndVertex(const MbCartPoint& p) {
    // A reversed edge may still own the vertex it now begins at: that object
    // is reused (other links to it are about to be remade), never freed here.
    if (ownedVertex_) {
        ownedVertex_->point = p;
        ownedVertex_->inEdge = ownedVertex_->outEdge = nullptr;
    } else {
        ownedVertex_ = new MpVertex(p);
    }
    endVertex = ownedVertex_;
    return endVertex;
}

// Other links to the vertex, such as the next edge's begVertex, are not cleared here; the caller
// must drop or remake them.
void MpEdge::DropEndVertex() {
    delete ownedVertex_;
    ownedVertex_ = nullptr;
    endVertex = nullptr;
}

// An edge with no curve and no vertices, as the graph's spare edges are: the kind alone tells
// Transform how to treat the range.
MpEdge::MpEdge(double a, double b, bool forward, int edgeName, unsigned int kind)
    : name(edgeName), t1(a), t2(b), sense(forward), curveKind(kind) {}

// Ownership does not move with the swap: the vertex this edge made is now at its beginning and is
// still freed by this edge. The inEdge and outEdge of the vertices stay as they were until the
// loop is linked again.
void MpEdge::Reverse() {
    sense = !sense;
    std::swap(t1, t2);
    std::swap(begVertex, endVertex);
}

// The vertex comes first, because it still holds the position after the curve pointer is gone.
// With neither vertex nor curve, p is left as it was.
void MpEdge::GetBegPoint(MbCartPoint& p) const {
    if (begVertex)
        p = begVertex->point;
    else if (curve)
        curve->_PointOn(t1, p);
}

void MpEdge::GetEndPoint(MbCartPoint& p) const {
    if (endVertex)
        p = endVertex->point;
    else if (curve)
        curve->_PointOn(t2, p);
}

namespace {

void TangentAt(const MbCurve2D& c, double t, bool sense, MbDirection& d) {
    MbVector v;
    c.FirstDer(t, v);
    const double len = v.Length();
    // A vanishing derivative gives the zero direction rather than a division by zero.
    d = len > 0.0 ? MbDirection(v.x / len, v.y / len) : MbDirection(0.0, 0.0);
    if (!sense) d = -d;
}

} // namespace

void MpEdge::GetBegTangent(MbDirection& d) const {
    if (curve) TangentAt(*curve, t1, sense, d);
}

void MpEdge::GetEndTangent(MbDirection& d) const {
    if (curve) TangentAt(*curve, t2, sense, d);
}

double MpEdge::GetBegCurvature() const {
    double t = t1;
    // Walking a curve backwards turns left bends into right ones, so the sign follows the sense.
    return curve ? curve->Curvature(t) * (sense ? 1.0 : -1.0) : 0.0;
}

double MpEdge::GetEndCurvature() const {
    double t = t2;
    return curve ? curve->Curvature(t) * (sense ? 1.0 : -1.0) : 0.0;
}

MbCurve2D* MpEdge::MakeCurve() const { return curve ? PieceOf(*curve, t1, t2, sense) : nullptr; }

// Carries the edge over to the transformed curve without touching the curve. Only the end vertex
// is transformed, since the begin vertex is the end vertex of the previous edge and would
// otherwise be transformed twice. The stored kind decides how the range changes, so this also
// works after naming; kinds other than segment and circle keep their parameters.
void MpEdge::Transform(const MbMatrix& m) {
    if (endVertex) endVertex->Transform(m);
    const double m00 = m.El(0, 0), m01 = m.El(0, 1);
    if (curveKind == unsigned(ct_LineSeg)) {
        // A segment's parameter is scaled as a length: a first row of (3, 4) gives s = 5, and t =
        // 2 becomes 10.
        const double s = std::hypot(m00, m01);
        t1 *= s;
        t2 *= s;
    } else if (curveKind == unsigned(ct_Circle)) {
        if (m00 == 0.0 && m01 == 0.0) return;
        if (m.IsLeft()) {
            // Half the angle of the first row is the direction h of the mirror axis, and an angle
            // t goes to 2*h - t. For the row (-1, 0), h = pi/2: t = 0 gives t - h = -pi/2, wrapped
            // to 3*pi/2, and the result is pi/2 + pi/2 = pi.
            const double h = std::atan2(m01, m00) * 0.5;
            // Mirrored angles run the other way, so the same walk from t1 to t2 now goes against
            // the circle's parameter.
            sense = !sense;
            t1 = WrapTurn(h + (Math::PI2 - WrapTurn(t1 - h)));
            t2 = WrapTurn(h + (Math::PI2 - WrapTurn(t2 - h)));
        } else {
            const double r = TurnOf(m00, m01);
            // Both terms lie within one turn, so one wrap is enough: pi turned by 3*pi/2 gives
            // 5*pi/2, which wraps to pi/2.
            t1 = WrapTurn(t1 + r);
            t2 = WrapTurn(t2 + r);
        }
    }
}

void MpEdge::Move(const MbVector& v) {
    if (endVertex) endVertex->Move(v);
}

void MpEdge::Rotate(const MbCartPoint& centre, const MbDirection& d) {
    if (endVertex) endVertex->Rotate(centre, d);
    // A zero direction has no angle, so the parameters are left alone.
    if (curveKind == unsigned(ct_Circle) && (d.x != 0.0 || d.y != 0.0)) {
        const double r = TurnOf(d.x, d.y);
        t1 = WrapTurn(t1 + r);
        t2 = WrapTurn(t2 + r);
    }
}

void MpEdge::Read(reader& in, MpEdge* e) {
    e->curve = nullptr;
    e->begVertex = nullptr;
    // Frees the vertex left from earlier contents before the stream's one takes its place.
    e->DropEndVertex();
    in >> e->name >> e->t1 >> e->t2 >> e->sense >> e->curveKind;
    // Each vertex ends exactly one edge: a back-reference is refused.
    e->ownedVertex_ = e->endVertex = in.good() ? in.readPointer<MpVertex>(true) : nullptr;
}

void MpEdge::Write(writer& out, const MpEdge* e) {
    out << e->name << e->t1 << e->t2 << e->sense << e->curveKind;
    // Only the end vertex is written; the begin vertex is found again through the previous edge
    // when the loop is linked.
    out.writeObjectPointer(e->endVertex);
}

// --- loop ----------------------------------------------------------------------------

MpLoop::MpLoop(MpEdge* edge, int walkMode) : mode(walkMode) {
    if (edge) edges.Add(edge);
}

// Copies the edges with vertices of their own, then links them among themselves, so the copy
// shares no vertex with the source.
MpLoop::MpLoop(const MpLoop& other)
    : TapeBase(), edges(other.edges.Count(), 2, true), outer(other.outer), mode(other.mode) {
    for (const MpEdge* e : other.edges) edges.Add(new MpEdge(*e));
    CreateVertices();
}

void MpLoop::DeleteEdge() {
    if (edges.Count() > 0) edges.DetachAt(edges.Count() - 1, DelDefault);
}

MpEdge* MpLoop::GetEdge() const { return edges.Count() > 0 ? edges[edges.Count() - 1] : nullptr; }

// Collects through begVertex, so the loop must be linked first. Vertices that out already holds
// are not added again.
void MpLoop::GetVerticesArray(PArray<MpVertex>& out) const {
    for (const MpEdge* e : edges)
        if (e->begVertex && !out.IsExist(e->begVertex)) out.Add(e->begVertex);
}

void MpLoop::GetCurvesArray(PArray<MbCurve2D>& out) const {
    for (const MpEdge* e : edges) {
        MbCurve2D* c = const_cast<MbCurve2D*>(e->curve);
        if (!out.IsExist(c)) out.Add(c);
    }
}

// Links the edges into a ring. End vertices that exist are kept, so it can be run again after a
// read or a copy without moving them.
void MpLoop::CreateVertices() {
    const uint32_t n = edges.Count();
    if (n == 0) return;
    // A circle makes a poor start: turn the loop to start on another curve.
    if (edges[0]->curve && edges[0]->curve->IsA() == ct_Circle) {
        for (uint32_t k = 1; k < n; ++k) {
            const MbCurve2D* c = edges[k]->curve;
            if (c && c->IsA() != ct_Circle) {
                // The array does not own the edges, so they outlive it. For circle, circle, line
                // the start is k = 2 and the order becomes line, circle, circle; the cyclic order
                // is unchanged.
                PArray<MpEdge> turned(n, 5, false);
                for (uint32_t i = 0; i < n; ++i) turned.Add(edges[(k + i) % n]);
                for (uint32_t i = 0; i < n; ++i) edges[i] = turned[i];
                break;
            }
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        MpEdge* e = edges[i];
        if (!e->endVertex) {
            // Without a curve there is nothing to place the vertex by: it takes
            // the point where the next edge says it begins, if any.
            MbCartPoint p;
            if (e->curve)
                e->curve->_PointOn(e->t2, p);
            else
                edges[(i + 1) % n]->GetBegPoint(p);
            e->MakeEndVertex(p);
        }
        // The remainder joins the last edge to the first; in a loop of one edge the edge begins at
        // its own end vertex.
        MpEdge* next = edges[(i + 1) % n];
        e->endVertex->inEdge = e;
        next->begVertex = e->endVertex;
        e->endVertex->outEdge = next;
    }
}

// Builds a new contour from the edges that still have a curve, or returns null when the result is
// degenerate.
MbContour* MpLoop::MakeContour() const {
    MbContour* contour = new MbContour();
    const uint32_t n = edges.Count();
    for (uint32_t i = 0; i < n; ++i) {
        const MpEdge* e = edges[i];
        if (!e->curve) continue;
        // The range grows while the next edge starts exactly where this one stops: 0 to 2 and 2 to
        // 5 on one curve with one sense give a single piece 0 to 5. The last and first edges of
        // the loop are not joined this way.
        const double a = e->t1;
        double b = e->t2;
        // Consecutive edges continuing one another on one curve are one piece.
        while (i + 1 < n && edges[i + 1]->curve == e->curve && edges[i + 1]->sense == e->sense &&
               edges[i + 1]->t1 == b) {
            ++i;
            b = edges[i]->t2;
        }
        MbCurve2D* piece = nullptr;
        // Equal ends on a closed curve stand for a full turn, so the whole curve is taken; on an
        // open curve they give no piece.
        if (std::fabs(b - a) > GraphEps)
            piece = PieceOf(*e->curve, a, b, e->sense);
        else if (e->curve->IsClosed())
            piece = e->curve->Duplicate();
        contour->AddSegmentOrDeleteCurve(piece);
    }
    if (contour->IsDegenerate()) {
        delete contour;
        return nullptr;
    }
    return contour;
}

void MpLoop::Transform(const MbMatrix& m) {
    for (MpEdge* e : edges) e->Transform(m);
    // The mode is a side of the walk, and a mirror swaps the sides. A circle edge also flips its
    // sense, so the product of sense and mode stays for a circle and changes sign for a segment.
    if (m.IsLeft()) mode = -mode;
}

void MpLoop::Move(const MbVector& v) {
    for (MpEdge* e : edges) e->Move(v);
}

void MpLoop::Rotate(const MbCartPoint& centre, const MbDirection& d) {
    for (MpEdge* e : edges) e->Rotate(centre, d);
}

void MpLoop::Read(reader& in, MpLoop* loop) {
    loop->edges.Flush();
    loop->edges.SetOwns(true);
    int n = 0;
    in >> n;
    if (!in.good() || !CountFits(in, n)) return;
    for (int i = 0; i < n; ++i) {
        MpEdge* e = in.readPointer<MpEdge>(true);
        if (!in.good()) {
            // This edge is not in the array yet, so nothing else would free it.
            delete e;
            break;
        }
        if (e) loop->edges.Add(e);
    }
    in >> loop->outer >> loop->mode;
    loop->mode = SignOf(loop->mode);
    // Runs after a failed edge read too, so the edges that did arrive are linked.
    loop->CreateVertices();
}

void MpLoop::Write(writer& out, const MpLoop* loop) {
    out << int(loop->edges.Count());
    for (const MpEdge* e : loop->edges) out.writeObjectPointer(e);
    out << loop->outer << loop->mode;
}

// --- graph ---------------------------------------------------------------------------

MpGraph::MpGraph(MpLoop* loop) {
    if (loop) AddLoop(loop);
}

// Takes over the loops: the given array still lists them but no longer owns them, so they are
// freed once.
MpGraph::MpGraph(PArray<MpLoop>& given) : loops(given.Count(), 2, true) {
    for (MpLoop* loop : given) AddLoop(loop);
    given.SetOwns(false);
}

MpGraph::MpGraph(const MpGraph& other)
    : TapeBase(), loops(other.loops.Count(), 2, true), mode(other.mode), curveCount(other.curveCount),
      spareEdges(other.spareEdges.Count(), 2, true) {
    for (const MpLoop* loop : other.loops) loops.Add(new MpLoop(*loop));
    // Spare edges are copied by range, sense, name and kind alone, as they have no vertices.
    for (const MpEdge* e : other.spareEdges)
        spareEdges.Add(new MpEdge(e->t1, e->t2, e->sense, e->name, e->curveKind));
}

// The loops and spare edges go with their arrays, the vertices with the
// edges that made them.
MpGraph::~MpGraph() = default;

// The graph takes ownership of the loop, which must not be null. The index returned holds until
// InsertLoop puts another loop in front.
size_t MpGraph::AddLoop(MpLoop* loop) {
    loop->CreateVertices();
    loops.Add(loop);
    return loops.Count() - 1;
}

void MpGraph::InsertLoop(MpLoop* loop) {
    loop->CreateVertices();
    loops.InsertAt(0, loop);
}

void MpGraph::GetVerticesArray(PArray<MpVertex>& out) const {
    for (const MpLoop* loop : loops) loop->GetVerticesArray(out);
}

// Loops that give no contour are passed over, so out can gain fewer contours than there are loops.
// SetLoopsOrientation needs one for each loop, in loop order.
void MpGraph::MakeContours(PArray<MbContour>& out) const {
    for (const MpLoop* loop : loops)
        if (MbContour* c = loop->MakeContour()) out.Add(c);
}

void MpGraph::NameEdgesOf(const MbCurve2D* c, int index, bool& found) {
    found = false;
    for (MpLoop* loop : loops)
        for (MpEdge* e : loop->edges)
            if (e->curve && e->curve == c) {
                e->name = index;
                // With the curve let go, the edge cannot be renamed by a later index: a curve
                // listed twice gives its edges the first one.
                e->curve = nullptr;
                found = true;
            }
}

namespace {

// The edges of the graph that still name a curve, by that curve: naming the
// edges of every curve of a list takes one pass over the edges.
std::unordered_map<const MbCurve2D*, std::vector<MpEdge*>> EdgesByCurve(const PArray<MpLoop>& loops) {
    std::unordered_map<const MbCurve2D*, std::vector<MpEdge*>> by;
    for (MpLoop* loop : loops)
        for (MpEdge* e : loop->edges)
            if (e->curve) by[e->curve].push_back(e);
    return by;
}

// NameEdgesOf over the map: the edges of c take the index and let the curve
// go; found tells whether there were any.
void NameEdges(std::unordered_map<const MbCurve2D*, std::vector<MpEdge*>>& by, const MbCurve2D* c, int index,
               bool& found) {
    found = false;
    const auto at = by.find(c);
    if (at == by.end()) return;
    for (MpEdge* e : at->second) {
        e->name = index;
        e->curve = nullptr;
        found = true;
    }
    by.erase(at);
}

} // namespace

void MpGraph::SetEdgeName(const PArray<MbCurve2D>& curves) {
    // CurvesSort compares later lists with this length.
    curveCount = int(curves.Count());
    auto by = EdgesByCurve(loops);
    bool found = false;
    for (uint32_t i = 0; i < curves.Count(); ++i) NameEdges(by, curves[i], int(i), found);
}

// Names the edges like SetEdgeName, and for a listed curve that has no edge here keeps its range
// and side from the old graph as a spare edge.
void MpGraph::SetAllName(const PArray<MbCurve2D>& curves, const MpGraph* old) {
    spareEdges.Flush();
    curveCount = int(curves.Count());
    auto by = EdgesByCurve(loops);
    for (uint32_t i = 0; i < curves.Count(); ++i) {
        bool found = false;
        NameEdges(by, curves[i], int(i), found);
        if (found || !old) continue;
        const MpLoop* oldLoop = nullptr;
        if (const MpEdge* e = old->FindNamed(int(i), &oldLoop)) {
            // A spare edge has no loop to give a mode, so the mode is folded into the sense. Sense
            // true in a loop of mode -1 is stored as false, and GetOldData then reports -1, just
            // as GetCurveData did on the old graph.
            const bool side = oldLoop->mode >= 0 ? e->sense : !e->sense;
            spareEdges.Add(new MpEdge(e->t1, e->t2, side, int(i), e->curveKind));
            continue;
        }
        // A curve that was already spare in the old graph is carried on, so its side survives
        // several rebuilds in a row.
        for (const MpEdge* e : old->spareEdges) {
            if (e->name == int(i)) {
                spareEdges.Add(new MpEdge(e->t1, e->t2, e->sense, int(i), e->curveKind));
                break;
            }
        }
    }
}

void MpGraph::GetEdgeName(SArray<int>& names) const {
    for (const MpLoop* loop : loops)
        for (const MpEdge* e : loop->edges)
            if (!names.IsExist(e->name)) names.Add(e->name);
    names.Sort([](const int* a, const int* b) { return *a < *b ? -1 : *a > *b ? 1 : 0; });
}

// Packs the names into 0, 1, 2 and so on, and collects the curves in that order: names 2 and 5
// give source[2] and source[5] in used, and their edges become 0 and 1.
void MpGraph::GetUsedCurves(const PArray<MbCurve2D>& source, PArray<MbCurve2D>& used) {
    SArray<int> names;
    GetEdgeName(names);
    // Ascending order lets the renaming work in place. For distinct names from 0 up, the name at
    // position p is at least p, so an edge already renamed to p is not caught by a later, larger
    // name.
    for (uint32_t p = 0; p < names.Count(); ++p) {
        const int n = names[p];
        if (n >= 0 && uint32_t(n) < source.Count()) used.Add(source[uint32_t(n)]);
        for (MpLoop* loop : loops)
            for (MpEdge* e : loop->edges)
                if (e->name == n) e->name = int(p);
    }
    curveCount = int(names.Count());
}

// Several edges can share a name when a curve is cut into pieces; the first in loop order is
// returned. The owner is written only on success.
const MpEdge* MpGraph::FindNamed(int n, const MpLoop** owner) const {
    for (const MpLoop* loop : loops)
        for (const MpEdge* e : loop->edges)
            if (e->name == n) {
                if (owner) *owner = loop;
                return e;
            }
    return nullptr;
}

// Finds the loop by the edge that begins at v, so the loops must be linked; when there is none,
// the graph's own mode is given.
int MpGraph::GetLoopMode(const MpVertex* v) const {
    for (const MpLoop* loop : loops)
        for (const MpEdge* e : loop->edges)
            if (e->begVertex == v) return loop->mode;
    return mode;
}

bool MpGraph::GetCurveData(int curveName, int& data) const {
    data = 0;
    const MpLoop* loop = nullptr;
    const MpEdge* e = FindNamed(curveName, &loop);
    if (!e) return false;
    // The side relative to the curve's own direction: a reversed edge in a loop of mode 1 gives
    // -1.
    data = (e->sense ? 1 : -1) * loop->mode;
    return true;
}

bool MpGraph::GetOldData(int curveName, int& data) const {
    data = 0;
    for (const MpEdge* e : spareEdges)
        if (e->name == curveName) {
            data = e->sense ? 1 : -1;
            return true;
        }
    return false;
}

// Sorts curve indices by whether the curve still passes through the stored end points of its first
// edge at the same parameters. An index with neither an edge nor a spare edge goes into neither
// list.
void MpGraph::CurvesSort(const PArray<MbCurve2D>& curves, SArray<int>& unchanged,
                         SArray<int>& changed) const {
    const int count = int(curves.Count());
    // With fewer curves than were named, the old indices can no longer be matched, so the whole
    // list counts as changed.
    if (count < curveCount) {
        for (int r = 0; r < count; ++r) changed.Add(r);
        return;
    }
    auto differs = [](const MbCartPoint& a, const MbCartPoint& b) {
        return std::fabs(a.x - b.x) >= Math::LengthEps || std::fabs(a.y - b.y) >= Math::LengthEps;
    };
    for (int r = 0; r < count; ++r) {
        if (const MpEdge* e = FindNamed(r)) {
            const MbCurve2D* c = curves[uint32_t(r)];
            MbCartPoint stored, now;
            // After naming this comes from the vertex, that is, the position at the time the graph
            // was built.
            e->GetBegPoint(stored);
            double t = e->t1;
            c->PointOn(t, now);
            if (differs(stored, now)) {
                changed.Add(r);
                continue;
            }
            e->GetEndPoint(stored);
            t = e->t2;
            c->PointOn(t, now);
            (differs(stored, now) ? changed : unchanged).Add(r);
            continue;
        }
        // A spare edge has no vertices to compare with, so its curve counts as changed.
        for (const MpEdge* e : spareEdges)
            if (e->name == r) {
                changed.Add(r);
                break;
            }
    }
}

// Gives the point of c at t, shifted slightly off the curve to the side chosen by the loop mode
// and the sense of the edge leaving v.
void MpGraph::GetPoint(const MpVertex* v, const MbCurve2D* c, double t, MbCartPoint& result) const {
    c->PointOn(t, result);
    MbVector d;
    c->FirstDer(t, d);
    const double len = d.Length();
    if (len > 0.0) d /= len;
    const int side = GetLoopMode(v) * (v && v->outEdge && v->outEdge->sense ? 1 : -1);
    // (-d.y, d.x) is the left normal. For d = (1, 0), side 1 moves the point up by 5 * GraphEps
    // and side -1 moves it down; side 0 or a zero derivative leaves it on the curve.
    result += MbVector(-d.y, d.x) * (5.0 * GraphEps * side);
}

// Marks a loop as outer when an even number of the other contours contain it: depth 0 is outer, 1
// is a hole, 2 is an island in the hole.
void MpGraph::SetLoopsOrientation(const PArray<MbContour>& contours) {
    const uint32_t n = loops.Count();
    if (n == 0 || contours.Count() < n) return;
    // The loops belong to the last n contours: with 7 contours and 3 loops, loop 0 goes with
    // contour 4.
    const uint32_t first = contours.Count() - n;
    // Only a contour whose box holds p can have p inside or on it.
    std::vector<MbRect> boxes(n);
    MbRect all;
    for (uint32_t j = 0; j < n; ++j) {
        contours[first + j]->AddYourGabaritTo(boxes[j]);
        if (BoxGrid::Finite(boxes[j])) all.Include(boxes[j]);
    }
    const double size = BoxGrid::Finite(all) ? std::hypot(all.xmax - all.xmin, all.ymax - all.ymin) : 0.0;
    // The margin keeps contours that p only touches, up to rounding that grows with the size of
    // the drawing. The boxes are moved into the grid and not used after this.
    BoxGrid grid(std::move(boxes), 2.0 * Math::LengthEps + 1e-9 * size);
    for (uint32_t i = 0; i < n; ++i) {
        const MbContour* ci = contours[first + i];
        MbCartPoint p, q;
        double t = ci->GetTMin();
        ci->PointOn(t, p);
        t = (ci->GetTMin() + ci->GetTMax()) * 0.5;
        ci->PointOn(t, q);
        int depth = 0;
        for (uint32_t j : grid.At(p)) {
            if (j == i) continue;
            const MbContour* cj = contours[first + j];
            const int atP = cj->IsPointInside(p);
            if (atP == 1) {
                ++depth;
                continue;
            }
            // The start point lies on the other contour and decides nothing, so the middle point
            // is asked.
            if (atP != 0) continue;
            const int atQ = cj->IsPointInside(q);
            // With both points on the other contour the two are taken as coinciding, and the index
            // breaks the tie. Of coinciding contours 0 and 1, loop 0 gets depth 1 and loop 1 gets
            // depth 0, so they are not both outer or both inner.
            if (atQ == 1 || (atQ == 0 && j > i)) ++depth;
        }
        loops[i]->outer = depth % 2 == 0;
    }
}

void MpGraph::Transform(const MbMatrix& m) {
    for (MpLoop* loop : loops) loop->Transform(m);
    // Spare edges lie in no loop, so their ranges have to be carried along separately.
    for (MpEdge* e : spareEdges) e->Transform(m);
}

void MpGraph::Move(const MbVector& v) {
    for (MpLoop* loop : loops) loop->Move(v);
    for (MpEdge* e : spareEdges) e->Move(v);
}

void MpGraph::Rotate(const MbCartPoint& centre, const MbDirection& d) {
    for (MpLoop* loop : loops) loop->Rotate(centre, d);
    for (MpEdge* e : spareEdges) e->Rotate(centre, d);
}

namespace {

template <class T>
void ReadOwned(reader& in, PArray<T>& items) {
    int n = 0;
    in >> n;
    if (!in.good() || !CountFits(in, n)) return;
    for (int i = 0; i < n; ++i) {
        T* item = in.readPointer<T>(true);
        // Added before the stream is tested, so an item whose reading failed halfway is still
        // owned and freed by the array.
        if (item) items.Add(item);
        if (!in.good()) return;
    }
}

} // namespace

void MpGraph::Read(reader& in, MpGraph* graph) {
    graph->spareEdges.Flush();
    graph->loops.Flush();
    graph->loops.SetOwns(true);
    ReadOwned(in, graph->loops);
    in >> graph->mode >> graph->curveCount;
    graph->mode = SignOf(graph->mode);
    // After a failure above, the next number could not be relied on as a count.
    if (in.good()) ReadOwned(in, graph->spareEdges);
    // Spare edges lie on no loop and have no vertices.
    for (MpEdge* e : graph->spareEdges) e->DropEndVertex();
}

void MpGraph::Write(writer& out, const MpGraph* graph) {
    // The order has to match Read: loops, mode, curve count, then the spare edges after their own
    // count.
    out << int(graph->loops.Count());
    for (const MpLoop* loop : graph->loops) out.writeObjectPointer(loop);
    out << graph->mode << graph->curveCount << int(graph->spareEdges.Count());
    for (const MpEdge* e : graph->spareEdges) out.writeObjectPointer(e);
}
