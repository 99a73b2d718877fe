#include "system/opt_pens.h"

#include <algorithm>

#include "gui/pen_cache.h"
#include "system/module01.h"
#include "system/sys_utils.h"

ObjsOpt* ObjsOpt::opt = nullptr;

namespace {

const plat::StringDecl kStrings[] = {
    // Screen widths (pixels) and paper widths (millimetres) of the pen classes.
    {20100, "1"},
    {20101, "1"},
    {20104, "1"},
    {20130, "0.6"},
    {20131, "0.18"},
    {20134, "1.0"},
    // System colours; a blank is black.
    {20160, "0 0 255"},
    {20161, " "},
    {20162, " "},
    {20163, " "},
    {20164, "0 200 200"},
    {20165, " "},
    {20166, "0 0 255"},
    {20167, "0 0 255"},
    {20168, "0 0 0"},
    {20169, " "},
    // Symbol colours.
    {20190, "255 255 0"},
    {20191, "0 0 255"},
    {20192, "0 0 255"},
    {20193, "255 0 0"},
    {20194, "255 0 255"},
    {20195, "0 255 0"},
    {20196, "0 0 0"},
    // Symbol value, selection and choice colours, text lines, curve threshold, yes/no.
    {20220, "4.0"},
    {20221, "0 255 0"},
    {20222, "255 0 0"},
    {20223, "0.0"},
    {20224, "0.2"},
    {20225, "No"},
};

plat::HINSTANCE Lib() {
    static plat::HINSTANCE instance = [] {
        plat::HINSTANCE i = Z5View01Instance();
        plat::AddStrings(i, kStrings);
        return i;
    }();
    return instance;
}

constexpr unsigned kDir = ObjsOpt::kDirectory;

// The pen class of each system pen: 0, 6 and 7 class 1; 4 class 3; the others class 2.
constexpr int kSystemPenClass[ObjsOpt::kSystemColors] = {1, 2, 2, 2, 3, 2, 1, 1, 2, 2};

// A screen width in pixels as a pen width in logical units of the screen,
// held in the pen's 8 bits (a width read from the file may be anything).
uint8_t ScreenPenWidth(int pixels) {
    long logical = DPtoLPLen(pixels, nullptr);
    return static_cast<uint8_t>(std::clamp<long>(logical, 1, 255));
}

} // namespace

ObjsOpt::TaSysColorCfg::TaSysColorCfg(int index)
    : ItCfg_<unsigned long>(kDir, unsigned(20210 + index), unsigned(20160 + index), false, Lib()) {}
ObjsOpt::TaSysColorCfg::~TaSysColorCfg() = default;

ObjsOpt::TaSysSymbolCfg::TaSysSymbolCfg(int index)
    : ItCfg_<unsigned long>(kDir, unsigned(20240 + index), unsigned(20190 + index), false, Lib()) {}
ObjsOpt::TaSysSymbolCfg::~TaSysSymbolCfg() = default;

ObjsOpt::ObjsOpt()
    : ItOptionContainer(12), screenWidth1(kDir, 20270u, 20100u, false, Lib()),
      screenWidth2(kDir, 20271u, 20101u, false, Lib()), screenWidth3(kDir, 20274u, 20104u, false, Lib()),
      paperWidth1(kDir, 20300u, 20130u, false, Lib()), paperWidth2(kDir, 20301u, 20131u, false, Lib()),
      paperWidth3(kDir, 20304u, 20134u, false, Lib()), systemColors{TaSysColorCfg(0), TaSysColorCfg(1),
                                                                    TaSysColorCfg(2), TaSysColorCfg(3),
                                                                    TaSysColorCfg(4), TaSysColorCfg(5),
                                                                    TaSysColorCfg(6), TaSysColorCfg(7),
                                                                    TaSysColorCfg(8), TaSysColorCfg(9)},
      symbolColors{TaSysSymbolCfg(0), TaSysSymbolCfg(1), TaSysSymbolCfg(2), TaSysSymbolCfg(3),
                   TaSysSymbolCfg(4), TaSysSymbolCfg(5), TaSysSymbolCfg(6)},
      symbolValue(kDir, 20330u, 20220u, false, Lib()), selectColor(kDir, 20331u, 20221u, false, Lib()),
      chooseColor(kDir, 20332u, 20222u, false, Lib()), textLineValue(kDir, 20333u, 20223u, false, Lib()),
      curveThreshold(kDir, 20334u, 20224u, false, Lib()), yesNo(kDir, 20335u, 20225u, false, Lib()),
      previousOpt_(opt) {
    // Nothing loads at start: the widths are still 0 and are brought into
    // range here. Values read later from the configuration are taken as they are.
    screenWidth1.CheckRange(1, 100);
    screenWidth2.CheckRange(1, 100);
    screenWidth3.CheckRange(1, 100);
    opt = this;
    GrPen::optionPen = &systemPens[1];
}

ObjsOpt::~ObjsOpt() {
    if (GrPen::optionPen == &systemPens[1])
        GrPen::optionPen = previousOpt_ ? &previousOpt_->systemPens[1] : nullptr;
    if (opt == this) opt = previousOpt_;
}

bool ObjsOpt::ReadOptions(Catalog* catalog) {
    bool read = ItOptionContainer::ReadOptions(catalog);
    if (read) {
        InitPens();
        InitSymbolPens();
    }
    return read;
}

void ObjsOpt::InitPens() {
    const uint8_t widths[4] = {0, ScreenPenWidth(screenWidth1), ScreenPenWidth(screenWidth2),
                               ScreenPenWidth(screenWidth3)};
    const float papers[4] = {0, paperWidth1, paperWidth2, paperWidth3};
    for (int i = 0; i < kSystemColors; ++i) {
        int c = kSystemPenClass[i];
        systemPens[i] = GrPen(static_cast<uint32_t>(systemColors[i].value), widths[c], papers[c], 0);
    }
}

void ObjsOpt::InitSymbolPens() {
    uint8_t width = ScreenPenWidth(screenWidth2);
    for (int i = 0; i < kSymbolColors; ++i)
        symbolPens[i] = GrPen(static_cast<uint32_t>(symbolColors[i].value), width, paperWidth2.value, 0);
}

void ObjsOpt::SetScreenPenMode() {
    for (GrPen& pen : systemPens) pen.SetScreenMode();
    for (GrPen& pen : symbolPens) pen.SetScreenMode();
}

void ObjsOpt::SetPaperPenMode(float scale, bool black, bool useOptionWidth) {
    for (GrPen& pen : systemPens) pen.SetPaperMode(scale, black, useOptionWidth);
    for (GrPen& pen : symbolPens) pen.SetPaperMode(scale, black, useOptionWidth);
}

PenCacheOptContainer::PenCacheOptContainer() : ItOptionContainer(0) { flags |= kConfig; }

bool PenCacheOptContainer::ReadOptions(Catalog* catalog) {
    bool read = ItOptionContainer::ReadOptions(catalog);
    if (read) {
        UpdateCacheSelectColor();
        UpdateCacheChooseColor();
    }
    return read;
}

void UpdateCacheSelectColor() {
    if (ObjsOpt::opt) SetCacheSelectColor(static_cast<uint32_t>(ObjsOpt::opt->selectColor.value));
}

void UpdateCacheChooseColor() {
    if (ObjsOpt::opt) SetCacheChooseColor(static_cast<uint32_t>(ObjsOpt::opt->chooseColor.value));
}

namespace {

// The library's object options, and after them the pen cache's set, so that
// the observer reads the object options first.
struct PenOptions {
    ObjsOpt objects;
    PenCacheOptContainer penCache;
};
PenOptions g_penOptions;

} // namespace
