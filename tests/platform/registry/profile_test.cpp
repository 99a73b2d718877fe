/*
 * Exercises the profile calls against real ini files, comparing both the values they return and
 * the exact bytes they leave on disk. Tests that need prepared input write raw text first, then
 * read it through the calls or change it and compare the whole file. The fixture is built anew for
 * each test, so no file carries over from one to the next. Buffers are filled with a marker byte
 * where a write past the given size must show up.
 */
#include "platform/registry/profile.h"

#include "platform/registry/config_dir.h"
#include "tests/platform/registry/config_home.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace profile_test {

using namespace plat;

namespace {

class Profile : public ::testing::Test {
protected:
    // Must stay above file: members are initialised in declaration order, and file takes its path
    // from this folder.
    z5test::ConfigHome home;
    std::string file = home.dir().file("z5view.ini");

    // Binary mode keeps the line ends exactly as given. The temporary stream closes at the end of
    // the statement, so the text is on disk before the next read.
    void Put(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::string Content() const {
        std::string s;
        ReadFileContents(file, s);
        return s;
    }
    // Builds the result from the returned count, not up to the first zero, so name lists keep
    // their embedded zeros. The default "dflt" tells a missing key from an empty value.
    std::string Get(const char* section, const char* key, const char* def = "dflt", unsigned size = 256) {
        std::string buf(size, '\x7F');
        unsigned n = GetPrivateProfileString(section, key, def, buf.data(), size, file.c_str());
        EXPECT_LE(n, size);
        return std::string(buf.data(), n);
    }
};

TEST_F(Profile, ReadsWithTheDesktopRules) {
    Put("; comment=1\r\n"
        "[Directories]\r\n"
        "  SYS  =  C:\\Sys  \r\n"
        "TEMP=\"  quoted  \"\r\n"
        "LIBS='x'\r\n"
        "Half=\"open\r\n"
        "Empty=\r\n"
        "NoEquals\r\n"
        "SYS=second\r\n"
        "[ directories ]\r\n"
        "Other=later section\r\n"
        "[Project]\r\n"
        "LastProject=plan\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expect;
    } cases[] = {
        {"Directories", "SYS", "C:\\Sys"},     // trimmed; first match counts
        {"DIRECTORIES", "sys", "C:\\Sys"},     // no regard to case
        {"Directories", "TEMP", "  quoted  "}, // one pair of quotes removed
        {"Directories", "LIBS", "x"},
        {"Directories", "Half", "\"open"},
        {"Directories", "Empty", ""},        // an empty value is a value
        {"Directories", "NoEquals", "dflt"}, // a key line without '=' has none
        {"Directories", "Other", "dflt"},    // only the first section of a name is read
        {"Directories", "comment", "dflt"},
        {"project", "LASTPROJECT", "plan"},
        {"Nothing", "SYS", "dflt"},
        {"Directories", "", "dflt"},
    };
    for (const auto& c : cases) EXPECT_EQ(Get(c.section, c.key), c.expect) << c.section << "/" << c.key;
}

TEST_F(Profile, ValuesAreCutToTheBuffer) {
    Put("[S]\nK=abcdef\n");
    struct Case {
        unsigned size;
        const char* expect;
    } cases[] = {
        {1, ""}, {2, "a"}, {6, "abcde"}, {7, "abcdef"}, {100, "abcdef"},
    };
    // The size includes the closing zero but the returned count does not: size 6 holds "abcde" and
    // returns 5.
    for (const auto& c : cases) {
        char buf[128];
        std::memset(buf, 0x7F, sizeof buf);
        unsigned n = GetPrivateProfileString("S", "K", "", buf, c.size, file.c_str());
        EXPECT_EQ(n, std::strlen(c.expect)) << c.size;
        EXPECT_STREQ(buf, c.expect) << c.size;
        EXPECT_EQ(buf[c.size], 0x7F) << "wrote past the buffer, size " << c.size;
    }
    // With size 0 not even a closing zero may be written.
    char untouched = 'x';
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", &untouched, 0, file.c_str()), 0u);
    EXPECT_EQ(untouched, 'x');
}

TEST_F(Profile, DefaultsLoseTrailingBlanksAndObeyTheBuffer) {
    EXPECT_EQ(Get("S", "K", "z5view.prj "), "z5view.prj"); // no file at all
    EXPECT_EQ(Get("S", "K", nullptr), "");
    EXPECT_EQ(Get("S", "K", "abcdef", 4), "abc");
}

TEST_F(Profile, NullSectionOrKeyListsNamesAndCutsTheList) {
    Put("[One]\na=1\nbb=2\n[Two]\n[Three]\n");
    // The length is spelled out because a plain literal would end at the first zero: 4 + 4 + 6 =
    // 14, each name with its own zero. The extra zero that ends the list is not counted.
    EXPECT_EQ(Get(nullptr, nullptr), std::string("One\0Two\0Three\0", 14));
    EXPECT_EQ(Get("one", nullptr), std::string("a\0bb\0", 5));
    EXPECT_EQ(Get("None", nullptr), "");
    // A list that does not fit: size - 2 characters and two zeros.
    char buf[8];
    std::memset(buf, 0x7F, sizeof buf);
    unsigned n = GetPrivateProfileString(nullptr, nullptr, "", buf, 7, file.c_str());
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(std::string(buf, 7), std::string("One\0T\0\0", 7));
    EXPECT_EQ(buf[7], 0x7F);
}

TEST_F(Profile, EveryReadGoesToTheFile) {
    Put("[S]\nK=1\n");
    EXPECT_EQ(Get("S", "K"), "1");
    // Same length as before, so a cache that compared only file sizes would still answer 1.
    Put("[S]\nK=2\n");
    EXPECT_EQ(Get("S", "K"), "2");
    std::filesystem::remove(file);
    EXPECT_EQ(Get("S", "K"), "dflt");
}

TEST_F(Profile, WritingCreatesFileSectionAndKeyAndKeepsOtherLines) {
    ASSERT_TRUE(WritePrivateProfileString("Project", "LastProject", "plan", file.c_str()));
    EXPECT_EQ(Content(), "[Project]\r\nLastProject=plan\r\n");

    Put("; keep me\n[Directories]\nSYS=a ; not a comment\n\n[Project]\nLastProject=old\n");
    ASSERT_TRUE(WritePrivateProfileString("directories", "TEMP", "t", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("PROJECT", "lastproject", "new", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Fresh", "K", "v", file.c_str()));
    // Existing files keep their bare \n, while the new file above got \r\n. TEMP goes in before
    // the blank line that ends its section, a replaced key keeps the file's spelling, and a new
    // section is set off by a blank line.
    EXPECT_EQ(Content(), "; keep me\n[Directories]\nSYS=a ; not a comment\nTEMP=t\n\n[Project]\n"
                         "LastProject=new\n\n[Fresh]\nK=v\n");
    EXPECT_EQ(Get("Fresh", "K"), "v");
}

TEST_F(Profile, WritingDeletesKeysAndSections) {
    Put("[A]\nx=1\ny=2\n[B]\nz=3\n[a]\nw=4\n");
    ASSERT_TRUE(WritePrivateProfileString("A", "X", nullptr, file.c_str()));
    EXPECT_EQ(Content(), "[A]\ny=2\n[B]\nz=3\n[a]\nw=4\n");
    // A null key removes both [A] and [a], whereas the key deletion above changed only the first.
    ASSERT_TRUE(WritePrivateProfileString("a", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(Content(), "[B]\nz=3\n");
    ASSERT_TRUE(WritePrivateProfileString("None", "k", nullptr, file.c_str()));
    EXPECT_EQ(Content(), "[B]\nz=3\n");
}

TEST_F(Profile, AValueCannotAddLinesOfItsOwn) {
    ASSERT_TRUE(WritePrivateProfileString("S", "K", "one\r\n[Evil]\r\nX=1", file.c_str()));
    // The value ends at its first line break; the rest is dropped, so no [Evil] section appears.
    EXPECT_EQ(Get("S", "K"), "one");
    EXPECT_EQ(Get("Evil", "X"), "dflt");
}

TEST_F(Profile, AFailedWriteSaysSo) {
    // The file stands for one that cannot be replaced, even by the superuser.
    std::filesystem::create_symlink("/proc/version", file);
    // Cleared first so that a nonzero value afterwards comes from the failed write.
    errno = 0;
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", file.c_str()));
    EXPECT_NE(errno, 0);
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "K", "v", file.c_str()));
    // With all three null there is nothing to write, so the call succeeds even on this file.
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, file.c_str()));
}

TEST_F(Profile, NumbersAndNamesWithoutAFolder) {
    ASSERT_TRUE(WritePrivateProfileString("S", "N", "-42abc", "plain.ini"));
    EXPECT_TRUE(std::filesystem::exists(home.appDir() + "/plain.ini"));
    // Reading stops at the first character that is not part of the number: "-42abc" gives -42.
    EXPECT_EQ(GetPrivateProfileInt("S", "N", 7, "plain.ini"), -42);
    EXPECT_EQ(GetPrivateProfileInt("S", "missing", 7, "plain.ini"), 7);
    ASSERT_TRUE(WritePrivateProfileString("intl", "sShortDate", "dd.MM.yyyy", "win.ini"));
    char buf[256];
    // The stored value has 10 characters and the default only 8, so the count shows which was
    // returned.
    EXPECT_EQ(GetProfileString("intl", "sShortDate", "dd.MM.yy", buf, sizeof buf), 10u);
    EXPECT_STREQ(buf, "dd.MM.yyyy");
}

} // namespace

}  // namespace profile_test
