// The STEP reader of the suite's 3D services and the projection of what it
// reads. Seeds: `stepmake` fixtures (a box, a cylinder, two blocks) and
// damaged files whose entity references resolve to nothing, which crash the
// kernel's translator in the reading child process.

#include <cstddef>
#include <cstdint>

#include "fuzz/support/input_file.h"
#include "platform/suite/model3d.h"
#include "predraft/flat_projector.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto model = suite::Model3D::ReadStep(fuzz::InputFile(data, size));
    if (!model) return 0;
    MbPlacement3D place;
    suite::Model3D::GetProjectionParameters(1, place, nullptr);
    DraftViewParameters view(1);
    view.hidden = DraftViewParameters::kHiddenShown;
    FlatProjector projector(*model, place, &view, "", nullptr);
    return 0;
}
