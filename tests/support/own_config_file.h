#pragma once
// Makes the project and configuration file names follow the case's own
// $XDG_CONFIG_HOME for as long as it lives: the library resolves them once
// in a process, and a name resolved in an earlier case of the same program
// would point into that case's folder.
#include "system/opt_container.h"

namespace z5test {

class OwnConfigFile {
public:
    OwnConfigFile() { Forget(); }
    ~OwnConfigFile() { Forget(); }
    OwnConfigFile(const OwnConfigFile&) = delete;
    OwnConfigFile& operator=(const OwnConfigFile&) = delete;

private:
    // The project name is looked up again (in the folder of the case that
    // runs now), and the configuration name follows it.
    static void Forget() {
        if (!FsOpt::opt) return;
        FsOpt::opt->projectFileName = "";
        FsOpt::opt->projectFileName.SetModified(false);
        FsOpt::opt->projectFileName.Load();
        static_cast<ItStringOpt&>(FsOpt::opt->configFileName) = "";
    }
};

} // namespace z5test
