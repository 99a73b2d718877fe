// Message boxes: the hook answers in place of the box; without it the box is a
// real modal window that a test can answer by clicking one of its buttons.
#include <gtest/gtest.h>

#include <functional>

#include "platform/resources/codepage.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/message_box.h"
#include "platform/ui/sysparams.h"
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

// A key as a display gives it: its virtual key and the character the layout
// types (in the code page; 0: none), with Shift or Alt held.
struct Stroke {
    int key;
    int character = 0;
    int modifier = 0; // VK_SHIFT, VK_MENU or 0
};

std::vector<Stroke> g_strokes;

// Types the strokes into the box that is running.
void TypeStrokes(HWND, UINT, uintptr_t id, uint32_t) {
    KillTimer(nullptr, id);
    for (const Stroke& s : g_strokes) {
        if (s.modifier) InjectKey(s.modifier, true);
        InjectKey(s.key, true, s.character);
        InjectKey(s.key, false, s.character);
        if (s.modifier) InjectKey(s.modifier, false);
    }
}

int Cp(const char* utf8) { return static_cast<unsigned char>(Utf8ToCodePage(utf8)[0]); }

// Every key a user may answer a question with: the focus moves, Return
// presses the focused button, access letters in either layout and Escape
// answer at once. The box of a question that replaces a file starts on "Нет"
// (MB_DEFBUTTON2).
TEST(MessageBox, KeysMoveTheFocusAndAnswer) {
    constexpr unsigned kReplace = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    struct Case {
        const char* name;
        unsigned type;
        std::vector<Stroke> keys;
        int answer;
    };
    const Case cases[] = {
        {"Return on the default No", kReplace, {{VK_RETURN}}, IDNO},
        {"Return on the default Yes", MB_YESNO, {{VK_RETURN}}, IDYES},
        {"Tab, Return", MB_YESNO, {{VK_TAB}, {VK_RETURN}}, IDNO},
        {"Tab twice wraps", MB_YESNO, {{VK_TAB}, {VK_TAB}, {VK_RETURN}}, IDYES},
        {"Shift+Tab from Yes wraps to Cancel", MB_YESNOCANCEL, {{VK_TAB, 0, VK_SHIFT}, {VK_RETURN}}, IDCANCEL},
        {"Right, Return", MB_YESNO, {{VK_RIGHT}, {VK_RETURN}}, IDNO},
        {"Left from No, Return", kReplace, {{VK_LEFT}, {VK_RETURN}}, IDYES},
        {"Down, Up, Return", MB_YESNOCANCEL, {{VK_DOWN}, {VK_DOWN}, {VK_UP}, {VK_RETURN}}, IDNO},
        {"Space on the focused button", kReplace, {{VK_SPACE, ' '}}, IDNO},
        {"Escape without Cancel is No", MB_YESNO, {{VK_ESCAPE}}, IDNO},
        {"Escape with Cancel", MB_YESNOCANCEL, {{VK_ESCAPE}}, IDCANCEL},
        {"n on the us layout", MB_YESNO, {{'N', 'n'}}, IDNO},
        {"the key of n on the ru layout", MB_YESNO, {{'N', Cp("т")}}, IDNO},
        {"Н on the ru layout", MB_YESNO, {{'Y', Cp("н")}}, IDNO},
        {"Alt+Н on the ru layout", MB_YESNO, {{'Y', Cp("н"), VK_MENU}}, IDNO},
        {"the key of Н on the us layout", MB_YESNO, {{'Y', 'y'}}, IDNO},
        {"Alt+Д on the ru layout", kReplace, {{'L', Cp("д"), VK_MENU}}, IDYES},
        {"the key of Д on the us layout", kReplace, {{'L', 'l'}}, IDYES},
        {"О of Отмена", MB_YESNOCANCEL, {{'J', Cp("о")}}, IDCANCEL},
        {"a letter of no button does nothing", MB_YESNO, {{'Q', 'q'}, {VK_TAB}, {VK_RETURN}}, IDNO},
    };
    bool oldAuto = SetMessageBoxAutoAnswer(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_strokes = c.keys;
        SetTimer(nullptr, 0, 1, TypeStrokes);
        EXPECT_EQ(ShowMessageBox("a.pdf already there. Replace it?", "Print", c.type, nullptr), c.answer);
        EXPECT_EQ(FindBox(), nullptr);
    }
    SetMessageBoxAutoAnswer(oldAuto);
}

// Ctrl+C copies what the box says, whole, and leaves the box up.
TEST(MessageBox, CtrlCCopiesTheText) {
    bool oldAuto = SetMessageBoxAutoAnswer(false);
    PutSelectionText(Selection::Clipboard, "", nullptr);
    static std::string copied;
    static bool stayed = false;
    copied.clear();
    SetTimer(nullptr, 0, 1, [](HWND, UINT, uintptr_t id, uint32_t) {
        KillTimer(nullptr, id);
        InjectKey(VK_CONTROL, true);
        InjectKey('C', true);
        InjectKey('C', false);
        InjectKey(VK_CONTROL, false);
        // Looked at once the box has had the keys.
        SetTimer(nullptr, 0, 1, [](HWND, UINT, uintptr_t later, uint32_t) {
            KillTimer(nullptr, later);
            SelectionText(Selection::Clipboard, copied);
            stayed = FindBox() != nullptr;
            InjectKey(VK_ESCAPE, true);
            InjectKey(VK_ESCAPE, false);
        });
    });
    const std::string text = Utf8ToCodePage("Не удалось записать файл печати\r\n/tmp/a.pdf\r\nнет прав на запись в папку");
    EXPECT_EQ(ShowMessageBox(text, "Print", MB_OK | MB_ICONEXCLAMATION, nullptr), IDOK);
    EXPECT_EQ(copied, text);
    EXPECT_TRUE(stayed);
    SetMessageBoxAutoAnswer(oldAuto);
}

HWND g_shownBox = nullptr;
RECT g_boxRect{}, g_textRect{};
std::vector<RECT> g_buttonRects;
std::string g_shownText;

void LookAndAnswerNo(HWND, UINT, uintptr_t id, uint32_t) {
    KillTimer(nullptr, id);
    g_shownBox = FindBox();
    ASSERT_NE(g_shownBox, nullptr);
    GetWindowRect(g_shownBox, &g_boxRect);
    g_buttonRects.clear();
    for (HWND c = GetWindow(g_shownBox, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(c, &r);
        char name[16];
        GetClassName(c, name, sizeof name);
        if (std::string(name) == "BUTTON")
            g_buttonRects.push_back(r);
        else
            g_textRect = r, g_shownText = WindowText(c);
    }
    InjectKey(VK_ESCAPE, true);
    InjectKey(VK_ESCAPE, false);
}

// Long paths, with and without spaces, and a text of many lines: the box
// stays on the screen with its buttons, the text is wrapped or shortened in
// its middle and shown as it is written ("&" stays).
TEST(MessageBox, ABoxFitsTheScreen) {
    bool oldAuto = SetMessageBoxAutoAnswer(false);
    SetScreenSize(1600, 900);
    std::string noSpaces = "/home/user";
    while (noSpaces.size() < 1500) noSpaces += "/folder&name_" + std::to_string(noSpaces.size());
    noSpaces += "/end-of-it.pdf";
    std::string spaces;
    while (spaces.size() < 1500) spaces += "word and more ";
    std::string lines;
    for (int i = 0; i < 200; ++i) lines += "line " + std::to_string(i) + "\n";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"a path without spaces", noSpaces + " already there.\nReplace it?"},
        {"words", spaces},
        {"many lines", lines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTimer(nullptr, 0, 1, LookAndAnswerNo);
        EXPECT_EQ(ShowMessageBox(c.text, "Print", MB_YESNOCANCEL | MB_ICONQUESTION, nullptr), IDCANCEL);
        EXPECT_GE(g_boxRect.left, 0);
        EXPECT_GE(g_boxRect.top, 0);
        EXPECT_LE(g_boxRect.right, 1600);
        EXPECT_LE(g_boxRect.bottom, 900);
        EXPECT_LE(g_boxRect.right - g_boxRect.left, 1600 / 2) << "a sensible width";
        ASSERT_EQ(g_buttonRects.size(), 3u);
        for (const RECT& b : g_buttonRects) {
            EXPECT_GE(b.left, g_boxRect.left);
            EXPECT_LE(b.right, g_boxRect.right);
            EXPECT_LE(b.bottom, g_boxRect.bottom);
            EXPECT_GE(b.top, g_textRect.bottom) << "the text covers the buttons";
        }
    }
    // The path keeps its start and its end, "..." between them, and its "&".
    SetTimer(nullptr, 0, 1, LookAndAnswerNo);
    ShowMessageBox(noSpaces + " already there.", "Print", MB_YESNO, nullptr);
    EXPECT_EQ(g_shownText.rfind("/home/user/folder&name_", 0), 0u) << g_shownText;
    EXPECT_NE(g_shownText.find("...", 0), std::string::npos);
    EXPECT_NE(g_shownText.find("/end-of-it.pdf already there."), std::string::npos) << g_shownText;
    EXPECT_LT(g_shownText.size(), noSpaces.size());
    SetScreenSize(1024, 768);
    SetMessageBoxAutoAnswer(oldAuto);
}

} // namespace

}  // namespace message_box_test
