// Arbitrary bytes as dimension objects, dimension texts, their lines and the
// tables of the fits library; each object is then finished, measured,
// rebuilt, painted, transformed, copied, told of option changes and written
// back; a table is searched.
#include <cmath>
#include <memory>
#include <vector>

#include "drawing/constraints/par_coord.h"
#include "drawing/dimensions/fits.h"
#include "drawing/dimensions/lin_dim.h"
#include "drawing/model/abstract_view.h"
#include "fuzz/drawing_dimensions/dimensions_fuzz.h"
#include "fuzz/support/drawing_objects.h"
#include "fuzz/support/object_input.h"
#include "tests/drawing/model/paint_fixture.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_text.h"

namespace {

void Exercise(MdViewObj& obj, MdAbstractView& view) {
    obj.ReadingEnd(view);
    MdCalcGabData data;
    obj.AddYourGabarit(data);
    (void)obj.IsDegenerate();
    if (auto* dim = dynamic_cast<MdLinDim*>(&obj)) {
        dim->Rebuild(&view);
        (void)dim->CheckArrowInside();
        const float x = 7.5f;
        dim->CalcTextPositionWithoutShelf(&x);
        dim->RebuildAfterOwnerParametersChanged(2.0);
        ParCoordList coords;
        dim->GetUsedCoords(&coords);
        (void)dim->GetOrCreateParPoint(2, &coords);
        dim->ParamCoordChanged();
    }
    {
        model_test::PaintScope scope(4.0);
        obj.Out();
    }
    fuzz::CopyChangeAndTransform(obj, {1L, 12L, 13L, 16L});
    fuzz::WriteBack(&obj);
}

void ExerciseLine(MdDimensionTextLine& line) {
    TeBaseText owner(3);
    line.TextJustRead(&owner);
    line.ReadingEnd();
    (void)line.is_null();
    TeBaseElmTextLine u, l;
    line.GetDefectFromTolerance(u, l);
    std::string d, m, s;
    line.GetGMSFromNominal(d, m, s);
    (void)line.CreateNormalTextLine();
    line.ownerText = nullptr;
    fuzz::WriteBack(&line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    reader& in = input.in();
    fuzz_dimensions::PickVersion(in, input.options());
    MdAbstractView view;
    std::vector<std::unique_ptr<TapeBase>> objects;
    for (int i = 0; i < 8 && in.good() && in.remaining(); ++i)
        objects.emplace_back(in.readOwnedObjectPointer());
    for (auto& obj : objects) {
        if (auto* v = dynamic_cast<MdViewObj*>(obj.get())) Exercise(*v, view);
        if (auto* line = dynamic_cast<MdDimensionTextLine*>(obj.get())) ExerciseLine(*line);
        if (auto* table = dynamic_cast<QualityContens*>(obj.get())) {
            for (double size : {0.0, 3.0, 25.0, 1e300, double(NAN)}) {
                double u = 0, l = 0;
                (void)FindDefects(*table, size, u, l);
            }
        }
    }
    return 0;
}
