/*
 * Checks how a dimension text line joins its separately set parts into one displayed string, and
 * how it is stored. The setters fill prefix, symbol, nominal, tolerance and unit;
 * CreateNormalTextLine then yields the joined text together with modifiers that mark positions in
 * it. The stream test writes a line to bytes, reads it back, and edits those bytes to imitate the
 * layouts of older format versions.
 */
#include <gtest/gtest.h>

#include "drawing/dimensions/dim_text.h"
#include "tests/drawing/model/model_fixture.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_modifiers.h"
#include "text/engine/te_text.h"

namespace dim_line_test {

namespace {

// The assembled text without structure markers.
std::string Shown(MdDimensionTextLine& q) {
    std::string s;
    for (char c : q.CreateNormalTextLine()->text)
        if (c != '\x01') s += c;
    return s;
}

TEST(MdDimensionTextLine, Assembly) {
    TeBaseText owner(3);
    MdDimensionTextLine q(&owner);
    EXPECT_TRUE(q.is_null());
    q.brackets = 1;
    q.SetStrNominal("12");
    EXPECT_EQ(Shown(q), "(12)");
    q.SetStrUnit("mm");
    EXPECT_EQ(Shown(q), "(12)mm");
    q.brackets = 2;
    // Brackets is a plain field, so writing it cannot by itself discard the text that the previous
    // Shown call assembled; hence the explicit drop.
    q.DropAssembled();
    q.SetStrPrefix("2x");
    EXPECT_EQ(Shown(q), "2x[12]mm");

    // Line flag 0 frames symbol, nominal and tolerance only.
    q.brackets = 0;
    q.lineFlags = MdDimensionTextLine::kFrame;
    q.SetSpecSymbol(1);
    q.CreateStrTolerance("H7");
    TeTextLine* n = q.CreateNormalTextLine();
    const TeModify* b = nullptr;
    const TeModify* e = nullptr;
    for (const TeModify* m : n->modifiers) {
        if (m->kind == teSysB) b = m;
        if (m->kind == teSysE) e = m;
    }
    ASSERT_TRUE(b && e);
    EXPECT_EQ(n->text.substr(0, 2), "2x");
    // Positions index the raw text, markers included: "2x" fills 0 and 1, and one more character
    // stands at 2 before the frame opens.
    EXPECT_EQ(b->position, 3u) << "after the prefix";
    EXPECT_EQ(n->text.substr(e->position, 2), "mm") << "the unit stands outside";

    MdDimensionTextLine symbolOnly(&owner);
    symbolOnly.SetSpecSymbol(3);
    EXPECT_FALSE(symbolOnly.is_null());
    EXPECT_EQ(symbolOnly.GetSpecSymbol(), 3);
    // A symbol given by font and character replaces code 3 and is reported as code 5; the pair
    // itself is read back separately.
    symbolOnly.SetSpecSymbol(std::string("Symbol"), 'D');
    EXPECT_EQ(symbolOnly.GetSpecSymbol(), 5);
    std::string font;
    char c = 0;
    symbolOnly.GetSpecSymbolTypOther(font, c);
    EXPECT_EQ(font, "Symbol");
    EXPECT_EQ(c, 'D');
}

TEST(MdDimensionTextLine, AngleParts) {
    TeBaseText owner(3);
    MdDimensionTextLine q(&owner);
    q.CreateStrNominal("30", "15", "20");
    std::string d, m, s;
    q.GetGMSFromNominal(d, m, s);
    EXPECT_EQ(d, "30");
    EXPECT_EQ(m, "15");
    EXPECT_EQ(s, "20");
}

TEST(MdDimensionTextLine, StreamAndBracketVersions) {
    TeBaseText owner(3);
    MdDimensionTextLine q(&owner);
    q.brackets = 2;
    q.lineFlags = MdDimensionTextLine::kFrame | MdDimensionTextLine::kUser97;
    q.SetStrNominal("12");
    q.CreateStrTolerance("h14");
    q.SetSpecSymbol(1);
    // The base part is written alone only for its length: the full record starts with it, so
    // line.size() is the offset of the mask.
    const auto line = model_test::Bytes([&](writer& out) { TeTextLine::Write(out, &q); });
    const auto whole = model_test::Bytes([&](writer& out) { MdDimensionTextLine::Write(out, &q); });
    ASSERT_GT(whole.size(), line.size() + 3);
    const uint16_t mask = uint16_t(whole[line.size()] | (whole[line.size() + 1] << 8));
    // The bits add up to 0x5036, stored low byte first as 36 50; the brackets byte follows
    // directly.
    EXPECT_EQ(mask, 0x0002 | 0x0004 | 0x0010 | 0x0020 | 0x1000 | 0x4000);
    EXPECT_EQ(whole[line.size() + 2], 2) << "brackets";

    MdDimensionTextLine read{TapeInit{}};
    model_test::FromBytes(whole, [&](reader& in) {
        MdDimensionTextLine::Read(in, &read);
        EXPECT_TRUE(in.good());
        EXPECT_EQ(in.remaining(), 0u);
    });
    EXPECT_EQ(read.brackets, 2);
    EXPECT_EQ(read.lineFlags, q.lineFlags);
    EXPECT_EQ(read.GetSpecSymbol(), 1);
    ASSERT_NE(read.Tolerance(), nullptr);
    EXPECT_EQ(read.Tolerance()->text, "h14");

    // 0x05900053: four bytes of brackets; older: none.
    auto wide = whole;
    const std::size_t at = line.size() + 2;
    // Three zeros after the brackets byte turn 02 into 02 00 00 00, the value 2 as a little-endian
    // four-byte field.
    wide.insert(wide.begin() + at + 1, {0, 0, 0});
    struct Case {
        uint32_t version;
        const std::vector<uint8_t>* bytes;
        int brackets;
    } cases[] = {{0x05900053, &wide, 2}, {0x05900054, &whole, 2}};
    for (const Case& c : cases) {
        MdDimensionTextLine r{TapeInit{}};
        model_test::FromBytes(
            *c.bytes,
            [&](reader& in) {
                MdDimensionTextLine::Read(in, &r);
                EXPECT_TRUE(in.good()) << std::hex << c.version;
                EXPECT_EQ(in.remaining(), 0u);
            },
            c.version);
        EXPECT_EQ(r.brackets, c.brackets);
    }
    // With the brackets byte cut out, the tolerance still has to read as "h14", which shows that
    // the reader consumed nothing in its place.
    auto none = whole;
    none.erase(none.begin() + at);
    MdDimensionTextLine r{TapeInit{}};
    model_test::FromBytes(
        none, [&](reader& in) { MdDimensionTextLine::Read(in, &r); }, 0x05900052);
    EXPECT_EQ(r.brackets, 0);
    EXPECT_EQ(r.Tolerance() ? r.Tolerance()->text : "", "h14");
}

} // namespace

}  // namespace dim_line_test
