#include "predraft/progress_dialog.h"

#include "platform/ui/message_box.h"
#include "predraft/resources.h"

using namespace plat;

TResponseTableEntry<GENERIC> MakeFlatProjectorDlg::__entries[] = {
    {WM_COMMAND, kCancel, &OwlVoid<&MakeFlatProjectorDlg::CmCancelRun>},
    {WM_COMMAND, IDCANCEL, &OwlVoid<&MakeFlatProjectorDlg::CmCancel>},
    // The private start message: its number is computed once, at load.
    {MsgRunFlatProject(), 0, &OwlRaw<&MakeFlatProjectorDlg::RunProjection>},
    {WM_PAINT, 0, &OwlVoid<&MakeFlatProjectorDlg::EvPaint>},
    {0, 0, nullptr},
};

MakeFlatProjectorDlg::MakeFlatProjectorDlg()
    : TWindow(nullptr, nullptr, predraft::PreDraftModule()),
      SiDialog(nullptr, predraft::kProgressDialog, predraft::PreDraftModule(), false),
      gauge(new TGauge(this, kGauge)), viewCaption(new TStatic(this, kViewCaption)),
      countCaption(new TStatic(this, kCountCaption)) {}

bool MakeFlatProjectorDlg::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || SiDialog::Find(info, equal);
}

bool MakeFlatProjectorDlg::Run(FlatProjectorRun& r) {
    run = &r;
    const int result = Execute();
    run = nullptr;
    return result == IDOK;
}

void MakeFlatProjectorDlg::SetupWindow() {
    SiDialog::SetupWindow();
    gauge->SetRange(0, 100);
    if (!run) return;
    char text[20];
    countCaption->GetWindowText(text, sizeof text);
    countCaption->SetWindowText(
        (std::string(text) + " " + std::to_string(run->ChosenCount())).c_str());
}

void MakeFlatProjectorDlg::EvPaint() {
    SiDialog::EvPaint();
    // One request only, and none once the run has begun: a queued second
    // request would make every projector again.
    if (run && run->Paint()) PostMessage(HWindow, MsgRunFlatProject(), 0, 0);
}

LRESULT MakeFlatProjectorDlg::RunProjection(WPARAM, LPARAM) {
    if (!run || run->started) return 0;
    if (run->RunProjection()) {
        TDialog::CmOk();
    } else if (run->noSolid) {
        // Nothing to project: the dialog closes as if cancelled.
        PostMessage(HWindow, WM_COMMAND, kCancel, 0);
    }
    return 0;
}

void MakeFlatProjectorDlg::CmCancelRun() {
    if (run) run->Cancel();
    SendMessage(WM_COMMAND, IDCANCEL);
}

void MakeFlatProjectorDlg::CmCancel() {
    // Closing the window by other means stops the run as well.
    if (run) run->Cancel();
    TDialog::CmCancel();
}

void MakeFlatProjectorDlg::SetCaption(const std::string& text) { viewCaption->SetWindowText(text.c_str()); }

void MakeFlatProjectorDlg::SetGauge(int value) { gauge->SetValue(value); }

bool MakeFlatProjectorDlg::Pump() {
    PumpWaitingMessages();
    // A dialog destroyed meanwhile stops the run as a cancel does.
    return (run && run->cancelled) || !IsWindow(HWindow);
}
