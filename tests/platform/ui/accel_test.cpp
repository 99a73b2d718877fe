// Accelerator tables: built into a module's resources, loaded, and turning
// key messages into commands.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/accel.h"

namespace accel_test {

using namespace plat;

namespace {

// Each test gets a fresh popup window and a module holding a four-key accelerator table. Hand-made
// messages go straight to TranslateAccelerator, while modifier state comes from injected keys that
// are pumped first. The window procedure records each WM_COMMAND here, so a test can check both
// the return value and what the window received. The list is global and must be emptied before
// each check.
std::vector<WPARAM> g_commands;

LRESULT CommandProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND) g_commands.push_back(w);
    return DefWindowProc(h, m, w, l);
}

class Accelerators : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs for every test, but the static initializer runs once, so later tests reuse
        // the registered class and its remembered result.
        static bool registered = [] {
            WNDCLASS wc;
            wc.className = "AccelWindow";
            wc.proc = CommandProc;
            return RegisterClass(wc);
        }();
        ASSERT_TRUE(registered);
        window = CreateWindowEx(0, "AccelWindow", "", WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr);
        module = RegisterModule("accel_test", reinterpret_cast<const void*>(&CommandProc));
        // VK_ADD appears twice and is told apart only by Shift. The 204 entry lacks FVIRTKEY, so
        // it is a character code and matches character messages, not WM_KEYDOWN.
        const ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'W', 6020},
                              {FVIRTKEY, VK_ADD, 6021},
                              {FVIRTKEY | FSHIFT, VK_ADD, 6022},
                              {FALT, 204, 6030}};
        AddRawResource(module, RT_ACCELERATOR, ResId(6520u), BuildAcceleratorTemplate(keys));
        g_commands.clear();
    }
    void TearDown() override { DestroyWindow(window); }
    // Builds the message without queueing it. It carries no modifier state, so held keys must be
    // injected and pumped before the call.
    int Translate(HACCEL table, UINT message, WPARAM key) {
        MSG msg;
        msg.hwnd = window;
        msg.message = message;
        msg.wParam = key;
        return TranslateAccelerator(window, table, &msg);
    }

    HWND window = nullptr;
    HINSTANCE module = nullptr;
};

TEST_F(Accelerators, KeysWithExactlyTheirModifiersSendTheirCommands) {
    HACCEL table = LoadAccelerators(module, ResId(6520u));
    ASSERT_NE(table, nullptr);
    // With a null buffer the call copies nothing and returns the entry count.
    EXPECT_EQ(CopyAcceleratorTable(table, nullptr, 0), 4);
    struct Case {
        std::vector<int> held;
        UINT message;
        WPARAM key;
        int command; // 0: none
    };
    // An extra modifier blocks a match, as Ctrl+Shift+W shows. WM_SYSCHAR implies Alt by itself,
    // so 204 matches with nothing held, whereas WM_CHAR needs VK_MENU down.
    const Case cases[] = {
        {{VK_CONTROL}, WM_KEYDOWN, 'W', 6020},
        {{}, WM_KEYDOWN, 'W', 0},
        {{VK_CONTROL, VK_SHIFT}, WM_KEYDOWN, 'W', 0},
        {{VK_CONTROL}, WM_KEYUP, 'W', 0},
        {{}, WM_KEYDOWN, VK_ADD, 6021},
        {{VK_SHIFT}, WM_KEYDOWN, VK_ADD, 6022},
        {{}, WM_SYSCHAR, 204, 6030},
        {{VK_MENU}, WM_CHAR, 204, 6030},
        {{}, WM_CHAR, 204, 0},
        {{}, WM_KEYDOWN, 204, 0},
    };
    for (const Case& c : cases) {
        // The modifiers' own messages are taken first, as a program's loop takes them.
        for (int key : c.held) InjectKey(key, true);
        PumpWaitingMessages();
        g_commands.clear();
        EXPECT_EQ(Translate(table, c.message, c.key), c.command ? 1 : 0) << c.key;
        // The high word 1 marks a command as coming from an accelerator: 6020 arrives as 65536 +
        // 6020 = 71556.
        EXPECT_EQ(g_commands,
                  c.command ? std::vector<WPARAM>{MAKEWPARAM(unsigned(c.command), 1)} : std::vector<WPARAM>{})
            << c.key;
        // Releasing the keys and pumping again keeps one row's modifiers from leaking into the
        // next.
        for (int key : c.held) InjectKey(key, false);
        PumpWaitingMessages();
    }
    EXPECT_TRUE(DestroyAcceleratorTable(table));
    // A destroyed table translates nothing.
    EXPECT_FALSE(DestroyAcceleratorTable(table));
    // Plain VK_ADD gave 6021 while the table existed, so 0 here comes from its destruction.
    EXPECT_EQ(Translate(table, WM_KEYDOWN, VK_ADD), 0);
}

TEST_F(Accelerators, ATableCutShortOrMissingDoesNotLoad) {
    std::vector<uint8_t> bytes =
        BuildAcceleratorTemplate(std::vector<ACCEL>{{FVIRTKEY, 'A', 1}, {FVIRTKEY, 'B', 2}});
    // Entries take 8 bytes each, so this drops the whole second entry along with the end mark
    // carried by the last one. Cutting 3 bytes instead leaves a partial entry.
    AddRawResource(module, RT_ACCELERATOR, ResId(1u), std::vector<uint8_t>(bytes.begin(), bytes.end() - 8));
    AddRawResource(module, RT_ACCELERATOR, ResId(2u), std::vector<uint8_t>(bytes.begin(), bytes.end() - 3));
    AddRawResource(module, RT_ACCELERATOR, ResId(3u), {});
    // Id 4 was never added, which covers the missing resource.
    for (unsigned id : {1u, 2u, 3u, 4u}) EXPECT_EQ(LoadAccelerators(module, ResId(id)), nullptr) << id;
    EXPECT_EQ(CreateAcceleratorTable(nullptr, 3), nullptr);
}

} // namespace

}  // namespace accel_test
