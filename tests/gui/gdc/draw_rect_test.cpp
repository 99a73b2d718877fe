// The outline of a device rectangle drawn through a drawing context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/draw_rect.h"
#include "gui/gdc.h"

namespace draw_rect_test {

namespace {

TEST(DrawRectOutline, FourLinesOneUnitInside) {
    plat::HDC dc = plat::CreateRecordingDC(50, 50);
    GDC gdc(dc, GDC::NoAutoDelete);
    plat::SetRecording(dc, true);
    DrawRect(gdc, plat::TRect(10, 10, 20, 15), plat::RGB(255, 0, 0), plat::PS_SOLID, 1);
    std::vector<std::string> calls = plat::TakeRecording(dc);
    std::vector<std::string> lines;
    // Matching at position 0 keeps only entries that begin with the prefix, so "MoveTo" also takes
    // in recorded "MoveToEx(...)" calls.
    for (const std::string& c : calls)
        if (c.rfind("MoveTo", 0) == 0 || c.rfind("LineTo", 0) == 0) lines.push_back(c);
    // A closed outline is one move and four lines. Index 2 is thus the end of the second line, the
    // corner opposite the start: 20 - 1 and 15 - 1 give 19,14.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("10,10"), std::string::npos) << lines[0];
    EXPECT_NE(lines[2].find("19,14"), std::string::npos) << lines[2];
    EXPECT_EQ(plat::GetPixel(dc, 19, 14), plat::RGB(255, 0, 0));
    EXPECT_EQ(plat::GetPixel(dc, 20, 15), plat::RGB(255, 255, 255));
    plat::DeleteDC(dc);
}

} // namespace

}  // namespace draw_rect_test
