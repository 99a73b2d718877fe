/*
 * Turns range and position calls into progress bar messages; the control holds both values, so
 * nothing is cached here.
 */
#include "platform/owl/gauge.h"

#include "platform/ui/progress.h"

namespace plat {

const char* TGauge::GetClassName() { return kProgressClass; }

void TGauge::SetRange(int low, int high) { SendMessage(PBM_SETRANGE32, WPARAM(low), LPARAM(high)); }

// A nonzero wParam asks for the low limit, zero for the high.
void TGauge::GetRange(int& low, int& high) const {
    low = int(SendMessage(PBM_GETRANGE, 1));
    high = int(SendMessage(PBM_GETRANGE, 0));
}

void TGauge::SetValue(int value) { SendMessage(PBM_SETPOS, WPARAM(value)); }

int TGauge::GetValue() const { return int(SendMessage(PBM_GETPOS)); }

} // namespace plat
