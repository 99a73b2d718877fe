#pragma once
// A short runtime folder of its own for DDE tests: socket names must fit 108
// bytes, and the build folder of a test run may be deep.
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace z5test {

class RuntimeDir {
public:
    RuntimeDir() {
        char pattern[] = "/tmp/z5rt-XXXXXX";
        path_ = mkdtemp(pattern) ? pattern : "";
    }
    ~RuntimeDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    RuntimeDir(const RuntimeDir&) = delete;
    RuntimeDir& operator=(const RuntimeDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace z5test
