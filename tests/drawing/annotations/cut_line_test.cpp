/*
 * Checks how a cut line turns model points into separate strokes and view arrows, and how it
 * stores, copies and paints them. Each test first pins two global document options through a guard
 * object, because the stroke and arrow lengths come from them, and then adds points one at a time
 * to an object bound to a test view. Expected line coordinates are in the view frame, while the
 * stored points stay in the model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "drawing/annotations/cut_line.h"
#include "drawing/model/doc_options.h"
#include "platform/gdi/gdi.h"
#include "tests/drawing/annotations/ann_fixture.h"
#include "tests/drawing/shapes/shapes_fixture.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace cut_line_test {

using namespace ann_test;

namespace {

// The stroke length and the view-arrow length for one test.
struct CutOptions {
    CutOptions(float stroke, float arrow)
        : savedStroke(GrDocOpt::Current()->f14098.value), savedArrow(GrDocOpt::Current()->f14095.value) {
        GrDocOpt::Current()->f14098 = stroke;
        GrDocOpt::Current()->f14095 = arrow;
    }
    // Runs also when a failed ASSERT leaves the test early, so the changed lengths cannot leak
    // into later tests.
    ~CutOptions() {
        GrDocOpt::Current()->f14098 = savedStroke;
        GrDocOpt::Current()->f14095 = savedArrow;
    }
    float savedStroke, savedArrow;
};

// The flag is set before the first point, since lines are built as points arrive and the arrow
// side depends on it.
std::unique_ptr<MdCutLine> Cut(MdAbstractView& view, std::initializer_list<MbCartPoint> pts,
                               bool reversed = false) {
    auto c = std::make_unique<MdCutLine>(&view);
    if (reversed) c->flags |= MdCutLine::kReversed;
    for (const MbCartPoint& p : pts) c->AddPoint(p);
    return c;
}

// The ends are compared in order, so a segment running the other way fails; arrows carry their
// symbol at limit 2.
void ExpectLine(const MdAnnLineSeg& s, double x1, double y1, double x2, double y2) {
    ExpectPoint(Limit(s, 1), x1, y1);
    ExpectPoint(Limit(s, 2), x2, y2);
}

TEST(MdCutLine, StraightPathStrokesAndArrows) {
    CutOptions options(12.0f, 15.0f);
    TestView view;
    for (bool reversed : {false, true}) {
        const auto c = Cut(view, {{0, 0}, {100, 0}}, reversed);
        ASSERT_EQ(c->lines.Count(), 4u);
        // Reversing only moves the arrow tails to the other side, from y = 15 to -15; the strokes
        // and the arrow tips stay where they are.
        const double y = reversed ? -15 : 15;
        ExpectLine(*c->lines[0], -12, 0, 0, 0);
        ExpectLine(*c->lines[1], 100, 0, 112, 0);
        ExpectLine(*c->lines[2], -9, y, -9, 0);
        ExpectLine(*c->lines[3], 109, y, 109, 0);
        for (int i : {0, 1}) {
            EXPECT_EQ(c->lines[i]->style, WsStyleId(4, WsStyleId::wsOptionStyle));
            EXPECT_EQ(c->lines[i]->endTerminator, kNoTerminator);
        }
        for (int i : {2, 3}) {
            EXPECT_EQ(c->lines[i]->style, WsStyleId(1, WsStyleId::wsOptionStyle));
            EXPECT_EQ(c->lines[i]->beginTerminator, kNoTerminator);
            EXPECT_EQ(c->lines[i]->endTerminator, WsStyleId(56, WsStyleId::wsOptionStyle));
        }
        EXPECT_FALSE(c->IsDegenerate());
    }
}

TEST(MdCutLine, BendStrokesAndPoints) {
    CutOptions options(12.0f, 15.0f);
    TestView view;
    // A bend at (0, 0): the neighbour 6 away gives a 3 stroke, 20 away 6.
    const auto c = Cut(view, {{-6, 0}, {0, 0}, {0, 20}});
    // One stroke at each path end, two at the bend and two arrows. The bend strokes fit half the
    // distance to the neighbour, capped at half the option: 6 / 2 = 3, but 20 / 2 = 10 becomes 12
    // / 2 = 6.
    ASSERT_EQ(c->lines.Count(), 6u);
    ExpectLine(*c->lines[1], -3, 0, 0, 0);
    ExpectLine(*c->lines[2], 0, 0, 0, 6);
    ExpectLine(*c->lines[3], 0, 20, 0, 32);
    // Repeated points count once; one point has no lines and no positions.
    const auto one = Cut(view, {{5, 5}, {5, 5}});
    EXPECT_EQ(one->points.Count(), 1u);
    EXPECT_EQ(one->lines.Count(), 0u);
    EXPECT_TRUE(one->IsDegenerate());
    // A recognisable value, to show that a failed call leaves the output point alone.
    MbCartPoint p(7, 7);
    EXPECT_FALSE(one->GetTextPos(true, p));
    ExpectPoint(p, 7, 7);
    // A view of scale 2 carries the model points into the view frame.
    TestView scaled(2.0);
    const auto s = Cut(scaled, {{0, 0}, {50, 0}});
    // Only the path scales, 50 to 100; the stroke keeps its 12 on the sheet.
    ExpectLine(*s->lines[1], 100, 0, 112, 0);
}

TEST(MdCutLine, OptionsAndTransformRebuild) {
    CutOptions options(12.0f, 15.0f);
    TestView view;
    const auto c = Cut(view, {{0, 0}, {100, 0}});
    GrDocOpt::Current()->f14098 = 20.0f;
    // An unrelated id must not rebuild: the lines keep 12 although the option already says 20.
    EXPECT_FALSE(c->OptionChanged(3));
    ExpectLine(*c->lines[0], -12, 0, 0, 0);
    for (long id : {9L, 10L}) {
        // A different length for each id, so the second pass cannot succeed on lines left by the
        // first.
        GrDocOpt::Current()->f14098 = id == 9 ? 20.0f : 8.0f;
        EXPECT_TRUE(c->OptionChanged(id));
        const double L = id == 9 ? 20 : 8;
        ExpectLine(*c->lines[0], -L, 0, 0, 0);
    }
    // Moving the points rebuilds the lines with the option now in force, 8, so the right stroke
    // ends at 108.
    c->Transform(Translation(0, 10), MbMatrix());
    ExpectPoint(c->points[0], 0, 10);
    ExpectLine(*c->lines[1], 100, 10, 108, 10);
}

TEST(MdCutLine, DesignationAndName) {
    CutOptions options(12.0f, 15.0f);
    TestView view;
    const auto c = Cut(view, {{0, 0}, {100, 0}});
    ASSERT_NE(c->designation.GetText(), nullptr);
    EXPECT_EQ(c->designation.GetText()->textKind, MdCutLine::kDesignationKind);
    std::string name;
    c->GetCutLineName(name, true);
    EXPECT_EQ(name, "\xC0");
    // Both positions lie beside the arrows' shafts, clear of the path.
    MbCartPoint a, b;
    ASSERT_TRUE(c->GetTextPos(true, a));
    ASSERT_TRUE(c->GetTextPos(false, b));
    EXPECT_GT(a.y, 0.0);
    EXPECT_LT(a.x, -9.0);
    EXPECT_GT(b.x, 109.0);
    MbRect box;
    c->AddYourGabaritTo(box);
    EXPECT_LT(box.xmin, a.x + 1e-9);
    EXPECT_GT(box.xmax, 112.0);

    MdCutLine empty(&view);
    empty.designation.Clear(0);
    // name still holds the byte from above, so an empty result proves the call replaces its
    // output.
    empty.GetCutLineName(name, true);
    EXPECT_EQ(name, "");
    empty.SetCutLineName("");
    empty.GetCutLineName(name, true);
    EXPECT_EQ(name, "");
    empty.SetCutLineName("\xC1");
    empty.GetCutLineName(name, true);
    EXPECT_EQ(name, "\xC1");
}

TEST(MdCutLine, StreamLayoutAndReading) {
    CutOptions options(12.0f, 15.0f);
    TestView view;
    const auto c = Cut(view, {{0, 0}, {100, 0}}, true);
    c->SetLayer(2);
    const auto bytes = model_test::Bytes([&](writer& out) { MdCutLine::Write(out, c.get()); });
    // Written alone to measure it, so the record size can be checked without knowing the text
    // format.
    const auto text = model_test::Bytes([&](writer& out) { out.writeObject(&c->designation); });
    // Layer, count, two points, designation, four doubles, flags.
    ASSERT_EQ(bytes.size(), 1 + 4 + 32 + text.size() + 32 + 1);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes.back(), 1);
    double x1 = 0;
    // Layer and count take 5 bytes and the first point 16, so this is x of the second point.
    std::memcpy(&x1, bytes.data() + 5 + 16, 8);
    EXPECT_EQ(x1, 100.0);

    MdCutLine read{TapeInit{}};
    model_test::FromBytes(bytes, [&](reader& in) {
        MdCutLine::Read(in, &read);
        EXPECT_TRUE(in.good());
    });
    // The record holds no lines; they are rebuilt here, which needs the view.
    read.ReadingEnd(view);
    ASSERT_EQ(read.lines.Count(), 4u);
    ExpectLine(*read.lines[3], 109, -15, 109, 0);
    shapes_test::SymbolSpy symbols;
    {
        model_test::PaintScope scope;
        read.Out();
    }
    // Strokes have no terminators, so the four lines place just two symbols.
    ASSERT_EQ(symbols.placed.size(), 2u);
    ExpectPoint(symbols.placed[0].at, -9, 0);
    ExpectPoint(symbols.placed[1].at, 109, 0);
    // Truncations and a huge count: an error, no more than the stream holds.
    ReadTruncated<MdCutLine>(bytes, 3, view, [](MdCutLine& part) { EXPECT_LE(part.points.Count(), 2u); });
    std::vector<uint8_t> huge = bytes;
    // A count of 0xFFFFFFFF: reading must stop when the data ends, and at 16 bytes a point little
    // fits.
    huge[1] = huge[2] = huge[3] = huge[4] = 0xFF;
    MdCutLine bad{TapeInit{}};
    model_test::FromBytes(huge, [&](reader& in) {
        MdCutLine::Read(in, &bad);
        EXPECT_FALSE(in.good());
    });
    EXPECT_LT(bad.points.Count(), 30u);
    // Copies hold their own lines.
    std::unique_ptr<PrObject> copy(c->Duplicate());
    auto* q = static_cast<MdCutLine*>(copy.get());
    ASSERT_EQ(q->lines.Count(), 4u);
    EXPECT_NE(q->lines[0], c->lines[0]);
    MdCutLine other(&view);
    other.Assign(*c);
    EXPECT_EQ(other.points.Count(), 2u);
    EXPECT_TRUE(other.IsReversed());
}

TEST(MdCutLine, PaintedIntoABitmap) {
    CutOptions options(12.0f, 15.0f);
    TestView view;
    constexpr double k = 2.0;
    PixelScope scope(300, 100, k);
    const auto c = Cut(view, {{20, 20}, {120, 20}});
    c->Out();
    plat::WriteDCToPng(scope.dc->GetHDC(), std::string(Z5_BINARY_DIR) + "/cut_line_painted.png");
    const auto px = [&](double x) { return int(std::lround(x * k)); };
    // Rows count downwards, so y is turned over: y = 20 falls on row 60, y = 35 on row 30.
    const auto py = [&](double y) { return int(std::lround(100 - y * k)); };
    EXPECT_TRUE(scope.InkNear(px(8), py(20), 1));   // stroke end
    EXPECT_TRUE(scope.InkNear(px(132), py(20), 1)); // stroke end
    EXPECT_TRUE(scope.InkNear(px(11), py(35), 1));  // arrow tail
    EXPECT_TRUE(scope.InkNear(px(129), py(35), 1)); // arrow tail
    EXPECT_FALSE(scope.InkNear(px(70), py(20), 2)); // no line along the path
}

} // namespace

}  // namespace cut_line_test
