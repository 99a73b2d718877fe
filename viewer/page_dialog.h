#pragma once
// The page choice of a multi-page document: the document's title, its page
// count and an edit with arrows for the page number (template 6410).
#include "gui/dialogs.h"

class ItUpDownEdit;

enum : unsigned {
    IDD_CHOOSE_PAGE = 6410,
    IDC_PAGE_TITLE = 110,
    IDC_PAGE_COUNT = 111,
    IDC_PAGE_NUMBER = 112,
    IDC_PAGE_ARROWS = 113,
};

class GetNumPageDialog : public SiDialog {
public:
    // The number starts the edit; OK writes what was typed into it (0 for a
    // text that is no number), Cancel leaves it.
    GetNumPageDialog(plat::TWindow* parent, const char* title, int count, long* page);

    void SetupWindow() override;
    void CmOk();
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;
    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

private:
    const char* title_;
    int count_;
    long* page_;
    ItUpDownEdit* pageEdit_;
};
