// Environment drawing options: pen texts, pen items, the option set.
#include <string>

#include <gtest/gtest.h>

#include "drawing/model/env_options.h"
#include "tests/drawing/model/model_fixture.h"

namespace env_options_test {

namespace {

// Checks how pen texts are parsed and how a pen item and the shared option set keep their values.
// Each table row pairs a value text and a fallback text with the colour, width and style they must
// give. The later tests work on the global EnvDrawOpt::opt, so they put back what they change;
// otherwise the default checks would depend on the order of the tests.
struct PenCase {
    const char* value;
    const char* fallback;
    uint32_t colour;
    int width;
    int style;
};

class PenTexts : public testing::TestWithParam<PenCase> {};

TEST_P(PenTexts, Parse) {
    const PenCase& c = GetParam();
    const GrPen pen = GrPenCfg::ParsePen(c.value, c.fallback);
    EXPECT_EQ(uint32_t(pen.color), c.colour);
    EXPECT_EQ(int(pen.width), c.width);
    EXPECT_EQ(int(pen.style), c.style);
    EXPECT_EQ(uint32_t(pen.ScreenColor()), c.colour);
    // The screen width is the stored width without bit 7.
    EXPECT_EQ(int(pen.ScreenWidth()), c.width & 0x7F);
}

// Red sits in the low byte of a colour, so "255 0 0" gives 0x0000FF. A width of 0, or one missing
// from both texts, becomes 1, and 258 keeps its low byte, 2. Style names ignore case and outer
// blanks and may be cut short. The unknown WAVE takes DOT from the fallback, but an empty style
// after the last comma gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, PenTexts,
                         testing::Values(PenCase{nullptr, "0x0 0x0 0x0,2", 0, 2, 0},
                                         PenCase{"255 0 0,,dashd", "0x0 0x0 0x0,, DOT", 0x0000FF, 1, 3},
                                         PenCase{"0 0 0,1,DOT ", ",, DOT", 0, 1, 2},
                                         PenCase{"0 0 0,3,WAVE", ",, DOT", 0, 3, 2},
                                         PenCase{"0 0 0,0", "0", 0, 1, 0},
                                         PenCase{"0 255 0,258,solid", nullptr, 0x00FF00, 2, 0},
                                         PenCase{"0 0 255,4,", ",, DOT", 0xFF0000, 4, 0}));

TEST(GrPenCfg, TextsOfAnyLength) {
    std::string value = "0 0 255,5," + std::string(5000, ' ') + "DASH" + std::string(3000, ' ');
    const GrPen pen = GrPenCfg::ParsePen(value.c_str(), ",, DOT");
    EXPECT_EQ(uint32_t(pen.color), 0xFF0000u);
    EXPECT_EQ(int(pen.width), 5);
    EXPECT_EQ(int(pen.style), 1);
    const std::string fallback = std::string(400, 'x') + ",7,DOT";
    EXPECT_EQ(int(GrPenCfg::ParsePen(nullptr, fallback.c_str()).width), 7);
}

TEST(GrPenCfg, StreamAndAssignment) {
    ASSERT_NE(EnvDrawOpt::opt, nullptr);
    GrPenCfg& item = EnvDrawOpt::opt->pen14004;
    const GrPen saved = item.pen;
    item.pen = GrPen(0x112233, 4, 2);
    std::vector<uint8_t> bytes = model_test::Bytes([&](writer& out) { item.Write(out); });
    // The colour takes four bytes, low byte first, then come width and style.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x33, 0x22, 0x11, 0, 4, 2}));
    // Overwritten so that the read has to bring the values back.
    item.pen = GrPen(0);
    model_test::FromBytes(bytes, [&](reader& in) { EXPECT_TRUE(item.Read(in)); });
    EXPECT_EQ(uint32_t(item.pen.ScreenColor()), 0x112233u);
    EXPECT_EQ(int(item.pen.width), 4);
    item.SetModified(false);
    // Assigning an equal pen leaves the flag clear; width 5 instead of 4 sets it.
    item = GrPen(0x112233, 4, 2);
    EXPECT_FALSE(item.IsModified());
    item = GrPen(0x112233, 5, 2);
    EXPECT_TRUE(item.IsModified());
    item.pen = saved;
}

TEST(EnvDrawOpt, DefaultsAndTheClamp) {
    EnvDrawOpt& o = *EnvDrawOpt::opt;
    EXPECT_EQ(int(o.pen14004.pen.width), 2);
    EXPECT_EQ(int(o.pen14002.pen.style), 2);
    EXPECT_EQ(int(o.shade), 30);
    EXPECT_TRUE(bool(o.fitsSecondList));
    EXPECT_FALSE(bool(o.flag14011));
    EXPECT_FLOAT_EQ(float(o.value14009), 1.2f);
    EXPECT_STREQ(static_cast<const char*>(o.text14013), "h14");
    o.shade = 250;
    o.Clamp();
    EXPECT_EQ(int(o.shade), 100);
    o.shade = -4;
    o.Clamp();
    EXPECT_EQ(int(o.shade), 0);
    // Back to the default, as the option set is shared.
    o.shade = 30;
    EXPECT_EQ(PenStyleNames().Count(), 5u);
    EXPECT_EQ(PenStyleNames()[4], "DASHDOTDOT");
}

} // namespace

}  // namespace env_options_test
