// Names typed and chosen in the print dialog, the Open and Save dialogs and
// "Записать в файл" of the document information, by real keys: a '?' typed
// stays a '?', blanks at the ends of a name are the name's own where a file
// has them, a name the file system cannot take and a folder that cannot be
// written are told (the box's text copied by Ctrl+C) while the dialog stays
// with the name as typed, and a name up to the limit is written.
#include "desktop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include <filesystem>
#include <fstream>

namespace typed_names_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::Output;
using z5desk::Viewer;
using z5desk::WaitFor;

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TypedNamesOnDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        Z5_NEED_DESKTOP();
        if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xclip";
        d.Run({"setxkbmap", "-layout", "us"});
    }
    void Sample(const std::string& path) {
        ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + path + "' >/dev/null 2>&1").c_str()), 0) << path;
    }
    // The clipboard's text as another program reads it.
    std::string Clipboard() {
        return Output("DISPLAY=" + d.name() + " timeout 5 xclip -o -selection clipboard 2>/dev/null");
    }
    // What Ctrl+C copies (with Ctrl+A first, for a field): the clipboard
    // once it has changed.
    std::string Copied(bool all) {
        const std::string before = Clipboard();
        if (all) d.Key(XK_a, {XK_Control_L});
        d.Key(XK_c, {XK_Control_L});
        std::string text;
        WaitFor([&] { return (text = Clipboard()) != before; }, 5000);
        return text;
    }
    // The whole text of the focused field.
    std::string FieldText() { return Copied(true); }
    // The topmost of the viewer's windows over its frame once there are
    // that many, it has the keyboard and shows its picture (none is
    // transient for it); 0 when it does not come in time.
    ::Window Topmost(Viewer& viewer, size_t windows) {
        ::Window top = 0;
        WaitFor([&] {
            const std::vector<::Window> others = viewer.Others();
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(d.display(), &focus, &revert);
            top = 0;
            if (others.size() != windows || std::find(others.begin(), others.end(), focus) == others.end())
                return false;
            for (::Window w : others)
                if (d.Cardinal(w, XA_WM_TRANSIENT_FOR) == focus) return false;
            top = focus;
            return true;
        }, 20000);
        return top && d.Painted(top) ? top : 0;
    }
    // The text of the box the viewer shows over its dialog.
    std::string BoxText(Viewer& viewer, size_t windows) {
        if (!Topmost(viewer, windows)) return "(no box)";
        return Copied(false);
    }
    // The name typed into the focused field of the dialog and confirmed by
    // Return brings a box (the viewer's windows: `windows`) that says why;
    // Return closes it, and the dialog stays with the name as typed.
    void ToldAndKept(Viewer& viewer, ::Window dialog, const std::string& typed, size_t windows,
                     const std::string& why) {
        d.Type(typed);
        d.Key(XK_Return);
        Kept(viewer, dialog, typed, windows, why);
    }
    // The box that shows says why; Return closes it, and the dialog stays
    // with the name as typed.
    void Kept(Viewer& viewer, ::Window dialog, const std::string& typed, size_t windows,
              const std::string& why) {
        const std::string box = BoxText(viewer, windows);
        EXPECT_NE(box.find(why), std::string::npos) << box;
        d.Key(XK_Return);
        ASSERT_TRUE(WaitFor([&] { return viewer.Others().size() == windows - 1; }));
        EXPECT_TRUE(d.Viewable(dialog));
        EXPECT_EQ(FieldText(), typed);
    }
    // The print dialog by Ctrl+P, its file field's text selected.
    ::Window PrintDialog(Viewer& viewer) {
        d.Key(XK_p, {XK_Control_L});
        ::Window dialog = viewer.WaitForDialog();
        d.Key(XK_Tab); // from "В файл PDF" to the field
        return dialog;
    }
    // Вид › Информация о документе, its second page, "Записать в файл": the
    // information dialog (into info) and the Save dialog over it, its name
    // field's text selected.
    ::Window ListSaveDialog(Viewer& viewer, ::Window& info) {
        // Each key goes once the window that is to take it has the keyboard:
        // the frame for the menu's access key, the document information for
        // its page and its button. A failure says which step it was.
        if (!WaitFor([&] { return d.HasKeyboard(viewer.Frame()); }, 10000))
            ADD_FAILURE() << "the frame has not the keyboard for the menu";
        d.Key(XK_d, {XK_Alt_L});
        d.Key(XK_b);
        info = viewer.WaitForDialog();
        if (!info) {
            ADD_FAILURE() << "no document information came";
            return 0;
        }
        if (!WaitFor([&] { return d.HasKeyboard(info); }, 10000))
            ADD_FAILURE() << "the document information has not the keyboard";
        // The page shown anew before its button's access key: the dialog
        // turns the page a moment after Ctrl+PgDn is read.
        const Desktop::Shot first = d.Settled(info);
        d.Key(XK_Next, {XK_Control_L});
        d.Settled(info, &first);
        d.Key(XK_p, {XK_Alt_L});
        const ::Window save = Topmost(viewer, 2);
        if (save)
            d.Key(XK_a, {XK_Control_L});
        else
            ADD_FAILURE() << "no Save dialog over the document information";
        return save;
    }
    // The name typed and confirmed brings the question whether to replace
    // the file (the viewer's windows: `windows`); its text.
    std::string Question(Viewer& viewer, const std::string& typed, size_t windows) {
        d.Type(typed);
        d.Key(XK_Return);
        return BoxText(viewer, windows);
    }
    // Answers "Да" to the question that shows (by its access key), and waits
    // for it to go.
    void Yes(Viewer& viewer) {
        const std::vector<::Window> asking = viewer.Others();
        d.Key(XK_l);
        EXPECT_TRUE(WaitFor([&] { return viewer.Others() != asking; }));
    }
    // Types a name key by key: Latin letters and marks on the us layout, ж
    // on the ru one.
    void TypeName(const std::string& text) {
        for (size_t i = 0; i < text.size();) {
            if (text.compare(i, 2, "ж") == 0) {
                size_t n = 0;
                while (text.compare(i, 2, "ж") == 0) i += 2, ++n;
                d.Run({"setxkbmap", "-layout", "ru"});
                for (size_t k = 0; k < n; ++k) d.Key(XK_Cyrillic_zhe);
                d.Run({"setxkbmap", "-layout", "us"});
                continue;
            }
            d.Type(text.substr(i, 1));
            ++i;
        }
    }

    Desktop& d = Desktop::Get();
    z5test::TempDir dir;
};

// The print dialog proposes "??/??.pdf" for 日本/部品.zdr. The file part
// edited to "x?" prints to "x?.pdf" in 日本, not to "x品.pdf"; a new path
// ending in "q?.pdf" is that name; the proposal as it is keeps the letters.
TEST_F(TypedNamesOnDesktop, AQuestionMarkTypedStaysOne) {
    std::filesystem::create_directories(dir.file("日本"));
    const std::string doc = dir.file("日本/部品.zdr");
    Sample(doc);
    Viewer viewer(dir, {doc});
    ASSERT_NE(viewer.Frame(), 0u) << viewer.Errors();

    ASSERT_NE(PrintDialog(viewer), 0u);
    d.Key(XK_End);
    for (int i = 0; i < 4; ++i) d.Key(XK_Left);
    d.Key(XK_BackSpace);
    d.Key(XK_BackSpace);
    d.Type("x?");
    d.Key(XK_Return);
    ASSERT_TRUE(viewer.WaitForNoOther()) << viewer.Errors();
    EXPECT_TRUE(WaitFor([&] { return Exists(dir.file("日本/x?.pdf")); }, 30000));
    EXPECT_FALSE(Exists(dir.file("日本/x品.pdf")));

    ASSERT_NE(PrintDialog(viewer), 0u);
    d.Type(dir.file("q?.pdf"));
    d.Key(XK_Return);
    ASSERT_TRUE(viewer.WaitForNoOther()) << viewer.Errors();
    EXPECT_TRUE(WaitFor([&] { return Exists(dir.file("q?.pdf")); }, 30000));
    EXPECT_FALSE(Exists(dir.file("q品.pdf")));

    ASSERT_NE(PrintDialog(viewer), 0u);
    d.Key(XK_Return);
    ASSERT_TRUE(viewer.WaitForNoOther()) << viewer.Errors();
    EXPECT_TRUE(WaitFor([&] { return Exists(dir.file("日本/部品.pdf")); }, 30000));
}

// "c.zdw " (a drawing) beside "c.zdw" (a text): chosen in the Open
// dialog's list of every file, the drawing opens, says so in the title and prints to
// "c.zdw .pdf"; " c.zdw" typed, which no file is, opens the text.
TEST_F(TypedNamesOnDesktop, ANameWithABlankIsTheFileOfThatName) {
    Sample(dir.file("c.zdw"));
    Sample(dir.file("c.zdr"));
    std::filesystem::rename(dir.file("c.zdr"), dir.file("c.zdw "));
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    auto title = [&] { return d.Text(frame, d.A("_NET_WM_NAME")); };

    d.Key(XK_o, {XK_Control_L});
    ASSERT_NE(viewer.WaitForDialog(), 0u);
    d.Type(dir.path().string() + "/\n");
    d.Type("*\n"); // every file: "c.zdw " is no "*.zdw"
    d.Key(XK_Tab, {XK_Shift_L}); // the folders
    d.Key(XK_Tab, {XK_Shift_L}); // the files: c.zdw, "c.zdw ", demo.zdr, ...
    d.Key(XK_Home);
    d.Key(XK_Down);
    d.Key(XK_Return);
    ASSERT_TRUE(viewer.WaitForNoOther()) << viewer.Errors();
    EXPECT_TRUE(WaitFor([&] { return title().find("[Лист " + dir.file("c.zdw ") + "]") != std::string::npos; }))
        << title();
    d.Key(XK_p, {XK_Control_L});
    ASSERT_NE(viewer.WaitForDialog(), 0u);
    d.Key(XK_Return);
    ASSERT_TRUE(viewer.WaitForNoOther()) << viewer.Errors();
    EXPECT_TRUE(WaitFor([&] { return Exists(dir.file("c.zdw .pdf")); }, 30000));
    EXPECT_FALSE(Exists(dir.file("c.pdf")));

    d.Key(XK_o, {XK_Control_L});
    ASSERT_NE(viewer.WaitForDialog(), 0u);
    d.Type(" c.zdw\n");
    ASSERT_TRUE(viewer.WaitForNoOther()) << viewer.Errors();
    EXPECT_TRUE(WaitFor([&] { return title().find("[Текст " + dir.file("c.zdw") + "]") != std::string::npos; }))
        << title();
}

// A PDF name of 252 bytes (124 × "ж" and ".pdf") and one of 255 print; one
// of 256 is told as too long, and the dialog stays with it.
TEST_F(TypedNamesOnDesktop, NamesUpToTheLimitPrintAndALongerOneIsTold) {
    Viewer viewer(dir);
    ASSERT_NE(viewer.Frame(), 0u) << viewer.Errors();
    std::string cyrillic;
    for (int i = 0; i < 124; ++i) cyrillic += "ж";
    for (const std::string& name : {cyrillic + ".pdf", std::string(251, 'a') + ".pdf"}) {
        SCOPED_TRACE(name.size());
        ASSERT_NE(PrintDialog(viewer), 0u);
        TypeName(dir.file(name));
        d.Key(XK_Return);
        ASSERT_TRUE(viewer.WaitForNoOther()) << viewer.Errors();
        EXPECT_TRUE(WaitFor([&] { return Exists(dir.file(name)); }, 30000));
    }
    const std::string tooLong = dir.file(std::string(252, 'a') + ".pdf");
    ::Window dialog = PrintDialog(viewer);
    ASSERT_NE(dialog, 0u);
    ToldAndKept(viewer, dialog, tooLong, 2, "слишком длинное имя");
    d.Key(XK_Escape);
    ASSERT_TRUE(viewer.WaitForNoOther());
}

// A writable file in a folder that cannot be written: the print dialog and
// "Записать в файл" of the document information say "нет прав на запись в
// папку" before they ask to replace it, and stay with the name typed; the
// file stays as it was. "Записать в файл" tells a name too long as well,
// and writes one of 252 bytes. (The superuser writes anywhere: its viewer runs
// without the right to pass over permissions.)
TEST_F(TypedNamesOnDesktop, AFolderThatCannotBeWrittenIsToldBeforeTheQuestion) {
    std::vector<std::string> runner;
    if (geteuid() == 0) {
        if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
        runner = {"setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"};
    }
    std::filesystem::create_directories(dir.file("locked"));
    const std::string pdf = dir.file("locked/a.pdf"), list = dir.file("locked/a.txt");
    std::ofstream(pdf) << "earlier";
    std::ofstream(list) << "earlier";
    chmod(dir.file("locked").c_str(), 0555);
    struct Unlock {
        std::string folder;
        ~Unlock() { chmod(folder.c_str(), 0755); }
    } unlock{dir.file("locked")};
    Viewer viewer(dir, {}, true, runner);
    ASSERT_NE(viewer.Frame(), 0u) << viewer.Errors();

    ::Window print = PrintDialog(viewer);
    ASSERT_NE(print, 0u);
    ToldAndKept(viewer, print, pdf, 2, "нет прав на запись в папку");
    d.Key(XK_Escape);
    ASSERT_TRUE(viewer.WaitForNoOther());
    EXPECT_EQ(Contents(pdf), "earlier");

    ::Window info = 0, save = ListSaveDialog(viewer, info);
    ASSERT_NE(save, 0u) << viewer.Errors();
    ToldAndKept(viewer, save, list, 3, "нет прав на запись в папку");
    // A name longer than the file system takes is told there too; one of
    // 252 bytes is written.
    d.Key(XK_a, {XK_Control_L});
    ToldAndKept(viewer, save, dir.file(std::string(252, 'a') + ".txt"), 3, "слишком длинное имя");
    std::string cyrillic;
    for (int i = 0; i < 124; ++i) cyrillic += "ж";
    d.Key(XK_a, {XK_Control_L});
    TypeName(dir.file(cyrillic + ".txt"));
    d.Key(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return viewer.Others().size() == 1; }));
    EXPECT_TRUE(Exists(dir.file(cyrillic + ".txt")));
    // Escape once the document information has the keys back from the
    // Save dialog gone.
    EXPECT_TRUE(WaitFor([&] { return d.HasKeyboard(info); }, 5000));
    d.Key(XK_Escape);
    ASSERT_TRUE(viewer.WaitForNoOther());
    EXPECT_EQ(Contents(list), "earlier");
}

// Blanks typed at the ends of a print name go where no file has the name
// with them, as in the Save dialog: blanks alone are no name, "<dir>/" and
// blanks is the folder, "<dir>/x.pdf " is x.pdf, which is there (asked
// about, then replaced; no "x.pdf " is made), and " <dir>/y.pdf  " prints to
// y.pdf.
TEST_F(TypedNamesOnDesktop, BlanksTypedAtTheEndsOfAPrintNameGoWhereNoFileHasThem) {
    Viewer viewer(dir);
    ASSERT_NE(viewer.Frame(), 0u) << viewer.Errors();
    std::ofstream(dir.file("x.pdf")) << "earlier";
    const std::string folder = dir.path().string() + "/";
    ::Window dialog = PrintDialog(viewer);
    ASSERT_NE(dialog, 0u);
    const struct {
        std::string typed, why;
    } refused[] = {
        {"   ", "Укажите имя файла PDF."},
        {folder + "  ", folder + "\r\nэто папка"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE("'" + r.typed + "'");
        d.Key(XK_a, {XK_Control_L});
        ToldAndKept(viewer, dialog, r.typed, 2, r.why);
    }
    d.Key(XK_a, {XK_Control_L});
    const std::string question = Question(viewer, dir.file("x.pdf "), 2);
    EXPECT_NE(question.find(dir.file("x.pdf") + " уже существует"), std::string::npos) << question;
    Yes(viewer);
    ASSERT_TRUE(viewer.WaitForNoOther()) << viewer.Errors();
    EXPECT_TRUE(WaitFor([&] { return Contents(dir.file("x.pdf")).rfind("%PDF", 0) == 0; }, 30000));
    EXPECT_FALSE(Exists(dir.file("x.pdf ")));

    ASSERT_NE(PrintDialog(viewer), 0u);
    d.Type(" " + dir.file("y.pdf") + "  \n");
    ASSERT_TRUE(viewer.WaitForNoOther()) << viewer.Errors();
    EXPECT_TRUE(WaitFor([&] { return Exists(dir.file("y.pdf")); }, 30000));
    EXPECT_FALSE(Exists(dir.file("y.pdf  ")));
}

// '?', '*' and '[' typed into a Save dialog ("Записать в файл") are letters
// of the name: the list is written under it; that name typed again asks
// whether to replace the file, and "Нет" leaves the dialog with it. In the
// Open dialog a name with them opens the file of that name where there is
// one, and lists what it matches where there is none: "<dir>/sub/*.zdw"
// enters sub and lists its text documents.
TEST_F(TypedNamesOnDesktop, MarksInANameTypedIntoASaveDialogAreLetters) {
    std::filesystem::create_directories(dir.file("sub"));
    Sample(dir.file("q?.zdw"));
    Sample(dir.file("sub/p.zdw"));
    Sample(dir.file("sub/p.zdr"));
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    const std::string list = dir.file("a?b*[c].txt");

    ::Window info = 0, save = ListSaveDialog(viewer, info);
    ASSERT_NE(save, 0u) << viewer.Errors();
    d.Type(list + "\n");
    ASSERT_TRUE(WaitFor([&] { return viewer.Others().size() == 1; }));
    EXPECT_NE(Contents(list), "");
    d.Key(XK_p, {XK_Alt_L});
    save = Topmost(viewer, 2);
    ASSERT_NE(save, 0u);
    d.Key(XK_a, {XK_Control_L});
    const std::string question = Question(viewer, list, 3);
    EXPECT_NE(question.find(list + " уже существует"), std::string::npos) << question;
    d.Key(XK_Return); // Нет
    ASSERT_TRUE(WaitFor([&] { return viewer.Others().size() == 2; }));
    EXPECT_TRUE(d.Viewable(save));
    EXPECT_EQ(FieldText(), list);
    d.Key(XK_Escape);
    d.Key(XK_Escape);
    ASSERT_TRUE(viewer.WaitForNoOther());

    auto title = [&] { return d.Text(frame, d.A("_NET_WM_NAME")); };
    d.Key(XK_o, {XK_Control_L});
    ASSERT_NE(viewer.WaitForDialog(), 0u);
    d.Type(dir.file("q?.zdw") + "\n");
    ASSERT_TRUE(viewer.WaitForNoOther()) << viewer.Errors();
    EXPECT_TRUE(WaitFor([&] {
        return title().find("[Текст " + dir.file("q?.zdw") + "]") != std::string::npos;
    })) << title();
    d.Key(XK_o, {XK_Control_L});
    ASSERT_NE(viewer.WaitForDialog(), 0u);
    d.Type(dir.file("sub/*.zdw") + "\n");
    d.Key(XK_Tab, {XK_Shift_L}); // the folders
    d.Key(XK_Tab, {XK_Shift_L}); // the files: p.zdw alone, not p.zdr before it
    d.Key(XK_Home);
    d.Key(XK_Return);
    ASSERT_TRUE(viewer.WaitForNoOther()) << viewer.Errors();
    EXPECT_TRUE(WaitFor([&] {
        return title().find("[Текст " + dir.file("sub/p.zdw") + "]") != std::string::npos;
    })) << title();
}

// Onto a full disk (a small tmpfs filled up, in a user and mount namespace
// the viewer runs in) and onto a full device (/dev/full, mounted in that
// namespace over a file of the test's own, so that no write can take its
// place; a device is written to, not replaced, and nobody is asked), the
// print dialog and the Save dialog of "Записать в файл" say "нет места на
// диске" and stay with the name as typed; nothing is left on the disk.
TEST_F(TypedNamesOnDesktop, AFullDiskIsToldAndTheDialogStaysWithTheName) {
    const std::string disk = dir.file("disk"), full = dir.file("full");
    std::filesystem::create_directories(disk);
    std::ofstream(full) << "";
    const std::string mounts = "mount -t tmpfs -o size=64k tmpfs \"$0\" && mount --bind /dev/full \"$1\"";
    if (std::system(
            ("unshare -rm sh -c '" + mounts + "' '" + disk + "' '" + full + "' >/dev/null 2>&1").c_str()) !=
        0)
        GTEST_SKIP() << "no tmpfs in a user namespace here";
    Viewer viewer(dir, {}, true,
                  {"unshare", "-rm", "sh", "-c",
                   mounts + " && { head -c 1M /dev/zero >\"$0/filler\" 2>/dev/null; shift; exec \"$@\"; }",
                   disk, full});
    ASSERT_NE(viewer.Frame(), 0u) << viewer.Errors();
    // The disk as the viewer sees it.
    auto left = [&] {
        std::vector<std::string> names;
        for (const auto& e :
             std::filesystem::directory_iterator("/proc/" + std::to_string(viewer.pid()) + "/root" + disk))
            names.push_back(e.path().filename().string());
        return names;
    };
    ASSERT_EQ(left(), std::vector<std::string>{"filler"});

    // In a dialog (the viewer's windows with a box over it: `windows`), a
    // file on the full disk, then the full device.
    auto refused = [&](::Window dialog, size_t windows, const std::string& file) {
        ToldAndKept(viewer, dialog, disk + "/" + file, windows, "нет места на диске");
        d.Key(XK_a, {XK_Control_L});
        ToldAndKept(viewer, dialog, full, windows, "нет места на диске");
    };
    ::Window print = PrintDialog(viewer);
    ASSERT_NE(print, 0u);
    refused(print, 2, "a.pdf");
    d.Key(XK_Escape);
    ASSERT_TRUE(viewer.WaitForNoOther());

    ::Window info = 0, save = ListSaveDialog(viewer, info);
    ASSERT_NE(save, 0u) << viewer.Errors();
    refused(save, 3, "a.txt");
    d.Key(XK_Escape);
    d.Key(XK_Escape);
    ASSERT_TRUE(viewer.WaitForNoOther());
    EXPECT_EQ(left(), std::vector<std::string>{"filler"});
}

// A pipe as the file of the print dialog and of "Записать в файл": it is
// written to, not replaced, so nobody is asked «Заменить?». One that no
// program reads is told at once, and one whose reader takes nothing (held
// open, full) once the write's patience is over, with the reason and what
// the reader got, while the dialog stays with the name and the window keeps
// answering keys and painting; one whose reader reads gets the whole file. The null device takes the print without a question too.
TEST_F(TypedNamesOnDesktop, APipeNoProgramReadsIsToldAndTheWindowNeverWaitsForIt) {
    const std::string pdf = dir.file("p.pdf"), list = dir.file("p.txt");
    ASSERT_EQ(mkfifo(pdf.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(list.c_str(), 0600), 0);
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();

    ::Window print = PrintDialog(viewer);
    ASSERT_NE(print, 0u);
    ToldAndKept(viewer, print, pdf, 2, pdf + "\r\nканал не читает ни одна программа");
    {
        // A reader that holds the pipe open and takes nothing: as large as a
        // pipe may be, and full.
        const int reader = open(pdf.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int filler = open(pdf.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(filler, 0);
        long most = 1 << 20;
        if (FILE* limit = std::fopen("/proc/sys/fs/pipe-max-size", "re")) {
            if (std::fscanf(limit, "%ld", &most) != 1) most = 1 << 20;
            std::fclose(limit);
        }
        fcntl(reader, F_SETPIPE_SZ, int(most));
        const std::string block(4096, 'x');
        while (write(filler, block.data(), block.size()) > 0) {
        }
        while (write(filler, block.data(), 1) > 0) {
        }
        close(filler);
        d.Key(XK_Return);
        // The write's window shows until the patience ends, then the box.
        const auto writing = [&] {
            for (::Window w : viewer.Others())
                if (d.Text(w, d.A("_NET_WM_NAME")) == "Запись") return true;
            return false;
        };
        ASSERT_TRUE(WaitFor(writing, 30000)) << "no window of the write";
        ASSERT_TRUE(WaitFor([&] { return !writing(); }, 30000));
        Kept(viewer, print, pdf, 2, "получатель перестал принимать данные; получено 0 из ");
        close(reader);
    }
    {
        // A reader that reads: the PDF whole, and no question before.
        std::atomic<bool> stop{false};
        std::atomic<size_t> got{0};
        std::string read; // the reader's until it is joined
        std::thread reader([&] {
            const int fd = open(pdf.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            char buffer[65536];
            bool began = false;
            while (fd >= 0 && !stop) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) read.append(buffer, size_t(n)), began = true, got = read.size();
                else if (n == 0 && began) break; // the writer is done
                else std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (fd >= 0) close(fd);
        });
        d.Key(XK_a, {XK_Control_L});
        d.Type(pdf + "\n");
        EXPECT_TRUE(viewer.WaitForNoOther()) << viewer.Errors();
        EXPECT_TRUE(WaitFor([&] { return got > 1000; }, 30000));
        stop = true;
        reader.join();
        EXPECT_EQ(read.rfind("%PDF", 0), 0u);
        EXPECT_NE(read.find("%%EOF"), std::string::npos) << "not whole: " << read.size() << " bytes";
    }
    ASSERT_NE(PrintDialog(viewer), 0u);
    d.Type("/dev/null\n");
    EXPECT_TRUE(viewer.WaitForNoOther()) << "asked about the null device";

    // The box over "Записать в файл" answers Escape, and the frame below it
    // shows its drawing meanwhile.
    ::Window info = 0, save = ListSaveDialog(viewer, info);
    ASSERT_NE(save, 0u) << viewer.Errors();
    d.Type(list);
    d.Key(XK_Return);
    const std::string box = BoxText(viewer, 3);
    EXPECT_NE(box.find("канал не читает ни одна программа"), std::string::npos) << box;
    EXPECT_TRUE(WaitFor([&] {
        Desktop::Shot s = d.Screenshot(frame);
        return s.Count(0, 0, s.width, s.height, Desktop::Shot::Dark) > 2000;
    }));
    d.Key(XK_Escape);
    ASSERT_TRUE(WaitFor([&] { return viewer.Others().size() == 2; }));
    EXPECT_TRUE(d.Viewable(save));
    EXPECT_EQ(FieldText(), list);
    d.Key(XK_a, {XK_Control_L});
    d.Type("/dev/null\n");
    EXPECT_TRUE(WaitFor([&] { return viewer.Others().size() == 1; })) << "asked about the null device";
    d.Key(XK_Escape);
    ASSERT_TRUE(viewer.WaitForNoOther());

    struct stat st {};
    EXPECT_TRUE(stat(pdf.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(stat(list.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

} // namespace

} // namespace typed_names_desktop_test
