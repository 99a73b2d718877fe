/*
 * Converts between dialog text and numbers, and keeps the one current hatch that the hatch dialog
 * and the drawing commands share. The spin edit reads its number back from the window text at each
 * arrow press, so typed and stepped values cannot drift apart. The scale box sends its list, its
 * edit and its validator through the same scale reader and writer. The hatch functions all work on
 * a single static record.
 */
#include "predraft/suite_toolkit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/edit_helpers.h"
#include "predraft/sheet_form.h"

using namespace plat;

// ---- DSpinableEdit -------------------------------------------------------------------

DSpinableEdit::DSpinableEdit(TWindow* parent, int editId, int spinId, double minimum, double maximum, int step,
                             int textLimit, TModule* module)
    : TEdit(parent, editId, unsigned(std::max(textLimit, 0)), module),
      spin_(new TUpDown(parent, spinId, this, module)), minimum_(minimum), maximum_(maximum), step_(step) {}

// Stripping stops at the decimal point, so 100 keeps its zeros: "100.000000" becomes "100." and
// then "100". A tiny negative such as -0.0000001 prints as "-0.000000", shrinks to "-0" and ends
// as "0".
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

// On failure the caller's value is left untouched.
bool DSpinableEdit::GetDouble(double& value) const {
    if (!HWindow) return false;
    const std::string text = WindowText(HWindow);
    const char* begin = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    if (end == begin) return false;
    while (*end == ' ') ++end;
    // After trailing spaces the text must end, so "12x" fails, as do infinities, NaN and numbers
    // outside the limits.
    if (*end || !std::isfinite(v) || v < minimum_ || v > maximum_) return false;
    value = v;
    return true;
}

bool DSpinableEdit::EvUpDown(const NMUPDOWN& notice, double& value) {
    double current = minimum_;
    if (!GetDouble(current)) current = minimum_;
    // With limits 1 to 10 and step 2, one step up from 9 gives 11, clamped to 10; from an empty
    // text it gives 1 + 2 = 3.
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

namespace {
// The scale edit's validator: digits, points, commas, the colon, signs and
// exponents while typing; a text is valid when it reads as a scale within
// the limits.
class ScaleRangeValidator : public ItLowRangeValidator {
public:
    ScaleRangeValidator(double lower, double upper) : ItLowRangeValidator(lower, upper, true, nullptr, false) {}
    // Checks characters only, so that a half-typed "1:" is let through; IsValid judges the
    // finished text.
    bool IsValidInput(char* text, bool) override {
        return text && std::strspn(text, "0123456789.,:eE+- ") == std::strlen(text);
    }
    bool IsValid(const char* text) override {
        // Set before reading, so that an unreadable text leaves a syntax error; the range check
        // runs only on a scale that was read.
        state_ = kSyntax;
        double scale = 0;
        if (!FloatComboBox::Read(text, scale)) return false;
        state_ = kNoError;
        return ItLowRangeValidator::IsValid(scale);
    }
};
} // namespace

void FloatComboBox::SetupWindow() {
    FsComboBox::SetupWindow();
    if (!HWindow) return;
    // The new texts are gathered before ClearList, which would lose the old ones. An entry that is
    // no scale is kept as it stands.
    std::vector<std::string> shown;
    for (int i = 0, n = GetCount(); i < n; ++i) {
        // One extra character for the terminating null; a negative length counts as zero.
        std::string text(size_t(std::max(GetStringLen(i), 0)) + 1, '\0');
        GetString(text.data(), i);
        text.resize(std::strlen(text.c_str()));
        double scale = 0;
        shown.push_back(Read(text.c_str(), scale) ? ScaleText(scale) : text);
    }
    ClearList();
    for (const std::string& text : shown) AddString(text.c_str());
}

bool FloatComboBox::Read(const char* text, double& scale) { return ReadScaleText(text, scale); }

void FloatComboBox::SetRange(double lower, double upper, const char*) {
    SetValidator(new ScaleRangeValidator(lower, upper));
}

void FloatComboBox::SetValue(unsigned, float value, bool select) {
    const std::string text = ScaleText(double(value));
    if (select)
        FsComboBox::SetText(text.c_str());
    else
        SetWindowText(text.c_str());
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
    // A missing style, or one that is no area filler, leaves this null and so still yields hatch
    // data.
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
    // The previous hook is handed back so that the caller can restore it.
    return std::exchange(DialogHook(), std::move(hook));
}

int ExecuteHatchStyleDialog(TWindow* parent) {
    // The hook edits the shared record in place, so GetCurrentParameters sees its changes without
    // any copying back.
    return DialogHook() ? DialogHook()(parent, CurrentHatchParameters()) : 2;
}
