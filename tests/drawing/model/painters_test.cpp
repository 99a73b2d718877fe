// The pattern walk, the segment and curve painters, pattern pictures and the
// extent calculator, through a tool whose context records the pen moves.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <numbers>
#include <memory>

#include <gtest/gtest.h>

#include "drawing/model/curve_styles.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/line_seg.h"
#include "gui/pen_cache.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "system/opt_pens.h"
#include "tests/drawing/model/paint_fixture.h"

namespace painters_test {

using model_test::MakeDash;
using model_test::PaintScope;
using model_test::RecordingGDC;

namespace {

// Logical units per paper millimetre in these tests.
constexpr double kScale = 1000.0;

// The ends stay in pen order, so a stretch drawn leftwards has from greater than to.
struct Dash {
    double from, to;
};

// The drawn stretches along x in millimetres.
std::vector<Dash> DashesAlongX(const RecordingGDC& dc) {
    // Drops y and divides by kScale, so it suits paths along the x axis painted in a scope built
    // with kScale.
    std::vector<Dash> out;
    for (const auto& l : dc.Lines()) out.push_back({l.x1 / kScale, l.x2 / kScale});
    return out;
}

// Compares each stretch by its smaller and larger end, so the order of the stretches matters but
// the pen direction inside one does not. The tolerance of 2e-3 mm is two logical units at kScale,
// which leaves room for rounding to whole units. A size mismatch returns before the loop can index
// past the shorter list.
void ExpectDashes(const std::vector<Dash>& got, const std::vector<Dash>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(std::min(got[i].from, got[i].to), std::min(want[i].from, want[i].to), 2e-3) << i;
        EXPECT_NEAR(std::max(got[i].from, got[i].to), std::max(want[i].from, want[i].to), 2e-3) << i;
    }
}

// SyVars::mode is global, so the destructor puts the old value back and later tests don't inherit
// the one set here.
struct ScreenMode {
    ScreenMode(int m = 0) : saved(SyVars::mode) { SyVars::mode = m; }
    ~ScreenMode() { SyVars::mode = saved; }
    int saved;
};

// ---- the walk ----

struct SegmentCase {
    double t1, t2;
    std::vector<Dash> dashes;
};

class UnfittedSegments : public testing::TestWithParam<SegmentCase> {};

// The period is 4 + 2 = 6 mm and strokes start at multiples of 6 from the line's origin, wherever
// the segment starts. From -9 to -1 the strokes at -12 to -8 and -6 to -2 apply, the first cut to
// -9 to -8. A segment run backwards gives the same stretches in reverse order.
TEST_P(UnfittedSegments, AnchoredAtTheLineOrigin) {
    const SegmentCase& c = GetParam();
    PaintScope scope(kScale);
    std::unique_ptr<GrDashCurveData> dash(MakeDash({4, 2}, false));
    CurvePainters::Geo->PutNoncontLineSeg(*dash, MbLineSeg(MbCartPoint(0, 0), c.t1, c.t2));
    ExpectDashes(DashesAlongX(*scope.dc), c.dashes);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnfittedSegments,
                         testing::Values(SegmentCase{0, 10, {{0, 4}, {6, 10}}},
                                         SegmentCase{1, 9, {{1, 4}, {6, 9}}},
                                         SegmentCase{10, 0, {{10, 6}, {4, 0}}},
                                         SegmentCase{9, 1, {{9, 6}, {4, 1}}},
                                         SegmentCase{-9, -1, {{-9, -8}, {-6, -2}}}));

// Fitting changes the stroke and keeps the gap. An open path of 14 mm takes three strokes and two
// gaps, so each stroke becomes (14 - 2 * 2) / 3 = 10/3 mm and the last one ends exactly at 14.
TEST(PatternWalk, FittedOpenPathEndsWithAStroke) {
    PaintScope scope(kScale);
    std::unique_ptr<GrDashCurveData> dash(MakeDash({4, 2}, true));
    CurvePainters::Geo->PutNoncontLineSeg(*dash, MbLineSeg(MbCartPoint(0, 0), MbCartPoint(14, 0)));
    const double s = 10.0 / 3.0;
    ExpectDashes(DashesAlongX(*scope.dc), {{0, s}, {s + 2, 2 * s + 2}, {2 * s + 4, 14}});
    EXPECT_FLOAT_EQ(dash->GetPatternLength(0, true), 4.0f); // restored
}

TEST(PatternWalk, CorrectPartLen) {
    // An open path has one gap fewer than strokes, a closed one has as many of each. Closed at 13
    // mm, two periods of 6.5 leave strokes of 6.5 - 2 = 4.5. Open at 3 mm, shorter than one
    // stroke, a single stroke shrinks to the whole length.
    struct Case {
        double length;
        bool closed;
        float stroke;
    } cases[] = {{14, false, 10.0f / 3.0f}, {12, true, 4.0f}, {13, true, 4.5f}, {3, false, 3.0f}};
    for (const Case& c : cases) {
        std::unique_ptr<GrDashCurveData> dash(MakeDash({4, 2}, true));
        GrBaseLinesegPainter::CorrectPartLen(*dash, c.length, c.closed);
        EXPECT_NEAR(dash->GetPatternLength(0, true), c.stroke, 1e-5) << c.length;
        EXPECT_FLOAT_EQ(dash->GetPatternLength(0, false), 2.0f);
    }
}

// With a period of 0.8 mm the painter emits neither dashes nor a solid line in their place, so not
// even a pen move is recorded.
TEST(PatternWalk, ShortPatternDrawsNothing) {
    PaintScope scope(kScale);
    std::unique_ptr<GrDashCurveData> dash(MakeDash({0.5f, 0.3f}, false));
    CurvePainters::Geo->PutNoncontLineSeg(*dash, MbLineSeg(MbCartPoint(0, 0), MbCartPoint(10, 0)));
    EXPECT_TRUE(scope.dc->moves.empty());
}

TEST(PatternWalk, SkipAndNextPart) {
    std::unique_ptr<GrDashCurveData> dash(MakeDash({4, 2}, false));
    GrPainterData data;
    data.Init(*dash);
    // 25 mm is four periods of 6 and 1 mm more, which leaves 3 mm of the 4 mm stroke.
    data.Skip(25, true);
    EXPECT_EQ(data.element, 0u);
    EXPECT_TRUE(data.inStroke);
    EXPECT_DOUBLE_EQ(data.rest, 3.0);

    // From the gap of the last element: two empty parts, then element 0.
    data.element = 0;
    data.inStroke = false;
    // The single pair given is element 0, yet the step after its gap lands on element 1 with a
    // rest of zero. A walk over the parts must therefore carry on past a zero rest and not take it
    // for the end of the pattern.
    data.NextPart(true);
    EXPECT_EQ(data.element, 1u);
    EXPECT_EQ(data.rest, 0.0);
    data.NextPart(true);
    EXPECT_EQ(data.rest, 0.0);
    data.NextPart(true);
    EXPECT_EQ(data.element, 0u);
    EXPECT_TRUE(data.inStroke);
    EXPECT_EQ(data.rest, 4.0);
}

// A far distance (a hidden stretch read from a file far along a line)
// leaves less than one period to walk, not a rounding error's worth of them.
TEST(PatternWalk, SkipFarAlong) {
    std::unique_ptr<GrDashCurveData> dash(MakeDash({4, 2}, false));
    GrPainterData data;
    data.Init(*dash);
    // At this size a double can't tell one millimetre from the next, so the place within the
    // period means nothing and just the bound on the rest is checked.
    data.Skip(1e300, true);
    EXPECT_LE(data.rest, 4.0);
    data.Init(*dash);
    // 6e15 is a multiple of the period and the sum is still below 2^53, so it is held exactly. The
    // remainder is 1 mm, inside the stroke, as for a skip of 25.
    data.Skip(6e15 + 25, true);
    EXPECT_EQ(data.element, 0u);
    EXPECT_TRUE(data.inStroke);
}

TEST(PatternWalk, HiddenStretchesAreSkipped) {
    PaintScope scope(kScale);
    std::unique_ptr<GrDashCurveData> dash(MakeDash({4, 2}, false));
    SArray<MdHidePair> pairs;
    // The pair gives the start and end of the hidden part as distances along the segment.
    pairs.Add({5, 8});
    CurvePainters::Geo->PutNoncontLineSeg(*dash, MbLineSeg(MbCartPoint(0, 0), MbCartPoint(12, 0)), pairs);
    // 0-4 stroke, 4-5 gap, 5-8 hidden (pattern goes on: 6-8 of the stroke
    // 6-10), 8-10 stroke, 10-12 gap.
    ExpectDashes(DashesAlongX(*scope.dc), {{0, 4}, {8, 10}});

    // Emptied so that the second painting is judged alone. Without a pattern, the hidden 5 to 8 is
    // all that is cut out of the line.
    scope.dc->moves.clear();
    CurvePainters::Geo->PutContLineSeg(MbLineSeg(MbCartPoint(0, 0), MbCartPoint(12, 0)), pairs);
    ExpectDashes(DashesAlongX(*scope.dc), {{0, 5}, {8, 12}});
}

// The check is that both calls return. Walked one pattern at a time, 1e12 mm with a period of 2 mm
// would take 5e11 steps, and 1e300 squared is beyond the range of a double, so a length found from
// squares becomes infinite.
TEST(PatternWalk, HugeOrNonFiniteStretchesEnd) {
    PaintScope scope(kScale);
    std::unique_ptr<GrDashCurveData> dash(MakeDash({1, 1}, false));
    CurvePainters::Geo->PutNoncontLineSeg(*dash, MbLineSeg(MbCartPoint(0, 0), MbCartPoint(1e12, 0)));
    CurvePainters::Geo->PutNoncontLineSeg(*dash, MbLineSeg(MbCartPoint(0, 0), MbCartPoint(1e300, 1e300)));
    SUCCEED();
}

TEST(PatternWalk, PossibleSolidDrawing) {
    std::unique_ptr<GrDashCurveData> dash(MakeDash({8, 2}, false));
    {
        PaintScope scope(0.5); // 2 mm are 1 logical unit
        EXPECT_TRUE(CurvePainters::Geo->PossibleSolidDrawing(*dash));
    }
    {
        PaintScope scope(1.5); // 2 mm are 3 units
        EXPECT_FALSE(CurvePainters::Geo->PossibleSolidDrawing(*dash));
        // A picture on the pattern rules out solid drawing whatever the scale: at 0.01 the 2 mm
        // gap is a mere 0.02 units, far below the 1 unit that was accepted above.
        dash->SetPicture(0, new GrCurveFontPicture(1, 0));
        PaintScope small(0.01);
        EXPECT_FALSE(CurvePainters::Geo->PossibleSolidDrawing(*dash));
    }
}

// Halves round away from zero in both directions, and values outside the 32-bit range stop at its
// ends, since converting such a double straight to a 32-bit long is undefined in C++. The lowest
// value is written as -2147483647L - 1 because 2147483648 itself does not fit a 32-bit long.
TEST(Rounding, HalfAwayFromZeroWithinLong) {
    struct Case {
        double v;
        long want;
    } cases[] = {{2.5, 3}, {-2.5, -3}, {2.4, 2}, {-0.4, 0}, {1e20, 2147483647L}, {-1e20, -2147483647L - 1}};
    for (const Case& c : cases) EXPECT_EQ(RoundToLong(c.v), c.want) << c.v;
}

// ---- painters ----

TEST(CurvePainters, ViewScaleAndOutputDecideSimplification) {
    const WsStyleId dashed(3, WsStyleId::wsOptionStyle);
    const MbLineSeg seg(MbCartPoint(0, 0), MbCartPoint(20, 0));
    struct Case {
        int mode;
        double viewScale;
        bool solid;
    } cases[] = {{0, 0.2, true}, {0, 0.21, false}, {2, 0.2, false}, {2, 0.01, false}};
    ASSERT_NE(ObjsOpt::opt, nullptr);
    // The option is shared by the whole program, so it is saved here and put back after the loop.
    // The loop uses EXPECT, which does not return on failure, so the restoring line is still
    // reached.
    const float threshold = ObjsOpt::opt->curveThreshold;
    // As a double, 0.2f is about 0.200000003, so the view scale 0.2 lies just under the threshold
    // and 0.21 above it. In mode 2 even 0.01 keeps the dashes.
    ObjsOpt::opt->curveThreshold = 0.2f;
    for (const Case& c : cases) {
        ScreenMode mode(c.mode);
        PaintScope scope(kScale);
        scope.tool.SetViewScale(c.viewScale);
        CurvePainters::PutGeoLineSeg(dashed, seg);
        // A single line means the dashes were replaced by a solid stroke; otherwise the style
        // gives four strokes over the 20 mm.
        EXPECT_EQ(scope.dc->Lines().size(), c.solid ? 1u : 4u) << c.mode << " " << c.viewScale;
    }
    ObjsOpt::opt->curveThreshold = threshold;
}

// The cached polygon is kept while the wanted sag stays close to the one it was built for.
// Starting from 0.5, a change of 0.0009 keeps the old points and a change of 0.0011 rebuilds them,
// which shows in cache.sag.
TEST(CurvePainters, PolygonCacheFollowsTheSag) {
    PaintScope scope(kScale);
    const MbCircle circle(MbCartPoint(0, 0), 10);
    MdDrawPolygon cache;
    auto paintAt = [&](double sag) {
        // The wanted sag is DRAW_SAG divided by the sum scale, so this scale makes it come out as
        // the requested value.
        scope.tool.sumScale = SyVars::DRAW_SAG / sag;
        CurvePainters::PutContGeoCurve(circle, &cache);
    };
    paintAt(0.5);
    ASSERT_GT(cache.Count(), 2u);
    EXPECT_NEAR(cache.sag, 0.5, 1e-12);
    paintAt(0.5009);
    EXPECT_NEAR(cache.sag, 0.5, 1e-12);
    paintAt(0.5011);
    EXPECT_NEAR(cache.sag, 0.5011, 1e-12);

    // A cache switched off is not used.
    cache.flags |= 1;
    // Emptied first, because points left from the earlier paintings would hide whether this one
    // filled the cache. The sag 0.3 is far enough from 0.5011 that a cache in use would be
    // rebuilt.
    cache.Flush();
    paintAt(0.3);
    EXPECT_EQ(cache.Count(), 0u);
}

TEST(CurvePainters, LinesOfOneCallGoOutAsPolylines) {
    PaintScope scope(kScale);
    const MbCircle circle(MbCartPoint(0, 0), 10);
    CurvePainters::PutContGeoCurve(circle, nullptr);
    // The whole outline goes out in one Polyline call, although it is recorded as more than eight
    // lines.
    EXPECT_EQ(scope.dc->polylines, 1);
    EXPECT_GT(scope.dc->Lines().size(), 8u);
    std::unique_ptr<GrDashCurveData> dash(MakeDash({4, 2}, false));
    CurvePainters::Geo->PutNoncontLineSeg(*dash, MbLineSeg(MbCartPoint(0, 0), MbCartPoint(10, 0)));
    // The count carries on from the circle's one call; the strokes 0 to 4 and 6 to 10 add two.
    EXPECT_EQ(scope.dc->polylines, 3); // one per dash
    // The context's position ends where the pen did.
    EXPECT_EQ(scope.dc->moves.back(), (model_test::PenMove{false, 10000, 0}));
}

// The radius is chosen to give the circumference in length. A closed path holds whole periods: 12
// mm fits two of 4 + 2 unchanged, drawing 8 mm, while 13 mm stretches each stroke to 4.5, drawing
// 9 mm. The pattern has its 4 mm stroke back afterwards.
TEST(CurvePainters, ClosedCircleFitsItsPattern) {
    for (double length : {12.0, 13.0}) {
        PaintScope scope(kScale);
        std::unique_ptr<GrDashCurveData> dash(MakeDash({4, 2}, true));
        const MbCircle circle(MbCartPoint(0, 0), length / (2 * std::numbers::pi));
        // A sag of 1e-4 mm makes the chords so short that their sum is close to the arc length
        // compared below.
        scope.tool.sumScale = SyVars::DRAW_SAG / 1e-4;
        CurvePainters::Geo->PutNoncontCurve(*dash, circle, nullptr);
        // Two strokes: the drawn length is twice the stroke.
        double drawn = 0;
        for (const auto& l : scope.dc->Lines()) drawn += std::hypot(l.x2 - l.x1, l.y2 - l.y1) / kScale;
        EXPECT_NEAR(drawn, length == 12.0 ? 8.0 : 9.0, 0.01) << length;
        EXPECT_FLOAT_EQ(dash->GetPatternLength(0, true), 4.0f);
    }
}

// ---- pictures ----

GrCurveFontPicture* Marker(float position, float offset) {
    // A level stroke 2 mm long, centred at position along the pattern and moved sideways by
    // offset. CalculateGabarit follows the Add so that the outline counts in the picture's extent.
    auto* p = new GrCurveFontPicture(position, offset);
    p->outlines.Add(model_test::PolygonOf({{-1, 0}, {1, 0}}));
    p->CalculateGabarit();
    return p;
}

// The moves drawn off the path (y not 0).
std::vector<model_test::PenMove> OffPath(const RecordingGDC& dc) {
    // Tells picture from path by y alone, so the path must lie on y = 0 and the picture needs a
    // sideways offset.
    std::vector<model_test::PenMove> out;
    for (const auto& m : dc.moves)
        if (m.y != 0) out.push_back(m);
    return out;
}

TEST(PatternPictures, LeftOutWhenTheyStickOutOfThePath) {
    // The marker at 3 mm covers 2 to 4 mm, so a path of 3.5 mm cannot hold it. On 10 mm the second
    // pattern puts it at 8 to 10, and touching the end of the path still counts as fitting.
    for (double length : {3.5, 10.0}) {
        PaintScope scope(kScale);
        std::unique_ptr<GrDashCurveData> dash(MakeDash({4, 2}, false));
        dash->SetPicture(0, Marker(3, 1));
        CurvePainters::Geo->PutNoncontLineSeg(*dash, MbLineSeg(MbCartPoint(0, 0), MbCartPoint(length, 0)));
        const auto off = OffPath(*scope.dc);
        if (length < 4) {
            EXPECT_TRUE(off.empty());
            continue;
        }
        // Drawn 3 mm in, 1 mm left of the travel (+y), on both patterns.
        ASSERT_EQ(off.size(), 4u);
        EXPECT_EQ(off[0], (model_test::PenMove{false, 2000, 1000}));
        EXPECT_EQ(off[1], (model_test::PenMove{true, 4000, 1000}));
        EXPECT_EQ(off[2], (model_test::PenMove{false, 8000, 1000}));
    }
}

// Travelling from x = 4 towards 0, left is -y. The marker's centre is 2 mm from the start, at x =
// 2, and its first point, 1 mm behind the centre, lands at x = 3.
TEST(PatternPictures, OffsetIsLeftOfTravel) {
    PaintScope scope(kScale);
    std::unique_ptr<GrDashCurveData> dash(MakeDash({4, 2}, true));
    dash->SetPicture(0, Marker(2, 1));
    CurvePainters::Geo->PutNoncontLineSeg(*dash, MbLineSeg(MbCartPoint(4, 0), MbCartPoint(0, 0)));
    const auto off = OffPath(*scope.dc);
    ASSERT_EQ(off.size(), 2u);
    EXPECT_EQ(off[0].y, -1000);
    EXPECT_EQ(off[0].x, 3000);
}

TEST(PatternPictures, DirectionAlongTheCircleThroughThreePoints) {
    // The constructor's point and the two pushed ones make the three points that fix the circle.
    GrCurvePointsStack stack(MbCartPoint(1, 0));
    const double a = 0.2;
    stack.Push(MbCartPoint(std::cos(a), std::sin(a)), nullptr);
    stack.Push(MbCartPoint(std::cos(2 * a), std::sin(2 * a)), nullptr);
    MbDirection d;
    const MbCartPoint at(std::cos(1.5 * a), std::sin(1.5 * a));
    ASSERT_TRUE(stack.GetDirection(at, d));
    // The expected direction is the unit tangent at the angle 1.5a, at right angles to the radius
    // and pointing the way the points were pushed.
    EXPECT_NEAR(d.x, -std::sin(1.5 * a), 1e-9);
    EXPECT_NEAR(d.y, std::cos(1.5 * a), 1e-9);

    GrCurvePointsStack line(MbCartPoint(0, 0));
    line.Push(MbCartPoint(1, 0), nullptr);
    line.Push(MbCartPoint(2, 0), nullptr);
    // Points on one straight line fix no circle, so the call returns false and callers must be
    // ready to go without a direction from it.
    EXPECT_FALSE(line.GetDirection(MbCartPoint(1.5, 0), d));
}

// Has a fill and no outline, and its zero offset centres it on the path.
GrCurveFontPicture* FilledSquare(float position, float half) {
    auto* p = new GrCurveFontPicture(position, 0);
    p->fills.Add(model_test::Square(half));
    p->CalculateGabarit();
    return p;
}

TEST(PatternPictures, FillsInThePenColour) {
    PaintScope scope(10.0, 200, 100); // 10 pixels per millimetre
    // The pen cache is pointed at this context before WantPen, so that the pen is chosen for it,
    // and is detached at the end while the scope still keeps the context alive.
    SwitchDrawTo(scope.dc->GetHDC());
    WantPen(DCPen{plat::RGB(255, 0, 0), 1, 0});
    std::unique_ptr<GrDashCurveData> dash(MakeDash({8, 2}, false));
    dash->SetPicture(0, FilledSquare(4, 2));
    CurvePainters::Geo->PutNoncontLineSeg(*dash, MbLineSeg(MbCartPoint(0, 5), MbCartPoint(10, 5)));
    // The square covers pixels 20 to 60 across and 30 to 70 down. The pixel (40, 60) is inside it
    // but 10 pixels off the line, so red there comes from the fill. The pixel (90, 50) is on the
    // path but in the gap from 80 to 100.
    EXPECT_EQ(plat::GetPixel(scope.dc->GetHDC(), 40, 60), plat::RGB(255, 0, 0));
    EXPECT_EQ(plat::GetPixel(scope.dc->GetHDC(), 40, 20), plat::RGB(255, 255, 255));
    EXPECT_EQ(plat::GetPixel(scope.dc->GetHDC(), 90, 50), plat::RGB(255, 255, 255));
    DetachCacheItem(scope.dc->GetHDC());
}

// One millimetre is 1e9 units here, so the square from 1 to 7 mm reaches 7e9, past the 2147483647
// a 32-bit long can hold.
TEST(PatternPictures, OverflowDropsTheFillButKeepsOutlines) {
    PaintScope scope(1e9, 20, 20);
    SwitchDrawTo(scope.dc->GetHDC());
    std::unique_ptr<GrDashCurveData> dash(MakeDash({8, 2}, false));
    GrCurveFontPicture* p = FilledSquare(4, 3);
    // Added after the extent was worked out, which stays right because this stroke lies inside the
    // square of half side 3.
    p->outlines.Add(model_test::PolygonOf({{0, 1}, {0, 2}}));
    dash->SetPicture(0, p);
    CurvePainters::Geo->PutNoncontLineSeg(*dash, MbLineSeg(MbCartPoint(0, 0), MbCartPoint(10, 0)));
    EXPECT_EQ(plat::GetPixel(scope.dc->GetHDC(), 0, 0), plat::RGB(255, 255, 255));
    EXPECT_FALSE(OffPath(*scope.dc).empty());
    DetachCacheItem(scope.dc->GetHDC());
}

TEST(PatternPictures, ExtentCoversPicturesWithoutFilling) {
    auto* style = new GrUserCurveStyle("pictured", GrPen(0), MakeDash({8, 2}, false), false);
    style->GetDash()->SetPicture(0, FilledSquare(4, 3));
    auto* local = new GrLocalCurveStylesContainer();
    const WsStyleId id = local->Add(*new GrUserCurveStyleDefinition(style), false, WsStyleId::wsLocalStyle);
    WsStyleDefinitionContainer* previous = GrCurveStylesBank::Get()->SetLocalStyles(local);

    // The square of half side 3 sits on the path, so the extent runs from -3 to 3 in y. The style
    // without pictures leaves the extent empty, which shows that the call does not add the line
    // itself.
    const MbLineSeg seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
    MdCalcGabData data;
    AddPicturesGabarit(id, seg, data, true);
    EXPECT_NEAR(data.gabarit.ymin, -3, 1e-9);
    EXPECT_NEAR(data.gabarit.ymax, 3, 1e-9);
    MdCalcGabData plain;
    AddPicturesGabarit(WsStyleId(3, WsStyleId::wsOptionStyle), seg, plain, true);
    EXPECT_TRUE(plain.gabarit.IsEmpty());

    // The previous container goes back before the delete, or the bank would be left pointing at a
    // destroyed one.
    GrCurveStylesBank::Get()->SetLocalStyles(previous);
    delete local;
}

} // namespace

// ---- bounds of the walk ----

namespace {

// Lowers the caps of the pattern budget for one test.
struct Caps {
    // The caps are static, so the old values are kept for the destructor. BeginPage then clears
    // the counts, so that patterns drawn by earlier tests don't use up the lowered caps.
    Caps(double object, double page)
        : savedObject(GrPatternBudget::perObject), savedPage(GrPatternBudget::perPage) {
        GrPatternBudget::perObject = object;
        GrPatternBudget::perPage = page;
        GrPatternBudget::BeginPage();
    }
    ~Caps() {
        GrPatternBudget::perObject = savedObject;
        GrPatternBudget::perPage = savedPage;
        GrPatternBudget::BeginPage();
    }
    double savedObject, savedPage;
};

// The drawn stretches whose start lies at or beyond x (logical units).
size_t LinesFrom(const RecordingGDC& dc, double x) {
    // Goes by the left end of each line, so the difference of two calls counts the lines that
    // start between two positions.
    size_t n = 0;
    for (const auto& l : dc.Lines()) n += std::min(l.x1, l.x2) >= x - 1e-6;
    return n;
}

} // namespace

TEST(PatternBudget, HidePairsCannotMultiplyTheWalkAndTheRestIsSolid) {
    // 1,000 stretches of 999 mm under a pattern of 2 mm: half a million
    // patterns in one object, past its cap of 200,000.
    PaintScope scope(1.0);
    std::unique_ptr<GrDashCurveData> dash(MakeDash({1, 1}, false));
    SArray<MdHidePair> pairs;
    // Hides the last millimetre of each of the first 999 metres. The first stretch, 0 to 999, has
    // strokes at 0, 2 and so on to 998, which makes 500. At that rate the cap is used up after
    // about 400 stretches, near 400,000 mm, before the 500,000 from which solid lines are counted.
    for (int k = 0; k < 999; ++k) pairs.Add({k * 1000.0 + 999, k * 1000.0 + 1000});
    CurvePainters::Geo->PutNoncontLineSeg(*dash, MbLineSeg(MbCartPoint(0, 0), MbCartPoint(1e6, 0)), pairs);
    // The first stretches are dashed, 500 dashes each.
    EXPECT_EQ(LinesFrom(*scope.dc, 0) - LinesFrom(*scope.dc, 1000), 500u);
    // Past the cap every stretch is one solid line.
    EXPECT_EQ(LinesFrom(*scope.dc, 500000), 500u);
    EXPECT_LT(scope.dc->Lines().size(), 205000u);
}

TEST(PatternBudget, CountedPerObjectAndPerPage) {
    std::unique_ptr<GrDashCurveData> dash(MakeDash({1, 1}, false));
    const MbLineSeg seg(MbCartPoint(0, 0), MbCartPoint(200, 0)); // 100 patterns
    auto dashed = [&](PaintScope& scope) {
        // Each call starts from an empty record. More than one line means dashes, since a path
        // past its budget is drawn as one line.
        scope.dc->moves.clear();
        CurvePainters::Geo->PutNoncontLineSeg(*dash, seg);
        return scope.dc->Lines().size() > 1;
    };
    {
        // Without an object scope every painter call is an object.
        Caps caps(150, 1e9);
        PaintScope scope(1.0);
        EXPECT_TRUE(dashed(scope));
        EXPECT_TRUE(dashed(scope));
        // Within one, the calls share the object's count.
        GrPatternBudget::Object object;
        // This call brings the object to 100 patterns of its 150 and the next would make 200, so
        // that one turns solid.
        EXPECT_TRUE(dashed(scope));
        EXPECT_FALSE(dashed(scope));
    }
    {
        // Now the page cap decides: 100 and 200 patterns fit within 250, and a third call would
        // make 300.
        Caps caps(1e9, 250);
        PaintScope scope(1.0);
        EXPECT_TRUE(dashed(scope));
        EXPECT_TRUE(dashed(scope));
        EXPECT_FALSE(dashed(scope));
        // A new page counts from nothing.
        scope.tool.BeginDraw();
        EXPECT_TRUE(dashed(scope));
    }
}

// ---- curves on printers ----

TEST(CurvePainters, ArcsCirclesAndEllipsesGoToPrintersAsCurves) {
    plat::PrinterSettings settings;
    settings.outputPath = std::string(::testing::TempDir()) + "/painters_curves.pdf";
    plat::HDC hdc = plat::CreatePrinterDC(settings);
    ASSERT_NE(hdc, nullptr);
    ASSERT_EQ(plat::StartDoc(hdc, "curves"), 1);
    ASSERT_EQ(plat::StartPage(hdc), 1);
    plat::SetRecording(hdc, true);
    {
        // NoAutoDelete leaves the handle alive when this block ends, as the test still ends the
        // page, reads the counts and deletes the context itself.
        GDC gdc(hdc, GDC::NoAutoDelete);
        PaintScope::Tool tool;
        // 600 units to the inch, given per millimetre.
        tool.scale = 600 / 25.4;
        tool.sumScale = 600 / 25.4;
        tool.SetDrawDC(&gdc, false);
        tool.BeginDraw();
        const MbCircle circle(MbCartPoint(50, 50), 40);
        const MbArc arc(MbCartPoint(100, 100), 25, 0.3, 2.5, 1);
        CurvePainters::PutContGeoCurve(circle, nullptr);
        CurvePainters::PutContGeoCurve(arc, nullptr);
        // The global pointer is cleared before the local tool it refers to goes out of scope.
        GrDraw::Tool = nullptr;
    }
    plat::EndPage(hdc);
    const plat::DrawCounts counts = plat::GetDrawCounts(hdc);
    // No straight lines means nothing was broken into chords. In pieces of a quarter turn the
    // circle takes 4 curves and the arc of 2.2 radians, 1.4 quarters, takes 2; the upper bound
    // catches needless splitting.
    EXPECT_EQ(counts.lines, 0);
    EXPECT_GE(counts.curves, 4 + 2);
    EXPECT_LE(counts.curves, 40);
    plat::EndDoc(hdc);
    plat::DeleteDC(hdc);
    std::remove(settings.outputPath.c_str());
}

TEST(CurvePainters, BezierPiecesKeepWithinTheSag) {
    struct Case {
        const char* name;
        std::unique_ptr<MbCurve2D> curve;
    };
    Case cases[4];
    cases[0] = {"circle", std::make_unique<MbCircle>(MbCartPoint(3, -2), 500)};
    cases[1] = {"arc backwards", std::make_unique<MbArc>(MbCartPoint(0, 0), 7, 5.5, 1.0, -1)};
    cases[2] = {"ellipse", std::make_unique<MbEllipse>(30, 5, MbCartPoint(1, 1), 0.4)};
    // Small against the sag: pieces of a third of a turn.
    cases[3] = {"small circle", std::make_unique<MbCircle>(MbCartPoint(-4, 2), 0.5)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double sag = 0.01;
        std::vector<MbCartPoint> points;
        ASSERT_TRUE(ArcBeziers(*c.curve, sag, points));
        // Neighbouring pieces share an end point, so n pieces take 3n + 1 points.
        ASSERT_EQ((points.size() - 1) % 3, 0u);
        // Every point of every piece lies within the sag of the curve.
        for (size_t i = 0; i + 3 < points.size(); i += 3)
            for (double u = 0; u <= 1.0; u += 1.0 / 16) {
                const double v = 1 - u;
                // The cubic Bezier polynomial at u. The step of 1/16 is exact in binary, so both
                // ends of the piece are sampled too.
                const MbCartPoint b = v * v * v * points[i] + 3 * v * v * u * points[i + 1] +
                                      3 * v * u * u * points[i + 2] + u * u * u * points[i + 3];
                EXPECT_LE(c.curve->DistanceToPoint(b), sag * 1.01) << i << " " << u;
            }
        if (std::string(c.name) == "small circle") {
            EXPECT_EQ(points.size(), 1u + 3 * 3);
        }
    }
    // Not an arc of a circle's image, or not a number: none.
    std::vector<MbCartPoint> points;
    EXPECT_FALSE(ArcBeziers(MbLineSeg(MbCartPoint(0, 0), MbCartPoint(1, 1)), 0.01, points));
    // Comparisons with NaN are false, so a plain range test can let it through; both the radius
    // and the sag are tried. The refused calls must also leave the output without points.
    EXPECT_FALSE(ArcBeziers(MbCircle(MbCartPoint(0, 0), std::nan("")), 0.01, points));
    EXPECT_FALSE(ArcBeziers(MbCircle(MbCartPoint(0, 0), 5), std::nan(""), points));
    EXPECT_TRUE(points.empty());
}

}  // namespace painters_test
