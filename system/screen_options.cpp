/*
 * Holds the default texts, constructors and accessors of the screen, sheet, form and layout zone
 * options. Option items take their defaults by string id from a table that ScreenOptionsLib
 * registers on first use, so the items' constructors go through that function. The newest BaseOpt
 * is reached through the static BaseOpt::opt, which the free colour and scroll functions read,
 * with fixed fallbacks when it is null. The sheet, form and zone sets come in two forms: a global
 * one built from ids, and a document one whose items link to the global. Their SimpleRead and
 * SimpleWrite must go through the items in the same order.
 */
#include "system/screen_options.h"

#include <cmath>
#include <memory>

#include "platform/registry/nocase.h"
#include "platform/ui/sysparams.h"
#include "storage/stream.h"
#include "system/folder_options.h"
#include "system/opt_support.h"
#include "system/module01.h"
#include "system/sys_utils.h"

// Constant-initialised, so it is already null when the first BaseOpt is built during static
// initialisation; the accessors test it before use.
BaseOpt* BaseOpt::opt = nullptr;

namespace {

const plat::StringDecl kScreenOptionStrings[] = {
    // BaseOpt defaults and the scroll words.
    {20555, "Smart"},
    {20556, "Smart"},
    {20589, "YES"},
    {20590, "3"},
    {20561, "255 255 255"},
    {20562, "0"},
    {20563, "NO"},
    {20564, "YES"},
    {20593, "NO"},
    {20594, "255 255 255"},
    {20595, "0 0 255"},
    {20596, "NO"},
    {20597, "255 255 255"},
    {20586, "Visible"},
    {20587, "NotVisible"},
    {20588, "Smart"},
    // Sheet format, form and layout zone defaults.
    {20300, "No"},
    {20301, "4"},
    {20302, "1"},
    {20303, "No"},
    {20304, "210"},
    {20305, "297"},
    {20306, "zorven.lyt"},
    {20307, "1"},
    {20308, "3"},
    {20309, "4"},
    {20310, "1"},
    {20315, "Yes"},
    {20316, "Yes"},
    {20317, "4"},
    {20318, "1"},
    {20319, "Yes"},
    {20320, "No"},
    {20321, "1"},
    {20322, "1"},
    {20323, "297.0"},
    {20324, "210.0"},
    {20325, "No"},
    {20327, "3.5"},
    {20328, "1.0"},
    {20329, "0"},
    {20330, "Yes"},
    {20331, "No"},
    {20332, "No"},
    {20333, "No"},
    {20334, "1"},
    {20335, "5.0"},
    {20336, "No"},
};

// The local static registers the strings exactly once, on the first call. That call may come from
// a static object's constructor, so a plain global instance here could still be unset at that
// moment.
plat::HINSTANCE ScreenOptionsLib() {
    static plat::HINSTANCE instance = [] {
        plat::HINSTANCE i = Z5View01Instance();
        plat::AddStrings(i, kScreenOptionStrings);
        return i;
    }();
    return instance;
}

constexpr uint16_t kScrollDir = 20011;
constexpr uint16_t kColourDir = 20013;

// The compact form of a whole project set: each item's stream form in order.
void ReadItems(const std::vector<ItOptionItem*>& items, reader& in) {
    // The cast is unchecked, so a container passed here may hold only ItConfigItem objects. No
    // count or tag is read, which makes the order of the items the format itself.
    for (ItOptionItem* item : items) static_cast<ItConfigItem*>(item)->Read(in);
}

void WriteItems(const std::vector<ItOptionItem*>& items, writer& out) {
    for (ItOptionItem* item : items) static_cast<ItConfigItem*>(item)->Write(out);
}

} // namespace

// --- scroll words and BaseOpt --------------------------------------------------------------

int BoScrollCfg::ModeOfWord(const char* word) {
    // A mode is the position of the matching word plus one: "NotVisible" equals string 20587, the
    // second id, and gives 2. A null or unknown word gives 3, the same mode as the third word.
    if (!word) return 3;
    const unsigned ids[3] = {20586, 20587, 20588};
    for (int mode = 1; mode <= 3; ++mode) {
        const char* text = optsupport::ResText(ids[mode - 1], ScreenOptionsLib());
        if (text && plat::EqualNoCase(word, text)) return mode;
    }
    return 3;
}

// Falls back to the default text only when no text is set; an empty text goes to ModeOfWord and
// ends as 3.
void BoScrollCfg::Parse() { value = ModeOfWord(GetText() ? GetText() : DefaultText()); }

// The base is told to expect the 13 items initialised here, so a new item needs a new count.
// previousOpt_ picks up the old opt in the initialiser list, before the body replaces it with this
// object.
BaseOpt::BaseOpt()
    : ItOptionContainer(13, OptionOrder::Screen),
      scrollHorz(kScrollDir, 20075u, 20555u, false, ScreenOptionsLib()),
      scrollVert(kScrollDir, 20076u, 20556u, false, ScreenOptionsLib()),
      autoScroll(kScrollDir, 20087u, 20589u, false, ScreenOptionsLib()),
      autoScrollStep(kScrollDir, 20088u, 20590u, false, ScreenOptionsLib()),
      textEditColour(kColourDir, 20080u, 20561u, false, ScreenOptionsLib()),
      workFieldColour(kColourDir, 20081u, 20562u, false, ScreenOptionsLib()),
      workFieldOwnColour(kColourDir, 20082u, 20563u, false, ScreenOptionsLib()),
      textEditOwnColour(kColourDir, 20083u, 20564u, false, ScreenOptionsLib()),
      modelGradient(kColourDir, 20115u, 20593u, false, ScreenOptionsLib()),
      gradientFirst(kColourDir, 20116u, 20594u, false, ScreenOptionsLib()),
      gradientSecond(kColourDir, 20117u, 20595u, false, ScreenOptionsLib()),
      modelOwnColour(kColourDir, 20118u, 20596u, false, ScreenOptionsLib()),
      modelColour(kColourDir, 20119u, 20597u, false, ScreenOptionsLib()), previousOpt_(opt) {
    opt = this;
}

// Puts back the instance that was current before this one, but only if this one still is. Nested
// instances have to end in reverse order of creation, since previousOpt_ is not updated when an
// older one goes.
BaseOpt::~BaseOpt() {
    if (opt == this) opt = previousOpt_;
}

// A running preview wins over the stored colour, which counts only while the own-colour switch is
// on; otherwise the system window colour is used.
uint32_t GetWorkWindowColor() {
    BaseOpt* o = BaseOpt::opt;
    if (o && o->workFieldPreview.on) return o->workFieldPreview.colour;
    if (o && o->workFieldOwnColour) return static_cast<uint32_t>(o->workFieldColour.value);
    return plat::GetSysColor(plat::COLOR_WINDOW);
}

uint32_t GetD3WorkWindowColor() {
    BaseOpt* o = BaseOpt::opt;
    if (o && o->modelPreview.on) return o->modelPreview.colour;
    if (o && o->modelOwnColour) return static_cast<uint32_t>(o->modelColour.value);
    return plat::GetSysColor(plat::COLOR_WINDOW);
}

// The gradient switch is tested first, so modelPreview has no effect while it is on. Without a
// gradient both outputs still receive the plain background, so the caller can use them whatever
// the result.
bool GetD3WindowGradientColors(uint32_t& first, uint32_t& second) {
    BaseOpt* o = BaseOpt::opt;
    if (o && o->modelGradient) {
        first = static_cast<uint32_t>(o->gradientFirst.value);
        second = static_cast<uint32_t>(o->gradientSecond.value);
        return true;
    }
    first = second = GetD3WorkWindowColor();
    return false;
}

int GetScrollHorzVisible(const void*) { return BaseOpt::opt ? BaseOpt::opt->scrollHorz.value : 3; }

int GetScrollVertVisible(const void*) { return BaseOpt::opt ? BaseOpt::opt->scrollVert.value : 3; }

bool IsScrollAutoScroll(const void*) { return BaseOpt::opt && BaseOpt::opt->autoScroll; }

// Only the low byte of the step is returned: a stored 300 gives 44, and 256 gives 0.
int GetScrollAutoScrollVal(const void*) {
    return BaseOpt::opt ? (BaseOpt::opt->autoScrollStep.value & 0xFF) : 0;
}

// --- file-name items -------------------------------------------------------------------------

std::string InSystemFolder(const char* name) {
    if (!name) return {};
    // MakeFullPath hands over a new[] buffer, which the unique_ptr frees after the copy; a null
    // result becomes an empty string.
    std::unique_ptr<char[]> full(MakeFullPath(GetSystemSysPath(), name));
    return full ? std::string(full.get()) : std::string();
}

ItFileNameCfg::ItFileNameCfg(TResId section, TResId key, TResId def, bool loadAtStart,
                             plat::HINSTANCE instance, unsigned defaultFileName)
    : ItStringCfg(section, key, def, loadAtStart, instance), defaultFileNameId(defaultFileName) {}

NameLibPrj::NameLibPrj(TResId section, TResId key, TResId def, bool loadAtStart, plat::HINSTANCE instance)
    : TeStringPrj(section, key, def, loadAtStart, instance) {}

NameLibPrj::NameLibPrj(const NameLibPrj& global, bool linkToIt) : TeStringPrj(global, linkToIt) {}

void NameLibPrj::Parse() {
    // An empty name stays empty instead of turning into the bare folder, and a failed path build
    // leaves the text as it was.
    if (GetText() && *GetText()) {
        std::string full = InSystemFolder(GetText());
        if (!full.empty()) SetText(full);
    }
}

// The old text has to be saved before the base assignment replaces it. Null is passed on to the
// base but returned as "".
std::string NameLibPrj::operator=(const char* text) {
    undo = GetText() ? GetText() : "";
    TeStringPrj::operator=(text);
    return text ? text : "";
}

bool NameLibPrj::UnDo() {
    if (undo.empty()) return false;
    // The copy is needed because the assignment overwrites undo before it reads its argument.
    // Afterwards undo holds the text just replaced, so a second UnDo brings that back.
    std::string back = undo;
    *this = back.c_str();
    return true;
}

double ItDoublePrjWithUndo::operator=(double v) {
    undo = value;
    Assign(v);
    return v;
}

bool ItDoublePrjWithUndo::UnDo() {
    // kNone marks that there is no earlier value. The negated comparison also rejects NaN, for
    // which any comparison is false. The following assignment takes its argument by value, so
    // overwriting undo inside it does no harm.
    if (!(std::fabs(undo - kNone) >= 1e-300)) return false;
    *this = undo;
    return true;
}

// --- sheets --------------------------------------------------------------------------------------

void StandardFormatSize(int format, int multiplicity, bool turned, double& width, double& height) {
    // Indexed by format, shorter side first; a format outside 0 to 5 gives a size of 0 by 0.
    static const double sizes[6][2] = {{841, 1189}, {594, 841}, {420, 594},
                                       {297, 420},  {210, 297}, {148.5, 210}};
    if (format >= 0 && format <= 5) {
        width = sizes[format][0];
        height = sizes[format][1];
    } else {
        width = height = 0;
    }
    if (multiplicity < 0 || multiplicity > 9) multiplicity = 1;
    // Sheets are joined along their short side, so the old height becomes the width. Format 4 with
    // multiplicity 3 goes from 210 x 297 to 297 x 630, and turned to 630 x 297. Multiplicity 0 or
    // 1 leaves the size alone, and values outside 0 to 9 were set to 1 above.
    if (multiplicity > 1) {
        double w = width;
        width = height;
        height = multiplicity * w;
    }
    if (turned) std::swap(width, height);
}

// The defaults agree with each other: format "4" with multiplicity "1" is the 210 by 297 given as
// width and height.
OpSheetFormatOptions::OpSheetFormatOptions(uint16_t dir, uint16_t eUser, uint16_t eFormat, uint16_t eMult,
                                           uint16_t eTurned, uint16_t eWidth, uint16_t eHeight)
    : ItOptionContainer(6), userDefined(dir, eUser, 20300u, false, ScreenOptionsLib()),
      format(dir, eFormat, 20301u, false, ScreenOptionsLib()),
      multiplicity(dir, eMult, 20302u, false, ScreenOptionsLib()),
      turned(dir, eTurned, 20303u, false, ScreenOptionsLib()),
      width(dir, eWidth, 20304u, false, ScreenOptionsLib()),
      height(dir, eHeight, 20305u, false, ScreenOptionsLib()) {}

OpSheetFormatOptions::OpSheetFormatOptions(Catalog* document, const OpSheetFormatOptions& global)
    : ItOptionContainer(6), userDefined(global.userDefined, true), format(global.format, true),
      multiplicity(global.multiplicity, true), turned(global.turned, true), width(global.width, true),
      height(global.height, true), end(document) {
    // A document's set is taken off the observer, which leaves the global set to stand for these
    // options there.
    ItOptionsObserver::Unregister(this);
}

void OpSheetFormatOptions::AssignDataSheetFormat(DataSheetFormat& r) const {
    r.userDefined = userDefined.value != 0;
    r.turned = turned.value != 0;
    r.format = format.value;
    // Narrowed to a byte; IsDifferDataSheetFormat applies the same cast, so a record filled here
    // does not differ through the narrowing.
    r.multiplicity = static_cast<uint8_t>(multiplicity.value);
    r.width = width.value;
    r.height = height.value;
}

void OpSheetFormatOptions::FillFromDataSheetFormat(const DataSheetFormat& r) {
    userDefined.Assign(r.userDefined ? 1 : 0);
    turned.Assign(r.turned ? 1 : 0);
    // Copies: the packed record's fields may not be bound to references.
    format.Assign(int(r.format));
    multiplicity.Assign(int(r.multiplicity));
    width.Assign(float(r.width));
    height.Assign(float(r.height));
}

bool OpSheetFormatOptions::IsDifferDataSheetFormat(const DataSheetFormat& r) const {
    // An absolute tolerance, not one scaled to the size: 210 against 210.0001 already counts as
    // different.
    const float eps = 1.1920929e-7f;
    return (userDefined.value != 0) != r.userDefined || (turned.value != 0) != r.turned ||
           format.value != int(r.format) || static_cast<uint8_t>(multiplicity.value) != r.multiplicity ||
           std::fabs(width.value - float(r.width)) > eps || std::fabs(height.value - float(r.height)) > eps;
}

void OpSheetFormatOptions::SimpleRead(reader& in) { ReadItems(items, in); }

void OpSheetFormatOptions::SimpleWrite(writer& out) { WriteItems(items, out); }

// firstOrNext matters only for kind 2, where 1 selects string 20308 ("3") and any other value
// 20309 ("4").
unsigned OpFormOptions::DefaultFormId(int kind, int firstOrNext) {
    switch (kind) {
    case 1: return 20307;
    case 2: return firstOrNext == 1 ? 20308 : 20309;
    case 4: return 20310;
    default: return 1; // no such string: 0
    }
}

OpFormOptions::OpFormOptions(uint16_t dir, uint16_t eLib, uint16_t eNumber, int k, int firstOrNext)
    : ItOptionContainer(2), libName(dir, eLib, NameLibPrj::kDefaultName, false, ScreenOptionsLib()),
      formNumber(dir, eNumber, DefaultFormId(k, firstOrNext), false, ScreenOptionsLib()), kind(k) {}

OpFormOptions::OpFormOptions(Catalog* document, const OpFormOptions& global)
    : ItOptionContainer(2), libName(global.libName, true), formNumber(global.formNumber, true),
      kind(global.kind), end(document) {
    ItOptionsObserver::Unregister(this);
}

// The kind is not part of the stream, so the caller must supply it; the library name precedes the
// number, as SimpleWrite puts them.
void OpFormOptions::SimpleRead(reader& in, int k) {
    kind = k;
    libName.Read(in);
    formNumber.Read(in);
}

void OpFormOptions::SimpleWrite(writer& out) {
    libName.Write(out);
    formNumber.Write(out);
}

// The array reference makes the compiler insist on exactly kItems ids. Up to z18 the default id is
// 20314 plus the position, but z19 takes 20336 and z20 to z22 take 20333 to 20335, so the ids
// cannot be computed from the position throughout.
MdLayoutZoneOptions::MdLayoutZoneOptions(uint16_t d, const uint16_t (&e)[kItems])
    : ItOptionContainer(kItems), z1(d, e[0], 20315u, false, ScreenOptionsLib()),
      z2(d, e[1], 20316u, false, ScreenOptionsLib()), z3(d, e[2], 20317u, false, ScreenOptionsLib()),
      z4(d, e[3], 20318u, false, ScreenOptionsLib()), z5(d, e[4], 20319u, false, ScreenOptionsLib()),
      z6(d, e[5], 20320u, false, ScreenOptionsLib()), z7(d, e[6], 20321u, false, ScreenOptionsLib()),
      z8(d, e[7], 20322u, false, ScreenOptionsLib()), z9(d, e[8], 20323u, false, ScreenOptionsLib()),
      z10(d, e[9], 20324u, false, ScreenOptionsLib()), z11(d, e[10], 20325u, false, ScreenOptionsLib()),
      z12(d, e[11], 20326u, false, ScreenOptionsLib()), z13(d, e[12], 20327u, false, ScreenOptionsLib()),
      z14(d, e[13], 20328u, false, ScreenOptionsLib()), z15(d, e[14], 20329u, false, ScreenOptionsLib()),
      z16(d, e[15], 20330u, false, ScreenOptionsLib()), z17(d, e[16], 20331u, false, ScreenOptionsLib()),
      z18(d, e[17], 20332u, false, ScreenOptionsLib()), z19(d, e[18], 20336u, false, ScreenOptionsLib()),
      z20(d, e[19], 20333u, false, ScreenOptionsLib()), z21(d, e[20], 20334u, false, ScreenOptionsLib()),
      z22(d, e[21], 20335u, false, ScreenOptionsLib()) {}

MdLayoutZoneOptions::MdLayoutZoneOptions(Catalog* document, const MdLayoutZoneOptions& g)
    : ItOptionContainer(kItems), z1(g.z1, true), z2(g.z2, true), z3(g.z3, true), z4(g.z4, true),
      z5(g.z5, true), z6(g.z6, true), z7(g.z7, true), z8(g.z8, true), z9(g.z9, true), z10(g.z10, true),
      z11(g.z11, true), z12(g.z12, true), z13(g.z13, true), z14(g.z14, true), z15(g.z15, true),
      z16(g.z16, true), z17(g.z17, true), z18(g.z18, true), z19(g.z19, true), z20(g.z20, true),
      z21(g.z21, true), z22(g.z22, true), end(document) {
    // As with the other document sets, only the global zones stay with the observer.
    ItOptionsObserver::Unregister(this);
}

void MdLayoutZoneOptions::SimpleRead(reader& in) { ReadItems(items, in); }

void MdLayoutZoneOptions::SimpleWrite(writer& out) { WriteItems(items, out); }

// Nothing here keeps the pointer: the buffer passes to the caller, who has to release it with
// delete[], as InSystemFolder does with its result from MakeFullPath.
char* NameStandardLibLayout() {
    return MakeFullPath(GetSystemSysPath(), NameLibPrj::kDefaultName, ScreenOptionsLib());
}

namespace {
// The library's screen options, built at load.
BaseOpt baseOpt;
} // namespace
