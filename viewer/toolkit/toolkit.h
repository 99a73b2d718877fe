#pragma once
// The window toolkit of the viewer program, exported to the view modules.
//
// The view modules build their panels, tools and document windows on these
// classes and functions: a module is compiled against this header alone and
// loaded with dlopen, and its undefined references resolve to the program's
// library libz5toolkit.so. Names, signatures, the order of the virtual
// operations, the message tables ItTools::__entries and
// ItChildClient::__entries, ItTools::atMouse and the message numbers below are
// the modules' interface: change none of them, and add virtual operations only
// at the end of a class.
//
//   ItToolFlags    the flag word of a tool window (16 bits over ItFlags)
//   ItTools        the tool-window mixin: anchored placement, shown, focused
//                  and grayed states, the active child, hints in the status
//                  bar, the focus frame, scroll notices to tool children,
//                  finding and messaging other tool windows
//   ItChildClient  the document client window: a window with the ItTools
//                  mixin that knows where the document's picture lies
//   ItScroller     its scroller: ranges from how far the picture overflows
//                  the window, smart scroll bars, alignment, fixed points
//   predicates and lookups over the window tree, and the mouse-wheel helpers
//
// A tool window is a window object that is also an ItTools (a run-time type
// test). Each class looks a message up in its own table first, then in the
// mixin's, then in its window base's; a class that joins a window class and
// ItTools overrides Find to say so.
//
// Messages of the toolkit:
//   0x61B  to a document client window before its contents scroll; the answer
//          comes back with 0x61C (wParam 0, lParam the answer) afterwards
//   0x620  to a tool window: re-send WM_SETCURSOR with the same parameters
//   0x700, 0x701  prompt and process state to the view window (see the view
//          processes); the manual shift reports itself as the pan process 0x602
//   WM_PARENTNOTIFY 0x1004 / 0x0FFF (lParam the window) to the parent when a
//          tool is about to be shown / hidden
//   WM_MENUSELECT (id, 0) then WM_ENTERIDLE (MSGF_MENU, 0) to the main window
//          show hint id in the status bar; WM_MENUSELECT 0xFFFF0000 clears it
#include <cstdint>

#include "gui/flags.h"
#include "gui/gdc.h"
#include "gui/values/values.h"
#include "platform/owl/scroller.h"
#include "platform/owl/window.h"

using plat::GENERIC;
using plat::TApplication;
using plat::TBrush;
using plat::TDC;
using plat::TEventHandler;
using plat::TFont;
using plat::TModule;
using plat::TOleWindow;
using plat::TPoint;
using plat::TRect;
using plat::TResponseTableEntry;
using plat::TScroller;
using plat::TSize;
using plat::TWindow;

// ---- Messages and notices ----------------------------------------------------------
enum : unsigned {
    WM_IT_SCROLLER_BEGIN = 0x61B,
    WM_IT_SCROLLER_END = 0x61C,
    WM_IT_SETCURSOR = 0x620,
    WM_IT_PROMPT = 0x700,  // lParam: the prompt text ("" clears it)
    WM_IT_PROCESS = 0x701, // wParam: the process kind; lParam: 1 started, 0 ended
    kItManualShiftProcess = 0x602,
    kItParentNotifyShow = 0x1004, // wParam of WM_PARENTNOTIFY
    kItParentNotifyHide = 0x0FFF,
    kItShiftPromptId = 6252, // string of the program: "Переместите документ"
    kItShiftCursorId = 6402, // cursor of the program shown while shifting
};

// ---- Tool flags ------------------------------------------------------------------------
enum : unsigned short {
    kItToolPlaceMask = 0x000F,
    kItToolVisible = 0x0010, // painted since it was last hidden
    kItToolFocused = 0x0020, // the focus is on the tool or inside it
    kItToolGrayed = 0x0040,
    kItToolPosChanged = 0x0080,  // position attributes not yet applied
    kItToolSizeChanged = 0x0100, // size attributes not yet applied
    kItToolKeepBits = 0x4000,    // keep the contents when moved (no SWP_NOCOPYBITS)
};

enum IteHintMode { iteNoHints = 0, iteHintsWhilePressed = 1, iteHintsOnMove = 2 };

// Which corner of the parent's client area the anchor is taken from.
enum ItePlace {
    itePlaceTopLeft = 0,
    itePlaceTopRight = 1,
    itePlaceTopLeft2 = 2,
    itePlaceBottomLeft = 3,
    itePlaceBottomLeft2 = 4,
    itePlaceBottomRight = 5,
    itePlaceBottomRight2 = 6,
    itePlaceTopRight2 = 7,
    itePlaceCaption = 8, // a window with a caption: not placed
    itePlaceClient = 9,  // a client window: not placed, not announced to the parent
};

// How a point handed to SetPos is meant.
enum ItePosParam {
    itePosAbsolute = -1, // a position; the anchor is left alone
    itePosAnchor = 0,    // an anchor relative to the place's corner
    itePosDerive = 1,    // a position from which the anchor is derived
};

// A coordinate in which −32767 means "no change".
using Int = int32_t;
inline constexpr Int kItNoChange = -32767;

struct ItLayoutArray; // the layout rules of a derived tool; opaque here
struct ItLayoutRecord {
    long x, y, width, height;
};
using ItLayoutCallback = void (*)(TWindow* window, ItLayoutRecord* record, ItLayoutArray* rules);

// ---- ItToolFlags -------------------------------------------------------------------
class ItToolFlags : public ItFlags {
public:
    // Bits 0-7 through ItFlags, bits 8-15 here.
    void InitFlags(unsigned short flags) override;
    unsigned short GetFlags() const override;

protected:
    ~ItToolFlags() = default;
    uint8_t highFlags_ = 0;
};

// ---- ItTools -------------------------------------------------------------------------
class ItTools : public ItToolFlags, public virtual TEventHandler {
public:
    // The window part, hint mode, place and anchor. The window gets
    // WS_CLIPSIBLINGS; the hint id is the window's id.
    ItTools(TWindow* window, IteHintMode hintMode, ItePlace place, int x, int y);

    // ---- Virtual operations (the modules' slot order) ----
    virtual ~ItTools();
    virtual TPoint GetClPos() const;
    virtual TSize GetClSize() const;
    virtual TRect GetClRect() const;
    virtual TPoint GetPos(ItePosParam param) const;
    virtual TSize GetSize() const;
    virtual TRect GetRect() const; // in the parent's client coordinates
    virtual TRect GetScreenRect() const;
    virtual unsigned int GetId() const;
    virtual char* GetText(char* buffer, int size) const;
    virtual int GetTextLen() const;
    virtual GDC* GetDC(); // a new context; give it back with ReleaseDC
    virtual void ReleaseDC(GDC* dc);
    virtual void SetHintMode(IteHintMode mode);
    virtual unsigned int GetHintId() const;
    virtual void SetHintId(unsigned int id);
    virtual unsigned int GetHelpId(bool& flag);
    virtual const char* ToolsGetTipText(plat::HINSTANCE module);
    virtual void SetPos(TPoint& point, bool redraw, ItePosParam param);
    virtual void SetSize(TSize& size, bool redraw);
    virtual void SetPos(TPoint& point, TSize& size, bool redraw, ItePosParam param);
    virtual void SetPosFromAttr(bool redraw);
    virtual void SetText(char* text);
    virtual void SetId(unsigned int id);
    virtual TWindow* SetActive(TWindow* child);
    virtual bool SetGrayed(bool grayed);
    virtual void SetMessageReceiver(TWindow* receiver);
    virtual void SetFont(TFont* font, bool redraw);
    virtual void WillActivate();
    virtual void WillShow(bool now);
    virtual void WillHide(bool now);
    virtual void JustShow();
    virtual void JustHide();
    virtual void TakeFocus(TWindow* leaving);
    virtual void DrawFocus();
    virtual bool LateFocused();
    virtual void LateGrayed();
    virtual void CorrectAttr(ItLayoutArray* rules);
    virtual TWindow* WhoAreYou(unsigned int code);
    virtual void GrayWindow();
    virtual TWindow* NextObject(TWindow* window);
    virtual TWindow* PreviousObject(TWindow* window);
    virtual void MoveWindowOnParentScroll(Size_<long>& offset);
    virtual void ScrollNotification(const Size_<long>& offset);
    virtual void SetFocus(TWindow* other, bool gained);
    bool Find(TEventHandler::TEventInfo& info, TEventHandler::TEqualOperator equal = nullptr) override;

    // ---- Placement ----
    void SetPosAttr(Int x, Int y);
    void SetSizeAttr(Int width, Int height);
    void __SetPos(TPoint& point, ItePosParam param);
    void __SetSize(TSize& size);
    bool __SetLocFromAttr();
    // Anchor to position and back (the mapping is its own inverse); size and
    // parentSize default to the tool's and the parent's client size. False
    // for places 8 and 9 or a parent without a window.
    bool Convert(const TPoint& in, TPoint& out, const TSize* size, const TSize* parentSize);

    // ---- Finding and messaging ----
    TWindow* FindObject(bool (*test)(TWindow*, void*), void* argument);
    TWindow* GetPtr(plat::HWND hwnd, TWindow* start);
    long ToolsSendMessage(TWindow* target, unsigned int message, unsigned int wParam, long lParam);
    long ToolsSendMessage(char* name, unsigned int message, unsigned int wParam, long lParam);
    // Id 0xFFFE: this window; 0xFFFF: its parent.
    long ToolsSendMessage(unsigned int id, unsigned int message, unsigned int wParam, long lParam);
    void ParentForwardMessage(unsigned int message, unsigned int wParam, long lParam);
    void ChildForwardMessage(unsigned int message, unsigned int wParam, long lParam);

    // ---- Hints ----
    void HintsProcessing();
    void HintsMouseMove(unsigned int keys, TPoint& point);
    void HintsLButtonDown(unsigned int keys, TPoint& point);
    void HintsLButtonUp(unsigned int keys, TPoint& point);
    void ToolsIdleAction(long count);

    // ---- Message handlers (ItTools::__entries) ----
    void EvPaint();
    void EvSetFocus(plat::HWND lost);
    void EvKillFocus(plat::HWND gets);
    void EvMouseMove(unsigned int keys, TPoint& point);
    void EvLButtonDown(unsigned int keys, TPoint& point);
    void EvLButtonUp(unsigned int keys, TPoint& point);
    unsigned int EvNCHitTest(TPoint& point);
    void EvMenuSelect(unsigned int item, unsigned int flags, plat::HMENU menu);
    void EvEnterIdle(unsigned int source, plat::HWND window);
    long EvItSetCursor(unsigned int wParam, long lParam);

    static TResponseTableEntry<GENERIC> __entries[];
    static TWindow* atMouse; // the tool whose hint is shown

    TWindow* const window;
    struct {
        long x, y;
    } anchor;
    TWindow* activeChild = nullptr;
    ItLayoutCallback layoutCallback = nullptr;
    IteHintMode hintMode;
    unsigned int hintId;

    ItePlace Place() const { return ItePlace(GetFlags() & kItToolPlaceMask); }
    bool HasFlag(unsigned short bit) const { return GetFlags() & bit; }
    void ChangeFlag(unsigned short bit, bool on);
};

// ---- Predicates and lookups -----------------------------------------------------------
// The tool part of a window object, or null.
ItTools* AsTool(TWindow* window);

bool FindForPWO(TWindow* window, void* object);
bool FindForName(TWindow* window, void* name);
bool FindForHWND(TWindow* window, void* hwnd);
bool FindForId(TWindow* window, void* id);
bool FindForIdRange(TWindow* window, void* range); // low bound in the low, high in the high 16 bits
bool FindForIdRangeVisible(TWindow* window, void* range);
bool FindForPos(TWindow* window, void* screenPoint);

// The tool object of a handle; start defaults to the main window.
TWindow* GetPtr(plat::HWND hwnd, TWindow* start);
// The deepest tool window under a screen point, from w (default: the main window).
TWindow* FindLowerChildForPos(TWindow* w, TPoint& screenPoint);

// ---- Mouse wheel ---------------------------------------------------------------------------
bool IsOSSupportMouseWheel();
// 0 where the system delivers WM_MOUSEWHEEL; else "MSWHEEL_ROLLMSG".
unsigned int RegisterMouseWheel();
long B_U_S_POINT_Dispatch(GENERIC& object, bool (GENERIC::*handler)(unsigned int, short, TPoint&),
                          unsigned int wParam, long lParam);

// ---- ItChildClientFlags -----------------------------------------------------------------
class ItChildClientFlags : public ItFlags {
protected:
    ~ItChildClientFlags() = default;
};
enum : unsigned short { kItClientShifting = 0x08 }; // a manual shift runs

class ItScroller;

// ---- ItChildClient -------------------------------------------------------------------
// TWindow is a virtual base: a class derived from ItChildClient names it in its
// constructor, TWindow(parent, title, module), before ItChildClient(...).
class ItChildClient : public TOleWindow, public ItTools, public ItChildClientFlags {
public:
    // Parent, title (not used), id, initial picture rectangle (may be null),
    // resource module.
    ItChildClient(TWindow* parent, char* title, unsigned int id, TRect* picture, TModule* module);
    ~ItChildClient() override;

    // ---- Virtual operations (the modules' slot order) ----
    bool Find(TEventHandler::TEventInfo& info, TEventHandler::TEqualOperator equal = nullptr) override;
    void GetWindowClass(plat::WNDCLASS& windowClass) override;
    virtual void ShutDown();
    void SetHintMode(IteHintMode mode) override;
    TWindow* WhoAreYou(unsigned int code) override;
    void DrawFocus() override;
    GDC* GetDC() override;
    void ReleaseDC(GDC* dc) override;
    virtual void SetDC();
    virtual bool IsDocumentReadOnly();
    virtual void ConvertLogPosToReal(const Point_<long>& point, double& x, double& y);
    virtual Point_<long> ConvertRealPosToLog(double x, double y);
    virtual double CVtoPP(double length);
    virtual double PPtoCV(double length);
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    virtual bool GetScalingCentre(TPoint& centre);
    virtual int GetWindowType();
    virtual const char* GetDocumentFileName();
    virtual bool IsSibling(TWindow* window);
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    plat::LRESULT DefWindowProcA(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    void SetupWindow() override;
    const char* GetClassName() override;

    using ItTools::GetId;
    using ItTools::SetFocus;
    using ItTools::SetId;
    using TWindow::SetFocus;

    void SetBkBrush(unsigned long colour);

    // ---- Picture and extent (client pixels) ----
    void SetPicture(const FRect& picture);
    void SetPictureSize(const Size_<float>& size);
    void CombinePictureWithWindowAndCursorPos();
    void ScrollToVisiblePosition(Point_<long>& point, Size_<long>& halfExtent);
    void ScrollToVisibleRect(Rect_<long>& rect);
    const FRect& Picture() const { return picture_; }
    const FRect& Combined() const { return combined_; }
    FRect ClientF() const; // (0, 0, client width, client height)

    bool IsEqualWindowType(ItChildClient* other);
    TWindow* GetFrameParent();

    // ---- Messages ----
    void EvPaint();
    long EvItScrollerBegin(unsigned int wParam, long lParam);
    long EvItScrollerEnd(unsigned int wParam, long lParam);
    // Drags the picture with the middle button or Ctrl+Shift+left; false
    // when the keys start no drag or there is no scroller.
    bool ManualShiftProcessing(unsigned int keys, TPoint& point);

    ItScroller* GetItScroller() const;

    static TResponseTableEntry<GENERIC> __entries[];

protected:
    GDC* dc_ = nullptr;
    FRect combined_;
    FRect picture_;
    TBrush* brush_ = nullptr;

    friend class ItScroller;
};

// ---- ItScroller ---------------------------------------------------------------------------
class ItScroller : public TScroller {
public:
    enum iteVisible { iteNoChange = 0, iteShown = 1, iteHidden = 2, iteSmart = 3 };
    enum iteTo { iteToOrigin = 0, iteToCentre = 1, iteToKeep = 2 };

    ItScroller(ItChildClient* client, bool pictureMode, bool centreVertically, iteVisible horz,
               iteVisible vert, bool autoMode, unsigned char autoScrollPercent);
    ~ItScroller() override;

    void SetUnits(int, int) override;
    void SetPageSize() override;
    void SetSBarRange() override;
    void SetRange(long, long) override;
    void BeginView(TDC&, TRect&) override;
    void EndView() override;
    void VScroll(unsigned int code, int thumb) override;
    void HScroll(unsigned int code, int thumb) override;
    void ScrollTo(long x, long y) override;
    void AutoScroll() override;

    void SetVisible(iteVisible horz, iteVisible vert);
    void JustScaleChanged(double factor, const Point_<long>* fixed, iteTo to);
    bool Shift(const Size_<long>& offset, bool noScroll, bool beyond);
    // The offset corrected so that the picture is aligned in the window after
    // it. With keepLarger an axis along which the picture is at least as large
    // as the window keeps the offset as it is (gaps beside the picture stay):
    // after a zoom about a point that point stays where it was.
    Size_<long> GetAlignShift(const Size_<long>& offset, bool keepLarger = false);
    void ScrollToVisiblePosition(Point_<long>& point, Size_<long>& halfExtent);
    void SetScrollPos(unsigned int bar, long pos, bool redraw);
    void UpdateThumbs();
    void calcRange(Size_<long>& overflow);
    void setRange();
    void SmartRange(long& x, long& y);
    void NonSmartRange(long& x, long& y);
    void UpdateScroll(long h, long v);

    uint8_t centreVertically : 1;
    uint8_t horzMode : 2;
    uint8_t vertMode : 2;
    uint8_t unbounded : 1;
    uint8_t pictureMode : 1;
    uint8_t alignLeft : 1;
    uint8_t idle : 1;
    uint8_t resizePending : 1;
    uint8_t rangeDepth : 4;
    unsigned char autoScrollPercent;

    ItChildClient* Client() const { return client_; }

private:
    void ScrollBar(unsigned code, int thumb, bool horizontal);
    ItChildClient* client_;
};
