// The viewer on a desktop of its own (Xvfb with a window manager), driven as
// a user drives it: clicks and keys through XTest, properties and pictures
// read from the X server.
#include "desktop.h"

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../../support/temp_dir.h"
#include "platform/ui/sysparams.h"
#include "viewer/reg_value.h"

namespace viewer_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::WaitFor;

using z5desk::Viewer;

// While it lives, the test is the user of a configuration folder: the
// window settings read and written are that folder's.
class ConfigUser {
public:
    explicit ConfigUser(const std::string& config) {
        if (const char* home = std::getenv("XDG_CONFIG_HOME")) saved_ = home;
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    ~ConfigUser() {
        if (saved_.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
    }

private:
    std::string saved_;
};

// The frame's place (x, y, width, height) and maximised flag in the
// settings a run left in the configuration folder; an empty place when there
// are none.
struct Saved {
    std::vector<int> place;
    bool maximised = false;
};
Saved SavedSettings(const std::string& config) {
    ConfigUser user(config);
    Saved out;
    RegValue settings;
    if (settings.Read(false)) {
        out.place = {settings.frameX, settings.frameY, settings.frameW, settings.frameH};
        out.maximised = settings.flags & RegValue::kMaximised;
    }
    settings.doNotSave = 1;
    return out;
}
std::vector<int> SavedPlace(const std::string& config) { return SavedSettings(config).place; }

// Settings as a run leaves them: the frame's place, maximised or not.
void SaveSettings(const std::string& config, const std::vector<int>& place, bool maximised) {
    ConfigUser user(config);
    RegValue settings;
    settings.frameX = place[0], settings.frameY = place[1], settings.frameW = place[2], settings.frameH = place[3];
    if (maximised) settings.flags |= RegValue::kMaximised;
    EXPECT_TRUE(settings.Write());
    settings.doNotSave = 1;
}

class ViewerDesktop : public ::testing::Test {
protected:
    void SetUp() override { Z5_NEED_DESKTOP(); }
    Desktop& d = Desktop::Get();
    z5test::TempDir dir;
    const int menuHeight = plat::GetSystemMetrics(plat::SM_CYMENU);

    // The place a viewer run that closed left in the settings.
    std::vector<int> PlaceSavedByAnEarlierRun() {
        Viewer earlier(dir);
        ::Window frame = earlier.Frame();
        EXPECT_NE(frame, 0u) << earlier.Errors();
        SendClientMessage(d, frame, frame, "WM_PROTOCOLS", {long(d.A("WM_DELETE_WINDOW")), CurrentTime},
                          NoEventMask);
        EXPECT_EQ(earlier.Wait(), 0) << earlier.Errors();
        return SavedPlace(dir.file("config"));
    }

    // The dialog closes and the frame's caption names the document opened.
    void ExpectOpened(Viewer& viewer, ::Window frame, const std::string& name) {
        EXPECT_TRUE(viewer.WaitForNoOther());
        std::string title;
        EXPECT_TRUE(WaitFor([&] {
            title = d.Text(frame, d.A("_NET_WM_NAME"));
            return title.find(name) != std::string::npos;
        })) << title;
    }
};

TEST_F(ViewerDesktop, FrameNamesItselfToTheWindowManager) {
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    Atom type = 0;
    std::string name = d.Text(frame, d.A("_NET_WM_NAME"), &type);
    EXPECT_EQ(type, d.A("UTF8_STRING"));
    EXPECT_NE(name.find("ЗОРВЕН Viewer"), std::string::npos) << name;
    EXPECT_NE(name.find("demo.zdr"), std::string::npos) << name;
    EXPECT_EQ(d.Text(frame, XA_WM_CLASS), std::string("z5view\0Z5view\0", 14));
    EXPECT_EQ(d.Cardinal(frame, d.A("_NET_WM_PID")), unsigned(viewer.pid()));
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(d.Text(frame, XA_WM_CLIENT_MACHINE), host);
    // An icon: width, height and that many pixels, more than one size.
    std::vector<unsigned long> icon = d.Property(frame, d.A("_NET_WM_ICON"));
    ASSERT_GE(icon.size(), 2u + 16 * 16);
    EXPECT_EQ(icon[0], 16u);
    EXPECT_EQ(icon[1], 16u);
    EXPECT_GT(icon.size(), 2u + 16 * 16 + 2);
    std::vector<unsigned long> protocols = d.Property(frame, d.A("WM_PROTOCOLS"));
    EXPECT_NE(std::find(protocols.begin(), protocols.end(), d.A("WM_DELETE_WINDOW")), protocols.end());
}

TEST_F(ViewerDesktop, MenuOpensBelowItsTitleHoldsTheInputAndClosesOrRunsItsItem) {
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    XRectangle f = d.Place(frame);
    // "Файл", the first title, at the left of the bar.
    auto open = [&] {
        d.Click(f.x + 12, f.y + menuHeight / 2);
        return viewer.WaitForOther();
    };
    ::Window popup = open();
    ASSERT_NE(popup, 0u);
    XWindowAttributes a{};
    XGetWindowAttributes(d.display(), popup, &a);
    EXPECT_TRUE(a.override_redirect);
    EXPECT_EQ(d.Cardinal(popup, d.A("_NET_WM_WINDOW_TYPE")), d.A("_NET_WM_WINDOW_TYPE_POPUP_MENU"));
    EXPECT_EQ(d.Cardinal(popup, XA_WM_TRANSIENT_FOR), frame);
    // Directly below the title.
    XRectangle p = d.Place(popup);
    EXPECT_EQ(p.x, f.x);
    EXPECT_EQ(p.y, f.y + menuHeight);
    // The pointer and the keyboard are the menu's.
    EXPECT_EQ(XGrabPointer(d.display(), d.root(), False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None,
                           None, CurrentTime),
              AlreadyGrabbed);
    EXPECT_EQ(XGrabKeyboard(d.display(), d.root(), False, GrabModeAsync, GrabModeAsync, CurrentTime),
              AlreadyGrabbed);
    Desktop::Shot shot = d.Screenshot();
    shot.Keep("desktop_menu.png");
    // Escape closes it.
    d.Key(XK_Escape);
    EXPECT_TRUE(viewer.WaitForNoOther());
    // So does a click outside every window of the program.
    ASSERT_NE(open(), 0u);
    d.Click(f.x + f.width + 30 < 1024 ? f.x + f.width + 30 : 2, 760);
    EXPECT_TRUE(viewer.WaitForNoOther());
    // A click on "Открыть..." runs it: the Open dialog.
    ASSERT_NE(open(), 0u);
    d.Click(f.x + 30, f.y + menuHeight + menuHeight / 2);
    ::Window dialog = 0;
    WaitFor([&] {
        for (::Window w : viewer.Others())
            if (d.Cardinal(w, d.A("_NET_WM_WINDOW_TYPE")) == d.A("_NET_WM_WINDOW_TYPE_DIALOG")) dialog = w;
        return dialog != 0;
    });
    ASSERT_NE(dialog, 0u) << viewer.Errors();
    EXPECT_EQ(d.Cardinal(dialog, XA_WM_TRANSIENT_FOR), frame);
    // Centred on the frame, and it stays there when clicked.
    WaitFor([&] { return d.Viewable(dialog); });
    XRectangle g = d.Place(dialog);
    EXPECT_LE(std::abs((g.x + g.width / 2) - (f.x + f.width / 2)), 2);
    EXPECT_LE(std::abs((g.y + g.height / 2) - (f.y + f.height / 2)), 2);
    d.Click(g.x + g.width / 2, g.y + g.height - 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XRectangle after = d.Place(dialog);
    EXPECT_EQ(after.x, g.x);
    EXPECT_EQ(after.y, g.y);
    d.Key(XK_Escape);
    EXPECT_TRUE(viewer.WaitForNoOther());
}

TEST_F(ViewerDesktop, CloseByTheWindowManagerEndsTheRunAndKeepsThePlace) {
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    XRectangle f = d.Place(frame);
    SendClientMessage(d, frame, frame, "WM_PROTOCOLS", {long(d.A("WM_DELETE_WINDOW")), CurrentTime}, NoEventMask);
    EXPECT_EQ(viewer.Wait(), 0) << viewer.Errors();
    // The frame's place on the screen is in the settings.
    EXPECT_EQ(SavedPlace(dir.file("config")), (std::vector<int>{f.x, f.y, f.width, f.height}));
}

// The saved place is the first viewer's: one started while another shows is
// placed by the window manager, at the saved size, not over the first.
TEST_F(ViewerDesktop, ASecondViewerIsNotPutOverTheFirst) {
    if (!d.HasWindowManager()) GTEST_SKIP() << "no window manager";
    const std::vector<int> saved = PlaceSavedByAnEarlierRun();
    ASSERT_EQ(saved.size(), 4u);
    Viewer first(dir);
    ::Window one = first.Frame();
    ASSERT_NE(one, 0u) << first.Errors();
    XRectangle a = d.Place(one);
    EXPECT_EQ(std::vector<int>({a.x, a.y, a.width, a.height}), saved);
    Viewer second(dir);
    ::Window two = second.Frame();
    ASSERT_NE(two, 0u) << second.Errors();
    XRectangle b = d.Place(two);
    EXPECT_FALSE(b.x == a.x && b.y == a.y) << "both at (" << a.x << ", " << a.y << ")";
    EXPECT_EQ(b.width, a.width);
    EXPECT_EQ(b.height, a.height);
}

// Two viewers started at the same moment: one takes the saved place, the
// other is placed by the window manager, at the saved size, not over it.
TEST_F(ViewerDesktop, TwoViewersStartedTogetherAreNotPutOneOverTheOther) {
    if (!d.HasWindowManager()) GTEST_SKIP() << "no window manager";
    const std::vector<int> saved = PlaceSavedByAnEarlierRun();
    ASSERT_EQ(saved.size(), 4u);
    // A few tries: both look for a running viewer at about the same time.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt + 1));
        Viewer first(dir), second(dir);
        // Their frames, mapped (one may cover the other in part).
        ::Window one = d.FrameOf(unsigned(first.pid())), two = d.FrameOf(unsigned(second.pid()));
        ASSERT_NE(one, 0u) << first.Errors();
        ASSERT_NE(two, 0u) << second.Errors();
        const XRectangle a = d.Place(one), b = d.Place(two);
        const std::vector<int> at = {a.x, a.y, a.width, a.height}, bt = {b.x, b.y, b.width, b.height};
        EXPECT_FALSE(a.x == b.x && a.y == b.y) << "both at (" << a.x << ", " << a.y << ")";
        EXPECT_TRUE((at == saved) != (bt == saved)) << "one of them at the saved place";
        EXPECT_EQ(b.width, a.width);
        EXPECT_EQ(b.height, a.height);
    }
}

// Of several documents the first that opens is shown; the others are named
// on the standard error, each once: one before it that is not there with the
// reason, those after it as not shown. The one that is not there is told in
// a box too, over the document shown, which Return closes.
TEST_F(ViewerDesktop, OfSeveralDocumentsTheFirstThatOpensIsShownAndTheOthersNamedOnce) {
    const std::string missing = dir.file("missing.zdr"), first = dir.file("first.zdr"),
                      second = dir.file("second.zdr");
    ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + first + "' >/dev/null").c_str()), 0);
    std::filesystem::copy_file(first, second);
    // Twenty names: one not there, the one shown, and eighteen after it.
    std::vector<std::string> names = {missing, first, second};
    for (int i = 4; i <= 20; ++i) names.push_back(dir.file("later" + std::to_string(i) + ".zdr"));
    Viewer viewer(dir, names);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    const std::string title = d.Text(frame, d.A("_NET_WM_NAME"));
    EXPECT_NE(title.find("first.zdr"), std::string::npos) << title;
    EXPECT_EQ(title.find("second.zdr"), std::string::npos) << title;
    EXPECT_NE(viewer.WaitForDialog(), 0u) << "no box about the document not there";
    d.Key(XK_Return);
    EXPECT_TRUE(viewer.WaitForNoOther()) << "Return left the box";
    std::string errors;
    WaitFor([&] {
        errors = viewer.Errors();
        return errors.find("later20.zdr") != std::string::npos;
    });
    auto count = [&](const std::string& text) {
        int n = 0;
        for (size_t at = errors.find(text); at != std::string::npos; at = errors.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("z5view: " + missing + " not shown: no such file\n"), 1) << errors;
    for (size_t i = 2; i < names.size(); ++i)
        EXPECT_EQ(count("z5view: " + names[i] + " not shown: only the first document that opens is shown\n"), 1)
            << errors;
    EXPECT_EQ(count("first.zdr"), 0) << errors;
    EXPECT_EQ(count("\n"), 19) << errors;
}

TEST_F(ViewerDesktop, ADisplayThatGoesAwayEndsTheRunWithAMessageAndKeepsThePlace) {
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    XRectangle f = d.Place(frame);
    // The server drops the program's connection.
    XKillClient(d.display(), frame);
    XFlush(d.display());
    EXPECT_EQ(viewer.Wait(), 1);
    EXPECT_NE(viewer.Errors().find("z5view: the connection to the X display is lost"), std::string::npos)
        << viewer.Errors();
    EXPECT_EQ(SavedPlace(dir.file("config")), (std::vector<int>{f.x, f.y, f.width, f.height}));
}

// The frame's state as the window manager holds it.
bool Maximized(Desktop& d, ::Window frame) {
    const std::vector<unsigned long> state = d.Property(frame, d.A("_NET_WM_STATE"));
    auto has = [&](const char* name) { return std::find(state.begin(), state.end(), d.A(name)) != state.end(); };
    return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
}

// A double click on the frame's title bar (the window manager's, above it),
// which maximizes the frame or restores it.
void DoubleClickTitle(Desktop& d, ::Window frame) {
    const std::vector<unsigned long> extents = d.Property(frame, d.A("_NET_FRAME_EXTENTS")); // l, r, t, b
    const XRectangle f = d.Place(frame);
    const int y = f.y - (extents.size() == 4 ? int(extents[2]) : 0) / 2;
    d.Click(f.x + f.width / 2, y);
    d.Click(f.x + f.width / 2, y);
}

std::vector<int> PlaceOf(Desktop& d, ::Window frame) {
    const XRectangle f = d.Place(frame);
    return {f.x, f.y, f.width, f.height};
}

// Quit maximized, the frame comes back maximized, and a restore gives the
// place and size it had before it was maximized; quit restored, it comes
// back so. Settings an older run left with a maximized frame's place as a
// plain place come back as that place, and may be maximized and kept.
TEST_F(ViewerDesktop, AFrameQuitMaximizedComesBackMaximizedAndRestoresToItsPlace) {
    if (!d.HasWindowManager() || !d.HasXTest()) GTEST_SKIP() << "no window manager or no XTest";
    const std::vector<int> normal = {40, 60, 900, 650};
    std::vector<int> maximized;
    {
        Viewer viewer(dir);
        const ::Window frame = viewer.Frame();
        ASSERT_NE(frame, 0u) << viewer.Errors();
        ASSERT_TRUE(d.PlaceClient(frame, normal[0], normal[1], unsigned(normal[2]), unsigned(normal[3])));
        DoubleClickTitle(d, frame);
        ASSERT_TRUE(WaitFor([&] { return Maximized(d, frame) && d.Place(frame).width > normal[2]; }));
        maximized = PlaceOf(d, frame);
        d.Key(XK_q, {XK_Control_L});
        ASSERT_EQ(viewer.Wait(), 0) << viewer.Errors();
    }
    Saved saved = SavedSettings(dir.file("config"));
    EXPECT_EQ(saved.place, normal);
    EXPECT_TRUE(saved.maximised);
    {
        Viewer viewer(dir);
        const ::Window frame = viewer.Frame();
        ASSERT_NE(frame, 0u) << viewer.Errors();
        EXPECT_TRUE(WaitFor([&] { return Maximized(d, frame) && PlaceOf(d, frame) == maximized; }))
            << "at " << testing::PrintToString(PlaceOf(d, frame));
        DoubleClickTitle(d, frame);
        EXPECT_TRUE(WaitFor([&] { return !Maximized(d, frame) && PlaceOf(d, frame) == normal; }))
            << "restored to " << testing::PrintToString(PlaceOf(d, frame));
        d.Key(XK_q, {XK_Control_L});
        ASSERT_EQ(viewer.Wait(), 0) << viewer.Errors();
    }
    saved = SavedSettings(dir.file("config"));
    EXPECT_EQ(saved.place, normal);
    EXPECT_FALSE(saved.maximised);

    // An older run's settings: the maximized place, not maximized. The
    // frame shows there, on the screen (as the window manager fits its
    // borders), not maximized; maximized then, that place is kept.
    SaveSettings(dir.file("config"), maximized, false);
    std::vector<int> shown;
    {
        Viewer viewer(dir);
        const ::Window frame = viewer.Frame();
        ASSERT_NE(frame, 0u) << viewer.Errors();
        shown = PlaceOf(d, frame);
        EXPECT_FALSE(Maximized(d, frame));
        for (int i : {0, 1}) {
            EXPECT_GE(shown[size_t(i)], 0);
            EXPECT_LE(std::abs(shown[size_t(i)] - maximized[size_t(i)]), 4);
            EXPECT_LE(shown[size_t(i)] + shown[size_t(i) + 2], maximized[size_t(i)] + maximized[size_t(i) + 2]);
        }
        DoubleClickTitle(d, frame);
        ASSERT_TRUE(WaitFor([&] { return Maximized(d, frame) && PlaceOf(d, frame) == maximized; }));
        d.Key(XK_q, {XK_Control_L});
        ASSERT_EQ(viewer.Wait(), 0) << viewer.Errors();
    }
    saved = SavedSettings(dir.file("config"));
    EXPECT_EQ(saved.place, shown);
    EXPECT_TRUE(saved.maximised);
}

// A maximize, a minimize or a restore followed at once by Ctrl+Q (before
// the viewer may have heard of it): the place kept is the frame's own
// place, never the maximized one, and the state kept is one of the two.
TEST_F(ViewerDesktop, AChangeOfStateFollowedAtOnceByQuittingKeepsThePlace) {
    if (!d.HasWindowManager() || !d.HasXTest()) GTEST_SKIP() << "no window manager or no XTest";
    const std::vector<int> normal = {40, 60, 900, 650};
    enum class Change { Maximize, Minimize, Restore };
    for (Change change : {Change::Maximize, Change::Minimize, Change::Restore}) {
        SCOPED_TRACE(change == Change::Maximize ? "maximize" : change == Change::Minimize ? "minimize" : "restore");
        std::filesystem::remove_all(dir.file("config/z5view"));
        std::filesystem::create_directories(dir.file("config/z5view"));
        Viewer viewer(dir);
        const ::Window frame = viewer.Frame();
        ASSERT_NE(frame, 0u) << viewer.Errors();
        ASSERT_TRUE(d.PlaceClient(frame, normal[0], normal[1], unsigned(normal[2]), unsigned(normal[3])));
        if (change == Change::Restore) {
            DoubleClickTitle(d, frame);
            ASSERT_TRUE(WaitFor([&] { return Maximized(d, frame) && d.Place(frame).width > normal[2]; }));
        }
        if (change == Change::Minimize)
            // As a task bar asks it.
            SendClientMessage(d, d.root(), frame, "WM_CHANGE_STATE", {IconicState},
                              SubstructureRedirectMask | SubstructureNotifyMask);
        else
            DoubleClickTitle(d, frame);
        d.Key(XK_q, {XK_Control_L});
        // A minimized frame may have lost the keyboard before the keys came.
        if (viewer.Wait(3000) == -1) {
            SendClientMessage(d, frame, frame, "WM_PROTOCOLS", {long(d.A("WM_DELETE_WINDOW")), CurrentTime},
                              NoEventMask);
            ASSERT_EQ(viewer.Wait(), 0) << viewer.Errors();
        }
        const Saved saved = SavedSettings(dir.file("config"));
        EXPECT_EQ(saved.place, normal);
        if (change == Change::Minimize) {
            EXPECT_FALSE(saved.maximised);
        }
    }
}

// The rows of a screenshot whose pixels are the bars' face colour across
// most of the width.
int FaceRowAt(const Desktop::Shot& s, int y) {
    return s.Count(0, y, s.width, y + 1, [](uint32_t p) { return p == 0xC0C0C0; });
}

TEST_F(ViewerDesktop, AResizeByTheWindowManagerLaysTheBarsOutAtOnce) {
    if (!d.HasWindowManager()) GTEST_SKIP() << "no window manager";
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    XRectangle before = d.Place(frame);
    // Maximized as a window manager's button does it.
    SendClientMessage(d, d.root(), frame, "_NET_WM_STATE",
                      {1 /* add */, long(d.A("_NET_WM_STATE_MAXIMIZED_VERT")),
                       long(d.A("_NET_WM_STATE_MAXIMIZED_HORZ"))},
                      SubstructureRedirectMask | SubstructureNotifyMask);
    ASSERT_TRUE(WaitFor([&] { return d.Place(frame).width > before.width + 100; }));
    XRectangle now = d.Place(frame);
    // The status bar along the new bottom, over the whole new width, with
    // no other input.
    Desktop::Shot shot;
    bool laidOut = WaitFor(
        [&] {
            shot = d.Screenshot(frame);
            return FaceRowAt(shot, now.height - 4) > now.width * 9 / 10 &&
                   shot.Count(before.width + 10, menuHeight / 2, now.width, menuHeight / 2 + 1,
                              [](uint32_t p) { return p == 0xC0C0C0; }) > 0;
        },
        10000);
    shot.Keep("desktop_maximized.png");
    EXPECT_TRUE(laidOut);
}

// A region of a screenshot compared with the same one moved by (dx, dy):
// the share of equal pixels.
double Moved(const Desktop::Shot& a, const Desktop::Shot& b, int left, int top, int right, int bottom, int dx,
             int dy) {
    int same = 0, all = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            ++all;
            same += a.At(x, y) == b.At(x + dx, y + dy);
        }
    return all ? double(same) / all : 0;
}

TEST_F(ViewerDesktop, KeypadPlusZoomsAndAMiddleDragMovesThePictureWithTheMouse) {
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    XRectangle f = d.Place(frame);
    int cx = f.x + f.width / 2, cy = f.y + f.height / 2;
    // Larger than the window: two steps in by the keypad's plus.
    Desktop::Shot fitted = d.Screenshot(frame);
    d.Key(XK_KP_Add);
    d.Key(XK_KP_Add);
    ASSERT_TRUE(WaitFor([&] {
        Desktop::Shot now = d.Screenshot(frame);
        return Moved(fitted, now, 200, 150, 560, 420, 0, 0) < 0.9;
    }, 20000)) << "the keypad's plus zooms in";
    // A middle drag from the view's middle, once both steps are shown: the
    // picture follows the mouse before the button is let go (compared away
    // from the bars).
    const int dx = 60, dy = 40;
    Desktop::Shot before = d.Settled(frame, &fitted);
    d.MoveTo(cx, cy);
    d.Button(2, true);
    for (int step = 1; step <= 4; ++step) d.MoveTo(cx + dx * step / 4, cy + dy * step / 4);
    EXPECT_TRUE(WaitFor([&] { return Moved(before, d.Screenshot(frame), 200, 150, 560, 420, dx, dy) > 0.97; },
                        10000));
    d.Button(2, false);
    d.Sync();
    d.Screenshot(frame).Keep("desktop_panned.png");
}

TEST_F(ViewerDesktop, OpenDialogTakesATypedPathWithEveryCharacter) {
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    std::filesystem::create_directories(dir.file("a.b-c_d~e"));
    std::string name = "x-1_2~.zdr";
    std::filesystem::copy_file(viewer.demo(), dir.file("a.b-c_d~e/" + name));
    d.Key(XK_F3);
    ::Window dialog = viewer.WaitForDialog();
    ASSERT_NE(dialog, 0u) << viewer.Errors();
    // Into the name field (below the lists, right of its label), the path
    // typed key by key, through ".." and "." too.
    XRectangle g = d.Place(dialog);
    d.Click(g.x + 190, g.y + 199);
    d.Type(dir.file("a.b-c_d~e/../a.b-c_d~e/./" + name) + "\n");
    ExpectOpened(viewer, frame, name);
}

} // namespace

namespace {

// The Open dialog comes up with the keyboard in its name field: a path typed
// at once, with no click, opens.
TEST_F(ViewerDesktop, OpenDialogTakesANameTypedAtOnce) {
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    const std::string name = "typed.zdr";
    std::filesystem::copy_file(viewer.demo(), dir.file(name));
    d.Key(XK_F3);
    ::Window dialog = viewer.WaitForOther();
    ASSERT_NE(dialog, 0u) << viewer.Errors();
    // Keys go to the dialog once the window manager has given it the focus.
    EXPECT_TRUE(WaitFor([&] {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(d.display(), &focus, &revert);
        return d.Viewable(dialog) && focus == dialog;
    }));
    d.Type(dir.file(name) + "\n");
    ExpectOpened(viewer, frame, name);
}

// ---- Window records on screens of several sizes -------------------------------

// The most the process has had resident so far, in kB.
long PeakResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// The frame's whole window, with the window manager's frame around it, lies
// on the screen.
testing::AssertionResult OnScreen(Desktop& d, ::Window frame) {
    const XRectangle screen = d.Screen(), f = d.Place(frame);
    std::vector<unsigned long> e = d.Property(frame, d.A("_NET_FRAME_EXTENTS")); // l, r, t, b
    e.resize(4, 0);
    const long left = f.x - long(e[0]), right = f.x + f.width + long(e[1]), top = f.y - long(e[2]),
               bottom = f.y + f.height + long(e[3]);
    if (left >= 0 && top >= 0 && right <= screen.width && bottom <= screen.height)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the window spans " << left << "," << top << " to " << right << ","
                                       << bottom << " on a screen of " << screen.width << "x" << screen.height;
}

std::string ScreenName(const testing::TestParamInfo<std::pair<int, int>>& info) {
    return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
}

// The viewer on a screen of the size of the case's parameter (each case runs
// in a process of its own, with a desktop of its own).
class ViewerOnScreen : public ViewerDesktop, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    ViewerOnScreen() { Desktop::Get().SetScreenSize(GetParam().first, GetParam().second); }
    void SetUp() override {
        ViewerDesktop::SetUp();
        if (IsSkipped()) return;
        if (!d.HasWindowManager() || !d.HasXTest()) GTEST_SKIP() << "no window manager or no XTest";
        const XRectangle screen = d.Screen();
        if (screen.width != GetParam().first || screen.height != GetParam().second)
            GTEST_SKIP() << "the desktop was started at another size";
    }

    // The viewer started on the settings it finds, until its frame is
    // painted, or until it holds more than limitKb (it is ended then): its
    // peak resident memory then. A frame painted within the limit is to lie
    // on the screen, maximized or not as told.
    long StartedPeak(long limitKb, bool maximized) {
        Viewer viewer(dir);
        auto beyond = [&] { return PeakResidentKb(viewer.pid()) > limitKb; };
        ::Window frame = 0;
        WaitFor([&] { return (frame = d.WindowOfType(unsigned(viewer.pid()), "NORMAL", 0)) != 0 || beyond(); },
                30000);
        if (frame && !beyond()) frame = viewer.Frame(beyond);
        EXPECT_NE(frame, 0u) << viewer.Errors();
        // What a frame that went on growing would take a moment later.
        if (!beyond()) std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long peak = PeakResidentKb(viewer.pid());
        if (frame && peak <= limitKb) {
            EXPECT_TRUE(OnScreen(d, frame));
            EXPECT_EQ(Maximized(d, frame), maximized);
        }
        return peak;
    }
};

// Damaged window records, maximised or not (a size far beyond the screen, a
// place off every side of it, no size or a negative one): the frame shows
// painted on the screen, and takes no more memory than a sound record
// maximised on that screen, give or take 100 MB.
TEST_P(ViewerOnScreen, ADamagedWindowRecordShowsTheFrameOnTheScreenAtTheCostOfASoundOne) {
    constexpr long kMoreKb = 100 * 1024;
    SaveSettings(dir.file("config"), {40, 60, 500, 400}, true);
    const long normal = StartedPeak(8L << 20, true);
    ASSERT_FALSE(HasFailure());
    struct Record {
        std::vector<int> place;
        bool maximised;
    };
    const Record records[] = {
        {{0, 0, 32767, 32767}, true},        {{0, 0, 32767, 32767}, false},
        {{0, 0, 16000, 16000}, false},       {{-100000, -100000, 300, 200}, true},
        {{40000, 40000, 700, 500}, false},   {{10, 10, 0, 0}, true},
        {{10, 10, -400, -300}, false},       {{2147483647, 2147483647, 2147483647, 2147483647}, true},
    };
    for (const Record& r : records) {
        SCOPED_TRACE(testing::PrintToString(r.place) + (r.maximised ? " maximised" : ""));
        SaveSettings(dir.file("config"), r.place, r.maximised);
        EXPECT_LE(StartedPeak(normal + kMoreKb, r.maximised), normal + kMoreKb)
            << "kB at most, a sound record's " << normal << " kB";
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ViewerOnScreen,
                         ::testing::Values(std::make_pair(800, 600), std::make_pair(1024, 700),
                                           std::make_pair(3840, 2160)),
                         ScreenName);

// On a screen smaller than the frame's usual size: shrunk to its smallest,
// maximized, quit and started again, the frame comes back maximized to the
// place the window manager gives a maximized window (all of it on the
// screen), and a restore gives back the small size. A record of one pixel,
// maximized, does the same, and restores to the smallest size.
class ViewerOnSmallScreen : public ViewerOnScreen {};

TEST_P(ViewerOnSmallScreen, AFrameMaximizedOnASmallScreenFitsItAndKeepsItsSmallSize) {
    XRectangle small{}, maximized{};
    auto resized = [&](::Window frame, XRectangle was) {
        XRectangle now{};
        WaitFor([&] {
            now = d.Place(frame);
            return now.width != was.width || now.height != was.height;
        }, 5000);
        // Settled: the same a moment later.
        WaitFor([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const XRectangle again = d.Place(frame);
            const bool same = again.x == now.x && again.y == now.y && again.width == now.width &&
                              again.height == now.height;
            now = again;
            return same;
        }, 5000);
        return now;
    };
    auto maximize = [&](::Window frame, bool add) {
        const XRectangle was = d.Place(frame);
        SendClientMessage(d, d.root(), frame, "_NET_WM_STATE",
                          {add ? 1 : 0, long(d.A("_NET_WM_STATE_MAXIMIZED_VERT")),
                           long(d.A("_NET_WM_STATE_MAXIMIZED_HORZ"))},
                          SubstructureRedirectMask | SubstructureNotifyMask);
        EXPECT_TRUE(WaitFor([&] { return Maximized(d, frame) == add; }));
        return resized(frame, was);
    };
    auto quit = [&](Viewer& viewer, ::Window frame) {
        z5desk::Refocus(frame);
        d.Key(XK_q, {XK_Control_L});
        ASSERT_EQ(viewer.Wait(), 0) << viewer.Errors();
    };
    {
        Viewer viewer(dir);
        const ::Window frame = viewer.Frame();
        ASSERT_NE(frame, 0u) << viewer.Errors();
        const XRectangle was = d.Place(frame);
        XMoveResizeWindow(d.display(), frame, 100, 100, 300, 50);
        XSync(d.display(), False);
        small = resized(frame, was);
        ASSERT_LT(small.height, 300) << "not shrunk";
        maximized = maximize(frame, true);
        EXPECT_TRUE(OnScreen(d, frame));
        quit(viewer, frame);
    }
    for (bool onePixel : {false, true}) {
        SCOPED_TRACE(onePixel ? "a record of one pixel" : "as the viewer left it");
        if (onePixel) SaveSettings(dir.file("config"), {0, 0, 1, 1}, true);
        Viewer viewer(dir);
        const ::Window frame = viewer.Frame();
        ASSERT_NE(frame, 0u) << viewer.Errors();
        EXPECT_TRUE(WaitFor([&] { return Maximized(d, frame); }));
        const XRectangle shown = resized(frame, XRectangle{});
        EXPECT_EQ(std::vector<int>({shown.x, shown.y, shown.width, shown.height}),
                  std::vector<int>({maximized.x, maximized.y, maximized.width, maximized.height}));
        EXPECT_TRUE(OnScreen(d, frame));
        const XRectangle restored = maximize(frame, false);
        EXPECT_EQ(restored.width, small.width);
        EXPECT_EQ(restored.height, small.height);
        EXPECT_TRUE(OnScreen(d, frame));
        quit(viewer, frame);
        if (!onePixel) {
            const Saved saved = SavedSettings(dir.file("config"));
            ASSERT_EQ(saved.place.size(), 4u);
            EXPECT_EQ(saved.place[2], small.width);
            EXPECT_EQ(saved.place[3], small.height);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ViewerOnSmallScreen, ::testing::Values(std::make_pair(1024, 700)), ScreenName);

} // namespace

}  // namespace viewer_desktop_test
