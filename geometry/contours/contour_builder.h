#pragma once

// Regions bounded by pieces of ordinary curves: the crossings of a curve set
// and the split lists derived from them, the loop tracer that walks the
// arrangement of the curves, the graph builder that collects the loops, and
// the three contour builders on top of it.
//
// A split list of a curve c holds every crossing seen from c: curve1 is c and
// t1 its parameter, (t2, curve2) the other curve and where on it. The seam of
// a closed curve is a split point (its closure entries), and a crossing at a
// seam is listed at both ends of the parameter range.
//
// The tracer turns at every vertex to the sharpest branch to one side: an
// enclosing walk (mode +1) as far left as it can, an outer walk (mode -1) as
// far right as it can, backing up to the last vertex with an untried branch
// when a branch leads nowhere. A budget bounds every trace and every build.
//
// The builders work on coarser tolerances than the kernel's defaults and
// restore the defaults (not what the caller had) on every path. The caller
// owns the graph and the contours they return; edge names index the caller's
// curve list.

#include "geometry/curves/cross_point.h"
#include "geometry/curves/mb_cart_point.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"

class MbContour;
class MbCurve2D;
class MpEdge;
class MpGraph;
class MpLoop;

// Parameter and angle tolerances of the builder: 10 x Math::NewtonReg and
// 10 x Math::AngleEps when the library was loaded; they do not follow later
// changes of Math.
extern const double TraceParamEps;
extern const double TraceAngleEps;

// --- cross-point lists ---------------------------------------------------------------

// Every crossing of the set: each curve with every later distinct curve, then
// its self-intersections, then its closure point when it is closed.
void CollectAllCrossPoints(const PArray<MbCurve2D>& curves, SArray<MbCrossPoint>& result);
// The same for one curve against the set.
void CollectCurveCrossPoints(const MbCurve2D* c, const PArray<MbCurve2D>& curves,
                             SArray<MbCrossPoint>& result);
// The split list of c from the list; an empty list is filled from the curves
// for the call and emptied again.
void GetSplitList(const MbCurve2D* c, const PArray<MbCurve2D>& curves, SArray<MbCrossPoint>& list,
                  SArray<MbCrossPoint>& result);
void RemoveCurveCrossPoints(SArray<MbCrossPoint>& list, const MbCurve2D* c);
// The crossings of c1 with c2, c1's parameter first (computed when the list
// is empty).
void GetPairCrossPoints(const MbCurve2D* c1, const MbCurve2D* c2, const SArray<MbCrossPoint>& list,
                        SArray<MbCrossPoint>& result);
// The distinct parameters of c in the list, ascending.
void GetSplitParams(const MbCurve2D* c, const SArray<MbCrossPoint>& list, SArray<double>& result);

// --- loop tracing --------------------------------------------------------------------

// A turn at a vertex: the turning angle (left positive) and the curvature of
// the outgoing branch in the direction of travel.
struct MbTurn {
    double a = 0.0;
    double c = 0.0;
};

double TurnAngle(const MbVector& u, MbVector v, double cu, double cv, int mode);
bool IsBetterTurn(double a, double c, int mode, const MbTurn& bound, MbTurn& best);
const MbCurve2D* ChooseNextCurve(const MbCurve2D* c, double t, bool sense, const SArray<MbCrossPoint>& split,
                                 int mode, const MbTurn& bound, double& next, bool& nextSense,
                                 MbTurn& chosen);
bool NextSplitParam(const MbCurve2D* c, double x, bool sense, const SArray<MbCrossPoint>& split, double& y);
bool CloseLoopAt(MpLoop& loop, const MbCurve2D* c, double x, bool sense);
MpEdge* MakeStartEdge(const MbCurve2D* c, double t, bool sense, const SArray<MbCrossPoint>& split);
// The loop traced from the edge, or null; on failure the edge stays with the
// caller. The cross-point list is emptied.
MpLoop* TraceLoop(MpEdge* edge, int mode, const PArray<MbCurve2D>& curves, SArray<MbCrossPoint>& list,
                  SArray<MbCrossPoint>& split);

// --- graph building ------------------------------------------------------------------

// Loops traced from the working list, the nearest curve to s first; curves
// leave the list as loops use them. Null when no loop was found.
MpGraph* BuildGraph(PArray<MbCurve2D>& curves, const MbCartPoint& s, int mode, bool nest,
                    SArray<MbCrossPoint>& list, PArray<MbContour>& contours);

// --- contour builders ----------------------------------------------------------------

// Removes every curve that is present once forwards and once backwards.
void RemoveOppositePairs(PArray<MbCurve2D>& curves);
// The outer outlines of the curves.
MpGraph* OuterContoursBuilder(const PArray<MbCurve2D>& curves, PArray<MbContour>& contours);
// The region around the point with its holes; used receives (not owning) the
// curves the region uses, and the edge names become positions in it.
MpGraph* EncloseContoursBuilder(const PArray<MbCurve2D>& curves, const MbCartPoint& point,
                                PArray<MbCurve2D>& used, PArray<MbContour>& contours);
// The region of a stored graph traced again from the (edited) curves, given
// in the order the graph was named against. Null when the old graph is null,
// when no start point is found or when the number of loops changed.
MpGraph* ContoursReconstructor(const PArray<MbCurve2D>& curves, const MpGraph* old,
                               PArray<MbContour>& contours);
