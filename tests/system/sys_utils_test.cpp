// Temporary names, path shortening, full paths, text sizes and the message
// boxes of the system.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/resources/codepage.h"
#include "platform/ui/message_box.h"
#include "system/module01.h"
#include "system/res_strings.h"
#include "system/sys_helpers.h"
#include "system/sys_utils.h"
#include "tests/support/temp_dir.h"

namespace sys_utils_test {

namespace {

namespace fs = std::filesystem;

TEST(TempNames, CreatedAtomicallyPrivateAndUnique) {
    z5test::TempDir dir;
    std::string folder = dir.path().string();
    const char* a = GetUniqueFileName(folder.c_str(), "zzXXXXXXXX", false);
    ASSERT_NE(a, nullptr);
    std::string name = fs::path(a).filename().string();
    // Eight X without a dot: four letters, a dot and three letters.
    ASSERT_EQ(name.size(), 2u + 8u);
    // The prefix zz fills indexes 0 and 1 and the four letters 2 to 5, so the dot falls on index 6
    // and the name keeps the template's length of ten.
    EXPECT_EQ(name[6], '.');
    struct stat st;
    ASSERT_EQ(stat(a, &st), 0); // the name is taken by a file of ours
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const char* b = GetUniqueFileName(folder.c_str(), "zzXXXXXXXX", false);
    ASSERT_NE(b, nullptr);
    EXPECT_STRNE(a, b);
    const char* c = GetUniqueFileName(folder.c_str(), true); // this library's template
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(fs::path(c).extension(), ".tmp");

    std::string full = a; // the name is freed with its entry
    EXPECT_TRUE(ReleaseUniqueFileName(a));
    EXPECT_FALSE(fs::exists(full));
    EXPECT_FALSE(ReleaseUniqueFileName(full.c_str())); // already forgotten
    EXPECT_TRUE(ReleaseUniqueFileName(b));
    EXPECT_TRUE(ReleaseUniqueFileName(c));
}

TEST(TempNames, BadTemplatesFoldersAndForeignFiles) {
    z5test::TempDir dir;
    std::string folder = dir.path().string();
    EXPECT_EQ(GetUniqueFileName(folder.c_str(), "zXXXXX.tmp", false), nullptr); // five X
    EXPECT_EQ(GetUniqueFileName(folder.c_str(), "plain.tmp", false), nullptr);
    std::string tooLong(300, 'd');
    EXPECT_EQ(GetUniqueFileName(tooLong.c_str(), false), nullptr);
    EXPECT_EQ(GetUniqueFileName((folder + "/missing").c_str(), false), nullptr);
    EXPECT_EQ(GetUniqueFileName(nullptr, false), nullptr);
    // A file the system did not hand out is never deleted.
    std::string foreign = dir.file("foreign.tmp");
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the release is tried.
    std::ofstream(foreign) << "x";
    EXPECT_FALSE(ReleaseUniqueFileName(foreign.c_str()));
    EXPECT_TRUE(fs::exists(foreign));
    EXPECT_FALSE(ReleaseUniqueFileName(""));
}

// The limit counts characters: the first path has 22, so 22 leaves it whole. At 20 the first
// folder gives way to dots (19 characters), at 16 both folders do (15). Without cutEnd the file
// name stays even when the result is over the limit, as 15 against 10; with cutEnd it turns into
// dots too, giving exactly 10. Replacing only the folder ab would lengthen that path from 18 to
// 19, so there both folders go at once.
TEST(CompressPath, ByLength) {
    struct Case {
        const char* path;
        int max;
        bool cutEnd;
        const char* out;
    } cases[] = {
        {"C:\\abcdef\\ghi\\file.txt", 22, false, "C:\\abcdef\\ghi\\file.txt"},
        {"C:\\abcdef\\ghi\\file.txt", 20, false, "C:\\...\\ghi\\file.txt"},
        {"C:\\abcdef\\ghi\\file.txt", 16, false, "C:\\...\\file.txt"},
        {"C:\\abcdef\\ghi\\file.txt", 10, false, "C:\\...\\file.txt"},
        {"C:\\abcdef\\ghi\\file.txt", 10, true, "C:\\...\\..."},
        {"C:\\ab\\ghi\\file.txt", 16, false, "C:\\...\\file.txt"},
        {"\\\\server\\share\\dir\\file.txt", 20, false, "\\\\server\\...\\file.txt"},
        {"/home/user/docs/file.zdr", 16, false, "/.../file.zdr"},
        {"\\\\server", 3, true, "\\..."}, // comes down to 4 characters
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CompressPath(c.path, c.max, c.cutEnd), c.out) << c.path << " " << c.max;
    // The path has 3 + 2000 + 6 = 2009 characters, well under the limit of 4000, so the length of
    // 519 checked below cannot come from the limit.
    std::string huge = "C:\\" + std::string(2000, 'a') + "\\f.txt";
    const char* out = CompressPath(huge.c_str(), 4000, false);
    EXPECT_EQ(std::strlen(out), 519u); // bounded by its buffer
    EXPECT_STREQ(CompressPath(nullptr, 5, true), "");
}

TEST(CompressPath, ByWidthStartsWithTheFirstFolderReplaced) {
    const char* path = "C:\\abcdef\\ghi\\file.txt";
    // Widths are measured with GetTextSize instead of being written as numbers, so the test does
    // not depend on the font. A limit equal to the text's own width must still count as fitting.
    int full = GetTextSize(path).cx;
    EXPECT_STREQ(CompressPath(path, nullptr, full, false), path);
    // The three dots first take the place of abc alone, leaving def, so this text has as many
    // characters as the path and differs from it only in width.
    int candidate = GetTextSize("C:\\...def\\ghi\\file.txt").cx;
    EXPECT_STREQ(CompressPath(path, nullptr, candidate, false), "C:\\...def\\ghi\\file.txt");
    // Thirty units may be too narrow for any shortened form, so a result of four characters, the
    // shortest one, is accepted even when it is wider.
    const char* cut = CompressPath(path, nullptr, 30, true);
    EXPECT_TRUE(GetTextSize(cut).cx <= 30 || std::strlen(cut) == 4) << cut;
}

TEST(SysUtils, TextSizesFullPathsAndInvalidation) {
    plat::SIZE empty = GetTextSize("");
    // An empty text has no width but still has the height of a line.
    EXPECT_EQ(empty.cx, 0);
    EXPECT_GT(empty.cy, 0);
    // The ampersand marks the mnemonic letter and adds nothing to the width.
    EXPECT_EQ(GetTextSize("&File").cx, GetTextSize("File").cx);
    EXPECT_GT(GetStandartGadgetHeight(nullptr), empty.cy);
    EXPECT_EQ(LPtoDPLen(25), 25); // the display maps one to one

    // The caller owns the returned array, hence the array form of unique_ptr. The two dots remove
    // sub, leaving C:\dir.
    std::unique_ptr<char[]> full(MakeFullPath("C:\\dir\\sub", "..\\x.txt"));
    ASSERT_TRUE(full);
    EXPECT_STREQ(full.get(), "C:\\dir\\x.txt");

    plat::RECT r{0, 0, 10, 10};
    // The window is null in both calls, so the result depends on the rectangles alone: false when
    // they are equal, true when they differ.
    EXPECT_FALSE(Invalidate(nullptr, r, r));
    EXPECT_TRUE(Invalidate(nullptr, r, plat::RECT{5, 5, 20, 20}));
}

// ---- Message boxes ---------------------------------------------------------------

std::vector<std::string> g_events;

// Logs the bracket message with its wParam, and whether lParam is set, into the same list as the
// message-box hook, so that a test can check the order of both. Each message still goes on to
// DefWindowProc.
plat::LRESULT MainProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
    if (m == WM_Z5_POPUP_BRACKET) g_events.push_back("0x608/" + std::to_string(w) + (l ? "/owner" : "/none"));
    return plat::DefWindowProc(h, m, w, l);
}

// Replaces the system's message boxes by a hook that logs the text and caption as UTF-8 and
// returns answer. The hook reads answer at each call, so a test can change it between two boxes.
class SysBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        // The list is global because the window procedure is a plain function, so events of an
        // earlier test have to be dropped here.
        g_events.clear();
        old = plat::SetMessageBoxHook([this](const plat::MessageBoxRequest& r) {
            g_events.push_back("box:" + plat::CodePageToUtf8(r.text) + "|" + plat::CodePageToUtf8(r.caption));
            return answer;
        });
    }
    void TearDown() override {
        // The hook captures this fixture and must not stay installed once the fixture is gone.
        plat::SetMessageBoxHook(old);
        if (main) plat::DestroyWindow(main);
    }
    // Called by the test and not by SetUp, so that boxes can also be shown while there is no main
    // window.
    void MakeMain() {
        plat::WNDCLASS wc;
        wc.className = "BoxesMain";
        wc.proc = MainProc;
        plat::RegisterClass(wc);
        main = plat::CreateWindowEx(0, "BoxesMain", "Viewer", plat::WS_VISIBLE, 0, 0, 100, 100, nullptr, 0,
                                    nullptr, nullptr);
        plat::SetAppMainWindow(main);
    }
    plat::MessageBoxHook old;
    plat::HWND main = nullptr;
    int answer = plat::IDYES;
};

TEST_F(SysBoxes, BracketedByPopupMessagesToTheMainWindow) {
    EXPECT_EQ(SysMessageBox("a", nullptr, 0), plat::IDYES); // no main window: no bracket
    MakeMain();
    EXPECT_EQ(SysMessageBox("b", nullptr, 0), plat::IDYES);
    // The first box has no caption and no bracket. The second takes its caption from the main
    // window's title and stands between wParam 0 before it and wParam 1 after it.
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"box:a|", "0x608/0/owner", "box:b|Viewer", "0x608/1/owner"}));
}

TEST_F(SysBoxes, FileErrorsUseTheStringTableTexts) {
    // The name contains format specifiers on purpose: they have to reach the box unchanged.
    FileWriteError("C:\\a%s%d.zdr");
    EXPECT_EQ(g_events.back(), "box:Ошибка записи файла\n«C:\\a%s%d.zdr»|");
    answer = plat::IDYES;
    EXPECT_TRUE(ConfirmWritingReadonlyDocument("x.zdr"));
    answer = plat::IDNO;
    EXPECT_FALSE(ConfirmWritingEmbeddedDocument("x.zdr"));
    EXPECT_NE(g_events.back().find("OLE-документ"), std::string::npos);
    // A null text gives 0, whereas the unknown id on the next line gives the answer set above.
    EXPECT_EQ(SysMessageBoxStr(nullptr, IDS_FILE_WRITE_ERROR, Z5View01Instance(), 0), 0);
    EXPECT_EQ(SysMessageBoxStr("x", 65000, Z5View01Instance(), 0), plat::IDNO); // empty string
}

TEST(MessageFormat, OutsideTextIsNeverAFormat) {
    plat::HINSTANCE m = plat::RegisterModule("fmttest", reinterpret_cast<const void*>(&MainProc));
    static const plat::StringDecl strings[] = {{1, "%d%% [%s] {%s}"}};
    plat::AddStrings(m, strings);
    // Only the first %s of the stored string is filled. The %d, the %% and the second %s stay as
    // they are, and so do the specifiers inside the inserted text.
    std::unique_ptr<char[]> one(CombineTextWithFormat(1, m, "%s%n"));
    EXPECT_STREQ(one.get(), "%d%% [%s%n] {%s}");
    // The first text is itself %s. The second one must go to the string's own second place and not
    // into the text just inserted.
    std::unique_ptr<char[]> two(CombineTwoTextWithFormat(1, m, "%s", "b"));
    EXPECT_STREQ(two.get(), "%d%% [%s] {b}");
    EXPECT_EQ(CombineTextWithFormat(1, m, nullptr), nullptr);
}

} // namespace

}  // namespace sys_utils_test
