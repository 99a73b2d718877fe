#include "documents/smart_file_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/kernel/files.h"
#include "storage/iobuf.h"
#include "storage/membuf.h"
#include "storage/stream.h"
#include "system/folder_options.h"
#include "tests/support/temp_dir.h"

namespace smart_file_name_test {

namespace {

// Drives D: and E: stand for two folders of the test, with the same tree.
class SmartNames : public ::testing::Test {
protected:
    SmartNames() {
        for (const char* d : {"work/lib", "copy/lib"}) std::filesystem::create_directories(dDrive.path() / d);
        std::filesystem::create_directories(eDrive.path() / "copy/lib");
        plat::SetDriveRoot('D', dDrive.path().string());
        plat::SetDriveRoot('E', eDrive.path().string());
        OpSmartFileName::SetMainFileName(nullptr);
        OpSmartFileName::BaseDirName().clear();
        OpSmartFileName::BaseDirAlias().clear();
        // Names stay local names here.
        if (FileOpt::opt) FileOpt::opt->networkNames.value = 0;
    }
    ~SmartNames() override {
        plat::SetDriveRoot('D', "");
        plat::SetDriveRoot('E', "");
        OpSmartFileName::SetMainFileName(nullptr);
        OpSmartFileName::BaseDirName().clear();
        OpSmartFileName::BaseDirAlias().clear();
    }
    static void Touch(const std::filesystem::path& p) { std::ofstream(p) << "x"; }

    // Writes a name while `main` is written; returns the two stored texts.
    std::pair<std::string, std::string> Store(const char* main, const std::string& name) {
        OpSmartFileName::SetMainFileName(main);
        {
            writer out(image, iobuf::kModeWrite);
            out << OpSmartFileName(name);
        }
        reader in(image, iobuf::kModeRead);
        std::string first, second;
        in >> first >> second;
        return {first, second};
    }
    OpSmartFileName Load(const char* main, const char* order = "2134569", bool check = true) {
        OpSmartFileName::SetMainFileName(main);
        reader in(image, iobuf::kModeRead);
        OpSmartFileName name(order, check);
        in >> name;
        EXPECT_TRUE(in.good());
        return name;
    }

    z5test::TempDir dDrive, eDrive;
    membuf image;
};

TEST_F(SmartNames, RelativeToTheDocumentAndResolvedAgainstTheOneRead) {
    auto [relative, full] = Store("d:\\work\\plan.zdr", "d:\\work\\lib\\styles.lcs");
    EXPECT_EQ(relative, "lib\\styles.lcs");
    EXPECT_EQ(full, "d:\\work\\lib\\styles.lcs");

    // Neither exists: the name resolved from the relative one stands.
    OpSmartFileName nowhere = Load("e:\\copy\\plan.zdr");
    EXPECT_EQ(nowhere.GetStringFileName(), "e:\\copy\\lib\\styles.lcs");
    EXPECT_FALSE(nowhere.CheckSmartFileName());

    // The copy beside the document read is found.
    Touch(eDrive.path() / "copy/lib/styles.lcs");
    EXPECT_EQ(Load("e:\\copy\\plan.zdr").GetStringFileName(), "e:\\copy\\lib\\styles.lcs");

    // The stored full name comes first in "2134569".
    Touch(dDrive.path() / "work/lib/styles.lcs");
    EXPECT_EQ(Load("e:\\copy\\plan.zdr").GetStringFileName(), "d:\\work\\lib\\styles.lcs");
    // ... and second in "1234569".
    EXPECT_EQ(Load("e:\\copy\\plan.zdr", "1234569").GetStringFileName(), "e:\\copy\\lib\\styles.lcs");
}

TEST_F(SmartNames, ThroughTheBaseFolderWithoutADocument) {
    OpSmartFileName::BaseDirName() = "d:\\work";
    OpSmartFileName::BaseDirAlias() = "$BASE";
    auto [based, full] = Store(nullptr, "d:\\work\\lib\\styles.lcs");
    EXPECT_NE(based, full);
    OpSmartFileName::BaseDirName() = "e:\\copy";
    EXPECT_EQ(Load(nullptr, "1", false).fileName, "e:\\copy\\lib\\styles.lcs");
}

TEST_F(SmartNames, AnEmptyFirstTextResolvesToTheStoredName) {
    {
        writer out(image, iobuf::kModeWrite);
        out << std::string() << std::string("d:\\x\\y.lcs");
    }
    OpSmartFileName n = Load("e:\\copy\\plan.zdr", "2134569", false);
    EXPECT_EQ(n.fileName, "d:\\x\\y.lcs");
}

TEST_F(SmartNames, OldFormIsOneFullNameSearchedLikeTheRest) {
    Touch(eDrive.path() / "copy/lib/styles.lcs");
    {
        writer out(image, iobuf::kModeWrite);
        out << std::string("d:\\gone\\styles.lcs");
    }
    // Not where it was: found in the libraries folder? No; in the folder of
    // the current directory? No; the name stays as stored.
    reader in(image, iobuf::kModeRead);
    EXPECT_STREQ(OpSmartFileName::GetReadAndCheckedOldFileName(in, "2134569", true), "d:\\gone\\styles.lcs");

    membuf other;
    {
        OpSmartFileName::SetMainFileName("e:\\copy\\plan.zdr");
        writer out(other, iobuf::kModeWrite);
        out << OpSmartFileName(std::string("e:\\copy\\lib\\styles.lcs"));
    }
    reader in2(other, iobuf::kModeRead);
    EXPECT_EQ(OpSmartFileName::GetReadAndCheckedStringFileName(in2, "2134569", true),
              "e:\\copy\\lib\\styles.lcs");
}

// Names are UTF-8 in the program and in the code page in the stream: a name
// the page holds comes back as it was, resolved against the document read;
// one it cannot hold is stored with '?' and named to the writer.
TEST_F(SmartNames, StoredInTheCodePageAndNamedWhenItCannotBeKept) {
    struct Case {
        const char* name;      // below d:\work
        const char* stored;    // the relative text in the stream
        bool kept;
    } cases[] = {
        {"Чертёж №5 «Фланец».lcs", "\xD7\xE5\xF0\xF2\xB8\xE6 \xB9" "5 \xAB\xD4\xEB\xE0\xED\xE5\xF6\xBB.lcs", true},
        {"lib\\Ünïcode é.lcs", "lib\\?n?code ?.lcs", false}, // the page has no Latin accents
        {"Ελληνικά.lcs", "????????.lcs", false},
        {"図面.lcs", "??.lcs", false},
        {"caf\xE9.lcs", "caf?.lcs", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpSmartFileName::TakeUnkeptNames();
        const std::string full = std::string("d:\\work\\") + c.name;
        membuf stream;
        OpSmartFileName::SetMainFileName("d:\\work\\plan.zdr");
        {
            writer out(stream, iobuf::kModeWrite);
            out << OpSmartFileName(full);
        }
        std::string relative, stored;
        {
            reader in(stream, iobuf::kModeRead);
            in >> relative >> stored;
        }
        EXPECT_EQ(relative, c.stored);
        const std::vector<std::string> unkept = OpSmartFileName::TakeUnkeptNames();
        if (c.kept) {
            EXPECT_TRUE(unkept.empty());
            OpSmartFileName::SetMainFileName("e:\\copy\\plan.zdr");
            reader in(stream, iobuf::kModeRead);
            OpSmartFileName back(OpSmartFileName::kSearchOrder, false);
            in >> back;
            EXPECT_EQ(back.fileName, std::string("e:\\copy\\") + c.name);
        } else {
            EXPECT_EQ(unkept, std::vector<std::string>{full}); // once, though stored twice
        }
    }
}

TEST_F(SmartNames, FragmentNames) {
    MdFileOrLibFragmentName a("a.lfr", "Bolt"), b("A.LFR", "bolt"), c("a.lfr", nullptr);
    std::string full;
    a.GetFullName(full);
    EXPECT_EQ(full, "a.lfr|Bolt");
    c.GetFullName(full);
    EXPECT_EQ(full, "a.lfr");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);

    OpSmartFileName::SetMainFileName("d:\\work\\plan.zdr");
    MdFileOrLibFragmentName stored("d:\\work\\lib\\parts.lfr", "Nut"), back;
    {
        writer out(image, iobuf::kModeWrite);
        out << stored;
    }
    reader in(image, iobuf::kModeRead);
    in >> back;
    back.GetFullName(full);
    EXPECT_EQ(full, "d:\\work\\lib\\parts.lfr|Nut");
}

} // namespace

}  // namespace smart_file_name_test
