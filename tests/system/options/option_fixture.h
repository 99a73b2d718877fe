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
#include "tests/platform/registry/config_home.h"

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

} // namespace optiontest
