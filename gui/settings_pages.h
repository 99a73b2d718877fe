#pragma once
// This library's settings pages: the background colour of the work field
// (and of text editing, whose controls the template keeps hidden), the
// background of the model work field with its gradient, and the scroll bars
// of the document windows (and automatic scrolling, hidden likewise). They
// are registered on SsSet::sysSet when the library loads, at the top level,
// titled by strings 20713, 20731 and 20623.
//
// While a colour page is open, a colour the user picks shows at once in the
// document windows through the preview overrides of BaseOpt; OK writes the
// options (an item only when its value differs, then marked changed), both
// OK and Cancel drop the overrides.
#include <cstdint>

#include "gui/dialogs.h"

class ItUpDownEdit;

// A colour swatch: the alias of a static that shows its colour as its
// background (the window colour at first).
class ClShowWindow : public plat::TStatic {
public:
    ClShowWindow(plat::TWindow* parent, int resourceId, plat::TModule* module = nullptr);
    // Shows the colour (erasing the swatch).
    void SetColor(plat::COLORREF colour);
};

// What the pages edit, filled from BaseOpt by their factories.
struct ApWorkColorData {
    bool workUsesWindows; // not 20082
    bool textUsesWindows; // not 20083
    uint32_t work;        // 20081
    uint32_t text;        // 20080
};
struct ApModelColorData {
    bool gradient;         // 20115
    uint32_t upper;        // 20116
    uint32_t lower;        // 20117
    bool modelUsesWindows; // not 20118
    uint32_t model;        // 20119
};
struct ApScrollData {
    bool automatic;  // either bar automatic (3)
    bool horzAlways; // horizontal bar 1
    bool vertAlways; // vertical bar 1
    bool autoScroll; // 20087
    int32_t step;    // the low byte of 20088
};

class ApWindowColorDialog : public SyDialog {
public:
    explicit ApWindowColorDialog(ApWorkColorData* data);
    void SetupWindow() override;
    bool ApplyData(void* data, unsigned int& wParam, long& lParam) override;
    void FreeData(void* data) override;
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;

    void ToggleWork();
    void ToggleText();
    void ChooseWork();
    void ChooseText();
    static SyDialog* Make(void*& data);
    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

private:
    ApWorkColorData* data_;
    ClShowWindow* workSwatch_;
    ClShowWindow* textSwatch_;
};

class ApWindow3DColorDialog : public SyDialog {
public:
    explicit ApWindow3DColorDialog(ApModelColorData* data);
    void SetupWindow() override;
    bool ApplyData(void* data, unsigned int& wParam, long& lParam) override;
    void FreeData(void* data) override;
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;

    void ToggleGradient();
    void ToggleModel();
    void ChooseUpper();
    void ChooseLower();
    void ChooseModel();
    static SyDialog* Make(void*& data);
    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

private:
    void RefreshGradient();
    ApModelColorData* data_;
    ClShowWindow* upperSwatch_;
    ClShowWindow* lowerSwatch_;
    ClShowWindow* modelSwatch_;
};

class ApSetScrollerDialog : public SyDialog {
public:
    explicit ApSetScrollerDialog(ApScrollData* data);
    void SetupWindow() override;
    bool ApplyData(void* data, unsigned int& wParam, long& lParam) override;
    void FreeData(void* data) override;
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;

    void ToggleAutomatic();
    void ToggleHorz();
    void ToggleVert();
    void ToggleAutoScroll();
    void StepChanged(unsigned wParam, long lParam);
    static SyDialog* Make(void*& data);
    // A new page over a record filled from these codes (1 always, 2 never, 3 automatic).
    static SyDialog* Make(void*& data, int horz, int vert, bool autoScroll, int step);
    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

private:
    ApScrollData* data_;
    ItUpDownEdit* edit_;
};
