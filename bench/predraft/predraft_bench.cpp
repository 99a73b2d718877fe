// The flat curve filter beside copying its array, the keyed tree's additions,
// and a 50-solid assembly projected: the hidden-line projection beside the
// filtering of its curves, and a sheet of six views and two sections, built
// on the 2D view module's drawing, beside making its projectors alone. The
// cut-line sketch of a part with rounded edges prepared on alternating views
// beside projecting its edges alone.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <unistd.h>

#include "geometry/curves/arc.h"
#include "geometry/curves/line_seg.h"
#include "predraft/flat_filter.h"
#include "predraft/flat_projector.h"
#include "predraft/sheet_builder.h"
#include "predraft/sketch.h"
#include "predraft/zdr_sheet.h"
#include "tests/predraft/predraft_fixture.h"

namespace {

// 100,000 segments on 1,000 lines and arcs on 1,000 circles, overlapping.
void MixedCurves(PArray<MbCurve2D>& out) {
    // The fixed seed gives BM_CopyCurves and BM_FilterFlatCurves the same curves, which their
    // comparison depends on.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < 100000; ++i) {
        // Carriers are whole numbers, so curves on the same one share exactly the same line or
        // circle. On average that is 75 segments to a line and 25 arcs to a circle.
        const double carrier = double(random() % 1000);
        const double s = u(random) * 50.0;
        // Every fourth curve is an arc. With s = 20 the arc runs from 2 to 3 radians and a segment
        // from 20 to 30. Arcs end below 6 radians, so none passes the full circle.
        if (i % 4 == 3)
            out.Add(new MbArc(MbCartPoint(carrier, 0), 5.0, s / 10.0, s / 10.0 + 1.0, 1));
        else
            out.Add(new MbLineSeg(MbCartPoint(s, carrier), MbCartPoint(s + 10.0, carrier)));
    }
}

// Gives the cost of duplicating the curves alone, to be set against BM_FilterFlatCurves, which
// does the same copying and then filters.
void BM_CopyCurves(benchmark::State& state) {
    PArray<MbCurve2D> source;
    MixedCurves(source);
    for (auto _ : state) {
        PArray<MbCurve2D> copy(source.Count(), 1, true);
        for (MbCurve2D* c : source) copy.Add(c->Duplicate());
        benchmark::DoNotOptimize(copy.Count());
    }
}
BENCHMARK(BM_CopyCurves)->Unit(benchmark::kMillisecond);

void BM_FilterFlatCurves(benchmark::State& state) {
    PArray<MbCurve2D> source;
    MixedCurves(source);
    for (auto _ : state) {
        PArray<MbCurve2D> copy(source.Count(), 1, true);
        // The filter works on the array it is given, so each iteration needs a new set of
        // duplicates and the source stays as it was.
        for (MbCurve2D* c : source) copy.Add(c->Duplicate());
        FilterFlatCurves(copy);
        benchmark::DoNotOptimize(copy.Count());
    }
}
BENCHMARK(BM_FilterFlatCurves)->Unit(benchmark::kMillisecond);

// Leaves the pointer it receives by reference as it is and returns 0 for every pair, so the
// callback adds next to nothing to the tree's own cost.
int KeepAll(MbCurve2D*&, MbCurve2D*) { return 0; }

void BM_TreeAdditions(benchmark::State& state) {
    MbLineSeg item(MbCartPoint(0, 0), MbCartPoint(1, 0));
    for (auto _ : state) {
        // A million pointers to the one local item go in here, so the array is made with false as
        // its last argument, unlike the arrays of duplicates: it must not delete its elements.
        PArray<MbCurve2D> output(1000000, 1024, false);
        ISNTree<MbCurve2D> tree(&output, KeepAll);
        for (int i = 0; i < 1000000; ++i) {
            SAWeight w;
            // The three divisors have no common factor, so there are 997 * 13 * 5 = 64,805
            // different keys and each comes up 15 or 16 times. For i = 1000 the key is 3, 12, 0.
            w.Add(double(i % 997));
            w.Add(double(i % 13));
            w.Add(double(i % 5));
            tree.Add(w, &item);
        }
        benchmark::DoNotOptimize(output.Count());
    }
}
BENCHMARK(BM_TreeAdditions)->Unit(benchmark::kMillisecond);

// 50 cubes in rows, written once.
const suite::Model3D& Assembly() {
    // Built on the first call and shared by every benchmark that uses the assembly. They call
    // Assembly() before their loops, which keeps the file work out of the timing.
    static std::unique_ptr<suite::Model3D> model = [] {
        std::vector<suite::Primitive> cubes;
        for (int i = 0; i < 50; ++i) {
            suite::Primitive cube;
            cube.a = cube.b = cube.c = 10.0;
            // Eight cubes to a row with gaps of 10 between them, and two left over in the seventh
            // row. Cube 10 stands at 40, 5, 20.
            cube.at = suite::Vec3{20.0 * (i % 8), 5.0 * (i % 3), 20.0 * (i / 8)};
            cubes.push_back(cube);
        }
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("predraft-bench-" + std::to_string(getpid()) + ".step"))
                                     .string();
        suite::Model3D::WriteStep(path, cubes);
        auto m = suite::Model3D::ReadStep(path);
        std::filesystem::remove(path);
        return m;
    }();
    return *model;
}

void BM_AssemblyHiddenLines(benchmark::State& state) {
    const suite::Model3D& model = Assembly();
    MbPlacement3D place;
    suite::Model3D::GetProjectionParameters(7, place, nullptr);
    for (auto _ : state) {
        PArray<MbCurve2D> visible, hidden;
        DetachVisialLines(model, place, false, &visible, &hidden, nullptr, nullptr, true);
        benchmark::DoNotOptimize(visible.Count() + hidden.Count());
    }
}
BENCHMARK(BM_AssemblyHiddenLines)->Unit(benchmark::kMillisecond);

void BM_AssemblyFilter(benchmark::State& state) {
    const suite::Model3D& model = Assembly();
    MbPlacement3D place;
    suite::Model3D::GetProjectionParameters(7, place, nullptr);
    PArray<MbCurve2D> visible, hidden;
    // The projection is made once, before the loop, so only the duplication and filtering of its
    // curves are timed. The arguments are those of BM_AssemblyHiddenLines, which keeps the two
    // figures comparable.
    DetachVisialLines(model, place, false, &visible, &hidden, nullptr, nullptr, true);
    for (auto _ : state) {
        PArray<MbCurve2D> a(visible.Count(), 1, true), b(hidden.Count(), 1, true);
        for (MbCurve2D* c : visible) a.Add(c->Duplicate());
        for (MbCurve2D* c : hidden) b.Add(c->Duplicate());
        FilterFlatCurves(a);
        FilterFlatCurves(b);
        benchmark::DoNotOptimize(a.Count() + b.Count());
    }
}
BENCHMARK(BM_AssemblyFilter)->Unit(benchmark::kMillisecond);

// Six views, the front one with two cuts across the rows.
void SixViews(DraftParameters& params) {
    for (int n = 1; n <= 6; ++n) params.SelectView(n);
    predraft_test::PlainView plane;
    // One line runs from -10 to 170 with the second coordinate at 5, the other from -10 to 150
    // with the first at 5. Both are longer than the assembly, which measures 150 by 130 along its
    // rows and across them.
    const std::initializer_list<MbCartPoint> lines[] = {{{-10, 5}, {170, 5}}, {{5, -10}, {5, 150}}};
    const char* names[] = {"A", "B"};
    for (int i = 0; i < 2; ++i) {
        auto* s = new SectionParameters(nullptr, 0);
        s->SetCutLine(predraft_test::NewCut(&plane, lines[i], names[i]));
        // View 1 has to be selected by the loop above before it is looked up here, because the
        // result is used without a null test.
        params.FindView(1)->AddSectionItem(s);
    }
}

// Empty overrides keep progress display out of the timed sheet benchmarks.
class QuietProgress : public ProjectionProgress {
public:
    void SetCaption(const std::string&) override {}
    void SetGauge(int) override {}
};

// Makes the projectors from the same window and view parameters as BM_BuildDrawingSheet, so the
// difference between the two is what building the sheet adds.
void BM_SheetProjectorsAlone(benchmark::State& state) {
    D3Window window(&Assembly());
    DraftParameters params;
    SixViews(params);
    QuietProgress progress;
    for (auto _ : state) {
        PArray<FlatProjector> projectors(0, 1, true);
        benchmark::DoNotOptimize(ExecuteMakeFlatProjectorDlg(&params, &projectors, &window, progress));
    }
}
BENCHMARK(BM_SheetProjectorsAlone)->Unit(benchmark::kMillisecond);

void BM_BuildDrawingSheet(benchmark::State& state) {
    D3Window window(&Assembly());
    DraftParameters params;
    SixViews(params);
    QuietProgress progress;
    for (auto _ : state) {
        // The factory is passed to its own Make function as the callback's data. A new one for
        // each iteration keeps the sheets of one pass apart from the next.
        SheetFactory sheets;
        PrWindow* w = nullptr;
        GrSheetEditor* built = nullptr;
        BuildDrawingSheet(&window, &params, nullptr, progress, SheetFactory::Make, &sheets, &w, &built);
        benchmark::DoNotOptimize(built);
    }
}
BENCHMARK(BM_BuildDrawingSheet)->Unit(benchmark::kMillisecond);

// A box with its four upright edges rounded, written once.
const suite::Model3D& RoundedPart() {
    // The directory is declared before the model because the model's initialiser writes into it.
    // Statics are destroyed in reverse order, so it also outlives the model.
    static z5test::TempDir dir;
    static std::unique_ptr<suite::Model3D> model = [] {
        suite::Primitive part;
        part.kind = suite::Primitive::FilletBox;
        part.a = 60.0, part.b = 40.0, part.c = 20.0, part.r = 5.0;
        const std::string path = dir.file("part.step");
        suite::Model3D::WriteStep(path, {part});
        return suite::Model3D::ReadStep(path);
    }();
    return *model;
}

void BM_PartEdgesAlone(benchmark::State& state) {
    const suite::Model3D& model = RoundedPart();
    MbPlacement3D places[2];
    suite::Model3D::GetProjectionParameters(1, places[0], nullptr);
    suite::Model3D::GetProjectionParameters(3, places[1], nullptr);
    int i = 0;
    for (auto _ : state) {
        PArray<MbCurve2D> edges;
        // Takes placements 1 and 3 in turn, the same alternation as the views in BM_CutLineSketch.
        // The null second array means that only one set of curves is asked for.
        DetachVisialLines(model, places[i++ % 2], false, &edges, nullptr, nullptr, nullptr, false);
        benchmark::DoNotOptimize(edges.Count());
    }
}
BENCHMARK(BM_PartEdgesAlone)->Unit(benchmark::kMillisecond);

void BM_CutLineSketch(benchmark::State& state) {
    const suite::Model3D& model = RoundedPart();
    D3Editor editor(&model);
    D3Window windows[2] = {D3Window(&model), D3Window(&model)};
    // The loop must go by reference: the editor stores the address of each window, and those have
    // to be the array elements, which stay in place until the function ends.
    for (D3Window& w : windows) {
        w.editor = &editor;
        editor.windows.push_back(&w);
    }
    DraftParameters params;
    SixViews(params);
    // Declared outside the loop, so what one pass leaves here is handed to the next, and the
    // sketch is deleted once at the end.
    GrSketchVisualEditor* sketch = nullptr;
    int i = 0;
    for (auto _ : state) {
        // Clearing this makes each pass start with nothing under edit, whatever the pass before
        // left.
        editor.editing = nullptr;
        benchmark::DoNotOptimize(PrepareCutLineSketch(windows[0], *params.FindView(i++ % 2 ? 3 : 1), sketch));
    }
    delete sketch;
}
BENCHMARK(BM_CutLineSketch)->Unit(benchmark::kMillisecond);

} // namespace
