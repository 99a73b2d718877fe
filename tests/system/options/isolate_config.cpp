// Runs before the library's own static initialisers (it is linked first): the
// option sets built at load must not read the user's real configuration. The
// folder goes again when the program ends.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct IsolateConfig {
    IsolateConfig() {
        const char* base = std::getenv("Z5_TEST_TMP");
        std::filesystem::path root = base ? base : std::filesystem::temp_directory_path().string();
        std::filesystem::create_directories(root);
        std::string pattern = (root / "z5-options-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            folder = pattern;
            setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
        }
    }
    ~IsolateConfig() {
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
};

const IsolateConfig isolate;

} // namespace
