// Memory images: clusters in memory, the flat image, the mirror of a file, the
// OLE stream form and the object-stream form.
#include <gtest/gtest.h>

#include <memory>

#include "compound_support.h"
#include "platform/ole/ole_stream.h"
#include "storage/file_buf.h"
#include "storage/membuf.h"
#include "storage/stream.h"
#include "tests/support/temp_dir.h"

namespace membuf_test {

using namespace compoundtest;

namespace {

// Takes images through their whole life: streams are written, extended, cut and freed in clusters,
// then the image travels as a flat block, a file mirror, an OLE stream or an object stream. A
// round trip opens the image, writes a pattern to the system stream, closes it, exports it, loads
// a second membuf and compares the two. Order matters, since stream access needs an open image,
// while toMemory and writing to an object stream refuse an open one.
constexpr unsigned kRW = iobuf::kModeRead | iobuf::kModeWrite;

// Opens an image for writing and reading the way an object stream does.
void openImage(membuf& image) {
    // Both steps are needed: a new membuf counts as closed and refuses to open a stream until the
    // flag is cleared.
    image.prepareForStream(kRW);
    image.clearClosed();
}

// Two images hold the same table, lists and cluster bytes.
void expectSameImage(membuf& a, membuf& b) {
    // The loop below indexes both images up to a's count, so a mismatch has to stop here. ASSERT
    // leaves this helper, not the calling test.
    ASSERT_EQ(a.clusterCount(), b.clusterCount());
    EXPECT_EQ(a.version(), b.version());
    EXPECT_EQ(a.clusterSize(), b.clusterSize());
    for (uint32_t i = 0; i < a.clusterCount(); ++i)
        EXPECT_EQ(a.cluster(i).length, b.cluster(i).length) << "cluster " << i;
    EXPECT_EQ(numbers(a.systemStream()), numbers(b.systemStream()));
    EXPECT_EQ(a.systemStream().usedLength(), b.systemStream().usedLength());
    EXPECT_EQ(numbers(a.freeClusters()), numbers(b.freeClusters()));
    // The tables above are compared on closed images, but reading bytes needs open ones. Closing
    // both again at the end lets callers go on to toMemory, which refuses an open image.
    openImage(a);
    openImage(b);
    EXPECT_TRUE(sameData(readStream(b, b.systemStream()), readStream(a, a.systemStream())));
    a.closeBuff();
    b.closeBuff();
}

TEST(MembufTest, NewImageIsClosedAndEmpty) {
    membuf image;
    EXPECT_TRUE(image.isClosed());
    EXPECT_EQ(image.clusterSize(), 256);
    // An image without clusters still takes 22 bytes in flat form, the fixed 10 + 12 of the sum in
    // FlatImageRoundTrip.
    EXPECT_EQ(image.getMemLen(), 22u);
    EXPECT_FALSE(image.open(&image.systemStream(), iobuf::kModeRead));
}

TEST(MembufTest, WritingFillsClusterSizedBlocks) {
    membuf image;
    openImage(image);
    const std::string data = pattern(300);
    ASSERT_TRUE(writeStream(image, image.systemStream(), data));
    // 300 bytes fill one block of 256 and leave 44 in the next; usedLength gives the bytes in that
    // last block, not the stream's total.
    EXPECT_EQ(lengths(image, image.systemStream()), (std::vector<uint16_t>{256, 44}));
    EXPECT_EQ(image.systemStream().usedLength(), 44);
    EXPECT_TRUE(image.imageChanged());
    EXPECT_TRUE(sameData(readStream(image, image.systemStream()), data));

    // Positions while writing and reading.
    ASSERT_TRUE(image.open(&image.systemStream(), iobuf::kModeWrite));
    // Opening for writing alone keeps the contents and starts at their end, so two more bytes move
    // the position from 300 to 302.
    EXPECT_EQ(image.tell(), 300u);
    image.putln("ab", 2);
    EXPECT_EQ(image.tell(), 302u);
    image.close();
    ASSERT_TRUE(image.open(&image.systemStream(), iobuf::kModeRead));
    char skip[260];
    // 260 bytes cross the block border: 256 come from the first block and 4 from the second. The
    // position then differs from size, which counts the whole stream.
    EXPECT_EQ(image.getln(skip, sizeof skip), sizeof skip);
    EXPECT_EQ(image.tell(), 260u);
    EXPECT_EQ(image.size(), 302u);
    image.close();
    // Cutting back to 300 drops the "ab" again, so the appending below starts from the original
    // data.
    ASSERT_TRUE(image.truncate(&image.systemStream(), 300));

    // Appending starts a new block; the stream reads on across it.
    ASSERT_TRUE(writeStream(image, image.systemStream(), "tail", iobuf::kModeWrite));
    // The block holding 44 bytes is not topped up; the four appended bytes get a block of their
    // own. Readers must go by the stored lengths and not assume full blocks before the last.
    EXPECT_EQ(lengths(image, image.systemStream()), (std::vector<uint16_t>{256, 44, 4}));
    EXPECT_TRUE(sameData(readStream(image, image.systemStream()), data + "tail"));

    // Freed blocks are taken again before new ones.
    FileSpace other;
    ASSERT_TRUE(image.addStream(&other));
    ASSERT_TRUE(image.del(&image.systemStream()));
    ASSERT_TRUE(writeStream(image, other, pattern(600, 2)));
    // 600 bytes need three blocks (256 + 256 + 88), exactly the three freed by del, so the table
    // does not grow.
    EXPECT_EQ(numbers(other), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(image.clusterCount(), 3u);
    EXPECT_TRUE(sameData(readStream(image, other), pattern(600, 2)));

    // The cut falls inside the second block, which keeps 44 of its bytes. The append that follows
    // must continue at byte 300, not at the old block end.
    ASSERT_TRUE(image.truncate(&other, 300));
    EXPECT_EQ(image.length(other), 300u);
    ASSERT_TRUE(writeStream(image, other, "x", iobuf::kModeWrite));
    EXPECT_TRUE(sameData(readStream(image, other), pattern(600, 2).substr(0, 300) + "x"));
    image.closeBuff();
    EXPECT_FALSE(image.knowsStream(&other)); // closing forgets every stream but the system stream
}

TEST(MembufTest, FlatImageRoundTrip) {
    membuf image;
    openImage(image);
    ASSERT_TRUE(writeStream(image, image.systemStream(), pattern(700)));
    image.closeBuff();
    const std::size_t len = image.getMemLen();
    // 700 bytes make blocks of 256, 256 and 188. Each is stored with a two-byte length, each
    // cluster costs four bytes more, and the fixed parts are 10 and 12: 10 + 516 + 190 + 12 + 12 =
    // 740.
    EXPECT_EQ(len, 10 + (2 + 256) * 2 + (2 + 188) + 4 * 3 + 12);

    uint8_t* block = nullptr;
    // Given a null pointer, toMemory allocates the block and hands it to the caller. The second
    // argument is then the room kept free in front of the image, and the result includes it: 8 +
    // 740 = 748.
    ASSERT_EQ(image.toMemory(block, 8), 8 + len);
    std::unique_ptr<uint8_t[]> owned(block);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(block[i], 0) << i;
    membuf copy(block + 8, len);
    EXPECT_TRUE(copy.good());
    expectSameImage(image, copy);

    // Into the caller's block: the image sits at its end.
    std::vector<uint8_t> mine(len + 5, 0xEE);
    uint8_t* at = mine.data();
    // With a block supplied, the second argument is that block's size. Five spare bytes put the
    // image at offset 5, and byte 4, the last one before it, must keep its filler.
    EXPECT_EQ(image.toMemory(at, mine.size()), mine.size());
    EXPECT_EQ(mine[4], 0xEE);
    membuf again(mine.data() + 5, len);
    expectSameImage(image, again);
    // A block too small for the image is left alone.
    std::vector<uint8_t> small(len - 1, 0xEE);
    at = small.data();
    // One byte short is enough for a refusal: the result is 0 and nothing is written, not even
    // part of an image.
    EXPECT_EQ(image.toMemory(at, small.size()), 0u);
    EXPECT_EQ(small, std::vector<uint8_t>(len - 1, 0xEE));
}

// An image read in place reads as a copied one, and writing to it, by
// appending or replacing, leaves the image's bytes as they were.
TEST(MembufTest, ImageReadInPlaceIsNeverWritten) {
    membuf image;
    openImage(image);
    const std::string data = pattern(700);
    ASSERT_TRUE(writeStream(image, image.systemStream(), data));
    image.closeBuff();
    uint8_t* block = nullptr;
    const std::size_t len = image.toMemory(block, 0);
    std::unique_ptr<uint8_t[]> owned(block);
    // The snapshot is taken before the in-place image exists, so the comparison at the end covers
    // loading, appending, replacing and closing.
    const std::vector<uint8_t> before(block, block + len);

    // The clusters are read straight from block, so block must outlive this image. It does, as
    // owned is declared earlier and destroyed later.
    membuf inPlace(membuf::InPlace{}, block, len);
    ASSERT_TRUE(inPlace.good());
    expectSameImage(image, inPlace);

    openImage(inPlace);
    ASSERT_TRUE(writeStream(inPlace, inPlace.systemStream(), "tail", iobuf::kModeWrite));
    EXPECT_TRUE(sameData(readStream(inPlace, inPlace.systemStream()), data + "tail"));
    ASSERT_TRUE(writeStream(inPlace, inPlace.systemStream(), pattern(600, 5)));
    EXPECT_TRUE(sameData(readStream(inPlace, inPlace.systemStream()), pattern(600, 5)));
    inPlace.closeBuff();
    EXPECT_EQ(std::vector<uint8_t>(block, block + len), before);

    // A truncated image is refused in place as it is when copied.
    membuf cut(membuf::InPlace{}, block, len - 20);
    EXPECT_TRUE(cut.state() & iobuf::kBadFormat);
    EXPECT_EQ(cut.clusterCount(), 0u);
}

TEST(MembufTest, OpenImageRefusesWholeImageOperations) {
    membuf image;
    openImage(image);
    uint8_t* block = nullptr;
    // An open image still yields the 8 bytes of leading room as its result. A caller therefore has
    // to look at the pointer, which stays null, and not just for a nonzero size.
    EXPECT_EQ(image.toMemory(block, 8), 8u);
    EXPECT_EQ(block, nullptr);
    const uint8_t empty[22] = {};
    EXPECT_FALSE(image.fromMemory(empty, sizeof empty));
    EXPECT_FALSE(membuf().fromMemory(nullptr, 0));
    image.closeBuff();

    // An image that a reader still holds.
    membuf held;
    {
        // The reader keeps the image open for as long as it lives, so the inner block sets the
        // moment at which the image closes.
        reader in(held, 0);
        EXPECT_FALSE(held.isClosed());
        EXPECT_EQ(held.toMemory(block, 8), 8u);
        EXPECT_EQ(block, nullptr);
    }
    EXPECT_TRUE(held.isClosed()); // the reader closed it again
    EXPECT_EQ(held.toMemory(block, 0), 22u);
    delete[] block;
}

TEST(MembufTest, FileMirrorKeepsStreamLengths) {
    z5test::TempDir dir;
    const std::string path = dir.file("m.zdr");
    const std::string data = pattern(10000);
    {
        // The file buffer has to be destroyed before the mirror loads the path, so that the data
        // is in the file by then.
        file_buf file(path.c_str(), iobuf::kModeWrite);
        ASSERT_TRUE(writeStream(file, file.systemStream(), data));
    }
    FileMemBuf mirror(path.c_str());
    ASSERT_TRUE(mirror.good());
    EXPECT_TRUE(mirror.isClosed());
    // The mirror keeps the file's clusters of 4096 bytes instead of the 256 of a new image: 10000
    // = 4096 + 4096 + 1808.
    EXPECT_EQ(lengths(mirror, mirror.systemStream()), (std::vector<uint16_t>{4096, 4096, 1808}));
    EXPECT_EQ(mirror.length(mirror.systemStream()), 10000u);

    // And back through the flat image: the last cluster stays 1808 bytes.
    uint8_t* block = nullptr;
    std::size_t n = mirror.toMemory(block, 0);
    std::unique_ptr<uint8_t[]> owned(block);
    membuf copy(block, n);
    ASSERT_TRUE(copy.good());
    EXPECT_EQ(lengths(copy, copy.systemStream()), (std::vector<uint16_t>{4096, 4096, 1808}));
    openImage(copy);
    EXPECT_TRUE(sameData(readStream(copy, copy.systemStream()), data));
    // Writing into the mirror takes blocks of the file's cluster size.
    ASSERT_TRUE(writeStream(copy, copy.systemStream(), pattern(5000, 3)));
    // The cluster size travelled with the flat image, so 5000 bytes split into 4096 + 904 and not
    // into blocks of 256.
    EXPECT_EQ(lengths(copy, copy.systemStream()), (std::vector<uint16_t>{4096, 904}));
    copy.closeBuff();
    // The mirror itself takes writing too.
    openImage(mirror);
    ASSERT_TRUE(writeStream(mirror, mirror.systemStream(), "tail", iobuf::kModeWrite));
    EXPECT_TRUE(sameData(readStream(mirror, mirror.systemStream()), data + "tail"));
    EXPECT_EQ(lengths(mirror, mirror.systemStream()), (std::vector<uint16_t>{4096, 4096, 1808, 4}));
    mirror.closeBuff();

    FileMemBuf missing(dir.file("none.zdr").c_str());
    EXPECT_TRUE(missing.state() & iobuf::kIOError);
}

TEST(MembufTest, OleStreamRoundTrip) {
    z5test::TempDir dir;
    const std::string path = dir.file("container.ole");
    membuf image;
    openImage(image);
    ASSERT_TRUE(writeStream(image, image.systemStream(), pattern(1000)));
    image.closeBuff();
    {
        // Stream and storage live in this block so that both are released before the container is
        // opened again. The stream is closed before the commit.
        auto storage = plat::OleStorage::Create(path);
        ASSERT_TRUE(storage);
        auto stream = storage->CreateStream("Contents");
        ASSERT_TRUE(stream);
        EXPECT_TRUE(image.write(*stream));
        EXPECT_EQ(stream->Close(), plat::S_OK);
        EXPECT_TRUE(storage->Commit());
    }
    auto storage = plat::OleStorage::Open(path);
    ASSERT_TRUE(storage);
    EXPECT_FALSE(storage->OpenStream("Missing"));
    auto stream = storage->OpenStream("Contents");
    ASSERT_TRUE(stream);
    membuf back;
    EXPECT_TRUE(back.read(*stream));
    expectSameImage(image, back);

    // A stream cut short fails and leaves an empty image.
    auto cut = plat::OleStorage::Create(dir.file("cut.ole"));
    auto out = cut->CreateStream("Contents");
    uint8_t* block = nullptr;
    std::size_t n = image.toMemory(block, 0);
    std::unique_ptr<uint8_t[]> owned(block);
    unsigned long done = 0;
    // Three bytes are held back, so the damage lies at the very end, after nearly everything has
    // been read. The loader must still drop all clusters it has taken in.
    ASSERT_EQ(out->Write(block, n - 3, &done), plat::S_OK);
    out.reset();
    cut.reset();
    auto in = plat::OleStorage::Open(dir.file("cut.ole"))->OpenStream("Contents");
    ASSERT_TRUE(in);
    membuf failed;
    EXPECT_FALSE(failed.read(*in));
    EXPECT_TRUE(failed.state() & iobuf::kBadFormat);
    EXPECT_EQ(failed.clusterCount(), 0u);
}

TEST(MembufTest, ObjectStreamFormRoundTrip) {
    membuf inner;
    openImage(inner);
    ASSERT_TRUE(writeStream(inner, inner.systemStream(), pattern(600)));
    inner.closeBuff();

    membuf outer;
    {
        writer out(outer, 0);
        out << &inner;
        // The cast picks the pointer form of the operator; a bare nullptr has no membuf type to
        // choose it by.
        out << static_cast<membuf*>(nullptr);
        out << inner;
        // The number behind the images shows that reading each form consumed exactly what writing
        // it produced. One byte too many or too few would spoil the 77.
        out << 77;
        EXPECT_TRUE(out.good());
    }
    {
        reader in(outer, 0);
        membuf* first = nullptr;
        // Starting from a non-null pointer proves that reading a null object overwrites it.
        membuf* none = &inner;
        membuf third;
        int tail = 0;
        in >> first;
        ASSERT_NE(first, nullptr);
        // Reading through a pointer creates a new membuf, which the test has to delete.
        std::unique_ptr<membuf> owned(first);
        in >> none;
        EXPECT_EQ(none, nullptr);
        in >> third;
        in >> tail;
        EXPECT_TRUE(in.good());
        EXPECT_EQ(tail, 77);
        expectSameImage(inner, *first);
        expectSameImage(inner, third);
    }

    // An open image, or the stream's own buffer, is refused.
    inner.clearClosed();
    writer again(outer, 0);
    inner.write(again);
    // The refusal is reported on the buffer being written to, outer, and not on the open image
    // inner.
    EXPECT_TRUE(outer.state() & iobuf::kImageToTape);
    inner.closeBuff();
    // The flag stays set until cleared; without this the last check would pass on the earlier
    // refusal.
    outer.clearState(iobuf::kImageToTape);
    outer.write(again);
    EXPECT_TRUE(outer.state() & iobuf::kImageToTape);
}

} // namespace

}  // namespace membuf_test
