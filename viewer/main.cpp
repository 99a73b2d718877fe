// z5view: the document viewer program.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argv;
    if (argc < 2) {
        std::fprintf(stderr, "usage: z5view [-p] document...\n");
        return 2;
    }
    std::fprintf(stderr, "z5view: viewing documents is not available in this build\n");
    return 1;
}
