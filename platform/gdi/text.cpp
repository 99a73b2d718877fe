// Fonts, text metrics and text output.
//
// A LOGFONT is matched to a font file of the Liberation families (for the
// common desktop names, metric-compatible with them) or of DejaVu (every other
// name), found through fontconfig and read with FreeType. Metrics follow the
// rules the system's callers were written against: the cell height is the
// font's Windows ascent plus descent, a negative lfHeight gives the em size
// and a positive one the cell height, and every character advances by its
// design width rounded to whole device pixels (no kerning), so text widths are
// sums of integers and the same on every machine with those fonts.
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "platform/gdi/internal.h"
#include "platform/registry/nocase.h"

namespace plat {

// ---- Code page ----------------------------------------------------------------------

namespace {

// Maps each byte of code page 1251 to its Unicode code point. The lower half is ASCII and is
// filled without iconv, so ASCII text still converts when iconv_open fails; the upper half is then
// U+FFFD throughout.
struct CodePageTable {
    char32_t map[256];
    CodePageTable() {
        for (int i = 0; i < 128; ++i) map[i] = char32_t(i);
        iconv_t cd = iconv_open("UTF-32LE", "CP1251");
        for (int i = 128; i < 256; ++i) {
            map[i] = 0xFFFD; // the one undefined byte (0x98) and any failure
            if (cd == iconv_t(-1)) continue;
            char in[1] = {char(i)};
            unsigned char out[4] = {};
            char* ip = in;
            char* op = reinterpret_cast<char*>(out);
            std::size_t il = 1, ol = 4;
            // One byte must give exactly four output bytes, which ol == 0 confirms. They arrive
            // lowest byte first and are joined by shifts, so the byte order of the machine does
            // not matter: 0xC0 yields 10 04 00 00, which is U+0410.
            if (iconv(cd, &ip, &il, &op, &ol) != std::size_t(-1) && ol == 0)
                map[i] = char32_t(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
            // Returns the converter to its initial state, so that a byte that failed cannot affect
            // the next one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        if (cd != iconv_t(-1)) iconv_close(cd);
    }
};

// Built on the first call, once even when several threads arrive together, and constant
// afterwards, so converting text needs no lock.
const CodePageTable& CodePage() {
    static const CodePageTable table;
    return table;
}

// The lead byte carries the top bits and each following byte six more. U+0410 takes the two-byte
// branch: 0x410 >> 6 is 0x10, giving D0, and the low six bits are 0x10 again, giving 90.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

char32_t CodePageToUnicode(unsigned char c) { return CodePage().map[c]; }

// Converts exactly length bytes, zero bytes included. A Cyrillic letter becomes two bytes, so
// positions in the result do not match positions in the input; measuring and layout therefore work
// on the code page bytes.
std::string CodePageToUtf8(const char* text, std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        AppendUtf8(out, CodePage().map[static_cast<unsigned char>(text[i])]);
    return out;
}

// ---- Font files ------------------------------------------------------------------------

namespace {

// Held around the font lookup, which fills the static tables below, and around loading a glyph
// directly from a shared face. It is not recursive: a thread that holds it must not call
// CurrentFontInstance, which locks it on a cache miss.
std::mutex& FontMutex() {
    static std::mutex m;
    return m;
}

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        FT_Init_FreeType(&l);
        return l;
    }();
    return library;
}

} // namespace

// One font file, opened once for the life of the process. Outside the
// anonymous namespace, as FontInstance (a class of the library) holds one.
struct FaceFile {
    FT_Face face = nullptr;
    cairo_font_face_t* cairoFace = nullptr;
    std::string path, family;
    double unitsPerEm = 2048;
    // Distances in font units. Both ascent and descent are positive, so their sum is the cell
    // height.
    int winAscent = 0, winDescent = 0, lineGap = 0, avgWidth = 0;
    int strikePos = 0, strikeSize = 0;
    bool fixedPitch = false;
    // Glyph index for each code page byte; 0 is the font's own shape for a missing character.
    unsigned glyph[256] = {};
    int advance[256] = {}; // font units
};

namespace {

// Returns the entry for a path and face index, reading the file on the first request. Entries are
// never removed from the table, so FaceFor and FontInstance can keep bare pointers to them. The
// caller must hold FontMutex.
const FaceFile* OpenFace(const std::string& path, int index, const std::string& family) {
    static std::map<std::pair<std::string, int>, std::unique_ptr<FaceFile>> files;
    auto key = std::make_pair(path, index);
    if (auto it = files.find(key); it != files.end()) return it->second.get();
    FT_Face face = nullptr;
    if (!Library() || FT_New_Face(Library(), path.c_str(), index, &face) != 0) return nullptr;
    auto f = std::make_unique<FaceFile>();
    f->face = face;
    f->path = path;
    f->family = family;
    f->unitsPerEm = face->units_per_EM ? face->units_per_EM : 2048;
    f->fixedPitch = FT_IS_FIXED_WIDTH(face);
    // FreeType's general metrics serve until the OS/2 table supplies others. The descender is
    // negative below the base line, hence the sign change; the gap is what the line height has
    // beyond both, such as 2355 - (1854 + 434) = 67.
    f->winAscent = face->ascender;
    f->winDescent = -face->descender;
    f->lineGap = std::max(0, face->height - (face->ascender - face->descender));
    f->avgWidth = int(f->unitsPerEm / 2);
    f->strikePos = int(f->unitsPerEm * 0.26);
    f->strikeSize = std::max(1, int(f->unitsPerEm / 20));
    // FreeType can mark an absent OS/2 table with version 0xFFFF, so a non-null pointer alone is
    // not enough.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xFFFF) {
        if (os2->usWinAscent + os2->usWinDescent > 0) {
            f->winAscent = os2->usWinAscent;
            f->winDescent = os2->usWinDescent;
        }
        auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        // The Windows cell may already cover part of the gap that hhea asks for, and only the rest
        // counts. With a gap of 67, a Windows cell of 2300 and an hhea height of 2288 it is 67 -
        // 12 = 55; a cell taller by more than the gap gives 0.
        if (hhea)
            f->lineGap = std::max(0, int(hhea->Line_Gap) - ((f->winAscent + f->winDescent) -
                                                            (hhea->Ascender - hhea->Descender)));
        if (os2->xAvgCharWidth > 0) f->avgWidth = os2->xAvgCharWidth;
        if (os2->yStrikeoutSize > 0) f->strikeSize = os2->yStrikeoutSize;
        if (os2->yStrikeoutPosition > 0) f->strikePos = os2->yStrikeoutPosition;
    }
    // FT_Get_Char_Index looks codes up in the selected character map, so the Unicode one has to be
    // chosen before the loop.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    for (int i = 0; i < 256; ++i) {
        unsigned g = FT_Get_Char_Index(face, CodePageToUnicode(static_cast<unsigned char>(i)));
        f->glyph[i] = g;
        FT_Fixed adv = 0;
        // Unscaled advances are in font units, so this one table serves every size. If the call
        // fails, adv stays 0 and the character takes no width.
        FT_Get_Advance(face, g, FT_LOAD_NO_SCALE, &adv);
        f->advance[i] = int(adv);
    }
    // The cairo face uses the FT_Face without owning it, so the FT_Face must stay open as long as
    // the cairo face can be drawn with.
    f->cairoFace = cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
    const FaceFile* result = f.get();
    files[key] = std::move(f);
    return result;
}

// The family a face name is drawn with.
std::string FamilyFor(const LOGFONT& lf) {
    // A name that fills all LF_FACESIZE characters has no terminator, so the length is bounded.
    // The name is lowered because the alias table is written in lower case.
    std::string name = LowerAscii(CodePageToUtf8(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE)));
    static const std::pair<const char*, const char*> aliases[] = {
        {"arial", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"},
        {"microsoft sans serif", "Liberation Sans"},
        {"system", "Liberation Sans"},
        {"tahoma", "Liberation Sans"},
        {"ms shell dlg", "Liberation Sans"},
        {"ms shell dlg 2", "Liberation Sans"},
        {"arial cyr", "Liberation Sans"},
        {"times new roman", "Liberation Serif"},
        {"times", "Liberation Serif"},
        {"ms serif", "Liberation Serif"},
        {"times new roman cyr", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},
        {"fixedsys", "Liberation Mono"},
        {"terminal", "Liberation Mono"},
        {"lucida console", "Liberation Mono"},
        {"courier new cyr", "Liberation Mono"},
    };
    for (const auto& [from, to] : aliases)
        if (name == from) return to;
    // The high four bits hold the family, the low two the pitch. Either can ask for fixed width,
    // and fixed width wins over a roman family.
    unsigned family = lf.lfPitchAndFamily & 0xF0;
    bool fixed = (lf.lfPitchAndFamily & 3) == FIXED_PITCH || family == FF_MODERN;
    if (name.empty())
        return fixed ? "Liberation Mono" : family == FF_ROMAN ? "Liberation Serif" : "Liberation Sans";
    // These names are passed on as the caller wrote them, whatever the pitch and family bits say:
    // "DejaVu Sans Condensed" is not reduced to "DejaVu Sans".
    if (name.rfind("liberation ", 0) == 0 || name.rfind("dejavu ", 0) == 0)
        return CodePageToUtf8(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    return fixed ? "DejaVu Sans Mono" : family == FF_ROMAN ? "DejaVu Serif" : "DejaVu Sans";
}

// The layer's own font configuration: the system's font folders and nothing
// else, so that no user or distribution alias changes which file a name
// gets, and the metrics stay the same wherever the font packages are.
FcConfig* FontConfig() {
    static FcConfig* config = [] {
        static const char kConfig[] = "<?xml version=\"1.0\"?><fontconfig>"
                                      "<dir>/usr/share/fonts</dir><dir>/usr/local/share/fonts</dir>"
                                      "<cachedir>/var/cache/fontconfig</cachedir>"
                                      "</fontconfig>";
        FcConfig* c = FcConfigCreate();
        if (!c) return c;
        // A failure here is remembered as a null configuration, so MatchFamily then gives up at
        // once instead of scanning the folders again.
        if (!FcConfigParseAndLoadFromMemory(c, reinterpret_cast<const FcChar8*>(kConfig), FcTrue) ||
            !FcConfigBuildFonts(c)) {
            FcConfigDestroy(c);
            return static_cast<FcConfig*>(nullptr);
        }
        return c;
    }();
    return config;
}

// Opens the scalable face that fontconfig finds nearest. FcFontMatch can answer with another
// family when the one asked for is not installed, so exact demands that the names agree, ignoring
// ASCII case; weight and slant are not checked and may differ from the request.
const FaceFile* MatchFamily(const std::string& family, bool bold, bool italic, bool exact) {
    FcConfig* config = FontConfig();
    if (!config) return nullptr;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;
    FcChar8* file = nullptr;
    FcChar8* found = nullptr;
    int index = 0;
    const FaceFile* face = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        FcPatternGetString(match, FC_FAMILY, 0, &found);
        std::string foundFamily = found ? reinterpret_cast<const char*>(found) : "";
        if (!exact || LowerAscii(foundFamily) == LowerAscii(family))
            face = OpenFace(reinterpret_cast<const char*>(file), index, foundFamily);
    }
    // The strings file and found belong to match, so it is released only after OpenFace has used
    // the path and foundFamily has its copy.
    FcPatternDestroy(match);
    return face;
}

// Tries the chosen family, then DejaVu Sans, then the nearest font of whatever name. The answer is
// kept by family and style, as in "Liberation Sans|bi". A null answer is kept as well, so a failed
// search is not repeated for the same key.
const FaceFile* FaceFor(const LOGFONT& lf) {
    static std::map<std::string, const FaceFile*> resolved;
    std::string family = FamilyFor(lf);
    bool bold = lf.lfWeight >= 600, italic = lf.lfItalic != 0;
    std::string key = family + (bold ? "|b" : "|") + (italic ? "i" : "");
    if (auto it = resolved.find(key); it != resolved.end()) return it->second;
    const FaceFile* face = MatchFamily(family, bold, italic, true);
    if (!face) face = MatchFamily("DejaVu Sans", bold, italic, true);
    if (!face) face = MatchFamily(family, bold, italic, false); // whatever the machine has
    resolved[key] = face;
    return face;
}

} // namespace

// ---- Font instances ---------------------------------------------------------------------

// A font at one device size: metrics and advances in device pixels.
class FontInstance {
public:
    // Null marks an instance without a usable font; callers test it before they use the rest.
    const FaceFile* file = nullptr;
    double em = 16;    // em size, device pixels
    double xScale = 1; // horizontal stretch from lfWidth
    TEXTMETRIC tm;     // device units
    int advance[256] = {};
    cairo_scaled_font_t* scaled = nullptr;

    FontInstance() = default;
    // The instance owns one reference to scaled, and a copy would release that reference a second
    // time.
    FontInstance(const FontInstance&) = delete;
    FontInstance& operator=(const FontInstance&) = delete;
    ~FontInstance() {
        if (scaled) cairo_scaled_font_destroy(scaled);
    }
    LOGFONT lf;
    // underlinePos counts downwards from the base line and strikePos upwards, which is why drawing
    // negates only the latter.
    double underlinePos = 0, underlineSize = 1, strikePos = 0, strikeSize = 1; // device pixels
};

namespace {

// Instances are shared by every context that asks for the same font; the
// table is emptied once it holds this many, so that fonts of ever new sizes
// cannot take up memory without bound (contexts keep the ones they use).
constexpr std::size_t kMaxInstances = 2048;

// Finds or builds the shared instance for a font at a device size. The caller must hold FontMutex,
// as this function and those it calls fill static tables. deviceHeight and deviceWidth come as
// magnitudes; the sign of lf.lfHeight still decides whether the height is an em size or a cell
// height.
std::shared_ptr<const FontInstance> MakeInstance(const LOGFONT& lf, double deviceHeight, double deviceWidth,
                                                 int dpiY) {
    static std::map<std::string, std::shared_ptr<FontInstance>> instances;
    std::ostringstream key;
    // The key holds the resolved family rather than the face name, so Arial and Helvetica can
    // share an entry. Sizes enter in steps of 1/64 pixel, 13.5 pixels being 864. A positive height
    // is flagged separately, since 24 as cell height and 24 as em size are different fonts.
    key << FamilyFor(lf) << '|' << (lf.lfWeight >= 600) << (lf.lfItalic != 0) << '|'
        << std::lround(deviceHeight * 64) << '|' << (lf.lfHeight > 0) << '|' << std::lround(deviceWidth * 64)
        << '|' << int(lf.lfQuality) << '|' << int(lf.lfUnderline != 0) << int(lf.lfStrikeOut != 0) << '|'
        << lf.lfWeight << '|' << dpiY << '|' << lf.lfEscapement;
    std::string k = key.str();
    if (auto it = instances.find(k); it != instances.end()) return it->second;
    const FaceFile* file = FaceFor(lf);
    if (!file) return nullptr;
    if (instances.size() >= kMaxInstances) instances.clear();
    auto f = std::make_shared<FontInstance>();
    f->file = file;
    f->lf = lf;
    // With 2000 units per em and a cell of 1900 + 500 units, a cell height of 24 pixels gives an
    // em of 24 * 2000 / 2400 = 20, while a negative height of 24 pixels gives an em of 24. Height
    // 0 at 96 dpi gives 12 * 96 / 72 = 16.
    double cellUnits = file->winAscent + file->winDescent;
    if (lf.lfHeight < 0)
        f->em = deviceHeight;
    else if (lf.lfHeight > 0)
        f->em = deviceHeight * file->unitsPerEm / cellUnits;
    else
        f->em = 12.0 * dpiY / 72.0; // the default size: 12 points
    // The lower bound keeps the scale and the font matrix from collapsing to zero.
    f->em = std::clamp(f->em, 0.5, 16384.0);
    double scale = f->em / file->unitsPerEm;
    // lfWidth asks for an average character width, so the stretch is that width over the natural
    // one: 15 pixels over a natural 10 is 1.5. Width 0 keeps the natural proportions.
    if (deviceWidth > 0) f->xScale = deviceWidth / std::max(1.0, file->avgWidth * scale);
    TEXTMETRIC& tm = f->tm;
    // The cell and the descent are rounded; the ascent is what remains.
    tm.tmHeight = RoundHalfAway((file->winAscent + file->winDescent) * scale);
    // At 0.01 pixels per unit, a font with ascent 1900 and descent 500 has a cell of 24 and a
    // descent of 5, which leaves 19 for the ascent. Taking the ascent as the remainder guarantees
    // that the two add up to the cell.
    tm.tmDescent = RoundHalfAway(file->winDescent * scale);
    tm.tmAscent = tm.tmHeight - tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - RoundHalfAway(f->em));
    tm.tmExternalLeading = RoundHalfAway(file->lineGap * scale);
    tm.tmAveCharWidth = std::max(1, RoundHalfAway(file->avgWidth * scale * f->xScale));
    tm.tmMaxCharWidth = RoundHalfAway(file->face->max_advance_width * scale * f->xScale);
    tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = dpiY;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    // Outline fonts report both the vector and the TrueType bit; the
    // "fixed pitch" bit means the opposite of its name.
    unsigned family = lf.lfPitchAndFamily & 0xF0;
    if (!family) family = file->fixedPitch ? FF_MODERN : FF_SWISS;
    tm.tmPitchAndFamily = static_cast<unsigned char>(family | TMPF_VECTOR | TMPF_TRUETYPE |
                                                     (file->fixedPitch ? 0 : TMPF_FIXED_PITCH));
    // Text goes through the code page 1251 table whatever character set was asked for, so a
    // request for the default set is reported as the Russian one.
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? uint8_t(RUSSIAN_CHARSET) : lf.lfCharSet;
    // Each character is rounded by itself: 1139 units of 2048 at an em of 16 are 8.898 pixels and
    // become 9, so ten of them measure 90, not 89. Measuring and drawing share this table and
    // therefore agree.
    for (int i = 0; i < 256; ++i) f->advance[i] = RoundHalfAway(file->advance[i] * scale * f->xScale);
    // FreeType counts upwards from the base line and device y grows downwards, so the sign is
    // turned. Thickness is a whole number of pixels and at least one, which keeps the line visible
    // at small sizes.
    f->underlinePos = -file->face->underline_position * scale;
    f->underlineSize = std::max(1.0, std::round(file->face->underline_thickness * scale));
    f->strikePos = file->strikePos * scale;
    f->strikeSize = std::max(1.0, std::round(file->strikeSize * scale));

    cairo_matrix_t matrix, ctm;
    // The matrix carries both the size and the lfWidth stretch. The second matrix is the identity
    // because these sizes are already device pixels.
    cairo_matrix_init_scale(&matrix, f->em * f->xScale, f->em);
    cairo_matrix_init_identity(&ctm);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, lf.lfQuality == NONANTIALIASED_QUALITY ? CAIRO_ANTIALIAS_NONE
                                                                                     : CAIRO_ANTIALIAS_GRAY);
    f->scaled = cairo_scaled_font_create(file->cairoFace, &matrix, &ctm, options);
    cairo_font_options_destroy(options);
    instances[k] = f;
    return f;
}

// Stands for a font that could not be found. CurrentFontInstance does not store it in the context,
// so the next call tries the lookup again.
const FontInstance& FallbackInstance() {
    static FontInstance empty;
    return empty;
}

} // namespace

// Gives the instance for the context's selected font at its present scale. The context remembers
// its last one, and a match is answered from there without a lock; otherwise the shared table is
// asked under FontMutex. The context's shared pointer keeps the returned object alive, so the
// reference should not be held across a change of font or scale followed by another call for the
// same context.
const FontInstance& CurrentFontInstance(DeviceContext& dc) {
    auto* font = LiveObject<FontObject>(dc.state.font, OBJ_FONT);
    LOGFONT lf = font ? font->font : LOGFONT{};
    // A nonzero exact size replaces the one in the LOGFONT. The absolute value is needed because
    // both the height and the axis scale can be negative; MakeInstance reads the meaning of the
    // sign from lf itself.
    double h = std::fabs((font && font->exactHeight != 0 ? font->exactHeight : lf.lfHeight) * dc.ScaleY());
    double w = std::fabs((font && font->exactWidth != 0 ? font->exactWidth : lf.lfWidth) * dc.ScaleX());
    if (dc.fontCache && h == dc.fontCacheHeight && w == dc.fontCacheWidth &&
        std::memcmp(&lf, &dc.fontCacheFont, sizeof lf) == 0)
        return *dc.fontCache;
    std::lock_guard lock(FontMutex());
    std::shared_ptr<const FontInstance> f = MakeInstance(lf, h, w, dc.dpiY);
    if (!f) return FallbackInstance();
    dc.fontCache = f;
    dc.fontCacheFont = lf;
    dc.fontCacheHeight = h;
    dc.fontCacheWidth = w;
    return *f;
}

// ---- Measurement -------------------------------------------------------------------------

namespace {

// A negative length means that the text ends at its first zero byte. Null text counts as empty,
// whatever the length.
int TextLength(const char* text, int length) {
    if (!text) return 0;
    return length < 0 ? int(std::strlen(text)) : length;
}

// The cast matters where char is signed: byte 0xC0 would otherwise index the table at -64.
int DeviceWidth(const FontInstance& f, const char* text, int length) {
    int w = 0;
    for (int i = 0; i < length; ++i) w += f.advance[static_cast<unsigned char>(text[i])];
    return w;
}

// Converts a length, not a position: the absolute scale keeps it positive on a mirrored axis, and
// no origin is involved. Ten pixels at a scale of 3 are 3.33 and give 3.
int ToLogicalX(const DeviceContext& dc, double device) {
    return RoundHalfAway(device / std::fabs(dc.ScaleX()));
}
int ToLogicalY(const DeviceContext& dc, double device) {
    return RoundHalfAway(device / std::fabs(dc.ScaleY()));
}

} // namespace

namespace {
// Changes what is reported, not what is drawn: GetTextMetricsA drops the TrueType bit and
// GetGlyphOutlineA refuses while it is off.
std::atomic<bool> g_trueType{true};
} // namespace

void SetTrueTypeFonts(bool on) { g_trueType = on; }
bool TrueTypeFonts() { return g_trueType; }

bool GetTextMetricsA(HDC hdc, TEXTMETRIC* out) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !out) return false;
    const FontInstance& f = CurrentFontInstance(*dc);
    if (!f.file) return false;
    // Works on a copy, as the instance is shared between contexts of different scales. Only the
    // lengths are converted; weight, aspect and character codes have no logical unit.
    TEXTMETRIC tm = f.tm;
    tm.tmHeight = ToLogicalY(*dc, tm.tmHeight);
    tm.tmAscent = ToLogicalY(*dc, tm.tmAscent);
    tm.tmDescent = ToLogicalY(*dc, tm.tmDescent);
    tm.tmInternalLeading = ToLogicalY(*dc, tm.tmInternalLeading);
    tm.tmExternalLeading = ToLogicalY(*dc, tm.tmExternalLeading);
    tm.tmAveCharWidth = ToLogicalX(*dc, tm.tmAveCharWidth);
    tm.tmMaxCharWidth = ToLogicalX(*dc, tm.tmMaxCharWidth);
    if (!g_trueType) tm.tmPitchAndFamily &= static_cast<unsigned char>(~TMPF_TRUETYPE);
    *out = tm;
    return true;
}

bool GetTextExtentPoint32A(HDC hdc, const char* text, int length, SIZE* size) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !size || (length > 0 && !text)) return false;
    length = TextLength(text, length);
    const FontInstance& f = CurrentFontInstance(*dc);
    if (!f.file) return false;
    // The advances are summed in device pixels and converted once. Three characters of 9 pixels at
    // a scale of 4 give 27 / 4 = 6.75, so 7; converting each one first would give 2 + 2 + 2 = 6.
    size->cx = ToLogicalX(*dc, DeviceWidth(f, text, length));
    size->cy = ToLogicalY(*dc, f.tm.tmHeight);
    return true;
}

// Returns the width in the low 16 bits and the height in the high 16, or 0 on failure. Of the tab
// stops only the first is read, as the distance between evenly spaced stops; without a positive
// one, stops lie eight average characters apart.
std::uint32_t GetTabbedTextExtentA(HDC hdc, const char* text, int length, int tabCount, const int* tabStops) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return 0;
    length = TextLength(text, length);
    const FontInstance& f = CurrentFontInstance(*dc);
    if (!f.file) return 0;
    // The distance is kept at one pixel or more, because the loop divides by it.
    int tab = tabCount >= 1 && tabStops && tabStops[0] > 0 ? std::max(1, dc->LengthToDevice(tabStops[0]))
                                                           : 8 * f.tm.tmAveCharWidth;
    int x = 0;
    for (int i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // A tab moves to the next stop strictly beyond x: with stops every 64 pixels, both 64 and
        // 70 go to 128.
        x = c == '\t' ? (x / tab + 1) * tab : x + f.advance[c];
    }
    // Limited to 16 bits, so that a very wide text cannot spill into the height.
    unsigned w = unsigned(std::min(0xFFFF, ToLogicalX(*dc, x)));
    unsigned h = unsigned(std::min(0xFFFF, ToLogicalY(*dc, f.tm.tmHeight)));
    return w | (h << 16);
}

// The range includes both ends, so widths needs room for last - first + 1 values. The bound of 255
// keeps c inside the advance table.
bool GetCharWidthA(HDC hdc, unsigned first, unsigned last, int* widths) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !widths || first > last || last > 255) return false;
    const FontInstance& f = CurrentFontInstance(*dc);
    if (!f.file) return false;
    for (unsigned c = first; c <= last; ++c) widths[c - first] = ToLogicalX(*dc, f.advance[c]);
    return true;
}

bool GetCharWidthFloatA(HDC hdc, unsigned first, unsigned last, float* widths) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !widths || first > last || last > 255) return false;
    const FontInstance& f = CurrentFontInstance(*dc);
    if (!f.file) return false;
    // Starts from the design widths, not the rounded advances: 1139 units of 2048 at an em of 16
    // give 8.898 here at a scale of 1, where GetCharWidthA gives 9.
    const double perUnit = f.em / f.file->unitsPerEm * f.xScale / std::fabs(dc->ScaleX());
    for (unsigned c = first; c <= last; ++c) widths[c - first] = float(f.file->advance[c] * perUnit);
    return true;
}

bool GetTextExtentPointA(HDC hdc, const char* text, int length, SIZE* size) {
    return GetTextExtentPoint32A(hdc, text, length, size);
}

// Answers requests for metrics alone, with no matrix or the identity; anything else returns
// GDI_ERROR. The results are in device pixels.
unsigned GetGlyphOutlineA(HDC hdc, unsigned character, unsigned format, GLYPHMETRICS* metrics, unsigned,
                          void*, const MAT2* matrix) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !metrics || format != GGO_METRICS || character > 255 || !g_trueType) return GDI_ERROR;
    if (matrix &&
        (matrix->eM11.value != 1 || matrix->eM11.fract || matrix->eM12.value || matrix->eM12.fract ||
         matrix->eM21.value || matrix->eM21.fract || matrix->eM22.value != 1 || matrix->eM22.fract))
        return GDI_ERROR;
    const FontInstance& f = CurrentFontInstance(*dc);
    if (!f.file) return GDI_ERROR;
    // FT_Load_Glyph overwrites the glyph slot of a face that all sizes of the font share, so the
    // lock must last until the metrics have been read. It is taken after CurrentFontInstance,
    // which may lock the same mutex itself.
    std::lock_guard lock(FontMutex());
    FT_Face face = f.file->face;
    if (FT_Load_Glyph(face, f.file->glyph[character], FT_LOAD_NO_SCALE) != 0) return GDI_ERROR;
    const FT_Glyph_Metrics& m = face->glyph->metrics;
    // The glyph is loaded in font units, so both factors turn units into pixels. An outline from
    // 1.3 to 6.5 pixels then runs from 1 to 7 and is 6 wide.
    double sy = f.em / f.file->unitsPerEm, sx = sy * f.xScale;
    // Whole pixels around the outline: the box may only grow when rounded.
    int left = int(std::floor(m.horiBearingX * sx)), right = int(std::ceil((m.horiBearingX + m.width) * sx));
    int top = int(std::ceil(m.horiBearingY * sy)), bottom = int(std::floor((m.horiBearingY - m.height) * sy));
    // A character without an outline, such as the space, still reports a box of one pixel by one.
    metrics->gmBlackBoxX = unsigned(std::max(1, right - left));
    metrics->gmBlackBoxY = unsigned(std::max(1, top - bottom));
    metrics->gmptGlyphOrigin = {left, top};
    metrics->gmCellIncX = std::int16_t(f.advance[character]);
    metrics->gmCellIncY = 0;
    return 0;
}

std::string GetFontFilePath(HDC hdc) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return {};
    const FontInstance& f = CurrentFontInstance(*dc);
    return f.file ? f.file->path : std::string();
}

// Gives the family of the file actually used, so a request for Arial can answer "Liberation Sans".
// Without a buffer the result is the size needed with the terminator, 16 for that name. With one,
// the name is cut to fit and the count leaves the terminator out: a size of 8 stores "Liberat" and
// returns 7.
int GetTextFaceA(HDC hdc, int size, char* face) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return 0;
    const FontInstance& f = CurrentFontInstance(*dc);
    if (!f.file) return 0;
    const std::string& name = f.file->family;
    if (!face || size <= 0) return int(name.size()) + 1;
    int n = std::min(int(name.size()), size - 1);
    std::memcpy(face, name.data(), std::size_t(n));
    face[n] = '\0';
    return n;
}

// ---- Output ----------------------------------------------------------------------------------

namespace {

// The offset of a character cell's reference point from its left end on the
// base line, under the context's alignment, for a cell `width` wide.
void AlignedOffset(const FontInstance& f, unsigned align, double width, double* ox, double* oy) {
    *ox = 0, *oy = 0;
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so each group is
    // masked as a whole and compared. Testing single bits would take centred text for
    // right-aligned.
    switch (align & TA_CENTER) {
    case TA_RIGHT: *ox = -width; break;
    case TA_CENTER: *ox = -width / 2.0; break;
    }
    switch (align & TA_BASELINE) {
    case TA_BASELINE: break;
    // Device y grows downwards. For a reference at y = 100, ascent 19 and descent 5, the base line
    // lies at 95 for TA_BOTTOM and at 119 for TA_TOP.
    case TA_BOTTOM: *oy = -f.tm.tmDescent; break;
    default: *oy = f.tm.tmAscent; break; // TA_TOP
    }
}

// Shows the glyphs of the characters of `text`, one for each, as one run
// that carries the text itself: the run is one cluster, so a PDF reader
// takes the run's text as written (its glyphs' own mapping aside), whatever
// the gaps the layout put between the glyphs, the run's angle, or glyphs
// missing from the font.
void ShowTextRun(cairo_t* c, const char* text, int length, const cairo_glyph_t* glyphs) {
    const std::string utf8 = CodePageToUtf8(text, std::size_t(length));
    // The cluster has to cover all bytes and all glyphs, and the two counts can differ: two
    // Cyrillic letters are four bytes and two glyphs.
    const cairo_text_cluster_t run = {int(utf8.size()), length};
    cairo_show_text_glyphs(c, utf8.data(), int(utf8.size()), glyphs, length, &run, 1,
                           cairo_text_cluster_flags_t(0));
}

// Draws one line of text with its reference point at device (x, y) under the
// context's alignment; returns its device width.
int DrawTextRun(DeviceContext& dc, double x, double y, const char* text, int length, unsigned align,
                int underlineIndex = -1) {
    const FontInstance& f = CurrentFontInstance(dc);
    if (!f.file || !dc.Drawable()) return 0;
    int width = DeviceWidth(f, text, length);
    // lfEscapement is in tenths of a degree, counter-clockwise, so 900 is a quarter turn. A
    // positive cairo rotation goes clockwise on a surface whose y grows downwards, hence the minus
    // sign at cairo_rotate.
    double angle = f.lf.lfEscapement / 10.0 * M_PI / 180.0;
    double ox, oy;
    AlignedOffset(f, align, width, &ox, &oy);
    GdiFlush();
    cairo_t* c = dc.cr;
    cairo_save(c);
    dc.ApplyClip(c);
    // Moving the origin to the reference point before turning makes the text rotate about that
    // point. From here on, coordinates are relative to it.
    cairo_translate(c, x, y);
    if (angle != 0) cairo_rotate(c, -angle);
    // The background has to be filled first, or it would cover the glyphs.
    if (dc.state.bkMode == OPAQUE) {
        SetSourceColor(c, dc.state.bkColor);
        cairo_rectangle(c, ox, oy - f.tm.tmAscent, width, f.tm.tmHeight);
        cairo_fill(c);
    }
    std::vector<cairo_glyph_t> glyphs(static_cast<std::size_t>(length));
    double pen = ox;
    for (int i = 0; i < length; ++i) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        glyphs[i].index = f.file->glyph[ch];
        glyphs[i].x = pen;
        glyphs[i].y = oy;
        // The pen moves by the same whole-pixel advances that DeviceWidth sums, so it ends exactly
        // at ox + width, where the background and the underline end too.
        pen += f.advance[ch];
    }
    SetSourceColor(c, dc.state.textColor);
    cairo_set_scaled_font(c, f.scaled);
    ShowTextRun(c, text, length, glyphs.data());
    auto bar = [&](double from, double to, double centre, double thickness) {
        // The upper edge is rounded so that a bar of whole-pixel thickness fills whole pixel rows
        // in unrotated text. With oy 19, centre 2 and thickness 1 it starts at round(20.5) = 21.
        double top = std::round(oy + centre - thickness / 2);
        cairo_rectangle(c, from, top, to - from, thickness);
        cairo_fill(c);
    };
    if (f.lf.lfUnderline) bar(ox, ox + width, f.underlinePos, f.underlineSize);
    if (f.lf.lfStrikeOut) bar(ox, ox + width, -f.strikePos, f.strikeSize);
    // The upper bound matters for a mnemonic mark with no character after it on its line:
    // DrawTextA then passes an index equal to the length.
    if (underlineIndex >= 0 && underlineIndex < length) {
        // The mnemonic of a label: its character underlined.
        double from = ox + DeviceWidth(f, text, underlineIndex);
        bar(from, from + f.advance[static_cast<unsigned char>(text[underlineIndex])], f.underlinePos,
            f.underlineSize);
    }
    cairo_restore(c);
    dc.Drew();
    return width;
}

} // namespace

// Places each character by its own origin, given in logical units, so origins must hold length
// entries. Here a negative length is an error and does not mean terminated text. Once the
// arguments are accepted the result is true, even if there is no font or nothing to draw on.
bool TextOutAtA(HDC hdc, const char* text, int length, const POINT* origins) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || length < 0 || (length > 0 && (!text || !origins))) return false;
    if (dc->recording) {
        std::ostringstream points;
        for (int i = 0; i < length; ++i) points << (i ? "," : "") << origins[i].x << ',' << origins[i].y;
        dc->Log(Call("TextOutAtA", std::string(text, std::size_t(length)), points.str()));
    }
    if (length == 0) return true;
    const FontInstance& f = CurrentFontInstance(*dc);
    if (!f.file || !dc->Drawable()) return true;
    const double angle = f.lf.lfEscapement / 10.0 * M_PI / 180.0;
    // These undo the rotation that cairo applies later, so that each glyph lands on its given
    // device point while its shape is turned. At 90 degrees, a point 10 pixels above the first has
    // dy = -10 and becomes lx = 10, ly = 0.
    const double cosA = std::cos(angle), sinA = std::sin(angle);
    const unsigned align = dc->state.textAlign;
    // Device points rounded as TextOutA rounds its one, in the frame turned
    // by the font's escapement about the first.
    double x0 = 0, y0 = 0;
    std::vector<cairo_glyph_t> glyphs(static_cast<std::size_t>(length));
    double oy = 0;
    for (int i = 0; i < length; ++i) {
        double dx, dy;
        dc->ToDeviceExact(origins[i].x, origins[i].y, &dx, &dy);
        dx = std::round(dx), dy = std::round(dy);
        if (i == 0) x0 = dx, y0 = dy;
        // The turned frame: device = (x0, y0) + R(-angle) local.
        const double lx = (dx - x0) * cosA - (dy - y0) * sinA, ly = (dx - x0) * sinA + (dy - y0) * cosA;
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        double ox;
        // Alignment uses the character's own width, so each one is aligned to its own origin. oy
        // depends on the font and the alignment alone, so the value left after the loop holds for
        // all characters.
        AlignedOffset(f, align, f.advance[ch], &ox, &oy);
        glyphs[std::size_t(i)] = {f.file->glyph[ch], lx + ox, ly + oy};
    }
    GdiFlush();
    cairo_t* c = dc->cr;
    cairo_save(c);
    dc->ApplyClip(c);
    cairo_translate(c, x0, y0);
    if (angle != 0) cairo_rotate(c, -angle);
    // Adds one rectangle for each character, since the origins may leave gaps or differ in height.
    // Subtracting oy goes from the glyph's base line back to its reference point, and top is
    // measured from there.
    auto cells = [&](double top, double height) {
        for (int i = 0; i < length; ++i)
            cairo_rectangle(c, glyphs[std::size_t(i)].x, glyphs[std::size_t(i)].y - oy + top,
                            f.advance[static_cast<unsigned char>(text[i])], height);
        cairo_fill(c);
    };
    if (dc->state.bkMode == OPAQUE) {
        SetSourceColor(c, dc->state.bkColor);
        cells(oy - f.tm.tmAscent, f.tm.tmHeight);
    }
    SetSourceColor(c, dc->state.textColor);
    cairo_set_scaled_font(c, f.scaled);
    ShowTextRun(c, text, length, glyphs.data());
    if (f.lf.lfUnderline) cells(std::round(oy + f.underlinePos - f.underlineSize / 2), f.underlineSize);
    if (f.lf.lfStrikeOut) cells(std::round(oy - f.strikePos - f.strikeSize / 2), f.strikeSize);
    cairo_restore(c);
    dc->pageDrawn = true;
    return true;
}

bool TextOutA(HDC hdc, int x, int y, const char* text, int length) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || (length > 0 && !text)) return false;
    length = TextLength(text, length);
    if (dc->recording) dc->Log(Call("TextOutA", x, y, std::string(text ? text : "", std::size_t(length))));
    unsigned align = dc->state.textAlign;
    bool updateCp = align & TA_UPDATECP;
    // Under TA_UPDATECP the text starts at the context's current position, and x and y are ignored
    // apart from the log.
    POINT ref = updateCp ? dc->state.position : POINT{x, y};
    double dx, dy;
    dc->ToDeviceExact(ref.x, ref.y, &dx, &dy);
    int width = DrawTextRun(*dc, std::round(dx), std::round(dy), text, length, align);
    if (updateCp) {
        // ToLogicalX returns a length without direction, so a mirrored x axis needs the sign put
        // back: 30 pixels at a scale of -1 move a left-aligned position by -30. Centred text
        // leaves the position where it was.
        int logical = ToLogicalX(*dc, width) * (dc->ScaleX() < 0 ? -1 : 1);
        if ((align & TA_CENTER) == TA_LEFT)
            dc->state.position.x += logical;
        else if ((align & TA_CENTER) == TA_RIGHT)
            dc->state.position.x -= logical;
    }
    return true;
}

namespace {

// The line shortened to boxWidth device units as EllipsisText says. Each
// search takes the fewest characters out that make the line fit: widths only
// shrink as more go.
std::string EllipsisLine(const FontInstance& f, std::string text, int boxWidth, unsigned format) {
    auto fits = [&](const std::string& t) { return DeviceWidth(f, t.data(), int(t.size())) <= boxWidth; };
    if (fits(text) || !(format & (DT_PATH_ELLIPSIS | DT_END_ELLIPSIS))) return text;
    static const std::string dots = "...";
    // Halves the range from 1 to most until one count is left. The result is right only if
    // enough(most) holds and enough stays true for larger counts, so callers check the largest cut
    // first.
    auto smallest = [](std::size_t most, const std::function<bool(std::size_t)>& enough) {
        std::size_t low = 1, high = most;
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (enough(mid)) high = mid;
            else low = mid + 1;
        }
        return low;
    };
    const std::size_t first = text.find_first_of("/\\"), last = text.find_last_of("/\\");
    // Two different separators are needed, as the text between them is what can be shortened.
    if ((format & DT_PATH_ELLIPSIS) && last != std::string::npos && last > first) {
        // The folder between the first separator and the last loses its middle.
        const std::size_t from = first + 1, span = last - from;
        // Takes n characters from the middle of the span; an odd one left over stays on the left.
        // In "C:/folder/a.txt" from is 3, last is 9 and span is 6; n = 3 keeps 3, two of them on
        // the left, which gives "C:/fo...r/a.txt".
        auto without = [&](std::size_t n) {
            const std::size_t keep = span - n, left = (keep + 1) / 2;
            return text.substr(0, from + left) + dots + text.substr(last - (keep - left));
        };
        if (span > 0 && fits(without(span)))
            return without(smallest(span, [&](std::size_t n) { return fits(without(n)); }));
        // Even without its folder text the path is too wide, so it is reduced to the form
        // "C:/.../a.txt". That shorter text is what the end cut below works on, or what is
        // returned without DT_END_ELLIPSIS.
        text = text.substr(0, from) + dots + text.substr(last);
        if (fits(text)) return text;
    }
    if (!(format & DT_END_ELLIPSIS)) return text;
    // The end gives way; "..." alone when nothing else fits.
    auto cut = [&](std::size_t n) { return text.substr(0, text.size() - n) + dots; };
    if (!fits(cut(text.size()))) return dots;
    // The text cannot be empty at this point, because an empty line has width 0 and was returned
    // at the start, so the search range from 1 is valid.
    return cut(smallest(text.size(), [&](std::size_t n) { return fits(cut(n)); }));
}

} // namespace

std::string EllipsisText(HDC hdc, const std::string& text, int width, unsigned format) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return text;
    const FontInstance& f = CurrentFontInstance(*dc);
    if (!f.file) return text;
    // The width is in logical units. Converting two points and subtracting them cancels the
    // origin, and the absolute value covers a mirrored axis.
    const POINT a = dc->ToDevice(0, 0), b = dc->ToDevice(width, 0);
    return EllipsisLine(f, text, std::abs(b.x - a.x), format);
}

// Works in stages: split the text into display lines, wrap them, shorten them, measure, then
// either report the size or draw. Layout is done in device pixels, and the result is the total
// height in logical units.
int DrawTextA(HDC hdc, const char* text, int length, RECT* rect, unsigned format) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !rect || (length > 0 && !text)) return 0;
    length = TextLength(text, length);
    if (dc->recording)
        dc->Log(Call("DrawTextA", std::string(text ? text : "", std::size_t(length)), rect->left, rect->top,
                     rect->right, rect->bottom, format));
    const FontInstance& f = CurrentFontInstance(*dc);
    if (!f.file) return 0;
    // Lines of display text: mnemonics resolved, tabs expanded, words wrapped.
    struct Line {
        std::string text;
        int underline = -1;
    };
    std::vector<Line> lines(1);
    bool prefix = !(format & DT_NOPREFIX);
    for (int i = 0; i < length; ++i) {
        char ch = text[i];
        // "&&" gives one ampersand, and a single one marks the character that follows, by the
        // index that character will have in the line. A later mark on the same line replaces an
        // earlier one, and one at the very end of the text is dropped.
        if (prefix && ch == '&') {
            if (i + 1 < length && text[i + 1] == '&') {
                lines.back().text += '&';
                ++i;
            } else if (i + 1 < length) {
                lines.back().underline = int(lines.back().text.size());
            }
            continue;
        }
        if (!(format & DT_SINGLELINE) && (ch == '\n' || ch == '\r')) {
            // A carriage return and line feed together make one break; either alone also makes
            // one.
            if (ch == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
            lines.emplace_back();
            continue;
        }
        if (ch == '\t' && (format & DT_EXPANDTABS)) {
            // Fills up to the next multiple of eight characters, counted within the line and not
            // in pixels: after 3 characters come 5 spaces, after 8 come 8.
            lines.back().text.append(8 - lines.back().text.size() % 8, ' ');
            continue;
        }
        lines.back().text += ch;
    }
    POINT a = dc->ToDevice(rect->left, rect->top), b = dc->ToDevice(rect->right, rect->bottom);
    int boxWidth = std::abs(b.x - a.x);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
        std::vector<Line> wrapped;
        auto width = [&](const std::string& t, std::size_t n) { return DeviceWidth(f, t.data(), int(n)); };
        for (Line& line : lines) {
            std::string rest = line.text;
            int underline = line.underline;
            while (!rest.empty() && width(rest, rest.size()) > boxWidth) {
                // The longest run of whole words that fits; a word too wide
                // for the box stays whole on a line of its own.
                std::size_t cut = std::string::npos;
                for (std::size_t pos = rest.find(' '); pos != std::string::npos;
                     pos = rest.find(' ', pos + 1)) {
                    if (width(rest, pos) > boxWidth) break;
                    cut = pos;
                }
                if (cut == std::string::npos) cut = rest.find(' ');
                // Without a space to break at, or with one at the very start, the rest stays as
                // one line. This also ends the loop, since a cut at 0 would produce an empty line.
                if (cut == std::string::npos || cut == 0) break;
                // The spaces at a break belong to neither line. If "one two" is the most that fits
                // of "one two three", cut is 7 and next is 8, and a mnemonic at index 8 moves to
                // index 0 of the following line.
                std::size_t next = rest.find_first_not_of(' ', cut);
                if (next == std::string::npos) next = rest.size();
                bool here = underline >= 0 && std::size_t(underline) < cut;
                wrapped.push_back({rest.substr(0, cut), here ? underline : -1});
                underline = here || underline < 0 ? -1 : underline - int(next);
                rest.erase(0, next);
            }
            wrapped.push_back({rest, underline});
        }
        lines.swap(wrapped);
    }
    if (format & (DT_PATH_ELLIPSIS | DT_END_ELLIPSIS))
        for (Line& line : lines) {
            std::string shown = EllipsisLine(f, line.text, boxWidth, format);
            // A shortened line loses its mnemonic, as the index may no longer point at the same
            // character.
            if (shown != line.text) line = {std::move(shown), -1};
        }
    int lineHeight = f.tm.tmHeight;
    int total = lineHeight * int(lines.size());
    int widest = 0;
    for (const Line& line : lines)
        widest = std::max(widest, DeviceWidth(f, line.text.data(), int(line.text.size())));
    // A mirrored axis swaps the corners in device space, so they are put in order before the
    // layout uses them.
    int left = std::min(a.x, b.x), top = std::min(a.y, b.y), right = std::max(a.x, b.x),
        bottom = std::max(a.y, b.y);
    // Only the right and bottom edges are changed, from the widest line and the number of lines
    // after wrapping and shortening; nothing is drawn.
    if (format & DT_CALCRECT) {
        POINT end = dc->ToLogical(left + widest, top + total);
        rect->right = end.x;
        rect->bottom = end.y;
        return ToLogicalY(*dc, total);
    }
    int y = top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = top + (bottom - top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = bottom - lineHeight;
    }
    // The clip bracket is internal: the log keeps the one call.
    bool wasRecording = dc->recording;
    dc->recording = false;
    int saved = SaveDC(hdc);
    // The rectangle goes in as the caller gave it, in logical units, unlike the device coordinates
    // of the layout. The clip lasts until RestoreDC.
    if (!(format & DT_NOCLIP)) IntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
    for (const Line& line : lines) {
        int w = DeviceWidth(f, line.text.data(), int(line.text.size()));
        int x = left;
        if (format & DT_CENTER)
            x = left + (right - left - w) / 2;
        else if (format & DT_RIGHT)
            x = right - w;
        // The position is already worked out in device pixels, so a fixed alignment is passed and
        // the context's own is left out.
        DrawTextRun(*dc, x, y, line.text.data(), int(line.text.size()), TA_LEFT | TA_TOP, line.underline);
        y += lineHeight;
    }
    // Restored before recording is switched back on, so that this call stays out of the log as
    // well.
    RestoreDC(hdc, saved);
    dc->recording = wasRecording;
    return ToLogicalY(*dc, total);
}

} // namespace plat
