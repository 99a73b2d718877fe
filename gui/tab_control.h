#pragma once
// Tab pages from dialog templates.
//
// The parent dialog's template holds a tab control and, inside it, an
// invisible frame control that marks the page area. Each page is a dialog
// template of its own (its caption, or the string of its template id, is the
// tab's text) that holds a frame control with the same id and the page's
// controls inside it. When the tab control is set up, the controls of every
// page are made again, hidden, as direct children of the parent dialog at the
// place of the frame; switching tabs hides the controls of the old page and
// shows those of the new one. One response table and one set of control
// objects (declared by the dialog with the pages' ids) serve all pages.
//
// A page can hold areas whose contents switch between alternatives: a
// control of the page is the frame of the area, and each alternative is again
// a template holding a frame with that id (alternatives may nest once more).
// A nested area shows its first alternative until another is chosen, and
// keeps its choice while its page is hidden.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/owl/controls.h"

class SiDialog;
struct ItTCContents;

// A copy of a dialog template made a child dialog: WS_CHILD and DS_CONTROL
// set; WS_POPUP, WS_VISIBLE, the caption, the system menu, DS_CONTEXTHELP and
// DS_MODALFRAME cleared; no extended style. Empty when the template is
// missing or in the extended form.
std::vector<uint8_t> ChildDialogTemplate(plat::HINSTANCE module, plat::ResId templateId);

// One page or alternative.
struct ItTCItem {
    uint32_t templateId = 0;
    std::vector<int> controlIds;                       // the copies made on the parent, in creation order
    std::vector<plat::HWND> windows;                   // their windows, parallel to the ids
    std::vector<std::unique_ptr<ItTCContents>> nested; // areas of this item whose contents switch
};

// One set of alternatives (the top level: the tab pages).
struct ItTCContents {
    std::vector<ItTCItem> items;
    int32_t selection = -1;
    uint32_t frameId = 0; // on the parent dialog for the top level, on the enclosing page below
};

class ItTabControl : public plat::TTabControl {
public:
    // Parent dialog, tab control id, frame id, page templates in tab order, module of the templates and strings.
    ItTabControl(plat::TWindow* parent, int id, int frameId, const std::vector<unsigned>& pages,
                 plat::TModule* module = nullptr);
    ~ItTabControl() override;

    void SetupWindow() override;

    // Replaces the pages (before SetupWindow).
    void SetItems(const std::vector<unsigned>& pages);
    // Adds an area (frame id) with these alternatives to the first page of that template.
    void SetAdditionSubItems(unsigned page, unsigned frameId, const std::vector<unsigned>& alternatives);
    // The same one level deeper, under the first alternative of that template on the page.
    void SetAdditionSubItems(unsigned page, unsigned alternative, unsigned frameId,
                             const std::vector<unsigned>& alternatives);
    // The template ids of all pages and alternatives in pre-order.
    void CreateSourceResIDArray(std::vector<unsigned>& ids) const;
    int GetCurrSel() const { return contents_->selection; }
    ItTCContents& Contents() { return *contents_; }

    // Shows the page of the index, or of the tab control's selection when negative.
    void ProcessSelect(int index);
    // In the shown page: the first area with that frame shows its alternative of that index.
    void ProcessSelectAdditionInd(unsigned frameId, int index);
    // In the shown page: every area with that frame shows its alternative of that template.
    void ProcessSelectAddition(unsigned frameId, unsigned alternative);
    // One level deeper: the area `frameId` on the shown page, then `frameId2` in its shown alternative.
    void ProcessSelectAdditionInd(unsigned frameId, unsigned frameId2, int index);
    void ProcessSelectAddition(unsigned frameId, unsigned frameId2, unsigned alternative);
    void ProcessSelectAdditionInd(ItTCContents* contents, int index);
    void ProcessSelectAddition(ItTCContents* contents, unsigned alternative);
    // On the page of that template: switches at once when it is shown, else
    // presets the area's choice for its next showing. False when there is no
    // such page.
    bool SetupAdditionalSelectionInd(unsigned page, unsigned frameId, int index);
    bool SetupAdditionalSelection(unsigned page, unsigned frameId, unsigned alternative);
    // One level deeper: the area `frameId` of the page, its alternative
    // `alternative`, the area `frameId2` in it.
    bool SetupAdditionalSelection(unsigned page, unsigned frameId, unsigned alternative, unsigned frameId2,
                                  unsigned alternative2);
    bool SetupAdditionalSelectionInd(unsigned page, unsigned frameId, unsigned alternative, unsigned frameId2,
                                     int index);

    // Alt + character: selects the tab with that mnemonic.
    bool ProcessMenuChar(unsigned ch);
    // Ctrl+Tab from a window of the control or its pages: the next (previous) tab.
    bool ProcessDirectChangeSelection(plat::HWND window, bool forward);
    // The focus on the first enabled, visible tab stop inside the frame.
    bool SetStartFocusedItem();
    // Brings forward the page of an invalid control; false when no page has it.
    bool ProcessChildInvalid(unsigned id);
    // The index of the top-level item one of whose windows is the window or an ancestor of it; -1 when none.
    int IsMyControl(ItTCContents* contents, plat::HWND window);

private:
    SiDialog* ParentDialog();
    plat::HWND CreateCarryDialog(unsigned templateId);
    plat::HWND ScanContents(unsigned frameId, plat::HWND last, ItTCContents& contents,
                            const plat::TRect& dest, bool topLevel);
    plat::HWND CreateControlWindow(plat::HWND source, unsigned id, const plat::TRect& rect, plat::HWND last);
    void HideSelectedContents(ItTCContents& contents);
    void ShowSelectedContents(ItTCContents& contents);
    void CheckFocusSelectedContents(ItTCContents& contents, plat::HWND focus, unsigned focusId);
    void RemoveControlsToolInfo(ItTCContents& contents);
    bool ProcessContentsChildInvalid(ItTCContents& contents, unsigned id);
    void SelectInContents(ItTCContents& contents, int index);
    void AfterTabChange();

    int frameId_;
    bool noFrame_ = false; // the parent has no frame: tabs without controls
    SiDialog* parent_ = nullptr;
    std::unique_ptr<ItTCContents> contents_;
};
