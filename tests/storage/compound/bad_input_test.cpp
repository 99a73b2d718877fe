// Damaged compound files and images: every fault gives its state bit, never a
// crash, a hang or an allocation beyond the input, and the file is left as
// it was.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "compound_support.h"
#include "storage/file_buf.h"
#include "storage/membuf.h"
#include "tests/support/temp_dir.h"

namespace bad_input_test {

using namespace compoundtest;

namespace {

constexpr unsigned kRW = iobuf::kModeRead | iobuf::kModeWrite;

// A good file: system stream of 5000 bytes (clusters 0, 1), a freed stream
// (clusters 2, 3 free). Table at 24 + 5000 + 6000.
Bytes goodFile(const std::string& path) {
    {
        file_buf buf(path.c_str(), kRW);
        // Declared after buf, so it is destroyed first, while the buffer that knows it still
        // exists.
        FileSpace gone;
        buf.addStream(&gone);
        // The order fixes the cluster numbers the damage cases rely on: 5000 bytes become 4096 +
        // 904 in clusters 0 and 1, then 6000 become 4096 + 1904 in 2 and 3.
        writeStream(buf, buf.systemStream(), pattern(5000));
        writeStream(buf, gone, pattern(6000, 2));
        buf.del(&gone);
    }
    // Read only after the block above has ended, because closing the buffer is what writes the
    // header and table.
    return readFile(path);
}

// Reads every stream the file lists; returns the state after opening.
uint32_t openAndRead(const std::string& path, unsigned mode) {
    file_buf buf(path.c_str(), mode);
    // Taken before the read, so the result tells what opening alone found. The read's text is
    // dropped; it is there to drive a refused buffer through a stream access. The buffer closes on
    // return, so callers that compare the file afterwards cover closing too.
    uint32_t state = buf.state();
    readStream(buf, buf.systemStream());
    return state;
}

TEST(CompoundBadInput, DamagedTablesAreRefused) {
    z5test::TempDir dir;
    const std::string path = dir.file("bad.zdr");
    const Bytes good = goodFile(path);
    const std::size_t table = le32(good, 8);
    ASSERT_EQ(table, 24u + 11000u);
    ASSERT_EQ(le32(good, 12), 4u);
    ASSERT_EQ(le32(good, 16), 2u);
    ASSERT_EQ(le32(good, 20), 2u);
    // The table has four entries of 6 bytes, a 4-byte offset and a 2-byte length, followed by the
    // two system numbers and the two free ones. With the table at 11024, sys is 11048 and fre is
    // 11056.
    const std::size_t sys = table + 4 * 6, fre = sys + 8;

    // Each case breaks one rule and leaves the rest intact. A cluster count of 3 is too small for
    // the 2 + 2 listed numbers; offset 11000 plus 4096 bytes runs past the data end at 11024;
    // offset 30 falls inside the first cluster, which covers 24 to 4119; number 4 is one past the
    // last cluster, 3.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        uint32_t bit;
    } cases[] = {
        {"header cut", [](Bytes& b) { b.resize(20); }, iobuf::kBadFormat},
        {"table cut", [](Bytes& b) { b.resize(b.size() - 1); }, iobuf::kBadFormat},
        {"table offset beyond the file", [](Bytes& b) { set32(b, 8, 0x7FFFFFF0); }, iobuf::kBadFormat},
        {"table offset inside the header", [](Bytes& b) { set32(b, 8, 12); }, iobuf::kBadFormat},
        {"huge cluster count", [](Bytes& b) { set32(b, 12, 0xFFFFFFFF); }, iobuf::kBadFormat},
        {"huge list count", [](Bytes& b) { set32(b, 16, 0x40000000); }, iobuf::kBadFormat},
        {"more list entries than clusters", [](Bytes& b) { set32(b, 12, 3); }, iobuf::kBadFormat},
        {"cluster beyond the data", [table](Bytes& b) { set32(b, table, 11000); }, iobuf::kBadFormat},
        {"cluster in the header", [table](Bytes& b) { set32(b, table, 2); }, iobuf::kBadFormat},
        {"cluster longer than the cluster size", [table](Bytes& b) { set16(b, table + 4, 5000); },
         iobuf::kBadFormat},
        {"overlapping clusters", [table](Bytes& b) { set32(b, table + 6, 30); }, iobuf::kBadFormat},
        {"cluster in two lists", [sys, fre](Bytes& b) { set32(b, fre, le32(b, sys)); }, iobuf::kBadFormat},
        {"cluster twice in one stream", [sys](Bytes& b) { set32(b, sys + 4, 0); }, iobuf::kBadFormat},
        {"number outside the table", [sys](Bytes& b) { set32(b, sys, 4); }, iobuf::kBadFormat},
        {"wrong magic", [](Bytes& b) { b[1] = 'X'; }, iobuf::kBadFormat},
        {"newer version", [](Bytes& b) { set32(b, 2, 0x7FFFFFFF); }, iobuf::kNewerVersion},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps the damage from adding up.
        Bytes bad = good;
        c.damage(bad);
        for (unsigned mode : {unsigned(iobuf::kModeRead), kRW}) {
            // Written again for each mode, so the second open doesn't depend on what the first
            // left behind. The read-write mode matters most here, as its closing could rewrite the
            // file.
            writeFile(path, bad);
            uint32_t state = openAndRead(path, mode);
            EXPECT_TRUE(state & c.bit) << c.what << ", mode " << mode << ", state " << std::hex << state;
            EXPECT_EQ(readFile(path), bad) << c.what << ", mode " << mode;
            FileMemBuf mirror(path.c_str());
            EXPECT_TRUE(mirror.state() & c.bit) << c.what << " (mirror)";
            EXPECT_EQ(mirror.clusterCount(), 0u) << c.what;
        }
    }
    // The good file passes the same checks.
    writeFile(path, good);
    // Without this, a reader that refused everything would pass all the cases above.
    EXPECT_EQ(openAndRead(path, iobuf::kModeRead), 0u);
}

TEST(CompoundBadInput, EveryTruncationOfAFileIsRefused) {
    z5test::TempDir dir;
    const std::string path = dir.file("cut.zdr");
    const Bytes good = goodFile(path);
    // An empty file cannot be read (opened for writing too, it is a new file).
    writeFile(path, {});
    EXPECT_TRUE(openAndRead(path, iobuf::kModeRead) & iobuf::kIOError);
    EXPECT_TRUE(FileMemBuf(path.c_str()).state() & iobuf::kIOError);
    // Cuts go byte by byte near both ends, where the header and table lie, and in steps of 97
    // through the data. For this file of 11064 bytes the steps run from 64 to 11025, then by one
    // up to 11063.
    for (std::size_t n = 1; n < good.size(); n += (n < 64 || n > good.size() - 64) ? 1 : 97) {
        Bytes cut(good.begin(), good.begin() + n);
        writeFile(path, cut);
        uint32_t state = openAndRead(path, iobuf::kModeRead);
        EXPECT_NE(state & (iobuf::kBadFormat | iobuf::kIOError), 0u) << "length " << n;
        EXPECT_EQ(readFile(path), cut);
    }
}

TEST(CompoundBadInput, DamagedImagesAreRefused) {
    membuf image;
    image.prepareForStream(kRW);
    image.clearClosed();
    writeStream(image, image.systemStream(), pattern(600));
    FileSpace gone;
    image.addStream(&gone);
    writeStream(image, gone, pattern(300, 2));
    image.del(&gone);
    image.closeBuff();
    uint8_t* raw = nullptr;
    const std::size_t n = image.toMemory(raw, 0);
    // toMemory allocates the array and leaves it to the caller, so it is held here for release
    // with delete[].
    std::unique_ptr<uint8_t[]> owned(raw);
    const Bytes good(raw, raw + n);
    // version 4, cluster size 2, count 4, then 5 clusters (256, 256, 88, 256, 44).
    ASSERT_EQ(le32(good, 6), 5u);
    // The lists start after the 10-byte header, five 2-byte lengths and 900 bytes of data, at 920.
    const std::size_t lists = 10 + 5 * 2 + 256 * 3 + 88 + 44;

    // From lists on come the system count (4 bytes), its three numbers (12), the used length (2),
    // the free count (4) and the free numbers. So lists + 4 is the first system number and lists +
    // 22 the first free one. A used length of 200 is wrong because the last system cluster holds
    // only 88 bytes.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"huge cluster count", [](Bytes& b) { set32(b, 6, 0xFFFFFFFF); }},
        {"cluster longer than the cluster size", [](Bytes& b) { set16(b, 4, 100); }},
        {"huge system count", [&](Bytes& b) { set32(b, lists, 0x7FFFFFFF); }},
        {"number outside the table", [&](Bytes& b) { set32(b, lists + 4, 9); }},
        {"cluster in two lists", [&](Bytes& b) { set32(b, lists + 4 + 12 + 2 + 4, le32(b, lists + 4)); }},
        {"used length beyond the last cluster", [&](Bytes& b) { set16(b, lists + 4 + 12, 200); }},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        c.damage(bad);
        membuf back;
        EXPECT_FALSE(back.fromMemory(bad.data(), bad.size())) << c.what;
        EXPECT_TRUE(back.state() & iobuf::kBadFormat) << c.what;
        // A refused image must leave no half-loaded clusters behind.
        EXPECT_EQ(back.clusterCount(), 0u) << c.what;
    }
    // Every shorter length is tried, 0 included, each on a new buffer so that no earlier failure
    // state carries over.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        membuf back;
        EXPECT_FALSE(back.fromMemory(good.data(), cut)) << "length " << cut;
    }
    membuf back;
    EXPECT_TRUE(back.fromMemory(good.data(), good.size()));
}

} // namespace

}  // namespace bad_input_test
