// The text field as a user drives it: keys (with Shift and Ctrl), the mouse
// and the clipboard, and the messages its owners send it. Headless, the
// clipboard and the primary selection live within the process.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/resources/resources.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/sysparams.h"

namespace edit_test {

using namespace plat;

namespace {

std::vector<int> g_changes; // EN_CHANGE notices heard by the parent

LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND && HIWORD(w) == EN_CHANGE) g_changes.push_back(int(LOWORD(w)));
    return DefWindowProc(h, m, w, l);
}

// One step of a user: "Home", "S+Left" (Shift), "C+Right" (Ctrl), "CS+Left"
// (both), "Del", "Back", "Ins", or a text to type.
void Press(const std::string& step) {
    struct Named {
        const char* name;
        int key;
    };
    static const Named kKeys[] = {{"Home", VK_HOME},   {"End", VK_END},    {"Left", VK_LEFT},
                                  {"Right", VK_RIGHT}, {"Del", VK_DELETE}, {"Back", VK_BACK},
                                  {"Ins", VK_INSERT},  {"A", 'A'},         {"C", 'C'},
                                  {"X", 'X'},          {"V", 'V'},         {"Tab", VK_TAB}};
    std::string name = step;
    bool shift = false, control = false;
    if (size_t plus = step.find('+'); plus != std::string::npos && plus > 0 && plus + 1 < step.size()) {
        const std::string mods = step.substr(0, plus);
        shift = mods.find('S') != std::string::npos;
        control = mods.find('C') != std::string::npos;
        name = step.substr(plus + 1);
    }
    int key = 0;
    for (const Named& k : kKeys)
        if (name == k.name && (shift || control || std::strlen(k.name) > 1)) key = k.key;
    if (!key) {
        for (char c : step) { // a text: each character as the keyboard gives it
            InjectKey('Q', true, static_cast<unsigned char>(c));
            InjectKey('Q', false);
        }
        PumpWaitingMessages();
        return;
    }
    if (shift) InjectKey(VK_SHIFT, true);
    if (control) InjectKey(VK_CONTROL, true);
    InjectKey(key, true);
    InjectKey(key, false);
    if (control) InjectKey(VK_CONTROL, false);
    if (shift) InjectKey(VK_SHIFT, false);
    PumpWaitingMessages();
}

class Edit : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc;
        wc.className = "EditTestParent";
        wc.proc = ParentProc;
        wc.background = RGB(255, 255, 255);
        RegisterClass(wc);
        parent =
            CreateWindowEx(0, "EditTestParent", "", WS_VISIBLE, 0, 0, 400, 200, nullptr, 0, nullptr, nullptr);
        SetActiveWindow(parent);
        g_changes.clear();
        PutSelectionText(Selection::Clipboard, "", nullptr);
        PutSelectionText(Selection::Primary, "", nullptr);
    }
    void TearDown() override { DestroyWindow(parent); }

    HWND Field(const char* text, uint32_t style = 0, int width = 200, int id = 7, int y = 10) {
        HWND edit = CreateWindowEx(0, "EDIT", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, y, width,
                                   22, parent, uintptr_t(id), nullptr, nullptr);
        SetFocus(edit);
        return edit;
    }
    static std::pair<int, int> Sel(HWND edit) {
        int start = -2, end = -2;
        SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    static std::string Clipboard() {
        std::string text;
        return SelectionText(Selection::Clipboard, text) ? text : "(none)";
    }
    // The client x of the caret place `at` in a field of the default font,
    // found by clicking along the field.
    static int XOf(HWND edit, int at) {
        for (int x = 0; x < 400; ++x) {
            SendMessage(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 10));
            SendMessage(edit, WM_LBUTTONUP, 0, MAKELPARAM(x, 10));
            if (Sel(edit).first >= at) return x;
        }
        return -1;
    }

    HWND parent = nullptr;
};

struct KeyCase {
    const char* what;
    const char* text;
    std::vector<std::string> steps;
    const char* after;
    int start, end; // the selection after (the caret at end when they are the same)
};

TEST_F(Edit, KeysMoveTheCaretSelectAndEdit) {
    const KeyCase cases[] = {
        {"Home goes to the start", "alpha beta", {"Home", "Z"}, "Zalpha beta", 1, 1},
        {"typing at the caret", "alpha beta", {"Left", "Left", "xy"}, "alpha bexyta", 10, 10},
        {"Shift+Left selects", "alpha beta", {"Left", "Left", "S+Left", "S+Left"}, "alpha beta", 6, 8},
        {"Left ends a selection at its start",
         "alpha beta",
         {"S+Left", "S+Left", "Left"},
         "alpha beta",
         8,
         8},
        {"Ctrl+Left to the word's start", "alpha beta", {"C+Left"}, "alpha beta", 6, 6},
        {"Ctrl+Right to the word's end", "alpha beta", {"Home", "C+Right"}, "alpha beta", 5, 5},
        {"Ctrl+Shift+Right selects a word", "alpha beta", {"Home", "CS+Right", "x"}, "x beta", 1, 1},
        {"Shift+Home selects to the start", "alpha beta", {"S+Home", "q"}, "q", 1, 1},
        {"Shift+End selects to the end", "alpha beta", {"Home", "Right", "S+End"}, "alpha beta", 1, 10},
        {"Delete removes the next character", "alpha beta", {"Home", "Del"}, "lpha beta", 0, 0},
        {"Delete at the end does nothing", "alpha beta", {"Del"}, "alpha beta", 10, 10},
        {"Delete removes the selection", "alpha beta", {"S+Left", "S+Left", "Del"}, "alpha be", 8, 8},
        {"Ctrl+Delete removes the word after", "alpha beta", {"Home", "C+Del"}, " beta", 0, 0},
        {"BackSpace removes the character before", "alpha beta", {"Back", "Back"}, "alpha be", 8, 8},
        {"BackSpace removes the selection", "alpha beta", {"C+A", "Back"}, "", 0, 0},
        {"Ctrl+BackSpace removes the word before", "alpha beta", {"C+Back"}, "alpha ", 6, 6},
        {"Ctrl+A selects everything", "alpha beta", {"Home", "C+A"}, "alpha beta", 0, 10},
        {"typing replaces the selection", "alpha beta", {"C+A", "Y"}, "Y", 1, 1},
        {"words of Cyrillic letters",
         "\xE0\xE1\xE2 \xE3\xE4\xE5",
         {"C+Left", "C+Left"},
         "\xE0\xE1\xE2 \xE3\xE4\xE5",
         0,
         0},
        // The print dialog's file field, as the fault was met: Home, Z,
        // Ctrl+A, Y, Delete.
        {"the file field's sequence", "/tmp/a.pdf", {"Home", "Z", "C+A", "Y", "Del"}, "Y", 1, 1},
    };
    for (const KeyCase& c : cases) {
        HWND edit = Field(c.text);
        for (const std::string& step : c.steps) Press(step);
        EXPECT_EQ(WindowText(edit), c.after) << c.what;
        EXPECT_EQ(Sel(edit), std::make_pair(c.start, c.end)) << c.what;
        DestroyWindow(edit);
    }
}

// A file name shown where the code page lacks some of its letters, edited
// by keys: the field knows each '?' typed from each '?' shown, so a '?'
// typed next to a shown run stays a '?' on the side it was typed, and a run
// cut short no longer stands for its letters.
TEST_F(Edit, AFileNameEditedByKeysKeepsTheTypedQuestionMarks) {
    const std::string name = "/tmp/日本/部品.pdf"; // shown "/tmp/??/??.pdf"
    const struct {
        std::vector<std::string> steps;
        const char* file;
    } cases[] = {
        {{}, "/tmp/日本/部品.pdf"},
        {{"Left", "Left", "Left", "Left", "2"}, "/tmp/日本/部品2.pdf"},
        {{"Left", "Left", "Left", "Left", "?"}, "/tmp/日本/部品?.pdf"},
        {{"Left", "Left", "Left", "Left", "Left", "Left", "?"}, "/tmp/日本/?部品.pdf"},
        {{"Left", "Left", "Left", "Left", "Back", "Back", "x?"}, "/tmp/日本/x?.pdf"},
        {{"Left", "Left", "Left", "Left", "Left", "Back", "x"}, "/tmp/日本/x?.pdf"},
        {{"C+A", "/tmp/q?.pdf"}, "/tmp/q?.pdf"},
        {{"Home", "Right", "Right", "Right", "Right", "Right", "S+Right", "S+Right", "\xC0"}, "/tmp/А/部品.pdf"},
    };
    for (const auto& c : cases) {
        HWND edit = Field("");
        SetWindowFileName(edit, name);
        SendMessage(edit, EM_SETSEL, WPARAM(-1), 0);
        Press("End");
        for (const std::string& step : c.steps) Press(step);
        EXPECT_EQ(WindowFileName(edit), c.file) << WindowText(edit);
        DestroyWindow(edit);
    }
}

TEST_F(Edit, DeleteTypesNoCharacterAndControlCharactersAreNotTyped) {
    HWND edit = Field("ab");
    // What a display gives with Delete (0x7F) and with Ctrl+letters.
    for (int c : {0x7F, 0x01, 0x16, 0x1B}) SendMessage(edit, WM_CHAR, WPARAM(c), 0);
    EXPECT_EQ(WindowText(edit), "ab");
    EXPECT_TRUE(g_changes.empty());
    Press("c");
    EXPECT_EQ(g_changes, std::vector<int>{7}) << "a change is told to the parent";
}

TEST_F(Edit, TheLimitHoldsForTypingAndPasting) {
    HWND edit = Field("alpha beta");
    SendMessage(edit, EM_LIMITTEXT, 12, 0);
    EXPECT_EQ(SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 12);
    Press("xyz");
    EXPECT_EQ(WindowText(edit), "alpha betaxy");
    PutSelectionText(Selection::Clipboard, "0123456789", nullptr);
    Press("S+Left");
    Press("C+V");
    EXPECT_EQ(WindowText(edit), "alpha betax0") << "what fits of the pasted text";
    SendMessage(edit, EM_LIMITTEXT, 0, 0);
    EXPECT_GT(SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 1000000);
}

TEST_F(Edit, MessagesOfTheOwnersKeepWorking) {
    HWND edit = Field("alpha beta");
    EXPECT_EQ(Sel(edit), std::make_pair(10, 10)) << "a text set has the caret at its end";
    SendMessage(edit, EM_SETSEL, 0, -1);
    EXPECT_EQ(Sel(edit), std::make_pair(0, 10));
    SendMessage(edit, EM_SETSEL, 6, 8);
    SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("BE"));
    EXPECT_EQ(WindowText(edit), "alpha BEta");
    EXPECT_EQ(Sel(edit), std::make_pair(8, 8));
    EXPECT_EQ(SendMessage(edit, EM_GETMODIFY, 0, 0), 1);
    SendMessage(edit, EM_SETSEL, 2, 100);
    EXPECT_EQ(Sel(edit), std::make_pair(2, 10)) << "an end past the text is its end";
    SendMessage(edit, EM_SETSEL, WPARAM(-1), 0);
    EXPECT_EQ(Sel(edit), std::make_pair(10, 10)) << "a start of -1 removes the selection";
    SendMessage(edit, EM_SETSEL, 6, 2); // backwards: the caret at 2
    Press("S+Left");
    EXPECT_EQ(Sel(edit), std::make_pair(1, 6));
    // A read-only field moves and copies but does not change.
    SendMessage(edit, EM_SETREADONLY, 1, 0);
    Press("C+A");
    Press("C+X");
    Press("q");
    Press("Del");
    EXPECT_EQ(WindowText(edit), "alpha BEta");
    EXPECT_EQ(Clipboard(), "alpha BEta");
}

TEST_F(Edit, ClipboardKeysAndMessages) {
    HWND edit = Field("alpha beta");
    Press("C+Left");
    Press("S+End");
    Press("C+C");
    EXPECT_EQ(Clipboard(), "beta");
    Press("Home");
    Press("C+V");
    EXPECT_EQ(WindowText(edit), "betaalpha beta");
    Press("S+Right");
    Press("C+X"); // the "a" after the pasted text
    EXPECT_EQ(WindowText(edit), "betalpha beta");
    EXPECT_EQ(Clipboard(), "a");
    Press("Right");
    Press("S+Ins");
    EXPECT_EQ(WindowText(edit), "betalapha beta");
    Press("S+Home");
    Press("C+Ins");
    EXPECT_EQ(Clipboard(), "betala");
    Press("S+Del");
    EXPECT_EQ(WindowText(edit), "pha beta");
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(WindowText(edit), "betalapha beta");
    SendMessage(edit, EM_SETSEL, 0, 4);
    SendMessage(edit, WM_COPY, 0, 0);
    EXPECT_EQ(Clipboard(), "beta");
    SendMessage(edit, EM_SETSEL, 4, 6);
    SendMessage(edit, WM_CUT, 0, 0);
    EXPECT_EQ(WindowText(edit), "betapha beta");
    EXPECT_EQ(Clipboard(), "la");
    // Through the platform's functions, as a program does.
    ASSERT_TRUE(OpenClipboard(parent));
    EXPECT_TRUE(EmptyClipboard());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(block), "new", 4);
    GlobalUnlock(block);
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
    EXPECT_EQ(GetClipboardOwner(), parent);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    SendMessage(edit, EM_SETSEL, 0, -1);
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(WindowText(edit), "new");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT))), "new");
    GlobalUnlock(GetClipboardData(CF_TEXT));
    EXPECT_EQ(GetClipboardData(2), nullptr) << "no other format";
    CloseClipboard();
}

TEST_F(Edit, PastedTextLosesControlCharactersAndIsCutToTheLimit) {
    HWND edit = Field("");
    // A zero ends a C text: it comes through the display's UTF-8 only, where
    // the clipboard drops it (see the presenter's tests).
    PutSelectionText(Selection::Clipboard,
                     "a\tb\x01"
                     "c\x7F\r\nd\n\n",
                     nullptr);
    Press("C+V");
    EXPECT_EQ(WindowText(edit), "a bc d") << "breaks and tabs within become spaces, those at the end go";
    HWND lines = Field("", ES_MULTILINE, 200, 8, 40);
    Press("C+V");
    EXPECT_EQ(WindowText(lines), "abc\r\nd\r\n\r\n") << "a field of lines keeps its breaks";
    // Ten megabytes: the field takes its limit's worth, at once.
    SetFocus(edit);
    PutSelectionText(Selection::Clipboard, std::string(10 << 20, 'x'), nullptr);
    Press("C+A");
    Press("C+V");
    EXPECT_EQ(WindowText(edit).size(), 30000u);
}

TEST_F(Edit, TheMouseSelectsAndTheMiddleButtonPastesThePrimarySelection) {
    HWND edit = Field("alpha beta gamma");
    PutSelectionText(Selection::Clipboard, "kept", nullptr);
    const int x6 = XOf(edit, 6), x10 = XOf(edit, 10), x16 = XOf(edit, 16);
    ASSERT_GT(x10, x6);
    // A drag from the place before "beta" to the one after it.
    SendMessage(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x6, 10));
    SendMessage(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x10, 10));
    SendMessage(edit, WM_LBUTTONUP, 0, MAKELPARAM(x10, 10));
    EXPECT_EQ(Sel(edit), std::make_pair(6, 10));
    std::string primary;
    EXPECT_TRUE(SelectionText(Selection::Primary, primary));
    EXPECT_EQ(primary, "beta") << "a selection made is the primary selection";
    EXPECT_EQ(Clipboard(), "kept") << "the clipboard stays as it was";
    // Shift with a click extends the selection.
    SendMessage(edit, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(x16 + 2, 10));
    SendMessage(edit, WM_LBUTTONUP, 0, MAKELPARAM(x16 + 2, 10));
    EXPECT_EQ(Sel(edit), std::make_pair(6, 16)) << "from the anchor of the drag before";
    // A double-click selects the word under it.
    SendMessage(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x6 + 3, 10));
    SendMessage(edit, WM_LBUTTONUP, 0, MAKELPARAM(x6 + 3, 10));
    SendMessage(edit, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x6 + 3, 10));
    SendMessage(edit, WM_LBUTTONUP, 0, MAKELPARAM(x6 + 3, 10));
    EXPECT_EQ(Sel(edit), std::make_pair(6, 10));
    EXPECT_TRUE(SelectionText(Selection::Primary, primary));
    EXPECT_EQ(primary, "beta");
    // The middle button puts it in where it clicks, in another field too.
    HWND other = Field("12", 0, 200, 8, 40);
    SendMessage(other, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(XOf(other, 1), 10));
    SendMessage(other, WM_MBUTTONUP, 0, MAKELPARAM(XOf(other, 1), 10));
    EXPECT_EQ(WindowText(other), "1beta2");
    EXPECT_EQ(GetFocus(), other);
}

// The composed field: dark columns the height of a letter (the caret) and
// the highlight's pixels.
struct FieldPicture {
    int caretColumns = 0, highlight = 0, firstCaret = -1;
};
FieldPicture Look(HWND edit) {
    PumpWaitingMessages();
    UpdateWindow(edit);
    RECT r;
    GetClientRect(edit, &r);
    FieldPicture p;
    const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT), mark = GetSysColor(COLOR_HIGHLIGHT);
    for (int x = 1; x < r.right - 1; ++x) {
        int run = 0, longest = 0;
        for (int y = 1; y < r.bottom - 1; ++y) {
            const COLORREF c = GetWindowPixel(edit, x, y);
            run = c == ink ? run + 1 : 0;
            longest = std::max(longest, run);
            p.highlight += c == mark;
        }
        if (longest >= 10) {
            ++p.caretColumns;
            if (p.firstCaret < 0) p.firstCaret = x;
        }
    }
    return p;
}

TEST_F(Edit, ACaretAndTheSelectionAreDrawnAndTheTextScrollsToTheCaret) {
    // Dots, which leave no tall strokes of their own.
    HWND edit = Field(std::string(200, '.').c_str(), 0, 80);
    SendMessage(edit, EM_SETSEL, 0, 0);
    FieldPicture start = Look(edit);
    EXPECT_EQ(start.caretColumns, 1);
    EXPECT_LT(start.firstCaret, 6) << "the caret at the start of the field";
    Press("End");
    FieldPicture end = Look(edit);
    EXPECT_EQ(end.caretColumns, 1) << "the text scrolled: the caret at its end is in view";
    EXPECT_GT(end.firstCaret, 40);
    Press("S+Left");
    Press("S+Left");
    EXPECT_GT(Look(edit).highlight, 10) << "the selection is highlighted";
    SetFocus(parent);
    FieldPicture away = Look(edit);
    EXPECT_EQ(away.caretColumns, 0) << "no caret without the focus";
    EXPECT_EQ(away.highlight, 0);
}

HINSTANCE TwoFieldsModule() {
    static HINSTANCE m = [] {
        HINSTANCE h = RegisterModule("edittest", reinterpret_cast<const void*>(&TwoFieldsModule));
        DialogDecl d;
        d.style = DS_SETFONT | WS_POPUP;
        d.cx = 160;
        d.cy = 60;
        d.items = {{"EDIT", "first", 10, WS_VISIBLE | WS_TABSTOP, 8, 8, 100, 12},
                   {"EDIT", "second", 11, WS_VISIBLE | WS_TABSTOP, 8, 24, 100, 12},
                   {"COMBOBOX", "", 12, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, 8, 40, 100, 40}};
        AddDialog(h, 300u, d);
        return h;
    }();
    return m;
}

TEST_F(Edit, AFieldEnteredByTabHasItsTextSelected) {
    HWND dialog = CreateDialogParam(
        TwoFieldsModule(), 300u, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> intptr_t { return 0; }, 0);
    ASSERT_NE(dialog, nullptr);
    HWND first = GetDlgItem(dialog, 10), second = GetDlgItem(dialog, 11), combo = GetDlgItem(dialog, 12);
    SetWindowText(combo, "third");
    SetFocus(first);
    SendMessage(first, EM_SETSEL, 2, 2);
    MSG tab{first, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(IsDialogMessage(dialog, &tab));
    EXPECT_EQ(GetFocus(), second);
    EXPECT_EQ(Sel(second), std::make_pair(0, 6));
    Press("x");
    EXPECT_EQ(WindowText(second), "x") << "what is typed replaces it";
    tab.hwnd = second;
    EXPECT_TRUE(IsDialogMessage(dialog, &tab));
    HWND comboEdit = GetDlgItem(combo, kComboEditId);
    EXPECT_EQ(GetFocus(), comboEdit);
    EXPECT_EQ(Sel(comboEdit), std::make_pair(0, 5)) << "a combo box's edit part too";
    Press("Home");
    Press("y");
    EXPECT_EQ(WindowText(combo), "ythird") << "and it edits as a field does";
    // Without a dialog, the field's own Tab does the same.
    HWND a = Field("one", 0, 100, 20, 80), b = Field("two", 0, 100, 21, 110);
    SetFocus(a);
    Press("Tab");
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(Sel(b), std::make_pair(0, 3));
    DestroyWindow(dialog);
}

} // namespace
} // namespace edit_test
