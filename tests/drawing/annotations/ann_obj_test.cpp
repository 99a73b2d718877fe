/*
 * Checks how placed annotations behave under their owner: text direction as seen on the sheet,
 * matrices through view and macro, transformations, extents, painting and streams. PlacedObj
 * supplies a set extent and records what the tool held while it drew; RebuiltObj counts extent
 * calculations and rebuilds, so caching and the rebuild protocol show up as numbers. TestView
 * supplies the model scale and the sheet rotation. The stream tests compare whole records byte by
 * byte or feed hand-made bytes, with a stream version where an older layout is meant.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "drawing/model/macro_obj.h"
#include "tests/drawing/annotations/ann_fixture.h"

namespace ann_obj_test {

using namespace ann_test;
using model_test::FromBytes;
using model_test::PutDouble;
using model_test::RoundTrip;

namespace {

MbPlacement WithAxes(double xx, double xy, double yx, double yy) {
    return MbPlacement(MbCartPoint(), MbVector(xx, xy), MbVector(yx, yy));
}

// ---- reading direction ----

struct DirectionCase {
    // A reversed flag means that the call negates that axis in place. In these rows the result
    // equals xReversed: turning Y alone returns false.
    double xx, xy, yx, yy; // the placement's axes as seen on the sheet
    bool xReversed, yReversed, result;
};

TEST(MdPlAnnObj, CheckTextDirectionThresholds) {
    const DirectionCase cases[] = {
        {0, 1, -1, 0, false, false, false},                       // X straight up, Y straight left
        {-0.0005, 0.9995, -0.9995, -0.0005, false, false, false}, // X just left of up
        {0.0005, -1, -1, -0.0005, true, false, true},             // X down: reversed
        {1, 0, 0, -1, false, true, false},                        // Y down: reversed, left-handed
    };
    PlacedObj owner;
    for (const DirectionCase& c : cases) {
        MbPlacement pl = WithAxes(c.xx, c.xy, c.yx, c.yy);
        // The axes and the handedness are taken first because CheckTextDirection changes pl
        // itself.
        const MbDirection x0 = pl.GetAxisX(), y0 = pl.GetAxisY();
        const bool left0 = pl.IsLeft();
        EXPECT_EQ(owner.CheckTextDirection(pl, false), c.result) << c.xx << " " << c.xy;
        EXPECT_NEAR(pl.GetAxisX().x, c.xReversed ? -x0.x : x0.x, 1e-12);
        EXPECT_NEAR(pl.GetAxisX().y, c.xReversed ? -x0.y : x0.y, 1e-12);
        EXPECT_NEAR(pl.GetAxisY().x, c.yReversed ? -y0.x : y0.x, 1e-12);
        EXPECT_NEAR(pl.GetAxisY().y, c.yReversed ? -y0.y : y0.y, 1e-12);
        // Reversing exactly one axis flips the handedness, reversing both or none keeps it. The
        // last two rows start left-handed, have one axis reversed and end right-handed.
        EXPECT_EQ(pl.IsLeft(), left0 != (c.xReversed != c.yReversed));
    }
}

TEST(MdPlAnnObj, CheckTextDirectionLooksThroughTheSheet) {
    // A view turned by 180 degrees on the sheet shows a local X axis (1, 0) pointing left.
    TestView view(1.0, std::numbers::pi);
    // The placement is the default one, so without the view its X axis would already read left to
    // right; the reversal comes from the sheet rotation alone.
    PlacedObj obj;
    obj.SetOwner(&view);
    MbPlacement pl;
    EXPECT_TRUE(obj.CheckTextDirection(pl, false));
    EXPECT_NEAR(pl.GetAxisX().x, -1.0, 1e-12);
}

TEST(MdPlAnnObj, SheetAnglesAndHorizontalDirection) {
    TestView view(1.0, std::numbers::pi / 2); // the view frame turned by 90 degrees on the sheet
    // The axis (1, 1) stands at 45 degrees in the view frame, which makes the difference between
    // the two angles checked below: -90 - 45 = -135.
    PlacedObj obj(MbPlacement(MbCartPoint(3, 4), MbVector(1, 1), MbVector(-1, 1)));
    obj.SetOwner(&view);
    // Sheet angle 0 is -90 degrees in the view frame, -135 in the local one.
    EXPECT_NEAR(std::cos(obj.SheetAngleInto(0.0, false)), 0.0, 1e-12);
    EXPECT_NEAR(std::sin(obj.SheetAngleInto(0.0, false)), -1.0, 1e-12);
    // The second argument chooses the frame of the result: false stops at the view frame, true
    // goes on into the object's local frame. Cosines and sines are compared, so an angle that
    // differs by a full turn still passes.
    EXPECT_NEAR(std::cos(obj.SheetAngleInto(0.0, true)), -std::sqrt(0.5), 1e-12);
    // AngleToSheet undoes SheetAngleInto with true, so 0.3 goes into the local frame and comes
    // back.
    EXPECT_NEAR(std::cos(obj.AngleToSheet(obj.SheetAngleInto(0.3, true))), std::cos(0.3), 1e-12);
    // Turns the local frame until its X axis lies along the sheet's X axis, here against the
    // view's 90 degrees. The origin has to stay at (3, 4) and the frame right-handed.
    obj.SetHorizontalDirection();
    ExpectPoint(obj.GetPlacement().GetOrigin(), 3, 4);
    MbDirection x(1.0, 0.0); // the local X axis
    obj.AngleToSheet(x);
    EXPECT_NEAR(x.x, 1.0, 1e-12);
    EXPECT_FALSE(obj.GetPlacement().IsLeft());
}

TEST(GetMatrixFromSheet, ThroughViewAndMacroPlacement) {
    TestView view(1.0, std::numbers::pi / 2);
    MdMacroObj macro(&view, 0);
    macro.SetOwner(&view);
    const MbPlacement insert(MbCartPoint(10, 0), MbVector(1, 0), MbVector(0, 1));
    macro.SetPlacement(&insert);
    PlacedObj obj;
    // The object hangs on the macro and the macro on the view, so both the macro's placement and
    // the view's sheet rotation enter the matrices.
    obj.SetOwner(static_cast<MdObjOwner*>(&macro));
    MbMatrix from, to;
    GetMatrixFromSheet(obj, from);
    GetMatrixToSheet(obj, to);
    MbCartPoint p(0, 5); // on the sheet
    p.Transform(from);
    ExpectPoint(p, -5, 0); // turned back by 90 degrees, then moved by -10... in the macro frame
    // p now holds the macro-frame point (-5, 0). Sending it through the opposite matrix must give
    // the starting point, which shows that the two matrices are inverse to each other.
    p.Transform(to);
    ExpectPoint(p, 0, 5);
}

// ---- transformations ----

TEST(MdPlAnnObj, ModelBoundOriginFollowsTheGeometry) {
    TestView view(2.0);
    PlacedObj obj(MbPlacement(MbCartPoint(4, 6), MbVector(1, 0), MbVector(0, 1)));
    obj.SetOwner(&view);
    // Bit 0 clear: the annotation matrix moves the origin.
    obj.Transform(Translation(10, 0), Translation(1, 1));
    ExpectPoint(obj.GetPlacement().GetOrigin(), 5, 7);
    // Bit 0 set: the geometric translation by 10 is 20 in the view frame; the axes follow the second matrix.
    obj.SetModelBound(true);
    // Rotating (5, 7) by 90 degrees about zero would give (-7, 5). The expected (25, 7) shows that
    // the second matrix leaves a model-bound origin alone and turns only the axes.
    obj.Transform(Translation(10, 0), Rotation(90));
    ExpectPoint(obj.GetPlacement().GetOrigin(), 25, 7);
    EXPECT_NEAR(obj.GetPlacement().GetAxisX().y, 1.0, 1e-12);
    // Without a view the annotation matrix places the origin.
    PlacedObj free(MbPlacement(MbCartPoint(4, 6), MbVector(1, 0), MbVector(0, 1)));
    // The bit is set here too, but with no owner the result is that of an unbound object: (4 + 1,
    // 6 + 1).
    free.SetModelBound(true);
    free.Transform(Translation(10, 0), Translation(1, 1));
    ExpectPoint(free.GetPlacement().GetOrigin(), 5, 7);
}

// A model-bound origin is multiplied by the view's scale over the old scale: 2 / 1 takes (10, 5)
// to (20, 10). An old scale of 0 or 1e-8 is no usable divisor and leaves the origin in place, as
// does a clear bit.
TEST(MdPlAnnObj, ScaleChangeRescalesAModelBoundOrigin) {
    struct Case {
        bool bound;
        float oldScale;
        double x;
    } cases[] = {{true, 1.0f, 20}, {true, 0.0f, 10}, {true, 1e-8f, 10}, {false, 1.0f, 10}};
    for (const Case& c : cases) {
        TestView view(2.0);
        PlacedObj obj(MbPlacement(MbCartPoint(10, 5), MbVector(1, 0), MbVector(0, 1)));
        obj.SetOwner(&view);
        obj.SetModelBound(c.bound);
        obj.OwnerParametersChanged(false, true, c.oldScale);
        // The start (10, 5) keeps its ratio of 2 to 1 under scaling, so the expected y is half of
        // x.
        ExpectPoint(obj.GetPlacement().GetOrigin(), c.x, c.x / 2);
    }
    // A move to a view of another scale rescales; of the same scale, not.
    TestView view(2.0);
    PlacedObj obj(MbPlacement(MbCartPoint(10, 5), MbVector(1, 0), MbVector(0, 1)));
    obj.SetModelBound(true);
    // The old scale equals the view's, so the factor is 1 and only the owner changes. The second
    // call passes 1, which doubles the origin although the view is the same: the passed scale
    // decides, not the previous owner.
    obj.ViewOwnerChanged(view, true, 2.0f);
    ExpectPoint(obj.GetPlacement().GetOrigin(), 10, 5);
    EXPECT_EQ(obj.GetOwner(), &view);
    obj.ViewOwnerChanged(view, true, 1.0f);
    ExpectPoint(obj.GetPlacement().GetOrigin(), 20, 10);
}

// The counts are cumulative. A transformation and either kind of owner change each cause exactly
// one rebuild; a change of view rebuilds only when its flag is true. lastOldScale shows that the
// old scale reaches RebuildAfterOwnerParametersChanged unaltered.
TEST(MdVplAnnObj, RebuildProtocol) {
    TestView view(2.0);
    RebuiltObj obj;
    obj.SetOwner(&view);
    obj.Transform(MbMatrix(), Translation(1, 0));
    EXPECT_EQ(obj.rebuilds, 1);
    obj.OwnerParametersChanged(true, false, 1.0f);
    EXPECT_EQ(obj.rebuilds, 2);
    obj.OwnerParametersChanged(false, true, 1.0f);
    EXPECT_EQ(obj.rebuilds, 3);
    EXPECT_EQ(obj.lastOldScale, 1.0);
    obj.ViewOwnerChanged(view, false, 1.0f);
    EXPECT_EQ(obj.rebuilds, 3);
    obj.ViewOwnerChanged(view, true, 4.0f);
    EXPECT_EQ(obj.rebuilds, 4);
    EXPECT_EQ(obj.lastOldScale, 4.0);
}

// ---- extents ----

TEST(MdPlAnnObj, ExtentsInTheOwnerFrame) {
    // With X pointing up and Y pointing left, a local point (x, y) lands at (10 - y, x). The
    // extent 4 x 2 therefore covers x from 8 to 10 and y from 0 to 4.
    PlacedObj obj(MbPlacement(MbCartPoint(10, 0), MbVector(0, 1), MbVector(-1, 0)), MbRect(0, 0, 4, 2));
    MbRect r;
    obj.AddYourGabaritTo(r);
    EXPECT_EQ(r, MbRect(8, 0, 10, 4));
    // The annotation matrix is applied after the placement, which moves the box found above by (1,
    // 1). The single matrix left on the stack shows that nothing pushed during the calculation
    // remains.
    MdCalcGabData data(MbMatrix(), Translation(1, 1));
    obj.AddYourGabarit(data);
    EXPECT_EQ(data.gabarit, MbRect(9, 1, 11, 5));
    EXPECT_EQ(data.annMatrices.Count(), 1u);
    // The rectangle overlaps the extent only in x 9 to 10 and y 3 to 4, and that is enough. The
    // next one starts at x = 11, beyond the right edge at 10.
    EXPECT_TRUE(obj.IsVisibleInRect(MbRect(), MbRect(9, 3, 20, 20), false));
    EXPECT_FALSE(obj.IsVisibleInRect(MbRect(), MbRect(11, 0, 20, 20), false));
    PlacedObj empty;
    MbRect none;
    empty.AddYourGabaritTo(none);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(MdPlGabAnnObj, ExtentCachedUntilDirty) {
    RebuiltObj obj(MbRect(0, 0, 1, 1));
    MbRect r;
    obj.GetLocalGabarit(r);
    obj.GetLocalGabarit(r);
    EXPECT_EQ(obj.calcs, 1);
    // Changing the primitives does not invalidate the cache by itself, so the old extent is
    // returned until SetGabaritDirty is called. Code that changes what CalcGabarit depends on has
    // to make that call.
    obj.primitives = MbRect(0, 0, 5, 5);
    obj.GetLocalGabarit(r);
    EXPECT_EQ(r, MbRect(0, 0, 1, 1));
    obj.SetGabaritDirty();
    obj.GetLocalGabarit(r);
    EXPECT_EQ(r, MbRect(0, 0, 5, 5));
    EXPECT_EQ(obj.calcs, 2);
}

// ---- painting ----

struct ClipCase {
    // The clip is compared with the object's box, x 100 to 110 and y 0 to 10. pushedNull is not
    // checked in the row where nothing is drawn.
    MbRect clip; // in the view frame
    int outs;
    bool pushedNull;
};

TEST(MdPlAnnObj, PaintingClipsInTheLocalFrame) {
    // The object at (100, 0) with the extent (0, 0)-(10, 10).
    const ClipCase cases[] = {
        {MbRect(90, -10, 120, 20), 1, true},   // wholly inside: clipping off
        {MbRect(105, -10, 120, 20), 1, false}, // partly inside: its own local rectangle
        {MbRect(0, 0, 50, 50), 0, false},      // outside: nothing
    };
    for (const ClipCase& c : cases) {
        model_test::PaintScope scope;
        auto* filter = new GrFilter();
        scope.tool.SetFilter(filter);
        scope.tool.AnnClips().Add(new MbRect(c.clip));
        // The stack depth and the top matrix are remembered so that the checks after Out can show
        // that every push was matched by a pop, also when the object is not drawn.
        const uint32_t clips = scope.tool.AnnClips().Count();
        const MbMatrix top = scope.tool.TopMatrix(false);
        PlacedObj obj(MbPlacement(MbCartPoint(100, 0), MbVector(1, 0), MbVector(0, 1)), MbRect(0, 0, 10, 10));
        obj.Out();
        EXPECT_EQ(obj.outs, c.outs);
        if (c.outs) {
            EXPECT_EQ(obj.clipWasNull, c.pushedNull);
            // The clip is moved into the object's frame by subtracting its origin: x 105 to 120
            // becomes 5 to 20, while y stays -10 to 20.
            if (!c.pushedNull) { EXPECT_EQ(obj.clipSeen, MbRect(5, -10, 20, 20)); }
            // The placement is the left factor: local points go to the owner's frame first and
            // through the former top matrix afterwards.
            EXPECT_EQ(obj.matrixSeen, obj.GetPlacement().LocalToWorld() * top);
        }
        // The depth is asserted rather than expected because the next line dereferences the top
        // entry.
        ASSERT_EQ(scope.tool.AnnClips().Count(), clips);
        EXPECT_EQ(*scope.tool.TopClip(false), c.clip);
        EXPECT_EQ(scope.tool.TopMatrix(false), top);
        EXPECT_EQ(scope.tool.AnnMatrices().Count(), 1u);
        EXPECT_EQ(filter->GetPassAll(), 0);
    }
}

// ---- streams ----

std::vector<uint8_t> PlacementBytes(double ox, double oy) {
    // Six doubles, 48 bytes: the origin, then the X axis (1, 0) and the Y axis (0, 1).
    std::vector<uint8_t> b;
    for (double v : {ox, oy, 1.0, 0.0, 0.0, 1.0}) PutDouble(b, v);
    return b;
}

TEST(MdPlAnnObj, StreamForm) {
    PlacedObj obj(MbPlacement(MbCartPoint(3, 4), MbVector(1, 0), MbVector(0, 1)));
    obj.SetLayer(7);
    obj.SetModelBound(true);
    const auto expected =
        model_test::Bytes([&](writer& out) { out << uint8_t(7) << obj.GetPlacement() << uint8_t(1); });
    // The layout is one layer byte, the placement and one flag byte. The literal sum catches a
    // change in the placement's own stream size, which comparing the two byte arrays would miss.
    EXPECT_EQ(expected.size(), 1u + 48u + 1u);
    const auto bytes = model_test::Bytes([&](writer& out) { PlacedObj::Write(out, &obj); });
    ASSERT_EQ(bytes.size(), expected.size());
    for (size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], expected[i]) << i;

    // Older streams carry no flag byte; the bit is cleared.
    std::vector<uint8_t> old{2};
    for (uint8_t v : PlacementBytes(5, 6)) old.push_back(v);
    PlacedObj read{TapeInit{}};
    // The bit is set beforehand, so finding it clear afterwards proves that reading resets it.
    read.SetModelBound(true);
    FromBytes(
        old,
        [&](reader& in) {
            PlacedObj::Read(in, &read);
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.remaining(), 0u);
        },
        0x05000001);
    ExpectPoint(read.GetPlacement().GetOrigin(), 5, 6);
    EXPECT_FALSE(read.IsModelBound());
}

TEST(MdPlAnnObj, BadPlacementsAndTruncation) {
    // An infinite origin is refused rather than put into the matrices.
    std::vector<uint8_t> b{0};
    for (uint8_t v : PlacementBytes(INFINITY, 0)) b.push_back(v);
    // The flag byte completes the record, so the reader's error can only come from the infinite
    // origin. The object keeps its identity placement.
    b.push_back(0);
    PlacedObj obj{TapeInit{}};
    FromBytes(b, [&](reader& in) {
        PlacedObj::Read(in, &obj);
        EXPECT_FALSE(in.good());
    });
    EXPECT_EQ(obj.GetPlacement().LocalToWorld(), MbMatrix());
    // A NaN reads as 0; a truncated record leaves the reader in error.
    std::vector<uint8_t> nan{0};
    for (uint8_t v : PlacementBytes(NAN, 1)) nan.push_back(v);
    FromBytes(std::vector<uint8_t>(nan.begin(), nan.end()), [&](reader& in) {
        PlacedObj::Read(in, &obj);
        EXPECT_FALSE(in.good()); // the flag byte is missing
    });
    EXPECT_TRUE(std::isfinite(obj.GetPlacement().GetOrigin().x));
}

TEST(MdPlGabAnnObj, WrittenCleanReadUnchanged) {
    RebuiltObj obj(MbRect(0, 0, 2, 3));
    RebuiltObj read{TapeInit{}};
    RoundTrip([&](writer& out) { RebuiltObj::Write(out, &obj); },
              [&](reader& in) { RebuiltObj::Read(in, &read); });
    // Writing calculates a dirty extent first and leaves the object clean, so the stream holds a
    // valid extent.
    EXPECT_EQ(obj.calcs, 1);
    EXPECT_FALSE(obj.IsGabaritDirty());
    MbRect r;
    // The reader's object gets other primitives on purpose: a recalculation would give (0, 0)-(9,
    // 9), so the old box and the zero count show that the extent came from the stream.
    read.primitives = MbRect(0, 0, 9, 9);
    read.GetLocalGabarit(r);
    EXPECT_EQ(r, MbRect(0, 0, 2, 3));
    EXPECT_EQ(read.calcs, 0);
    const auto bytes = model_test::Bytes([&](writer& out) { RebuiltObj::Write(out, &obj); });
    EXPECT_EQ(bytes.size(), 1u + 48u + 1u + 32u);
}

TEST(MdVplAnnObj, OldStreamTakesTheFlagAfterTwoDoubles) {
    std::vector<uint8_t> b{0};
    for (uint8_t v : PlacementBytes(1, 2)) b.push_back(v);
    for (double v : {0.0, 0.0, 4.0, 4.0}) PutDouble(b, v); // the extent
    // The two values are arbitrary. They have to be consumed for the flag byte behind them to be
    // found and for nothing to remain.
    PutDouble(b, 123.0);
    PutDouble(b, 456.0);
    b.push_back(1);
    RebuiltObj read{TapeInit{}};
    FromBytes(
        b,
        [&](reader& in) {
            RebuiltObj::Read(in, &read);
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.remaining(), 0u);
        },
        0x05000001);
    EXPECT_TRUE(read.IsModelBound());
    MbRect r;
    read.GetLocalGabarit(r);
    EXPECT_EQ(r, MbRect(0, 0, 4, 4));
}

TEST(MdAnnObj, KindAndAssign) {
    PlacedObj a(MbPlacement(MbCartPoint(1, 2), MbVector(0, 1), MbVector(-1, 0)));
    a.SetModelBound(true);
    a.SetLayer(3);
    PlacedObj b;
    b.Assign(a);
    EXPECT_EQ(b.GetType(), mdk_Annotation);
    EXPECT_EQ(b.GetLayer(), 3);
    EXPECT_TRUE(b.IsModelBound());
    ExpectPoint(b.GetPlacement().GetOrigin(), 1, 2);
    RebuiltObj c(MbRect(0, 0, 1, 1)), d;
    MbRect r;
    // Fills the cache of c before the assignment. The primitives of d stay empty, so the box it
    // returns without a calculation is the cached one taken over from c.
    c.GetLocalGabarit(r);
    d.Assign(c);
    d.GetLocalGabarit(r);
    EXPECT_EQ(r, MbRect(0, 0, 1, 1));
    EXPECT_EQ(d.calcs, 0);
}

} // namespace

}  // namespace ann_obj_test
