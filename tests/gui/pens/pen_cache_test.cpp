// The pen cache, observed through the GDI calls it makes and the pens and
// raster operations the device contexts end up with.
#include <vector>

#include <gtest/gtest.h>

#include "gui/pen_cache.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/sysparams.h"

namespace pen_cache_test {

namespace {

class PenCache : public ::testing::Test {
protected:
    PenCache() {
        FlushPenCache();
        while (CacheRestrictionLevel() != 0) DownAllRestrictions();
        ResetPenCacheCalls();
    }
    ~PenCache() override {
        FlushPenCache();
        for (plat::HDC dc : dcs_) plat::DeleteDC(dc);
    }

    plat::HDC NewDC() {
        plat::HDC dc = plat::CreateRecordingDC(64, 64);
        dcs_.push_back(dc);
        return dc;
    }
    static plat::LOGPEN PenOf(plat::HDC dc) {
        plat::LOGPEN pen;
        plat::GetLogPen(static_cast<plat::HPEN>(plat::GetCurrentObject(dc, plat::OBJ_PEN)), &pen);
        return pen;
    }
    static plat::HGDIOBJ SelectedPen(plat::HDC dc) { return plat::GetCurrentObject(dc, plat::OBJ_PEN); }
    static PenCacheGdiCalls Calls() {
        PenCacheGdiCalls c = PenCacheCalls();
        ResetPenCacheCalls();
        return c;
    }

    std::vector<plat::HDC> dcs_;
};

TEST_F(PenCache, RequestsCostWhatTheyMust) {
    plat::HDC dc = NewDC();
    SwitchDrawTo(dc);
    Calls();

    WantPen(DCPen{0x0000FF, 2, 0}); // miss: one pen made and selected
    PenCacheGdiCalls c = Calls();
    EXPECT_EQ(c.creations, 1);
    EXPECT_EQ(c.selections, 1);
    EXPECT_EQ(PenOf(dc).color, 0x0000FFu);
    EXPECT_EQ(PenOf(dc).width.x, 2);

    WantPen(DCPen{0x0000FF, 2, 0}); // most recent and selected: nothing at all
    EXPECT_EQ(Calls().Total(), 0);

    WantPen(DCPen{0x00FF00, 1, 0});
    Calls();
    WantPen(DCPen{0x0000FF, 2, 0}); // in the table: one selection
    c = Calls();
    EXPECT_EQ(c.Total(), 1);
    EXPECT_EQ(c.selections, 1);
    EXPECT_EQ(PenOf(dc).color, 0x0000FFu);

    WantPen(); // the most recent normal pen again
    EXPECT_EQ(Calls().Total(), 0);
}

TEST_F(PenCache, ThirtyFirstPenEvictsTheOldestAfterGivingItBack) {
    plat::HDC a = NewDC(), b = NewDC();
    plat::HGDIOBJ initialA = SelectedPen(a);
    SwitchDrawTo(a);
    WantPen(DCPen{1, 1, 0});
    plat::HGDIOBJ first = SelectedPen(a);
    SwitchDrawTo(b);
    for (uint32_t colour = 2; colour <= 30; ++colour) WantPen(DCPen{colour, 1, 0});
    EXPECT_EQ(plat::GetObjectType(first), plat::OBJ_PEN); // 30 pens fit
    EXPECT_EQ(SelectedPen(a), first);
    Calls();

    WantPen(DCPen{31, 1, 0});
    PenCacheGdiCalls c = Calls();
    EXPECT_EQ(c.creations, 1);
    EXPECT_EQ(c.deletions, 1);
    // a got its initial pen back (a selected pen cannot be deleted, so the
    // deletion could only follow that).
    EXPECT_EQ(SelectedPen(a), initialA);
    // The pen deleted was the oldest one: pen 1 is made anew when asked for
    // again, while pen 2 is still in the table. (The new pen may take the
    // deleted one's handle, so handles tell nothing here.)
    WantPen(DCPen{2, 1, 0});
    c = Calls();
    EXPECT_EQ(c.creations, 0);
    EXPECT_EQ(c.deletions, 0);
    WantPen(DCPen{1, 1, 0});
    c = Calls();
    EXPECT_EQ(c.creations, 1);
    EXPECT_EQ(c.deletions, 1); // the table is full: the oldest pen goes
    EXPECT_EQ(PenOf(b).color, 1u);

    SwitchDrawTo(a); // its state became a black one-pixel pen
    EXPECT_EQ(PenOf(a).color, 0u);
    EXPECT_EQ(PenOf(a).width.x, 1);
}

TEST_F(PenCache, EleventhContextDropsTheLeastRecentlyUsed) {
    std::vector<plat::HDC> dcs;
    std::vector<plat::HGDIOBJ> initial;
    for (int i = 0; i < 11; ++i) {
        dcs.push_back(NewDC());
        initial.push_back(SelectedPen(dcs.back()));
    }
    for (int i = 0; i < 10; ++i) {
        SwitchDrawTo(dcs[i]);
        WantPen(DCPen{0x10u * i, 1, 0});
    }
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(IsDCInCache(dcs[i]));
    SwitchDrawTo(dcs[10]);
    EXPECT_FALSE(IsDCInCache(dcs[0]));
    EXPECT_EQ(SelectedPen(dcs[0]), initial[0]);
    for (int i = 1; i < 11; ++i) EXPECT_TRUE(IsDCInCache(dcs[i]));
    EXPECT_EQ(CacheCurrentDC(), dcs[10]);
}

TEST_F(PenCache, SwitchingBackRestoresTheContextsPen) {
    plat::HDC a = NewDC(), b = NewDC();
    SwitchDrawTo(a);
    WantSelectPen(3, 0);
    SwitchDrawTo(b);
    WantPen(DCPen{0x0000FF, 1, 0});
    SwitchDrawTo(a);
    unsigned short ws = 0;
    EXPECT_EQ(CacheCurrentPen(&ws), CacheSelectColor());
    EXPECT_EQ(ws & 0xFF, 3);
    EXPECT_EQ(PenOf(a).width.x, 3);
}

TEST_F(PenCache, DetachingTheCurrentContext) {
    plat::HDC a = NewDC(), b = NewDC(), c = NewDC();
    plat::HGDIOBJ initialC = SelectedPen(c);
    SwitchDrawTo(a);
    SwitchDrawTo(b);
    SwitchDrawTo(c);
    WantPhantomPen(DCPen{0x00FF00, 1, 0});
    EXPECT_EQ(plat::GetROP2(c), plat::R2_XORPEN);
    DetachCacheItem(c);
    EXPECT_EQ(CacheCurrentDC(), b); // the most recent of the others
    EXPECT_FALSE(IsDCInCache(c));
    EXPECT_EQ(SelectedPen(c), initialC);
    EXPECT_EQ(plat::GetROP2(c), plat::R2_COPYPEN);
    EXPECT_TRUE(IsDCInCache(a));

    // A context destroyed before it is detached is not touched.
    plat::DeleteDC(b);
    dcs_.erase(std::find(dcs_.begin(), dcs_.end(), b));
    DetachCacheItem(b);
    EXPECT_EQ(CacheCurrentDC(), a);
    DetachCacheItem(a);
    EXPECT_EQ(CacheCurrentDC(), nullptr);
    WantPen(DCPen{1, 1, 0}); // no context: nothing happens
    EXPECT_EQ(CacheCurrentDC(), nullptr);
}

TEST_F(PenCache, Restrictions) {
    plat::HDC dc = NewDC();
    SwitchDrawTo(dc);
    SetCacheSelectColor(0x00FF00);
    SetCacheChooseColor(0x0000FF);

    WantStrictColor(0x123456);
    SelectRestriction();
    EXPECT_EQ(CacheRestrictionLevel(), 1);
    WantPen(DCPen{0xABCDEF, 4, 2});
    EXPECT_EQ(PenOf(dc).color, 0x00FF00u);
    EXPECT_EQ(PenOf(dc).width.x, 4);
    EXPECT_EQ(PenOf(dc).style, 2u);
    EXPECT_EQ(CacheStrictColor(), 0x00FF00u);

    ChooseRestriction(); // from level 1
    EXPECT_EQ(CacheRestrictionLevel(), 2);
    WantPen(DCPen{0xABCDEF, 1, 0});
    EXPECT_EQ(PenOf(dc).color, 0x0000FFu);
    ChooseRestriction(); // nothing at level 2
    EXPECT_EQ(CacheRestrictionLevel(), 2);

    DownRestriction();
    EXPECT_EQ(CacheRestrictionLevel(), 1);
    DownRestriction();
    EXPECT_EQ(CacheRestrictionLevel(), 0);
    EXPECT_EQ(CacheStrictColor(), 0x123456u); // the saved strict colour is back
    WantPen(DCPen{0xABCDEF, 1, 0});
    EXPECT_EQ(PenOf(dc).color, 0x123456u);
    EnableChangePen();
    WantPen(DCPen{0xABCDEF, 1, 0});
    EXPECT_EQ(PenOf(dc).color, 0xABCDEFu);

    // The strict flag: normal requests keep the strict pen.
    WantStrictPen(DCPen{0x111111, 2, 0});
    WantPen(DCPen{0x222222, 1, 0});
    EXPECT_EQ(PenOf(dc).color, 0x111111u);
    EXPECT_EQ(CacheStrictColor(), 0x111111u);
    WantHidePen(1, 0);
    WantPen(DCPen{0x222222, 1, 0}); // back to the strict pen
    EXPECT_EQ(PenOf(dc).color, 0x111111u);
    EnableChangePen();
}

TEST_F(PenCache, StrictPhantomFreezesThePen) {
    plat::HDC dc = NewDC();
    SwitchDrawTo(dc);
    uint32_t hide = CacheHideColor();
    WantStrictPhantomPen(DCPen{0x00FF00, 1, 0});
    EXPECT_EQ(CacheRestrictionLevel(), 3);
    EXPECT_EQ(PenOf(dc).color, 0x00FF00u ^ hide);
    EXPECT_EQ(CacheStrictColor(), 0x00FF00u ^ hide);
    Calls();
    WantPen(DCPen{1, 1, 0});
    WantSelectPen(1, 0);
    WantHidePen(1, 0);
    WantChoosePen(1, 0);
    WantPhantomPen(DCPen{2, 1, 0});
    SelectRestriction();
    ChooseRestriction();
    DownRestriction();
    EXPECT_EQ(Calls().Total(), 0);
    EXPECT_EQ(CacheRestrictionLevel(), 3);
    DownPhantomRestriction();
    EXPECT_EQ(CacheRestrictionLevel(), 0);
    WantPen(DCPen{1, 1, 0});
    EXPECT_EQ(PenOf(dc).color, 1u);
}

TEST_F(PenCache, PhantomPensDrawInExclusiveOr) {
    plat::HDC dc = NewDC();
    SwitchDrawTo(dc);
    uint32_t hide = CacheHideColor();
    EXPECT_EQ(hide, plat::GetSysColor(plat::COLOR_WINDOW));
    WantPhantomPen(DCPen{0x00FF00, 1, 0});
    EXPECT_EQ(plat::GetROP2(dc), plat::R2_XORPEN);
    EXPECT_EQ(PenOf(dc).color, 0x00FF00u ^ hide);
    unsigned short ws = 0;
    EXPECT_EQ(CacheCurrentPen(&ws), 0x00FF00u ^ hide);
    WantPen(DCPen{0x00FF00, 1, 0});
    EXPECT_EQ(plat::GetROP2(dc), plat::R2_COPYPEN);
    EXPECT_EQ(PenOf(dc).color, 0x00FF00u);
    WantHidePen(2, 0);
    EXPECT_EQ(PenOf(dc).color, hide);
}

TEST_F(PenCache, PhantomLineDrawnTwiceLeavesThePicture) {
    plat::HDC dc = NewDC();
    // A picture that is not uniform: stripes of three colours.
    for (int y = 0; y < 64; y += 8) {
        plat::HBRUSH brush = plat::CreateSolidBrush(plat::RGB(y * 4, 255 - y * 3, (y * 37) & 0xFF));
        plat::RECT r{0, y, 64, y + 8};
        plat::FillRect(dc, r, brush);
        plat::DeleteObject(brush);
    }
    std::vector<plat::COLORREF> before;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) before.push_back(plat::GetPixel(dc, x, y));
    SwitchDrawTo(dc);
    WantPhantomPen(DCPen{0x3366CC, 3, 0});
    bool changed = false;
    for (int pass = 0; pass < 2; ++pass) {
        plat::MoveToEx(dc, 2, 3, nullptr);
        plat::LineTo(dc, 60, 50);
        plat::LineTo(dc, 10, 61);
        if (pass == 0) changed = plat::GetPixel(dc, 31, 26) != before[26 * 64 + 31];
    }
    EXPECT_TRUE(changed);
    std::vector<plat::COLORREF> after;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) after.push_back(plat::GetPixel(dc, x, y));
    EXPECT_EQ(after, before);
}

TEST_F(PenCache, KindColourChanges) {
    plat::HDC a = NewDC(), b = NewDC();
    SwitchDrawTo(a);
    SetCacheSelectColor(0x00FF00);
    WantSelectPen(2, 0);
    SwitchDrawTo(b);
    WantSelectPen(2, 0);
    Calls();

    SetCacheSelectColor(0x00FF00); // the same colour: no pen made again
    EXPECT_EQ(Calls().Total(), 0);

    SetCacheSelectColor(0xFF0000);
    PenCacheGdiCalls c = Calls();
    EXPECT_EQ(c.creations, 1);
    EXPECT_EQ(c.deletions, 1);
    EXPECT_EQ(PenOf(a).color, 0xFF0000u); // both contexts have the new pen
    EXPECT_EQ(PenOf(b).color, 0xFF0000u);
    EXPECT_EQ(CacheSelectColor(), 0xFF0000u);
}

TEST_F(PenCache, DisabledModeMakesEveryPen) {
    plat::HDC dc = NewDC();
    plat::HGDIOBJ initial = SelectedPen(dc);
    SwitchDrawTo(dc);
    WantPen(DCPen{1, 1, 0});
    DisablePenCache();
    DisablePenCache();                   // nests
    EXPECT_EQ(SelectedPen(dc), initial); // the flush gave the pen back
    Calls();
    WantPen(DCPen{0x0000FF, 1, 0});
    plat::HGDIOBJ made = SelectedPen(dc);
    WantPen(DCPen{0x0000FF, 1, 0});
    PenCacheGdiCalls c = Calls();
    EXPECT_EQ(c.creations, 2);
    EXPECT_EQ(c.deletions, 1); // the first pen, displaced by the second
    EXPECT_EQ(plat::GetObjectType(made), 0);
    EXPECT_EQ(PenOf(dc).color, 0x0000FFu);

    // Switching keeps the state of each context.
    plat::HDC other = NewDC();
    SwitchDrawTo(other);
    WantPhantomPen(DCPen{0, 1, 0});
    EXPECT_EQ(plat::GetROP2(other), plat::R2_XORPEN);
    SwitchDrawTo(dc);
    DetachCacheItem(other);
    EXPECT_EQ(plat::GetROP2(other), plat::R2_COPYPEN);

    EnablePenCache();
    EXPECT_EQ(PenOf(dc).color, 0x0000FFu);
    EnablePenCache();
    EXPECT_EQ(SelectedPen(dc), initial);
    EnablePenCache(); // unbalanced: nothing
}

} // namespace

}  // namespace pen_cache_test
