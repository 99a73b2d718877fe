// The solver's side of the parametric model: CalculateDerives over 100,000
// constraints of the coordinate, point and driving-dimension classes
// (reported as constraints per second), and a view of 100,000 shared
// coordinates (a chain of segments whose ends meet) written and read
// (reported as coordinates per second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/dim_constraints.h"
#include "storage/membuf.h"
#include "tests/drawing/constraints/dim_samples.h"

using namespace constraints_test;

namespace {

constexpr int kConstraints = 100000;

// Groups of drawing objects, each with the eleven constraints of one of
// every class, until there are 100,000 constraints.
struct Rows {
    // Groups add eleven constraints at a time, so 9,091 groups give 100,001 and the resize drops
    // the last one. The derivative array is sized after that, because its length is the number of
    // coordinates the model holds once everything is registered.
    Rows() {
        for (int g = 0; rows.size() < std::size_t(kConstraints); ++g) AddGroup(g);
        rows.resize(kConstraints);
        derivs.assign(view.model->Count(), 0.0);
    }

    void AddGroup(int g) {
        // Groups lie on a grid with a step of 10, a hundred to a row: group 250 starts at (500,
        // 20). The integer division g / 100 gives the row.
        const double x = (g % 100) * 10.0, y = (g / 100) * 10.0;
        auto* a = view.Add(NewSegment({x, y}, {x + 4, y + 1}));
        auto* b = view.Add(NewSegment({x, y}, {x + 1, y + 3}));
        MdAbstractView& drawing = view.drawing;
        auto* inclined = view.Add(NewLinDim(drawing, {x, y}, {x + 3, y + 4}, false, 0.9).release());
        auto* straight = view.Add(NewLinDim(drawing, {x, y + 1}, {x + 2, y + 6}, true).release());
        auto* between = view.Add(NewLinDim2Obj(drawing, {x, y}, {x + 2, y + 5}, {x + 6, y + 1}).release());
        auto* round = view.Add(new MdGeoCircle(MbCartPoint(x + 8, y + 8), 2.5, kSegStyle, &drawing));
        auto* circle = view.Add(NewCircleDim(drawing, mdt_DiamDim, *round).release());
        auto* ordinate = view.Add(NewOrdinateDim(drawing, {x, y + 1}, {x + 4, y + 6}).release());
        auto* ang = view.Add(NewAngDim(drawing, a, b, 3, true).release());
        // Constraints work on coordinates by their place in the model, so the objects' coordinates
        // are registered before any constraint of the group is evaluated. The dimension between
        // objects is built from three points and is registered with 3 instead of 2, and for the
        // circle only the radius is registered.
        for (MdViewObj* h : std::initializer_list<MdViewObj*>{a, b, inclined, straight, ordinate})
            view.RegisterAll(*h, 2);
        view.RegisterAll(*between, 3);
        view.model->Register(*circle->GetParamRadius(nullptr));
        // The end of the second segment serves three constraints below, so they share its
        // coordinates instead of having separate ones.
        ParPoint* p = Pt(*b, 1);
        Add(new CoFreeCoordinate(*Pt(*a, 0)->x));
        Add(new CoFixedPoint(*Pt(*a, 0), 1));
        Add(new CoAlign2Points(*Pt(*a, 1), *p, false));
        Add(new CoPointOnPercent(0.5, *p, *a, 0));
        Add(new CoPointOnCurve(*p, *a, false));
        Add(new CoLinDimension(*inclined));
        Add(new CoLinDimension(*straight));
        Add(new CoLinDimension(*between));
        Add(new CoCirDimension(*circle));
        Add(new CoAngDimension(*ang));
        Add(new CoOrdinateDimension(*ordinate));
    }
    // Takes ownership: the constraint is deleted with the rows, or by the resize that trims them.
    void Add(Constraint* c) { rows.emplace_back(c); }

    // The constraints refer to objects of the view, so the view is declared first: members are
    // destroyed in reverse order, and the constraints go before what they point to.
    SampleView view;
    std::vector<std::unique_ptr<Constraint>> rows;
    std::vector<double> derivs;
};

void BM_CalculateDerives(benchmark::State& state) {
    // The library may call this function several times while it settles the number of passes.
    // Being static, the 100,000 constraints are built only once, at the first call and outside the
    // timed loop.
    static Rows rows;
    for (auto _ : state) {
        double sum = 0;
        for (auto& row : rows.rows) {
            double residual = 0;
            int maxIndex = -1;
            // Only a constraint that returns true has given an equation, so other residuals stay
            // out of the sum. The sum is handed to DoNotOptimize so that the compiler cannot drop
            // the evaluations.
            if (row->CalculateDerives(rows.derivs.data(), residual, maxIndex)) sum += residual;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(rows.rows.size()));
}
BENCHMARK(BM_CalculateDerives)->Unit(benchmark::kMillisecond);

constexpr int kSegments = 50000; // 50,001 shared points: 100,002 coordinates

// A chain of segments, each starting at the end of the one before, every
// coordinate registered with a free equation.
struct Chain {
    Chain() {
        MdGeoLineSeg* previous = nullptr;
        for (int i = 0; i < kSegments; ++i) {
            const double x = i * 1.5;
            // A segment starts exactly where the one before ends, since both the x and its sine
            // come from the same numbers: segment 2 runs from x = 3 to 4.5 and segment 3 starts at
            // 4.5. Joining them therefore moves nothing.
            auto* s = view.Add(NewSegment({x, std::sin(x)}, {x + 1.5, std::sin(x + 1.5)}));
            if (previous) {
                ParPoint* end = Pt(*previous, 1);
                // The start point takes over the coordinates of the previous end, so the joint is
                // one pair and not two. Of 100,000 segment ends, 49,999 starts are merged this
                // way, which leaves the 50,001 points.
                Pt(*s, 0)->ReplaceCoords(*end->x, *end->y, *s);
            }
            previous = s;
        }
        // Registration waits until the whole chain is joined. Done earlier, it would put start
        // coordinates into the model that the joining then replaces.
        for (MdViewObj* obj : view.objects) view.RegisterAll(*obj, 2);
    }
    SampleView view;
};

// The chain is built at the first call and shared by the writing and the reading benchmark. Both
// only write it out, so neither changes what the other measures.
Chain& SharedChain() {
    static Chain chain;
    return chain;
}

void BM_WriteSharedCoordinates(benchmark::State& state) {
    Chain& chain = SharedChain();
    for (auto _ : state) {
        // The memory image is new in each pass, so a pass includes the growth of the buffer and
        // does not append to the image before it.
        membuf image;
        writer out(image, 0);
        chain.view.Write(out);
        benchmark::DoNotOptimize(out.good());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(chain.view.model->Count()));
}
BENCHMARK(BM_WriteSharedCoordinates)->Unit(benchmark::kMillisecond);

void BM_ReadSharedCoordinates(benchmark::State& state) {
    Chain& chain = SharedChain();
    membuf image;
    {
        // The writer's scope ends before any reading, so the image is complete when the first
        // reader is put on it.
        writer out(image, 0);
        chain.view.Write(out);
    }
    uint32_t read = 0;
    for (auto _ : state) {
        reader in(image, 0);
        SampleView back;
        back.Read(in);
        read = back.model->Count();
        state.PauseTiming(); // the view's destruction is not reading
        {
            // Swapping moves the contents that were read into an object that dies inside this
            // block, while the clock is stopped. The view declared in the pass is left with an
            // empty model and dies cheaply after timing resumes.
            SampleView gone;
            std::swap(gone.objects, back.objects);
            std::swap(gone.model, back.model);
        }
        state.ResumeTiming();
    }
    // The count was taken before the swap, which empties the view, and the check uses the last
    // pass only. A shared coordinate read back as two would show up here as a larger count.
    if (read != chain.view.model->Count()) state.SkipWithError("the model did not read back whole");
    state.SetItemsProcessed(state.iterations() * int64_t(chain.view.model->Count()));
}
BENCHMARK(BM_ReadSharedCoordinates)->Unit(benchmark::kMillisecond);

} // namespace
