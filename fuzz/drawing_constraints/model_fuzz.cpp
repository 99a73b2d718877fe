// Arbitrary bytes as the parametric part of a view: up to 16 drawing objects
// (parametric point holders, the drawing's parametric curves and dimensions,
// variables) and the model over their coordinates, whose rows may be of any
// constraint class.
// Every row is then evaluated, listed, compared and copied, the variables
// are used, and everything is written back.
#include <algorithm>
#include <memory>
#include <vector>

#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/dim_constraints.h"
#include "fuzz/drawing_constraints/sample_view_run.h"
#include "tests/drawing/constraints/constraints_fixture.h"

namespace {

// Byte 0 bits 1-2 choose the stream version among the gates of the readers.
void PickVersion(reader& in, uint8_t options) {
    static const uint32_t versions[] = {0, 0x05400003, 0x05500000, 0x05500001};
    if (uint32_t v = versions[(options >> 1) & 3]) in.setVersion(v);
}

void Exercise(constraints_test::SampleView& view) {
    ParamModel& model = *view.model;
    std::vector<double> derivs(std::size_t(model.Count()) + 1);
    Constraint* previous = nullptr;
    for (uint32_t i = 0; i < model.Count(); ++i) {
        ParCoord* c = model.GetCoord(i);
        Constraint* k = c ? c->GetConstraint() : nullptr;
        if (!k) continue;
        ParCoordList used;
        k->GetUsedCoords(used);
        // The solver passes an array long enough for every index it gave.
        bool fits = true;
        for (const ParCoord* u : used) fits = fits && u->GetIndex() < int(derivs.size());
        if (fits) {
            std::fill(derivs.begin(), derivs.end(), 0.0);
            double residual = 0;
            int maxIndex = -1;
            (void)k->CalculateDerives(derivs.data(), residual, maxIndex);
        }
        (void)k->IsCoordUsed(*c);
        (void)k->IsOnlyOneCoord();
        k->SetParameter(k->GetParameter());
        if (auto* lin = dynamic_cast<CoLinDimension*>(k)) lin->DeterminateSign();
        std::unique_ptr<Constraint> copy(k->Duplicate());
        (void)copy->IsEqual(*k, true);
        if (previous) {
            (void)k->IsEqual(*previous, false);
            (void)k->IsEqual(*previous, true);
        }
        TapeObjList objs;
        k->GetTapeObjects(objs);
        for (MdViewObj* obj : view.objects) {
            (void)k->IsObjectUsed(*obj);
            if (ParPoint* p = obj->GetOrCreateParPoint(0, nullptr)) {
                (void)k->IsPointUsed(*p);
                if (auto* curve = dynamic_cast<TaCurve*>(obj)) (void)model.IsPointOnCurve(*p, *curve);
            }
        }
        previous = k;
    }
    for (MdViewObj* obj : view.objects)
        if (auto* var = dynamic_cast<ParVariable*>(obj)) {
            var->SetValue(var->GetValue());
            (void)var->IsEqualValue(1.0);
            delete var->Duplicate();
        }
    membuf image;
    writer out(image, 0);
    view.Write(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::RunSampleView(data, size, PickVersion, Exercise);
}
