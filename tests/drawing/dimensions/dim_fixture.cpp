#include "tests/drawing/dimensions/dim_fixture.h"

#include <memory>

namespace dim_test {

std::vector<Fit> IsoFits() {
    // Ranges (mm) and deviations (mm): H7, f7, js6, h14, e8, H11 for sizes
    // up to 50 mm, ISO 286-2.
    return {
        {1,
         1,
         "H7",
         {{0, 3, 0.010f, 0},
          {3, 6, 0.012f, 0},
          {6, 10, 0.015f, 0},
          {10, 18, 0.018f, 0},
          {18, 30, 0.021f, 0},
          {30, 50, 0.025f, 0}}},
        {1,
         1,
         "H11",
         {{0, 3, 0.060f, 0},
          {3, 6, 0.075f, 0},
          {6, 10, 0.090f, 0},
          {10, 18, 0.110f, 0},
          {18, 30, 0.130f, 0},
          {30, 50, 0.160f, 0}}},
        {2,
         1,
         "f7",
         {{0, 3, -0.006f, -0.016f},
          {3, 6, -0.010f, -0.022f},
          {6, 10, -0.013f, -0.028f},
          {10, 18, -0.016f, -0.034f},
          {18, 30, -0.020f, -0.041f},
          {30, 50, -0.025f, -0.050f}}},
        {2,
         1,
         "js6",
         {{0, 3, 0.003f, -0.003f},
          {3, 6, 0.004f, -0.004f},
          {6, 10, 0.0045f, -0.0045f},
          {10, 18, 0.0055f, -0.0055f},
          {18, 30, 0.0065f, -0.0065f},
          {30, 50, 0.008f, -0.008f}}},
        {2,
         2,
         "h14",
         {{0, 3, 0, -0.25f},
          {3, 6, 0, -0.30f},
          {6, 10, 0, -0.36f},
          {10, 18, 0, -0.43f},
          {18, 30, 0, -0.52f},
          {30, 50, 0, -0.62f}}},
        {2,
         3,
         "e8",
         {{0, 3, -0.014f, -0.028f},
          {3, 6, -0.020f, -0.038f},
          {6, 10, -0.025f, -0.047f},
          {10, 18, -0.032f, -0.059f},
          {18, 30, -0.040f, -0.073f},
          {30, 50, -0.050f, -0.089f}}},
        {1, 2, "zero", {{0, 50, 0, 0}}},
    };
}

FitsLibrary::FitsLibrary(const std::vector<Fit>& fits, unsigned char version) {
    path = dir_.file("zorven.tol");
    {
        std::unique_ptr<QualityLib> lib(OpenQualityLib(path, true, false));
        if (!lib) {
            ADD_FAILURE() << "cannot write " << path;
            return;
        }
        EXPECT_TRUE(lib->PutVersion(version));
        for (const Fit& f : fits)
            EXPECT_TRUE(lib->PutQuality(f.designation, f.group, f.list,
                                        QualityContens(f.records.data(), int(f.records.size()))));
        lib->closeCatalog();
    }
    GrQualityBank::SetLibraryPath(path);
    GrQualityBank::Drop();
}

FitsLibrary::~FitsLibrary() {
    GrQualityBank::Drop();
    GrQualityBank::SetLibraryPath("");
}

} // namespace dim_test
