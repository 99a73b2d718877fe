// Writes the seed corpus of the hatch style harness with the library's own
// writer (run by hand: drawing_hatch_pattern_seeds <corpus dir>): built-in
// line styles of the hatch bank, parsed from their patterns: plain lines
// (0), dashed lines (4), a band (7) and nineteen families (14); style 4 also
// at the old widths. (The arc and colour fill styles have no stream form.)
#include <string>

#include "drawing/symbols/hatch_bank.h"
#include "drawing/symbols/hatch_builders.h"
#include "fuzz/drawing_hatch/hatch_shapes.h"
#include "fuzz/support/object_input.h"

int main(int argc, char** argv) {
    const char* given = fuzz::SeedFolder(argc, argv);
    if (!given) return 2;
    const std::string folder = given;
    for (uint16_t n : {0, 4, 7, 14}) {
        WsStyle* style = HBank::HatchStyles()->GetStyle(hatch_fuzz::Id(n));
        if (auto* builder = dynamic_cast<TaHatchBuilder*>(style)) builder->EnsureInit();
        for (bool old : {false, true}) {
            if (old && n != 4) continue;
            fuzz::SaveSeed(folder + "/style" + std::to_string(n) + (old ? "_old" : ""), old ? 1 : 0,
                           fuzz::StreamBytes([&](writer& out) { out.writeObjectPointer(style); }, old));
        }
    }
    HBank::Destroy();
    return 0;
}
