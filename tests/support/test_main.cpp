// The main of every test program. CTest runs one program per test suite, so
// the cases of a suite share a process; each case still starts with settings
// of its own: before it runs, $XDG_CONFIG_HOME points at a new, empty folder
// (and $XDG_DATA_HOME at a folder "data" inside it) below $Z5_TEST_TMP (or the system's
// temporary folder), which is removed with all it holds when the case ends.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// Keeps the value an environment variable had, and puts it back.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) value_ = value;
    }
    void Restore() const {
        if (value_)
            setenv(name_, value_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> value_;
};

class FreshConfigHome : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        namespace fs = std::filesystem;
        const char* base = std::getenv("Z5_TEST_TMP");
        fs::path parent = (base && *base == '/') ? fs::path(base) : fs::temp_directory_path();
        parent /= "config";
        std::error_code ec;
        fs::create_directories(parent, ec);
        std::string pattern = (parent / "case-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            // No scratch folder: a case that reads settings would see the
            // previous case's or the user's, so none runs.
            std::perror("test main: mkdtemp");
            std::abort();
        }
        home_ = pattern;
        config_.emplace("XDG_CONFIG_HOME");
        data_.emplace("XDG_DATA_HOME");
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
        setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
    }

    void OnTestEnd(const testing::TestInfo&) override {
        if (config_) config_->Restore();
        if (data_) data_->Restore();
        config_.reset();
        data_.reset();
        std::error_code ec;
        if (!home_.empty()) std::filesystem::remove_all(home_, ec);
        home_.clear();
    }

private:
    std::filesystem::path home_;
    std::optional<SavedVariable> config_;
    std::optional<SavedVariable> data_;
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshConfigHome);
    return RUN_ALL_TESTS();
}
