// Process and window helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kernel/files.h"
#include "platform/ui/sysparams.h"
#include "system/sys_helpers.h"

namespace sys_helpers_test {

namespace {

TEST(SysHelpers, DecimalSeparatorsAndTrailingZeros) {
    // Trailing zeros go only after a separator, so "100" stays whole, and a separator left without
    // digits goes too: "2.000" becomes "2". With toPoint false the point turns into a comma.
    struct Case {
        const char* in;
        bool toPoint, removeZeros;
        const char* out;
    } cases[] = {
        {"1.500", true, true, "1.5"}, {"2.000", true, true, "2"},     {"100", true, true, "100"},
        {"3,50", true, true, "3.5"},  {"3.50", false, false, "3,50"}, {"0,0", true, true, "0"},
        {"", true, true, ""},
    };
    for (const Case& c : cases) {
        char text[32];
        std::strcpy(text, c.in);
        ReplaceCommaPoint(text, c.toPoint, c.removeZeros);
        EXPECT_STREQ(text, c.out) << c.in;
    }
}

TEST(SysHelpers, CheckPathBackslashCompletesADriveName) {
    // The function gets no buffer size, so the caller must leave room for the added backslash.
    // Here 8 bytes hold the 4 that are needed.
    char drive[8] = "C:";
    CheckPathBackslash(drive);
    EXPECT_STREQ(drive, "C:\\");
    char dir[16] = "C:\\dir";
    CheckPathBackslash(dir);
    EXPECT_STREQ(dir, "C:\\dir");
}

TEST(SysHelpers, ExePathIsTheProgramFolder) {
    char folder[1024];
    GetExePath(folder, sizeof folder);
    std::string program;
    ASSERT_TRUE(plat::GetModuleFileName(program));
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // folder is a prefix of the program path.
    EXPECT_EQ(program.rfind(folder, 0), 0u);
    // The character after the folder is the separator, so the folder itself comes without a
    // trailing one.
    EXPECT_TRUE(plat::IsSeparator(program[std::strlen(folder)]));
    char tiny[4];
    GetExePath(tiny, sizeof tiny); // cut, terminated
    EXPECT_EQ(std::strlen(tiny), 3u);
}

TEST(SysHelpers, WindowStartPositionsCascadeAndStartAgain) {
    int step = plat::GetSystemMetrics(plat::SM_CYCAPTION) - plat::GetSystemMetrics(plat::SM_CYBORDER) +
               plat::GetSystemMetrics(plat::SM_CYFRAME);
    plat::SIZE size{400, 300};
    // The position is kept between calls and may have been advanced earlier, so the test compares
    // two successive results and not absolute values.
    plat::POINT first = GetWindowStartPos(size);
    plat::POINT second = GetWindowStartPos(size);
    EXPECT_EQ(second.x - first.x, step);
    EXPECT_EQ(second.y - first.y, step);
    plat::POINT p = second;
    // The limit of 100 keeps the loop finite. If the cascade has not started again by then, the
    // check below fails.
    for (int i = 0; i < 100 && p.x != step; ++i) p = GetWindowStartPos(size);
    EXPECT_EQ(p, (plat::POINT{step, step})); // a window would have left the screen
}

TEST(SysHelpers, KeysAndHiding) {
    EXPECT_FALSE(IsPressedKey(-1));
    plat::InjectKey(plat::VK_SHIFT, true);
    EXPECT_TRUE(IsPressedKey(plat::VK_SHIFT));
    // An invalid key code counts as not pressed even while a real key is held down.
    EXPECT_FALSE(IsPressedKey(-1));
    plat::InjectKey(plat::VK_SHIFT, false);
    EXPECT_FALSE(IsPressedKey(plat::VK_SHIFT));

    // Hiding is turned into showing only when the call neither moves nor sizes the window. Both
    // flags are set here, and the second case drops SWP_NOMOVE.
    plat::WINDOWPOS pos{nullptr,
                        reinterpret_cast<plat::HWND>(1),
                        0,
                        0,
                        0,
                        0,
                        plat::SWP_HIDEWINDOW | plat::SWP_NOSIZE | plat::SWP_NOMOVE};
    ForbidHideWindow(&pos);
    EXPECT_EQ(pos.flags, plat::SWP_SHOWWINDOW | plat::SWP_NOSIZE | plat::SWP_NOMOVE);
    pos.flags = plat::SWP_HIDEWINDOW | plat::SWP_NOSIZE; // moving: left alone
    ForbidHideWindow(&pos);
    EXPECT_EQ(pos.flags, plat::SWP_HIDEWINDOW | plat::SWP_NOSIZE);
}

TEST(SysHelpers, MessageBoxOwnerIsTheLastActivePopupOfTheMainWindow) {
    plat::WNDCLASS wc;
    wc.className = "HelperTestWindow";
    wc.proc = plat::DefWindowProc;
    plat::RegisterClass(wc);
    plat::HWND main = plat::CreateWindowEx(0, "HelperTestWindow", "main", plat::WS_VISIBLE, 0, 0, 100, 100,
                                           nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(GetLastPopupWindow(), main); // no main window yet: the first of our windows
    plat::SetAppMainWindow(main);
    plat::HWND popup = plat::CreateWindowEx(0, "HelperTestWindow", "popup", plat::WS_POPUP | plat::WS_VISIBLE,
                                            0, 0, 10, 10, main, 0, nullptr, nullptr);
    // Activation makes the popup the last active one of its owner. Once it is destroyed, the main
    // window itself is the answer again.
    plat::SetActiveWindow(popup);
    EXPECT_EQ(GetLastPopupWindow(), popup);
    plat::DestroyWindow(popup);
    EXPECT_EQ(GetLastPopupWindow(), main);
    // The dialog is created as a child of main and its handle is not kept, because destroying main
    // below destroys it too.
    EXPECT_TRUE(IsDlgClassName(
        plat::CreateWindowEx(0, "#32770", "", plat::WS_CHILD, 0, 0, 1, 1, main, 5, nullptr, nullptr)));
    EXPECT_FALSE(IsDlgClassName(main));
    plat::DestroyWindow(main);
    // Destroying the main window also clears the handle registered above, and a broadcast without
    // a main window returns 0.
    EXPECT_EQ(GetMainWindow(), nullptr);
    EXPECT_EQ(MainChildBroadcastMessage(plat::WM_USER, 0, 0), 0);
}

} // namespace

}  // namespace sys_helpers_test
