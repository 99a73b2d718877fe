// Fonts of the text engine: escapement, character sets, the cache, colours
// and pen widths of text graphics.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gui/gdc.h"
#include "gui/pen_cache.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/registry/registry.h"
#include "gui/object_pens.h"
#include "tests/text/engine/engine_fixture.h"
#include "text/engine/te_fonts.h"

namespace tetest::fonts_test {
namespace {

// Puts the platform family back at the end.
class Family {
public:
    // The family is a global setting; the old value is saved before the body changes it.
    explicit Family(bool nt) : saved_(plat::IsWindowsNT()) { plat::SetWindowsNT(nt); }
    ~Family() { plat::SetWindowsNT(saved_); }

private:
    bool saved_;
};

// Angles go in as radians and come out in tenths of a degree. A quarter turn gives -900; with
// range360 a full turn is added, -900 + 3600 = 2700, and with ccw the sign is kept as 900. NaN
// gives 0.
TEST(TeFonts, Escapement) {
    struct Case {
        float angle;
        bool range360, ccw;
        int expected;
    } cases[] = {
        {float(M_PI / 2), false, false, -900},
        {float(M_PI / 2), true, false, 2700},
        {float(-M_PI / 2), false, false, 900},
        {float(M_PI / 2), false, true, 900},
        {0.0f, false, false, 0},
        {float(M_PI / 2), true, true, 900},
        {std::numeric_limits<float>::quiet_NaN(), false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WinFont::Escapement(c.angle, c.range360, c.ccw), c.expected)
            << c.angle << c.range360 << c.ccw;
    // Huge angles are folded into one turn.
    for (float huge : {1e30f, -1e30f, 3e9f}) {
        // Converting a value such as 1e30 straight to int is undefined, so the angle has to be
        // folded first. The result stays within half a turn either way.
        const int e = WinFont::Escapement(huge, false, false);
        EXPECT_GE(e, -1800);
        EXPECT_LE(e, 1800);
    }
}

// The word at the end of the name selects the set, as in "CYR" and "tur". A name without one, with
// only a trailing blank, or empty gets 1.
TEST(TeFonts, CharacterSetFromTheFaceName) {
    struct Case {
        const char* name;
        unsigned char charset;
    } cases[] = {{"Arial CYR", 204}, {"Times tur", 162}, {"Arial", 1}, {"Arial ", 1}, {"", 1}};
    for (const Case& c : cases) EXPECT_EQ(CharsetByFontName(c.name), c.charset) << c.name;
    plat::LOGFONT lf;
    {
        Family nt(true);
        PrepareLOGFONT(lf, "Arial CYR");
        EXPECT_EQ(lf.lfCharSet, 204);
        EXPECT_EQ(lf.lfQuality, plat::DRAFT_QUALITY);
        EXPECT_EQ(lf.lfClipPrecision, 0x3F);
    }
    {
        Family other(false);
        PrepareLOGFONT(lf, "Arial CYR");
        // In the other family the ending is not used and the set stays 1.
        EXPECT_EQ(lf.lfCharSet, 1);
    }
    // A face longer than the field is cut to 31 characters and terminated.
    const std::string longName(60, 'x');
    PrepareLOGFONT(lf, longName.c_str());
    // With the terminating zero this fills the 32 characters of the field.
    EXPECT_EQ(std::strlen(lf.lfFaceName), 31u);
}

class FontCacheTest : public EngineTest {
protected:
    // The cache is shared by the whole process. It is emptied before and after each test so that
    // counts start from zero.
    FontCacheTest() { WindowsFontsSaver::Get().Clear(); }
    ~FontCacheTest() override { WindowsFontsSaver::Get().Clear(); }
    TeTsMod State(float height) {
        TeTsMod s;
        s.ext = {1, height, 1.0f, 7.0f};
        s.fontName = "Liberation Sans";
        return s;
    }
};

TEST_F(FontCacheTest, ColourAndUnderlineShareAFontResolutionDoesNot) {
    WindowsFontsSaver& cache = WindowsFontsSaver::Get();
    float extra;
    bool tt;
    TeTsMod a = State(3.5f);
    plat::HFONT fa = cache.GetFont(a, extra, tt, 0, 1);
    TeTsMod b = a;
    b.colour = 0xFF;
    b.Set(kTeUnderline, true);
    // Colour and underline are not part of what identifies a font, so the same handle comes back
    // and no entry is added.
    EXPECT_EQ(cache.GetFont(b, extra, tt, 0, 1), fa);
    EXPECT_EQ(cache.Count(), 1u);
    {
        // The pixel size does identify a font. The old size returns at the end of this block,
        // which lets the first font be found again below.
        FixedPixels other(0.1);
        EXPECT_NE(cache.GetFont(a, extra, tt, 0, 1), fa);
    }
    EXPECT_EQ(cache.Count(), 2u);
    // The most recent is at the front.
    EXPECT_EQ(cache.GetFont(a, extra, tt, 0, 1), fa);
    EXPECT_EQ(cache.fonts[0]->font, fa);
}

TEST_F(FontCacheTest, SelectedFontsStayAndUnusedGo) {
    WindowsFontsSaver& cache = WindowsFontsSaver::Get();
    float extra;
    bool tt;
    // Heights 1 to 51 give 51 different fonts, all held as selected.
    for (int i = 0; i < 51; ++i)
        cache.SelectFont(cache.GetFont(State(1.0f + float(i)), extra, tt, 0, 1), true);
    ASSERT_EQ(cache.Count(), 51u);
    cache.GetFont(State(100.0f), extra, tt, 0, 1);
    // The others are all selected, so none can be removed and the cache grows past 51.
    EXPECT_EQ(cache.Count(), 52u);
    for (WinFont* f : cache.fonts) cache.SelectFont(f->font, false);
    cache.GetFont(State(200.0f), extra, tt, 0, 1);
    // Once nothing is selected, the next new font makes the cache shrink again.
    EXPECT_LE(cache.Count(), 51u);
}

TEST_F(FontCacheTest, OutlineAndRasterFonts) {
    WindowsFontsSaver& cache = WindowsFontsSaver::Get();
    float extra;
    bool tt;
    TeTsMod italic = State(3.5f);
    italic.Set(kTeItalic, true);
    cache.GetFont(italic, extra, tt, 0, 1);
    EXPECT_TRUE(tt);
    EXPECT_TRUE(cache.trueTypeSeen);
    plat::SetTrueTypeFonts(false);
    // Outline fonts made earlier would still be found after the switch, so the cache has to be
    // emptied. The flag is cleared separately to show that a raster font does not set it.
    cache.Clear();
    cache.trueTypeSeen = false;
    auto text = MakeText({"abc"});
    TeTextLine& line = *text->lines[0];
    Style().InitFlags(kTeItalic);
    line.InitDrawStyle(nullptr);
    float w, h;
    line.GetExtent("abc", w, h);
    EXPECT_FALSE(FontDC::Get()->trueType);
    // An italic raster font is measured upright and shifted left.
    EXPECT_FLOAT_EQ(FontDC::Get()->xOffset, -3.5f / 8);
    EXPECT_GT(w, 0.0f);
    EXPECT_GT(h, 0.0f);
    EXPECT_FALSE(cache.trueTypeSeen);
    // The switch is global and is turned back by hand; emptying the cache keeps the raster fonts
    // from later tests.
    plat::SetTrueTypeFonts(true);
    cache.Clear();
}

TEST(TeFonts, TextColourByColourType) {
    const int32_t saved = SyVars::colorType;
    SyVars::colorType = 0;
    EXPECT_EQ(SetTrueTextColor(0x123456, nullptr), 0u); // no strict colour: black
    SyVars::colorType = 3;
    EXPECT_EQ(SetTrueTextColor(0x123456, nullptr), 0x123456u);
    SyVars::colorType = saved;
}

TEST(TeFonts, PenWidthOfTextGraphics) {
    TestOptions options;
    PenCacheOptContainer pens;
    // Pen 0 is the thick one and pen 1 the thin one; different widths show which was chosen.
    pens.systemPens[0].width = 3;
    pens.systemPens[1].width = 1;
    // The screen: the thin pen below 10 mm, the thick one from it.
    EXPECT_EQ(TextLinePenWidth(5.0f, 1.0f), 1);
    EXPECT_EQ(TextLinePenWidth(10.0f, 1.0f), 3);
    // From here the width is computed from the text height and the pixel size instead of being
    // taken from the system pens.
    options.lineWidthSystem = false;
    FixedPixels pixels(0.25);
    // round(20 * 1 * 0.0714 * 4) = round(5.712)
    EXPECT_EQ(TextLinePenWidth(20.0f, 1.0f), 6);
    EXPECT_EQ(TextLinePenWidth(std::numeric_limits<float>::quiet_NaN(), 1.0f), 0);
}

TEST(TeFonts, ScreenFactorFromTheRegistry) {
    Family nt(true);
    const char* key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontDPI";
    plat::RegKey::Delete(plat::RegRoot::LocalMachine, key);
    // The factor is remembered after it is read, so each change of the registry needs a reset
    // before the next reading.
    ResetRegistryScreenFactor();
    EXPECT_DOUBLE_EQ(GetRegistryScreenFactor(), 1.0);
    plat::RegKey k;
    ASSERT_EQ(plat::RegKey::Create(plat::RegRoot::LocalMachine, key, k), plat::RegOk);
    k.SetDword("LogPixels", 120);
    ResetRegistryScreenFactor();
    // 120 / 96 = 1.25.
    EXPECT_DOUBLE_EQ(GetRegistryScreenFactor(), 1.25);
    // The correction takes off 0.001 for each dot above 96: 120 - 96 = 24, which gives 0.976.
    EXPECT_DOUBLE_EQ(ScreenFontWidthCorrection(), 1.0 - 24 * 0.001);
    plat::RegKey::Delete(plat::RegRoot::LocalMachine, key);
    ResetRegistryScreenFactor();

    // The other family reads a string value of its own key.
    Family other(false);
    const char* settings = "Config\\0001\\Display\\Settings";
    ASSERT_EQ(plat::RegKey::Create(plat::RegRoot::LocalMachine, settings, k), plat::RegOk);
    k.SetString("DPILogicalX", "144");
    // The text "144" is converted to a number first: 144 / 96 = 1.5.
    EXPECT_DOUBLE_EQ(GetRegistryScreenFactor(), 1.5);
    plat::RegKey::Delete(plat::RegRoot::LocalMachine, settings);
    ResetRegistryScreenFactor();
}

void FarRight(float x, float y, long& X, long& Y, TeBaseText* t, TeTrasformStruct* info) {
    DefaultMMToWindowCoord(x, y, X, Y, t, info);
    // Moves everything 9000 pixels to the right of its normal place, beyond the range the other
    // family draws in.
    X += 9000;
}

TEST_F(FontCacheTest, OtherFamilySkipsCharactersOutsideTheDeviceRange) {
    auto text = MakeText({"ab"});
    GDC dc(plat::CreateRecordingDC(20, 20), GDC::AutoDelete);
    TeTransform previous = SetMMToWindowCoord(&FarRight);
    for (bool nt : {true, false}) {
        Family family(nt);
        // Taking the recording also empties it, so only calls of the following Draw are counted.
        plat::TakeRecording(dc.GetHDC());
        text->Draw(&dc, 1.0f, 0.0f, nullptr);
        int outs = 0;
        for (const std::string& c : plat::TakeRecording(dc.GetHDC()))
            if (c.rfind("TextOutAtA(ab,", 0) == 0) ++outs;
        EXPECT_EQ(outs, nt ? 1 : 0) << nt; // one run of both characters
    }
    // The transform is global and would shift the drawing of later tests.
    SetMMToWindowCoord(previous);
    // The device context is declared after the text and destroyed before it, so the text must not
    // keep its pointer.
    text->curGdc = nullptr;
}

} // namespace
}  // namespace tetest::fonts_test
