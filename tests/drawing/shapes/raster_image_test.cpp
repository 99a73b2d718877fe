// The image holder of raster pictures: grey and tinted copies, turning and
// its progress, the states kept between paints, stretching into a rectangle
// and the imaging library's start and stop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drawing/shapes/raster_image.h"
#include "platform/imaging/imaging.h"
#include "platform/ui/window.h"
#include "tests/drawing/model/model_fixture.h"
#include "tests/drawing/shapes/raster_fixture.h"

namespace raster_image_test {

using namespace model_test;
using namespace raster_test;

// ---- the holder ----

TEST(RasterHolder, ColoredImageGreyAndTint) {
    const Pic dib = picture_files::PackedDib(Grid{1, 1, {0xC86432}}, 24); // R 200, G 100, B 50
    EXPECT_EQ(Rgb(ColoredImage(0, DibOf(dib)), 0, 0), 0x7C7C7Cu);
    EXPECT_EQ(Rgb(ColoredImage(plat::RGB(255, 0, 0), DibOf(dib)), 0, 0), 0x7B0000u);
    // Palette images convert their table and keep their indices.
    const TDib grey = ColoredImage(0, DibOf(picture_files::PackedDib(Grid{2, 1, {0xC86432, 0xFFFFFF}}, 8)));
    EXPECT_EQ(grey.Colors()[0].rgbRed, 124);
    EXPECT_EQ(grey.Colors()[0].rgbBlue, 124);
    EXPECT_EQ(grey.GetInfo()->bmiHeader.biSizeImage, grey.BitsSize());
}

TEST(RasterHolder, TurningSizesAndBackground) {
    const Grid g = picture_files::MakeGrid(10, 10, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0u; });
    const TDib turned = TurnDib(DibOf(picture_files::PackedDib(g, 24)), kPi / 4);
    EXPECT_EQ(turned.Width(), 14);
    EXPECT_EQ(turned.Height(), 14);
    EXPECT_EQ(Rgb(turned, 0, 0), 0xFFFFFFu); // a corner outside the source: all ones
    // 1 bit: the index whose colour is not black; 4 bits: index 15.
    const Grid black = picture_files::MakeGrid(10, 10, [](int x, int) { return x < 5 ? 0u : 0xFFFFFFu; });
    const TDib one = TurnDib(DibOf(picture_files::PackedDib(black, 1)), kPi / 4);
    EXPECT_EQ(static_cast<const std::uint8_t*>(one.GetBits())[0] >> 7, 1); // entry 0 is black
    const TDib four = TurnDib(DibOf(picture_files::PackedDib(black, 4)), kPi / 4);
    EXPECT_EQ(static_cast<const std::uint8_t*>(four.GetBits())[0] >> 4, 15);
    // A quarter turn moves every pixel exactly.
    const Grid row = picture_files::MakeGrid(4, 2, [](int x, int y) { return std::uint32_t(x * 0x10 + y); });
    const TDib quarter = TurnDib(DibOf(picture_files::PackedDib(row, 24)), kPi / 2);
    EXPECT_EQ(quarter.Width(), 2);
    EXPECT_EQ(quarter.Height(), 4);
}

namespace {
std::vector<std::pair<unsigned, plat::WPARAM>> g_progress;
plat::LRESULT ProgressProc(plat::HWND, unsigned message, plat::WPARAM w, plat::LPARAM) {
    if (message >= 0x609 && message <= 0x60B) g_progress.emplace_back(message, w);
    return 0;
}
} // namespace

TEST(RasterHolder, LongTurnsReportProgressToTheMainWindow) {
    plat::WNDCLASS wc{};
    wc.className = "Z5RasterProgress";
    wc.proc = ProgressProc;
    plat::RegisterClass(wc);
    plat::HWND main =
        plat::CreateWindowEx(0, "Z5RasterProgress", "", 0, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr);
    ASSERT_TRUE(main);
    plat::HWND before = plat::GetAppMainWindow();
    plat::SetAppMainWindow(main);
    const TDib strip =
        DibOf(picture_files::PackedDib(picture_files::MakeGrid(1200, 1, [](int, int) { return 0u; }), 24));
    g_progress.clear();
    EXPECT_EQ(TurnDib(strip, kPi / 2).Height(), 1200);
    ASSERT_FALSE(g_progress.empty());
    EXPECT_EQ(g_progress.front(), std::make_pair(0x609u, plat::WPARAM(0x00640000)));
    EXPECT_EQ(g_progress.back().first, 0x60Au);
    EXPECT_EQ(g_progress.size(), 1u + 100 + 1); // every 12th row of 1200
    EXPECT_EQ(g_progress[5], std::make_pair(0x60Bu, plat::WPARAM(4)));
    g_progress.clear();
    const TDib shorter =
        DibOf(picture_files::PackedDib(picture_files::MakeGrid(1000, 1, [](int, int) { return 0u; }), 24));
    TurnDib(shorter, kPi / 2);
    EXPECT_TRUE(g_progress.empty());
    plat::SetAppMainWindow(before);
    plat::DestroyWindow(main);
}

TEST(RasterHolder, RefusedPicturesLeaveTheHolderFailed) {
    const std::string png =
        TempFile("other.png", Pic{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13});
    const std::string folder = std::filesystem::path(png).parent_path().string();
    for (const std::string& name : {png, folder, png + ".gone"}) {
        CSRaster holder(name.c_str());
        EXPECT_EQ(holder.Status(), CSRaster::kBadImageType) << name;
        EXPECT_EQ(holder.GetSize().cx, 0);
        EXPECT_EQ(holder.GetSize().cy, 0);
    }
    // A count beyond what the stream holds reads nothing and fails.
    const auto bytes = Bytes([&](writer& out) {
        out << std::uint32_t(0xFFFFFFF0u);
        out.writeBytes("BM", 2);
    });
    FromBytes(bytes, [&](reader& in) {
        CSRaster holder;
        holder.ReadData(in);
        EXPECT_FALSE(holder.IsValid());
        EXPECT_FALSE(in.good());
    });
}

TEST(RasterHolder, LibraryRunsWhileAHolderLives) {
    ASSERT_EQ(CSRaster::LiveCount(), 0);
    auto first = std::make_unique<CSRaster>();
    auto second = std::make_unique<CSRaster>();
    first.reset();
    EXPECT_TRUE(plat::imaging::IsStarted());
    second.reset();
    EXPECT_FALSE(plat::imaging::IsStarted());
}

TEST(RasterHolder, TurnedAndGreyStatesBetweenPaints) {
    OutputVars vars(0, 3);
    RasterScope scope(4.0, 200, 200);
    const Grid g =
        picture_files::MakeGrid(6, 4, [](int x, int y) { return std::uint32_t(x * 0x2A0000 + y * 0x40); });
    CSRaster holder;
    TDib dib = DibOf(picture_files::PackedDib(g, 24));
    ASSERT_TRUE(holder.LoadDIB(dib));
    const TDib original = holder.Image();
    holder.Draw(*scope.gdc, 0.5, nullptr, 20, 10);
    EXPECT_TRUE(holder.KeepsLoaded());
    EXPECT_NE(holder.Image().Width(), 6);
    const TDib turned = holder.Image();
    holder.Draw(*scope.gdc, 0.509, nullptr, 20, 10); // within 0.01: kept
    EXPECT_EQ(holder.TurnAngle(), 0.5);
    EXPECT_EQ(holder.Image().BlockSize(), turned.BlockSize());
    // A copy starts from the image as loaded.
    CSRaster copy(holder);
    EXPECT_EQ(copy.TurnAngle(), 0.0);
    EXPECT_EQ(copy.Image().Width(), 6);
    // Grey for colour mode 0 keeps the turned image aside.
    SyVars::colorType = 0;
    holder.Draw(*scope.gdc, 0.5, nullptr, 20, 10);
    EXPECT_EQ(holder.ColourState(), CSRaster::kGrey);
    EXPECT_TRUE(holder.KeepsRotated());
    SyVars::colorType = 3;
    holder.Draw(*scope.gdc, 0.5, nullptr, 20, 10);
    EXPECT_FALSE(holder.KeepsRotated());
    EXPECT_EQ(holder.ColourState(), CSRaster::kOwnColours);
    // 2 pi - 0.005 counts as unturned: the image as loaded again.
    holder.Draw(*scope.gdc, 2 * kPi - 0.005, nullptr, 20, 10);
    EXPECT_FALSE(holder.KeepsLoaded());
    const TDib back = holder.Image();
    EXPECT_EQ(Pic(back.Block(), back.Block() + back.BlockSize()),
              Pic(original.Block(), original.Block() + original.BlockSize()));
}

// A long strip turned would fill a square of its length: it is turned at
// the size it is shown, and again finer when it is shown larger.
TEST(RasterHolder, TurnedPictureIsMadeAtTheSizeShown) {
    OutputVars vars(0, 3);
    RasterScope scope(4.0, 200, 200);
    const Grid strip =
        picture_files::MakeGrid(16000, 4, [](int x, int) { return x % 2 ? 0xFFFFFFu : 0x204080u; });
    CSRaster holder;
    TDib dib = DibOf(picture_files::PackedDib(strip, 24));
    ASSERT_TRUE(holder.LoadDIB(dib));
    holder.Draw(*scope.gdc, 0.7, nullptr, 20, 10);
    const TDib small = holder.Image();
    EXPECT_GT(small.Width(), 10);
    EXPECT_LT(small.Width(), 400);
    EXPECT_LT(small.Height(), 400);
    holder.Draw(*scope.gdc, 0.7, nullptr, 200, 100);
    EXPECT_GT(holder.Image().Width(), 5 * small.Width());
    EXPECT_EQ(holder.TurnAngle(), 0.7);
    // Scale 1 is the full turn; a half scale halves both sizes.
    const TDib full = TurnDib(DibOf(picture_files::PackedDib(strip, 24)), kPi / 2);
    const TDib half = TurnDib(DibOf(picture_files::PackedDib(strip, 24)), kPi / 2, 0.5);
    EXPECT_EQ(full.Height(), 16000);
    EXPECT_EQ(half.Height(), 8000);
    EXPECT_EQ(half.Width(), 2);
}

TEST(RasterHolder, StretchKeepsTheAspectInsideTheRectangle) {
    struct Case {
        plat::TRect rect;
        int W, H;
        plat::TRect fit;
    } cases[] = {
        {{0, 0, 100, 100}, 200, 100, {0, 0, 100, 50}},
        {{10, 10, 110, 60}, 100, 100, {10, 10, 60, 60}},
        {{0, 0, 30, 90}, 10, 20, {0, 0, 30, 60}},
    };
    for (const Case& c : cases) {
        const plat::TRect r = RasterFitRect(c.rect, c.W, c.H);
        EXPECT_EQ(r.left, c.fit.left);
        EXPECT_EQ(r.top, c.fit.top);
        EXPECT_EQ(r.right, c.fit.right);
        EXPECT_EQ(r.bottom, c.fit.bottom);
        EXPECT_LE(r.right, c.rect.right);
        EXPECT_LE(r.bottom, c.rect.bottom);
    }
}

} // namespace raster_image_test
