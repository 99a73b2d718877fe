#pragma once
// For harnesses whose reader takes a file name: the input written to a
// temporary file of the process (one per harness, made once and rewritten
// for every input).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzz {

inline const std::string& InputFile(const uint8_t* data, std::size_t size) {
    static const std::string path = [] {
        char name[] = "/tmp/z5-fuzz-input-XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        return std::string(name);
    }();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

} // namespace fuzz
