#pragma once
// The suite's dialog fields and hatch services that the drawing options
// dialog uses; the suite is not on this system, so these do just what the
// dialog relies on.
//
// - DSpinableEdit: an edit of a real number within limits with an up-down
//   beside it. The up-down's arrows step the number by a whole step (the
//   up-down's own position stays: its notice is answered); the number is
//   written with up to six decimals, trailing zeros dropped.
// - FloatComboBox: a combo box of numbers whose edit takes only numbers in a
//   range; SetValue shows a number like DSpinableEdit and selects it in the
//   list, adding it when missing.
// - The user's current hatch (style, step, angle, colour) as the hatch bank
//   keeps it between commands, and the hatch style dialog that changes it.
#include <functional>
#include <memory>

#include "drawing/symbols/hatch_bank.h"
#include "drawing/symbols/hatch_builders.h"
#include "drawing/symbols/hatch_data.h"
#include "drawing/symbols/style_view.h"
#include "gui/combo_box.h"
#include "platform/owl/dialog.h"
#include "platform/ui/updown.h"

class DSpinableEdit : public plat::TEdit {
public:
    // Over the dialog's edit and up-down; `step` is what one arrow adds,
    // `textLimit` the longest text (0: none).
    DSpinableEdit(plat::TWindow* parent, int editId, int spinId, double minimum, double maximum, int step,
                  int textLimit, plat::TModule* module = nullptr);

    void SetDouble(double value);
    // True with the number when the text is one within the limits.
    bool GetDouble(double& value) const;
    // An arrow's notice: the number stepped and clamped to the limits (the
    // lower limit when the text was no number), shown and given back; true.
    bool EvUpDown(const plat::NMUPDOWN& notice, double& value);
    // The edit and its up-down together.
    void Enable(bool enable);
    // Whether the edit's window exists; its change notices before then come
    // from filling the dialog.
    bool IsReady() const { return HWindow != nullptr; }
    plat::TUpDown* UpDown() const { return spin_; }
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }

    static std::string Format(double value);

private:
    plat::TUpDown* spin_;
    double minimum_, maximum_, step_;
};

// The variant whose edit refuses what cannot become a number in the limits.
class DSpinableEditV : public DSpinableEdit {
public:
    DSpinableEditV(plat::TWindow* parent, int editId, int spinId, double minimum, double maximum, int step,
                   int textLimit, plat::TModule* module = nullptr);
};

// A combo box of scales, shown as the sheet writes them ("1:2", "2:1"): the
// list's numbers are rewritten so when the window is set up, and the edit
// takes a scale as ReadScaleText reads it ("0,5", "0.5", "1:2").
class FloatComboBox : public FsComboBox {
public:
    using FsComboBox::FsComboBox;
    void SetupWindow() override;
    // The edit takes scales from lower to upper only; the format is not used.
    void SetRange(double lower, double upper, const char* format);
    // Shows the scale; `select` puts it into the list (added when missing)
    // and selects it, else only the edit shows it. The digits are not used:
    // the text is the sheet's.
    void SetValue(unsigned digits, float value, bool select);
    // The scale of a text of the box or its list; false when it is none.
    static bool Read(const char* text, double& scale);
};

// The user's current hatch, kept beside the hatch bank: style 0 with step
// 2.0 and angle 45.0 at first. A colour fill gives no hatch data.
struct CurrentHatch {
    WsStyleId id{0};
    GrHatchData data{2.0f, 45.0f, 0.0f, nullptr, kFreeColor};
    bool scaleWithStep = false;
    unsigned long colour = kFreeColor;
};
CurrentHatch& CurrentHatchParameters();
// The bank's current style id.
WsStyleId CurrentHatchStyleId(GrHatchStylesBank& bank);
// A new hatch data object of the current hatch for the caller (null for a
// colour fill, the style reporting colour filling) and its colour.
void GetCurrentParameters(GrHatchStylesBank& bank, GrHatchNumbData*& data, unsigned long& colour, bool flag);

// The hatch style dialog: 1 when the user confirmed a choice, which is then
// the current hatch. There is no such dialog on this system: the answer comes
// from the hook (the host's script, tests); without one it is 2, not confirmed.
using HatchStyleDialogHook = std::function<int(plat::TWindow* parent, CurrentHatch& current)>;
HatchStyleDialogHook SetHatchStyleDialogHook(HatchStyleDialogHook hook);
int ExecuteHatchStyleDialog(plat::TWindow* parent);
