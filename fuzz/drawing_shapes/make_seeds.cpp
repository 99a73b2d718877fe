// Writes the seed corpus of the curve-object harness with the library's own
// writers: drawing_shapes_seeds <corpus dir>.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/drawing_constraints/sample_view_run.h"
#include "fuzz/drawing_shapes/shape_samples.h"

using namespace constraints_test;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
        return 1;
    }
    const std::string root = argv[1];
    SampleView view;
    FillShapes(view);
    const std::vector<uint8_t> bytes = Bytes([&](writer& out) { view.Write(out); });
    fuzz::SaveSeed(root + "/shapes", 0, bytes);
    // The same bytes read as the older layouts see them.
    fuzz::SaveSeed(root + "/shapes_at_0x05400000", 1 << 1, bytes);
    fuzz::SaveSeed(root + "/shapes_at_0x05900029", 2 << 1, bytes);
    return 0;
}
