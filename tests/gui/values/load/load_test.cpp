// Loading z5view01 pushes the screen device variables before anything is drawn.
#include <gtest/gtest.h>

#include "gui/syvars.h"

namespace load_test {

TEST(LibraryLoad, ScreenDeviceVariablesPushed) {
    EXPECT_EQ(SyVars::Depth(), 1u);
    EXPECT_EQ(SyVars::mode, 0);
    EXPECT_EQ(SyVars::colorType, 3);
    EXPECT_EQ(SyVars::maxClipInt, 8191);
    EXPECT_EQ(SyVars::minClipInt, -8191);
    EXPECT_GT(SyVars::XDiskrete, 0);
    EXPECT_DOUBLE_EQ(SyVars::DRAW_SAG, SyVars::XDiskrete * 0.5);
    EXPECT_NE(SyVars::outIC, nullptr);
}

}  // namespace load_test
