/*
 * Drives option sets through the static calls of ItOptionsObserver and checks the values, the
 * files on disk and the messages sent to the main window. The usual path is to build a set as a
 * local, read, change an item, write, and read the file back through a second set. The Observer
 * fixture keeps the project, and with it the configuration file, in the test's own folder; the
 * UserConfiguration tests lay a user's file over a shared one. Registered sets, their read marks
 * and FsOpt::opt are process-wide, so a test has to mark sets for reading before a repeated read
 * does anything.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "platform/resources/codepage.h"
#include "platform/ui/window.h"
#include "storage/catalog.h"
#include "system/opt_container.h"
#include "tests/support/own_config_file.h"
#include "tests/system/options/option_fixture.h"

namespace observer_test {

using namespace optiontest;

namespace {

using ConfigSet = NumberAndText;

// OptionTest has already reset the process-wide option state when this constructor runs. The
// member main is built before the constructor body, so its handle is valid when it is made the
// application's main window.
class Observer : public OptionTest {
protected:
    Observer() {
        // Every option file of the test lives in its folder: the ini file
        // names the project there, and the configuration name follows it.
        PutIni("[Project]\nLastProject=" + home.dir().file("plan.prj") + "\n");
        FsOpt::opt->projectFileName = home.dir().file("plan.prj").c_str();
        // Without this mark a ReadOptions call may find nothing to do and return without touching
        // the values or sending a message.
        ItOptionsObserver::SetWillRead(true, ItOptionsObserver::All);
        plat::SetAppMainWindow(main.handle());
    }
    // The body runs before main is destroyed, so the main window is unset while its handle is
    // still valid.
    ~Observer() override { plat::SetAppMainWindow(nullptr); }

    RecorderWindow main;
};

// The expected messages are built from the registry as it stands. With three sets, only the second
// an unread configuration set, they are 0x609 with wParam 0x10000, then 0x60B with 1, 2, 2 and 3,
// then 0x60A.
TEST_F(Observer, ReadingWithoutAConfigurationFileReportsEachStepAndGivesDefaults) {
    ConfigSet set;
    set.number = 99; // not read yet: the read takes the defaults
    auto& list = ItOptionsObserver::observer();
    unsigned count = 0;
    // Counted before the read, because reading marks the sets as read and the opening message
    // carries the number still to be read in the bits above the low 16.
    for (ItOptionContainer* c : list) count += c->IsConfig() && !c->IsRead();
    ASSERT_FALSE(std::filesystem::exists(static_cast<const char*>(FsOpt::opt->configFileName)));

    ItOptionsObserver::ReadOptions(ItOptionsObserver::Config);
    EXPECT_EQ(set.number.value, 17);
    EXPECT_STREQ(set.text.GetText(), "default text");
    EXPECT_TRUE(set.IsRead());

    std::vector<Received> expect;
    expect.push_back({0x609, uintptr_t(count) << 16, 0});
    for (size_t i = 0; i < list.size(); ++i) {
        expect.push_back({0x60B, i + 1, 0});
        // A configuration set is reported twice under the same one-based position, other sets
        // once.
        if (list[i]->IsConfig()) expect.push_back({0x60B, i + 1, 0});
    }
    expect.push_back({0x60A, 0, 0});
    // Must stop the test on a mismatch, since the loop below indexes the received messages by the
    // length of the expected ones.
    ASSERT_EQ(main.received.size(), expect.size());
    for (size_t i = 0; i < expect.size(); ++i) {
        EXPECT_EQ(main.received[i].message, expect[i].message) << i;
        EXPECT_EQ(main.received[i].wParam, expect[i].wParam) << i;
    }

    // Nothing is read again until a write or SetWillRead clears the flags.
    main.received.clear();
    // There is still no file, so a second read would put 17 back; 5 surviving shows that the call
    // left the set alone.
    set.number = 5;
    ItOptionsObserver::ReadOptions(ItOptionsObserver::Config);
    EXPECT_TRUE(main.received.empty());
    EXPECT_EQ(set.number.value, 5);
    EXPECT_FALSE(ItOptionsObserver::IsWillRead(ItOptionsObserver::Config));
    ItOptionsObserver::SetWillRead(true, ItOptionsObserver::Config);
    EXPECT_TRUE(ItOptionsObserver::IsWillRead(ItOptionsObserver::Config));
    EXPECT_FALSE(ItOptionsObserver::IsWillRead(ItOptionsObserver::Ini));
}

TEST_F(Observer, WrittenConfigurationIsReadBack) {
    {
        // The block destroys this set before the next one is built, so 1234 and "kept" can reach
        // the second set only through plan.cfg.
        ConfigSet set;
        ItOptionsObserver::ReadOptions(ItOptionsObserver::Config);
        set.number = 1234;
        set.text = "kept";
        ItOptionsObserver::WriteOptions(ItOptionsObserver::Config);
        EXPECT_FALSE(set.IsRead());
    }
    EXPECT_TRUE(std::filesystem::exists(home.dir().file("plan.cfg")))
        << static_cast<const char*>(FsOpt::opt->configFileName);
    ConfigSet again;
    ItOptionsObserver::ReadOptions(ItOptionsObserver::Config);
    EXPECT_EQ(again.number.value, 1234);
    EXPECT_STREQ(again.text.GetText(), "kept");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Observer, AConfigurationFileThatCannotBeWrittenShowsTheErrorAndStopsWriting) {
    // A regular file stands where the project's folder would be, so plan.cfg cannot be created
    // below it. Unlike permission bits, this stops root as well.
    std::ofstream(home.dir().file("blocked")) << "a file, not a folder";
    FsOpt::opt->projectFileName = home.dir().file("blocked/plan.prj").c_str();
    ConfigSet set;
    set.ReadOptions(nullptr);
    set.number = 3;
    ItOptionsObserver::WriteOptions(ItOptionsObserver::Config);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("plan.cfg"), std::string::npos);
}

TEST_F(Observer, SetsThatReadTheirFileAtEndAndSaveItWhenDestroyed) {
    struct OwnFileSet : ItOptionContainer {
        OwnFileSet()
            : ItOptionContainer(1, kReadAtEnd | kSaveAtDestruction),
              number(20011u, 30006u, kDefInt, false, TestModule()) {}
        ItCfg_<int> number;
        // Declared last so that it is constructed after the items: it closes the set, and items
        // built later no longer join it.
        EndContainer end;
    };
    {
        // No write is called here; leaving the block destroys the set, and that alone puts 321
        // into the file.
        OwnFileSet set;
        EXPECT_FALSE(set.number.IsLoaded()); // nothing loads at start
        set.number = 321;
    }
    EXPECT_TRUE(std::filesystem::exists(home.dir().file("plan.cfg")));
    ConfigSet other; // an ordinary set leaves the file alone
    ItOptionsObserver::ReadOptions(ItOptionsObserver::Config);
    struct Reader : ItOptionContainer {
        // The fourth argument is true here but false in OwnFileSet. With it the item gets its
        // value while the set is being built, so 321 is there without a ReadOptions call.
        Reader() : ItOptionContainer(1, kReadAtEnd), number(20011u, 30006u, kDefInt, true, TestModule()) {}
        ItCfg_<int> number;
        EndContainer end;
    } reader;
    EXPECT_EQ(reader.number.value, 321);
}

TEST_F(Observer, AConfigurationItemSavedOnItsOwn) {
    ConfigSet set;
    ItOptionsObserver::ReadOptions(ItOptionsObserver::Config);
    set.number = 77;
    set.number.Save();
    EXPECT_FALSE(set.number.IsModified());
    // Both sets now use the same keys. The new one has not been read yet, so the next read fills
    // it from the file.
    ConfigSet again;
    ItOptionsObserver::ReadOptions(ItOptionsObserver::Config);
    EXPECT_EQ(again.number.value, 77);
    EXPECT_STREQ(again.text.GetText(), "default text"); // only the one item was written
}

TEST_F(Observer, IniSetsAreWrittenToTheIniFile) {
    PutIni("[Project]\nLastProject=" + home.dir().file("plan.prj") + "\n[Dirs]\nA=\n");
    struct IniSet : ItOptionContainer {
        // Loading at construction is requested by the true argument, so the item has its text
        // before any read through the observer.
        IniSet() : ItOptionContainer(1), a(kSecDirs, kKeyA, kDefA, true, TestModule()) {}
        ItStringOpt a;
        EndContainer end;
    } set;
    EXPECT_STREQ(set.a.GetText(), "defA");
    set.a = "written";
    ItOptionsObserver::WriteOptions(ItOptionsObserver::Ini);
    // The key was given as the string id kKeyA, which the test module resolves to "A"; that text
    // names the line in the file.
    EXPECT_NE(ReadFile(IniPath()).find("A=written"), std::string::npos);
    EXPECT_FALSE(ItOptionsObserver::IsWillRead(ItOptionsObserver::Ini));
}

TEST_F(Observer, ProjectSetsReadWithoutACatalogAndTakeTheirDefaults) {
    struct PrjSet : ItOptionContainer {
        PrjSet() : ItOptionContainer(1), width(500u, 1u, kDefInt, false, TestModule()) {}
        ItPrj_<int> width;
        EndContainer end;
    } set;
    // A marker value: finding 17 afterwards proves that the read replaced it with the default
    // instead of skipping the set.
    set.width = 9;
    EXPECT_TRUE(ItOptionsObserver::IsWillRead(ItOptionsObserver::Project));
    ItOptionsObserver::ReadOptions(ItOptionsObserver::Project);
    EXPECT_EQ(set.width.value, 17);
    EXPECT_FALSE(ItOptionsObserver::IsWillRead(ItOptionsObserver::Project));
    EXPECT_EQ(main.received.front().message, 0x609u);
    EXPECT_EQ(main.received.back().message, 0x60Au);
}

// Items join whichever set is current while they are constructed. Here before joins Outer, Inner
// then becomes current and takes a, Inner's end makes Outer current again, and after joins Outer.
// Member order therefore decides which set owns an item.
TEST_F(Observer, NestedSetsAndCopies) {
    struct Inner : ItOptionContainer {
        Inner() : ItOptionContainer(1), a(20011u, 30003u, kDefInt, false, TestModule()) {}
        ItCfg_<int> a;
        EndContainer end;
    };
    struct Outer : ItOptionContainer {
        Outer()
            : ItOptionContainer(2), before(20011u, 30004u, kDefInt, false, TestModule()),
              after(20011u, 30005u, kDefInt, false, TestModule()) {}
        ItCfg_<int> before;
        Inner inner;
        ItCfg_<int> after;
        EndContainer end;
    };
    // Kept from before the construction, because the end member of Outer must put back exactly
    // this container.
    ItOptionContainer* outerCurrent = ItOptionContainerCloser::currentContainer;
    Outer outer;
    EXPECT_EQ(ItOptionContainerCloser::currentContainer, outerCurrent);
    ASSERT_EQ(outer.subContainers.size(), 1u);
    EXPECT_EQ(outer.subContainers[0], &outer.inner);
    ASSERT_EQ(outer.items.size(), 2u);
    EXPECT_EQ(outer.items[0], &outer.before);
    EXPECT_EQ(outer.items[1], &outer.after); // the outer set was current again
    ASSERT_EQ(outer.inner.items.size(), 1u);

    size_t registered = ItOptionsObserver::observer().size();
    {
        struct Copy : ItOptionContainer {
            // The parameter is the base type, so the base copy constructor runs. Such a copy
            // counts as read and stays out of the observer's list, both while it lives and after
            // it is destroyed.
            Copy(const ItOptionContainer& from) : ItOptionContainer(from) {}
            EndContainer end;
        } copy(outer);
        EXPECT_TRUE(copy.IsCopy());
        EXPECT_TRUE(copy.IsRead());
        EXPECT_EQ(ItOptionsObserver::observer().size(), registered);
        EXPECT_TRUE(outer.subContainers.size() == 1u); // did not join a parent
    }
    EXPECT_EQ(ItOptionsObserver::observer().size(), registered);
}

TEST_F(Observer, FileNamesFollowTheProjectName) {
    FsOpt& fs = *FsOpt::opt;
    // Only the part after the last dot is exchanged: a.b.prj gives a.b.cfg, not a.cfg.
    fs.projectFileName = "D:\\W\\a.b.prj";
    EXPECT_STREQ(static_cast<const char*>(fs.configFileName), "D:\\W\\a.b.cfg");
    EXPECT_STREQ(static_cast<const char*>(fs.desktopFileName), "D:\\W\\a.b.dsk");
    fs.projectFileName = "D:\\W\\other.prj";
    EXPECT_STREQ(static_cast<const char*>(fs.configFileName), "D:\\W\\other.cfg");

    // The five yes/no items: signed 16-bit values in directory 23001.
    const uint16_t entries[5] = {23010, 23013, 23011, 23014, 23012};
    for (int i = 0; i < 5; ++i) {
        // The order of the array is not the numeric order of the keys: yesNo[1] has key 23013 and
        // yesNo[2] has 23011.
        EXPECT_EQ(ItConfigItem::EntryNumber(fs.yesNo[i].Section()), 23001);
        EXPECT_EQ(ItConfigItem::EntryNumber(fs.yesNo[i].Key()), entries[i]);
        EXPECT_STREQ(fs.yesNo[i].DefaultText(), "Yes");
    }
}

TEST_F(Observer, LastProjectIsMadeFullAgainstTheIniFolder) {
    // A bare name has neither folder nor extension. Loading adds both, so plan becomes plan.prj in
    // the folder of the ini file, and the completed name does not count as a change.
    PutIni("[Project]\nLastProject=plan\n");
    FsOpt& fs = *FsOpt::opt;
    fs.projectFileName.SetModified(false);
    fs.projectFileName.Load();
    EXPECT_EQ(std::string(static_cast<const char*>(fs.projectFileName)), home.appDir() + "/plan.prj");
    EXPECT_FALSE(fs.projectFileName.IsModified());

    // Without LastProject the default name is the user's own, in the
    // per-user folder, whether it is there yet or not: never the program's
    // folder that every user shares, nor a copy planted in the current folder.
    z5test::TempDir planted;
    std::ofstream(planted.file("z5view.prj")) << "planted";
    char oldCwd[4096];
    // The current folder belongs to the whole process, so it is kept here and restored at the end.
    // The checks in between are EXPECTs, so a failed one still reaches the restoring call.
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    ASSERT_EQ(chdir(planted.path().c_str()), 0);
    PutIni("[Project]\n");
    fs.projectFileName.Load();
    fs.projectFileName.SetModified(false); // never saved by this test
    static_cast<ItStringOpt&>(fs.configFileName) = "";
    EXPECT_EQ(std::string(static_cast<const char*>(fs.projectFileName)), home.appDir() + "/z5view.prj");
    EXPECT_EQ(std::string(static_cast<const char*>(fs.configFileName)), home.appDir() + "/z5view.cfg");
    ASSERT_EQ(chdir(oldCwd), 0);
}


// Gives these tests a suite name of their own, since TEST_F takes it from the class.
class UserConfiguration : public UserConfigTest {};

TEST_F(UserConfiguration, ChangesGoToTheUsersOwnFileOverTheSharedOne) {
    Share(5, "shared text");
    const std::string before = ReadFile(Shared());
    ConfigSet set;
    EXPECT_EQ(std::string(static_cast<const char*>(FsOpt::opt->configFileName)), Own());
    Read();
    EXPECT_EQ(set.number.value, 5);
    EXPECT_STREQ(set.text.GetText(), "shared text");

    // Only the number is changed, so only it goes to the user's file. After the shared file
    // changes to 6 and a new text, the number stays 42 while the text follows the shared file.
    set.number = 42;
    Ok();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(Own())); // its folder made on the way
    EXPECT_EQ(ReadFile(Shared()), before);

    // The user's value, and the shared one for the rest, also as the
    // administrator changes it later.
    set.number = 0;
    Share(6, "changed for all");
    Read();
    EXPECT_EQ(set.number.value, 42);
    EXPECT_STREQ(set.text.GetText(), "changed for all");
}

// Bad settings files: the user's own that cannot be read (here a folder in
// its place, which stops the superuser too), a folder for the settings that
// cannot be made, and a file cut off half way. Each gives what can be read
// and the defaults for the rest; a write that fails says so once and the
// values stay for the run.
TEST_F(UserConfiguration, UnreadableOrUnwritableFilesSayOnceAndKeepTheValuesOfTheRun) {
    Share(5, "shared text");
    std::filesystem::create_directories(Own());
    ConfigSet set;
    Read();
    EXPECT_EQ(set.number.value, 5);
    EXPECT_STREQ(set.text.GetText(), "shared text");
    set.number = 1;
    Ok();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(plat::CodePageToUtf8(boxes[0].text).find("Настройки не удастся сохранить"), std::string::npos);
    EXPECT_NE(boxes[0].text.find(Own()), std::string::npos);
    // Ok restores cfgCheck and cfgWriteSuccess but not cfgWriteErrorShown, so another failing
    // write adds no second box.
    set.number = 2;
    Ok();
    EXPECT_EQ(boxes.size(), 1u) << "said once";
    EXPECT_EQ(set.number.value, 2);

    // No folder for the settings at all: the configuration folder is a file.
    std::filesystem::remove_all(home.appDir());
    std::ofstream(home.appDir()) << "not a folder";
    set.number = 3;
    Ok();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(set.number.value, 3);
    EXPECT_EQ(ReadFile(home.appDir()), "not a folder");
}

TEST_F(UserConfiguration, AFileCutHalfWayGivesWhatCanBeReadAndDefaultsForTheRest) {
    {
        ConfigSet set;
        Read();
        set.number = 42;
        set.text = "mine";
        Ok();
    }
    const std::string whole = ReadFile(Own());
    // Also guards the cut positions below: with an empty file, size() - 1 would wrap round to a
    // huge number.
    ASSERT_FALSE(whole.empty());
    for (std::size_t cut : {whole.size() / 2, whole.size() - 1, std::size_t(7)}) {
        SCOPED_TRACE(cut);
        // The temporary stream is closed at the end of the statement, so the cut bytes are in the
        // file before Read opens it.
        std::ofstream(Own(), std::ios::binary | std::ios::trunc) << whole.substr(0, cut);
        ConfigSet set;
        Read();
        // The two items are checked apart, because a cut may cost one value and leave the other
        // readable.
        EXPECT_TRUE(set.number.value == 42 || set.number.value == 17) << set.number.value;
        EXPECT_TRUE(std::string(set.text.GetText()) == "mine" || std::string(set.text.GetText()) == "default text")
            << set.text.GetText();
    }
}

} // namespace

}  // namespace observer_test
