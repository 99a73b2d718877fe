// The compound file: its bytes, cluster allocation, reuse, compaction and
// closing modes.
#include <gtest/gtest.h>

#include <filesystem>

#include "compound_support.h"
#include "storage/file_buf.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace file_buf_test {

using namespace compoundtest;

namespace {

constexpr unsigned kRW = iobuf::kModeRead | iobuf::kModeWrite;

class FileBufTest : public ::testing::Test {
protected:
    z5test::TempDir dir;
    std::string path = dir.file("a.zdr");
    DefaultVersionGuard versionGuard;

    // A new file holding `data` in its system stream.
    void makeFile(const std::string& data, unsigned mode = iobuf::kModeWrite) {
        file_buf buf(path.c_str(), mode);
        ASSERT_TRUE(buf.good());
        ASSERT_TRUE(writeStream(buf, buf.systemStream(), data));
    }
};

TEST_F(FileBufTest, TenThousandBytesGiveThreeClustersAndTheExactFile) {
    const std::string data = pattern(10000);
    makeFile(data);
    Bytes f = readFile(path);
    // Header of 24 bytes at the default version.
    EXPECT_EQ(le16(f, 0), 0x465A);
    EXPECT_EQ(f[0], 'Z');
    EXPECT_EQ(f[1], 'F');
    EXPECT_EQ(le32(f, 2), 0x0590005Cu);
    EXPECT_EQ(le16(f, 6), 4096);
    EXPECT_EQ(le32(f, 8), 24u + 10000u); // table offset = data end
    EXPECT_EQ(le32(f, 12), 3u);          // clusters
    EXPECT_EQ(le32(f, 16), 3u);          // system stream clusters
    EXPECT_EQ(le32(f, 20), 0u);          // free clusters
    EXPECT_EQ(std::string(f.begin() + 24, f.begin() + 10024), data);
    const std::size_t t = 10024;
    const uint32_t offsets[] = {24, 24 + 4096, 24 + 8192};
    const uint16_t lens[] = {4096, 4096, 1808};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(le32(f, t + 6 * i), offsets[i]);
        EXPECT_EQ(le16(f, t + 6 * i + 4), lens[i]);
        EXPECT_EQ(le32(f, t + 18 + 4 * i), uint32_t(i));
    }
    EXPECT_EQ(f.size(), t + 18 + 12); // nothing after the table

    file_buf in(path.c_str(), iobuf::kModeRead);
    ASSERT_TRUE(in.good());
    EXPECT_FALSE(in.changed());
    EXPECT_EQ(lengths(in, in.systemStream()), (std::vector<uint16_t>{4096, 4096, 1808}));
    EXPECT_TRUE(sameData(readStream(in, in.systemStream()), data));
}

TEST_F(FileBufTest, OldVersionHasAnEighteenByteHeaderAndTwoByteNumbers) {
    iobuf::SetDefaultVersion(0x05000000);
    const std::string data = pattern(5000);
    makeFile(data);
    Bytes f = readFile(path);
    EXPECT_EQ(le32(f, 2), 0x05000000u);
    EXPECT_EQ(le32(f, 8), 18u + 5000u);
    EXPECT_EQ(le16(f, 12), 2); // clusters
    EXPECT_EQ(le16(f, 14), 2); // system stream
    EXPECT_EQ(le16(f, 16), 0); // free
    const std::size_t t = 5018;
    EXPECT_EQ(le32(f, t), 18u);
    EXPECT_EQ(le16(f, t + 4), 4096);
    EXPECT_EQ(le32(f, t + 6), 18u + 4096u);
    EXPECT_EQ(le16(f, t + 10), 904);
    EXPECT_EQ(le16(f, t + 12), 0);
    EXPECT_EQ(le16(f, t + 14), 1);
    EXPECT_EQ(f.size(), t + 16);

    file_buf in(path.c_str(), iobuf::kModeRead);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(in.version(), 0x05000000u);
    EXPECT_TRUE(sameData(readStream(in, in.systemStream()), data));
}

TEST_F(FileBufTest, WrongMagicAndNewerVersionAreRefusedWithoutTouchingTheFile) {
    makeFile(pattern(100));
    const Bytes good = readFile(path);
    struct Case {
        const char* what;
        std::size_t at;
        uint32_t value;
        bool wide;
        uint32_t bit;
    } cases[] = {
        {"magic", 0, 0x4647, false, iobuf::kBadFormat},
        {"newer version", 2, 0x05900060, true, iobuf::kNewerVersion},
    };
    for (const Case& c : cases) {
        Bytes bad = good;
        c.wide ? set32(bad, c.at, c.value) : set16(bad, c.at, uint16_t(c.value));
        for (unsigned mode : {unsigned(iobuf::kModeRead), kRW}) {
            writeFile(path, bad);
            {
                file_buf buf(path.c_str(), mode);
                EXPECT_TRUE(buf.state() & c.bit) << c.what << " mode " << mode;
                EXPECT_FALSE(buf.open(&buf.systemStream(), iobuf::kModeRead)) << c.what;
            }
            EXPECT_EQ(readFile(path), bad) << c.what << " mode " << mode;
        }
    }
    // The same version is accepted once it is not newer than the default.
    iobuf::SetDefaultVersion(0x05900060);
    Bytes newer = good;
    set32(newer, 2, 0x05900060);
    writeFile(path, newer);
    file_buf buf(path.c_str(), iobuf::kModeRead);
    EXPECT_TRUE(buf.good());
}

TEST_F(FileBufTest, OpenFailuresAndModes) {
    {
        file_buf missing(dir.file("missing.zdr").c_str(), iobuf::kModeRead);
        EXPECT_TRUE(missing.state() & iobuf::kIOError);
    }
    {
        file_buf none(path.c_str(), 0x10); // neither reading nor writing
        EXPECT_TRUE(none.state() & iobuf::kBadFormat);
    }
    EXPECT_FALSE(std::filesystem::exists(path));

    // An empty file opened for reading and writing is initialised as new.
    writeFile(path, {});
    {
        file_buf buf(path.c_str(), kRW);
        ASSERT_TRUE(buf.good());
        EXPECT_TRUE(buf.changed());
        EXPECT_TRUE(writeStream(buf, buf.systemStream(), "abc"));
    }
    file_buf in(path.c_str(), iobuf::kModeRead);
    EXPECT_EQ(readStream(in, in.systemStream()), "abc");
    // A stream mode sharing no bit with a read-only buffer is refused.
    EXPECT_FALSE(in.open(&in.systemStream(), iobuf::kModeWrite));
}

TEST_F(FileBufTest, FreedClustersAreReusedInFileOrderAndSplit) {
    file_buf buf(path.c_str(), kRW);
    FileSpace first, second;
    ASSERT_TRUE(buf.addStream(&first));
    ASSERT_TRUE(writeStream(buf, first, pattern(10000, 1)));
    ASSERT_TRUE(writeStream(buf, buf.systemStream(), "sys"));
    EXPECT_EQ(numbers(first), (std::vector<int>{0, 1, 2}));
    ASSERT_TRUE(buf.del(&first));
    EXPECT_EQ(numbers(buf.freeClusters()), (std::vector<int>{0, 1, 2}));

    ASSERT_TRUE(buf.addStream(&second));
    const std::string data = pattern(5000, 2);
    ASSERT_TRUE(buf.open(&second, iobuf::kModeWrite));
    EXPECT_EQ(buf.putln(data.data(), data.size()), data.size());
    EXPECT_EQ(buf.tell(), 5000u);
    buf.close();
    // Cluster 0 taken whole, cluster 1 split after 904 bytes; its rest is a
    // new cluster at the head of the free list.
    EXPECT_EQ(numbers(second), (std::vector<int>{0, 1}));
    EXPECT_EQ(lengths(buf, second), (std::vector<uint16_t>{4096, 904}));
    EXPECT_EQ(numbers(buf.freeClusters()), (std::vector<int>{4, 2}));
    EXPECT_EQ(buf.cluster(4).offset, 24u + 4096u + 904u);
    EXPECT_EQ(buf.cluster(4).length, 4096 - 904);
    EXPECT_TRUE(sameData(readStream(buf, second), data));
    EXPECT_EQ(buf.dataEnd(), 24u + 10000u + 3u); // nothing appended
}

TEST_F(FileBufTest, SmoothMergesContiguousClustersAndCutsFreeTail) {
    const std::string data = pattern(20000);
    {
        file_buf buf(path.c_str(), iobuf::kModeWrite | iobuf::kModeSmooth);
        FileSpace scratch;
        ASSERT_TRUE(writeStream(buf, buf.systemStream(), data));
        ASSERT_TRUE(buf.addStream(&scratch));
        ASSERT_TRUE(writeStream(buf, scratch, pattern(9000, 3)));
        ASSERT_TRUE(buf.del(&scratch)); // free clusters at the end of the data
    }
    Bytes f = readFile(path);
    // 4096 x 4 + 3616 merge from the end while the sum stays within 16384.
    EXPECT_EQ(le32(f, 12), 2u);
    EXPECT_EQ(le32(f, 16), 2u);
    EXPECT_EQ(le32(f, 20), 0u);
    EXPECT_EQ(le16(f, 6), 15904); // the largest cluster
    EXPECT_EQ(le32(f, 8), 24u + 20000u);
    EXPECT_EQ(f.size(), 24u + 20000u + 12u + 8u);

    file_buf in(path.c_str(), iobuf::kModeRead);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(lengths(in, in.systemStream()), (std::vector<uint16_t>{4096, 15904}));
    EXPECT_TRUE(sameData(readStream(in, in.systemStream()), data));
}

TEST_F(FileBufTest, ExplicitSmoothRenumbersKnownStreams) {
    file_buf buf(path.c_str(), kRW);
    FileSpace a, b;
    ASSERT_TRUE(buf.addStream(&a));
    ASSERT_TRUE(buf.addStream(&b));
    const std::string da = pattern(6000, 1), db = pattern(3000, 2);
    ASSERT_TRUE(writeStream(buf, a, da)); // clusters 0, 1
    ASSERT_TRUE(writeStream(buf, b, db)); // cluster 2
    buf.smooth();
    EXPECT_EQ(numbers(a), (std::vector<int>{0}));
    EXPECT_EQ(numbers(b), (std::vector<int>{1}));
    EXPECT_EQ(lengths(buf, a), (std::vector<uint16_t>{6000}));
    EXPECT_TRUE(sameData(readStream(buf, a), da));
    EXPECT_TRUE(sameData(readStream(buf, b), db));
}

TEST_F(FileBufTest, ClosingKeepsTheNumbersADirectoryHolds) {
    // A catalog writes its directory (the cluster lists of its streams) into
    // the system stream before the buffer closes; merging at closing must not
    // renumber a cluster listed there.
    FileSpace saved;
    const std::string sys = pattern(5000, 9), da = pattern(6000, 1);
    {
        file_buf buf(path.c_str(), iobuf::kModeWrite | iobuf::kModeSmooth);
        FileSpace a;
        ASSERT_TRUE(buf.addStream(&a));
        ASSERT_TRUE(writeStream(buf, buf.systemStream(), sys)); // clusters 0, 1
        ASSERT_TRUE(writeStream(buf, a, da));                   // clusters 2, 3
        saved = a;
    }
    file_buf in(path.c_str(), iobuf::kModeRead);
    ASSERT_TRUE(in.good());
    FileSpace a(saved);
    ASSERT_TRUE(in.addStream(&a));
    EXPECT_TRUE(sameData(readStream(in, a), da));
    EXPECT_TRUE(sameData(readStream(in, in.systemStream()), sys));
}

TEST_F(FileBufTest, TruncateKeepsTheCutAndTheStreamGrowsOnCleanly) {
    file_buf buf(path.c_str(), kRW);
    FileSpace s;
    ASSERT_TRUE(buf.addStream(&s));
    const std::string data = pattern(10000);
    ASSERT_TRUE(writeStream(buf, s, data));
    EXPECT_FALSE(buf.truncate(&s, 10000)); // nothing to cut
    ASSERT_TRUE(buf.truncate(&s, 5000));
    EXPECT_EQ(s.Count(), 2u);
    EXPECT_EQ(s.usedLength(), 904);
    EXPECT_EQ(buf.length(s), 5000u);
    // The bytes after the cut do not come back when the stream grows.
    const std::string more = pattern(3000, 7);
    ASSERT_TRUE(writeStream(buf, s, more, iobuf::kModeWrite));
    EXPECT_TRUE(sameData(readStream(buf, s), data.substr(0, 5000) + more));

    ASSERT_TRUE(buf.truncate(&s, 0));
    EXPECT_EQ(s.Count(), 0u);
    EXPECT_FALSE(buf.knowsStream(&s));
}

TEST_F(FileBufTest, ClosingModesDeleteTheFile) {
    struct Case {
        const char* what;
        unsigned mode;
        bool writeSystem;
        bool fail;
        bool kept;
    } cases[] = {
        {"scratch", iobuf::kModeWrite | iobuf::kModeScratch, true, false, false},
        {"empty with delete-if-empty", kRW | iobuf::kModeDeleteIfEmpty, false, false, false},
        {"filled with delete-if-empty", kRW | iobuf::kModeDeleteIfEmpty, true, false, true},
        {"write-only in error", iobuf::kModeWrite, true, true, false},
        {"plain write", iobuf::kModeWrite, true, false, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(path);
        {
            file_buf buf(path.c_str(), c.mode);
            ASSERT_TRUE(buf.good()) << c.what;
            if (c.writeSystem) writeStream(buf, buf.systemStream(), "data");
            if (c.fail) buf.setState(iobuf::kIOError);
        }
        EXPECT_EQ(std::filesystem::exists(path), c.kept) << c.what;
    }
}

TEST_F(FileBufTest, FailedWriteSessionLeavesTheOldFileReadable) {
    const std::string data = pattern(7000, 1);
    makeFile(data);
    const Bytes before = readFile(path);
    {
        file_buf buf(path.c_str(), kRW);
        ASSERT_TRUE(buf.good());
        FileSpace s;
        ASSERT_TRUE(buf.addStream(&s));
        ASSERT_TRUE(writeStream(buf, s, pattern(9000, 2))); // appended clusters
        // A bad record while writing fails the stream: its error outlives
        // the stream, so closing writes no header and table.
        ASSERT_TRUE(buf.open(&s, iobuf::kModeWrite));
        buf.setState(iobuf::kBadFormat);
        buf.close();
        EXPECT_TRUE(buf.state() & iobuf::kBadFormat);
        // Reading another stream meanwhile does not clear it.
        ASSERT_TRUE(buf.open(&buf.systemStream(), iobuf::kModeRead));
        buf.close();
        EXPECT_TRUE(buf.state() & iobuf::kBadFormat);
    }
    Bytes after = readFile(path);
    ASSERT_GE(after.size(), before.size());
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    file_buf in(path.c_str(), iobuf::kModeRead);
    ASSERT_TRUE(in.good());
    EXPECT_TRUE(sameData(readStream(in, in.systemStream()), data));
}

TEST_F(FileBufTest, AFailedWriteAtClosingIsAnInputOutputError) {
    // The whole small file, header and table included, is written at close,
    // when the disk turns out to be full. A new file being written goes; one
    // opened for reading and writing keeps reading as the empty tree it was
    // created with.
    for (unsigned mode : {unsigned(iobuf::kModeWrite), kRW}) {
        std::filesystem::remove(path);
        file_buf buf(path.c_str(), mode);
        ASSERT_TRUE(buf.good());
        ASSERT_TRUE(writeStream(buf, buf.systemStream(), pattern(6000)));
        {
            z5test::FileSizeLimit limit(100);
            ASSERT_TRUE(limit.ok());
            buf.closeBuff();
        }
        EXPECT_TRUE(buf.state() & iobuf::kIOError) << mode;
        EXPECT_TRUE(buf.state() & iobuf::kClosed) << mode;
        file_buf in(path.c_str(), iobuf::kModeRead);
        if (mode == iobuf::kModeWrite) {
            EXPECT_FALSE(std::filesystem::exists(path));
        } else {
            ASSERT_TRUE(in.good());
            EXPECT_EQ(in.clusterCount(), 0u);
        }
    }
}

TEST_F(FileBufTest, ReopenedFileGrowsAfterItsOldTable) {
    const std::string data = pattern(5000, 1), more = pattern(6000, 2);
    makeFile(data);
    FileSpace saved;
    {
        file_buf buf(path.c_str(), kRW);
        FileSpace s;
        ASSERT_TRUE(buf.addStream(&s));
        ASSERT_TRUE(writeStream(buf, s, more));
        saved = s;
    }
    file_buf in(path.c_str(), iobuf::kModeRead);
    ASSERT_TRUE(in.good());
    EXPECT_TRUE(sameData(readStream(in, in.systemStream()), data));
    FileSpace s(saved);
    ASSERT_TRUE(in.addStream(&s));
    EXPECT_TRUE(sameData(readStream(in, s), more));
    // The old table's bytes became a free cluster.
    ASSERT_EQ(in.freeClusters().Count(), 1u);
    EXPECT_EQ(in.cluster(uint32_t(in.freeClusters()[0])).offset, 24u + 5000u);
    EXPECT_EQ(in.cluster(uint32_t(in.freeClusters()[0])).length, 12 + 8);
}

TEST_F(FileBufTest, SeekTellAndEndOfStream) {
    const std::string data = pattern(9000);
    makeFile(data);
    file_buf buf(path.c_str(), iobuf::kModeRead);
    ASSERT_TRUE(buf.open(&buf.systemStream(), iobuf::kModeRead));
    EXPECT_EQ(buf.size(), 9000u);
    char skip[5000];
    EXPECT_EQ(buf.getln(skip, sizeof skip), sizeof skip);
    EXPECT_EQ(buf.tell(), 5000u);
    ASSERT_TRUE(buf.seek(0));
    EXPECT_EQ(buf.tell(), 0u);
    ASSERT_TRUE(buf.seek(5000));
    EXPECT_EQ(buf.tell(), 5000u);
    EXPECT_EQ(buf.gc(), uint8_t(data[5000]));
    EXPECT_EQ(buf.ch(), uint8_t(data[5001]));
    EXPECT_EQ(buf.tell(), 5001u);
    EXPECT_FALSE(buf.seek(9001));
    ASSERT_TRUE(buf.seek(8998));
    char two[4];
    EXPECT_EQ(buf.getn(two, 2), 2u);
    EXPECT_TRUE(buf.state() & iobuf::kEndOfStream);
    EXPECT_TRUE(buf.good());
    EXPECT_EQ(buf.ch(), -1);
    EXPECT_EQ(buf.gc(), -1);
    EXPECT_TRUE(buf.state() & iobuf::kPastEnd);
    buf.close(); // the stream bits go with the stream
    EXPECT_EQ(buf.state(), 0u);
}

TEST_F(FileBufTest, StreamsAreOwnedOnceAndForgottenWhenTheyGo) {
    makeFile(pattern(9000));
    file_buf buf(path.c_str(), kRW);
    ASSERT_TRUE(buf.good());
    {
        FileSpace clash;
        clash.Add(1); // belongs to the system stream
        EXPECT_FALSE(buf.addStream(&clash));
        EXPECT_TRUE(buf.state() & iobuf::kBadFormat);
    }
    buf.close();
    buf.clearState(iobuf::kBadFormat);
    {
        FileSpace outside;
        outside.Add(3); // no such cluster
        EXPECT_FALSE(buf.addStream(&outside));
    }
    buf.clearState(iobuf::kBadFormat);
    {
        FileSpace twice;
        ASSERT_TRUE(buf.addStream(&twice));
        ASSERT_TRUE(writeStream(buf, twice, "x"));
        file_buf other(dir.file("b.zdr").c_str(), iobuf::kModeWrite);
        EXPECT_FALSE(other.addStream(&twice)); // known to another buffer
        ASSERT_TRUE(buf.open(&twice, iobuf::kModeWrite));
        buf.putln("yz", 2);
    } // destroyed while open: the buffer closes and forgets it
    EXPECT_EQ(buf.currentStream(), nullptr);
    EXPECT_TRUE(buf.good());
}

} // namespace

}  // namespace file_buf_test
