// Keys typed on the desktop's keyboard reach the program's windows: as the
// characters the layout gives them, and as the virtual keys every view
// accelerator is made of. The test's own windows are shown on the desktop by
// the presenter, in this process.
#include "desktop.h"

#include <map>

#include "platform/resources/codepage.h"
#include "platform/ui/accel.h"
#include "platform/ui/x11_presenter.h"
#include "viewer/strings.h"

namespace keys_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::WaitFor;

// Recording appends in order of arrival. The tests read it only after a Pump, and it is emptied
// before each accelerator is tried, so a command found in it belongs to the key just pressed.
std::vector<plat::MSG> received; // key and command messages of the test window

// Notes the message and still hands it to DefWindowProc, so recording changes nothing in how the
// frame behaves. Only the frame is of this class; what goes to the edit field itself is not noted.
plat::LRESULT Recording(plat::HWND hwnd, plat::UINT message, plat::WPARAM w, plat::LPARAM l) {
    if (message == plat::WM_COMMAND || message == plat::WM_CHAR || message == plat::WM_SYSCHAR)
        received.push_back(plat::MSG{hwnd, message, w, l, 0, {}});
    return plat::DefWindowProc(hwnd, message, w, l);
}

// A frame of this process on the desktop with the keyboard's focus, and an
// edit field in it.
class KeysOnDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        Z5_NEED_DESKTOP();
        // The presenter is attached before the windows are created, and TearDown detaches it only
        // after the frame is destroyed.
        ASSERT_TRUE(plat::AttachX11Presenter(d.name().c_str()));
        plat::WNDCLASS wc;
        wc.className = "Z5KeysTest";
        wc.proc = Recording;
        wc.background = 0xFFFFFF;
        plat::RegisterClass(wc);
        frame = plat::CreateWindowEx(0, "Z5KeysTest", "keys", plat::WS_OVERLAPPED | plat::WS_CAPTION, 100, 100,
                                     300, 120, nullptr, 0, nullptr, nullptr);
        edit = plat::CreateWindowEx(0, "EDIT", "", plat::WS_CHILD | plat::WS_VISIBLE, 10, 10, 280, 24, frame, 1,
                                    nullptr, nullptr);
        plat::ShowWindow(frame, plat::SW_SHOW);
        plat::SetFocus(edit);
        // Drops whatever creating, showing and focusing the windows has sent, so a test starts
        // with an empty record.
        received.clear();
        // On the screen, and the keyboard's.
        ::Window mine = 0;
        // The window belongs to this process, so its messages have to be pumped inside the wait.
        // The desktop's window is then found by this process's id.
        ASSERT_TRUE(WaitFor([&] {
            plat::PumpWaitingMessages();
            std::vector<::Window> w = d.WindowsOf(unsigned(getpid()));
            mine = w.empty() ? 0 : w.front();
            return mine != 0;
        }));
        // SetFocus above picks the field within the program; this gives the X server's keyboard
        // focus to the window, without which typed keys would go elsewhere.
        XSetInputFocus(d.display(), mine, RevertToParent, CurrentTime);
        d.Sync();
    }
    // gtest runs this also when SetUp skipped or failed, when the frame may not exist yet; hence
    // the IsWindow check.
    void TearDown() override {
        if (plat::IsWindow(frame)) plat::DestroyWindow(frame);
        plat::DetachX11Presenter();
        plat::SetFocus(nullptr);
        // The key state outlives the windows, so the modifiers are set to released lest the next
        // test start with one held.
        for (int vk : {plat::VK_SHIFT, plat::VK_CONTROL, plat::VK_MENU}) plat::SyncKeyState(vk, false);
    }
    // Runs the window system until the condition holds (or two seconds pass).
    bool Pump(const std::function<bool()>& condition, plat::HACCEL keys = nullptr) {
        // Each round empties the message queue before asking the condition, so the condition sees
        // the effect of everything that has arrived so far.
        return WaitFor(
            [&] {
                plat::MSG msg;
                while (plat::PeekMessage(&msg, nullptr, plat::PM_REMOVE)) {
                    // A message the table turns into a command is used up here; translating and
                    // dispatching it as well would treat the key a second time.
                    if (keys && plat::TranslateAccelerator(frame, keys, &msg)) continue;
                    plat::TranslateMessage(&msg);
                    plat::DispatchMessage(&msg);
                }
                return condition();
            },
            2000);
    }
    // Replaces the field's text with what the keyboard types. The wait compares bytes, which suits
    // ASCII at one byte a character. If too few arrive, the text so far is returned after the
    // wait, and the caller's comparison shows what is missing.
    std::string Typed(const std::string& ascii) {
        plat::SetWindowText(edit, "");
        d.Type(ascii);
        Pump([&] { return plat::WindowText(edit).size() >= ascii.size(); });
        return plat::WindowText(edit);
    }

    Desktop& d = Desktop::Get();
    plat::HWND frame = nullptr, edit = nullptr;
};

TEST_F(KeysOnDesktop, EveryPrintableKeyReachesTheFieldAsItsCharacter) {
    EXPECT_EQ(Typed("a.b-c_d~e\\f"), "a.b-c_d~e\\f");
    EXPECT_EQ(Typed("1.5"), "1.5");
    EXPECT_EQ(Typed("../out/demo.zdr"), "../out/demo.zdr");
    // The backslash is not in this string; the first one typed above covers it.
    const std::string punctuation = "!\"#$%&'()*+,-./:;<=>?@[]^_`{|}~ 0123456789AZaz";
    EXPECT_EQ(Typed(punctuation), punctuation);
}

TEST_F(KeysOnDesktop, KeypadDigitsDecimalAndOperators) {
    // NumLock on: the keypad types digits.
    d.Key(XK_Num_Lock);
    plat::SetWindowText(edit, "");
    for (KeySym k : {XK_KP_1, XK_KP_Decimal, XK_KP_5, XK_KP_Add, XK_KP_Subtract, XK_KP_Multiply, XK_KP_Divide})
        d.Key(k);
    Pump([&] { return plat::WindowText(edit).size() >= 7; });
    EXPECT_EQ(plat::WindowText(edit), "1.5+-*/");
    // NumLock is a toggle kept by the desktop, not by the window: the second press puts it back
    // for the tests that follow.
    d.Key(XK_Num_Lock);
}

TEST_F(KeysOnDesktop, CyrillicLettersUnderARussianLayout) {
    if (d.Run({"setxkbmap", "ru"}) != 0) GTEST_SKIP() << "setxkbmap cannot switch the layout";
    plat::SetWindowText(edit, "");
    // The keys of "Фланец" on a Russian keyboard: A K F Y T W, the first with Shift.
    unsigned shift = XKeysymToKeycode(d.display(), XK_Shift_L);
    // Key codes name places on the keyboard whatever the layout, so 38 with Shift gives "Ф" and 45
    // gives "л" once the layout is Russian.
    std::vector<unsigned> codes = {38, 45, 41, 29, 28, 25};
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i == 0) d.KeyCode(shift, true);
        d.KeyCode(codes[i], true);
        d.KeyCode(codes[i], false);
        if (i == 0) d.KeyCode(shift, false);
    }
    d.Sync();
    // The field holds code page text, one byte for each of these letters, so six bytes are the
    // whole word; in UTF-8 it would be twelve.
    Pump([&] { return plat::WindowText(edit).size() >= 6; });
    d.Run({"setxkbmap", "us"});
    EXPECT_EQ(plat::CodePageToUtf8(plat::WindowText(edit)), "Фланец");
}

TEST_F(KeysOnDesktop, KeysWithoutACharacterTypeNothing) {
    plat::SetWindowText(edit, "x");
    // The "y" typed after these keys also ends the wait: keys arrive in order, so once it is in
    // the text the earlier ones have been handled.
    for (KeySym k : {XK_F1, XK_Left, XK_Home, XK_Shift_L, XK_Control_L, XK_Insert}) d.Key(k);
    d.Type("y");
    Pump([&] { return plat::WindowText(edit).size() >= 2; });
    EXPECT_EQ(plat::WindowText(edit), "yx") << "Left and Home moved the caret, nothing was typed";
}

// The keys of each entry of the view's accelerator table, pressed on the
// keyboard, give that entry's command.
TEST_F(KeysOnDesktop, EveryViewAcceleratorGivesItsCommand) {
    plat::HACCEL table = plat::LoadAccelerators(ViewerModule(), plat::ResId(unsigned(IDA_VIEW)));
    ASSERT_NE(table, nullptr);
    // Frees the table on every way out, including the return an ASSERT makes in the middle of the
    // loop.
    struct Free {
        plat::HACCEL table;
        ~Free() { plat::DestroyAcceleratorTable(table); }
    } free{table};
    // The first call, given no buffer, returns the number of entries; the second fills the vector
    // made to that size.
    std::vector<plat::ACCEL> entries(size_t(plat::CopyAcceleratorTable(table, nullptr, 0)));
    plat::CopyAcceleratorTable(table, entries.data(), int(entries.size()));
    ASSERT_GT(entries.size(), 20u);
    plat::SetFocus(frame);
    // Letters are worked out in the loop; other virtual keys are looked up here. One that is
    // absent yields 0 and fails the ASSERT below, so a new key in the view's table needs its line
    // here.
    std::map<int, KeySym> virtualKeys = {
        {plat::VK_ADD, XK_KP_Add},   {plat::VK_SUBTRACT, XK_KP_Subtract}, {plat::VK_LEFT, XK_Left},
        {plat::VK_RIGHT, XK_Right},  {plat::VK_UP, XK_Up},                {plat::VK_DOWN, XK_Down},
        {plat::VK_ESCAPE, XK_Escape}, {plat::VK_F9, XK_F9},               {plat::VK_F3, XK_F3},
        {plat::VK_F1, XK_F1},         {plat::VK_OEM_PLUS, XK_equal},      {plat::VK_OEM_MINUS, XK_minus},
    };
    bool russian = false;
    int tried = 0;
    for (const plat::ACCEL& a : entries) {
        SCOPED_TRACE("key " + std::to_string(a.key) + " flags " + std::to_string(a.fVirt));
        std::vector<KeySym> modifiers;
        if (a.fVirt & plat::FCONTROL) modifiers.push_back(XK_Control_L);
        if (a.fVirt & plat::FSHIFT) modifiers.push_back(XK_Shift_L);
        if (a.fVirt & plat::FALT) modifiers.push_back(XK_Alt_L);
        received.clear();
        if (a.fVirt & plat::FVIRTKEY) {
            // The unshifted keysym is used, 'C' giving XK_a + 2, that is XK_c; Shift is pressed
            // only if the entry's flags ask for it.
            KeySym sym = a.key >= 'A' && a.key <= 'Z' ? KeySym(XK_a + (a.key - 'A')) : virtualKeys[a.key];
            ASSERT_NE(sym, 0u);
            d.Key(sym, modifiers);
        } else {
            // A character with Alt: Latin ones on the US layout, Cyrillic on
            // the Russian one (at the key of the same place).
            bool cyrillic = a.key >= 0xC0;
            if (cyrillic != russian) {
                // An entry passed over because the layout cannot be switched is not counted in
                // tried, so the comparison at the end still fails.
                if (d.Run({"setxkbmap", cyrillic ? "ru" : "us"}) != 0) continue;
                russian = cyrillic;
            }
            std::string utf8 = plat::CodePageToUtf8(std::string(1, char(a.key)));
            bool upper = cyrillic ? utf8 == "М" || utf8 == "Т" : (a.key >= 'A' && a.key <= 'Z');
            // Finds the Latin letter on the same key: "М" and "м" give 'v', any other Cyrillic
            // character 'n'. Only М and Т are provided for; another letter in the table would need
            // its own key here and below.
            char latin = char(std::tolower(cyrillic ? (utf8 == "М" || utf8 == "м" ? 'v' : 'n') : char(a.key)));
            if (upper) modifiers.push_back(XK_Shift_L);
            unsigned code = XKeysymToKeycode(d.display(), XK_a + (latin - 'a'));
            if (russian) code = latin == 'v' ? 55 : 57; // the keys of V and N
            std::vector<unsigned> held;
            for (KeySym m : modifiers) held.push_back(XKeysymToKeycode(d.display(), m));
            for (unsigned m : held) d.KeyCode(m, true);
            d.KeyCode(code, true);
            d.KeyCode(code, false);
            // Modifiers are released in the reverse of the order they were pressed, after the key
            // itself, so they are down for the whole stroke.
            for (auto m = held.rbegin(); m != held.rend(); ++m) d.KeyCode(*m, false);
            d.Sync();
        }
        ++tried;
        bool arrived = Pump(
            [&] {
                for (const plat::MSG& m : received)
                    if (m.message == plat::WM_COMMAND) return true;
                return false;
            },
            table);
        ASSERT_TRUE(arrived);
        plat::UINT command = 0;
        // The low word of wParam is the command's number. Should several commands have arrived,
        // the last one is compared.
        for (const plat::MSG& m : received)
            if (m.message == plat::WM_COMMAND) command = plat::LOWORD(m.wParam);
        EXPECT_EQ(command, a.cmd);
    }
    if (russian) d.Run({"setxkbmap", "us"});
    EXPECT_EQ(tried, int(entries.size()));
}

// Calls the two lookup functions directly and needs neither desktop nor window. A result of 0
// means the key has no character, as with dead keys and F1, or no virtual key, as with the last
// case.
TEST(KeysymTables, CharactersAndVirtualKeysWithoutAnInputMethod) {
    EXPECT_EQ(plat::KeysymCharacter(XK_period), U'.');
    EXPECT_EQ(plat::KeysymCharacter(XK_asciitilde), U'~');
    EXPECT_EQ(plat::KeysymCharacter(XK_KP_Decimal), U'.');
    EXPECT_EQ(plat::KeysymCharacter(XK_KP_7), U'7');
    EXPECT_EQ(plat::KeysymCharacter(XK_Cyrillic_ef), U'ф');
    EXPECT_EQ(plat::KeysymCharacter(XK_Cyrillic_EF), U'Ф');
    EXPECT_EQ(plat::KeysymCharacter(XK_Cyrillic_yu), U'ю');
    EXPECT_EQ(plat::KeysymCharacter(XK_Cyrillic_HARDSIGN), U'Ъ');
    EXPECT_EQ(plat::KeysymCharacter(XK_Cyrillic_io), U'ё');
    EXPECT_EQ(plat::KeysymCharacter(XK_dead_acute), 0u);
    EXPECT_EQ(plat::KeysymCharacter(XK_F1), 0u);
    EXPECT_EQ(plat::KeysymVirtualKey(XK_KP_Add, 86), plat::VK_ADD);
    EXPECT_EQ(plat::KeysymVirtualKey(XK_KP_Decimal, 91), plat::VK_DECIMAL);
    EXPECT_EQ(plat::KeysymVirtualKey(XK_KP_3, 89), plat::VK_NUMPAD0 + 3);
    EXPECT_EQ(plat::KeysymVirtualKey(XK_F12, 96), plat::VK_F1 + 11);
    EXPECT_EQ(plat::KeysymVirtualKey(XK_period, 60), plat::VK_OEM_PERIOD);
    // A Cyrillic letter: the key of its place on a US keyboard.
    EXPECT_EQ(plat::KeysymVirtualKey(XK_Cyrillic_em, 55), 'V');
    // The letter "х" sits on the key that is "[" on a US keyboard, so the key code decides the
    // result, not the character.
    EXPECT_EQ(plat::KeysymVirtualKey(XK_Cyrillic_ha, 34), plat::VK_OEM_4);
    EXPECT_EQ(plat::KeysymVirtualKey(XK_dead_grave, 49), plat::VK_OEM_3);
    EXPECT_EQ(plat::KeysymVirtualKey(XK_VoidSymbol, 250), 0);
}

} // namespace

}  // namespace keys_desktop_test
