#pragma once
// The frame's tool bar and status bar: the bar of the viewer's command
// buttons, the status bar with the message area, the scale field (an
// editable combo box), the page field and the cursor's X and Y, and the 3D
// frame that gives them their look.
//
// The two fields take digits, signs, points, exponents and spaces, the scale
// field also commas and colons ("0,5", "1:2"). Enter
// shows the typed value in the field (0x550 to the scale field, 0x551 to the
// page field) and tells the frame (0x552, 0x553), and closes the scale
// field's list; Escape (command 20033) puts back the text the field had when
// it got the focus (or took last), closes the list and gives the keyboard to
// the view. A value that is
// no finite positive scale, or no page number of the long range, is never
// taken, nor a text that is no number or ratio as a whole: the field gets its
// saved text back. Down and Up go from the scale shown to the nearest item
// of the list that way. The status bar posts itself
// 0x1400 when the scale field's list closes, and takes the chosen item then.
#include <string>

#include "platform/owl/dialog.h"
#include "platform/owl/docking.h"
#include "viewer/strings.h"
#include "viewer/toolset.h"

class MyFrame;
class MyGadget;
class MyStatus;
class MyHarbor;

enum : unsigned {
    IDS_STATUS_MESSAGE = 30000, // not in the string table: the message area starts empty
    IDS_BAR_FLOATING = 6502,
    IDS_LABEL_SCALE = 6503,
    IDS_LABEL_PAGE = 6504,
    kIdPageField = 6532,
    kIdScaleField = 6533,
    kIdCursorX = 6534,
    kIdCursorY = 6535,
    WM_STATUS_CLOSEUP = 0x1400,
};
// The longest text a cursor coordinate field shows whole.
inline constexpr const char* kWidestCoordinate = "-99999.99";

// Whether the program runs embedded in a container (the OLE server sets it):
// the bar then has no print button.
extern bool runsEmbedded;

// The 3D frame kinds: 0 none, 1 the window-frame colour, 2 raised, 3 recessed.
void Draw3DFrame(plat::HDC dc, const plat::TRect& rect, int type, bool left = true, bool top = true,
                 bool right = true, bool bottom = true);

// The scale presets of the scale field, in order.
extern const char* const kScalePresets[15];
// Whether the field takes the typed character.
bool IsFieldCharacter(unsigned character);
// Whether the scale field takes the typed character: a field's, and the
// comma and the colon of "0,5" and "1:2".
bool IsScaleCharacter(unsigned character);
// The text the program writes for a scale ("%f"); false for a value that is
// no finite positive scale or whose text would not fit the field.
bool ScaleText(double scale, std::string& text);

class MyBar : public plat::TDockableControlBar {
public:
    // location: where the bar starts (window settings), for its direction.
    MyBar(MyFrame* frame, int location);
    const char* GetClassName() override { return "Zorven_View_Bar"; }
    void Paint(plat::TDC& dc, bool erase, plat::TRect& rect) override;
    void Destroy(int retVal = 0) override;
    std::string GetHintText(unsigned id, bool tooltip) override;
    bool QueryCommand(unsigned id, bool& enabled, bool& checked) override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    MyFrame* frame_;
};

class MyCombo : public plat::TComboBox {
public:
    explicit MyCombo(plat::TWindow* frame);
    void SetupWindow() override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    MyGadget* gadget = nullptr;
    plat::HWND edit = nullptr;

private:
    void ShowScale(bool insert, double scale);
    // Down or Up from the scale the field shows: the nearest item of the
    // list that way is selected (none past the ends); false when the text is
    // no scale.
    bool StepToNearest(bool down);
    bool HasFocus() const;
};

class MyEdit : public plat::TEdit {
public:
    explicit MyEdit(plat::TWindow* frame);
    void SetupWindow() override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    MyGadget* gadget = nullptr;

private:
    MyStatus* status_ = nullptr;
};

class MyGadget : public plat::TControlGadget {
public:
    explicit MyGadget(plat::TWindow& control);
    void Inserted() override;
    void SetBounds(const plat::TRect& bounds) override;
    void Created() override;
};

class MyTextGadget : public plat::TTextGadget {
public:
    MyTextGadget(int id, unsigned textId, TAlign align, unsigned numChars, const char* text = nullptr);
    void GetDesiredSize(plat::TSize& size) override;
    void Paint(plat::TDC& dc) override;
    // The text shown in place of the gadget's own while the bar paints a hint.
    void SwapText(std::string& text) { Text.swap(text); }
};

class MyTextGadgetWithoutBorder : public MyTextGadget {
public:
    using MyTextGadget::MyTextGadget;
    void Inserted() override { SetBorderStyle(None); }
};

class MyStatus : public plat::TStatusBar {
public:
    MyStatus(MyFrame* frame, MyCombo* scale, MyEdit* page);
    ~MyStatus() override;
    const char* GetClassName() override { return "Zorven_View_Status"; }
    void Paint(plat::TDC& dc, bool erase, plat::TRect& rect) override;
    std::string GetHintText(unsigned id, bool tooltip) override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

    // Enter in the scale field and in the page field.
    void AcceptScale();
    void AcceptPage();
    // Command 20033 in the scale field or the page field: the field's saved
    // text comes back and the view takes the keyboard.
    void Cancel(bool scale);
    // Either field got the focus: the view's process stops.
    void FocusReport();
    // The scale field's text is the one to go back to.
    void SaveScaleText();
    MyFrame* Frame() const { return frame_; }

    bool cancelled = false;
    bool closeUpPending = false;
    // Tab closed the dropped list: the scale it took leaves the keys where
    // Tab moved them.
    bool tabbedOut = false;
    bool editing = false;
    std::string savedScale;
    std::string savedPage;

private:
    void CloseUp();
    MyFrame* frame_;
    MyCombo* scale_;
    MyEdit* page_;
};

// Builds the frame's bars into the tool set; null when the frame is not a
// decorated frame. The harbor is the caller's (a child of the frame).
MyHarbor* BuildViewerBars(plat::TWindow* frame, ViewerToolSet& toolSet, bool reread);
// Destroys the bar and the status bar and empties the tool set.
void DestroyViewerBars(ViewerToolSet& toolSet);
