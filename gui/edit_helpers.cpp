/*
 * Input helpers for dialogs: a font sized in points, validators that check typed numbers against a
 * range, a parser for scales, and an edit control coupled with an up-down control. A validator's
 * SetRange fixes the permitted characters, the kind of number and the limits together; the IsValid
 * overloads test against these and record the reason of a refusal in state_, from which Error
 * chooses its message. The edit keeps its range and position itself and passes them to the up-down
 * control and a new validator when it is painted while set-up is pending. The message texts are
 * registered when the program loads.
 */
#include "gui/edit_helpers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/ui/message_box.h"
#include "platform/ui/sysparams.h"
#include "system/module01.h"
#include "system/res_strings.h"
#include "system/sys_utils.h"

using namespace plat;

namespace {

// The "%xx" slots are filled by ReplaceSlot, lower limit first, while "%s" takes the parameter
// name. The range errors end in a newline because Error appends the range line to them.
const StringDecl kStrings[] = {
    {IDS_RANGE_ERROR, "Значение выходит за границы диапазона\n"},
    {IDS_RANGE_LINE, "%xx - %xx"},
    {IDS_RANGE_ERROR_NAMED, "Значение параметра\n\"%s\"\nвыходит за границы диапазона\n"},
    {IDS_SYNTAX_ERROR, "Синтаксическая ошибка в выражении"},
    {IDS_SYNTAX_ERROR_NAMED, "Синтаксическая ошибка в выражении параметра\n\"%s\""},
};

// The variable exists only for its initializer, which registers the texts during static
// initialization, before a validator can ask for them in a running dialog.
[[maybe_unused]] const bool g_strings = [] {
    AddStrings(Z5View01Instance(), kStrings);
    return true;
}();

// The caller owns the copy and frees it with delete[]. Null stays null, which is how Error later
// tells a validator without a parameter name.
char* CopyTextOrNull(const char* text) {
    if (!text) return nullptr;
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

// Replaces the first "%xx" at or after `from` by `value`; where the next
// search starts, npos when there was none. The text is a translated string
// and is never used as a format.
std::size_t ReplaceSlot(std::string& text, const std::string& value, std::size_t from) {
    std::size_t at = text.find("%xx", from);
    if (at == std::string::npos) return at;
    text.replace(at, 3, value);
    // Returning the place after the inserted value keeps the next search out of that value. With
    // "%xx - %xx" and the value "1" the text becomes "1 - %xx" and the result is 1, so the next
    // call finds the second slot.
    return at + value.size();
}

} // namespace

// ---- ItParamFont ------------------------------------------------------------------------

ItParamFont::ItParamFont(int pointSize, bool bold, bool italic)
    : TFont(
          "MS Sans Serif",
          [pointSize] {
              HDC screen = GetDC(nullptr);
              int dpi = GetDeviceCaps(screen, LOGPIXELSY);
              ReleaseDC(nullptr, screen);
              // Converts points to pixels at the screen's vertical resolution; the negative sign
              // asks for the character height rather than the cell height. 8 points at 96 dpi give
              // MulDiv(-8, 96, 72), which is -11.
              return MulDiv(-pointSize, dpi, 72);
          }(),
          0, 0, 0, bold ? FW_BOLD : FW_NORMAL, VARIABLE_PITCH | FF_SWISS, italic ? 1 : 0, 0, 0,
          DEFAULT_CHARSET) {}

// ---- ItLowRangeValidator ------------------------------------------------------------------

ItLowRangeValidator::ItLowRangeValidator(int lower, int upper, const char* paramName)
    : name_(CopyTextOrNull(paramName)) {
    SetRange(lower, upper);
}

ItLowRangeValidator::ItLowRangeValidator(long lower, long upper, const char* paramName)
    : name_(CopyTextOrNull(paramName)) {
    SetRange(lower, upper);
}

ItLowRangeValidator::ItLowRangeValidator(float lower, float upper, bool comma, const char* paramName,
                                         bool minus)
    : name_(CopyTextOrNull(paramName)) {
    SetRange(lower, upper, comma, minus);
}

ItLowRangeValidator::ItLowRangeValidator(double lower, double upper, bool comma, const char* paramName,
                                         bool minus)
    : name_(CopyTextOrNull(paramName)) {
    SetRange(lower, upper, comma, minus);
}

// Takes its own copy of the name, since each destructor deletes one, and starts without an error
// whatever the state of the source was.
ItLowRangeValidator::ItLowRangeValidator(const ItLowRangeValidator& other)
    : TFilterValidator(other), name_(CopyTextOrNull(other.name_)), kind_(other.kind_), state_(kNoError),
      lower_(other.lower_), upper_(other.upper_) {}

ItLowRangeValidator::~ItLowRangeValidator() { delete[] name_; }

void ItLowRangeValidator::SetChars(bool real, bool comma, bool minus) {
    // A comma is permitted only for real numbers and only when asked for. Without minus a real
    // field also refuses negative exponents such as 1e-5, because the same character is needed
    // there.
    std::string chars = real ? (comma ? "0-9.,eE+" : "0-9.eE+") : "0-9+";
    // Added last, where the dash has no right-hand end and cannot be taken for a range like "0-9".
    if (minus) chars += '-';
    SetValidChars(chars.c_str());
}

void ItLowRangeValidator::SetRange(int lower, int upper) {
    // Integer ranges derive the minus sign from the lower limit: 0 to 10 refuses "-" as a
    // character, -5 to 5 permits it. Ranges of real numbers leave that choice to the caller.
    SetChars(false, false, lower < 0);
    kind_ = kInt;
    lower_.i = lower;
    upper_.i = upper;
}

void ItLowRangeValidator::SetRange(long lower, long upper) {
    // Long limits are kept in 32 bits, as the stored records have them.
    SetChars(false, false, lower < 0);
    kind_ = kLong;
    lower_.i = int32_t(lower);
    upper_.i = int32_t(upper);
}

void ItLowRangeValidator::SetRange(float lower, float upper, bool comma, bool minus) {
    SetChars(true, comma, minus);
    // The kind must change together with the limits, because Lower and Upper use it to pick the
    // member of lower_ and upper_ to read.
    kind_ = kFloat;
    lower_.f = lower;
    upper_.f = upper;
}

void ItLowRangeValidator::SetRange(double lower, double upper, bool comma, bool minus) {
    SetChars(true, comma, minus);
    kind_ = kDouble;
    lower_.d = lower;
    upper_.d = upper;
}

void ItLowRangeValidator::SetParamName(const char* name) {
    // Copied before the old name is deleted, so that passing the validator's present name works as
    // well.
    char* copy = CopyTextOrNull(name);
    delete[] name_;
    name_ = copy;
}

long double ItLowRangeValidator::Lower() const {
    return kind_ == kFloat ? lower_.f : kind_ == kDouble ? lower_.d : lower_.i;
}

long double ItLowRangeValidator::Upper() const {
    return kind_ == kFloat ? upper_.f : kind_ == kDouble ? upper_.d : upper_.i;
}

bool ItLowRangeValidator::InRange(long double value) {
    // Both comparisons are strict, so a value equal to a limit passes only by way of kMargin. A
    // NaN fails both and counts as out of range.
    bool valid = Lower() - kMargin < value && value < Upper() + kMargin;
    if (!valid) state_ = kOutOfRange;
    return valid;
}

namespace {
// One number of a typed scale: the whole text, blanks around it allowed.
bool ScaleNumber(std::string text, double& value) {
    // Comma and point both serve as decimal sign, so "0,5" and "0.5" read alike.
    for (char& c : text)
        if (c == ',') c = '.';
    const size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    if (first == std::string::npos) return false;
    text = text.substr(first, last - first + 1);
    // Shuts out what strtod would otherwise accept, such as "inf", "nan" and hexadecimal numbers,
    // and also blanks within the number.
    if (text.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The number must use up the whole text: for "1e" strtod stops before the "e", and the text is
    // refused.
    return end != text.c_str() && *end == '\0' && std::isfinite(value);
}
} // namespace

// Reads a scale as a plain number or as a ratio: "1:500" gives 0.002 and "0,5" gives 0.5. A second
// colon lands in the part after the first one and is refused there. The caller's scale is written
// only on success.
bool ReadScaleText(const char* text, double& scale) {
    if (!text) return false;
    const std::string whole = text;
    const size_t colon = whole.find(':');
    double value = 0;
    if (colon == std::string::npos) {
        if (!ScaleNumber(whole, value)) return false;
    } else {
        double over = 0, under = 0;
        if (!ScaleNumber(whole.substr(0, colon), over) || !ScaleNumber(whole.substr(colon + 1), under) ||
            under <= 0)
            return false;
        value = over / under;
    }
    // Tested again after the division, since two finite parts can still give infinity
    // (1e300:1e-300) or zero (1e-300:1e300). Negative and zero scales end here too.
    if (!std::isfinite(value) || value <= 0) return false;
    scale = value;
    return true;
}

bool ItLowRangeValidator::IsValidInput(char* text, bool suppressFill) {
    return TFilterValidator::IsValidInput(text, suppressFill);
}

bool ItLowRangeValidator::IsValid(const char* text) {
    // Set in advance, so that an empty text or a character that is not permitted leaves by the
    // early returns with a syntax error recorded.
    state_ = kSyntax;
    if (!text || !*text) return false;
    // Walked as unsigned bytes, so that characters above 127, Cyrillic letters among them, do not
    // reach Allows as negative values.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (!Allows(*p)) return false;
    state_ = kNoError;
    return InRange(std::atof(text));
}

// The short and int forms pass through to the long form, so integers of each size are compared by
// the same rule.
bool ItLowRangeValidator::IsValid(const short value) { return IsValid(int(value)); }

bool ItLowRangeValidator::IsValid(const int value) { return IsValid(long(value)); }

bool ItLowRangeValidator::IsValid(const long value) {
    // As integers: real limits are cut toward zero (in extended precision,
    // so that no limit overflows an integer).
    bool valid = std::trunc(Lower()) <= value && value <= std::trunc(Upper());
    if (!valid) state_ = kOutOfRange;
    return valid;
}

bool ItLowRangeValidator::IsValid(const float value) { return InRange(value); }

bool ItLowRangeValidator::IsValid(const double value) { return InRange(value); }

// Reports the refusal that the last failed check left in state_, then returns the focus to the
// field. When no error is recorded it shows nothing and leaves the focus alone.
void ItLowRangeValidator::Error(TWindow* window) {
    HINSTANCE instance = Z5View01Instance();
    if (state_ == kOutOfRange) {
        std::string text;
        if (name_) {
            // The combined text arrives as an array that must be freed here. When a text lookup
            // gives null, that part of the message is left out.
            std::unique_ptr<char[]> named(CombineTextWithFormat(IDS_RANGE_ERROR_NAMED, instance, name_));
            if (named) text = named.get();
        } else if (const char* plain = ItResId(IDS_RANGE_ERROR, nullptr, instance)) {
            text = plain;
        }
        std::string range;
        if (const char* line = ItResId(IDS_RANGE_LINE, nullptr, instance)) range = line;
        char lower[64], upper[64];
        if (kind_ == kFloat || kind_ == kDouble) {
            // Printed with "%g", so six significant digits at most: a limit of 1234567 appears as
            // 1.23457e+06.
            std::snprintf(lower, sizeof lower, "%g", double(Lower()));
            std::snprintf(upper, sizeof upper, "%g", double(Upper()));
        } else {
            std::snprintf(lower, sizeof lower, "%d", lower_.i);
            std::snprintf(upper, sizeof upper, "%d", upper_.i);
        }
        // The limits are put in as plain text, the upper one searched for after the lower: 1 and
        // 50 turn "%xx - %xx" into "1 - 50".
        std::size_t next = ReplaceSlot(range, lower, 0);
        if (next != std::string::npos) ReplaceSlot(range, upper, next);
        text += range;
        SysMessageBox(text.c_str(), nullptr, MB_ICONEXCLAMATION | MB_OK);
    } else if (state_ == kSyntax) {
        if (name_)
            SysMessageBoxStr(name_, IDS_SYNTAX_ERROR_NAMED, instance, MB_ICONEXCLAMATION);
        else
            SysMessageBox(ItResId(IDS_SYNTAX_ERROR, nullptr, instance), nullptr, MB_ICONEXCLAMATION);
    } else {
        return;
    }
    if (window) window->SetFocus();
}

// ---- ItRangeValidator ----------------------------------------------------------------------

bool ItRangeValidator::IsValidInput(char*, bool) { return true; }

bool ItRangeValidator::IsValid(const char*) { return true; }

// ---- ItUpDownEdit -----------------------------------------------------------------------------

TResponseTableEntry<GENERIC> ItUpDownEdit::__entries[] = {
    {WM_PAINT, 0, &OwlVoid<&ItUpDownEdit::EvPaint>},
    {0, 0, nullptr},
};

// For controls that the dialog template already has. The range and position are only noted here;
// EvPaint hands them on.
ItUpDownEdit::ItUpDownEdit(TWindow* parent, int editId, int upDownId, unsigned int textLimit, int lower,
                           int upper, int position, TModule* module)
    : TEdit(parent, editId, textLimit, module), lower_(lower), upper_(upper), position_(position),
      upDown_(new TUpDown(parent, upDownId, this, module)) {}

ItUpDownEdit::ItUpDownEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
                           unsigned int textLimit, int lower, int upper, int position, TModule* module)
    : TEdit(parent, id, text, x, y, w, h, textLimit, false, module), lower_(lower), upper_(upper),
      position_(position) {
    // Places the up-down control over the right end of the edit, as wide as a scroll bar: with x
    // 10, w 100 and a bar of 17 it starts at 93 and ends at 110, the edit's own right edge.
    int bar = GetSystemMetrics(SM_CXVSCROLL);
    upDown_ = new TUpDown(parent, id, x + w - bar, y, bar, h, this, module);
}

bool ItUpDownEdit::Find(TEventInfo& info, TEqualOperator equal) {
    // The own table is searched first, so that WM_PAINT reaches EvPaint; everything else falls
    // through to TEdit.
    return SearchEntries(__entries, info, equal) || TEdit::Find(info, equal);
}

void ItUpDownEdit::SetRange(int lower, int upper) {
    // Noted as well as passed on, so that a set-up still pending in EvPaint repeats these limits
    // instead of the constructor's.
    lower_ = lower;
    upper_ = upper;
    upDown_->SetRange(lower, upper);
    // The validator has to follow the new limits, or typed values would still be checked against
    // the old ones. It has no parameter name, so Error uses its general texts.
    SetValidator(new ItLowRangeValidator(lower, upper, nullptr));
}

void ItUpDownEdit::SetPos(int position) {
    position_ = position;
    upDown_->SetPos(position);
}

bool ItUpDownEdit::ShowWindow(int command) {
    // Read before Show changes it, as the result tells whether the edit was visible until now.
    // Without a window the answer is false.
    bool wasVisible = HWindow && (GetStyle() & WS_VISIBLE);
    Show(command);
    upDown_->Show(command);
    return wasVisible;
}

bool ItUpDownEdit::EnableWindow(bool enable) {
    // Both controls switch together; the result is that of the edit alone.
    upDown_->EnableWindow(enable);
    return TEdit::EnableWindow(enable);
}

void ItUpDownEdit::EvPaint() {
    if (setUpPending_) {
        // Cleared before the calls below, so that a paint they bring about does not run the set-up
        // again.
        setUpPending_ = false;
        upDown_->SetRange(lower_, upper_);
        upDown_->SetPos(position_);
        SetValidator(new ItLowRangeValidator(lower_, upper_, nullptr));
    }
    // The edit still has to paint itself; without this its area would stay invalid and WM_PAINT
    // would keep coming.
    DefaultProcessing();
}
