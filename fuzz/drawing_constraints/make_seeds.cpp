// Writes the seed corpus of the parametric-model harness with the library's
// own writers: drawing_constraints_seeds <corpus dir>.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/drawing/constraints/constraints_fixture.h"

using namespace constraints_test;

namespace {

void Save(const std::string& path, uint8_t options, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.put(char(options));
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
        return 1;
    }
    const std::string root = argv[1];
    {
        SampleView view;
        FillPointConstraints(view);
        Save(root + "/point_constraints", 0, Bytes([&](writer& out) { view.Write(out); }));
    }
    {
        SampleView view;
        FillDimensions(view);
        const std::vector<uint8_t> bytes = Bytes([&](writer& out) { view.Write(out); });
        Save(root + "/dimensions", 0, bytes);
        // Read at 0x05500001 (options 3 << 1) and at 0x05400003 (1 << 1),
        // where variables carry no flag and dimensions no variable.
        Save(root + "/dimensions_at_0x05500001", 3 << 1, bytes);
        Save(root + "/dimensions_at_0x05400003", 1 << 1, bytes);
    }
    return 0;
}
