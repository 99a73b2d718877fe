// Vector font output from small fonts made by the test's own writer.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/gdc.h"
#include "gui/vector_font.h"
#include "platform/gdi/gdi.h"
#include "tests/gui/pens/fnt_writer.h"
#include "tests/support/temp_dir.h"

namespace vector_font_test {

namespace {

using fnttest::FontSpec;
using fnttest::Glyph;

// A drawing context that logs the moves and lines it is asked for.
class LogGDC : public GDC {
public:
    // NoAutoDelete leaves the device context to the fixture, whose destructor deletes it itself.
    explicit LogGDC(plat::HDC dc) : GDC(dc, NoAutoDelete) {}
    using GDC::LineTo;
    using GDC::MoveTo;
    // The call is logged and then passed on, so the base class still carries out the move and its
    // result is returned unchanged.
    bool MoveTo(long x, long y) override {
        log.push_back("M " + std::to_string(x) + " " + std::to_string(y));
        return GDC::MoveTo(x, y);
    }
    bool LineTo(long x, long y) override {
        log.push_back("L " + std::to_string(x) + " " + std::to_string(y));
        return GDC::LineTo(x, y);
    }
    std::vector<std::string> log;
};

// Strokes are pairs of steps that add up from the character's origin, and -128 makes the next pair
// a move. In A the steps (0, 0), (3, 4), (1, 1), (2, -5) reach (0, 0), (3, 4), (4, 5), (6, 0). The
// number after the strokes is the character width, which the underline test relies on.
FontSpec ThreeGlyphs() {
    FontSpec s;
    s.glyphs = {
        Glyph{{-128, 0, 0, 3, 4, -128, 1, 1, 2, -5}, 5}, // A
        Glyph{{-128, 1, 0, 0, 2}, 4},                    // B
        Glyph{{}, 3},                                    // C: no strokes
    };
    return s;
}

class VectorFont : public ::testing::Test {
protected:
    VectorFont() : dc_(plat::CreateRecordingDC(300, 300)), gdc_(dc_) {}
    // The order matters: a font cannot be deleted while it is selected, so the stock font goes in
    // before the test's fonts are deleted, and the context they were selected into goes last.
    ~VectorFont() override {
        for (int slot : slots_) FreeVectorFont(slot);
        gdc_.SelectFont(static_cast<plat::HFONT>(plat::GetStockObject(plat::SYSTEM_FONT)));
        for (plat::HFONT f : fonts_) plat::DeleteObject(f);
        plat::DeleteDC(dc_);
    }

    // Registers the font under a face of its own and selects it.
    std::string Install(const std::vector<uint8_t>& data) {
        // The counter is static and goes on across tests, so a face name is not used twice in one
        // run and a font registered earlier cannot stand in for the one under test.
        std::string face = "Z5Vec" + std::to_string(next_++);
        std::string path = (dir_.path() / (face + ".fnt")).string();
        EXPECT_TRUE(fnttest::WriteFile(path, data));
        EXPECT_TRUE(RegisterVectorFontFile(face, path));
        return face;
    }
    void Select(const std::string& face, int height, int width = 0, bool italic = false,
                bool underline = false) {
        plat::LOGFONT lf;
        lf.lfHeight = height;
        lf.lfWidth = width;
        lf.lfItalic = italic;
        lf.lfUnderline = underline;
        // std::string::copy writes no terminating null, so the limit keeps the last element of
        // lfFaceName out of the copy.
        face.copy(lf.lfFaceName, plat::LF_FACESIZE - 1);
        plat::HFONT f = plat::CreateFontIndirectA(lf);
        fonts_.push_back(f);
        gdc_.SelectFont(f);
    }
    int Catch(float angle = 0) {
        // The slot is made from the font selected at this moment, so Select has to come first. A
        // refusal is -1 and is not recorded, which leaves the destructor only real slots to free.
        int slot = CatchVectorFont(gdc_, angle);
        if (slot >= 0) slots_.push_back(slot);
        return slot;
    }
    std::vector<std::string> Draw(int slot, unsigned char code, int x, int y) {
        // Emptying the log first makes the result hold the calls of this one character.
        gdc_.log.clear();
        OutSymbolStruct s{slot, x, y, code};
        VectorSymbolOut(s);
        return gdc_.log;
    }

    z5test::TempDir dir_;
    // Members are built in the order of declaration, and gdc_ is built from dc_, so dc_ must stay
    // above it.
    plat::HDC dc_;
    LogGDC gdc_;
    std::vector<plat::HFONT> fonts_;
    std::vector<int> slots_;
    static inline int next_ = 0;
};

using Log = std::vector<std::string>;

TEST_F(VectorFont, StrokesOfByteData) {
    Select(Install(fnttest::BuildFont(ThreeGlyphs())), -10);
    int slot = Catch();
    ASSERT_GE(slot, 0);
    // Font y grows down the cell and is mirrored; pen-up -128 moves.
    EXPECT_EQ(Draw(slot, 'A', 100, 100), (Log{"M 100 100", "L 103 96", "M 104 95", "L 106 100"}));
    // The steps (1, 0) and (0, 2) add up to (1, 2), and the mirrored y gives 20 - 2 = 18.
    EXPECT_EQ(Draw(slot, 'B', 10, 20), (Log{"M 11 20", "L 11 18"}));
    EXPECT_EQ(Draw(slot, 'C', 10, 20), Log{});
    // Outside dfFirstChar..dfLastChar: the default character (A).
    EXPECT_EQ(Draw(slot, 'Z', 100, 100), Draw(slot, 'A', 100, 100));
    // '@' is the code just below 'A', so this covers the lower end of the range as 'Z' covers the
    // upper one.
    EXPECT_EQ(Draw(slot, '@', 100, 100), Draw(slot, 'A', 100, 100));
}

TEST_F(VectorFont, WordDataAndTruncationTowardZero) {
    FontSpec s;
    s.pixHeight = 200; // word data
    s.ascent = 150;
    s.avgWidth = 100;
    s.words = true;
    // In word data the pen-up mark is -32768 instead of -128, which leaves -128 free to be an
    // ordinary step.
    s.glyphs = {Glyph{{-32768, -3, 0, 3, -1, -32768, 300, 0}, 9}};
    s.last = 'A';
    // The scales come from the requested size over the font's own: width 50 / 100 and height 200 /
    // 200.
    Select(Install(fnttest::BuildFont(s)), -200, 50); // sx 0.5, sy 1
    int slot = Catch();
    ASSERT_GE(slot, 0);
    // x -1.5 becomes -1, not -2; 301 * 0.5 = 150.5 becomes 150.
    EXPECT_EQ(Draw(slot, 'A', 0, 50), (Log{"M -1 50", "L 0 51", "M 150 51"}));
}

TEST_F(VectorFont, ItalicSlantsByTheTangentOf15Degrees) {
    FontSpec s;
    s.glyphs = {Glyph{{-128, 0, -1}, 5}};
    s.last = 'A';
    std::string face = Install(fnttest::BuildFont(s));
    // The large scale makes the slant measurable: at one unit per font unit 0.2679 would be cut to
    // 0 and italic would look like upright.
    Select(face, -1000); // 100 device units per font unit
    int upright = Catch();
    Log plain = Draw(upright, 'A', 1000, 1000);
    Select(face, -1000, 0, true);
    int italic = Catch();
    Log slanted = Draw(italic, 'A', 1000, 1000);
    // The point lies at y -1, which the mirror turns downwards: 1000 + 1 * 100.
    EXPECT_EQ(plain, Log{"M 1000 1100"});
    EXPECT_EQ(slanted, Log{"M 1026 1100"}); // 100 * 0.2679
}

TEST_F(VectorFont, UnderlineAndTheCurrentPoint) {
    FontSpec s = ThreeGlyphs();
    s.glyphs[1].strokes = {2, 0}; // no pen-up first: a line from the current point
    Select(Install(fnttest::BuildFont(s)), -10, 0, false, true);
    int slot = Catch();
    ASSERT_GE(slot, 0);
    // An empty character draws its underline alone: at ascent + 2, width + 1.
    EXPECT_EQ(Draw(slot, 'C', 50, 50), (Log{"M 50 40", "L 54 40"}));
    // B's step comes first and starts without a move. The underline then starts again at the
    // character's origin, not where the stroke ended, and runs 4 + 1 units to x 55.
    EXPECT_EQ(Draw(slot, 'B', 50, 50), (Log{"L 52 50", "M 50 40", "L 55 40"}));
}

TEST_F(VectorFont, SlotsAreReused) {
    Select(Install(fnttest::BuildFont(ThreeGlyphs())), -10);
    // Catch is bypassed here because it would record the slot, and the destructor would then free
    // it a second time.
    int first = CatchVectorFont(gdc_, 0);
    ASSERT_GE(first, 0);
    FreeVectorFont(first);
    int again = CatchVectorFont(gdc_, 0);
    EXPECT_EQ(again, first);
    int second = Catch();
    // The slot is still in use at this point, so the next font has to get another one.
    EXPECT_NE(second, again);
    FreeVectorFont(again);
}

TEST_F(VectorFont, OtherFontsAreRefused) {
    // The count is taken before the refusals, to show afterwards that a refused font has not used
    // up a slot.
    int slots = VectorFontSlotCount();
    Select("Liberation Sans", -12); // an outline font
    EXPECT_EQ(Catch(), -1);
    Select("NoSuchFace", -12);
    EXPECT_EQ(Catch(), -1);
    EXPECT_EQ(VectorFontSlotCount(), slots);
    EXPECT_FALSE(RegisterVectorFontFile("Missing", (dir_.path() / "none.fnt").string()));
    // There is no expectation on these two calls: the test passes if they return at all for a
    // negative slot and for one far above the count.
    Draw(-1, 'A', 0, 0); // bad slots draw nothing
    Draw(100000, 'A', 0, 0);
}

TEST_F(VectorFont, DamagedFontsAreRefusedAtCatch) {
    const std::vector<uint8_t> good = fnttest::BuildFont(ThreeGlyphs());
    using Damage = void (*)(std::vector<uint8_t>&);
    struct Case {
        const char* what;
        Damage damage;
    } cases[] = {
        {"bits offset past the end",
         [](auto& d) { fnttest::Put32(d, fnttest::kOffBits, uint32_t(d.size() + 1)); }},
        {"no stroke data", [](auto& d) { fnttest::Put32(d, fnttest::kOffBits, 0); }},
        {"first above last", [](auto& d) { d[fnttest::kOffFirst] = 'D'; }},
        {"default out of range", [](auto& d) { d[fnttest::kOffDefault] = 3; }},
        {"pixel height 0", [](auto& d) { fnttest::Put16(d, fnttest::kOffPixHeight, 0); }},
        {"average width 0", [](auto& d) { fnttest::Put16(d, fnttest::kOffAvgWidth, 0); }},
        {"table past the end", [](auto& d) { d[fnttest::kOffLast] = 'z'; }},
        {"truncated header", [](auto& d) { d.resize(100); }},
        {"unknown version", [](auto& d) { fnttest::Put16(d, fnttest::kOffVersion, 0x0100); }},
        {"raster font", [](auto& d) { fnttest::Put16(d, 66, 0); }},
    };
    int slots = VectorFontSlotCount();
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        // Each case damages a fresh copy, so a refusal can be put down to that one change.
        c.damage(bad);
        // Install expects registration to succeed even for damaged data, so the refusal has to
        // come from the catch.
        Select(Install(bad), -10);
        EXPECT_EQ(Catch(), -1) << c.what;
    }
    EXPECT_EQ(VectorFontSlotCount(), slots);
}

TEST_F(VectorFont, CharactersOutsideTheDataDrawNothing) {
    // B's strokes are said to run far past the end of the file.
    std::vector<uint8_t> data = fnttest::BuildFont(ThreeGlyphs());
    // Table entries take four bytes here, so 2 * 4 reaches the third one. A character ends where
    // the next one's offset begins.
    fnttest::Put16(data, fnttest::kHeaderV2 + 2 * 4, 0xFFF0); // C's offset ends B
    Select(Install(data), -10);
    int slot = Catch();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(Draw(slot, 'B', 0, 0), Log{});
    // A ends at B's offset, which was not changed, so its two moves and two lines are still drawn.
    EXPECT_EQ(Draw(slot, 'A', 100, 100).size(), 4u);

    // Word data of an odd length.
    FontSpec s;
    s.pixHeight = 200;
    s.words = true;
    s.last = 'A';
    s.glyphs = {Glyph{{-32768, 1, 1}, 3}};
    std::vector<uint8_t> odd = fnttest::BuildFont(s);
    size_t table = fnttest::kHeaderV2;
    // A's data is three words, 6 bytes. An end of 5 cuts the last word in half, and the whole
    // character is dropped rather than the part that would fit.
    fnttest::Put16(odd, table + 4, 5); // the end of A: 5 bytes
    Select(Install(odd), -200);
    int words = Catch();
    ASSERT_GE(words, 0);
    EXPECT_EQ(Draw(words, 'A', 0, 0), Log{});
}

TEST_F(VectorFont, VersionThreeTablesAndRotation) {
    FontSpec s = ThreeGlyphs();
    s.version = 0x0300;
    Select(Install(fnttest::BuildFont(s)), -10);
    // The angle is in radians.
    int slot = Catch(float(3.14159265358979 / 6));
    ASSERT_GE(slot, 0);
    // 30 degrees after the mirror: (1, 0) -> (0.866, 0.5), (1, 2) -> (1.866, -1.232).
    EXPECT_EQ(Draw(slot, 'B', 10, 20), (Log{"M 10 20", "L 11 18"}));
}

} // namespace

}  // namespace vector_font_test
