/*
 * Checks the view pointer, an arrow with a letter beside it. Init carries two model points into
 * the view and brings the arrow to the length held in the document options; the letter is then
 * turned so that it reads horizontally on the sheet. Further tests change the option, the view
 * rotation and the clip rectangle, and send the object through streams and copies. The options are
 * shared by the whole program, so tests that depend on the length hold an ArrowLength for their
 * duration. The last test paints a pointer and a text into a bitmap and looks for ink.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "drawing/annotations/view_pointer.h"
#include "drawing/model/doc_options.h"
#include "tests/drawing/annotations/ann_fixture.h"
#include "tests/drawing/shapes/shapes_fixture.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace view_pointer_test {

using namespace ann_test;

namespace {

// The view-arrow length option for the length of a test.
struct ArrowLength {
    // The old value is saved by the initialiser, before the body overwrites it. The destructor
    // puts it back, so a test may also change the option directly while an ArrowLength is alive.
    explicit ArrowLength(float mm) : saved(GrDocOpt::Current()->f14095.value) {
        GrDocOpt::Current()->f14095 = mm;
    }
    ~ArrowLength() { GrDocOpt::Current()->f14095 = saved; }
    float saved;
};

// A new pointer in the view, its arrow set by Init from a to b.
std::unique_ptr<MdViewPointer> Pointer(MdAbstractView& view, MbCartPoint a, MbCartPoint b, bool keepEnd,
                                       bool moveLetter = false) {
    auto p = std::make_unique<MdViewPointer>(&view);
    // Init takes its points by reference and may move them into the view frame. Here it moves the
    // by-value copies, so callers can pass temporaries.
    p->Init(view, a, b, keepEnd, moveLetter);
    return p;
}

// The letter's X axis as seen on the sheet.
MbDirection LetterOnSheet(const MdViewPointer& p) {
    // The unit X axis is turned in place, so the x of the result is the cosine of the letter's
    // angle on the sheet: 1 means horizontal.
    MbDirection x(1.0, 0.0);
    p.letter.AngleToSheet(x);
    return x;
}

TEST(MdViewPointer, NewPointer) {
    TestView view;
    MdViewPointer p(&view);
    EXPECT_EQ(p.GetObjType(), mdt_ViewPointer);
    EXPECT_EQ(p.GetType(), mdk_Annotation);
    EXPECT_EQ(p.arrow.style, WsStyleId(1, WsStyleId::wsOptionStyle));
    EXPECT_EQ(p.arrow.beginTerminator, WsStyleId(56, WsStyleId::wsOptionStyle));
    EXPECT_EQ(p.arrow.endTerminator, WsStyleId(50, WsStyleId::wsOptionStyle));
    // Both ends start at the origin, so a new pointer is degenerate until Init gives it a
    // direction.
    ExpectPoint(Limit(p.arrow, 1), 0, 0);
    ExpectPoint(Limit(p.arrow, 2), 0, 0);
    EXPECT_TRUE(p.IsDegenerate());
    ExpectPoint(p.letter.GetPlacement().GetOrigin(), 2, 2);
    const TeBaseText* t = p.letter.GetText();
    EXPECT_EQ(t->textKind, 12);
    EXPECT_EQ(t->lines[0]->text, "\xC0");
    EXPECT_TRUE(t->flags & 0x40);
    EXPECT_EQ(t->lines[0]->GetDefAlign(), 1);
    EXPECT_EQ(p.letter.GetOwner(), &view);
    // The layer has to reach both parts, since the arrow and the letter are objects with layers of
    // their own.
    p.SetLayer(9);
    EXPECT_EQ(p.arrow.GetLayer(), 9);
    EXPECT_EQ(p.letter.GetLayer(), 9);
}

TEST(MdViewPointer, InitBringsTheArrowToTheOptionLength) {
    ArrowLength length(15.0f);
    TestView view;
    // With keepEnd false p1 stays and p2 moves; with true it is the other way round, so the begin
    // lands at 40 - 15 = 25. Coincident points give no direction, and the free end then goes 15
    // along +X from the held one.
    struct Case {
        MbCartPoint p1, p2;
        bool keepEnd;
        double x1, y1, x2, y2;
    } cases[] = {
        {{0, 0}, {0, 40}, false, 0, 0, 0, 15},
        {{0, 0}, {0, 40}, true, 0, 25, 0, 40},
        {{3, 3}, {3, 3}, false, 3, 3, 18, 3},
        {{3, 3}, {3, 3}, true, 18, 3, 3, 3},
    };
    for (const Case& c : cases) {
        const auto p = Pointer(view, c.p1, c.p2, c.keepEnd);
        ExpectPoint(Limit(p->arrow, 1), c.x1, c.y1);
        ExpectPoint(Limit(p->arrow, 2), c.x2, c.y2);
    }
    // In a view of scale 2 the model points are carried into the view frame
    // in place; the letter keeps its offset from the arrow's end when asked.
    TestView scaled(2.0);
    MdViewPointer p(&scaled);
    MbCartPoint a(0, 0), b(0, 40);
    p.Init(scaled, a, b, true, true);
    // Init has written the scaled point back: y 40 became 80. The begin is at 80 - 15 = 65, so the
    // option length is not multiplied by the view scale, and the letter sits at (0 + 2, 80 + 2).
    ExpectPoint(b, 0, 80);
    ExpectPoint(Limit(p.arrow, 1), 0, 65);
    ExpectPoint(p.letter.GetPlacement().GetOrigin(), 2, 82);
    p.ClearAfterCreating();
    ExpectPoint(p.letter.GetPlacement().GetOrigin(), 2, 82);
    EXPECT_FALSE(p.letter.IsModelBound());
}

TEST(MdViewPointer, LetterStaysHorizontalOnTheSheet) {
    ArrowLength length(15.0f);
    TestView view(1.0, 0.4); // the view itself turned on the sheet
    TeText letter(12);
    MdViewPointer p(view, MbCartPoint(0, 0), MbCartPoint(10, 0), MbCartPoint(5, 5), letter);
    EXPECT_NEAR(LetterOnSheet(p).x, 1.0, 1e-12);
    EXPECT_FALSE(p.letter.IsModelBound());
    // The arrow was given as 10 long; this constructor also brings it to the option length.
    ExpectPoint(Limit(p.arrow, 2), 15, 0);
    // Turning the drawing by 30 degrees turns the arrow, not the letter.
    p.Transform(Rotation(30), Rotation(30));
    MbCartPoint end = Limit(p.arrow, 2);
    ExpectPoint(end, 15 * std::cos(std::numbers::pi / 6), 15 * std::sin(std::numbers::pi / 6));
    EXPECT_NEAR(LetterOnSheet(p).x, 1.0, 1e-12);
    // A changed view rotation turns the letter back.
    view.Set(1.0, 1.0);
    // The view went from 0.4 to 1.0 radians, so the letter is 0.6 off and its cosine is about
    // 0.83. Changing the view does not correct it; OwnerParametersChanged does.
    EXPECT_LT(LetterOnSheet(p).x, 0.9);
    p.OwnerParametersChanged(true, false, 1.0f);
    EXPECT_NEAR(LetterOnSheet(p).x, 1.0, 1e-12);
}

TEST(MdViewPointer, ArrowLengthOptionChange) {
    TestView view;
    ArrowLength length(15.0f);
    const auto pointer = Pointer(view, MbCartPoint(1, 1), MbCartPoint(1, 30), false);
    MdViewPointer& p = *pointer;
    GrDocOpt::Current()->f14095 = 20.0f;
    // A new option value takes effect when OptionChanged(10) is called. The begin stays at (1, 1)
    // and the end moves to 1 + 20 = 21. Option 14 does not concern the pointer, hence false.
    EXPECT_TRUE(p.OptionChanged(10));
    ExpectPoint(Limit(p.arrow, 1), 1, 1);
    ExpectPoint(Limit(p.arrow, 2), 1, 21);
    EXPECT_FALSE(p.OptionChanged(14));
}

TEST(MdViewPointer, ClippingAndFilter) {
    shapes_test::SymbolSpy symbols;
    TestView view;
    ArrowLength length(15.0f);
    const auto pointer = Pointer(view, MbCartPoint(10, 10), MbCartPoint(10, 40),
                                 false); // (10, 10)-(10, 25), letter about (2, 2)
    MdViewPointer& p = *pointer;
    MbRect extent;
    p.AddYourGabaritTo(extent);
    // The letter was not asked to follow the arrow, so it still stands near (2, 2) and sets the
    // left edge, while the arrow's end sets the top.
    EXPECT_NEAR(extent.xmin, 2.0, 0.5);
    EXPECT_NEAR(extent.ymax, 25.0, 1e-9);
    EXPECT_TRUE(p.IsVisibleInRect(MbRect(), MbRect(9, 20, 11, 30), false));
    struct Case {
        MbRect clip;
        bool drawn;
    } cases[] = {
        {MbRect(-10, -10, 50, 50), true}, {MbRect(5, 15, 50, 50), true}, {MbRect(30, 30, 50, 50), false}};
    // The first clip holds the whole arrow, the second cuts it at y 15, and the third misses it. A
    // partly covered pointer must still be drawn.
    for (const Case& c : cases) {
        model_test::PaintScope scope;
        auto* filter = new GrFilter();
        scope.tool.SetFilter(filter);
        scope.tool.AnnClips().Add(new MbRect(c.clip));
        // The count is taken after the test's own clip is added. Out must leave the same number
        // and the same top rectangle, or later objects would be clipped wrongly.
        const uint32_t clips = scope.tool.AnnClips().Count();
        // The spy keeps collecting between rounds, so the symbols of the previous case have to go
        // first.
        symbols.placed.clear();
        p.Out();
        EXPECT_EQ(symbols.placed.size(), c.drawn ? 1u : 0u);
        if (c.drawn) { EXPECT_EQ(symbols.placed[0].symbol, WsStyleId(56, WsStyleId::wsOptionStyle)); }
        EXPECT_EQ(scope.tool.AnnClips().Count(), clips);
        EXPECT_EQ(*scope.tool.TopClip(false), c.clip);
        EXPECT_EQ(filter->GetPassAll(), 0);
    }
}

TEST(MdViewPointer, StreamAndCopies) {
    TestView view;
    ArrowLength length(15.0f);
    const auto pointer = Pointer(view, MbCartPoint(0, 0), MbCartPoint(0, 40), true);
    MdViewPointer& p = *pointer;
    p.SetLayer(3);
    MdViewPointer read{TapeInit{}};
    model_test::RoundTrip([&](writer& out) { out.writeObject(&p); },
                          [&](reader& in) {
                              in.readObject(&read);
                              EXPECT_TRUE(in.good());
                              EXPECT_EQ(in.remaining(), 0u);
                          });
    EXPECT_EQ(read.GetLayer(), 3);
    ExpectPoint(Limit(read.arrow, 1), 0, 25);
    EXPECT_EQ(read.arrow.beginTerminator, WsStyleId(56, WsStyleId::wsOptionStyle));
    ASSERT_NE(read.letter.GetText(), nullptr);
    EXPECT_EQ(read.letter.GetText()->lines[0]->text, "\xC0");
    // After reading, the letter still has to be tied to its view; ReadingEnd makes the view its
    // owner.
    read.ReadingEnd(view);
    EXPECT_EQ(read.letter.GetOwner(), &view);
    // The layout: the annotation part (the layer), the arrow, the letter in place.
    const auto bytes = model_test::Bytes([&](writer& out) { MdViewPointer::Write(out, &p); });
    const auto arrow = model_test::Bytes([&](writer& out) { out.writeObject(&p.arrow); });
    const auto letter = model_test::Bytes([&](writer& out) { out.writeObject(&p.letter); });
    // The sizes add up exactly, so nothing stands between the parts; the single leading byte is
    // the layer.
    EXPECT_EQ(bytes.size(), 1 + arrow.size() + letter.size());
    EXPECT_EQ(bytes[0], 3);
    // Truncated: an error, no crash.
    for (size_t n = 0; n < bytes.size(); n += 5) {
        // The prefixes are 0, 5, 10 and so on bytes long and stay shorter than the record, so each
        // of them must end in a stream error.
        MdViewPointer part{TapeInit{}};
        model_test::FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)), [&](reader& in) {
            MdViewPointer::Read(in, &part);
            EXPECT_FALSE(in.good());
        });
    }
    std::unique_ptr<PrObject> copy(p.Duplicate());
    auto* q = static_cast<MdViewPointer*>(copy.get());
    EXPECT_NE(q->letter.GetText(), p.letter.GetText());
    MdViewPointer other(&view);
    other.Assign(p);
    ExpectPoint(Limit(other.arrow, 1), 0, 25);
    EXPECT_FALSE(p.ExistFilling()); // no symbol bank says otherwise
}

// Both objects painted into a bitmap: ink on the arrow's line and inside
// the letter's box.
TEST(Annotations, PaintedIntoABitmap) {
    TestView view;
    ArrowLength length(15.0f);
    constexpr double k = 4.0; // pixels per mm
    PixelScope scope(240, 200, k);
    const auto pointer = Pointer(view, MbCartPoint(10, 10), MbCartPoint(10, 40), false,
                                 true); // the arrow (10, 10)-(10, 25), the letter at (12, 27)
    MdViewPointer& p = *pointer;
    TaText text(30.0, 20.0, 1);
    p.Out();
    text.Out();
    plat::WriteDCToPng(scope.dc->GetHDC(), std::string(Z5_BINARY_DIR) + "/annotations_painted.png");
    const auto px = [&](double x) { return int(std::lround(x * k)); };
    // Bitmap rows count downwards from the top, so y is subtracted from the height of 200 pixels:
    // y 18 gives row 200 - 72 = 128.
    const auto py = [&](double y) { return int(std::lround(200 - y * k)); };
    EXPECT_TRUE(scope.InkNear(px(10), py(18), 1)); // on the arrow
    EXPECT_FALSE(scope.InkNear(px(20), py(18), 3));
    for (MdPlAnnObj* t : {static_cast<MdPlAnnObj*>(&p.letter), static_cast<MdPlAnnObj*>(&text)}) {
        MbRect box;
        t->AddYourGabaritTo(box);
        ASSERT_FALSE(box.IsEmpty());
        // The top of the box is passed first because ymax has the smaller row number.
        EXPECT_TRUE(scope.InkIn(px(box.xmin), py(box.ymax), px(box.xmax), py(box.ymin)));
    }
    EXPECT_FALSE(scope.InkIn(px(45), py(45), px(55), py(40))); // and nowhere else
}

} // namespace

}  // namespace view_pointer_test
