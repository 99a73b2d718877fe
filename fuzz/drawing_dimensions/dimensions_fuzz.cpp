// Arbitrary bytes as dimension objects, dimension texts, their lines and the
// tables of the fits library; each object is then finished, measured,
// rebuilt, painted, transformed, copied, told of option changes and written
// back; a table is searched.
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "drawing/constraints/par_coord.h"
#include "drawing/dimensions/ang_dim.h"
#include "drawing/dimensions/arc_dim.h"
#include "drawing/dimensions/break_dim.h"
#include "drawing/dimensions/circle_dim.h"
#include "drawing/dimensions/fits.h"
#include "drawing/dimensions/ordinate_dim.h"
#include "drawing/dimensions/lin_dim.h"
#include "drawing/model/abstract_view.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "fuzz/drawing_dimensions/dimensions_fuzz.h"
#include "fuzz/support/drawing_objects.h"
#include "fuzz/support/object_input.h"
#include "tests/drawing/model/paint_fixture.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_text.h"

namespace {

// Works on one read object in a fixed order: ReadingEnd comes first, to finish what reading left
// open, then the calls for its kind as found by casts, then painting, copying and writing. The
// view belongs to the caller and is shared by all objects of the input.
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
        // Both calls get the same list, so the request for point 2 starts from whatever
        // coordinates GetUsedCoords has reported.
        ParCoordList coords;
        dim->GetUsedCoords(&coords);
        (void)dim->GetOrCreateParPoint(2, &coords);
        dim->ParamCoordChanged();
    }
    if (auto* dim = dynamic_cast<MdBaseDimension*>(&obj)) {
        dim->Rebuild(&view);
        dim->RebuildAfterOwnerParametersChanged(2.0);
        (void)dim->BaseObjectChanged();
        const float x = 7.5f;
        // The first kind that matches takes the object. A class derived from one tested earlier
        // ends in that earlier branch, so a more derived kind would have to be tested before its
        // base.
        if (auto* c = dynamic_cast<MdCircleDim*>(dim)) {
            const MbCartPoint p(12, -3);
            c->ConstructAllPrimitives(&view, &p, nullptr);
            c->CalcTextPositionAndDimLineExtension(&view, &x);
            c->ChangeShelfParameters(3.0, 0.5, &view);
            (void)c->GetParamRadius(nullptr);
        } else if (auto* a = dynamic_cast<MdAngDim*>(dim)) {
            const double r = 25.0;
            a->ConstructAllPrimitives(&view, &r, true, &x, true);
            (void)a->InitFromBaseCurves(nullptr, nullptr);
        } else if (auto* l = dynamic_cast<MdArcDim*>(dim)) {
            const double r = 25.0;
            l->ConstructAllPrimitives(&view, &r, nullptr, &x);
        } else if (auto* o = dynamic_cast<MdOrdinateDim*>(dim)) {
            const MbCartPoint k(-20, 6);
            o->InitTextPos(&view, k);
            o->ChangeType(MdOrdinateDim::kWithLeader, &view);
            ParCoordList coords;
            o->GetUsedCoords(&coords);
        } else if (auto* b = dynamic_cast<MdLinBreakDim*>(dim)) {
            b->CalcTextPositionWithoutShelf(&x);
        }
    }
    {
        // The braces end the paint scope right after the drawing, before the object is copied,
        // transformed and written back.
        model_test::PaintScope scope(4.0);
        obj.Out();
    }
    fuzz::CopyChangeAndTransform(obj, {1L, 12L, 13L, 16L});
    fuzz::WriteBack(&obj);
}

// Treats a line read as an object in its own right. No enclosing text comes with the call, so a
// local one serves as its owner while the line is finished and queried.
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
    // The owner is a local and dies with this call, while the line lives on in the caller's list.
    // Clearing the pointer keeps the write below and the line's later destruction from reaching
    // through it.
    line.ownerText = nullptr;
    fuzz::WriteBack(&line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    reader& in = input.in();
    // The version must be set before the first object is read, as it decides the layout the
    // readers expect. An option byte of 2 gives (2 >> 1) & 7 = 1 and so 0x05300002; a byte of 0
    // leaves the stream's version alone.
    fuzz_dimensions::PickVersion(in, input.options());
    MdAbstractView view;
    std::vector<std::unique_ptr<TapeBase>> objects;
    // Reading stops at eight objects, at the first stream error or at the end of the bytes. A null
    // result may stay in the list: the casts below turn null into null and pass over it.
    for (int i = 0; i < 8 && in.good() && in.remaining(); ++i)
        objects.emplace_back(in.readOwnedObjectPointer());
    // A view owns the curves its dimensions stand on; those that came in only
    // through a dimension are freed here, as the view would free them.
    std::set<TapeBase*> orphans;
    // Gathers the base curves of the dimensions. The set holds a curve once however many
    // dimensions stand on it, so two angular dimensions over one segment still lead to a single
    // delete.
    for (auto& obj : objects) {
        TapeBase* bases[2] = {nullptr, nullptr};
        if (auto* b = dynamic_cast<MdLinBreakDim*>(obj.get())) bases[0] = b->baseSegment;
        if (auto* c = dynamic_cast<MdCircleDim*>(obj.get())) bases[0] = c->baseCurve;
        if (auto* a = dynamic_cast<MdAngDim*>(obj.get())) {
            bases[0] = a->baseSegment1;
            bases[1] = a->baseSegment2;
        }
        if (auto* l = dynamic_cast<MdArcDim*>(obj.get())) bases[0] = l->baseArc;
        for (TapeBase* base : bases)
            if (base) orphans.insert(base);
    }
    // A curve that was also read as an object of its own is freed by its unique_ptr; left in the
    // set, it would be deleted twice.
    for (auto& obj : objects) orphans.erase(obj.get());
    for (auto& obj : objects) {
        // The curves themselves have harnesses of their own.
        auto* v = dynamic_cast<MdViewObj*>(obj.get());
        if (v && !dynamic_cast<TaCurve*>(v)) Exercise(*v, view);
        if (auto* line = dynamic_cast<MdDimensionTextLine*>(obj.get())) ExerciseLine(*line);
        if (auto* table = dynamic_cast<QualityContens*>(obj.get())) {
            // The sizes include zero, a value far beyond practical ranges, and NaN, which compares
            // false with any number, so that no range test written with < or <= can hold for it.
            for (double size : {0.0, 3.0, 25.0, 1e300, double(NAN)}) {
                double u = 0, l = 0;
                (void)FindDefects(*table, size, u, l);
            }
        }
    }
    // The dimensions go before the orphans they point to, so none is destroyed while holding a
    // pointer to an orphan already freed.
    objects.clear();
    for (TapeBase* orphan : orphans) delete orphan;
    return 0;
}
