/*
 * Checks leader annotations: where signs sit on their branches, how numbered texts are edited,
 * which shelves and outlines a rebuild yields, and how the objects travel through a stream. Most
 * tests set public fields, add branches and texts, call Rebuild, and then read the primitives,
 * branch points and text placements it produced. Rebuild has to come between a change and its
 * check, because the derived geometry follows the fields at that step. Drawing is watched through
 * a symbol spy that records placements, except in the last test, which paints real pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "drawing/annotations/leader.h"
#include "drawing/model/doc_options.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "storage/containers/stream_forms.h"
#include "platform/gdi/gdi.h"
#include "tests/drawing/annotations/ann_fixture.h"
#include "tests/drawing/shapes/shapes_fixture.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace leader_test {

using namespace ann_test;

namespace {

// The stream test reads the 51 back from the saved bytes, so the number matters there as well as
// for drawing.
const WsStyleId kArrow(51, WsStyleId::wsOptionStyle);

// Builds a branch on the heap from a list of points; the caller either wraps it in a smart pointer
// or adds it to a leader's branch array. The tip is set to the last point because a rebuild pulls
// the end of the polyline to the tip. An empty list leaves the tip alone, since a[-1] would be out
// of range.
MdLeaderBranch* Branch(std::initializer_list<MbCartPoint> pts) {
    SArray<MbCartPoint> a(0, 4);
    for (const MbCartPoint& p : pts) a.Add(p);
    auto* b = new MdLeaderBranch(kArrow, a, 0);
    if (a.Count()) b->tip = a[a.Count() - 1];
    return b;
}

// A text whose first frame is w wide (0 ... w) and 5 high.
TaText* Text(double w, const char* s = "x") {
    // The frame edges are overwritten by hand, so that expected coordinates follow from w and do
    // not hang on the metrics of a font.
    auto* t = new TaText(MbPlacement(), false, 5, s);
    TeTextFrame& f = *t->GetText()->frames[0];
    f.left = 0;
    f.right = float(w);
    return t;
}

// Collects the text line by line for comparison with a list of strings. An empty slot becomes
// "<null>", so that it shows up as a mismatch instead of being dereferenced.
std::vector<std::string> Lines(const TaText* t) {
    std::vector<std::string> out;
    for (TeTextLine* l : t->GetText()->lines) out.push_back(l ? l->text : "<null>");
    return out;
}

// The cast to a polyline is unchecked, so pass a primitive known to be one, such as the triangle
// of the brand leader.
MbCartPoint Point(const TaCurve& c, int i) {
    MbCartPoint p;
    static_cast<const MdPolyline&>(c).polyline.GetPoint(i, p);
    return p;
}

// A sign position is kept as a segment index and a percentage, and read back as segment plus
// percent / 100. On the branch below, (10, 2.5) is a quarter of the way up segment 1, which gives
// 1 + 0.25 = 1.25. Before a position is set there is nothing to read, and the call returns false.
TEST(MdLeaderBranch, SignPositions) {
    const std::unique_ptr<MdLeaderBranch> made(Branch({{0, 0}, {10, 0}, {10, 10}}));
    MdLeaderBranch& b = *made;
    double t = -1;
    EXPECT_FALSE(b.GetSignPos(t));
    b.SetSignPos(MbCartPoint(0, 0));
    // The ends of the branch are not stored as 0 and 100: the start gives 1 percent and the far
    // end 98.
    EXPECT_EQ(b.signSegment, 0);
    EXPECT_EQ(b.signPercent, 1);
    b.SetSignPos(MbCartPoint(10, 10));
    EXPECT_EQ(b.signSegment, 1);
    EXPECT_EQ(b.signPercent, 98);
    b.SetSignPos(MbCartPoint(10, 2.5));
    ASSERT_TRUE(b.GetSignPos(t));
    EXPECT_NEAR(t, 1.25, 1e-12);
    // One point makes no segment, so even after a position is set there is none to return.
    const std::unique_ptr<MdLeaderBranch> single(Branch({{1, 1}}));
    MdLeaderBranch& one = *single;
    one.SetSignPos(MbCartPoint(1, 1));
    EXPECT_FALSE(one.GetSignPos(t));
}

// With no stored position, the sign goes on the last segment, halfway along it but at most 15 from
// the tip: 20 gives 10, while 40 gives 15 instead of 20. A segment of 8 still gets a sign, one of
// 7.9 does not.
TEST(MdBaseLeader, SignsByLastSegmentLength) {
    TestView view;
    struct Case {
        double length;
        bool drawn;
        double fromTip;
    } cases[] = {{8, true, 4}, {40, true, 15}, {7.9, false, 0}, {20, true, 10}};
    for (const Case& c : cases) {
        MdLeader leader(view, kArrow);
        leader.signStyle = WsStyleId(0, WsStyleId::wsOptionStyle);
        // The last segment runs from (0, 10) to (length, 10), so its length is the number under
        // test and the first segment must not influence the result.
        leader.branches.Add(Branch({{0, 0}, {0, 10}, {c.length, 10}}));
        leader.Rebuild(&view);
        // The spy takes down each symbol with its place and direction. Arrows pass through it too,
        // which is why the loop below picks out the sign's own style.
        shapes_test::SymbolSpy symbols;
        symbols.draw = false;
        model_test::PaintScope scope;
        leader.JustOut();
        size_t signs = 0;
        for (const auto& s : symbols.placed)
            if (s.symbol == leader.signStyle) {
                ++signs;
                ExpectPoint(s.at, c.length - c.fromTip, 10);
                // The sign faces back along the segment, from the tip towards the start.
                EXPECT_NEAR(s.direction.x, -1.0, 1e-12);
            }
        EXPECT_EQ(signs, c.drawn ? 1u : 0u);
        if (!c.drawn) continue;
        // The stored parameter holds when the branch changes.
        MdLeaderBranch& b = *leader.branches[0];
        // Drawing has filled in the segment and the percentage. Moving the tip to twice the length
        // must keep both, so the sign slides in proportion: for a length of 8 the stored 50
        // percent puts it at 16 x 0.5 = 8.
        const uint8_t seg = b.signSegment, pct = b.signPercent;
        EXPECT_EQ(seg, 1);
        b.tip = MbCartPoint(c.length * 2, 10);
        leader.Rebuild(&view);
        // The spy is emptied first, so that index 0 below is a symbol from the second drawing.
        symbols.placed.clear();
        leader.JustOut();
        EXPECT_EQ(b.signSegment, seg);
        EXPECT_EQ(b.signPercent, pct);
        ExpectPoint(symbols.placed[0].at, 2 * c.length * pct / 100.0, 10);
    }
    // Symbol 67 once at the origin, whatever the branches; no sign on a
    // branch of one point.
    MdLeader leader(view, kArrow);
    leader.signStyle = WsStyleId(67, WsStyleId::wsOptionStyle);
    leader.branches.Add(Branch({{0, 0}, {30, 0}}));
    leader.branches.Add(Branch({{0, 0}, {0, 30}}));
    leader.Rebuild(&view);
    shapes_test::SymbolSpy symbols;
    symbols.draw = false;
    model_test::PaintScope scope;
    leader.PutSignOnBranches();
    ASSERT_EQ(symbols.placed.size(), 1u);
    ExpectPoint(symbols.placed[0].at, 0, 0);
    MbCartPoint p;
    leader.branches.Add(Branch({{5, 5}}));
    // Index 2 is the branch of one point just added.
    EXPECT_FALSE(leader.GetSignOnBranchPlace(2, p, nullptr));
}

// Numbers live as text lines in text 0, and the edits work on those lines. Setting a number fills
// an empty line if there is one and otherwise adds a line, then leaves the list in rising order.
// The helper clears the text first, so the cases do not affect each other.
TEST(MdBaseLeader, PositionNumbers) {
    TestView view;
    MdPositionLeader leader(view);
    auto set = [&](std::initializer_list<const char*> lines) {
        leader.ClearText();
        for (const char* s : lines) leader.AddStr(s);
    };
    set({"3", "", "12"});
    leader.SetPos(7);
    EXPECT_EQ(Lines(leader.texts[0]), (std::vector<std::string>{"3", "7", "12"}));
    set({"12", "3"});
    leader.SetPos(7);
    EXPECT_EQ(Lines(leader.texts[0]), (std::vector<std::string>{"3", "7", "12"}));
    set({"12", "3"});
    // Zero adds an empty line and leaves the order as it was: 12 stays ahead of 3.
    leader.SetPos(0);
    EXPECT_EQ(Lines(leader.texts[0]), (std::vector<std::string>{"12", "3", ""}));
    set({"5", "2", "5", "x"});
    // Sorting also cleans the list: the second 5 goes as a duplicate and "x" goes because it holds
    // no number.
    leader.SortText();
    EXPECT_EQ(Lines(leader.texts[0]), (std::vector<std::string>{"2", "5"}));
    // Values beyond 16 bits or below 1 are not numbers.
    set({"70000", "-1", "4"});
    leader.SortText();
    EXPECT_EQ(Lines(leader.texts[0]), (std::vector<std::string>{"4"}));
    set({"70000", "9"});
    // 4464 is 70000 - 65536, the value 70000 would take if it were cut to 16 bits. The list must
    // end as 5 and 9, with 70000 gone.
    leader.SetPos(4464, 5);
    EXPECT_EQ(Lines(leader.texts[0]), (std::vector<std::string>{"5", "9"}));
    // With two arguments the first is the number to look for and the second its replacement.
    leader.SetPos(9, 8);
    EXPECT_EQ(Lines(leader.texts[0]), (std::vector<std::string>{"5", "8"}));
    // Old number 0 stands for a line that holds no number.
    set({"4", "x"});
    leader.SetPos(0, 6);
    EXPECT_EQ(Lines(leader.texts[0]), (std::vector<std::string>{"4", "6"}));
    // 65535 is the largest number accepted; one more parses as 0, the same result that marks a
    // line without a number.
    EXPECT_EQ(ParsePositionNumber("65535"), 65535u);
    EXPECT_EQ(ParsePositionNumber("65536"), 0u);
}

// The shelf is as long as the wider text plus 2 at either end: 30 + 4 = 34, with the text of 20
// having no say. Reversed, it runs to -34 and the text begins at -34 + 2 = -32. Vertical, the same
// lengths are laid along y.
TEST(MdLeader, ShelfAndTexts) {
    TestView view;
    struct Case {
        uint8_t flags;
        double ex, ey, text1x, text1y;
    } cases[] = {
        {0, 34, 0, 2, 0},
        {MdBaseLeader::kReversed, -34, 0, -32, 0},
        {MdBaseLeader::kVertical, 0, 34, 0, 2},
    };
    for (const Case& c : cases) {
        MdLeader leader(view, kArrow);
        leader.leaderFlags = c.flags;
        leader.SetText(0, Text(20));
        leader.SetText(1, Text(30));
        leader.Rebuild(&view);
        ASSERT_EQ(leader.primitives.Count(), 1u);
        // The shelf starts at the leader's origin in all three cases; the flags change just where
        // it ends.
        ExpectPoint(Limit(*leader.primitives[0], 1), 0, 0);
        ExpectPoint(Limit(*leader.primitives[0], 2), c.ex, c.ey);
        const MbCartPoint o = leader.texts[1]->GetPlacement().GetOrigin();
        if (c.flags & MdBaseLeader::kVertical)
            EXPECT_NEAR(o.y, c.text1y, 1e-9);
        else
            EXPECT_NEAR(o.x, c.text1x, 1e-9);
        // Text 0 stands above the shelf, text 1 below it.
        const MbCartPoint o0 = leader.texts[0]->GetPlacement().GetOrigin();
        if (!(c.flags & MdBaseLeader::kVertical)) {
            EXPECT_GT(o0.y, 0.0);
            EXPECT_LT(o.y, 0.0);
        }
    }
    // Without texts 0 and 1: a shelf of zero length; with bit 0 symbol 61 at
    // its start and branches starting 2 from the origin.
    MdLeader bare(view, kArrow);
    bare.leaderFlags = MdBaseLeader::kSymbolAtShelf;
    bare.branches.Add(Branch({{0, 0}, {0, 20}}));
    bare.Rebuild(&view);
    const auto& shelf = static_cast<const MdAnnLineSeg&>(*bare.primitives[0]);
    EXPECT_EQ(shelf.beginTerminator, WsStyleId(61, WsStyleId::wsOptionStyle));
    ExpectPoint(Limit(shelf, 2), 0, 0);
    ExpectPoint(bare.branches[0]->Point(0), 0, 2);
    ExpectPoint(bare.branches[0]->Point(1), 0, 20);
    // A tip that is not a number leaves the branch's end where it was.
    bare.branches[0]->tip = MbCartPoint(std::nan(""), 1);
    bare.Rebuild(&view);
    ExpectPoint(bare.branches[0]->Point(1), 0, 20);
    // Degenerate only with neither branches nor primitives.
    MdLeader empty(view, kArrow);
    EXPECT_TRUE(empty.IsDegenerate());
    empty.branches.Add(Branch({{0, 0}, {1, 1}}));
    EXPECT_FALSE(empty.IsDegenerate());
}

TEST(MdLeader, TextsOnBranchesCountOnlyWithBranches) {
    TestView view;
    MdLeader leader(view, kArrow);
    // All four slots are filled before there is a branch. Slots 0 and 1 belong to the shelf and
    // count at once; 2 and 3 belong to a branch and become valid when one is added.
    for (int i = 0; i < 4; ++i) leader.SetText(i, Text(5));
    leader.SetText(4, Text(5)); // out of range: deleted
    EXPECT_EQ(leader.GetText(4, false), nullptr);
    EXPECT_TRUE(leader.TextIsValid(1));
    EXPECT_FALSE(leader.TextIsValid(2));
    leader.branches.Add(Branch({{0, 0}, {-20, -20}, {-40, -20}}));
    leader.Rebuild(&view);
    EXPECT_TRUE(leader.TextIsValid(3));
    // Texts 2 and 3 centred on the last segment, above and below it.
    const MbCartPoint a = leader.texts[2]->GetPlacement().GetOrigin();
    const MbCartPoint b = leader.texts[3]->GetPlacement().GetOrigin();
    // The last segment spans x from -20 to -40, so its middle is -30; a text 5 wide centred there
    // starts at -32.5.
    EXPECT_NEAR(a.x, -32.5, 1e-9);
    EXPECT_GT(a.y, -20.0);
    EXPECT_LT(b.y, -20.0);
    // The segment runs leftwards, yet the text axis points right, so the text is not turned upside
    // down.
    EXPECT_NEAR(leader.texts[2]->GetPlacement().GetAxisX().x, 1.0, 1e-12);
}

TEST(MdMarkAndBrandLeaders, Outlines) {
    TestView view;
    MdMarkLeader mark(view);
    EXPECT_EQ(mark.GetObjType(), mdt_MarkLeader);
    ASSERT_NE(mark.texts[0], nullptr);
    EXPECT_EQ(Lines(mark.texts[0])[0], "\xEF.1");
    mark.branches.Add(Branch({{0, 0}, {30, 40}}));
    mark.Rebuild(&view);
    ASSERT_EQ(mark.primitives.Count(), 1u);
    const auto* circle = dynamic_cast<const MdAnnCircle*>(mark.primitives[0]);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->style, WsStyleId(0, WsStyleId::wsOptionStyle));
    EXPECT_NEAR(circle->circle.GetRadius(), 6.0, 1e-12);
    // The branch leaves the circle where it crosses it: the direction (30, 40) / 50 is (0.6, 0.8),
    // and times the radius 6 that is (3.6, 4.8).
    ExpectPoint(mark.branches[0]->Point(0), 3.6, 4.8);
    // A mark text wider than 9 is narrowed to 9 and widens back.
    mark.SetText(0, new TaText(MbPlacement(), false, 6, "WWWWWWWWWWWW"));
    const double natural =
        mark.texts[0]->GetText()->frames[0]->right - mark.texts[0]->GetText()->frames[0]->left;
    ASSERT_GT(natural, 9.0);
    mark.Rebuild(&view);
    TeBaseText& t = *mark.texts[0]->GetText();
    EXPECT_LE(t.frames[0]->right - t.frames[0]->left, 9.0 + 1e-6);
    EXPECT_GT(t.frames[0]->right - t.frames[0]->left, 8.0);
    EXPECT_LT(t.lines[0]->widthScale, 1.0f);
    // The new short string comes while the line still has its narrowed factor. After Reformat has
    // brought the frame up to date, fitting must raise the factor to 1 again, not just leave a
    // text that already fits.
    t.lines[0]->SetNewStr("W", false);
    mark.texts[0]->Reformat();
    FitTextToWidth(*mark.texts[0], 9.0);
    EXPECT_NEAR(t.lines[0]->widthScale, 1.0f, 1e-6);

    // A text of zero width keeps its width factor.
    TaText empty(MbPlacement(), false, 6, "");
    // A zero width cannot serve as a divisor for the new factor, so fitting returns 0 and changes
    // nothing.
    empty.GetText()->frames[0]->left = empty.GetText()->frames[0]->right = 0.0f;
    EXPECT_EQ(FitTextToWidth(empty, 9.0), 0.0);
    EXPECT_EQ(empty.GetText()->lines[0]->widthScale, 1.0f);

    MdBrandLeader brand(view);
    EXPECT_EQ(brand.GetObjType(), mdt_BrandLeader);
    brand.Rebuild(&view);
    // Half the base of a triangle 15 high with angles of 60 degrees: 15 / 1.732 = 8.66. The
    // corners are then (0, 0), (2q, 0) and (q, 15). The text may be q wide, which is the
    // triangle's width at half its height.
    const double q = 15.0 / std::tan(std::numbers::pi / 3);
    const auto& tri = *brand.primitives[0];
    ExpectPoint(Point(tri, 0), 0, 0);
    EXPECT_NEAR(Point(tri, 1).x, 2 * q, 1e-5);
    EXPECT_NEAR(Point(tri, 2).x, q, 1e-5);
    EXPECT_NEAR(Point(tri, 2).y, 15, 1e-9);
    const TeBaseText& bt = *brand.texts[0]->GetText();
    EXPECT_LE(bt.frames[0]->right - bt.frames[0]->left, q + 0.05);
    EXPECT_LE(brand.texts[0]->GetPlacement().GetOrigin().y, 1.0 + 1e-9);
    brand.leaderFlags = MdBaseLeader::kReversed;
    brand.Rebuild(&view);
    EXPECT_NEAR(Point(*brand.primitives[0], 1).x, -2 * q, 1e-5);
}

// One object goes through several shapes in turn, and branches keep the points that earlier
// rebuilds gave them, so the order of the steps below matters.
TEST(MdChangeLeader, SignShapesAndBranches) {
    TestView view;
    MdChangeLeader c(view);
    EXPECT_EQ(c.GetObjType(), mdt_ChangeLeader);
    EXPECT_EQ(Lines(c.GetText(0, true))[0], "1");
    c.signShape = 2;
    c.bracketKind = 1;
    c.SetText(0, Text(3, "3"));
    c.Rebuild(&view);
    // The second argument picks the form of the text: false gives it with its brackets, true gives
    // the bare number. The brackets must not pile up over repeated rebuilds, which the next kind,
    // with blanks in their place, confirms.
    EXPECT_EQ(Lines(c.GetText(0, false))[0], "(3)");
    EXPECT_EQ(Lines(c.GetText(0, true))[0], "3");
    c.bracketKind = 5;
    c.Rebuild(&view);
    EXPECT_EQ(Lines(c.GetText(0, false))[0], " 3 ");
    EXPECT_EQ(c.primitives.Count(), 0u);
    // Square of side 7: a branch's second point inside goes 5 beyond it.
    c.signShape = 0;
    c.signSize = 7.0f;
    c.stubLength = 5.0f;
    c.branches.Add(Branch({{0, 0}, {2, 0}, {50, 0}}));
    c.branches[0]->tip = MbCartPoint(50, 0);
    c.Rebuild(&view);
    ASSERT_EQ(c.primitives.Count(), 1u);
    // The square is centred on the origin, so its edge is at 7 / 2 = 3.5. The second point at x =
    // 2 lies inside and is moved to 3.5 + 5 = 8.5.
    ExpectPoint(c.branches[0]->Point(0), 3.5, 0);
    ExpectPoint(c.branches[0]->Point(1), 8.5, 0);
    // fullLeader 0: the outline point and one 5 further.
    c.fullLeader = 0;
    c.branches.Add(Branch({{0, 0}, {0, 20}, {10, 30}, {10, 40}}));
    c.Rebuild(&view);
    // Four points have been cut down to two, and the branch keeps just these afterwards.
    ASSERT_EQ(c.branches[1]->PointCount(), 2);
    ExpectPoint(c.branches[1]->Point(0), 0, 3.5);
    ExpectPoint(c.branches[1]->Point(1), 0, 8.5);
    // Other shapes draw no outline and start at the origin.
    c.signShape = 7;
    c.Rebuild(&view);
    EXPECT_EQ(c.primitives.Count(), 0u);
    ExpectPoint(c.branches[0]->Point(0), 0, 0);
    // Circle: the branch starts on it (the stub's end follows the tip).
    c.signShape = 1;
    c.Rebuild(&view);
    const MbCartPoint d = c.branches[1]->Point(0);
    EXPECT_NEAR(std::hypot(d.x, d.y), 3.5, 1e-9);
    // The cut branch now heads for its tip at (10, 40), so the start on the circle has y equal to
    // four times x.
    EXPECT_NEAR(d.x * 4, d.y, 1e-9);
    // A zero stub keeps finite points.
    c.stubLength = 0.0f;
    c.Rebuild(&view);
    EXPECT_TRUE(std::isfinite(c.branches[1]->Point(1).y));
}

TEST(MdPositionLeader, ShelvesAndTransforms) {
    TestView view;
    MdPositionLeader p(view);
    EXPECT_EQ(Lines(p.texts[0]), std::vector<std::string>{"1"});
    p.AddStr("2");
    p.AddStr("3");
    p.Rebuild(&view);
    // Three shelves, one for each number, and then the stroke that joins the column.
    ASSERT_EQ(p.primitives.Count(), 4u);
    ExpectPoint(Limit(*p.primitives[0], 1), 0, 0); // the first number's shelf
    ExpectPoint(Limit(*p.primitives[3], 1), 0, 0); // the column's stroke
    EXPECT_NEAR(Limit(*p.primitives[3], 2).x, 0, 1e-12);
    EXPECT_LT(Limit(*p.primitives[3], 2).y, 0);
    p.leaderFlags = MdBaseLeader::kVertical;
    p.Rebuild(&view);
    // Vertical turns the stacking round: the last number sits at the origin and the first is above
    // it, where before the column hung down from the first.
    EXPECT_NEAR(Limit(*p.primitives[2], 1).y, 0, 1e-9); // the third through the origin
    EXPECT_GT(Limit(*p.primitives[0], 1).y, 0);
    struct Case {
        MbMatrix m;
        uint8_t toggled;
    } cases[] = {
        {Translation(5, 5), 0},
        {MirrorY(), MdBaseLeader::kReversed},
        {[] {
             MbMatrix m;
             m.ScaleY(-1.0);
             return m;
         }(),
         MdBaseLeader::kVertical},
    };
    for (const Case& c : cases) {
        MdPositionLeader q(view);
        // Both matrices are the same, so the outcome does not depend on which one the flags are
        // taken from. The flags start at 0, so what is left afterwards is exactly what was
        // toggled.
        q.Transform(c.m, c.m);
        EXPECT_EQ(q.leaderFlags, c.toggled);
    }
}

TEST(MdBaseLeader, StreamLayout) {
    TestView view;
    MdLeader leader(view, kArrow);
    leader.signStyle = WsStyleId(0, WsStyleId::wsOptionStyle);
    leader.leaderFlags = 0x09;
    leader.branches.Add(Branch({{0, 0}, {40, 0}}));
    leader.SetText(0, Text(10));
    leader.Rebuild(&view);
    leader.branches[0]->SetSignPos(MbCartPoint(20, 0));
    const auto bytes = model_test::Bytes([&](writer& out) { MdLeader::Write(out, &leader); });
    // The parts are written on their own to learn their sizes, so the offsets below follow the
    // stream and need no fixed numbers.
    const auto base = model_test::Bytes([&](writer& out) { MdVplAnnObj::Write(out, &leader); });
    const auto prims = model_test::Bytes([&](writer& out) { out << leader.primitives; });
    const auto poly = model_test::Bytes([&](writer& out) { out.writeObject(&leader.branches[0]->polyline); });
    size_t at = base.size();
    EXPECT_EQ(bytes[at] | bytes[at + 1] << 8, 51);
    EXPECT_EQ(bytes[at + 2] | bytes[at + 3] << 8, 0);
    // Past the two styles, 2 bytes each, and the primitives, the branch array begins: one byte, a
    // count of 4 bytes, and a presence byte before each branch.
    at += 4 + prims.size();
    EXPECT_EQ(bytes[at], 1);     // owns
    EXPECT_EQ(bytes[at + 1], 1); // count
    EXPECT_EQ(bytes[at + 5], 1); // present
    double tip = 0;
    std::memcpy(&tip, bytes.data() + at + 6, 8);
    EXPECT_EQ(tip, 40.0);
    // 6 bytes of array header and presence mark, 16 for the two doubles of the tip, then the
    // polyline. The sign bytes follow: 20 out of 40 is 50 percent of segment 0.
    at += 6 + 16 + poly.size();
    EXPECT_EQ(bytes[at], 0);      // segment
    EXPECT_EQ(bytes[at + 1], 50); // percent
    EXPECT_EQ(bytes.back(), 0x09);

    MdLeader read{TapeInit{}};
    model_test::FromBytes(bytes, [&](reader& in) {
        MdLeader::Read(in, &read);
        EXPECT_TRUE(in.good());
        EXPECT_EQ(in.remaining(), 0u);
    });
    ASSERT_EQ(read.branches.Count(), 1u);
    EXPECT_EQ(read.branches[0]->signPercent, 50);
    ASSERT_NE(read.texts[0], nullptr);
    EXPECT_EQ(read.texts[1], nullptr);
    EXPECT_EQ(read.leaderFlags, 0x09);
    // Before 0x0590001F the branches carry no sign bytes.
    std::vector<uint8_t> old = bytes;
    // Here the offset still points at the segment byte. With two bytes removed, a reader that
    // expected them would eat into the texts, and the check for nothing remaining would fail.
    old.erase(old.begin() + long(at), old.begin() + long(at) + 2);
    MdLeader older{TapeInit{}};
    model_test::FromBytes(
        old,
        [&](reader& in) {
            MdLeader::Read(in, &older);
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.remaining(), 0u);
        },
        0x0590001E);
    double t = 0;
    ASSERT_EQ(older.branches.Count(), 1u);
    EXPECT_FALSE(older.branches[0]->GetSignPos(t));
    // Truncated streams: an error, the branches read so far, no crash.
    ReadTruncated<MdLeader>(bytes, 7, view, [&](MdLeader& part) {
        part.Rebuild(&view);
        for (MdLeaderBranch* b : part.branches) EXPECT_NE(b, nullptr);
    });
    // Absent records leave no slot; a huge count allocates nothing.
    std::vector<uint8_t> absent(bytes.begin(), bytes.begin() + long(base.size() + 4 + prims.size()));
    // One byte of header, the count 0x7FFFFFFF with its low byte first, and three marks for absent
    // branches, after which the data ends.
    for (uint8_t v : {1, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0}) absent.push_back(v);
    MdLeader sparse{TapeInit{}};
    model_test::FromBytes(absent, [&](reader& in) { MdLeader::Read(in, &sparse); });
    EXPECT_EQ(sparse.branches.Count(), 0u);
}

TEST(MdChangeLeader, Stream) {
    TestView view;
    MdChangeLeader c(view);
    c.signShape = 0;
    c.bracketKind = 2;
    c.fullLeader = 0;
    c.signSize = 9.0f;
    c.stubLength = 3.0f;
    const auto bytes = model_test::Bytes([&](writer& out) { MdChangeLeader::Write(out, &c); });
    float stub = 0;
    // The object's own data closes the stream with 11 bytes: shape, brackets and the full flag at
    // one byte each, then the sign size and the stub as floats of 4 bytes.
    std::memcpy(&stub, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(stub, 3.0f);
    EXPECT_EQ(bytes[bytes.size() - 11], 0); // shape
    EXPECT_EQ(bytes[bytes.size() - 10], 2); // brackets
    EXPECT_EQ(bytes[bytes.size() - 9], 0);  // full
    MdChangeLeader read{TapeInit{}};
    model_test::FromBytes(bytes, [&](reader& in) { MdChangeLeader::Read(in, &read); });
    EXPECT_EQ(read.signSize, 9.0f);
    EXPECT_EQ(Lines(read.GetText(0, true))[0], "1");
    // Older streams take the current options, not the defaults.
    const float saved = GrDocOpt::Current()->f14129.value;
    // The options are shared by the whole process, so the old value is put back after the read. 11
    // differs from the 9 that was saved, which shows where the size came from.
    GrDocOpt::Current()->f14129 = 11.0f;
    MdChangeLeader old{TapeInit{}};
    model_test::FromBytes(
        std::vector<uint8_t>(bytes.begin(), bytes.end() - 11),
        [&](reader& in) {
            MdChangeLeader::Read(in, &old);
            EXPECT_TRUE(in.good());
        },
        0x05900040);
    GrDocOpt::Current()->f14129 = saved;
    EXPECT_EQ(old.signSize, 11.0f);
}

TEST(Leaders, PaintedIntoABitmap) {
    TestView view;
    constexpr double k = 2.0;
    PixelScope scope(200, 200, k);
    MdMarkLeader mark(view);
    mark.SetPlacement(MbPlacement(MbCartPoint(30, 30), MbVector(1, 0), MbVector(0, 1)));
    mark.branches.Add(Branch({{0, 0}, {60, 30}}));
    // The tip is given in the coordinates outside the leader, while the branch points are local:
    // (60, 30) from a leader placed at (30, 30) is (90, 60). The tests above place their leaders
    // at the origin, where the two agree.
    mark.branches[0]->tip = MbCartPoint(90, 60);
    mark.Rebuild(&view);
    mark.Out();
    plat::WriteDCToPng(scope.dc->GetHDC(), std::string(Z5_BINARY_DIR) + "/leader_painted.png");
    const auto px = [&](double x) { return int(std::lround(x * k)); };
    // Drawing has y upwards and the bitmap has it downwards, so y is counted from the bottom of
    // the 200 pixels.
    const auto py = [&](double y) { return int(std::lround(200 - y * k)); };
    // The circle has its centre at x = 30 and radius 6, so its outline crosses that height at 36
    // and 24.
    EXPECT_TRUE(scope.InkNear(px(36), py(30), 1));  // the circle
    EXPECT_TRUE(scope.InkNear(px(24), py(30), 1));  // the circle
    EXPECT_TRUE(scope.InkNear(px(88), py(59), 2));  // the tip
    EXPECT_FALSE(scope.InkNear(px(30), py(80), 3)); // nothing above
}

} // namespace

}  // namespace leader_test
