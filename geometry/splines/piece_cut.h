#pragma once

// DeletePart and TrimmPart of the point curves that cut pieces with
// Break(out, a, b) (the piece from a to b, through the seam of a closed
// curve when a > b) and take a piece over with Init(piece).
//
// Results as the curve protocol has them: 0 nothing done, 1 changed, 2 the
// whole curve concerned (it is left as it was). A piece is always open, so
// cutting a closed curve opens it.

#include <cmath>
#include <utility>

#include "geometry/curves/curve_2d.h"
#include "geometry/curves/math_tolerances.h"

// Removes t1..t2; a cut inside an open curve leaves its far side in part2
// (a new curve, the caller's).
template <class Curve>
int CutOutByBreak(Curve& curve, double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    const double eps = Math::paramEpsilon, tmin = curve.GetTMin(), tmax = curve.GetTMax();
    curve.CorrectParameter(t1);
    curve.CorrectParameter(t2);
    if (!(std::fabs(t1 - t2) >= eps)) return 0;
    Curve piece;
    if (curve.IsClosed()) {
        // What remains runs from t2 through the seam to t1.
        if (!curve.Break(piece, t2, t1)) return 0;
        curve.Init(piece);
        return 1;
    }
    if (t1 > t2) std::swap(t1, t2);
    const bool atStart = std::fabs(t1 - tmin) < eps, atEnd = std::fabs(t2 - tmax) < eps;
    if (atStart && atEnd) return 2;
    if (atStart) {
        if (curve.Break(piece, t2, tmax)) curve.Init(piece);
    } else if (atEnd) {
        if (curve.Break(piece, tmin, t1)) curve.Init(piece);
    } else {
        auto* rest = new Curve(curve);
        if (rest->Break(piece, t2, tmax)) rest->Init(piece);
        if (curve.Break(piece, tmin, t1)) curve.Init(piece);
        part2 = rest;
    }
    return 1;
}

// Keeps only t1..t2 (on a closed curve forward from t1, through the seam
// when t2 < t1).
template <class Curve>
int KeepByBreak(Curve& curve, double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    const double eps = Math::paramEpsilon, tmin = curve.GetTMin(), tmax = curve.GetTMax();
    curve.CorrectParameter(t1);
    curve.CorrectParameter(t2);
    if (!(std::fabs(t1 - t2) >= eps)) return 2;
    if (!curve.IsClosed()) {
        if (t1 > t2) std::swap(t1, t2);
        if (std::fabs(t1 - tmin) < eps && std::fabs(t2 - tmax) < eps) return 0;
    }
    Curve piece;
    if (!curve.Break(piece, t1, t2)) return 0;
    curve.Init(piece);
    return 1;
}
