// The system symbols: the bank and its id rule, the shapes, the terminator
// paths, placing a symbol through a recording tool, filling, and the helpers
// of the terminator-drawing objects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "drawing/model/doc_options.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/symbols/ann_symbol.h"
#include "drawing/symbols/put_symbol.h"
#include "drawing/symbols/terminators.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line_seg.h"
#include "gui/object_pens.h"
#include "gui/pen_cache.h"
#include "platform/gdi/gdi.h"
#include "text/engine/te_library.h"
#include "text/engine/te_style.h"
#include "tests/drawing/model/paint_fixture.h"

namespace symbols_test {

using model_test::Ansi;
using model_test::PaintScope;

namespace {

// An id is a number together with a kind, and the same number means different symbols under
// different kinds; the tests mostly want option styles, hence the default.
constexpr WsStyleId Id(uint16_t n, WsStyleId::WsStyleType kind = WsStyleId::wsOptionStyle) {
    return WsStyleId(n, kind);
}

GrSysSymbolsBank& Bank() { return *GrSysSymbolsBank::Get(); }
// Returns the bank's own object, not a copy, so a test must not delete or alter it.
MdAnnSymbol* Symbol(const WsStyleId& id) { return Bank().GetSymbol(id); }

void ExpectBox(const MbRect& r, double x1, double y1, double x2, double y2, double eps = 1e-5) {
    EXPECT_NEAR(r.xmin, x1, eps);
    EXPECT_NEAR(r.ymin, y1, eps);
    EXPECT_NEAR(r.xmax, x2, eps);
    EXPECT_NEAR(r.ymax, y2, eps);
}

// A drawing option for the length of a test.
template <class Item, class Value>
struct OptionScope {
    // Keeps the present value before writing the new one. Value is separate from Item because the
    // option is a wrapper type that converts to and from a plain value.
    OptionScope(Item& item, Value v) : item(item), saved(Value(item)) { item = v; }
    // Restores the option even when a failed ASSERT leaves the test early, so no later test sees
    // the change.
    ~OptionScope() { item = saved; }
    Item& item;
    Value saved;
};

DocDrawOpt& Options() { return *GrDocOpt::Current(); }

// The vertices of a path after its start.
std::vector<std::tuple<bool, float, float>> Walk(uint16_t number) {
    // The path keeps a pointer to the id, so the id needs a name and must live as long as the
    // path.
    const WsStyleId id = Id(number);
    TerminatorPath path;
    path.id = &id;
    std::vector<std::tuple<bool, float, float>> out;
    // The starting call only prepares the path and yields no vertex; a number without a path fails
    // here and gives an empty list. Afterwards each call with false delivers one vertex, and the
    // low bit of drawTo tells a line from a mere move.
    if (!NextTerminatorVertex(path, true)) return out;
    while (NextTerminatorVertex(path, false)) out.emplace_back(path.drawTo & 1, path.x, path.y);
    return out;
}

// The recorded pen moves in millimetres of a scope of scale 10.
struct Move {
    bool down;
    double x, y;
};
// Divides the recorded device coordinates by the scale, so 50 units at scale 10 read as 5 mm. A
// scope of another scale must pass its own value.
std::vector<Move> Moves(const model_test::RecordingGDC& dc, double scale = 10.0) {
    std::vector<Move> out;
    for (const auto& m : dc.moves) out.push_back({m.down, m.x / scale, m.y / scale});
    return out;
}

} // namespace

// ---- bank ----

TEST(SysSymbolsBank, OneBankOf29And10Symbols) {
    GrSysSymbolsBank* first = GrSysSymbolsBank::Get();
    EXPECT_EQ(GrSysSymbolsBank::Get(), first);
    EXPECT_EQ(GrSysSymbolsBank::bank, first);
    // Numbers 0 to 8 take the first nine slots and the twenty terminators 50 to 69 the rest, 9 +
    // 20 = 29.
    EXPECT_EQ(first->OptionSymbols().Count(), 29u);
    EXPECT_EQ(first->HiddenSymbols().Count(), 10u);
    EXPECT_EQ(first->GetOptionsStyles(), &first->OptionSymbols());
}

// Terminator n sits in slot n - 41: 50 gives 9 and 69 gives 28. Bank styles index the hidden list
// directly, and whatever fits neither rule ends at the default symbol instead of a null pointer.
TEST(SysSymbolsBank, IdRule) {
    const auto& options = Bank().OptionSymbols();
    const auto& hidden = Bank().HiddenSymbols();
    struct Case {
        WsStyleId id;
        const WsStyle* symbol;
    } cases[] = {
        {Id(50), options[9]},
        {Id(69), options[28]},
        {Id(8), options[8]},
        {Id(18), options[18]}, // numbers 9-28 reach the terminators' slots
        {Id(9, WsStyleId::wsBankStyle), hidden[9]},
        {Id(0, WsStyleId::wsBankStyle), hidden[0]},
        {Id(3, WsStyleId::wsLocalStyle), options[0]},
        {Id(60, WsStyleId::wsHiddenStyle), options[0]},
        {Id(29), options[0]}, // outside the populated slots: the default
        {Id(49), options[0]},
        {Id(70), options[0]},
        {Id(16383), options[0]},
        {Id(10, WsStyleId::wsBankStyle), options[0]},
        {GetNullId(), options[0]},
    };
    // Compares addresses, so the bank must hand out the very object in its list.
    for (const Case& c : cases) EXPECT_EQ(Bank().GetStyle(c.id), c.symbol) << c.id.GetValue();
    EXPECT_EQ(Bank().GetDefStyle(), options[0]);
    EXPECT_EQ(options[8]->name, Ansi("Плюс основной"));
    EXPECT_EQ(options[0]->name, Ansi("Вспом.точка"));
    EXPECT_EQ(options[9]->name, "");
}

// ---- shapes ----

TEST(SymbolShapes, PointSymbolsAndPens) {
    ExpectBox(Symbol(Id(4))->Gabarit(), -2, -2, 2, 2);
    ExpectBox(Symbol(Id(0))->Gabarit(), -0.6, -0.6, 0.6, 0.6);
    ExpectBox(Symbol(Id(3))->Gabarit(), -2, -2, 2, 2);
    PenCacheOptContainer* pens = PenCacheOptContainer::opt;
    ASSERT_TRUE(pens);
    // Addresses again: symbols 0 to 6 each point at their own entry among the symbol pens, while
    // 7, 8 and the terminators borrow line pens.
    for (uint16_t i = 0; i <= 6; ++i) EXPECT_EQ(Symbol(Id(i))->GetPen(), &pens->symbolPens[i]) << i;
    EXPECT_EQ(Symbol(Id(7))->GetPen(), &pens->systemPens[1]);
    EXPECT_EQ(Symbol(Id(8))->GetPen(), &pens->systemPens[0]);
    EXPECT_EQ(Symbol(Id(62))->GetPen(), &pens->systemPens[0]);
    EXPECT_EQ(Symbol(Id(51))->GetPen(), &pens->systemPens[1]);
    // The pens are the options' own: a new colour shows without a new bank.
    const GrPen saved = pens->symbolPens[2];
    // Changes a pen shared by the whole process; the copy taken just before is written back below,
    // and the check between them is an EXPECT, so the restoring line is reached even on failure.
    pens->symbolPens[2].SetScreenColor(0x123456);
    EXPECT_EQ(Symbol(Id(2))->GetPen()->ScreenColor(), 0x123456u);
    pens->symbolPens[2] = saved;
}

// A symbol drawn by path holds no curves. The reverse does not hold: 50 has neither curves nor the
// flag. Triangle 60 carries the flag although NextTerminatorVertex offers no path for it, so the
// flag alone does not promise vertices.
TEST(SymbolShapes, CurvesAndFlags) {
    struct Case {
        WsStyleId id;
        uint32_t curves;
        uint8_t flags;
    } cases[] = {
        {Id(0), 1, 0},
        {Id(2), 3, 0},
        {Id(6), 2, 0},
        {Id(50), 0, MdAnnSymbol::kFixedSize},
        {Id(51), 0, MdAnnSymbol::kFixedSize | MdAnnSymbol::kByPath},
        {Id(57), 1, MdAnnSymbol::kFixedSize},
        {Id(60), 0, MdAnnSymbol::kFixedSize | MdAnnSymbol::kByPath},
        {Id(61), 1, MdAnnSymbol::kFixedSize},
        {Id(69), 2, 0}, // the one terminator that follows the scale
        {Id(6, WsStyleId::wsBankStyle), 5, 0},
        {Id(1, WsStyleId::wsBankStyle), 4, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Symbol(c.id)->CurveCount(), c.curves) << c.id.GetValue();
        EXPECT_EQ(Symbol(c.id)->Flags(), c.flags) << c.id.GetValue();
    }
    // Hidden 5 + k is hidden k in a square of side 1.2 S.
    for (uint16_t k = 0; k < 5; ++k) {
        const MdAnnSymbol* framed = Symbol(Id(5 + k, WsStyleId::wsBankStyle));
        // The extra curve is the square. Hidden 1 has four curves, for example, and hidden 6 has
        // five.
        EXPECT_EQ(framed->CurveCount(), Symbol(Id(k, WsStyleId::wsBankStyle))->CurveCount() + 1);
        // With S = 4 the square has side 4.8 and reaches 2.4 from the centre. Only its left and
        // top edges are checked, because the glyph passes the other two.
        EXPECT_NEAR(framed->Gabarit().xmin, -2.4, 1e-5); // the glyph reaches out to the lower right
        EXPECT_NEAR(framed->Gabarit().ymax, 2.4, 1e-5);
    }
}

// ---- paths ----

TEST(TerminatorPaths, Vertices) {
    using V = std::tuple<bool, float, float>;
    // Half the width of the arrowhead for the default length of 5, which gives 0.65826. The table
    // below holds only while the drawing options keep their defaults.
    const float c = 0.131652f * 5.0f;
    struct Case {
        uint16_t number;
        // In each vertex false moves the pen and true draws a line to the point.
        std::vector<V> vertices;
    } cases[] = {
        {51, {V{false, 0, 0}, V{true, 5, c}, V{true, 4.5f, 0}, V{true, 5, -c}, V{true, 0, 0}}},
        {52,
         {V{false, 0, 0}, V{true, -5, c}, V{true, -4.5f, 0}, V{true, -5, -c}, V{true, 0, 0}, V{true, -7, 0}}},
        {53, {V{false, 1.0605f, 1.0605f}, V{true, -1.0605f, -1.0605f}, V{false, 0, 0}, V{true, -2, 0}}},
        {55, {V{false, 0, 0}, V{true, 5, -c}, V{true, 4.5f, 0}}},
        {58, {V{false, 0, 5}, V{true, 0, -5}, V{false, -5, 0}, V{true, 5, 0}}},
        {62,
         {V{false, -1.5f, 3}, V{true, -1.5f, -3}, V{false, 1.5f, 3}, V{true, -1.5f, 0}, V{true, 1.5f, -3}}},
        {63,
         {V{false, 0, 3}, V{true, -1.98f, 1.98f}, V{true, -3, 0}, V{true, -1.98f, -1.98f}, V{true, 0, -3}}},
        {64, {V{false, -1.5f, -3}, V{true, -1.5f, 3}, V{true, 1.5f, -3}, V{true, 1.5f, 3}}},
        {65, {V{false, -1.5f, 3}, V{true, 1.5f, 3}, V{true, 1.5f, -3}, V{true, -1.5f, -3}}},
        {66, {V{false, -3, 3}, V{true, 3, 0}, V{true, -3, -3}}},
    };
    for (const Case& k : cases) {
        const auto got = Walk(k.number);
        // An ASSERT, because the loop reads both lists by the same index.
        ASSERT_EQ(got.size(), k.vertices.size()) << k.number;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(std::get<0>(got[i]), std::get<0>(k.vertices[i])) << k.number << " " << i;
            EXPECT_NEAR(std::get<1>(got[i]), std::get<1>(k.vertices[i]), 1e-5) << k.number << " " << i;
            EXPECT_NEAR(std::get<2>(got[i]), std::get<2>(k.vertices[i]), 1e-5) << k.number << " " << i;
        }
    }
    EXPECT_NEAR(c, 0.65826, 1e-5); // 5 tan 7.5°
    // No path: the start fails and leaves the step.
    for (uint16_t n : {50, 57, 59, 60, 61, 67, 68, 69, 0, 9}) {
        const WsStyleId id = Id(n);
        TerminatorPath path;
        path.id = &id;
        // An arbitrary value other than the starting one, so a failed start that reset the step
        // would be noticed.
        path.step = 3;
        EXPECT_FALSE(NextTerminatorVertex(path, true)) << n;
        EXPECT_EQ(path.step, 3) << n;
    }
    // Past the end: false, and the step still moves on.
    const WsStyleId id = Id(52);
    TerminatorPath path;
    path.id = &id;
    ASSERT_TRUE(NextTerminatorVertex(path, true));
    // Path 52 has six vertices, and all of them are used up here. The failing call after them is
    // the seventh, and it leaves the step at 7.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(NextTerminatorVertex(path, false));
    EXPECT_FALSE(NextTerminatorVertex(path, false));
    EXPECT_EQ(path.step, 7);
}

TEST(TerminatorPaths, SizesFollowTheOptions) {
    float notch = 0, length = 0, half = 0;
    // The sizes of 56 are those of the plain arrow times 1.5: length 5 * 1.5 = 7.5, notch at 0.9 *
    // 7.5 = 6.75, half width 0.131652 * 7.5 = 0.98739.
    EXPECT_TRUE(GetTerminatorSizes(56, &notch, &length, &half));
    EXPECT_NEAR(notch, 6.75, 1e-5);
    EXPECT_NEAR(length, 7.5, 1e-5);
    EXPECT_NEAR(half, 0.98739, 1e-5);
    // Sizes that are not wanted may be passed as null.
    EXPECT_TRUE(GetTerminatorSizes(51, nullptr, nullptr, &half));
    EXPECT_NEAR(half, 0.65826, 1e-5);
    // A changed arrow length shows at the next start.
    OptionScope<decltype(Options().f14081), float> arrow(Options().f14081, 10.0f);
    // Vertex 1 of path 51 is the first back corner, whose x equals the arrow length.
    EXPECT_NEAR(std::get<1>(Walk(51)[1]), 10.0, 1e-6);
    float w = 0;
    // The height stays at 5 although the arrow length is now 10, so the two are independent. The
    // width returned is half the base, 5 * tan 30° = 2.88675.
    EXPECT_FLOAT_EQ(GetTriangleSymbolHeight(&w), 5.0f); // no text style for kind 3
    EXPECT_NEAR(w, 2.88675, 1e-5);
    EXPECT_FLOAT_EQ(GetTriangleSymbolHeight(nullptr), 5.0f);
}

TEST(TerminatorPaths, TriangleHeightFromTheTextStyleOfKind3) {
    // The drawing's text styles: kind 3 is option style 1.
    TeBank* bank = DataBank::GetTeBank();
    ASSERT_TRUE(bank);
    PArray<WsStyle> styles(2, 1, true);
    // Fills index 0 so that the style of height 7 lands at index 1, where kind 3 looks for it.
    styles.Add(new TeTextStyle());
    styles.Add(new TeTextStyle(7.0f, 1.0f, "", 0, 0.0f, 0, false, false, false, "dims", 0, 0, 0, 0, 0));
    // From here the bank uses an array local to this test, so the previous one has to be put back
    // before the function ends.
    PArray<WsStyle>* previous = bank->SetOptionsStyles(&styles);
    float w = 0;
    EXPECT_FLOAT_EQ(GetTriangleSymbolHeight(&w), 7.0f);
    // Half the base grows with the height: 7 * 0.57735 = 4.04145.
    EXPECT_NEAR(w, 7.0 * 0.57735, 1e-5);
    MbRect box;
    // The box of triangle 60 takes the same height from the text style, so a change of style shows
    // there too.
    Bank().GetGabaritOnScreen(Id(60), box, 1.0);
    EXPECT_NEAR(box.ymax, 7.0, 1e-6);
    // A height no triangle can have falls back to 5 mm.
    static_cast<TeTextStyle*>(styles[1])->ext[0].height = std::nanf("");
    EXPECT_FLOAT_EQ(GetTriangleSymbolHeight(nullptr), 5.0f);
    // Must run while the local array still exists; the last check confirms that the bank no longer
    // uses it.
    bank->SetOptionsStyles(previous);
    EXPECT_FLOAT_EQ(GetTriangleSymbolHeight(nullptr), 5.0f);
}

// ---- boxes ----

TEST(SysSymbolsBank, GabaritOnScreen) {
    // The triangle's size is asked for rather than written out, so the expected boxes follow the
    // options in force.
    float w = 0;
    const double h = GetTriangleSymbolHeight(&w);
    struct Case {
        WsStyleId id;
        double scale;
        MbRect expected;
    } cases[] = {
        {Id(3), 2.0, MbRect(-1, -1, 1, 1)},
        {Id(3), 1.0, MbRect(-2, -2, 2, 2)},
        {Id(3), 0.0, MbRect(-2, -2, 2, 2)}, // no scale to divide by
        {Id(3), std::numeric_limits<double>::quiet_NaN(), MbRect(-2, -2, 2, 2)},
        {Id(61), 4.0, MbRect(-2, -2, 2, 2)}, // fixed size
        {Id(58), 4.0, MbRect(-5, -5, 5, 5)},
        {Id(59), 2.0, MbRect(-w, 0, w, h)},
        {Id(60), 1.0, MbRect(-w, 0, w, h)},
        {Id(51), 1.0, MbRect(0, -0.65826, 5, 0.65826)},
        {Id(69), 2.0, MbRect(-0.8, -1.75, 0.8, 0)},
    };
    // Symbols that follow the view are divided by the scale: symbol 3 reaches 2 mm at scale 1 and
    // 2 / 2 = 1 mm at scale 2. Fixed-size terminators ignore it, so 58 still reaches 5 at scale 4.
    for (const Case& c : cases) {
        // A fresh box for each case, because a path extends whatever the box already holds.
        MbRect box;
        Bank().GetGabaritOnScreen(c.id, box, c.scale);
        ExpectBox(box, c.expected.xmin, c.expected.ymin, c.expected.xmax, c.expected.ymax);
    }
    // A path grows the box it is given; 50 leaves an empty box as it is.
    MbRect grown(-10, -10, -9, -9);
    // The cross reaches from -5 to 5, so joined with the given box it leaves -10 as the minimum
    // and moves the maximum to 5.
    Bank().GetGabaritOnScreen(Id(58), grown, 1.0);
    ExpectBox(grown, -10, -10, 5, 5);
    MbRect empty;
    Bank().GetGabaritOnScreen(Id(50), empty, 2.0);
    EXPECT_EQ(empty.xmin, MbRect::kEmptyMin);
    EXPECT_EQ(empty.xmax, MbRect::kEmptyMax);
}

// ---- copies ----

TEST(AnnSymbol, DuplicateAssignAndPens) {
    const MdAnnSymbol* source = Symbol(Id(6));
    // Duplicate gives a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<MdAnnSymbol> copy(static_cast<MdAnnSymbol*>(source->Duplicate()));
    ASSERT_EQ(copy->CurveCount(), source->CurveCount());
    // Every curve has to be a separate object, or the copy and the bank's symbol would both delete
    // it.
    for (uint32_t i = 0; i < copy->CurveCount(); ++i) EXPECT_NE((*copy->Curves())[i], (*source->Curves())[i]);
    // The pen, by contrast, is shared: the source does not own it, so the copy takes the same
    // address.
    EXPECT_EQ(copy->GetPen(), source->GetPen());
    EXPECT_EQ(copy->Flags(), source->Flags());
    ExpectBox(copy->Gabarit(), -2, -2, 2, 2);
    EXPECT_EQ(copy->name, source->name);

    // Assigning replaces what the copy held, so its two curves must go even though the source
    // brings none.
    copy->Assign(*Symbol(Id(51))); // no curves: none left
    EXPECT_EQ(copy->CurveCount(), 0u);
    EXPECT_EQ(copy->Curves(), nullptr);
    EXPECT_TRUE(copy->IsByPath());

    // An own pen goes with the next SetPen; one set without the flag stays.
    GrPen shared(0x00FF00);
    // With true the symbol takes ownership of the heap pen, although it is passed by reference.
    copy->SetPen(*new GrPen(0x0000FF), true);
    std::unique_ptr<MdAnnSymbol> ownCopy(static_cast<MdAnnSymbol*>(copy->Duplicate()));
    EXPECT_NE(ownCopy->GetPen(), copy->GetPen()); // an own pen is copied
    EXPECT_EQ(ownCopy->GetPen()->ScreenColor(), 0x0000FFu);
    copy->SetPen(shared, false); // deletes the own pen (ASan watches)
    // The second call matters: had the first left the ownership flag set, this one would delete a
    // pen that lives on the stack.
    copy->SetPen(shared, false);
    // Destroys the symbol while the shared pen is still in scope, so the next line can show that
    // the pen was left alone.
    copy.reset();
    EXPECT_EQ(shared.ScreenColor(), 0x00FF00u);
    // The source's curves outlived the copy.
    EXPECT_EQ(Symbol(Id(6))->CurveCount(), 2u);
}

// ---- placing ----

TEST(PutAnnSymbol, CurveSymbolFollowsTheViewScale) {
    // Scale 1 is the plain case, 2 halves the symbol, and 0 cannot be divided by and so must leave
    // it at full size.
    for (double scale : {1.0, 2.0, 0.0}) {
        PaintScope scope(10.0);
        scope.tool.SetViewScale(scale);
        const size_t depth = scope.tool.AnnMatrices().Count();
        // A value unlike any the symbol needs, so the check after the call shows that PutAnnSymbol
        // puts the annotation scale back.
        scope.tool.SetAnnScale(3.0);
        PutAnnSymbol(Id(1), MbCartPoint(10, 5), nullptr, false, false);
        EXPECT_EQ(scope.tool.GetAnnScale(), 3.0);
        EXPECT_EQ(scope.tool.AnnMatrices().Count(), depth);
        const double half = scale == 2.0 ? 1.0 : 2.0; // the cross at half size
        const auto moves = Moves(*scope.dc);
        ASSERT_FALSE(moves.empty()) << scale;
        // Only the extremes are compared, so the order of the strokes does not matter. At scale 2
        // the cross runs from 9 to 11, otherwise from 8 to 12.
        double xmin = 1e9, xmax = -1e9;
        for (const Move& m : moves) {
            xmin = std::min(xmin, m.x);
            xmax = std::max(xmax, m.x);
        }
        // At 10 units per millimetre a rounding step is 0.1 mm; the tolerance allows one step and
        // a little more.
        EXPECT_NEAR(xmin, 10 - half, 0.11) << scale;
        EXPECT_NEAR(xmax, 10 + half, 0.11) << scale;
    }
}

TEST(PutAnnSymbol, TurnsByDirectionOrCoordinateSystem) {
    // The current frame is turned by 90° on the device; its angle turns 58
    // always and the others only with the flag; a direction wins. The checked
    // vertex is the cross's (5, 0) or the arrowhead's (5, 0.658).
    MbMatrix turn;
    // A quarter turn takes (x, y) to (-y, x): the arrowhead's (5, 0.658) becomes (-0.658, 5), and
    // a second turn makes it (-5, -0.658).
    turn.Rotate(M_PI / 2);
    const MbDirection back(-1, 0);
    struct Case {
        WsStyleId id;
        const MbDirection* direction;
        bool flag;
        double x, y;
    } cases[] = {
        {Id(58), nullptr, false, -5, 0},     // 90° + 90°
        {Id(51), nullptr, false, -0.658, 5}, // the frame's 90° alone
        {Id(51), nullptr, true, -5, -0.658}, // 90° + 90°
        {Id(58), &back, false, 0, -5},       // 180° + 90°
        {Id(58), &back, true, 0, -5},
    };
    for (const Case& c : cases) {
        // A new scope for each case, so the pushed turn does not add up from one case to the next.
        PaintScope scope(10.0);
        scope.tool.PushMatrix(turn, false);
        PutAnnSymbol(c.id, MbCartPoint(0, 0), c.direction, c.flag, true);
        const auto moves = Moves(*scope.dc);
        ASSERT_GE(moves.size(), 4u);
        // The cross is two separate strokes, and its (5, 0) is the end of the second, move 3; the
        // arrow reaches its first back corner at move 1.
        const Move& m = moves[c.id.GetNumber() == 58 ? 3 : 1];
        EXPECT_NEAR(m.x, c.x, 0.11) << c.id.GetValue() << c.flag;
        EXPECT_NEAR(m.y, c.y, 0.11) << c.id.GetValue() << c.flag;
        // The scope's own matrix and the one pushed here; anything PutAnnSymbol pushed must be
        // gone again.
        EXPECT_EQ(scope.tool.AnnMatrices().Count(), 2u);
    }
}

TEST(PutAnnSymbol, Triangles) {
    // The fine scale keeps device rounding within 0.001 mm, so the corners can be checked closely.
    PaintScope scope(1000.0);
    const MbDirection d(1, 0), up(0, 1);
    // Point (10, 5) is the middle of the base, not the tip. The base runs across the direction,
    // from 5 - 2.88675 = 2.11325 to 7.88675, and the tip lies 5 further along, at x = 15.
    PutAnnSymbol(Id(60), MbCartPoint(10, 5), &d, false, true);
    const auto m = Moves(*scope.dc, 1000.0);
    ASSERT_EQ(m.size(), 3u); // the base is not stroked
    EXPECT_FALSE(m[0].down);
    EXPECT_NEAR(m[0].x, 10, 1e-3);
    EXPECT_NEAR(m[0].y, 2.11325, 1e-3);
    EXPECT_NEAR(m[1].x, 15, 1e-3);
    EXPECT_NEAR(m[1].y, 5, 1e-3);
    EXPECT_NEAR(m[2].x, 10, 1e-3);
    EXPECT_NEAR(m[2].y, 7.88675, 1e-3);
    // The device context keeps adding to its list, so it is emptied before the next symbol.
    scope.dc->moves.clear();
    // Directed upwards, the base lies along x from 7.11325 to 12.88675 and the tip is at y = 10.
    PutAnnSymbol(Id(59), MbCartPoint(10, 5), &up, false, true);
    const auto n = Moves(*scope.dc, 1000.0);
    ASSERT_EQ(n.size(), 3u);
    EXPECT_NEAR(n[0].x, 10 - 2.88675, 1e-3);
    EXPECT_NEAR(n[0].y, 5, 1e-3);
    EXPECT_NEAR(n[1].y, 10, 1e-3);
    EXPECT_NEAR(n[2].x, 10 + 2.88675, 1e-3);
    scope.dc->moves.clear();
    // Triangles need a direction: without one they draw nothing, and the coordinate system flag
    // does not make up for it. Symbol 50 stays blank even with a direction.
    PutAnnSymbol(Id(59), MbCartPoint(10, 5), nullptr, false, false);
    PutAnnSymbol(Id(60), MbCartPoint(10, 5), nullptr, true, false);
    PutAnnSymbol(Id(50), MbCartPoint(10, 5), &d, false, false);
    EXPECT_TRUE(scope.dc->moves.empty());
}

namespace {

// A white bitmap of 200 x 100 pixels at 10 pixels per millimetre with the
// pen black.
struct PixelScope : PaintScope {
    PixelScope() : PaintScope(10.0, 200, 100) {
        // The base class has already made the bitmap at this point, so drawing can be sent to its
        // device context.
        SwitchDrawTo(dc->GetHDC());
        WantPen(DCPen{plat::RGB(0, 0, 0), 1, 0});
    }
    // Takes device pixels, not millimetres: the point (2, 5) of the drawing is pixel (20, 50)
    // here.
    plat::COLORREF At(int x, int y) { return plat::GetPixel(dc->GetHDC(), x, y); }
};

constexpr plat::COLORREF kBlack = plat::RGB(0, 0, 0);
constexpr plat::COLORREF kWhite = plat::RGB(255, 255, 255);

} // namespace

TEST(PutAnnSymbol, ArrowFill) {
    const MbDirection d(1, 0);
    struct Case {
        bool option, noFill, filled;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    // The head is filled only if the option is on and the caller does not forbid it.
    for (const Case& c : cases) {
        OptionScope<decltype(Options().b14116), bool> fill(Options().b14116, c.option);
        PixelScope scope;
        // Arrow 51 at (2, 5) with L = 5: head from x 20 px to 70 px.
        PutAnnSymbol(Id(51), MbCartPoint(2, 5), &d, false, c.noFill);
        // The outline is drawn whether or not the head is filled.
        EXPECT_FALSE(scope.dc->moves.empty());
        // Pixel 63 on the axis lies 4.3 mm from the tip, just short of the notch at 4.5 mm, so a
        // filled head must cover it.
        EXPECT_EQ(scope.At(63, 50), c.filled ? kBlack : kWhite) << c.option << c.noFill; // inside the head
        EXPECT_EQ(scope.At(68, 45), kWhite);                                             // beyond its back
        // Reports the option alone: in the second case it answers true although the call
        // suppressed the fill.
        EXPECT_EQ(IsFilledTerminator(Id(51)), c.option);
    }
    // Triangles fill by their own option (on by default).
    {
        PixelScope scope;
        PutAnnSymbol(Id(60), MbCartPoint(2, 5), &d, false, false);
        // On the axis 2 mm from the base, well within a triangle that runs from pixel 20 to 70.
        EXPECT_EQ(scope.At(40, 50), kBlack);
        // Leaves a picture to look at; nothing is checked against it.
        plat::WriteDCToPng(scope.dc->GetHDC(), std::string(Z5_BINARY_DIR) + "/symbol_triangle.png");
    }
    {
        OptionScope<decltype(Options().b14083), bool> fill(Options().b14083, false);
        PixelScope scope;
        PutAnnSymbol(Id(60), MbCartPoint(2, 5), &d, false, false);
        EXPECT_EQ(scope.At(40, 50), kWhite);
        EXPECT_FALSE(IsFilledTerminator(Id(60)));
    }
    // The option changed in the block above has been restored, so the default applies again.
    EXPECT_TRUE(IsFilledTerminator(Id(59)));
    EXPECT_FALSE(IsFilledTerminator(Id(52, WsStyleId::wsBankStyle)));
    EXPECT_FALSE(IsFilledTerminator(Id(57)));
}

// Two rules of rounding. The saturating one takes halves away from zero, clamps to the 32-bit
// range and fails only for NaN. The strict one refuses values at the limits as well, so 2147483647
// fails and 2147483646 passes.
TEST(PutAnnSymbol, DeviceRounding) {
    long v = 0;
    struct Case {
        double in;
        bool ok;
        long out;
    } saturating[] = {{2.5, true, 3},
                      {-2.5, true, -3},
                      {0.4, true, 0},
                      {-0.4, true, 0},
                      {3e9, true, 2147483647L},
                      {-3e9, true, -2147483647L - 1},
                      {INFINITY, true, 2147483647L},
                      {std::nan(""), false, 0}};
    for (const Case& c : saturating) {
        v = 0;
        EXPECT_EQ(SaturatingRound(c.in, v), c.ok) << c.in;
        // After a failure the output is not looked at, so the test asks nothing of it.
        if (c.ok) { EXPECT_EQ(v, c.out) << c.in; }
    }
    EXPECT_FALSE(StrictRound(2147483647.0, v));
    EXPECT_FALSE(StrictRound(-2147483647.0, v));
    EXPECT_TRUE(StrictRound(2147483646.0, v));
    EXPECT_FALSE(StrictRound(std::nan(""), v));

    // A head beyond the device range: outline drawn, no fill, no crash.
    OptionScope<decltype(Options().b14116), bool> fill(Options().b14116, true);
    // At this scale the tip at 2 mm becomes 2e9 and still fits, but the back of the head at 7 mm
    // becomes 7e9, far above 2147483647.
    PaintScope scope(1e9);
    const MbDirection d(1, 0);
    PutAnnSymbol(Id(51), MbCartPoint(2, 0), &d, false, false);
    // All five vertices of path 51 are still recorded.
    EXPECT_EQ(scope.dc->moves.size(), 5u);
}

TEST(PutAnnSymbol, BadInputDrawsNothing) {
    PaintScope scope(10.0);
    const double nan = std::nan("");
    const MbDirection bad(nan, 0), d(1, 0);
    // One bad value for each way in: the position of a curve symbol, the direction of an arrow and
    // the position of a triangle.
    PutAnnSymbol(Id(1), MbCartPoint(nan, 0), nullptr, false, false);
    PutAnnSymbol(Id(51), MbCartPoint(0, 0), &bad, false, false);
    PutAnnSymbol(Id(60), MbCartPoint(0, INFINITY), &d, false, false);
    EXPECT_TRUE(scope.dc->moves.empty());
    // A NaN scale is treated like zero, so the symbol is drawn at full size instead of being
    // dropped.
    scope.tool.SetViewScale(nan);
    PutAnnSymbol(Id(9000), MbCartPoint(0, 0), nullptr, false, false); // the default symbol, unscaled
    EXPECT_FALSE(scope.dc->moves.empty());
    // One matrix is what a fresh scope holds, so neither the refused calls nor the drawn one left
    // any behind.
    EXPECT_EQ(scope.tool.AnnMatrices().Count(), 1u);
    // Without a tool nothing happens.
    GrDraw::Tool = nullptr;
    // Comes last, since all the checks above need the tool; the call only has to return.
    PutAnnSymbol(Id(1), MbCartPoint(0, 0), nullptr, false, false);
}

// ---- helpers of the terminator-drawing objects ----

TEST(CalcDirectionSymbol, SegmentsCirclesAndDegenerateEnds) {
    MbLineSeg seg(MbCartPoint(0, 0), MbCartPoint(3, 4));
    // On a straight line every kind gets the plain direction: (3, 4) divided by its length 5 is
    // (0.6, 0.8), and with atBegin false the point is the end of the segment.
    for (uint16_t n : {50, 51, 52, 56, 60}) {
        WsStyleId id = Id(n);
        MbDirection d;
        MbCartPoint p;
        ASSERT_TRUE(CalcDirectionSymbol(seg, false, id, d, p));
        EXPECT_NEAR(d.x, 0.6, 1e-12);
        EXPECT_NEAR(d.y, 0.8, 1e-12);
        EXPECT_NEAR(p.x, 3, 1e-12);
    }
    MbCircle circle(MbCartPoint(0, 0), 10.0);
    // On a curve the arrow follows the chord to its notch rather than the tangent. A chord of 4.5
    // in a circle of radius 10 makes an angle of asin(4.5 / (2 * 10)) = asin(0.225) with the
    // tangent, about 13°.
    const double phi = std::asin(0.225);
    struct Case {
        uint16_t number;
        bool atBegin;
        double turn;
    } cases[] = {{51, true, phi}, {51, false, -phi}, {52, true, -phi}, {52, false, phi}, {58, true, 0}};
    // The turn changes sign between the two ends, and again between 51 and 52, whose heads extend
    // to opposite sides of the point. The cross 58 has no length to fit, so it keeps the tangent.
    for (const Case& c : cases) {
        WsStyleId id = Id(c.number);
        MbDirection d;
        MbCartPoint p;
        ASSERT_TRUE(CalcDirectionSymbol(circle, c.atBegin, id, d, p));
        double t = c.atBegin ? circle.GetTMin() : circle.GetTMax();
        MbVector v;
        circle.FirstDer(t, v);
        const double angle = std::atan2(d.y, d.x) - std::atan2(v.y, v.x);
        // The difference of two atan2 results can be off by a full turn; remainder brings it back
        // to the range from -π to π.
        EXPECT_NEAR(std::remainder(angle, 2 * M_PI), c.turn, 1e-9) << c.number << c.atBegin;
    }
    // A circle of radius zero has no tangent, so there is no direction to give and the function
    // must say so.
    MbCircle point(MbCartPoint(1, 1), 0.0);
    WsStyleId id = Id(51);
    MbDirection d;
    MbCartPoint p;
    EXPECT_FALSE(CalcDirectionSymbol(point, true, id, d, p));
}

TEST(PutAnnSymbol, AnnotationSegmentEndsInTerminators) {
    // The curve objects reach the symbols the library installed.
    PaintScope scope(10.0);
    MdAnnLineSeg seg(WsStyleId(1, WsStyleId::wsOptionStyle), MbCartPoint(0, 0), MbCartPoint(20, 0));
    // Arrow 51 at the origin points along the segment, which puts one back corner at (5, 0.658).
    // Cross 58 at the far end reaches (20, 5).
    seg.beginTerminator = Id(51);
    seg.endTerminator = Id(58);
    seg.Put();
    bool tip = false, cross = false;
    // The list also holds the segment's own line, so the two points are searched for rather than
    // expected at fixed places.
    for (const Move& m : Moves(*scope.dc)) {
        // The corner must be reached with the pen down. The cross is not held to that, because its
        // vertical stroke starts with a move to the very point that is looked for.
        if (m.down && std::fabs(m.x - 5) < 0.11 && std::fabs(m.y - 0.658) < 0.11) tip = true;
        if (std::fabs(m.x - 20) < 0.11 && std::fabs(m.y - 5) < 0.11) cross = true;
    }
    EXPECT_TRUE(tip);
    EXPECT_TRUE(cross);
}

}  // namespace symbols_test
