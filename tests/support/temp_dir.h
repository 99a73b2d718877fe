/*
 * The path fixed by the constructor is what file() builds on and what the destructor deletes, so
 * copies are barred lest two objects remove one tree.
 */
#pragma once
// A fresh folder for one test, removed with everything in it when the test ends.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace z5test {

class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("Z5_TEST_TMP");
        std::filesystem::path root = base ? base : std::filesystem::temp_directory_path().string();
        std::filesystem::create_directories(root);
        std::string pattern = (root / "z5-XXXXXX").string();
        // mkdtemp writes its unique suffix over the X characters in place, so pattern is the real
        // folder name only after this call.
        if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

} // namespace z5test
