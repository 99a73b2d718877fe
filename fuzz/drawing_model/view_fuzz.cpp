// Arbitrary bytes as an abstract view: scale, placements and its object list.
#include "drawing/model/abstract_view.h"
#include "fuzz/drawing_model/model_fuzz.h"
#include "fuzz/support/object_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    // The version must be set before Read takes its first byte. An option byte of 4, for example,
    // gives index 2 and so 0x05900001.
    fuzz::PickVersion(input.in(), input.options());
    MdAbstractView view;
    MdAbstractView::Read(input.in(), &view);
    view.ReadingEnd();
    fuzz::ExerciseList(view.GetObjects(), view);
    // Comes after the list pass, so the extents below and the final write work on the changed
    // view.
    view.ViewParametersChanged(true, true, 2.0f);
    view.CalculateGabarit();
    membuf image;
    writer out(image, 0);
    MdAbstractView::Write(out, &view);
    return 0;
}
