/*
 * Checks how options are loaded from the ini file, when they move to the registry instead, and how
 * values are turned into text and back. Load decides where an item belongs, and SaveStop later
 * writes it to that same place. Static flags in ItOptionItem remember whether the ini file could
 * be opened or written, so a single failure changes how the following items behave. The parsers
 * for colours, sizes and rectangles are also tried directly with malformed text.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/ui/sysparams.h"
#include "system/opt_container.h"
#include "system/opt_item.h"
#include "tests/system/options/option_fixture.h"

namespace ini_items_test {

using namespace optiontest;

namespace {

using IniItems = OptionTest;

// Leaves only the key and the default to the caller; the section is fixed to the one the tests
// write as [Dirs].
ItStringOpt Item(unsigned key, unsigned def = kDefA) {
    return ItStringOpt(kSecDirs, key, def, false, TestModule());
}

TEST_F(IniItems, MissingOrAliasedKeysComeFromTheVersionBranchAndGoBackThere) {
    // Covers the possible sources: A has a value, B and E are redirected in different letter case,
    // C is empty, and D is absent. An empty value still counts as present, so C does not go to the
    // registry.
    PutIni("[Dirs]\nA=from ini\nB=%%alias%%\nC=\nE=%%ALIAS%%\n");
    PutRegistry("Dirs", "B", "B from registry");
    PutRegistry("Dirs", "D", "D from registry");

    ItStringOpt a = Item(kKeyA), b = Item(kKeyB), c = Item(kKeyC), d = Item(kKeyD), e = Item(kKeyE);
    for (ItStringOpt* item : {&a, &b, &c, &d, &e}) item->Load();
    EXPECT_STREQ(a.GetText(), "from ini");
    EXPECT_FALSE(a.IsFromRegistry());
    EXPECT_STREQ(b.GetText(), "B from registry");
    EXPECT_TRUE(b.IsFromRegistry());
    EXPECT_STREQ(c.GetText(), "defA"); // an empty value gives the default
    EXPECT_TRUE(c.IsDefault());
    EXPECT_FALSE(c.IsFromRegistry());
    EXPECT_STREQ(d.GetText(), "D from registry");
    EXPECT_STREQ(e.GetText(), "defA"); // sent to the registry, which lacks it
    EXPECT_TRUE(e.IsFromRegistry());

    // Kept to prove that saving d and e leaves the ini file unchanged, byte for byte.
    const std::string iniBefore = ReadFile(IniPath());
    d = "changed D";
    d.SaveStop();
    e = "new E";
    e.SaveStop();
    EXPECT_EQ(GetRegistry("Dirs", "D"), "changed D");
    EXPECT_EQ(GetRegistry("Dirs", "E"), "new E");
    EXPECT_EQ(ReadFile(IniPath()), iniBefore);
    a = "changed A";
    a.SaveStop();
    EXPECT_NE(ReadFile(IniPath()).find("A=changed A"), std::string::npos);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(IniItems, WithoutAnIniFileEveryItemTakesItsDefaultAndTheRegistryIsNotRead) {
    // Planted so that a read of the registry would show up as "registry" in place of "defA".
    PutRegistry("Dirs", "A", "registry");
    ItStringOpt a = Item(kKeyA);
    a.Load();
    EXPECT_STREQ(a.GetText(), "defA");
    EXPECT_FALSE(a.IsFromRegistry());
    EXPECT_FALSE(ItOptionItem::iniOpenSuccess);
    // The first write creates the file in the per-user folder; the process
    // keeps its defaults all the same.
    a = "written";
    a.SaveStop();
    EXPECT_EQ(std::string(ItOptionItem::iniFileName), IniPath());
    EXPECT_NE(ReadFile(IniPath()).find("[Dirs]"), std::string::npos);
    ItStringOpt again = Item(kKeyA);
    again.Load();
    // The file now holds "written", but iniOpenSuccess was settled by the first attempt, so this
    // load does not look at it.
    EXPECT_STREQ(again.GetText(), "defA");
}

TEST_F(IniItems, CopiesInTheCurrentFolderOrAlongThePathAreIgnored) {
    z5test::TempDir planted;
    std::ofstream(planted.file("z5view.ini")) << "[Dirs]\nA=planted\n";
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    char oldCwd[4096];
    ASSERT_NE(getcwd(oldCwd, sizeof oldCwd), nullptr);
    setenv("PATH", (planted.path().string() + ":" + oldPath).c_str(), 1);
    // Both search places now lead to the planted file, so picking it up from either would yield
    // "planted".
    ASSERT_EQ(chdir(planted.path().c_str()), 0);

    ItStringOpt a = Item(kKeyA);
    a.Load();
    EXPECT_STREQ(a.GetText(), "defA");
    EXPECT_FALSE(ItOptionItem::iniOpenSuccess);

    // Working folder and PATH belong to the whole process and are restored for the tests that
    // follow; the folder also has to be left before planted removes it.
    ASSERT_EQ(chdir(oldCwd), 0);
    setenv("PATH", oldPath.c_str(), 1);
}

TEST_F(IniItems, AnUnwritableIniFileShowsTheErrorOnceAndStopsOptionWrites) {
    // An ini file that cannot be replaced, even by the superuser.
    std::filesystem::create_directories(home.appDir());
    std::filesystem::create_symlink("/proc/version", IniPath());
    // c is never loaded and so stays an ini item. Its save is the one that hits the unwritable
    // file, while b already belongs to the registry.
    ItStringOpt b = Item(kKeyB), c = Item(kKeyC);
    b.Load(); // the file has no such section: b now belongs to the registry
    ASSERT_TRUE(b.IsFromRegistry());
    c = "x";
    c.SaveStop();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("z5view.ini"), std::string::npos);
    EXPECT_FALSE(ItOptionItem::iniWriteSuccess);
    // The failure is noted in the container's flag as well as in the item's.
    EXPECT_FALSE(ItOptionContainer::iniWriteSuccess);
    c = "y";
    c.SaveStop();
    b = "z";
    b.SaveStop();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(GetRegistry("Dirs", "B"), "<missing>"); // no write of any kind any more
}

TEST_F(IniItems, AFailedRegistryWriteIsReportedAsAFailedIniWrite) {
    PutIni("[Dirs]\nB=%%Alias%%\n");
    ItStringOpt b = Item(kKeyB);
    b.Load();
    ASSERT_TRUE(b.IsFromRegistry());
    // The registry folder cannot be made: a file stands in its place.
    std::ofstream(home.appDir() + "/registry") << "blocked";
    b = "lost?";
    b.SaveStop();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(ItOptionItem::iniWriteSuccess);
}

TEST_F(IniItems, ValueTexts) {
    PutIni("[Dirs]\nA=\xE4\xE0\nB=yes\nC=nope\n"); // "да" in the Cyrillic code page
    // The default is Yes, so a false result further down must come from the text in the file.
    ItBOOLOpt yes(kSecDirs, kKeyA, kDefYes, false, TestModule());
    yes.Load();
    EXPECT_TRUE(yes.value);
    yes.SetModified(true);
    yes.MakeStr();
    EXPECT_STREQ(yes.GetText(), "Yes");
    ItBOOLOpt no(kSecDirs, kKeyC, kDefYes, false, TestModule());
    no.Load();
    EXPECT_FALSE(no.value);
    no.MakeStr();
    EXPECT_STREQ(no.GetText(), "No");

    ItOpt_<int> i(kSecDirs, kKeyD, kDefInt, false, TestModule());
    i = -1234567;
    i.MakeStr();
    EXPECT_STREQ(i.GetText(), "-1234567");

    ItOpt_<unsigned long> colour(kSecDirs, kKeyD, kDefColor, false, TestModule());
    // The first number sits in the lowest byte: 10 + 20 * 256 + 30 * 65536 is written as "10 20
    // 30".
    colour = 10ul | (20ul << 8) | (30ul << 16);
    colour.MakeStr();
    EXPECT_STREQ(colour.GetText(), "10 20 30");

    ItOpt_<double> big(kSecDirs, kKeyD, kDefFloat, false, TestModule());
    big = 1e300; // far longer than the shared buffer
    big.MakeStr();
    // Compared by parsing the text back, which leaves the notation open but demands the exact
    // value.
    EXPECT_EQ(std::strtod(big.GetText(), nullptr), 1e300);
}

TEST(ParseColor, Table) {
    // Numbers may be decimal, octal or hexadecimal, so "0x10 020 30" gives 16, 16 and 30. Only the
    // low byte counts: 256 becomes 0 and -1 becomes 0xFF. Missing numbers are 0 and a fourth is
    // ignored. Unreadable text such as "12 x 4" hands over to the fallback text, or fails if there
    // is none.
    struct Case {
        const char* text;
        const char* fallback;
        bool ok;
        unsigned long value;
    } cases[] = {
        {"0x10 020 30", nullptr, true, 16 | (16 << 8) | (30 << 16)},
        {"255", nullptr, true, 255},
        {"12 x 4", "0 0 255", true, 255ul << 16},
        {"12 x 4", nullptr, false, 0xDEAD},
        {"0 0X1f 0", nullptr, true, 0x1F << 8},
        {"256 -1 7", nullptr, true, 0 | (0xFF << 8) | (7 << 16)},
        {"09", "1", true, 1}, // 9 is no octal digit
        {"1 2 3 4", nullptr, true, 1 | (2 << 8) | (3 << 16)},
        {"", nullptr, true, 0},
    };
    for (const auto& c : cases) {
        // A recognisable start value shows that a failed parse leaves the target as it was.
        unsigned long v = 0xDEAD;
        EXPECT_EQ(ItOptionItem::ParseColor(v, c.text, c.fallback), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    // A long text is read no further than its first 99 characters.
    std::string longText = "1 2 " + std::string(200, '3');
    unsigned long v = 0;
    EXPECT_TRUE(ItOptionItem::ParseColor(v, longText.c_str(), nullptr));
    // "1 2 " takes 4 of the 99 characters, leaving 95 digits. That many overflow, strtoul returns
    // its largest value, and the low byte is 0xFF, so 0xFF0201 is expected.
    EXPECT_EQ(v, 1ul | (2ul << 8) | ((std::strtoul(std::string(95, '3').c_str(), nullptr, 10) & 0xFF) << 16));
}

TEST(SizeAndRectTexts, Numbers) {
    long cx = 0, cy = 0;
    // A size drops the sign, so -5 reads as 5, while the rectangle parser below keeps it.
    ParseSizeNumbers("-5 7", cx, cy);
    EXPECT_EQ(cx, 5);
    EXPECT_EQ(cy, 7);
    long r[4];
    ParseRectNumbers("10 10 0 50", r);
    EXPECT_EQ(r[0], 10);
    EXPECT_EQ(r[2], 0);
    EXPECT_EQ(r[3], 50);
    // Characters that cannot belong to a number, here the x and the comma, are skipped.
    ParseRectNumbers("x-5 , 6 -7 8", r);
    EXPECT_EQ(r[0], -5);
    EXPECT_EQ(r[1], 6);
    EXPECT_EQ(r[2], -7);
    EXPECT_EQ(r[3], 8);
    // r[1] still holds 6 from the previous text, so the 0 proves that missing numbers are written
    // and not merely left out.
    ParseRectNumbers("1", r);
    EXPECT_EQ(r[1], 0);
}

// Stands for the window library's colour in these tests.
struct TestColour {
    TestColour() = default;
    explicit TestColour(uint32_t v) : value(v) {}
    uint32_t GetValue() const { return value; }
    bool operator==(const TestColour&) const = default;
    uint32_t value = 0;
};

TEST_F(IniItems, ColourObjectItems) {
    PutIni("[Dirs]\nA=1 2 3\nB=red\n");
    ItOpt_<TestColour> a(kSecDirs, kKeyA, kDefColor, false, TestModule());
    a.Load();
    EXPECT_EQ(a.value.GetValue(), 0x030201u);
    ItOpt_<TestColour> b(kSecDirs, kKeyB, kDefColor, false, TestModule());
    b.Load(); // not a colour: the default text's
    EXPECT_EQ(b.value.GetValue(), 0xFF0000u);
    // 0xFF0000 lies above the upper bound and is cut to 0x100, whose second byte is 1, hence the
    // text "0 1 0".
    b.CheckRange(TestColour(0), TestColour(0x100));
    EXPECT_EQ(b.value.GetValue(), 0x100u);
    b.MakeStr();
    EXPECT_STREQ(b.GetText(), "0 1 0");
}

TEST_F(IniItems, SizeAndRectangleItems) {
    PutIni("[Dirs]\nA=-5 7\nB=10 10 0 50\nC=1 2 30 40\n");
    ItOpt_<plat::SIZE> size(kSecDirs, kKeyA, kDefA, false, TestModule());
    size.Load();
    EXPECT_EQ(size.value.cx, 5);
    EXPECT_EQ(size.value.cy, 7);
    size.MakeStr();
    EXPECT_STREQ(size.GetText(), "5 7");

    ItOpt_<plat::RECT> area(kSecDirs, kKeyB, kDefA, false, TestModule());
    area.Load();
    // The third number is a width, and a width of 0 replaces the whole rectangle by the full
    // screen, with the given 10 10 dropped too.
    EXPECT_EQ(area.value.left, 0);
    EXPECT_EQ(area.value.right, plat::GetSystemMetrics(plat::SM_CXSCREEN));
    EXPECT_EQ(area.value.bottom, plat::GetSystemMetrics(plat::SM_CYSCREEN));
    ItOpt_<plat::RECT> rect(kSecDirs, kKeyC, kDefA, false, TestModule());
    rect.Load();
    // Taken as bounds, two empty rectangles would squeeze the value to nothing; rectangles are not
    // limited.
    rect.CheckRange(plat::RECT{}, plat::RECT{}); // left alone
    // The text holds left, top, width and height, so right is 1 + 30 = 31. MakeStr turns it back
    // into the width 30.
    EXPECT_EQ(rect.value.right, 31);
    rect.MakeStr();
    EXPECT_STREQ(rect.GetText(), "1 2 30 40");
}

} // namespace

}  // namespace ini_items_test
