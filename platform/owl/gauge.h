#pragma once
// The gauge: a progress bar of a dialog (an alias by id) or a new one.
#include "platform/owl/window.h"

namespace plat {

class TGauge : public TWindow {
public:
    TGauge(TWindow* parent, int resourceId, TModule* module = nullptr) : TWindow(parent, resourceId, module) {}
    const char* GetClassName() override;
    void SetRange(int low, int high);
    void GetRange(int& low, int& high) const;
    void SetValue(int value);
    int GetValue() const;
};

} // namespace plat
