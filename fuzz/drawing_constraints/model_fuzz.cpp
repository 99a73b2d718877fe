// Arbitrary bytes as the parametric part of a view: up to 16 drawing objects
// (parametric stand-ins, variables) and the model over their coordinates.
// Every row is then evaluated, listed, compared and copied, the variables
// are used, and everything is written back.
#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/dim_constraints.h"
#include "fuzz/support/object_input.h"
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

// Shared coordinates that came in place with a constraint and that nothing
// took by the end of reading: the reader keeps them, as a later record might
// have taken one; the harness frees them once the view is gone.
std::vector<ParCoord*> Unclaimed(reader& in, const ParamModel& model) {
    std::unordered_set<const ParCoord*> inModel;
    for (uint32_t i = 0; i < model.Count(); ++i) inModel.insert(model.GetCoord(i));
    std::vector<ParCoord*> out;
    for (std::size_t i = 0; i < in.objects().Count(); ++i) {
        auto* c = dynamic_cast<ParCoord*>(in.objects()[i]);
        if (c && c->GetOwners().Count() == 0 && c->GetUsers().Count() == 0 && !inModel.count(c))
            out.push_back(c);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    PickVersion(input.in(), input.options());
    auto view = std::make_unique<constraints_test::SampleView>();
    view->Read(input.in(), 16);
    const std::vector<ParCoord*> unclaimed = Unclaimed(input.in(), *view->model);
    Exercise(*view);
    view.reset();
    for (ParCoord* c : unclaimed) delete c;
    return 0;
}
