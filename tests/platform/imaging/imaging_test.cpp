// The imaging library: decoding hand-built picture files of the five formats,
// refusing every other and every corrupt one within the limits, packed
// bitmaps kept byte for byte, and painting into a context.
#include "platform/imaging/imaging.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gdi/gdi.h"
#include "tests/platform/imaging/jpeg_file.h"
#include "tests/platform/imaging/picture_files.h"

namespace imaging_test {

using namespace plat;
namespace img = plat::imaging;
using picture_files::Bytes;
using picture_files::Grid;

namespace {

// The colour 0x00RRGGBB of a packed bitmap's pixel, (0, 0) at the top left.
std::uint32_t ColourAt(const TDib& dib, int x, int y) {
    // Rows are stored bottom-up, so the top row is the last one: in a picture 7 high, y = 0 reads
    // stored row 6 and y = 6 reads row 0.
    const auto* row = static_cast<const std::uint8_t*>(dib.GetBits()) + dib.Stride() * (dib.Height() - 1 - y);
    const int bits = dib.BitCount();
    if (bits >= 24) {
        // Direct pixels lie in memory as blue, green, red, so p[2] supplies the top byte of the
        // result. At 32 bits the fourth byte is ignored.
        const std::uint8_t* p = row + x * (bits / 8);
        return std::uint32_t(p[2]) << 16 | p[1] << 8 | p[0];
    }
    // Packed indices start at the high end of a byte. At 4 bits an even x takes the upper half; at
    // 1 bit x = 9 reads byte 1, shifted right by 6.
    unsigned index = bits == 8   ? row[x]
                     : bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15
                                 : (row[x / 8] >> (7 - x % 8)) & 1;
    const RGBQUAD& q = dib.Colors()[index];
    return std::uint32_t(q.rgbRed) << 16 | q.rgbGreen << 8 | q.rgbBlue;
}

// A buffer that is given back at the end of the test.
struct Buffer {
    // The id is taken on construction and released by the destructor, so a copied Buffer would
    // release the same id twice.
    int id = img::GetUniqueBuf();
    ~Buffer() { img::DefineImage(id, 1); }
    int Load(const Bytes& b) { return img::LoadData(id, b.size(), b.data()); }
    // The result of CreateDIB is dropped on purpose of the callers: after a failed load they look
    // at IsOK() of the returned bitmap instead.
    TDib Dib() const {
        TDib d;
        img::CreateDIB(id, d);
        return d;
    }
};

// A grid with every pixel of its own (up to the palette size).
Grid Pattern(int w, int h, int colours) {
    static const std::uint32_t kColours[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                             0x00FFFF, 0xFF00FF, 0x808080, 0x123456, 0x654321, 0xABCDEF,
                                             0x0F0F0F, 0xF0F0F0, 0x336699, 0x996633};
    return picture_files::MakeGrid(w, h, [&](int x, int y) {
        // Indices repeat along slanted lines: (3, 0) and (0, 1) both give 3. The largest index is
        // the smaller of colours - 1 and (w - 1) + 3 * (h - 1), so a small grid may use fewer
        // colours than asked for.
        const int i = (x + 3 * y) % colours;
        return i < 16 ? kColours[i] : std::uint32_t(i * 0x010203);
    });
}

// A fatal assertion here returns from this helper only, and the calling test goes on. The size
// checks come first so that the loops never read pixels outside a bitmap smaller than the grid.
void ExpectPixels(const TDib& dib, const Grid& g) {
    ASSERT_TRUE(dib.IsOK());
    ASSERT_EQ(dib.Width(), g.width);
    ASSERT_EQ(dib.Height(), g.height);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) ASSERT_EQ(ColourAt(dib, x, y), g.At(x, y)) << x << "," << y;
}

std::string TempPath(const char* name) {
    const char* root = std::getenv("Z5_TEST_TMP");
    std::filesystem::path dir =
        std::filesystem::path(root ? root : "/tmp") / ("imaging_" + std::to_string(getpid()));
    // An existing directory is no error here, so several calls in one process can share the folder
    // named after its process id.
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

} // namespace

TEST(Imaging, BmpFilesOfEveryDepthGiveTheirPixels) {
    struct Case {
        int bits, colours, type;
    } cases[] = {
        {1, 2, img::kType1Bit}, {4, 11, img::kType4Bit}, {8, 40, img::kType8Bit}, {24, 300, img::kType24Bit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // At 13 x 7 the highest index is 12 + 18 = 30, so the 8-bit and 24-bit cases hold 31
        // different colours, not 40 or 300. The palette size expected below is therefore taken
        // from the grid.
        const Grid g = Pattern(13, 7, c.colours);
        Buffer b;
        ASSERT_EQ(b.Load(picture_files::BmpFile(g, c.bits)), img::kOk);
        EXPECT_EQ(img::GetImageType(b.id), c.type);
        EXPECT_EQ(img::SizeX(b.id), 13);
        EXPECT_EQ(img::SizeY(b.id), 7);
        EXPECT_EQ(img::Colors(b.id), c.bits <= 8 ? unsigned(picture_files::Palette(g).size()) : 1u << 24);
        ExpectPixels(b.Dib(), g);
    }
}

TEST(Imaging, PcxDcxAndTiffGiveTheirPixels) {
    // The two pages differ in size as well as in pixels, so a load that picked the second page
    // would already fail the width check.
    const Grid first = Pattern(9, 5, 30), second = Pattern(4, 4, 3);
    // Long runs of one colour exercise the run-length encoding.
    const Grid runs =
        picture_files::MakeGrid(150, 3, [](int x, int) { return x < 100 ? 0xC0C0C0u : 0x102030u; });
    // One buffer takes all three files in turn, so each load must fully replace the picture before
    // it.
    Buffer b;
    ASSERT_EQ(b.Load(picture_files::PcxFile(runs)), img::kOk);
    ExpectPixels(b.Dib(), runs);
    ASSERT_EQ(b.Load(picture_files::DcxFile({first, second})), img::kOk);
    ExpectPixels(b.Dib(), first); // the first page only
    // Only 32 colours occur (indices 0 to 31), few enough for a palette, yet the picture must
    // still come back as 24-bit.
    const Grid many = Pattern(17, 6, 300);
    ASSERT_EQ(b.Load(picture_files::TiffFile(many)), img::kOk);
    EXPECT_EQ(img::GetImageType(b.id), img::kType24Bit);
    ExpectPixels(b.Dib(), many);
}

TEST(Imaging, FlatJpegKeepsSizeAndColour) {
    // JPEG is lossy, so a single flat colour is used: there are no edges to smear, and each
    // channel can be held to within 2 of its value.
    const Grid flat = picture_files::MakeGrid(24, 16, [](int, int) { return 0x3C8CC8u; });
    Buffer b;
    ASSERT_EQ(b.Load(picture_files::JpegFile(flat)), img::kOk);
    const TDib dib = b.Dib();
    ASSERT_EQ(dib.Width(), 24);
    ASSERT_EQ(dib.Height(), 16);
    for (int y : {0, 8, 15})
        for (int x : {0, 12, 23}) {
            const std::uint32_t c = ColourAt(dib, x, y);
            EXPECT_NEAR(int(c >> 16), 0x3C, 2);
            EXPECT_NEAR(int((c >> 8) & 0xFF), 0x8C, 2);
            EXPECT_NEAR(int(c & 0xFF), 0xC8, 2);
        }
}

TEST(Imaging, PackedBitmapComesBackByteForByte) {
    for (int bits : {1, 4, 8, 24}) {
        const Bytes dib = picture_files::PackedDib(Pattern(5, 3, bits == 24 ? 100 : 2), bits);
        Buffer b;
        ASSERT_EQ(b.Load(dib), img::kOk);
        const TDib back = b.Dib();
        // The comparison covers the header, the colour table and the row padding too; five 24-bit
        // pixels, for instance, take 15 bytes in a row of 16.
        EXPECT_EQ(Bytes(back.Block(), back.Block() + back.BlockSize()), dib);
    }
}

TEST(Imaging, BadInputLeavesTheBufferEmpty) {
    const Bytes good = picture_files::PackedDib(Pattern(4, 4, 2), 1);
    // Patches one little-endian header field in a copy of the good bitmap. Width 4000 at offset 4
    // becomes the bytes A0 0F 00 00, and the rest stays valid, so each case breaks one thing.
    auto with = [&](int offset, std::uint32_t value, int size) {
        Bytes b = good;
        for (int i = 0; i < size; ++i) b[offset + i] = std::uint8_t(value >> (8 * i));
        return b;
    };
    const Bytes bmp = picture_files::BmpFile(Pattern(40, 40, 200), 8);
    Bytes bomb = picture_files::PcxFile(Pattern(8, 8, 2));
    bomb[8] = bomb[9] = bomb[10] = bomb[11] = 0xFF; // 65536 x 65536 claimed
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13};
    // The segment after the start marker claims 0x0102 = 258 bytes, far more than follow.
    Bytes garbageJpeg{0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 4, 5, 6, 7};
    // The header is valid, but its directory offset, 0x7FFFFFFF, points far beyond these ten
    // bytes.
    Bytes garbageTiff{'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2};
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"another format", png},
        {"truncated bitmap", Bytes(good.begin(), good.end() - 1)},
        {"two planes", with(12, 2, 2)},
        {"depth 2", with(14, 2, 2)},
        {"table beyond 2^depth", with(32, 3, 4)},
        {"width beyond the block", with(4, 4000, 4)},
        {"width x height overflow", with(8, 0x7FFFFFFF, 4)},
        {"truncated BMP file", Bytes(bmp.begin(), bmp.begin() + bmp.size() / 2)},
        {"garbage JPEG", garbageJpeg},
        {"garbage TIFF", garbageTiff},
        {"decompression bomb", bomb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new buffer for each case keeps one case's result from hiding another's.
        Buffer b;
        EXPECT_NE(b.Load(c.bytes), img::kOk);
        EXPECT_EQ(img::GetImageType(b.id), 0);
        EXPECT_EQ(img::SizeX(b.id), 0);
        EXPECT_FALSE(b.Dib().IsOK());
    }
}

TEST(Imaging, FilesLoadByNameAndFoldersAreRefused) {
    const Grid g = Pattern(6, 2, 5);
    const std::string path = TempPath("picture.bmp");
    const Bytes bytes = picture_files::BmpFile(g, 8);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Buffer b;
    ASSERT_EQ(img::Load(b.id, path.c_str()), img::kOk);
    ExpectPixels(b.Dib(), g);
    EXPECT_EQ(img::Load(b.id, std::filesystem::path(path).parent_path().c_str()), img::kNoFile);
    EXPECT_EQ(img::Load(b.id, (path + ".gone").c_str()), img::kNoFile);
    // The buffer held a 6 x 2 picture before the failed loads, so a failure must also clear what
    // was there.
    EXPECT_EQ(img::SizeX(b.id), 0);
    EXPECT_EQ(img::LoadData(12345678, bytes.size(), bytes.data()), img::kNoBuffer);
}

TEST(Imaging, StartsAreCounted) {
    // Needs every earlier Init in the process to have been matched by a DeInit.
    EXPECT_FALSE(img::IsStarted());
    img::Init();
    img::Init();
    img::DeInit();
    EXPECT_TRUE(img::IsStarted());
    img::DeInit();
    EXPECT_FALSE(img::IsStarted());
}

TEST(Imaging, PaintsStretchedAndClipped) {
    // 2 x 2 picture into 100 x 100 pixels: four flat quadrants.
    const Grid g{2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x000000}};
    Buffer b;
    ASSERT_EQ(b.Load(picture_files::PackedDib(g, 24)), img::kOk);
    HDC dc = CreateRecordingDC(120, 120);
    // Each picture pixel covers 50 x 50: the first spans 10 to 59 and the second 60 to 109. The
    // samples sit near the outer corners, away from the seams.
    ASSERT_TRUE(img::PaintDC(dc, b.id, RECT{10, 10, 110, 110}, 0, nullptr, img::kPaintDirect));
    EXPECT_EQ(GetPixel(dc, 11, 11), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 108, 11), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 11, 108), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 108, 108), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));
    // A clip keeps the rest of the context as it was.
    PatBlt(dc, 0, 0, 120, 120, WHITENESS);
    // Point (100, 100) lies inside the destination but outside this clip, so it must stay white
    // rather than turn black.
    const RECT clip{0, 0, 60, 60};
    ASSERT_TRUE(img::PaintDC(dc, b.id, RECT{10, 10, 110, 110}, 0, &clip, img::kPaintDirect));
    EXPECT_EQ(GetPixel(dc, 30, 30), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 100, 100), RGB(255, 255, 255));
    DeleteDC(dc);
}

}  // namespace imaging_test
