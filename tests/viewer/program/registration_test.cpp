// Registration: the program's "RegServer" and "UnregServer" runs, the
// start-time refresh of the shell commands, and the registration links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../support/temp_dir.h"
#include "platform/registry/registry.h"
#include "platform/resources/codepage.h"
#include "process.h"
#include "viewer/registration.h"

namespace registration_test {

namespace {

using plat::RegKey;
using plat::RegRoot;

// Every key below HKEY_CLASSES_ROOT with its values, one line each.
void Dump(const std::string& path, std::ostringstream& out) {
    RegKey key;
    // A key that does not open adds nothing, and a key without subkeys ends the recursion.
    if (RegKey::Open(RegRoot::ClassesRoot, path, key) != plat::RegOk) return;
    std::string name;
    for (uint32_t i = 0; key.EnumValue(i, name) == plat::RegOk; ++i) {
        std::string value;
        key.QueryString(name, value);
        out << path << " [" << name << "] = " << value << "\n";
    }
    // The names are gathered first, so the enumeration of this key is over before the recursion
    // opens the keys below it.
    std::vector<std::string> children;
    for (uint32_t i = 0; key.EnumKey(i, name) == plat::RegOk; ++i) children.push_back(name);
    for (const std::string& c : children) {
        // The root has the empty path, so its children are named without a leading backslash:
        // "CLSID", not "\CLSID". A key's own line holds no " = ", unlike the value lines; the
        // refresh test tells the two apart by that.
        out << (path.empty() ? c : path + "\\" + c) << "\n";
        Dump(path.empty() ? c : path + "\\" + c, out);
    }
}

// The program's texts stand in the Windows code page.
std::string A(const char* utf8) { return plat::Utf8ToCodePage(utf8); }

// The whole tree as one string, so a single comparison of two snapshots notices an added, a lost
// or a changed key or value.
std::string Tree() {
    std::ostringstream out;
    Dump("", out);
    return out.str();
}

std::string Default(const std::string& path) {
    RegKey key;
    std::string value;
    if (RegKey::Open(RegRoot::ClassesRoot, path, key) != plat::RegOk) return "<none>";
    key.QueryString("", value);
    return value;
}

std::string Files(const std::string& folder) {
    std::string list;
    std::error_code ec;
    // With the error code a missing folder gives an empty list instead of an exception. Folders
    // are listed along with files, so an empty folder left behind shows up in a comparison too.
    for (auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) list += e.path().string() + "\n";
    return list;
}

// The test process and the program it starts get the same two XDG folders below the test's own
// temporary folder. That is how Tree, Default and Files can look at what a finished run left
// behind.
class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", dir_.file("config").c_str(), 1);
        setenv("XDG_DATA_HOME", dir_.file("data").c_str(), 1);
        std::filesystem::create_directories(dir_.file("data"));
    }
    // The flag is global to the test process. One test sets it, and without the reset the tests
    // after it would run with the refresh writing.
    void TearDown() override { shellRefreshWrites = false; }
    // Runs the program with the argument; the updaters it finds are those of
    // path (by default the recording stand-ins of FakeUpdaters).
    int Run(const std::string& argument, const std::string& path = {}) {
        // PATH is replaced as a whole, so the program finds no updater but those in the given
        // folder. FakeUpdaters is called only when path is empty, so a test that wants none must
        // pass a folder that holds none.
        z5test::Child child(Z5_VIEWER, {argument}, dir_.file("stderr.txt"),
                            {"XDG_CONFIG_HOME=" + dir_.file("config"), "XDG_DATA_HOME=" + dir_.file("data"),
                             "XDG_RUNTIME_DIR=" + dir_.file("data"), "DISPLAY=",
                             "PATH=" + (path.empty() ? FakeUpdaters() : path)});
        return child.Wait();
    }
    // A folder with stand-ins of both database updaters that note their
    // arguments in updates.log.
    std::string FakeUpdaters() {
        const std::string bin = dir_.file("bin");
        // True only when the folder is created by this call. A second Run in the same test finds
        // it there and uses the scripts already written.
        if (std::filesystem::create_directory(bin))
            for (const char* name : {"update-mime-database", "update-desktop-database"}) {
                const std::string program = bin + "/" + name;
                // The script appends, so the log keeps the calls of several runs in their order.
                // It works with PATH set to this folder alone, as the shell is named by its full
                // path and echo is built into it.
                std::ofstream(program) << "#!/bin/sh\necho \"" << name << " $*\" >> '" << dir_.file("updates.log")
                                       << "'\n";
                // The temporary stream is closed at the end of its statement, so the script is
                // complete here. Without the execute permission it could not be started from PATH.
                std::filesystem::permissions(program, std::filesystem::perms::owner_all);
            }
        return bin;
    }
    std::string DesktopPath() { return dir_.file("data/applications/zorven-viewer.desktop"); }
    // The path of the file, not its text; a caller reads it with ReadFile.
    std::string Errors() { return dir_.file("stderr.txt"); }
    z5test::TempDir dir_;
};

TEST_F(Registration, RegServerWritesTheClassesAndUnregServerRemovesExactlyThat) {
    RegKey other;
    ASSERT_EQ(RegKey::Create(RegRoot::ClassesRoot, ".txt", other), plat::RegOk);
    other.SetString("", "txtfile");
    std::filesystem::create_directories(dir_.file("data/applications"));
    std::ofstream(dir_.file("data/applications/other.desktop")) << "[Desktop Entry]\nName=Other\n";
    // Taken after the foreign key and the foreign desktop file are in place. Equality at the end
    // then proves two things: what RegServer added is gone, and what belonged to others is still
    // there.
    const std::string before = Tree(), filesBefore = Files(dir_.file("data"));

    ASSERT_EQ(Run("RegServer"), 0);
    // The registered commands are expected to hold the absolute path with links resolved, whatever
    // form Z5_VIEWER has.
    const std::string program = std::filesystem::canonical(Z5_VIEWER).string();
    EXPECT_EQ(Default("ZorvenZDRFile\\Shell\\View"), A("По&казать"));
    // The quotes keep a path with spaces together as one argument, for the program as well as for
    // the document.
    EXPECT_EQ(Default("ZorvenZDRFile\\Shell\\View\\Command"), "\"" + program + "\" \"%1\"");
    EXPECT_EQ(Default("ZorvenZDRFile\\Shell\\Print\\Command"), "\"" + program + "\" -p \"%1\"");
    EXPECT_EQ(Default("ZorvenZDRFile\\Shell\\View\\DdeExec"), "View( %1 )");
    EXPECT_EQ(Default("ZorvenZDRFile\\Shell\\View\\DdeExec\\Application"), "ZORVEN_Viewer");
    EXPECT_EQ(Default("ZorvenZDRFile\\Shell\\View\\DdeExec\\Topic"), "System");
    EXPECT_EQ(Default(".zdr"), "ZorvenZDRFile");
    EXPECT_EQ(Default(".zas"), "ZorvenZASFile");
    EXPECT_EQ(Default("ZorvenZDRFile"), A("ZОРВЕН-Лист чертежа")); // the Latin Z stays
    // Both ways between program and class identifier, and the program.
    const std::string clsid = Default("ZorvenZDRFile\\CLSID");
    EXPECT_EQ(Default("CLSID\\" + clsid + "\\ProgID"), "ZorvenZDRFile");
    EXPECT_EQ(Default("CLSID\\" + clsid + "\\LocalServer32"), program);
    // Only the key's presence counts here; an empty default value passes.
    EXPECT_NE(Default("CLSID\\" + clsid + "\\Insertable"), "<none>");
    EXPECT_EQ(Default("CLSID\\" + clsid + "\\Verb\\2"), A("&Редактировать,0,2"));
    // The position in the array is the name of the subkey: for f = 1 the key
    // "DataFormats\GetSet\1" must hold "3,1,1056,1".
    const char* formats[] = {"Embed Source,1,8,1", "3,1,1056,1", "8,1,1025,1", "2,1,1040,1"};
    for (int f = 0; f < 4; ++f)
        EXPECT_EQ(Default("CLSID\\" + clsid + "\\DataFormats\\GetSet\\" + std::to_string(f)), formats[f]);
    EXPECT_EQ(Default(std::string(kAppProgId) + "\\CLSID"), kAppClsid);
    EXPECT_EQ(Default(".txt"), "txtfile");

    std::ostringstream all;
    // A file that cannot be opened leaves the text empty. The searches that must find something
    // then fail, so the searches that must find nothing cannot pass by themselves.
    all << std::ifstream(dir_.file("data/applications/zorven-viewer.desktop")).rdbuf();
    EXPECT_NE(all.str().find("[Desktop Action View]"), std::string::npos);
    EXPECT_NE(all.str().find("Exec=\"" + program + "\" -p %f"), std::string::npos);
    // One viewer a document: the main entry takes one file.
    EXPECT_NE(all.str().find("\nExec=\"" + program + "\" %f\n"), std::string::npos) << all.str();
    EXPECT_EQ(all.str().find("%F"), std::string::npos) << all.str();
    // Shown in the menus, with its icon, claiming only what the viewer shows.
    EXPECT_EQ(all.str().find("NoDisplay"), std::string::npos);
    // The newlines at both ends make each search match a whole line. One more type at the end of
    // MimeType would therefore fail, not just a missing one.
    for (const char* line : {"\nIcon=zorven-viewer\n", "\nCategories=Graphics;Viewer;Engineering;\n",
                             "\nStartupWMClass=Z5view\n",
                             "\nMimeType=application/x-zorven-zdr;application/x-zorven-zfr;"
                             "application/x-zorven-zdw;application/x-zorven-zsp;\n"})
        EXPECT_NE(all.str().find(line), std::string::npos) << line << all.str();
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_.file("data/icons/hicolor/scalable/apps/zorven-viewer.svg")));
    std::ostringstream mime;
    mime << std::ifstream(dir_.file("data/mime/packages/zorven-viewer.xml")).rdbuf();
    // The desktop hands the viewer the kinds that open, not parts nor
    // assemblies.
    for (const char* kind : {"zdr", "zfr", "zdw", "zsp"}) {
        EXPECT_NE(mime.str().find(std::string("*.") + kind), std::string::npos) << kind;
        EXPECT_NE(all.str().find(std::string("application/x-zorven-") + kind + ";"), std::string::npos) << kind;
    }
    // The bare letters are searched, without "*." or the type's prefix, so a mention of these
    // kinds in any form fails.
    for (const char* kind : {"zpt", "zas"}) {
        EXPECT_EQ(mime.str().find(kind), std::string::npos) << kind;
        EXPECT_EQ(all.str().find(kind), std::string::npos) << kind;
    }

    ASSERT_EQ(Run("UnregServer"), 0);
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(Files(dir_.file("data")), filesBefore);
    // Both runs had the desktop's databases updated, each on its folder, as
    // long as the folder is there: the types' folder went with the package.
    const std::string mimeUpdate = "update-mime-database " + dir_.file("data/mime") + "\n";
    const std::string desktopUpdate = "update-desktop-database " + dir_.file("data/applications") + "\n";
    // Three lines are expected: RegServer updates the types and then the applications, UnregServer
    // only the applications. That folder outlives the removal because other.desktop is still in
    // it.
    EXPECT_EQ(z5test::ReadFile(dir_.file("updates.log")), mimeUpdate + desktopUpdate + desktopUpdate);
}

TEST_F(Registration, WithoutTheUpdatersTheFilesAreWrittenAllTheSame) {
    // An empty folder as PATH, so neither updater can be found.
    std::filesystem::create_directory(dir_.file("none"));
    ASSERT_EQ(Run("RegServer", dir_.file("none")), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(DesktopPath()));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir_.file("data/mime/packages/zorven-viewer.xml")));
    ASSERT_EQ(Run("UnregServer", dir_.file("none")), 0);
    EXPECT_FALSE(std::filesystem::exists(DesktopPath()));
    // The missing updaters must not lead to a message either.
    EXPECT_EQ(z5test::ReadFile(Errors()), "");
}

// With the desktop's own updater the type is known as soon as RegServer
// ends, and UnregServer leaves nothing of it.
TEST_F(Registration, TheDesktopKnowsTheTypeAtOnce) {
    const char* system = "/usr/bin:/bin";
    // The shell's "command -v" fails for a program it cannot find, so the test is skipped unless
    // both are there.
    if (std::system("command -v update-mime-database >/dev/null && command -v gio >/dev/null") != 0)
        GTEST_SKIP() << "update-mime-database or gio is not installed";
    // The content is plain text, so it is the file's name that has to give it the type.
    std::ofstream(dir_.file("a.zdr")) << "a drawing";
    // Each call starts a new gio process, so the answer comes from the type database as it is on
    // disk at that moment and not from one loaded before the registration.
    auto type = [&] {
        const std::string out = dir_.file("gio.txt");
        z5test::Child gio("/usr/bin/gio", {"info", "--attributes=standard::content-type", dir_.file("a.zdr")},
                          dir_.file("gio-errors.txt"),
                          {"XDG_DATA_HOME=" + dir_.file("data"), "XDG_DATA_DIRS=/usr/share", "GIO_USE_VFS=local"},
                          out);
        gio.Wait();
        return z5test::ReadFile(out);
    };
    // The real updater generates files of its own beside the package, so the comparison at the end
    // requires those to be gone as well.
    const std::string filesBefore = Files(dir_.file("data"));
    ASSERT_EQ(Run("RegServer", system), 0);
    EXPECT_NE(type().find("application/x-zorven-zdr"), std::string::npos) << type();
    ASSERT_EQ(Run("UnregServer", system), 0);
    EXPECT_EQ(type().find("application/x-zorven-zdr"), std::string::npos) << type();
    EXPECT_EQ(Files(dir_.file("data")), filesBefore);
}

TEST_F(Registration, TheRefreshRewritesOnlyKeysThatExist) {
    // Nothing on this platform's family.
    RegKey key;
    // Creating a key creates the keys above it too, here "ZorvenZDRFile", "Shell" and "View".
    ASSERT_EQ(RegKey::Create(RegRoot::ClassesRoot, "ZorvenZDRFile\\Shell\\View\\Command", key), plat::RegOk);
    RegisterShellCommands("/old/z5view");
    EXPECT_EQ(Default("ZorvenZDRFile\\Shell\\View\\Command"), "");

    // The other family: the lines of ZorvenZDRFile whose keys exist.
    shellRefreshWrites = true;
    const RegClass& sheet = DocumentClasses()[0];
    const std::string clsid = std::string("CLSID\\") + sheet.clsid;
    // The keys above these come into being as well, among them the class identifier's own key,
    // which is why its default text is expected below. Neither ".zdr" nor "ZorvenZFRFile" is made,
    // so both must still be missing after the refresh.
    for (const std::string& k : {std::string("ZorvenZDRFile\\Shell\\Print\\Command"), std::string("ZorvenZDRFile\\Shell\\View\\DdeExec"),
                                (clsid + "\\AuxUserType\\2"), (clsid + "\\Verb\\1")})
        ASSERT_EQ(RegKey::Create(RegRoot::ClassesRoot, k, key), plat::RegOk);
    const std::string before = Tree();
    // The folder has a space in its name, which shows that the refresh quotes the path.
    RegisterShellCommands("/opt/my viewer/z5view");
    // The refresh writes the name with a Cyrillic first letter, where RegServer writes a Latin Z.
    EXPECT_EQ(Default("ZorvenZDRFile"), A("ЗОРВЕН-Лист чертежа"));
    EXPECT_EQ(Default("ZorvenZDRFile\\Shell\\View\\Command"), "\"/opt/my viewer/z5view\" \"%1\"");
    EXPECT_EQ(Default("ZorvenZDRFile\\Shell\\Print\\Command"), "\"/opt/my viewer/z5view\" -p \"%1\"");
    EXPECT_EQ(Default("ZorvenZDRFile\\Shell\\View\\DdeExec"), "View( %1 )");
    EXPECT_EQ(Default(clsid), A("ЗОРВЕН-Лист чертежа"));
    EXPECT_EQ(Default(clsid + "\\AuxUserType\\2"), A("ЗОРВЕН-Лист чертежа"));
    EXPECT_EQ(Default(clsid + "\\Verb\\1"), A("Показать в &окне,0,2"));
    EXPECT_EQ(Default(".zdr"), "<none>");
    EXPECT_EQ(Default("ZorvenZFRFile"), "<none>");
    EXPECT_EQ(Default("ZorvenZDRFile\\Shell\\View"), A("По&казать")); // made above Command
    // Only values changed: the same keys as before.
    std::string keysBefore, keysAfter;
    // Drops the value lines from both snapshots and compares the rest: "ZorvenZDRFile\Shell\View"
    // stays, "ZorvenZDRFile\Shell\View [] = ..." goes.
    for (auto [tree, keys] : {std::pair{before, &keysBefore}, std::pair{Tree(), &keysAfter}}) {
        std::istringstream in(tree);
        for (std::string line; std::getline(in, line);)
            if (line.find(" = ") == std::string::npos) *keys += line + "\n";
    }
    EXPECT_EQ(keysAfter, keysBefore);
}

TEST_F(Registration, ALineSplitsAtTheFirstEqualsSign) {
    struct Case {
        const char* line;
        const char* value;
    };
    // Spaces on both sides of the first "=" are dropped, but later ones belong to the value: "K
    // =x=y " gives "x=y " with its second sign and its last space. A line without a sign, or with
    // nothing after it, writes an empty text.
    const Case cases[] = {{"K  =  a b", "a b"}, {"K", ""}, {"K =x=y ", "x=y "}, {"K=", ""}};
    RegKey key;
    ASSERT_EQ(RegKey::Create(RegRoot::ClassesRoot, "K", key), plat::RegOk);
    for (const Case& c : cases) {
        // With a known text in place first, an empty result proves that the line was written and
        // not skipped.
        key.SetString("", "old");
        WriteClassesRootLine(c.line);
        EXPECT_EQ(Default("K"), c.value) << c.line;
    }
    // A line for a key that does not exist is dropped; it does not create the key.
    WriteClassesRootLine("Missing = v");
    EXPECT_EQ(Default("Missing"), "<none>");
}

TEST(RegistrationLinks, SixClassesByTypeAndNothingElse) {
    // The types in the order of the class table, which is not numeric: entry 3 has type 5 and
    // entry 4 has type 4.
    const int types[] = {1, 2, 3, 5, 4, 6};
    for (int i = 0; i < kDocumentClassCount; ++i) {
        // Addresses are compared, so the link must be the table's entry itself and not a copy.
        EXPECT_EQ(GetRegLinkForType(types[i]), &DocumentClasses()[i]);
        EXPECT_TRUE(IsDocumentRegLink(&DocumentClasses()[i]));
    }
    EXPECT_EQ(GetRegLinkForType(0), nullptr);
    EXPECT_EQ(GetRegLinkTypeName(&DocumentClasses()[0]), A("ZОРВЕН-Лист"));
    EXPECT_EQ(GetRegLinkTypeName(&DocumentClasses()[3]), A("ZОРВЕН-Спецификация"));
    // An address outside the table gives an empty name.
    int other = 0;
    EXPECT_EQ(GetRegLinkTypeName(&other), "");
    // A known extension is not enough to get a link when the file does not exist.
    EXPECT_EQ(GetRegLinkForFile("/nonexistent.zdr"), nullptr);
}

} // namespace

}  // namespace registration_test
