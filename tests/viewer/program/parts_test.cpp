// The program's parts on their own: the command line, the window settings,
// the texts of the problem and failure boxes, and reading through the modules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "../../support/temp_dir.h"
#include "../../viewmodules/drawing_fixture.h"
#include "platform/registry/registry.h"
#include "platform/resources/codepage.h"
#include "storage/catalog.h"
#include "storage/iobuf.h"
#include "viewer/app.h"
#include "viewer/modules.h"
#include "viewer/open.h"
#include "viewer/reg_value.h"
#include "viewer/strings.h"

namespace parts_test {

namespace {

struct SplitCase {
    std::vector<const char*> arguments;
    bool print;
    // Every name kept counts with its terminator, and one more zero ends the list: "a.zdr" and
    // "b.zfr" make 6 + 6 + 1 = 13. A lone switch leaves just the closing zero, 1, while no
    // arguments at all give 0.
    int length;
    std::vector<std::string> names;
};

TEST(SplitCommandLine, TakesThePrintSwitchOutWhereverItStands) {
    // The switch is matched in either case but as a whole argument, so "-pp" stays a name: 6 + 4 +
    // 1 = 11. That last row follows rows that print, so it also shows that each call sets
    // printAndClose anew.
    const SplitCase cases[] = {
        {{}, false, 0, {}},
        {{"-P", "a.zdr"}, true, 7, {"a.zdr"}},
        {{"-p"}, true, 1, {}},
        {{"a.zdr", "-p", "b.zfr"}, true, 13, {"a.zdr", "b.zfr"}},
        {{"a.zdr", "-pp"}, false, 11, {"a.zdr", "-pp"}},
    };
    for (const SplitCase& c : cases) {
        SplitCommandLine(int(c.arguments.size()), c.arguments.data());
        EXPECT_EQ(printAndClose, c.print);
        EXPECT_EQ(commandLineLength, c.length);
        EXPECT_EQ(CommandLineNames(), c.names);
        // With a length of 0 there is no last byte to look at.
        if (commandLineLength) {
            EXPECT_EQ(commandLineFiles[commandLineLength - 1], '\0');
        }
    }
    // A call without arguments also drops the list left by the call before it.
    SplitCommandLine(0, nullptr);
    EXPECT_EQ(commandLineFiles, nullptr);
}

// The record in the registry, as another run would find it.
class RegValueTest : public ::testing::Test {
protected:
    // Create makes the key when it is missing, so a test that wants to see the key absent must ask
    // Exists before it calls this.
    plat::RegKey Key() {
        plat::RegKey key;
        EXPECT_EQ(plat::RegKey::Create(plat::RegRoot::CurrentUser, kRegValueKey, key), plat::RegOk);
        return key;
    }
    std::vector<uint8_t> Stored() {
        plat::RegKey key = Key();
        std::vector<uint8_t> bytes(100);
        // QueryValue takes the room in the buffer through size and gives back the number of bytes
        // stored, to which the vector is then cut.
        uint32_t size = 100;
        plat::RegType type;
        EXPECT_EQ(key.QueryValue("Options", &type, bytes.data(), &size), plat::RegOk);
        EXPECT_EQ(type, plat::RegBinary);
        bytes.resize(size);
        return bytes;
    }
};

TEST_F(RegValueTest, WritesFortyOneBytesOnceAtTheEnd) {
    {
        // The inner block ends the object's life: its destructor does the writing. The Exists
        // check on the block's last line shows that setting fields alone touches nothing in the
        // registry.
        RegValue value;
        value.frameX = 10;
        value.frameY = 20;
        value.frameW = 640;
        value.frameH = 480;
        value.barLocation = 1;
        value.flags = RegValue::kBarVisible | RegValue::kMaximised;
        value.viewOption = 0x01020304;
        EXPECT_FALSE(plat::RegKey::Exists(plat::RegRoot::CurrentUser, kRegValueKey));
    }
    uint32_t size = 0;
    EXPECT_EQ(Key().QueryDword("Size", size), plat::RegOk);
    EXPECT_EQ(size, 41u);
    std::vector<uint8_t> bytes = Stored();
    ASSERT_EQ(bytes.size(), 41u);
    // The int32 values lie low byte first: frameX at 0, frameY at 4, frameW at 8, barLocation at
    // 16. 640 is 0x0280, so byte 8 holds 0x80 and byte 9 holds 0x02, and the two are joined again
    // here.
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[4], 20);
    EXPECT_EQ(bytes[8] | bytes[9] << 8, 640);
    EXPECT_EQ(bytes[16], 1);
    // The flags take a single byte, so the int32 after them starts at the odd offset 37 and ends
    // the record at 37 + 4 = 41. Its low byte 0x04 comes first and its high byte 0x01 last, at 40.
    EXPECT_EQ(bytes[36], 6);
    EXPECT_EQ(bytes[37], 4);
    EXPECT_EQ(bytes[40], 1);

    RegValue back;
    back.doNotSave = 1;
    EXPECT_TRUE(back.Read(false));
    EXPECT_EQ(back.frameW, 640);
    EXPECT_EQ(back.viewOption, 0x01020304);
    // Read(false) clears doNotSave, so it has to be set again after the read, or the destructor
    // would write the record back.
    back.doNotSave = 1;
}

TEST_F(RegValueTest, DefaultsWithoutKeyAndWhenSkipped) {
    RegValue value;
    value.doNotSave = 1;
    // Read(true) skips the registry and leaves doNotSave as it was. Read(false) clears it even
    // when there is no key to read, and both return false.
    EXPECT_FALSE(value.Read(true));
    EXPECT_EQ(value.doNotSave, 1);
    EXPECT_FALSE(value.Read(false));
    EXPECT_EQ(value.doNotSave, 0);
    EXPECT_EQ(value.frameX, RegValue::kDefault);
    EXPECT_EQ(value.barLocation, 3);
    EXPECT_EQ(value.flags, RegValue::kBarVisible);
    value.doNotSave = 1;
    // With doNotSave set, Write refuses and says so by returning false.
    EXPECT_FALSE(value.Write());
}

TEST_F(RegValueTest, AShortRecordKeepsTheRestAndOddValuesFallBack) {
    RegValue source;
    // The source object just supplies bytes. Without this its destructor would write a record of
    // its own over the registry values the test prepares by hand.
    source.doNotSave = 1;
    source.frameX = 5;
    source.frameY = 6;
    source.frameW = 300;
    source.frameH = 200;
    source.viewOption = 77;
    auto bytes = source.Bytes();

    // "Size" 37 with 37 bytes reads; the int32 at 37 keeps its default.
    Key().SetDword("Size", 37);
    // The first 37 bytes end just before viewOption, so the 77 in the source is cut off and the
    // reader keeps 0.
    Key().SetValue("Options", plat::RegBinary, bytes.data(), 37);
    RegValue value;
    value.doNotSave = 1;
    EXPECT_TRUE(value.Read(false));
    EXPECT_EQ(value.frameW, 300);
    EXPECT_EQ(value.viewOption, 0);
    value.doNotSave = 1;

    // "Size" 100 is capped at 41; an "Options" longer than that fails.
    Key().SetDword("Size", 100);
    Key().SetValue("Options", plat::RegBinary, bytes.data(), 41);
    // The cap makes the read ask for 41 bytes, which is what "Options" holds here, so the
    // overlarge "Size" does no harm.
    RegValue capped;
    EXPECT_TRUE(capped.Read(false));
    capped.doNotSave = 1;
    std::vector<uint8_t> longer(50, 0x11);
    Key().SetValue("Options", plat::RegBinary, longer.data(), 50);
    RegValue oversized;
    EXPECT_FALSE(oversized.Read(false));
    // None of the 0x11 bytes may reach the fields: a failed read leaves the defaults standing.
    EXPECT_EQ(oversized.frameX, RegValue::kDefault);
    oversized.doNotSave = 1;

    // A bar location outside 0-4, a frame and a floating bar off every
    // screen (the screen alone here: 1024 x 768), and read so they come
    // onto it.
    source.barLocation = 9;
    source.frameX = -100000;
    // The bar is 40100 - 40000 = 100 wide, and moving it back keeps that width: its right edge
    // comes to 1024 and its left to 924. Top and bottom already fit and stay at 0 and 50.
    source.floatLeft = 40000;
    source.floatRight = 40100;
    source.floatTop = 0;
    source.floatBottom = 50;
    bytes = source.Bytes();
    Key().SetDword("Size", 41);
    Key().SetValue("Options", plat::RegBinary, bytes.data(), 41);
    RegValue odd;
    odd.doNotSave = 1;
    odd.Read(false);
    EXPECT_EQ(odd.barLocation, 3);
    // Just the coordinate that is off the screen changes: x goes from -100000 to 0, while y and
    // the size stay as stored.
    EXPECT_EQ(std::vector<int>({odd.frameX, odd.frameY, odd.frameW, odd.frameH}),
              std::vector<int>({0, 6, 300, 200}));
    EXPECT_EQ(std::vector<int>({odd.floatLeft, odd.floatTop, odd.floatRight, odd.floatBottom}),
              std::vector<int>({924, 0, 1024, 50}));
    odd.doNotSave = 1;
}

// The screens a record is checked against: one monitor of a size whose work
// area is all of it, or less a panel along its bottom.
std::vector<plat::Monitor> Screen(int width, int height, int panel = 0) {
    // The first rectangle is the whole monitor, the second its work area, so a panel shortens the
    // second alone.
    return {plat::Monitor{plat::RECT{0, 0, width, height}, plat::RECT{0, 0, width, height - panel}}};
}
// Two monitors: the primary one with a panel, a smaller one on its right.
std::vector<plat::Monitor> TwoScreens() {
    // The monitors share the edge x = 1920 and differ in height: the work areas end at 1040 on the
    // first and 1024 on the second, which the expected y values depend on.
    return {plat::Monitor{plat::RECT{0, 0, 1920, 1080}, plat::RECT{0, 0, 1920, 1040}},
            plat::Monitor{plat::RECT{1920, 0, 3200, 1024}, plat::RECT{1920, 0, 3200, 1024}}};
}

// The frame's place of a record as read and checked against the screens
// (with the window manager's frame of those sides around it): x, y, width
// and height.
std::vector<int> Checked(std::vector<int> place, bool maximised, const std::vector<plat::Monitor>& screens,
                         bool* keptMaximised = nullptr, const plat::RECT& frame = plat::RECT{}) {
    // The place travels through Bytes and SetBytes, so it is checked in the form a stored record
    // has. Both objects have doNotSave set, which keeps their destructors from writing to the
    // registry.
    RegValue value;
    value.doNotSave = 1;
    value.frameX = place[0], value.frameY = place[1], value.frameW = place[2], value.frameH = place[3];
    if (maximised) value.flags |= RegValue::kMaximised;
    const auto bytes = value.Bytes();
    RegValue read;
    read.doNotSave = 1;
    read.SetBytes(bytes.data(), RegValue::kSize);
    read.CheckAgainst(screens, frame);
    if (keptMaximised) *keptMaximised = read.flags & RegValue::kMaximised;
    return {read.frameX, read.frameY, read.frameW, read.frameH};
}

// Damaged and foreign records, maximised or not, on screens from 800 x 600
// to 3840 x 2160 and on two monitors: a place of no size is the system's
// choice; any other comes onto the work area of its monitor (or the nearest
// one) at no more than its size; the flag stays.
TEST(RegValueCheck, TheFramesPlaceComesOntoTheScreensItIsShownOn) {
    // D marks a value left to the system. D + 1 is already an ordinary, if extreme, position and
    // must be moved like any other.
    constexpr int D = RegValue::kDefault, M = INT32_MAX;
    const std::vector<int> kDefaultPlace = {D, D, D, D};
    struct Case {
        const char* what;
        // x, y, width and height, as in the result. A position left to the system in x alone gives
        // up y too: {D, 50, 500, 400} becomes {D, D, 500, 400}.
        std::vector<int> place;
        // With two monitors the larger share decides: x from 1800 to 2400 has 120 pixels on the
        // first and 480 on the second, so the frame moves to 1920. A place off both goes to the
        // nearest: {9000, 5000, 300, 200} ends at 3200 - 300 = 2900 and 1024 - 200 = 824.
        std::vector<plat::Monitor> screens;
        std::vector<int> checked;
    };
    // The size is cut to the work area first and the position then moved as far as needed. Over
    // the panel, the work area is 800 - 30 = 770 high, so a height of 400 puts y at 770 - 400 =
    // 370 and x stays 100. A width or height of zero or less discards the whole place, position
    // included.
    const Case cases[] = {
        {"the system's choice", kDefaultPlace, Screen(1024, 700), kDefaultPlace},
        {"a sound place", {40, 60, 700, 500}, Screen(800, 600), {40, 60, 700, 500}},
        {"32767 square", {0, 0, 32767, 32767}, Screen(1024, 700), {0, 0, 1024, 700}},
        {"16000 square", {0, 0, 16000, 16000}, Screen(3840, 2160, 40), {0, 0, 3840, 2120}},
        {"larger than the screen, elsewhere", {300, 200, 1000, 700}, Screen(800, 600), {0, 0, 800, 600}},
        {"over the panel", {100, 500, 600, 400}, Screen(1280, 800, 30), {100, 370, 600, 400}},
        {"above and left", {-100000, -100000, 300, 200}, Screen(800, 600), {0, 0, 300, 200}},
        {"below and right", {40000, 40000, 300, 200}, Screen(3840, 2160), {3540, 1960, 300, 200}},
        {"the largest numbers", {M, M, M, M}, Screen(1024, 700), {0, 0, 1024, 700}},
        {"the smallest position", {D + 1, D + 1, 500, 400}, Screen(1024, 700), {0, 0, 500, 400}},
        {"no width", {10, 10, 0, 300}, Screen(1024, 700), kDefaultPlace},
        {"no height", {10, 10, 300, 0}, Screen(1024, 700), kDefaultPlace},
        {"a negative size", {10, 10, -400, -300}, Screen(1024, 700), kDefaultPlace},
        {"one pixel", {10, 10, 1, 1}, Screen(1024, 700), {10, 10, 1, 1}},
        {"placed by the system, too large", {D, D, 32767, 32767}, Screen(1024, 700, 20), {D, D, 1024, 680}},
        {"placed by the system in x alone", {D, 50, 500, 400}, Screen(1024, 700), {D, D, 500, 400}},
        {"on the second monitor", {2000, 100, 800, 600}, TwoScreens(), {2000, 100, 800, 600}},
        {"across both, mostly the second", {1800, 100, 600, 400}, TwoScreens(), {1920, 100, 600, 400}},
        {"larger than the second monitor", {2000, 0, 3000, 3000}, TwoScreens(), {1920, 0, 1280, 1024}},
        {"beyond the second", {9000, 5000, 300, 200}, TwoScreens(), {2900, 824, 300, 200}},
        {"beyond the first", {-9000, 5000, 300, 200}, TwoScreens(), {0, 840, 300, 200}},
    };
    for (const Case& c : cases)
        for (bool maximised : {false, true}) {
            // Names the row and its maximised state in any failure below, as the rows share the
            // same two checks.
            SCOPED_TRACE(std::string(c.what) + (maximised ? ", maximised" : ""));
            bool kept = false;
            EXPECT_EQ(Checked(c.place, maximised, c.screens, &kept), c.checked);
            EXPECT_EQ(kept, maximised);
        }
    // The window manager's frame (a side of 1, a title of 20, 5 below) comes
    // onto the screen with the place.
    const plat::RECT frame{1, 20, 1, 5};
    // The frame's sides come off the work area: 1024 - 1 - 1 = 1022 wide and 700 - 20 - 5 = 675
    // high, with the place starting at 1, 20 so that the title stays visible.
    EXPECT_EQ(Checked({0, 0, 32767, 32767}, true, Screen(1024, 700), nullptr, frame),
              std::vector<int>({1, 20, 1022, 675}));
    // A place that is small enough still has to move from 0, 0 to make room for the left side and
    // the title.
    EXPECT_EQ(Checked({0, 0, 1, 1}, true, Screen(1024, 700), nullptr, frame), std::vector<int>({1, 20, 1, 1}));
    // When the system chooses the position, the sides still count against the size: 800 - 2 = 798
    // and 600 - 25 = 575.
    EXPECT_EQ(Checked({D, D, 32767, 32767}, false, Screen(800, 600), nullptr, frame),
              std::vector<int>({D, D, 798, 575}));
}

// Whatever the record holds, on every screen size, the place checked is the
// system's choice or lies in a work area.
TEST(RegValueCheck, NoRecordLeavesTheFrameOffTheScreenOrLargerThanIt) {
    constexpr int D = RegValue::kDefault, M = INT32_MAX;
    // These values go in as x and as width, so each mixes the marker, negative numbers, zero and
    // numbers near the int32 limit. With 3 values of y, 5 heights and 5 sets of screens this makes
    // 11 * 3 * 11 * 5 * 5 = 9075 records.
    const int values[] = {D, D + 1, -100000, -1, 0, 1, 599, 1000, 32767, 40000, M};
    const std::vector<std::vector<plat::Monitor>> screens = {Screen(800, 600), Screen(1024, 700),
                                                             Screen(1920, 1080, 40), Screen(3840, 2160),
                                                             TwoScreens()};
    for (const auto& monitors : screens)
        for (int x : values)
            for (int y : {D, -1, 650})
                for (int w : values)
                    for (int h : {D, 0, 1, 32767, M}) {
                        const std::vector<int> p = Checked({x, y, w, h}, true, monitors);
                        // A size left to the system must come with a position left to it as well;
                        // a half default place would be an error.
                        if (p[2] == D || p[3] == D) {
                            EXPECT_EQ(p, std::vector<int>({D, D, D, D}));
                            continue;
                        }
                        ASSERT_GT(p[2], 0);
                        ASSERT_GT(p[3], 0);
                        // Here the position is the system's but the size is known. There is no
                        // place to look up a monitor by, so the size is held to the work area of
                        // the first one.
                        if (p[0] == D) {
                            EXPECT_EQ(p[1], D);
                            const plat::RECT work = monitors.front().work;
                            EXPECT_LE(p[2], work.right - work.left);
                            EXPECT_LE(p[3], work.bottom - work.top);
                            continue;
                        }
                        const plat::RECT place{p[0], p[1], p[0] + p[2], p[1] + p[3]};
                        // One work area must hold the whole place. A frame lying across two
                        // monitors fails, while one that just touches an edge passes, since right
                        // and bottom are compared with <=.
                        const bool inWork = std::any_of(monitors.begin(), monitors.end(), [&](const auto& m) {
                            return place.left >= m.work.left && place.top >= m.work.top &&
                                   place.right <= m.work.right && place.bottom <= m.work.bottom;
                        });
                        ASSERT_TRUE(inWork) << x << " " << y << " " << w << " " << h << " gives "
                                            << testing::PrintToString(p);
                    }
}

// The lists are made with new because BuildOpenProblemsText takes the pointers by reference and
// sets them to null; the tests do not delete them afterwards.
ProblemNames* Names(std::vector<std::string> names) {
    auto* list = new ProblemNames(0, 1, true);
    for (auto& n : names) list->Add(new std::string(n));
    return list;
}
// Kinds go with names by position: the first kind belongs to the first name, so both lists must
// have the same length.
ProblemKinds* Kinds(std::vector<int> kinds) {
    auto* list = new ProblemKinds;
    for (int k : kinds) list->Add(k);
    return list;
}

TEST(OpenTexts, ProblemsByKind) {
    ProblemNames* names = Names({"/l/lines.lsl", "/l/insert.zfr", "/l/hatch.hsl"});
    // The text is grouped by kind, not by the order of the lists: the insert, kind 6, stands
    // second here but comes last, after the style libraries of kinds 1 and 3.
    ProblemKinds* kinds = Kinds({1, 6, 3});
    std::string text;
    ASSERT_TRUE(BuildOpenProblemsText("/d/a.zdr", text, names, kinds));
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(kinds, nullptr);
    EXPECT_EQ(
        plat::CodePageToUtf8(text),
        "При открытии файла\r\n - /d/a.zdr\r\nвстретились следующие проблемы:\r\n\n"
        "Невозможно открыть файлы библиотек стилей:\r\n - линий\t\t/l/lines.lsl\r\n - штриховок\t/l/hatch.hsl"
        "\r\n\nНевозможно открыть файлы внешних вставок:\r\n - /l/insert.zfr");

    names = Names({"/x/other", "/x/text.tsl"});
    // Kind 4 has no heading of its own. Its file goes under the general heading at the end,
    // although it came first in the list.
    kinds = Kinds({4, 2});
    ASSERT_TRUE(BuildOpenProblemsText("b", text, names, kinds));
    EXPECT_NE(plat::CodePageToUtf8(text).find(
                  "\r\n - текстов\t\t/x/text.tsl\r\n\nНевозможно открыть файлы : \r\n - /x/other"),
              std::string::npos);

    names = Names({});
    kinds = Kinds({});
    text = "unchanged";
    // Without problems there is no text to show: the result is false and the caller's string is
    // not touched, yet the list pointer is still taken and set to null.
    EXPECT_FALSE(BuildOpenProblemsText("c", text, names, kinds));
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(names, nullptr);
}

TEST(OpenTexts, FailedFilesOnePerLineEachWithItsReasonBelow) {
    // Each pair is a path and its reason. An empty reason adds no line, not even a blank one.
    EXPECT_EQ(plat::CodePageToUtf8(BuildFailedFilesText({{"/a", ""}, {"/b", ""}, {"/c", ""}})),
              "Файлы :\r\n   /a\r\n   /b\r\n   /c\r\nоткрыть невозможно.");
    // The file without a reason stands between two that have one, so a reason printed under the
    // wrong file would show.
    EXPECT_EQ(plat::CodePageToUtf8(BuildFailedFilesText(
                  {{"/a", ViewerString(IDS_WHY_MISSING)}, {"/b", ""}, {"/c", ViewerString(IDS_WHY_FOLDER)}})),
              "Файлы :\r\n   /a\r\n      нет такого файла\r\n   /b\r\n   /c\r\n      это папка, а не файл\r\n"
              "открыть невозможно.");
}

// The modules lie beside the test program as beside the viewer.
class ReadThroughModules : public ::testing::Test {
protected:
    void SetUp() override { InitViewerModules(); }
    // Some tests free the modules themselves to see what happens without them, so
    // FreeViewerModules must bear being called a second time here.
    void TearDown() override { FreeViewerModules(); }
    z5test::TempDir dir_;
};

TEST_F(ReadThroughModules, ModulesLoadByName) {
    EXPECT_NE(app2DV->Handle(), nullptr);
    EXPECT_NE(app3DV->Handle(), nullptr);
    EXPECT_NE(app2DV->Entry("CREATEVIEW2D"), nullptr);
    EXPECT_NE(app2DV->Entry("CREATETEXTREADER"), nullptr);
    EXPECT_NE(app2DV->Entry("CREATESPCREADER"), nullptr);
    EXPECT_NE(app2DV->Entry("PAINTTOPREVIEW"), nullptr);
    View2DObject* view = CreateView2D();
    ASSERT_TRUE(view);
    // The view is given up through its own Destroy, not with delete.
    view->Destroy();
}

TEST_F(ReadThroughModules, ReadsADrawingIntoMemoryAndRefusesTheRest) {
    std::string path = dir_.file("a.zdr");
    // The drawing is made by running a separate program. The quotes keep the path one argument to
    // the shell, and a failure there stops the test before anything is read.
    ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + path + "'").c_str()), 0);
    ProblemNames* names = nullptr;
    ProblemKinds* kinds = nullptr;
    // The caller owns the document that is returned. With the fourth argument false it carries a
    // memory image; with true, as in the second read below, it has none.
    std::unique_ptr<ZorvenDocument> doc(ReadDocumentFile(path.c_str(), &names, &kinds, false));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetDocumentType(), sdtSheet);
    EXPECT_NE(doc->MemoryImage(), nullptr);
    // A drawing that reads without problems gets no list, so a caller has to expect null here.
    EXPECT_EQ(names, nullptr);
    doc.reset(ReadDocumentFile(path.c_str(), nullptr, nullptr, true));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->MemoryImage(), nullptr);

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next line reads it.
    std::ofstream(dir_.file("junk.zdr")) << "not a catalog";
    EXPECT_EQ(ReadDocumentFile(dir_.file("junk.zdr").c_str(), nullptr, nullptr, false), nullptr);
    EXPECT_EQ(ReadDocumentFile(dir_.file("missing.zdr").c_str(), nullptr, nullptr, false), nullptr);
    EXPECT_EQ(ReadDocumentFile("", nullptr, nullptr, false), nullptr);
    {
        // The block closes the catalog before it is read. What follows is a well-formed catalog of
        // a kind the reader does not take, unlike the junk file above.
        Catalog part(dir_.file("a.zpt").c_str(), iobuf::kModeWrite, EntryName(4));
        part.create(1);
    }
    EXPECT_EQ(ReadDocumentFile(dir_.file("a.zpt").c_str(), nullptr, nullptr, false), nullptr);

    // Without the 2D module there is no reader.
    FreeViewerModules();
    // The same path opened at the start of this test, so the null can come just from the missing
    // module.
    EXPECT_EQ(ReadDocumentFile(path.c_str(), nullptr, nullptr, false), nullptr);
}

// A file that does not open says why, in the words of the failure box.
TEST_F(ReadThroughModules, AFailedReadSaysWhy) {
    const std::string good = dir_.file("a.zdr");
    // This one sound drawing is the base for the damaged copies below, each of which differs from
    // it in one respect, so the reason can be put down to that change.
    ASSERT_TRUE(z5test::TestDrawing()->WriteFile(good.c_str()));
    std::filesystem::create_directory(dir_.file("folder.zdr"));
    // Opening the stream creates the file and closing it at once leaves it with no bytes.
    std::ofstream(dir_.file("empty.zdr")).close();
    std::ofstream(dir_.file("other.zdr")) << "a text, not a document";
    std::filesystem::copy_file(good, dir_.file("sheet.zdr"));
    // The catalog itself stays whole and a single entry gets new contents, so the expected reason
    // can name the record, 116/1, and not just call the file damaged.
    ASSERT_TRUE(z5test::RewriteEntry(dir_.file("sheet.zdr"), ZdrDocument::kSheetDir, 1, [](writer& out) {
        out.writeU32(1);
        out << 0.0 << 100.0; // no width
        out.writeU32(1);
    }));
    std::filesystem::copy_file(good, dir_.file("view.zdr"));
    ASSERT_TRUE(z5test::RewriteEntry(dir_.file("view.zdr"), ZdrDocument::kPagesDir, 1, [](writer& out) {
        out << std::string("Sheet 1");
        // The count claims over four billion views with no data behind it. The read has to end
        // with a reason, without trusting the number.
        out.writeU32(0xFFFFFFFFu); // views beyond count
    }));
    {
        Catalog text(dir_.file("a.zdw").c_str(), iobuf::kModeWrite, EntryName(3));
        text.create(1);
    }
    const std::pair<std::string, std::string> cases[] = {
        {"missing.zdr", "нет такого файла"},
        {"folder.zdr", "это папка, а не файл"},
        {"empty.zdr", "файл пуст"},
        {"other.zdr", "это не документ ЗОРВЕН"},
        {"sheet.zdr", "файл повреждён: запись 116/1"},
        {"view.zdr", "файл повреждён: запись 117/1/1"},
        {"a.zdw", "файл повреждён"}, // a text document with nothing in it
    };
    // The reason starts as "unchanged", so a failure that forgets to set it is told apart from one
    // that sets the wrong text.
    for (const auto& [name, reason] : cases) {
        std::string why = "unchanged";
        EXPECT_EQ(ReadDocumentFile(dir_.file(name).c_str(), nullptr, nullptr, false, &why), nullptr) << name;
        EXPECT_EQ(plat::CodePageToUtf8(why), reason) << name;
    }
    // A file whose catalog is cut short.
    std::filesystem::copy_file(good, dir_.file("cut.zdr"));
    // Half the length leaves a file that begins like a document but lacks its later part.
    std::filesystem::resize_file(dir_.file("cut.zdr"), std::filesystem::file_size(good) / 2);
    std::string why;
    EXPECT_EQ(ReadDocumentFile(dir_.file("cut.zdr").c_str(), nullptr, nullptr, false, &why), nullptr);
    // Where the cut falls decides what is reported after the first words, so just the beginning is
    // compared: rfind with position 0 matches nowhere but at the start.
    EXPECT_EQ(plat::CodePageToUtf8(why).rfind("файл повреждён", 0), 0u) << plat::CodePageToUtf8(why);
    if (geteuid() != 0) { // the superuser reads every file
        std::filesystem::copy_file(good, dir_.file("locked.zdr"));
        std::filesystem::permissions(dir_.file("locked.zdr"), std::filesystem::perms::none);
        EXPECT_EQ(ReadDocumentFile(dir_.file("locked.zdr").c_str(), nullptr, nullptr, false, &why), nullptr);
        EXPECT_EQ(plat::CodePageToUtf8(why), "нет прав на чтение файла");
    }
    // A read that works leaves the reason alone; without the module there is
    // no reader.
    why = "unchanged";
    // This read takes the same sound file the copies came from, which also shows that making them
    // did not harm it.
    std::unique_ptr<ZorvenDocument> doc(ReadDocumentFile(good.c_str(), nullptr, nullptr, false, &why));
    EXPECT_TRUE(doc);
    EXPECT_EQ(why, "unchanged");
    FreeViewerModules();
    // The file is still good, so the reason must speak of the missing module and not of damage.
    EXPECT_EQ(ReadDocumentFile(good.c_str(), nullptr, nullptr, false, &why), nullptr);
    EXPECT_EQ(plat::CodePageToUtf8(why), "нет модуля просмотра документов этого вида");
}

} // namespace

}  // namespace parts_test
