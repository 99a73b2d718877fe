/*
 * Supplies the option tests with a known starting state, a module of string resources, a recording
 * window and a user who has a shared and an own configuration file. OptionTest resets the static
 * option state both before and after a test, so nothing passes from one test to the next through
 * it. Messages reach a RecorderWindow through one window procedure that looks the object up by
 * handle, while message boxes are caught by a hook that logs them and returns scripted answers.
 */
#include "tests/system/options/option_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry/registry.h"
#include "storage/catalog.h"
#include "system/file_observer.h"
#include "system/module01.h"
#include "system/opt_catalog_item.h"
#include "system/opt_container.h"
#include "system/opt_item.h"

namespace optiontest {

namespace {
// Only the address is used, as an argument to RegisterModule; the value has no meaning.
const char kAnchor = 0;
const plat::StringDecl kStrings[] = {
    {kSecDirs, "Dirs"},
    {kKeyA, "A"},
    {kKeyB, "B"},
    {kKeyC, "C"},
    {kKeyD, "D"},
    {kKeyE, "E"},
    {kDefA, "defA"},
    {kDefYes, "Yes"},
    {kDefInt, "17"},
    {kDefColor, "0 0 255"},
    {kDefText, "default text"},
    {kDefFloat, "2.5"},
};
} // namespace

plat::HINSTANCE TestModule() {
    // A function-local static runs the registration on the first call only, so the strings are
    // added once and later calls return the same handle.
    static plat::HINSTANCE module = [] {
        plat::HINSTANCE m = plat::RegisterModule("optionstest", &kAnchor);
        plat::AddStrings(m, kStrings);
        return m;
    }();
    return module;
}

namespace {
// The window procedure is a plain function, so this list leads it from a handle to the object. An
// entry is added after the window is created, so messages sent during creation are not recorded.
std::vector<std::pair<plat::HWND, RecorderWindow*>> recorders;

plat::LRESULT RecorderProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message >= 0x600 && message < 0x700)
        for (auto& [h, r] : recorders)
            if (h == hwnd) {
                r->received.push_back(Received{message, wParam, lParam});
                if (message == SyFileObserver::kChangeFound || message == SyFileObserver::kDirectNotice) {
                    // For these two messages lParam points to a record. Its contents are copied on
                    // arrival, so a test can look at them later without relying on the record's
                    // lifetime; a null name becomes an empty text.
                    auto* m = reinterpret_cast<const SyFileObserverMessage*>(lParam);
                    r->records.push_back(
                        ReceivedRecord{m->message, m->flags, m->id, m->post, m->name ? m->name : "", m});
                }
                // Called after the message is stored, so the callback sees it. The loop is left
                // right afterwards, so a callback may change the recorders list.
                if (r->onMessage) r->onMessage();
                break;
            }
    return plat::DefWindowProc(hwnd, message, wParam, lParam);
}
} // namespace

RecorderWindow::RecorderWindow() {
    static const bool registered = [] {
        plat::WNDCLASS wc;
        wc.proc = RecorderProc;
        wc.className = "OptionsTestRecorder";
        return plat::RegisterClass(wc);
    }();
    (void)registered;
    hwnd_ = plat::CreateWindowEx(0, "OptionsTestRecorder", "", 0, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr);
    recorders.emplace_back(hwnd_, this);
}

RecorderWindow::~RecorderWindow() {
    // Removed from the list first, so that messages sent while the window is destroyed no longer
    // reach this object.
    std::erase_if(recorders, [&](auto& p) { return p.second == this; });
    if (plat::GetAppMainWindow() == hwnd_) plat::SetAppMainWindow(nullptr);
    plat::DestroyWindow(hwnd_);
}

OptionTest::OptionTest() {
    ItOptionItem::ResetProcessState();
    ItOptionContainer::iniWriteSuccess = ItOptionContainer::cfgCheck = ItOptionContainer::prjCheck = true;
    ItOptionContainer::cfgWriteSuccess = ItOptionContainer::prjWriteSuccess = true;
    ItConfigItem::cfgOpenSuccess = ItConfigItem::cfgWriteSuccess = true;
    ItProjectItem::prjOpenSuccess = ItProjectItem::prjWriteSuccess = true;
    ItOptionContainer::cfgWriteErrorShown = false;
    SyFileObserver::Shutdown();
    TestModule();
    oldHook_ = plat::SetMessageBoxHook([this](const plat::MessageBoxRequest& r) {
        boxes.push_back(r);
        if (answers.empty()) return int(plat::IDYES);
        int a = answers.front();
        answers.pop_front();
        return a;
    });
}

OptionTest::~OptionTest() {
    // The hook captured this, so it has to be replaced before boxes and answers are destroyed.
    plat::SetMessageBoxHook(oldHook_);
    SyFileObserver::Shutdown();
    ItOptionItem::ResetProcessState();
}

void OptionTest::PutIni(const std::string& text) {
    // An output stream does not create missing folders, so the folder has to be there first.
    std::filesystem::create_directories(home.appDir());
    std::ofstream(IniPath(), std::ios::binary) << text;
}

std::string OptionTest::ReadFile(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void OptionTest::PutRegistry(const std::string& section, const std::string& key, const std::string& value) {
    plat::RegKey k;
    ASSERT_EQ(plat::RegKey::Create(plat::RegRoot::LocalMachine,
                                   "SOFTWARE\\ORVEX\\Zorven Viewer\\5.11\\" + section, k),
              plat::RegOk);
    ASSERT_EQ(k.SetString(key, value), plat::RegOk);
}

std::string OptionTest::GetRegistry(const std::string& section, const std::string& key) const {
    plat::RegKey k;
    std::string v;
    if (plat::RegKey::Open(plat::RegRoot::LocalMachine, "SOFTWARE\\ORVEX\\Zorven Viewer\\5.11\\" + section,
                           k) != plat::RegOk ||
        k.QueryString(key, v) != plat::RegOk)
        return "<missing>";
    return v;
}

NumberAndText::NumberAndText()
    : ItOptionContainer(2), number(20011u, 30001u, kDefInt, false, TestModule()),
      text(20011u, 30002u, kDefText, false, TestModule()) {}

UserConfigTest::UserConfigTest() {
    // This is a static member that outlives the fixture, which is why the destructor clears it
    // again.
    FsOpt::sharedConfigFolder = shared.path().string();
    ItOptionsObserver::SetWillRead(true, ItOptionsObserver::All);
}

UserConfigTest::~UserConfigTest() { FsOpt::sharedConfigFolder.clear(); }

void UserConfigTest::Share(int number, const char* text) {
    NumberAndText set;
    set.number = number;
    set.text = text;
    // Declared after the set and therefore destroyed first, so the catalog is gone while the set's
    // items still exist.
    Catalog catalog(Shared().c_str(), 0x13, EntryName(0));
    set.WriteOptions(&catalog);
}

void UserConfigTest::Read() {
    // Sets that were read before are marked again; otherwise the read would pass over them.
    ItOptionsObserver::SetWillRead(true, ItOptionsObserver::Config);
    ItOptionsObserver::ReadOptions(ItOptionsObserver::Config);
}

void UserConfigTest::Ok() {
    ItOptionsObserver::WriteOptions(ItOptionsObserver::Config);
    // Restored so that a failed write does not keep the next Ok from trying again.
    ItOptionContainer::cfgCheck = ItOptionContainer::cfgWriteSuccess = true;
}

} // namespace optiontest
