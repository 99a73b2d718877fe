// Arbitrary bytes as one object stream holding a raster picture ("MdRaster");
// byte 0 bit 1 reads it as a stream older than the one without the two
// skipped doubles. The picture is then painted (straight, turned, grey),
// mirrored, copied and written back.
#include <memory>

#include "drawing/annotations/raster_obj.h"
#include "fuzz/support/object_input.h"
#include "gui/syvars.h"
#include "tests/drawing/model/paint_fixture.h"

namespace {

void Exercise(MdRaster& raster) {
    model_test::PaintScope scope(4.0, 48, 48);
    const int colorType = SyVars::colorType;
    for (int type : {3, 0, 1}) {
        SyVars::colorType = type;
        raster.OutWithPriority();
    }
    SyVars::colorType = colorType;
    MbMatrix turn;
    turn.Rotate(MbDirection(0.6, 0.8));
    raster.Transform(turn, turn);
    raster.OutWithPriority();
    MbMatrix mirror;
    mirror.SetEl(1, 1, -1);
    raster.Transform(mirror, mirror);
    std::unique_ptr<PrObject> copy(raster.Duplicate());
    copy->Assign(raster);
    membuf image;
    writer out(image, iobuf::kModeWrite);
    out.writeObjectPointer(&raster);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz::QuietMessageBoxes();
    fuzz::ObjectInput input(data, size);
    if (data[0] & 2) input.in().setVersion(0x05800013);
    std::unique_ptr<TapeBase> obj(input.in().readObjectPointer());
    if (auto* raster = dynamic_cast<MdRaster*>(obj.get())) Exercise(*raster);
    return 0;
}
