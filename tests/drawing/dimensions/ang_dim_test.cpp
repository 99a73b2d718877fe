/*
 * Exercises dimensions that mark a level, an angle or the length of an arc, with a painting test
 * that adds the break, diameter and radius kinds. A typical test builds a dimension over a
 * TestView, feeds it geometry, then reads its public members: the nominal value, the terminators,
 * the ends of its lines and the text place. Where a dimension hangs on base curves, the test edits
 * the curve and calls the dimension again to see whether it follows. Streams are tried in the
 * current layout, in layouts written by hand for older versions, and cut short. Expected
 * coordinates follow from the drawing options, which several tests fix first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "drawing/constraints/par_coord.h"
#include "drawing/dimensions/ang_dim.h"
#include "drawing/dimensions/arc_dim.h"
#include "drawing/dimensions/ordinate_dim.h"
#include "drawing/shapes/arc_obj.h"
#include "tests/drawing/annotations/ann_fixture.h"
#include "tests/drawing/dimensions/dim_fixture.h"
#include "text/engine/te_text.h"

#include "drawing/dimensions/break_dim.h"
#include "drawing/dimensions/circle_dim.h"
#include "drawing/shapes/circle_obj.h"
#include "platform/gdi/gdi.h"

namespace ang_dim_test {

using namespace ann_test;
using namespace dim_test;

namespace {

constexpr double kPi = std::numbers::pi;
const WsStyleId kStyle(1, WsStyleId::wsOptionStyle);
// Builds ids of the same kind as the terminators hold, so that a test can compare a terminator by
// its number.
WsStyleId Sym(uint16_t n) { return WsStyleId(n, WsStyleId::wsOptionStyle); }

// The angle is in radians, counterclockwise from the x axis: Polar(kPi / 6, 20) is about (17.32,
// 10).
MbCartPoint Polar(double angle, double r) { return MbCartPoint(r * std::cos(angle), r * std::sin(angle)); }

// Direction from a to b in radians, within -pi to pi, so directions that differ by a half turn
// stay distinct. Coincident points give 0.
double Angle(const MbCartPoint& a, const MbCartPoint& b) { return std::atan2(b.y - a.y, b.x - a.x); }

// An angular dimension of the kind on two segments from the origin, along
// (1, 0) and at the angle, with its arc of radius 20 in the sense.
template <class T>
struct AngFixture {
    // Leaves a dimension that has already been initialised from its segments, whose second one is
    // 10 long at the given angle. The result of that goes to ok, because gtest's fatal assertions
    // can't be used in a constructor.
    AngFixture(double degrees, bool clockwise, uint8_t angFlags = 3)
        : seg1(MbCartPoint(0, 0), MbCartPoint(10, 0), kStyle, &view),
          seg2(MbCartPoint(0, 0), Polar(degrees * kPi / 180, 10), kStyle, &view) {
        // The constructor of MdAngDim is called with a second argument that the other kinds don't
        // take, so the choice has to be made at compile time.
        if constexpr (std::is_same_v<T, MdAngDim>)
            dim = std::make_unique<T>(&view, true);
        else
            dim = std::make_unique<T>(&view);
        dim->baseSegment1 = &seg1;
        dim->baseSegment2 = &seg2;
        dim->angFlags = angFlags;
        // Sets the centre, radius and sense before the base curves are read. The sweep of 0.1 is
        // just a start: for 30 degrees counterclockwise the arc afterwards spans kPi / 6.
        arc_text::DimArc(*dim)->Init(MbCartPoint(), 0.0, clockwise ? -0.1 : 0.1, 20, clockwise);
        radius = 20;
        ok = dim->InitFromBaseCurves(nullptr, &radius);
    }
    // The view is declared before the segments and the dimension that hold its address, so it is
    // built first and destroyed last. Keep this order.
    TestView view;
    MdGeoLineSeg seg1, seg2;
    std::unique_ptr<T> dim;
    double radius = 20;
    bool ok = false;
};

} // namespace

// ---- the ordinate dimension ----

TEST(MdOrdinateDim, LevelMarkOnAShelf) {
    // The two options are fixed because the expected numbers depend on them: the overrun of 2
    // takes an extension line from a text at -30 to -32, and the line gap enters the leader's
    // length.
    FloatOption overrun(&DocDrawOpt::f14078, 2.0f);
    FloatOption lineGap(&DocDrawOpt::f14075, 1.0f);
    TestView view;
    MdOrdinateDim d(&view);
    // The value is the difference in height from the zero point to the marked one: 0 - (-1250) =
    // 1250. The text adds the plus sign and the thousands separator.
    const MbCartPoint zero(0, -1250);
    d.BaseInit(&view, MbCartPoint(0, 0), &zero);
    EXPECT_EQ(d.nominal, 1250);
    EXPECT_EQ(Text(d.text.FirstLine()->Nominal()), "+1,250");
    EXPECT_EQ(d.shelf->leader.beginTerminator, Sym(57));
    EXPECT_EQ(d.shelf->leader.endTerminator, Sym(50));

    // The text is 1 to the left of the mark, less than the overrun of 2, so no extension line is
    // made and the leader stands at x = -1. Being on the left also reverses the shelf.
    d.InitTextPos(&view, MbCartPoint(-1, 8));
    EXPECT_EQ(d.projLine1, nullptr) << "closer than the overrun";
    EXPECT_TRUE(d.shelf->IsReversed());
    ExpectPoint(Limit(d.shelf->leader, 1), -1, 0);
    ExpectPoint(Limit(d.shelf->leader, 2), -1, 5);
    EXPECT_FALSE(d.LtIsCeiling());

    // Now the text is far enough to the left for an extension line, and below the level, so the
    // leader points down and the mark counts as a ceiling.
    d.InitTextPos(&view, MbCartPoint(-30, -8));
    ASSERT_NE(d.projLine1, nullptr);
    ExpectPoint(Limit(*d.projLine1, 2), -32, 0);
    MbRect r;
    d.text.GetLocalGabarit(r);
    const MbCartPoint a = Limit(d.shelf->leader, 1), k = Limit(d.shelf->leader, 2);
    // The leader's length comes from the text and not from the y that was passed: twice the line
    // gap of 1 plus the top of the text box, negative as it runs downwards.
    EXPECT_NEAR(k.y - a.y, -std::fabs(2 * 1.0 + r.ymax), 1e-9);
    EXPECT_TRUE(d.LtIsCeiling());

    // On the right the same rule is mirrored: the shelf is no longer reversed and the line ends at
    // 30 + 2 = 32.
    d.InitTextPos(&view, MbCartPoint(30, 8));
    EXPECT_FALSE(d.shelf->IsReversed());
    ExpectPoint(Limit(*d.projLine1, 2), 32, 0);
}

// Takes one dimension through its three forms and back. Each change has to remove the parts that
// the new form doesn't use and make those it needs, while the points given to BaseInit stay valid
// for the return to the first form.
TEST(MdOrdinateDim, FormsAndTheirLeaders) {
    TestView view;
    MdOrdinateDim d(&view);
    const MbCartPoint zero(0, -1250);
    d.BaseInit(&view, MbCartPoint(0, 0), &zero);
    d.InitTextPos(&view, MbCartPoint(-30, 8));
    ASSERT_NE(d.projLine1, nullptr);
    // This form measures nothing, so the nominal becomes 0 and the text loses its first line but
    // gains a frame. The value isn't lost for good: returning to kOnShelf below gives 1250 again.
    d.ChangeType(MdOrdinateDim::kWithLeader, &view);
    EXPECT_EQ(d.nominal, 0);
    EXPECT_EQ(d.projLine1, nullptr);
    EXPECT_TRUE(d.flags & MdBaseDimension::kNoFirstLine);
    EXPECT_TRUE(d.text.FirstLine()->lineFlags & MdDimensionTextLine::kFrame);
    ASSERT_NE(d.shelf, nullptr) << "made again for the leader";
    EXPECT_EQ(d.shelf->leader.beginTerminator, Sym(0));

    TextWidth(d, 8);
    // The centre of the text box is put 30 from the mark in the given direction. At 100 degrees
    // the box is nearly overhead, about (-5.2, 29.5), and the leader meets the middle of its
    // bottom edge; at 45 degrees it meets the middle of the left edge.
    struct Case {
        double degrees;
        int side; // 0 left edge, 3 bottom edge
    } cases[] = {{100, 3}, {45, 0}};
    for (const Case& c : cases) {
        MbRect r;
        d.text.GetLocalGabarit(r);
        const double w = r.xmax - r.xmin, h = r.ymax - r.ymin;
        const MbCartPoint centre = Polar(c.degrees * kPi / 180, 30);
        // InitTextPos takes the origin of the text, so half the box is subtracted to bring its
        // centre to the chosen point.
        const MbCartPoint origin(centre.x - 0.5 * w, centre.y - 0.5 * h);
        d.InitTextPos(&view, origin);
        // The box and the origin are read again after the placement, so that the expected end is
        // worked out from where the text really went.
        d.text.GetLocalGabarit(r);
        const MbCartPoint o = d.text.GetPlacement().GetOrigin();
        const MbCartPoint end = Limit(d.shelf->leader, 2);
        if (c.side == 3)
            ExpectPoint(end, o.x + r.xmin + 0.5 * w, o.y + r.ymin);
        else
            ExpectPoint(end, o.x + r.xmin, o.y + r.ymin + 0.5 * h);
        // Whichever edge is chosen, the leader's other end stays on the marked point.
        ExpectPoint(Limit(d.shelf->leader, 1), 0, 0);
    }

    // The form with text alone has no shelf, so the change back has to make a new one, with
    // terminator 57 as at first.
    d.ChangeType(MdOrdinateDim::kTextOnly, &view);
    EXPECT_EQ(d.shelf, nullptr);
    d.ChangeType(MdOrdinateDim::kOnShelf, &view);
    EXPECT_EQ(d.nominal, 1250);
    EXPECT_FALSE(d.flags & MdBaseDimension::kNoFirstLine);
    EXPECT_EQ(d.shelf->leader.beginTerminator, Sym(57));
}

TEST(MdOrdinateDim, ParametricPointsAndStream) {
    TestView view;
    MdOrdinateDim d(&view);
    const MbCartPoint zero(3, 4);
    d.BaseInit(&view, MbCartPoint(10, 20), &zero);
    ParCoordList coords;
    // Index 0 gives the zero point and 1 the marked point; index 2 gives null. A new parametric
    // point starts from the current position, hence y = 20.
    ParPoint* z = d.GetOrCreateParPoint(0, &coords);
    ParPoint* m = d.GetOrCreateParPoint(1, &coords);
    ASSERT_TRUE(z && m);
    EXPECT_EQ(d.GetOrCreateParPoint(2, &coords), nullptr);
    EXPECT_EQ(m->y->GetValue(), 20);
    ParCoordList used;
    d.GetUsedCoords(&used);
    // Two points with an x and a y each make four coordinates.
    EXPECT_EQ(used.Count(), 4u);
    // Setting a coordinate doesn't by itself update the dimension; ParamCoordChanged is called to
    // take the value over. The nominal is then 30 - 4 = 26, and the x values 10 and 3 play no
    // part.
    m->y->SetValue(30);
    d.ParamCoordChanged();
    EXPECT_EQ(d.nominal, 26);

    // The x coordinates carry index 0 during the round trip and get -1 back after it. The
    // parametric point is expected to arrive with the value 30 that was set above.
    for (ParPoint* p : {z, m}) p->x->SetIndex(0);
    MdOrdinateDim back{TapeInit{}};
    model_test::RoundTrip([&](writer& out) { out.writeObject(&d); },
                          [&](reader& in) {
                              in.readObject(&back);
                              EXPECT_TRUE(in.good());
                              EXPECT_EQ(in.remaining(), 0u);
                          });
    ExpectPoint(back.zeroPoint, 3, 4);
    ASSERT_NE(back.markedParPoint, nullptr);
    EXPECT_EQ(back.markedParPoint->y->GetValue(), 30);
    EXPECT_EQ(back.GetObjType(), mdt_OrdinateDim);
    for (ParPoint* p : {z, m}) p->x->SetIndex(-1);
    // Older streams end after the zero point.
    MdOrdinateDim empty{TapeInit{}}, old{TapeInit{}};
    empty.zeroPoint = MbCartPoint(3, 4);
    model_test::RoundTrip(
        [&](writer& out) {
            // Only the base part goes through the writer of the class; the two coordinates are
            // written by hand, so the stream stops where the old layout did. The reader must then
            // leave the parametric point null and consume exactly what is there.
            MdBaseDimension::Write(out, &empty);
            out << 3.0 << 4.0;
        },
        [&](reader& in) {
            MdOrdinateDim::Read(in, &old);
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.remaining(), 0u);
        },
        0x05400001);
    ExpectPoint(old.zeroPoint, 3, 4);
    EXPECT_EQ(old.zeroParPoint, nullptr);
}

// ---- angular dimensions ----

TEST(MdAngDim, AngleBySenseAndDirection) {
    // With lines at 0 and 30 degrees, flags 3 give 30 counterclockwise and 360 - 30 = 330
    // clockwise. Flags 2 turn the first ray round to 180 degrees, which gives 210 counterclockwise
    // and 150 clockwise.
    struct Case {
        bool clockwise;
        uint8_t flags;
        double angle;
    } cases[] = {{false, 3, kPi / 6}, {false, 2, 7 * kPi / 6}, {true, 3, 11 * kPi / 6}, {true, 2, 5 * kPi / 6}};
    for (const Case& c : cases) {
        AngFixture<MdAngDim> f(30, c.clockwise, c.flags);
        EXPECT_TRUE(f.ok);
        EXPECT_NEAR(f.dim->nominal, c.angle, 1e-12) << c.clockwise << int(c.flags);
        EXPECT_EQ(arc_text::IsClockwise(*f.dim), c.clockwise);
        // The length of the arc's parameter range has to equal the measured angle, or the drawn
        // arc and the text would disagree.
        EXPECT_NEAR(arc_text::DimArc(*f.dim)->arc.GetTMax(), c.angle, 1e-9);
    }
    AngFixture<MdAngDim> f(30, false);
    EXPECT_EQ(f.dim->GetTerminator(1), Sym(51));
    EXPECT_EQ(f.dim->GetTerminator(2), Sym(51));
    ASSERT_NE(f.dim->projLine2, nullptr);
    EXPECT_EQ(f.dim->RebuildFromBase(), 1);

    // The break kind shows twice the angle between the lines, 60 degrees for 30. Its second end is
    // free: it has no extension line there and keeps terminator 50 even when SetTerminators asks
    // for 51.
    AngFixture<MdAngBreakDim> b(30, false);
    EXPECT_NEAR(b.dim->nominal, kPi / 3, 1e-12);
    EXPECT_EQ(b.dim->GetTerminator(1), Sym(51));
    EXPECT_EQ(b.dim->GetTerminator(2), Sym(50));
    b.dim->SetTerminators(Sym(51), Sym(51));
    EXPECT_EQ(b.dim->GetTerminator(2), Sym(50));
    EXPECT_EQ(b.dim->projLine2, nullptr);
    EXPECT_NE(b.dim->projLine1, nullptr);
}

TEST(MdAngDim, VertexAndFailures) {
    MbCartPoint c;
    // Two segments on one line have no single crossing, so the vertex is put in the middle of the
    // gap between them: (10 + 20) / 2 = 15, in whichever order they are given.
    EXPECT_TRUE(GetDimAngleCentre(MbCartPoint(0, 0), MbCartPoint(10, 0), MbCartPoint(20, 0), MbCartPoint(30, 0), c));
    ExpectPoint(c, 15, 0);
    EXPECT_TRUE(GetDimAngleCentre(MbCartPoint(30, 0), MbCartPoint(20, 0), MbCartPoint(10, 0), MbCartPoint(0, 0), c));
    ExpectPoint(c, 15, 0);
    // The lines y = x and x = 4 cross at (4, 4), outside both segments, which shows that the
    // vertex is sought on the extended lines. The parallel pair that follows has no vertex and
    // returns false.
    EXPECT_TRUE(GetDimAngleCentre(MbCartPoint(0, 0), MbCartPoint(1, 1), MbCartPoint(4, 0), MbCartPoint(4, 1), c));
    ExpectPoint(c, 4, 4);
    EXPECT_FALSE(GetDimAngleCentre(MbCartPoint(0, 0), MbCartPoint(1, 0), MbCartPoint(0, 1), MbCartPoint(1, 1), c));

    AngFixture<MdAngDim> f(30, false);
    const double before = f.dim->nominal;
    f.seg2.seg.Init(MbCartPoint(0, 5), MbCartPoint(10, 5));
    // RebuildFromBase tells its outcomes apart by number: 1 when the dimension was rebuilt, 2 when
    // the segments are there but give no angle, and 0 once the associations are gone.
    EXPECT_EQ(f.dim->RebuildFromBase(), 2) << "parallel lines";
    EXPECT_FALSE(f.dim->BaseObjectChanged());
    // GetDimAngleCentre does find a vertex for segments like these, yet InitFromBaseCurves has to
    // refuse them. After this and the parallel case the nominal must still be the old one.
    f.seg2.seg.Init(MbCartPoint(20, 0), MbCartPoint(30, 0));
    EXPECT_FALSE(f.dim->InitFromBaseCurves(nullptr, nullptr)) << "no angle between them";
    EXPECT_EQ(f.dim->nominal, before);
    f.dim->ForgetAssociations(nullptr);
    EXPECT_EQ(f.dim->RebuildFromBase(), 0);
    EXPECT_EQ(f.dim->GetBaseLine(0), nullptr);
}

TEST(MdAngDim, ExtensionLineOnItsSegment) {
    FloatOption overrun(&DocDrawOpt::f14078, 2.0f);
    TestView view;
    AngFixture<MdAngDim> f(30, false);
    // Lengthened to 30, the first segment passes the arc's radius of 20, so the arc starts on the
    // segment itself and needs no extension line there. The second is still 10 long and falls
    // short of the arc.
    f.seg1.seg.Init(MbCartPoint(0, 0), MbCartPoint(30, 0));
    ASSERT_TRUE(f.dim->InitFromBaseCurves(nullptr, &f.radius));
    ExpectPoint(f.dim->basePoint1, 30, 0);
    EXPECT_EQ(f.dim->projLine1, nullptr) << "it lies on the first segment";
    ASSERT_NE(f.dim->projLine2, nullptr);
    // From the base point through the arc's end and 2 past it.
    ExpectPoint(Limit(*f.dim->projLine2, 2), Polar(kPi / 6, 22).x, Polar(kPi / 6, 22).y);
}

TEST(MdAngDim, TextPlacesOnTheArc) {
    AngFixture<MdAngDim> f(90, false);
    MdAngDim& d = *f.dim;
    TextWidth(d, 6);
    // The argument is an angle from the arc's start, and the arc spans pi / 2, about 1.571. At 2.0
    // the text is past the end, place 2, and its position is the excess in hundredths: (2.0 -
    // 1.571) * 100 = 43. The dimension line is then extended out to it.
    float a = 2.0f;
    d.CalcTextPositionWithoutShelf(&a);
    EXPECT_EQ(d.TextPlace(), 2);
    EXPECT_EQ(d.textPosition, 43);
    EXPECT_NE(d.dimLineExt, nullptr);
    EXPECT_NEAR(arc_text::GetTextPosParam(d), kPi / 2 + 0.43, 1e-6);
    // An angle within the arc means place 0, and the extension left from the step before has to
    // go.
    a = 0.5f;
    d.CalcTextPositionWithoutShelf(&a);
    EXPECT_EQ(d.TextPlace(), 0);
    EXPECT_EQ(d.dimLineExt, nullptr);
    // A negative angle is before the start, place 1, with the distance stored as a positive
    // number: 0.3 becomes 30.
    a = -0.3f;
    d.CalcTextPositionWithoutShelf(&a);
    EXPECT_EQ(d.TextPlace(), 1);
    EXPECT_EQ(d.textPosition, 30);
    // Centred at the arc's middle, tangent to it.
    d.SetTextPlace(0);
    // With no angle given, the text takes its own place on the arc. Half its width of 6 puts the
    // middle at local (3, 0), which must land at 45 degrees and 20 from the centre.
    d.CalcTextPositionWithoutShelf(nullptr);
    const MbPlacement& pl = d.text.GetPlacement();
    MbCartPoint mid(3, 0);
    mid.Transform(pl.LocalToWorld());
    EXPECT_NEAR(Angle(MbCartPoint(), mid), kPi / 4, 1e-9);
    EXPECT_NEAR(std::hypot(mid.x, mid.y), 20, 1e-9);
}

TEST(MdAngDim, MirrorTurnsTheShelfAngle) {
    AngFixture<MdAngDim> f(90, false);
    MdAngDim& d = *f.dim;
    d.shelf = new MdShelf(0, nullptr, nullptr);
    d.SetTextPlace(0);
    d.textPosition = 30;
    const MbMatrix m = MirrorY();
    // The segments are mirrored before the dimension, so its base is already in the new position
    // when its turn comes.
    f.seg1.Transform(m, m);
    f.seg2.Transform(m, m);
    d.Transform(m, m);
    // The mirror reverses the direction in which the angle is counted, so 0.3 becomes 2 * pi - 0.3
    // = 5.983, stored as 598. The measured angle doesn't change.
    EXPECT_EQ(d.textPosition, int(std::lround((2 * kPi - 0.3) * 100)));
    EXPECT_NEAR(d.nominal, kPi / 2, 1e-12);
}

TEST(MdAngDim, StreamLayouts) {
    AngFixture<MdAngDim> f(30, false, 1);
    MdAngDim& d = *f.dim;
    // These own the segments that are read back. They are declared before the dimension that
    // points to them and so outlive it.
    std::unique_ptr<TapeBase> s1, s2;
    MdAngDim back{TapeInit{}};
    d.WritingBeginEnd(true);
    model_test::RoundTrip(
        [&](writer& out) {
            // The segments go into the stream ahead of the dimension, and the reader takes them in
            // the same order. The dimension's own references must then lead to these two objects
            // and not to copies.
            out.writeObjectPointer(&f.seg1);
            out.writeObjectPointer(&f.seg2);
            out.writeObject(&d);
        },
        [&](reader& in) {
            s1.reset(in.readOwnedObjectPointer());
            s2.reset(in.readOwnedObjectPointer());
            in.readObject(&back);
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.remaining(), 0u);
        });
    d.WritingBeginEnd(false);
    EXPECT_EQ(back.baseSegment1, s1.get());
    EXPECT_EQ(back.baseSegment2, s2.get());
    EXPECT_EQ(back.angFlags, 1);
    ExpectPoint(back.basePoint2, d.basePoint2.x, d.basePoint2.y);

    // 0x05400001: two bools; dimension flag 5 puts the text on the extension
    // line, and in place 3 the zero text appears on the first one.
    MdAngDim src{TapeInit{}};
    src.flags |= MdBaseDimension::kBeginSwitched;
    src.SetTextPlace(3);
    const auto bytes = model_test::Bytes([&](writer& out) {
        MdBaseDimension::Write(out, &src);
        // The rest of the old layout by hand: two base points, two null segments, and two bools
        // where the current class has angFlags.
        out << d.basePoint1.x << d.basePoint1.y << d.basePoint2.x << d.basePoint2.y;
        out.writeObjectPointer(nullptr);
        out.writeObjectPointer(nullptr);
        out << true << false;
    });
    MdAngDim old{TapeInit{}};
    model_test::FromBytes(
        bytes,
        [&](reader& in) {
            MdAngDim::Read(in, &old);
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.remaining(), 0u);
        },
        0x05400001);
    // The first bool gives kFirstForward, and the second, being false, adds nothing. The other
    // flag comes from kBeginSwitched in the base part, which the reader moves here and clears from
    // flags.
    EXPECT_EQ(old.angFlags, MdAngDim::kFirstForward | MdAngDim::kTextOnProjLine);
    EXPECT_EQ(old.flags & MdBaseDimension::kBeginSwitched, 0);
    old.ReadingEnd(f.view);
    ASSERT_NE(old.zeroText, nullptr);
    EXPECT_EQ(old.zeroText->GetText()->lines[0]->text, "0");

    ReadTruncated<MdAngDim>(model_test::Bytes([&](writer& out) { MdAngDim::Write(out, &d); }), 7, f.view,
                            [](MdAngDim&) {});
}

// ---- the arc-length dimension ----

TEST(MdArcDim, QuarterArc) {
    FloatOption overrun(&DocDrawOpt::f14078, 2.0f);
    TestView view;
    MdArcDim d(&view);
    EXPECT_TRUE(d.text.FirstLine()->lineFlags & MdDimensionTextLine::kUser97) << "the arc sign";
    const MbArc quarter(MbCartPoint(), 10, 0, kPi / 2, 1);
    // The measured arc has radius 10 and the dimension's arc 15. The value comes from the measured
    // one: 10 * pi / 2 = 5 * pi.
    d.InitFromArc(&view, quarter, 15, false);
    EXPECT_NEAR(d.nominal, 5 * kPi, 1e-12);
    EXPECT_EQ(d.arcFlags, 0);
    for (TaCurve* line : {static_cast<TaCurve*>(d.projLine1), static_cast<TaCurve*>(d.projLine2)}) {
        ASSERT_NE(line, nullptr);
        const MbCartPoint a = Limit(*line, 1), b = Limit(*line, 2);
        // For an arc this short both extension lines run parallel to its bisector, at 45 degrees,
        // and not from the centre. Going back by the overrun of 2 from an outer end must land on
        // the dimension's arc.
        EXPECT_NEAR(Angle(a, b), kPi / 4, 1e-9);
        const MbCartPoint onArc(b.x - 2 * std::cos(kPi / 4), b.y - 2 * std::sin(kPi / 4));
        EXPECT_NEAR(std::hypot(onArc.x, onArc.y), 15, 1e-9);
    }
    ExpectPoint(Limit(*d.projLine1, 1), 10, 0);
    EXPECT_NEAR(arc_text::DimArc(d)->arc.GetRadius(), 15, 1e-12);

    // Too small a radius is raised to the extension line's distance.
    d.InitFromArc(&view, quarter, 1, false);
    // The extension line from (10, 0) at 45 degrees passes the centre at a distance of 10 *
    // sqrt(0.5), about 7.07. An arc of radius 1 would never meet it, so the radius comes out
    // slightly above that distance, about 7.32.
    EXPECT_NEAR(arc_text::DimArc(d)->arc.GetRadius(), 10 * std::sqrt(0.5) * 1.0352761804100492, 1e-12);
}

TEST(MdArcDim, RadialLinesPastAHalfTurn) {
    TestView view;
    MdArcDim d(&view);
    // Beyond a half turn, parallel lines give way to lines from the centre. The choice is marked
    // as automatic, which lets the next call, with 0.8 * pi, undo it.
    d.InitFromArc(&view, MbArc(MbCartPoint(), 10, 0, 1.2 * kPi, 1), 15, false);
    EXPECT_EQ(d.arcFlags, MdArcDim::kRadial | MdArcDim::kAutoRadial);
    ExpectPoint(Limit(*d.projLine1, 1), 0, 0);
    d.InitFromArc(&view, MbArc(MbCartPoint(), 10, 0, 0.8 * kPi, 1), 15, false);
    EXPECT_EQ(d.arcFlags, 0);
    // Set this way, the radial form carries no automatic mark, so the same short arc no longer
    // switches it off.
    d.SetFromCentre(true, false);
    d.InitFromArc(&view, MbArc(MbCartPoint(), 10, 0, 0.8 * kPi, 1), 15, false);
    EXPECT_EQ(d.arcFlags, MdArcDim::kRadial) << "chosen by the user";
}

TEST(MdArcDim, PointerLineAndPlaces) {
    TestView view;
    MdArcDim d(&view);
    TextWidth(d, 6);
    // The flag is set before the arc is given, because the pointer line is made while the
    // primitives are built.
    d.arcFlags = MdArcDim::kPointer;
    d.InitFromArc(&view, MbArc(MbCartPoint(), 10, 0, kPi / 2, 1), 15, false);
    auto* pointer = dynamic_cast<MdAnnLineSeg*>(d.further);
    ASSERT_NE(pointer, nullptr);
    const MbCartPoint p = Limit(*pointer, 1);
    EXPECT_NEAR(std::hypot(p.x, p.y), 10, 1e-9);
    const double a = Angle(MbCartPoint(), p);
    // The pointer touches the measured arc, keeping a tenth of its sweep away from either end.
    EXPECT_GE(a, 0.1 * kPi / 2 - 1e-9);
    EXPECT_LE(a, 0.9 * kPi / 2 + 1e-9);
    MbRect r;
    d.text.GetLocalGabarit(r);
    MbCartPoint t = Limit(*pointer, 2);
    // In the text's own frame the other end is easy to check: halfway along the box, on its bottom
    // or top edge, depending on the side the pointer comes from.
    t.Transform(d.text.GetPlacement().WorldToLocal());
    EXPECT_NEAR(t.x, (r.xmax - r.xmin) / 2, 1e-9);
    EXPECT_TRUE(std::fabs(t.y - r.ymin) < 1e-9 || std::fabs(t.y - r.ymax) < 1e-9);
    d.arcFlags = 0;
    d.Rebuild(&view);
    EXPECT_EQ(d.further, nullptr);

    // Beyond the start of an arc starting at 0 the offset counts from 2pi;
    // an arc starting elsewhere counts from its start.
    arc_text::AnalyseTextPosParam(d, -0.2f, 0.0, kPi / 2, 1, true);
    EXPECT_EQ(d.TextPlace(), 1);
    EXPECT_EQ(d.textPosition, 20);
    // The angle 0.3 lies before the start at 0.5, by 0.2, so the position is 20.
    arc_text::AnalyseTextPosParam(d, 0.3f, 0.5, 1.5, 1, true);
    EXPECT_EQ(d.textPosition, 20);
    // Just the last argument differs from the call above, and the offset is now counted from 2 *
    // pi: (2 * pi - 0.3) * 100 = 598.
    arc_text::AnalyseTextPosParam(d, 0.3f, 0.5, 1.5, 1, false);
    EXPECT_EQ(d.textPosition, int(std::lround((2 * kPi - 0.3) * 100)));
}

TEST(MdArcDim, FollowsItsArcAndStreams) {
    TestView view;
    MdGeoArc arc(MbArc(MbCartPoint(), 10, 0, kPi / 2, 1), kStyle);
    arc.SetOwner(&view);
    MdArcDim d(&view);
    d.arcFlags = MdArcDim::kPointer;
    TextWidth(d, 6);
    d.InitFromArc(&view, arc.arc, 15, false);
    // InitFromArc takes bare geometry; this call ties the dimension to the arc object, so that
    // BaseObjectChanged has something to read again.
    d.SetBaseCurve(&arc, false);
    arc.arc.Init(MbCartPoint(), 0.0, kPi / 2, 12, false);
    EXPECT_TRUE(d.BaseObjectChanged());
    // The gap to the measured arc was 15 - 10 = 5, so the new radius is 12 + 5 = 17. The length
    // becomes 12 * pi / 2 = 6 * pi.
    EXPECT_NEAR(arc_text::DimArc(d)->arc.GetRadius(), 17, 1e-9) << "the same gap";
    EXPECT_NEAR(d.nominal, 6 * kPi, 1e-9);

    std::unique_ptr<TapeBase> arcBack;
    MdArcDim back{TapeInit{}};
    d.WritingBeginEnd(true);
    model_test::RoundTrip(
        [&](writer& out) {
            out.writeObjectPointer(&arc);
            out.writeObject(&d);
        },
        [&](reader& in) {
            arcBack.reset(in.readOwnedObjectPointer());
            in.readObject(&back);
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.remaining(), 0u);
        });
    d.WritingBeginEnd(false);
    EXPECT_EQ(back.baseArc, arcBack.get());
    EXPECT_EQ(back.arcFlags, MdArcDim::kPointer);
    EXPECT_NE(back.further, nullptr);
    ExpectPoint(back.basePoint2, 0, 12);
    EXPECT_EQ(back.GetObjType(), mdt_ArcDim);
    d.nominal = 0;
    EXPECT_TRUE(d.IsDegenerate());
}

// ---- bad input ----

TEST(ArcDimensions, TruncatedStreamsAndHugeRadii) {
    TestView view;
    AngFixture<MdAngDim> f(30, false);
    MdArcDim arcDim(&view);
    arcDim.arcFlags = MdArcDim::kPointer;
    arcDim.InitFromArc(&view, MbArc(MbCartPoint(), 10, 0, kPi / 2, 1), 15, false);
    MdOrdinateDim mark(&view);
    const MbCartPoint zero(0, -5);
    mark.BaseInit(&view, MbCartPoint(), &zero);
    // Whatever part of a stream was read, the object has to survive a rebuild without a view, and
    // its value must remain a number.
    const auto check = [](MdBaseDimension& d) {
        d.Rebuild(nullptr);
        EXPECT_FALSE(std::isnan(d.nominal));
    };
    // The bytes come from MdAngDim::Write but are read as the break kind, so the two are expected
    // to share a layout.
    ReadTruncated<MdAngBreakDim>(model_test::Bytes([&](writer& out) { MdAngDim::Write(out, f.dim.get()); }), 5,
                                 view, check);
    ReadTruncated<MdArcDim>(model_test::Bytes([&](writer& out) { MdArcDim::Write(out, &arcDim); }), 5, view,
                            check);
    ReadTruncated<MdOrdinateDim>(model_test::Bytes([&](writer& out) { MdOrdinateDim::Write(out, &mark); }), 5,
                                 view, check);

    // A radius of 1e300 is carried through without undefined geometry.
    const double huge = 1e300;
    // The square of 1e300 overflows a double to infinity, and a difference or quotient of
    // infinities is NaN. That is what the checks below look for, while the radius itself has to
    // stay exact.
    f.dim->ConstructAllPrimitives(&view, &huge, false, nullptr, false);
    EXPECT_EQ(arc_text::DimArc(*f.dim)->arc.GetRadius(), huge);
    EXPECT_TRUE(f.dim->InitFromBaseCurves(nullptr, &huge));
    EXPECT_FALSE(std::isnan(f.dim->basePoint1.x));
    arcDim.ConstructAllPrimitives(&view, &huge, nullptr, nullptr);
    EXPECT_FALSE(std::isnan(arc_text::DimArc(arcDim)->arc.GetRadius()));
    // A zero radius: the chord angle of a text is pi.
    const double none = 0.0;
    f.dim->ConstructAllPrimitives(&view, &none, false, nullptr, false);
    EXPECT_EQ(arc_text::DimArc(*f.dim)->arc.GetRadius(), 0.0);
}

// ---- painting ----


TEST(DimensionKinds, PaintedAtTheirComputedPoints) {
    const double k = 2.0;
    const int size = 600;
    TestView view;
    PixelScope scope(size, size, k);
    // Turns world units into pixels, 2 to a unit. Bitmap rows count downwards, so y is taken from
    // the height: (50, 62) becomes (100, 476).
    const auto inked = [&](const MbCartPoint& p) {
        return scope.InkNear(int(std::lround(p.x * k)), int(std::lround(size - p.y * k)), 2);
    };
    // Limits of a dimension's lines are in its own frame, so they go through its placement before
    // they are compared with the bitmap.
    const auto world = [](const MdPlAnnObj& o, MbCartPoint p) {
        p.Transform(o.GetPlacement().LocalToWorld());
        return p;
    };

    MdLinBreakDim broken(&view, "");
    broken.Init(nullptr, MbCartPoint(50, 50), MbCartPoint(50, 60), MbCartPoint(65, 62));
    MdGeoCircle circle(MbCartPoint(150, 150), 20, kStyle, &view);
    MdDiamDim diameter(&view, "");
    diameter.SetBaseCurve(&circle, true);
    const MbCartPoint east(170, 150), north(150, 170);
    diameter.ConstructAllPrimitives(&view, &east, nullptr);
    MdRadiusDim radius(&view, "");
    radius.SetBaseCurve(&circle, true);
    radius.ConstructAllPrimitives(&view, &north, nullptr);
    // This one brings its own view with it. The scope isn't built from a view, so the drawing is
    // still expected in the same bitmap.
    AngFixture<MdAngDim> angle(30, false);
    MdArcDim length(&view);
    length.InitFromArc(&view, MbArc(MbCartPoint(230, 200), 10, 0, kPi / 2, 1), 15, false);
    MdOrdinateDim level(&view);
    const MbCartPoint zero(30, 250);
    level.BaseInit(&view, MbCartPoint(30, 260), &zero);
    level.InitTextPos(&view, MbCartPoint(60, 268));
    for (MdViewObj* o : std::initializer_list<MdViewObj*>{&broken, &diameter, &radius, angle.dim.get(), &length,
                                                           &level})
        o->Out();
    // Leaves the picture in the build directory for looking at; no check below reads the file.
    plat::WriteDCToPng(scope.dc->GetHDC(), std::string(Z5_BINARY_DIR) + "/dimensions_painted.png");

    EXPECT_TRUE(inked(MbCartPoint(50, 62))) << "break: the arrow at the extension line";
    EXPECT_TRUE(inked(MbCartPoint(65, 62))) << "break: the free end";
    // The end is the line's height of 62 plus an overrun of about 2. Unlike the tests above, this
    // one doesn't fix that option, nor does the level's end at 60 + 2 = 62.
    EXPECT_TRUE(inked(MbCartPoint(50, 64))) << "break: the extension line's end";
    EXPECT_TRUE(inked(MbCartPoint(130, 150))) << "diameter: the first arrow";
    EXPECT_TRUE(inked(east)) << "diameter: the second arrow";
    EXPECT_TRUE(inked(north)) << "radius: the arrow";
    EXPECT_TRUE(inked(MbCartPoint(20, 0))) << "angle: the arc's start";
    EXPECT_TRUE(inked(Polar(kPi / 6, 20))) << "angle: the arc's end";
    EXPECT_TRUE(inked(world(length, Limit(*length.dimLine, 1)))) << "arc length: the first arrow";
    EXPECT_TRUE(inked(world(length, Limit(*length.projLine2, 2)))) << "arc length: the second extension line";
    EXPECT_TRUE(inked(MbCartPoint(62, 260))) << "level: the extension line's end";
    // An empty spot guards the other checks: a bitmap filled with ink would pass them.
    EXPECT_FALSE(inked(MbCartPoint(280, 280))) << "nothing elsewhere";
}

}  // namespace ang_dim_test
