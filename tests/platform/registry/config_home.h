#pragma once
// Points $XDG_CONFIG_HOME at a fresh folder for one test, so the registry
// hives and profile files of the test never touch the user's own.
#include "platform/registry/config_dir.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <string>

namespace z5test {

class ConfigHome {
public:
    ConfigHome() {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadOld_ = old != nullptr;
        if (old) old_ = old;
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
        plat::SetProgramName(kProgram);
    }
    ~ConfigHome() {
        if (hadOld_)
            setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

    const TempDir& dir() const { return dir_; }
    // The program's name as the system's library gives it at start-up.
    static constexpr const char* kProgram = "z5view";
    // The per-user configuration folder below it.
    std::string appDir() const { return dir_.file(kProgram); }

private:
    TempDir dir_;
    std::string old_;
    bool hadOld_ = false;
};

} // namespace z5test
