// Flag words and the colour choice.
#include <vector>

#include <gtest/gtest.h>

#include "gui/flags.h"
#include "platform/ui/message_box.h"
#include "system/module01.h"

namespace flags_test {

namespace {

// InitFlags replaces the earlier value rather than merging with it, and drops the bits above the
// low byte: 0x1234 becomes 0x34.
TEST(ItFlags, KeepsTheLowByte) {
    struct Flagged : ItFlags {};
    Flagged f;
    EXPECT_EQ(f.GetFlags(), 0);
    f.InitFlags(0x1234);
    EXPECT_EQ(f.GetFlags(), 0x34);
    f.InitFlags(0xFF);
    EXPECT_EQ(f.GetFlags(), 0xFF);
}

struct Received {
    plat::UINT message;
    plat::WPARAM wParam;
    plat::LPARAM lParam;
};
// The window procedure is a plain function with no access to the fixture, so the messages are
// gathered in a global that the fixture empties before each test.
std::vector<Received> g_received;

// Only message 0x608 is recorded, and it still goes on to the default handling like the others.
plat::LRESULT MainProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    if (message == 0x608) g_received.push_back({message, wParam, lParam});
    return plat::DefWindowProc(hwnd, message, wParam, lParam);
}

// Gives each test its own application main window, whose procedure records the notifications that
// SelectColor sends.
class ColourChoice : public ::testing::Test {
protected:
    ColourChoice() {
        plat::WNDCLASS wc;
        wc.className = "Z5PensTestMain";
        wc.proc = MainProc;
        plat::RegisterClass(wc);
        main_ = plat::CreateWindowEx(0, "Z5PensTestMain", "main", plat::WS_OVERLAPPED, 0, 0, 200, 100,
                                     nullptr, 0, nullptr, nullptr);
        previousMain_ = plat::GetAppMainWindow();
        plat::SetAppMainWindow(main_);
        g_received.clear();
    }
    ~ColourChoice() override {
        // The hook is removed first because it captures locals of a test body that has already
        // ended. The former main window is then reinstated before this one is destroyed, so the
        // application never points at a dead window.
        plat::SetColourDialogHook(nullptr);
        plat::SetAppMainWindow(previousMain_);
        plat::DestroyWindow(main_);
    }
    plat::HWND main_;
    plat::HWND previousMain_;
};

TEST_F(ColourChoice, CustomColoursStartAsGreysAndPersist) {
    // Nothing has changed them yet in this process (this test runs first).
    plat::COLORREF* colours = CustomColors();
    EXPECT_EQ(colours[0], 0x010101u);
    // Equal red, green and blue bytes make greys: n = 3 gives 0x303030 and n = 15 gives 0xF0F0F0.
    // Entry 0 breaks the pattern with 0x010101.
    for (int n = 1; n < 16; ++n) EXPECT_EQ(colours[n], 0x101010u * n) << n;

    std::vector<plat::COLORREF> offered;
    plat::SetColourDialogHook([&](plat::CHOOSECOLOR& data, plat::HWND, const std::string&) {
        EXPECT_EQ(data.flags, plat::CC_RGBINIT);
        offered.push_back(data.custColors[3]);
        data.custColors[3] = 0x123456; // the user edits a custom colour
        data.rgbResult = 0x00AA00;
        return int(plat::IDOK);
    });
    unsigned long colour = 0x0000FF;
    EXPECT_TRUE(SelectColor(main_, colour, 6250u, Z5View01Instance()));
    EXPECT_EQ(colour, 0x00AA00u);
    EXPECT_TRUE(SelectColor(main_, colour, 6250u, Z5View01Instance()));
    // The first call offers the initial grey and the second the value edited during the first, so
    // both calls work on the same custom colours.
    EXPECT_EQ(offered, (std::vector<plat::COLORREF>{0x303030, 0x123456}));
}

TEST_F(ColourChoice, CancelKeepsTheColourAndStillNotifies) {
    plat::HWND dialog = nullptr;
    std::string title;
    plat::SetColourDialogHook([&](plat::CHOOSECOLOR& data, plat::HWND window, const std::string& text) {
        dialog = window;
        title = text;
        EXPECT_EQ(data.rgbResult, 0x0000FFu);
        // The main window heard of the box before it ran.
        EXPECT_EQ(g_received.size(), 1u);
        // The hook writes a result and then cancels; SelectColor must discard it and leave the
        // caller's colour alone.
        data.rgbResult = 0x00FF00;
        return int(plat::IDCANCEL);
    });
    unsigned long colour = 0x0000FF;
    EXPECT_FALSE(SelectColor(main_, colour, 6250u, Z5View01Instance()));
    EXPECT_EQ(colour, 0x0000FFu);
    ASSERT_NE(dialog, nullptr);
    // One message precedes the box with wParam 0 and one follows it with wParam 1, both carrying
    // the dialog's handle in lParam.
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[0].wParam, 0u);
    EXPECT_EQ(g_received[1].wParam, 1u);
    EXPECT_EQ(g_received[0].lParam, reinterpret_cast<plat::LPARAM>(dialog));
    EXPECT_EQ(g_received[1].lParam, reinterpret_cast<plat::LPARAM>(dialog));
    EXPECT_FALSE(title.empty());          // string 6250 of the library
    EXPECT_FALSE(plat::IsWindow(dialog)); // gone with the call
}

TEST_F(ColourChoice, HeadlessDialogWithoutAnAnswerIsCancelled) {
    unsigned long colour = 0x0000FF;
    // No hook is installed here, and title id 0 comes with no library. The call must still return,
    // send both messages and leave the main window enabled.
    EXPECT_FALSE(SelectColor(main_, colour, 0u, nullptr));
    EXPECT_EQ(colour, 0x0000FFu);
    EXPECT_EQ(g_received.size(), 2u);
    EXPECT_TRUE(plat::IsWindowEnabled(main_));
}

} // namespace

}  // namespace flags_test
