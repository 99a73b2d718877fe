// Shrinking blits under the stretch modes that keep thin lines, and the
// raster operations that paint two-colour pictures transparently in a colour.
#include <gtest/gtest.h>

#include "tests/platform/gdi/gdi_fixture.h"

namespace stretch_test {

using namespace plat;
using gditest::Canvas;

namespace {
const COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);
} // namespace

TEST(GdiStretch, ShrinkingCombinesPixelsByMode) {
    // One black pixel among eight white ones, shrunk 8:1.
    Canvas source(8, 1);
    SetPixel(source.dc(), 5, 0, kBlack);
    struct Case {
        int mode;
        COLORREF expected;
    } cases[] = {{BLACKONWHITE, kBlack}, {WHITEONBLACK, kWhite}, {COLORONCOLOR, kWhite}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Canvas target(2, 1);
        target.Clear(RGB(10, 20, 30));
        SetStretchBltMode(target.dc(), c.mode);
        ASSERT_TRUE(StretchBlt(target.dc(), 0, 0, 1, 1, source.dc(), 0, 0, 8, 1, SRCCOPY));
        EXPECT_EQ(target.Pixel(0, 0), c.expected);
        EXPECT_EQ(target.Pixel(1, 0), RGB(10, 20, 30));
    }
    // Stretching up is the nearest pixel in every mode.
    Canvas wide(16, 1);
    SetStretchBltMode(wide.dc(), BLACKONWHITE);
    ASSERT_TRUE(StretchBlt(wide.dc(), 0, 0, 16, 1, source.dc(), 0, 0, 8, 1, SRCCOPY));
    EXPECT_EQ(wide.Pixel(10, 0), kBlack);
    EXPECT_EQ(wide.Pixel(12, 0), kWhite);
}

TEST(GdiStretch, AndOrAndMergePaintWhiteTransparentBlackInAColour) {
    // A mask: black left, white right, over a red device.
    Canvas mask(2, 1);
    SetPixel(mask.dc(), 0, 0, kBlack);
    Canvas device(2, 1);
    device.Clear(RGB(255, 0, 0));
    ASSERT_TRUE(BitBlt(device.dc(), 0, 0, 2, 1, mask.dc(), 0, 0, 0x008800C6)); // and
    EXPECT_EQ(device.Pixel(0, 0), kBlack);
    EXPECT_EQ(device.Pixel(1, 0), RGB(255, 0, 0));
    // The mask ORed with the complement of blue, then merged inverted.
    Canvas tint(1, 1);
    tint.Clear(RGB(255, 255, 0));
    ASSERT_TRUE(StretchBlt(mask.dc(), 0, 0, 2, 1, tint.dc(), 0, 0, 1, 1, 0x00EE0086)); // or
    EXPECT_EQ(mask.Pixel(0, 0), RGB(255, 255, 0));
    ASSERT_TRUE(BitBlt(device.dc(), 0, 0, 2, 1, mask.dc(), 0, 0, 0x00BB0226)); // dest | ~src
    EXPECT_EQ(device.Pixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(device.Pixel(1, 0), RGB(255, 0, 0));
}

}  // namespace stretch_test
