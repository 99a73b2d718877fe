#pragma once
// A list box that, after its contents change, has its parent repaint the
// area under it at its next paint (a list that shrank leaves no trace).
#include "platform/owl/controls.h"

class ItListBox : public plat::TListBox {
public:
    ItListBox(plat::TWindow* parent, int resourceId, plat::TModule* module = nullptr);
    // A new list box window (for windows made without a template).
    ItListBox(plat::TWindow* parent, int id, int x, int y, int w, int h, plat::TModule* module = nullptr);

    int AddString(const char* text) override;
    int InsertString(const char* text, int index) override;
    int DeleteString(int index) override;
    void ClearList() override;
    bool Changed() const { return changed_; }

    void EvPaint();
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;
    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

private:
    bool changed_ = false;
};
