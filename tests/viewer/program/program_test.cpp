// The program run as a process: print runs, the registration switch, the
// boxes of failed opens, a missing module, and DDE from a second process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <limits>

#include "../../support/temp_dir.h"
#include "../../viewmodules/drawing_fixture.h"
#include "platform/kernel/library.h"
#include "platform/registry/registry.h"
#include "storage/catalog.h"
#include "storage/iobuf.h"
#include "process.h"
#include "system/dde_server.h"
#include "viewer/reg_value.h"
#include "drawing/model/objects_list.h"
#include "viewmodules/view2d/sample_curves.h"
#include "viewmodules/view2d/view2d.h"
#include "viewmodules/view2d/zdr_document.h"
#include "x_windows.h"

namespace program_test {

namespace {

using z5test::Child;
using z5test::ReadFile;

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class ViewerProgram : public ::testing::Test {
protected:
    // Runs the viewer to its end; its status. Its DDE service lives in a
    // folder of this test's own.
    int Run(const std::vector<std::string>& arguments, const std::string& program = Z5_VIEWER) {
        Child child(program, arguments, Errors(), Environment());
        EXPECT_TRUE(child.Started());
        return child.Wait();
    }
    std::vector<std::string> Environment() {
        std::vector<std::string> env{"XDG_RUNTIME_DIR=" + dir_.file("run"), "DISPLAY="};
        // The leak checker's tracer reads the dynamic thread-local blocks of
        // the modules the viewer loads, and at times takes a stale entry for
        // one and crashes at the program's end; those blocks are left out.
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            env.push_back(std::string("ASAN_OPTIONS=") + asan + ":intercept_tls_get_addr=0");
        return env;
    }
    std::string Errors() { return dir_.file("stderr.txt"); }
    // Connects the client to the DDE service of the viewer this test runs.
    void ConnectDde(DDEClient& client) {
        setenv("XDG_RUNTIME_DIR", dir_.file("run").c_str(), 1);
        for (int tries = 0; tries < 1000 && !client.Connect("ZORVEN_Viewer", "System"); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::string Sample(const std::string& name) {
        std::string path = dir_.file(name);
        EXPECT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + path + "'").c_str()), 0);
        return path;
    }
    void SetUp() override { std::filesystem::create_directory(dir_.file("run"), dir_.path()); }

    z5test::TempDir dir_;
};

TEST_F(ViewerProgram, PrintSwitchInAnyCasePrintsAndWritesTheSettings) {
    std::string a = Sample("a.zdr");
    EXPECT_EQ(Run({"-P", a}), 0);
    EXPECT_TRUE(Exists(dir_.file("a.pdf")));
    EXPECT_EQ(ReadFile(Errors()), "");
    plat::RegKey key;
    ASSERT_EQ(plat::RegKey::Open(plat::RegRoot::CurrentUser, kRegValueKey, key), plat::RegOk);
    uint32_t size = 0;
    EXPECT_EQ(key.QueryDword("Size", size), plat::RegOk);
    EXPECT_EQ(size, 41u);
    uint32_t bytes = 0;
    EXPECT_EQ(key.QueryValue("Options", nullptr, nullptr, &bytes), plat::RegOk);
    EXPECT_EQ(bytes, 41u);
}

// The viewer installed where its user may not write: a copy of the
// program's folder made read-only, with a configuration every user shares
// beside the program, run as another user (the superuser drops to "nobody",
// whom write bits stop). The print run says where it printed, keeps the
// user's settings below the user's $XDG_CONFIG_HOME and writes nothing
// beside the program.
TEST_F(ViewerProgram, RunsFromAFolderItsUserMayNotWrite) {
    namespace fs = std::filesystem;
    const fs::path program = dir_.file("program"), home = dir_.file("home"), docs = dir_.file("docs"),
                   temp = dir_.file("tmp");
    for (const fs::path& folder : {program, home, docs, temp}) fs::create_directory(folder);
    const fs::path built = fs::path(Z5_VIEWER).parent_path();
    fs::copy_file(Z5_VIEWER, program / "z5view");
    for (const char* module : {"Z5VIEW05.DLL", "Z5VIEW09.DLL"}) {
        const std::string file = fs::path(plat::SharedObjectName(module)).filename().string();
        fs::copy_file(built / file, program / file);
    }
    if (fs::exists(built / "zorven.lyt")) fs::copy_file(built / "zorven.lyt", program / "zorven.lyt");
    std::ofstream(program / "z5view.cfg") << "a shared configuration no reader takes for one"; // read-only
    const std::string a = (docs / "a.zdr").string();
    EXPECT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + a + "' >/dev/null").c_str()), 0);

    std::vector<std::string> command{(program / "z5view").string(), "-p", a};
    if (geteuid() == 0) {
        // Another user: the folders it works in become its own, its
        // temporary folder among them (the test's may be its owner's alone).
        for (const fs::path& mine : {home, docs, temp, fs::path(dir_.file("run"))})
            ASSERT_EQ(chown(mine.c_str(), 65534, 65534), 0);
        fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
        command.insert(command.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", "--"});
    }
    const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    for (const auto& entry : fs::directory_iterator(program))
        fs::permissions(entry.path(), writable, fs::perm_options::remove);
    fs::permissions(program, writable, fs::perm_options::remove);
    // The test's folder goes at its end: the program's folder writable again.
    struct Restore {
        fs::path folder;
        ~Restore() { fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add); }
    } restore{program};
    auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(program))
            names.push_back(entry.path().filename().string() + " " + std::to_string(fs::file_size(entry.path())));
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = listing();

    const std::string output = dir_.file("stdout.txt");
    std::vector<std::string> env = Environment();
    env.push_back("XDG_CONFIG_HOME=" + home.string());
    env.push_back("TMPDIR=" + temp.string());
    const std::string runner = geteuid() == 0 ? "/usr/bin/setpriv" : command[0];
    if (geteuid() != 0) command.erase(command.begin());
    Child child(runner, command, Errors(), env, output);
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(std::chrono::seconds(60)), 0) << ReadFile(Errors());
    // Named as from the current folder.
    const std::string cwd = fs::current_path().string() + "/";
    auto shown = [&](const std::string& path) {
        return path.compare(0, cwd.size(), cwd) == 0 ? path.substr(cwd.size()) : path;
    };
    EXPECT_EQ(ReadFile(output), shown(a) + ": printed to " + shown((docs / "a.pdf").string()) + "\n");
    EXPECT_TRUE(Exists((docs / "a.pdf").string()));
    EXPECT_EQ(listing(), before);
    EXPECT_TRUE(fs::is_directory(home / "z5view")) << "the user's settings";
}

TEST_F(ViewerProgram, PrintSwitchAloneSaysThatNoDocumentWasNamed) {
    EXPECT_EQ(Run({"-p"}), 1);
    EXPECT_EQ(ReadFile(Errors()), "z5view: -p: no document was named to print\n");
}

// The command line's answers that need no window: each ends at once with its
// status and says what it has to on the right stream. An answer (the help,
// the version, a switch refused) writes nothing: the configuration folder
// stays as it was, not even made.
TEST_F(ViewerProgram, CommandLineAnswersWithoutAWindow) {
    struct Case {
        std::vector<std::string> arguments;
        std::string display;
        int status;
        std::vector<std::string> output, errors;
    };
    const std::string a = Sample("a.zdr");
    const Case cases[] = {
        {{"--help"}, "", 0, {"Usage: z5view [-p] [DOCUMENT...]", "RegServer", "UnregServer", "-p ", "--version"}, {}},
        {{"-h", a}, ":9999", 0, {"Usage: z5view"}, {}},
        {{a, "--help", "-p"}, "", 0, {"Usage: z5view"}, {}},
        {{"--version"}, "", 0, {"z5view 5.11 (build "}, {}},
        {{a}, "", 1, {}, {"z5view: cannot open display \"\" (DISPLAY is not set)\n"}},
        {{}, ":9999", 1, {}, {"z5view: cannot open display \":9999\"\n"}},
        {{"--frobnicate", a}, "", 2, {}, {"unknown switch \"--frobnicate\"", "z5view --help"}},
        {{"-x"}, ":9999", 2, {}, {"unknown switch \"-x\""}},
    };
    for (const Case& c : cases) {
        std::string traced;
        for (const std::string& argument : c.arguments) traced += argument + " ";
        SCOPED_TRACE(traced + "DISPLAY=" + c.display);
        const std::string output = dir_.file("stdout.txt"), config = dir_.file("config");
        std::filesystem::remove_all(config);
        Child child(Z5_VIEWER, c.arguments, Errors(),
                    {"XDG_RUNTIME_DIR=" + dir_.file("run"), "DISPLAY=" + c.display, "XDG_CONFIG_HOME=" + config},
                    output);
        ASSERT_TRUE(child.Started());
        EXPECT_EQ(child.Wait(std::chrono::seconds(20)), c.status);
        if (c.status != 1) {
            EXPECT_FALSE(Exists(config)) << "the answer wrote settings";
        }
        const std::string out = ReadFile(output), errors = ReadFile(Errors());
        for (const std::string& text : c.output) EXPECT_NE(out.find(text), std::string::npos) << out;
        for (const std::string& text : c.errors) EXPECT_NE(errors.find(text), std::string::npos) << errors;
        if (c.output.empty()) {
            EXPECT_EQ(out, "");
        }
        if (c.errors.empty()) {
            EXPECT_EQ(errors, "");
        }
    }
    EXPECT_FALSE(Exists(dir_.file("a.pdf")));
}

TEST_F(ViewerProgram, RegistrationRunEndsAtOnce) {
    EXPECT_EQ(Run({"RegServer"}), 0);
    EXPECT_EQ(Run({"-UnregServer", Sample("a.zdr")}), 0);
    EXPECT_FALSE(Exists(dir_.file("a.pdf")));
}

// A print run prints the first name that opens and says which names it left
// unprinted: those before it that did not open, with the reason, and those
// after it.
TEST_F(ViewerProgram, OpensTheFirstNameThatOpensAndNoFurther) {
    std::string good = Sample("good.zdr"), next = Sample("next.zdr");
    EXPECT_EQ(Run({"-p", dir_.file("missing.zdr"), good, next, "other.zdr"}), 0);
    EXPECT_TRUE(Exists(dir_.file("good.pdf")));
    EXPECT_FALSE(Exists(dir_.file("next.pdf")));
    const std::string why = " not printed: only the first document that opens is printed\n";
    EXPECT_EQ(ReadFile(Errors()), "z5view: -p: " + dir_.file("missing.zdr") + " not printed: no such file\n" +
                                      "z5view: -p: " + next + why + "z5view: -p: other.zdr" + why);
}

TEST_F(ViewerProgram, APrintThatCannotBeWrittenSaysSoOverwritesNothingAndFails) {
    std::string a = Sample("a.zdr");
    std::ofstream(dir_.file("a.pdf")) << "earlier";
    plat::RegKey key;
    ASSERT_EQ(plat::RegKey::Create(plat::RegRoot::CurrentUser, kPrinterKey, key), plat::RegOk);
    ASSERT_EQ(key.SetString("File", a + "/a.pdf"), plat::RegOk); // inside a file
    EXPECT_EQ(Run({"-p", a}), 1);
    EXPECT_EQ(ReadFile(dir_.file("a.pdf")), "earlier");
    // Said in one line of the words of the run's other lines.
    EXPECT_EQ(ReadFile(Errors()), "z5view: -p: " + a + " not printed: " + a + "/a.pdf cannot be written: no such folder\n");
    key.DeleteValue("File");
    // So is a print command that fails.
    ASSERT_EQ(key.SetString("Command", "exit 3"), plat::RegOk);
    EXPECT_EQ(Run({"-p", a}), 1);
    EXPECT_EQ(ReadFile(Errors()), "z5view: -p: " + a + " not printed: the print command failed: exit 3\n");
    key.DeleteValue("Command");
}

// A name from the command line is used as it is: "c.zdw " (a drawing) beside
// "c.zdw" (a text) prints the drawing, beside itself; "c.zdw  ", which no
// file is, is not taken for "c.zdw".
TEST_F(ViewerProgram, ANameWithBlanksIsTheFileOfThatName) {
    Sample("c.zdw");
    std::filesystem::rename(Sample("c.zdr"), dir_.file("c.zdw "));
    const std::string output = dir_.file("stdout.txt");
    auto run = [&](const std::string& name) {
        Child child(Z5_VIEWER, {"-p", name}, Errors(), Environment(), output);
        EXPECT_TRUE(child.Started());
        return child.Wait();
    };
    EXPECT_EQ(run(dir_.file("c.zdw ")), 0) << ReadFile(Errors());
    EXPECT_EQ(ReadFile(output), dir_.file("c.zdw ") + ": printed to " + dir_.file("c.zdw .pdf") + "\n");
    EXPECT_FALSE(Exists(dir_.file("c.pdf")));
    EXPECT_EQ(run(dir_.file("c.zdw") + "  "), 1);
    EXPECT_EQ(ReadFile(output), "");
    EXPECT_FALSE(Exists(dir_.file("c.pdf")));
}

// A name with a line break or an escape character is said on one line,
// those characters escaped, on the standard output when it prints and on
// the standard error when it does not open; the PDF keeps the name's own.
TEST_F(ViewerProgram, ControlCharactersOfANameAreSaidEscaped) {
    const std::string name = dir_.file("a\nb\x1b[2J.zdr"), shown = dir_.file("a\\nb\\033[2J");
    std::filesystem::rename(Sample("c.zdr"), name);
    const std::string output = dir_.file("stdout.txt");
    Child child(Z5_VIEWER, {"-p", name}, Errors(), Environment(), output);
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(), 0) << ReadFile(Errors());
    EXPECT_EQ(ReadFile(output), shown + ".zdr: printed to " + shown + ".pdf\n");
    EXPECT_TRUE(Exists(dir_.file("a\nb\x1b[2J.pdf")));
    EXPECT_EQ(Run({"-p", dir_.file("no\rsuch.zdr")}), 1);
    EXPECT_EQ(ReadFile(Errors()),
              "z5view: -p: " + dir_.file("no\\rsuch.zdr") + " not printed: no such file\n");
}

// Documents whose PDF takes a name of 249 to 255 bytes, Latin and Cyrillic,
// print beside themselves (the PDF is written under a name that fits before
// it takes its place); a PDF name longer than the file system takes is
// refused with the reason, and nothing is left behind.
TEST_F(ViewerProgram, NamesUpToTheLimitPrintAndLongerOnesSayWhy) {
    for (bool cyrillic : {false, true}) {
        for (size_t bytes : {249, 250, 251, 252, 253, 254, 255}) {
            std::string stem;
            while (stem.size() + 4 + (cyrillic ? 2 : 1) <= bytes) stem += cyrillic ? "ж" : "a";
            while (stem.size() + 4 < bytes) stem += "x";
            SCOPED_TRACE(std::to_string(bytes) + (cyrillic ? " Cyrillic" : " Latin"));
            const std::string doc = Sample(stem + ".zdr");
            ASSERT_TRUE(Exists(doc));
            EXPECT_EQ(Run({"-p", doc}), 0) << ReadFile(Errors());
            EXPECT_TRUE(Exists(dir_.file(stem + ".pdf")));
            std::filesystem::remove(doc);
            std::filesystem::remove(dir_.file(stem + ".pdf"));
        }
    }
    const std::string a = Sample("a.zdr");
    plat::RegKey key;
    ASSERT_EQ(plat::RegKey::Create(plat::RegRoot::CurrentUser, kPrinterKey, key), plat::RegOk);
    std::string tooLong;
    while (tooLong.size() < 256) tooLong += "ж";
    ASSERT_EQ(key.SetString("File", dir_.file(tooLong + ".pdf")), plat::RegOk);
    EXPECT_EQ(Run({"-p", a}), 1);
    EXPECT_EQ(ReadFile(Errors()), "z5view: -p: " + a + " not printed: " + dir_.file(tooLong + ".pdf") +
                                      " cannot be written: name too long\n");
    key.DeleteValue("File");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
        if (entry.path().filename().string().front() == '.') left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
}

// The program alone in a folder with the recording stand-in under both
// modules' names; its run's log.
class StubModules : public ViewerProgram {
protected:
    std::vector<std::string> RunLogged(const std::vector<std::string>& arguments, int pages, int& status) {
        std::string program = dir_.file("z5view");
        if (!Exists(program)) {
            std::filesystem::copy_file(Z5_VIEWER, program);
            for (const char* module : {"Z5VIEW05.DLL", "Z5VIEW09.DLL"})
                std::filesystem::copy_file(
                    Z5_STUB_MODULES,
                    dir_.file(std::filesystem::path(plat::SharedObjectName(module)).filename().string()));
        }
        std::string log = dir_.file("calls.log");
        std::remove(log.c_str());
        Child child(program, arguments, Errors(),
                    {"XDG_RUNTIME_DIR=" + dir_.file("run"), "DISPLAY=", "Z5_STUB_LOG=" + log,
                     "Z5_STUB_PAGES=" + std::to_string(pages)});
        EXPECT_TRUE(child.Started());
        status = child.Wait();
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(log));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // A catalog of the given root type, as the modules' readers take it.
    std::string Catalog(const std::string& name, int type) {
        std::string path = dir_.file(name);
        ::Catalog catalog(path.c_str(), iobuf::kModeWrite, EntryName(type));
        catalog.create(1);
        return path;
    }
};

TEST_F(StubModules, ASheetGoesThroughTheEntriesAndSlotsInOrder) {
    int status = -1;
    std::vector<std::string> calls = RunLogged({"-p", Catalog("a.zdr", 1)}, 3, status);
    EXPECT_EQ(status, 0);
    // The frame is 800 x 600: its menu bar 19 high, the tool bar's slip 26
    // wide at the left, the status bar 26 high; the picture keeps 3 pixels
    // from the view's edges.
    const std::vector<std::string> start = {
        "CREATEGRQUIETREADER",      "CREATEVIEW2D", "Init", "ApplyOptions", "SetDocument document -1 0",
        "SetWindowRect 3,3,771,552"};
    ASSERT_GE(calls.size(), start.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + long(start.size())), start);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Print"), 1);
    EXPECT_EQ(calls.back(), "Destroy");
    for (const std::string& call : calls) {
        EXPECT_EQ(call.find("Reserved"), std::string::npos) << call; // never called
        EXPECT_EQ(call.find("3D"), std::string::npos) << call;
    }
}

TEST_F(StubModules, APartPrintsThroughThe3DObject) {
    int status = -1;
    std::vector<std::string> calls = RunLogged({"-p", Catalog("a.zpt", 4)}, 1, status);
    EXPECT_EQ(status, 0);
    // The reader reads the file's memory image.
    const std::vector<std::string> start = {"CREATEREADER3D 1", "CREATEVIEW2D", "Init",
                                            "ApplyOptions",     "CREATEVIEW3D", "Create3D"};
    ASSERT_GE(calls.size(), start.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + long(start.size())), start);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "HandleMessage 273 6002"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Print"), 0);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Destroy3D"), calls.end());
}

// A print run none of whose names opens says each on a line of its own, as
// the command line gave it, with the reason: in the words of its other lines,
// without the window's title and carriage returns.
TEST_F(ViewerProgram, NamesThatAllFailAreSaidEachOnALine) {
    std::filesystem::copy_file(Sample("good.zdr"), dir_.file("cut.zdr"));
    std::filesystem::resize_file(dir_.file("cut.zdr"), 700);
    std::filesystem::current_path(dir_.path());
    EXPECT_NE(Run({"-p", "m1.zdr", dir_.file("m2.zdr"), "cut.zdr"}), 0);
    EXPECT_EQ(ReadFile(Errors()), "z5view: -p: m1.zdr not printed: no such file\n"
                                  "z5view: -p: " + dir_.file("m2.zdr") + " not printed: no such file\n"
                                  "z5view: -p: cut.zdr not printed: the file is damaged\n");
    std::filesystem::current_path("/");
}

// A print run of a file that does not open says why on standard error.
TEST_F(ViewerProgram, APrintRunSaysWhyTheFileDidNotOpen) {
    std::filesystem::create_directory(dir_.file("folder.zdr"));
    std::ofstream(dir_.file("empty.zdr")).close();
    std::ofstream(dir_.file("other.zdr")) << "%PDF-1.4 not ours";
    const std::string damaged = Sample("damaged.zdr");
    ASSERT_TRUE(z5test::RewriteEntry(damaged, ZdrDocument::kPagesDir, 1, [](writer& out) {
        out << std::string("Sheet 1");
        out.writeU32(0xFFFFFFFFu); // views beyond count
    }));
    for (const auto& [name, type] : {std::pair{"a.zpt", sdtPart}, std::pair{"a.zas", sdtAssembly}}) {
        ::Catalog part(dir_.file(name).c_str(), iobuf::kModeWrite, EntryName(int(type)));
        part.create(1);
    }
    const std::pair<std::string, std::string> cases[] = {
        {dir_.file("a.zpt"), "the program does not show documents of this kind"},
        {dir_.file("a.zas"), "the program does not show documents of this kind"},
        {dir_.file("missing.zdr"), "no such file"},
        {dir_.file("folder.zdr"), "it is a folder, not a file"},
        {dir_.file("empty.zdr"), "the file is empty"},
        {dir_.file("other.zdr"), "it is not a ZORVEN document"},
        {damaged, "the file is damaged: entry 117/1/1"},
    };
    for (const auto& [path, reason] : cases) {
        EXPECT_EQ(Run({"-p", path}), 1) << path;
        EXPECT_EQ(ReadFile(Errors()), "z5view: -p: " + path + " not printed: " + reason + "\n");
    }
    EXPECT_FALSE(Exists(dir_.file("damaged.pdf")));
}

TEST_F(ViewerProgram, AbsentLibrariesAreReportedAndTheDrawingStillPrints) {
    ZdrDocument doc(sdtSheet, 200, 100);
    ZdrView& view = doc.AddPage("1");
    MdViewObj* segment = NewSampleSegment(MbCartPoint(0, 0), MbCartPoint(10, 10));
    view.GetObjects().Add(*segment, view);
    doc.Libraries() = {{1, "lines.lsl"}, {3, "hatches.hsl"}, {6, "/nowhere/insert.zfr"}};
    ASSERT_TRUE(doc.WriteFile(dir_.file("libs.zdr").c_str()));
    EXPECT_EQ(Run({"-p", dir_.file("libs.zdr")}), 0);
    std::string errors = ReadFile(Errors());
    EXPECT_NE(errors.find("При открытии файла\r\n - " + dir_.file("libs.zdr")), std::string::npos) << errors;
    EXPECT_NE(errors.find("Невозможно открыть файлы библиотек стилей:\r\n - линий\t\tlines.lsl\r\n - "
                          "штриховок\thatches.hsl\r\n\nНевозможно открыть файлы внешних вставок:\r\n - "
                          "/nowhere/insert.zfr"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(Exists(dir_.file("libs.pdf")));
}

TEST_F(ViewerProgram, AViewPlacedAtNotANumberIsRefusedNotPrintedBlank) {
    // A drawing written whole, then one value of its view's sheet placement
    // made not a number: the open fails and says so, and no page is printed.
    ZdrDocument doc(sdtSheet, 200, 100);
    ZdrView& view = doc.AddPage("1");
    const double marker = 1234.5678125; // found nowhere else in the file
    ASSERT_TRUE(view.SetPlacements(1.0f, MbPlacement(), MbPlacement({marker, 20}, {1, 0}, {0, 1})));
    view.GetObjects().Add(*NewSampleSegment(MbCartPoint(0, 0), MbCartPoint(10, 10)), view);
    ASSERT_TRUE(doc.WriteFile(dir_.file("good.zdr").c_str()));
    EXPECT_EQ(Run({"-p", dir_.file("good.zdr")}), 0);
    EXPECT_TRUE(Exists(dir_.file("good.pdf")));

    std::string bytes = ReadFile(dir_.file("good.zdr"));
    const std::string was(reinterpret_cast<const char*>(&marker), sizeof marker);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    int copies = 0;
    for (std::size_t at = bytes.find(was); at != std::string::npos; at = bytes.find(was, at + 1), ++copies)
        bytes.replace(at, sizeof nan, reinterpret_cast<const char*>(&nan), sizeof nan);
    ASSERT_GT(copies, 0);
    std::ofstream(dir_.file("nan.zdr"), std::ios::binary) << bytes;
    EXPECT_NE(Run({"-p", dir_.file("nan.zdr")}), 0);
    EXPECT_FALSE(Exists(dir_.file("nan.pdf")));
    const std::string errors = ReadFile(Errors());
    EXPECT_NE(errors.find(dir_.file("nan.zdr")), std::string::npos) << errors;
    EXPECT_NE(errors.find(" not printed: the file is damaged"), std::string::npos) << errors;
}

TEST_F(ViewerProgram, WithoutItsModulesNothingOpens) {
    // The program alone in a folder: no module beside it.
    std::string alone = dir_.file("z5view");
    std::filesystem::copy_file(Z5_VIEWER, alone);
    std::string a = Sample("a.zdr");
    EXPECT_NE(Run({"-p", a}, alone), 0);
    EXPECT_EQ(ReadFile(Errors()), "z5view: -p: " + a + " not printed: no view module for documents of this kind\n");
    EXPECT_FALSE(Exists(dir_.file("a.pdf")));
}

// Answers every box the program shows on the display with Return, from a
// thread of its own, and counts them: the top-level windows that appear
// after the program's frame (the first window of the display).
class BoxAnswerer {
public:
    explicit BoxAnswerer(const std::string& name) : display_(z5test::OpenWatchingDisplay(name.c_str())) {
        if (!display_) return;
        for (int tries = 0; tries < 1500 && Viewable().empty(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        frame_ = Viewable();
        thread_ = std::thread([this] {
            std::vector<::Window> seen;
            while (!stop_) {
                for (::Window w : Viewable())
                    if (std::find(frame_.begin(), frame_.end(), w) == frame_.end()) {
                        if (std::find(seen.begin(), seen.end(), w) == seen.end()) {
                            seen.push_back(w);
                            ++boxes_;
                        }
                        z5test::SendKey(display_, w, XK_Return);
                    }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~BoxAnswerer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (display_) XCloseDisplay(display_);
    }
    bool FrameShown() const { return !frame_.empty(); }
    int Boxes() const { return boxes_; }

private:
    std::vector<::Window> Viewable() { return z5test::Viewable(display_); }

    Display* display_;
    std::vector<::Window> frame_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> boxes_{0};
};

// Ctrl+P on the frame shows the print dialog; Return takes its proposal, a
// PDF beside the document.
TEST_F(ViewerProgram, CtrlPShowsThePrintDialogWhoseOkPrints) {
    z5test::VirtualDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "no virtual X server";
    const std::string a = Sample("a.zdr");
    Child viewer(Z5_VIEWER, {a}, Errors(), {"XDG_RUNTIME_DIR=" + dir_.file("run"), "DISPLAY=" + display.Name()});
    ASSERT_TRUE(viewer.Started());
    std::unique_ptr<Display, int (*)(Display*)> x(z5test::OpenWatchingDisplay(display.Name().c_str()), XCloseDisplay);
    ASSERT_TRUE(x);
    std::vector<::Window> frame;
    for (int tries = 0; tries < 1500 && frame.empty(); ++tries) {
        frame = z5test::Viewable(x.get());
        if (frame.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(frame.size(), 1u) << ReadFile(Errors());
    // Each key is taken before the next comes, as a user types.
    auto send = [&](int type, KeySym key) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.window = frame[0];
        event.xkey.keycode = XKeysymToKeycode(x.get(), key);
        event.xkey.state = key == XK_p ? ControlMask : 0;
        event.xkey.display = x.get();
        event.xkey.root = DefaultRootWindow(x.get());
        event.xkey.same_screen = True;
        XSendEvent(x.get(), frame[0], True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        XFlush(x.get());
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    };
    ::Window dialog = 0;
    for (int tries = 0; tries < 300 && !dialog; ++tries) {
        if (tries % 50 == 0) { // the program may still be starting
            send(KeyPress, XK_Control_L);
            send(KeyPress, XK_p);
            send(KeyRelease, XK_p);
            send(KeyRelease, XK_Control_L);
        }
        for (::Window w : z5test::Viewable(x.get()))
            if (w != frame[0]) dialog = w;
        if (!dialog) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(dialog, 0u) << "no print dialog" << ReadFile(Errors());
    EXPECT_FALSE(Exists(dir_.file("a.pdf")));
    for (int tries = 0; tries < 500 && !Exists(dir_.file("a.pdf")); ++tries) {
        if (tries % 100 == 0) z5test::SendKey(x.get(), dialog, XK_Return);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(Exists(dir_.file("a.pdf")));
    viewer.Stop();
}

TEST_F(ViewerProgram, DdeFromASecondProcessOpensAndPrints) {
    // A viewer that shows its window needs a display: one of the test's own.
    z5test::VirtualDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "no virtual X server";
    std::string a = Sample("a.zdr"), b = Sample("b.zdr");
    Child viewer(Z5_VIEWER, {a}, Errors(), {"XDG_RUNTIME_DIR=" + dir_.file("run"), "DISPLAY=" + display.Name()});
    ASSERT_TRUE(viewer.Started());
    BoxAnswerer answerer(display.Name());
    ASSERT_TRUE(answerer.FrameShown()) << ReadFile(Errors());
    DDEClient client("ZORVEN_Viewer", "System");
    ConnectDde(client);
    ASSERT_TRUE(client.Execute("View", a.c_str(), 20000));
    EXPECT_EQ(client.LastAnswer(), uint32_t(plat::DDE_FACK)); // shown already: not reopened
    // Print prints at once, without a dialog.
    EXPECT_TRUE(client.Execute("Print", b.c_str(), 20000));
    EXPECT_EQ(client.LastAnswer(), uint32_t(plat::DDE_FACK));
    EXPECT_TRUE(Exists(dir_.file("b.pdf")));
    EXPECT_FALSE(Exists(dir_.file("a.pdf")));
    EXPECT_EQ(answerer.Boxes(), 0);

    // A name that does not open answers 0 after its box, and Print then
    // prints nothing.
    client.Execute("Print", dir_.file("missing.zdr").c_str(), 20000);
    EXPECT_EQ(client.LastAnswer(), 0u);
    EXPECT_EQ(answerer.Boxes(), 1);
    client.Execute("View", "", 20000);
    EXPECT_EQ(client.LastAnswer(), 0u);
    // A name longer than the buffer is cut, and then names no file.
    client.Execute("View", (dir_.path().string() + "/" + std::string(400, 'n') + ".zdr").c_str(), 20000);
    EXPECT_EQ(client.LastAnswer(), 0u);
    EXPECT_EQ(answerer.Boxes(), 2);
    EXPECT_FALSE(Exists(dir_.file("missing.pdf")));
    client.Disconnect();
    unsetenv("XDG_RUNTIME_DIR");
    viewer.Stop();
}

// The printer's file a pipe that no program reads: a DDE "Print" is told in
// a box at once and answered, the viewer goes on answering, and the pipe
// stays a pipe.
TEST_F(ViewerProgram, DdePrintToAPipeNoProgramReadsIsToldAndNeverWaits) {
    z5test::VirtualDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "no virtual X server";
    const std::string a = Sample("a.zdr"), pipe = dir_.file("pipe.pdf");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    plat::RegKey key;
    ASSERT_EQ(plat::RegKey::Create(plat::RegRoot::CurrentUser, kPrinterKey, key), plat::RegOk);
    ASSERT_EQ(key.SetString("File", pipe), plat::RegOk);
    Child viewer(Z5_VIEWER, {a}, Errors(), {"XDG_RUNTIME_DIR=" + dir_.file("run"), "DISPLAY=" + display.Name()});
    ASSERT_TRUE(viewer.Started());
    BoxAnswerer answerer(display.Name());
    ASSERT_TRUE(answerer.FrameShown()) << ReadFile(Errors());
    DDEClient client("ZORVEN_Viewer", "System");
    ConnectDde(client);
    EXPECT_TRUE(client.Execute("Print", a.c_str(), 20000));
    EXPECT_EQ(answerer.Boxes(), 1);
    EXPECT_TRUE(client.Execute("View", a.c_str(), 20000));
    EXPECT_EQ(client.LastAnswer(), uint32_t(plat::DDE_FACK));
    struct stat st {};
    EXPECT_TRUE(stat(pipe.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    client.Disconnect();
    unsetenv("XDG_RUNTIME_DIR");
    viewer.Stop();
    key.DeleteValue("File");
}

} // namespace

}  // namespace program_test
