// Hatching and colour fill: the styles bank and its parsed patterns, hatch
// data streams, the linear and arc builders on simple areas, the hatch object
// with its boundaries and streams, drawing through a tool and the colour-fill
// region pipeline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "drawing/model/curve_styles.h"
#include "drawing/model/dash.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/symbols/hatch.h"
#include "drawing/symbols/hatch_bank.h"
#include "drawing/symbols/hatch_builders.h"
#include "drawing/symbols/ann_symbol.h"
#include "drawing/symbols/style_sample.h"
#include "geometry/contours/contour.h"
#include "geometry/contours/planar_graph.h"
#include "geometry/curves/math_tolerances.h"
#include "system/screen_options.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/line_seg.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "storage/membuf.h"
#include "storage/stream.h"
#include "tests/drawing/model/paint_fixture.h"

namespace hatch_test {

using model_test::PaintScope;

namespace {

// The default kind suits the built-in bank numbers used throughout these tests. A number alone
// does not identify a style: the private dash styles of the patterns have the kind wsHiddenStyle
// instead.
constexpr WsStyleId Id(uint16_t n, WsStyleId::WsStyleType kind = WsStyleId::wsOptionStyle) {
    return WsStyleId(n, kind);
}

// The bank is one shared object for the whole test program, so a pattern parsed by one test stays
// parsed for the tests after it.
GrHatchStylesBank& Bank() { return *HBank::HatchStyles(); }

// Gives null when the style under that number is not a T, which lets the tests use it as a type
// check. The pointer stays the bank's property and must not be deleted. A number past the bank
// does not give null by itself: 16 yields style 0.
template <class T>
T* Style(uint16_t n) {
    return dynamic_cast<T*>(Bank().GetStyle(Id(n)));
}

// Writes with `write` at the version (0: current) and reads back with `read`.
void RoundTrip(uint32_t version, const std::function<void(writer&)>& write,
               const std::function<void(reader&)>& read) {
    // The version is set by hand on both ends and has to be the same, since the reader chooses the
    // record layout by it. The inner block ends the writer's life before the reader opens the same
    // buffer.
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        if (version) out.setVersion(version);
        write(out);
    }
    reader in(image, iobuf::kModeRead);
    if (version) in.setVersion(version);
    read(in);
    // This proves that the reader did not run past the data or reject it. Bytes left over at the
    // end are not noticed here.
    EXPECT_TRUE(in.good()) << in.error();
}

struct Seg {
    MbCartPoint a, b;
};

// Start and end are taken as the curve itself has them, so the direction of each line survives.
// The check for alternating directions depends on that, and on the order of the lines being the
// builder's own.
std::vector<Seg> Segments(const MdHatching& h) {
    std::vector<Seg> out;
    for (TaCurve* c : h.Lines()) {
        const MbCurve2D* m = c->GetConstMathCurve();
        Seg s;
        m->GetStartPoint(s.a);
        m->GetEndPoint(s.b);
        out.push_back(s);
    }
    return out;
}

// Keeps every hatch of a test together with the view it was built on. The helpers return
// references into this store, so a test never deletes a hatch made by Rect.
class HatchTest : public ::testing::Test {
protected:
    void TearDown() override { hatches.clear(); }

    // A hatch of the style over the rectangle (x, y)-(x + w, y + h) of own
    // line segments.
    MdHatch& Rect(const GrHatchNumbData& data, double x, double y, double w, double h) {
        // The vector holds pointers rather than hatches, so a reference returned earlier stays
        // valid when a later call makes the vector grow. Tests that compare two hatches side by
        // side need this.
        hatches.push_back(std::make_unique<MdHatch>(view, data));
        MdHatch& hatch = *hatches.back();
        AddRect(hatch, x, y, w, h);
        hatch.Rebuild(true);
        return hatch;
    }
    // Runs round the rectangle from the corner (x, y), each side starting where the last ended; (i
    // + 1) % 4 joins the fourth corner to the first. The flag true hands each new segment over to
    // the hatch. Nothing is rebuilt here, so the caller can add further outlines before calling
    // Rebuild.
    static void AddRect(MdHatch& hatch, double x, double y, double w, double h) {
        const MbCartPoint p[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        for (int i = 0; i < 4; ++i)
            hatch.AddBoundary(*new MdGeoLineSeg(MbLineSeg(p[i], p[(i + 1) % 4]), Id(0), nullptr), true);
    }
    // Valid only for a hatch filled with lines or arcs. For a colour fill the cast yields null,
    // and the dereference would be undefined.
    static MdHatching& Lines(MdHatch& hatch) { return *dynamic_cast<MdHatching*>(hatch.GetFilling()); }

    // Declared before the hatches so that it is destroyed after them.
    MdAbstractView view;
    std::vector<std::unique_ptr<MdHatch>> hatches;
};

// ---- bank and patterns ----

TEST(HatchBank, BuiltInStylesAndIds) {
    EXPECT_EQ(HBank::HatchStyles(), HBank::HatchStyles());
    for (uint16_t n = 0; n <= 14; ++n) {
        EXPECT_NE(Style<TaHatchBuilder>(n), nullptr) << n;
        // Among the numbers 0 to 14 only 13 may be an arc builder; the comparison of two truth
        // values checks both directions at once.
        EXPECT_EQ(dynamic_cast<TaArcHatchBuilder*>(Bank().GetStyle(Id(n))) != nullptr, n == 13) << n;
    }
    auto* fill = Style<MdColorFillStyle>(15);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->GetColor(), 0x000000FFu);
    EXPECT_EQ(Bank().colorFillId, Id(15));
    EXPECT_EQ(Bank().GetStyle(Id(16)), Bank().GetStyle(Id(0)));
    // Compares two conditions instead of demanding one state, because an earlier test may or may
    // not have parsed style 0 already. Either way the resource number must be -1 exactly when the
    // style is initialised.
    EXPECT_EQ(Style<TaHatchBuilder>(0)->ResourceId() == -1, Style<TaHatchBuilder>(0)->IsInitialised());
}

TEST(HatchBank, ParsedPatterns) {
    auto* s4 = Style<TaLinearHatchBuilder>(4);
    // The pattern is parsed on demand, so initData and the line lists may be read only after this
    // call. The same holds for the other styles below.
    s4->EnsureInit();
    EXPECT_FLOAT_EQ(s4->initData.step, 3.0f);
    EXPECT_FLOAT_EQ(s4->initData.angle, 45.0f);
    ASSERT_EQ(s4->Lines().Count(), 1u);
    EXPECT_EQ(s4->Lines()[0]->styleId.GetType(), WsStyleId::wsHiddenStyle);
    ASSERT_EQ(s4->LineStyles().Count(), 1u);
    auto* dashStyle = dynamic_cast<GrCurveStyle*>(s4->LineStyles()[0]->GetStyle(kCurveStyleLibraryTitle));
    ASSERT_NE(dashStyle, nullptr);
    ASSERT_NE(dashStyle->GetDash(), nullptr);
    // The dashed line finds its dash style through this key, so it must equal the number of the
    // private style. The list read below repeats after 10 + 2 + 1 + 2 = 15 units: a long stroke, a
    // gap, a dot-like stroke and a gap.
    EXPECT_EQ(s4->Lines()[0]->styleKey, dashStyle->number);
    const GrDashCurveData& dash = *dashStyle->GetDash();
    ASSERT_EQ(dash.Count(), 2u);
    EXPECT_FLOAT_EQ(dash.Element(0).stroke, 10);
    EXPECT_FLOAT_EQ(dash.Element(0).gap, 2);
    EXPECT_FLOAT_EQ(dash.Element(1).stroke, 1);
    EXPECT_FLOAT_EQ(dash.Element(1).gap, 2);

    auto* s7 = Style<TaLinearHatchBuilder>(7);
    s7->EnsureInit();
    EXPECT_TRUE(s7->IsBandAllowed());
    EXPECT_FLOAT_EQ(s7->initData.width, 5.0f);
    EXPECT_EQ(s7->Lines().Count(), 3u);

    auto* s14 = Style<TaLinearHatchBuilder>(14);
    s14->EnsureInit();
    // Style 14 takes neither step nor angle from the hatch, so its values are read from ownData,
    // where the earlier styles were read from initData.
    EXPECT_TRUE(s14->IsScaleWithStep());
    EXPECT_FALSE(s14->IsStepFromHatch());
    EXPECT_FALSE(s14->IsAngleFromHatch());
    EXPECT_FALSE(s14->IsBandAllowed());
    EXPECT_FLOAT_EQ(s14->ownData.step, 1.0f);
    EXPECT_FLOAT_EQ(s14->ownData.angle, 40.0f);
    ASSERT_EQ(s14->Lines().Count(), 19u);
    // Neighbouring lines in the middle of the pattern lie half a unit apart: -24.036 - (-24.536) =
    // 0.5. Exact offsets are checked because an error in one would shift a single line and leave
    // the count of 19 right.
    EXPECT_NEAR(s14->Lines()[9]->offsetX, -24.536, 1e-5);
    EXPECT_NEAR(s14->Lines()[10]->offsetX, -24.036, 1e-5);
    EXPECT_EQ(s14->LineStyles().Count(), 9u);

    auto* arc = Style<TaArcHatchBuilder>(13);
    arc->EnsureInit();
    ASSERT_EQ(arc->Arcs().Count(), 1u);
    EXPECT_FLOAT_EQ(arc->Arcs()[0].radiusStep, 1.0f);
    EXPECT_FLOAT_EQ(arc->initData.step, 5.0f);
    EXPECT_FALSE(arc->NeedPoint());
}

TEST(HatchBank, DuplicateComparesEqualAndAssignsFamilies) {
    auto* s1 = Style<TaLinearHatchBuilder>(1);
    // Duplicate returns a new style that belongs to the caller, unlike the pointers obtained from
    // the bank.
    std::unique_ptr<WsStyle> copy(s1->Duplicate());
    EXPECT_TRUE(*copy == *s1);
    TaLinearHatchBuilder fresh(14011, nullptr);
    EXPECT_TRUE(fresh.operator==(*s1)); // no dash lists: two parses agree
    TaLinearHatchBuilder dashed(14014, nullptr);
    EXPECT_FALSE(dashed.operator==(*Style<TaLinearHatchBuilder>(4))); // new private keys
}

// ---- hatch data ----

TEST(HatchData, ConstructionEqualityAndIdAssignment) {
    // The width 1e-8 is small enough to be stored as exactly 0, and the null point becomes the
    // origin.
    GrHatchData d(3, 45, 1e-8f, nullptr, kFreeColor);
    EXPECT_EQ(d.width, 0.0f);
    EXPECT_EQ(d.point.x, 0.0);
    EXPECT_TRUE(d.sheetAngle);
    GrHatchData e = d;
    // Half the length tolerance must not make the data differ, while 0.0001 of angle must. The
    // angle step is large enough to survive in a float, whose neighbouring values near 45 are
    // about 0.000004 apart.
    e.point.x += Math::LengthEps / 2;
    EXPECT_TRUE(d == e);
    e.angle += 0.0001f;
    EXPECT_FALSE(d == e);

    GrHatchNumbData n(Id(0), 7, 10, 2, nullptr, 0x123, true);
    // Assigning an id also replaces the data by that style's own defaults: step 7 becomes 3, angle
    // 10 becomes 45, width 2 becomes 0 and the scaling flag is cleared.
    n = Id(4);
    EXPECT_EQ(n.id, Id(4));
    EXPECT_FLOAT_EQ(n.data.step, 3);
    EXPECT_FLOAT_EQ(n.data.angle, 45);
    EXPECT_EQ(n.data.width, 0.0f);
    EXPECT_FALSE(n.scaleWithStep);
    GrHatchNumbData m(Id(0), 7, 10, 2, nullptr, 0x123, true);
    // The colour fill has no step or angle of its own to offer, so here the assignment changes the
    // id alone and the old values stay.
    m = Bank().colorFillId;
    EXPECT_EQ(m.id, Id(15));
    EXPECT_FLOAT_EQ(m.data.step, 7);
    EXPECT_TRUE(m.scaleWithStep);
}

TEST(HatchData, StreamsByVersion) {
    const MbCartPoint p(1.5, -2.25);
    const GrHatchNumbData src(Id(7), 2.5f, 30.0f, 1.0f, &p, 0x00ABCDEF, true);
    // One stream layout and what must come out of it. The bytes are written by hand for the older
    // versions, so a change in the current writer cannot hide an error in reading old data.
    struct Case {
        uint32_t version;
        std::function<void(writer&)> write; // null: the current writer
        GrHatchNumbData expect;
    };
    const MbCartPoint origin;
    // The order matters, because the loop below adjusts the expected values by index. In the two
    // oldest layouts a flag byte tells which fields follow: after 0x03 come step and angle, after
    // 0x0E come angle, point and width, and a field left out reads as 0. The angle is a short in
    // 0x05000000 and a float one version later.
    const std::vector<Case> cases = {
        {0, nullptr, src},
        {0x05000001, [](writer& o) { o << Id(3) << static_cast<unsigned char>(0x03) << 4.0f << 60.0f; },
         GrHatchNumbData(Id(3), 4, 60, 0, &origin, kFreeColor, false)},
        {0x05000000,
         [](writer& o) { o << Id(3) << static_cast<unsigned char>(0x0E) << short(30) << 1.0 << 2.0 << 0.5f; },
         GrHatchNumbData(Id(3), 0, 30, 0.5f, nullptr, kFreeColor, false)},
        {0x05400001,
         [](writer& o) {
             // The fields are id, step, angle, point, width and the scaling flag. This layout has
             // no colour, so the reader must supply kFreeColor.
             o << Id(2) << 5.0f << 10.0f << 1.0 << 1.0 << 0.0f << static_cast<unsigned char>(1);
         },
         GrHatchNumbData(Id(2), 5, 10, 0, nullptr, kFreeColor, true)},
        {0x05400002,
         [](writer& o) {
             // One version later the colour follows the scaling flag; the rest of the record is
             // the same.
             o << Id(2) << 5.0f << 10.0f << 1.0 << 1.0 << 0.0f << static_cast<unsigned char>(0)
               << 0x0000FF00ul;
         },
         GrHatchNumbData(Id(2), 5, 10, 0, nullptr, 0x0000FF00, false)},
        {0x05900045,
         [](writer& o) {
             // The last value is the sheet-angle flag. It is false here because the layouts
             // without it read as true, so a reader that skipped the flag would be caught.
             o << Id(2) << 5.0f << 10.0f << 1.0 << 1.0 << 0.0f << static_cast<unsigned char>(0) << 0ul
               << false;
         },
         GrHatchNumbData(Id(2), 5, 10, 0, nullptr, 0, false)},
    };
    GrHatchNumbData expect45 = cases[5].expect;
    for (size_t i = 0; i < cases.size(); ++i) {
        // Starts from values that no case expects, so a field the reader forgets to set shows up
        // as 9 or as a wrong flag.
        GrHatchNumbData got(Id(99), 9, 9, 9, nullptr, 9, true);
        RoundTrip(
            cases[i].version,
            [&](writer& o) {
                if (cases[i].write)
                    cases[i].write(o);
                else
                    WriteHatchNumbData(o, src);
            },
            [&](reader& in) { ReadHatchNumbData(in, got); });
        // The table passes no point where the stream holds one other than the origin, so the
        // expected points are put in here: (1, 2) for case 2 and (1, 1) for cases 3 to 5.
        GrHatchNumbData want = cases[i].expect;
        if (i == 1) want.data.point = MbCartPoint();
        if (i == 3) want.data.point = MbCartPoint(1, 1);
        if (i == 4) want.data.point = MbCartPoint(1, 1);
        if (i == 5) {
            want.data.point = MbCartPoint(1, 1);
            want.data.sheetAngle = false;
        }
        if (i == 2) want.data.point = MbCartPoint(1, 2);
        // The id and the scaling flag lie outside the data member, so its comparison does not
        // cover them and they are checked separately.
        EXPECT_EQ(got.id, want.id) << i;
        EXPECT_TRUE(got.data == want.data) << i << " step " << got.data.step << " angle " << got.data.angle;
        EXPECT_EQ(got.scaleWithStep, want.scaleWithStep) << i;
    }
    (void)expect45;
}

// ---- linear builder ----

TEST_F(HatchTest, Style0OnSquareGivesAlternatingLinesThreeApart) {
    MdHatch& hatch = Rect(GrHatchNumbData(Id(0), 3, 45, 0, nullptr, kFreeColor, false), 0, 0, 30, 30);
    const std::vector<Seg> segs = Segments(Lines(hatch));
    // Lines x - y = c through the square, c a multiple of 3 * sqrt(2) (the
    // base point at the origin), from c = -30 to 30 exclusive of the corners.
    ASSERT_GE(segs.size(), 13u);
    // Lines at 45 degrees that are 3 apart at right angles are 3 * sqrt(2) = 4.243 apart when
    // measured along an axis, which is how y - x changes from one line to the next. Seven such
    // steps reach 29.7 on each side of the diagonal, still within 30.
    const double k = 3.0 * std::sqrt(2.0);
    for (size_t i = 0; i < segs.size(); ++i) {
        const Seg& s = segs[i];
        const double c1 = s.a.y - s.a.x, c2 = s.b.y - s.b.x;
        EXPECT_NEAR(c1, c2, 1e-6);
        EXPECT_NEAR(c1 / k, std::round(c1 / k), 1e-6) << c1;
        // Both ends on the square's edges.
        for (const MbCartPoint& q : {s.a, s.b}) {
            const bool onEdge = std::fabs(q.x) < 1e-6 || std::fabs(q.x - 30) < 1e-6 ||
                                std::fabs(q.y) < 1e-6 || std::fabs(q.y - 30) < 1e-6;
            EXPECT_TRUE(onEdge) << q.x << "," << q.y;
        }
        if (i) {
            // Alternating directions along the lines.
            const double d0 = segs[i - 1].b.x - segs[i - 1].a.x, d1 = s.b.x - s.a.x;
            // A negative product means that this line runs against the one before it. The next
            // check makes sure that no line between the two was left out or drawn twice.
            EXPECT_LT(d0 * d1, 0.0);
            EXPECT_NEAR(std::fabs((s.a.y - s.a.x) - (segs[i - 1].a.y - segs[i - 1].a.x)), k, 1e-6);
        }
    }
    EXPECT_FALSE(hatch.IsDegenerate());
    const MbRect& g = hatch.Gabarit();
    EXPECT_NEAR(g.xmin, 0, 1e-6);
    EXPECT_NEAR(g.ymax, 30, 1e-6);
}

TEST_F(HatchTest, BandHatchingOfStyle7) {
    // Angle 0: horizontal lines across a 20 x 9 rectangle; width 2 hatches
    // 2 mm bands inside both sides.
    GrHatchNumbData d(Id(7), 3, 0, 2, nullptr, kFreeColor, false);
    // The rectangle starts at y = 0.5 so that its edges at 0.5 and 9.5 miss the hatch lines at
    // multiples of 3. The lines at 3, 6 and 9 cross it, none lying along an edge, where inside and
    // outside would be doubtful.
    MdHatch& hatch = Rect(d, 0, 0.5, 20, 9);
    for (const Seg& s : Segments(Lines(hatch))) EXPECT_NEAR(std::fabs(s.b.x - s.a.x), 2.0, 1e-6);
    // Needed beside the loop above, which would also pass with no lines at all.
    EXPECT_FALSE(Segments(Lines(hatch)).empty());
    // A pair closer than 4 mm stays whole.
    MdHatch& narrow = Rect(d, 0, 0.5, 3, 9);
    for (const Seg& s : Segments(Lines(narrow))) EXPECT_NEAR(std::fabs(s.b.x - s.a.x), 3.0, 1e-6);
    // Width 0 hatches the whole area.
    GrHatchNumbData whole(Id(7), 3, 0, 0, nullptr, kFreeColor, false);
    for (const Seg& s : Segments(Lines(Rect(whole, 0, 0.5, 20, 9))))
        EXPECT_NEAR(std::fabs(s.b.x - s.a.x), 20, 1e-6);
}

TEST(HatchBuilder, InsertPointsForBorder) {
    TaLinearHatchBuilder b;
    b.CrossPoints().Add(MbCartPoint(10, 0));
    // A border of width 2 before the single crossing at x = 10 needs a start at 10 - 2 = 8. The
    // new point must stand in front of the old one, since crossings are taken in pairs along the
    // line.
    b.InsertPointsForBorder(2);
    ASSERT_EQ(b.CrossPoints().Count(), 2u);
    EXPECT_DOUBLE_EQ(b.CrossPoints()[0].x, 8);
    EXPECT_DOUBLE_EQ(b.CrossPoints()[1].x, 10);
    TaLinearHatchBuilder c;
    // The y value records the order of insertion: 3 gets 0, the first 1 gets 1, 2 gets 2 and the
    // second 1 gets 3. After sorting by x it tells the two equal points apart.
    for (double x : {3.0, 1.0, 2.0, 1.0})
        c.CrossPoints().Add(MbCartPoint(x, double(c.CrossPoints().Count())));
    c.SortCrossArray();
    const double expect[] = {1, 1, 2, 3};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(c.CrossPoints()[i].x, expect[i]);
    EXPECT_EQ(c.CrossPoints()[0].y, 1); // the first met among equals first
}

TEST_F(HatchTest, TinySpacingIsWidened) {
    // Step 0.001 on a 100 mm box: about 1000 lines 0.1 mm apart.
    MdHatch& hatch = Rect(GrHatchNumbData(Id(12), 0.001f, 0, 0, nullptr, kFreeColor, false), 0, 0, 10, 100);
    const std::vector<Seg> segs = Segments(Lines(hatch));
    // Without widening, 100 / 0.001 would ask for 100000 lines. The bounds leave a little room for
    // lines lost at the ends of the box.
    EXPECT_GE(segs.size(), 995u);
    EXPECT_LE(segs.size(), 1001u);
    EXPECT_NEAR(segs[1].a.y - segs[0].a.y, 0.1, 1e-6);
}

TEST_F(HatchTest, Style14IgnoresTheHatchStepAndAngle) {
    // The first hatch passes the values style 14 has itself, step 1 and angle 40; the second
    // passes 7 and 3. Equal lines therefore mean that the second pair was ignored, not that both
    // were used in the same way.
    MdHatch& a = Rect(GrHatchNumbData(Id(14), 1, 40, 0, nullptr, kFreeColor, true), 0, 0, 60, 60);
    MdHatch& b = Rect(GrHatchNumbData(Id(14), 7, 3, 0, nullptr, kFreeColor, true), 0, 0, 60, 60);
    const auto sa = Segments(Lines(a)), sb = Segments(Lines(b));
    ASSERT_EQ(sa.size(), sb.size());
    ASSERT_FALSE(sa.empty());
    for (size_t i = 0; i < sa.size(); ++i) {
        EXPECT_NEAR(sa[i].a.x, sb[i].a.x, 1e-9);
        EXPECT_NEAR(sa[i].b.y, sb[i].b.y, 1e-9);
    }
}

TEST_F(HatchTest, SharedEdgeOfTwoAreasCancels) {
    // Two squares side by side share the edge x = 10: the union is hatched.
    hatches.push_back(
        std::make_unique<MdHatch>(view, GrHatchNumbData(Id(12), 3, 0, 0, nullptr, kFreeColor, false)));
    MdHatch& h = *hatches.back();
    AddRect(h, 0, 0.5, 10, 9);
    // The second square repeats the shared edge as the first has it.
    const MbCartPoint p[5] = {{10, 0.5}, {20, 0.5}, {20, 9.5}, {10, 9.5}, {10, 0.5}};
    // Stops after three sides, bottom, right and top, because the fourth is the shared edge. It is
    // added separately below, running upwards as in the first square.
    for (int i = 0; i < 3; ++i)
        h.AddBoundary(*new MdGeoLineSeg(MbLineSeg(p[i], p[i + 1]), Id(0), nullptr), true);
    h.AddBoundary(*new MdGeoLineSeg(MbLineSeg({10, 0.5}, {10, 9.5}), Id(0), nullptr), true);
    h.Rebuild(true);
    const auto segs = Segments(Lines(h));
    ASSERT_FALSE(segs.empty());
    // A line meets the outlines at x = 0, 10, 10 and 20. If the two crossings at 10 cancel, one
    // piece of length 20 remains; otherwise there would be pieces of 10.
    for (const Seg& s : segs) EXPECT_NEAR(std::fabs(s.b.x - s.a.x), 20, 1e-6);
}

// ---- arc builder ----

TEST_F(HatchTest, ArcHatchOnRectangle) {
    MdHatch& hatch = Rect(GrHatchNumbData(Id(13), 5, 0, 0, nullptr, kFreeColor, false), 0, 0, 20, 10);
    std::vector<double> radii;
    std::vector<int> senses;
    for (TaCurve* c : Lines(hatch).Lines()) {
        auto* arc = dynamic_cast<const MbArc*>(c->GetConstMathCurve());
        ASSERT_NE(arc, nullptr);
        MbCartPoint centre;
        arc->GetCentre(centre);
        EXPECT_NEAR(centre.x, 0, 1e-9);
        EXPECT_NEAR(centre.y, 0, 1e-9);
        radii.push_back(arc->GetRadius());
        senses.push_back(arc->GetSense());
    }
    // The corner farthest from the centre is (20, 10), at a distance of about 22.4. Circles of
    // radius 5, 10, 15 and 20 therefore reach the rectangle, and 25 would miss it.
    ASSERT_EQ(radii.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(radii[i], 5.0 * double(i + 1), 1e-9);
    for (size_t i = 1; i < 4; ++i) EXPECT_NE(senses[i], senses[i - 1]);
}

TEST_F(HatchTest, ArcLoopEndsForBadSteps) {
    TaArcHatchBuilder bad;
    // Each pattern word is two bytes with the low byte first, so the final pair 0, 0x80 is 0x8000,
    // which is -32768 as a signed word.
    uint8_t words[] = {100, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0x80}; // radius step -32768
    ASSERT_TRUE(bad.ParsePattern(words, sizeof words));
    hatches.push_back(std::make_unique<MdHatch>(*new MdHatching(bad, true)));
    MdHatch& h = *hatches.back();
    AddRect(h, 0, 0, 20, 10);
    // A radius that shrinks would never pass the far corner of the rectangle, so the builder must
    // end by itself. The test hangs here if it does not, and otherwise expects no arcs.
    h.Rebuild(true);
    EXPECT_TRUE(Lines(h).Lines().Count() == 0);
    // A tiny step is widened to about 1000 circles.
    TaArcHatchBuilder tiny;
    // The last word is 1, the smallest positive radius step a pattern can hold.
    uint8_t tinyWords[] = {1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    ASSERT_TRUE(tiny.ParsePattern(tinyWords, sizeof tinyWords));
    hatches.push_back(std::make_unique<MdHatch>(*new MdHatching(tiny, true)));
    MdHatch& t = *hatches.back();
    AddRect(t, 0, 0, 20, 10);
    t.Rebuild(true);
    // The limits are deliberately wide: they tell the widened step from an endless or empty result
    // without fixing the exact number of arcs.
    EXPECT_LE(Lines(t).Lines().Count(), 2100u);
    EXPECT_GT(Lines(t).Lines().Count(), 500u);
}

// ---- hatch object ----

TEST_F(HatchTest, KindsAndQueries) {
    MdHatch line(view, GrHatchNumbData(Id(0), 3, 45, 0, nullptr, kFreeColor, false));
    MdHatch colour(view, 0x00FF00ul);
    EXPECT_EQ(line.GetObjType(), mdt_Hatching);
    EXPECT_EQ(colour.GetObjType(), mdt_Colouring);
    EXPECT_FALSE(line.ExistFilling());
    EXPECT_TRUE(colour.ExistFilling());
    EXPECT_FALSE(line.IsObjWithPriority());
    EXPECT_TRUE(colour.IsObjWithPriority());
    EXPECT_TRUE(line.IsDegenerate());
    EXPECT_FALSE(line.BaseObjectChanged());
    GrHatchNumbData* data = nullptr;
    // The 7 is a marker. A colour fill writes the colour and leaves the data pointer null, while a
    // line hatch creates the data and leaves the colour alone, so each output shows whether it was
    // touched.
    unsigned long c = 7;
    colour.GetStyleParameters(data, c);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(c, 0x00FF00ul);
    c = 7;
    line.GetStyleParameters(data, c);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(c, 7u);
    // GetStyleParameters made this copy with new, and it belongs to the caller.
    delete data;
}

TEST_F(HatchTest, AddBoundaryTwiceIsRefused) {
    MdHatch h(view, GrHatchNumbData(Id(0), 3, 45, 0, nullptr, kFreeColor, false));
    auto* seg = new MdGeoLineSeg(MbLineSeg({0, 0}, {1, 1}), Id(0), nullptr);
    EXPECT_TRUE(h.AddBoundary(*seg, true));
    // The same object is refused even though it is offered on the same terms. The hatch still owns
    // it from the first call and must delete it only once.
    EXPECT_FALSE(h.AddBoundary(*seg, true));
    // Has the same ends as the first segment and is accepted all the same, so equal geometry alone
    // is no reason for refusal. The flag false leaves it in this function's hands.
    MdGeoLineSeg shared(MbLineSeg({0, 0}, {1, 1}), Id(0), nullptr);
    EXPECT_TRUE(h.AddBoundary(shared, false));
    EXPECT_FALSE(h.AddBoundary(shared, false));
    EXPECT_TRUE(h.IsDependedFrom(nullptr));
    // The shared segment is destroyed before the hatch, being declared later. Detaching it first
    // keeps the hatch from touching a dead object in its destructor.
    h.FillArea().assCurves.DetachAll();
}

TEST_F(HatchTest, StreamsRoundTripAndRebuild) {
    MdHatch& src = Rect(GrHatchNumbData(Id(0), 3, 45, 0, nullptr, 0x00FF0000, false), 0, 0, 30, 30);
    src.SetPriority(2.5);
    // Taken before writing, as the measure for the lines that the hatch read back has to build
    // anew.
    const uint32_t lines = Lines(src).Lines().Count();
    std::unique_ptr<MdHatch> back;
    RoundTrip(
        0, [&](writer& o) { o.writeObjectPointer(&src); },
        [&](reader& in) { back.reset(in.readPointer<MdHatch>(true)); });
    ASSERT_TRUE(back);
    EXPECT_EQ(Lines(*back).Lines().Count(), 0u); // lines are never stored
    // Reading restores only the stored parts; this call binds the hatch to a view and builds its
    // lines from the four boundaries.
    back->ReadingEnd(view);
    EXPECT_EQ(Lines(*back).Lines().Count(), lines);
    EXPECT_DOUBLE_EQ(back->GetPriority(), 2.5);
    EXPECT_EQ(Lines(*back).GetColor(), 0x00FF0000u);
    EXPECT_EQ(back->FillArea().boundaries.Count(), 4u);

    // Before 0x05400002 the hatch data stands in place of the filling.
    std::unique_ptr<MdHatch> old;
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out.setVersion(0x05400001);
        // The record is put together field by field because the current writer uses the newer
        // layout. This first byte is the layer, checked as 3 below.
        out << static_cast<unsigned char>(3);
        out << Id(1) << 4.0f << 30.0f << 0.0 << 0.0 << 0.0f << static_cast<unsigned char>(0);
        PArray<TaCurve> none(0, 1, false);
        out << none << none; // own boundaries, associated curves
        out << true;         // contours derived
        out << static_cast<unsigned char>(1) << static_cast<unsigned int>(0); // no point regions
    }
    reader in(image, iobuf::kModeRead);
    in.setVersion(0x05400001);
    // TapeInit makes an empty hatch for Read to fill, in place of the constructors that take a
    // style or a colour.
    old = std::make_unique<MdHatch>(TapeInit{});
    MdHatch::Read(in, old.get());
    EXPECT_TRUE(in.good()) << in.error();
    // The stream holds no boundaries, so an outline is added between reading and ReadingEnd. Added
    // later, it would come too late for the build that ReadingEnd does, and the final check would
    // find no lines.
    AddRect(*old, 0, 0, 30, 30);
    old->ReadingEnd(view);
    EXPECT_EQ(old->GetLayer(), 3);
    EXPECT_EQ(old->GetObjType(), mdt_Hatching);
    EXPECT_FLOAT_EQ(Lines(*old).NumbData().data.step, 4.0f);
    EXPECT_EQ(*old->GetStyle(), Id(1));
    EXPECT_GT(Lines(*old).Lines().Count(), 0u);
}

TEST_F(HatchTest, ForeignObjectsAndHugeCountsInStreams) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out << static_cast<unsigned char>(0);
        out.writeObjectPointer(nullptr); // no filling
        out << 1.0;
        // The count claims 4294967280 entries and no data follows. Read has to return without
        // creating them, and the hatch must remain usable enough for ReadingEnd.
        out << static_cast<unsigned char>(1) << static_cast<unsigned int>(0xFFFFFFF0u);
    }
    reader in(image, iobuf::kModeRead);
    MdHatch h{TapeInit{}};
    MdHatch::Read(in, &h);
    ASSERT_NE(h.GetFilling(), nullptr); // a hatch always has a filling
    h.ReadingEnd(view);
    EXPECT_TRUE(h.IsDegenerate());
}

TEST_F(HatchTest, PointRegionsRebuildOnlyTheFirst) {
    MdHatch h(view, GrHatchNumbData(Id(0), 3, 45, 0, nullptr, kFreeColor, false));
    // The first three segments close a triangle with the corners (0, 0), (5, 0) and (0, 5). The
    // fourth stands alone and can never enclose an area.
    MdGeoLineSeg a(MbLineSeg({0, 0}, {5, 0}), Id(0), nullptr);
    MdGeoLineSeg b(MbLineSeg({5, 0}, {0, 5}), Id(0), nullptr);
    MdGeoLineSeg c(MbLineSeg({0, 5}, {0, 0}), Id(0), nullptr);
    MdGeoLineSeg lone(MbLineSeg({20, 20}, {30, 20}), Id(0), nullptr);
    // Builds a point region from the given curves and marks its contour as not derived. The curves
    // stay with the caller, while the graph and the region are created with new and handed on.
    auto region = [&](std::initializer_list<TaCurve*> curves) -> PointBoundaries* {
        SArray<MdCurveSegment> segs;
        for (TaCurve* t : curves) segs.Add(MdCurveSegment{t, -1});
        auto* p = new PointBoundaries(*new MpGraph, segs);
        p->contours.Add(new MbContour);
        p->contoursDerived = false;
        return p;
    };
    h.FillArea().pntBoundaries.Add(region({&a, &b, &c}));
    h.FillArea().pntBoundaries.Add(region({&lone}));
    // The regions are given unequal starting states: the first has no contour, the second keeps an
    // old one. This shows that the first is really rebuilt and that the second's old contour is
    // dropped.
    h.FillArea().pntBoundaries[0]->contours.DeleteAll();
    h.FillArea().pntBoundaries[1]->contours.DeleteAll();
    h.FillArea().pntBoundaries[1]->contours.Add(new MbContour);
    EXPECT_TRUE(h.BaseObjectChanged());
    EXPECT_GT(h.FillArea().pntBoundaries[0]->contours.Count(), 0u);
    // Once one region can be rebuilt, a region that cannot loses its old contour. The test after
    // this one has no region that can be rebuilt, and there the old contours stay.
    EXPECT_EQ(h.FillArea().pntBoundaries[1]->contours.Count(), 0u);
    EXPECT_TRUE(h.FillArea().pntBoundaries[1]->contoursDerived);
    const uint32_t lines = Lines(h).Lines().Count();
    EXPECT_GT(lines, 0u);
    // A second change that replaces nothing new does not double the lines.
    EXPECT_TRUE(h.BaseObjectChanged());
    EXPECT_EQ(Lines(h).Lines().Count(), lines);
    // Forgetting all associations keeps the outline as own curves.
    h.ForgetAssociations(nullptr);
    EXPECT_EQ(h.FillArea().pntBoundaries.Count(), 0u);
    EXPECT_GT(h.FillArea().boundaries.Count(), 0u);
    EXPECT_FALSE(h.IsDependedFrom(nullptr));
}

TEST_F(HatchTest, NeitherRegionRebuiltKeepsBoth) {
    MdHatch h(view, GrHatchNumbData(Id(0), 3, 45, 0, nullptr, kFreeColor, false));
    MdGeoLineSeg lone(MbLineSeg({20, 20}, {30, 20}), Id(0), nullptr);
    for (int i = 0; i < 2; ++i) {
        SArray<MdCurveSegment> segs;
        segs.Add(MdCurveSegment{&lone, -1});
        auto* p = new PointBoundaries(*new MpGraph, segs);
        p->contours.Add(new MbContour);
        h.FillArea().pntBoundaries.Add(p);
    }
    // The call reports a change even though no contour could be replaced; its result therefore
    // does not tell whether the regions were rebuilt.
    EXPECT_TRUE(h.BaseObjectChanged());
    for (PointBoundaries* p : h.FillArea().pntBoundaries) {
        EXPECT_EQ(p->contours.Count(), 1u);
        EXPECT_FALSE(p->contoursDerived);
    }
}

// ---- drawing ----

TEST_F(HatchTest, ClipStackAndFilterCounter) {
    MdHatch& h = Rect(GrHatchNumbData(Id(0), 3, 45, 0, nullptr, kFreeColor, false), 0, 0, 30, 30);
    PaintScope scope;
    scope.tool.SetFilter(new GrFilter);
    GrFilter& filter = *scope.tool.GetFilter();
    auto& clips = scope.tool.AnnClips();
    struct Case {
        MbRect visible;
        bool drawn;
    };
    // The visible areas in turn contain the square, overlap it, lie apart from it and touch it
    // only along x = 30. Mere contact counts as visible, so the last case is drawn.
    for (const Case& c : {Case{MbRect(-10, -10, 40, 40), true}, Case{MbRect(10, 10, 50, 50), true},
                          Case{MbRect(100, 100, 200, 200), false}, Case{MbRect(30, 0, 40, 30), true}}) {
        clips.Add(new MbRect(c.visible));
        const uint32_t depth = clips.Count();
        scope.dc->moves.clear();
        h.Out();
        // Output may push clips of its own but must leave the stack as deep as it was, in the case
        // where nothing is drawn as well. The pass counter has to return to 0 likewise.
        EXPECT_EQ(clips.Count(), depth) << c.visible.xmin;
        EXPECT_EQ(!scope.dc->moves.empty(), c.drawn) << c.visible.xmin;
        EXPECT_EQ(filter.GetPassAll(), 0);
        clips.DetachAt(clips.Count() - 1, DelDefault);
    }
    // A full counter stays full.
    for (int i = 0; i < 255; ++i) filter.EnterPassAll();
    h.Out();
    EXPECT_EQ(filter.GetPassAll(), 255);
    EXPECT_TRUE(h.IsVisibleInRect(MbRect(30, 0, 40, 10), MbRect(), false)); // edge contact
}

TEST_F(HatchTest, DashesScaledOnlyDuringOutput) {
    auto* s4 = Style<TaLinearHatchBuilder>(4);
    for (float step : {2.0f, 1.0f, 0.0f}) {
        MdHatch& h = Rect(GrHatchNumbData(Id(4), step, 45, 0, nullptr, kFreeColor, true), 0, 0, 30, 30);
        MdHatching& hatching = Lines(h);
        // A step of 0 cannot serve as a factor, so such a hatch must not ask for scaling, and the
        // rest of the loop does not apply to it.
        if (step == 0.0f) {
            EXPECT_FALSE(hatching.IsNeedyScale());
            continue;
        }
        ASSERT_GT(hatching.Lines().Count(), 0u);
        auto* style =
            dynamic_cast<GrCurveStyle*>(GrCurveStylesBank::Get()->GetStyle(hatching.Lines()[0]->style));
        ASSERT_NE(style, nullptr);
        ASSERT_NE(style->GetDash(), nullptr);
        const float before = style->GetDash()->Element(0).stroke;
        // The stroke is multiplied by the step itself: a stroke of 10 becomes 20 at step 2 and
        // stays 10 at step 1. The dash belongs to a style found in the bank, so each call with
        // true must be followed by one with false, or the scaled length would remain there.
        hatching.ScaleItems(true);
        EXPECT_FLOAT_EQ(style->GetDash()->Element(0).stroke, step == 2.0f ? 2 * before : before);
        hatching.ScaleItems(false);
        EXPECT_FLOAT_EQ(style->GetDash()->Element(0).stroke, before);
    }
    (void)s4;
}

TEST_F(HatchTest, SetWidthRebuildsOnlyOnChange) {
    MdHatch& h = Rect(GrHatchNumbData(Id(7), 3, 0, 0, nullptr, kFreeColor, false), 0, 0.5, 20, 9);
    MdHatching& hatching = Lines(h);
    // A width this small is stored as exactly 0, which means hatching the whole area.
    hatching.SetWidth(1e-8f, h);
    EXPECT_EQ(hatching.NumbData().data.width, 0.0f);
    hatching.SetWidth(2, h);
    const uint32_t n = hatching.Lines().Count();
    // A foreign line serves as a marker. A rebuild would throw it away, so a count of n + 1 proves
    // that setting the same width again left the lines alone.
    hatching.Lines().Add(new MdAnnLineSeg(Id(0), MbLineSeg({0, 0}, {1, 1})));
    hatching.SetWidth(2, h); // unchanged: no rebuild
    EXPECT_EQ(hatching.Lines().Count(), n + 1);
}

// ---- colour fill ----

class ColourFillTest : public HatchTest {
protected:
    // Gives the hatch finished contours, one for each rectangle, instead of boundary curves. Each
    // contour goes to the hatch's fill area, and several rectangles make one fill together.
    MdHatch& Fill(unsigned long color, std::initializer_list<MbRect> rects) {
        hatches.push_back(std::make_unique<MdHatch>(view, color));
        MdHatch& h = *hatches.back();
        for (const MbRect& r : rects) {
            const MbCartPoint p[4] = {{r.xmin, r.ymin}, {r.xmax, r.ymin}, {r.xmax, r.ymax}, {r.xmin, r.ymax}};
            PArray<MbCurve2D> segs(4, 1, false);
            auto* contour = new MbContour;
            for (int i = 0; i < 4; ++i) contour->AddSegment(new MbLineSeg(p[i], p[(i + 1) % 4]));
            h.FillArea().assContours.Add(contour);
        }
        // There are no boundary curves behind these contours. Marked as derived, they could be
        // replaced by whatever the empty boundary lists yield.
        h.FillArea().contoursDerived = false;
        h.Rebuild(true);
        return h;
    }
    // The mask leaves the three colour bytes for comparison. Red is the lowest byte, so 0x0000FF
    // is red.
    static uint32_t Pixel(plat::HDC dc, int x, int y) { return plat::GetPixel(dc, x, y) & 0xFFFFFF; }
};

TEST_F(ColourFillTest, NestedContoursMakeARing) {
    MdHatch& ring = Fill(0x0000FF, {MbRect(10, 10, 90, 90), MbRect(30, 30, 70, 70)});
    PaintScope scope(1.0, 100, 100);
    plat::HDC dc = scope.dc->GetHDC();
    // The paper is made white first, because the points in the hole and outside the ring are
    // checked for being left untouched.
    plat::PatBlt(dc, 0, 0, 100, 100, plat::WHITENESS);
    ring.OutWithPriority();
    EXPECT_EQ(Pixel(dc, 20, 20), 0x0000FFu);
    EXPECT_EQ(Pixel(dc, 50, 50), 0xFFFFFFu);
    EXPECT_EQ(Pixel(dc, 5, 5), 0xFFFFFFu);
}

TEST_F(ColourFillTest, OutputColours) {
    struct Case {
        int colorType, mode;
        bool preview;
        unsigned long color, expect;
    };
    // These settings are global, so they are saved here and put back after the loop. The checks
    // inside use EXPECT, which carries on after a mismatch and lets the restoring lines run.
    const int savedType = SyVars::colorType, savedMode = SyVars::mode;
    const bool savedPreview = SyVars::printPreview;
    // Colour type 0 turns pure red into a grey of 0x4C = 76, about 0.3 of 255; type 3 keeps it.
    // The window colour becomes white in preview and in mode 2, and only mode 1 without preview
    // uses the colour of the actual window.
    for (const Case& c :
         {Case{0, 0, false, 0x0000FF, 0x4C4C4C}, Case{3, 0, false, 0x0000FF, 0x0000FF},
          Case{3, 1, true, kWorkWindowColor, 0xFFFFFF}, Case{3, 2, false, kWorkWindowColor, 0xFFFFFF},
          Case{3, 1, false, kWorkWindowColor, GetWorkWindowColor()}}) {
        SyVars::colorType = c.colorType;
        SyVars::mode = c.mode;
        SyVars::printPreview = c.preview;
        EXPECT_EQ(MdColouring::OutputColor(c.color), c.expect);
    }
    SyVars::colorType = savedType;
    SyVars::mode = savedMode;
    SyVars::printPreview = savedPreview;
}

TEST_F(ColourFillTest, ClipRegionToScreen) {
    const plat::RECT screen{0, 0, 100, 100};
    // Two points enclose no area, so the call must fail and leave the count alone. The array is
    // then still the test's to free.
    auto* two = new plat::POINT[2]{{-5, -5}, {200, 200}};
    int n = 2;
    EXPECT_FALSE(MdColouring::ClipRegionToScreen(screen, two, n));
    EXPECT_EQ(n, 2);
    delete[] two;
    // The polygon surrounds the whole screen, its first point repeated as its last. No corner of
    // it lies on the screen, so a clipper that merely kept the inner points would return nothing.
    auto* around = new plat::POINT[5]{{-50, -50}, {150, -50}, {150, 150}, {-50, 150}, {-50, -50}};
    n = 5;
    ASSERT_TRUE(MdColouring::ClipRegionToScreen(screen, around, n));
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(around[i].x == 0 || around[i].x == 100);
        EXPECT_TRUE(around[i].y == 0 || around[i].y == 100);
    }
    // Points at screen corners could still collapse to a line. The box of the region made from
    // them shows that the clipped polygon covers the full screen.
    plat::HRGN r = plat::CreatePolygonRgn(around, n, plat::ALTERNATE);
    plat::RECT box{};
    plat::GetRgnBox(r, &box);
    EXPECT_EQ(box, screen);
    plat::DeleteObject(r);
    delete[] around;
}

TEST_F(ColourFillTest, WindowlessEmptyClipUsesFarScreenAndOpenContourAddsNothing) {
    MdHatch& h = Fill(0x00FF00, {MbRect(0, 0, 10, 10)});
    PaintScope scope(1.0, 50, 50);
    plat::HRGN region = nullptr;
    // An empty rectangle does not mean an empty result: the region comes out whole, and the call
    // writes the region's box into this variable.
    plat::RECT rect{0, 0, 0, 0};
    auto& colouring = *dynamic_cast<MdColouring*>(h.GetFilling());
    ASSERT_TRUE(colouring.MakeRegion(region, rect));
    EXPECT_EQ(rect, (plat::RECT{0, 0, 10, 10}));
    // Every successful call creates a new region that the caller must delete, even when the
    // polygons behind it are reused.
    plat::DeleteObject(region);
    // A second call keeps the polygons.
    MdDrawPolygon* first = colouring.Polygons()[0];
    ASSERT_TRUE(colouring.MakeRegion(region, rect));
    EXPECT_EQ(colouring.Polygons()[0], first);
    plat::DeleteObject(region);
    // An open contour adds nothing.
    colouring.Flush();
    auto* open = new MbContour;
    open->AddSegment(new MbLineSeg({0, 0}, {10, 0}));
    open->AddSegment(new MbLineSeg({10, 0}, {10, 10}));
    colouring.Contours().Add(open);
    EXPECT_FALSE(colouring.MakeRegion(region, rect));
    EXPECT_TRUE(colouring.IsDegenerate());
}

TEST_F(ColourFillTest, OutRegionAsBitmapSwapsKeyInsideOnly) {
    PaintScope scope(1.0, 40, 40);
    plat::HDC dc = scope.dc->GetHDC();
    plat::PatBlt(dc, 0, 0, 40, 40, plat::WHITENESS);
    plat::HRGN region = plat::CreateRectRgn(0, 0, 20, 40);
    // The rectangle covers the whole bitmap but the region only its left half. The white key
    // colour is replaced by red at x = 5 and must stay at x = 30, inside the rectangle but outside
    // the region.
    plat::RECT rect{0, 0, 40, 40};
    MdColouring::OutRegionAsBitmap(dc, region, rect, 0x0000FF, 0xFFFFFF);
    EXPECT_EQ(Pixel(dc, 5, 5), 0x0000FFu);
    EXPECT_EQ(Pixel(dc, 30, 5), 0xFFFFFFu);
    plat::DeleteObject(region);
}

TEST(ColourFillPrinter, SetPrinterICDeletesThePrevious) {
    plat::HDC a = plat::CreateCompatibleDC(nullptr);
    plat::HDC b = plat::CreateCompatibleDC(nullptr);
    SetPrinterIC(a);
    // The function keeps the context it is given and deletes the one it held. A query on the
    // deleted handle then gives 0; the closing call with null releases the second context and
    // leaves none for later tests.
    SetPrinterIC(b);
    EXPECT_EQ(plat::GetDeviceCaps(a, plat::RASTERCAPS), 0); // gone
    SetPrinterIC(nullptr);
}

// ---- samples ----

namespace samples {

// Records the pen moves and draws them into its bitmap.
struct InkGDC : model_test::RecordingGDC {
    using RecordingGDC::RecordingGDC;
    // Both base versions are called: one fills the list of moves, the other puts the ink into the
    // bitmap that GetPixel reads.
    bool MoveTo(long x, long y) override {
        RecordingGDC::MoveTo(x, y);
        return GDC::MoveTo(x, y);
    }
    bool LineTo(long x, long y) override {
        RecordingGDC::LineTo(x, y);
        return GDC::LineTo(x, y);
    }
};

// Fixes the pixel size for one test, so that results do not depend on the screen or on earlier
// tests. The inverse values are stored separately and must match: 0.25 * 4 = 1. The object has to
// live until the painting is done.
struct Diskrete {
    Diskrete()
        : x(SyVars::XDiskrete), y(SyVars::YDiskrete), ix(SyVars::InverseXDiskrete),
          iy(SyVars::InverseYDiskrete) {
        SyVars::XDiskrete = SyVars::YDiskrete = 0.25;
        SyVars::InverseXDiskrete = SyVars::InverseYDiskrete = 4.0;
    }
    ~Diskrete() {
        SyVars::XDiskrete = x;
        SyVars::YDiskrete = y;
        SyVars::InverseXDiskrete = ix;
        SyVars::InverseYDiskrete = iy;
    }
    double x, y, ix, iy;
};

TEST(StyleSample, LineSampleAtHalfHeightAndOuterPixelsUntouched) {
    Diskrete scale;
    InkGDC dc(100, 40);
    std::unique_ptr<GrObjectPainterOnParentDC> painter(
        CreateGrObjectPainterOnParentDC(opeLineStyle, opeCustom1, 0));
    GrPen pen(0x000000);
    plat::TRect rect(0, 0, 100, 40);
    PaintObject(*painter, rect, dc, &pen);
    ASSERT_FALSE(dc.moves.empty());
    // The sample runs through the whole rectangle at half its height, 40 / 2 = 20. The moves start
    // at 0 and end at 100, yet the pixel checks below want the outermost columns white, so the
    // drawing is clipped inside the frame.
    EXPECT_EQ(dc.moves.front(), (model_test::PenMove{false, 0, 20}));
    EXPECT_EQ(dc.moves.back(), (model_test::PenMove{true, 100, 20}));
    EXPECT_EQ(plat::GetPixel(dc.GetHDC(), 50, 20) & 0xFFFFFF, 0u);
    EXPECT_EQ(plat::GetPixel(dc.GetHDC(), 0, 20) & 0xFFFFFF, 0xFFFFFFu); // outermost column
    EXPECT_EQ(plat::GetPixel(dc.GetHDC(), 99, 20) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(StyleSample, HatchSampleShowsItsLinesOnly) {
    Diskrete scale;
    model_test::RecordingGDC dc(80, 80);
    std::unique_ptr<GrObjectPainterOnParentDC> painter(
        CreateGrObjectPainterOnParentDC(opeHatchStyle, opeCustom3, 1));
    plat::TRect rect(0, 0, 80, 80);
    PaintObject(*painter, rect, dc, Bank().GetStyle(Id(12))); // horizontal lines, step 3
    const auto lines = dc.Lines();
    ASSERT_FALSE(lines.empty());
    // The sample area needs a boundary to be hatched, but its sides must not be shown. With
    // horizontal hatch lines, a visible side would appear as a line whose ends differ in y by far
    // more than one pixel.
    for (const auto& l : lines) EXPECT_NEAR(l.y1, l.y2, 1.0); // no vertical boundary sides
    // Unknown painters and other custom types paint nothing.
    std::unique_ptr<GrObjectPainterOnParentDC> other(
        CreateGrObjectPainterOnParentDC(opeHatchStyle, opeCustom1, 1));
    dc.moves.clear();
    PaintObject(*other, rect, dc, Bank().GetStyle(Id(12)));
    EXPECT_TRUE(dc.moves.empty());
}

TEST(StyleSample, SymbolSamplesUseTheBankRule) {
    // The symbol numbers map to list positions with a fixed distance of 41: 50 - 41 = 9 and 59 -
    // 41 = 18.
    EXPECT_EQ(GrSysSymbolsBank::Get()->GetSymbol(Id(50)), GrSysSymbolsBank::Get()->OptionSymbols()[9]);
    EXPECT_EQ(GrSysSymbolsBank::Get()->GetSymbol(Id(59)), GrSysSymbolsBank::Get()->OptionSymbols()[18]);
    Diskrete scale;
    model_test::RecordingGDC dc(40, 40);
    std::unique_ptr<GrObjectPainterOnParentDC> painter(
        CreateGrObjectPainterOnParentDC(opeSymbol, opeCustom1, 0));
    plat::TRect rect(0, 0, 40, 40);
    const WsStyleId far(9999, WsStyleId::wsOptionStyle); // past the bank: its default symbol
    // The cast is needed because PaintObject takes a non-const pointer. Nothing is compared
    // afterwards: the test passes when painting with such a number ends normally.
    PaintObject(*painter, rect, dc, const_cast<WsStyleId*>(&far));
    SUCCEED();
}

} // namespace samples

} // namespace

namespace {

// With Z5_HATCH_DUMP set, writes the lines of style 0 (step 3, 30 degrees)
// over a concave polygon to that file as "x1 y1 x2 y2" rows, for the
// geometry cross-check (hatch_shapely_check.py).
TEST_F(HatchTest, DumpForGeometryCheck) {
    const char* path = std::getenv("Z5_HATCH_DUMP");
    // Skips when the variable is unset, so that an ordinary run writes no file.
    if (!path) GTEST_SKIP() << "no dump requested";
    // The outline turns inwards at (25, 10) and (12, 18), so some hatch lines enter and leave it
    // more than once and are split into several pieces, which a convex shape would not test.
    const MbCartPoint poly[] = {{0, 0}, {40, 0}, {40, 25}, {25, 25}, {25, 10}, {12, 18}, {0, 30}};
    const int n = int(sizeof poly / sizeof poly[0]);
    hatches.push_back(
        std::make_unique<MdHatch>(view, GrHatchNumbData(Id(0), 3, 30, 0, nullptr, kFreeColor, false)));
    MdHatch& h = *hatches.back();
    for (int i = 0; i < n; ++i)
        h.AddBoundary(*new MdGeoLineSeg(MbLineSeg(poly[i], poly[(i + 1) % n]), Id(0), nullptr), true);
    h.Rebuild(true);
    FILE* f = std::fopen(path, "w");
    ASSERT_NE(f, nullptr);
    for (const Seg& s : Segments(Lines(h)))
        std::fprintf(f, "%.12f %.12f %.12f %.12f\n", s.a.x, s.a.y, s.b.x, s.b.y);
    std::fclose(f);
}

} // namespace

}  // namespace hatch_test
