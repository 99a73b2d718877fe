#pragma once
// The pens of the object options (system/opt_pens.h): ten system pens and
// seven symbol pens made from the widths and colours of ObjsOpt::opt, and the
// selection and choice colours of the pen cache.
//
// PenCacheOptContainer is an item-less configuration set that takes its place
// in the options observer after the object options, so that when the
// observer reads the configuration the object options have been read first.
// Each time it is read it makes the pens again (InitPens, InitSymbolPens) and
// hands the selection and choice colours to the pen cache. The pens are black
// and one pixel wide until then.
#include "gui/pens.h"
#include "system/opt_container.h"
#include "system/opt_pens.h"

class PenCacheOptContainer : public ItOptionContainer {
public:
    PenCacheOptContainer();
    ~PenCacheOptContainer() override;

    // Reads as every set does; when that succeeds the pens are made again
    // from the object options and the pen cache takes their selection and
    // choice colours.
    bool ReadOptions(Catalog* catalog) override;
    // Make the system pens (the symbol pens) again from the object options.
    void InitPens();
    void InitSymbolPens();
    void SetScreenPenMode();
    void SetPaperPenMode(float scale, bool black, bool useOptionWidth);
    // Every pen at its paper width where a sheet millimetre takes
    // pixelsPerMm device pixels (GrPen::SetPaperModeAt).
    void SetPaperPenModeAt(double pixelsPerMm, bool black);

    // The library's object pens.
    static PenCacheOptContainer* opt;

    GrPen systemPens[ObjsOpt::kSystemColors];
    GrPen symbolPens[ObjsOpt::kSymbolColors];
    EndContainer end;

private:
    PenCacheOptContainer* previousOpt_;
};

// The pen cache takes the selection (choice) colour of the object options;
// an unchanged colour makes no pen again.
void UpdateCacheSelectColor();
void UpdateCacheChooseColor();
