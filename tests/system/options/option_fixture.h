#pragma once
// A fresh option world for one test: its own per-user configuration folder,
// the process-wide option decisions forgotten, message boxes answered from a
// script and logged, and a module with the texts of test items.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/resources/resources.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "system/file_observer.h"
#include "system/opt_container.h"
#include "tests/platform/registry/config_home.h"
#include "tests/support/own_config_file.h"
#include "tests/support/temp_dir.h"

namespace optiontest {

// String ids of the test module.
enum : unsigned {
    kSecDirs = 100, // "Dirs"
    kKeyA = 101,
    kKeyB = 102,
    kKeyC = 103,
    kKeyD = 104,
    kKeyE = 105,
    kDefA = 200,     // "defA"
    kDefYes = 201,   // "Yes"
    kDefInt = 202,   // "17"
    kDefColor = 203, // "0 0 255"
    kDefText = 204,  // "default text"
    kDefFloat = 205, // "2.5"
};

plat::HINSTANCE TestModule();

// A window that records what it is sent and posted.
struct Received {
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};
// A file observer record as it was when it arrived.
struct ReceivedRecord {
    unsigned message;
    uint8_t flags;
    uint8_t id;
    uint8_t post;
    std::string name;
    const void* address;
};
class RecorderWindow {
public:
    RecorderWindow();
    ~RecorderWindow();
    RecorderWindow(const RecorderWindow&) = delete;
    RecorderWindow& operator=(const RecorderWindow&) = delete;
    plat::HWND handle() const { return hwnd_; }
    std::vector<Received> received;
    std::vector<ReceivedRecord> records;
    // Runs after each message of the options and file observers arrived.
    std::function<void()> onMessage;

private:
    plat::HWND hwnd_;
};

class OptionTest : public ::testing::Test {
protected:
    OptionTest();
    ~OptionTest() override;

    // Writes the ini file in the per-user folder.
    void PutIni(const std::string& text);
    std::string IniPath() const { return home.appDir() + "/z5view.ini"; }
    std::string ReadFile(const std::string& path) const;
    // Sets a string value in the machine branch of this version.
    void PutRegistry(const std::string& section, const std::string& key, const std::string& value);
    std::string GetRegistry(const std::string& section, const std::string& key) const;

    z5test::ConfigHome home;
    // Boxes shown, and the answers to give (IDYES when the script is empty).
    std::vector<plat::MessageBoxRequest> boxes;
    std::deque<int> answers;

private:
    plat::MessageBoxHook oldHook_;
};

// A configuration set of a number (default 17) and a text ("default text").
struct NumberAndText : ItOptionContainer {
    NumberAndText();
    ItCfg_<int> number;
    ItStringCfg text;
    EndContainer end;
};

// The configuration of a user who may not write the program's folder: what
// the user changes goes to the user's own file below $XDG_CONFIG_HOME; the
// file beside the program gives every value the user's own does not hold,
// and is never written.
class UserConfigTest : public OptionTest {
protected:
    UserConfigTest();
    ~UserConfigTest() override;
    // The configuration every user shares, as an administrator wrote it.
    void Share(int number, const char* text);
    std::string Shared() const { return shared.file("z5view.cfg"); }
    std::string Own() const { return home.appDir() + "/z5view.cfg"; }

public:
    // Reads every configuration set.
    static void Read();
    // What the settings dialog's OK does.
    static void Ok();

protected:
    z5test::TempDir shared;
    z5test::OwnConfigFile names;
};

} // namespace optiontest
