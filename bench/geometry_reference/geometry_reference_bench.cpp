// The measuring operations of the curves beside a reference kernel doing the
// same work on the same curves in the same run. Each benchmark comes in two
// forms, ".../z5" (this library) and ".../ref" (the reference kernel); the
// ratio of their times is what the benchmark report compares.
//
// - Eval: point, first and second derivative at 1,000,000 parameters of a
//   rational and of a plain cubic of 200 control points, the parameters in
//   random or in ascending order.
// - EvalCached: the same at 100,000 parameters for orders 2 to 6 (the
//   cases of geometry_nurbs_bench), the reference through its adaptor,
//   which keeps the polynomial of the last span (its fastest evaluator).
// - Length, Projection, Extent: 10,000 random NURBS curves (orders 2-6,
//   rational, multiple knots, open and closed) and 10,000 random cubic
//   splines, one operation per curve.
// - CircleCircle: 100,000 pairs of circles; NurbsNurbs: 10,000 pairs of the
//   NURBS curves above (each with the next).
#include <benchmark/benchmark.h>

#include <Bnd_Box2d.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gp_Ax2d.hxx>
#include <gp_Circ2d.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/support/nurbs_eval_case.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/nurbs.h"
#include "tests/geometry/support/geometry_reference.h"

namespace {

using RefCurve = Handle(Geom2d_BSplineCurve);

// The reference kernel's form of an open (clamped) NURBS curve.
RefCurve ToReference(const MbNurbs& source) {
    // The source is const, so any change UnClamped makes lands on this copy. Point count, order,
    // weights and knots are read after that call and so describe one and the same form of the
    // curve.
    MbNurbs c(source);
    if (c.IsClosed()) c.UnClamped(false);
    // GetDegree yields the order here, not the polynomial degree: the constructor below takes k -
    // 1, so a cubic comes in as 4 and goes out as 3.
    const int n = c.GetPointsCount(), k = c.GetDegree();
    TColgp_Array1OfPnt2d poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    // The reference arrays run from 1 to n and ours from 0, hence the i + 1 on the writing side.
    // Weights are handed over for plain curves too, so one constructor serves both kinds.
    for (int i = 0; i < n; ++i) {
        const MbCartPoint& p = c.GetPoints()[uint32_t(i)];
        poles.SetValue(i + 1, gp_Pnt2d(p.x, p.y));
        weights.SetValue(i + 1, c.GetWeights()[uint32_t(i)]);
    }
    // Our knots are a flat list with repeats, while the reference wants distinct values with
    // multiplicities. Knots 0 0 0 0 1 2 2 2 2 become values 0 1 2 with mults 4 1 4. For a
    // non-periodic curve the multiplicities must add up to poles + degree + 1, here 9 = 5 + 3 + 1.
    std::vector<double> values;
    std::vector<int> mults;
    for (double u : c.GetKnots()) {
        // The comparison is exact and looks at the last value alone, so equal knots must be
        // neighbours. Two knots a rounding error apart stay two entries.
        if (!values.empty() && u == values.back()) {
            ++mults.back();
        } else {
            values.push_back(u);
            mults.push_back(1);
        }
    }
    TColStd_Array1OfReal knots(1, int(values.size()));
    TColStd_Array1OfInteger m(1, int(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        knots.SetValue(int(i) + 1, values[i]);
        m.SetValue(int(i) + 1, mults[i]);
    }
    // The constructor checks its input and raises a Standard_Failure when, for example, poles and
    // multiplicities do not agree. Curves catches that and drops the curve; the Eval benchmarks
    // let it through.
    return new Geom2d_BSplineCurve(poles, weights, knots, m, k - 1);
}

// The 4 is the order, so this is a cubic. Both Eval forms take their curve from here and their
// parameters from the function below, which keeps the two inputs alike.
MbNurbs Cubic(bool rational) { return bench_nurbs::EvalCurve(4, rational); }

std::vector<double> Parameters(const MbNurbs& c, bool sorted) {
    return bench_nurbs::EvalParameters(c, 1000000, sorted);
}

// The curve and the parameters are made before the loop, so the time covers evaluation alone. One
// item is one parameter, as in the reference form.
void EvalOurs(benchmark::State& state, bool rational, bool sorted) {
    const MbNurbs c = Cubic(rational);
    const std::vector<double> ts = Parameters(c, sorted);
    for (auto _ : state) benchmark::DoNotOptimize(bench_nurbs::EvalSum(c, ts));
    state.SetItemsProcessed(state.iterations() * int64_t(ts.size()));
}

// Calls D2 on the curve object itself, without an adaptor; EvalCachedReference is the variant that
// goes through one.
void EvalReference(benchmark::State& state, bool rational, bool sorted) {
    const MbNurbs c = Cubic(rational);
    const RefCurve r = ToReference(c);
    const std::vector<double> ts = Parameters(c, sorted);
    for (auto _ : state) {
        double sum = 0.0;
        for (double t : ts) {
            gp_Pnt2d p;
            gp_Vec2d d1, d2;
            r->D2(t, p, d1, d2);
            // One component of the point and of each derivative enters the sum, and the sum goes
            // to DoNotOptimize, so the compiler cannot drop the evaluation as unused.
            sum += p.X() + d1.Y() + d2.X();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ts.size()));
}

// The three ranges are order, rational flag and sorted flag, in the order of the ArgNames at the
// registration. EvalCachedReference reads them the same way.
void EvalCachedOurs(benchmark::State& state) {
    const MbNurbs c = bench_nurbs::EvalCurve(int(state.range(0)), state.range(1) != 0);
    const std::vector<double> ts = bench_nurbs::EvalParameters(c, 100000, state.range(2) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(bench_nurbs::EvalSum(c, ts));
    state.SetItemsProcessed(state.iterations() * int64_t(ts.size()));
}

void EvalCachedReference(benchmark::State& state) {
    const MbNurbs c = bench_nurbs::EvalCurve(int(state.range(0)), state.range(1) != 0);
    // Built once, outside the loop, so what the adaptor keeps of a span carries over from one
    // parameter to the next. Building it per evaluation would lose that and measure the setup
    // instead.
    const Geom2dAdaptor_Curve r(ToReference(c));
    const std::vector<double> ts = bench_nurbs::EvalParameters(c, 100000, state.range(2) != 0);
    for (auto _ : state) {
        double sum = 0.0;
        for (double t : ts) {
            gp_Pnt2d p;
            gp_Vec2d d1, d2;
            r.D2(t, p, d1, d2);
            sum += p.X() + d1.Y() + d2.X();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(ts.size()));
}

// --- 10,000 curves -------------------------------------------------------------------------

struct Sample {
    // Owned by the sample, which makes Sample movable but not copyable; the benchmarks therefore
    // work on const references into the set.
    std::unique_ptr<MbCurve2D> curve;
    RefCurve ref;
    // Target point for the projection benchmarks, the same for both kernels.
    MbCartPoint query;
};

// Builds the set on the first request and hands out the same one afterwards, so both forms of a
// benchmark, and the different operations, see identical curves. Index 0 holds the NURBS set and 1
// the splines. The fixed seeds fix the sequence the generator starts from; changing a seed, or the
// order of the draws below, changes the curves measured.
const std::vector<Sample>& Curves(bool splines) {
    static std::vector<Sample> sets[2];
    std::vector<Sample>& set = sets[splines ? 1 : 0];
    if (!set.empty()) return set;
    geotest::CurveGenerator gen(splines ? 2002 : 2001);
    // Counts accepted samples, not attempts: a rejected curve is replaced by a later draw, so the
    // set ends with exactly 10,000 entries.
    while (set.size() < 10000) {
        geotest::TestCurve tc = splines ? gen.CubicSpline(gen.Chance(0.3)) : gen.Nurbs(gen.Chance(0.3));
        MbNurbs n;
        if (splines) {
            // A spline has to be turned into NURBS form for the reference; one that cannot be
            // converted is skipped. Our side still measures the original spline, not this
            // conversion.
            if (!tc.curve->Nurbs(n, false)) continue;
        } else {
            // The cast is unchecked and relies on gen.Nurbs delivering an MbNurbs.
            n.Init(static_cast<const MbNurbs&>(*tc.curve));
        }
        // Written as a negated greater-than, so that a NaN parameter limit is rejected as well as
        // an empty or reversed range.
        if (n.GetPointsCount() < 2 || !(tc.curve->GetTMax() > tc.curve->GetTMin())) continue;
        Sample s;
        try {
            s.ref = ToReference(n);
        } catch (const Standard_Failure&) {
            continue; // a curve the reference kernel does not take
        }
        // The point is drawn after the checks, so rejected curves use up no draw for it. tc.size
        // is passed to the generator as the scale of the curve.
        s.query = gen.Point(tc.size);
        s.curve = std::move(tc.curve);
        set.push_back(std::move(s));
    }
    return set;
}

// Shared loop of the length, projection and extent benchmarks. The set is fetched before timing
// starts, so building it is not measured. The op must return a number that depends on its work,
// because the sum is what keeps that work from being optimized away.
template <class Op>
void OverCurves(benchmark::State& state, bool splines, Op op) {
    const std::vector<Sample>& set = Curves(splines);
    for (auto _ : state) {
        double sum = 0.0;
        for (const Sample& s : set) sum += op(s);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(set.size()));
}

void LengthOurs(benchmark::State& state, bool splines) {
    OverCurves(state, splines, [](const Sample& s) { return s.curve->CalculateMetricLength(); });
}

void LengthReference(benchmark::State& state, bool splines) {
    OverCurves(state, splines, [](const Sample& s) {
        // The adaptor is made per curve inside the op, so its construction counts towards the
        // reference time.
        Geom2dAdaptor_Curve a(s.ref);
        return GCPnts_AbscissaPoint::Length(a, 1e-9);
    });
}

void ProjectionOurs(benchmark::State& state, bool splines) {
    OverCurves(state, splines, [](const Sample& s) { return s.curve->PointProjection(s.query); });
}

void ProjectionReference(benchmark::State& state, bool splines) {
    OverCurves(state, splines, [](const Sample& s) {
        Geom2dAPI_ProjectPointOnCurve proj(gp_Pnt2d(s.query.x, s.query.y), s.ref);
        // The reference collects feet of perpendiculars and may find none; asking for the nearest
        // one would then raise an exception, so 0.0 stands in.
        return proj.NbPoints() > 0 ? proj.LowerDistanceParameter() : 0.0;
    });
}

void ExtentOurs(benchmark::State& state, bool splines) {
    OverCurves(state, splines, [](const Sample& s) {
        MbRect r;
        // The whole box is computed; the width is returned merely as a value for the sum. The
        // reference form does the same.
        s.curve->CalculateGabarit(r);
        return r.xmax - r.xmin;
    });
}

void ExtentReference(benchmark::State& state, bool splines) {
    OverCurves(state, splines, [](const Sample& s) {
        Bnd_Box2d box;
        // AddOptimal works out a tight box, where the plain Add may settle for a looser and
        // cheaper one.
        BndLib_Add2dCurve::AddOptimal(s.ref, s.ref->FirstParameter(), s.ref->LastParameter(), 1e-9, box);
        double x0, y0, x1, y1;
        box.Get(x0, y0, x1, y1);
        return x1 - x0;
    });
}

// --- intersections ---------------------------------------------------------------------------

struct CirclePair {
    std::unique_ptr<MbCircle> a, b;
    Handle(Geom2d_Circle) ra, rb;
};

// Filled once and then shared by both CircleCircle forms, like the sets of Curves.
const std::vector<CirclePair>& CirclePairs() {
    static std::vector<CirclePair> pairs;
    if (!pairs.empty()) return pairs;
    geotest::CurveGenerator gen(2003);
    while (pairs.size() < 100000) {
        CirclePair p;
        // Separate declarators are evaluated from left to right, so the draws have a fixed order;
        // as arguments of one call they would not.
        const MbCartPoint c1 = gen.Point(10.0), c2 = gen.Point(10.0);
        const double r1 = gen.Uniform(0.5, 10.0), r2 = gen.Uniform(0.5, 10.0);
        p.a = std::make_unique<MbCircle>(c1, r1);
        p.b = std::make_unique<MbCircle>(c2, r2);
        p.ra = new Geom2d_Circle(gp_Circ2d(gp_Ax2d(gp_Pnt2d(c1.x, c1.y), gp_Dir2d(1, 0)), r1));
        p.rb = new Geom2d_Circle(gp_Circ2d(gp_Ax2d(gp_Pnt2d(c2.x, c2.y), gp_Dir2d(1, 0)), r2));
        pairs.push_back(std::move(p));
    }
    return pairs;
}

void CircleCircleOurs(benchmark::State& state) {
    const std::vector<CirclePair>& pairs = CirclePairs();
    SArray<MbCrossPoint> result;
    for (auto _ : state) {
        size_t found = 0;
        for (const CirclePair& p : pairs) {
            // One result array serves all pairs. The size asked for is the capacity it already
            // has, so the request never names a different one.
            result.ReallocItems(result.Capacity(), true);
            IntersectTwoCurves(p.a.get(), p.b.get(), result);
            found += result.Count();
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(pairs.size()));
}

void CircleCircleReference(benchmark::State& state) {
    const std::vector<CirclePair>& pairs = CirclePairs();
    for (auto _ : state) {
        size_t found = 0;
        for (const CirclePair& p : pairs) {
            // The constructor does the intersection. NbPoints counts isolated points; overlapping
            // stretches are reported separately as segments and are not counted here.
            Geom2dAPI_InterCurveCurve inter(p.ra, p.rb, 1e-9);
            found += size_t(inter.NbPoints());
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(pairs.size()));
}

void NurbsNurbsOurs(benchmark::State& state) {
    const std::vector<Sample>& set = Curves(false);
    SArray<MbCrossPoint> result;
    for (auto _ : state) {
        size_t found = 0;
        for (size_t i = 0; i < set.size(); ++i) {
            result.ReallocItems(result.Capacity(), true);
            // The modulo pairs the last curve with the first: i = 9999 gives 10000 % 10000 = 0, so
            // 10,000 curves make 10,000 pairs.
            IntersectTwoCurves(set[i].curve.get(), set[(i + 1) % set.size()].curve.get(), result);
            found += result.Count();
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(set.size()));
}

void NurbsNurbsReference(benchmark::State& state) {
    const std::vector<Sample>& set = Curves(false);
    for (auto _ : state) {
        size_t found = 0;
        for (size_t i = 0; i < set.size(); ++i) {
            Geom2dAPI_InterCurveCurve inter(set[i].ref, set[(i + 1) % set.size()].ref, 1e-9);
            found += size_t(inter.NbPoints());
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(set.size()));
}

} // namespace

// The two captured flags are rational, then sorted; they must match the benchmark's name, which
// nothing checks.
BENCHMARK_CAPTURE(EvalOurs, rational_random, true, false)
    ->Name("Eval/rational/random/z5")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EvalReference, rational_random, true, false)
    ->Name("Eval/rational/random/ref")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EvalOurs, rational_sorted, true, true)
    ->Name("Eval/rational/sorted/z5")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EvalReference, rational_sorted, true, true)
    ->Name("Eval/rational/sorted/ref")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EvalOurs, plain_random, false, false)
    ->Name("Eval/plain/random/z5")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EvalReference, plain_random, false, false)
    ->Name("Eval/plain/random/ref")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EvalOurs, plain_sorted, false, true)
    ->Name("Eval/plain/sorted/z5")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EvalReference, plain_sorted, false, true)
    ->Name("Eval/plain/sorted/ref")
    ->Unit(benchmark::kMillisecond);
// Five orders, two kinds and two parameter orders give 20 cases; the reference must list the same
// ones to be comparable.
BENCHMARK(EvalCachedOurs)
    ->Name("EvalCached/z5")
    ->ArgNames({"order", "rational", "sorted"})
    ->ArgsProduct({{2, 3, 4, 5, 6}, {0, 1}, {0, 1}});
BENCHMARK(EvalCachedReference)
    ->Name("EvalCached/ref")
    ->ArgNames({"order", "rational", "sorted"})
    ->ArgsProduct({{2, 3, 4, 5, 6}, {0, 1}, {0, 1}});
// From here to the extents the captured flag picks the set: false the NURBS curves, true the cubic
// splines.
BENCHMARK_CAPTURE(LengthOurs, nurbs, false)->Name("Length/nurbs/z5")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LengthReference, nurbs, false)->Name("Length/nurbs/ref")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LengthOurs, splines, true)->Name("Length/cubic_spline/z5")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LengthReference, splines, true)
    ->Name("Length/cubic_spline/ref")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProjectionOurs, nurbs, false)->Name("Projection/nurbs/z5")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProjectionReference, nurbs, false)
    ->Name("Projection/nurbs/ref")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProjectionOurs, splines, true)
    ->Name("Projection/cubic_spline/z5")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ProjectionReference, splines, true)
    ->Name("Projection/cubic_spline/ref")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExtentOurs, nurbs, false)->Name("Extent/nurbs/z5")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExtentReference, nurbs, false)->Name("Extent/nurbs/ref")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExtentOurs, splines, true)->Name("Extent/cubic_spline/z5")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExtentReference, splines, true)
    ->Name("Extent/cubic_spline/ref")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(CircleCircleOurs)->Name("CircleCircle/z5")->Unit(benchmark::kMillisecond);
BENCHMARK(CircleCircleReference)->Name("CircleCircle/ref")->Unit(benchmark::kMillisecond);
BENCHMARK(NurbsNurbsOurs)->Name("NurbsNurbs/z5")->Unit(benchmark::kMillisecond);
BENCHMARK(NurbsNurbsReference)->Name("NurbsNurbs/ref")->Unit(benchmark::kMillisecond);
