// Running user modifier programs: the stack machine's words, matching
// programs, bounds on hostile programs, and user modifiers in a line walk.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <initializer_list>
#include <string>

#include "tests/text/engine/engine_fixture.h"
#include "text/engine/te_engine.h"
#include "text/engine/te_interpret.h"
#include "text/engine/te_library.h"
#include "tools/richtext/bss_asm.h"

namespace tetest::interpreter_test {
namespace {

class InterpreterTest : public EngineTest {
protected:
    InterpreterTest() {
        SpecSymbolInterpreter::Reset();
        options_.SetFileName("/nonexistent/z5-none.bss");
        intrp_ = SpecSymbolInterpreter::GetIntrp();
        intrp_->programs = new PArray<TeSSymIntr>(0, 1, true);
        intrp_->flags |= TeInterpret::kHasPrograms;
    }
    ~InterpreterTest() override { SpecSymbolInterpreter::Reset(); }

    TeSSymIntr& Add(int type, std::initializer_list<uint32_t> code,
                    std::initializer_list<const char*> constants = {}) {
        auto* p = new TeSSymIntr;
        p->type = type;
        for (uint32_t w : code) p->code.Add(w);
        for (const char* c : constants) p->constants.Add(c ? new std::string(c) : nullptr);
        intrp_->programs->Add(p);
        return *p;
    }
    // Runs a one-off font program on a copy of `state` and returns it.
    TeTsMod RunFont(std::initializer_list<uint32_t> code, TeTsMod state = {}) {
        TeSSymIntr p;
        for (uint32_t w : code) p.code.Add(w);
        intrp_->RunProgram(p, nullptr, true, &state);
        return state;
    }
    std::vector<float> Drain() {
        std::vector<float> v;
        while (intrp_->stack.Count()) v.push_back(intrp_->LPop());
        return v;
    }

    TestOptions options_;
    TeInterpret* intrp_ = nullptr;
};

TEST_F(InterpreterTest, WordsOnTheValueStackAndRegisters) {
    struct Case {
        std::initializer_list<uint32_t> code;
        std::vector<float> stackTopFirst;
        float r0;
    };
    const Case cases[] = {
        {{0x1005, 0}, {5.0f}, 0},
        {{0x1105, 0}, {-261.0f}, 0},
        {{0x8005, 0}, {0.05f}, 0},
        {{0x8132, 0}, {-3.06f}, 0},
        {{0x1003, 0x1001, 0x2009, 0x3080, 0}, {}, -2.0f},
        {{0x1004, 0x2002, 0}, {0.0f, 4.0f}, 0},
        {{0x1006, 0x1003, 0x200B, 0}, {0.5f}, 0},
        // Group 0 ends the run: the push after it never happens.
        {{0x1001, 0x0123, 0x1002}, {1.0f}, 0},
        // Sources above R9 and stack shuffles with a source do nothing.
        {{0x1002, 0x3080, 0x2107, 0x21A7, 0x2012, 0x3181, 0}, {2.0f}, 2.0f},
    };
    for (const Case& c : cases) {
        RunFont(c.code);
        std::vector<float> got = Drain();
        ASSERT_EQ(got.size(), c.stackTopFirst.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.stackTopFirst[i]);
        EXPECT_FLOAT_EQ(intrp_->lastRegisters[0], c.r0);
    }
    RunFont({0x3005, 0});
    EXPECT_EQ(std::bit_cast<uint32_t>(intrp_->lastRegisters[0]), 0x40490FDBu);
}

TEST_F(InterpreterTest, Jumps) {
    struct Case {
        uint32_t push; // 0: nothing pushed
        uint32_t jump;
        bool jumps;
    };
    const Case cases[] = {
        {0x1000, 0x6101, false},        {0x1000, 0x6201, true},      {0x8000 + 0, 0x6301, true},
        {0x1101, 0x6401, false},        {0x8000 + 0, 0x6601, false}, {0x8001, 0x6501, true},
        {0x8000 + 0x05, 0x6501, false}, {0, 0x6001, true},           {0x1001, 0x6801, false},
    };
    for (const Case& c : cases) {
        Drain();
        TeSSymIntr p;
        if (c.push) p.code.Add(c.push);
        for (uint32_t w : {c.jump, 0x1001u, 0x6002u, 0x5001u, 0x1002u, 0x5002u, 0u}) p.code.Add(w);
        TeTsMod s;
        intrp_->RunProgram(p, nullptr, true, &s);
        std::vector<float> got = Drain();
        ASSERT_EQ(got.size(), 1u) << std::hex << c.jump;
        EXPECT_EQ(got[0], c.jumps ? 2.0f : 1.0f) << std::hex << c.push << " " << c.jump;
    }
    // 0.005 is no word's value: it is put on the stack directly.
    Drain();
    intrp_->LPush(0.005f);
    RunFont({0x6501, 0x1001, 0x6002, 0x5001, 0x1002, 0x5002, 0});
    EXPECT_EQ(Drain(), std::vector<float>{2.0f});
    // A jump to label 7 finds 0x5007, never 0x5107.
    RunFont({0x6007, 0x5107, 0x1001, 0x6008, 0x5007, 0x1002, 0x5008, 0});
    EXPECT_EQ(Drain(), std::vector<float>{2.0f});
    // A missing label continues after the jump.
    RunFont({0x6009, 0x1003, 0});
    EXPECT_EQ(Drain(), std::vector<float>{3.0f});
}

TEST_F(InterpreterTest, HostileProgramsEndWithinBounds) {
    // Endless loops, with and without a pop.
    for (auto code : {std::initializer_list<uint32_t>{0x5001, 0x6001, 0},
                      std::initializer_list<uint32_t>{0x5001, 0x1001, 0x6401, 0},
                      std::initializer_list<uint32_t>{0x5001, 0x2005, 0x2006, 0x6001, 0}}) {
        TeSSymIntr p;
        for (uint32_t w : code) p.code.Add(w);
        TeCoordMM cursor;
        intrp_->RunProgram(p, nullptr, false, &cursor);
        EXPECT_EQ(intrp_->lastWords, TeInterpret::kWordBudget);
        EXPECT_LE(intrp_->stack.Count(), TeInterpret::kStackCap);
        EXPECT_LE(TeEngine::Cursors().Count(), TeInterpret::kStackCap);
        EXPECT_LE(TeEngine::Fonts().Count(), TeInterpret::kStackCap);
        TeEngine::CutStacks(0, 0);
        Drain();
    }
    // No group-0 word: the run ends at the code's end; labels past it are
    // searched to the end too.
    RunFont({0x1001, 0x6105});
    EXPECT_EQ(intrp_->lastWords, 2u);
    // Pops of empty engine stacks, constants past the end.
    TeCoordMM cursor{3, 4};
    TeSSymIntr p;
    for (uint32_t w : {0x2003u, 0x2004u, 0x4F1Bu, 0x4F1Au, 0x4F25u, 0x4F1Cu, 0u}) p.code.Add(w);
    intrp_->RunProgram(p, nullptr, false, &cursor);
    EXPECT_EQ(cursor.x, 3.0f);
    EXPECT_EQ(Drain(), std::vector<float>{0.0f});
}

TEST_F(InterpreterTest, FontOperations) {
    TeTsMod start;
    start.colour = kTeStyleColour;
    start.ext.height = 5.0f;
    // Setting one component clears the top byte.
    TeTsMod s = RunFont({0x1012, 0x3080, 0x4000, 0}, start);
    EXPECT_EQ(s.colour, 0x12u);
    // 1/0 and the square root of a negative into colours give 0.
    s = RunFont({0x300A, 0x4000, 0x1101, 0x3180, 0x310C, 0x4101, 0x1077, 0x3280, 0x4202, 0}, start);
    EXPECT_EQ(s.colour, 0x770000u);
    EXPECT_TRUE(std::isinf(intrp_->lastRegisters[0]));
    EXPECT_TRUE(std::isnan(intrp_->lastRegisters[1]));
    // Height, italic, and the italic correction.
    s = RunFont({0x1007, 0x3080, 0x4003, 0x4005, 0x1002, 0x3180, 0x4120, 0}, start);
    EXPECT_EQ(s.ext.height, 7.0f);
    EXPECT_TRUE(s.Has(kTeItalic));
    EXPECT_FLOAT_EQ(intrp_->lastRegisters[1], 2.0f + 7.0f * 0.25f);
    s = RunFont({0x4083, 0}, s);
    EXPECT_FALSE(s.Has(kTeItalic));
    // Font name from a constant.
    TeSSymIntr p;
    for (uint32_t w : {0x411Au, 0u}) p.code.Add(w);
    p.constants.Add(new std::string("A"));
    p.constants.Add(new std::string("Liberation Serif"));
    intrp_->RunProgram(p, nullptr, true, &s);
    EXPECT_EQ(s.fontName, "Liberation Serif");
    // Cursor words do nothing in font mode and leave Rd.
    RunFont({0x1007, 0x3080, 0x4008, 0x4012, 0x4080, 0x401B, 0});
    EXPECT_EQ(intrp_->lastRegisters[0], 7.0f);
}

TEST_F(InterpreterTest, MatchingProgramsAndTheStackBetweenRuns) {
    Add(0x101, {0x1001, 0}); // font, begin
    Add(0x101, {0x1002, 0}); // font, begin: never runs
    Add(0x001, {0x1003, 0}); // coordinate, begin
    Add(0x301, {0x1004, 0}); // font, end
    TeTsMod s;
    TeCoordMM c;
    intrp_->Run(nullptr, 1, true, true, &s);
    intrp_->Run(nullptr, 1, false, true, &c);
    intrp_->Run(nullptr, 1, true, false, &s);
    intrp_->Run(nullptr, 1, false, false, &c); // no coordinate program for the end
    intrp_->Run(nullptr, 2, true, true, &s);
    EXPECT_EQ(Drain(), (std::vector<float>{4, 3, 1}));
    // What a run leaves is popped by the next.
    Add(0x002, {0x1009, 0});
    Add(0x202, {0x3080, 0});
    intrp_->Run(nullptr, 2, false, true, &c);
    intrp_->Run(nullptr, 2, false, false, &c);
    EXPECT_EQ(intrp_->lastRegisters[0], 9.0f);
}

// Measures what a coordinate program draws at cursor (3, 4).
class DrawingTest : public InterpreterTest {
protected:
    TeRect Measure(std::initializer_list<uint32_t> code, TeCoordMM* out = nullptr) {
        if (!text_) text_ = MakeText({"ab"});
        TeTextLine& line = *text_->lines[0];
        line.InitDrawStyle(nullptr);
        TeSSymIntr p;
        for (uint32_t w : code) p.code.Add(w);
        TeCoordMM cursor{3, 4};
        ++*TeEngine::GetDrawFlag();
        TeEngine::MeasureRect() = TeRect::Empty();
        intrp_->RunProgram(p, &line, false, &cursor);
        --*TeEngine::GetDrawFlag();
        if (out) *out = cursor;
        return TeEngine::MeasureRect();
    }
    std::unique_ptr<TeText> text_;
};

TEST_F(DrawingTest, Figures) {
    // Four equal coordinates and a radius of 0 draw nothing.
    TeRect r = Measure({0x1001, 0x1001, 0x1001, 0x1001, 0x4080, 0x1000, 0x1001, 0x1001, 0x4081, 0});
    EXPECT_GT(r.left, r.right);
    // A line from (1, 2) to (5, 6): pushed y2, x2, y1, x1.
    r = Measure({0x1006, 0x1005, 0x1002, 0x1001, 0x4080, 0});
    EXPECT_EQ(r.left, 1.0f);
    EXPECT_EQ(r.top, 6.0f);
    EXPECT_EQ(r.right, 5.0f);
    EXPECT_EQ(r.bottom, 2.0f);
    // A circle of radius 2 at the cursor.
    r = Measure({0x1002, 0x4013, 0x3081, 0x4012, 0x3081, 0x4081, 0});
    EXPECT_EQ(r.left, 1.0f);
    EXPECT_EQ(r.top, 6.0f);
    // 0x88 and 0x89 widen the extent by a point each.
    r = Measure({0x1009, 0x4088, 0x1108, 0x4089, 0});
    EXPECT_EQ(r.left, 3.0f);
    EXPECT_EQ(r.right, 9.0f);
    EXPECT_EQ(r.top, 4.0f);
    EXPECT_EQ(r.bottom, -264.0f);
}

TEST_F(DrawingTest, TextAtTheCursor) {
    text_ = MakeText({"ab"});
    TeTextLine& line = *text_->lines[0];
    const float a = Advance(line);
    auto run = [&](std::initializer_list<uint32_t> code, const char* k) {
        TeSSymIntr p;
        for (uint32_t w : code) p.code.Add(w);
        p.constants.Add(new std::string(k));
        TeCoordMM cursor{3, 4};
        ++*TeEngine::GetDrawFlag();
        intrp_->RunProgram(p, &line, false, &cursor);
        --*TeEngine::GetDrawFlag();
        return cursor;
    };
    // Placed without advancing, then with advancing.
    EXPECT_EQ(run({0x401B, 0}, "xy").x, 3.0f);
    EXPECT_FLOAT_EQ(run({0x401E, 0}, "xy").x, 3.0f + 2 * a);
    // Text by kind: the font and flags come back afterwards.
    TeTsMod& style = *TeEngine::GetPtrDrawStyle();
    style.InitFlags(kTeItalic | kTeBold);
    const std::string font = style.fontName;
    const TeCoordMM after = run({0x4026, 0}, "xyz|Liberation Serif|Liberation Sans");
    EXPECT_GT(after.x, 3.0f);
    EXPECT_EQ(TeEngine::Fonts().Count(), 0u);
    // The width of a constant.
    run({0x401C, 0}, "xy");
    EXPECT_FLOAT_EQ(intrp_->LPop(), 2 * a);
    EXPECT_EQ(style.fontName, font);
    EXPECT_TRUE(style.Has(kTeBold));
}

// User modifiers in a line walk.
class UserModifierTest : public InterpreterTest {};

TEST_F(UserModifierTest, BeginDrawsAtTheCursorAndReplaysWithoutTrace) {
    // A circle of radius 5 around the cursor.
    Add(0x005, {0x1005, 0x4013, 0x3081, 0x4012, 0x3081, 0x4081, 0});
    auto text = MakeText({"abc"});
    TeTextLine& line = *text->lines[0];
    line.ModifyUser(1, 2, 5);
    const float* g = line.Gabarit();
    EXPECT_GE(g[1], 5.0f - 0.01f);
    EXPECT_LE(g[3], -5.0f + 0.01f);
    // Applied directly and replayed without applying.
    TeModify* user = nullptr;
    for (TeModify* m : line.modifiers)
        if (m->kind == teUserB) user = m;
    ASSERT_TRUE(user);
    line.InitDrawStyle(nullptr);
    ++*TeEngine::GetDrawFlag();
    TeEngine::MeasureRect() = TeRect::Empty();
    TeCoordMM cursor{10, 0};
    user->opCoord(cursor, false);
    EXPECT_EQ(cursor.x, 10.0f);
    EXPECT_GT(TeEngine::MeasureRect().left, TeEngine::MeasureRect().right);
    user->opCoord(cursor, true);
    EXPECT_EQ(TeEngine::MeasureRect().left, 5.0f);
    --*TeEngine::GetDrawFlag();
}

TEST_F(UserModifierTest, BaseIsMeasuredOncePerRun) {
    // The outer group asks for its base's width and height; measuring the
    // base runs the inner group's program, which pushes a 1 each time.
    Add(0x001, {0x4019, 0x4118, 0});
    Add(0x002, {0x1001, 0});
    auto text = MakeText({"abc"});
    TeTextLine& line = *text->lines[0];
    line.ModifyUser(1, 2, 2);
    line.ModifyUser(0, 5, 1);
    ASSERT_EQ(line.text, std::string("\x01"
                                     "a\x01"
                                     "b\x01"
                                     "c\x01"));
    uint32_t outer = 0;
    while (outer < line.modifiers.Count() &&
           !(line.modifiers[outer]->kind == teUserB && line.modifiers[outer]->subKind == 1))
        ++outer;
    ASSERT_LT(outer, line.modifiers.Count());
    line.InitDrawStyle(nullptr);
    *TeEngine::GetTecI() = outer;
    TeCoordMM cursor;
    line.modifiers[outer]->opCoord(cursor, true);
    EXPECT_EQ(Drain(), std::vector<float>{1});
    EXPECT_NEAR(intrp_->lastRegisters[0], 3 * Advance(line), 1e-4);
    EXPECT_GT(intrp_->lastRegisters[1], 0.0f);
}

TEST_F(UserModifierTest, DeepNestingMeasuresWithinBounds) {
    // Every begin asks for its base and draws a point at its right.
    Add(0x001, {0x4019, 0x3081, 0x4088, 0});
    Add(0x201, {0x1001, 0x3080, 0});
    const int depth = 50;
    std::string s(depth, '\x01');
    s += "x";
    s += std::string(depth, '\x01');
    auto text = MakeText({""});
    TeTextLine& line = *text->lines[0];
    line.SetNewStr(s, true);
    for (int i = 0; i < depth; ++i) {
        auto* b = TeCreateStructModify(teUserB);
        b->position = uint32_t(i + 1);
        b->subKind = 1;
        line.CopyModify(b->position, b);
        delete b;
        auto* e = TeCreateStructModify(teUserE);
        e->position = uint32_t(2 * depth + 1 - i);
        e->subKind = 1;
        line.CopyModify(e->position, e);
        delete e;
    }
    line.gabaritValid = false;
    const float* g = line.Gabarit();
    EXPECT_TRUE(std::isfinite(g[0]) && std::isfinite(g[2]));
    EXPECT_GE(g[2], Advance(line) - 0.01f);
}

} // namespace
}  // namespace tetest::interpreter_test

namespace tetest::interpreter_test {
namespace {

TEST(BssListing, AssemblesAndRefuses) {
    BssListing out;
    std::string error;
    ASSERT_TRUE(AssembleBss("# sample\ntitle 1 \"A \\\"q\\\"\" 2 3\nprogram 0x201\n1005 0x3080\n0  # end\n"
                            "const \"x|F1|F2\"\nconst null\ntag -4\n",
                            out, error))
        << error;
    ASSERT_EQ(out.titles.Count(), 1u);
    EXPECT_EQ(out.titles[0]->title, "A \"q\"");
    EXPECT_EQ(out.titles[0]->byte, 3);
    ASSERT_EQ(out.programs.Count(), 1u);
    const TeSSymIntr& p = *out.programs[0];
    EXPECT_EQ(p.type, 0x201);
    ASSERT_EQ(p.code.Count(), 3u);
    EXPECT_EQ(p.code[1], 0x3080u);
    ASSERT_EQ(p.constants.Count(), 2u);
    EXPECT_EQ(*p.constants[0], "x|F1|F2");
    EXPECT_EQ(p.constants[1], nullptr);
    EXPECT_EQ(out.tag, -4);
    for (const char* bad : {"1005\n", "program\n", "program 1\nzz\n", "const \"x\"\n", "program 1\nconst x\n",
                            "title 1 \"open 2 3\n", "program 1\n100000000\n"}) {
        BssListing o;
        EXPECT_FALSE(AssembleBss(bad, o, error)) << bad;
        EXPECT_EQ(error.rfind("line ", 0), 0u);
    }
}

} // namespace
}  // namespace tetest::interpreter_test
