// Read-write catalog sessions under the fault layer: a session that fails or
// is killed at any system call leaves the file reading back as the tree it
// held before or as the new one, never anything else.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "storage/catalog.h"
#include "tests/storage/compound/compound_support.h"
#include "tests/support/fault_layer.h"
#include "tests/support/temp_dir.h"

namespace catalog_crash_test {

namespace {

using Tree = std::map<int, std::string>;
constexpr unsigned kRW = iobuf::kModeRead | iobuf::kModeWrite;
constexpr int kMaxKey = 4000;

std::string describe(const Tree& t) {
    std::string out = std::to_string(t.size()) + " entries:";
    for (const auto& [k, v] : t) out += " " + std::to_string(k) + "(" + std::to_string(v.size()) + ")";
    return out.size() > 300 ? out.substr(0, 300) + "..." : out;
}

// The file entries of the root, by number; false when the file does not read
// as a good catalog.
bool readTree(const std::string& path, Tree& tree) {
    tree.clear();
    Catalog cat(path.c_str(), iobuf::kModeRead, 1);
    if (!cat.buffer() || !cat.buffer()->good()) return false;
    for (int key = 1; key <= kMaxKey; ++key) {
        Entry* e = cat.find(key, Entry::File);
        if (!e) continue;
        reader* in = cat.openRead(e->asFile());
        if (!in) return false;
        std::string data(in->readU32(), '\0');
        if (data.size() > (1u << 20)) return false;
        data.resize(in->readBytes(data.data(), data.size()));
        cat.closeEntry();
        tree[key] = data;
    }
    return cat.buffer()->good();
}

// Brings the catalog from `from` to `to`: entries missing from `to` are
// deleted, changed ones deleted and written anew, new ones created. True when
// the session, closing included, reports success.
bool session(const std::string& path, unsigned mode, const Tree& from, const Tree& to) {
    Catalog cat(path.c_str(), mode, 1);
    if (!cat.buffer() || !cat.buffer()->good()) return false;
    for (const auto& [key, data] : from) {
        auto it = to.find(key);
        if (it != to.end() && it->second == data) continue;
        if (Entry* e = cat.find(key, Entry::File)) cat.del(e);
    }
    for (const auto& [key, data] : to) {
        auto it = from.find(key);
        if (it != from.end() && it->second == data) continue;
        writer* out = cat.openWrite(cat.create(key));
        if (!out) return false;
        out->writeU32(uint32_t(data.size()));
        out->writeBytes(data.data(), data.size());
        cat.closeEntry();
    }
    cat.closeCatalog();
    return cat.buffer() && cat.buffer()->good();
}

Tree makeTree(int count, std::size_t size, unsigned seed, int firstKey = 1) {
    Tree t;
    for (int i = 0; i < count; ++i)
        t[firstKey + i] = compoundtest::pattern(size + std::size_t(i % 7) * 13, seed + unsigned(i));
    return t;
}

struct Case {
    const char* name;
    unsigned mode;
    Tree before, after;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Changed entries (their clusters freed and new ones written), deleted and
// added ones; a small tree that fits one file window and a large one that
// does not; smoothing on closing.
std::vector<Case> cases() {
    std::vector<Case> out;
    {
        Tree before = makeTree(12, 900, 1), after = before;
        for (int k = 1; k <= 6; ++k) after[k] = compoundtest::pattern(700 + k, 100 + unsigned(k));
        after.erase(7);
        after[20] = compoundtest::pattern(5000, 7);
        out.push_back({"small", kRW, before, after});
        out.push_back({"small_smoothed", kRW | iobuf::kModeSmooth, before, after});
        // as option catalogs open theirs
        out.push_back({"small_option_catalog", kRW | iobuf::kModeDeleteIfEmpty, before, after});
    }
    {
        Tree before = makeTree(300, 600, 3), after = before;
        for (int k = 1; k <= 300; k += 2) after[k] = compoundtest::pattern(650, 900 + unsigned(k));
        for (int k = 2; k <= 40; k += 2) after.erase(k);
        Tree more = makeTree(60, 1500, 50, 1000);
        after.insert(more.begin(), more.end());
        out.push_back({"large", kRW, before, after});
    }
    return out;
}

class CatalogCrash : public ::testing::TestWithParam<Case> {
protected:
    z5test::TempDir dir;
    std::string path = dir.file("session.zdr");

    void SetUp() override {
        std::filesystem::remove(path);
        ASSERT_TRUE(session(path, kRW, {}, GetParam().before));
        Tree t;
        ASSERT_TRUE(readTree(path, t));
        ASSERT_EQ(t, GetParam().before);
        original = compoundtest::readFile(path);
    }
    void restore() { compoundtest::writeFile(path, original); }

    // old, new, or a failure naming what the file holds
    ::testing::AssertionResult oldOrNew(long n, bool reportedSuccess) {
        Tree t;
        if (!readTree(path, t))
            return ::testing::AssertionFailure() << "call " << n << ": the file does not read";
        if (t == GetParam().after) return ::testing::AssertionSuccess();
        if (t == GetParam().before && !reportedSuccess) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "call " << n << (reportedSuccess ? " (success reported)" : "")
                                             << ": neither tree, " << describe(t);
    }

    compoundtest::Bytes original;
};

TEST_P(CatalogCrash, EveryFailingCallLeavesTheOldTreeOrTheNew) {
    const Case& c = GetParam();
    const long calls = faults::CountCalls(faults::kAll, [&] { session(path, c.mode, c.before, c.after); });
    ASSERT_GT(calls, 3);
    for (int error : {EIO, ENOSPC}) {
        for (long n = 1; n <= calls; ++n) {
            restore();
            bool ok;
            {
                faults::Armed armed(faults::kAll, n, faults::Action::Fail, error);
                ok = session(path, c.mode, c.before, c.after);
                EXPECT_TRUE(faults::Fired()) << n;
            }
            EXPECT_TRUE(oldOrNew(n, ok)) << "errno " << error;
        }
    }
}

TEST_P(CatalogCrash, EveryKilledCallLeavesTheOldTreeOrTheNew) {
    const Case& c = GetParam();
    const long calls = faults::CountCalls(faults::kAll, [&] { session(path, c.mode, c.before, c.after); });
    for (long n = 1; n <= calls; ++n) {
        restore();
        faults::ChildEnd end = faults::RunChild([&] {
            faults::Arm(faults::kAll, n, faults::Action::Kill);
            return session(path, c.mode, c.before, c.after);
        });
        ASSERT_TRUE(end.killed) << "call " << n << " of " << calls;
        EXPECT_TRUE(oldOrNew(n, false));
    }
}

TEST_P(CatalogCrash, ASessionRunToTheEndWritesTheNewTree) {
    ASSERT_TRUE(session(path, GetParam().mode, GetParam().before, GetParam().after));
    EXPECT_TRUE(oldOrNew(0, true));
    // and the next session starts from it
    ASSERT_TRUE(session(path, GetParam().mode, GetParam().after, GetParam().before));
    Tree t;
    ASSERT_TRUE(readTree(path, t));
    EXPECT_EQ(t, GetParam().before);
}

// Sessions that rewrite the same entries reuse what the session before freed,
// and the tables take turns in two places: the file stays as large as a few
// generations of its contents.
TEST(CatalogSessions, RepeatedSessionsDoNotGrowTheFile) {
    z5test::TempDir dir;
    const std::string path = dir.file("options.cfg");
    for (unsigned mode : {kRW | iobuf::kModeDeleteIfEmpty, kRW | iobuf::kModeSmooth}) {
        std::filesystem::remove(path);
        Tree previous;
        std::uintmax_t early = 0, largest = 0;
        for (unsigned round = 0; round < 200; ++round) {
            Tree next = makeTree(6, 40 + round % 5 * 30, round);
            ASSERT_TRUE(session(path, mode, previous, next)) << round;
            previous = next;
            const std::uintmax_t size = std::filesystem::file_size(path);
            if (round == 10) early = size;
            largest = std::max(largest, size);
        }
        Tree t;
        ASSERT_TRUE(readTree(path, t));
        EXPECT_EQ(t, previous);
        EXPECT_LE(largest, 3 * early) << mode;
    }
}

// A new file only written (as a save writes one) is written once, in order:
// on a file system that drops every rewrite in place (FAT through FUSE does
// so in a file of one cluster) it reads back whole, small or larger than the
// file window.
TEST(CatalogSessions, ANewFileNeedsNoRewriteInPlace) {
    z5test::TempDir dir;
    const std::string path = dir.file("new.zdr");
    const struct {
        const char* name;
        unsigned mode;
        Tree tree;
    } cases[] = {
        {"a few small entries, writing", iobuf::kModeWrite, makeTree(3, 150, 5)},
        {"past the file window, writing", iobuf::kModeWrite, makeTree(800, 1500, 9)},
        {"past the file window, smoothed", iobuf::kModeWrite | iobuf::kModeSmooth, makeTree(800, 1500, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        {
            faults::DroppingRewrites dropping;
            ASSERT_TRUE(session(path, c.mode, {}, c.tree));
        }
        Tree t;
        ASSERT_TRUE(readTree(path, t));
        EXPECT_TRUE(t == c.tree) << describe(t);
    }
}

// A new file grown beyond the few megabytes a save composes in memory goes
// on to the disk as it comes, the part composed so far first: it reads back
// whole, written or smoothed.
TEST(CatalogSessions, ANewFileBeyondWhatIsComposedInMemoryReadsBackWhole) {
    z5test::TempDir dir;
    const std::string path = dir.file("big.zdr");
    const Tree tree = makeTree(900, 7000, 11); // about 6.3 MB
    for (const unsigned mode :
         {unsigned(iobuf::kModeWrite), unsigned(iobuf::kModeWrite | iobuf::kModeSmooth)}) {
        SCOPED_TRACE(mode);
        std::filesystem::remove(path);
        ASSERT_TRUE(session(path, mode, {}, tree));
        EXPECT_GT(std::filesystem::file_size(path), 5u << 20);
        Tree t;
        ASSERT_TRUE(readTree(path, t));
        EXPECT_TRUE(t == tree) << describe(t);
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, CatalogCrash, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

}  // namespace catalog_crash_test
