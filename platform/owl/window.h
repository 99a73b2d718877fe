#pragma once
// The window class library: window objects over the window system's handles.
//
// A TWindow is a C++ object that creates (or aliases) one window and receives
// its messages through response tables: every class that handles messages has
// a static table of entries (message, command id, dispatcher) and a virtual
// Find that searches its own table first and then those of its bases, in the
// order the class chooses. Messages no table takes get the default window
// procedure (DefWindowProcA), which handlers may also ask for explicitly with
// DefaultProcessing.
//
// Child window objects are owned by their parent object: deleting a parent
// deletes its children. A parent creates its children's windows when its own
// window is set up (SetupWindow). An exception thrown by a handler is held by
// the library (TApplication::SuspendThrow) and rethrown by the next
// TApplication::ResumeThrow, so it never crosses the window system.
#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdi/tgdi.h"
#include "platform/resources/module.h"
#include "platform/resources/resources.h"
#include "platform/ui/window.h"

namespace plat {

// The object type response-table entries and generic dispatchers are declared
// over: handlers of any class are called through it.
class GENERIC {};
class TEventHandler;

template <class T>
struct TResponseTableEntry {
    using Dispatcher = LRESULT (*)(TEventHandler& object, WPARAM wParam, LPARAM lParam);
    UINT Msg; // 0 (with a null dispatcher) ends a table
    UINT Id;  // WM_COMMAND: the command id; other messages 0
    Dispatcher Dispatch;
};

class TEventHandler {
public:
    struct TEventInfo {
        explicit TEventInfo(UINT msg, UINT id = 0) : Msg(msg), Id(id) {}
        UINT Msg;
        UINT Id;
        TResponseTableEntry<GENERIC>* Entry = nullptr; // set by a successful Find
    };
    using TEqualOperator = bool (*)(TResponseTableEntry<GENERIC>&, TEventInfo&);

    virtual ~TEventHandler() = default;
    // Looks the message up; true with info.Entry set when an entry takes it.
    virtual bool Find(TEventInfo& info, TEqualOperator equal = nullptr);
    LRESULT Dispatch(TEventInfo& info, WPARAM wParam, LPARAM lParam);

    // Searches one table; the default test compares message and id.
    static bool SearchEntries(TResponseTableEntry<GENERIC>* entries, TEventInfo& info, TEqualOperator equal);
};

// Dispatchers of the usual handler shapes, for building tables:
//   {WM_PAINT, 0, &OwlVoid<&MyWindow::EvPaint>}
namespace owl_detail {
template <class>
struct MemberOf;
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
    using Class = C;
};
template <auto F>
using ClassOf = typename MemberOf<decltype(F)>::Class;
template <auto F>
ClassOf<F>& Object(TEventHandler& handler) {
    return dynamic_cast<ClassOf<F>&>(handler);
}
} // namespace owl_detail

// void ()
template <auto F>
LRESULT OwlVoid(TEventHandler& h, WPARAM, LPARAM) {
    (owl_detail::Object<F>(h).*F)();
    return 0;
}
// result (unsigned wParam, long lParam)
template <auto F>
LRESULT OwlWParamLParam(TEventHandler& h, WPARAM w, LPARAM l) {
    auto& object = owl_detail::Object<F>(h);
    if constexpr (std::is_void_v<decltype((object.*F)(0u, 0L))>) {
        (object.*F)(unsigned(w), long(l));
        return 0;
    } else {
        return LRESULT((object.*F)(unsigned(w), long(l)));
    }
}
// void (unsigned keys, TPoint& point): mouse messages
template <auto F>
LRESULT OwlMouse(TEventHandler& h, WPARAM w, LPARAM l) {
    TPoint p(GET_X_LPARAM(l), GET_Y_LPARAM(l));
    (owl_detail::Object<F>(h).*F)(unsigned(w), p);
    return 0;
}
// void (HWND): focus messages
template <auto F>
LRESULT OwlHwnd(TEventHandler& h, WPARAM w, LPARAM) {
    (owl_detail::Object<F>(h).*F)(reinterpret_cast<HWND>(w));
    return 0;
}
// LRESULT (WPARAM, LPARAM): the message's own arguments
template <auto F>
LRESULT OwlRaw(TEventHandler& h, WPARAM w, LPARAM l) {
    return (owl_detail::Object<F>(h).*F)(w, l);
}

class TWindow;

using TResId = ResId;

// The application: its main window and the exception a handler threw.
class TApplication {
public:
    explicit TApplication(TModule* module = nullptr);
    virtual ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The one application of the process (the last one made), or null.
    static TApplication* Current();
    TWindow* GetMainWindow() const { return mainWindow_; }
    // Also makes the window the window system's main window once it exists.
    void SetMainWindow(TWindow* window);
    TModule* GetModule() const { return module_; }

    // Holds an exception until ResumeThrow (the first one held wins).
    static void SuspendThrow(std::exception_ptr error);
    static bool HasSuspendedThrow();
    // Rethrows and forgets a held exception; nothing when none is held.
    static void ResumeThrow();

    // Work done while no message waits; idleCount counts the calls since the
    // last message. True asks for another call.
    virtual bool IdleAction(long idleCount) {
        (void)idleCount;
        return false;
    }

private:
    TModule* module_;
    TWindow* mainWindow_ = nullptr;
};

// A device context handed to Paint.
class TDC {
public:
    explicit TDC(HDC dc) : dc_(dc) {}
    HDC GetHDC() const { return dc_; }
    operator HDC() const { return dc_; }

private:
    HDC dc_;
};

// A solid brush, deleted with the object.
class TBrush {
public:
    explicit TBrush(COLORREF colour) : brush_(CreateSolidBrush(colour)) {}
    ~TBrush() { DeleteObject(brush_); }
    TBrush(const TBrush&) = delete;
    TBrush& operator=(const TBrush&) = delete;
    operator HBRUSH() const { return brush_; }

private:
    HBRUSH brush_;
};

// A font handle, deleted with the object when owned.
class TFont {
public:
    explicit TFont(HFONT font, bool owned = true) : font_(font), owned_(owned) {}
    // A new font of these attributes (as a LOGFONT holds them).
    TFont(const char* faceName, int height, int width = 0, int escapement = 0, int orientation = 0,
          int weight = FW_NORMAL, uint8_t pitchAndFamily = 0, uint8_t italic = 0, uint8_t underline = 0,
          uint8_t strikeout = 0, uint8_t charSet = DEFAULT_CHARSET, uint8_t outputPrecision = 0,
          uint8_t clipPrecision = 0, uint8_t quality = DEFAULT_QUALITY);
    virtual ~TFont() {
        if (owned_ && font_) DeleteObject(font_);
    }
    TFont(const TFont&) = delete;
    TFont& operator=(const TFont&) = delete;
    operator HFONT() const { return font_; }
    bool GetObject(LOGFONT& font) const { return font_ && GetLogFont(font_, &font); }

private:
    HFONT font_;
    bool owned_;
};

class TScroller;

struct TWindowAttr {
    uint32_t Style = 0;
    uint32_t ExStyle = 0;
    int X = 0, Y = 0, W = 0, H = 0;
    unsigned Id = 0;
};

class TWindow : public virtual TEventHandler {
public:
    // A window to be created (Create) as a child of parent's window, or a
    // top-level window when parent is null.
    TWindow(TWindow* parent, const char* title = nullptr, TModule* module = nullptr);
    // An alias of the control with this id in parent's window (a dialog's),
    // attached when the parent is set up.
    TWindow(TWindow* parent, int resourceId, TModule* module);
    ~TWindow() override;
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // ---- Creation and destruction -------------------------------------------
    virtual bool Create();
    // Creates the children's windows (aliases attach to their controls).
    virtual void SetupWindow();
    virtual void CleanupWindow() {}
    // Destroys the window (not the object).
    virtual void Destroy(int retVal = 0);
    virtual const char* GetClassName();
    virtual void GetWindowClass(WNDCLASS& windowClass);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default window procedure (of the aliased control for an alias).
    virtual LRESULT DefWindowProcA(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void Paint(TDC& dc, bool erase, TRect& rect);
    virtual bool CanClose();
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;

    // The current message with the default procedure.
    LRESULT DefaultProcessing();
    // From now on the window's messages get the default procedure instead
    // of reaching this object, which is being destroyed; the window itself
    // goes with the object.
    void StopDispatch();

    // ---- Relations -----------------------------------------------------------
    HWND GetHandle() const { return HWindow; }
    operator HWND() const { return HWindow; }
    TWindow* GetParentO() const { return Parent; }
    // Children in creation order.
    const std::vector<TWindow*>& Children() const { return children_; }
    TWindow* GetFirstChild() const { return children_.empty() ? nullptr : children_.front(); }
    TWindow* GetLastChild() const { return children_.empty() ? nullptr : children_.back(); }
    TWindow* Next() const;     // next sibling, null after the last
    TWindow* Previous() const; // previous sibling, null before the first
    unsigned NumChildren() const { return unsigned(children_.size()); }
    // The first child for which the test is true, or null.
    TWindow* FirstThat(bool (*test)(TWindow*, void*), void* argument) const;
    TWindow* ChildWithId(unsigned id) const;
    // Moves the object under another parent object (null: none).
    void SetParent(TWindow* parent);
    TApplication* GetApplication() const { return TApplication::Current(); }
    TModule* GetModule() const { return Module; }
    // The object of a window handle, or null.
    static TWindow* GetWindowPtr(HWND hwnd);

    // ---- The window ----------------------------------------------------------
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    unsigned GetId() const { return HWindow ? unsigned(GetDlgCtrlID(HWindow)) : Attr.Id; }
    void SetId(unsigned id);
    int GetWindowTextLength() const;
    int GetWindowText(char* buffer, int size) const;
    void SetWindowText(const char* text);
    bool Show(int command);
    bool EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    bool IsWindowVisible() const;
    TRect GetClientRect() const;
    TRect GetWindowRect() const;
    void ScreenToClient(TPoint& point) const;
    void ClientToScreen(TPoint& point) const;
    bool SetWindowPos(HWND insertAfter, int x, int y, int w, int h, UINT flags);
    void Invalidate(bool erase = true);
    HWND SetFocus();
    uint32_t GetStyle() const;
    void SetStyle(uint32_t style);
    // Erase colour of this window (CLR_INVALID: the class's).
    void SetBkgndColor(COLORREF colour);

    // ---- Handlers of the window's own table -----------------------------------
    void EvPaint();
    void EvSize(unsigned, LPARAM);
    void EvHScroll(unsigned wParam, long);
    void EvVScroll(unsigned wParam, long);
    long EvEraseBkgnd(unsigned dc, long);

    static TResponseTableEntry<GENERIC> __entries[];

    TWindowAttr Attr;
    HWND HWindow = nullptr;
    TWindow* Parent;
    TScroller* Scroller = nullptr; // owned
    TModule* Module;

protected:
    // Binds a created or aliased handle to this object.
    void Attach(HWND hwnd);
    // Binds a control's handle and subclasses it: its messages reach this
    // object's tables first, and DefWindowProcA is the control's own procedure.
    void AttachSubclassed(HWND hwnd);
    // A child whose window its parent's set-up does not make (another
    // object attaches it to an existing window).
    void DisableAutoCreate() { autoCreate_ = false; }
    bool IsAutoCreate() const { return autoCreate_; }
    // Whether the object aliases a control it did not make.
    bool IsAlias() const { return alias_; }
    void SetAlias(bool alias) { alias_ = alias; }
    void Detach();

private:
    friend LRESULT OwlWindowProc(HWND, UINT, WPARAM, LPARAM);
    std::vector<TWindow*> children_;
    std::string title_;
    int aliasId_ = 0;
    bool alias_ = false;
    bool autoCreate_ = true;
    WNDPROC aliasProc_ = nullptr; // the control's own procedure
    COLORREF background_ = CLR_INVALID;
    struct Current {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    } current_;
};

// The window procedure of every window object.
LRESULT OwlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A window that can hold embedded objects. Nothing is embedded in this
// system's windows yet, so it is a plain window.
class TOleWindow : public virtual TWindow {
public:
    explicit TOleWindow(TWindow* parent = nullptr, TModule* module = nullptr)
        : TWindow(parent, nullptr, module) {
        // The window base is virtual: a derived class may have built it without these.
        if (module) Module = module;
        if (parent && !Parent) SetParent(parent);
    }
};

} // namespace plat
