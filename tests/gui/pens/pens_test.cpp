// GrPen: the screen and paper modes.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "gui/pens.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"

namespace pens_test {

namespace {

// Makes the device variables describe a printer of the given resolution for
// one test, and puts the screen back afterwards.
class PrinterVars {
public:
    explicit PrinterVars(int dpi) {
        plat::PrinterSettings settings;
        settings.dpi = dpi;
        ic_ = plat::CreatePrinterIC(settings);
        saved_ = {SyVars::XDiskrete, SyVars::YDiskrete, SyVars::outIC};
        SyVars::XDiskrete = SyVars::YDiskrete = 25.4 / dpi;
        SyVars::outIC = ic_;
    }
    ~PrinterVars() {
        SyVars::XDiskrete = saved_.x;
        SyVars::YDiskrete = saved_.y;
        SyVars::outIC = saved_.ic;
        plat::DeleteDC(ic_);
    }
    plat::HDC ic() const { return ic_; }

private:
    struct {
        double x, y;
        plat::HDC ic;
    } saved_;
    plat::HDC ic_;
};

TEST(GrPen, Constructors) {
    GrPen plain(0x123456);
    EXPECT_EQ(+plain.color, 0x123456u);
    EXPECT_EQ(plain.width, 1);
    EXPECT_EQ(plain.style, 0);
    EXPECT_EQ(plain.PaperWidth(), 500);
    EXPECT_EQ(plain.ScreenWidth(), 1);
    EXPECT_FALSE(plain.IsPaperMode());

    GrPen wide(0xFF, 200, 2);
    EXPECT_EQ(wide.width, 200);        // all 8 bits in effect
    EXPECT_EQ(wide.ScreenWidth(), 72); // seven of them kept
    EXPECT_EQ(wide.style, 2);

    struct {
        float mm;
        uint16_t micrometres;
    } widths[] = {
        {0.18f, 180}, {0.0005f, 0},  {1.0f, 1000},
        {-1.0f, 0},   {1e9f, 65535}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (auto w : widths) EXPECT_EQ(GrPen(0, 2, w.mm, 0).PaperWidth(), w.micrometres) << w.mm;

    // A GrPen is passed where a DCPen is asked for: same leading fields.
    const DCPen& asRequest = wide;
    EXPECT_EQ(asRequest.width, 200);
    EXPECT_EQ(DCPen::maxScreenWidth, 10);
}

TEST(GrPen, PaperModeWidths) {
    PrinterVars printer(600);
    ASSERT_NE(printer.ic(), nullptr);
    struct Case {
        float paperMm, scale;
        int width;
    } cases[] = {
        {0.5f, 0.5f, 6},  // 500 * 0.5 * 0.001 / (25.4 / 600) = 5.905
        {0.01f, 0.5f, 1}, // below one pixel
        {0.5f, 2.0f, 12}, // a scale above 1 counts as 1: 11.81
        {0.5f, 1.0f, 12},
        {10.0f, 1.0f, 236}, // 236.2
        {20.0f, 1.0f, 255}, // at most 255
        {0.5f, std::numeric_limits<float>::quiet_NaN(), 1},
        {0.5f, -1.0f, 1},
    };
    for (const Case& c : cases) {
        GrPen pen(0x0000FF, 3, c.paperMm, 0);
        pen.SetPaperMode(c.scale, false, false);
        EXPECT_EQ(pen.width, c.width) << c.paperMm << " at " << c.scale;
        EXPECT_TRUE(pen.IsPaperMode());
        EXPECT_EQ(+pen.color, 0x0000FFu);
    }
}

// A width on paper at the scale a sheet is shown or printed at: rounded, at
// least a pixel (on the screen at least the screen width), at most 255.
TEST(GrPen, WidthAtTheScaleShown) {
    struct Case {
        uint16_t micrometres;
        double pixelsPerMm;
        int least, width;
    } cases[] = {
        {600, 1.85, 1, 1},  {600, 7.4, 1, 4},    {180, 1.85, 1, 1},  {180, 10.0, 1, 2},
        {600, 23.62, 1, 14}, {0, 10.0, 1, 1},    {65535, 10.0, 1, 255}, {600, 1.85, 3, 3},
        {600, std::numeric_limits<double>::quiet_NaN(), 1, 1}, {600, -2.0, 1, 1}, {600, 1.85, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceWidthAt(c.micrometres, c.pixelsPerMm, c.least), c.width)
            << c.micrometres << " at " << c.pixelsPerMm << " least " << c.least;
    // On the screen the pen keeps its screen width as the least, black when
    // asked; back in screen mode it is as it was.
    ASSERT_EQ(SyVars::mode, 0);
    GrPen pen(0x00FF00, 2, 0.18f, 0);
    pen.SetPaperModeAt(1.85, true);
    EXPECT_TRUE(pen.IsPaperMode());
    EXPECT_EQ(pen.width, 2);
    EXPECT_EQ(+pen.color, 0u);
    pen.SetPaperModeAt(20.0, false);
    EXPECT_EQ(pen.width, 4);
    pen.SetScreenMode();
    EXPECT_EQ(pen.width, 2);
    EXPECT_EQ(+pen.color, 0x00FF00u);
}

TEST(GrPen, MetricModeCountsLogicalUnitsPerPixel) {
    PrinterVars printer(600);
    plat::SetMapMode(printer.ic(), plat::MM_LOMETRIC); // 0.1 mm units: 0.4233 per pixel
    GrPen pen(0, 1, 1.0f, 0);
    pen.SetPaperMode(1.0f, false, false);
    EXPECT_EQ(pen.width, 10); // 23.62 pixels * 0.4233 units per pixel
    plat::SetMapMode(printer.ic(), plat::MM_TEXT);
}

TEST(GrPen, BlackAndBackToScreen) {
    PrinterVars printer(600);
    GrPen pen(0x00FF00, 3, 0.5f, 1);
    pen.SetPaperMode(0.5f, true, false);
    EXPECT_EQ(+pen.color, 0u);
    EXPECT_EQ(pen.ScreenColor(), 0x00FF00u);

    pen.SetScreenColor(0x0000FF); // in paper mode only the screen colour
    EXPECT_EQ(+pen.color, 0u);
    pen.SetScreenWidth(5);
    EXPECT_EQ(pen.width, 6);
    EXPECT_EQ(pen.ScreenWidth(), 5);
    EXPECT_TRUE(pen.IsPaperMode());

    pen.SetScreenMode();
    EXPECT_FALSE(pen.IsPaperMode());
    EXPECT_EQ(+pen.color, 0x0000FFu);
    EXPECT_EQ(pen.width, 5);

    pen.SetScreenWidth(200);
    EXPECT_EQ(pen.width, 200);
    EXPECT_EQ(pen.ScreenWidth(), 72);
    pen.SetScreenMode(); // nothing in the screen mode
    EXPECT_EQ(pen.width, 200);
}

TEST(GrPen, OptionWidth) {
    PrinterVars printer(600);
    GrPen option(0, 1, 1.0f, 0);
    const GrPen* before = GrPen::optionPen;
    GrPen::optionPen = &option;
    GrPen pen(0, 1, 0.5f, 0);
    pen.SetPaperMode(1.0f, false, true);
    EXPECT_EQ(pen.width, 24); // 1 mm at 600 dpi: 23.6
    pen.SetPaperMode(1.0f, false, false);
    EXPECT_EQ(pen.width, 12);
    GrPen::optionPen = before;
}

} // namespace

}  // namespace pens_test
