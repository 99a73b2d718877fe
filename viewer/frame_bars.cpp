// The frame's bars: built when the frame's window is set up, the tool bar
// docked in the harbor where the window settings say, the status bar at the
// bottom of the frame.
#include "platform/owl/docking.h"
#include "viewer/bars.h"
#include "viewer/frame.h"
#include "viewer/harbor.h"
#include "viewer/reg_value.h"

void MyFrame::SetupBars() {
    harbor_ = BuildViewerBars(this, toolSet_, true);
    if (!harbor_) return;
    harbor_->Create();
    auto* bar = dynamic_cast<plat::TDockable*>(toolSet_.bar);
    int location = regValue ? regValue->barLocation : plat::alLeft;
    if (location < plat::alNone || location > plat::alRight) location = plat::alLeft;
    plat::TPoint at(100, 100);
    if (location == plat::alNone && regValue) at = plat::TPoint(regValue->floatLeft, regValue->floatTop);
    if (bar) harbor_->Insert(*bar, location, location == plat::alNone ? &at : nullptr);
    // A floating bar's window goes where it was left.
    if (bar && location == plat::alNone && bar->GetSlip() && regValue) {
        plat::TWindow* slip = bar->GetSlip()->GetSlipWindow();
        slip->SetWindowPos(nullptr, regValue->floatLeft, regValue->floatTop, 0, 0,
                           plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
    }
    if (toolSet_.status) Insert(*toolSet_.status, plat::alBottom);
}
