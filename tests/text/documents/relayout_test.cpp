// Re-layout: fixed boxes, horizontal placement, width compression, cell
// texts, background layout and painting.
#include <gtest/gtest.h>

#include <cmath>

#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "tests/text/documents/edit_fixture.h"
#include "text/engine/te_line.h"
#include "text/engine/te_modifiers.h"

namespace tdtest::relayout_test {
namespace {

using RelayoutTest = EditTest;

constexpr uint8_t kWrap = 2 << 2;

TEST_F(RelayoutTest, FixedHeightSqueezesTheLineStep) {
    std::vector<std::string> s(6, "a");
    auto t = Edit(s, TeBaseText::kHeightFromFrame, 0, 20);
    t->boxHeight = 20;
    t->InvalRect(nullptr, true, 0, 5, 14);
    TeTextLine& a = *t->lines[0];
    TeTextLine& z = *t->lines[5];
    const float F = (a.Gabarit()[1] - a.begY) + (z.begY - z.Gabarit()[3]);
    // Natural height F + 5 steps of 7 mm.
    EXPECT_NEAR(t->stepFactor, (20 - F) / (35.0f), 1e-3);
    EXPECT_NEAR(a.begY - z.begY, 5 * 7.0f * t->stepFactor, 0.05f);
    EXPECT_NEAR(t->boxHeight, 20.0f, 1e-3);
    // A text lower than its box is never stretched.
    auto u = Edit({"a", "b"}, TeBaseText::kHeightFromFrame, 0, 40);
    u->boxHeight = 40;
    u->InvalRect(nullptr, true, 0, 1, 14);
    EXPECT_FLOAT_EQ(u->stepFactor, 1.0f);
    // A box lower than the first ascent and last descent: factor 0, the
    // lines never run upward.
    auto v = Edit(s, TeBaseText::kHeightFromFrame, 0, 1);
    v->boxHeight = 1;
    v->InvalRect(nullptr, true, 0, 5, 14);
    EXPECT_GE(v->stepFactor, 0.0f);
    for (int i = 1; i < 6; ++i)
        EXPECT_LE(v->lines[uint32_t(i)]->begY, v->lines[uint32_t(i - 1)]->begY + 1e-4f);
}

TEST_F(RelayoutTest, HorizontalPlacementByAlignment) {
    const float a = A();
    auto t = Edit({"aaaaaa", "aaaaaa", "aaaaaaaaaaaaaa"}, kWrap, 10 * a, 0);
    t->lines[0]->SetDefAlign(2);
    t->lines[0]->SetDefRightEdge(a);
    t->lines[1]->SetDefAlign(1);
    t->lines[1]->SetDefLeftEdge(a);
    t->lines[1]->SetDefRightEdge(a);
    t->lines[2]->SetDefAlign(1);
    // The long word is not broken when wrapping is off for the test.
    t->flags = uint8_t((t->flags & ~TeBaseText::kWidthModeMask) | (1 << 2));
    t->InvalRect(nullptr, true, 0, 2, 14);
    EXPECT_NEAR(t->lines[0]->begX, 3 * a, 0.05f);
    EXPECT_NEAR(t->lines[1]->begX, 2 * a, 0.05f);
    // The wider line is compressed to the box and starts at 0.
    EXPECT_NEAR(t->lines[2]->begX, 0.0f, 0.05f);
    EXPECT_LT(t->lines[2]->widthScale, 1.0f);
}

TEST_F(RelayoutTest, WidthFactorCompressesToTheBox) {
    const float a = A();
    auto t = Edit({"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"});
    const float natural = t->lines[0]->Gabarit()[2] - t->lines[0]->Gabarit()[0];
    ASSERT_NEAR(natural, 50 * a, 0.05f);
    const float box = natural * 100 / 102;
    // A paragraph's first line also gives up its first-line position (0).
    EXPECT_TRUE(t->SetWidthFactorForString(0, box));
    const float f = t->lines[0]->widthScale;
    EXPECT_LE(f, 100.0f / 102 + 1e-4f);
    EXPECT_GT(f, 0.9f);
    const float w = t->lines[0]->Gabarit()[2] - t->lines[0]->Gabarit()[0];
    EXPECT_LE(w, box + 0.3f);
    // A line that fits keeps 1.0.
    auto u = Edit({"bbb"});
    EXPECT_FALSE(u->SetWidthFactorForString(0, 100));
    EXPECT_FLOAT_EQ(u->lines[0]->widthScale, 1.0f);
    // Set back to 1.0 once it fits again.
    EXPECT_TRUE(t->SetWidthFactorForString(0, 1000));
    EXPECT_FLOAT_EQ(t->lines[0]->widthScale, 1.0f);
}

TEST_F(RelayoutTest, CellTextIsCentredVertically) {
    auto t = Edit({"a"}, 0, 30, 10);
    t->boxHeight = 10;
    TeEditTxt::cellFormatting = true;
    t->InvalRect(nullptr, true, 0, 0, 14);
    TeEditTxt::cellFormatting = false;
    const TeTextLine& l = *t->lines[0];
    const float h = l.gabarit[1] - l.gabarit[3];
    EXPECT_NEAR(t->originY, 0.0f - (10 - h) / 2 - 0.35f, 1e-3);
    EXPECT_FLOAT_EQ(t->shiftX, 0.0f);
    // Kind 6 windows place it by the frame's middle.
    FakeWindow w;
    w.tableCell = true;
    w.editKind = 6;
    t->parent = &w;
    t->InvalRect(nullptr, true, 0, 0, 14);
    EXPECT_NEAR(t->originY, -5.0f - 1.75f, 1e-3);
    EXPECT_FLOAT_EQ(t->shiftY, 0.0f);
}

TEST_F(RelayoutTest, WindowBoxHasMarginsAndTellsItsFill) {
    auto t = Edit({"aaa"});
    FakeWindow w;
    t->parent = &w;
    t->InvalRect(nullptr, true, 0, 0, 14);
    const float* g = t->lines[0]->Gabarit();
    EXPECT_NEAR(t->gabarit.left, g[0] - 1.0f, 1e-3);
    EXPECT_NEAR(t->gabarit.right, g[2] + 1.0f, 1e-3);
    EXPECT_NEAR(t->gabarit.top, g[1] + 0.5f, 1e-3);
    EXPECT_FLOAT_EQ(t->shiftX, -t->gabarit.left);
    EXPECT_FLOAT_EQ(t->shiftY, -t->gabarit.top);
    // The first frame took the lines' box (a plain window).
    EXPECT_NEAR(t->frames[0]->right, g[2], 1e-3);
    w.tableCell = true;
    t->PreInvalText();
    t->PostInvalText();
    // The frame is the lines' box: the text fills it both ways.
    EXPECT_EQ(w.maximised, 3);
    EXPECT_EQ(t->editFlags & (TeEditTxt::kEditFillsWidth | TeEditTxt::kEditFillsHeight), 0);
}

TEST_F(RelayoutTest, WaitingRanges) {
    auto t = Edit(std::vector<std::string>(20, "a"));
    auto ranges = [&] { return std::vector<uint32_t>{t->nearBegin, t->nearEnd, t->farBegin, t->farEnd}; };
    const uint32_t E = TeEditTxt::kNoRange;
    t->SetBad(5, 7);
    EXPECT_EQ(ranges(), (std::vector<uint32_t>{E, E, 5, 7}));
    t->SetBad(3, 4);
    EXPECT_EQ(ranges(), (std::vector<uint32_t>{E, E, 3, 7}));
    t->SetGood(3);
    EXPECT_EQ(ranges(), (std::vector<uint32_t>{E, E, 4, 7}));
    for (unsigned i = 4; i <= 7; ++i) t->SetGood(i);
    EXPECT_EQ(ranges(), (std::vector<uint32_t>{E, E, E, E}));
    t->farBegin = 3;
    t->farEnd = 12;
    t->SetBad(5, 6);
    EXPECT_EQ(ranges(), (std::vector<uint32_t>{E, E, 5, 12}));
    // Bounds past the last line are cut to it.
    t->SetBad(15, E);
    EXPECT_EQ(t->farEnd, 19u);
}

TEST_F(RelayoutTest, BackgroundLayoutOneLineAtATime) {
    std::vector<std::string> s(6, "a");
    auto t = Edit(s, teFrameMultiPage, 100, 20);
    t->editFlags |= TeEditTxt::kEditBackground;
    t->InvalRect(nullptr, true, 0, 5, 14);
    // Only registered: everything waits.
    EXPECT_EQ(t->farBegin, 0u);
    EXPECT_EQ(t->farEnd, 5u);
    EXPECT_TRUE(t->BGArrangeText(0, nullptr));
    EXPECT_EQ(t->farBegin, 1u);
    int steps = 0;
    while (t->farBegin != TeEditTxt::kNoRange && steps < 20) {
        t->BGArrangeText(t->farBegin, nullptr);
        ++steps;
    }
    EXPECT_EQ(t->farBegin, TeEditTxt::kNoRange);
    // Laid out like the foreground flow: line 3 starts the second frame.
    for (int i = 1; i < 6; ++i) EXPECT_LT(t->lines[uint32_t(i)]->begY, t->lines[uint32_t(i - 1)]->begY);
    ASSERT_GE(t->frames.Count(), 2u);
    EXPECT_GT(t->frames[1]->page, 0);
    // Nothing changes the second time.
    EXPECT_FALSE(t->BGArrangeText(2, nullptr));
}

TEST_F(RelayoutTest, PaintingStopsBelowTheClip) {
    tetest::FixedPixels pixels(0.25);
    auto t = Edit(std::vector<std::string>(8, "MMMM"));
    t->InvalRect(nullptr, true, 0, 7, 14);
    GDC dc(plat::CreateRecordingDC(100, 300), GDC::AutoDelete);
    t->curGdc = &dc;
    t->outScale = 1.0f;
    t->outAngle = 0.0f;
    auto box = [&](int i) {
        const float* g = t->lines[uint32_t(i)]->Gabarit();
        return t->MMToWindowRect({g[0], g[1], g[2], g[3]});
    };
    Rect_<long> clip{0, box(3).top + 1, 100, box(5).bottom - 1};
    plat::SetRecording(dc.GetHDC(), true);
    t->Put(clip);
    // Ink per line band: lines 3 to 5 only.
    for (int i = 0; i < 8; ++i) {
        const Rect_<long> r = box(i);
        int ink = 0;
        for (long y = r.top + 1; y < r.bottom - 1; ++y)
            for (long x = std::max(0L, r.left); x < std::min(100L, r.right); ++x) {
                const plat::COLORREF c = plat::GetPixel(dc.GetHDC(), int(x), int(y));
                if (plat::GetRValue(c) < 128) ++ink;
            }
        if (i >= 3 && i <= 5)
            EXPECT_GT(ink, 0) << i;
        else
            EXPECT_EQ(ink, 0) << i;
    }
    t->curGdc = nullptr;
}

// Counts the lines asked for before use.
class CountingText : public TeEditTxt {
public:
    CountingText() : TeEditTxt(TapeInit{}) {}
    bool WantBGFormat(unsigned line, bool, Rect_<long>*) override {
        asked.push_back(line);
        return true;
    }
    std::vector<unsigned> asked;
};

TEST_F(RelayoutTest, PaintingAsksForLinesUpToTheFirstBelowTheClip) {
    tetest::FixedPixels pixels(0.25);
    CountingText t;
    t.lines[0]->SetNewStr("MMMM", true);
    for (int i = 1; i < 8; ++i) {
        auto* l = new TeTextLine(&t);
        l->SetNewStr("MMMM", true);
        t.lines.Add(l);
    }
    t.InvalRect(nullptr, true, 0, 7, 14);
    t.outScale = 1.0f;
    const float* g3 = t.lines[3]->Gabarit();
    const float* g5 = t.lines[5]->Gabarit();
    const Rect_<long> r3 = t.MMToWindowRect({g3[0], g3[1], g3[2], g3[3]});
    const Rect_<long> r5 = t.MMToWindowRect({g5[0], g5[1], g5[2], g5[3]});
    Rect_<long> clip{0, r3.top + 1, 100, r5.bottom - 1};
    t.asked.clear();
    t.Put(clip);
    EXPECT_EQ(t.asked, (std::vector<unsigned>{0, 1, 2, 3, 4, 5}));
}

} // namespace
}  // namespace tdtest::relayout_test
