// A program whose module's thread-local block lies 16 bytes past a page
// boundary ends cleanly under the leak check. The leak check of the compiler's
// run time took 16 bytes below such a block for a header of an old C library
// that tells the block's true place and size; with malloc's blocks it read the
// allocator's own header instead and scanned a range of garbage at exit,
// crashing. Which block lands there depends on every allocation before (the
// environment's size and the locale among them), so this program steers the
// block there: without quarantine, a freed block is the next one of its size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <vector>

extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dynamic_tls_exit MODULE\n");
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    using Words = std::uintptr_t* (*)();
    auto words = reinterpret_cast<Words>(dlsym(module, "Z5ModuleThreadWords"));
    if (!words) return 1;

    // The module's block is two words, as is each block held here until one
    // lies 16 bytes past a page boundary; that one is freed for the module.
    constexpr std::size_t kBlock = 2 * sizeof(std::uintptr_t);
    std::vector<void*> held;
    held.reserve(100000);
    void* chosen = nullptr;
    while (!chosen && held.size() < held.capacity()) {
        void* block = std::malloc(kBlock);
        if (reinterpret_cast<std::uintptr_t>(block) % 4096 == 16)
            chosen = block;
        else
            held.push_back(block);
    }
    if (!chosen) {
        std::fprintf(stderr, "no block 16 bytes past a page boundary\n");
        return 1;
    }
    std::free(chosen);
    std::uintptr_t* tls = words();
    tls[0] = 1;
    const bool steered = reinterpret_cast<std::uintptr_t>(tls) == reinterpret_cast<std::uintptr_t>(chosen);
    for (void* block : held) std::free(block);
    std::printf("module block at %p, %s\n", static_cast<void*>(tls), steered ? "steered" : "not steered");
    return steered ? 0 : 1;
}
