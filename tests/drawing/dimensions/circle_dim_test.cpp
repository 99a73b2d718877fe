/*
 * Exercises the linear break dimension and the circle family: diameter, radius and radius with a
 * stepped line. The tests set a base segment or circle, let the dimension build its primitives,
 * then read the resulting lines, terminators and text position. Most coordinates are in the
 * dimension's own frame, whose x axis runs along the dimension line, so for the circle family the
 * centre is at 0 and the arrow at the radius. The stream tests put the base curve in front of the
 * dimension, so that its reference can be matched with the object read back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "drawing/constraints/dim_constraints.h"
#include "drawing/constraints/par_coord.h"
#include "drawing/dimensions/break_dim.h"
#include "drawing/dimensions/circle_dim.h"
#include "drawing/dimensions/dim_parts.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/polyline_obj.h"
#include "drawing/symbols/terminators.h"
#include "tests/drawing/annotations/ann_fixture.h"
#include "tests/drawing/dimensions/dim_fixture.h"
#include "text/engine/te_text.h"

namespace circle_dim_test {

using namespace ann_test;
using namespace dim_test;

namespace {

constexpr double kPi = std::numbers::pi;
const WsStyleId kStyle(1, WsStyleId::wsOptionStyle);
WsStyleId Sym(uint16_t n) { return WsStyleId(n, WsStyleId::wsOptionStyle); }

// For curves known to be annotation curves. With null or another type the cast yields null and the
// dereference is undefined, so check the pointer first, as the caller below does.
MdAnnCurve& Ann(TaCurve* c) { return *dynamic_cast<MdAnnCurve*>(c); }

// A point at the angle and distance from the origin.
MbCartPoint Polar(double angle, double r) { return MbCartPoint(r * std::cos(angle), r * std::sin(angle)); }

// Round trip of an object written after a shared curve of the view that the
// reader's list owns.
template <class T>
void WriteWithBase(T& dim, TaCurve& base, std::unique_ptr<TapeBase>& baseBack, T& back, uint32_t version = 0) {
    // The calls with true and false bracket the writing. The base goes first, so that the
    // dimension's reference can resolve to the object held in baseBack, which the caller must keep
    // alive as long as back is used. Version 0 stands for the current layout.
    dim.WritingBeginEnd(true);
    model_test::RoundTrip(
        [&](writer& out) {
            out.writeObjectPointer(&base);
            out.writeObject(&dim);
        },
        [&](reader& in) {
            baseBack.reset(in.readOwnedObjectPointer());
            in.readObject(&back);
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.remaining(), 0u);
        },
        version);
    dim.WritingBeginEnd(false);
}

} // namespace

// ---- the break dimension ----

TEST(MdLinBreakDim, FromPointsAndTerminators) {
    FloatOption overrun(&DocDrawOpt::f14078, 2.0f);
    TestView view;
    MdLinBreakDim d(&view, "");
    // The points are A, B and a point on the dimension line. The last is nearer to B, so the
    // origin is (0, 10), and it lies 2 above B, so in the local frame the line runs from (0, 2) to
    // (15, 2).
    d.Init(nullptr, MbCartPoint(0, 0), MbCartPoint(0, 10), MbCartPoint(15, 12));
    EXPECT_EQ(d.breakFlags, 0) << "nearer to B, on the right";
    ExpectPoint(d.GetPlacement().GetOrigin(), 0, 10);
    EXPECT_NEAR(d.GetPlacement().GetAxisX().x, 1, 1e-12);
    ExpectPoint(Limit(*d.dimLine, 1), 0, 2);
    ExpectPoint(Limit(*d.dimLine, 2), 15, 2);
    // The extension line goes past the dimension line by the overrun: 2 + 2 = 4.
    ExpectPoint(Limit(*d.projLine1, 2), 0, 4);
    EXPECT_EQ(d.projLine2, nullptr);
    EXPECT_EQ(d.GetTerminator(1), Sym(51));
    EXPECT_EQ(d.GetTerminator(2), Sym(50));
    // The second end is the free one and keeps terminator 50, whatever is asked for.
    d.SetTerminators(Sym(51), Sym(51));
    EXPECT_EQ(d.GetTerminator(2), Sym(50));
    // The 5 is there to be overwritten: with no nominal the call returns false but still stores 0.
    // A zero value doesn't make this kind degenerate.
    double v = 5;
    d.nominal = 0;
    EXPECT_FALSE(d.GetRealNominal(v));
    EXPECT_EQ(v, 0.0);
    EXPECT_FALSE(d.IsDegenerate());

    // Nearer to A and on the left of A->B.
    MdLinBreakDim e(&view, "");
    e.Init(nullptr, MbCartPoint(0, 0), MbCartPoint(0, 10), MbCartPoint(-7, 1));
    EXPECT_EQ(e.breakFlags, MdLinBreakDim::kAtStart | MdLinBreakDim::kLeft);
    ExpectPoint(e.GetPlacement().GetOrigin(), 0, 0);
}

TEST(MdLinBreakDim, FollowsItsSegmentAndMirrors) {
    TestView view;
    MdGeoLineSeg seg(MbCartPoint(0, 0), MbCartPoint(0, 10), kStyle, &view);
    MdLinBreakDim d(&view, "");
    // With a segment given, the first two points are left at their defaults, as the ends are taken
    // from the segment.
    d.Init(&seg, MbCartPoint(), MbCartPoint(), MbCartPoint(15, 12));
    // When the segment grows to 20, the origin moves to its new end and the dimension line keeps
    // its distance of 2 from there.
    seg.seg.Init(MbCartPoint(0, 0), MbCartPoint(0, 20));
    EXPECT_TRUE(d.BaseObjectChanged());
    ExpectPoint(d.GetPlacement().GetOrigin(), 0, 20);
    ExpectPoint(Limit(*d.dimLine, 1), 0, 2);

    // Mirrored about the segment: the line goes to the other side, the same
    // distance from S.
    const MbMatrix m = MirrorY();
    // The segment is mirrored before the dimension, so the base is already in its new position
    // when the dimension is transformed.
    seg.Transform(m, m);
    d.Transform(m, m);
    EXPECT_EQ(d.breakFlags & MdLinBreakDim::kLeft, MdLinBreakDim::kLeft);
    // The sign is dropped since the mirror may turn the local frame over; the world coordinates
    // below settle the side. They come from x = 15 changing sign and the height 20 + 2 staying.
    EXPECT_NEAR(std::fabs(Limit(*d.dimLine, 1).y), 2, 1e-9);
    MbCartPoint end = Limit(*d.dimLine, 2);
    end.Transform(d.GetPlacement().LocalToWorld());
    EXPECT_NEAR(end.x, -15, 1e-9);
    EXPECT_NEAR(end.y, 22, 1e-9);

    List<MdViewObj> list;
    // A null list gives true for a dimension that has a base, while a list without that base gives
    // false.
    EXPECT_TRUE(d.IsDependedFrom(nullptr));
    EXPECT_FALSE(d.IsDependedFrom(&list));
    // Once the segment is forgotten there is nothing to follow, so the call reports no change.
    d.ForgetAssociations(nullptr);
    EXPECT_FALSE(d.BaseObjectChanged());
}

TEST(MdLinBreakDim, StreamLayouts) {
    TestView view;
    MdGeoLineSeg seg(MbCartPoint(0, 0), MbCartPoint(0, 10), kStyle, &view);
    MdLinBreakDim d(&view, "");
    d.Init(&seg, MbCartPoint(), MbCartPoint(), MbCartPoint(15, 12));
    // Declared before the dimension that will point to the segment, so that the segment outlives
    // it.
    std::unique_ptr<TapeBase> segBack;
    MdLinBreakDim back{TapeInit{}};
    WriteWithBase(d, seg, segBack, back);
    EXPECT_EQ(back.baseSegment, segBack.get());
    EXPECT_EQ(back.breakFlags, 0);

    // By hand: the base part, then per version; a null segment has no bits.
    MdLinBreakDim empty{TapeInit{}};
    const auto older = model_test::Bytes([&](writer& out) { MdBaseLinDim::Write(out, &empty); });
    const auto none = model_test::Bytes([&](writer& out) {
        MdBaseLinDim::Write(out, &empty);
        out.writeObjectPointer(nullptr);
    });
    // The oldest layout stops after the base part, and the next adds a segment pointer. Neither of
    // these streams holds any bits, so the flags must come out as 3, and a reader that looked for
    // bits would run past the end.
    struct Case {
        uint32_t version;
        const std::vector<uint8_t>& bytes;
        uint8_t flags;
    } cases[] = {{0x05300001, older, 3}, {0x05300002, none, 3}};
    for (const Case& c : cases) {
        const std::vector<uint8_t>& bytes = c.bytes;
        MdLinBreakDim r{TapeInit{}};
        model_test::FromBytes(
            bytes,
            [&](reader& in) {
                MdLinBreakDim::Read(in, &r);
                EXPECT_TRUE(in.good());
                EXPECT_EQ(in.remaining(), 0u);
            },
            c.version);
        EXPECT_EQ(r.baseSegment, nullptr);
        EXPECT_EQ(r.breakFlags, c.flags);
    }
    // Between 0x05300002 and 0x05400002 the bits are two bools.
    MdLinBreakDim src{TapeInit{}};
    std::unique_ptr<TapeBase> segOld;
    MdLinBreakDim old{TapeInit{}};
    d.WritingBeginEnd(true);
    model_test::RoundTrip(
        [&](writer& out) {
            out.writeObjectPointer(&seg);
            MdBaseLinDim::Write(out, &src);
            // The segment is already in the stream by now, so this reference has to lead back to
            // the object read first.
            out.writeObjectPointer(&seg);
            // The bits stand in the order start, left: false and true give kLeft alone.
            out << false << true;
        },
        [&](reader& in) {
            // The segment as the current layout has it, the dimension older.
            segOld.reset(in.readOwnedObjectPointer());
            // The version is switched in mid-stream, after the segment and before the dimension.
            // Set any earlier, it would make the segment be read in a layout it wasn't written in.
            in.setVersion(0x05400001);
            MdLinBreakDim::Read(in, &old);
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.remaining(), 0u);
        });
    d.WritingBeginEnd(false);
    EXPECT_EQ(old.baseSegment, segOld.get());
    EXPECT_EQ(old.breakFlags, MdLinBreakDim::kLeft);
}

// ---- the circle family ----

TEST(MdCircleDim, BaseCurves) {
    TestView view;
    MdGeoCircle circle(MbCartPoint(5, 5), 10, kStyle, &view);
    MdAnnCircle annCircle(kStyle, MbCartPoint(), 3);
    MdGeoLineSeg seg(MbCartPoint(0, 0), MbCartPoint(0, 10), kStyle, &view);
    MdDiamDim d(&view, "");
    // An annotation circle, a segment and null are refused alike, and the base stays null. The
    // casts give the list a single element type.
    for (TaCurve* c : {static_cast<TaCurve*>(&annCircle), static_cast<TaCurve*>(&seg), (TaCurve*)nullptr}) {
        d.SetBaseCurve(c, true);
        EXPECT_EQ(d.baseCurve, nullptr);
    }
    // The diameter is 2 * 10 = 20. The frame moves to the circle's centre, so the line runs from
    // -10 to 10 whatever the centre's coordinates.
    d.SetBaseCurve(&circle, true);
    EXPECT_EQ(d.nominal, 20);
    ExpectPoint(d.GetPlacement().GetOrigin(), 5, 5);
    ExpectPoint(Limit(*d.dimLine, 1), -10, 0);
    ExpectPoint(Limit(*d.dimLine, 2), 10, 0);
    EXPECT_EQ(d.further, nullptr) << "a full circle has no extension";
    MdRadiusDim r(&view, "");
    r.SetBaseCurve(&circle, true);
    EXPECT_EQ(r.nominal, 10);

    // The parametric radius, and the driving constraint reading it.
    EXPECT_EQ(d.GetParamRadius(nullptr), nullptr);
    RPArray<Constraint> made;
    ParCoord* radius = d.GetParamRadius(&made);
    ASSERT_NE(radius, nullptr);
    EXPECT_EQ(radius->GetValue(), 10);
    EXPECT_EQ(r.GetParamRadius(nullptr), radius);
    MdGeoArc arc(MbArc(MbCartPoint(), 4, 0, kPi / 2, 1), kStyle);
    arc.SetOwner(&view);
    r.SetBaseCurve(&arc, true);
    EXPECT_EQ(r.nominal, 4);
    EXPECT_NE(r.GetParamRadius(&made), nullptr);
    CoCirDimension c(d);
    double derivs[16] = {};
    double residual = 0;
    int maxIndex = -1;
    // The index picks the slot of derivs that belongs to this coordinate, so the result appears in
    // derivs[0]. It goes back to -1 afterwards.
    radius->SetIndex(0);
    EXPECT_TRUE(c.CalculateDerives(derivs, residual, maxIndex));
    EXPECT_EQ(derivs[0], 2.0) << "a diameter is twice the radius";
    radius->SetIndex(-1);
    // The constraints made by GetParamRadius are left to the caller, so the test deletes them.
    for (Constraint* k : made) delete k;
}

TEST(MdDiamDim, ArcExtensionAndBrokenLine) {
    FloatOption gap(&DocDrawOpt::f14077, 2.0f);
    TestView view;
    MdGeoArc arc(MbArc(MbCartPoint(), 10, 0, kPi / 2, 1), kStyle);
    arc.SetOwner(&view);
    MdDiamDim d(&view, "");
    d.SetBaseCurve(&arc, true);
    // The arc covers 0 to pi / 2. A diameter through 45 degrees has its other end at 225, off the
    // arc, so an extension arc has to carry the circle round to it.
    const MbCartPoint p = Polar(kPi / 4, 10);
    d.ConstructAllPrimitives(&view, &p, nullptr);
    auto* ext = dynamic_cast<MdAnnArc*>(d.further);
    ASSERT_NE(ext, nullptr) << "5pi/4 lies outside the arc";
    // From the arc's end (pi/4 in the local frame) past the far end of the
    // line (pi) by the angle the gap subtends.
    const double h = 2 * std::atan(0.5 * 2.0 / 10);
    // The extension's parameter starts at 0; ParameterFrom turns it in place into an angle of the
    // local frame, which is itself turned by pi / 4. So the arc's end at pi / 2 reads as pi / 4
    // here.
    double t1 = 0, t2 = ext->arc.GetTMax();
    ext->arc.ParameterFrom(t1);
    ext->arc.ParameterFrom(t2);
    EXPECT_NEAR(t1, kPi / 4, 1e-9);
    EXPECT_NEAR(t2, kPi + h, 1e-9);
    EXPECT_NEAR(ext->arc.GetRadius(), 10, 1e-9);

    // Broken: no extension, a short line from -max(0.2 R, g).
    d.SetTerminators(Sym(51), Sym(51));
    // The bit selects the broken form. The first end then has terminator 50 although 51 was set,
    // and the line starts at -max(0.2 * 10, 2) = -2 instead of -10.
    d.flags |= MdBaseDimension::kKindBit;
    d.RebuildAfterToggleBreakDimLine(&view);
    EXPECT_EQ(d.GetTerminator(1), Sym(50));
    EXPECT_EQ(d.GetTerminator(2), Sym(51));
    ExpectPoint(Limit(*d.dimLine, 1), -2, 0);
    d.ConstructAllPrimitives(&view, &p, nullptr);
    EXPECT_EQ(d.further, nullptr);
    // At scale 2 the radius of 10 becomes 20. The nominal is cleared first, so the lengths below
    // have to come from the base curve.
    view.Set(2.0);
    d.nominal = 0;
    d.InitFromBaseCurve(false, false);
    ExpectPoint(Limit(*d.dimLine, 1), -4, 0); // 0.2 R of R = 20
    ExpectPoint(Limit(*d.dimLine, 2), 20, 0);
    // For a radius this close to zero exactly pi is expected; the formula with atan used above
    // would give slightly less.
    EXPECT_EQ(dim_parts::ChordAngle(1.1920929e-7, 2.0), kPi);
}

TEST(MdDiamDim, ShelfInsideTheCircle) {
    TestView view;
    MdGeoCircle circle(MbCartPoint(), 10, kStyle, &view);
    MdDiamDim d(&view, "");
    d.SetBaseCurve(&circle, true);
    // Without a shelf there is no leader for the cases below to check.
    d.shelf = new MdShelf(0, nullptr, nullptr);
    // x is the position of the shelf's knee along the line of a circle with radius 10. At 3 and -3
    // it is inside and the leader gets style 0x4001; at 15 and -15 it is outside and gets style 1.
    // The sign decides the position, 100 or 0, and in none of these is the dimension line
    // extended.
    const struct {
        float x;
        uint16_t style;
        int position;
    } cases[] = {{3, 0x4001, 100}, {-3, 0x4001, 0}, {15, 1, 100}, {-15, 1, 0}};
    for (const auto& c : cases) {
        d.CalcTextPositionAndDimLineExtension(&view, &c.x);
        EXPECT_EQ(d.shelf->leader.style, WsStyleId(c.style)) << c.x;
        EXPECT_EQ(d.textPosition, c.position) << c.x;
        EXPECT_EQ(d.dimLineExt, nullptr);
    }
}

TEST(MdRadiusDim, TurnsInsteadOfExtending) {
    TestView view;
    MdGeoArc arc(MbArc(MbCartPoint(), 10, 0, kPi / 2, 1), kStyle);
    arc.SetOwner(&view);
    MdRadiusDim r(&view, "");
    r.SetBaseCurve(&arc, true);
    // 225 degrees is off the arc, but the opposite direction, 45, is on it. What happens depends
    // on the flags: first an extension arc is made.
    const MbCartPoint p = Polar(5 * kPi / 4, 10);
    r.ConstructAllPrimitives(&view, &p, nullptr);
    EXPECT_NE(r.further, nullptr) << "no hand position, no shelf: an extension";
    // With a position set by hand the radius turns to the opposite side, where it meets the arc,
    // and the extension has to disappear.
    r.flags |= MdBaseDimension::kHandPosition;
    r.ConstructAllPrimitives(&view, &p, nullptr);
    EXPECT_EQ(r.further, nullptr);
    EXPECT_NEAR(r.GetPlacement().GetAxisX().DirectionAngle(), kPi / 4, 1e-9);
}

TEST(MdRadiusDim, TextOnTheLineOrOutside) {
    FloatOption gap(&DocDrawOpt::f14077, 2.0f);
    FloatOption outside(&DocDrawOpt::f14076, 5.0f);
    TestView view;
    MdGeoCircle circle(MbCartPoint(), 20, kStyle, &view);
    MdRadiusDim r(&view, "");
    // Here the first end, at the centre, keeps terminator 50, the other way round from the linear
    // break dimension.
    r.SetTerminators(Sym(51), Sym(51));
    EXPECT_EQ(r.GetTerminator(1), Sym(50));
    r.SetBaseCurve(&circle, true);
    // A width of 4 fits on a radius of 20, so the text is centred at 10, and its origin is half a
    // width further back: 20 - 10 - 2 = 8.
    TextWidth(r, 4);
    r.CalcTextPositionWithoutShelf(nullptr);
    EXPECT_EQ(r.TextPlace(), 0);
    EXPECT_EQ(r.textPosition, 10);
    EXPECT_NEAR(r.text.GetPlacement().GetOrigin().x, 20 - 10 - 2, 1e-9);
    EXPECT_EQ(r.dimLineExt, nullptr);

    // A width of 30 doesn't fit, so the text goes outside, 5 from the circle. The extension runs
    // beneath it and a gap beyond: 20 + 5 + 30 + 2 = 57.
    TextWidth(r, 30);
    r.SetTextPlace(0);
    r.CalcTextPositionWithoutShelf(nullptr);
    EXPECT_EQ(r.TextPlace(), 1);
    EXPECT_EQ(r.textPosition, 5);
    ASSERT_NE(r.dimLineExt, nullptr);
    ExpectPoint(Limit(*r.dimLineExt, 1), 20, 0);
    ExpectPoint(Limit(*r.dimLineExt, 2), 20 + 5 + 30 + 2, 0);
    EXPECT_EQ(Ann(r.dimLineExt).beginTerminator, Sym(50));

    // Not drawn from the centre: an invisible line, the arrow on the
    // extension beside the text.
    TextWidth(r, 4);
    r.flags |= MdBaseDimension::kKindBit;
    // The wide text had moved the place to 1, so it is set back to 0 before the new form is tried.
    r.SetTextPlace(0);
    r.RebuildAfterChangeFromCentre(&view);
    EXPECT_EQ(r.dimLine->style, dim_parts::kInvisibleLine);
    EXPECT_EQ(r.textPosition, 7) << "0.5 w + 5";
    ASSERT_NE(r.dimLineExt, nullptr);
    ExpectPoint(Limit(*r.dimLineExt, 1), 20, 0);
    // The extension now goes inwards from the circle, past the text: its position 7, half its
    // width 2 and the gap 2 leave 20 - 11 = 9.
    ExpectPoint(Limit(*r.dimLineExt, 2), 20 - 7 - 2 - 2, 0);
    EXPECT_EQ(Ann(r.dimLineExt).beginTerminator, Sym(51));
}

TEST(MdRadiusDim, ShelfKneeOutsideSwapsTheArrow) {
    TestView view;
    MdGeoCircle circle(MbCartPoint(), 10, kStyle, &view);
    MdRadiusDim r(&view, "");
    r.SetBaseCurve(&circle, true);
    r.shelf = new MdShelf(0, nullptr, nullptr);
    // The knee at 25 is outside the radius of 10. Drawn from the centre, the leader starts with
    // terminator 50; the arrow comes up below, once the line no longer starts there.
    float x = 25;
    r.CalcTextPositionAndDimLineExtension(&view, &x);
    EXPECT_EQ(r.shelf->leader.beginTerminator, Sym(50));
    r.flags |= MdBaseDimension::kKindBit;
    r.RebuildAfterChangeFromCentre(&view);
    EXPECT_EQ(r.shelf->leader.beginTerminator, Sym(52));
    // The leader carries the counterpart of the dimension's arrow, so with 52 on the dimension it
    // gets 51.
    r.SetTerminators(Sym(50), Sym(52));
    r.RebuildAfterChangeFromCentre(&view);
    EXPECT_EQ(r.shelf->leader.beginTerminator, Sym(51));
    // A knee inside the circle keeps the arrow and, drawn from the centre,
    // hides the leader.
    r.flags &= uint8_t(~MdBaseDimension::kKindBit);
    x = 4;
    r.CalcTextPositionAndDimLineExtension(&view, &x);
    EXPECT_TRUE(r.ShelfInsideCircle(true));
    EXPECT_EQ(r.shelf->leader.style, dim_parts::kInvisibleLine);
}

TEST(MdRadBreakDim, SteppedLine) {
    FloatOption gap(&DocDrawOpt::f14077, 2.0f);
    FloatOption outside(&DocDrawOpt::f14076, 5.0f);
    FloatOption arrow(&DocDrawOpt::f14081, 5.0f);
    // The steps have to come out the same with a view and without one, so the null view is tried
    // as well.
    for (bool withView : {true, false}) {
        TestView view;
        MdRadBreakDim r(withView ? &view : nullptr, "");
        r.nominal = 50;
        TextWidth(r, 10);
        // The position is that of the text's centre, so the origin is half a width before it: 40 -
        // 5 = 35.
        const float x = 40;
        r.CalcTextPositionWithoutShelf(&x);
        EXPECT_NEAR(r.text.GetPlacement().GetOrigin().x, 35, 1e-9);
        auto* line = dynamic_cast<MdAnnPolyline*>(r.dimLine);
        ASSERT_NE(line, nullptr);
        const double H = GetTextStyleHeight(r.text.GetText()->GetStyle(), 5.0f);
        // The line starts at text height, drops to the axis ahead of the text and runs on to the
        // circle. The drop is a gap before the text, 35 - 2 = 33, the start is an arrow length
        // before that, 33 - 5 = 28, and the end is the radius, 50.
        const MbCartPoint want[] = {{28, H}, {33, H}, {33, 0}, {50, 0}};
        for (int i = 0; i < 4; ++i) {
            MbCartPoint p;
            line->polyline.GetPoint(i, p);
            ExpectPoint(p, want[i].x, want[i].y);
        }
        EXPECT_EQ(line->beginTerminator, Sym(58));
        EXPECT_EQ(line->endTerminator, Sym(51));
    }
}

TEST(MdCircleDim, ForeignDimensionLinesAreLeftAlone) {
    TestView view;
    MdRadBreakDim r(&view, "");
    SArray<MbCartPoint> two(2, 2);
    two.Add(MbCartPoint(1, 1));
    two.Add(MbCartPoint(2, 2));
    // The dimension holds its line by a raw pointer, so the old line is deleted before the pointer
    // is replaced, or it would leak.
    delete r.dimLine;
    // Two points are fewer than the four of a stepped line. Code that took the shape for granted
    // would write past them, so the line has to be left as it is.
    r.dimLine = new MdAnnPolyline(two, Sym(58), Sym(51));
    r.nominal = 50;
    r.CalcTextPositionWithoutShelf(nullptr);
    EXPECT_EQ(dynamic_cast<MdAnnPolyline*>(r.dimLine)->polyline.GetPointsCount(), 2);
    MdDiamDim d(&view, "");
    delete d.dimLine;
    // An arc in place of the segment that a diameter normally has: neither building the line nor
    // placing the text may change it.
    d.dimLine = new MdAnnArc(kStyle, MbArc(MbCartPoint(), 5, 0, 1, 1));
    d.nominal = 10;
    d.ConstructDimLine(&view, true);
    d.CalcTextPositionWithoutShelf(nullptr);
    EXPECT_NEAR(dynamic_cast<MdAnnArc*>(d.dimLine)->arc.GetRadius(), 5, 1e-12);
}

TEST(MdCircleDim, StreamLayouts) {
    TestView view;
    MdGeoArc arc(MbArc(MbCartPoint(), 10, 0, kPi / 2, 1), kStyle);
    arc.SetOwner(&view);
    MdDiamDim d(&view, "");
    d.SetBaseCurve(&arc, true);
    const MbCartPoint p = Polar(kPi / 4, 10);
    d.ConstructAllPrimitives(&view, &p, nullptr);
    ASSERT_NE(d.further, nullptr);
    // 0 is the current layout, with both the base curve and the extension. 0x05400001 has the
    // curve without the extension, and 0x05300001 has neither.
    for (uint32_t version : {0u, 0x05400001u, 0x05300001u}) {
        std::unique_ptr<TapeBase> arcBack;
        MdDiamDim back{TapeInit{}};
        MdDiamDim empty{TapeInit{}};
        if (version == 0x05300001u) {
            // Neither pointer in the stream.
            model_test::RoundTrip([&](writer& out) { MdBaseLinDim::Write(out, &empty); },
                                  [&](reader& in) {
                                      MdDiamDim::Read(in, &back);
                                      EXPECT_TRUE(in.good());
                                      EXPECT_EQ(in.remaining(), 0u);
                                  },
                                  version);
            EXPECT_EQ(back.baseCurve, nullptr);
            EXPECT_EQ(back.further, nullptr);
            continue;
        }
        d.WritingBeginEnd(true);
        model_test::RoundTrip(
            [&](writer& out) {
                out.writeObjectPointer(&arc);
                if (version)
                    MdBaseLinDim::Write(out, &empty), out.writeObjectPointer(&arc);
                else
                    out.writeObject(&d);
            },
            [&](reader& in) {
                // The arc as the current layout has it, the dimension older.
                arcBack.reset(in.readOwnedObjectPointer());
                if (version) {
                    // As in the segment test, the arc was read in the current layout, so the
                    // version is changed after it.
                    in.setVersion(version);
                    MdDiamDim::Read(in, &back);
                } else {
                    in.readObject(&back);
                }
                EXPECT_TRUE(in.good());
                EXPECT_EQ(in.remaining(), 0u);
            });
        d.WritingBeginEnd(false);
        EXPECT_EQ(back.baseCurve, arcBack.get());
        // The source has an extension, as asserted above, but it can come back only from the
        // current layout, as the older ones don't store it.
        EXPECT_EQ(back.further != nullptr, version == 0) << version;
        EXPECT_EQ(back.GetObjType(), mdt_DiamDim);
    }
}

TEST(CircleAndBreakDimensions, TruncatedStreams) {
    TestView view;
    MdGeoCircle circle(MbCartPoint(), 10, kStyle, &view);
    MdRadBreakDim r(&view, "");
    r.SetBaseCurve(&circle, true);
    MdDiamDim d(&view, "");
    d.SetBaseCurve(&circle, true);
    MdLinBreakDim b(&view, "");
    b.Init(nullptr, MbCartPoint(0, 0), MbCartPoint(0, 10), MbCartPoint(15, 12));
    // A dimension read from a cut stream may lack its base or its lines; rebuilding it without a
    // view must still get through.
    const auto check = [](MdBaseDimension& dim) { dim.Rebuild(nullptr); };
    // The radius and diameter kinds are both written through MdCircleDim::Write, since they share
    // its layout. The linear break dimension has a writer of its own.
    ReadTruncated<MdRadBreakDim>(model_test::Bytes([&](writer& out) { MdCircleDim::Write(out, &r); }), 5, view,
                                 check);
    ReadTruncated<MdDiamDim>(model_test::Bytes([&](writer& out) { MdCircleDim::Write(out, &d); }), 5, view, check);
    ReadTruncated<MdLinBreakDim>(model_test::Bytes([&](writer& out) { MdLinBreakDim::Write(out, &b); }), 5, view,
                                 check);
}

}  // namespace circle_dim_test
