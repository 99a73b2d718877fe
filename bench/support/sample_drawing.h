// The drawings of the benchmarks that open one: written by the sample maker
// (the includer defines Z5_SAMPLE, its path) into a folder of their own.
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

extern char** environ;

namespace bench_sample {

// A new folder in the temporary one whose name starts with prefix; aborts
// when it cannot be made.
inline std::string NewFolder(const char* prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

// Writes the sample maker's drawing of the given number of objects to file,
// whose name reaches the maker as it is; aborts when the maker fails.
inline void WriteDrawing(const std::string& file, long objects) {
    const std::string count = std::to_string(objects);
    const char* argv[] = {Z5_SAMPLE, "--objects", count.c_str(), file.c_str(), nullptr};
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, Z5_SAMPLE, nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
        waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::abort();
}

} // namespace bench_sample
