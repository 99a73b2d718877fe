/*
 * Builds the one set of drawing options when the library loads and publishes it through a static
 * pointer until unload. The default texts are registered with the resource module before the first
 * item is constructed, because an item is given that module together with its key. A pen text is
 * split at its commas, and its colour, width and style are then resolved separately, with the
 * default text filling the gaps. The table of style names is created before the options, so it is
 * destroyed after them.
 */
#include "drawing/model/env_options.h"

#include <cctype>
#include <cstdlib>
#include <memory>

#include "drawing/model/module04.h"
#include "storage/stream.h"

namespace {

// Default texts of the environment options, under their own key numbers.
const plat::StringDecl kDefaults[] = {
    {14002, "0x0 0x0 0x0,, DOT"},
    {14003, ",, DOT"},
    {14005, "0"},
    {14023, "0x0 0x0 0x0,, DOT"},
    {14004, "0x0 0x0 0x0,2"},
    {14006, "YES"},
    {14022, "YES"},
    {14007, "YES"},
    {14008, "YES"},
    {14009, "1.2"},
    {14010, "1"},
    {14011, "NO"},
    {14012, "30"},
    {14014, "YES"},
    {14013, "h14"},
    {14015, "YES"},
    {14016, "YES"},
    {14017, "YES"},
    {14018, "YES"},
    {14019, "0"},
    {14020, "0"},
    {14119, "YES"},
    {14120, "YES"},
};

// The lambda runs on the first call and not again, so the default texts are added once although
// every option item asks for the instance. As the call is an argument of the item's constructor,
// the texts are in place before that constructor starts.
plat::HINSTANCE EnvOptionsLib() {
    static const plat::HINSTANCE instance = [] {
        plat::HINSTANCE i = Z5View04Instance();
        plat::AddStrings(i, kDefaults);
        return i;
    }();
    return instance;
}

// Text made up of blanks gives an empty string, since a then meets b. The casts to unsigned char
// are needed because isspace is undefined for negative char values.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// The colour, width and style parts of a pen text: split at the first two
// commas; a part that is not there is absent.
struct PenParts {
    // Tells an absent part from an empty one: ",, DOT" has three parts, two of them empty, while
    // "0" has just the first.
    bool has[3] = {false, false, false};
    std::string part[3];
};

PenParts Split(const char* text) {
    PenParts p;
    // A null text has no parts at all, whereas an empty text has an empty first part.
    if (!text) return p;
    const std::string s(text);
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        // No comma is looked for in the third part, so further commas stay in the style text:
        // "a,2,DOT,x" gives the style "DOT,x".
        const size_t comma = i < 2 ? s.find(',', start) : std::string::npos;
        p.has[i] = true;
        p.part[i] = s.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return p;
}

// The remainder keeps the width within the byte that GrPen takes: 300 becomes 44, and 256 becomes
// 0. A result of 0, which text without a leading number also gives, means "not set" to ParsePen.
unsigned long WidthOf(const PenParts& p) {
    if (!p.has[1]) return 0;
    return std::strtoul(Trim(p.part[1]).c_str(), nullptr, 10) % 256;
}

} // namespace

// ---- resource strings ----

TaResourceStringArray::TaResourceStringArray(unsigned firstId, unsigned count, plat::HINSTANCE module) {
    for (unsigned i = 0; i < count; ++i) {
        // Cleared for each string, so that an id for which nothing is loaded still adds an empty
        // entry and index i keeps matching firstId + i.
        char buffer[512] = {};
        plat::LoadString(module, firstId + i, buffer, int(sizeof buffer));
        strings_.emplace_back(buffer);
    }
}

// The first match wins, so the order of the table matters. With SOLID, DASH, DOT, DASHDOT,
// DASHDOTDOT, "da" gives 1 and "dashd" gives 3, although longer names begin with them too.
int TaResourceStringArray::FindPrefix(const std::string& text) const {
    const std::string t = Trim(text);
    for (size_t i = 0; i < strings_.size(); ++i) {
        const std::string& name = strings_[i];
        if (name.size() < t.size()) continue;
        bool same = true;
        for (size_t k = 0; k < t.size() && same; ++k)
            same = std::toupper(static_cast<unsigned char>(name[k])) ==
                   std::toupper(static_cast<unsigned char>(t[k]));
        if (same) return int(i);
    }
    return -1;
}

const TaResourceStringArray& PenStyleNames() {
    static const TaResourceStringArray names(14500, 5, Z5View04Instance());
    return names;
}

// ---- pen items ----

GrPenCfg::GrPenCfg(TResId section, TResId key, TResId def, bool loadAtStart, plat::HINSTANCE instance)
    : ItConfigItem(section, key, def, loadAtStart, instance) {}

// Each part falls back by itself. The value "0,3" with the default "0x0 0x0 0x0,, DOT" takes its
// width 3 from the value and its style from the default, where " DOT" is trimmed and found at
// index 2.
GrPen GrPenCfg::ParsePen(const char* value, const char* fallback) {
    const PenParts v = Split(value), d = Split(fallback);
    unsigned long colour = 0;
    if (!ItOptionItem::ParseColor(colour, v.has[0] ? v.part[0].c_str() : nullptr,
                                  d.has[0] ? d.part[0].c_str() : nullptr))
        colour = 0;
    unsigned long width = WidthOf(v);
    if (width == 0) width = WidthOf(d);
    // Neither text gave a usable width, as with the default "0", so the pen is one pixel wide.
    if (width == 0) width = 1;
    int style = v.has[2] ? PenStyleNames().FindPrefix(v.part[2]) : -1;
    // The default's style is used when the value has no third part or names no known style. A
    // third part that is there but blank matches index 0 and does not fall back.
    if (style < 0) style = d.has[2] ? PenStyleNames().FindPrefix(d.part[2]) : -1;
    if (style < 0) style = 0;
    return GrPen(static_cast<uint32_t>(colour), static_cast<uint8_t>(width), static_cast<uint8_t>(style));
}

void GrPenCfg::Parse() {
    // The screen colour and width follow the parsed ones.
    const uint16_t paperWidth = pen.PaperWidth();
    pen = ParsePen(GetText(), DefaultText());
    // The option text holds no paper width, so the one saved from the old pen is put back after
    // the pen has been replaced.
    pen.SetPaperWidth(paperWidth * 0.001f);
}

bool GrPenCfg::Read(reader& in) {
    uint32_t colour = 0;
    unsigned char width = 0, style = 0;
    in >> colour >> width >> style;
    // The values are read into locals first, so a failed read leaves the pen as it was.
    if (!in.good()) return false;
    pen.color = colour;
    pen.width = width;
    pen.style = style;
    pen.SetScreenColor(colour);
    pen.SetScreenWidth(width);
    return true;
}

void GrPenCfg::Write(writer& out) {
    out << static_cast<uint32_t>(pen.color) << static_cast<unsigned char>(pen.width)
        << static_cast<unsigned char>(pen.style);
}

GrPenCfg& GrPenCfg::operator=(const GrPen& other) {
    // The comparison must come before the copy, while the old pen is still there. An equal pen is
    // copied too, but does not mark the item.
    if (other.IsPaperMode() != pen.IsPaperMode() || !(static_cast<const DCPen&>(other) == pen))
        MarkAssigned();
    pen = other;
    return *this;
}

// ---- the options ----

EnvDrawOpt* EnvDrawOpt::opt = nullptr;

// Each item uses one number both as its key and as the id of its default text. A new item
// therefore needs a row in kDefaults, and the count given to the container raised from 23.
EnvDrawOpt::EnvDrawOpt()
    : ItOptionContainer(23), pen14002(kDirectory, 14002u, 14002u, true, EnvOptionsLib()),
      pen14003(kDirectory, 14003u, 14003u, true, EnvOptionsLib()),
      pen14005(kDirectory, 14005u, 14005u, true, EnvOptionsLib()),
      pen14023(kDirectory, 14023u, 14023u, true, EnvOptionsLib()),
      pen14004(kDirectory, 14004u, 14004u, true, EnvOptionsLib()),
      flag14006(kDirectory, 14006u, 14006u, true, EnvOptionsLib()),
      flag14022(kDirectory, 14022u, 14022u, true, EnvOptionsLib()),
      flag14007(kDirectory, 14007u, 14007u, true, EnvOptionsLib()),
      flag14008(kDirectory, 14008u, 14008u, true, EnvOptionsLib()),
      value14009(kDirectory, 14009u, 14009u, true, EnvOptionsLib()),
      value14010(kDirectory, 14010u, 14010u, true, EnvOptionsLib()),
      flag14011(kDirectory, 14011u, 14011u, true, EnvOptionsLib()),
      shade(kDirectory, 14012u, 14012u, true, EnvOptionsLib()),
      flag14014(kDirectory, 14014u, 14014u, true, EnvOptionsLib()),
      text14013(kDirectory, 14013u, 14013u, true, EnvOptionsLib()),
      fitsSecondList(kDirectory, 14015u, 14015u, true, EnvOptionsLib()),
      fitsThirdList(kDirectory, 14016u, 14016u, true, EnvOptionsLib()),
      flag14017(kDirectory, 14017u, 14017u, true, EnvOptionsLib()),
      flag14018(kDirectory, 14018u, 14018u, true, EnvOptionsLib()),
      value14019(kDirectory, 14019u, 14019u, true, EnvOptionsLib()),
      value14020(kDirectory, 14020u, 14020u, true, EnvOptionsLib()),
      flag14119(kDirectory, 14119u, 14119u, true, EnvOptionsLib()),
      flag14120(kDirectory, 14120u, 14120u, true, EnvOptionsLib()) {
    // Runs after all items are constructed, so a start value of item 14012 is already limited when
    // the instance is published.
    Clamp();
}

namespace {

// Built when the library loads (after the pen style names, which are built
// on first use), destroyed when it unloads.
struct EnvHolder {
    EnvHolder() {
        (void)PenStyleNames();
        options = std::make_unique<EnvDrawOpt>();
        EnvDrawOpt::opt = options.get();
    }
    // The pointer is cleared first, so code that runs while the options are being destroyed finds
    // null and not a dying object.
    ~EnvHolder() {
        EnvDrawOpt::opt = nullptr;
        options.reset();
    }
    std::unique_ptr<EnvDrawOpt> options;
} g_env;

} // namespace
