// Arbitrary bytes as one object stream holding a hatch style: a pattern of
// families of parallel lines with their dash styles (or any other area
// filler the registry reads), as style libraries and documents keep them. Byte 0 bit 0
// picks the old stream widths. A style read is initialised, copied and
// compared, fills a rectangle and a hatch with an island, and is written
// back. Nothing may crash, hang or allocate without bound.
#include <memory>

#include "drawing/model/abstract_view.h"
#include "drawing/symbols/hatch.h"
#include "drawing/symbols/hatch_builders.h"
#include "fuzz/drawing_hatch/hatch_shapes.h"
#include "fuzz/support/object_input.h"

namespace {

using hatch_fuzz::AddRect;
using hatch_fuzz::Id;

void Exercise(MdAreaFiller& filler) {
    if (auto* builder = dynamic_cast<TaHatchBuilder*>(&filler)) builder->EnsureInit();
    std::unique_ptr<WsStyle> copy(filler.Duplicate());
    (void)(*copy == filler);
    (void)filler.IsHatching();
    (void)filler.IsColorFilling();
    MdAbstractView view;
    for (bool band : {false, true}) {
        MdHatch hatch(view, GrHatchNumbData(Id(0), 2.5f, 30.0f, band ? 1.0f : 0.0f, nullptr, kFreeColor, false));
        AddRect(hatch, 0, 0, 30, 20);
        if (band) AddRect(hatch, 10, 5, 5, 5);
        filler.Build(hatch);
    }
    fuzz::WriteBack(&filler);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::ExerciseObject<MdAreaFiller>(data, size, Exercise);
}
