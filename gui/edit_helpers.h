#pragma once
// Helpers for numeric input in dialogs: the range validators, the standard
// small dialog font and the edit with an up-down (spin) control.
#include <cstdint>

#include "platform/owl/dialog.h"
#include "platform/owl/validate.h"

// Strings of this library's table that the validators show.
enum : unsigned {
    IDS_RANGE_ERROR = 32522,        // value out of range
    IDS_RANGE_LINE = 32527,         // "%xx - %xx": the limits
    IDS_RANGE_ERROR_NAMED = 32528,  // value of the parameter "%s" out of range
    IDS_SYNTAX_ERROR = 32535,       // not a number
    IDS_SYNTAX_ERROR_NAMED = 32536, // not a number, parameter "%s"
};

// A scale as a user writes it: a number with a point or a comma before its
// fraction ("2", "0,5", "0.5"), or a ratio of two such numbers ("1:2" is
// 0.5, "2:1" is 2); blanks around the parts are allowed. False for anything
// else (no names such as "inf", no hexadecimal) and for a value that is no
// finite positive scale.
bool ReadScaleText(const char* text, double& scale);

// The standard small dialog font ("MS Sans Serif") of a point size.
class ItParamFont : public plat::TFont {
public:
    ItParamFont(int pointSize, bool bold = false, bool italic = false);
};

// A numeric validator for int, long, float and double values, with an
// optional parameter name in its messages. While typing it allows digits,
// signs (the minus only where the range or the minus flag allows it) and, for
// real numbers, the point, the exponent and optionally the comma. A text is
// valid when it reads as a number (stopping at the first character that does
// not belong to one) within the limits, with a margin of 2^-23.
class ItLowRangeValidator : public plat::TFilterValidator {
public:
    enum Kind { kInt = 0, kLong = 1, kFloat = 2, kDouble = 3 };
    enum State { kNoError = 0, kOutOfRange = 1, kSyntax = 2 };
    static constexpr long double kMargin = 1.1920928955078125e-07L; // 2^-23

    ItLowRangeValidator(int lower, int upper, const char* paramName = nullptr);
    ItLowRangeValidator(long lower, long upper, const char* paramName = nullptr);
    ItLowRangeValidator(float lower, float upper, bool comma, const char* paramName = nullptr,
                        bool minus = true);
    ItLowRangeValidator(double lower, double upper, bool comma, const char* paramName = nullptr,
                        bool minus = true);
    // Options, characters, kind, limits and name; error state 0.
    ItLowRangeValidator(const ItLowRangeValidator& other);
    ItLowRangeValidator& operator=(const ItLowRangeValidator&) = delete;
    ~ItLowRangeValidator() override;

    void SetRange(int lower, int upper);
    void SetRange(long lower, long upper);
    void SetRange(float lower, float upper, bool comma, bool minus = true);
    void SetRange(double lower, double upper, bool comma, bool minus = true);
    void SetParamName(const char* name);
    const char* ParamName() const { return name_; }
    int Kind() const { return kind_; }
    int ErrorState() const { return state_; }

    // Shows the message of the error state and gives the window the focus;
    // state 0 shows nothing.
    void Error(plat::TWindow* window) override;
    bool IsValidInput(char* text, bool suppressFill) override;
    bool IsValid(const char* text) override;
    virtual bool IsValid(const short value);
    virtual bool IsValid(const int value);
    virtual bool IsValid(const long value);
    virtual bool IsValid(const float value);
    virtual bool IsValid(const double value);

protected:
    // The limits widened exactly.
    long double Lower() const;
    long double Upper() const;

    char* name_ = nullptr;
    int kind_ = kInt;
    int state_ = kNoError;
    union Limit {
        int32_t i; // int and long
        float f;
        double d;
    } lower_{}, upper_{};

private:
    void SetChars(bool real, bool comma, bool minus);
    bool InRange(long double value);
};

// The variant that accepts every text, while typing and as a whole.
class ItRangeValidator : public ItLowRangeValidator {
public:
    using ItLowRangeValidator::IsValid;
    using ItLowRangeValidator::ItLowRangeValidator;
    bool IsValidInput(char* text, bool suppressFill) override;
    bool IsValid(const char* text) override;
};

// An edit with an attached up-down control and an int range. The range and
// the position reach the controls at the edit's first paint; later SetRange
// and SetPos go straight to the up-down.
class ItUpDownEdit : public plat::TEdit {
public:
    // Over the dialog's edit and up-down controls.
    ItUpDownEdit(plat::TWindow* parent, int editId, int upDownId, unsigned int textLimit, int lower,
                 int upper, int position, plat::TModule* module = nullptr);
    // A new edit at that place; the up-down (with the same id) takes the edit's
    // right end, one vertical scroll bar wide.
    ItUpDownEdit(plat::TWindow* parent, int id, const char* text, int x, int y, int w, int h,
                 unsigned int textLimit, int lower, int upper, int position, plat::TModule* module = nullptr);

    void SetRange(int lower, int upper);
    void SetPos(int position);
    int GetPos() const { return upDown_->GetPos(); }
    int GetBase() const { return upDown_->GetBase(); }
    uint32_t GetRange() const { return upDown_->GetRange(); }
    void GetRange(int& lower, int& upper) const { upDown_->GetRange(lower, upper); }
    int SetBase(int base) { return upDown_->SetBase(base); }
    // The edit and the up-down alike; whether the edit was visible before.
    bool ShowWindow(int command);
    // The up-down, then the edit; whether the edit was disabled before.
    bool EnableWindow(bool enable);
    plat::TUpDown* UpDown() const { return upDown_; }
    bool SetUpPending() const { return setUpPending_; }

    void EvPaint();
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;
    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

private:
    int lower_, upper_, position_;
    plat::TUpDown* upDown_;
    bool setUpPending_ = true;
};
