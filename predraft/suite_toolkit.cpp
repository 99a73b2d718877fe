#include "predraft/suite_toolkit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/edit_helpers.h"

using namespace plat;

// ---- DSpinableEdit -------------------------------------------------------------------

DSpinableEdit::DSpinableEdit(TWindow* parent, int editId, int spinId, double minimum, double maximum, int step,
                             int textLimit, TModule* module)
    : TEdit(parent, editId, unsigned(std::max(textLimit, 0)), module),
      spin_(new TUpDown(parent, spinId, this, module)), minimum_(minimum), maximum_(maximum), step_(step) {}

std::string DSpinableEdit::Format(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string s(text);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

void DSpinableEdit::SetDouble(double value) { SetWindowText(Format(value).c_str()); }

bool DSpinableEdit::GetDouble(double& value) const {
    if (!HWindow) return false;
    const std::string text = WindowText(HWindow);
    const char* begin = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    if (end == begin) return false;
    while (*end == ' ') ++end;
    if (*end || !std::isfinite(v) || v < minimum_ || v > maximum_) return false;
    value = v;
    return true;
}

bool DSpinableEdit::EvUpDown(const NMUPDOWN& notice, double& value) {
    double current = minimum_;
    if (!GetDouble(current)) current = minimum_;
    value = std::clamp(current + notice.iDelta * step_, minimum_, maximum_);
    SetDouble(value);
    return true;
}

void DSpinableEdit::Enable(bool enable) {
    EnableWindow(enable);
    if (spin_->HWindow) spin_->EnableWindow(enable);
}

DSpinableEditV::DSpinableEditV(TWindow* parent, int editId, int spinId, double minimum, double maximum, int step,
                               int textLimit, TModule* module)
    : DSpinableEdit(parent, editId, spinId, minimum, maximum, step, textLimit, module) {
    SetValidator(new ItRangeValidator(minimum, maximum, false, nullptr, minimum < 0));
}

// ---- FloatComboBox --------------------------------------------------------------------

void FloatComboBox::SetRange(double lower, double upper, const char*) {
    SetValidator(new ItLowRangeValidator(lower, upper, false, nullptr, lower < 0));
}

void FloatComboBox::SetValue(unsigned digits, float value, bool select) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", int(std::min(digits, 10u)), double(value));
    std::string s(text);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (select)
        FsComboBox::SetText(s.c_str());
    else
        SetWindowText(s.c_str());
}

// ---- The current hatch ------------------------------------------------------------------

CurrentHatch& CurrentHatchParameters() {
    static CurrentHatch current;
    return current;
}

WsStyleId CurrentHatchStyleId(GrHatchStylesBank&) { return CurrentHatchParameters().id; }

void GetCurrentParameters(GrHatchStylesBank& bank, GrHatchNumbData*& data, unsigned long& colour, bool) {
    const CurrentHatch& current = CurrentHatchParameters();
    colour = current.colour;
    auto* style = dynamic_cast<MdAreaFiller*>(bank.GetStyle(current.id));
    data = style && style->IsColorFilling() ? nullptr
                                            : new GrHatchNumbData(current.id, current.data, current.scaleWithStep);
}

namespace {
HatchStyleDialogHook& DialogHook() {
    static HatchStyleDialogHook hook;
    return hook;
}
} // namespace

HatchStyleDialogHook SetHatchStyleDialogHook(HatchStyleDialogHook hook) {
    return std::exchange(DialogHook(), std::move(hook));
}

int ExecuteHatchStyleDialog(TWindow* parent) {
    return DialogHook() ? DialogHook()(parent, CurrentHatchParameters()) : 2;
}
