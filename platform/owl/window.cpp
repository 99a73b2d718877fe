/*
 * Binds C++ window objects to window handles and routes each message from the window procedure to
 * a handler. OwlWindowProc finds the object through the handle map, WindowProc looks the message
 * up in the response tables by way of Find, and whatever no entry takes goes to DefWindowProcA.
 * Create fills the map, either by making a window or by taking over an existing control, and
 * SetupWindow then does the same for the children. Calls made before the window exists mostly
 * record their values in Attr and title_, which Create uses later. The map, the application
 * pointer, the object being created and the held exception are process-wide variables without
 * locks.
 */
#include "platform/owl/window.h"

#include <algorithm>
#include <unordered_map>

#include "platform/owl/scroller.h"

namespace plat {

// ---- Response tables ------------------------------------------------------------

bool TEventHandler::SearchEntries(TResponseTableEntry<GENERIC>* entries, TEventInfo& info,
                                  TEqualOperator equal) {
    // The walk ends at the entry with a null dispatcher, so a table without that last row would be
    // read past its end. The first match wins, which makes the order of rows matter when two could
    // match.
    for (TResponseTableEntry<GENERIC>* e = entries; e && e->Dispatch; ++e) {
        bool match = equal ? equal(*e, info) : (e->Msg == info.Msg && e->Id == info.Id);
        if (match) {
            info.Entry = e;
            return true;
        }
    }
    return false;
}

bool TEventHandler::Find(TEventInfo& info, TEqualOperator) {
    info.Entry = nullptr;
    return false;
}

// A message without an entry yields 0 here; WindowProc calls this only after Find succeeded, so
// the default procedure is not bypassed.
LRESULT TEventHandler::Dispatch(TEventInfo& info, WPARAM wParam, LPARAM lParam) {
    return info.Entry && info.Entry->Dispatch ? info.Entry->Dispatch(*this, wParam, lParam) : 0;
}

// ---- Application ------------------------------------------------------------------

namespace {
TApplication* g_application = nullptr;
std::exception_ptr g_suspended;

std::unordered_map<HWND, TWindow*>& Objects() {
    // Allocated once and never freed, so windows destroyed while static objects are being torn
    // down can still look up and erase their handles.
    static auto* objects = new std::unordered_map<HWND, TWindow*>;
    return *objects;
}

// The object whose window is being created: it takes the first message.
TWindow* g_creating = nullptr;
} // namespace

TApplication::TApplication(TModule* module) : module_(module) { g_application = this; }

TApplication::~TApplication() {
    // A later application may have taken the pointer over; only the current one clears it.
    if (g_application == this) g_application = nullptr;
}

TApplication* TApplication::Current() { return g_application; }

// May be called before the window is created: a null handle is passed on then, and Create calls
// this again once the handle exists.
void TApplication::SetMainWindow(TWindow* window) {
    mainWindow_ = window;
    SetAppMainWindow(window ? window->HWindow : nullptr);
}

void TApplication::SuspendThrow(std::exception_ptr error) {
    if (!g_suspended) g_suspended = std::move(error);
}

bool TApplication::HasSuspendedThrow() { return bool(g_suspended); }

void TApplication::ResumeThrow() {
    if (!g_suspended) return;
    // Cleared before the throw, so the same error is not raised twice and a new one can be held
    // while this one is being handled.
    std::exception_ptr error = std::exchange(g_suspended, nullptr);
    std::rethrow_exception(error);
}

// ---- Window procedure ---------------------------------------------------------------

LRESULT OwlWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TWindow* window = TWindow::GetWindowPtr(hwnd);
    // Messages arrive while CreateWindowEx is still running, before Create knows the handle, so
    // the first message for an unknown handle binds it to the waiting object. Taking the pointer
    // out at once keeps a window created inside a handler from being bound to the same object.
    if (!window && g_creating) {
        window = std::exchange(g_creating, nullptr);
        window->Attach(hwnd);
    }
    if (!window) return DefWindowProc(hwnd, message, wParam, lParam);
    LRESULT result = 0;
    // No exception may pass through the window system's frames; the message then returns 0 and the
    // error waits for ResumeThrow.
    try {
        result = window->WindowProc(message, wParam, lParam);
    } catch (...) {
        TApplication::SuspendThrow(std::current_exception());
    }
    // The last message of a window. The object is looked up again by handle, since the handler may
    // have deleted it and the pointer from above could dangle.
    if (message == WM_NCDESTROY) {
        if (TWindow* still = TWindow::GetWindowPtr(hwnd)) still->Detach();
    }
    return result;
}

// ---- TWindow ------------------------------------------------------------------------

TResponseTableEntry<GENERIC> TWindow::__entries[] = {
    {WM_PAINT, 0, &OwlVoid<&TWindow::EvPaint>},
    {WM_SIZE, 0,
     [](TEventHandler& h, WPARAM w, LPARAM l) -> LRESULT {
         dynamic_cast<TWindow&>(h).EvSize(unsigned(w), l);
         return 0;
     }},
    {WM_HSCROLL, 0, &OwlWParamLParam<&TWindow::EvHScroll>},
    {WM_VSCROLL, 0, &OwlWParamLParam<&TWindow::EvVScroll>},
    {WM_ERASEBKGND, 0, &OwlWParamLParam<&TWindow::EvEraseBkgnd>},
    {0, 0, nullptr},
};

// Parent starts as null because SetParent reads it to leave the old parent's list. With a parent
// the style defaults to a visible child; a top-level window starts with no style bits.
TWindow::TWindow(TWindow* parent, const char* title, TModule* module)
    : Parent(nullptr), Module(module ? module : (parent ? parent->Module : nullptr)),
      title_(title ? title : "") {
    Attr.Style = parent ? (WS_CHILD | WS_VISIBLE) : 0;
    SetParent(parent);
}

TWindow::TWindow(TWindow* parent, int resourceId, TModule* module)
    : Parent(nullptr), Module(module ? module : (parent ? parent->Module : nullptr)), aliasId_(resourceId),
      alias_(true) {
    Attr.Id = unsigned(resourceId);
    SetParent(parent);
}

TWindow::~TWindow() {
    if (HWindow) {
        // Handlers of the destruction see no half-destroyed derived object.
        HWND h = HWindow;
        // Detach clears HWindow, hence the copy in h. An aliased control is not destroyed but gets
        // its own procedure back, as it would otherwise keep calling OwlWindowProc.
        Detach();
        if (alias_) {
            if (aliasProc_) SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<intptr_t>(aliasProc_));
        } else {
            DestroyWindow(h);
        }
    }
    while (!children_.empty()) delete children_.back();
    // Leaves the parent's list. The loop above depends on this: each deleted child removes itself
    // from children_, which is what makes the loop end.
    SetParent(nullptr);
    delete Scroller;
    if (TApplication* app = GetApplication(); app && app->GetMainWindow() == this)
        app->SetMainWindow(nullptr);
}

// Changes the object lists only; the parent of an existing window handle stays as it is. Setting
// the same parent again moves the object to the end of the list, which affects Next, Previous and
// creation order.
void TWindow::SetParent(TWindow* parent) {
    if (Parent) {
        auto& list = Parent->children_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    Parent = parent;
    if (Parent) Parent->children_.push_back(this);
}

void TWindow::Attach(HWND hwnd) {
    HWindow = hwnd;
    Objects()[hwnd] = this;
}

void TWindow::Detach() {
    if (HWindow) Objects().erase(HWindow);
    HWindow = nullptr;
}

// HWindow is kept, unlike in Detach, so the destructor still finds a window to destroy.
void TWindow::StopDispatch() {
    if (HWindow) Objects().erase(HWindow);
}

TWindow* TWindow::GetWindowPtr(HWND hwnd) {
    if (!hwnd) return nullptr;
    auto it = Objects().find(hwnd);
    return it == Objects().end() ? nullptr : it->second;
}

const char* TWindow::GetClassName() { return "OwlWindow"; }

void TWindow::GetWindowClass(WNDCLASS& wc) {
    wc.style = CS_DBLCLKS;
    wc.proc = OwlWindowProc;
    wc.instance = Module ? Module->GetInstance() : nullptr;
    wc.background = CLR_INVALID;
}

// Does nothing when a window is already bound. An alias needs the parent's window and the control
// in it to exist, and fails otherwise.
bool TWindow::Create() {
    if (HWindow) return true;
    if (alias_) {
        HWND control = Parent && Parent->HWindow ? GetDlgItem(Parent->HWindow, aliasId_) : nullptr;
        if (!control) return false;
        Attach(control);
        // The control's procedure is saved before it is replaced; DefWindowProcA forwards to it
        // and the destructor restores it.
        aliasProc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtr(control, GWLP_WNDPROC));
        SetWindowLongPtr(control, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&OwlWindowProc));
        SetupWindow();
        return true;
    }
    const char* name = GetClassName();
    WNDCLASS existing;
    // A class is registered once per name, so window types that return the same GetClassName share
    // the settings of whichever was created first.
    if (!GetClassInfo(name, &existing)) {
        WNDCLASS wc;
        GetWindowClass(wc);
        wc.className = name;
        RegisterClass(wc);
    }
    HWND parent = Parent ? Parent->HWindow : nullptr;
    if ((Attr.Style & WS_CHILD) && !parent) return false;
    g_creating = this;
    HWND h = CreateWindowEx(Attr.ExStyle, name, title_.c_str(), Attr.Style, Attr.X, Attr.Y, Attr.W, Attr.H,
                            parent, Attr.Id, Module ? Module->GetInstance() : nullptr, nullptr);
    // Still set if no message reached OwlWindowProc; left alone, it would claim the next unknown
    // handle.
    if (g_creating == this) g_creating = nullptr;
    if (!h) {
        // A message may have bound the handle before creation failed.
        Detach();
        return false;
    }
    if (!HWindow) Attach(h);
    SetupWindow();
    if (TApplication* app = GetApplication(); app && app->GetMainWindow() == this) app->SetMainWindow(this);
    return true;
}

void TWindow::SetupWindow() {
    // Loops over a copy, because setting up a child may add to children_ and invalidate the
    // iterators.
    for (TWindow* child : std::vector<TWindow*>(children_))
        if (!child->HWindow) child->Create();
}

void TWindow::Destroy(int) {
    if (HWindow && !alias_) DestroyWindow(HWindow);
}

LRESULT TWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Handlers can send messages to the same window, which re-enters this function. Restoring the
    // outer message after a nested call lets DefaultProcessing still forward the right one.
    Current saved = current_;
    current_ = {message, wParam, lParam};
    // Only the low word of a command's wParam is the id: 0x00010064 looks up id 100, whatever the
    // high word holds.
    TEventInfo info(message, message == WM_COMMAND ? LOWORD(wParam) : 0);
    LRESULT result = Find(info) ? Dispatch(info, wParam, lParam) : DefWindowProcA(message, wParam, lParam);
    current_ = saved;
    return result;
}

LRESULT TWindow::DefWindowProcA(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!HWindow) return 0;
    if (aliasProc_) return CallWindowProc(aliasProc_, HWindow, message, wParam, lParam);
    return DefWindowProc(HWindow, message, wParam, lParam);
}

LRESULT TWindow::DefaultProcessing() {
    return DefWindowProcA(current_.message, current_.wParam, current_.lParam);
}

bool TWindow::Find(TEventInfo& info, TEqualOperator equal) { return SearchEntries(__entries, info, equal); }

void TWindow::Paint(TDC&, bool, TRect&) {}

// Asks the children recursively and stops at the first refusal; a window without children agrees.
bool TWindow::CanClose() {
    for (TWindow* child : children_)
        if (!child->CanClose()) return false;
    return true;
}

TWindow* TWindow::Next() const {
    if (!Parent) return nullptr;
    const auto& list = Parent->children_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() || it + 1 == list.end() ? nullptr : *(it + 1);
}

TWindow* TWindow::Previous() const {
    if (!Parent) return nullptr;
    const auto& list = Parent->children_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() || it == list.begin() ? nullptr : *(it - 1);
}

TWindow* TWindow::FirstThat(bool (*test)(TWindow*, void*), void* argument) const {
    for (TWindow* child : children_)
        if (test(child, argument)) return child;
    return nullptr;
}

TWindow* TWindow::ChildWithId(unsigned id) const {
    for (TWindow* child : children_)
        if (child->GetId() == id) return child;
    return nullptr;
}

LRESULT TWindow::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    // The plat:: prefix is needed, as the member of the same name would hide the free function.
    return HWindow ? plat::SendMessage(HWindow, message, wParam, lParam) : 0;
}

void TWindow::SetId(unsigned id) {
    Attr.Id = id;
    if (HWindow) SetWindowLongPtr(HWindow, GWLP_ID, intptr_t(id));
}

int TWindow::GetWindowTextLength() const {
    return HWindow ? plat::GetWindowTextLength(HWindow) : int(title_.size());
}

int TWindow::GetWindowText(char* buffer, int size) const {
    if (HWindow) return plat::GetWindowText(HWindow, buffer, size);
    if (!buffer || size <= 0) return 0;
    // One byte is kept for the terminator: with the title "Report" and size 4, n is 3 and the
    // buffer gets "Rep".
    int n = std::min(int(title_.size()), size - 1);
    std::copy_n(title_.data(), n, buffer);
    buffer[n] = 0;
    return n;
}

void TWindow::SetWindowText(const char* text) {
    title_ = text ? text : "";
    if (HWindow) plat::SetWindowText(HWindow, title_.c_str());
}

// Without a window only the style bit for Create changes, and the result is false.
bool TWindow::Show(int command) {
    if (!HWindow) {
        if (command == SW_HIDE)
            Attr.Style &= ~WS_VISIBLE;
        else
            Attr.Style |= WS_VISIBLE;
        return false;
    }
    return ShowWindow(HWindow, command);
}

bool TWindow::EnableWindow(bool enable) {
    if (!HWindow) {
        if (enable)
            Attr.Style &= ~WS_DISABLED;
        else
            Attr.Style |= WS_DISABLED;
        return false;
    }
    return plat::EnableWindow(HWindow, enable);
}

bool TWindow::IsWindowEnabled() const { return HWindow && plat::IsWindowEnabled(HWindow); }

bool TWindow::IsWindowVisible() const { return HWindow && plat::IsWindowVisible(HWindow); }

TRect TWindow::GetClientRect() const {
    RECT r{};
    if (HWindow) plat::GetClientRect(HWindow, &r);
    return r;
}

TRect TWindow::GetWindowRect() const {
    RECT r{};
    if (HWindow) plat::GetWindowRect(HWindow, &r);
    return r;
}

void TWindow::ScreenToClient(TPoint& point) const {
    if (HWindow) plat::ScreenToClient(HWindow, &point);
}

void TWindow::ClientToScreen(TPoint& point) const {
    if (HWindow) plat::ClientToScreen(HWindow, &point);
}

// Attr follows each move or resize not masked by flags, so a position set before Create is used
// there, although the call returns false.
bool TWindow::SetWindowPos(HWND insertAfter, int x, int y, int w, int h, UINT flags) {
    if (!(flags & SWP_NOMOVE)) Attr.X = x, Attr.Y = y;
    if (!(flags & SWP_NOSIZE)) Attr.W = w, Attr.H = h;
    return HWindow && plat::SetWindowPos(HWindow, insertAfter, x, y, w, h, flags);
}

void TWindow::Invalidate(bool erase) {
    if (HWindow) InvalidateRect(HWindow, nullptr, erase);
}

HWND TWindow::SetFocus() { return HWindow ? plat::SetFocus(HWindow) : nullptr; }

uint32_t TWindow::GetStyle() const {
    return HWindow ? uint32_t(GetWindowLongPtr(HWindow, GWL_STYLE)) : Attr.Style;
}

void TWindow::SetStyle(uint32_t style) {
    Attr.Style = style;
    if (HWindow) SetWindowLongPtr(HWindow, GWL_STYLE, intptr_t(style));
}

void TWindow::SetBkgndColor(COLORREF colour) {
    background_ = colour;
    Invalidate(true);
}

void TWindow::EvPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(HWindow, &ps);
    if (dc) {
        TDC tdc(dc);
        TRect area(ps.rcPaint);
        // The scroller's view must surround Paint. EndPaint below runs even without a device
        // context, to match BeginPaint.
        if (Scroller) Scroller->BeginView(tdc, area);
        Paint(tdc, ps.erase, area);
        if (Scroller) Scroller->EndView();
    }
    EndPaint(HWindow, &ps);
}

void TWindow::EvSize(unsigned, LPARAM) {
    if (Scroller) Scroller->SetPageSize();
    DefaultProcessing();
}

void TWindow::EvHScroll(unsigned wParam, long) {
    // The high word is a signed 16-bit position: 0xFFF6 becomes -10, not 65526.
    if (Scroller) Scroller->HScroll(LOWORD(wParam), int(int16_t(HIWORD(wParam))));
}

void TWindow::EvVScroll(unsigned wParam, long) {
    if (Scroller) Scroller->VScroll(LOWORD(wParam), int(int16_t(HIWORD(wParam))));
}

long TWindow::EvEraseBkgnd(unsigned, long) {
    if (background_ == CLR_INVALID) return long(DefaultProcessing());
    // Taken from the saved message because the handler's unsigned parameter is too narrow for a
    // 64-bit handle.
    HDC dc = reinterpret_cast<HDC>(current_.wParam);
    HBRUSH brush = CreateSolidBrush(background_);
    FillRect(dc, GetClientRect(), brush);
    DeleteObject(brush);
    // Nonzero tells the window system that the background is already erased.
    return 1;
}

} // namespace plat
