// Arbitrary bytes as a view's layer container, then a user coordinate system.
#include "fuzz/drawing_model/model_fuzz.h"
#include "fuzz/support/object_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    MdLayersContainer layers;
    input.in() >> layers;
    MdLayersContainer other;
    other.CreateNewLayer(3, MoViewAndLayerState::kCurrent);
    other.Unite(layers);
    // Tries the numbers -1, 63, 127, 191 and 255; the next step gives 319 and ends the loop. This
    // comes after Unite, so the merge works on the layers just as they were read.
    for (int n = -1; n < 257; n += 64) layers.CreateNewLayer(n, 0);
    MdUserCoordSystem* ucs = nullptr;
    // Read from where the layers ended, the order in which the seed writes the two.
    input.in() >> ucs;
    MbMatrix mirror;
    mirror.ScaleY(-1.0);
    ucs->Transform(mirror);
    delete ucs;
    membuf image;
    writer out(image, 0);
    out << layers;
    return 0;
}
