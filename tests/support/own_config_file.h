#pragma once
// Points the configuration file at a folder of the test's own for as long as
// it lives: the file beside the program is every later run's, and what a
// test saves there (a work colour, say) would be every later viewer's.
#include <string>

#include "system/opt_container.h"

namespace z5test {

class OwnConfigFile {
public:
    explicit OwnConfigFile(const std::string& folder) {
        if (!FsOpt::opt) return;
        FsOpt::opt->projectFileName = (folder + "/z5view.prj").c_str();
        FsOpt::opt->projectFileName.SetModified(true);
        static_cast<ItStringOpt&>(FsOpt::opt->configFileName) = "";
    }
    ~OwnConfigFile() {
        if (!FsOpt::opt) return;
        FsOpt::opt->projectFileName = "";
        FsOpt::opt->projectFileName.SetModified(false);
        static_cast<ItStringOpt&>(FsOpt::opt->configFileName) = "";
    }
    OwnConfigFile(const OwnConfigFile&) = delete;
    OwnConfigFile& operator=(const OwnConfigFile&) = delete;
};

} // namespace z5test
