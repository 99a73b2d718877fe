// Arbitrary bytes as one object pointer, usually a macro object with its
// contents, parameter block and placement; the macro is then copied,
// transformed, measured and painted.
#include "drawing/model/macro_obj.h"
#include "fuzz/drawing_model/model_fuzz.h"
#include "fuzz/support/object_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    fuzz::PickVersion(input.in(), input.options());
    TapeBase* obj = input.in().readOwnedObjectPointer();
    if (auto* macro = dynamic_cast<MdMacroObj*>(obj)) {
        MdAbstractView view;
        view.GetObjects().Add(*macro, view);
        macro->ReadingEnd(view);
        (void)macro->IsDegenerate();
        MdCalcGabData extent;
        macro->AddYourGabarit(extent);
        MbMatrix m;
        m.Rotate(0.5);
        m.Move(3, 4);
        delete macro->Duplicate();
        macro->Transform(m, m);
        macro->SetPlacement(nullptr);
        fuzz::ExerciseList(view.GetObjects(), view);
    } else {
        delete obj;
    }
    return 0;
}
