#pragma once
// The object options: pens and colours with which the system draws its own
// objects, kept in directory 20200 of the configuration file, and the pens
// built from them.
//
//   entry          item                              default
//   20270..20274   screen widths of pen classes 1-3  "1" pixel (kept in 1..100 at load)
//   20300..20304   paper widths of pen classes 1-3   0.6, 0.18, 1.0 mm
//   20210..20219   ten system colours
//   20240..20246   seven symbol colours
//   20330          value of the system symbols       4.0
//   20331, 20332   selection and choice colours of the pen cache (green, red)
//   20333, 20334   text-line value 0.0, curve simplification threshold 0.2
//   20335          yes/no (No)
//
// The ten system pens and seven symbol pens made from these items belong to
// the drawing context's side: PenCacheOptContainer (gui/object_pens.h), an
// item-less configuration set that the observer reads after the object
// options, makes them again each time the configuration is read and hands the
// selection and choice colours to the pen cache.
#include "system/opt_catalog_item.h"
#include "system/opt_container.h"

class ObjsOpt : public ItOptionContainer {
public:
    static constexpr int kSystemColors = 10;
    static constexpr int kSymbolColors = 7;
    static constexpr unsigned kDirectory = 20200;

    // The i-th system colour: key 20210 + i, default string 20160 + i.
    class TaSysColorCfg : public ItCfg_<unsigned long> {
    public:
        explicit TaSysColorCfg(int index);
        ~TaSysColorCfg() override;
        using ItCfg_<unsigned long>::operator=;
    };
    // The i-th symbol colour: key 20240 + i, default string 20190 + i.
    class TaSysSymbolCfg : public ItCfg_<unsigned long> {
    public:
        explicit TaSysSymbolCfg(int index);
        ~TaSysSymbolCfg() override;
        using ItCfg_<unsigned long>::operator=;
    };

    ObjsOpt();
    ~ObjsOpt() override;

    // The library's object options.
    static ObjsOpt* opt;

    ItCfg_<int> screenWidth1;
    ItCfg_<int> screenWidth2;
    ItCfg_<int> screenWidth3;
    ItCfg_<float> paperWidth1;
    ItCfg_<float> paperWidth2;
    ItCfg_<float> paperWidth3;
    TaSysColorCfg systemColors[kSystemColors];
    TaSysSymbolCfg symbolColors[kSymbolColors];
    ItCfg_<float> symbolValue;
    ItCfg_<unsigned long> selectColor;
    ItCfg_<unsigned long> chooseColor;
    ItCfg_<float> textLineValue;
    ItCfg_<float> curveThreshold;
    ItBOOLCfg yesNo;
    EndContainer end;

private:
    ObjsOpt* previousOpt_;
};
