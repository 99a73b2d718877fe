// Message boxes: the hook answers in place of the box; without it the box is a
// real modal window that a test can answer by clicking one of its buttons.
#include <gtest/gtest.h>

#include "platform/ui/message_box.h"
#include "platform/ui/window.h"

namespace message_box_test {

using namespace plat;

namespace {

HWND FindBox() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND h, LPARAM out) {
            char name[64];
            GetClassName(h, name, sizeof name);
            if (std::string(name) == kMessageBoxClass) {
                *reinterpret_cast<HWND*>(out) = h;
                return false;
            }
            return true;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

COLORREF g_iconPixel = CLR_INVALID;
std::string g_boxText;
HWND g_owner = nullptr;
bool g_ownerEnabledDuringBox = true;

// Looks at the box that is running and clicks its "No" button.
void ClickNo(HWND, UINT, uintptr_t id, uint32_t) {
    KillTimer(nullptr, id);
    HWND box = FindBox();
    ASSERT_NE(box, nullptr);
    g_iconPixel = GetWindowPixel(box, 12 + 5, 12 + 16); // inside the disc, beside its sign
    g_boxText = WindowText(box);
    g_ownerEnabledDuringBox = IsWindowEnabled(g_owner);
    HWND no = GetDlgItem(box, IDNO);
    ASSERT_NE(no, nullptr);
    RECT r;
    GetWindowRect(no, &r);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    InjectMouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
    InjectMouse(WM_LBUTTONUP, p);
}

TEST(MessageBox, HookAnswersAndSeesTheTexts) {
    std::vector<MessageBoxRequest> seen;
    auto old = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        seen.push_back(r);
        return IDNO;
    });
    EXPECT_EQ(ShowMessageBox("text", "caption", MB_YESNO | MB_ICONEXCLAMATION), IDNO);
    SetMessageBoxHook(old);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "text");
    EXPECT_EQ(seen[0].type, unsigned(MB_YESNO | MB_ICONEXCLAMATION));
}

TEST(MessageBox, RealBoxIsModalAndAnsweredByItsButtons) {
    bool oldAuto = SetMessageBoxAutoAnswer(false);
    WNDCLASS wc;
    wc.className = "BoxOwner";
    wc.proc = DefWindowProc;
    RegisterClass(wc);
    HWND owner = CreateWindowEx(0, "BoxOwner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0,
                                nullptr, nullptr);
    g_owner = owner;
    SetTimer(nullptr, 0, 1, ClickNo);
    int answer = ShowMessageBox("Save?", "Question", MB_YESNOCANCEL | MB_ICONEXCLAMATION, owner);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(g_iconPixel, RGB(230, 190, 0)); // the exclamation icon
    EXPECT_EQ(g_boxText, "Question");
    EXPECT_FALSE(g_ownerEnabledDuringBox); // modal: the owner takes no input meanwhile
    EXPECT_EQ(FindBox(), nullptr);         // the box is gone
    EXPECT_TRUE(IsWindowEnabled(owner));   // and its owner enabled again
    SetMessageBoxAutoAnswer(oldAuto);

    // Headless with automatic answers: the default button, at once.
    EXPECT_EQ(ShowMessageBox("x", "y", MB_YESNO | 0x100, owner), IDNO);
    EXPECT_EQ(ShowMessageBox("x", "y", MB_OKCANCEL, owner), IDOK);
    DestroyWindow(owner);
}

TEST(MessageBox, EscapeCancelsWhereTheBoxHasCancel) {
    bool oldAuto = SetMessageBoxAutoAnswer(false);
    SetTimer(nullptr, 0, 1, [](HWND, UINT, uintptr_t id, uint32_t) {
        KillTimer(nullptr, id);
        InjectKey(VK_ESCAPE, true);
        InjectKey(VK_ESCAPE, false);
    });
    EXPECT_EQ(ShowMessageBox("x", "y", MB_RETRYCANCEL, nullptr), IDCANCEL);
    SetMessageBoxAutoAnswer(oldAuto);
}

} // namespace

}  // namespace message_box_test
