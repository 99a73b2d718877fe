/*
 * Builds small NURBS curves from brace lists and reads points, derivatives and shape differences
 * back by value. The list helpers supply the arrays for Make, which the ready-made curves go
 * through, and the evaluation helpers wrap calls that write to an output argument. ShapeGap uses
 * At to compare two curves.
 */
#include "tests/geometry/nurbs/nurbs_fixtures.h"

#include <algorithm>
#include <cmath>

namespace nurbstest {

SArray<MbCartPoint> Pts(std::initializer_list<MbCartPoint> list) {
    SArray<MbCartPoint> a;
    for (const MbCartPoint& p : list) a.Add(p);
    return a;
}

SArray<double> Vals(std::initializer_list<double> list) {
    SArray<double> a;
    for (double v : list) a.Add(v);
    return a;
}

std::vector<double> ToVector(const SArray<double>& a) { return std::vector<double>(a.begin(), a.end()); }

MbNurbs Make(int k, bool closed, const SArray<MbCartPoint>& pts, const SArray<double>& wts,
             const SArray<double>& kts, NurbsCurveForm form) {
    MbNurbs c;
    c.Init(k, closed, pts, wts, kts, form);
    return c;
}

MbNurbs QuarterCircle() {
    // The middle weight is the cosine of 45 degrees, which makes the arc exact: at 0.5 both
    // coordinates come to 0.6036 / 0.8536 = 0.7071.
    return Make(3, false, Pts({{1, 0}, {1, 1}, {0, 1}}), Vals({1, std::sqrt(0.5), 1}),
                Vals({0, 0, 0, 1, 1, 1}));
}

MbNurbs OpenCubic(bool rational) {
    const SArray<double> w = rational ? Vals({1, 2, 0.5, 1.5, 3, 1}) : Vals({1, 1, 1, 1, 1, 1});
    return Make(4, false, Pts({{0, 0}, {1, 2}, {3, 3}, {4, 1}, {6, 0}, {7, 2}}), w,
                Vals({0, 0, 0, 0, 1, 2.5, 4, 4, 4, 4}));
}

MbNurbs ClosedCubic(bool rational) {
    const SArray<double> w = rational ? Vals({1, 2, 0.5, 1.5, 3, 1}) : Vals({1, 1, 1, 1, 1, 1});
    SArray<double> kts;
    // Order 4 over 6 points takes 13 knots, -3 to 9; three lie before 0 and three after 6, which
    // leaves the period [0, 6].
    for (int i = 0; i < 6 + 2 * 4 - 1; ++i) kts.Add(double(i - 3));
    return Make(4, true, Pts({{0, 0}, {2, -1}, {4, 0}, {5, 2}, {3, 4}, {0, 3}}), w, kts);
}

MbCartPoint At(const MbNurbs& c, double t) {
    MbCartPoint p;
    c.PointOn(t, p);
    return p;
}

MbVector Der1(const MbNurbs& c, double t) {
    MbVector v;
    c.FirstDer(t, v);
    return v;
}

MbVector Der2(const MbNurbs& c, double t) {
    MbVector v;
    c.SecondDer(t, v);
    return v;
}

MbVector Der3(const MbNurbs& c, double t) {
    MbVector v;
    c.ThirdDer(t, v);
    return v;
}

double ShapeGap(const MbNurbs& a, const MbNurbs& b, int samples) {
    double gap = 0.0;
    const double a0 = a.GetTMin(), a1 = a.GetTMax(), b0 = b.GetTMin(), b1 = b.GetTMax();
    for (int i = 0; i <= samples; ++i) {
        const double s = double(i) / samples;
        // Equal fractions of the two ranges are compared, so the ranges may differ in length.
        gap = std::max(gap, At(a, a0 + s * (a1 - a0)).DistanceToPoint(At(b, b0 + s * (b1 - b0))));
    }
    return gap;
}

} // namespace nurbstest
