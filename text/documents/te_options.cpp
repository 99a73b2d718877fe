/*
 * Ties the text editor's settings and the font escapement settings to numbered configuration
 * items, and gives the text engine plain functions to read them. Each constructor binds its
 * members to a section, a key and a default; reading the main set also rebuilds the style bank's
 * default style from the default-style items. The accessors look a set up at call time and fall
 * back to fixed values while it does not exist.
 */
#include "text/documents/te_options.h"

#include "text/documents/te_doc_strings.h"
#include "text/engine/te_fonts.h"
#include "text/engine/te_library.h"
#include "text/engine/te_style.h"

namespace {
constexpr unsigned kSection = 17000;
constexpr unsigned kEscSection = 17004;
constexpr unsigned kBmpSection = 17140;
} // namespace

// The suffix is pasted onto the digits, so key and default must be bare decimal literals; a named
// constant would turn into an unknown identifier.
#define TE_CFG(key, def) kSection, key##u, def##u, true, TeDocInstance()

// The 37 equals the number of option members in the class. Members are constructed in their
// declaration order, whatever the order of this list.
TeOptions::TeOptions()
    : ItOptionContainer(37), numberTextBefore(TE_CFG(17018, 17567)), numberTextTyp(TE_CFG(17019, 17568)),
      numberTextAfter(TE_CFG(17020, 17569)), numberSavePrevText(TE_CFG(17021, 17570)),
      numberStartAt(TE_CFG(17022, 17571)), numberDistance(TE_CFG(17023, 17572)),
      numberDistFromNumber(TE_CFG(17024, 17573)), defaultHeight(TE_CFG(17011, 17560)),
      defaultWidthFactor(TE_CFG(17012, 17561)), stringsStep(TE_CFG(17028, 17579)),
      defaultFontName(TE_CFG(17013, 17562)), defaultColor(TE_CFG(17014, 17563)),
      defaultItalic(TE_CFG(17015, 17564)), defaultBold(TE_CFG(17016, 17565)),
      defaultUnderline(TE_CFG(17017, 17566)), modificatorDescription(TE_CFG(17025, 17574), 17574),
      fontNameSymbols(TE_CFG(17026, 17575)), predefinedText(TE_CFG(17034, 17576), 17576),
      userMenuDescription(TE_CFG(17119, 17592), 17592), drawFormatSymbol(TE_CFG(17029, 17577)),
      writeToPDefTxt(TE_CFG(17038, 17578)), koeffScale(TE_CFG(17108, 17585)), undoLimit(TE_CFG(17109, 17586)),
      groupUndo(TE_CFG(17110, 17587)), undoAfterSave(TE_CFG(17111, 17588)),
      colorTextBorder(TE_CFG(17112, 17589)), widthTextBorder(TE_CFG(17113, 17590)),
      styleTextBorder(TE_CFG(17114, 17591)), heightPDT(TE_CFG(17045, 17593)),
      fontNamePDT(TE_CFG(17046, 17594)), colorPDT(TE_CFG(17047, 17595)), italicPDT(TE_CFG(17048, 17596)),
      boldPDT(TE_CFG(17049, 17597)), lineWidthSystem(TE_CFG(17039, 17600)),
      heightTextForChangeThin(TE_CFG(17040, 17601)), thinLineInPartOfHeight(TE_CFG(17041, 17602)),
      scaleTextObjEdit(TE_CFG(17135, 17603)) {}

#undef TE_CFG

TeOptions::~TeOptions() = default;

// A false result from the container leaves the bank's default style as it was, so the style
// changes only after a read that succeeded.
bool TeOptions::ReadOptions(Catalog* catalog) {
    if (!ItOptionContainer::ReadOptions(catalog)) return false;
    const char* font = defaultFontName;
    TeTextStyle style(defaultHeight.value, defaultWidthFactor.value, font ? font : "",
                      uint32_t(defaultColor.value), stringsStep.value, 3, defaultBold, defaultItalic,
                      defaultUnderline, nullptr, 0, 0, 0, 0, 0);
    if (WsStyle* def = DataBank::GetTeBank()->GetDefStyle()) def->Assign(style);
    return true;
}

#define TE_INI(section, key, def) section, key##u, def##u, true, TeDocInstance()

FontEscapementOpt::FontEscapementOpt()
    : ItOptionContainer(4), range360(TE_INI(kEscSection, 17130, 17598)),
      counterClockWise(TE_INI(kEscSection, 17131, 17599)), maxBlockSize(TE_INI(kBmpSection, 17141, 17605)),
      textAsBitmap(TE_INI(kEscSection, 17132, 17606)) {}

#undef TE_INI

FontEscapementOpt::~FontEscapementOpt() = default;

FontEscapementOpt* FontEscapementOpt::fontEscOpt = nullptr;

int GetMaxSizeBmpBlock() {
    // The default 1000 gives 10240000 bytes; 0 is the answer while the option set does not exist.
    return FontEscapementOpt::fontEscOpt ? FontEscapementOpt::fontEscOpt->maxBlockSize.value * 10240 : 0;
}

int TeFontEscapement(float angle) {
    // Both options are read on each call, so a changed setting applies from the next call; without
    // a set both count as off.
    return WinFont::Escapement(angle, TeOptRange360(), TeOptCounterClockWise());
}

// ---- what the engine reads (text/engine/te_library.h) ---------------------------

namespace {
TeOptions* Opt() { return TeOpt::GetOpt(); }
FontEscapementOpt* Esc() { return FontEscapementOpt::fontEscOpt; }
std::string Text(const char* s) { return s ? s : ""; }
} // namespace

// The fallbacks of these accessors repeat the defaults listed in the header, such as distance 3.0,
// and must be changed along with them.
std::string TeOptNumberTextBefore() { return Opt() ? Text(Opt()->numberTextBefore) : ""; }
int TeOptNumberTextTyp() { return Opt() ? Opt()->numberTextTyp.value : 1; }
std::string TeOptNumberTextAfter() { return Opt() ? Text(Opt()->numberTextAfter) : "."; }
bool TeOptNumberSavePrevText() { return Opt() ? bool(Opt()->numberSavePrevText) : true; }
int TeOptNumberStartAt() { return Opt() ? Opt()->numberStartAt.value : 1; }
float TeOptNumberDistance() { return Opt() ? Opt()->numberDistance.value : 3.0f; }
bool TeOptNumberDistFromNumber() { return Opt() ? bool(Opt()->numberDistFromNumber) : true; }
bool TeOptLineWidthSystem() { return Opt() ? bool(Opt()->lineWidthSystem) : true; }
float TeOptHeightTextForChangeThin() { return Opt() ? Opt()->heightTextForChangeThin.value : 10.0f; }
float TeOptThinLineInPartOfHeight() { return Opt() ? Opt()->thinLineInPartOfHeight.value : 0.0714f; }
// Points into the option set itself, so the pointer must not be kept beyond the set's life.
ItFileNameCfg* TeOptModificatorDescription() { return Opt() ? &Opt()->modificatorDescription : nullptr; }
bool TeOptRange360() { return Esc() && Esc()->range360; }
bool TeOptCounterClockWise() { return Esc() && Esc()->counterClockWise; }
bool TeOptTextAsBitmap() { return Esc() && Esc()->textAsBitmap; }
