// The object options and the pens made from them.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "gui/pen_cache.h"
#include "platform/gdi/types.h"
#include "storage/catalog.h"
#include "system/opt_pens.h"
#include "tests/support/temp_dir.h"

namespace {

class ObjectOptions : public ::testing::Test {
protected:
    // A configuration file without directory 20200 (or with what was written).
    std::unique_ptr<Catalog> Config(unsigned mode = 0x13) {
        return std::make_unique<Catalog>(file_.c_str(), mode, EntryName(0));
    }
    z5test::TempDir dir_;
    std::string file_ = (dir_.path() / "test.cfg").string();
};

TEST_F(ObjectOptions, TheLibrarysSetStartsWithWidthsOfOne) {
    ASSERT_NE(ObjsOpt::opt, nullptr);
    EXPECT_EQ(ObjsOpt::opt->screenWidth1.value, 1);
    EXPECT_EQ(ObjsOpt::opt->screenWidth2.value, 1);
    EXPECT_EQ(ObjsOpt::opt->screenWidth3.value, 1);
    // The pens are black and one pixel wide until the configuration is read.
    EXPECT_EQ(+ObjsOpt::opt->systemPens[4].color, 0u);
    EXPECT_EQ(+ObjsOpt::opt->systemPens[4].width, 1);
    EXPECT_EQ(GrPen::optionPen, &ObjsOpt::opt->systemPens[1]);
}

TEST_F(ObjectOptions, DefaultsWithoutTheDirectory) {
    auto config = Config();
    ObjsOpt o;
    ASSERT_TRUE(o.ReadOptions(config.get()));
    EXPECT_EQ(o.systemColors[0].value, plat::RGB(0, 0, 255));
    EXPECT_EQ(o.systemColors[1].value, plat::RGB(0, 0, 0)); // a blank text
    EXPECT_EQ(o.systemColors[4].value, plat::RGB(0, 200, 200));
    EXPECT_EQ(o.systemColors[6].value, plat::RGB(0, 0, 255));
    EXPECT_EQ(o.symbolColors[0].value, plat::RGB(255, 255, 0));
    EXPECT_EQ(o.symbolColors[5].value, plat::RGB(0, 255, 0));
    EXPECT_EQ(o.selectColor.value, plat::RGB(0, 255, 0));
    EXPECT_EQ(o.chooseColor.value, plat::RGB(255, 0, 0));
    EXPECT_FLOAT_EQ(o.symbolValue.value, 4.0f);
    EXPECT_FLOAT_EQ(o.curveThreshold.value, 0.2f);
    EXPECT_FALSE(bool(o.yesNo));

    // System pen 4 has the class 3 widths, 0 the class 1 ones, symbol pens class 2.
    EXPECT_EQ(+o.systemPens[4].color, plat::RGB(0, 200, 200));
    EXPECT_EQ(+o.systemPens[4].width, 1);
    EXPECT_EQ(o.systemPens[4].PaperWidth(), 1000);
    EXPECT_EQ(o.systemPens[0].PaperWidth(), 600);
    EXPECT_EQ(o.systemPens[7].PaperWidth(), 600);
    EXPECT_EQ(o.systemPens[1].PaperWidth(), 180);
    for (const GrPen& pen : o.symbolPens) {
        EXPECT_EQ(+pen.width, 1);
        EXPECT_EQ(pen.PaperWidth(), 180);
    }
    EXPECT_EQ(+o.symbolPens[0].color, plat::RGB(255, 255, 0));
    // The set being built is the library's while it lives.
    EXPECT_EQ(ObjsOpt::opt, &o);
}

TEST_F(ObjectOptions, WidthsReadLaterAreKeptAndASecondReadChangesNothing) {
    {
        auto config = Config();
        ObjsOpt o;
        o.screenWidth1 = 500;
        o.screenWidth3 = 3;
        o.systemColors[4] = plat::RGB(1, 2, 3);
        o.WriteOptions(config.get());
    }
    auto config = Config(0x1);
    ObjsOpt o;
    ASSERT_TRUE(o.ReadOptions(config.get()));
    EXPECT_EQ(o.screenWidth1.value, 500);   // not clamped after load
    EXPECT_EQ(+o.systemPens[0].width, 255); // a pen holds at most 255
    EXPECT_EQ(+o.systemPens[4].width, 3);
    EXPECT_EQ(+o.systemPens[4].color, plat::RGB(1, 2, 3));

    o.systemColors[4].value = plat::RGB(9, 9, 9);
    EXPECT_FALSE(o.ReadOptions(config.get()));
    EXPECT_EQ(+o.systemPens[4].color, plat::RGB(1, 2, 3));
}

TEST_F(ObjectOptions, PaperModeAndBack) {
    auto config = Config();
    ObjsOpt o;
    o.ReadOptions(config.get());
    GrPen before[10];
    std::copy(std::begin(o.systemPens), std::end(o.systemPens), before);
    o.SetPaperPenMode(1.0f, true, true);
    for (const GrPen& pen : o.systemPens) {
        EXPECT_TRUE(pen.IsPaperMode());
        EXPECT_EQ(+pen.color, 0u);
    }
    for (const GrPen& pen : o.symbolPens) EXPECT_TRUE(pen.IsPaperMode());
    o.SetScreenPenMode();
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(o.systemPens[i].IsPaperMode());
        EXPECT_EQ(+o.systemPens[i].color, +before[i].color);
        EXPECT_EQ(+o.systemPens[i].width, before[i].width);
    }
    EXPECT_EQ(+o.symbolPens[0].color, plat::RGB(255, 255, 0));
}

TEST_F(ObjectOptions, PenCacheTakesTheColoursWhenTheConfigurationIsRead) {
    auto config = Config();
    ObjsOpt o;
    o.selectColor = plat::RGB(1, 2, 3);
    PenCacheOptContainer cache;
    o.ReadOptions(config.get()); // the read takes the defaults
    ASSERT_TRUE(cache.ReadOptions(config.get()));
    EXPECT_EQ(CacheSelectColor(), plat::RGB(0, 255, 0));
    EXPECT_EQ(CacheChooseColor(), plat::RGB(255, 0, 0));
    EXPECT_TRUE(cache.IsConfig());
}

} // namespace
