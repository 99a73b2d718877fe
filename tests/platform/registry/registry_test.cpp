/*
 * Exercises RegKey, the platform's registry kept in hive files, inside a configuration home made
 * for each test. The cases create or open keys under a RegRoot and set, query, enumerate and
 * delete through them, often reading through a second handle or the static Exists so that a result
 * cannot come from state private to one handle. Some go beneath the API: they read a hive's first
 * line, plant a damaged hive, or block the folder the hives belong in. Status codes are part of
 * what is tested, and ASSERT is used where later steps depend on the call.
 */
#include "platform/registry/registry.h"

#include "platform/registry/config_dir.h"
#include "tests/platform/registry/config_home.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace registry_test {

using namespace plat;

namespace {

class Registry : public ::testing::Test {
protected:
    z5test::ConfigHome home;

    // The result of ReadFileContents is dropped; if a read fails and leaves s empty, the caller's
    // comparison with a non-empty text fails instead.
    static std::string ReadAll(const std::string& path) {
        std::string s;
        ReadFileContents(path, s);
        return s;
    }
};

TEST_F(Registry, CreatedValuesReadBackWithoutRegardToCase) {
    RegKey key;
    ASSERT_EQ(RegKey::Create(RegRoot::LocalMachine, "SOFTWARE\\ORVEX\\Zorven Viewer\\5.11\\Directories", key),
              RegOk);
    ASSERT_EQ(key.SetString("SYS", "C:\\Zorven\\Sys"), RegOk);

    // The first handle stays open, and the path differs from the created one in the case of
    // several components, so both key lookup and sharing between handles are tested.
    RegKey again;
    ASSERT_EQ(RegKey::Open(RegRoot::LocalMachine, "software\\orvex\\ZORVEN VIEWER\\5.11\\directories", again),
              RegOk);
    std::string text;
    ASSERT_EQ(again.QueryString("sys", text), RegOk);
    EXPECT_EQ(text, "C:\\Zorven\\Sys");

    // A second set of the same name in another case replaces the value.
    ASSERT_EQ(again.SetString("Sys", "D:\\other"), RegOk);
    std::string name;
    ASSERT_EQ(key.EnumValue(0, name), RegOk);
    EXPECT_EQ(name, "SYS"); // the name keeps the case it was made with
    // Nothing at index 1 shows that setting "Sys" did not add a second value beside "SYS".
    EXPECT_EQ(key.EnumValue(1, name), RegNoMoreItems);
    ASSERT_EQ(key.QueryString("SYS", text), RegOk);
    EXPECT_EQ(text, "D:\\other");
}

TEST_F(Registry, MissingKeysAndValuesAreNotFound) {
    RegKey key;
    EXPECT_EQ(RegKey::Open(RegRoot::LocalMachine, "SOFTWARE\\Nothing", key), RegNotFound);
    EXPECT_FALSE(key.IsOpen());
    ASSERT_EQ(RegKey::Create(RegRoot::LocalMachine, "SOFTWARE\\Some", key), RegOk);
    std::string text;
    EXPECT_EQ(key.QueryString("absent", text), RegNotFound);
    // Opening never creates: the hive is unchanged by failed opens.
    EXPECT_FALSE(RegKey::Exists(RegRoot::LocalMachine, "SOFTWARE\\Nothing"));
}

TEST_F(Registry, CreateMakesEveryKeyOnTheWayAndEnumeratesChildren) {
    RegKey key;
    // Empty path parts are dropped: the leading, doubled and trailing backslashes vanish, and
    // Path() gives the three names with single separators.
    ASSERT_EQ(RegKey::Create(RegRoot::LocalMachine, "\\A\\\\B\\C\\", key), RegOk);
    EXPECT_EQ(key.Path(), "A\\B\\C");
    ASSERT_EQ(RegKey::Create(RegRoot::LocalMachine, "A\\D", key), RegOk);
    RegKey a;
    ASSERT_EQ(RegKey::Open(RegRoot::LocalMachine, "A", a), RegOk);
    std::string name;
    // A was never created by name, only on the way to C and D. The index counts direct children,
    // so C, two levels down, does not appear: 0 is B, 1 is D, 2 is past the end.
    ASSERT_EQ(a.EnumKey(0, name), RegOk);
    EXPECT_EQ(name, "B");
    ASSERT_EQ(a.EnumKey(1, name), RegOk);
    EXPECT_EQ(name, "D");
    EXPECT_EQ(a.EnumKey(2, name), RegNoMoreItems);
}

TEST_F(Registry, QueryValueReportsSizeAndRefusesSmallBuffers) {
    RegKey key;
    ASSERT_EQ(RegKey::Create(RegRoot::CurrentUser, "Software\\ORVEX\\Viewer\\Alone", key), RegOk);
    ASSERT_EQ(key.SetValue("Text", RegString, "abc", 4), RegOk); // terminator not stored
    RegType type = RegNone;
    uint32_t size = 0;
    // With a null buffer the call only reports type and size, and that counts as success, not as
    // RegMoreData.
    ASSERT_EQ(key.QueryValue("Text", &type, nullptr, &size), RegOk);
    EXPECT_EQ(type, RegString);
    EXPECT_EQ(size, 4u);
    char small[3] = {'x', 'x', 'x'};
    // The size goes both ways: the buffer's capacity in, the value's size out. It must be set
    // again before each query; here 3 goes in and 4 comes back.
    size = sizeof small;
    EXPECT_EQ(key.QueryValue("Text", &type, small, &size), RegMoreData);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(small[0], 'x'); // nothing copied
    char fits[4];
    size = sizeof fits;
    ASSERT_EQ(key.QueryValue("Text", &type, fits, &size), RegOk);
    EXPECT_STREQ(fits, "abc");
}

TEST_F(Registry, TypedValuesSurviveTheHiveFile) {
    RegKey key;
    ASSERT_EQ(RegKey::Create(RegRoot::CurrentUser, "Software\\ORVEX\\Viewer\\Alone", key), RegOk);
    // Seven bytes, among them a zero, a quote, a backslash and a line break, which a hive written
    // as text lines cannot hold unescaped.
    const unsigned char options[] = {0, 1, 0xFF, '"', '\\', '\n', 0x80};
    ASSERT_EQ(key.SetValue("Options", RegBinary, options, sizeof options), RegOk);
    ASSERT_EQ(key.SetDword("Size", 41), RegOk);
    // The bytes C4 C0 are not valid UTF-8, so the text must survive byte for byte without being
    // decoded. The space after \x01 also ends that escape, which would otherwise take in any hex
    // digits that follow.
    const std::string odd = "quote \" slash \\ break \n tab \t cr \r \x01 \xC4\xC0 ]";
    ASSERT_EQ(key.SetString("Odd", odd), RegOk);
    ASSERT_EQ(key.SetString("", "default value"), RegOk);

    RegKey again;
    ASSERT_EQ(RegKey::Open(RegRoot::CurrentUser, "Software\\ORVEX\\Viewer\\Alone", again), RegOk);
    unsigned char back[16];
    uint32_t size = sizeof back;
    RegType type = RegNone;
    ASSERT_EQ(again.QueryValue("options", &type, back, &size), RegOk);
    EXPECT_EQ(type, RegBinary);
    // Asserted, not expected: memcmp below reads size bytes of options, and a size above 7 would
    // run past its end.
    ASSERT_EQ(size, sizeof options);
    EXPECT_EQ(std::memcmp(back, options, size), 0);
    uint32_t n = 0;
    ASSERT_EQ(again.QueryDword("Size", n), RegOk);
    EXPECT_EQ(n, 41u);
    std::string text;
    ASSERT_EQ(again.QueryString("Odd", text), RegOk);
    EXPECT_EQ(text, odd);
    ASSERT_EQ(again.QueryString("", text), RegOk);
    EXPECT_EQ(text, "default value");
    // A number is not converted to text: the key and value exist, but the type is wrong, which is
    // told apart from RegNotFound.
    EXPECT_EQ(again.QueryString("Size", text), RegInvalidParameter);
    // The user branch is a file of its own.
    EXPECT_NE(RegistryHivePath(RegRoot::CurrentUser), RegistryHivePath(RegRoot::LocalMachine));
    EXPECT_FALSE(RegKey::Exists(RegRoot::LocalMachine, "Software\\ORVEX\\Viewer\\Alone"));
    EXPECT_EQ(RegistryHivePath(RegRoot::CurrentUser).rfind(home.appDir(), 0), 0u);
}

// The program names its settings folder and its hives at start-up; the
// platform names no program of its own.
TEST_F(Registry, TheProgramsNameGivesTheFolderAndTheHiveHeader) {
    EXPECT_EQ(plat::ProgramName(), z5test::ConfigHome::kProgram);
    EXPECT_EQ(plat::UserConfigDir(), home.appDir());
    for (const char* bad : {"", ".hidden", "a/b"}) EXPECT_FALSE(plat::SetProgramName(bad)) << bad;
    EXPECT_EQ(plat::ProgramName(), z5test::ConfigHome::kProgram);

    ASSERT_TRUE(plat::SetProgramName("another"));
    RegKey key;
    ASSERT_EQ(RegKey::Create(RegRoot::CurrentUser, "Software\\Named", key), RegOk);
    const std::string hive = RegistryHivePath(RegRoot::CurrentUser);
    EXPECT_EQ(hive.rfind(home.dir().file("another") + "/", 0), 0u) << hive;
    std::string first;
    std::getline(std::ifstream(hive), first);
    EXPECT_EQ(first, "; another registry hive, format 1");
    // The program's name belongs to the process, not to the fixture, so it is put back before
    // other tests run in the same process.
    ASSERT_TRUE(plat::SetProgramName(z5test::ConfigHome::kProgram));
}

TEST_F(Registry, ClassesRootIsTheMachineClassesKey) {
    RegKey key;
    ASSERT_EQ(RegKey::Create(RegRoot::ClassesRoot, "ZORVEN_Graphic.Application.5", key), RegOk);
    EXPECT_TRUE(RegKey::Exists(RegRoot::LocalMachine, "SOFTWARE\\Classes\\ZORVEN_Graphic.Application.5"));
    EXPECT_TRUE(RegKey::Exists(RegRoot::ClassesRoot, "zorven_graphic.application.5"));
}

TEST_F(Registry, DeleteRemovesKeysWithTheirSubtreeAndValues) {
    RegKey key;
    ASSERT_EQ(RegKey::Create(RegRoot::LocalMachine, "X\\Y\\Z", key), RegOk);
    ASSERT_EQ(RegKey::Create(RegRoot::LocalMachine, "X\\YY", key), RegOk);
    ASSERT_EQ(key.SetString("v", "1"), RegOk);
    ASSERT_EQ(key.DeleteValue("V"), RegOk);
    EXPECT_EQ(key.DeleteValue("V"), RegNotFound);
    // The lower-case path finds X\Y and takes Z below it along.
    ASSERT_EQ(RegKey::Delete(RegRoot::LocalMachine, "x\\y"), RegOk);
    EXPECT_FALSE(RegKey::Exists(RegRoot::LocalMachine, "X\\Y\\Z"));
    EXPECT_FALSE(RegKey::Exists(RegRoot::LocalMachine, "X\\Y"));
    EXPECT_TRUE(RegKey::Exists(RegRoot::LocalMachine, "X\\YY")); // a prefix alone is not below
    EXPECT_EQ(RegKey::Delete(RegRoot::LocalMachine, "X\\Y"), RegNotFound);
    EXPECT_EQ(RegKey::Delete(RegRoot::LocalMachine, ""), RegAccessDenied);
}

TEST_F(Registry, ABrokenHiveIsReadAsFarAsItGoesButNeverOverwritten) {
    std::string hive = RegistryHivePath(RegRoot::LocalMachine);
    // No key has been created in this home yet, so the hive's folder is made by hand before the
    // file is planted.
    std::filesystem::create_directories(std::filesystem::path(hive).parent_path());
    const std::string text = "[Good]\n\"a\"=sz:\"1\"\nthis line means nothing\n\"b\"=dword:zz\n";
    std::ofstream(hive) << text;

    RegKey key;
    ASSERT_EQ(RegKey::Open(RegRoot::LocalMachine, "Good", key), RegOk);
    std::string v;
    ASSERT_EQ(key.QueryString("a", v), RegOk);
    EXPECT_EQ(v, "1");
    // Reading works from what was understood, but a rewrite from that alone would lose the two bad
    // lines, so changes are refused and the file stays as it was.
    EXPECT_EQ(key.SetString("c", "2"), RegBadDatabase);
    EXPECT_EQ(RegKey::Create(RegRoot::LocalMachine, "New", key), RegBadDatabase);
    EXPECT_EQ(ReadAll(hive), text);
}

TEST_F(Registry, AFailedWriteIsReported) {
    // The folder of the hives cannot be made: a file stands in its place.
    std::filesystem::create_directories(home.appDir());
    // A plain file in the folder's place stops even root, which permission bits would not.
    std::ofstream(home.appDir() + "/registry") << "not a folder";
    RegKey key;
    // Create itself writes the hive, so the failure shows here and not at a later SetString, and
    // the handle stays closed.
    EXPECT_EQ(RegKey::Create(RegRoot::LocalMachine, "SOFTWARE\\A", key), RegWriteFault);
    EXPECT_FALSE(key.IsOpen());
}

} // namespace

}  // namespace registry_test
