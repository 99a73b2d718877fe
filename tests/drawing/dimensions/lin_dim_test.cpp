/*
 * Checks the geometry, text placing, streams and constraints of linear dimensions, between two
 * points and between a point and a straight object. Dim builds a dimension in the order the class
 * needs: settings, then defining points, then dimension line and text. The tests then change the
 * line, text place, scale or shelf and compare the resulting end points, codes and flags. Streams
 * are tried in the current layout and in two older ones, chosen by the version handed to the
 * reader.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "drawing/constraints/dim_constraints.h"
#include "drawing/constraints/par_coord.h"
#include "drawing/dimensions/lin_dim.h"
#include "drawing/shapes/line_seg_obj.h"
#include "tests/drawing/annotations/ann_fixture.h"
#include "tests/drawing/dimensions/dim_fixture.h"
#include "tests/drawing/model/model_fixture.h"
#include "text/engine/te_text.h"

namespace lin_dim_test {

using namespace ann_test;
using namespace dim_test;

namespace {

constexpr double kPi = std::numbers::pi;
const WsStyleId kArrow(51, WsStyleId::wsOptionStyle), kOut(52, WsStyleId::wsOptionStyle);

// The curve must exist and be a MdAnnLineSeg, because the result of the cast is dereferenced
// without a check.
MdAnnLineSeg& Line(TaCurve* c) { return *dynamic_cast<MdAnnLineSeg*>(c); }

// A dimension from p1 to p2 with its line through where (model points).
std::unique_ptr<MdLinDim> Dim(TestView& view, MbCartPoint p1, MbCartPoint p2, MbCartPoint where,
                              bool aligned = true, int oblique = 0, int length = 0) {
    auto d = std::make_unique<MdLinDim>(view, "");
    // Without kAligned the dimension measures along a fixed direction instead of along the line
    // from p1 to p2.
    if (!aligned) d->linFlags &= uint8_t(~MdLinDim::kAligned);
    // The angle and length are set before the geometry is made, because the extension lines are
    // built from them.
    d->obliqueAngle = oblique;
    d->projLength = length;
    d->BaseInit(p1, p2);
    d->InitDimLineAndText(where);
    return d;
}

TEST(MdBaseDimension, Degenerate) {
    TestView view;
    MdLinDim d(view, "");
    for (double v : {1e-5, 9.9e-6, -1.0, double(NAN)}) {
        d.nominal = v;
        // The limit itself is still valid; anything smaller, negative or NaN is degenerate. NaN
        // compares unequal to 1e-5, so the expected value comes out right for it too.
        EXPECT_EQ(d.IsDegenerate(), v != 1e-5) << v;
    }
}

TEST(MdBaseDimension, ArrowsInsideAndOutside) {
    FloatOption arrow(&DocDrawOpt::f14081, 5.0f);
    TestView view;
    MdLinDim d(view, "");
    MdAnnLineSeg& line = Line(d.dimLine);
    line.Init(MbCartPoint(0, 0), MbCartPoint(10, 0));
    // Two arrows of 5 need more than 10. At exactly 10 they move outside, and the result says that
    // something changed.
    EXPECT_TRUE(d.CheckArrowInside());
    EXPECT_EQ(d.GetTerminator(1), kOut);
    EXPECT_EQ(d.GetTerminator(2), kOut);
    // The mask covers the marks of both ends. They record that the arrows were moved outside
    // automatically.
    EXPECT_EQ(d.flags & 0x60, 0x60);
    // The arrows are already outside and the line has not grown, so nothing changes. A line only
    // slightly longer, 10.01, brings them back and clears the marks.
    EXPECT_FALSE(d.CheckArrowInside()) << "still 10 long";
    line.Init(MbCartPoint(0, 0), MbCartPoint(10.01, 0));
    EXPECT_TRUE(d.CheckArrowInside());
    EXPECT_EQ(d.GetTerminator(1), kArrow);
    EXPECT_EQ(d.flags & 0x60, 0);

    // One arrow and one automatic outside arrow: back only above 10.
    d.SetTerminators(kArrow, kOut);
    d.flags |= MdBaseDimension::kEndSwitched;
    line.Init(MbCartPoint(0, 0), MbCartPoint(10, 0));
    EXPECT_FALSE(d.CheckArrowInside());
    line.Init(MbCartPoint(0, 0), MbCartPoint(10.01, 0));
    EXPECT_TRUE(d.CheckArrowInside());
    EXPECT_EQ(d.GetTerminator(2), kArrow);

    // Outside arrows the user chose stay.
    d.SetTerminators(kOut, kOut);
    line.Init(MbCartPoint(0, 0), MbCartPoint(100, 0));
    EXPECT_FALSE(d.CheckArrowInside());
    EXPECT_EQ(d.GetTerminator(1), kOut);

    delete d.dimLine;
    d.dimLine = nullptr;
    EXPECT_FALSE(d.CheckArrowInside());
    // With no line to carry end styles, a fixed default is returned instead of the kOut set
    // before.
    EXPECT_EQ(d.GetTerminator(1), WsStyleId(50, WsStyleId::wsOptionStyle));
}

TEST(DimensionFunctions, TurnsAndAngularPlaces) {
    struct Turn {
        float in, out;
    } turns[] = {{6.0f, 6.0f}, {7.0f, float(7.0 - 2 * kPi)}, {-7.0f, float(-7.0 + 2 * kPi)}};
    // A full turn is about 6.283, so 6 stays as it is and 7 becomes about 0.717. The sign is kept:
    // -7 becomes about -0.717.
    for (const Turn& t : turns) {
        float a = t.in;
        CutWholeTurns(a);
        EXPECT_NEAR(a, t.out, 1e-6) << t.in;
    }
    // The span runs from 0 to 90 degrees. 45 lies inside and gives 0; 180 is nearer to the end and
    // gives 16; 315 lies 45 before the start and gives 8.
    EXPECT_EQ(CalcTextPlaceByAngles(0, kPi / 2, 1, kPi / 4), 0);
    EXPECT_EQ(CalcTextPlaceByAngles(0, kPi / 2, 1, kPi), 16);
    EXPECT_EQ(CalcTextPlaceByAngles(0, kPi / 2, 1, 7 * kPi / 4), 8);
}

TEST(MdBaseLinDim, TextWithoutShelf) {
    FloatOption outside(&DocDrawOpt::f14076, 5.0f);
    FloatOption gap(&DocDrawOpt::f14077, 2.0f);
    TestView view;
    auto d = Dim(view, MbCartPoint(0, 0), MbCartPoint(30, 0), MbCartPoint(15, 10));
    TextWidth(*d, 4);
    struct Case {
        float x;
        // Outside the line the position is the rounded distance from the nearer end: -7.4 gives 7,
        // and 37.5 on a line of 30 gives 7.5, rounded to 8. Inside, it is counted from the first
        // end.
        int place, k;
    } cases[] = {{-7.4f, 1, 7}, {37.5f, 2, 8}, {12.0f, 0, 12}};
    for (const Case& c : cases) {
        // Set anew for each case, because only a position set by hand takes its distance from x.
        d->flags |= MdBaseDimension::kHandPosition;
        d->CalcTextPositionWithoutShelf(&c.x);
        EXPECT_EQ(d->TextPlace(), c.place) << c.x;
        EXPECT_EQ(d->textPosition, c.k) << c.x;
    }
    EXPECT_EQ(d->dimLineExt, nullptr) << "place 0 has no extension";

    // Not by hand: outside texts keep the option's distance.
    d->flags &= uint8_t(~MdBaseDimension::kHandPosition);
    d->SetTextPlace(1);
    d->CalcTextPositionWithoutShelf(nullptr);
    EXPECT_EQ(d->textPosition, 5);
    ASSERT_NE(d->dimLineExt, nullptr);
    // The extension starts beyond the text: distance 5, text width 4 and gap 2 give -11. It ends
    // at the first end of the line.
    ExpectPoint(Limit(*d->dimLineExt, 1), -5 - 4 - 2, 10);
    ExpectPoint(Limit(*d->dimLineExt, 2), 0, 10);
    // The text begins at its far side, so its origin is -5 - 4 = -9.
    EXPECT_NEAR(d->text.GetPlacement().GetOrigin().x, -9, 1e-9);

    // A text wider than the line goes outside beyond the first end.
    auto narrow = Dim(view, MbCartPoint(0, 0), MbCartPoint(10, 0), MbCartPoint(5, 10));
    TextWidth(*narrow, 12);
    narrow->SetTextPlace(0);
    narrow->CalcTextPositionWithoutShelf(nullptr);
    EXPECT_EQ(narrow->TextPlace(), 1);

    // A hand-set position follows the scale of the view.
    d->flags |= MdBaseDimension::kHandPosition;
    d->textPosition = 7;
    view.Set(2.0);
    // The last argument is the scale before the change. Going from 1 to 2 doubles the position
    // from 7 to 14.
    d->CorrectHandTextPosition(nullptr, 1.0);
    EXPECT_EQ(d->textPosition, 14);
    // On a shelf the position is a percentage of the line, which does not depend on the scale, so
    // the same call must leave it at 14.
    d->shelf = new MdShelf(0, nullptr, nullptr);
    d->CorrectHandTextPosition(nullptr, 1.0);
    EXPECT_EQ(d->textPosition, 14);
}

TEST(MdLinDim, ExtensionLines) {
    FloatOption overrun(&DocDrawOpt::f14078, 2.0f);
    TestView view;
    auto aligned = Dim(view, MbCartPoint(0, 0), MbCartPoint(20, 0), MbCartPoint(10, 20), true, 30);
    EXPECT_NEAR(aligned->nominal, 20, 1e-9);
    MbCartPoint a = Limit(*aligned->projLine1, 1), b = Limit(*aligned->projLine1, 2);
    // The oblique angle is taken from the perpendicular, so 90 - 30 leaves 60 degrees to the x
    // axis.
    EXPECT_NEAR(std::atan2(b.y - a.y, b.x - a.x), 60 * kPi / 180, 1e-9) << "tilted by 30 degrees";
    auto fixed = Dim(view, MbCartPoint(0, 0), MbCartPoint(20, 0), MbCartPoint(10, 20), false, 30);
    a = Limit(*fixed->projLine1, 1);
    b = Limit(*fixed->projLine1, 2);
    EXPECT_NEAR(b.x - a.x, 0, 1e-9) << "a fixed direction ignores the oblique angle";

    struct Case {
        // The line is at y = 20 and the overrun is 2, so each case ends at 22. Zero draws from the
        // defining point; a positive length is measured back from the dimension line, 20 - 5 = 15;
        // a negative one is a gap at the point, 3. A length of 25 is more than the distance and
        // stops at the point.
        int length;
        double from, to;
    } cases[] = {{0, 0, 22}, {5, 15, 22}, {-3, 3, 22}, {25, 0, 22}};
    for (const Case& c : cases) {
        auto d = Dim(view, MbCartPoint(0, 0), MbCartPoint(20, 0), MbCartPoint(10, 20), true, 0, c.length);
        ExpectPoint(Limit(*d->projLine1, 1), 0, c.from);
        ExpectPoint(Limit(*d->projLine1, 2), 0, c.to);
        ExpectPoint(Limit(*d->projLine2, 1), 20, c.from);
    }
    // A defining point on the dimension line has no extension line.
    auto flat = Dim(view, MbCartPoint(0, 0), MbCartPoint(20, 0), MbCartPoint(10, 0));
    EXPECT_EQ(flat->projLine1, nullptr);
}

TEST(MdLinDim, ShelfPositions) {
    TestView view;
    auto d = Dim(view, MbCartPoint(0, 0), MbCartPoint(20, 0), MbCartPoint(10, 20));
    d->shelf = new MdShelf(0, nullptr, nullptr);
    float x = 30;
    d->CalcTextPositionAndDimLineExtension(&x);
    // With a shelf the position is a percentage of the line: 30 of 20 is 150. Above 100 an
    // extension has to reach from the end at 20 to 30; back at 50 it must disappear.
    EXPECT_EQ(d->textPosition, 150);
    ASSERT_NE(d->dimLineExt, nullptr);
    ExpectPoint(Limit(*d->dimLineExt, 1), 20, 20);
    ExpectPoint(Limit(*d->dimLineExt, 2), 30, 20);
    x = 10;
    d->CalcTextPositionAndDimLineExtension(&x);
    EXPECT_EQ(d->textPosition, 50);
    EXPECT_EQ(d->dimLineExt, nullptr);
    // A near-zero line: the position stays within its 16 bits.
    auto tiny = Dim(view, MbCartPoint(0, 0), MbCartPoint(1e-6, 0), MbCartPoint(0, 20));
    tiny->shelf = new MdShelf(0, nullptr, nullptr);
    x = 1000;
    tiny->CalcTextPositionAndDimLineExtension(&x);
    // The percentage would be about 1e11, so it is clamped to the largest 16-bit value.
    EXPECT_EQ(tiny->textPosition, 32767);
}

TEST(MdLinDim, MirrorKeepsTheDistance) {
    TestView view;
    auto d = Dim(view, MbCartPoint(0, 0), MbCartPoint(20, 0), MbCartPoint(10, 15));
    d->Transform(MirrorY(), MirrorY());
    // The absolute value leaves open on which side the line lies after mirroring; only its
    // distance from the points is fixed.
    EXPECT_NEAR(std::fabs(Limit(*d->dimLine, 1).y), 15, 1e-9);
    EXPECT_NEAR(d->nominal, 20, 1e-9);
    MbCartPoint p = d->FirstPoint();
    EXPECT_NEAR(p.x, 0, 1e-9);
    EXPECT_NEAR(d->point2.x, -20, 1e-9);
}

TEST(MdLinDim, StreamRoundTrip) {
    TestView view;
    auto d = Dim(view, MbCartPoint(1, 2), MbCartPoint(21, 2), MbCartPoint(10, 12), true, 15, -3);
    d->designation = "h14";
    d->linFlags |= MdLinDim::kTextOnProjLine;
    MdLinDim read{TapeInit{}};
    model_test::RoundTrip([&](writer& out) { out.writeObject(d.get()); },
                          [&](reader& in) {
                              in.readObject(&read);
                              EXPECT_TRUE(in.good());
                          });
    EXPECT_EQ(read.designation, "h14");
    EXPECT_EQ(read.obliqueAngle, 15);
    EXPECT_EQ(read.projLength, -3);
    EXPECT_EQ(read.linFlags, MdLinDim::kAligned | MdLinDim::kTextOnProjLine);
    EXPECT_EQ(read.nominal, d->nominal);
    ExpectPoint(read.point2, 21, 2);
    ASSERT_NE(read.dimLine, nullptr);
    const MbCartPoint end = Limit(*d->dimLine, 2);
    ExpectPoint(Limit(*read.dimLine, 2), end.x, end.y);
    // The line is 10 away from the points, so a tilt of 15 degrees moves its end by 10 * tan(15),
    // about 2.68. Coordinates are relative to the first point, which makes the unshifted end 20
    // and not 21.
    EXPECT_NEAR(end.x, 20 + 10 * std::tan(15 * kPi / 180), 1e-9) << "the oblique shift";
    EXPECT_EQ(read.GetObjType(), 18);
}

// The bytes of an empty dimension's base part, then the given tail.
template <class Tail>
std::vector<uint8_t> OldLayout(MdLinDim& d, Tail tail) {
    return model_test::Bytes([&](writer& out) {
        MdBaseLinDim::Write(out, &d);
        // The second point, (5, 6), and the oblique angle in degrees. The tail adds what differs
        // between the older layouts.
        out << 5.0 << 6.0 << int16_t(-30);
        tail(out);
    });
}

TEST(MdLinDim, OlderLayouts) {
    TestView view;
    MdLinDim src{TapeInit{}};
    // In the older layout this bit meant text on the extension line. Reading has to move it to
    // linFlags and clear it here, or the first arrow would seem to be switched automatically.
    src.flags = MdBaseDimension::kBeginSwitched;
    const auto v53 = OldLayout(src, [](writer& out) { out << uint8_t(0xFF); });
    MdLinDim a{TapeInit{}};
    model_test::FromBytes(
        v53,
        [&](reader& in) {
            MdLinDim::Read(in, &a);
            EXPECT_TRUE(in.good());
            // Nothing may remain: one byte too few or too many would shift whatever follows in the
            // stream.
            EXPECT_EQ(in.remaining(), 0u);
        },
        0x05300002);
    EXPECT_EQ(a.obliqueAngle, -30);
    EXPECT_TRUE(a.linFlags & MdLinDim::kOldLayout);
    EXPECT_TRUE(a.linFlags & MdLinDim::kTextOnProjLine) << "from dimension flag 5";
    EXPECT_EQ(a.flags & MdBaseDimension::kBeginSwitched, 0);
    // The kind comes from the geometry when reading ends: the x axis along
    // the points makes it aligned.
    a.SetPlacement(MbPlacement(MbCartPoint(1, 6), MbVector(1, 0), MbVector(0, 1)));
    // Needs the placement to be set first. The points (1, 6) and (5, 6) lie along its x axis, so
    // the dimension becomes aligned, and the mark of the old layout is cleared.
    a.ReadingEnd(view);
    EXPECT_EQ(a.linFlags & (MdLinDim::kAligned | MdLinDim::kOldLayout), MdLinDim::kAligned);

    // 0x05400001: points, no length; a fixed direction with both points
    // gets its direction coordinate.
    ParPoint p1(src, MbCartPoint(0, 0)), p2(src, MbCartPoint(5, 6));
    const auto v54 = OldLayout(src, [&](writer& out) {
        out << uint8_t(0);
        out.writeObjectPointer(&p1);
        out.writeObjectPointer(&p2);
    });
    MdLinDim b{TapeInit{}};
    model_test::FromBytes(
        v54,
        [&](reader& in) {
            MdLinDim::Read(in, &b);
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.remaining(), 0u);
        },
        0x05400001);
    EXPECT_EQ(b.projLength, 0);
    ASSERT_NE(b.parPoint1, nullptr);
    ASSERT_NE(b.parPoint2, nullptr);
    // With false nothing is created, so a result here shows that reading itself made the direction
    // coordinate.
    ASSERT_NE(b.GetOrCreateParamDir(false), nullptr);
    EXPECT_EQ(b.GetOrCreateParamDir(false)->GetIndex(), -2);
    ParCoordList used;
    b.GetUsedCoords(&used);
    // Two coordinates for each of the two points and one for the direction.
    EXPECT_EQ(used.Count(), 5u);
    // The points on the stack were only the source for writing; their coordinates are freed here
    // by the test.
    for (ParCoord* c : {p1.x, p1.y, p2.x, p2.y}) delete c;
}

TEST(MdLinDim2Obj, FromUserInput) {
    TestView view;
    MdLinDim2Obj d(view, "");
    // The first two points give the straight object and the third the measured point. (3, -5) lies
    // 5 below the x axis, so the nominal is 5 and the axis of the dimension points down, at 270
    // degrees.
    d.Init1(MbCartPoint(0, 0), MbCartPoint(10, 0), MbCartPoint(3, -5), MbCartPoint(5, 2), &view);
    ExpectPoint(d.FirstPoint(), 0, 0);
    EXPECT_NEAR(d.GetPlacement().GetAxisX().DirectionAngle(), 3 * kPi / 2, 1e-9);
    EXPECT_NEAR(d.nominal, 5, 1e-9);
    EXPECT_EQ(d.GetObjType(), 18);
    EXPECT_TRUE(d.IsBetweenTwoObjects());
    ParCoordList coords;
    // Index 2 is the third point. It holds a direction rather than a place: one unit along the
    // straight object.
    ParPoint* p3 = d.GetOrCreateParPoint(2, &coords);
    ASSERT_NE(p3, nullptr);
    EXPECT_NEAR(p3->x->GetValue(), 1, 1e-9) << "1 mm along the straight object";
    EXPECT_NEAR(p3->y->GetValue(), 0, 1e-9);
    ParCoordList used;
    d.GetUsedCoords(&used);
    EXPECT_EQ(used.Count(), 0u) << "an inactive third point is not used";

    MdLinDim2Obj read{TapeInit{}};
    model_test::RoundTrip([&](writer& out) { out.writeObject(&d); },
                          [&](reader& in) {
                              in.readObject(&read);
                              EXPECT_TRUE(in.good());
                          });
    EXPECT_NEAR(read.nominal, 5, 1e-9);
    EXPECT_EQ(read.linFlags, 0);
}

} // namespace

namespace {

TEST(CoLinDimension, ReadsTheLinearDimensions) {
    TestView view;
    auto aligned = Dim(view, MbCartPoint(0, 0), MbCartPoint(3, 4), MbCartPoint(0, 10));
    ParCoordList coords;
    // The parametric points are created first, so that the constraint has coordinates to refer to.
    // Both calls add to the same list.
    aligned->GetOrCreateParPoint(0, &coords);
    aligned->GetOrCreateParPoint(1, &coords);
    CoLinDimension straight(*aligned);
    // An aligned dimension gives constraint type 6, one with a fixed direction type 7.
    EXPECT_EQ(straight.GetConstrType(), 6);
    EXPECT_FALSE(straight.IsBetweenTwoObjects());

    auto fixed = Dim(view, MbCartPoint(0, 0), MbCartPoint(10, 3), MbCartPoint(5, 10), false);
    fixed->GetOrCreateParPoint(0, &coords);
    fixed->GetOrCreateParPoint(1, &coords);
    // With true the direction coordinate is created if there is none; it is the fifth used
    // coordinate beside the four of the points.
    ASSERT_NE(fixed->GetOrCreateParamDir(true), nullptr);
    ParCoordList used;
    fixed->GetUsedCoords(&used);
    EXPECT_EQ(used.Count(), 5u);
    CoLinDimension along(*fixed);
    EXPECT_EQ(along.GetConstrType(), 7);
    EXPECT_EQ(along.GetSign(), 1) << "the second point lies further along x";

    MdLinDim2Obj between(view, "");
    between.Init1(MbCartPoint(0, 0), MbCartPoint(10, 0), MbCartPoint(3, 5), MbCartPoint(1, 2), &view);
    CoLinDimension two(between);
    EXPECT_TRUE(two.IsBetweenTwoObjects());
}

} // namespace

namespace {

TEST(MdLinDim2Obj, OlderLayouts) {
    MdLinDim2Obj src{TapeInit{}};
    const auto base = model_test::Bytes([&](writer& out) {
        MdBaseLinDim::Write(out, &src);
        out << 5.0 << 6.0;
    });
    // 0x05300002: one ignored short, no points.
    auto v53 = base;
    // The two bytes stand for the ignored short. They must be consumed, which the check for
    // remaining bytes shows, and must not end up in the second point.
    v53.insert(v53.end(), {0x34, 0x12});
    MdLinDim2Obj a{TapeInit{}};
    model_test::FromBytes(
        v53,
        [&](reader& in) {
            MdLinDim2Obj::Read(in, &a);
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.remaining(), 0u);
        },
        0x05300002);
    ExpectPoint(a.point2, 5, 6);
    EXPECT_EQ(a.parPoint1, nullptr);
    // 0x05400001: three points, no length.
    ParPoint p1(src, MbCartPoint(0, 0)), p2(src, MbCartPoint(5, 6)), p3(src, MbCartPoint(0, 1));
    const auto v54 = model_test::Bytes([&](writer& out) {
        out.writeBytes(base.data(), base.size());
        // The order matters: the third pointer is the direction of the straight object, after the
        // two defining points.
        for (const ParPoint* p : {&p1, &p2, &p3}) out.writeObjectPointer(p);
    });
    MdLinDim2Obj b{TapeInit{}};
    model_test::FromBytes(
        v54,
        [&](reader& in) {
            MdLinDim2Obj::Read(in, &b);
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.remaining(), 0u);
        },
        0x05400001);
    EXPECT_NE(b.parPoint3, nullptr);
    // This version stores no length, so it must be 0, which draws the extension lines in full.
    EXPECT_EQ(b.projLength, 0);
    EXPECT_EQ(b.linFlags, 0);
    for (ParCoord* c : {p1.x, p1.y, p2.x, p2.y, p3.x, p3.y}) delete c;
}

} // namespace

}  // namespace lin_dim_test
