// The viewer's dialogs and scroll bars on a desktop of their own, used with
// the mouse and the keyboard as a user uses them: the print dialog's combo
// box, radio groups and page range, the Open dialog's preview, and the view's
// scroll bars.
#include "desktop.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../../support/temp_dir.h"
#include "platform/resources/resources.h"
#include "platform/ui/dialog.h"

namespace controls_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::Output;
using z5desk::WaitFor;

constexpr uint32_t kFace = 0xC0C0C0, kWhite = 0xFFFFFF, kTrack = 0xDFDFDF;

using z5desk::Dlu;

// The viewer on a document of the test's folder, with settings of its own
// (below the folder's "config"); a stand-in "lpstat" of the folder lists two
// printers.
class Viewer {
public:
    Viewer(z5test::TempDir& dir, const std::string& document) {
        std::filesystem::create_directories(dir.file("config/z5view"));
        std::filesystem::create_directories(dir.file("run"));
        std::filesystem::create_directories(dir.file("bin"));
        chmod(dir.file("run").c_str(), 0700);
        {
            std::ofstream lpstat(dir.file("bin/lpstat"));
            lpstat << "#!/bin/sh\necho printer-one\necho printer-two\n";
        }
        chmod(dir.file("bin/lpstat").c_str(), 0755);
        const char* path = std::getenv("PATH");
        pid_ = z5desk::Spawn({Z5_VIEWER, document},
                             {"DISPLAY=" + Desktop::Get().name(), "XDG_CONFIG_HOME=" + dir.file("config"),
                              "XDG_DATA_HOME=" + dir.file("config/data"), "XDG_RUNTIME_DIR=" + dir.file("run"),
                              "PATH=" + dir.file("bin") + ":" + (path ? path : "/usr/bin:/bin")});
    }
    ~Viewer() { z5desk::End(pid_); }

    // The frame once it is shown with the document painted in it.
    ::Window Frame() {
        Desktop& d = Desktop::Get();
        frame_ = d.FrameOf(unsigned(pid_));
        if (!frame_) return 0;
        EXPECT_TRUE(WaitFor([&] {
            Desktop::Shot s = d.Screenshot(frame_);
            return s.Count(0, 0, s.width, s.height, Desktop::Shot::Dark) > 2000;
        }, 30000)) << "the frame was not painted";
        return frame_;
    }
    // A dialog of the program, shown and painted.
    ::Window Dialog() {
        Desktop& d = Desktop::Get();
        ::Window dialog = 0;
        WaitFor([&] {
            for (::Window w : d.WindowsOf(unsigned(pid_)))
                if (w != frame_ && d.Cardinal(w, d.A("_NET_WM_WINDOW_TYPE")) == d.A("_NET_WM_WINDOW_TYPE_DIALOG"))
                    dialog = w;
            return dialog != 0 && d.Viewable(dialog);
        }, 20000);
        if (dialog)
            WaitFor([&] {
                Desktop::Shot s = d.Screenshot(dialog);
                return s.Count(0, 0, s.width, s.height, Desktop::Shot::Dark) > 200;
            });
        return dialog;
    }
    size_t WindowCount() { return Desktop::Get().WindowsOf(unsigned(pid_)).size(); }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    ::Window frame_ = 0;
};

class ControlsDesktop : public ::testing::Test {
protected:
    void SetUp() override { Z5_NEED_DESKTOP(); }
    void Make(const std::string& arguments) {
        ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " " + arguments + " >/dev/null 2>&1").c_str()), 0)
            << arguments;
    }
    // Clicks the middle of a template rectangle of the dialog (its left part
    // for a button with a box).
    void ClickIn(::Window dialog, const plat::RECT& r, bool left = false) {
        d.ClickOn(dialog, left ? r.left + 5 : (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The viewer on a text document of one page, with its print dialog
    // shown (its file field is exchanged with xclip: skipped without it).
    void PrintDialogOnAText() {
        if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xclip";
        const std::string text = dir.file("a.zdw");
        Make("'" + text + "'");
        viewer = std::make_unique<Viewer>(dir, text);
        ASSERT_NE(viewer->Frame(), 0u);
        d.Key(XK_p, {XK_Control_L});
        dialog = viewer->Dialog();
        ASSERT_NE(dialog, 0u);
    }
    // The frame of a viewer started on no document, once the menu's titles
    // are painted; 0 when it did not come.
    ::Window EmptyFrame(z5desk::Viewer& empty) {
        const ::Window frame = d.FrameOf(unsigned(empty.pid()));
        const bool painted = frame && WaitFor([&] {
            Desktop::Shot s = d.Screenshot(frame);
            return s.Count(0, 0, 60, 18, Desktop::Shot::Dark) > 10;
        });
        return painted ? frame : 0;
    }
    std::unique_ptr<Viewer> viewer;
    ::Window dialog = 0;
    // The clipboard's text as another program reads it.
    std::string Clipboard() {
        return Output("DISPLAY=" + d.name() + " timeout 5 xclip -o -selection clipboard 2>/dev/null");
    }
    Desktop& d = Desktop::Get();
    z5test::TempDir dir;
};

// ---- The print dialog ---------------------------------------------------------------

// A radio button's round box: its corner shows the dialog, its middle the
// dot when it is on.
struct Radio {
    plat::RECT r;
    int Cy() const { return (r.top + r.bottom) / 2; }
    bool On(const Desktop::Shot& s) const { return Desktop::Shot::Dark(s.At(r.left + 6, Cy())); }
    bool Round(const Desktop::Shot& s) const { return s.At(r.left, Cy() - 6) == kFace; }
};

TEST_F(ControlsDesktop, PrintDialogPrintsAPageRangeWithOneLineComboAndRadioGroups) {
    const std::string text = dir.file("a.zdw");
    Make("--pages 3 '" + text + "'");
    Viewer viewer(dir, text);
    ASSERT_NE(viewer.Frame(), 0u);
    d.Key(XK_p, {XK_Control_L});
    ::Window dialog = viewer.Dialog();
    ASSERT_NE(dialog, 0u);
    const plat::RECT combo = Dlu(70, 38, 180, 60), pagesGroup = Dlu(7, 64, 250, 32);
    const Radio toFile{Dlu(14, 17, 54, 10)}, toPrinter{Dlu(14, 39, 54, 10)}, all{Dlu(14, 78, 40, 10)},
        range{Dlu(70, 78, 20, 10)}, fit{Dlu(14, 114, 90, 10)}, actual{Dlu(120, 114, 40, 10)};
    const int below = combo.top + 30; // under a closed box's field, above the group of the pages
    auto listShown = [&] { return d.Screenshot(dialog).At(combo.left + 20, below) == kWhite; };

    // Closed, the printers' combo box is one line high: the page range
    // below it shows. (Looked at once the last radio button is painted.)
    Desktop::Shot shot;
    WaitFor([&] {
        shot = d.Screenshot(dialog);
        return fit.On(shot) != actual.On(shot) && actual.Round(shot);
    });
    shot.Keep("controls_print_dialog.png");
    ASSERT_LT(below, pagesGroup.top);
    EXPECT_EQ(shot.At(combo.left + 20, below), kFace);
    EXPECT_EQ(shot.At(combo.left + 20, pagesGroup.top + 6), 0x808080u) << "the group's frame is not covered";
    // One radio button of each group is on, all of them are round.
    EXPECT_TRUE(toFile.On(shot) && !toPrinter.On(shot));
    EXPECT_TRUE(all.On(shot) && !range.On(shot));
    EXPECT_NE(fit.On(shot), actual.On(shot));
    for (const Radio& r : {toFile, toPrinter, all, range, fit, actual}) EXPECT_TRUE(r.Round(shot));

    // To the printer: the other of its group goes off; the list drops when
    // the box is opened and closes when it is clicked again.
    ClickIn(dialog, toPrinter.r, true);
    EXPECT_TRUE(WaitFor([&] {
        Desktop::Shot s = d.Screenshot(dialog);
        return toPrinter.On(s) && !toFile.On(s);
    }));
    EXPECT_FALSE(listShown());
    const size_t windows = viewer.WindowCount();
    ClickIn(dialog, plat::RECT{combo.left, combo.top, combo.right, combo.top + 14});
    EXPECT_TRUE(WaitFor([&] { return viewer.WindowCount() > windows; })) << "the list drops as a window";
    d.Screenshot().Keep("controls_print_dropped.png");
    ClickIn(dialog, plat::RECT{combo.left, combo.top, combo.right, combo.top + 14});
    EXPECT_TRUE(WaitFor([&] { return viewer.WindowCount() == windows; }));
    EXPECT_TRUE(WaitFor([&] { return !listShown(); }));

    // Back to the file, pages 2 to 3, as large as they are.
    ClickIn(dialog, toFile.r, true);
    ClickIn(dialog, range.r, true);
    ClickIn(dialog, actual.r, true);
    EXPECT_TRUE(WaitFor([&] {
        Desktop::Shot s = d.Screenshot(dialog);
        return toFile.On(s) && !toPrinter.On(s) && range.On(s) && !all.On(s) && actual.On(s) && !fit.On(s);
    }));
    d.Screenshot(dialog).Keep("controls_print_range.png");
    for (const auto& [edit, page] : {std::pair{Dlu(92, 77, 28, 12), "2"}, std::pair{Dlu(140, 77, 28, 12), "3"}}) {
        ClickIn(dialog, edit);
        for (int i = 0; i < 3; ++i) d.Key(XK_BackSpace);
        d.Type(page);
    }
    ClickIn(dialog, Dlu(140, 142, 55, 14)); // OK
    const std::string pdf = dir.file("a.pdf");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(pdf) && viewer.WindowCount() == 1; }, 30000));
    // Written to its end: the reader finds its pages.
    std::string info;
    WaitFor([&] { return (info = Output("pdfinfo '" + pdf + "' 2>/dev/null")).find("Pages:") != std::string::npos; });
    const size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 2) << info;
    const std::string printed = Output("pdftotext '" + pdf + "' - | tr -d ' '");
    EXPECT_NE(printed.find("onpage2."), std::string::npos) << printed;
    EXPECT_NE(printed.find("onpage3."), std::string::npos);
    EXPECT_EQ(printed.find("onpage1."), std::string::npos);
    // The words come out as written, not broken up by the layout's gaps.
    const std::string words = Output("pdftotext '" + pdf + "' -");
    EXPECT_NE(words.find("Paragraph 19 on page 2."), std::string::npos) << words;
}

// ---- The print dialog's file field ----------------------------------------------------

// The field edits as a one-line field does, and its texts go to and come
// from another program (xclip) through the clipboard and the primary
// selection; ten megabytes pasted fill it to its limit.
TEST_F(ControlsDesktop, PrintFileFieldEditsAndExchangesTextsWithOtherPrograms) {
    PrintDialogOnAText();
    if (IsSkipped() || HasFatalFailure()) return;
    const plat::RECT field = Dlu(70, 16, 130, 12);
    auto clipboard = [&] { return Clipboard(); };
    auto copied = [&] {
        d.Key(XK_a, {XK_Control_L});
        d.Key(XK_c, {XK_Control_L});
    };
    // A text another program (xclip, in the foreground) holds in a selection.
    auto offer = [&](const char* selection, const std::string& name, const std::string& content) {
        std::ofstream(dir.file(name), std::ios::binary) << content;
        pid_t pid = z5desk::Spawn({"xclip", "-quiet", "-selection", selection, "-i", dir.file(name)},
                                  {"DISPLAY=" + d.name()});
        // Held once the display names an owner of the selection other than the viewer.
        Display* x = d.display();
        const Atom atom = d.A(selection == std::string("primary") ? "PRIMARY" : "CLIPBOARD");
        const ::Window before = XGetSelectionOwner(x, atom);
        WaitFor([&] { return XGetSelectionOwner(x, atom) != before; }, 5000);
        return pid;
    };

    // The fault as it was met: click, Home, Z, Ctrl+A, Y, Delete.
    ClickIn(dialog, field);
    d.Key(XK_Home);
    d.Type("Z");
    copied();
    EXPECT_TRUE(WaitFor([&] { return clipboard() == "Z" + dir.file("a.pdf"); }, 5000))
        << "Home and typing at the caret: " << clipboard();
    d.Type("Y");
    d.Key(XK_Delete);
    copied();
    EXPECT_TRUE(WaitFor([&] { return clipboard() == "Y"; }, 5000)) << clipboard();

    // Texts of another program: the primary selection where the middle
    // button clicks, the clipboard's by Ctrl+V; printed to the file named.
    // (Emptied first: what Ctrl+A selects is the primary selection.)
    d.Key(XK_a, {XK_Control_L});
    d.Key(XK_Delete);
    pid_t primary = offer("primary", "primary.txt", dir.file("b"));
    pid_t board = offer("clipboard", "clipboard.txt", ".pdf\n");
    XRectangle g = d.Place(dialog);
    d.Click(g.x + field.left + 4, g.y + (field.top + field.bottom) / 2, 2);
    d.Key(XK_End);
    d.Key(XK_v, {XK_Control_L});
    d.Screenshot(dialog).Keep("controls_print_file_field.png");
    ClickIn(dialog, Dlu(140, 142, 55, 14)); // OK
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(dir.file("b.pdf")); }, 30000))
        << "the pasted name was not printed to";
    z5desk::End(primary);
    z5desk::End(board);

    // Ten megabytes from another program (an incremental transfer): the
    // field takes its limit's worth.
    ASSERT_TRUE(WaitFor([&] { return viewer->WindowCount() == 1; }, 30000));
    d.Key(XK_p, {XK_Control_L});
    dialog = viewer->Dialog();
    ASSERT_NE(dialog, 0u);
    pid_t huge = offer("clipboard", "huge.txt", std::string(10 << 20, 'x'));
    ClickIn(dialog, field);
    d.Key(XK_a, {XK_Control_L});
    d.Key(XK_v, {XK_Control_L});
    copied();
    EXPECT_TRUE(WaitFor([&] { return clipboard().size() == 30000; }, 10000)) << clipboard().size();
    z5desk::End(huge);
    d.Key(XK_Escape);
}

// A PDF that cannot be made is told while the dialog stays with the name as
// typed; mended there, it prints.
TEST_F(ControlsDesktop, PrintDialogKeepsTheTypedNameAfterAnError) {
    PrintDialogOnAText();
    if (IsSkipped() || HasFatalFailure()) return;
    const plat::RECT field = Dlu(70, 16, 130, 12);
    const std::string gone = dir.file("gone/b.pdf");
    ClickIn(dialog, field);
    d.Key(XK_a, {XK_Control_L});
    d.Type(gone);
    d.Key(XK_Return);
    // The box that says why, over the dialog; Enter closes it.
    ASSERT_TRUE(WaitFor([&] { return viewer->WindowCount() == 3; }, 10000));
    d.Key(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return viewer->WindowCount() == 2; }, 10000));
    EXPECT_TRUE(d.Viewable(dialog));
    d.Key(XK_a, {XK_Control_L});
    d.Key(XK_c, {XK_Control_L});
    EXPECT_TRUE(WaitFor([&] { return Clipboard() == gone; }, 5000)) << Clipboard();
    // Mended in the field: printed there.
    d.Key(XK_a, {XK_Control_L});
    d.Type(dir.file("b.pdf"));
    d.Key(XK_Return);
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(dir.file("b.pdf")); }, 30000));
    EXPECT_FALSE(std::filesystem::exists(dir.file("gone")));
}

// ---- The Save and Open dialogs --------------------------------------------------------

// The Save dialog (of the print dialog's "Обзор...") keeps the name it
// proposes when the user goes up a folder; an empty name is told. The Open
// dialog tells a name that is not there. Each box closes with Enter and
// leaves its dialog as it was.
TEST_F(ControlsDesktop, SaveAndOpenDialogsKeepTheNameAndTellWhatIsNotThere) {
    PrintDialogOnAText();
    if (IsSkipped() || HasFatalFailure()) return;
    auto newest = [&](size_t count) {
        ::Window found = 0;
        WaitFor([&] {
            if (viewer->WindowCount() != count) return false;
            for (::Window w : d.WindowsOf(unsigned(viewer->pid())))
                if (w != dialog && d.Cardinal(w, d.A("_NET_WM_WINDOW_TYPE")) == d.A("_NET_WM_WINDOW_TYPE_DIALOG"))
                    found = w;
            return found != 0 && d.Viewable(found);
        }, 20000);
        return found && d.Painted(found) ? found : 0;
    };
    const size_t withPrint = viewer->WindowCount();
    ClickIn(dialog, Dlu(204, 15, 46, 14)); // Обзор...
    ::Window save = newest(withPrint + 1);
    ASSERT_NE(save, 0u);
    // A double-click on "..", the folder list's first row.
    const plat::RECT folders = Dlu(130, 18, 69, 104);
    XRectangle g = d.Place(save);
    const Desktop::Shot inDocumentsFolder = d.Screenshot(save);
    d.Click(g.x + folders.left + 15, g.y + folders.top + 8);
    d.Click(g.x + folders.left + 15, g.y + folders.top + 8);
    d.Settled(save, &inDocumentsFolder);
    ClickIn(save, Dlu(58, 126, 141, 12)); // the name field
    d.Key(XK_a, {XK_Control_L});
    d.Key(XK_c, {XK_Control_L});
    EXPECT_TRUE(WaitFor([&] { return Clipboard() == "a.pdf"; }, 5000)) << Clipboard();
    // "Сохранить" with no name: told.
    d.Key(XK_Delete);
    d.Key(XK_Return);
    EXPECT_TRUE(WaitFor([&] { return viewer->WindowCount() == withPrint + 2; }, 10000)) << "no box";
    d.Key(XK_Return);
    EXPECT_TRUE(WaitFor([&] { return viewer->WindowCount() == withPrint + 1; }, 10000));
    EXPECT_TRUE(d.Viewable(save));
    // The name typed again is chosen in the folder above the document's.
    d.Type("a.pdf");
    d.Key(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return viewer->WindowCount() == withPrint; }, 10000));
    ClickIn(dialog, Dlu(70, 16, 130, 12));
    d.Key(XK_a, {XK_Control_L});
    d.Key(XK_c, {XK_Control_L});
    const std::string above = dir.path().parent_path().string() + "/a.pdf";
    EXPECT_TRUE(WaitFor([&] { return Clipboard() == above; }, 5000)) << Clipboard();
    d.Key(XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return viewer->WindowCount() == withPrint - 1; }, 10000));

    // The Open dialog: a name that is not there.
    const size_t alone = viewer->WindowCount();
    d.Key(XK_o, {XK_Control_L});
    ::Window open = newest(alone + 1);
    ASSERT_NE(open, 0u);
    d.Type("nosuch.zdr");
    d.Key(XK_Return);
    EXPECT_TRUE(WaitFor([&] { return viewer->WindowCount() == alone + 2; }, 10000)) << "no box";
    d.Key(XK_Return);
    EXPECT_TRUE(WaitFor([&] { return viewer->WindowCount() == alone + 1; }, 10000));
    EXPECT_TRUE(d.Viewable(open));
    d.Key(XK_a, {XK_Control_L});
    d.Key(XK_c, {XK_Control_L});
    EXPECT_TRUE(WaitFor([&] { return Clipboard() == "nosuch.zdr"; }, 5000)) << Clipboard();
    d.Key(XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return viewer->WindowCount() == alone; }, 10000));
}

// Keys typed as the Save dialog closes reach the print dialog beneath it,
// each where the focus is by then (back on "Обзор...", Shift+Tab the name
// field): typed in one burst with the Return that closes it, and typed one
// by one after it while the window manager is late (the program gives the
// keyboard back itself).
TEST_F(ControlsDesktop, KeysTypedAsTheSaveDialogClosesReachThePrintDialog) {
    PrintDialogOnAText();
    if (IsSkipped() || HasFatalFailure()) return;
    using Keys = std::vector<Desktop::Keystroke>;
    const Keys copyTheName = {{XK_Tab, {XK_Shift_L}}, {XK_a, {XK_Control_L}}, {XK_c, {XK_Control_L}}};
    for (const bool burst : {true, false}) {
        SCOPED_TRACE(burst ? "in one burst" : "one by one, the window manager late");
        const size_t withPrint = viewer->WindowCount();
        ClickIn(dialog, Dlu(204, 15, 46, 14)); // Обзор...
        ASSERT_NE(d.FocusedWindowOf(unsigned(viewer->pid()), {dialog}), 0u);
        const std::string name = burst ? "b.pdf" : "c.pdf";
        Keys keys = Desktop::Keystrokes(name + "\n");
        if (burst) {
            keys.insert(keys.end(), copyTheName.begin(), copyTheName.end());
            d.Burst(keys);
            EXPECT_TRUE(WaitFor([&] { return Clipboard() == dir.file(name); }, 5000)) << Clipboard();
        } else {
            keys.pop_back();
            for (const Desktop::Keystroke& k : keys) d.Key(k.sym, k.modifiers);
            Desktop::LateWindowManager late(d);
            d.Key(XK_Return);
            ASSERT_TRUE(WaitFor([&] { return viewer->WindowCount() == withPrint; }, 10000));
            for (const Desktop::Keystroke& k : copyTheName) d.Key(k.sym, k.modifiers);
            EXPECT_TRUE(WaitFor([&] { return Clipboard() == dir.file(name); }, 5000)) << Clipboard();
        }
    }
}

// ---- The Open dialog's preview ------------------------------------------------------

TEST_F(ControlsDesktop, OpenPreviewPaintsTheFirstPageOfDocumentsAndNothingOfOtherFiles) {
    Make("'" + dir.file("1d.zdr") + "'");
    Make("--pages 1 '" + dir.file("2t.zdw") + "'");
    Make("'" + dir.file("3s.zsp") + "'");
    { std::ofstream(dir.file("4n.zdr")) << "not a document at all\n"; }
    {
        // The first half of the drawing.
        std::ifstream in(dir.file("1d.zdr"), std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(dir.file("5cut.zdr"), std::ios::binary) << all.substr(0, all.size() / 2);
    }
    // A huge file of nothing: 4 GiB, sparse.
    std::filesystem::resize_file((std::ofstream(dir.file("6big.zdr")), dir.file("6big.zdr")), 4ull << 30);

    Viewer viewer(dir, dir.file("1d.zdr"));
    ASSERT_NE(viewer.Frame(), 0u);
    d.Key(XK_F3);
    ::Window dialog = viewer.Dialog();
    ASSERT_NE(dialog, 0u);
    // Every file listed: a pattern typed into the name field.
    EXPECT_TRUE(WaitFor([&] {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(d.display(), &focus, &revert);
        return focus == dialog;
    }));
    const Desktop::Shot typesListed = d.Screenshot(dialog);
    d.Type(dir.path().string() + "\n");
    d.Type("*\n");
    d.Settled(dialog, &typesListed);

    const plat::RECT list = Dlu(5, 18, 120, 104), panel = Dlu(204, 3, 102, 102);
    auto ink = [&] {
        Desktop::Shot s = d.Screenshot(dialog);
        return s.Count(panel.left + 6, panel.top + 6, panel.right - 6, panel.bottom - 6, Desktop::Shot::Dark);
    };
    auto choose = [&](int item) {
        XRectangle g = d.Place(dialog);
        d.Click(g.x + list.left + 30, g.y + list.top + 2 + item * 16 + 8);
    };
    struct Case {
        int item;
        const char* what;
        bool document;
    };
    for (const Case& c : {Case{0, "drawing", true}, Case{3, "not a document", false}, Case{1, "text", true},
                          Case{4, "damaged", false}, Case{2, "specification", true}, Case{5, "huge", false},
                          Case{0, "drawing again", true}}) {
        choose(c.item);
        if (c.document) {
            EXPECT_TRUE(WaitFor([&] { return ink() > 100; }, 20000)) << c.what;
        } else {
            // The panel is cleared at once and stays blank.
            EXPECT_TRUE(WaitFor([&] { return ink() == 0; }, 20000)) << c.what;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_EQ(ink(), 0) << c.what;
        }
        d.Screenshot(dialog).Keep(std::string("controls_preview_") + char('0' + c.item) + ".png");
    }
    d.Key(XK_Escape);
}

// ---- The Open dialog by the mouse and Return ----------------------------------------

// With no document shown the dialog lists every kind of document; a
// double-click enters a folder or opens a file, and Return or "Открыть"
// enters the folder chosen in its list.
TEST_F(ControlsDesktop, OpenDialogEntersFoldersAndOpensFilesByDoubleClickReturnAndButton) {
    const std::string root = dir.file("root");
    std::filesystem::create_directories(root + "/inner");
    Make("'" + root + "/a.zdr'");
    Make("--pages 1 '" + root + "/c.zdw'");
    Make("'" + root + "/inner/b.zdr'");
    z5desk::Viewer viewer(dir, {}, false);
    const ::Window frame = EmptyFrame(viewer);
    ASSERT_NE(frame, 0u) << viewer.Errors();
    const plat::RECT files = Dlu(5, 18, 120, 104), folders = Dlu(130, 18, 69, 104), open = Dlu(104, 166, 45, 14);
    auto row = [](const plat::RECT& list, int item) { return list.top + 2 + item * 16 + 8; };
    ::Window dialog = 0;
    auto others = [&] {
        std::vector<::Window> out;
        for (::Window w : d.WindowsOf(unsigned(viewer.pid())))
            if (w != frame) out.push_back(w);
        return out;
    };
    auto show = [&] {
        d.Key(XK_F3);
        dialog = WaitFor([&] { return !others().empty(); }) ? others().front() : 0;
        return dialog != 0 && WaitFor([&] {
                   ::Window focus = 0;
                   int revert = 0;
                   XGetInputFocus(d.display(), &focus, &revert);
                   return focus == dialog;
               });
    };
    // Whether a row of a list shows a name.
    auto listed = [&](const plat::RECT& list, int item) {
        Desktop::Shot s = d.Screenshot(dialog);
        const int y = row(list, item);
        return s.Count(list.left + 4, y - 6, list.right - 20, y + 6, Desktop::Shot::Dark) > 10;
    };
    auto click = [&](const plat::RECT& list, int item, int times) {
        XRectangle g = d.Place(dialog);
        for (int i = 0; i < times; ++i) d.Click(g.x + list.left + 30, g.y + row(list, item));
    };
    auto title = [&] { return d.Text(frame, d.A("_NET_WM_NAME")); };
    auto opened = [&](const std::string& name) {
        return WaitFor([&] { return others().empty() && title().find(name) != std::string::npos; }, 20000);
    };

    ASSERT_TRUE(show());
    d.Type(root + "\n");
    EXPECT_TRUE(WaitFor([&] { return listed(files, 0) && listed(files, 1); })) << "a.zdr and c.zdw listed";
    // Folders: "..", "inner". A double-click enters, one on a file opens it.
    click(folders, 1, 2);
    EXPECT_TRUE(WaitFor([&] { return listed(files, 0) && !listed(files, 1); })) << "inner/b.zdr alone";
    click(files, 0, 2);
    EXPECT_TRUE(opened("b.zdr")) << title();

    // A folder chosen, then Return: the dialog (on drawing sheets now) enters it.
    ASSERT_TRUE(show());
    // Not before its lists are filled: a click on an empty list chooses nothing.
    ASSERT_TRUE(WaitFor([&] { return listed(files, 0); })) << "inner/b.zdr not listed";
    click(folders, 0, 1);
    d.Key(XK_Return);
    EXPECT_TRUE(WaitFor([&] { return listed(folders, 1); })) << "back in the root, which holds a folder";
    click(files, 0, 2);
    EXPECT_TRUE(opened("a.zdr")) << title();

    // A folder chosen, then the button.
    ASSERT_TRUE(show());
    click(folders, 1, 1);
    XRectangle g = d.Place(dialog);
    d.Click(g.x + (open.left + open.right) / 2, g.y + (open.top + open.bottom) / 2);
    EXPECT_TRUE(WaitFor([&] { return !listed(folders, 1); })) << "in the inner folder, which holds none";
    click(files, 0, 1);
    d.Key(XK_Return);
    EXPECT_TRUE(opened("b.zdr")) << title();
}

// The Open dialog by keys alone, on the us and the ru layout: in its folder
// list the row that wears the focus frame is the one Return enters (".."
// after a folder was entered, nothing selected); Down and Space choose the
// one row of a folder without folders. Alt+Down drops the file types' list
// and Escape then closes the list alone; Alt+Up closes it, and Escape the
// dialog.
TEST_F(ControlsDesktop, OpenDialogListsTakeTheirKeysOnTheRowWithTheFocus) {
    const std::string root = dir.file("root");
    std::filesystem::create_directories(root + "/inner");
    Make("'" + root + "/a.zdr'");
    Make("'" + root + "/inner/b.zdr'");
    z5desk::Viewer viewer(dir, {}, false);
    const ::Window frame = EmptyFrame(viewer);
    ASSERT_NE(frame, 0u) << viewer.Errors();
    const plat::RECT folders = Dlu(130, 18, 69, 104);
    ::Window dialog = 0;
    // Whether the second row of the folder list shows a name: "inner" in the
    // root, nothing in the inner folder.
    auto inRoot = [&] {
        Desktop::Shot s = d.Screenshot(dialog);
        const int y = folders.top + 2 + 16 + 8;
        return s.Count(folders.left + 4, y - 6, folders.right - 20, y + 6, Desktop::Shot::Dark) > 10;
    };
    auto at = [&](bool root) { return WaitFor([&] { return inRoot() == root; }, 5000); };
    auto title = [&] { return d.Text(frame, d.A("_NET_WM_NAME")); };
    for (const char* layout : {"us", "ru"}) {
        SCOPED_TRACE(layout);
        d.Run({"setxkbmap", "-layout", "us"});
        d.Key(XK_F3);
        dialog = viewer.WaitForDialog();
        ASSERT_NE(dialog, 0u) << viewer.Errors();
        d.Type(root + "/inner\n");
        ASSERT_TRUE(at(false)) << "the inner folder typed";
        d.Run({"setxkbmap", "-layout", layout});
        // From the name field back to the folder list: ".." wears the focus frame.
        d.Key(XK_Tab, {XK_Shift_L});
        d.Key(XK_Return);
        EXPECT_TRUE(at(true)) << "Return on \"..\"";
        d.Key(XK_Down);
        d.Key(XK_Return);
        EXPECT_TRUE(at(false)) << "Down to \"inner\", Return";
        d.Key(XK_Down);
        d.Key(XK_Return);
        EXPECT_TRUE(at(true)) << "Down in a list of one row, Return";
        d.Key(XK_Down);
        d.Key(XK_Return);
        ASSERT_TRUE(at(false));
        d.Key(XK_space);
        d.Key(XK_Return);
        EXPECT_TRUE(at(true)) << "Space in a list of one row, Return";
        // The file types: Tab, Tab from the folder list.
        d.Key(XK_Tab);
        d.Key(XK_Tab);
        d.Key(XK_Down, {XK_Alt_L});
        ASSERT_NE(d.DroppedListOf(unsigned(viewer.pid())), 0u) << "Alt+Down dropped no list";
        d.Key(XK_Escape);
        ASSERT_TRUE(d.NoDroppedListOf(unsigned(viewer.pid()))) << "Escape left the list dropped";
        // The dialog is there still when the list drops again: the Escape was the list's alone.
        d.Key(XK_Down, {XK_Alt_L});
        EXPECT_NE(d.DroppedListOf(unsigned(viewer.pid())), 0u)
            << "Escape in the dropped list closed the dialog";
        EXPECT_TRUE(d.Viewable(dialog)) << "Escape in the dropped list closed the dialog";
        d.Key(XK_Up, {XK_Alt_L});
        EXPECT_TRUE(d.NoDroppedListOf(unsigned(viewer.pid()))) << "Alt+Up left the list dropped";
        d.Key(XK_Escape);
        EXPECT_TRUE(WaitFor([&] { return !d.Viewable(dialog); })) << "Escape after Alt+Up";
        EXPECT_EQ(title().find("a.zdr"), std::string::npos) << "nothing opened";
    }
    d.Run({"setxkbmap", "-layout", "us"});
}

// ---- The view's scroll bars ---------------------------------------------------------

// A bar of the view in a picture of the frame: the column (or row) that
// holds the most pixels of a bar's track, in the frame's right (bottom)
// half; -1 when none holds many.
int BarLine(const Desktop::Shot& s, bool vertical) {
    int best = -1, most = 0;
    for (int a = vertical ? s.width / 2 : s.height / 2; a < (vertical ? s.width : s.height); ++a) {
        int n = vertical ? s.Count(a, 0, a + 1, s.height, [](uint32_t p) { return p == kTrack; })
                         : s.Count(0, a, s.width, a + 1, [](uint32_t p) { return p == kTrack; });
        if (n > most) most = n, best = a;
    }
    return most > 100 ? best : -1;
}

// Where along the bar its track shows (first, last) and the middle of the
// thumb. A thumb at an end of the track is found from where the whole track
// runs (full, measured with the thumb inside it).
struct Bar {
    int line = -1, first = 0, last = 0, thumb = -1;
    int thumbEnd = -1; // the thumb's last pixel along the bar, when it shows
};
Bar Measure(const Desktop::Shot& s, bool vertical, const Bar* full = nullptr) {
    Bar b;
    b.line = BarLine(s, vertical);
    if (b.line < 0) return b;
    auto at = [&](int i) { return vertical ? s.At(b.line, i) : s.At(i, b.line); };
    const int n = vertical ? s.height : s.width;
    b.first = n, b.last = -1;
    for (int i = 0; i < n; ++i)
        if (at(i) == kTrack) b.first = std::min(b.first, i), b.last = i;
    int from = -1, to = -1;
    for (int i = b.first; i <= b.last; ++i)
        if (at(i) != kTrack) {
            if (from < 0) from = i;
            to = i;
        }
    if (from >= 0)
        b.thumb = (from + to) / 2, b.thumbEnd = to;
    else if (full && b.first > full->first)
        b.thumb = (full->first + b.first - 1) / 2;
    else if (full && b.last < full->last)
        b.thumb = (b.last + 1 + full->last) / 2;
    return b;
}

TEST_F(ControlsDesktop, ScrollBarsShowWhenThePictureIsLargerAndMoveIt) {
    Make("'" + dir.file("demo.zdr") + "'");
    Viewer viewer(dir, dir.file("demo.zdr"));
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u);
    XRectangle f = d.Place(frame);
    // Fitted into the window: no bars (the bars are automatic in a fresh
    // configuration).
    EXPECT_TRUE(WaitFor([&] {
        Desktop::Shot s = d.Screenshot(frame);
        return BarLine(s, true) < 0 && BarLine(s, false) < 0;
    }, 5000));
    d.Screenshot(frame).Keep("controls_fitted.png");
    // Larger than the window: both.
    d.MoveTo(f.x + f.width / 2, f.y + f.height / 2);
    d.Key(XK_KP_Add);
    d.Key(XK_KP_Add);
    Bar v, h;
    ASSERT_TRUE(WaitFor([&] {
        Desktop::Shot s = d.Screenshot(frame);
        v = Measure(s, true);
        h = Measure(s, false);
        return v.line >= 0 && h.line >= 0 && v.thumb >= 0 && h.thumb >= 0;
    }, 20000)) << "the bars show";
    d.Screenshot(frame).Keep("controls_bars.png");

    // Each way of moving the picture moves the thumb the same way, and a
    // bar moves the picture.
    auto changes = [&](const std::function<void()>& act, bool vertical, int direction, const char* what) {
        Desktop::Shot before = d.Screenshot(frame);
        const Bar* full = vertical ? &v : &h;
        Bar was = Measure(before, vertical, full);
        act();
        Bar now;
        EXPECT_TRUE(WaitFor([&] {
            now = Measure(d.Screenshot(frame), vertical, full);
            return now.thumb >= 0 && (direction ? (now.thumb - was.thumb) * direction > 0
                                                : now.thumb != was.thumb || now.thumbEnd != was.thumbEnd);
        }, 10000)) << what << ": the thumb from " << was.thumb << " to " << now.thumb;
        Desktop::Shot after = d.Screenshot(frame);
        int differ = 0;
        for (int y = 60; y < f.height / 2; y += 2)
            for (int x = 60; x < f.width / 2; x += 2) differ += before.At(x, y) != after.At(x, y);
        EXPECT_GT(differ, 50) << what << ": the picture moves";
    };
    // Page down on the track below the thumb (as long as the share of the
    // picture shown), a line back up by the arrow.
    ASSERT_LT(v.thumbEnd, v.last - 8);
    changes([&] { d.Click(f.x + v.line, f.y + (v.thumbEnd + v.last) / 2); }, true, +1, "page down");
    changes([&] { d.Click(f.x + v.line, f.y + v.first - 6); }, true, -1, "line up");
    // The horizontal thumb dragged to the right.
    h.thumb = Measure(d.Screenshot(frame), false, &h).thumb;
    changes(
        [&] {
            d.MoveTo(f.x + h.thumb, f.y + h.line);
            d.Button(1, true);
            for (int step = 1; step <= 4; ++step) d.MoveTo(f.x + h.thumb + step * 15, f.y + h.line);
            d.Button(1, false);
        },
        false, +1, "thumb dragged");
    // A middle drag upwards shows what lies below.
    changes(
        [&] {
            const int x = f.x + f.width / 2, y = f.y + f.height / 2;
            d.MoveTo(x, y);
            d.Button(2, true);
            for (int step = 1; step <= 4; ++step) d.MoveTo(x, y - step * 20);
            d.Button(2, false);
        },
        true, +1, "middle drag");
    // The wheel zooms in about the cursor at the bottom right: the thumb
    // changes (shorter, as less of the picture shows).
    changes(
        [&] {
            d.MoveTo(f.x + v.line - 40, f.y + v.last - 20);
            d.Click(f.x + v.line - 40, f.y + v.last - 20, 4);
        },
        true, 0, "wheel");
}

// "Always" for both bars: shown at once over a fitted picture (with no
// thumb, since there is nothing to scroll), and so in the next run.
TEST_F(ControlsDesktop, ScrollBarsAlwaysShownAsSetAndAfterARestart) {
    const std::string demo = dir.file("demo.zdr");
    Make("'" + demo + "'");
    auto bars = [&](::Window frame) {
        Desktop::Shot s = d.Screenshot(frame);
        return BarLine(s, true) >= 0 && BarLine(s, false) >= 0 && Measure(s, true).thumb < 0 &&
               Measure(s, false).thumb < 0;
    };
    {
        Viewer viewer(dir, demo);
        ::Window frame = viewer.Frame();
        ASSERT_NE(frame, 0u);
        EXPECT_TRUE(WaitFor([&] { return BarLine(d.Screenshot(frame), true) < 0; }, 5000));
        d.Key(XK_n, {XK_Control_L}); // the settings
        ::Window dialog = viewer.Dialog();
        ASSERT_NE(dialog, 0u);
        // The third page in the tree (rows of 18 pixels): the scroll bars.
        const plat::RECT tree = Dlu(2, 1, 134, 194);
        const Desktop::Shot firstPage = d.Screenshot(dialog);
        ClickIn(dialog, plat::RECT{tree.left, tree.top + 1 + 2 * 18, tree.left + 60, tree.top + 1 + 3 * 18});
        d.Settled(dialog, &firstPage);
        ClickIn(dialog, Dlu(150, 32, 190, 10), true); // automatic: off
        ClickIn(dialog, Dlu(150, 46, 190, 10), true); // the horizontal one always
        ClickIn(dialog, Dlu(150, 60, 190, 10), true); // the vertical one always
        d.Screenshot(dialog).Keep("controls_scroll_settings.png");
        ClickIn(dialog, Dlu(40, 203, 60, 14)); // OK
        EXPECT_TRUE(WaitFor([&] { return bars(frame); }, 10000));
        d.Screenshot(frame).Keep("controls_bars_always.png");
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file("config/z5view/z5view.cfg"))) << "the user's own configuration";
    Viewer again(dir, demo);
    ::Window frame = again.Frame();
    ASSERT_NE(frame, 0u);
    EXPECT_TRUE(WaitFor([&] { return bars(frame); }, 10000)) << "after a restart";
}

} // namespace

} // namespace controls_desktop_test
