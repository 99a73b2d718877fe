#pragma once
// The drawing options of the working environment: five pens and eighteen
// switches and values in directory 20200 of the configuration, published as
// EnvDrawOpt::opt. Nothing in the libraries reads them but items 14015 and
// 14016; the view modules read the rest.
//
// GrPenCfg keeps a pen parsed from a text "colour,width,style": the colour as
// the option texts write colours, the width in pixels, the style a name of
// the pen style table (SOLID, DASH, DOT, DASHDOT, DASHDOTDOT; any unique
// beginning, without regard to case). Parts missing from the value come from
// the item's default text. Stream form: u32 colour, u8 width, u8 style.
#include <string>
#include <vector>

#include "gui/pens.h"
#include "platform/resources/resources.h"
#include "system/opt_catalog_item.h"
#include "system/opt_container.h"

// Owned copies of consecutive resource strings (a missing one is empty).
class TaResourceStringArray {
public:
    TaResourceStringArray(unsigned firstId, unsigned count, plat::HINSTANCE module);
    unsigned Count() const { return unsigned(strings_.size()); }
    const std::string& operator[](unsigned i) const { return strings_[i]; }
    // The index of the first string that begins with the text (blanks
    // around it ignored, case ignored); an empty text gives 0; -1 when none.
    int FindPrefix(const std::string& text) const;

private:
    std::vector<std::string> strings_;
};

// The pen style names, strings 14500-14504 of the library.
const TaResourceStringArray& PenStyleNames();

class GrPenCfg : public ItConfigItem {
public:
    GrPenCfg(TResId section, TResId key, TResId def, bool loadAtStart, plat::HINSTANCE instance);

    void Parse() override;
    bool Read(reader& in) override;
    void Write(writer& out) override;
    // A pen that differs (paper mode, colour, width or style) marks the item
    // changed; the whole pen is copied.
    GrPenCfg& operator=(const GrPen& pen);

    // The pen of a value text and a default text (either may be null).
    static GrPen ParsePen(const char* value, const char* fallback);

    GrPen pen{0};
};

class EnvDrawOpt : public ItOptionContainer {
public:
    static constexpr unsigned kDirectory = 20200;

    EnvDrawOpt();
    // Keeps item 14012 within 0..100.
    void Clamp() { shade.CheckRange(0, 100); }

    // The instance of the library; null before load and after unload.
    static EnvDrawOpt* opt;

    GrPenCfg pen14002;
    GrPenCfg pen14003;
    GrPenCfg pen14005;
    GrPenCfg pen14023;
    GrPenCfg pen14004;
    ItBOOLCfg flag14006;
    ItBOOLCfg flag14022;
    ItBOOLCfg flag14007;
    ItBOOLCfg flag14008;
    ItCfg_<float> value14009;
    ItCfg_<float> value14010;
    ItBOOLCfg flag14011;
    ItCfg_<int> shade; // 14012, kept within 0..100
    ItBOOLCfg flag14014;
    ItStringCfg text14013;
    // The second and third lists of a fits group take part in restricted lists.
    ItBOOLCfg fitsSecondList; // 14015
    ItBOOLCfg fitsThirdList;  // 14016
    ItBOOLCfg flag14017;
    ItBOOLCfg flag14018;
    ItCfg_<int> value14019;
    ItCfg_<int> value14020;
    ItBOOLCfg flag14119;
    ItBOOLCfg flag14120;
    EndContainer end;
};
