// Version blocks read through FsModuleVersionInfo.
#include <gtest/gtest.h>

#include "platform/resources/codepage.h"
#include "system/module01.h"
#include "system/version_info.h"

namespace version_info_test {

namespace {

TEST(VersionInfo, ThisLibrarysBlock) {
    FsModuleVersionInfo info(Z5View01Instance());
    ASSERT_TRUE(info.IsValid());
    // The high word 0x0419 is the language and the low word 0x04E3 is 1251, the code page.
    EXPECT_EQ(info.Translation(), 0x041904E3u); // Russian, Windows-1251
    EXPECT_EQ(info.FixedInfo()->productVersionMS, 0x0005000Bu);
    const char* text = "untouched";
    EXPECT_TRUE(info.GetInternalName(text));
    EXPECT_STREQ(text, "z5view01");
    EXPECT_TRUE(info.GetInfoString("InternalName", text, 0x041904E3));
    // The text is reset to a known value because a failed query must leave the caller's pointer as
    // it was.
    text = "untouched";
    EXPECT_FALSE(info.GetSpecialBuild(text));
    EXPECT_STREQ(text, "untouched");
    EXPECT_FALSE(info.GetInternalName(text, 0x040904E4)); // no such table
    EXPECT_TRUE(info.GetFileDescription(text));
    EXPECT_EQ(plat::CodePageToUtf8(text), "Библиотека системных сервисов");
    EXPECT_EQ(FsModuleVersionInfo::GetLanguageName(0x419), "Russian");
}

TEST(VersionInfo, OtherTablesSubtypesAndMissingBlocks) {
    plat::HINSTANCE m = plat::RegisterModule("vertest", reinterpret_cast<const void*>(&Z5View01Instance));
    EXPECT_THROW(FsModuleVersionInfo("/nonexistent/file.so"), FsVersionInfoError);
    // Braces are needed: with parentheses the statement would declare a new variable m instead of
    // building an object from the module.
    EXPECT_THROW(FsModuleVersionInfo{m}, FsVersionInfoError); // no block yet
    struct Case {
        uint32_t type, subtype, result;
    } cases[] = {{3, 8, 8}, {3, 10, 9}, {4, 1, 11}, {4, 3, 13}, {2, 7, 7}};
    // The subtype is not always returned as stored: 3/10 gives 9, and 4/1 and 4/3 give 11 and 13,
    // while 3/8 and 2/7 keep their numbers.
    for (const Case& c : cases) {
        plat::VersionDecl v;
        v.language = 0x0409;
        v.codePage = 0x04E4;
        v.fileType = c.type;
        v.fileSubtype = c.subtype;
        v.fileDateMS = 1;
        v.fileDateLS = 2;
        v.strings = {{"Comments", "Viewer"}};
        // Each round sets the block of the same module anew, so the info object has to be built
        // after this call.
        plat::SetVersion(m, v);
        FsModuleVersionInfo info(m);
        EXPECT_EQ(info.GetFileSubType(), c.result) << c.type << "/" << c.subtype;
        EXPECT_EQ(info.GetFileDate().high, 1u);
        EXPECT_EQ(info.GetFileDate().low, 2u);
        const char* text = nullptr;
        EXPECT_TRUE(info.GetInfoString("Comments", text, 0x040904E4));
        EXPECT_STREQ(text, "Viewer");
    }
}

} // namespace

}  // namespace version_info_test
