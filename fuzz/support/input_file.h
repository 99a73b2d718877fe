#pragma once
// For harnesses whose reader takes a file name: one temporary file per
// process that receives each input in turn.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace fuzz {

// Writes the input to the process's input file (made on first use from the
// mkstemp pattern, such as "/tmp/z5-styles-fuzz-XXXXXX") and returns its name.
inline const std::string& WriteInputFile(const char* pattern, const uint8_t* data, std::size_t size) {
    static const std::string path = [pattern] {
        std::string name = pattern;
        int fd = mkstemp(name.data());
        if (fd >= 0) close(fd);
        return name;
    }();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

} // namespace fuzz
