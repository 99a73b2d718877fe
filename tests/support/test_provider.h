#pragma once
// Registers the scripted test provider (tests/platform/ole/test_provider.cpp)
// as an automation server for one test: its program identifier and class in
// HKEY_CLASSES_ROOT, its script and its log in a fresh folder, and a short
// runtime folder for the service sockets.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stdlib.h>

#include "documents/open_save_provider.h"
#include "platform/registry/registry.h"
#include "system/folder_options.h"
#include "tests/platform/dde/runtime_dir.h"
#include "tests/support/temp_dir.h"

namespace z5test {

class TestProvider {
public:
    static constexpr const char* kClsid = "{6B1E2A40-5C3D-4E8F-9A0B-1C2D3E4F5A6B}";

    // Registers progId for the program; the script's first line names the class.
    explicit TestProvider(const std::string& progId = "Test.OpenSaveProvider",
                          const char* program = Z5_TEST_PROVIDER) {
        setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        setenv("Z5_TEST_PROVIDER_SCRIPT", scriptPath().c_str(), 1);
        setenv("Z5_TEST_PROVIDER_LOG", logPath().c_str(), 1);
        Register(progId, kClsid, program);
        Script({});
    }

    static void Register(const std::string& progId, const std::string& clsid, const std::string& program) {
        plat::RegKey key;
        plat::RegKey::Create(plat::RegRoot::ClassesRoot, progId + "\\CLSID", key);
        key.SetString("", clsid);
        plat::RegKey::Create(plat::RegRoot::ClassesRoot, "CLSID\\" + clsid + "\\LocalServer32", key);
        key.SetString("", program);
    }

    // Marks the class as that of an open/save provider, as a provider's setup
    // does. (The path is built by appending: gcc's bounds warning misreads a
    // chain of + on a temporary string once inlined.)
    static void MarkAsProvider(const std::string& clsid = kClsid) {
        std::string path = "CLSID\\";
        path.append(clsid).append("\\").append(kProviderMarker);
        plat::RegKey key;
        plat::RegKey::Create(plat::RegRoot::ClassesRoot, path, key);
    }

    // The provider's script (without the clsid line).
    void Script(const std::vector<std::string>& lines) const {
        std::ofstream out(scriptPath(), std::ios::trunc);
        out << "clsid " << kClsid << "\n";
        for (const std::string& l : lines) out << l << "\n";
    }

    // The lines logged so far.
    std::vector<std::string> Log() const {
        std::ifstream in(logPath());
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    void ClearLog() const { std::ofstream(logPath(), std::ios::trunc); }

    std::string scriptPath() const { return dir_.file("provider.script"); }
    std::string logPath() const { return dir_.file("provider.log"); }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    RuntimeDir runtime_;
};

// The scripted provider configured as the provider in use for one test:
// marked as a provider class, chosen in the file options, released at the end.
class ScriptedProvider {
public:
    explicit ScriptedProvider(const std::vector<std::string>& script) {
        TestProvider::MarkAsProvider();
        provider.Script(script);
        FileOpt::opt->useProvider = true;
        FileOpt::opt->provider = "Test.OpenSaveProvider";
    }
    ~ScriptedProvider() {
        OpenSaveProvider_Release(false);
        FileOpt::opt->useProvider = false;
        FileOpt::opt->provider = "";
    }
    ScriptedProvider(const ScriptedProvider&) = delete;
    ScriptedProvider& operator=(const ScriptedProvider&) = delete;

    // The provider's log lines that start with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : provider.Log())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }

    TestProvider provider;
};

} // namespace z5test
