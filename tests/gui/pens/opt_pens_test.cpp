// The object options and the pens made from them.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "gui/object_pens.h"
#include "gui/pen_cache.h"
#include "platform/gdi/types.h"
#include "storage/catalog.h"
#include "system/folder_options.h"
#include "system/opt_container.h"
#include "system/opt_pens.h"
#include "system/screen_options.h"
#include "tests/support/temp_dir.h"

namespace opt_pens_test {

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
    ASSERT_NE(PenCacheOptContainer::opt, nullptr);
    EXPECT_EQ(+PenCacheOptContainer::opt->systemPens[4].color, 0u);
    EXPECT_EQ(+PenCacheOptContainer::opt->systemPens[4].width, 1);
    EXPECT_EQ(GrPen::optionPen, &PenCacheOptContainer::opt->systemPens[1]);
}

TEST_F(ObjectOptions, DefaultsWithoutTheDirectory) {
    auto config = Config();
    ObjsOpt o;
    PenCacheOptContainer pens;
    ASSERT_TRUE(o.ReadOptions(config.get()));
    ASSERT_TRUE(pens.ReadOptions(config.get()));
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
    EXPECT_EQ(+pens.systemPens[4].color, plat::RGB(0, 200, 200));
    EXPECT_EQ(+pens.systemPens[4].width, 1);
    EXPECT_EQ(pens.systemPens[4].PaperWidth(), 1000);
    EXPECT_EQ(pens.systemPens[0].PaperWidth(), 600);
    EXPECT_EQ(pens.systemPens[7].PaperWidth(), 600);
    EXPECT_EQ(pens.systemPens[1].PaperWidth(), 180);
    for (const GrPen& pen : pens.symbolPens) {
        EXPECT_EQ(+pen.width, 1);
        EXPECT_EQ(pen.PaperWidth(), 180);
    }
    EXPECT_EQ(+pens.symbolPens[0].color, plat::RGB(255, 255, 0));
    // The set being built is the library's while it lives.
    EXPECT_EQ(ObjsOpt::opt, &o);
    EXPECT_EQ(PenCacheOptContainer::opt, &pens);
    EXPECT_EQ(GrPen::optionPen, &pens.systemPens[1]);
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
    PenCacheOptContainer pens;
    ASSERT_TRUE(o.ReadOptions(config.get()));
    ASSERT_TRUE(pens.ReadOptions(config.get()));
    EXPECT_EQ(o.screenWidth1.value, 500);      // not clamped after load
    EXPECT_EQ(+pens.systemPens[0].width, 255); // a pen holds at most 255
    EXPECT_EQ(+pens.systemPens[4].width, 3);
    EXPECT_EQ(+pens.systemPens[4].color, plat::RGB(1, 2, 3));

    o.systemColors[4].value = plat::RGB(9, 9, 9);
    EXPECT_FALSE(o.ReadOptions(config.get()));
    EXPECT_FALSE(pens.ReadOptions(config.get()));
    EXPECT_EQ(+pens.systemPens[4].color, plat::RGB(1, 2, 3));
}

TEST_F(ObjectOptions, PaperModeAndBack) {
    auto config = Config();
    ObjsOpt o;
    PenCacheOptContainer pens;
    o.ReadOptions(config.get());
    pens.ReadOptions(config.get());
    GrPen before[10];
    std::copy(std::begin(pens.systemPens), std::end(pens.systemPens), before);
    pens.SetPaperPenMode(1.0f, true, true);
    for (const GrPen& pen : pens.systemPens) {
        EXPECT_TRUE(pen.IsPaperMode());
        EXPECT_EQ(+pen.color, 0u);
    }
    for (const GrPen& pen : pens.symbolPens) EXPECT_TRUE(pen.IsPaperMode());
    pens.SetScreenPenMode();
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(pens.systemPens[i].IsPaperMode());
        EXPECT_EQ(+pens.systemPens[i].color, +before[i].color);
        EXPECT_EQ(+pens.systemPens[i].width, before[i].width);
    }
    EXPECT_EQ(+pens.symbolPens[0].color, plat::RGB(255, 255, 0));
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

// The observer reads the object options before the screen and folder
// options, and the object pens after all three, whichever order the library's
// sets were built in; a set made later follows them.
TEST(OptionsObserverOrder, ObjectOptionsFirstThenScreenFoldersAndPens) {
    auto& list = ItOptionsObserver::observer();
    auto place = [&](const ItOptionContainer* c) {
        return std::find(list.begin(), list.end(), c) - list.begin();
    };
    ASSERT_NE(ObjsOpt::opt, nullptr);
    ASSERT_NE(BaseOpt::opt, nullptr);
    ASSERT_NE(FileOpt::opt, nullptr);
    ASSERT_NE(IniOpt::opt, nullptr);
    ASSERT_NE(FsOpt::opt, nullptr);
    ASSERT_NE(PenCacheOptContainer::opt, nullptr);
    const auto size = static_cast<std::ptrdiff_t>(list.size());
    EXPECT_LT(place(FsOpt::opt), place(ObjsOpt::opt));
    EXPECT_LT(place(ObjsOpt::opt), place(BaseOpt::opt));
    EXPECT_LT(place(BaseOpt::opt), place(FileOpt::opt));
    EXPECT_LT(place(BaseOpt::opt), place(IniOpt::opt));
    EXPECT_LT(place(FileOpt::opt), place(PenCacheOptContainer::opt));
    EXPECT_LT(place(PenCacheOptContainer::opt), size);

    // A set made now stands after the library's; a second object options set
    // joins its kind, ahead of the screen options.
    const ObjsOpt* library = ObjsOpt::opt;
    ObjsOpt objects;
    PenCacheOptContainer pens;
    EXPECT_GT(place(&objects), place(library));
    EXPECT_LT(place(&objects), place(BaseOpt::opt));
    EXPECT_GT(place(&pens), place(FileOpt::opt));
    struct Later : ItOptionContainer {
        Later() : ItOptionContainer(0) {}
        EndContainer end;
    } later;
    EXPECT_EQ(place(&later), static_cast<std::ptrdiff_t>(list.size()) - 1);
    EXPECT_GT(place(&later), place(&pens));
}

} // namespace

}  // namespace opt_pens_test
