#pragma once
// Validators of edit controls. An edit asks its validator while the user types
// (IsValidInput) and when its text is checked as a whole (IsValid, on leaving
// the dialog); Error tells the user what is wrong.
#include <bitset>
#include <string>

namespace plat {

class TWindow;

class TValidator {
public:
    // Option bits.
    enum : unsigned { voFill = 0x1, voTransfer = 0x2, voOnAppend = 0x4 };
    // Transfer directions.
    enum TTransferDirection { tdSizeData, tdGetData, tdSetData };

    TValidator() = default;
    TValidator(const TValidator&) = default;
    TValidator& operator=(const TValidator&) = default;
    virtual ~TValidator() = default;
    virtual void Error(TWindow* owner);
    virtual bool IsValidInput(char* text, bool suppressFill);
    virtual bool IsValid(const char* text);
    virtual unsigned Transfer(char* text, void* buffer, TTransferDirection direction);
    // Moves the caret within the text; the amount actually moved.
    virtual int Adjust(std::string& text, unsigned& begin, unsigned& end, int amount);
    // IsValid, and Report when the text is not valid and there is an owner.
    bool Valid(const char* text, TWindow* owner = nullptr);
    // Error, unless this validator's report is up already: the field left
    // and a button pressed at once would stack a second report of the one
    // fault over the first.
    void Report(TWindow* owner);
    bool Reporting() const;
    unsigned GetOptions() const { return options_; }
    void SetOption(unsigned bits) { options_ |= bits; }
    void UnsetOption(unsigned bits) { options_ &= ~bits; }

protected:
    unsigned options_ = 0;
};

// A validator that allows the characters of a set, written as a character-set
// text: single characters and ranges such as "0-9" ("-" as the last
// character stands for itself).
class TFilterValidator : public TValidator {
public:
    explicit TFilterValidator(const char* validChars = "");
    TFilterValidator(const TFilterValidator&) = default;
    TFilterValidator& operator=(const TFilterValidator&) = default;
    void Error(TWindow* owner) override;
    bool IsValidInput(char* text, bool suppressFill) override;
    bool IsValid(const char* text) override;
    void SetValidChars(const char* validChars);
    bool Allows(unsigned char c) const { return validChars_[c]; }

protected:
    std::bitset<256> validChars_;
};

} // namespace plat
