// Structures laid out by the line walk: where each run is placed, at what
// height, and what the structures draw.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/text/engine/engine_fixture.h"
#include "text/engine/te_engine.h"
#include "text/engine/te_modifiers.h"
#include "text/engine/te_walk.h"

namespace tetest::structure_test {
namespace {

struct Placed {
    std::string text;
    float x, y;
    float height; // the font height it is placed in
    float w, h;   // its extent
    std::string font;
};
struct Line {
    float x1, y1, x2, y2;
};

// Records the runs and lines the walk places instead of painting them.
class RecordingLine : public TeTextLine {
public:
    using TeTextLine::TeTextLine;
    void OutBlockText(float& x, float& y, std::string& run, bool) override {
        const TeTsMod& s = *TeEngine::GetPtrDrawStyle();
        float w, h;
        GetExtent(run, w, h);
        runs.push_back({run, x, y, s.ext.height, w, h, s.fontName});
        x += w;
    }
    void DrawLine(float x1, float y1, float x2, float y2, bool) override {
        lines.push_back({x1, y1, x2, y2});
    }

    std::vector<Placed> runs;
    std::vector<Line> lines;
};

class StructureTest : public EngineTest {
protected:
    StructureTest() { Style().ext[0].height = 5.0f; }

    // A line of s shaped by place, then walked as painting walks it.
    RecordingLine& Lay(const std::string& s, const std::function<void(TeTextLine&)>& place,
                       bool italic = false) {
        texts_.push_back(std::make_unique<TeText>(1));
        auto* line = new RecordingLine(texts_.back().get());
        line->SetNewStr(s, true);
        texts_.back()->lines.Add(line);
        place(*line);
        if (italic) Style().InitFlags(kTeItalic);
        TeCoordMM cur;
        line->InitDrawStyle(&cur);
        *TeEngine::GetDrawFlag() = 0;
        TeTsMod& style = *TeEngine::GetPtrDrawStyle();
        std::string run;
        TeWalkLine(
            *line,
            [&](uint32_t first, uint32_t count) {
                line->GetSubstr(run, first, count);
                if (!run.empty()) line->OutBlockText(cur.x, cur.y, run, true);
            },
            [&](TeModify& m) {
                m.opFont(style, true);
                m.opCoord(cur, true);
            });
        *TeEngine::GetDrawFlag() = 1;
        EXPECT_EQ(TeEngine::Cursors().Count(), 0u);
        return *line;
    }
    const Placed& Find(RecordingLine& line, const std::string& s) {
        for (const Placed& r : line.runs)
            if (r.text == s) return r;
        ADD_FAILURE() << "no run " << s;
        static Placed none{};
        return none;
    }
    static float Bottom(const Placed& r) { return r.y - 0.2f * r.h; }
    static float Top(const Placed& r) { return r.y + 0.73f * r.h; }

    // Every line laid out lives to the test's end.
    std::vector<std::unique_ptr<TeText>> texts_;
};

TEST_F(StructureTest, Indices) {
    RecordingLine& l = Lay("xulz", [](TeTextLine& t) { t.ModifySupSub(1, 2, 3, 1); });
    const Placed &x = Find(l, "x"), &u = Find(l, "u"), &lo = Find(l, "l"), &z = Find(l, "z");
    EXPECT_FLOAT_EQ(u.height, 5.0f);
    EXPECT_FLOAT_EQ(lo.height, 5.0f);
    EXPECT_NEAR(Bottom(u), 3.0f, 1e-4);
    EXPECT_NEAR(Top(lo), 2.0f, 1e-4);
    EXPECT_NEAR(u.x, x.x + x.w + 0.5f, 1e-4);
    EXPECT_NEAR(z.x - (x.x + x.w), std::max(u.w, lo.w) + 1.0f, 1e-4);
    EXPECT_EQ(z.y, 0.0f);

    RecordingLine& l3 = Lay("xulz", [](TeTextLine& t) { t.ModifySupSub(1, 2, 3, 3); });
    EXPECT_NEAR(Find(l3, "u").height, 5.0f * 4 / 9, 1e-4);
    EXPECT_NEAR(Find(l3, "l").height, 5.0f * 4 / 9, 1e-4);
    EXPECT_NEAR(Find(l3, "z").height, 5.0f, 1e-4);
}

TEST_F(StructureTest, Fractions) {
    const float h = 5.0f * 2 / 3, H = 5.0f;
    RecordingLine& e = Lay("xz", [](TeTextLine& t) { t.ModifyDrob(1, 1, 1, 0); });
    const Placed &x = Find(e, "x"), &z = Find(e, "z");
    EXPECT_NEAR(z.x - (x.x + x.w), 0.25f * h, 1e-4);
    ASSERT_EQ(e.lines.size(), 1u);
    EXPECT_NEAR(e.lines[0].x2 - e.lines[0].x1, 0.05f * h, 1e-4);
    EXPECT_NEAR(e.lines[0].y1, 0.5f * H, 1e-4);

    // Runs centred over the bar, on either side of it.
    RecordingLine& f = Lay("xnnnd", [](TeTextLine& t) { t.ModifyDrob(1, 4, 5, 0); });
    const Placed &n = Find(f, "nnn"), &d = Find(f, "d");
    ASSERT_EQ(f.lines.size(), 1u);
    const Line bar = f.lines[0];
    EXPECT_NEAR(n.x + n.w / 2, (bar.x1 + bar.x2) / 2, 1e-3);
    EXPECT_NEAR(d.x + d.w / 2, (bar.x1 + bar.x2) / 2, 1e-3);
    EXPECT_GT(Bottom(n), bar.y1);
    EXPECT_LT(Top(d), bar.y1);

    // In italic, bar and runs shift right by 0.364 per millimetre.
    RecordingLine& i = Lay(
        "xnnnd", [](TeTextLine& t) { t.ModifyDrob(1, 4, 5, 0); }, true);
    const Placed &ni = Find(i, "nnn"), &di = Find(i, "d");
    ASSERT_EQ(i.lines.size(), 1u);
    EXPECT_NEAR(i.lines[0].x1 - bar.x1, 0.364f * 0.5f * H, 1e-3);
    EXPECT_NEAR(ni.x - n.x, 0.364f * (ni.y), 1e-3);
    EXPECT_NEAR(di.x - d.x, 0.364f * (di.y), 1e-3);
}

TEST_F(StructureTest, StackedGroup) {
    RecordingLine& l = Lay("xmudz", [](TeTextLine& t) { t.ModifyUpDn(1, 2, 3, 4, 2); });
    const Placed &m = Find(l, "m"), &u = Find(l, "u"), &d = Find(l, "d"), &z = Find(l, "z");
    EXPECT_NEAR(m.height, 7.5f, 1e-4);
    EXPECT_NEAR(u.height, 5.0f * 4 / 9, 1e-4);
    EXPECT_NEAR(d.height, 5.0f * 4 / 9, 1e-4);
    EXPECT_NEAR(z.height, 5.0f, 1e-4);
    EXPECT_GT(Bottom(u), Top(m));
    EXPECT_LT(Top(d), Bottom(m));
    EXPECT_EQ(m.y, 0.0f);
    EXPECT_EQ(z.y, 0.0f);
}

TEST_F(StructureTest, RowBlock) {
    RecordingLine& l = Lay("xabcz", [](TeTextLine& t) {
        t.ModifyRetE(4);
        t.ModifyRet2(3);
        t.ModifyRet2(2);
        t.ModifyRetB(1);
    });
    const Placed &a = Find(l, "a"), &b = Find(l, "b"), &c = Find(l, "c"), &z = Find(l, "z");
    EXPECT_EQ(a.y, 0.0f);
    EXPECT_NEAR(b.y, a.y - 0.93f * a.h, 1e-4);
    EXPECT_NEAR(c.y, b.y - 0.93f * b.h, 1e-4);
    EXPECT_EQ(b.x, a.x);
    EXPECT_EQ(c.x, a.x);
    EXPECT_EQ(z.y, 0.0f);
    EXPECT_NEAR(z.x, a.x + a.w, 1e-4);
}

TEST_F(StructureTest, FramesAndUnderlines) {
    const float m = 0.15f * 5.0f;
    // At the line's start no left margin; the sides top, right, bottom, left.
    RecordingLine& s = Lay("ab", [](TeTextLine& t) { t.ModifySys(0, 2, 0); });
    ASSERT_EQ(s.lines.size(), 4u);
    const Placed& ab = Find(s, "ab");
    EXPECT_NEAR(s.lines[0].x1, 0.0f, 1e-5);
    EXPECT_NEAR(ab.x, m, 1e-5);
    EXPECT_EQ(s.lines[0].y1, s.lines[0].y2); // top
    EXPECT_EQ(s.lines[1].x1, s.lines[1].x2); // right
    EXPECT_GT(s.lines[1].x1, s.lines[3].x1); // right of the left side
    EXPECT_LT(s.lines[2].y1, s.lines[0].y1); // bottom below top
    EXPECT_NEAR(s.lines[1].x1 - s.lines[3].x1, 2 * m + ab.w, 1e-4);
    // After a visible character a margin of 0.15h.
    RecordingLine& v = Lay("xab", [](TeTextLine& t) { t.ModifySys(1, 3, 0); });
    const Placed& x = Find(v, "x");
    ASSERT_EQ(v.lines.size(), 4u);
    EXPECT_NEAR(v.lines[0].x1, x.x + x.w + m, 1e-4);
    // Sub-kind 2: one line 0.15h below the run, no margin.
    RecordingLine& u = Lay("xab", [](TeTextLine& t) { t.ModifySys(1, 3, 2); });
    ASSERT_EQ(u.lines.size(), 1u);
    const Placed& r = Find(u, "ab");
    EXPECT_NEAR(u.lines[0].x1, Find(u, "x").x + Find(u, "x").w, 1e-4);
    EXPECT_NEAR(r.x, u.lines[0].x1, 1e-5);
    EXPECT_NEAR(u.lines[0].y1, Bottom(r) - m, 1e-4);
}

// A frame round a fraction encloses the numerator above the bar and the
// denominator below it, with the margin of 0.15h on every side.
TEST_F(StructureTest, FrameRoundAFraction) {
    RecordingLine& l = Lay("x12z", [](TeTextLine& t) {
        t.ModifyDrob(1, 2, 3, 0);
        t.ModifySys(1, 6, 0);
    });
    ASSERT_EQ(l.lines.size(), 5u); // the frame's four sides, then the bar
    const Placed &n = Find(l, "1"), &d = Find(l, "2"), &x = Find(l, "x"), &z = Find(l, "z");
    const Line top = l.lines[0], right = l.lines[1], bottom = l.lines[2], left = l.lines[3], bar = l.lines[4];
    EXPECT_GT(top.y1, Top(n));
    EXPECT_LT(bottom.y1, Bottom(d));
    EXPECT_LT(bottom.y1, bar.y1);
    EXPECT_GT(top.y1, bar.y1);
    EXPECT_LE(left.x1, std::min(n.x, d.x));
    EXPECT_GE(right.x1, std::max(n.x + n.w, d.x + d.w));
    EXPECT_GE(left.x1, x.x + x.w);
    EXPECT_LE(right.x1, z.x);
}

TEST_F(StructureTest, ItalicFrames) {
    const float m = 0.15f * 5.0f, slant = 0.364f * 5.0f;
    RecordingLine& l = Lay(
        "xab", [](TeTextLine& t) { t.ModifySys(1, 3, 0); }, true);
    ASSERT_EQ(l.lines.size(), 4u);
    const Placed &x = Find(l, "x"), &ab = Find(l, "ab");
    const float left = l.lines[3].x1, right = l.lines[1].x1;
    // The margin after a visible character and the frame's width grow by the
    // slant of the height; the run starts one margin inside.
    EXPECT_NEAR(left, x.x + x.w + m + slant, 1e-4);
    EXPECT_NEAR(right - left, 2 * m + ab.w + slant, 1e-4);
    EXPECT_NEAR(ab.x, left + m, 1e-4);
    // At the line's start still no margin.
    RecordingLine& s = Lay(
        "ab", [](TeTextLine& t) { t.ModifySys(0, 2, 0); }, true);
    ASSERT_EQ(s.lines.size(), 4u);
    EXPECT_NEAR(s.lines[3].x1, 0.0f, 1e-5);
}

TEST_F(StructureTest, BeginsWithoutApplyLeaveTheCursor) {
    auto text = MakeText({"abcdefghij"});
    TeTextLine& line = *text->lines[0];
    line.ModifySys(8, 9, 0);
    line.ModifyRetE(7);
    line.ModifyRet2(6);
    line.ModifyRetB(5);
    line.ModifyUpDn(1, 2, 3, 4, 2);
    line.ModifySupSub(0, 0, 0, 1);
    line.InitDrawStyle(nullptr);
    TeCoordMM cur{7, 2};
    for (TeModify* m : line.modifiers) {
        m->opFont(*TeEngine::GetPtrDrawStyle(), false);
        m->opCoord(cur, false);
        EXPECT_EQ(cur.x, 7.0f) << int(m->kind);
        EXPECT_EQ(cur.y, 2.0f) << int(m->kind);
    }
    EXPECT_EQ(TeEngine::Cursors().Count(), 0u);
}

TEST_F(StructureTest, SpecialSymbol) {
    RecordingLine& l = Lay("ab", [](TeTextLine& t) { t.ModifySym(1, 0x41, "Liberation Serif"); });
    const Placed &a = Find(l, "a"), &sym = Find(l, "A"), &b = Find(l, "b");
    EXPECT_EQ(sym.font, "Liberation Serif");
    EXPECT_EQ(b.font, a.font);
    EXPECT_NEAR(b.x, sym.x + sym.w, 1e-5);
}

TEST_F(StructureTest, DeepNestingStaysBounded) {
    // 50 nested fractions around one character.
    std::string s = "x";
    RecordingLine& l = Lay(s, [](TeTextLine& t) {
        for (int i = 0; i < 50; ++i) t.ModifyDrob(0, uint32_t(t.text.size()), uint32_t(t.text.size()), 1);
    });
    EXPECT_FALSE(l.runs.empty());
}

TEST_F(StructureTest, WalksLeaveTheStacksAsTheyFoundThem) {
    // A fraction and a stacked group in order, and (as a damaged file gives
    // them) fraction begins left open past the end of the text: their
    // cursors are pushed and never popped by a member.
    auto text = MakeText({"abcdefgh"});
    TeTextLine& line = *text->lines[0];
    line.ModifyDrob(1, 2, 3, 1);
    line.ModifyUpDn(4, 5, 6, 7, 2);
    for (uint32_t p : {20u, 21u, 22u}) {
        auto* open = new TeMDDrob_b;
        open->position = p;
        open->line = &line;
        line.modifiers.Add(open);
    }
    // Something already on the stacks stays there, and nothing else does.
    TeEngine::Cursors().Add(TeCoordMM{1, 2});
    TeEngine::Fonts().Add(new TeTsMod);
    const uint32_t cursors = TeEngine::Cursors().Count(), fonts = TeEngine::Fonts().Count();
    bool structured = false;
    const std::vector<std::pair<const char*, std::function<void()>>> walks = {
        {"width", [&] { (void)line.CalculateWidthExt(structured, 2); }},
        {"gabarit", [&] { line.gabaritValid = false, (void)line.Gabarit(); }},
        {"break", [&] { (void)line.GetPosPerenos(2.0f, true, 1); }},
        {"rect", [&] { (void)line.GetRect(1, 6); }},
        {"rect to", [&] { (void)line.GetRectTo(5); }},
        {"rect str", [&] { (void)line.GetRectStr(0, 8); }},
        {"spaces", [&] { (void)line.GetExtentSpace(); }},
        {"paint", [&] { line.PutStr(nullptr); }},
    };
    for (int round = 0; round < 2; ++round)
        for (const auto& [name, walk] : walks) {
            walk();
            EXPECT_EQ(TeEngine::Cursors().Count(), cursors) << name;
            EXPECT_EQ(TeEngine::Fonts().Count(), fonts) << name;
        }
    EXPECT_TRUE(structured);
    TeEngine::CutStacks(0, 0);
}

} // namespace
}  // namespace tetest::structure_test
