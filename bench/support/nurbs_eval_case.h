// The NURBS evaluation case of the geometry benchmarks: a curve of sine-wave
// control points, parameters at random or ascending, and the point and the
// first and second derivatives at each of them.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geometry/splines/nurbs.h"

namespace bench_nurbs {

// An open curve of the given order through count control points, its
// weights 1 or, rational, between 0.5 and 1.5.
inline MbNurbs EvalCurve(int order, bool rational, int count = 200) {
    SArray<MbCartPoint> pts;
    SArray<double> w;
    for (int i = 0; i < count; ++i) {
        pts.Add(MbCartPoint(i, std::sin(i * 0.37) * 5));
        w.Add(rational ? 1.0 + 0.5 * std::cos(i * 0.11) : 1.0);
    }
    MbNurbs c(order, pts, false);
    c.Init(order, false, pts, w, c.GetKnots(), ncf_Free);
    return c;
}

// count parameters spread at random over the curve's range (always the same
// ones), ascending when sorted.
inline std::vector<double> EvalParameters(const MbNurbs& c, size_t count, bool sorted) {
    std::mt19937_64 rng(77);
    std::uniform_real_distribution<double> d(c.GetTMin(), c.GetTMax());
    std::vector<double> t(count);
    for (double& x : t) x = d(rng);
    if (sorted) std::sort(t.begin(), t.end());
    return t;
}

// The point and the first two derivatives at every parameter, summed so that
// none of the work can be left out.
inline double EvalSum(const MbNurbs& c, const std::vector<double>& ts) {
    double sum = 0.0;
    for (double t : ts) {
        MbCartPoint p;
        MbVector d1, d2;
        c.PointOn(t, p);
        c.FirstDer(t, d1);
        c.SecondDer(t, d2);
        sum += p.x + d1.y + d2.x;
    }
    return sum;
}

} // namespace bench_nurbs
