/*
 * Checks the conversion of a text engine table (TeTbl) into a drawing annotation and back, and
 * what the annotation does with its lines, cell rectangles and texts. Most tests build a small
 * table with TwoCells, construct an MdBaseTable from it and look at the arrays directly. Texts and
 * rectangles are parallel arrays paired by index, while the extent comes from the lines alone. The
 * last test also assembles streams by hand to fix the order of the record.
 */
#include <gtest/gtest.h>

#include <memory>

#include "drawing/annotations/base_table.h"
#include "storage/membuf.h"
#include "tests/drawing/annotations/ann_fixture.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace base_table_test {

using namespace ann_test;

namespace {

// Two cells side by side framed by lines of the given kinds.
std::unique_ptr<TeTbl> TwoCells(std::initializer_list<int> kinds) {
    auto t = std::make_unique<TeTbl>();
    float x = 0;
    // The lines are vertical, 5 apart and 10 high, while each cell is 10 wide. Four lines thus end
    // at x = 15, short of the second cell's right edge at 20, which lets a test tell the extent of
    // the lines from that of the cells.
    for (int kind : kinds) {
        t->AddLine(new TeTblLine(x, 0, x, 10, kind));
        x += 5;
    }
    for (int i = 0; i < 2; ++i) {
        auto* text = new TeText(1);
        t->AddCell(text, new TeRectMM{float(10 * i), 10, float(10 * i + 10), 0}, nullptr, 0);
    }
    return t;
}

TEST(MdBaseTable, LineKindsMapToStylesAndBack) {
    struct Case {
        unsigned kind;
        uint16_t style;
        int back;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 3, 3}, {4, 4, 4}, {5, 7, 5}, {6, 0x4001, 6}, {9, 1, 1}};
    // The mapping is not one to one: kinds 2 and 9 fall to style 1 and come back as kind 1,
    // whereas 5 and 6 have styles of their own and survive the round trip.
    for (const Case& c : cases) {
        EXPECT_EQ(TransformTableLineStyle(c.kind).GetValue(), c.style) << c.kind;
        EXPECT_EQ(TableLineKind(TransformTableLineStyle(c.kind)), c.back) << c.kind;
    }
    // A style that no kind maps to also comes back as kind 1.
    EXPECT_EQ(TableLineKind(WsStyleId(2, WsStyleId::wsOptionStyle)), 1);
}

TEST(MdBaseTable, ConvertsAndGivesBack) {
    auto t = TwoCells({0, 2, 5, 6});
    t->SetFlags(0x05);
    MdBaseTable table(MbPlacement(MbCartPoint(3, 4), MbVector(1, 0), MbVector(0, 1)), *t);
    EXPECT_EQ(table.GetObjType(), mdt_BaseTable);
    ASSERT_EQ(table.lines.Count(), 4u);
    ASSERT_EQ(table.texts.Count(), 2u);
    EXPECT_EQ(table.lines[2]->style, WsStyleId(7, WsStyleId::wsOptionStyle));
    EXPECT_EQ(table.lines[0]->endTerminator, kNoTerminator);
    // The text's origin is compared with the cell's text point as it is: it lies in the table's
    // local frame, without the table's own origin (3, 4).
    const TeCoordMM d = t->cells[1]->GetDistTxt();
    ExpectPoint(table.texts[1]->GetPlacement().GetOrigin(), d.x, d.y);
    // The annotation holds its own text object, not the one of the source table.
    EXPECT_NE(table.texts[1]->GetText(), t->cells[1]);
    EXPECT_EQ(*table.rects[1], (TeRectMM{10, 10, 20, 0}));
    // The extent holds the lines only: x 0..15, y 0..10.
    MbRect box;
    // The local extent also leaves out the table's origin, so x starts at 0 and not at 3.
    table.GetLocalGabarit(box);
    EXPECT_NEAR(box.xmin, 0, 1e-6);
    EXPECT_NEAR(box.xmax, 15, 1e-6);

    TeTbl back;
    table.CopyTo(back);
    EXPECT_EQ(back.Flags(), 0x05);
    ASSERT_EQ(back.lines.Count(), 4u);
    EXPECT_EQ(back.lines[1]->type, 1); // kind 2 comes back as 1
    EXPECT_EQ(back.lines[2]->type, 5);
    EXPECT_EQ(back.lines[3]->type, 6);
    EXPECT_EQ(back.lines[3]->x1, 15.0f);
    ASSERT_EQ(back.cells.Count(), 2u);
    EXPECT_EQ(*back.rects[0], (TeRectMM{0, 10, 10, 0}));
}

TEST(MdBaseTable, CopiesAreDeepAndMirrorsMoveOnlyThePlacement) {
    auto t = TwoCells({0, 0});
    auto table = std::make_unique<MdBaseTable>(MbPlacement(), *t);
    std::unique_ptr<PrObject> copy(table->Duplicate());
    auto* c = static_cast<MdBaseTable*>(copy.get());
    EXPECT_NE(c->lines[0], table->lines[0]);
    EXPECT_NE(c->texts[0], table->texts[0]);
    EXPECT_NE(c->rects[0], table->rects[0]);
    // The source is destroyed before the copy's contents are read, so a line or text still shared
    // between the two would be dangling here.
    table.reset();
    ExpectPoint(Limit(*c->lines[1], 2), 5, 10); // the copy survives its source

    const MbCartPoint before = c->texts[1]->GetPlacement().GetOrigin();
    // Lines and texts are stored in the table's local frame. Mirroring makes the placement
    // left-handed and must not touch them as well, or they would be mirrored twice.
    c->Transform(MirrorY(), MirrorY());
    EXPECT_TRUE(c->GetPlacement().IsLeft());
    ExpectPoint(c->texts[1]->GetPlacement().GetOrigin(), before.x, before.y);
    ExpectPoint(Limit(*c->lines[1], 2), 5, 10);
}

TEST(MdBaseTable, NoLinesEmptyExtentNotPaintedUnderAClip) {
    auto t = TwoCells({});
    MdBaseTable table(MbPlacement(), *t);
    MbRect box;
    table.GetLocalGabarit(box);
    EXPECT_FALSE(IsAnnRectNotEmpty(box));
    model_test::PaintScope scope(1.0);
    // The clip is far larger than the two cells, so it is the empty extent, not the position, that
    // keeps the table from being drawn.
    scope.tool.AnnClips().Add(new MbRect(-100, -100, 100, 100));
    bool pushed = false;
    EXPECT_FALSE(table.WillDraw(pushed));
}

TEST(MdBaseTable, OptionChanges) {
    auto t = TwoCells({0});
    MdBaseTable table(MbPlacement(), *t);
    EXPECT_TRUE(table.OptionChanged(7));
    EXPECT_TRUE(table.OptionChanged(8));
    EXPECT_FALSE(table.OptionChanged(6));
    EXPECT_FALSE(table.OptionChanged(14)); // no changed local style
}

// Cells whose text or rectangle is missing are skipped, not dereferenced.
TEST(MdBaseTable, MissingCellsAndLinesAreSkipped) {
    auto t = TwoCells({0, 0});
    MdBaseTable table(MbPlacement(), *t);
    // DetachAt gives the text up to the caller, hence the delete. The null put in its place keeps
    // the other text at index 1, beside its own rectangle.
    delete table.texts.DetachAt(0);
    table.texts.InsertAt(0, nullptr);
    table.rects.Add(new TeRectMM{}); // one rectangle more than texts
    table.lines.Add(nullptr);
    table.SetGabaritDirty();
    table.CalcGabarit();
    TeTbl back;
    table.CopyTo(back);
    // Of the three indices, 0 has no text and 2 has only a rectangle, so index 1 alone makes a
    // cell. The null line is left out, which leaves two.
    EXPECT_EQ(back.cells.Count(), 1u);
    EXPECT_EQ(back.lines.Count(), 2u);
    // Copying drops incomplete pairs from both arrays, so texts and rectangles have equal counts
    // again in the copy.
    MdBaseTable copy(table);
    EXPECT_EQ(copy.texts.Count(), 1u);
    EXPECT_EQ(copy.rects.Count(), 1u);
    model_test::PaintScope scope(1.0);
    table.Out();
}

TEST(MdBaseTable, StreamRoundTripAndHandMadeBytes) {
    auto t = TwoCells({0, 4});
    t->SetFlags(0x03);
    MdBaseTable table(MbPlacement(MbCartPoint(1, 2), MbVector(1, 0), MbVector(0, 1)), *t);
    membuf image;
    {
        writer out(image, 0);
        // Written through a pointer, the object is created anew by the reader, so its class has to
        // be recovered from the stream too; the cast below checks that.
        out.writeObjectPointer(&table);
    }
    {
        reader in(image, 0);
        std::unique_ptr<TapeBase> back(in.readObjectPointer());
        ASSERT_TRUE(in.good());
        auto* r = dynamic_cast<MdBaseTable*>(back.get());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->lines.Count(), 2u);
        EXPECT_EQ(r->lines[1]->style, WsStyleId(4, WsStyleId::wsOptionStyle));
        EXPECT_EQ(r->texts.Count(), 2u);
        EXPECT_EQ(*r->rects[1], (TeRectMM{10, 10, 20, 0}));
        EXPECT_EQ(r->tableFlags, 0x03u);
        ExpectPoint(r->GetPlacement().GetOrigin(), 1, 2);
    }

    // By hand: an empty table whose arrays claim not to own, a huge line
    // count and nothing behind it.
    MdBaseTable empty;
    membuf head;
    {
        writer out(head, 0);
        MdPlGabAnnObj::Write(out, &empty);
    }
    reader hr(head, 0);
    // The base class part is taken from a real object, so the hand-made records below spell out
    // only the table's own fields.
    std::string base(hr.remaining(), '\0');
    base.resize(hr.readBytes(base.data(), base.size()));
    {
        membuf bytes;
        {
            writer out(bytes, 0);
            out.writeBytes(base.data(), base.size());
            // Each array is an ownership byte, a 32-bit count and its elements, in the order
            // lines, rectangles, texts. The 16-bit table flags close the record.
            out.writeU8(0);
            out.writeU32(0); // no lines
            out.writeU8(0);
            out.writeU32(1); // one rectangle
            out << 1.0f << 2.0f << 3.0f << 4.0f;
            out.writeU8(0);
            out.writeU32(0); // no texts
            out.writeU16(0x1234);
        }
        reader in(bytes, 0);
        MdBaseTable r{TapeInit()};
        MdBaseTable::Read(in, &r);
        ASSERT_TRUE(in.good());
        // The ownership byte in the stream was 0, yet the array owns its elements after reading,
        // as it must to free the rectangles the reader created.
        EXPECT_TRUE(r.rects.Owns());
        ASSERT_EQ(r.rects.Count(), 1u);
        EXPECT_EQ(*r.rects[0], (TeRectMM{1, 2, 3, 4}));
        EXPECT_EQ(r.tableFlags, 0x1234u);
    }
    {
        membuf bytes;
        {
            writer out(bytes, 0);
            out.writeBytes(base.data(), base.size());
            out.writeU8(1);
            // The count promises elements that the stream does not hold. Reading has to end in an
            // error with no line added.
            out.writeU32(0xFFFFFFFF);
        }
        reader in(bytes, 0);
        MdBaseTable r{TapeInit()};
        MdBaseTable::Read(in, &r);
        EXPECT_FALSE(in.good());
        EXPECT_EQ(r.lines.Count(), 0u);
    }
}

} // namespace

}  // namespace base_table_test
