/*
 * Checks the behaviour that a linear dimension takes from its base classes: stream layout, refusal
 * of damaged streams, option changes, copying, and text placed over an extension line or on a
 * shelf. The tests start from a dimension built by Dim, drive its methods directly and compare
 * bytes, points or texts. The layout test writes one object at successive class levels, so the
 * length of one part gives the offset of the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "drawing/dimensions/lin_dim.h"
#include "drawing/shapes/line_seg_obj.h"
#include "tests/drawing/annotations/ann_fixture.h"
#include "tests/drawing/dimensions/dim_fixture.h"
#include "tests/drawing/model/model_fixture.h"
#include "text/engine/te_text.h"

namespace dimension_test {

using namespace ann_test;
using namespace dim_test;

namespace {

// Measures 20 along x, with the dimension line through (10, 10). Its ends therefore lie at (0, 10)
// and (20, 10), which the expected points below rely on.
std::unique_ptr<MdLinDim> Dim(TestView& view, const char* fit = "") {
    auto d = std::make_unique<MdLinDim>(view, fit);
    d->BaseInit(MbCartPoint(0, 0), MbCartPoint(20, 0));
    MbCartPoint where(10, 10);
    d->InitDimLineAndText(where);
    return d;
}

TEST(MdBaseDimension, StreamLayout) {
    TestView view;
    auto d = Dim(view, "h14");
    // As 16 bits, low byte first, -2 is FE FF.
    d->textPosition = -2;
    const auto head = model_test::Bytes([&](writer& out) { MdVplAnnObj::Write(out, d.get()); });
    const auto base = model_test::Bytes([&](writer& out) { MdBaseDimension::Write(out, d.get()); });
    const auto lin = model_test::Bytes([&](writer& out) { MdBaseLinDim::Write(out, d.get()); });
    // Eight bytes of nominal and one of flags follow the head. The assertion also keeps the
    // indexed reads below inside the vector.
    ASSERT_GT(base.size(), head.size() + 9);
    double nominal = 0;
    std::memcpy(&nominal, &base[head.size()], 8);
    EXPECT_EQ(nominal, 20.0);
    EXPECT_EQ(base[head.size() + 8], d->flags);
    // The text position closes the common part; the designation follows.
    EXPECT_EQ(base[base.size() - 2], 0xFE);
    EXPECT_EQ(base[base.size() - 1], 0xFF);
    // After the base part come two more bytes and the three characters of "h14", with no
    // terminator.
    ASSERT_EQ(lin.size(), base.size() + 2 + 3);
    EXPECT_EQ(std::string(lin.end() - 3, lin.end()), "h14");

    // A position beyond 16 bits is written within them.
    d->textPosition = 100000;
    // 100000 is clamped to 32767, written FF 7F. Plain truncation would leave 0x86A0 and change
    // the sign.
    const auto big = model_test::Bytes([&](writer& out) { MdBaseDimension::Write(out, d.get()); });
    EXPECT_EQ(big[big.size() - 2], 0xFF);
    EXPECT_EQ(big[big.size() - 1], 0x7F);
}

TEST(MdBaseDimension, TruncatedAndForeignStreams) {
    TestView view;
    auto d = Dim(view, "H7");
    const auto whole = model_test::Bytes([&](writer& out) { out.writeObject(d.get()); });
    // The last cut drops a single byte, so even a loss at the very end has to be reported.
    for (std::size_t n : {std::size_t(1), whole.size() / 3, whole.size() / 2, whole.size() - 1}) {
        MdLinDim read{TapeInit{}};
        model_test::FromBytes(std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)), [&](reader& in) {
            in.readObject(&read);
            EXPECT_FALSE(in.good()) << n;
        });
    }
    // A text in place of the dimension line: refused, the line left out.
    MdBaseText foreign(MbPlacement(), 3, "1");
    // Builds the stream by hand up to the place of the dimension line: head, nominal 5.0, flags 0,
    // then an object of the wrong class.
    const auto bad = model_test::Bytes([&](writer& out) {
        MdVplAnnObj::Write(out, d.get());
        out << 5.0 << uint8_t(0);
        out.writeObjectPointer(&foreign);
    });
    MdLinDim read{TapeInit{}};
    model_test::FromBytes(bad, [&](reader& in) {
        MdBaseDimension::Read(in, &read);
        EXPECT_FALSE(in.good());
    });
    EXPECT_EQ(read.dimLine, nullptr);
}

TEST(MdBaseDimension, OptionChangesAndCopies) {
    FitsLibrary lib;
    TestView view;
    auto d = Dim(view, "H7");
    // The reference is kept across OptionChanged, so the new nominal must appear in the same text
    // line.
    MdDimensionTextLine& q = *d->text.FirstLine();
    EXPECT_EQ(Text(q.Nominal()), "20");
    {
        IntOption decimals(&DocDrawOpt::i14079, 3);
        BoolOption zeros(&DocDrawOpt::b14114, true);
        EXPECT_TRUE(d->OptionChanged(13));
        EXPECT_EQ(Text(q.Nominal()), "20,000");
    }
    // The result tells whether the option concerns this dimension: 13 and 1 do, 7 does not.
    EXPECT_TRUE(d->OptionChanged(1));
    EXPECT_FALSE(d->OptionChanged(7));

    std::unique_ptr<PrObject> copy(d->Duplicate());
    auto& c = dynamic_cast<MdLinDim&>(*copy);
    EXPECT_EQ(c.designation, "H7");
    // The copy needs a dimension line of its own; with a shared one, changing or deleting either
    // dimension would reach into the other.
    EXPECT_NE(c.dimLine, d->dimLine);
    ExpectPoint(Limit(*c.dimLine, 2), 20, 10);
    EXPECT_EQ(c.parPoint1, nullptr);
    TestView other;
    MdLinDim assigned(other, "");
    assigned.Assign(*d);
    EXPECT_EQ(assigned.designation, "H7");
    EXPECT_EQ(assigned.nominal, 20);
    ASSERT_NE(assigned.projLine2, nullptr);
    ExpectPoint(Limit(*assigned.projLine2, 1), 20, 0);
    d->SetLayer(7);
    EXPECT_EQ(d->dimLine->GetLayer(), 7);
    EXPECT_EQ(d->projLine1->GetLayer(), 7);
    EXPECT_EQ(d->text.GetLayer(), 7);
}

TEST(MdBaseDimension, TextOverTheExtensionLine) {
    TestView view;
    auto d = Dim(view);
    d->linFlags |= MdLinDim::kTextOnProjLine;
    d->SetTextPlace(3);
    d->Rebuild(nullptr);
    ASSERT_NE(d->zeroText, nullptr) << "the zero on the first extension line";
    EXPECT_EQ(d->dimLineExt, nullptr);
    // The texts stand beyond the dimension line's ends, along the extension
    // lines towards the defining points, turned to stay readable.
    const MbCartPoint own = d->text.GetPlacement().GetOrigin(),
                      zero = d->zeroText->GetPlacement().GetOrigin();
    // The dimension line is at y = 10 and the defining points at y = 0, so a smaller y means the
    // side of the points.
    EXPECT_LT(own.y, 10.0);
    EXPECT_NEAR(zero.x, 0, 5);
    EXPECT_LT(zero.y, 10.0);
    MbRect box;
    d->AddYourGabaritTo(box);
    EXPECT_FALSE(box.IsEmpty());

    // Without a dimension line nothing is placed.
    delete d->dimLine;
    // Cleared right after the delete, so that neither the call below nor the destructor meets a
    // dangling pointer.
    d->dimLine = nullptr;
    const MbPlacement before = d->text.GetPlacement();
    d->PlaceTextOverProjLine(MbCartPoint(20, 0), nullptr, nullptr);
    ExpectPoint(d->text.GetPlacement().GetOrigin(), before.GetOrigin().x, before.GetOrigin().y);
}

TEST(MdBaseDimension, ShelfFollowsItsKnee) {
    FloatOption gap(&DocDrawOpt::f14077, 2.0f);
    TestView view;
    auto d = Dim(view);
    d->shelf = new MdShelf(0, nullptr, nullptr);
    float x = 10;
    // x runs along the dimension line, so 10 puts the start of the leader at its middle, (10, 10).
    d->CalcTextPositionAndDimLineExtension(&x);
    ExpectPoint(Limit(d->shelf->leader, 1), 10, 10);
    d->InitShelf(nullptr, MbCartPoint(25, 30));
    ExpectPoint(Limit(d->shelf->leader, 2), 25, 30);
    MbRect r;
    d->text.GetLocalGabarit(r);
    const double w = r.xmax - r.xmin;
    // The shelf is as long as the text plus the gap of 2 on both sides, and the text starts one
    // gap after the knee, at 25 + 2 = 27.
    EXPECT_NEAR(d->shelf->shelf.seg.GetMetricLength(), w + 4, 1e-6);
    ExpectPoint(d->text.GetPlacement().GetOrigin(), 27, 30);
    // The values are offsets from the start of the leader: (10, 10) plus (5, 0) gives the knee
    // (15, 10).
    d->ChangeShelfParameters(5, 0, nullptr);
    ExpectPoint(Limit(d->shelf->leader, 2), 15, 10);
}

} // namespace

}  // namespace dimension_test
