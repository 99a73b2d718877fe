// Arbitrary bytes as one object stream holding a hatch ("MdHatch"); byte 0
// bits 1-3 choose the stream version (hatch_versions.h). A hatch read is
// rebuilt in a view, drawn in both passes, changed, transformed, copied,
// made to forget its associations and written back. Curves that came in only
// as associated curves or region segments belong to nobody and are freed
// here after the hatch.
#include <memory>
#include <set>

#include "drawing/model/abstract_view.h"
#include "drawing/symbols/hatch.h"
#include "fuzz/drawing_hatch/hatch_versions.h"
#include "fuzz/support/drawing_objects.h"
#include "fuzz/support/object_input.h"
#include "gui/syvars.h"
#include "tests/drawing/model/paint_fixture.h"

namespace {

void Exercise(MdHatch& hatch, MdAbstractView& view) {
    hatch.ReadingEnd(view);
    {
        model_test::PaintScope scope(2.0, 40, 40);
        hatch.Out();
        hatch.OutWithPriority();
        scope.tool.AnnClips().Add(new MbRect(0, 0, 5, 5));
        hatch.Out();
        hatch.OutWithPriority();
    }
    (void)hatch.BaseObjectChanged();
    (void)hatch.IsDependedFrom(nullptr);
    fuzz::CopyChangeAndTransform(hatch, {15, 1});
    fuzz::WriteBack(&hatch);
    hatch.ForgetAssociations(nullptr);
    hatch.Rebuild(true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz::QuietMessageBoxes();
    fuzz::ObjectInput input(data, size);
    if (uint32_t v = hatch_fuzz::VersionOf(data[0])) input.in().setVersion(v);
    TapeBase* obj = input.in().readObjectPointer();
    auto* hatch = dynamic_cast<MdHatch*>(obj);
    if (!hatch) {
        delete obj;
        return 0;
    }
    // What the hatch follows but does not own.
    std::set<TaCurve*> foreign;
    for (TaCurve* c : hatch->FillArea().assCurves) foreign.insert(c);
    for (PointBoundaries* p : hatch->FillArea().pntBoundaries)
        for (const MdCurveSegment& s : p->segments) foreign.insert(s.curve);
    for (TaCurve* c : hatch->FillArea().boundaries) foreign.erase(c);
    foreign.erase(nullptr);
    {
        MdAbstractView view;
        Exercise(*hatch, view);
        delete hatch;
    }
    for (TaCurve* c : foreign) delete c;
    return 0;
}
