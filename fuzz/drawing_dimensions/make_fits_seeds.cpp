// Writes seeds of the fits library file with the library's own writer
// (run by hand: fits_library_seeds <corpus dir>): a few designations in each
// group, a library of an old version byte, and one of the whole standard set.
#include <cstdio>
#include <string>
#include <vector>

#include "drawing/dimensions/fits.h"
#include "fuzz/support/object_input.h"
#include "tools/z5tolmake/iso286.h"

int main(int argc, char** argv) {
    const char* given = fuzz::SeedFolder(argc, argv);
    if (!given) return 2;
    const std::string folder = given;
    const std::vector<QualityEntry> few = {
        {1, 1, "h14", {{0, 3, 0.0f, -0.25f}, {3, 6, 0.0f, -0.3f}, {6, 10, 0.0f, -0.36f}}},
        {1, 2, "H7", {{0, 3, 0.01f, 0.0f}, {3, 6, 0.012f, 0.0f}}},
        {1, 3, "js9", {{0, 3, 0.0125f, -0.0125f}}},
        {2, 1, "g6", {{0, 3, -0.002f, -0.008f}}},
        {2, 3, "zero", {{0, 50, 0.0f, 0.0f}}},
    };
    bool ok = WriteQualityLib(folder + "/few", few) && WriteQualityLib(folder + "/old_version", few, '1') &&
              WriteQualityLib(folder + "/standard", Iso286Fits());
    if (!ok) std::fprintf(stderr, "a seed could not be written\n");
    return ok ? 0 : 1;
}
