/*
 * Draws characters of registered stroke fonts as MoveTo and LineTo calls on a GDC. Registration
 * stores a file's bytes under a face name; catching a font looks up the selected face, checks the
 * bytes and fills a slot with a matrix and raw pointers into them; drawing decodes strokes through
 * that slot. Because slots point straight into the stored bytes, the in-use flag ties the parts
 * together: registration does not replace data that a slot in use still reads. The order of calls
 * is register, catch, draw, free.
 */
#include "gui/vector_font.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "gui/little_endian.h"
#include "gui/gdc.h"
#include "storage/containers/sarray.h"

namespace {

constexpr uint32_t kHeaderV2 = 118;
constexpr uint32_t kHeaderV3 = 148;
constexpr uint32_t kMaxFontFile = 4u << 20; // far above any stroke font
constexpr uint8_t kUnderline = 0x01;
constexpr uint8_t kInUse = 0x02;

// Header field offsets.
enum : uint32_t {
    kVersion = 0,
    kType = 66,
    kAscent = 74,
    kItalic = 80,
    kUnderlineFlag = 81,
    kPixWidth = 86,
    kPixHeight = 88,
    kPitchAndFamily = 90,
    kAvgWidth = 91,
    kMaxWidth = 93,
    kFirstChar = 95,
    kLastChar = 96,
    kDefaultChar = 97,
    kBitsOffset = 113,
};

struct VectorFontFile {
    std::string face;
    std::vector<uint8_t> data;
};

// Registered fonts stay for the life of the process: caught slots point into them.
std::vector<std::unique_ptr<VectorFontFile>>& Fonts() {
    static auto* fonts = new std::vector<std::unique_ptr<VectorFontFile>>;
    return *fonts;
}

SArray<FontDataStruct>& Slots() {
    static auto* slots = new SArray<FontDataStruct>(0, 1);
    return *slots;
}

bool SameFace(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

const VectorFontFile* FindFont(const char* face) {
    auto& fonts = Fonts();
    // The newest entry is searched first: a face registered again while its old data was in use
    // has two entries, and later catches must get the new one.
    for (auto it = fonts.rbegin(); it != fonts.rend(); ++it)
        if (SameFace((*it)->face, face)) return it->get();
    return nullptr;
}

// The vector font file of the font selected into the context, or null.
const VectorFontFile* SelectedVectorFont(GDC& gdc, plat::LOGFONT& font) {
    auto handle = static_cast<plat::HFONT>(gdc.GetCurrentObject(plat::OBJ_FONT));
    if (!handle || !plat::GetLogFont(handle, &font)) return nullptr;
    // One byte longer than the name field and zeroed, so the name is terminated even when it fills
    // the field.
    char face[plat::LF_FACESIZE + 1] = {};
    std::memcpy(face, font.lfFaceName, plat::LF_FACESIZE);
    return FindFont(face);
}

// Checks the header and the character table against the data; false when the
// font cannot be used.
bool ValidFont(const std::vector<uint8_t>& data) {
    size_t size = data.size();
    if (size < kHeaderV2) return false;
    const uint8_t* h = data.data();
    uint16_t version = ReadLe16(h + kVersion);
    if (version != 0x0200 && version != 0x0300) return false;
    uint32_t headerSize = version == 0x0300 ? kHeaderV3 : kHeaderV2;
    if (size < headerSize || !(ReadLe16(h + kType) & 1)) return false;
    // Both values are divisors when the font is scaled, so zero is refused here.
    if (ReadLe16(h + kPixHeight) == 0 || ReadLe16(h + kAvgWidth) == 0) return false;
    unsigned first = h[kFirstChar], last = h[kLastChar];
    // The default character is stored relative to the first one, so it is compared with the length
    // of the range.
    if (first > last || h[kDefaultChar] > last - first) return false;
    uint32_t bits = ReadLe32(h + kBitsOffset);
    if (bits == 0 || bits > size) return false;
    bool variable = ReadLe16(h + kPixWidth) == 0 || (h[kPitchAndFamily] & 1);
    uint64_t entry = (version == 0x0300 ? 4 : 2) + (variable ? 2 : 0);
    // One entry per character plus the end entry must fit. For characters 32 to 126 in a version 2
    // variable-pitch file that is 96 entries of 4 bytes, so at least 118 + 384 = 502 bytes. Stroke
    // offsets are not checked here but for each character as it is drawn.
    return headerSize + (last - first + 2) * entry <= size;
}

// Metrics of the vector font as realised for the selected font's height and width.
void RealiseMetrics(GDC& gdc, const plat::LOGFONT& font, const uint8_t* h, plat::TEXTMETRIC& tm) {
    int pixHeight = ReadLe16(h + kPixHeight);
    plat::TPoint origin(0, 0), extent(font.lfWidth < 0 ? -font.lfWidth : font.lfWidth,
                                      font.lfHeight < 0 ? -font.lfHeight : font.lfHeight);
    // Both points are converted and then subtracted, which cancels the origin of the mapping and
    // leaves only its scale.
    gdc.LPtoDP(origin);
    gdc.LPtoDP(extent);
    int height = std::abs(extent.y - origin.y);
    int width = std::abs(extent.x - origin.x);
    tm.tmHeight = font.lfHeight == 0 || height == 0 ? pixHeight : height;
    // Without a usable width the file's average width follows the height: average 10 in a 20-unit
    // cell realised at height 50 gives 25.
    tm.tmAveCharWidth = font.lfWidth != 0 && width != 0
                            ? width
                            : int(std::lround(double(ReadLe16(h + kAvgWidth)) * tm.tmHeight / pixHeight));
    tm.tmAscent = ReadLe16(h + kAscent);
    tm.tmItalic = font.lfItalic ? 1 : 0;
    tm.tmUnderlined = font.lfUnderline ? 1 : 0;
    bool variable = ReadLe16(h + kPixWidth) == 0 || (h[kPitchAndFamily] & 1);
    // In a TEXTMETRIC the TMPF_FIXED_PITCH bit, despite its name, is set for variable pitch.
    tm.tmPitchAndFamily = plat::TMPF_VECTOR | (variable ? plat::TMPF_FIXED_PITCH : 0);
    tm.tmFirstChar = h[kFirstChar];
    tm.tmLastChar = h[kLastChar];
}

// Cuts toward zero, kept inside the range of a device coordinate.
long Trunc(double v) {
    // The negated comparison also catches NaN, which ends up at the lower limit; converting NaN or
    // an out-of-range double to an integer is undefined.
    if (!(v > -2147483647.0)) return -2147483647L;
    if (v > 2147483647.0) return 2147483647L;
    return static_cast<long>(v);
}

} // namespace

bool RegisterVectorFontData(const std::string& faceName, std::vector<uint8_t> data) {
    if (data.empty() || data.size() > kMaxFontFile) return false;
    // The face's current data can go when no caught slot draws with it.
    if (auto* current = const_cast<VectorFontFile*>(FindFont(faceName.c_str()))) {
        bool inUse = false;
        for (const FontDataStruct& slot : Slots())
            inUse = inUse || ((slot.flags & kInUse) && slot.header == current->data.data());
        if (!inUse) {
            // This releases the old bytes, so it may happen only when no slot in use points to
            // them. Otherwise a second entry is added below and the old one stays for its slots.
            current->data = std::move(data);
            return true;
        }
    }
    auto& fonts = Fonts();
    auto font = std::make_unique<VectorFontFile>();
    font->face = faceName;
    font->data = std::move(data);
    fonts.push_back(std::move(font));
    return true;
}

bool RegisterVectorFontFile(const std::string& faceName, const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // The stream was opened at its end, so the position is the file size; a failed tellg gives -1
    // and is refused below.
    std::streamoff size = in.tellg();
    if (size <= 0 || size > std::streamoff(kMaxFontFile)) return false;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(data.data()), size)) return false;
    return RegisterVectorFontData(faceName, std::move(data));
}

int VectorFontSlotCount() { return int(Slots().Count()); }

int CatchVectorFont(GDC& gdc, float angle) {
    plat::TEXTMETRIC tm;
    if (!gdc.GetTextMetricsA(tm)) return -1;
    plat::LOGFONT font;
    const VectorFontFile* file = SelectedVectorFont(gdc, font);
    if (file && ValidFont(file->data))
        RealiseMetrics(gdc, font, file->data.data(), tm);
    else
        file = nullptr;
    if (!(tm.tmPitchAndFamily & plat::TMPF_VECTOR) || (tm.tmPitchAndFamily & plat::TMPF_TRUETYPE) || !file)
        return -1;

    SArray<FontDataStruct>& slots = Slots();
    // The first freed slot is taken again, and a new one is added only when all are in use.
    uint32_t index = 0;
    while (index < slots.Count() && (slots[index].flags & kInUse)) ++index;
    if (index == slots.Count()) slots.Add(FontDataStruct{});
    FontDataStruct& s = slots[index];
    const uint8_t* h = file->data.data();
    bool v3 = ReadLe16(h + kVersion) == 0x0300;
    // Clearing matters for a reused slot: just one table pointer and one stroke pointer are set
    // below, and drawing chooses the format by which of them is not null.
    s = FontDataStruct{};
    s.matrix.Init();
    s.flags = kInUse;
    s.header = h;
    s.dataSize = uint32_t(file->data.size());
    s.offsetSize = v3 ? 4 : 2;
    const uint8_t* table = h + (v3 ? kHeaderV3 : kHeaderV2);
    if (ReadLe16(h + kPixWidth) == 0 || (h[kPitchAndFamily] & 1))
        s.variableTable = table;
    else
        s.fixedTable = table;
    const uint8_t* strokes = h + ReadLe32(h + kBitsOffset);
    if (ReadLe16(h + kPixHeight) > 128 || ReadLe16(h + kMaxWidth) > 128)
        s.wordStrokes = strokes;
    else
        s.byteStrokes = strokes;

    // The mask keeps only the vertical alignment. The shift then puts the bottom of the cell, or
    // its baseline, at y = 0; for top alignment the cell stays as it is.
    unsigned align = gdc.GetTextAlign() & plat::TA_BASELINE;
    if (align == plat::TA_BOTTOM)
        s.baselineShift = -int32_t(ReadLe16(h + kPixHeight));
    else if (align == plat::TA_BASELINE)
        s.baselineShift = -int32_t(ReadLe16(h + kAscent));

    // Ratio of realised to stored size: a 20-unit cell realised at height 40 gives 2.
    float sy = float(tm.tmHeight) / float(ReadLe16(h + kPixHeight));
    float sx = float(tm.tmAveCharWidth) / float(ReadLe16(h + kAvgWidth));
    s.matrix.ScaleXYSymmetryX(sx, sy);
    // The slant comes before the rotation so that characters lean against their own baseline,
    // whatever the text angle. A point 10 units off the baseline moves about 2.7 sideways, the
    // cotangent of 75 degrees being 0.268.
    if (tm.tmItalic) s.matrix.ShiftX(1.3089969389957472, true); // 75 degrees, keeping the height
    if (tm.tmUnderlined & 1) s.flags |= kUnderline;
    s.matrix.Rotate(angle);
    // The slot keeps only the address, so the context must exist for as long as characters are
    // drawn through the slot.
    s.gdc = &gdc;
    return int(index);
}

void VectorSymbolOut(OutSymbolStruct& symbol) {
    SArray<FontDataStruct>& slots = Slots();
    if (symbol.slot < 0 || uint32_t(symbol.slot) >= slots.Count()) return;
    const FontDataStruct& s = slots[uint32_t(symbol.slot)];
    if (!(s.flags & kInUse) || !s.gdc || !s.header) return;
    const uint8_t* h = s.header;
    unsigned first = h[kFirstChar], last = h[kLastChar];
    // A code outside the font's range becomes the default character, whose header value is already
    // an index.
    unsigned index = symbol.code >= first && symbol.code <= last ? symbol.code - first : h[kDefaultChar];

    // The character's strokes run from its offset to the next character's.
    const uint8_t* table = s.variableTable ? s.variableTable : s.fixedTable;
    unsigned entry = s.offsetSize + (s.variableTable ? 2 : 0);
    // Asking for index + 1 is allowed even for the last character, because of the end entry that
    // ValidFont counted.
    auto offsetAt = [&](unsigned i) {
        const uint8_t* p = table + i * entry;
        return s.offsetSize == 4 ? ReadLe32(p) : uint32_t(ReadLe16(p));
    };
    // Sums are 64-bit so that two large 32-bit offsets cannot wrap round and pass the bounds
    // check.
    uint64_t bits = ReadLe32(h + kBitsOffset);
    uint64_t start = bits + offsetAt(index), end = bits + offsetAt(index + 1);
    uint64_t count = 0;
    if (start <= end && end <= s.dataSize) {
        count = end - start;
        if (s.wordStrokes) count = count % 2 ? 0 : count / 2; // an odd length is not word data
    }
    const uint8_t* data = h + (count ? start : 0);
    auto value = [&](uint64_t i) -> int {
        return s.wordStrokes ? int16_t(ReadLe16(data + 2 * i)) : int8_t(data[i]);
    };
    const int penUp = s.wordStrokes ? -32768 : -128;

    GDC& gdc = *s.gdc;
    const ItMatrix& m = s.matrix;
    // Points are transformed from the running position in font units, so the cut to whole device
    // units does not add up from stroke to stroke.
    auto place = [&](double x, double y, long& px, long& py) {
        double tx, ty;
        m.Transform(x, y, tx, ty);
        px = Trunc(symbol.x + tx);
        py = Trunc(symbol.y + ty);
    };
    if (count) {
        double x = 0, y = s.baselineShift;
        bool down = true;
        // Steps run while a full pair is left, so a lone last value is ignored and value(i + 1)
        // stays inside the data. With no shift, the bytes -128, 5, 3, 0, 7 lift the pen, move to
        // (5, 3) and draw to (5, 10).
        for (uint64_t i = 0; count - i >= 2;) {
            int v = value(i);
            // Only the first value of a pair can lift the pen; the same number in second place is
            // an ordinary y step.
            if (v == penUp) {
                down = false;
                ++i;
                continue;
            }
            x += v;
            y += value(i + 1);
            i += 2;
            long px, py;
            place(x, y, px, py);
            if (down) {
                gdc.LineTo(px, py);
            } else {
                gdc.MoveTo(px, py);
                down = true;
            }
        }
    }
    if (s.flags & kUnderline) {
        // Two units beyond the baseline: with baseline alignment the shift cancels the ascent and
        // u is 2. Both ends pass through the matrix, so the line turns with the text. It is drawn
        // even when the character has no strokes.
        double u = double(ReadLe16(h + kAscent)) + s.baselineShift + 2;
        double w = s.variableTable ? double(ReadLe16(table + index * entry + s.offsetSize)) + 1
                                   : double(ReadLe16(h + kPixWidth));
        long px, py;
        place(0, u, px, py);
        gdc.MoveTo(px, py);
        place(w, u, px, py);
        gdc.LineTo(px, py);
    }
}

// Only the flag is cleared; the slot keeps its place, so the numbers of other slots stay valid. A
// number out of range is ignored.
void FreeVectorFont(int slot) {
    SArray<FontDataStruct>& slots = Slots();
    if (slot >= 0 && uint32_t(slot) < slots.Count()) slots[uint32_t(slot)].flags &= uint8_t(~kInUse);
}
