#pragma once
// The settings pages of the system line styles ("Системные линии") and of
// the system symbols' colours ("Системные символы"), registered on
// SsSet::sysSet when the library loads.
//
// The line page sets the screen widths (pixels, 1 to DCPen::maxScreenWidth)
// and paper widths (mm, 0.001 to 10) of the main, thin and thick lines, and
// the colours of the ten system line styles; the symbol page the colours of
// the seven point symbols. Both show samples of private copies, so nothing
// reaches the object options before ApplyData. Clicking a sample acts as
// pressing its colour button.
//
// Width groups of the system lines: main (lines 0, 6, 7), thin (1, 2, 3, 5,
// 8, 9), thick (4).
#include <string>

#include "gui/dialogs.h"

class GrPen;
class GrUserCurveStyle;
class ItParamFont;
class ItUpDownEdit;
class MdAnnSymbol;

class GrSysCurveStyleDialog : public SyDialog {
public:
    static constexpr int kLines = 10;
    static constexpr int kGroups = 3; // main, thin, thick

    GrSysCurveStyleDialog();
    ~GrSysCurveStyleDialog() override;
    // The page factory of the settings set (the page keeps no record).
    static SyDialog* Make(void*& data);

    void SetupWindow() override;
    bool ApplyData(void* data, unsigned int& wParam, long& lParam) override;
    void FreeData(void*) override {}
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;

    void CmColor(unsigned wParam, long lParam);
    void EvWidth(unsigned wParam, long lParam);
    void EvLButtonDown(unsigned keys, plat::TPoint& point);

    // The width group of a line.
    static int GroupOf(int line);
    GrUserCurveStyle* Sample(int line) const { return samples_[line]; }
    plat::TControl* SampleView(int line) const { return views_[line]; }

    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

private:
    ItParamFont* font_;
    ItUpDownEdit* screen_[kGroups];
    plat::TEdit* paper_[kGroups];
    std::string paperShown_[kGroups]; // as set up
    GrUserCurveStyle* samples_[kLines];
    plat::TControl* views_[kLines];
    plat::TRect rects_[kLines];
};

class GrSysSymbolsDialog : public SyDialog {
public:
    static constexpr int kSymbols = 7;

    GrSysSymbolsDialog();
    ~GrSysSymbolsDialog() override;
    static SyDialog* Make(void*& data);

    void SetupWindow() override;
    bool ApplyData(void* data, unsigned int& wParam, long& lParam) override;
    void FreeData(void*) override {}
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;

    // The symbol of the button with the keyboard focus.
    void CmColor();
    void EvLButtonDown(unsigned keys, plat::TPoint& point);

    GrPen* Pen(int i) const { return pens_[i]; }
    plat::TControl* SampleView(int i) const { return views_[i]; }

    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

private:
    GrPen* pens_[kSymbols];
    MdAnnSymbol* symbols_[kSymbols];
    plat::TControl* views_[kSymbols];
    plat::TRect rects_[kSymbols];
};
