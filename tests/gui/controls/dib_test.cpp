// Bitmaps in object streams: the bytes written, round trips, the older core
// header, a gap before the rows, and streams that hold no bitmap.
#include <gtest/gtest.h>

#include <cstring>

#include "gui/dib.h"
#include "platform/owl/except.h"
#include "tests/support/stream_bytes.h"

namespace dib_test {

using namespace plat;
using z5test::Bytes;

namespace {

// Builds bitmaps with known bytes, writes them to object streams and reads them back, comparing
// whole blocks and single header fields. MakeDib supplies most of the pictures, while Written and
// ReadBack put the stream helpers around ItDib's Write and Read. Tests that need an unusual or
// broken stream patch written bytes with Put32 and Put16 at fixed offsets before reading. The
// header flag has to agree on both sides, since it decides whether 14 bytes stand before the
// block.
uint32_t U32(const Bytes& b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// Overwrites four bytes in place, low byte first whatever the host's order, so they must exist
// already. Put32(b, 14, 20) leaves 20, 0, 0, 0 from offset 14 on.
void Put32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void Put16(Bytes& b, std::size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

// A bitmap of that depth with a patterned colour table, masks and rows.
ItDib MakeDib(int bpp, int width, int height, uint32_t compression = TDib::RGB) {
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = uint16_t(bpp);
    h.biCompression = compression;
    h.biClrUsed = TDib::NColors(unsigned(bpp));
    // A negative height marks rows stored top down; the size needs the magnitude, so -7 counts as
    // 7 rows.
    int rows = height < 0 ? -height : height;
    // Rows are padded to whole 32-bit words: 13 pixels at 24 bits are 312 bits, (312 + 31) / 32 =
    // 10 words or 40 bytes, and 7 rows take 280 bytes.
    h.biSizeImage = uint32_t(((bpp * width + 31) / 32) * 4 * rows);
    ItDib dib;
    EXPECT_TRUE(dib.InfoFromHeader(h));
    uint8_t* block = dib.Block();
    // Filling starts behind the header, which must stay as InfoFromHeader left it. The step of 7
    // repeats only after 256 bytes, so rows or colours that land a few bytes off fail the block
    // comparison.
    for (std::size_t i = dib.MasksOffset(); i < dib.BlockSize(); ++i) block[i] = uint8_t(i * 7 + 3);
    return dib;
}

Bytes Written(const ItDib& dib, bool header) {
    bool ok = false;
    Bytes bytes = z5test::StreamBytes([&](writer& out) { ok = dib.Write(out, header); });
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_TRUE(ok);
    return bytes;
}

// Reads the bytes; the reader's soundness goes to good.
bool ReadBack(const Bytes& bytes, bool header, ItDib& dib, bool* good = nullptr) {
    // Starts false, so a callback that is not run counts as a failed read. This is Read's own
    // answer; the helper's result tells about the stream as a whole.
    bool ok = false;
    bool sound = z5test::ReadStreamBytes(bytes, [&](reader& in) { ok = dib.Read(in, header); });
    if (good) *good = sound;
    return ok;
}

Bytes BlockOf(const TDib& dib) { return Bytes(dib.Block(), dib.Block() + dib.BlockSize()); }

} // namespace

TEST(ItDibStream, FileHeaderBytes) {
    ItDib dib = MakeDib(8, 5, 3);
    Bytes bytes = Written(dib, true);
    ASSERT_EQ(bytes.size(), dib.BlockSize() + 14);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(U32(bytes, 2), dib.BlockSize() + 14);
    EXPECT_EQ(U32(bytes, 6), 0u); // two zero words
    // The file header gives the distance from the start of the file, the block's own offset
    // excludes these 14 bytes: here 1078 against 1064.
    EXPECT_EQ(U32(bytes, 10), dib.BitsOffset() + 14);
    EXPECT_EQ(dib.BitsOffset(), 40u + 256 * 4);
    EXPECT_EQ(Bytes(bytes.begin() + 14, bytes.end()), BlockOf(dib));
    EXPECT_EQ(Written(dib, false), BlockOf(dib));
}

TEST(ItDibStream, RoundTripsEveryDepthWithAndWithoutTheFileHeader) {
    struct Case {
        int bpp;
        uint32_t compression;
        int height;
    } cases[] = {{1, TDib::RGB, 7},        {4, TDib::RGB, 7},         {8, TDib::RGB, -7}, {24, TDib::RGB, 7},
                 {16, TDib::BitFields, 7}, {32, TDib::BitFields, -7}, {32, TDib::RGB, 2}};
    // A width of 13 needs row padding at each depth here except 32 bits, and the negative heights
    // carry top-down pictures through the same path.
    for (const Case& c : cases)
        for (bool header : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.bpp << " bits, header " << header);
            ItDib dib = MakeDib(c.bpp, 13, c.height, c.compression);
            ItDib back;
            ASSERT_TRUE(ReadBack(Written(dib, header), header, back));
            EXPECT_EQ(BlockOf(back), BlockOf(dib));
            EXPECT_EQ(back.BitsOffset(), dib.BitsOffset());
            EXPECT_EQ(back.Height(), c.height < 0 ? -c.height : c.height);
        }
}

TEST(ItDibStream, CoreHeaderWidensToTheInformationHeader) {
    // 12-byte header, 2 colours of 3 bytes, a 3 x 2 one-bit picture.
    Bytes bytes = {12,   0,    0,    0,    3,    0,    2, 0, 1, 0,    1, 0, 0x10,
                   0x20, 0x30, 0x40, 0x50, 0x60, 0xA0, 0, 0, 0, 0x40, 0, 0, 0};
    ItDib dib;
    ASSERT_TRUE(ReadBack(bytes, false, dib));
    const BITMAPINFOHEADER& h = dib.GetInfo()->bmiHeader;
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 3);
    EXPECT_EQ(h.biHeight, 2);
    // The core header holds no colour count, so the 2 has to follow from the depth of one bit.
    EXPECT_EQ(h.biClrUsed, 2u);
    EXPECT_EQ(dib.BitsOffset(), 40u + 2 * 4);
    const uint8_t* colours = dib.Block() + dib.ColorsOffset();
    // Each three-byte colour gains a zero fourth byte, which moves the rows from offset 12 + 6 =
    // 18 in the stream to 48 in the block.
    EXPECT_EQ(Bytes(colours, colours + 8), (Bytes{0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0}));
    EXPECT_EQ(Bytes(dib.Block() + dib.BitsOffset(), dib.Block() + dib.BlockSize()),
              (Bytes{0xA0, 0, 0, 0, 0x40, 0, 0, 0}));
}

TEST(ItDibStream, GapBeforeTheRowsIsSkipped) {
    for (uint32_t compression : {TDib::RGB, TDib::BitFields}) {
        // The 16-bit case has colour masks after the header instead of a colour table, so the gap
        // is tried behind both layouts.
        ItDib dib = MakeDib(compression == TDib::RGB ? 8 : 16, 4, 2, compression);
        Bytes bytes = Written(dib, true);
        const Bytes gap = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
        bytes.insert(bytes.begin() + 14 + std::ptrdiff_t(dib.BitsOffset()), gap.begin(), gap.end());
        // Only the offset of the rows is raised to cover the five extra bytes. The file size at
        // offset 2 keeps its old value, and the read must succeed all the same.
        Put32(bytes, 10, U32(bytes, 10) + uint32_t(gap.size()));
        ItDib back;
        ASSERT_TRUE(ReadBack(bytes, true, back));
        EXPECT_EQ(BlockOf(back), BlockOf(dib));
    }
}

TEST(ItDibStream, StreamsThatHoldNoBitmapAreRefused) {
    ItDib good = MakeDib(8, 4, 2);
    const Bytes written = Written(good, true);
    struct Case {
        const char* what;
        // Each function damages one thing in a fresh copy of a good stream, so a refusal can be
        // put down to that change. Offsets written as 14 + n are fields of the information header
        // behind the file header.
        void (*spoil)(Bytes&);
    } cases[] = {
        {"no BM", [](Bytes& b) { b[0] = 'X'; }},
        {"header size 20", [](Bytes& b) { Put32(b, 14, 20); }},
        {"two planes", [](Bytes& b) { Put16(b, 14 + 12, 2); }},
        {"short stream", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"only the file header", [](Bytes& b) { b.resize(14); }},
        {"colours above the depth's count", [](Bytes& b) { Put32(b, 14 + 32, 257); }},
        {"depth 7", [](Bytes& b) { Put16(b, 14 + 14, 7); }},
        {"width overflowing the row size", [](Bytes& b) { Put32(b, 14 + 4, 0x7FFFFFFF); }},
        {"height overflowing the image size", [](Bytes& b) { Put32(b, 14 + 8, 0x80000001); }},
        {"compressed size beyond the stream",
         [](Bytes& b) {
             // The length of compressed rows does not follow from width and height, so the image
             // size field has to be believed or refused; this one asks for far more than the
             // stream holds.
             Put32(b, 14 + 16, 1);          // RLE8
             Put32(b, 14 + 20, 0x7FFFFFF0); // image size
         }},
        {"gap beyond the stream", [](Bytes& b) { Put32(b, 10, 0xFFFFFF00); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = written;
        c.spoil(bytes);
        ItDib dib;
        bool sound = true;
        EXPECT_FALSE(ReadBack(bytes, true, dib, &sound));
        EXPECT_FALSE(dib.IsOK());
        EXPECT_FALSE(sound); // the enclosing record fails as a whole
        bool thrown = false;
        z5test::ReadStreamBytes(bytes, [&](reader& in) {
            // Caught inside the callback, so the exception does not pass through the stream
            // helper. Another resource id leaves thrown false and fails the test.
            try {
                ItDib read(in, true);
            } catch (const TXGdi& e) {
                thrown = e.ResId() == 32735;
            }
        });
        EXPECT_TRUE(thrown);
    }
}

TEST(ItDibStream, NegativeHeightIsReadByItsMagnitude) {
    ItDib dib = MakeDib(24, 3, -4);
    ItDib back;
    ASSERT_TRUE(ReadBack(Written(dib, false), false, back));
    EXPECT_EQ(back.GetInfo()->bmiHeader.biHeight, -4);
    // Three pixels of 3 bytes make 9, padded to 12 a row, for four rows.
    EXPECT_EQ(back.BitsSize(), 12u * 4);
}

}  // namespace dib_test
