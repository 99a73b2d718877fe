// Text tables: stream layout, reading that keeps cells and their items
// together, normalisation after reading, and drawing of table lines.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "documents/style_container.h"
#include "gui/gdc.h"
#include "gui/object_pens.h"
#include "platform/gdi/gdi.h"
#include "tests/text/documents/documents_fixture.h"
#include "text/documents/te_tbl.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_line_objects.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"

namespace table_test {

using namespace tdtest;

namespace {

TeBaseText* Text(const char* s) {
    auto* t = new TeBaseText(10);
    auto* line = new TeTextLine(t);
    t->lines.Add(line);
    if (s && *s) line->SetNewStr(s, true);
    return t;
}

Bytes TableBytes(const TeTbl& t) {
    return z5test::StreamBytes([&](writer& out) { TeTbl::Write(out, &t); });
}

// Returns the table even when reading failed, because the truncation test looks at what was left;
// good, when given, receives the outcome.
std::unique_ptr<TeTbl> ReadTable(const Bytes& bytes, bool* good = nullptr) {
    auto t = std::make_unique<TeTbl>(TapeInit{});
    const bool ok = z5test::ReadStreamBytes(bytes, [&](reader& in) { TeTbl::Read(in, t.get()); });
    if (good) *good = ok;
    return t;
}

} // namespace

// Cells, rectangles and lines open with a byte and a 32-bit count, while the ids have the count
// alone. With one line the stream is 5 + 5 + 4 + 5 + 16 + 2 + 1 = 38 bytes, compared whole.
TEST(TeTblStream, BytesOfATableWithoutCells) {
    TeTbl t;
    t.AddLine(new TeTblLine(1, 2, 3, 4, -2));
    t.SetFlags(0x05);
    Bytes expected;
    PutU8(expected, 1), PutU32(expected, 0); // cells
    PutU8(expected, 1), PutU32(expected, 0); // rectangles; no names
    PutU32(expected, 0);                     // ids
    PutU8(expected, 1), PutU32(expected, 1);
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f}) PutF(expected, v);
    // The type is stored in 16 bits, so -2 is written as 0xFFFE and needs its sign extended when
    // read.
    PutU16(expected, 0xFFFE);
    PutU8(expected, 0x05);
    EXPECT_EQ(TableBytes(t), expected);
    auto back = ReadTable(expected);
    ASSERT_EQ(back->lines.Count(), 1u);
    EXPECT_EQ(back->lines[0]->type, -2); // sign-extended
    EXPECT_EQ(back->Flags(), 0x05);
}

TEST(TeTblStream, CellsComeBackWithRectanglesNamesAndIds) {
    TeTbl t;
    t.AddCell(Text("a"), new TeRectMM{0, 10, 20, 0}, new std::string("first"), 0x8002);
    t.AddCell(Text("b"), new TeRectMM{20, 10, 40, 0}, new std::string(""), 0xFFFF);
    t.AddCell(Text("c"), new TeRectMM{40, 10, 60, 0}, nullptr, 7, 0);  // inserted first
    t.AddCell(Text("d"), new TeRectMM{60, 10, 80, 0}, nullptr, 9, 99); // beyond the count: appended
    const Bytes bytes = TableBytes(t);
    // The tail: ids (u32 count and values), no lines, flags.
    Bytes tail;
    PutU32(tail, 4);
    // Position 0 put c ahead of a and b, and position 99 lies past the end, so the order is c, a,
    // b, d.
    for (uint32_t id : {7u, 0x8002u, 0xFFFFu, 9u}) PutU32(tail, id);
    PutU8(tail, 1), PutU32(tail, 0), PutU8(tail, 0x07);
    ASSERT_GT(bytes.size(), tail.size());
    // The last 26 bytes are compared: 4 + 4 * 4 for the ids, 5 for the empty line list and 1 for
    // the flags, which are 0x07 unless set otherwise.
    EXPECT_EQ(Bytes(bytes.end() - long(tail.size()), bytes.end()), tail);
    auto back = ReadTable(bytes);
    ASSERT_EQ(back->CellCount(), 4u);
    EXPECT_EQ(back->ids[0], 7u);
    EXPECT_EQ(back->names[0], nullptr);
    ASSERT_NE(back->names[1], nullptr);
    EXPECT_EQ(*back->names[1], "first");
    EXPECT_EQ(back->names[2], nullptr); // the empty name is no name
    EXPECT_EQ(*back->rects[3], (TeRectMM{60, 10, 80, 0}));
    EXPECT_EQ(back->cells[1]->lines[0]->text, "a");
}

// The parallel lists of a table must have equal length, so reading keeps just the leading entries
// that are present in all four. The counts written here disagree and the shortest decides: 2
// texts, 3 rectangles, 2 names and 1 id leave one cell.
TEST(TeTblStream, CellsAndTheirItemsStayTogetherInALyingStream) {
    // Two cell slots, the second an object of another class; three
    // rectangles, two names and only one id... the table keeps what
    // describes cell 0 alone.
    auto build = [](int idCount, bool foreign) {
        return z5test::StreamBytes([&](writer& out) {
            std::unique_ptr<TeBaseText> a(Text("one")), b(Text("two"));
            TePictProperty other;
            out << uint8_t(1) << static_cast<unsigned int>(2);
            out.writeObjectPointer(a.get());
            if (foreign)
                out.writeObjectPointer(&other);
            else
                out.writeObjectPointer(b.get());
            out << uint8_t(1) << static_cast<unsigned int>(3);
            for (int i = 0; i < 3; ++i) out << float(i) << float(10) << float(i + 1) << float(0);
            out << std::string("n0") << std::string("n1");
            out << static_cast<unsigned int>(idCount);
            for (int i = 0; i < idCount; ++i) out << static_cast<unsigned int>(100 + i);
            out << uint8_t(1) << static_cast<unsigned int>(0) << uint8_t(7);
        });
    };
    // A foreign object in the second slot ends the cells there even though an id exists for it;
    // without ids no cell is kept at all.
    struct Case {
        int ids;
        bool foreign;
        uint32_t cells;
    } cases[] = {{1, false, 1}, {2, true, 1}, {2, false, 2}, {0, false, 0}};
    for (const Case& c : cases) {
        bool good = false;
        auto t = ReadTable(build(c.ids, c.foreign), &good);
        // Disagreeing counts are not a read failure; the reading still reports success.
        EXPECT_TRUE(good);
        ASSERT_EQ(t->CellCount(), c.cells) << c.ids << c.foreign;
        EXPECT_EQ(t->rects.Count(), c.cells);
        EXPECT_EQ(t->names.Count(), c.cells);
        EXPECT_EQ(t->ids.Count(), c.cells);
        if (c.cells) {
            EXPECT_EQ(t->ids[0], 100u);
            EXPECT_EQ(*t->names[0], "n0");
            EXPECT_EQ(t->cells[0]->lines[0]->text, "one");
        }
    }
}

TEST(TeTblStream, TruncatedStreamsKeepAConsistentTable) {
    TeTbl t;
    for (int i = 0; i < 3; ++i)
        t.AddCell(Text("x"), new TeRectMM{float(i), 1, float(i + 1), 0}, new std::string("n"), unsigned(i));
    t.AddLine(new TeTblLine(0, 0, 3, 0, 0));
    const Bytes all = TableBytes(t);
    // Lengths from the empty stream upwards are tried in steps of 3, so cuts fall in different
    // parts of the layout. Whether the reading succeeded is not checked, only that the four lists
    // stay equally long.
    for (size_t cut = 0; cut < all.size(); cut += 3) {
        auto back = ReadTable(Bytes(all.begin(), all.begin() + long(cut)));
        EXPECT_EQ(back->rects.Count(), back->CellCount());
        EXPECT_EQ(back->names.Count(), back->CellCount());
        EXPECT_EQ(back->ids.Count(), back->CellCount());
    }
}

// The same old number goes to the writing and the reading stream; with it ReadFromFile takes a
// style container ahead of the table. The bytes are put together by hand because WriteToFile
// leaves the container out.
TEST(TeTblStream, OldEntriesStartWithTheirTextStyles) {
    TeTbl t;
    t.AddCell(Text("x"), new TeRectMM{0, 5, 5, 0}, nullptr, 3);
    WsStyleDefinitionContainer local("text user style library", nullptr, true);
    WsStyleDefinitionContainer stored("text user style library", nullptr, true);
    TeBank* bank = DataBank::GetTeBank();
    // The bank now refers to an object on this test's stack, so the previous container has to be
    // set back before the test ends.
    WsStyleDefinitionContainer* previous = bank->SetLocalStyles(&local);
    const uint32_t old = 0x05900000;
    const Bytes bytes = z5test::StreamBytes(
        [&](writer& out) {
            out.writeObjectPointer(&stored);
            TeTbl::Write(out, &t);
        },
        old);
    TeTbl back;
    EXPECT_TRUE(z5test::ReadStreamBytes(
        bytes, [&](reader& in) { EXPECT_TRUE(back.ReadFromFile(in)); }, old));
    EXPECT_EQ(back.CellCount(), 1u);
    EXPECT_EQ(local.AddedContainer(), nullptr); // dropped again
    // Newer entries have none, and writing never writes one.
    const Bytes current = z5test::StreamBytes([&](writer& out) { back.WriteToFile(out); });
    EXPECT_EQ(current, TableBytes(back));
    bank->SetLocalStyles(previous);
}

// TableGabarit joins the cells' rectangles and ignores lines, hence the empty extent at first.
// IsEmpty returns true when there is content: a line of 50 mm or a cell with text gives true,
// while a line of about 0.007 mm with an empty cell gives false.
TEST(TeTbl, ExtentAndContent) {
    TeTbl t;
    t.AddLine(new TeTblLine(0, 0, 50, 0, 0));
    EXPECT_EQ(t.TableGabarit(), (TeRectMM{}));
    EXPECT_TRUE(t.IsEmpty()); // a line longer than 0.01 mm is content
    TeTbl dots;
    dots.AddLine(new TeTblLine(1, 1, 1.005f, 1.005f, 0));
    dots.AddCell(Text(""), new TeRectMM{0, 5, 5, 0}, nullptr, 1);
    EXPECT_FALSE(dots.IsEmpty());
    dots.AddCell(Text("x"), new TeRectMM{-3, 9, 2, 1}, nullptr, 2);
    EXPECT_TRUE(dots.IsEmpty());
    EXPECT_EQ(dots.TableGabarit(), (TeRectMM{-3, 9, 5, 0}));
}

TEST(TeTbl, SingleCellTable) {
    TeTbl t(10, 3, 40.0f, 8.0f);
    EXPECT_EQ(t.Flags(), 0x06);
    ASSERT_EQ(t.CellCount(), 1u);
    EXPECT_EQ(*t.rects[0], (TeRectMM{0, 8, 40, 0}));
    EXPECT_EQ(t.ids[0], 0u);
    EXPECT_EQ(t.names[0], nullptr);
    // The text frame is 4 mm narrower than the cell at each side, from 4 to 40 - 4 = 36, and
    // reaches 2 mm beyond it above and below.
    const TeTextFrame& f = *t.cells[0]->frames[0];
    EXPECT_FLOAT_EQ(f.left, 4.0f);
    EXPECT_FLOAT_EQ(f.right, 36.0f);
    EXPECT_FLOAT_EQ(f.top, 10.0f);
    EXPECT_FLOAT_EQ(f.bottom, -2.0f);
    // Of the masked bits, 0x10 and 0x40 must be set and 0x04 and 0x08 clear.
    EXPECT_EQ(t.cells[0]->flags & 0x5C, 0x50);
    ASSERT_EQ(t.lines.Count(), 4u);
    EXPECT_EQ(t.lines[1]->y1, 8.0f);
    EXPECT_EQ(t.lines[3]->type, 3);
    TeTbl copy(t);
    EXPECT_EQ(copy.Flags(), 0x06);
    EXPECT_EQ(copy.lines.Count(), 4u);
    EXPECT_NE(copy.cells[0], t.cells[0]);
}

// ---- normalisation ----------------------------------------------------------

namespace {
// Types are dropped but the order of the lines is kept, so the expected lists below also fix where
// split pieces are put.
std::vector<std::array<float, 4>> Lines(const TeTbl& t) {
    std::vector<std::array<float, 4>> out;
    for (const TeTblLine* l : t.lines) out.push_back({l->x1, l->y1, l->x2, l->y2});
    return out;
}
} // namespace

// Coordinates a few hundredths of a millimetre apart are taken as one edge and moved to the
// largest: 20, 20.02 and 20.05 become 20.05, the tops 10 and 10.05 become 10.05. Cells and lines
// take part together, so a line stays on the border it runs along.
TEST(TeTblReadingEnd, EdgesMeetOnTheLargerValue) {
    TeTbl t;
    t.AddCell(Text(""), new TeRectMM{0, 10, 20, 0}, nullptr, 1);
    t.AddCell(Text(""), new TeRectMM{20.05f, 10.05f, 40, 0}, nullptr, 2);
    t.AddLine(new TeTblLine(20.02f, 10, 20.02f, 0, 0));
    t.ReadingEnd();
    EXPECT_FLOAT_EQ(t.rects[0]->right, 20.05f);
    EXPECT_FLOAT_EQ(t.rects[1]->left, 20.05f);
    EXPECT_FLOAT_EQ(t.rects[0]->top, 10.05f);
    EXPECT_FLOAT_EQ(t.lines[0]->x1, 20.05f);
}

// Lines earlier in the list keep their extent and later ones give way. {15, 0, 5, 0} is ordered to
// 5..15, then loses 5..10 to the line before it. When the earlier line lies inside the later one,
// the later one keeps the part beyond it, 6..10, and the part before it, 0..4, is added at the
// end. A shared end point is no overlap.
TEST(TeTblReadingEnd, CollinearLinesMerge) {
    using L = std::array<float, 4>;
    struct Case {
        const char* what;
        std::vector<L> in;
        std::vector<L> out;
    } cases[] = {
        {"covered line goes", {{0, 0, 10, 0}, {2, 0, 8, 0}}, {{0, 0, 10, 0}}},
        {"later line cut to the part outside",
         {{0, 0, 10, 0}, {15, 0, 5, 0}},
         {{0, 0, 10, 0}, {10, 0, 15, 0}}},
        {"earlier part cut", {{0, 5, 0, 10}, {0, 0, 0, 7}}, {{0, 5, 0, 10}, {0, 0, 0, 5}}},
        {"longer line split around a short one",
         {{4, 0, 6, 0}, {0, 0, 10, 0}},
         {{4, 0, 6, 0}, {6, 0, 10, 0}, {0, 0, 4, 0}}},
        {"parallel lines stay", {{0, 0, 10, 0}, {0, 1, 10, 1}}, {{0, 0, 10, 0}, {0, 1, 10, 1}}},
        {"lines meeting at an end stay", {{0, 0, 5, 0}, {5, 0, 10, 0}}, {{0, 0, 5, 0}, {5, 0, 10, 0}}},
    };
    for (const Case& c : cases) {
        TeTbl t;
        for (const L& l : c.in) t.AddLine(new TeTblLine(l[0], l[1], l[2], l[3], 1));
        t.ReadingEnd();
        EXPECT_EQ(Lines(t), c.out) << c.what;
    }
}

// ---- drawing ----------------------------------------------------------------

namespace {

// The strokes drawn, in device units along x (or y): {from, to} pairs.
std::vector<std::pair<long, long>> Strokes(const std::vector<std::string>& calls, bool alongY) {
    std::vector<std::pair<long, long>> out;
    long at = 0;
    for (const std::string& c : calls) {
        long x = 0, y = 0;
        // The position follows the pen as in GDI: a LineTo starts where the last MoveToEx or
        // LineTo ended. Other calls match neither pattern and are passed over.
        if (std::sscanf(c.c_str(), "MoveToEx(%ld,%ld", &x, &y) == 2) at = alongY ? y : x;
        if (std::sscanf(c.c_str(), "LineTo(%ld,%ld", &x, &y) == 2) {
            out.push_back({at, alongY ? y : x});
            at = alongY ? y : x;
        }
    }
    return out;
}

} // namespace

TEST(TeTblDraw, DashesOfTheDashedTypes) {
    FixedPixels pixels(10.0);
    TeTbl t;
    GDC dc(plat::CreateRecordingDC(300, 300), GDC::AutoDelete);
    using S = std::vector<std::pair<long, long>>;
    // At 10 pixels a millimetre, a 10 mm line is a dash of 1 mm, a gap of 2, a dash of 4, a gap of
    // 2 and a dash of 1; 16 mm gets a second middle dash. At 5 mm there is none and the end dashes
    // grow to 1.5 mm, 2.5 mm is drawn solid, and 1 mm is drawn 2 mm long about its middle.
    struct Case {
        float length;
        S strokes;
    } cases[] = {
        {1.0f, {{-5, 15}}},
        {2.5f, {{0, 25}}},
        {5.0f, {{0, 15}, {35, 50}}},
        {10.0f, {{0, 10}, {30, 70}, {90, 100}}},
        {16.0f, {{0, 10}, {30, 70}, {90, 130}, {150, 160}}},
    };
    for (const Case& c : cases) {
        for (bool vertical : {false, true}) {
            // Drawn from the far end: the line is ordered first.
            TeTblLine line = vertical ? TeTblLine(0, c.length, 0, 0, 5) : TeTblLine(c.length, 0, 0, 0, 3);
            plat::SetRecording(dc.GetHDC(), true);
            plat::TakeRecording(dc.GetHDC());
            PutTblLine(&t, 0, 0, line, dc, nullptr);
            EXPECT_EQ(Strokes(plat::TakeRecording(dc.GetHDC()), vertical), c.strokes) << c.length << vertical;
        }
    }
}

TEST(TeTblDraw, TypesAndPens) {
    ASSERT_TRUE(PenCacheOptContainer::opt);
    GrPen saved[8];
    // Each system pen gets a colour and width that tell its index, so the getters show which pen a
    // type uses: type 5 must give 0x107 and 8, the marks of pen 7. The pens are shared state and
    // are set back below.
    for (int i = 0; i < 8; ++i) {
        saved[i] = PenCacheOptContainer::opt->systemPens[i];
        PenCacheOptContainer::opt->systemPens[i].color = 0x100 + uint32_t(i);
        PenCacheOptContainer::opt->systemPens[i].width = uint8_t(i + 1);
    }
    // Indexed by line type; -1 marks a type without a system pen, which answers colour 0 and width
    // 1.
    const int pens[] = {0, 1, -1, 3, 4, 7, -1, -1};
    for (int type = 0; type < 8; ++type) {
        TeTblLine l(0, 0, 1, 0, type);
        EXPECT_EQ(l.GetColor(), pens[type] < 0 ? 0u : 0x100u + unsigned(pens[type])) << type;
        EXPECT_EQ(l.GetWidth(), pens[type] < 0 ? 1 : pens[type] + 1) << type;
    }
    for (int i = 0; i < 8; ++i) PenCacheOptContainer::opt->systemPens[i] = saved[i];
    // Types 2 and 6 draw nothing; 6 is left alone without a forced colour.
    FixedPixels pixels(10.0);
    TeTbl t;
    GDC dc(plat::CreateRecordingDC(50, 50), GDC::AutoDelete);
    plat::SetRecording(dc.GetHDC(), true);
    for (int type : {2, 6}) {
        for (bool forced : {false, true}) {
            unsigned long colour = 0xFF;
            TeTblLine l(0, 1, 4, 1, type);
            plat::TakeRecording(dc.GetHDC());
            PutTblLine(&t, 0, 0, l, dc, forced ? &colour : nullptr);
            const auto calls = plat::TakeRecording(dc.GetHDC());
            EXPECT_TRUE(Strokes(calls, false).empty()) << type;
            if (type == 6 && !forced) {
                EXPECT_TRUE(calls.empty());
            }
        }
    }
}

// A table's lines are as wide as their pens on paper at the scale they are
// drawn at (at least a pixel), in their pens' colours whichever way they run.
TEST(TeTblDraw, WidthsFollowTheScaleAndColoursThePensInBothDirections) {
    ASSERT_TRUE(PenCacheOptContainer::opt);
    GrPen* pens = PenCacheOptContainer::opt->systemPens;
    const GrPen kept0 = pens[0], kept1 = pens[1];
    const uint32_t main = plat::RGB(0, 0, 200), thin = plat::RGB(200, 0, 0);
    pens[0] = GrPen(main, 1, 0.6f, 0);
    pens[1] = GrPen(thin, 1, 0.18f, 0);
    struct Case {
        double pixelsPerMm;
        int mainWidth, thinWidth;
    };
    // 0.6 mm gives 1.2, 3 and 6 pixels and 0.18 mm gives 0.36, 0.9 and 1.8, which are rounded and
    // held at 1 or more.
    for (const Case& c : {Case{2.0, 1, 1}, Case{5.0, 3, 1}, Case{10.0, 6, 2}}) {
        SCOPED_TRACE(c.pixelsPerMm);
        FixedPixels pixels(c.pixelsPerMm);
        TeTbl t;
        // A main and a thin line each way: across at 10 and 30 mm, down at
        // 10 and 30 mm.
        t.AddLine(new TeTblLine(0, 10, 40, 10, 0));
        t.AddLine(new TeTblLine(0, 30, 40, 30, 1));
        t.AddLine(new TeTblLine(10, 0, 10, 40, 1));
        t.AddLine(new TeTblLine(30, 0, 30, 40, 0));
        const int size = int(45 * c.pixelsPerMm);
        GDC dc(plat::CreateRecordingDC(size, size), GDC::AutoDelete);
        for (TeTblLine* l : t.lines) l->PutLine(&t, &dc, nullptr);
        plat::GdiFlush();
        // The run of the pen's colour across the line at 20 mm along it.
        auto width = [&](bool across, double at, uint32_t colour) {
            const int along = int(20 * c.pixelsPerMm), centre = int(std::lround(at * c.pixelsPerMm));
            int n = 0;
            for (int k = centre - 20; k <= centre + 20; ++k) {
                const uint32_t p = across ? plat::GetPixel(dc.GetHDC(), along, k) : plat::GetPixel(dc.GetHDC(), k, along);
                n += p == colour;
            }
            return n;
        };
        EXPECT_EQ(width(true, 10, main), c.mainWidth);
        EXPECT_EQ(width(true, 30, thin), c.thinWidth);
        EXPECT_EQ(width(false, 10, thin), c.thinWidth);
        EXPECT_EQ(width(false, 30, main), c.mainWidth);
    }
    // No width on paper is drawn a pixel wide; one wider than the page is
    // held at the widest pen and draws without harm.
    for (float mm : {0.0f, 1000.0f}) {
        pens[0] = GrPen(main, 1, mm, 0);
        FixedPixels pixels(10.0);
        TeTbl t;
        TeTblLine l(0, 2, 10, 2, 0);
        // 1000 mm would be 10000 pixels here and is cut to 255.
        EXPECT_EQ(l.DeviceWidth(10.0), mm > 0 ? 255 : 1);
        GDC dc(plat::CreateRecordingDC(100, 60), GDC::AutoDelete);
        PutTblLine(&t, 0, 0, l, dc, nullptr);
        plat::GdiFlush();
        EXPECT_EQ(plat::GetPixel(dc.GetHDC(), 50, 20), main);
    }
    pens[0] = kept0;
    pens[1] = kept1;
}

TEST(TeTblDraw, PixelsOfADashedLineInMillimetres) {
    FixedPixels pixels(4.0); // 4 pixels a millimetre
    TeTbl t;
    GDC dc(plat::CreateRecordingDC(60, 20), GDC::AutoDelete);
    unsigned long black = 0;
    TeTblLine l(1, 2, 11, 2, 3); // 10 mm: dashes of 1, 4 and 1 mm, gaps of 2 mm
    PutTblLine(&t, 0, 0, l, dc, &black);
    // Row 8 is the line's y of 2 mm. The line starts at 1 mm, so its dashes cover 1 to 2, 4 to 8
    // and 10 to 11 mm, and the samples lie clear of their ends.
    auto dark = [&](float mm) { return plat::GetPixel(dc.GetHDC(), int(std::lround(mm * 4)), 8) == 0; };
    EXPECT_TRUE(dark(1.5f));   // first dash
    EXPECT_FALSE(dark(3.0f));  // gap
    EXPECT_TRUE(dark(6.0f));   // middle dash
    EXPECT_FALSE(dark(9.0f));  // gap
    EXPECT_TRUE(dark(10.5f));  // last dash
    EXPECT_FALSE(dark(12.0f)); // beyond the end
}

TEST(TeTbl, DeviceUnitsRoundHalfAwayFromZero) {
    FixedPixels pixels(2.0);
    TeTbl t;
    long X = 0, Y = 0;
    // 2.5 pixels become 3 and -2.5 become -3; the table keeps the sign of y, where the view flips
    // it.
    t.MMToWindowCoord(1.25f, -1.25f, X, Y);
    EXPECT_EQ(X, 3);
    EXPECT_EQ(Y, -3);
    TeMatrix m(100, 200, 1100, 200, 100, 1200);
    // The matrix cuts the fraction of the final position instead of rounding it: 100 + 2.7 gives
    // 102 and 200 - 3.9 = 196.1 gives 196.
    m.MMToWindowCoord(2.7f, -3.9f, X, Y);
    EXPECT_EQ(X, 102);
    EXPECT_EQ(Y, 196);
}

TEST(TeTblDraw, DamagedLengthsDrawOneStroke) {
    FixedPixels pixels(1.0);
    TeTbl t;
    GDC dc(plat::CreateRecordingDC(50, 50), GDC::AutoDelete);
    plat::SetRecording(dc.GetHDC(), true);
    // The dash pattern repeats every 6 mm, so 700000 mm would ask for over 100000 strokes, and no
    // usable count follows from 1e30 or NaN. Such a line is drawn as one stroke.
    for (float far : {1e30f, std::nanf(""), 700000.0f}) {
        TeTblLine l(0, 1, far, 1, 3);
        plat::TakeRecording(dc.GetHDC());
        PutTblLine(&t, 0, 0, l, dc, nullptr);
        EXPECT_EQ(Strokes(plat::TakeRecording(dc.GetHDC()), false).size(), 1u) << far;
    }
    long X = 0, Y = 0;
    // The result is held at a thousand million either way, because converting a float that does
    // not fit the integer type is undefined in C++.
    t.MMToWindowCoord(1e30f, -1e30f, X, Y);
    EXPECT_EQ(X, 1000000000L);
    EXPECT_EQ(Y, -1000000000L);
}

}  // namespace table_test
