#include "system/opt_pens.h"

#include "system/module01.h"

ObjsOpt* ObjsOpt::opt = nullptr;

namespace {

const plat::StringDecl kPenOptionStrings[] = {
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

plat::HINSTANCE PenOptionsLib() {
    static plat::HINSTANCE instance = [] {
        plat::HINSTANCE i = Z5View01Instance();
        plat::AddStrings(i, kPenOptionStrings);
        return i;
    }();
    return instance;
}

constexpr unsigned kDir = ObjsOpt::kDirectory;

} // namespace

ObjsOpt::TaSysColorCfg::TaSysColorCfg(int index)
    : ItCfg_<unsigned long>(kDir, unsigned(20210 + index), unsigned(20160 + index), false, PenOptionsLib()) {}
ObjsOpt::TaSysColorCfg::~TaSysColorCfg() = default;

ObjsOpt::TaSysSymbolCfg::TaSysSymbolCfg(int index)
    : ItCfg_<unsigned long>(kDir, unsigned(20240 + index), unsigned(20190 + index), false, PenOptionsLib()) {}
ObjsOpt::TaSysSymbolCfg::~TaSysSymbolCfg() = default;

ObjsOpt::ObjsOpt()
    : ItOptionContainer(12, OptionOrder::Objects), screenWidth1(kDir, 20270u, 20100u, false, PenOptionsLib()),
      screenWidth2(kDir, 20271u, 20101u, false, PenOptionsLib()),
      screenWidth3(kDir, 20274u, 20104u, false, PenOptionsLib()),
      paperWidth1(kDir, 20300u, 20130u, false, PenOptionsLib()),
      paperWidth2(kDir, 20301u, 20131u, false, PenOptionsLib()),
      paperWidth3(kDir, 20304u, 20134u, false, PenOptionsLib()),
      systemColors{TaSysColorCfg(0), TaSysColorCfg(1), TaSysColorCfg(2), TaSysColorCfg(3), TaSysColorCfg(4),
                   TaSysColorCfg(5), TaSysColorCfg(6), TaSysColorCfg(7), TaSysColorCfg(8), TaSysColorCfg(9)},
      symbolColors{TaSysSymbolCfg(0), TaSysSymbolCfg(1), TaSysSymbolCfg(2), TaSysSymbolCfg(3),
                   TaSysSymbolCfg(4), TaSysSymbolCfg(5), TaSysSymbolCfg(6)},
      symbolValue(kDir, 20330u, 20220u, false, PenOptionsLib()),
      selectColor(kDir, 20331u, 20221u, false, PenOptionsLib()),
      chooseColor(kDir, 20332u, 20222u, false, PenOptionsLib()),
      textLineValue(kDir, 20333u, 20223u, false, PenOptionsLib()),
      curveThreshold(kDir, 20334u, 20224u, false, PenOptionsLib()),
      yesNo(kDir, 20335u, 20225u, false, PenOptionsLib()), previousOpt_(opt) {
    // Nothing loads at start: the widths are still 0 and are brought into
    // range here. Values read later from the configuration are taken as they are.
    screenWidth1.CheckRange(1, 100);
    screenWidth2.CheckRange(1, 100);
    screenWidth3.CheckRange(1, 100);
    opt = this;
}

ObjsOpt::~ObjsOpt() {
    if (opt == this) opt = previousOpt_;
}

namespace {

// The library's object options.
ObjsOpt g_objectOptions;

} // namespace
