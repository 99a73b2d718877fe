// Access keys: the letter after "&" in labels, drawn underlined and never as
// the "&" itself, and the keys that name it in either keyboard layout.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/resources/codepage.h"
#include "platform/ui/access_keys.h"
#include "platform/ui/buttons.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menubar.h"
#include "platform/ui/modal.h"
#include "platform/ui/sysparams.h"

namespace access_keys_test {

using namespace plat;

namespace {

std::string Cp(const char* utf8) { return Utf8ToCodePage(utf8, 1251); }
unsigned char CpChar(const char* utf8) { return static_cast<unsigned char>(Cp(utf8)[0]); }

TEST(AccessKeys, LetterAndShownText) {
    struct Case {
        const char* text;
        const char* letter; // upper-cased; "" for none
        const char* shown;
    };
    const Case cases[] = {
        {"&File", "F", "File"},     {"Save &as", "A", "Save as"}, {"У&гол", "Г", "Угол"},
        {"R&&D", "", "R&D"},        {"R&&&D", "D", "R&D"},        {"Шаг", "", "Шаг"},
        {"Шаг&", "", "Шаг"},        {"&X =", "X", "X ="},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AccessLetter(Cp(c.text)), *c.letter ? CpChar(c.letter) : 0) << c.text;
        EXPECT_EQ(CodePageToUtf8(WithoutAccessMarks(Cp(c.text))), c.shown) << c.text;
    }
    // Cyrillic letters on the keys of a Russian keyboard.
    EXPECT_EQ(AccessLetterKey(CpChar("Ф")), 'A');
    EXPECT_EQ(AccessLetterKey(CpChar("В")), 'D');
    EXPECT_EQ(AccessLetterKey(CpChar("С")), 'C');
    EXPECT_EQ(AccessLetterKey(CpChar("Ж")), VK_OEM_1);
    EXPECT_EQ(AccessLetterKey(CpChar("Я")), 'Z');
    EXPECT_EQ(AccessLetterKey(CpChar("Ё")), VK_OEM_3);
    EXPECT_EQ(AccessLetterKey('7'), '7');
    EXPECT_EQ(AccessLetterKey('='), 0);
}

// The lParam of a key that types the character, as a display's keyboard gives it.
LPARAM Typed(const char* utf8) {
    HWND focus = CreateWindowEx(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, 0, nullptr, nullptr);
    HWND before = SetFocus(focus);
    InjectKey('A', true, CpChar(utf8));
    InjectKey('A', false);
    LPARAM typed = 0;
    MSG m;
    while (PeekMessage(&m, nullptr, PM_REMOVE)) {
        if (m.message == WM_KEYDOWN) typed = m.lParam;
        if (m.message == WM_PAINT) DispatchMessage(&m);
    }
    SetFocus(before);
    DestroyWindow(focus);
    return typed;
}

TEST(AccessKeys, TheCharacterTypedComesBeforeTheKeysPlace) {
    // "С" (Cyrillic) and "C" (Latin) share a key.
    std::vector<unsigned char> letters{CpChar("С"), 'C', 0, CpChar("Ф")};
    struct Case {
        UINT message;
        WPARAM key;
        LPARAM lParam;
        int found;
    };
    const Case cases[] = {
        {WM_SYSKEYDOWN, 'C', 0, 0},                 // no character: the first on that key
        {WM_SYSKEYDOWN, 'C', Typed("c"), 1},         // Latin layout
        {WM_SYSKEYDOWN, 'C', Typed("с"), 0},         // Russian layout
        {WM_SYSKEYDOWN, 'A', Typed("a"), 3},         // Latin layout, Cyrillic letter: by its key
        {WM_KEYDOWN, 'A', Typed("ф"), 3},
        {WM_SYSCHAR, CpChar("ф"), 0, 3},
        {WM_SYSCHAR, 'c', 0, 1},
        {WM_SYSKEYDOWN, 'Q', Typed("q"), -1},
        {WM_SYSKEYDOWN, VK_MENU, 0, -1},
        {WM_MOUSEMOVE, 'C', 0, -1},
    };
    for (const Case& c : cases) {
        MSG msg{nullptr, c.message, c.key, c.lParam, 0, {}};
        EXPECT_EQ(MatchAccessKey(msg, letters), c.found) << c.message << " " << c.key;
    }
}

// ---- Painting ----------------------------------------------------------------

using Picture = std::vector<uint32_t>;
constexpr int kWidth = 160, kHeight = 24;

// A control of the class on a window of its own, as the window system draws it.
Picture Paint(const char* className, const std::string& text, uint32_t style,
              const std::function<void(HWND)>& prepare = {}) {
    HWND top = CreateWindowEx(0, "STATIC", "", WS_POPUP | WS_VISIBLE | SS_NOPREFIX, 0, 0, kWidth, kHeight,
                              nullptr, 0, nullptr, nullptr);
    HWND control = CreateWindowEx(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, kWidth,
                                  kHeight, top, 1, nullptr, nullptr);
    SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    if (prepare) prepare(control);
    PumpWaitingMessages();
    Picture out(size_t(kWidth * kHeight));
    if (cairo_surface_t* s = RenderWindow(top)) {
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                out[size_t(y * kWidth + x)] = reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF;
        cairo_surface_destroy(s);
    }
    DestroyWindow(top);
    return out;
}

// The rectangle of the pixels that differ; empty when none do.
RECT Difference(const Picture& a, const Picture& b) {
    RECT r{kWidth, kHeight, 0, 0};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (a[size_t(y * kWidth + x)] != b[size_t(y * kWidth + x)])
                r = {std::min(int(r.left), x), std::min(int(r.top), y), std::max(int(r.right), x + 1),
                     std::max(int(r.bottom), y + 1)};
    return r.right > r.left ? r : RECT{0, 0, 0, 0};
}

TEST(AccessKeys, LabelsUnderlineTheirLetterAndNeverShowTheMark) {
    HMENU menus[2] = {CreateMenu(), CreateMenu()};
    auto bar = [&](int i, const char* title) {
        return [&, i, title](HWND hwnd) {
            AppendMenu(menus[i], MF_POPUP, reinterpret_cast<uintptr_t>(CreatePopupMenu()), Cp(title).c_str());
            SendMessage(hwnd, MBM_SETMENU, 0, reinterpret_cast<LPARAM>(menus[i]));
        };
    };
    struct Case {
        const char* what;
        const char* className;
        uint32_t style;
        const char* marked;
        const char* plain;
    };
    const Case cases[] = {
        {"static", "STATIC", SS_LEFT, "&Масштаб", "Масштаб"},
        {"static, letter inside", "STATIC", SS_LEFT, "У&гол", "Угол"},
        {"button", "BUTTON", BS_PUSHBUTTON, "&Да", "Да"},
        {"check box", "BUTTON", BS_AUTOCHECKBOX, "&Шаг", "Шаг"},
        {"radio button", "BUTTON", BS_AUTORADIOBUTTON, "&X =", "X ="},
    };
    for (const Case& c : cases) {
        RECT d = Difference(Paint(c.className, Cp(c.marked), c.style), Paint(c.className, Cp(c.plain), c.style));
        // Only an underline: a thin line under one letter, nothing shifted.
        EXPECT_GT(d.right, d.left) << c.what;
        EXPECT_LE(d.bottom - d.top, 2) << c.what;
        EXPECT_LE(d.right - d.left, 14) << c.what;
    }
    RECT d = Difference(Paint(kMenuBarClass, "", 0, bar(0, "&Файл")), Paint(kMenuBarClass, "", 0, bar(1, "Файл")));
    EXPECT_GT(d.right, d.left);
    EXPECT_LE(d.bottom - d.top, 2);
    // "&&" is an "&"; SS_NOPREFIX shows a text as it is.
    EXPECT_EQ(Difference(Paint("STATIC", "R&&D", SS_LEFT), Paint("STATIC", "R&D", SS_NOPREFIX)).right, 0);
    EXPECT_GT(Difference(Paint("STATIC", "&X", SS_LEFT), Paint("STATIC", "&X", SS_NOPREFIX)).right, 0);
    // A tab in a label moves to the next stop of eight characters: no glyph.
    EXPECT_EQ(Difference(Paint("STATIC", "ab\tX", SS_LEFT), Paint("STATIC", "ab      X", SS_LEFT)).right, 0);
    EXPECT_EQ(Difference(Paint("STATIC", "ab\tX", SS_NOPREFIX), Paint("STATIC", "ab      X", SS_NOPREFIX)).right,
              0);
    for (HMENU m : menus) DestroyMenu(m);
}

// ---- Dialogs ----------------------------------------------------------------------

std::vector<WPARAM> g_commands;

LRESULT DialogLike(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED) g_commands.push_back(w);
    return DefWindowProc(h, m, w, l);
}

TEST(AccessKeys, AltWithALetterInADialogInEitherLayout) {
    WNDCLASS wc;
    wc.className = "AccessKeysDialog";
    wc.proc = DialogLike;
    RegisterClass(wc);
    HWND dialog = CreateWindowEx(0, "AccessKeysDialog", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, 0,
                                 nullptr, nullptr);
    auto child = [&](const char* cls, const char* text, uint32_t style, int id) {
        return CreateWindowEx(0, cls, Cp(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 50, 20, dialog, id,
                              nullptr, nullptr);
    };
    child("STATIC", "&Шаг", SS_LEFT, 0);
    HWND step = child("EDIT", "", WS_TABSTOP, 10);
    HWND yes = child("BUTTON", "&Да", uint32_t(WS_TABSTOP) | BS_PUSHBUTTON, 7);
    child("BUTTON", "&Нет", uint32_t(WS_TABSTOP) | BS_PUSHBUTTON | WS_DISABLED, 8);
    HWND all = child("BUTTON", "В&ыбрать все", uint32_t(WS_TABSTOP) | BS_AUTOCHECKBOX, 9);
    struct Case {
        MSG msg;
        HWND from;       // where the focus is
        HWND focus;      // where it goes
        WPARAM command;  // the command the dialog hears, 0 for none
        size_t beeps;
    };
    const Case cases[] = {
        {{yes, WM_SYSKEYDOWN, 'I', 0, 0, {}}, yes, step, 0, 0},          // Ш by its key, Latin layout
        {{yes, WM_SYSKEYDOWN, 'I', Typed("ш"), 0, {}}, yes, step, 0, 0}, // by its character
        {{yes, WM_SYSCHAR, CpChar("ш"), 0, 0, {}}, yes, step, 0, 0},
        {{step, WM_SYSKEYDOWN, 'L', Typed("д"), 0, {}}, step, yes, MAKEWPARAM(7, BN_CLICKED), 0},
        {{step, WM_SYSKEYDOWN, 'Y', Typed("н"), 0, {}}, step, step, 0, 1}, // disabled: nobody has it
        {{step, WM_SYSKEYDOWN, 'S', Typed("s"), 0, {}}, step, all, MAKEWPARAM(9, BN_CLICKED), 0},
    };
    for (const Case& c : cases) {
        SetFocus(c.from);
        g_commands.clear();
        MessageBeepLog().clear();
        MSG msg = c.msg;
        EXPECT_TRUE(HandleDialogKeys(dialog, &msg)) << c.msg.wParam;
        EXPECT_EQ(GetFocus(), c.focus) << c.msg.wParam;
        EXPECT_EQ(g_commands, c.command ? std::vector<WPARAM>{c.command} : std::vector<WPARAM>{}) << c.msg.wParam;
        EXPECT_EQ(MessageBeepLog().size(), c.beeps) << c.msg.wParam;
    }
    // The check box stepped its state as a click does.
    EXPECT_EQ(SendMessage(all, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Alt with a key that types nothing is not a mnemonic.
    MSG f4{step, WM_SYSKEYDOWN, VK_F1 + 3, 0, 0, {}};
    EXPECT_FALSE(HandleDialogKeys(dialog, &f4));
    DestroyWindow(dialog);
}

} // namespace

} // namespace access_keys_test
