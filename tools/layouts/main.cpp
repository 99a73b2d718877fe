// Writes our layout library: layouts <file> (usually "zorven.lyt" in the
// system folder).
#include <cstdio>

#include "tools/layouts/layout_library.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: layouts <file>\n");
        return 2;
    }
    if (!layouts::WriteLayoutLibrary(argv[1])) {
        std::fprintf(stderr, "layouts: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
