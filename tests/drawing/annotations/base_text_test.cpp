#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>

#include "drawing/annotations/base_text.h"
#include "platform/gdi/gdi.h"
#include "storage/stream.h"
#include "tests/drawing/annotations/ann_fixture.h"
#include "drawing/model/doc_options.h"
#include "drawing/model/text_lines.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_fonts.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_modifiers.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"

namespace base_text_test {

using namespace ann_test;

namespace {

// Frame 0 of the text set by hand (mm: left, top, right, bottom).
void SetFrame(MdBaseText& t, float left, float top, float right, float bottom) {
    TeTextFrame& f = *t.GetText()->frames[0];
    f.left = left;
    f.top = top;
    f.right = right;
    f.bottom = bottom;
}

MbRect OwnerExtent(MdPlAnnObj& obj) {
    MbRect r;
    obj.AddYourGabaritTo(r);
    return r;
}

TEST(TaText, LetterMeasuredAtItsPoint) {
    TaText t(10.0, 20.0, 1);
    TeBaseText* text = t.GetText();
    ASSERT_NE(dynamic_cast<TeText*>(text), nullptr);
    ASSERT_EQ(text->lines.Count(), 1u);
    EXPECT_EQ(text->lines[0]->text, "\xC0");
    const float* g = text->lines[0]->gabarit;
    const TeTextFrame& f = *text->frames[0];
    EXPECT_EQ(f.left, g[0]);
    EXPECT_EQ(f.top, g[1]);
    EXPECT_EQ(f.right, g[2]);
    EXPECT_EQ(f.bottom, g[3]);
    EXPECT_EQ(f.page, 0);
    EXPECT_GT(f.right - f.left, 1.0f); // a letter of a 5 mm style
    EXPECT_GT(f.top - f.bottom, 3.0f);
    EXPECT_FALSE(t.IsModelBound());
    EXPECT_FALSE(t.IsDegenerate());
    EXPECT_EQ(t.GetObjType(), mdt_Text);
    EXPECT_EQ(t.GetType(), mdk_Annotation);
    const MbRect r = OwnerExtent(t);
    EXPECT_NEAR(r.GetWidth(), f.right - f.left, 1e-5);
    EXPECT_GE(r.xmin, 10.0 - 1e-5);
    // The remembered scale and angle were left as they were.
    EXPECT_EQ(text->outScale, -1.0f);
}

// Each kind takes its text style of the drawing options (their defaults
// here): the style's height, and a taller style makes a taller letter.
TEST(TaText, KindsTakeTheDrawingTextStyles) {
    TeBank* bank = DataBank::GetTeBank();
    ASSERT_NE(GrDocOpt::Current(), nullptr);
    ASSERT_EQ(bank->GetOptionsStyles(), &GrDocOpt::Current()->TextStyleList());
    const struct {
        int kind;
        float height;
    } cases[] = {{1, 5.0f}, {3, 5.0f}, {5, 7.0f}, {6, 5.0f}, {8, 5.0f}, {11, 10.0f}, {12, 10.0f}, {14, 3.5f}};
    for (const auto& c : cases) {
        TaText t(MbPlacement(), false, c.kind, "A");
        const TeTextStyle* style = bank->GetTextStyle(t.GetText()->GetStyle());
        ASSERT_NE(style, nullptr);
        EXPECT_FLOAT_EQ(style->GetTextStyleExt(0).height, c.height) << c.kind;
    }
    TaText small(MbPlacement(), false, 14, "A"), tall(MbPlacement(), false, 11, "A");
    const TeTextFrame &s = *small.GetText()->frames[0], &l = *tall.GetText()->frames[0];
    EXPECT_GT(l.top - l.bottom, 2.0f * (s.top - s.bottom));
    // Other options made current bring their own styles; putting none back
    // brings the defaults' again.
    DocDrawOpt doc(false);
    GrDocOpt::SetDocOpt(&doc);
    EXPECT_EQ(bank->GetOptionsStyles(), &doc.TextStyleList());
    GrDocOpt::SetDocOpt(nullptr);
    EXPECT_EQ(bank->GetOptionsStyles(), &GrDocOpt::prjOpt->TextStyleList());
}

// The first line is the engine's conversion of the string: modifier codes
// become modifiers, and the line opens its paragraph.
TEST(MdBaseText, FirstLineTakesModifierCodes) {
    MdBaseText t(MbPlacement(), 1, "x$1$y");
    const TeTextLine& line = *t.GetText()->lines[0];
    EXPECT_EQ(line.text.front(), 'x');
    EXPECT_EQ(line.text.back(), 'y');
    EXPECT_NE(line.text, "x$1$y");
    ASSERT_GT(line.modifiers.Count(), 1u);
    EXPECT_NE(dynamic_cast<const TeMDKS*>(line.modifiers[0]), nullptr);
    // Plain strings stay as they are.
    t.SetFirstLine("AB 12");
    EXPECT_EQ(t.GetText()->lines[0]->text, "AB 12");
}

TEST(TaText, AlignmentShiftsExtentAndPainting) {
    struct Case {
        int mode;
        double shift;
    } cases[] = {{0, 0}, {1, -20}, {2, -40}, {3, 0}, {-1, 0}};
    for (const Case& c : cases) {
        TaText t(MbPlacement(MbCartPoint(100, 0), MbVector(1, 0), MbVector(0, 1)), false, 1, nullptr);
        SetFrame(t, 0, 5, 40, 0);
        t.alignMode = c.mode;
        EXPECT_EQ(t.XShiftTP(), c.shift);
        const MbRect r = OwnerExtent(t);
        EXPECT_NEAR(r.xmin, 100 + c.shift, 1e-5) << c.mode;
        EXPECT_NEAR(r.xmax, 140 + c.shift, 1e-5) << c.mode;
    }
    TaText zero(MbPlacement(), false, 1, nullptr);
    zero.alignMode = 2;
    SetFrame(zero, 0, 5, 0, 0);
    EXPECT_EQ(zero.XShiftTP(), 0.0);
    EXPECT_TRUE(OwnerExtent(zero).IsEmpty());
}

TEST(MdBaseText, DegenerateFrames) {
    struct Case {
        float w, h;
        bool empty;
    } cases[] = {{0.005f, 0.005f, true}, {0.0f, 5.0f, true}, {5.0f, 0.0f, true}, {0.02f, 0.005f, false}};
    for (const Case& c : cases) {
        MdBaseText t(MbPlacement(MbCartPoint(1, 1), MbVector(1, 0), MbVector(0, 1)), 1, nullptr);
        SetFrame(t, 0, c.h, c.w, 0);
        MbRect r;
        t.GetLocalGabarit(r);
        EXPECT_EQ(r.IsEmpty(), c.empty) << c.w << " " << c.h;
        t.Transform(MbMatrix(), Translation(5, 5));
        EXPECT_EQ(t.GetPlacement().GetOrigin().x, c.empty ? 1.0 : 6.0);
    }
}

TEST(MdBaseText, MirrorKeepsTheTextReadable) {
    TaText t(MbPlacement(MbCartPoint(10, 3), MbVector(1, 0), MbVector(0, 1)), false, 1, "\xC0\xC1\xC2");
    MbRect before = OwnerExtent(t);
    ASSERT_FALSE(before.IsEmpty());
    t.Transform(MbMatrix(), MirrorY());
    const MbPlacement& p = t.GetPlacement();
    EXPECT_NEAR(p.GetAxisX().x, 1.0, 1e-12); // still reads left to right
    EXPECT_NEAR(p.GetAxisY().y, 1.0, 1e-12);
    EXPECT_FALSE(p.IsLeft());
    const MbRect after = OwnerExtent(t);
    EXPECT_NEAR(after.xmin, -before.xmax, 1e-9);
    EXPECT_NEAR(after.xmax, -before.xmin, 1e-9);
    EXPECT_NEAR(after.ymin, before.ymin, 1e-9);
    // Without mirror the placement is transformed as a whole.
    t.Transform(MbMatrix(), Rotation(90));
    EXPECT_NEAR(t.GetPlacement().GetAxisX().y, 1.0, 1e-12);
}

// A tool that reports its drawing plane as degenerate.
class FlatTool : public PixelScope::Tool {
public:
    bool IsDrawPlaneDegenerate(double tolerance) const override {
        askedTolerance = tolerance;
        return true;
    }
    mutable double askedTolerance = 0;
};

void NoTransform(float, float, long& X, long& Y, TeBaseText*, TeTrasformStruct*) { X = Y = 0; }

TEST(MdBaseText, PaintingRestoresTheEngineState) {
    PixelScope scope(200, 100, 4.0);
    TaText t(MbPlacement(MbCartPoint(5, 5), MbVector(1, 0), MbVector(0, 1)), false, 1, "\xC0");
    TeBaseText* text = t.GetText();
    const TeTransform sentinel = SetMMToWindowCoord(&NoTransform);
    const float scale = float(scope.tool.GetAnnSumScale());
    t.Out();
    EXPECT_EQ(text->outScale, scale);
    EXPECT_EQ(text->outAngle, 0.0f);
    EXPECT_EQ(text->curColours, nullptr);
    EXPECT_EQ(text->curGdc, nullptr);
    EXPECT_EQ(SetMMToWindowCoord(sentinel), &NoTransform);
    // Fonts are kept within 0.01 of the scale and angle, else made again.
    text->outScale = scale + 0.005f;
    t.Out();
    EXPECT_EQ(text->outScale, scale + 0.005f);
    text->outAngle = 0.02f;
    t.Out();
    EXPECT_EQ(text->outScale, scale);
    EXPECT_EQ(text->outAngle, 0.0f);
    EXPECT_TRUE(scope.InkIn(20, 60, 60, 80));
}

TEST(MdBaseText, DegeneratePlaneDrawsTheRectangle) {
    FlatTool tool;
    tool.k = 4.0;
    tool.height = 100;
    tool.sumScale = 4.0;
    auto* dc = new model_test::RecordingGDC(200, 100);
    tool.SetDrawDC(dc, true);
    tool.BeginDraw();
    TaText t(MbPlacement(MbCartPoint(5, 5), MbVector(1, 0), MbVector(0, 1)), false, 1, "\xC0");
    const bool before = IsTextOnlyAsRectangle();
    t.Out();
    EXPECT_EQ(tool.askedTolerance, 0.523);
    EXPECT_EQ(IsTextOnlyAsRectangle(), before);
    EXPECT_FALSE(dc->moves.empty()); // the outline, drawn with lines
    GrDraw::Tool = nullptr;
}

TEST(MdBaseText, OptionChanges) {
    TaText t(1.0, 1.0, 1);
    EXPECT_FALSE(t.OptionChanged(14)); // no changed local style in use
    EXPECT_FALSE(t.OptionChanged(3));
    EXPECT_TRUE(t.OptionChanged(0));
    MdBaseText b(MbPlacement(), 1, "\xC0");
    EXPECT_FALSE(b.OptionChanged(0));
}

TEST(MdBaseText, CopiesHoldTheirOwnText) {
    TaText a(1.0, 2.0, 1);
    a.alignMode = 2;
    a.SetModelBound(true);
    std::unique_ptr<TaText> copy(static_cast<TaText*>(a.Duplicate()));
    ASSERT_NE(copy->GetText(), a.GetText());
    EXPECT_EQ(copy->alignMode, 2);
    EXPECT_TRUE(copy->IsModelBound());
    TaText b(5.0, 5.0, 1);
    b.SetFirstLine("\xC1\xC1");
    a.Assign(b);
    EXPECT_EQ(a.GetText()->lines[0]->text, "\xC1\xC1");
    EXPECT_EQ(a.alignMode, 0);
    EXPECT_NE(a.GetText(), b.GetText());
    a.Clear(4);
    EXPECT_TRUE(a.IsDegenerate());
    EXPECT_EQ(a.GetText()->textKind, 4);
    EXPECT_EQ(a.GetPlacement().GetOrigin().x, 0.0);
}

TEST(MdBaseText, WithoutRichText) {
    MdBaseText empty{TapeInit{}};
    EXPECT_EQ(empty.GetText(), nullptr);
    EXPECT_TRUE(empty.IsDegenerate());
    EXPECT_TRUE(OwnerExtent(empty).IsEmpty());
    EXPECT_FALSE(empty.ExistTrueType());
    EXPECT_FALSE(empty.ExistFilling());
    EXPECT_FALSE(empty.OptionChanged(14));
    empty.Transform(MbMatrix(), Translation(1, 1));
    empty.Reformat();
    {
        PixelScope scope(50, 50, 1.0);
        empty.Out();
        EXPECT_FALSE(scope.InkIn(0, 0, 49, 49));
    }
    // Written as a null pointer.
    const auto bytes = model_test::Bytes([&](writer& out) { MdBaseText::Write(out, &empty); });
    EXPECT_EQ(bytes.back(), 0);
    // Assign into it makes a new text; assigning it empties the other.
    TaText source(1.0, 1.0, 1);
    empty.Assign(source);
    ASSERT_NE(empty.GetText(), nullptr);
    EXPECT_NE(empty.GetText(), source.GetText());
    MdBaseText none{TapeInit{}};
    source.Assign(none);
    EXPECT_TRUE(source.IsDegenerate());
    std::unique_ptr<PrObject> dup(none.Duplicate());
    EXPECT_EQ(static_cast<MdBaseText*>(dup.get())->GetText(), nullptr);
}

// ---- streams ----

TEST(TaText, StreamsAndVersions) {
    TaText t(MbPlacement(MbCartPoint(3, 4), MbVector(1, 0), MbVector(0, 1)), true, 1, "\xC0\xC1");
    t.alignMode = 1;
    TaText read{TapeInit{}};
    model_test::RoundTrip([&](writer& out) { out.writeObject(&t); },
                          [&](reader& in) {
                              in.readObject(&read);
                              EXPECT_TRUE(in.good());
                          });
    ASSERT_NE(dynamic_cast<TeText*>(read.GetText()), nullptr);
    EXPECT_EQ(read.GetText()->lines[0]->text, "\xC0\xC1");
    EXPECT_EQ(read.alignMode, 1);
    EXPECT_TRUE(read.IsModelBound());
    EXPECT_EQ(OwnerExtent(read), OwnerExtent(t));

    // The alignment is the last four bytes; a stream before 0x05900002 has none.
    const auto bytes = model_test::Bytes([&](writer& out) { TaText::Write(out, &t); });
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<uint8_t>{1, 0, 0, 0}));
    TaText old{TapeInit{}};
    old.alignMode = 7;
    model_test::FromBytes(
        std::vector<uint8_t>(bytes.begin(), bytes.end() - 4),
        [&](reader& in) {
            TaText::Read(in, &old);
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.remaining(), 0u);
        },
        0x05900001);
    EXPECT_EQ(old.alignMode, 0);
    ASSERT_NE(old.GetText(), nullptr);
}

TEST(MdBaseText, Registration) {
    for (const char* name : {"MdBaseText", "TaText", "MdViewPointer"}) {
        const TapeClass* c = TapeClass::find(hash(name));
        ASSERT_NE(c, nullptr) << name;
        std::unique_ptr<TapeBase> obj(c->create());
        auto* v = dynamic_cast<MdViewObj*>(obj.get());
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->GetObjType(), std::string(name) == "MdViewPointer" ? mdt_ViewPointer : mdt_Text);
    }
}

TEST(MdBaseText, RichTextOfAnotherClassOrTruncated) {
    // The text pointer replaced by an annotation object: refused.
    MdBaseText b(MbPlacement(), 1, "\xC0");
    const auto head = model_test::Bytes([&](writer& out) { MdPlAnnObj::Write(out, &b); });
    const auto other = model_test::Bytes([&](writer& out) {
        MdBaseText inner(MbPlacement(), 1, nullptr);
        out.writeObjectPointer(&inner);
    });
    std::vector<uint8_t> bytes = head;
    bytes.insert(bytes.end(), other.begin(), other.end());
    MdBaseText read{TapeInit{}};
    model_test::FromBytes(bytes, [&](reader& in) {
        MdBaseText::Read(in, &read);
        EXPECT_FALSE(in.good());
    });
    EXPECT_EQ(read.GetText(), nullptr);
    EXPECT_TRUE(read.IsDegenerate());
    // Truncated anywhere: an error, never a crash.
    const auto whole = model_test::Bytes([&](writer& out) { out.writeObject(&b); });
    for (size_t n = 0; n < whole.size(); n += 7) {
        MdBaseText part{TapeInit{}};
        model_test::FromBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)), [&](reader& in) {
            in.readObject(&part);
            EXPECT_FALSE(in.good()) << n;
        });
    }
}

} // namespace

namespace {

// The drawing tool's text element goes through the text engine: its right
// end, halfway up, lies at the given point.
// Text line elements drawn by the drawing tool through the text engine's
// adapter: the element's right end stands on the point, halfway up its
// height, in the direction of the angle.
class DrawTextElm : public ::testing::Test {
protected:
    DrawTextElm() { element_.SetNewStr("\xC0\xC0", true); }
    // The leftmost and rightmost inked columns of the rows y1 ... y2 (-1, -1
    // when none is inked).
    static std::pair<int, int> InkColumns(const PixelScope& scope, int y1, int y2, int width) {
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x)
            if (scope.InkIn(x, y1, x, y2)) {
                if (first < 0) first = x;
                last = x;
            }
        return {first, last};
    }
    TeBaseElmTextLine element_;
};

TEST_F(DrawTextElm, PutsThePointAtTheRightEndHalfwayUp) {
    ASSERT_NE(GetTextLines(), nullptr);
    // (30, 10) mm is the pixel (120, 60); the text runs left of it at angle
    // 0 and right of it (upside down) at angle pi.
    for (double angle : {0.0, std::numbers::pi}) {
        PixelScope scope(240, 100, 4.0);
        const MbMatrix top = scope.tool.TopMatrix(true);
        scope.tool.DrawTextElm(&element_, MbCartPoint(30, 10), angle);
        const auto [first, last] = InkColumns(scope, 0, 99, 240);
        ASSERT_GE(first, 0) << angle;
        if (angle == 0.0) {
            EXPECT_LE(last, 121);
            EXPECT_GE(last, 110);
        } else {
            EXPECT_GE(first, 119);
            EXPECT_LE(first, 130);
        }
        // Inked above and below the point's row: it stands halfway up.
        const int x1 = angle == 0.0 ? 80 : 121, x2 = angle == 0.0 ? 119 : 160;
        EXPECT_TRUE(scope.InkIn(x1, 45, x2, 59)) << angle;
        EXPECT_TRUE(scope.InkIn(x1, 61, x2, 75)) << angle;
        EXPECT_FALSE(scope.InkIn(0, 0, 239, 35)) << angle;
        EXPECT_FALSE(scope.InkIn(0, 85, 239, 99)) << angle;
        EXPECT_EQ(scope.tool.GeoMatrices().Count(), 1u);
        EXPECT_EQ(scope.tool.TopMatrix(true), top);
    }
}

// The engine takes the tool's geometric and view scales as the size of the
// letters (the tool's own mapping places them): at view scale 2 they stand
// twice as high.
TEST_F(DrawTextElm, TheViewScaleSizesTheLetters) {
    int heights[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        PixelScope scope(240, 100, 4.0);
        scope.tool.SetViewScale(i ? 2.0 : 1.0);
        scope.tool.DrawTextElm(&element_, MbCartPoint(50, 12.5), 0.0);
        int top = -1, bottom = -1;
        for (int y = 0; y < 100; ++y)
            if (scope.InkIn(0, y, 239, y)) {
                if (top < 0) top = y;
                bottom = y;
            }
        ASSERT_GE(top, 0) << i;
        heights[i] = bottom - top + 1;
    }
    EXPECT_NEAR(double(heights[1]) / heights[0], 2.0, 0.2);
}

TEST_F(DrawTextElm, NullElementOrNoEngineDrawsNothing) {
    PixelScope scope(240, 100, 4.0);
    scope.tool.DrawTextElm(nullptr, MbCartPoint(30, 10), 0.0);
    GrTextLines* engine = SetTextLines(nullptr);
    ASSERT_NE(engine, nullptr);
    scope.tool.DrawTextElm(&element_, MbCartPoint(30, 10), 0.0);
    SetTextLines(engine);
    EXPECT_FALSE(scope.InkIn(0, 0, 239, 99));
}

TEST_F(DrawTextElm, TakesTheColourOfTheContextsPen) {
    PixelScope scope(240, 100, 4.0);
    plat::HDC dc = scope.dc->GetHDC();
    plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, 1, plat::RGB(255, 0, 0));
    plat::HGDIOBJ old = plat::SelectObject(dc, pen);
    scope.tool.DrawTextElm(&element_, MbCartPoint(30, 10), 0.0);
    plat::SelectObject(dc, old);
    plat::DeleteObject(pen);
    int red = 0, other = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 240; ++x) {
            const plat::COLORREF c = plat::GetPixel(dc, x, y);
            if (c == plat::RGB(255, 255, 255)) continue;
            const int r = int(c & 0xFF), g = int((c >> 8) & 0xFF), b = int((c >> 16) & 0xFF);
            if (r >= 250 && g <= 5 && b <= 5)
                ++red;
            else if (g > r || b > r)
                ++other;
        }
    EXPECT_GT(red, 0);
    EXPECT_EQ(other, 0);
}

} // namespace

}  // namespace base_text_test
