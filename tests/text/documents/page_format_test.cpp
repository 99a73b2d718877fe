// Page formats: sheet sizes, layouts from the forms of a layout library, the
// free zone left by the frame, the title block and the margins.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tests/documents/styles/styles_fixture.h"
#include "tests/support/temp_dir.h"
#include "text/documents/te_form_bank.h"
#include "text/documents/te_opt_styles.h"
#include "text/documents/te_page_format.h"
#include "text/documents/te_stamp.h"
#include "text/engine/te_library.h"
#include "text/engine/te_text.h"
#include "tools/layouts/layout_library.h"

namespace page_format_test {
namespace {

namespace {

// Edges are compared one by one within 0.001, since the rectangles are derived from float sums.
// The y axis points up, so a sheet hanging from the origin has a negative bottom. The label in
// what is printed with a failure.
void ExpectRect(const TeRectMM& r, float l, float t, float rr, float b, const char* what = "") {
    EXPECT_NEAR(r.left, l, 1e-3) << what;
    EXPECT_NEAR(r.top, t, 1e-3) << what;
    EXPECT_NEAR(r.right, rr, 1e-3) << what;
    EXPECT_NEAR(r.bottom, b, 1e-3) << what;
}

// Each test gets a fresh library file in its own temporary directory. The tests build a
// TePageFormatInfo from the path and form numbers, then query its layouts by index and by group:
// main, before or after.
class PageFormat : public ::testing::Test {
protected:
    // The body uses EXPECT_TRUE because the ASSERT macros return from the function and so cannot
    // be used in a constructor.
    PageFormat() : path(dir.file("zorven.lyt")) { EXPECT_TRUE(layouts::WriteLayoutLibrary(path)); }
    // Runs after the locals of the test body are gone, so a count above zero means that a page
    // format kept a form definition in the shared bank beyond its own life.
    ~PageFormat() override { EXPECT_EQ(DataBank::GetFormBank()->Definitions().Count(), 0u); }

    // A library of its own: text form 1 without title block, text form 2
    // with title block 1 holding one table of w x h at corner 8, anchor 7,
    // shifted by (x, y).
    std::string OwnLibrary(float w, float h, float x = 0, float y = 0) {
        // The name is fixed, so two calls within one test write to the same path.
        const std::string own = dir.file("own.lyt");
        stytest::LibWriter lib(own, TeFormBank::kRootName);
        TeFormSheet plain("plain");
        plain.number = 1.0;
        lib.Put(plain, TeFormBank::kText);
        TeFormSheet stamped("stamped");
        stamped.number = 2.0;
        stamped.stampOn = true;
        // Ties the sheet to the title block below: this number has to equal stamp.number, and
        // stampOn has to be set as well.
        stamped.stampNumber = 1.0;
        lib.Put(stamped, TeFormBank::kText);
        TeStamp stamp;
        stamp.number = 1.0;
        TeTblPosition at;
        at.corner = 8;
        at.anchor = 7;
        at.x = x;
        at.y = y;
        stamp.AddTable(new TeTbl(10, 0, w, h), at, "t");
        // The title block goes through PutInCatalog under kStamp, unlike the two sheets, which are
        // stored with Put under kText.
        lib.PutInCatalog(stamp, TeFormBank::kStamp);
        return own;
    }

    // Must stay declared before path: members are initialised in declaration order, and path is
    // built from dir.
    z5test::TempDir dir;
    std::string path;
};

} // namespace

TEST_F(PageFormat, SheetSizesAndTurn) {
    // Multiplicity 3 of format 4 puts three short sides next to each other, 3 * 210 = 630 wide and
    // 297 high, while 12 falls back to the single sheet. Custom rows take w and h and ignore the
    // format; the square one counts as turned.
    struct Case {
        bool custom;
        int format, multiplicity;
        bool landscape;
        float w, h;
        float width, height;
        bool turned;
    } cases[] = {
        {false, 4, 1, false, 0, 0, 210, 297, false},    {false, 3, 1, false, 0, 0, 297, 420, true},
        {false, 3, 1, true, 0, 0, 420, 297, false},     {false, 4, 3, false, 0, 0, 297, 630, false},
        {false, 4, 12, false, 0, 0, 210, 297, false},   {true, 4, 1, false, 200, 200, 200, 200, true},
        {true, 0, 1, false, 300, 100, 300, 100, false},
    };
    for (const Case& c : cases) {
        // The library names are null, so the form numbers 3, 4 and 4 fetch nothing.
        TePageFormatInfo p(true, c.custom, c.format, c.multiplicity, c.landscape, c.w, c.h, nullptr, 3,
                           nullptr, 4, nullptr, 4, nullptr);
        EXPECT_FLOAT_EQ(p.width, c.width) << c.format << " " << c.multiplicity;
        EXPECT_FLOAT_EQ(p.height, c.height) << c.format << " " << c.multiplicity;
        EXPECT_EQ(p.turned, c.turned) << c.format << " " << c.multiplicity;
        // Without forms the zones stay the sheet and nothing is drawn.
        ExpectRect(p.RectFrame(0, teMainLayout), 0, 0, c.width, -c.height);
        // 6 is the pen type answered where there is no layout to ask.
        EXPECT_EQ(p.PenTypeInternal(2, teMainLayout), 6);
        EXPECT_EQ(p.GetStamp(1, teMainLayout), nullptr);
    }
}

TEST_F(PageFormat, TheWorkedExample) {
    TePageFormatInfo p(true, false, 4, 1, false, 0, 0, path.c_str(), 3.9, path.c_str(), 4, path.c_str(), 4,
                       nullptr);
    ASSERT_TRUE(p.GetLayout(0, teMainLayout));
    EXPECT_DOUBLE_EQ(p.GetLayout(0, teMainLayout)->GetNumber(), 3.0);      // 3.9 fetches form 3
    EXPECT_EQ(p.GetLayout(1, teMainLayout), p.GetLayout(2, teMainLayout)); // shared
    EXPECT_FLOAT_EQ(p.LZazorBorder(0, teMainLayout), 20.0f);
    EXPECT_FLOAT_EQ(p.BZazorFrame(0, teMainLayout), 15.0f);
    // The origin is the top left corner of the free zone. The frame line runs from -15 to 170 and
    // from 15 to -272; 15 inside it the zone would end at 155 and -257, and the title block lifts
    // the bottom by 55 to -202.
    ExpectRect(p.RectFrame(0, teMainLayout), 0, 0, 155, -202, "free zone");
    ExpectRect(p.RectBorder(0, teMainLayout), -15, 15, 170, -272, "frame line");
    EXPECT_EQ(p.PenTypeInternal(0, teMainLayout), 0);
    EXPECT_EQ(p.PenTypeExternal(0, teMainLayout), 1);
    TeStamp* stamp = p.GetStamp(0, teMainLayout);
    // Asserted, not expected, because the loop below dereferences the pointer.
    ASSERT_TRUE(stamp);
    // Cells with a text of their own lose the fill mark, empty ones keep it.
    int marked = 0, unmarked = 0;
    for (TeBaseText* cell : stamp->tables[0]->cells)
        (cell->flags & TeBaseText::kFillAllowed ? marked : unmarked)++;
    EXPECT_EQ(unmarked, 3);
    EXPECT_EQ(marked, 8);
    EXPECT_TRUE(p.IsSystemCellPresent(0));
    EXPECT_TRUE(p.IsSystemCellPresent(0x8002));
    EXPECT_FALSE(p.IsSystemCellPresent(0x0123));
    // Out of range: an empty layout.
    EXPECT_EQ(p.GetLayout(3, teMainLayout), nullptr);
    // No additional forms were passed, so index 0 of the before group is already out of range.
    EXPECT_EQ(p.PenTypeExternal(0, teBeforeLayout), 6);
    EXPECT_FLOAT_EQ(p.LZazorBorder(-1, teAfterLayout), 0.0f);
    // An index out of range gives a rectangle of zeros, unlike a slot that exists but has no form,
    // which gives the whole sheet.
    ExpectRect(p.RectBorder(7, teAfterLayout), 0, 0, 0, 0);
}

TEST_F(PageFormat, ZonesWithoutOrUnderATitleBlock) {
    {
        // 185 x 287 is exactly the size of the frame line: 170 + 15 wide and 272 + 15 high.
        const std::string own = OwnLibrary(185, 287);
        TePageFormatInfo p(true, false, 4, 1, false, 0, 0, own.c_str(), 1, own.c_str(), 2, nullptr, 0,
                           nullptr);
        ExpectRect(p.RectFrame(0, teMainLayout), 0, 0, 155, -257, "no title block");
        ExpectRect(p.RectBorder(0, teMainLayout), -15, 15, 170, -272);
        // A table covering the frame line leaves a zone of no height.
        ExpectRect(p.RectFrame(1, teMainLayout), 0, 0, 155, 0, "covered");
        EXPECT_EQ(p.GetLayout(2, teMainLayout), nullptr);
    }
    // The block above has already destroyed its page format. The old file is removed before
    // OwnLibrary writes another one under the same name.
    std::filesystem::remove(dir.file("own.lyt"));
    // A table inside the zone touching none of its edges shrinks nothing.
    const std::string own = OwnLibrary(20, 10, -50, 50);
    TePageFormatInfo p(true, false, 4, 1, false, 0, 0, own.c_str(), 2, nullptr, 0, nullptr, 0, nullptr);
    // The bottom is -257 again, the same as for the form without a title block.
    ExpectRect(p.RectFrame(0, teMainLayout), 0, 0, 155, -257);
}

TEST_F(PageFormat, AdditionalSheetsAndOptions) {
    TeOptionsStyles options(nullptr);
    options.firstForm.libName = path.c_str();
    options.evenForm.libName = path.c_str();
    options.oddForm.libName = path.c_str();
    options.addForms.value.before.Add(new AddFormArrayItem{path, 4.0});
    options.addForms.value.after.Add(new AddFormArrayItem{path, 9.0}); // no such form
    TePageFormatInfo p(options);
    ASSERT_EQ(p.BeforeCount(), 1u);
    // The missing form 9 still takes its slot, so the count follows the list of requests and not
    // the forms found.
    ASSERT_EQ(p.AfterCount(), 1u);
    // Form 4 has a title block too, so the zone ends at -202 as in the worked example.
    ExpectRect(p.RectFrame(0, teBeforeLayout), 0, 0, 155, -202);
    EXPECT_TRUE(p.GetStamp(0, teBeforeLayout));
    ExpectRect(p.RectFrame(0, teAfterLayout), 0, 0, 210, -297, "the sheet");
    EXPECT_EQ(p.PenTypeExternal(0, teAfterLayout), 6);
    // Init again rebuilds everything.
    p.Init(true, false, 4, 1, false, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
    EXPECT_EQ(p.BeforeCount(), 0u);
    EXPECT_EQ(p.GetStamp(0, teMainLayout), nullptr);
}

TEST(PageCorners, TurnedSheets) {
    // Format 3 upright is a turned sheet and format 4 upright is not, as the size table above
    // shows, so the pair covers both branches.
    TePageFormatInfo turned(true, false, 3, 1, false, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
    TePageFormatInfo flat(true, false, 4, 1, false, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
    int corner = 9, angle = 1;
    // On the turned sheet corner 9 becomes 7 and the angle goes from 1 to 2; on the flat one the
    // same input gives corner 6 and keeps its angle.
    turned.ConvertCornerAndAngle(corner, angle, true);
    EXPECT_EQ(corner, 7);
    EXPECT_EQ(angle, 2);
    corner = 9, angle = 1;
    flat.ConvertCornerAndAngle(corner, angle, true);
    EXPECT_EQ(corner, 6);
    EXPECT_EQ(angle, 1);
    corner = 5, angle = 1;
    // With false as the last argument even a turned sheet leaves corner and angle alone.
    turned.ConvertCornerAndAngle(corner, angle, false);
    EXPECT_EQ(corner, 5);
    EXPECT_EQ(angle, 1);
}

TEST(PageCorners, SystemCellIds) {
    // plain is the answer expected with false as second argument, withPage the one with true. Just
    // 0xC007 differs between them. 0x0007 has the same low bits without the two top ones and is
    // refused both ways.
    struct Case {
        unsigned id;
        bool plain, withPage;
    } cases[] = {{0xC007, false, true},  {0xC008, true, true},   {0xC020, true, true},
                 {0xC02B, true, true},   {0xC02C, true, true},   {0xC02D, true, true},
                 {0x8006, false, false}, {0x8002, false, false}, {0x8003, false, false},
                 {0x0007, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsSystemIdCell(c.id, false), c.plain) << std::hex << c.id;
        EXPECT_EQ(IsSystemIdCell(c.id, true), c.withPage) << std::hex << c.id;
    }
}

TEST_F(PageFormat, FormNumbersThatAreNoIntNameNoForm) {
    AddFormArray more;
    more.before.Add(new AddFormArrayItem{path, -1e300});
    // Converting a double to int is undefined when the value does not fit or is NaN, so such
    // numbers have to be sorted out before the conversion. The valid 3.0 shows that bad neighbours
    // do not spoil a good form.
    TePageFormatInfo p(true, false, 4, 1, false, 0, 0, path.c_str(), 1e300, path.c_str(), std::nan(""),
                       path.c_str(), 3.0, &more);
    EXPECT_EQ(p.GetLayout(0, teMainLayout), nullptr);
    EXPECT_EQ(p.GetLayout(1, teMainLayout), nullptr);
    EXPECT_TRUE(p.GetLayout(2, teMainLayout));
    // The additional sheet keeps its slot although its number is unusable, and its zone is then
    // the whole sheet.
    ASSERT_EQ(p.BeforeCount(), 1u);
    EXPECT_EQ(p.GetLayout(0, teBeforeLayout), nullptr);
    ExpectRect(p.RectFrame(0, teBeforeLayout), 0, 0, 210, -297);
}

}  // namespace
}  // namespace page_format_test
