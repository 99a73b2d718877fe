// Span search, knot insertion, clamping, knot removal and the conversion
// between the closed (periodic) and the open form: all keep the shape.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/curves/math_tolerances.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace nurbs_knot_test {

using namespace geotest;

namespace {

using V = std::vector<double>;

double PolygonGap(const MbNurbs& a, const MbNurbs& b) {
    if (a.GetPointsCount() != b.GetPointsCount()) return INFINITY;
    double gap = 0.0;
    for (int i = 0; i < a.GetPointsCount(); ++i) {
        gap = std::max(gap, a.GetPoints()[uint32_t(i)].DistanceToPoint(b.GetPoints()[uint32_t(i)]));
        gap = std::max(gap, std::fabs(a.GetWeights()[uint32_t(i)] - b.GetWeights()[uint32_t(i)]));
    }
    return gap;
}

TEST(NurbsInterv, SpansAreClosedOnTheRight) {
    const MbNurbs c = OpenCubic(false); // 0 x4, 1, 2.5, 4 x4
    struct Case {
        double t;
        int span;
    };
    for (const Case& k : {Case{-1, 3}, Case{0, 3}, Case{0.5, 3}, Case{1, 3}, Case{1.01, 4}, Case{2.5, 4},
                          Case{3, 5}, Case{4, 5}, Case{9, 5}})
        EXPECT_EQ(c.Interv(k.t), k.span) << k.t;
}

// The span of t by a plain binary search: the one closed on the right
// that holds t within the range's spans, or the nearest non-empty one.
int PlainSpan(const MbNurbs& c, double t) {
    const SArray<double>& u = c.GetKnots();
    const int k = c.GetDegree(), count = int(u.Count());
    const int lo = k - 1, hi = std::max(count - 1 - k, lo);
    const int index = int(std::lower_bound(u.begin(), u.end(), t) - u.begin());
    const int s = std::clamp(index - 1, lo, hi);
    if (u[uint32_t(s)] < u[uint32_t(s + 1)]) return s;
    for (int d = s - 1; d >= lo; --d)
        if (u[uint32_t(d)] < u[uint32_t(d + 1)]) return d;
    for (int d = s + 1; d <= hi; ++d)
        if (u[uint32_t(d)] < u[uint32_t(d + 1)]) return d;
    return s;
}

// At random and at ascending parameters, at knots and beside them, with any
// span evaluated last: the search guesses from even knots and keeps the last
// span or the next one.
TEST(NurbsIntervProperty, AgreesWithAPlainSearchWhateverSpanWasLast) {
    CurveGenerator gen(2103);
    for (int i = 0; i < 200; ++i) {
        const TestCurve tc =
            i % 3 == 2 ? gen.NurbsWithShortSpans(gen.Chance(0.5)) : gen.Nurbs(gen.Chance(0.5));
        const auto& c = static_cast<const MbNurbs&>(*tc.curve);
        const double tmin = c.GetTMin(), tmax = c.GetTMax(), range = tmax - tmin;
        std::vector<double> ts;
        for (int j = 0; j < 30; ++j) ts.push_back(gen.Uniform(tmin - 0.1 * range, tmax + 0.1 * range));
        for (double u : c.GetKnots())
            for (double t : {u, std::nextafter(u, -INFINITY), std::nextafter(u, INFINITY)}) ts.push_back(t);
        for (double t : ts) {
            PointAt(c, gen.Uniform(tmin, tmax));
            ASSERT_EQ(c.Interv(t), PlainSpan(c, t)) << i << " " << tc.what << " t=" << t;
        }
        std::sort(ts.begin(), ts.end());
        for (size_t j = 1; j < ts.size(); ++j) {
            PointAt(c, ts[j - 1]);
            ASSERT_EQ(c.Interv(ts[j]), PlainSpan(c, ts[j])) << i << " " << tc.what << " t=" << ts[j];
        }
    }
}

TEST(NurbsInsertKnots, ShapeKeptOpenClosedPlainRational) {
    struct Case {
        const char* name;
        MbNurbs curve;
        double t;
        int target;
        int inserted;
    };
    Case cases[] = {
        {"open plain", OpenCubic(false), 1.7, 1, 1},
        {"open rational", OpenCubic(true), 0.3, 2, 2},
        {"open rational at a knot", OpenCubic(true), 2.5, 3, 2},
        {"closed plain", ClosedCubic(false), 1.5, 1, 1},
        {"closed rational", ClosedCubic(true), 2.25, 3, 3},
        {"quarter circle", QuarterCircle(), 0.4, 1, 1},
    };
    for (Case& c : cases) {
        const MbNurbs before(c.curve);
        double t = c.t;
        EXPECT_EQ(c.curve.InsertKnots(t, c.target, 1e-12), c.inserted) << c.name;
        EXPECT_EQ(c.curve.GetPointsCount(), before.GetPointsCount() + c.inserted) << c.name;
        EXPECT_EQ(c.curve.GetKnotUpper(), before.GetKnotUpper() + c.inserted) << c.name;
        EXPECT_EQ(c.curve.GetTMin(), before.GetTMin()) << c.name;
        EXPECT_EQ(c.curve.GetTMax(), before.GetTMax()) << c.name;
        EXPECT_LT(ShapeGap(c.curve, before), 1e-12) << c.name;
    }
}

TEST(NurbsInsertKnots, TargetIsAMultiplicityAndSnapsWithinEps) {
    MbNurbs c = OpenCubic(false);
    double t = 1.0;
    EXPECT_EQ(c.InsertKnots(t, 1, 1e-12), 0); // already there once
    EXPECT_EQ(c.GetKnotUpper(), 9);
    EXPECT_EQ(c.InsertKnots(t, 2, 1e-12), 1);
    EXPECT_EQ(c.KnotMultiplicity(4), 2);

    MbNurbs d = OpenCubic(false);
    double near = 2.5 + 1e-10;
    EXPECT_EQ(d.InsertKnots(near, 2, 1e-8), 1);
    EXPECT_EQ(near, 2.5); // snapped in place
    EXPECT_EQ(ToVector(d.GetKnots()), V({0, 0, 0, 0, 1, 2.5, 2.5, 4, 4, 4, 4}));
    double below = 1.0 - 1e-10;
    EXPECT_EQ(d.InsertKnots(below, 1, 1e-8), 0);
    EXPECT_EQ(below, 1.0);
}

TEST(NurbsInsertKnots, AtMostKMinusSCopiesAndTheLastBreaksTheCurve) {
    MbNurbs c = OpenCubic(true);
    const MbNurbs before(c);
    double t = 1.7;
    EXPECT_EQ(c.InsertKnots(t, 4 + 3, 1e-12), 4);
    EXPECT_EQ(c.KnotMultiplicity(5), 4);
    // Two coincident control points at the break.
    int same = 0;
    for (int i = 0; i + 1 < c.GetPointsCount(); ++i)
        same += c.GetPoints()[uint32_t(i)].DistanceToPoint(c.GetPoints()[uint32_t(i + 1)]) < 1e-12;
    EXPECT_EQ(same, 1);
    EXPECT_LT(ShapeGap(c, before), 1e-12);

    double k1 = 1.0;
    MbNurbs d = OpenCubic(false);
    EXPECT_EQ(d.InsertKnots(k1, 9, 1e-12), 3); // s = 1 already
}

// Boehm's insertion one knot at a time, each new point written in place as
// the arrays grow by one: the new points of the steps stay unrounded from
// step to step, only the points written are rounded to Cartesian form.
struct Arrays {
    std::vector<MbCartPoint> pts;
    std::vector<double> w, u;
};

int InsertOneAtATime(const MbNurbs& c, Arrays& a, double& t, int multiplicity, double eps) {
    a = {std::vector<MbCartPoint>(c.GetPoints().begin(), c.GetPoints().end()), ToVector(c.GetWeights()),
         ToVector(c.GetKnots())};
    const auto pw = [&](int i) {
        MbHomogeneous h;
        h.Set(a.pts[size_t(i)], a.w[size_t(i)]);
        return h;
    };
    const auto put = [&](int i, const MbHomogeneous& h, bool insert) {
        MbCartPoint q;
        h.GetCartPoint(q);
        if (insert) {
            a.pts.insert(a.pts.begin() + i, q);
            a.w.insert(a.w.begin() + i, h.w);
        } else {
            a.pts[size_t(i)] = q;
            a.w[size_t(i)] = h.w;
        }
    };
    const int k = c.GetDegree(), p = k - 1;
    eps = std::max(eps, 2.220446049250313e-16);
    int span = c.Interv(t), s = 0;
    if (std::fabs(t - a.u[size_t(span)]) < eps) {
        t = a.u[size_t(span)];
        for (int i = span; i >= 0 && a.u[size_t(i)] == t; --i) ++s;
    } else if (std::fabs(t - a.u[size_t(span + 1)]) < eps) {
        t = a.u[size_t(span + 1)];
        int i = span + 1;
        for (; i < int(a.u.size()) && a.u[size_t(i)] == t; ++i) ++s;
        span = i - 1;
    }
    int r = std::min(multiplicity, k) - s;
    if (r < 1) return 0;
    const int inserted = r, L = p - s;
    int kk = std::max(span, p) + 1, first = kk - p;
    std::vector<MbHomogeneous> R(size_t(std::max(L, 0)));
    const auto blend = [&](int j, int m, const MbHomogeneous& cur, const MbHomogeneous& prev) {
        const double al = (t - a.u[size_t(j)]) / (a.u[size_t(m)] - a.u[size_t(j)]);
        return cur * al + prev * (1.0 - al);
    };
    for (int l = 0; l < L; ++l) R[size_t(l)] = blend(first + l, kk + l, pw(first + l), pw(first + l - 1));
    for (int G = 0; G < L && r > 0; ++G, --r, ++first, ++kk) {
        if (G > 0) {
            MbHomogeneous prev = R[size_t(G - 1)];
            for (int x = G; x < L; ++x) {
                const MbHomogeneous cur = R[size_t(x)];
                R[size_t(x)] = blend(first + x - G, kk + x - G, cur, prev);
                prev = cur;
            }
        }
        put(first, R[size_t(G)], true);
        a.u.insert(a.u.begin() + kk, t);
        for (int i = L - 1; i > G; --i) put(first + i - G, R[size_t(i)], false);
    }
    if (r > 0) {
        put(first, pw(first - 1), true);
        a.u.insert(a.u.begin() + kk, t);
    }
    return inserted;
}

// All the copies of a knot inserted at once land, to the last bit, where
// inserting them one at a time puts them: orders 2 to 8, plain and
// rational, inside a span, at a knot, within rounding of one, up to the
// multiplicity that breaks the curve.
TEST(NurbsInsertKnots, ManyCopiesAtOnceAsOneAtATimeBitForBit) {
    CurveGenerator gen(8801);
    const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
    for (int i = 0; i < 120; ++i) {
        const int k = 2 + i % 7, n = k + 1 + i % 5;
        SArray<MbCartPoint> pts;
        SArray<double> w, u;
        for (int j = 0; j < n; ++j) {
            pts.Add(MbCartPoint(gen.Uniform(-5, 5), gen.Uniform(-5, 5)));
            w.Add(i % 2 ? gen.Uniform(0.2, 3.0) : 1.0);
        }
        for (int j = 0; j < k; ++j) u.Add(0.0);
        for (int j = 1; j <= n - k; ++j) u.Add(u[u.Count() - 1] + (j % 3 == 2 ? 0.0 : gen.Uniform(0.1, 1.0)));
        for (int j = 0; j < k; ++j) u.Add(u[u.Count() - 1] + 0.5);
        MbNurbs c;
        c.Init(k, false, pts, w, u, ncf_Free);
        const double inner = u[uint32_t(k + (i % std::max(n - k, 1)))];
        for (double t0 : {gen.Uniform(c.GetTMin(), c.GetTMax()), inner, inner + 1e-17, c.GetTMin()}) {
            for (int mult = 1; mult <= k; ++mult) {
                SCOPED_TRACE(testing::Message() << i << " order " << k << " t " << t0 << " x" << mult);
                Arrays want;
                double t1 = t0, t2 = t0;
                const int expected = InsertOneAtATime(c, want, t1, mult, 1e-15);
                MbNurbs got(c);
                ASSERT_EQ(got.InsertKnots(t2, mult, 1e-15), expected);
                ASSERT_TRUE(same(t1, t2));
                ASSERT_EQ(ToVector(got.GetKnots()), want.u);
                ASSERT_EQ(size_t(got.GetPointsCount()), want.pts.size());
                for (size_t j = 0; j < want.pts.size(); ++j) {
                    EXPECT_TRUE(same(got.GetPoints()[uint32_t(j)], want.pts[j])) << j;
                    EXPECT_TRUE(same(got.GetWeights()[uint32_t(j)], want.w[j])) << j;
                }
            }
        }
    }
}

TEST(NurbsRemoveKnot, UndoesAnInsertion) {
    for (int target : {1, 2, 4}) {
        for (bool rational : {false, true}) {
            MbNurbs c = OpenCubic(rational);
            const MbNurbs before(c);
            double t = 1.7;
            ASSERT_EQ(c.InsertKnots(t, target, 1e-12), target);
            EXPECT_EQ(c.RemoveKnot(5, target, 0.0, Math::FineEps), target) << target << rational;
            EXPECT_EQ(ToVector(c.GetKnots()), ToVector(before.GetKnots())) << target << rational;
            EXPECT_LT(PolygonGap(c, before), 1e-9) << target << rational;
        }
    }
}

TEST(NurbsRemoveKnot, KeepsShapeInformationAndRefusesOutsideTheInterior) {
    MbNurbs c = OpenCubic(false);
    EXPECT_EQ(c.RemoveKnot(4, 1, 0.0, Math::FineEps), 0); // knot 1 carries shape
    EXPECT_EQ(c.RemoveKnot(3, 1, 0.0, Math::FineEps), 0); // below k
    EXPECT_EQ(c.RemoveKnot(6, 1, 0.0, Math::FineEps), 0); // above knotUpper - k
    EXPECT_EQ(c.GetKnotUpper(), 9);
    // A closed curve is not worked on in place: its interior knots reach past
    // its control points.
    MbNurbs closed = ClosedCubic(false);
    EXPECT_EQ(closed.RemoveKnot(closed.GetKnotUpper() - 4, 1, 1.0, 1.0), 0);
    EXPECT_EQ(closed.GetPointsCount(), 6);

    // A break whose two coincident points agree merges them (one removal).
    MbNurbs b = OpenCubic(false);
    double t = 1.0;
    b.InsertKnots(t, 4, 1e-12);
    EXPECT_EQ(b.KnotMultiplicity(4), 4);
    const MbNurbs broken(b);
    // The merge counts as one removal; the one copy asked for follows.
    EXPECT_EQ(b.RemoveKnot(4, 1, 0.0, Math::FineEps), 2);
    EXPECT_EQ(b.KnotMultiplicity(4), 2);
    EXPECT_LT(ShapeGap(b, broken), 1e-12);
    // A corner of a polyline: the doubled point merges, the corner stays.
    MbNurbs corner = Make(2, false, Pts({{0, 0}, {1, 0}, {1, 1}}), Vals({1, 1, 1}), Vals({0, 0, 1, 2, 2}));
    double one = 1.0;
    corner.InsertKnots(one, 2, 1e-12);
    EXPECT_EQ(corner.GetPointsCount(), 4);
    EXPECT_EQ(corner.RemoveKnot(2, 2, 0.0, Math::FineEps), 1);
    EXPECT_EQ(corner.GetPointsCount(), 3);
    // A break whose two end points disagree is left alone.
    MbNurbs gap =
        Make(2, false, Pts({{0, 0}, {1, 0}, {1, 0.5}, {2, 1}}), Vals({1, 1, 1, 1}), Vals({0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(gap.RemoveKnot(2, 2, 0.0, Math::FineEps), 0);
    EXPECT_EQ(gap.GetPointsCount(), 4);
}

TEST(NurbsRemoveAllKnots, StripsInsertedKnotsOfAClosedCurve) {
    MbNurbs c = ClosedCubic(true);
    const MbNurbs before(c);
    // Insertion into a span whose control points wrap past the last one does
    // not keep a closed curve's shape; these spans do not wrap.
    double t = 1.5, u = 2.5;
    c.InsertKnots(t, 2, 1e-12);
    c.InsertKnots(u, 1, 1e-12);
    c.RemoveAllKnots(0.0, Math::FineEps);
    EXPECT_TRUE(c.IsClosed());
    EXPECT_EQ(c.GetPointsCount(), before.GetPointsCount());
    EXPECT_LT(ShapeGap(c, before), 1e-9);
}

TEST(NurbsUnClamped, OpensAndClosesKeepingTheShape) {
    for (bool rational : {false, true}) {
        MbNurbs c = ClosedCubic(rational);
        const MbNurbs before(c);
        EXPECT_FALSE(c.UnClamped(true)) << "already closed";
        ASSERT_TRUE(c.UnClamped(false));
        EXPECT_FALSE(c.IsClosed());
        EXPECT_EQ(c.KnotMultiplicity(0), 4);
        EXPECT_EQ(c.KnotMultiplicity(c.GetKnotUpper()), 4);
        EXPECT_EQ(c.GetKnotUpper() + 1, c.GetPointsCount() + 4);
        EXPECT_LT(ShapeGap(c, before), 1e-12) << rational;
        ASSERT_TRUE(c.UnClamped(true));
        EXPECT_TRUE(c.IsClosed());
        EXPECT_EQ(c.GetPointsCount(), before.GetPointsCount());
        EXPECT_EQ(c.GetKnotUpper() + 1, c.GetPointsCount() + 7);
        EXPECT_LT(ShapeGap(c, before), 1e-9) << rational;
    }
}

TEST(NurbsUnClamped, EndsApartStayOpen) {
    const double gap = 2 * Math::LengthEps;
    MbNurbs c = Make(3, false, Pts({{0, 0}, {1, 1}, {2, 0}, {gap, 0}}), Vals({1, 1, 1, 1}),
                     Vals({0, 0, 0, 1, 2, 2, 2}));
    EXPECT_FALSE(c.UnClamped(true));
    EXPECT_FALSE(c.IsClosed());
    EXPECT_EQ(c.GetKnotUpper(), 6);
}

} // namespace

}  // namespace nurbs_knot_test
