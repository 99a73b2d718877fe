// z5tolmake: writes a fits library of ISO 286 deviations.
//
//   z5tolmake FILE   (the viewer reads "zorven.tol" in its system folder)
#include <cstdio>

#include "tools/z5tolmake/iso286.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s zorven.tol\n", argv[0]);
        return 2;
    }
    if (!WriteQualityLib(argv[1], Iso286Fits())) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
