#pragma once
// The progress dialog "Генерация видов" of the projection run: the view being
// projected, a gauge, the number of views and a Cancel button. Its first
// paint starts the run; Cancel stops it after the view being projected.

#include "gui/dialogs.h"
#include "platform/owl/gauge.h"
#include "predraft/sheet_builder.h"

class MakeFlatProjectorDlg : public SiDialog, public ProjectionProgress {
public:
    enum : unsigned { kGauge = 101, kViewCaption = 102, kCountCaption = 103, kCancel = 104 };

    // Parented to the application's main window; the window is made by Run.
    MakeFlatProjectorDlg();

    // Shows the dialog modally over the run; true when it closed with IDOK.
    bool Run(FlatProjectorRun& run) override;
    void SetCaption(const std::string& text) override;
    void SetGauge(int value) override;
    // Lets the waiting messages through; true when Cancel was pressed or the
    // dialog is gone.
    bool Pump() override;

    void SetupWindow() override;
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;
    void EvPaint();
    plat::LRESULT RunProjection(plat::WPARAM wParam, plat::LPARAM lParam);
    void CmCancelRun();
    void CmCancel();

    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

    plat::TGauge* gauge;
    plat::TStatic* viewCaption;
    plat::TStatic* countCaption;
    FlatProjectorRun* run = nullptr;
};
