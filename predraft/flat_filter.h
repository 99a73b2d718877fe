#pragma once

// The flat curve filter: cleans the 2D curves of one projected view in place.
//
// Projecting a model's edges onto a view plane yields curves that repeat one
// another: one circle from two edges, segments and arcs overlapping or
// continuing each other on one carrier, identical splines. FilterFlatCurves
// sorts them into ten keyed curve trees by type, keys each by a weight made of
// its defining numbers and lets each tree's rule merge the curves that meet.

#include "predraft/sn_tree.h"

class MbCurve2D;
class MbTrimmedCurve;
class MbEllipseArc;
class MbCartPoint;

// Filters the array in place: afterwards it owns its curves and may hold empty
// slots. The arcs and elliptic arcs come first, unchanged, in their input
// order; then the curves the trees kept. Degenerate curves and kinds no tree
// takes are dropped when the array holds two curves or more.
void FilterFlatCurves(PArray<MbCurve2D>& curves);

class FlatCurveFilter {
public:
    static constexpr int kTreeCount = 10;
    // The marker of an intercept that does not exist.
    static constexpr double kNoValue = -1e300;

    // Builds the ten trees and adds the curves, from the last to the first;
    // each slot a tree took becomes empty. The array is made owning.
    FlatCurveFilter(PArray<MbCurve2D>& curves, PArray<MbCurve2D>& out);
    FlatCurveFilter(const FlatCurveFilter&) = delete;
    FlatCurveFilter& operator=(const FlatCurveFilter&) = delete;

    // True when a tree took the curve.
    bool AddCurve(MbCurve2D* curve);

    // The tree of an IsA code, -1 for none.
    static int GetTreeIndex(int isa);
    static void CalculateWeight(MbCurve2D& curve, SAWeight& weight);

    static double FoldAngle(double a);
    static void AddDirectionWeight(double angle, const MbCartPoint& p1, const MbCartPoint& p2, SAWeight& weight);
    static void AddSegmentWeight(MbCurve2D& curve, SAWeight& weight);
    static void AddCircleWeight(MbCurve2D& curve, SAWeight& weight);
    static void AddEllipseWeight(MbCurve2D& curve, SAWeight& weight);
    static void AddPolyCurveWeight(MbCurve2D& curve, SAWeight& weight);
    static void InverseIfBackward(MbTrimmedCurve& curve);
    // Runs the arc forward and makes its basis placement right-handed.
    static void NormalizeEllipseArc(MbEllipseArc& arc);

    // The leaf rules.
    static int UniteCircles(MbCurve2D*& held, MbCurve2D* added);
    static int UniteArcs(MbCurve2D*& held, MbCurve2D* added);
    static int UniteEllipses(MbCurve2D*& held, MbCurve2D* added);
    static int UniteEllipseArcs(MbCurve2D*& held, MbCurve2D* added);
    static int IsSameCurve(MbCurve2D*& held, MbCurve2D* added);
    static int UniteSegments(MbCurve2D*& held, MbCurve2D* added);
    static int KeepAllCurves(MbCurve2D*& held, MbCurve2D* added);

    PArray<MbCurve2D>* output;
    PArray<ISNTree<MbCurve2D>> trees{kTreeCount, 1, true};
};
