/*
 * Builds the system and symbol pens from the widths and colours of ObjsOpt::opt and passes the
 * selection and choice colours to the pen cache. A successful ReadOptions drives all of it:
 * InitPens, InitSymbolPens, then the two colour updates. Containers stack through previousOpt_, so
 * opt and GrPen::optionPen point at the newest one until it is destroyed.
 */
#include "gui/object_pens.h"

#include <algorithm>

#include "gui/pen_cache.h"
#include "system/sys_utils.h"

// Null by constant initialization, before g_objectPens below is constructed at load and stores its
// own address here.
PenCacheOptContainer* PenCacheOptContainer::opt = nullptr;

namespace {

// The pen class of each system pen: 0, 6 and 7 class 1; 4 class 3; the others class 2.
constexpr int kSystemPenClass[ObjsOpt::kSystemColors] = {1, 2, 2, 2, 3, 2, 1, 1, 2, 2};

// A screen width in pixels as a pen width in logical units of the screen,
// held in the pen's 8 bits (a width read from the file may be anything).
uint8_t ScreenPenWidth(int pixels) {
    // A result of 0 becomes 1 and 300 becomes 255; without the clamp the cast would wrap 300 to
    // 44.
    long logical = DPtoLPLen(pixels, nullptr);
    return static_cast<uint8_t>(std::clamp<long>(logical, 1, 255));
}

} // namespace

PenCacheOptContainer::PenCacheOptContainer()
    : ItOptionContainer(0, OptionOrder::ObjectPens), previousOpt_(opt) {
    flags |= kConfig;
    opt = this;
    // The address stays valid when InitPens runs again, since the array elements are assigned in
    // place.
    GrPen::optionPen = &systemPens[1];
}

PenCacheOptContainer::~PenCacheOptContainer() {
    // Only pointers that still refer to this object are moved back, so destroying an older
    // container leaves a newer one's in force.
    if (GrPen::optionPen == &systemPens[1])
        GrPen::optionPen = previousOpt_ ? &previousOpt_->systemPens[1] : nullptr;
    if (opt == this) opt = previousOpt_;
}

bool PenCacheOptContainer::ReadOptions(Catalog* catalog) {
    bool read = ItOptionContainer::ReadOptions(catalog);
    if (read) {
        InitPens();
        InitSymbolPens();
        UpdateCacheSelectColor();
        UpdateCacheChooseColor();
    }
    return read;
}

void PenCacheOptContainer::InitPens() {
    const ObjsOpt* o = ObjsOpt::opt;
    if (!o) return;
    const uint8_t widths[4] = {0, ScreenPenWidth(o->screenWidth1), ScreenPenWidth(o->screenWidth2),
                               ScreenPenWidth(o->screenWidth3)};
    const float papers[4] = {0, o->paperWidth1, o->paperWidth2, o->paperWidth3};
    for (int i = 0; i < ObjsOpt::kSystemColors; ++i) {
        // The class indexes widths and papers alike, so pen 4, of class 3, gets screenWidth3 and
        // paperWidth3; entry 0 is a filler no class uses.
        int c = kSystemPenClass[i];
        systemPens[i] = GrPen(static_cast<uint32_t>(o->systemColors[i].value), widths[c], papers[c], 0);
    }
}

void PenCacheOptContainer::InitSymbolPens() {
    const ObjsOpt* o = ObjsOpt::opt;
    if (!o) return;
    uint8_t width = ScreenPenWidth(o->screenWidth2);
    for (int i = 0; i < ObjsOpt::kSymbolColors; ++i)
        symbolPens[i] =
            GrPen(static_cast<uint32_t>(o->symbolColors[i].value), width, o->paperWidth2.value, 0);
}

void PenCacheOptContainer::SetScreenPenMode() {
    for (GrPen& pen : systemPens) pen.SetScreenMode();
    for (GrPen& pen : symbolPens) pen.SetScreenMode();
}

void PenCacheOptContainer::SetPaperPenMode(float scale, bool black, bool useOptionWidth) {
    for (GrPen& pen : systemPens) pen.SetPaperMode(scale, black, useOptionWidth);
    for (GrPen& pen : symbolPens) pen.SetPaperMode(scale, black, useOptionWidth);
}

void PenCacheOptContainer::SetPaperPenModeAt(double pixelsPerMm, bool black) {
    for (GrPen& pen : systemPens) pen.SetPaperModeAt(pixelsPerMm, black);
    for (GrPen& pen : symbolPens) pen.SetPaperModeAt(pixelsPerMm, black);
}

void UpdateCacheSelectColor() {
    if (ObjsOpt::opt) SetCacheSelectColor(static_cast<uint32_t>(ObjsOpt::opt->selectColor.value));
}

void UpdateCacheChooseColor() {
    if (ObjsOpt::opt) SetCacheChooseColor(static_cast<uint32_t>(ObjsOpt::opt->chooseColor.value));
}

namespace {

// The library's object pens.
PenCacheOptContainer g_objectPens;

} // namespace
