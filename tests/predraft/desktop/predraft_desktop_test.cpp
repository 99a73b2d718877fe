// The suite's shell on a desktop of its own (Xvfb with a window manager): the
// drawing options dialog driven with the mouse as a user drives it, its
// controls read from screenshots.
#include "tests/viewer/desktop/desktop.h"

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace predraft_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::WaitFor;

// The dialog template's size in dialog units (the part's form).
constexpr int kDialogWidth = 375, kDialogHeight = 175;

// predraft-host on a holed box, on the desktop; the drawing goes to
// holed.zdr.
class Host {
public:
    // out: the drawing's name in the folder.
    explicit Host(z5test::TempDir& dir, const std::string& out = "holed.zdr") : dir_(dir), out_(out) {
        std::filesystem::create_directories(dir.file("config"));
        std::filesystem::create_directories(dir.file("run"));
        chmod(dir.file("run").c_str(), 0700);
        model_ = dir.file("holed.step");
        pid_t maker = z5desk::Spawn({Z5_STEPMAKE, model_, "holed:40,30,20,5,10"}, {});
        int status = -1;
        if (maker > 0) waitpid(maker, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        int err = open(dir.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Through a shell that keeps its standard output and becomes it.
        pid_ = z5desk::Spawn({"sh", "-c", "out=$1; shift; exec \"$@\" >\"$out\"", "sh", dir.file("stdout.txt"),
                              Z5_PREDRAFT_HOST, model_, "-o", Out()},
                             {"DISPLAY=" + Desktop::Get().name(), "XDG_CONFIG_HOME=" + dir.file("config"),
                              "XDG_DATA_HOME=" + dir.file("config/data"), "XDG_RUNTIME_DIR=" + dir.file("run")},
                             err);
        if (err >= 0) close(err);
    }
    ~Host() { z5desk::End(pid_); }
    // Ends the program as a user's kill does (SIGTERM, then SIGKILL).
    void End() { z5desk::End(pid_); }

    std::string Out() const { return dir_.file(out_); }
    pid_t pid() const { return pid_; }
    std::string Errors() const { return Read("stderr.txt"); }
    std::string Output() const { return Read("stdout.txt"); }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir_.file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The viewable window of the program with that title; 0 when there is none.
    ::Window Named(const std::string& title) {
        Desktop& d = Desktop::Get();
        for (::Window w : d.WindowsOf(unsigned(pid_)))
            if (d.Text(w, d.A("_NET_WM_NAME")) == title) return w;
        return 0;
    }
    // How many viewable windows of the program have that title.
    int CountNamed(const std::string& title) {
        Desktop& d = Desktop::Get();
        int n = 0;
        for (::Window w : d.WindowsOf(unsigned(pid_))) n += d.Text(w, d.A("_NET_WM_NAME")) == title;
        return n;
    }
    ::Window WaitNamed(const std::string& title) {
        ::Window found = 0;
        WaitFor([&] { return (found = Named(title)) != 0; }, 30000);
        return found;
    }
    // Asks the window to close, as the window manager's close button does.
    void Close(::Window w) {
        Desktop& d = Desktop::Get();
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = d.A("WM_PROTOCOLS");
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(d.A("WM_DELETE_WINDOW"));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(d.display(), w, False, NoEventMask, &event);
        XFlush(d.display());
    }
    // The exit status once it ended, -1 when it did not within the time.
    int Wait(int milliseconds = 30000) {
        int status = -1;
        if (!WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, milliseconds)) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    z5test::TempDir& dir_;
    std::string out_;
    std::string model_;
    pid_t pid_ = -1;
};

// The options dialog on the screen: where its controls are, from the
// template's dialog units, and what they show.
class OptionsDialog {
public:
    explicit OptionsDialog(::Window window) : window_(window) {
        Desktop& d = Desktop::Get();
        place_ = d.Place(window);
        baseX_ = int(std::lround(place_.width * 4.0 / kDialogWidth));
        baseY_ = int(std::lround(place_.height * 8.0 / kDialogHeight));
    }
    int X(int dlu) const { return place_.x + dlu * baseX_ / 4; }
    int Y(int dlu) const { return place_.y + dlu * baseY_ / 8; }

    // The check picture of the views tree's row (control 102 at 12, 22):
    // rows of 18 pixels, the 20-pixel picture 2 pixels in, inside a
    // 1-pixel border.
    void ClickView(int row) { Desktop::Get().Click(X(12) + 13, Y(22) + 10 + 18 * row); }
    // The row's name: it selects the row without ticking it.
    void SelectView(int row) { Desktop::Get().Click(X(12) + 40, Y(22) + 10 + 18 * row); }
    // The choose-all box (117 at 8, 138, 10 high): a 13-pixel box at the
    // left, centred on the control's height.
    int BoxLeft() const { return X(8); }
    int BoxTop() const { return Y(138) + (Y(148) - Y(138) - 13) / 2; }
    void ClickChooseAll() { Desktop::Get().Click(BoxLeft() + 6, BoxTop() + 6); }
    void ClickCreate(bool quick = false) {
        Desktop& d = Desktop::Get();
        if (!quick) return d.Click(X(98 + 25), Y(157 + 7));
        d.MoveTo(X(98 + 25), Y(157 + 7));
        XTestFakeButtonEvent(d.display(), 1, True, CurrentTime);
        XTestFakeButtonEvent(d.display(), 1, False, CurrentTime);
        d.Sync();
    }
    // The scale box's arrow (combo box 103 at 140, 12, 52 wide): drops its
    // list.
    void ClickScaleArrow() { Desktop::Get().Click(X(192) - 6, Y(12) + 6); }
    // The button pressed and let go away from it: it has the focus, and is
    // not clicked ("С&правка" 9 at 222, 157).
    void FocusHelp() {
        Desktop& d = Desktop::Get();
        d.MoveTo(X(222 + 25), Y(157 + 7));
        XTestFakeButtonEvent(d.display(), 1, True, CurrentTime);
        d.Sync();
        d.MoveTo(X(222 + 25), Y(150));
        XTestFakeButtonEvent(d.display(), 1, False, CurrentTime);
        d.Sync();
    }
    // The pixels of the scale box's field and of the views tree's rows.
    static std::vector<uint32_t> Pixels(const Desktop::Shot& s, int left, int top, int right, int bottom) {
        std::vector<uint32_t> pixels;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) pixels.push_back(s.At(x, y));
        return pixels;
    }
    std::vector<uint32_t> ScaleField(const Desktop::Shot& s) const {
        return Pixels(s, X(140) + 2, Y(12) + 2, X(180), Y(12) + 12);
    }
    // Of the views tree's rows, the lines its selection stands on: the tree
    // shows the selection in the highlight colour with a focus frame while it
    // has the focus, in the face colour without.
    std::vector<uint32_t> TreeRows(const Desktop::Shot& s) const {
        std::vector<uint32_t> lines;
        for (int y = Y(22) + 2; y < Y(22) + 7 * 18; ++y)
            lines.push_back(s.Count(X(12) + 24, y, X(88) - 2, y + 1,
                                    [](uint32_t p) { return p == 0x000080 || p == 0xC0C0C0; }) > 8);
        return lines;
    }
    // The scale box's text as another program reads what it copies (empty
    // without xclip): the click puts the keys in the box.
    std::string ScaleText() const {
        Desktop& d = Desktop::Get();
        const std::string display = "DISPLAY=" + d.name();
        // The clipboard holds a mark of the test's own until the box's text comes.
        z5desk::Output("printf '#' | " + display + " xclip -selection clipboard >/dev/null 2>&1");
        d.Click(X(140) + 12, Y(12) + 6);
        d.Key(XK_a, {XK_Control_L});
        d.Key(XK_c, {XK_Control_L});
        std::string text;
        z5desk::WaitFor(
            [&] {
                text = z5desk::Output(display + " timeout 5 xclip -o -selection clipboard 2>/dev/null");
                return !text.empty() && text != "#";
            },
            20000);
        return text == "#" ? std::string() : text;
    }
    // The scale box's text (combo box 103 at 140, 12): the click puts the
    // caret in it, the keys put text in place of what it held.
    void TypeScale(const std::string& text) {
        Desktop& d = Desktop::Get();
        d.Click(X(140) + 12, Y(12) + 6);
        d.Key(XK_End);
        for (int i = 0; i < 6; ++i) d.Key(XK_BackSpace);
        d.Type(text);
    }

    enum class Box { Empty, Some, All };
    // The choose-all box's state, from its inside: a tick is black, the
    // third state a grey square, an empty box white.
    Box ChooseAll(const Desktop::Shot& s) const {
        const int l = BoxLeft() + 2, t = BoxTop() + 2;
        const int dark = s.Count(l, t, l + 9, t + 9, Desktop::Shot::Dark);
        const int grey = s.Count(l, t, l + 9, t + 9, [](uint32_t p) {
            return !Desktop::Shot::Dark(p) && std::min({(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF}) < 200;
        });
        return dark > 4 ? Box::All : grey > 9 ? Box::Some : Box::Empty;
    }
    // Black text: an enabled control; a disabled one draws it grey.
    bool CreateEnabled(const Desktop::Shot& s) const {
        return s.Count(X(98) + 6, Y(157) + 4, X(148) - 6, Y(171) - 4, Desktop::Shot::Dark) > 10;
    }
    // The "Активный вид" group's title (121 at 100, 2).
    bool ActiveViewEnabled(const Desktop::Shot& s) const {
        return s.Count(X(100) + 10, Y(2), X(100) + 80, Y(2) + 13, Desktop::Shot::Dark) > 10;
    }
    // Dark pixels of a row's check picture.
    int ViewInk(const Desktop::Shot& s, int row) const {
        const int x = X(12) + 3, y = Y(22) + 1 + 18 * row;
        return s.Count(x, y, x + 20, y + 18, Desktop::Shot::Dark);
    }
    Desktop::Shot Shot() const { return Desktop::Get().Screenshot(); }
    // The views tree is painted: its seven names are inked.
    bool Painted(const Desktop::Shot& s) const {
        return s.Count(X(12) + 24, Y(22), X(88), Y(22) + 7 * 18, Desktop::Shot::Dark) > 150;
    }
    // Waits until the painted dialog shows the states; the last screenshot
    // stays.
    bool WaitFor(Box box, bool create, bool active, int milliseconds = 10000) {
        return z5desk::WaitFor(
            [&] {
                last_ = Shot();
                return Painted(last_) && ChooseAll(last_) == box && CreateEnabled(last_) == create &&
                       ActiveViewEnabled(last_) == active;
            },
            milliseconds);
    }
    const Desktop::Shot& Last() const { return last_; }
    ::Window window() const { return window_; }

private:
    ::Window window_;
    XRectangle place_;
    int baseX_ = 6, baseY_ = 12;
    Desktop::Shot last_;
};

const std::string kTitle = "Параметры чертежа";
// The box that tells where the sheet went, or why it did not.
const std::string kToldTitle = "Чертёж";

} // namespace

class PreDraftDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        Z5_NEED_DESKTOP();
        if (!Desktop::Get().HasXTest()) GTEST_SKIP() << "no XTest";
    }
    // The host's options dialog once it is painted, with the first view
    // ticked by a click; 0 when it did not come so.
    static ::Window FirstViewTicked(Host& host) {
        const ::Window window = host.WaitNamed(kTitle);
        if (!window) return 0;
        OptionsDialog dialog(window);
        if (!dialog.WaitFor(OptionsDialog::Box::Empty, false, false)) return 0;
        dialog.ClickView(0);
        return dialog.WaitFor(OptionsDialog::Box::Some, true, true) ? window : 0;
    }
    // The box that tells what "Создать" did, once it is shown with the
    // keyboard: its text as Ctrl+C copies it (empty without xclip); Return
    // closes it.
    static std::string Told(Host& host) {
        Desktop& d = Desktop::Get();
        ::Window box = 0;
        if (!WaitFor([&] { return (box = host.Named(kToldTitle)) != 0 && d.HasKeyboard(box); }, 30000) ||
            !d.Painted(box)) {
            d.Screenshot().Keep("predraft-no-box.png");
            ADD_FAILURE() << "no box told what was done";
            return "";
        }
        std::string text;
        if (std::system("command -v xclip >/dev/null 2>&1") == 0) {
            d.Key(XK_c, {XK_Control_L});
            WaitFor(
                [&] {
                    text = z5desk::Output("DISPLAY=" + d.name() +
                                          " timeout 5 xclip -o -selection clipboard 2>/dev/null");
                    return !text.empty();
                },
                5000);
        }
        d.Key(XK_Return);
        EXPECT_TRUE(WaitFor([&] { return host.Named(kToldTitle) == 0; }, 5000)) << "Return left the box";
        return text;
    }
    z5test::TempDir dir;
};

// One view ticked leaves the choose-all box in its third state and enables
// "Создать" and the active view's group; the box unticks and ticks all; a
// click on "Создать" builds the sheet, which is written, and where said, at
// once, while the model's 3D window stays open: a user who then ends the
// program keeps it.
TEST_F(PreDraftDesktop, ViewsTickedWithTheMouseMakeTheSheet) {
    Host host(dir);
    ::Window window = host.WaitNamed(kTitle);
    ASSERT_NE(window, 0u) << host.Errors();
    OptionsDialog dialog(window);
    // Nothing chosen: the box empty, "Создать" and the group disabled.
    ASSERT_TRUE(dialog.WaitFor(OptionsDialog::Box::Empty, false, false)) << host.Errors();
    const int unticked = dialog.ViewInk(dialog.Last(), 6);
    dialog.Last().Keep("predraft-options-none.png");

    dialog.ClickView(0);
    EXPECT_TRUE(dialog.WaitFor(OptionsDialog::Box::Some, true, true));
    dialog.Last().Keep("predraft-options-one.png");
    EXPECT_GT(dialog.ViewInk(dialog.Last(), 0), unticked);
    EXPECT_EQ(dialog.ViewInk(dialog.Last(), 6), unticked);
    // The active view's group follows the selected row: disabled for a view
    // not chosen, "Создать" staying enabled.
    dialog.SelectView(1);
    EXPECT_TRUE(dialog.WaitFor(OptionsDialog::Box::Some, true, false));
    dialog.SelectView(0);
    EXPECT_TRUE(dialog.WaitFor(OptionsDialog::Box::Some, true, true));

    // From some, the box unticks every view; then it ticks them all.
    dialog.ClickChooseAll();
    EXPECT_TRUE(dialog.WaitFor(OptionsDialog::Box::Empty, false, false));
    EXPECT_EQ(dialog.ViewInk(dialog.Last(), 0), unticked);
    dialog.ClickChooseAll();
    EXPECT_TRUE(dialog.WaitFor(OptionsDialog::Box::All, true, true));
    dialog.Last().Keep("predraft-options-all.png");
    for (int row = 0; row < 7; ++row) EXPECT_GT(dialog.ViewInk(dialog.Last(), row), unticked) << row;
    dialog.ClickChooseAll();
    EXPECT_TRUE(dialog.WaitFor(OptionsDialog::Box::Empty, false, false));

    // One view chosen again, and "Создать" builds the sheet.
    dialog.ClickView(0);
    ASSERT_TRUE(dialog.WaitFor(OptionsDialog::Box::Some, true, true));
    dialog.ClickCreate();
    if (!WaitFor([&] { return host.Named(kTitle) == 0; }, 20000)) {
        ADD_FAILURE() << "the dialog stays";
        Desktop::Get().Screenshot().Keep("predraft-options-stays.png");
    }
    EXPECT_TRUE(WaitFor([&] { return host.Output() == host.Out() + ": 1 view\n"; }, 30000))
        << "said: \"" << host.Output() << "\"; " << host.Errors();
    const std::string told = Told(host);
    if (!told.empty()) {
        EXPECT_NE(told.find("Чертёж записан в файл"), std::string::npos) << told;
        EXPECT_NE(told.find(host.Out()), std::string::npos) << told;
        EXPECT_TRUE(told.find("\n1 вид") != std::string::npos && told.find("1 вида") == std::string::npos)
            << told;
    }
    const std::string written = host.Read("holed.zdr");
    EXPECT_GT(written.size(), 0u);
    // The model stays shown until its window is closed.
    ::Window model = host.Named("3D");
    ASSERT_NE(model, 0u) << "the 3D window went with the sheet";
    EXPECT_TRUE(Desktop::Get().Viewable(model));
    host.End();
    EXPECT_EQ(host.Read("holed.zdr"), written);
}

// Return without a chosen view leaves the dialog open; the dialog closed by
// the window manager builds nothing, as "Отмена".
TEST_F(PreDraftDesktop, ReturnWithoutAViewAndTheWindowManagersCloseBuildNothing) {
    Host host(dir);
    ::Window window = host.WaitNamed(kTitle);
    ASSERT_NE(window, 0u) << host.Errors();
    OptionsDialog dialog(window);
    ASSERT_TRUE(dialog.WaitFor(OptionsDialog::Box::Empty, false, false));
    // The tree has the focus: Return presses the disabled default button.
    dialog.ClickView(0);
    ASSERT_TRUE(dialog.WaitFor(OptionsDialog::Box::Some, true, true));
    // Past the double-click time: a second press on the same box at once is
    // a double-click, which a check box of the tree swallows.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    dialog.ClickView(0);
    ASSERT_TRUE(dialog.WaitFor(OptionsDialog::Box::Empty, false, false));
    Desktop::Get().Key(XK_Return);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(host.Named(kTitle), 0u) << "Return closed the dialog without a view";
    host.Close(window);
    EXPECT_TRUE(WaitFor([&] { return host.Named(kTitle) == 0; }));
    ::Window model = host.WaitNamed("3D");
    ASSERT_NE(model, 0u);
    host.Close(model);
    EXPECT_EQ(host.Wait(), 4) << host.Errors();
    EXPECT_NE(host.Errors().find("no sheet was built"), std::string::npos) << host.Errors();
    EXPECT_FALSE(std::filesystem::exists(host.Out()));
}

// A bad scale and "Создать": the range message, one box of nobody's over the
// modal dialog, has the keyboard at once and the dialog's title; Return
// closes it without a click, and the keys go back to the dialog, whose scale
// box takes a sound scale and whose Return builds the sheet.
TEST_F(PreDraftDesktop, TheBadScalesMessageTakesTheKeysAndGivesThemBack) {
    Host host(dir);
    ::Window window = FirstViewTicked(host);
    ASSERT_NE(window, 0u) << host.Errors();
    OptionsDialog dialog(window);
    dialog.TypeScale("0");
    // Pressed and released at once: "Создать" and the scale box losing the
    // focus both find the scale bad, and the one report of it comes up.
    dialog.ClickCreate(true);
    if (!WaitFor([&] { return host.CountNamed(kTitle) >= 2; }, 10000)) {
        Desktop::Get().Screenshot().Keep("predraft-scale-no-box.png");
        FAIL() << "no message box titled as the dialog";
    }
    EXPECT_FALSE(WaitFor([&] { return host.CountNamed(kTitle) >= 3; }, 1500)) << "a second box over the first";
    // Return, with no click, closes the box.
    Desktop::Get().Key(XK_Return);
    if (!WaitFor([&] { return host.CountNamed(kTitle) == 1; }, 5000)) {
        Desktop::Get().Screenshot().Keep("predraft-scale-box-stays.png");
        FAIL() << "Return left the message box";
    }
    ASSERT_EQ(host.Named(kTitle), window);
    // The dialog's keys: a sound scale typed, and Return for "Создать".
    Desktop::Get().Key(XK_End);
    Desktop::Get().Key(XK_BackSpace);
    Desktop::Get().Type("2");
    Desktop::Get().Key(XK_Return);
    if (!WaitFor([&] { return host.Named(kTitle) == 0; }, 20000)) {
        Desktop::Get().Screenshot().Keep("predraft-scale-dialog-stays.png");
        FAIL() << "the dialog did not take the keys";
    }
    Told(host);
    ::Window model = host.WaitNamed("3D");
    ASSERT_NE(model, 0u);
    host.Close(model);
    EXPECT_EQ(host.Wait(), 0) << host.Errors();
    EXPECT_GT(std::filesystem::file_size(host.Out()), 0u);
}

// The scale box's dropped list takes Down, Return and Escape, not the views
// tree nor the dialog; Return on "Справка" says what the dialog does and
// builds nothing;
// Return in the views tree presses "Создать".
TEST_F(PreDraftDesktop, ADroppedScaleListTakesItsKeysAndReturnOnHelpBuildsNothing) {
    Host host(dir);
    ::Window window = host.WaitNamed(kTitle);
    ASSERT_NE(window, 0u) << host.Errors();
    OptionsDialog dialog(window);
    ASSERT_TRUE(dialog.WaitFor(OptionsDialog::Box::Empty, false, false)) << host.Errors();
    dialog.ClickView(1);
    dialog.ClickView(0);
    dialog.SelectView(0);
    ASSERT_TRUE(dialog.WaitFor(OptionsDialog::Box::Some, true, true));
    auto stays = [&](const char* what) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if (host.Named(kTitle) == window) return true;
        ADD_FAILURE() << what << " closed the dialog";
        return false;
    };

    // Return on "Справка": a box that says what the dialog does; Return
    // closes it, and no sheet is built.
    dialog.FocusHelp();
    Desktop::Get().Key(XK_Return);
    if (!WaitFor([&] { return host.CountNamed(kTitle) == 2; }, 10000)) {
        Desktop::Get().Screenshot().Keep("predraft-help-no-box.png");
        FAIL() << "the help button said nothing";
    }
    Desktop::Get().Screenshot().Keep("predraft-help-box.png");
    Desktop::Get().Key(XK_Return);
    if (!WaitFor([&] { return host.CountNamed(kTitle) == 1; }, 5000)) {
        Desktop::Get().Screenshot().Keep("predraft-help-box-stays.png");
        FAIL() << "Return left the help box";
    }
    if (!stays("Return on the help button")) return;

    // The list dropped by the mouse; Down takes the next scale ("2" after
    // "1"), Return closes the list with it. The views tree stays as it was.
    const Desktop::Shot before = dialog.Shot();
    dialog.ClickScaleArrow();
    ASSERT_NE(Desktop::Get().DroppedListOf(unsigned(host.pid())), 0u) << "no list dropped";
    Desktop::Get().Key(XK_Down);
    Desktop::Get().Key(XK_Return);
    EXPECT_TRUE(Desktop::Get().NoDroppedListOf(unsigned(host.pid()))) << "Return left the list";
    if (!stays("Return in the dropped list")) return;
    Desktop::Shot after;
    EXPECT_TRUE(WaitFor([&] {
        after = dialog.Shot();
        return dialog.ScaleField(after) != dialog.ScaleField(before);
    })) << "the scale box shows the same text";
    after.Keep("predraft-scale-chosen.png");
    EXPECT_EQ(dialog.TreeRows(after), dialog.TreeRows(before)) << "Down moved the views tree";
    // Escape closes a dropped list and leaves the dialog.
    dialog.ClickScaleArrow();
    ASSERT_NE(Desktop::Get().DroppedListOf(unsigned(host.pid())), 0u) << "no list dropped";
    Desktop::Get().Key(XK_Escape);
    if (!stays("Escape in the dropped list")) return;

    // Return elsewhere is "Создать".
    Desktop::Get().Key(XK_Return);
    if (!WaitFor([&] { return host.Named(kTitle) == 0; }, 20000)) {
        Desktop::Get().Screenshot().Keep("predraft-return-stays.png");
        FAIL() << "Return did not build the sheet";
    }
    Told(host);
    ::Window model = host.WaitNamed("3D");
    ASSERT_NE(model, 0u);
    host.Close(model);
    EXPECT_EQ(host.Wait(), 0) << host.Errors();
    EXPECT_GT(std::filesystem::file_size(host.Out()), 0u);
}

// The scale box entered by its access key (Alt+М: V on the us layout, М on
// the ru one): Alt+Down drops its list and Escape closes the list alone, the
// choices kept; Alt+Down, Down and Alt+Up choose the next scale, and Return
// builds the sheet.
TEST_F(PreDraftDesktop, AltDownDropsTheScaleListAndEscapeClosesOnlyTheList) {
    struct Layout {
        const char* name;
        KeySym scale;
    };
    for (const Layout& layout : {Layout{"us", XK_v}, Layout{"ru", XK_Cyrillic_em}}) {
        SCOPED_TRACE(layout.name);
        z5test::TempDir run;
        Host host(run);
        ::Window window = FirstViewTicked(host);
        ASSERT_NE(window, 0u) << host.Errors();
        OptionsDialog dialog(window);
        const Desktop::Shot before = dialog.Shot();
        Desktop& d = Desktop::Get();
        d.Run({"setxkbmap", "-layout", layout.name});
        d.Key(layout.scale, {XK_Alt_L});
        d.Key(XK_Down, {XK_Alt_L});
        d.Key(XK_Escape);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        const bool stays = host.Named(kTitle) == window;
        EXPECT_TRUE(stays) << "Escape in the dropped list closed the dialog";
        if (stays) {
            d.Key(XK_Down, {XK_Alt_L});
            d.Key(XK_Down);
            d.Key(XK_Up, {XK_Alt_L});
            const Desktop::Shot chosen = dialog.Shot();
            chosen.Keep(std::string("predraft-alt-down-") + layout.name + ".png");
            EXPECT_NE(dialog.ScaleField(chosen), dialog.ScaleField(before))
                << "the scale box shows the same text";
            d.Key(XK_Return);
            if (!WaitFor([&] { return host.Named(kTitle) == 0; }, 20000)) {
                d.Screenshot().Keep(std::string("predraft-alt-up-stays-") + layout.name + ".png");
                ADD_FAILURE() << "Return after Alt+Up did not build the sheet";
            }
        }
        d.Run({"setxkbmap", "-layout", "us"});
        if (!stays) continue;
        Told(host);
        ::Window model = host.WaitNamed("3D");
        ASSERT_NE(model, 0u);
        host.Close(model);
        EXPECT_EQ(host.Wait(), 0) << host.Errors();
        EXPECT_GT(std::filesystem::file_size(host.Out()), 0u);
    }
}

// The scale box's dropped list as a user leaves it: each way closes it (its
// window unmapped) with the box's scale as it was. Moved so that the views
// tree lies where the list was, a click there selects a view and changes no
// scale (the fault as it was met: the first view's scale became 1:2). Tab
// takes the scale Down went to and moves on: the "2" typed then is not the
// box's. A scale typed into the box is the one its list opens on.
TEST_F(PreDraftDesktop, TheScaleListClosesWhenTheUserLeavesIt) {
    if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xclip";
    Host host(dir);
    const ::Window window = FirstViewTicked(host);
    ASSERT_NE(window, 0u) << host.Errors();
    Desktop& d = Desktop::Get();
    const unsigned long pid = unsigned(host.pid());
    // Room to the right for the moves below.
    ASSERT_TRUE(d.PlaceClient(window, 20, 60));
    // The box's text, as another program reads what it copies.
    auto scale = [&] { return OptionsDialog(window).ScaleText(); };
    const std::string shown = scale();
    ASSERT_EQ(shown, "1:1");
    z5desk::OtherProgram other(900, 0, 60, 40);
    auto drop = [&] {
        z5desk::Refocus(window);
        OptionsDialog(window).ClickScaleArrow();
        return d.DroppedListOf(pid);
    };
    for (z5desk::Leaving way : {z5desk::Leaving::Moved, z5desk::Leaving::OtherProgramClicked,
                                z5desk::Leaving::DesktopClicked, z5desk::Leaving::OtherProgramFocused}) {
        SCOPED_TRACE(z5desk::LeavingName(way));
        ASSERT_NE(drop(), 0u) << "no list dropped";
        EXPECT_TRUE(z5desk::LeaveList(way, window, other, pid));
        EXPECT_EQ(scale(), shown);
    }
    EXPECT_EQ(host.Named(kTitle), window);

    // The tree's third row moved under the list's second one.
    const ::Window list = drop();
    ASSERT_NE(list, 0u);
    const XRectangle l = d.Place(list), g = d.Place(window);
    OptionsDialog dialog(window);
    const int dx = l.x + 20 - (dialog.X(12) + 40), dy = l.y + 24 - (dialog.Y(22) + 10 + 36);
    ASSERT_TRUE(d.PlaceClient(window, g.x + dx, g.y + dy));
    EXPECT_TRUE(d.NoDroppedListOf(pid)) << "the list stays after the move";
    OptionsDialog moved(window);
    const std::vector<uint32_t> rows = moved.TreeRows(moved.Shot());
    moved.SelectView(2);
    EXPECT_TRUE(WaitFor([&] { return moved.TreeRows(moved.Shot()) != rows; }, 5000)) << "the click missed the tree";
    d.Screenshot().Keep("predraft-scale-list-after-move.png");
    moved.SelectView(0);
    EXPECT_EQ(scale(), shown) << "the click chose a scale";

    // Tab after Down: the next scale, and the keys go on.
    ASSERT_NE(drop(), 0u);
    d.Key(XK_Down);
    d.Key(XK_Tab);
    EXPECT_TRUE(d.NoDroppedListOf(pid)) << "Tab left the list";
    d.Type("2");
    EXPECT_EQ(scale(), "2:1");

    // The list opens on the scale typed: 1:2 stands a row above 1:1.
    auto typedRow = [&](const std::string& text) {
        z5desk::Refocus(window);
        moved.TypeScale(text);
        d.Key(XK_Down, {XK_Alt_L});
        const ::Window dropped = d.DroppedListOf(pid);
        const int row = dropped ? z5desk::HighlightedRow(dropped) : -1;
        d.Key(XK_Escape);
        EXPECT_TRUE(d.NoDroppedListOf(pid));
        return row;
    };
    const int half = typedRow("1:2"), one = typedRow("1:1");
    EXPECT_GE(half, 0);
    EXPECT_GT(one, half);
    EXPECT_LT(one - half, 30) << "a row apart";
    EXPECT_EQ(host.Named(kTitle), window);
}

// The fault as it was met: a double click on the scale 1:4, whose row of the
// dropped list lies over «Линии переходов», took the scale and ticked the
// box. A double or triple click on a row over the box takes that row's scale
// and leaves the box as it was; the highlight follows the pointer.
TEST_F(PreDraftDesktop, ADoubleClickOnTheScaleListTicksNothingBeneath) {
    if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xclip";
    Host host(dir);
    const ::Window window = FirstViewTicked(host);
    ASSERT_NE(window, 0u) << host.Errors();
    Desktop& d = Desktop::Get();
    const unsigned long pid = unsigned(host.pid());
    OptionsDialog dialog(window);
    // «Линии переходов» (108 at 104, 74, 90 wide, 10 high): its box at the left.
    auto box = [&](const Desktop::Shot& s) {
        return OptionsDialog::Pixels(s, dialog.X(104), dialog.Y(74), dialog.X(104) + 14, dialog.Y(84));
    };
    const Desktop::Shot before = dialog.Shot();
    std::string taken;
    for (int clicks : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(clicks) + " clicks");
        // From 1:1 each time, the list the same.
        z5desk::Refocus(window);
        dialog.TypeScale("1:1");
        ASSERT_EQ(dialog.ScaleText(), "1:1");
        dialog.ClickScaleArrow();
        const ::Window list = d.DroppedListOf(pid);
        ASSERT_NE(list, 0u) << "no list dropped";
        const XRectangle l = d.Place(list);
        const int x = dialog.X(150), y = dialog.Y(79);
        ASSERT_TRUE(x > l.x && y > l.y && y < l.y + l.height) << "the list is not over the box";
        const int row = (y - l.y) / 16;
        d.MoveTo(x, y);
        EXPECT_TRUE(WaitFor([&] { return z5desk::HighlightedItem(list) == row; }, 5000))
            << "row " << row << " not highlighted: " << z5desk::HighlightedItem(list);
        d.Screenshot().Keep("predraft-scale-list-double-click.png");
        d.Clicks(x, y, clicks);
        EXPECT_TRUE(d.NoDroppedListOf(pid)) << "the list stays";
        // One click takes the row's scale; two and three take the same.
        if (clicks == 1) {
            taken = dialog.ScaleText();
            ASSERT_NE(taken, "1:1") << "a click took no scale";
        } else {
            EXPECT_EQ(dialog.ScaleText(), taken);
        }
        // Seen once the box's text was copied, after the clicks.
        EXPECT_EQ(box(dialog.Shot()), box(before)) << "the box under the list changed";
    }
    EXPECT_EQ(host.Named(kTitle), window);
}

// A sheet that cannot be written is told in a box with the reason, as a
// sheet written is told with its name and views, and the run ends with
// status 5: before anything runs when its folder is not there, and when it
// is built (its folder gone since the start).
TEST_F(PreDraftDesktop, ASheetNotWrittenIsToldInABoxWithTheReason) {
    auto told = [](Host& host) {
        const std::string text = Told(host);
        if (!text.empty()) {
            EXPECT_EQ(text, "Не удалось записать чертёж\r\n" + host.Out() + "\r\nпапки нет");
        }
    };
    {
        Host early(dir, "missing/holed.zdr");
        told(early);
        EXPECT_EQ(early.Wait(), 5) << early.Errors();
    }
    std::filesystem::create_directory(dir.file("out"));
    Host host(dir, "out/holed.zdr");
    ::Window window = FirstViewTicked(host);
    ASSERT_NE(window, 0u) << host.Errors();
    std::filesystem::remove_all(dir.file("out"));
    OptionsDialog(window).ClickCreate();
    told(host);
    ::Window model = host.WaitNamed("3D");
    ASSERT_NE(model, 0u);
    host.Close(model);
    EXPECT_EQ(host.Wait(), 5) << host.Errors();
    EXPECT_NE(host.Errors().find(host.Out() + ": cannot be written: no such folder"), std::string::npos)
        << host.Errors();
    EXPECT_EQ(host.Output(), "");
}

} // namespace predraft_desktop_test
