// Writes the seed corpus of the curve-object harness with the library's own
// writers: drawing_shapes_seeds <corpus dir>.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/drawing_shapes/shape_samples.h"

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
    SampleView view;
    FillShapes(view);
    const std::vector<uint8_t> bytes = Bytes([&](writer& out) { view.Write(out); });
    Save(root + "/shapes", 0, bytes);
    // The same bytes read as the older layouts see them.
    Save(root + "/shapes_at_0x05400000", 1 << 1, bytes);
    Save(root + "/shapes_at_0x05900029", 2 << 1, bytes);
    return 0;
}
