// The planar graph: vertices, edges, loops and the graph with its streams.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/contours/planar_graph.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_matrix.h"
#include "storage/iobuf.h"
#include "storage/membuf.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace planar_graph_test {

using namespace geotest;

namespace {

constexpr double pi = std::numbers::pi;

// The four sides of a square as curves, and an enclosing loop over them.
struct Square {
    // The unique pointers own the four segments, while list only borrows them in the same order.
    // The position of a side in list is therefore the name that SetEdgeName gives to its edge.
    std::vector<std::unique_ptr<MbLineSeg>> sides;
    PArray<MbCurve2D> list{4, 1, false};

    // The modulo closes the ring: with side 2, the segment at index 3 runs from (0, 2) back to (0,
    // 0). All sides run counter-clockwise, so the inside lies to the left of each.
    explicit Square(double side = 2.0) {
        const MbCartPoint p[4] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
        for (int i = 0; i < 4; ++i) {
            sides.push_back(std::make_unique<MbLineSeg>(p[i], p[(i + 1) % 4]));
            list.Add(sides.back().get());
        }
    }
    // The loop comes back as a raw pointer, and the tests hand it straight to an MpGraph. Its
    // edges point at the curves of this square, so the square has to outlive any use of those
    // curves, such as MakeContour.
    MpLoop* Loop(int mode = 1) const {
        auto* loop = new MpLoop(new MpEdge(sides[0].get(), true), mode);
        for (int i = 1; i < 4; ++i) loop->AddEdge(new MpEdge(sides[size_t(i)].get(), true));
        return loop;
    }
};

// A null contour gives -1, which keeps it apart from a contour without segments.
int Segments(const MbContour* c) { return c ? int(c->GetSegmentsCount()) : -1; }

// The writer lives only inside this function, so it is already destroyed when a caller opens a
// reader on the image.
void Write(const MpGraph& g, membuf& image) {
    writer out(image, iobuf::kModeWrite);
    out.writeObjectPointer(&g);
    EXPECT_TRUE(out.good());
}

} // namespace

// On an open curve the parameters are put in the order that the sense demands: 3, 1 with sense
// true becomes 1, 3, and 1, 3 with sense false becomes 3, 1. On a circle 3, 1 is kept, because
// going forward from 3 through the seam to 1 is a valid arc.
TEST(PlanarEdge, ParametersOrderedOnOpenCurvesOnly) {
    const MbLineSeg seg(MbCartPoint(0, 0), MbCartPoint(5, 0));
    const MbCircle circle(MbCartPoint(0, 0), 1.0);
    const MpEdge open(&seg, 3.0, 1.0, true), closed(&circle, 3.0, 1.0, true), back(&seg, 1.0, 3.0, false);
    EXPECT_EQ(open.t1, 1.0);
    EXPECT_EQ(open.t2, 3.0);
    EXPECT_EQ(closed.t1, 3.0);
    EXPECT_EQ(closed.t2, 1.0);
    EXPECT_EQ(back.t1, 3.0);
    EXPECT_EQ(back.t2, 1.0);
    EXPECT_EQ(open.curveKind, unsigned(ct_LineSeg));
    // An edge has the name -1 until it is named against a list of curves.
    EXPECT_EQ(open.name, -1);

    MpEdge e(&seg, 1.0, 3.0, true);
    MbDirection d;
    e.GetBegTangent(d);
    EXPECT_NEAR(d.x, 1.0, 1e-12);
    // Reversing swaps the ends as well as the sense, so 1..3 becomes 3..1. The edge then begins at
    // x = 3 and its tangent follows the direction of travel, towards -x.
    e.Reverse();
    EXPECT_FALSE(e.sense);
    EXPECT_EQ(e.t1, 3.0);
    e.GetBegTangent(d);
    EXPECT_NEAR(d.x, -1.0, 1e-12);
    MbCartPoint p;
    e.GetBegPoint(p);
    EXPECT_NEAR(p.x, 3.0, 1e-12);
}

TEST(PlanarEdge, MirroredAndRotatedCircleEdges) {
    // These edges have no curve, only parameters, sense, name and curve kind, so the
    // transformation must work from the kind alone.
    MpEdge e(0.5, 1.5, true, 0, unsigned(ct_Circle));
    MbMatrix mirror;
    mirror.SetEl(1, 1, -1.0); // about the x axis
    ASSERT_TRUE(mirror.IsLeft());
    e.Transform(mirror);
    EXPECT_FALSE(e.sense);
    // Mirroring about the x axis takes an angle a to 2 pi - a: 0.5 becomes about 5.783 and 1.5
    // about 4.783. The angles now fall along the edge, which is why the sense flips too.
    EXPECT_NEAR(e.t1, 2 * pi - 0.5, 1e-12);
    EXPECT_NEAR(e.t2, 2 * pi - 1.5, 1e-12);

    MpEdge r(0.5, 6.0, true, 0, unsigned(ct_Circle));
    // The direction (0, 1) is a quarter turn. The end at 6.0 goes to about 7.571, past a full
    // turn, and is brought back to about 1.288, while the start stays at about 2.071. A start
    // above the end is proper here, since the arc passes the seam.
    r.Rotate(MbCartPoint(0, 0), MbDirection(0.0, 1.0));
    EXPECT_NEAR(r.t1, 0.5 + pi / 2, 1e-12);
    EXPECT_NEAR(r.t2, 6.0 + pi / 2 - 2 * pi, 1e-12);

    // On a segment the parameter is a length, so scaling by 3 turns 1..2 into 3..6.
    MpEdge s(1.0, 2.0, true, 0, unsigned(ct_LineSeg));
    MbMatrix scale;
    scale.SetEl(0, 0, 3.0);
    scale.SetEl(1, 1, 3.0);
    s.Transform(scale);
    EXPECT_NEAR(s.t1, 3.0, 1e-12);
    EXPECT_NEAR(s.t2, 6.0, 1e-12);
}

TEST(PlanarLoop, VerticesAndStartOffACircle) {
    const MbCircle c1(MbCartPoint(0, 0), 1.0), c2(MbCartPoint(5, 0), 1.0);
    const MbLineSeg seg(MbCartPoint(1, 0), MbCartPoint(4, 0));
    // The arc of c1 ends at angle 1, near (0.54, 0.84), while the segment starts at (1, 0). The
    // edges thus share vertices by their order in the loop, not because their ends coincide.
    auto* loop = new MpLoop(new MpEdge(&c1, 0.0, 1.0, true), 1);
    MpEdge* s = new MpEdge(&seg, true);
    loop->AddEdge(s);
    loop->AddEdge(new MpEdge(&c2, 0.0, 1.0, true));
    MpGraph graph(loop);
    // The circle edge was put in first, yet the loop now starts at the segment, the one edge not
    // on a circle.
    ASSERT_EQ(loop->edges[0], s);
    for (uint32_t i = 0; i < 3; ++i) {
        const MpEdge* e = loop->edges[i];
        ASSERT_NE(e->endVertex, nullptr);
        EXPECT_EQ(e->endVertex->inEdge, e);
        // Neighbours hold the same vertex object, not equal copies, and the modulo ties the last
        // edge to the first.
        EXPECT_EQ(e->endVertex, loop->edges[(i + 1) % 3]->begVertex);
    }
    PArray<MpVertex> vertices(0, 1, false);
    graph.GetVerticesArray(vertices);
    // Each shared vertex is listed once: three for three edges, not six.
    EXPECT_EQ(vertices.Count(), 3u);
    EXPECT_EQ(graph.GetLoopMode(vertices[0]), 1);
    EXPECT_EQ(graph.GetLoopMode(nullptr), -1);
}

TEST(PlanarLoop, ContoursFromRunsAndWholeCurves) {
    const MbLineSeg seg(MbCartPoint(0, 0), MbCartPoint(4, 0));
    struct Case {
        double a1, b1, a2, b2;
        int segments;
    };
    // Continuing exactly: one piece; any gap: two.
    for (const Case& c : {Case{0, 1, 1, 3, 1}, Case{0, 1, 1 + 1e-12, 3, 2}}) {
        // In doubles 1 + 1e-12 is still distinct from 1, so the second case shows that the joining
        // of pieces uses no tolerance.
        auto* loop = new MpLoop(new MpEdge(&seg, c.a1, c.b1, true), 1);
        loop->AddEdge(new MpEdge(&seg, c.a2, c.b2, true));
        MpGraph graph(loop);
        std::unique_ptr<MbContour> contour(loop->MakeContour());
        EXPECT_EQ(Segments(contour.get()), c.segments);
    }
    // From a parameter back to itself: a circle stands for itself whole, an
    // open curve gives nothing.
    const MbCircle circle(MbCartPoint(0, 0), 1.0);
    MpGraph whole(new MpLoop(new MpEdge(&circle, 1.0, 1.0, true), 1));
    std::unique_ptr<MbContour> full(whole.loops[0]->MakeContour());
    ASSERT_EQ(Segments(full.get()), 1);
    EXPECT_NEAR(full->GetTMax() - full->GetTMin(), 2 * pi, 1e-9);
    MpGraph point(new MpLoop(new MpEdge(&seg, 1.0, 1.0, true), 1));
    EXPECT_EQ(point.loops[0]->MakeContour(), nullptr);

    // A copied loop has no curves.
    const Square sq;
    MpGraph graph(sq.Loop());
    std::unique_ptr<MbContour> square(graph.loops[0]->MakeContour());
    EXPECT_EQ(Segments(square.get()), 4);
    EXPECT_TRUE(square->IsClosed());
    // The copy drops the curve pointers but keeps the structure: its four vertices are still
    // there, although no contour can be made from it.
    MpGraph copy(graph);
    EXPECT_EQ(copy.loops[0]->edges[0]->curve, nullptr);
    EXPECT_EQ(copy.loops[0]->MakeContour(), nullptr);
    PArray<MpVertex> vertices(0, 1, false);
    copy.GetVerticesArray(vertices);
    EXPECT_EQ(vertices.Count(), 4u);
}

TEST(PlanarGraph, NamesAndUsedCurves) {
    const Square sq;
    MpGraph graph(sq.Loop());
    // Naming replaces each curve pointer by the index of that curve in the list and records the
    // size of the list. From here on the graph no longer refers to the curves.
    graph.SetEdgeName(sq.list);
    EXPECT_EQ(graph.curveCount, 4);
    EXPECT_EQ(graph.loops[0]->edges[2]->name, 2);
    EXPECT_EQ(graph.loops[0]->edges[2]->curve, nullptr);

    // Names 3, 1, 3, 0.
    const int names[4] = {3, 1, 3, 0};
    for (uint32_t i = 0; i < 4; ++i) graph.loops[0]->edges[i]->name = names[i];
    SArray<int> found;
    // The names come out ascending and without repeats, so the two edges named 3 give one entry.
    graph.GetEdgeName(found);
    ASSERT_EQ(found.Count(), 3u);
    EXPECT_EQ(found[0], 0);
    EXPECT_EQ(found[1], 1);
    EXPECT_EQ(found[2], 3);

    const Square more;
    PArray<MbCurve2D> five(5, 1, false), used(0, 1, false);
    for (MbCurve2D* c : sq.list) five.Add(c);
    five.Add(more.list[0]);
    // Only curves named by an edge are taken over, and the edges are renumbered to match the
    // shorter list: 0 and 1 stay, 3 becomes 2. Curves 2 and 4 are dropped, so the edge that was
    // named 3 still means the same curve.
    graph.GetUsedCurves(five, used);
    ASSERT_EQ(used.Count(), 3u);
    EXPECT_EQ(used[0], five[0]);
    EXPECT_EQ(used[1], five[1]);
    EXPECT_EQ(used[2], five[3]);
    EXPECT_EQ(graph.loops[0]->edges[0]->name, 2);
    EXPECT_EQ(graph.curveCount, 3);
}

TEST(PlanarGraph, SideDataCarriedToSpareEdges) {
    const Square sq;
    MpGraph old(sq.Loop(-1));
    old.SetEdgeName(sq.list);
    int data = 0;
    // The data of a curve is the mode of the loop its edge lies on, here -1.
    ASSERT_TRUE(old.GetCurveData(2, data));
    EXPECT_EQ(data, -1);

    // A new graph that uses only the first side.
    MpGraph now(new MpLoop(new MpEdge(sq.sides[0].get(), true), 1));
    // Sides 1 to 3 have no edge in the new loop, so each gets a spare edge that carries its data
    // over from the old graph.
    now.SetAllName(sq.list, &old);
    EXPECT_EQ(now.spareEdges.Count(), 3u);
    ASSERT_TRUE(now.GetOldData(2, data));
    EXPECT_EQ(data, -1);
    // Side 0 lies on the loop and not on a spare edge, so the lookup fails. It also resets data,
    // which still held -1 from the call before.
    EXPECT_FALSE(now.GetOldData(0, data));
    EXPECT_EQ(data, 0);

    // And on from the spare edges of that graph to the next.
    MpGraph next(new MpLoop(new MpEdge(sq.sides[0].get(), true), 1));
    next.SetAllName(sq.list, &now);
    ASSERT_TRUE(next.GetOldData(2, data));
    EXPECT_EQ(data, -1);

    SArray<int> unchanged, changed;
    PArray<MbCurve2D> shorter(0, 1, false);
    for (uint32_t i = 0; i < 3; ++i) shorter.Add(sq.list[i]);
    next.CurvesSort(shorter, unchanged, changed);
    EXPECT_EQ(unchanged.Count(), 0u);
    EXPECT_EQ(changed.Count(), 3u);
    SArray<int> spare, none;
    next.CurvesSort(sq.list, spare, none);
    EXPECT_EQ(none.Count(), 4u); // 1..3 lie only on spare edges; 0 on a one-edge loop

    // A whole square named against its sides: a moved side is changed.
    Square moving;
    MpGraph full(moving.Loop());
    full.SetEdgeName(moving.list);
    SArray<int> kept, redo;
    full.CurvesSort(moving.list, kept, redo);
    EXPECT_EQ(kept.Count(), 4u);
    // Only the moved side is reported, although sides 1 and 3 meet it at its corners: each curve
    // is judged by itself.
    moving.sides[2]->Move(MbVector(0, 1e-3));
    SArray<int> kept2, redo2;
    full.CurvesSort(moving.list, kept2, redo2);
    ASSERT_EQ(redo2.Count(), 1u);
    EXPECT_EQ(redo2[0], 2);
    EXPECT_EQ(kept2.Count(), 3u);
}

TEST(PlanarGraph, LoopsOrientationAndMirroredCopy) {
    const MbCircle outer(MbCartPoint(0, 0), 3.0), inner(MbCartPoint(0, 0), 1.0);
    PArray<MpLoop> loops(0, 1, true);
    loops.Add(new MpLoop(new MpEdge(&outer, true), 1));
    loops.Add(new MpLoop(new MpEdge(&inner, true), 1));
    MpGraph graph(loops);
    PArray<MbContour> contours(0, 1, true);
    // The contours come in the order of the loops, and SetLoopsOrientation relies on that pairing
    // by index.
    graph.MakeContours(contours);
    ASSERT_EQ(contours.Count(), 2u);
    graph.SetLoopsOrientation(contours);
    EXPECT_TRUE(graph.loops[0]->outer);
    EXPECT_FALSE(graph.loops[1]->outer);

    // Two loops lying on each other: the earlier counts as inside the later.
    PArray<MpLoop> twins(0, 1, true);
    twins.Add(new MpLoop(new MpEdge(&outer, true), 1));
    twins.Add(new MpLoop(new MpEdge(&outer, true), 1));
    MpGraph same(twins);
    PArray<MbContour> sameContours(0, 1, true);
    same.MakeContours(sameContours);
    same.SetLoopsOrientation(sameContours);
    EXPECT_FALSE(same.loops[0]->outer);
    EXPECT_TRUE(same.loops[1]->outer);

    MpGraph copy(graph);
    MbMatrix mirror;
    mirror.SetEl(0, 0, -1.0);
    // A mirror swaps left and right, so the mode of every loop changes sign, while the mode of the
    // graph itself stays.
    copy.Transform(mirror);
    EXPECT_EQ(copy.mode, graph.mode);
    EXPECT_EQ(copy.loops[0]->mode, -1);
    EXPECT_EQ(copy.loops[1]->mode, -1);
}

TEST(PlanarGraph, PointBesideAVertexOnTheLoopSide) {
    const Square sq;
    MpGraph graph(sq.Loop(1));
    const MpVertex* v = graph.loops[0]->edges[0]->begVertex; // (0, 0)
    MbCartPoint p;
    // The point lies 1.0 along the side from the vertex and is then pushed off the curve by five
    // times GraphEps. The side runs towards +x with the inside on its left, hence the positive y.
    graph.GetPoint(v, sq.sides[0].get(), 1.0, p);
    EXPECT_NEAR(p.x, 1.0, 1e-12);
    EXPECT_NEAR(p.y, 5 * GraphEps, 1e-12); // inside the enclosing loop
}

TEST(PlanarGraph, StreamRoundTripAndDamagedStreams) {
    const Square sq;
    MpGraph graph(sq.Loop(-1));
    graph.SetEdgeName(sq.list);
    const MbCircle circle(MbCartPoint(9, 9), 1.0);
    graph.spareEdges.Add(new MpEdge(0.25, 0.75, false, 7, unsigned(ct_Circle)));
    graph.mode = 1;

    membuf image;
    Write(graph, image);
    {
        reader in(image, iobuf::kModeRead);
        // The stream returns a base pointer; an object of another type would become null here and
        // stop the test below.
        std::unique_ptr<MpGraph> back(dynamic_cast<MpGraph*>(in.readObjectPointer()));
        ASSERT_TRUE(in.good());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->mode, 1);
        EXPECT_EQ(back->curveCount, 4);
        ASSERT_EQ(back->loops.Count(), 1u);
        const MpLoop& loop = *back->loops[0];
        EXPECT_EQ(loop.mode, -1);
        ASSERT_EQ(loop.edges.Count(), 4u);
        for (uint32_t i = 0; i < 4; ++i) {
            const MpEdge& e = *loop.edges[i];
            EXPECT_EQ(e.name, int(i));
            EXPECT_EQ(e.curve, nullptr);
            EXPECT_DOUBLE_EQ(e.t2, 2.0);
            ASSERT_NE(e.begVertex, nullptr);
            // Reading must restore shared vertices, not equal copies: the start of edge i is the
            // very object that ends edge i - 1, with edge 3 before edge 0.
            EXPECT_EQ(e.begVertex, loop.edges[(i + 3) % 4]->endVertex);
        }
        MbCartPoint p;
        // The edge has no curve after reading, so its start point must come from what was stored
        // with the graph.
        loop.edges[1]->GetBegPoint(p);
        EXPECT_EQ(p, MbCartPoint(2, 0));
        ASSERT_EQ(back->spareEdges.Count(), 1u);
        EXPECT_EQ(back->spareEdges[0]->name, 7);
        EXPECT_FALSE(back->spareEdges[0]->sense);
    }

    // Every truncation reads as a bad stream without a crash or a leak.
    reader whole(image, iobuf::kModeRead);
    std::vector<uint8_t> bytes(whole.remaining());
    whole.readBytes(bytes.data(), bytes.size());
    // The first cut is 0, so an empty stream is covered as well.
    for (size_t cut = 0; cut < bytes.size(); cut += 3) {
        membuf part;
        {
            writer out(part, iobuf::kModeWrite);
            out.writeBytes(bytes.data(), cut);
        }
        reader in(part, iobuf::kModeRead);
        // The pointer is held even when the read fails, so that anything returned from a damaged
        // stream is still freed.
        std::unique_ptr<TapeBase> obj(in.readObjectPointer());
        EXPECT_TRUE(!in.good() || cut == bytes.size()) << cut;
    }
}

}  // namespace planar_graph_test
