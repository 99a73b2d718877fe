/*
 * Checks text and reports failures to the user. Valid asks IsValid and, when an owner is given,
 * hands a failure to Report, which runs Error while the validator's address sits in a shared set.
 * The base class accepts everything; the filter accepts text made up only of characters in its
 * set.
 */
#include "platform/owl/validate.h"

#include <set>

#include "platform/owl/window.h"

namespace plat {

void TValidator::Error(TWindow*) {}

bool TValidator::IsValidInput(char*, bool) { return true; }

bool TValidator::IsValid(const char*) { return true; }

unsigned TValidator::Transfer(char*, void*, TTransferDirection) { return 0; }

int TValidator::Adjust(std::string&, unsigned&, unsigned&, int) { return 0; }

namespace {
// The validators whose report is up, by address: one may go while its report
// is up (its dialog closed under the box), and the address is all that is
// looked at afterwards.
std::set<const TValidator*>& ReportsUp() {
    static std::set<const TValidator*> up;
    return up;
}
} // namespace

bool TValidator::Valid(const char* text, TWindow* owner) {
    if (IsValid(text)) return true;
    if (owner) Report(owner);
    return false;
}

void TValidator::Report(TWindow* owner) {
    // Error may end with this object destroyed, so the address is taken first and no member is
    // touched afterwards; a nested report for the same address returns at once.
    const TValidator* self = this;
    if (!ReportsUp().insert(self).second) return;
    Error(owner);
    ReportsUp().erase(self);
}

bool TValidator::Reporting() const { return ReportsUp().count(this) != 0; }

TFilterValidator::TFilterValidator(const char* validChars) { SetValidChars(validChars); }

void TFilterValidator::SetValidChars(const char* validChars) {
    validChars_.reset();
    // Null leaves the set empty, so only empty or null text passes.
    if (!validChars) return;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(validChars); *p; ++p) {
        // A dash between two characters makes a range, otherwise it is literal: "0-9-" allows the
        // digits and the dash.
        if (p[1] == '-' && p[2]) {
            for (unsigned c = p[0]; c <= p[2]; ++c) validChars_.set(c);
            p += 2;
        } else {
            validChars_.set(*p);
        }
    }
}

void TFilterValidator::Error(TWindow*) {}

bool TFilterValidator::IsValidInput(char* text, bool) {
    if (!text) return true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (!validChars_[*p]) return false;
    return true;
}

bool TFilterValidator::IsValid(const char* text) { return IsValidInput(const_cast<char*>(text), false); }

} // namespace plat
