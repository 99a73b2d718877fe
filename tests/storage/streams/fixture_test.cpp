// The stored fixtures are what the writer makes today, byte for byte. Set
// Z5_UPDATE_FIXTURES=1 to write them anew after a deliberate format change.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "sample_catalogs.h"
#include "storage/catalog.h"
#include "tests/support/temp_dir.h"

namespace fixture_test {

using namespace streamtest;

namespace {

// A file that cannot be opened yields an empty string, which the test below takes as missing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Fixture {
    const char* file;
    void (*write)(const std::string&);
};

// The lambdas are needed because writeSampleCatalog takes a second parameter. Its default value is
// not part of its type, so its address would not fit the one-argument pointer.
const Fixture kFixtures[] = {
    {"new_root1.zdr", &writeNewCatalog},
    {"sample.zdr", [](const std::string& p) { writeSampleCatalog(p); }},
    {"sample_old.zdr", [](const std::string& p) { writeSampleCatalog(p, 0x05000000); }},
};

std::string fixturePath(const char* file) {
    return std::string(Z5_SOURCE_DIR) + "/tests/fixtures/storage/" + file;
}

} // namespace

TEST(StorageFixtures, WriterMakesTheStoredFilesByteForByte) {
    z5test::TempDir dir;
    // Only the variable's presence counts, so a value of 0 also rewrites the fixtures.
    bool update = std::getenv("Z5_UPDATE_FIXTURES") != nullptr;
    for (const Fixture& f : kFixtures) {
        std::string fresh = dir.file(f.file);
        f.write(fresh);
        // The copy comes before the stored file is read, so an update run compares the new bytes
        // with themselves.
        if (update)
            std::filesystem::copy_file(fresh, fixturePath(f.file),
                                       std::filesystem::copy_options::overwrite_existing);
        std::string stored = readFile(fixturePath(f.file));
        // This ends the whole test at the first absent fixture, while a mismatch below lets the
        // remaining ones be compared.
        ASSERT_FALSE(stored.empty()) << f.file << " is missing";
        EXPECT_TRUE(readFile(fresh) == stored) << f.file << " differs from what the writer makes";
    }
}

TEST(StorageFixtures, OldVersionFixtureHasTheShortHeaderAndReads) {
    std::string old = readFile(fixturePath("sample_old.zdr"));
    // The fixed-offset copies below reach byte 12, so a shorter file must stop here.
    ASSERT_GE(old.size(), 18u);
    EXPECT_EQ(old.substr(0, 2), "ZF");
    uint32_t version;
    std::memcpy(&version, old.data() + 2, 4);
    EXPECT_EQ(version, 0x05000000u);
    uint32_t tableOffset;
    std::memcpy(&tableOffset, old.data() + 8, 4);
    // The table cannot start inside the 18 header bytes.
    EXPECT_GE(tableOffset, 18u);

    Catalog cat(fixturePath("sample_old.zdr").c_str(), iobuf::kModeRead, 0);
    ASSERT_TRUE(cat.buffer()->good()) << std::hex << cat.buffer()->state();
    Entry* sheets = cat.find("Sheets");
    ASSERT_NE(sheets, nullptr);
    // Follows the path writeSampleCatalog laid down: "Sheets", then directory 1, then entry 122.
    DirEntry* first = sheets->asDir()->find(1)->asDir();
    FileEntry* big = first->find(122)->asFile();
    reader* in = cat.openRead(big);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->remaining(), 10000u);
    std::vector<char> bytes(10000);
    in->readBytes(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, sampleStreamBytes());
    // The big entry is closed before the next is opened, as the writer does.
    cat.closeEntry();
    in = cat.openRead(first->find("Title")->asFile());
    std::string title;
    double d = 0;
    int i = 0;
    *in >> title >> d >> i;
    EXPECT_EQ(title, "Sheet 1");
    EXPECT_EQ(i, 42) << "an int of an old stream comes back from its two bytes";
}

}  // namespace fixture_test
