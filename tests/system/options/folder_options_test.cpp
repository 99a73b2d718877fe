/*
 * Checks where the program's folders come from: the ini file, the registry, the program folder as
 * a fallback, or the project's file name. The ini and registry contents are put in place before an
 * IniOpt is built, and the path getters are then compared with the expected folders. Default file
 * options and the loading of libraries are covered as well.
 */
#include <filesystem>
#include <string>

#include "platform/kernel/library.h"
#include "storage/ios.h"
#include "system/folder_options.h"
#include "tests/system/options/option_fixture.h"

namespace folder_options_test {

using namespace optiontest;

namespace {

using FolderOptions = OptionTest;

TEST(TempPath, TrailingSeparatorGoesBeyondARoot) {
    EXPECT_EQ(TrimTempPath("C:\\TEMP\\"), "C:\\TEMP");
    // The separator of a drive root belongs to the path: "C:" alone would mean the current folder
    // of that drive.
    EXPECT_EQ(TrimTempPath("C:\\"), "C:\\");
    EXPECT_EQ(TrimTempPath("/tmp/"), "/tmp");
    EXPECT_EQ(TrimTempPath("/a"), "/a");
}

TEST_F(FolderOptions, RelativeFoldersAreTakenFromTheIniFolderUnlessTheRegistryGaveThem) {
    // SYS is relative and resolved against the ini file's folder, the alias mark sends TEMP to the
    // registry, and the empty LIBS falls back to the program folder.
    PutIni("[Directories]\r\nSYS=sys\\sub\r\nTEMP=%%Alias%%\r\nLIBS=\r\n");
    PutRegistry("Directories", "TEMP", "rel\\temp");
    IniOpt folders;
    char expected[260];
    ASSERT_EQ(IOSFullPathFromRelativePath(IniPath().c_str(), "sys\\sub", expected, sizeof expected), 0);
    EXPECT_STREQ(GetSystemSysPath(), expected);
    // A registry value is used word for word, even though it looks relative.
    EXPECT_STREQ(GetSystemTempPath(), "rel\\temp");
    EXPECT_STREQ(GetSystemLibsPath(), GetApplPath());
    EXPECT_STREQ(GetCurrLibsPath(), GetApplPath());
    EXPECT_STREQ(GetCurrSysPath(), expected);
    // The derived folders are never written back.
    EXPECT_FALSE(folders.sysPath.IsModified());
    EXPECT_FALSE(folders.tempPath.IsModified());
}

TEST_F(FolderOptions, EmptySettingsFallBack) {
    PutIni("[Directories]\n");
    IniOpt folders;
    EXPECT_STREQ(GetSystemSysPath(), GetApplPath());
    EXPECT_STREQ(GetSystemLibsPath(), GetApplPath());
    std::string temp = GetSystemTempPath();
    EXPECT_FALSE(temp.empty());
    EXPECT_NE(temp.back(), '/');
    EXPECT_EQ(std::filesystem::path(GetApplPath()),
              std::filesystem::path(plat::ProgramFileName()).parent_path());
}

TEST_F(FolderOptions, TheConfigurationFolderFollowsTheProjectName) {
    IniOpt folders;
    FsOpt::opt->projectFileName = home.dir().file("first/plan.prj").c_str();
    EXPECT_EQ(std::string(GetSystemCfgPath()), home.dir().file("first"));
    // Only the project name changes here, with no reload, so the getter has to follow the current
    // name.
    FsOpt::opt->projectFileName = home.dir().file("second/plan.prj").c_str();
    EXPECT_EQ(std::string(GetSystemCfgPath()), home.dir().file("second"));
    EXPECT_FALSE(folders.cfgPath.IsModified());
}

TEST_F(FolderOptions, FileOptionsDefaults) {
    ASSERT_NE(FileOpt::opt, nullptr);
    FileOpt& f = *FileOpt::opt;
    EXPECT_TRUE(f.IsConfig());
    // Defaults are requested explicitly, which makes the checks independent of values loaded
    // earlier.
    f.networkNames.GetDefaultValue();
    f.useProvider.GetDefaultValue();
    f.provider.GetDefaultValue();
    EXPECT_TRUE(f.networkNames);
    EXPECT_FALSE(f.useProvider);
    EXPECT_TRUE(!f.provider.GetText() || !*f.provider.GetText());
}

TEST_F(FolderOptions, LibrariesLoadFromTheProgramFolderOnce) {
    // z5testmod is built beside the test programs.
    EXPECT_EQ(MyLoadLibrary("no_such_library.dll"), nullptr);
    plat::HINSTANCE module = LoadModuleInstance("Z5TESTMOD.DLL");
    ASSERT_NE(module, nullptr);
    // The name is matched without regard to case, and the repeated call returns the handle it
    // already has. The module thus holds a single reference: the first FreeLibrary succeeds and
    // the second fails.
    EXPECT_EQ(LoadModuleInstance("z5testmod.dll"), module);
    // Only the first call loaded it.
    EXPECT_TRUE(plat::FreeLibrary(module));
    EXPECT_FALSE(plat::FreeLibrary(module));
}

} // namespace

}  // namespace folder_options_test
