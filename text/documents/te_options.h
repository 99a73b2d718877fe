#pragma once
// The text-editor options (section "TextEditor") and the escapement options
// of rotated and bitmap text output, one process-wide set of each from the
// load of the text library to its unload (te_doc_library.cpp). The engine
// reads them through the accessors of text/engine/te_library.h, which are
// defined in te_options.cpp.
//
// TeOptions items, in the order the option system reads and writes them
// (configuration items of section 17000, keys and defaults as named):
//   NumberTextBefore "", NumberTextTyp 1, NumberTextAfter ".",
//   NumberSavePrevText Yes, NumberStartAt 1, NumberDistance 3.0,
//   NumberDistFromNumber Yes, DefaultHeight 3.5, DefaultWidthFactor 1.0,
//   StringsStep 7.0, DefaultFontName "GOST type A", DefaultColor 0,
//   DefaultItalic Yes, DefaultBold No, DefaultUnderline No,
//   ModificatorDescription "zorven.bss", FontNameSymbols "Symbol type A",
//   PredefinedText "zorven.pdt", UserMenuDescription "zorven.pmn",
//   DrawFormatSymbol No, WriteToPDefTxt No, KoeffScale 1.2, UndoLimit 100,
//   GroupUndo Yes, UndoAfterSave No, ColorTextBorder 0, WidthTextBorder 1,
//   StyleTextBorder 2, HeightPDT 3.5, FontNamePDT "GOST type A", ColorPDT 0,
//   ItalicPDT No, BoldPDT No, LineWidthSystem Yes,
//   HeightTextForChangeThin 10.0, ThinLineInPartOfHeight 0.0714,
//   ScaleTextObjEdit 0.0.
// FontEscapementOpt (ini items): FontEscapement/Range360 No,
// FontEscapement/CounterClockWise No, Bmp/MaxBlockSize 1000 (units of
// 10240 bytes), FontEscapement/TextAsBitmap No.
#include "system/opt_catalog_item.h"
#include "system/opt_container.h"
#include "system/screen_options.h"

class TeOptions : public ItOptionContainer {
public:
    TeOptions();
    ~TeOptions() override;

    // Reads the items; on success the text-style bank's default style is
    // made from the default-style items. False when the set was read
    // already and not written since, or the catalog is unusable.
    bool ReadOptions(Catalog* catalog) override;

    ItStringCfg numberTextBefore;
    ItCfg_<int> numberTextTyp;
    ItStringCfg numberTextAfter;
    ItBOOLCfg numberSavePrevText;
    ItCfg_<int> numberStartAt;
    ItCfg_<float> numberDistance;
    ItBOOLCfg numberDistFromNumber;
    ItCfg_<float> defaultHeight;
    ItCfg_<float> defaultWidthFactor;
    ItCfg_<float> stringsStep;
    ItStringCfg defaultFontName;
    ItCfg_<unsigned long> defaultColor;
    ItBOOLCfg defaultItalic;
    ItBOOLCfg defaultBold;
    ItBOOLCfg defaultUnderline;
    ItFileNameCfg modificatorDescription;
    ItStringCfg fontNameSymbols;
    ItFileNameCfg predefinedText;
    ItFileNameCfg userMenuDescription;
    ItBOOLCfg drawFormatSymbol;
    ItBOOLCfg writeToPDefTxt;
    ItCfg_<float> koeffScale;
    ItCfg_<int> undoLimit;
    ItBOOLCfg groupUndo;
    ItBOOLCfg undoAfterSave;
    ItCfg_<unsigned long> colorTextBorder;
    ItCfg_<int> widthTextBorder;
    ItCfg_<int> styleTextBorder;
    ItCfg_<float> heightPDT;
    ItStringCfg fontNamePDT;
    ItCfg_<unsigned long> colorPDT;
    ItBOOLCfg italicPDT;
    ItBOOLCfg boldPDT;
    ItBOOLCfg lineWidthSystem;
    ItCfg_<float> heightTextForChangeThin;
    ItCfg_<float> thinLineInPartOfHeight;
    ItCfg_<float> scaleTextObjEdit;
    EndContainer end;
};

class FontEscapementOpt : public ItOptionContainer {
public:
    FontEscapementOpt();
    ~FontEscapementOpt() override;

    ItBOOLOpt range360;
    ItBOOLOpt counterClockWise;
    ItOpt_<int> maxBlockSize;
    ItBOOLOpt textAsBitmap;
    EndContainer end;

    // The library's escapement options; null before load.
    static FontEscapementOpt* fontEscOpt;
};

// "MaxBlockSize" times 10240.
int GetMaxSizeBmpBlock();
// The escapement, in tenths of a degree, of a font turned by the angle
// (radians) under the escapement options.
int TeFontEscapement(float angle);
