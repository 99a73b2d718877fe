#pragma once

// The planar graph of a bounded region: closed loops of edges, each edge a
// parameter range of one source curve, vertices where consecutive edges
// meet. The graph is persistent so that a document can keep how a region was
// bounded and rebuild its contours when the boundary curves change.
//
// Ownership: a loop owns its edges; the graph owns its loops and its spare
// edges; a vertex belongs to the edge that made it (read it, or had it made
// by CreateVertices or a copy) and goes with that edge, so a loop or edge
// outside any graph frees its vertices too. begVertex and the vertex links
// never own. Nothing here owns a curve. An edge refers to its curve by pointer until it
// is named; a named edge refers to it only by its index in the curve list the
// graph was named against (name), and that is all a stored edge keeps.
//
// Loop mode: +1 a walk that kept its start point on its left (enclosing),
// -1 one that kept it on its right (outer). The loop's own side is the left
// of its edges for +1 and their right for -1.
//
// Stream records (primitives and object pointers in the stream's forms, no
// version gates):
//   MpVertex  double x, double y
//   MpEdge    int name, double t1, double t2, bool sense,
//             unsigned curveKind, object pointer endVertex (may be null)
//   MpLoop    int n, n object pointers to MpEdge, bool outer, int mode
//   MpGraph   int n, n object pointers to MpLoop, int mode, int curveCount,
//             int m, m object pointers to MpEdge (the spare edges)
// A count that the rest of the record cannot hold, or a pointer of another
// class, leaves the stream bad with whatever was read before.

#include "geometry/curves/cross_point.h"
#include "geometry/curves/mb_cart_point.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"
#include "storage/stream.h"

class MbContour;
class MbCurve2D;
class MbMatrix;
class MpEdge;

// The tolerance of the graph classes: 10 x Math::NewtonReg when the library
// was loaded; it does not follow later changes of Math.
extern const double GraphEps;

class MpVertex : public TapeBase {
public:
    MpVertex() = default;
    explicit MpVertex(TapeInit init) : TapeBase(init) {}
    explicit MpVertex(const MbCartPoint& p) : point(p) {}

    void Transform(const MbMatrix& m) { point.Transform(m); }
    void Move(const MbVector& v) { point.Move(v); }
    void Rotate(const MbCartPoint& centre, const MbDirection& d) { point.Rotate(centre, d); }

    static void Read(reader& in, MpVertex* v);
    static void Write(writer& out, const MpVertex* v);

    MbCartPoint point;
    MpEdge* inEdge = nullptr;  // the loop edge ending here, not owned
    MpEdge* outEdge = nullptr; // the loop edge starting here, not owned
};

class MpEdge : public TapeBase {
public:
    explicit MpEdge(TapeInit init) : TapeBase(init) {}
    // The piece a..b of the curve. On an open curve the parameters are
    // ordered by the sense; on a closed one they stay as given, so the edge may
    // run across the seam.
    MpEdge(const MbCurve2D* c, double a, double b, bool forward);
    // The whole curve in the given sense.
    MpEdge(const MbCurve2D* c, bool forward);
    // No curve, no begin vertex; a new end vertex at the source's one.
    MpEdge(const MpEdge& other);
    // A detached edge (a spare edge of a graph).
    MpEdge(double a, double b, bool forward, int edgeName, unsigned int kind);
    MpEdge& operator=(const MpEdge&) = delete;
    ~MpEdge() override { delete ownedVertex_; }

    // Gives the edge an end vertex at p, owned by it.
    MpVertex* MakeEndVertex(const MbCartPoint& p);
    // Forgets the end vertex (freed when this edge made it).
    void DropEndVertex();

    void Reverse();
    // From the vertex, else from the curve; left unchanged without either.
    void GetBegPoint(MbCartPoint& p) const;
    void GetEndPoint(MbCartPoint& p) const;
    // Unit tangents in the direction of travel; unchanged without a curve.
    void GetBegTangent(MbDirection& d) const;
    void GetEndTangent(MbDirection& d) const;
    // Curvature in the direction of travel; 0 without a curve.
    double GetBegCurvature() const;
    double GetEndCurvature() const;
    // A new curve for the edge (the caller owns it), or null without a curve.
    MbCurve2D* MakeCurve() const;

    void Transform(const MbMatrix& m);
    void Move(const MbVector& v);
    void Rotate(const MbCartPoint& centre, const MbDirection& d);

    static void Read(reader& in, MpEdge* e);
    static void Write(writer& out, const MpEdge* e);

    const MbCurve2D* curve = nullptr;
    int name = -1;
    double t1 = 0.0;
    double t2 = 0.0;
    bool sense = true;
    unsigned int curveKind = 0;
    MpVertex* begVertex = nullptr;
    MpVertex* endVertex = nullptr;

private:
    MpVertex* ownedVertex_ = nullptr;
};

class MpLoop : public TapeBase {
public:
    explicit MpLoop(TapeInit init) : TapeBase(init) {}
    MpLoop(MpEdge* edge, int walkMode);
    // Edges copied without curves, new vertices.
    MpLoop(const MpLoop& other);
    MpLoop& operator=(const MpLoop&) = delete;
    ~MpLoop() override = default;

    // Removes the last edge (deleted when the loop owns its edges).
    void DeleteEdge();
    // The last edge, or null.
    MpEdge* GetEdge() const;
    void AddEdge(MpEdge* edge) { edges.Add(edge); }
    void GetVerticesArray(PArray<MpVertex>& out) const;
    void GetCurvesArray(PArray<MbCurve2D>& out) const;
    // Makes the missing end vertices and links every vertex to its two edges;
    // a loop that starts on a circle is first turned to start on another curve.
    void CreateVertices();
    // A new contour of the loop's pieces (the caller owns it), or null when it
    // comes out degenerate.
    MbContour* MakeContour() const;

    void Transform(const MbMatrix& m);
    void Move(const MbVector& v);
    void Rotate(const MbCartPoint& centre, const MbDirection& d);

    static void Read(reader& in, MpLoop* loop);
    static void Write(writer& out, const MpLoop* loop);

    PArray<MpEdge> edges{5, 5, true};
    bool outer = true;
    int mode = 0;
};

class MpGraph : public TapeBase {
public:
    MpGraph() = default;
    explicit MpGraph(TapeInit init) : TapeBase(init) {}
    explicit MpGraph(MpLoop* loop);
    explicit MpGraph(PArray<MpLoop>& given);
    MpGraph(const MpGraph& other);
    MpGraph& operator=(const MpGraph&) = delete;
    ~MpGraph() override;

    size_t AddLoop(MpLoop* loop);
    void InsertLoop(MpLoop* loop);
    void GetVerticesArray(PArray<MpVertex>& out) const;
    void MakeContours(PArray<MbContour>& out) const;
    void SetEdgeName(const PArray<MbCurve2D>& curves);
    void SetAllName(const PArray<MbCurve2D>& curves, const MpGraph* old);
    void GetEdgeName(SArray<int>& names) const;
    void GetUsedCurves(const PArray<MbCurve2D>& source, PArray<MbCurve2D>& used);
    int GetLoopMode(const MpVertex* v) const;
    bool GetCurveData(int curveName, int& data) const;
    bool GetOldData(int curveName, int& data) const;
    void CurvesSort(const PArray<MbCurve2D>& curves, SArray<int>& unchanged, SArray<int>& changed) const;
    void GetPoint(const MpVertex* v, const MbCurve2D* c, double t, MbCartPoint& result) const;
    void SetLoopsOrientation(const PArray<MbContour>& contours);
    // A point inside the region of this (enclosing) graph, found again among
    // the edited curves that the names index and their crossings; false when
    // none is found or a name lies outside the list. Defined with the
    // contour builders (contour_builder_inner_point.cpp).
    bool GetPointIn(const PArray<MbCurve2D>& curves, SArray<MbCrossPoint>& crosses,
                    MbCartPoint& result) const;

    void Transform(const MbMatrix& m);
    void Move(const MbVector& v);
    void Rotate(const MbCartPoint& centre, const MbDirection& d);

    static void Read(reader& in, MpGraph* graph);
    static void Write(writer& out, const MpGraph* graph);

    PArray<MpLoop> loops{5, 5, true};
    int mode = -1;
    int curveCount = 0;
    PArray<MpEdge> spareEdges{5, 5, true};

private:
    // The first loop edge named n, and its loop.
    const MpEdge* FindNamed(int n, const MpLoop** loop = nullptr) const;
    void NameEdgesOf(const MbCurve2D* c, int index, bool& found);
};
