// The viewer's menus from the keyboard on a desktop of their own: F10, Alt
// and Alt with a title's letter in either keyboard layout open them, the
// arrows and the pointer walk them, an item runs by its letter, and help
// asked for says that none is installed. Popups are found as the program's
// mapped windows other than the frame; which title a popup belongs to, by
// where it stands.
#include "desktop.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "../../support/temp_dir.h"
#include "platform/ui/sysparams.h"

namespace menus_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::WaitFor;

class MenusDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        Z5_NEED_DESKTOP();
        std::filesystem::create_directories(dir.file("config"));
        std::filesystem::create_directories(dir.file("run"));
        chmod(dir.file("run").c_str(), 0700);
        std::string demo = dir.file("demo.zdr");
        ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + demo + "' >/dev/null").c_str()), 0);
        int err = open(dir.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid = z5desk::Spawn({Z5_VIEWER, demo},
                            {"DISPLAY=" + d.name(), "XDG_CONFIG_HOME=" + dir.file("config"),
                             "XDG_DATA_HOME=" + dir.file("config/data"), "XDG_RUNTIME_DIR=" + dir.file("run")}, err);
        close(err);
        // The frame, painted (the menu's titles drawn) and holding the keyboard.
        frame = d.FrameOf(unsigned(pid));
        ASSERT_NE(frame, 0u);
        ASSERT_TRUE(WaitFor([&] {
            Desktop::Shot s = d.Screenshot(frame);
            return s.Count(0, 0, 60, menuHeight, Desktop::Shot::Dark) > 10;
        }, 30000));
        f = d.Place(frame);
        XSetInputFocus(d.display(), frame, RevertToParent, CurrentTime);
        d.Sync();
    }
    void TearDown() override {
        if (d.display()) d.Run({"setxkbmap", "-layout", "us"});
        z5desk::End(pid);
        if (HasFailure()) {
            std::ifstream in(dir.file("stderr.txt"));
            std::cerr << "the viewer said: " << in.rdbuf() << "\n";
        }
    }

    // The program's mapped windows other than the frame: its popups.
    std::vector<::Window> Popups() {
        std::vector<::Window> out;
        for (::Window w : d.WindowsOf(unsigned(pid)))
            if (w != frame) out.push_back(w);
        return out;
    }
    // Waits until that many popups are open; the innermost one's place.
    XRectangle Open(size_t count) {
        std::vector<::Window> p;
        bool ok = WaitFor([&] {
            p = Popups();
            return p.size() == count;
        }, 5000);
        EXPECT_TRUE(ok) << count << " popups expected, " << p.size() << " open";
        if (!ok) d.Screenshot().Keep("menus_failed_" + std::to_string(++failures) + ".png");
        if (p.empty()) return {0, 0, 0, 0};
        // The innermost is the rightmost.
        XRectangle r = d.Place(p.front());
        for (::Window w : p)
            if (d.Place(w).x > r.x) r = d.Place(w);
        return r;
    }
    // The dialog window the program shows (a box, the About dialog), given
    // the keyboard as a click on it would; 0 when none shows.
    ::Window Dialog() {
        ::Window dialog = 0;
        WaitFor([&] {
            for (::Window w : Popups())
                if (d.Cardinal(w, d.A("_NET_WM_WINDOW_TYPE")) == d.A("_NET_WM_WINDOW_TYPE_DIALOG") && d.Viewable(w))
                    dialog = w;
            return dialog != 0;
        }, 10000);
        if (dialog) {
            XSetInputFocus(d.display(), dialog, RevertToParent, CurrentTime);
            d.Sync();
        }
        return dialog;
    }
    // Return closes it; the frame has the keyboard again.
    void CloseDialog() {
        d.Key(XK_Return);
        Open(0);
        XSetInputFocus(d.display(), frame, RevertToParent, CurrentTime);
        d.Sync();
    }
    void Alt(KeySym key) { d.Key(key, {XK_Alt_L}); }

    Desktop& d = Desktop::Get();
    z5test::TempDir dir;
    pid_t pid = -1;
    int failures = 0;
    ::Window frame = 0;
    XRectangle f{};
    const int menuHeight = plat::GetSystemMetrics(plat::SM_CYMENU);
};

TEST_F(MenusDesktop, TheKeyboardOpensAndWalksTheMenuBar) {
    // F10: the first title's popup, below it.
    d.Key(XK_F10);
    XRectangle file = Open(1);
    EXPECT_EQ(file.x, f.x);
    EXPECT_EQ(file.y, f.y + menuHeight);
    d.Screenshot().Keep("menus_f10.png");
    // Right and Left walk along the bar, round its ends; on the item of a
    // submenu ("Масштабирование", the first of "Вид") Right opens that.
    d.Key(XK_Right);
    XRectangle view = file;
    EXPECT_TRUE(WaitFor([&] { return (view = Open(1)).x > file.x; }, 5000));
    d.Key(XK_Down);
    d.Key(XK_Right);
    XRectangle help = view;
    EXPECT_TRUE(WaitFor([&] { return (help = Open(1)).x > view.x; }, 5000));
    d.Key(XK_Right);
    EXPECT_TRUE(WaitFor([&] { return Open(1).x == file.x; }, 5000));
    d.Key(XK_Left);
    EXPECT_TRUE(WaitFor([&] { return Open(1).x == help.x; }, 5000));
    d.Key(XK_Escape);
    Open(0);
    // Alt alone, pressed and released.
    d.Key(XK_Alt_L);
    EXPECT_EQ(Open(1).x, file.x);
    d.Key(XK_Escape);
    Open(0);

    // Alt with the letter of "&Файл", "&Вид", "&Справка": the same keys in
    // either layout.
    struct Case {
        const char* layout;
        KeySym key;
        short x;
    };
    const Case cases[] = {
        {"us", XK_a, file.x},           {"us", XK_d, view.x},           {"us", XK_c, help.x},
        {"ru", XK_Cyrillic_ef, file.x}, {"ru", XK_Cyrillic_ve, view.x}, {"ru", XK_Cyrillic_es, help.x},
    };
    for (const Case& c : cases) {
        d.Run({"setxkbmap", "-layout", c.layout});
        Alt(c.key);
        EXPECT_EQ(Open(1).x, c.x) << c.layout << " " << XKeysymToString(c.key);
        d.Key(XK_Escape);
        Open(0);
    }
    d.Run({"setxkbmap", "-layout", "us"});

    // "Масштабирование", the first item of "Вид", opens beside it with
    // Right; Escape closes it alone.
    Alt(XK_d);
    Open(1);
    d.Key(XK_Right);
    EXPECT_EQ(Open(2).x, view.x + view.width);
    d.Key(XK_Escape);
    Open(1);
    // So does the pointer on it, and on the next item it closes again.
    d.MoveTo(view.x + 20, view.y + menuHeight / 2 + 1);
    d.MoveTo(view.x + 22, view.y + menuHeight / 2);
    EXPECT_EQ(Open(2).x, view.x + view.width);
    d.Screenshot().Keep("menus_hover.png");
    d.MoveTo(view.x + 22, view.y + menuHeight + menuHeight / 2);
    Open(1);
    // The pointer on another title of the bar opens that one.
    d.MoveTo(help.x + 10, f.y + menuHeight / 2);
    d.MoveTo(help.x + 12, f.y + menuHeight / 2);
    EXPECT_TRUE(WaitFor([&] { return Open(1).x == help.x; }, 5000));
    d.Key(XK_Escape);
    Open(0);
    d.MoveTo(f.x + f.width / 2, f.y + f.height / 2);

    // An item by its letter: "&О программе..." is the key J of the Latin layout.
    Alt(XK_c);
    Open(1);
    d.Key(XK_j);
    EXPECT_NE(Dialog(), 0u) << "the About dialog";
    CloseDialog();
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0);
}

TEST_F(MenusDesktop, HelpAskedForWithoutAHelpFileSaysSo) {
    // "Справка" > "Содержание", its first item.
    Alt(XK_c);
    Open(1);
    d.Key(XK_Return);
    EXPECT_NE(Dialog(), 0u) << "no box after Help contents";
    d.Screenshot().Keep("menus_no_help.png");
    CloseDialog();
    // F1 on an item of an open menu.
    Alt(XK_d);
    Open(1);
    d.Key(XK_Down);
    d.Key(XK_F1);
    EXPECT_NE(Dialog(), 0u) << "no box after F1 on a menu item";
    CloseDialog();
}

// Ctrl+Q, on the key of Q in the Russian layout too, ends the viewer as
// closing its window does.
TEST_F(MenusDesktop, CtrlQEndsTheViewer) {
    d.Run({"setxkbmap", "-layout", "ru"});
    d.Key(XK_Cyrillic_shorti, {XK_Control_L});
    int status = -1;
    EXPECT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10000)) << "Ctrl+Q left it running";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    pid = -1;
}

TEST_F(MenusDesktop, AnotherClientHoldingTheKeyboardHangsNothing) {
    // The keys are another client's: F10 reaches nobody here.
    ASSERT_EQ(XGrabKeyboard(d.display(), d.root(), False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    d.Key(XK_F10);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(Popups().empty());
    // A menu opened by the pointer meanwhile cannot take the keyboard; it
    // opens all the same and closes with the keys once they are free.
    d.Click(f.x + 12, f.y + menuHeight / 2);
    Open(1);
    XUngrabKeyboard(d.display(), CurrentTime);
    d.Sync();
    d.Key(XK_Escape);
    Open(0);
    d.Key(XK_F10);
    Open(1);
    d.Key(XK_Escape);
    Open(0);
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0);
}

} // namespace

} // namespace menus_desktop_test
