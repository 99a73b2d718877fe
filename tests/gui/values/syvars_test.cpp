// Device variables: the screen entry pushed at load, the stack of setters and
// the resolution fallback.
#include <gtest/gtest.h>

#include <cmath>

#include "gui/syvars.h"
#include "platform/gdi/screen.h"

namespace syvars_test {

namespace {

// The tests drive SyVars, a set of static device variables backed by a stack of setters, and check
// what pushing, releasing and a changed resolution leave in them. The values are shared by the
// whole process, so the tests rely on the one screen entry present after load, and those that push
// or pop bring the depth back to one. Snapshot copies twelve of the values so that a whole state
// can be compared or put back in one step.
struct Snapshot {
    int32_t mode, colorType;
    bool printPreview, onlyThinLine;
    double x, y, ix, iy, sag;
    plat::HDC ic;
    int32_t maxClip, minClip;
    // The initialisers match the members by position, so a moved member needs the same move here;
    // two swapped doubles would still compile.
    static Snapshot Take() {
        return {SyVars::mode,      SyVars::colorType, SyVars::printPreview,     SyVars::onlyThinLine,
                SyVars::XDiskrete, SyVars::YDiskrete, SyVars::InverseXDiskrete, SyVars::InverseYDiskrete,
                SyVars::DRAW_SAG,  SyVars::outIC,     SyVars::maxClipInt,       SyVars::minClipInt};
    }
    void Restore() const {
        SyVars::mode = mode;
        SyVars::colorType = colorType;
        SyVars::printPreview = printPreview;
        SyVars::onlyThinLine = onlyThinLine;
        SyVars::XDiskrete = x;
        SyVars::YDiskrete = y;
        SyVars::InverseXDiskrete = ix;
        SyVars::InverseYDiskrete = iy;
        SyVars::DRAW_SAG = sag;
        SyVars::outIC = ic;
        SyVars::maxClipInt = maxClip;
        SyVars::minClipInt = minClip;
    }
    // Doubles are compared exactly, which suits values copied back or recomputed by the same
    // arithmetic.
    bool operator==(const Snapshot&) const = default;
};

// A printer at 600 dpi, with a snapshot of the screen values as its data.
void PrinterSetter(void*) {
    SyVars::mode = 2;
    SyVars::colorType = 0;
    // 25.4 mm per inch over 600 dots is about 0.0423 mm per dot; the inverses and DRAW_SAG keep
    // their screen values.
    SyVars::XDiskrete = SyVars::YDiskrete = 25.4 / 600;
    SyVars::maxClipInt = 30000;
}
// Takes ownership of data, which must be a Snapshot made with new, so it may run once per push.
void RestoreSnapshot(void* data) {
    auto* saved = static_cast<Snapshot*>(data);
    saved->Restore();
    delete saved;
}

TEST(SyVarsTest, ScreenValuesAtLoad) {
    EXPECT_EQ(SyVars::Depth(), 1u);
    EXPECT_EQ(SyVars::mode, 0);
    EXPECT_EQ(SyVars::colorType, 3);
    EXPECT_EQ(SyVars::maxClipInt, 8191);
    EXPECT_EQ(SyVars::minClipInt, -8191);
    EXPECT_DOUBLE_EQ(SyVars::DRAW_SAG, SyVars::XDiskrete / 2);
    EXPECT_DOUBLE_EQ(SyVars::XDiskrete, 25.4 / 96);
    // The literal is 96 / 25.4 cut after seven decimals, hence the tolerance.
    EXPECT_NEAR(SyVars::InverseXDiskrete, 3.7795275, 1e-7);
    EXPECT_NE(SyVars::outIC, nullptr);
    EXPECT_FALSE(SyVars::ResolutionDefaulted());
}

TEST(SyVarsTest, PushAndReleaseRestoreTheScreen) {
    Snapshot screen = Snapshot::Take();
    SetScreenVars(nullptr);
    EXPECT_EQ(Snapshot::Take(), screen) << "mode 0 already: nothing changes";

    SyVars::SetVars(&PrinterSetter, new Snapshot(screen));
    EXPECT_EQ(SyVars::mode, 2);
    EXPECT_EQ(SyVars::Depth(), 2u);
    SyVars::ReleaseVars(&RestoreSnapshot);
    EXPECT_EQ(Snapshot::Take(), screen);

    // Without a release function the screen setter recomputes the values.
    SyVars::printPreview = true;
    SyVars::SetVars(&PrinterSetter, nullptr);
    // The screen setter does its work here because PrinterSetter left mode at 2; in mode 0 it
    // changes nothing.
    SyVars::ReleaseVars(nullptr);
    EXPECT_EQ(SyVars::mode, 0);
    EXPECT_EQ(SyVars::maxClipInt, 8191);
    EXPECT_TRUE(SyVars::printPreview) << "kept by the screen setter";
    SyVars::printPreview = false;

    // A null setter is recorded and popped; nothing is applied for it.
    SyVars::SetVars(nullptr, nullptr);
    EXPECT_EQ(SyVars::Depth(), 2u);
    EXPECT_EQ(Snapshot::Take(), screen);
    SyVars::ReleaseVars(nullptr);
    EXPECT_EQ(SyVars::Depth(), 1u);
}

TEST(SyVarsTest, EmptyStackAndBottomEntry) {
    Snapshot screen = Snapshot::Take();
    SyVars::ReleaseVars(nullptr); // the bottom entry: nothing re-applied
    EXPECT_EQ(SyVars::Depth(), 0u);
    EXPECT_EQ(Snapshot::Take(), screen);
    SyVars::ReleaseVars(nullptr);
    EXPECT_EQ(SyVars::Depth(), 0u);
    // Puts the bottom entry back for tests that expect a depth of one.
    SyVars::SetVars(&SetScreenVars, nullptr);
}

TEST(SyVarsTest, ZeroResolutionTakes96AndReports) {
    plat::SetScreenLogicalDpi(0);
    // Any mode but 0 would do: in mode 0 the setter returns with the old values and the zero dpi
    // goes unnoticed.
    SyVars::mode = 3;
    SetScreenVars(nullptr);
    EXPECT_TRUE(SyVars::ResolutionDefaulted());
    EXPECT_DOUBLE_EQ(SyVars::XDiskrete, 25.4 / 96);
    EXPECT_TRUE(std::isfinite(SyVars::InverseYDiskrete));

    // The source answers per axis and wins over the zero dpi still set above.
    SyVars::SetResolutionSource([](bool vertical) { return vertical ? 72 : 120; });
    SyVars::mode = 3;
    SetScreenVars(nullptr);
    EXPECT_FALSE(SyVars::ResolutionDefaulted());
    EXPECT_DOUBLE_EQ(SyVars::XDiskrete, 25.4 / 120);
    EXPECT_DOUBLE_EQ(SyVars::YDiskrete, 25.4 / 72);
    SyVars::SetResolutionSource(nullptr);
    plat::SetScreenLogicalDpi(-1);
}

TEST(SyVarsDeathTest, PureErrorHandlerEndsTheProcess) {
    // The call runs in a child process, and the text is matched against its stderr.
    EXPECT_DEATH(PureErrorHandler(), "Pure virtual function called");
}

} // namespace

}  // namespace syvars_test
