// Arbitrary bytes as a view of curve objects (segments, annotation
// segments, points, construction lines) and the model over their
// coordinates. Every object is then measured, painted, transformed,
// copied and asked for its equations, and everything is written back.
#include <memory>
#include <vector>

#include "drawing/constraints/constraint.h"
#include "drawing/shapes/aux_line.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/shapes/point_obj.h"
#include "fuzz/drawing_constraints/sample_view_run.h"
#include "tests/drawing/constraints/constraints_fixture.h"
#include "tests/drawing/model/paint_fixture.h"

namespace {

// Byte 0 bits 1-2 choose the stream version among the gates of the readers.
void PickVersion(reader& in, uint8_t options) {
    static const uint32_t versions[] = {0, 0x05400000, 0x05900029, 0x80000000u};
    if (uint32_t v = versions[(options >> 1) & 3]) in.setVersion(v);
}

void Exercise(constraints_test::SampleView& view) {
    model_test::PaintScope scope(10.0);
    std::vector<double> derivs(std::size_t(view.model->Count()) + 1);
    ParPoint* anyPoint = nullptr;
    for (MdViewObj* obj : view.objects)
        if (!anyPoint) anyPoint = obj->GetOrCreateParPoint(0, nullptr);
    for (MdViewObj* obj : view.objects) {
        MbRect box;
        if (auto* simple = dynamic_cast<TaSimpObj*>(obj)) simple->AddYourGabaritTo(box);
        (void)obj->IsDegenerate();
        (void)obj->IsVisibleInRect(MbRect(-5, -5, 5, 5), MbRect(-5, -5, 5, 5), false);
        obj->Out();
        ParCoordList used;
        obj->GetUsedCoords(&used);
        bool fits = anyPoint != nullptr;
        for (const ParCoord* c : used) fits = fits && c->GetIndex() < int(derivs.size());
        if (anyPoint)
            for (ParCoord* c : {anyPoint->x, anyPoint->y})
                fits = fits && c && c->GetIndex() < int(derivs.size());
        if (auto* curve = dynamic_cast<TaCurve*>(obj); curve && fits) {
            double residual = 0;
            int maxIndex = -1;
            (void)curve->PointOn(*anyPoint, derivs.data(), residual, maxIndex);
            (void)curve->PointOnPercent(0.5, *anyPoint, 1, derivs.data(), residual, maxIndex);
        }
        if (auto* ann = dynamic_cast<MdAnnLineSeg*>(obj)) {
            MbLineSeg other(MbCartPoint(1, 0), MbCartPoint(5, 1));
            SArray<MdHidePair> pairs;
            ann->MakeHidePairsForOtherCurve(other, pairs);
            ann->AddHidePair(0.5, 1.5);
        }
        std::unique_ptr<PrObject> copy(obj->Duplicate());
        if (copy) copy->Assign(*obj);
        obj->ParamCoordChanged();
        MbMatrix m;
        m.Move(1, 2);
        obj->Transform(m, m);
    }
    membuf image;
    writer out(image, 0);
    view.Write(out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::RunSampleView(data, size, PickVersion, Exercise);
}
