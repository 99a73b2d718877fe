/*
 * Writes a fits table to a scratch file and points the shared GrQualityBank at it for as long as
 * the FitsLibrary object lives.
 */
#include "tests/drawing/dimensions/dim_fixture.h"

#include "tools/z5tolmake/iso286.h"

namespace dim_test {

std::vector<QualityEntry> IsoFits() {
    std::vector<QualityEntry> fits = Iso286Fits();
    // The range covers 25, the size the tests look up.
    fits.push_back({1, 2, "zero", {{0, 50, 0.0f, 0.0f}}});
    return fits;
}

FitsLibrary::FitsLibrary(const std::vector<QualityEntry>& fits, unsigned char version) {
    path = dir_.file("zorven.tol");
    EXPECT_TRUE(WriteQualityLib(path, fits, version)) << path;
    GrQualityBank::SetLibraryPath(path);
    GrQualityBank::Drop();
}

FitsLibrary::~FitsLibrary() {
    GrQualityBank::Drop();
    GrQualityBank::SetLibraryPath("");
}

} // namespace dim_test
