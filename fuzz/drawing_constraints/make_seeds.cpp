// Writes the seed corpus of the parametric-model harness with the library's
// own writers: drawing_constraints_seeds <corpus dir>.
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/drawing_constraints/sample_view_run.h"
#include "tests/drawing/constraints/dim_samples.h"

using namespace constraints_test;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
        return 1;
    }
    const std::string root = argv[1];
    // The dimensions' texts miss the interpreter's file: their message boxes
    // stay quiet.
    fuzz::QuietMessageBoxes();
    {
        SampleView view;
        FillPointConstraints(view);
        fuzz::SaveSeed(root + "/point_constraints", 0, Bytes([&](writer& out) { view.Write(out); }));
    }
    {
        SampleView view;
        FillDimensions(view);
        const std::vector<uint8_t> bytes = Bytes([&](writer& out) { view.Write(out); });
        fuzz::SaveSeed(root + "/dimensions", 0, bytes);
        // Read at 0x05500001 (options 3 << 1) and at 0x05400003 (1 << 1),
        // where variables carry no flag; the dimensions' texts of today's
        // form end such a read.
        fuzz::SaveSeed(root + "/dimensions_at_0x05500001", 3 << 1, bytes);
        fuzz::SaveSeed(root + "/dimensions_at_0x05400003", 1 << 1, bytes);
    }
    {
        SampleView view;
        FillAuxConstraints(view);
        fuzz::SaveSeed(root + "/aux_constraints", 0, Bytes([&](writer& out) { view.Write(out); }));
    }
    {
        SampleView view;
        FillGeoConstraints(view);
        fuzz::SaveSeed(root + "/geo_constraints", 0, Bytes([&](writer& out) { view.Write(out); }));
    }
    return 0;
}
