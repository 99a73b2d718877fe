// Offset curve objects: rebuilding through the kernel, transforms of
// associative offsets, painting inside the clip, copies and streams.
#include "drawing/shapes/equid_obj.h"

#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "drawing/model/draw_tool.h"
#include "drawing/model/filter.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/shapes/polyline_obj.h"
#include "tests/drawing/model/paint_fixture.h"
#include "tests/drawing/shapes/free_curves_fixture.h"

namespace equid_test {

using namespace round_test;
using namespace free_test;
using model_test::PaintScope;

namespace {

// Builds offsets on a segment, polyline or circle and looks at the parts they put in their two
// lists, then mirrors, copies, paints and streams them. A base passed with false belongs to the
// offset; one passed with true stays the test's, which holds it in a unique_ptr or on the stack.
// The stream tests put bytes together with EquidHead and PutPointer and read them back under a
// chosen version. Painting goes through the shared GrDraw::Tool, so a PaintScope is set up before
// clips or a filter are touched.
const WsStyleId kStyle(1, WsStyleId::wsOptionStyle);

// The caller owns the result: tests hand it to an offset made with false or keep it in a
// unique_ptr. It runs along +x, so its left side is +y.
MdGeoLineSeg* Segment() { return new MdGeoLineSeg(MbCartPoint(0, 0), MbCartPoint(10, 0), kStyle, nullptr); }

// Relies on a default MbRect being empty. If it held the origin, a part at y = 1 would report ymin
// 0.
MbRect Extent(TaCurve& c) {
    MbRect r;
    c.AddYourGabaritTo(r);
    return r;
}

// An owner that counts the changes it is told of.
struct CountingOwner : MdObjOwner {
    void YourObjectChanged(MdViewObj&) override { ++changes; }
    int changes = 0;
};

} // namespace

TEST(MdEquid, RebuildOneSideOrBoth) {
    // The arguments are the base, whether it is followed instead of owned, the two distances and
    // the side mode. Mode 0 on a segment fills curves1 at distance 1, and mode 2 fills both lists.
    MdEquid segment(Segment(), false, 1, 2, 0);
    segment.SetLayer(5);
    EXPECT_TRUE(segment.IsDegenerate()); // no parts yet
    // GetStyle gives 0 until Rebuild has made parts.
    EXPECT_EQ(segment.GetStyle(), WsStyleId(0));
    segment.Rebuild(&kStyle);
    ASSERT_EQ(segment.curves1.Count(), 1u);
    EXPECT_EQ(segment.curves2.Count(), 0u);
    TaCurve& part = *segment.curves1[0];
    EXPECT_EQ(part.GetObjType(), mdt_LineSeg);
    EXPECT_EQ(part.GetOwner(), &segment);
    EXPECT_EQ(part.GetLayer(), 5);
    EXPECT_EQ(segment.GetStyle(), kStyle);
    EXPECT_NEAR(Extent(part).ymin, 1.0, 1e-9); // to the left
    EXPECT_FALSE(segment.IsDegenerate());
    // The side mode sits in the low bits. Assigning the whole byte also clears the other flags.
    segment.bits = 2;
    segment.Rebuild(nullptr); // the style of the parts stays
    // Still one part: Rebuild replaces the earlier parts and does not append to them.
    EXPECT_EQ(segment.curves1.Count(), 1u);
    ASSERT_EQ(segment.curves2.Count(), 1u);
    // The right side uses the second distance, 2, so the part lies at y = -2.
    EXPECT_NEAR(Extent(*segment.curves2[0]).ymin, -2.0, 1e-9);
    EXPECT_EQ(segment.GetStyle(), kStyle);

    // Through a contour the first distance goes to the second list: the
    // inside of a counter-clockwise square.
    MdEquid square(new MdGeoPolyline(Square(10), kStyle), false, 1, 1, 0);
    square.Rebuild(&kStyle);
    EXPECT_EQ(square.curves1.Count(), 0u);
    ASSERT_EQ(square.curves2.Count(), 1u);
    const MbRect inner = Extent(*square.curves2[0]);
    // A side of 10 moved inwards by 1 runs from 1 to 9.
    EXPECT_NEAR(inner.xmin, 1, 1e-9);
    EXPECT_NEAR(inner.xmax, 9, 1e-9);
    EXPECT_NEAR(inner.ymax, 9, 1e-9);

    MdEquid none(nullptr, false, 1, 1, 2);
    // Rebuild has to cope with a null base and leave both lists without parts.
    none.Rebuild(nullptr);
    EXPECT_TRUE(none.IsDegenerate());
}

TEST(MdEquid, MirroringAnAssociativeOffset) {
    std::unique_ptr<MdGeoLineSeg> line(Segment());
    MdEquid offset(line.get(), true, 2, 5, 0);
    MbMatrix mirror;
    mirror.ScaleY(-1);
    // The base is mirrored first, because the offset does not move a base it follows and rebuilds
    // on it as it stands. Mirroring turns left into right, so distances 2 and 5 change places and
    // side 0 becomes 1.
    line->Transform(mirror, mirror);
    offset.Transform(mirror, mirror);
    EXPECT_EQ(offset.distance1, 5.0f);
    EXPECT_EQ(offset.distance2, 2.0f);
    EXPECT_EQ(offset.SideMode(), 1);
    // Rebuild was not called in this test, so the part comes from Transform itself.
    EXPECT_EQ(offset.curves2.Count(), 1u); // rebuilt on the base

    MdGeoCircle circle(MbCartPoint(0, 0), 3, kStyle, nullptr);
    MdEquid round(&circle, true, 2, 5, 1);
    MbMatrix both;
    both.Scale(2);
    both.ScaleY(-1);
    // With a circle as base the mirror swaps nothing: the distances are scaled, 2 to 4 and 5 to
    // 10, and the side stays 1.
    round.Transform(both, both);
    EXPECT_EQ(round.distance1, 4.0f);
    EXPECT_EQ(round.distance2, 10.0f);
    EXPECT_EQ(round.SideMode(), 1);

    CountingOwner owner;
    offset.SetOwner(&owner);
    // A followed base that changes is passed on to the offset's owner once. An offset with its own
    // base answers false below.
    EXPECT_TRUE(offset.BaseObjectChanged());
    EXPECT_EQ(owner.changes, 1);
    MdEquid own(Segment(), false, 1, 1, 0);
    EXPECT_FALSE(own.BaseObjectChanged());
}

TEST(MdEquid, AssignSharesAnAssociativeBase) {
    auto line = std::make_unique<MdGeoLineSeg>(MbCartPoint(0, 0), MbCartPoint(10, 0), kStyle, nullptr);
    auto a = std::make_unique<MdEquid>(line.get(), true, 1, 1, 2);
    a->Rebuild(&kStyle);
    // Duplicate has to carry these two bits over, although the stream leaves them out.
    a->bits |= 0x60;
    auto b = std::unique_ptr<MdEquid>(static_cast<MdEquid*>(a->Duplicate()));
    EXPECT_EQ(b->Base(), line.get());
    EXPECT_TRUE(b->IsAssociative());
    EXPECT_EQ(b->bits & 0x60, 0x60);
    ASSERT_EQ(b->curves1.Count(), 1u);
    // The parts are copied even though the base is shared, and the copies name the new offset as
    // their owner.
    EXPECT_NE(b->curves1[0], a->curves1[0]);
    EXPECT_EQ(b->curves1[0]->GetOwner(), b.get());
    // Both offsets go before the line is read again, so a base deleted by either would show here.
    a.reset();
    b.reset();
    EXPECT_EQ(line->GetObjType(), mdt_LineSeg); // still alive

    // An owned base is copied; ForgetAssociations makes the copy's own.
    MdEquid own(Segment(), false, 1, 1, 0);
    MdEquid copy(own);
    EXPECT_NE(copy.Base(), own.Base());
    MdEquid follows(line.get(), true, 1, 1, 0);
    List<MdViewObj> other;
    // A list without the base in it leaves the link alone. Null gives the link up, and the offset
    // then holds a base other than line.
    follows.ForgetAssociations(&other);
    EXPECT_TRUE(follows.IsAssociative());
    follows.ForgetAssociations(nullptr);
    EXPECT_FALSE(follows.IsAssociative());
    EXPECT_NE(follows.Base(), line.get());
}

TEST(MdEquid, PaintsInsideTheClipAndTheCounterComesBack) {
    PaintScope scope(10.0);
    MdEquid offset(Segment(), false, 1, 1, 2);
    offset.Rebuild(&kStyle);
    GrDraw::Tool->GeoClips().Add(new MbRect(-50, -50, 50, 50));
    auto* filter = new GrFilter();
    GrDraw::Tool->SetFilter(filter);
    // Brings the counter to its limit, 255. If Out lowered it without having raised it, the check
    // below would see 254.
    for (int i = 0; i < 255; ++i) filter->EnterPassAll();
    offset.Out();
    // Whatever clip Out pushes it must pop again, leaving the test's own one.
    EXPECT_EQ(GrDraw::Tool->GeoClips().Count(), 1u);
    EXPECT_EQ(filter->GetPassAll(), 255); // a saturated counter was not raised: not lowered
    // One line per side, at y = 1 and y = -1.
    EXPECT_EQ(scope.dc->Lines().size(), 2u);
    for (int i = 0; i < 255; ++i) filter->LeavePassAll();
    offset.Out();
    EXPECT_EQ(filter->GetPassAll(), 0);

    bool pushed = false;
    // The offset's box, 0..10 by -1..1, lies wholly within the clip of -50..50. WillDraw then
    // pushes a null clip, so the parts are painted unclipped, and sets pushed, which EndDraw needs
    // to pop it again.
    EXPECT_TRUE(offset.WillDraw(pushed));
    EXPECT_TRUE(pushed);
    EXPECT_EQ(GrDraw::Tool->TopClip(true), nullptr);
    offset.EndDraw(pushed);
    // This clip lies between the two parts and touches neither, yet it overlaps the box around
    // both. The answer is still true, so the decision goes by the box.
    GrDraw::Tool->GeoClips().Add(new MbRect(5, -0.5, 6, 0.5));
    EXPECT_TRUE(offset.WillDraw(pushed)); // overlapping: the clip stays
    EXPECT_FALSE(pushed);
    GrDraw::Tool->GeoClips().Add(new MbRect(50, 50, 60, 60));
    EXPECT_FALSE(offset.WillDraw(pushed));
}

namespace {

// Builds the start of a record up to the bits byte. The second distance is a list so that older
// layouts can leave it out. The layer is fixed at 4, so an offset compared with these bytes needs
// that layer.
std::vector<uint8_t> EquidHead(float d1, std::initializer_list<float> d2, uint8_t bits) {
    std::vector<uint8_t> b;
    PutHead(b, "MdEquid");
    b.push_back(4); // layer
    auto put = [&](float f) {
        b.insert(b.end(), reinterpret_cast<const uint8_t*>(&f), reinterpret_cast<const uint8_t*>(&f) + 4);
    };
    put(d1);
    for (float f : d2) put(f);
    b.push_back(bits);
    return b;
}

} // namespace

TEST(MdEquid, BytesAndOldLayouts) {
    MdEquid offset(Segment(), false, 1, 2, 0);
    offset.SetLayer(4);
    offset.bits |= 0x64; // round corners; bits 5 and 6 are not stored
    offset.Rebuild(&kStyle);
    // 0x64 without bits 5 and 6 leaves 4, the value expected in the stream.
    std::vector<uint8_t> expected = EquidHead(1, {2}, 4);
    const auto base = model_test::Bytes([&](writer& out) { out.writeObjectPointer(offset.Base()); });
    expected.insert(expected.end(), base.begin(), base.end());
    // Either list is a byte 1, a four-byte count and then the parts; the second has count 0.
    expected.push_back(1);
    model_test::PutU32(expected, 1);
    PutPointer(expected, offset.curves1[0]);
    expected.push_back(1);
    model_test::PutU32(expected, 0);
    EXPECT_EQ(RecordOf(offset), expected);
    auto back = ReadBack<MdEquid>(expected, 0);
    ASSERT_TRUE(back && back->Base());
    EXPECT_EQ(back->distance2, 2.0f);
    EXPECT_EQ(back->bits, 4);
    ASSERT_EQ(back->curves1.Count(), 1u);
    EXPECT_EQ(back->curves1[0]->GetOwner(), back.get());

    // Before 0x05100000: one distance and two-byte counts.
    std::vector<uint8_t> old = EquidHead(3, {}, 0);
    // The segment of that time had no point pointers and no drawing bits.
    old.insert(old.end(), base.begin(), base.end() - 3);
    // Both lists are a byte 1 and a two-byte count of 0.
    old.insert(old.end(), {1, 0, 0, 1, 0, 0});
    // The flags start at the opposite of what is expected, so they pass just when ReadBack sets
    // them.
    bool good = false;
    std::size_t left = 1;
    auto older = ReadBack<MdEquid>(old, 0x05000000, &good, &left);
    ASSERT_TRUE(older);
    EXPECT_TRUE(good);
    EXPECT_EQ(left, 0u);
    // The single stored distance, 3, serves both sides.
    EXPECT_EQ(older->distance1, 3.0f);
    EXPECT_EQ(older->distance2, 3.0f);

    // With the top bit: the base is a kernel curve made into an object.
    MbCircle circle(MbCartPoint(0, 0), 2);
    // One distance as in the old layout, but the list counts below take four bytes.
    std::vector<uint8_t> kernel = EquidHead(1, {}, 0x10);
    PutPointer(kernel, &circle);
    kernel.insert(kernel.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0});
    auto made = ReadBack<MdEquid>(kernel, 0x80000000, &good);
    ASSERT_TRUE(made && made->Base());
    EXPECT_TRUE(good);
    EXPECT_EQ(made->Base()->GetObjType(), mdt_Circle);
    // The object made from the kernel circle takes the layer of the offset, 4.
    EXPECT_EQ(made->Base()->GetLayer(), 4);
    EXPECT_FALSE(made->IsAssociative()); // the offset owns what it made
}

TEST(MdEquid, AFollowedBaseIsNamedOnlyAfterItsList) {
    auto line = std::unique_ptr<MdGeoLineSeg>(Segment());
    MdEquid follows(line.get(), true, 1, 2, 0);
    follows.Rebuild(&kStyle);
    // Opens the bracket around writing; the call with false at the end closes it.
    follows.WritingBeginEnd(true);
    struct Case {
        bool baseFirst;
        bool associative;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        // Declared before back, so it is destroyed after the offset that may follow it.
        std::unique_ptr<TapeBase> base;
        std::unique_ptr<MdEquid> back;
        bool good = false;
        const auto bytes = model_test::Bytes([&](writer& out) {
            // Once the line is in the stream, the offset can refer to it. Without it the offset
            // comes back with a null base and no link.
            if (c.baseFirst) out.writeObjectPointer(line.get());
            out.writeObjectPointer(&follows);
        });
        model_test::FromBytes(bytes, [&](reader& in) {
            if (c.baseFirst) base.reset(in.readObjectPointer());
            back.reset(dynamic_cast<MdEquid*>(in.readObjectPointer()));
            good = in.good();
        });
        EXPECT_TRUE(good);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->IsAssociative(), c.associative);
        // base is null in the second case, so this line checks both outcomes.
        EXPECT_EQ(back->Base(), base.get());
        EXPECT_EQ(back->curves1.Count(), 1u); // the parts stay either way
    }
    follows.WritingBeginEnd(false);
}

TEST(MdEquid, BadInput) {
    MbCircle circle(MbCartPoint(0, 0), 2);
    // A tail holds a null base, then a byte 1 and a count for either list. The third has count 1
    // with a null part, then three of the four bytes of the second count.
    struct Case {
        std::vector<uint8_t> tail;
        bool good;
    } cases[] = {
        {{0, 1, 0, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}, false}, // a huge count
        {{0, 1, 0, 0}, false},                                  // truncated
        {{0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0}, false},             // a null part is skipped, then short
    };
    for (const Case& k : cases) {
        std::vector<uint8_t> b = EquidHead(1, {1}, 0);
        b.insert(b.end(), k.tail.begin(), k.tail.end());
        bool good = !k.good;
        auto back = ReadBack<MdEquid>(b, 0, &good);
        EXPECT_EQ(good, k.good);
        // An offset left over from bad input must still survive a rebuild.
        if (back) back->Rebuild(nullptr);
    }
    // A kernel curve where a curve object belongs, and a NaN distance.
    std::vector<uint8_t> b = EquidHead(1, {1}, 0);
    // The top-bit version accepts this same pointer; here it makes the stream bad and the base
    // stays null.
    PutPointer(b, &circle);
    b.insert(b.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0});
    bool good = true;
    auto back = ReadBack<MdEquid>(b, 0, &good);
    EXPECT_FALSE(good);
    if (back) {
        EXPECT_FALSE(back->Base());
    }
    std::vector<uint8_t> nan = EquidHead(std::numeric_limits<float>::quiet_NaN(), {1}, 0);
    // The rest is well formed, a null base and two empty lists, so the error can come from the
    // distance alone.
    nan.insert(nan.end(), {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0});
    good = true;
    back = ReadBack<MdEquid>(nan, 0, &good);
    EXPECT_FALSE(good);
    if (back) {
        EXPECT_EQ(back->distance1, 0.0f);
    }
}

}  // namespace equid_test
