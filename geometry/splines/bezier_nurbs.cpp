// Conversion between composite cubic Bezier curves and cubic B-splines.
//
// Bezier -> NURBS keeps as few knots as the continuity allows: a C2 joint
// becomes a simple knot (the two extended polygon legs meet in one de Boor
// point), a smooth joint a double knot, a corner a triple knot. Segment
// lengths across a smooth joint follow the ratio of the handle lengths, so
// the first derivative is continuous there too; after a corner the next
// segment has length 1 again.
#include <cmath>

#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/nurbs_detail.h"

using nurbs_detail::ClearItems;

namespace {
bool Tiny(const MbVector& v) { return std::fabs(v.x) <= Math::FineEps && std::fabs(v.y) <= Math::FineEps; }
} // namespace

bool MbNurbs::CreateNURBS4(const MbBezier& bezier) {
    const SArray<MbCartPoint>& E = bezier.GetPoints();
    const int n = int(E.Count());
    if (n < 6) return false;
    SArray<MbCartPoint> pts(uint32_t(n), 8);
    SArray<double> kts(uint32_t(n + 8), 8);
    for (int i = 0; i < 4; ++i) kts.Add(0.0);
    kts.Add(1.0);
    pts.Add(E[1]);
    pts.Add(E[2]);
    double t = 1.0, s = 1.0;
    const int nn = bezier.IsClosed() ? n + 3 : n;
    const auto at = [&](int i) { return E[uint32_t(i % n)]; };
    for (int k = 1; 3 * k + 3 < nn; ++k) {
        const MbCartPoint A = at(3 * k), N = at(3 * k + 1), O = at(3 * k + 2);
        const MbCartPoint Pr = at(3 * k - 1), Nx = at(3 * k + 3);
        const MbVector a = N - A, b = O - N;
        bool corner = Tiny(a) || Tiny(b);
        double la = 0.0, lb = 0.0, r = 1.0;
        if (!corner) {
            la = a.Length();
            lb = b.Length();
            corner = std::fabs(a.x * b.y - a.y * b.x) >= Math::paramEpsilon * la * lb;
            r = lb / la;
        }
        if (corner) {
            kts.Add(t);
            kts.Add(t);
            pts.Add(A);
            pts.Add(N);
            pts.Add(O);
            t += 1.0;
            kts.Add(t);
            s = 1.0;
            continue;
        }
        const MbVector c = A - Pr, e = O - Nx;
        bool c2 = false;
        MbCartPoint p1, p2;
        if (!Tiny(c) && !Tiny(e)) {
            const MbVector cs = c * r, es = e * (la / lb);
            p1 = A + cs;
            p2 = O + es;
            const double tol = Math::paramEpsilon * nurbs_detail::NormL1(cs) * nurbs_detail::NormL1(es);
            c2 = std::fabs(p1.x - p2.x) < tol && std::fabs(p1.y - p2.y) < tol;
        }
        if (c2) {
            pts.Add(MbCartPoint((p1.x + p2.x) * 0.5, (p1.y + p2.y) * 0.5));
        } else {
            kts.Add(t);
            pts.Add(A);
            pts.Add(O);
        }
        s *= r;
        t += s;
        kts.Add(t);
    }
    for (int i = 0; i < 3; ++i) kts.Add(t);
    pts.Add(at(nn - 3));
    pts.Add(at(nn - 2));
    SArray<double> wts(pts.Count(), 4);
    for (uint32_t i = 0; i < pts.Count(); ++i) wts.Add(1.0);
    MbNurbs made;
    made.Init(4, false, pts, wts, kts, ncf_BezierCubic);
    if (made.degree != 4) return false;
    if (bezier.IsClosed()) made.UnClamped(true);
    Init(made);
    return true;
}

bool MbNurbs::CreateBezier(MbBezier& bezier) const {
    const int L = int(points.Count()) - 1, U = int(knots.Count()) - 1;
    if (degree != 4 || closed || L < 3 || U != L + 4) return false;
    // The Bezier polygon of a rational curve is not its control polygon.
    for (double w : weights)
        if (w != weights[0]) return false;
    SArray<MbCartPoint> poly(uint32_t(3 * L), 8);
    poly.Add(points[0]);
    poly.Add(points[1]);
    int a = 3, b = 5;
    int i = 4;
    while (i < U - 3) {
        const double t = knots[uint32_t(i)];
        int j = i;
        while (j < U - 3 && knots[uint32_t(j)] == t) ++j;
        double u = t;
        MbCartPoint C;
        PointOn(u, C);
        if (j == b) {
            u = t;
            MbVector D;
            FirstDer(u, D);
            poly.Add(C + D * ((knots[uint32_t(a)] - t) / 3.0));
            poly.Add(C);
            poly.Add(C + D * ((knots[uint32_t(b)] - t) / 3.0));
        } else if (j == b + 1) {
            poly.Add(points[uint32_t(a - 1)]);
            poly.Add(C);
            poly.Add(points[uint32_t(a)]);
        } else {
            poly.Add(points[uint32_t(a - 1)]);
            poly.Add(points[uint32_t(a)]);
            poly.Add(points[uint32_t(i)]);
        }
        a = j - 1;
        b = j + 1;
        i = j;
    }
    poly.Add(points[uint32_t(L - 1)]);
    poly.Add(points[uint32_t(L)]);
    bezier.InitCtrlPoints(poly);
    return true;
}
