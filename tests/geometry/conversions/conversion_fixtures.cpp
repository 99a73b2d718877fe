/*
 * Builds point and value arrays from literal lists, copies arrays into vectors that compare with
 * ==, and returns curve points and derivatives by value instead of through output arguments. Gap
 * builds on At to measure how far two curves lie apart.
 */
#include "tests/geometry/conversions/conversion_fixtures.h"

#include <algorithm>
#include <cmath>

namespace convtest {

SArray<MbCartPoint> Pts(std::initializer_list<MbCartPoint> list) {
    SArray<MbCartPoint> a(uint32_t(list.size()), 4);
    for (const MbCartPoint& p : list) a.Add(p);
    return a;
}

SArray<double> Vals(std::initializer_list<double> list) {
    SArray<double> a(uint32_t(list.size()), 4);
    for (double v : list) a.Add(v);
    return a;
}

std::vector<double> ToVector(const SArray<double>& a) { return std::vector<double>(a.begin(), a.end()); }

MbCartPoint At(const MbCurve2D& c, double t) {
    MbCartPoint p;
    c.PointOn(t, p);
    return p;
}

MbVector Der(const MbCurve2D& c, double t) {
    MbVector v;
    c.FirstDer(t, v);
    return v;
}

// Compares at mapped parameters, so equal shapes run at different speeds still show a gap. Both
// ends are sampled; samples must be positive because it divides.
double Gap(const MbNurbs& nurbs, const MbCurve2D& curve, double a, double b, int samples) {
    double gap = 0.0;
    const double t0 = nurbs.GetTMin(), t1 = nurbs.GetTMax();
    for (int i = 0; i <= samples; ++i) {
        const double t = t0 + (t1 - t0) * i / samples;
        gap = std::max(gap, At(nurbs, t).DistanceToPoint(At(curve, a + b * t)));
    }
    return gap;
}

} // namespace convtest
