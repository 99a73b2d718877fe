#include "platform/ui/window.h"

#include "platform/gdi/changes.h"
#include "platform/gdi/gdi.h"
#include "platform/resources/codepage.h"
#include "platform/resources/text_buffer.h"
#include "platform/ui/modal.h"
#include "platform/ui/presenter.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/window_internal.h"
#include "platform/ui/window_state.h"
#include "platform/registry/nocase.h"

#include <algorithm>
#include <cairo.h>
#include <chrono>
#include <cstring>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace plat {

namespace {

struct Window {
    uintptr_t id = 0;
    std::string className;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    COLORREF background = CLR_INVALID;
    uint32_t style = 0, exStyle = 0;
    std::string text;
    ShownName fileName;         // the file name the text shows, edit by edit
    HWND parent = nullptr;      // child windows
    HWND owner = nullptr;       // top-level windows
    std::vector<HWND> children; // z-order, topmost first
    RECT rect;                  // in the parent's client area, or on the screen
    intptr_t userData = 0;
    uintptr_t controlId = 0;
    HFONT font = nullptr;
    cairo_surface_t* surface = nullptr;
    RECT update; // empty: nothing to paint
    bool erase = false;
    HWND lastActivePopup = nullptr;
    bool destroying = false;
    uint32_t classStyle = 0;
    HDC ownDC = nullptr; // CS_OWNDC: made on the first GetDC
    bool placedByDefault = false; // made at CW_USEDEFAULT and not moved by the program since
    long ownDCDrawn = 0; // its SurfaceChanges when it was last released
    struct Bar {
        int min = 0, max = 100, pos = 0; // the standard bars' default range
        int page = 0;                     // 0: a square thumb
        bool disabled = false;
    } bars[2];
    // The window's own scroll bars are drawn and answer the mouse once a
    // scroll-bar function has been used on it; the style bits WS_HSCROLL and
    // WS_VSCROLL then say which are shown.
    bool ownBars = false;
};

struct ClassRecord {
    std::string name;
    WNDCLASS wc;
};

struct Timer {
    HWND hwnd;
    uintptr_t id;
    UINT interval;
    uint64_t due;
    TIMERPROC proc;
};

struct IoSource {
    int fd;
    IoHandler handler;
    void* context;
    bool writable = false;
    bool readable = true;
};

bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Union(const RECT& a, const RECT& b) {
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return Empty(r) ? RECT{} : r;
}

std::string UpperName(const char* s) { return UpperAscii(s ? s : ""); }

uint64_t RealTicks() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return uint64_t(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

struct State {
    std::map<uintptr_t, std::unique_ptr<Window>> windows;
    uintptr_t nextId = 0x10;
    std::vector<HWND> topLevels; // z-order, topmost first
    std::map<std::string, ClassRecord> classes;
    std::mutex queueLock;
    // Posted messages, and the input (keys, the mouse) the display has
    // delivered, each in the order it came. The loop takes the posted ones
    // before any input: what a key's handling posted (the page a tab asked
    // for) is done before the next key is taken, however early that key
    // was read.
    std::deque<MSG> queue;
    std::deque<MSG> input;
    int wakeFd = -1;
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    uintptr_t nextTimerId = 1;
    HWND focus = nullptr, active = nullptr, capture = nullptr, mainWindow = nullptr;
    // The windows whose modal loops run, the innermost last, each with the
    // focus asked for beneath it while it runs; and the last one ended.
    std::vector<std::pair<HWND, HWND>> modals;
    std::pair<HWND, HWND> modalEnded;
    std::map<std::string, UINT> registered;
    UINT nextRegistered = kFirstRegisteredMessage;
    uint8_t keys[256] = {};        // as the display last told
    uint8_t messageKeys[256] = {}; // as of the input message last taken from the queue
    POINT cursor;
    std::vector<IoSource> io;
    Presenter* presenter = nullptr;
    TickSource ticks = nullptr;
    HWND desktop = nullptr;
    bool builtinsRegistered = false;
    // A thumb of a window's own scroll bar dragged with the mouse.
    struct ThumbDrag {
        HWND hwnd = nullptr;
        int bar = 0, grab = 0, pos = 0;
    } thumbDrag;
    // An arrow or the track of a window's own scroll bar held down with the
    // mouse: its scroll repeats while the mouse stays on it.
    struct BarRepeat {
        HWND hwnd = nullptr;
        int bar = 0, code = 0;
        uintptr_t timer = 0;
    } barRepeat;
    std::map<HWND, RECT> barDamage; // top-level window: bars to show again
    // The last press of a button that may become the first of a double-click.
    struct Click {
        UINT message = 0; // 0: none waits for its second
        HWND hwnd = nullptr;
        POINT at{};
        uint32_t time = 0;
    } lastClick;
    unsigned doubleClickTime = 500;
    // The place and time of the last press or release of a button.
    struct ButtonEvent {
        POINT at{};
        uint32_t time = 0;
    } lastButton;
    // A click that closed a popup (a combo box's dropped list) is the
    // popup's: the rest of it and the presses of the same double or triple
    // click (each soon after the last and near it) reach no window, nor do
    // their releases, until a window takes the mouse.
    struct ClaimedClick {
        bool on = false;
        POINT at{};
        uint32_t time = 0;
    } claimed;

    State() { wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }
};

State& S() {
    // Lives for the process: windows may outlive static destructors.
    static State* state = new State;
    if (!state->builtinsRegistered) {
        state->builtinsRegistered = true;
        ui_detail::RegisterBuiltinControls();
    }
    return *state;
}

HWND H(uintptr_t id) { return reinterpret_cast<HWND>(id); }

// The address of a queued key message that goes to the focus (KeyTarget).
HWND const kToTheFocus = reinterpret_cast<HWND>(intptr_t(-3));
// The address of a queued mouse message that goes to the window that holds
// the mouse, or else to the one under its point, when it is taken.
HWND const kToThePoint = reinterpret_cast<HWND>(intptr_t(-4));

uintptr_t Id(HWND h) { return reinterpret_cast<uintptr_t>(h); }

Window* W(HWND h) {
    if (!h) return nullptr;
    auto& windows = S().windows;
    auto it = windows.find(Id(h));
    return it == windows.end() ? nullptr : it->second.get();
}

uint64_t Now() { return S().ticks ? S().ticks() : RealTicks(); }

void Wake() {
    uint64_t one = 1;
    if (S().wakeFd >= 0) [[maybe_unused]]
        auto n = write(S().wakeFd, &one, sizeof one);
}

bool IsTopLevel(const Window* w) { return !(w->style & WS_CHILD) || !w->parent; }

HWND RootOf(HWND h) {
    Window* w = W(h);
    while (w && w->parent && (w->style & WS_CHILD)) {
        h = w->parent;
        w = W(h);
    }
    return w ? h : nullptr;
}

// A see-through window (WS_EX_TRANSPARENT) shows what lies below it wherever
// it paints nothing.
cairo_surface_t* NewSurface(int width, int height, bool seeThrough = false) {
    cairo_surface_t* s = cairo_image_surface_create(seeThrough ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                    std::max(width, 1), std::max(height, 1));
    // A fresh surface is white (or clear) until the window paints it.
    cairo_t* cr = cairo_create(s);
    if (seeThrough)
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    else
        cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    return s;
}

bool SeeThrough(uint32_t exStyle) { return exStyle & WS_EX_TRANSPARENT; }

// A top-level window with a caption or a sizing border (one the user moves
// and sizes on the desktop) is never larger than all the screens together,
// whatever size it is asked for: its picture and its children's are bounded
// by what can be shown.
void KeepToScreens(uint32_t style, int& width, int& height) {
    if ((style & WS_CHILD) || !(style & (WS_CAPTION | WS_THICKFRAME))) return;
    const RECT all = VirtualScreen();
    width = std::min(width, int(all.right - all.left));
    height = std::min(height, int(all.bottom - all.top));
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

void NotifyChanged(HWND h) {
    if (Presenter* p = S().presenter) {
        HWND root = RootOf(h);
        if (root) p->WindowChanged(root);
    }
}

// A window's client rectangle in its top-level window's client coordinates.
POINT OffsetInRoot(HWND h) {
    POINT offset;
    Window* w = W(h);
    while (w && !IsTopLevel(w)) {
        offset.x += w->rect.left;
        offset.y += w->rect.top;
        w = W(w->parent);
    }
    return offset;
}

void RemoveFromZOrder(HWND h, Window* w) {
    auto& list = IsTopLevel(w) ? S().topLevels : W(w->parent)->children;
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

// A topmost window, or one owned by a topmost window (its dialogs and
// popups, which must stay above it).
bool IsTopmost(HWND h) {
    int depth = 0;
    for (Window* w = W(h); w && depth < 64; w = W(w->owner), ++depth)
        if (w->exStyle & WS_EX_TOPMOST) return true;
    return false;
}

// Brings a top-level window to the top of its band: topmost windows stay
// above all others.
void ToTopOfBand(HWND h) {
    auto& list = S().topLevels;
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
    auto at = list.begin();
    if (!IsTopmost(h))
        while (at != list.end() && IsTopmost(*at)) ++at;
    list.insert(at, h);
}

bool Matches(HWND filter, HWND target) { return !filter || filter == target || IsChild(filter, target); }

// The next window (parents before children, top-level windows from the top)
// that is visible and has something to paint.
HWND FindPaintable(const std::vector<HWND>& list, HWND filter) {
    for (HWND h : list) {
        Window* w = W(h);
        if (!w || !(w->style & WS_VISIBLE)) continue;
        if (!Empty(w->update) && Matches(filter, h)) return h;
        if (HWND c = FindPaintable(w->children, filter)) return c;
    }
    return nullptr;
}

// The window a key message queued for "the focus" goes to: the window that
// has the focus when the message is taken, or with none the active window.
// Addressed when taken, as the window system does it, a key typed while a
// dialog is closing reaches the window the focus goes back to, not a control
// of the dialog that is about to go.
HWND KeyTarget() {
    HWND focus = GetFocus();
    return focus ? focus : GetActiveWindow();
}

// The keys as they were when the input message just taken was made: its own
// key, and the modifiers it carries. GetKeyState answers from them, so that a
// Shift let go while Shift+Tab waited in the queue still goes backwards.
void KeysAsOf(const MSG& msg) {
    uint8_t* keys = S().messageKeys;
    auto set = [keys](int vk, bool down) { keys[vk] = down ? 0x80 : 0; };
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        if (msg.wParam <= 255) set(int(msg.wParam), msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN);
        bool shift = false, control = false, alt = false;
        if (KeyMessageModifiers(msg.lParam, shift, control, alt)) {
            set(VK_SHIFT, shift);
            set(VK_CONTROL, control);
            set(VK_MENU, alt);
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_MOUSEWHEEL: // the keys in the low word
        set(VK_LBUTTON, msg.wParam & MK_LBUTTON);
        set(VK_RBUTTON, msg.wParam & MK_RBUTTON);
        set(VK_MBUTTON, msg.wParam & MK_MBUTTON);
        set(VK_SHIFT, msg.wParam & MK_SHIFT);
        set(VK_CONTROL, msg.wParam & MK_CONTROL);
        break;
    default: break;
    }
}

bool ClaimedOnTaking(const MSG& msg);
void NoteButton(const MSG& msg);
bool RouteMouse(MSG& msg, bool remove);

// The first message of a queue for the filter. Input is addressed as it is
// taken: a key to the focus of that moment, the mouse to the window that
// holds it or lies under its point then (a click read while a dropped list
// held the mouse, and taken once it has closed, is the window's beneath);
// and a button of a click that a popup has claimed since it was read goes
// nowhere.
bool TakeQueued(std::deque<MSG>& q, bool input, MSG* msg, HWND filter, bool remove) {
    std::lock_guard<std::mutex> lock(S().queueLock);
    for (auto it = q.begin(); it != q.end();) {
        MSG taken = *it;
        if (taken.hwnd == kToTheFocus) taken.hwnd = KeyTarget();
        if (taken.hwnd == kToThePoint && !RouteMouse(taken, false)) taken.hwnd = nullptr;
        if (!taken.hwnd && (it->hwnd == kToTheFocus || it->hwnd == kToThePoint)) {
            // Nobody to hear it; the keys are as it says all the same.
            if (remove) KeysAsOf(*it);
            it = remove ? q.erase(it) : std::next(it);
            continue;
        }
        if (filter && !Matches(filter, taken.hwnd)) {
            ++it;
            continue;
        }
        if (input && ClaimedOnTaking(*it)) {
            it = q.erase(it);
            continue;
        }
        if (remove) {
            if (it->hwnd == kToThePoint) {
                taken = *it;
                RouteMouse(taken, true);
            }
            q.erase(it);
            KeysAsOf(taken);
            if (input) NoteButton(taken);
        }
        *msg = taken;
        return true;
    }
    return false;
}

Timer* DueTimer(HWND filter) {
    uint64_t now = Now();
    Timer* best = nullptr;
    for (Timer& t : S().timers)
        if (t.due <= now && Matches(filter, t.hwnd) && (!best || t.due < best->due)) best = &t;
    return best;
}

// Polls the wake descriptor and the input sources; calls the handlers of the
// readable ones. timeout in milliseconds, -1 waits.
void PollSources(int timeout) {
    std::vector<pollfd> fds;
    fds.push_back({S().wakeFd, POLLIN, 0});
    for (const IoSource& s : S().io)
        fds.push_back({s.fd, short((s.readable ? POLLIN : 0) | (s.writable ? POLLOUT : 0)), 0});
    int n = poll(fds.data(), fds.size(), timeout);
    if (n <= 0) return;
    if (fds[0].revents & POLLIN) {
        uint64_t v;
        [[maybe_unused]] auto r = read(S().wakeFd, &v, sizeof v);
    }
    for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLOUT | POLLHUP | POLLERR))) continue;
        // The handler may add or remove sources: look the descriptor up again.
        for (const IoSource& s : S().io)
            if (s.fd == fds[i].fd) {
                IoSource copy = s;
                copy.handler(copy.fd, copy.context);
                break;
            }
    }
}

void FlushBarDamage();

// One step of the loop without waiting: a message when there is one, of
// the kinds asked for (PM_QS_ flags; none: every kind). Posted messages
// come first, then input, then painting and due timers.
bool NextMessage(MSG* msg, HWND filter, bool remove, UINT kinds = 0) {
    FlushBarDamage();
    auto wanted = [kinds](UINT kind) {
        return !(kinds & (PM_QS_INPUT | PM_QS_POSTMESSAGE | PM_QS_PAINT)) || (kinds & kind) == kind;
    };
    // Due timers and WM_QUIT count with the posted messages.
    const bool posted = wanted(PM_QS_POSTMESSAGE);
    if (posted && TakeQueued(S().queue, false, msg, filter, remove)) return true;
    if (posted && S().quit && !filter) {
        *msg = MSG{nullptr, WM_QUIT, WPARAM(S().quitCode), 0, uint32_t(Now()), {}};
        if (remove) S().quit = false;
        return true;
    }
    if (wanted(PM_QS_INPUT) && TakeQueued(S().input, true, msg, filter, remove)) return true;
    if (wanted(PM_QS_PAINT))
        if (HWND h = FindPaintable(S().topLevels, filter)) {
            *msg = MSG{h, WM_PAINT, 0, 0, uint32_t(Now()), {}};
            return true;
        }
    if (posted)
        if (Timer* t = DueTimer(filter)) {
            *msg = MSG{t->hwnd, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->proc), uint32_t(Now()), {}};
            if (remove) t->due = Now() + std::max<UINT>(t->interval, 1);
            return true;
        }
    return false;
}

int MillisecondsToNextTimer() {
    if (S().timers.empty()) return -1;
    uint64_t now = Now(), next = UINT64_MAX;
    for (const Timer& t : S().timers) next = std::min(next, t.due);
    if (next <= now) return 0;
    // A substituted clock does not move while we sleep: look again soon.
    uint64_t wait = S().ticks ? 1 : next - now;
    return int(std::min<uint64_t>(wait, 60000));
}

bool BarShown(const Window* w, int bar);
void PaintBars(cairo_t* cr, const Window* w, int dx, int dy);

void ComposeInto(cairo_t* cr, HWND h, int dx, int dy) {
    Window* w = W(h);
    if (!w) return;
    cairo_save(cr);
    cairo_rectangle(cr, dx, dy, Width(w->rect), Height(w->rect));
    cairo_clip(cr);
    GdiFlush();
    cairo_surface_flush(w->surface);
    cairo_set_source_surface(cr, w->surface, dx, dy);
    cairo_paint(cr);
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* c = W(*it);
        if (c && (c->style & WS_VISIBLE)) ComposeInto(cr, *it, dx + c->rect.left, dy + c->rect.top);
    }
    PaintBars(cr, w, dx, dy);
    cairo_restore(cr);
}

void DestroyTree(HWND h);

} // namespace

// ---- Classes -----------------------------------------------------------------

bool RegisterClass(const WNDCLASS& wc) {
    if (!wc.className || !*wc.className || !wc.proc) return false;
    auto [it, added] = S().classes.try_emplace(UpperName(wc.className));
    if (!added) return false;
    it->second.name = wc.className;
    it->second.wc = wc;
    it->second.wc.className = it->second.name.c_str();
    return true;
}

bool UnregisterClass(const char* className) { return S().classes.erase(UpperName(className)) > 0; }

bool GetClassInfo(const char* className, WNDCLASS* out) {
    auto it = S().classes.find(UpperName(className));
    if (it == S().classes.end()) return false;
    if (out) *out = it->second.wc;
    return true;
}

// ---- Windows -------------------------------------------------------------------

HWND CreateWindowEx(uint32_t exStyle, const char* className, const char* text, uint32_t style, int x, int y,
                    int width, int height, HWND parent, uintptr_t idOrMenu, HINSTANCE instance, void* param) {
    State& s = S();
    auto cls = s.classes.find(UpperName(className));
    if (cls == s.classes.end()) return nullptr;
    if (parent == s.desktop) parent = nullptr;
    if ((style & WS_CHILD) && !W(parent)) return nullptr;
    auto w = std::make_unique<Window>();
    w->id = s.nextId++;
    w->className = cls->second.name;
    w->proc = cls->second.wc.proc;
    w->background = cls->second.wc.background;
    w->classStyle = cls->second.wc.style;
    w->instance = instance;
    w->style = style;
    w->exStyle = exStyle;
    w->text = text ? text : "";
    if (!(style & WS_CHILD) && x == CW_USEDEFAULT) {
        x = y = 0;
        w->placedByDefault = true;
    }
    if (!(style & WS_CHILD) && width == CW_USEDEFAULT) {
        width = GetSystemMetrics(SM_CXSCREEN) * 3 / 4;
        height = GetSystemMetrics(SM_CYSCREEN) * 3 / 4;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    KeepToScreens(style, width, height);
    w->rect = {x, y, x + width, y + height};
    w->surface = NewSurface(width, height, SeeThrough(exStyle));
    w->update = {0, 0, width, height};
    w->erase = true;
    HWND h = H(w->id);
    if (style & WS_CHILD) {
        w->parent = parent;
        w->controlId = idOrMenu;
        W(parent)->children.push_back(h);
    } else {
        w->owner = parent ? RootOf(parent) : nullptr;
        s.topLevels.insert(s.topLevels.begin(), h);
    }
    bool topLevel = !(style & WS_CHILD);
    s.windows.emplace(w->id, std::move(w));
    if (topLevel) ToTopOfBand(h);

    CREATESTRUCT cs{
        param,     instance, reinterpret_cast<HMENU>(idOrMenu), parent, height, width, y, x, style, text,
        className, exStyle};
    if (!W(h) || SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (W(h)) DestroyWindow(h);
        return nullptr;
    }
    if (Window* created = W(h); created && !(created->style & WS_CHILD) && s.presenter)
        s.presenter->WindowCreated(h);
    return h;
}

bool WindowPlacedByDefault(HWND hwnd) {
    Window* w = W(hwnd);
    return w && IsTopLevel(w) && w->placedByDefault;
}

SIZE MinimumWindowSize(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w || !IsTopLevel(w) || !(w->style & WS_THICKFRAME)) return SIZE{0, 0};
    MINMAXINFO info;
    const RECT all = VirtualScreen();
    info.maxTrackSize = {all.right - all.left, all.bottom - all.top};
    SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return SIZE{std::max(info.minTrackSize.x, 0), std::max(info.minTrackSize.y, 0)};
}

bool IsWindow(HWND hwnd) { return W(hwnd) != nullptr; }

HWND GetDesktopWindow() {
    State& s = S();
    if (!s.desktop) s.desktop = H(1); // reserved id: not a window of the tree
    return s.desktop;
}

namespace {
void DestroyTree(HWND h) {
    Window* w = W(h);
    if (!w || w->destroying) return;
    w->destroying = true;
    State& s = S();
    if (IsTopLevel(w)) {
        // Owned windows go first.
        std::vector<HWND> owned;
        for (HWND t : s.topLevels)
            if (Window* o = W(t); o && o->owner == h) owned.push_back(t);
        for (HWND o : owned) DestroyTree(o);
    }
    SendMessage(h, WM_DESTROY, 0, 0);
    std::vector<HWND> children = W(h) ? W(h)->children : std::vector<HWND>{};
    for (HWND c : children) DestroyTree(c);
    SendMessage(h, WM_NCDESTROY, 0, 0);
    w = W(h);
    if (!w) return;
    if (s.capture == h) s.capture = nullptr;
    if (s.focus == h) s.focus = nullptr;
    if (s.active == h) s.active = nullptr;
    if (s.mainWindow == h) s.mainWindow = nullptr;
    s.timers.erase(
        std::remove_if(s.timers.begin(), s.timers.end(), [h](const Timer& t) { return t.hwnd == h; }),
        s.timers.end());
    {
        std::lock_guard<std::mutex> lock(s.queueLock);
        for (std::deque<MSG>* q : {&s.queue, &s.input})
            q->erase(std::remove_if(q->begin(), q->end(), [h](const MSG& m) { return m.hwnd == h; }), q->end());
    }
    bool topLevel = IsTopLevel(w);
    if (topLevel || W(w->parent)) RemoveFromZOrder(h, w);
    if (topLevel && s.presenter) s.presenter->WindowDestroyed(h);
    if (w->ownDC) DeleteDC(w->ownDC);
    cairo_surface_destroy(w->surface);
    s.windows.erase(Id(h));
}
} // namespace

bool DestroyWindow(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w || w->destroying) return false;
    bool wasVisible = IsWindowVisible(hwnd);
    HWND parent = IsTopLevel(w) ? nullptr : w->parent;
    RECT rect = w->rect;
    DestroyTree(hwnd);
    if (wasVisible && parent && W(parent)) InvalidateRect(parent, &rect, true);
    return true;
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(hwnd);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE: return 1;
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (w->style & WS_VISIBLE) InvalidateRect(hwnd, nullptr, true);
        // A display shows a top-level window's text as its title.
        if (RootOf(hwnd) == hwnd) NotifyChanged(hwnd);
        return 1;
    case WM_GETTEXT: {
        return CopyToBuffer(w->text, reinterpret_cast<char*>(lParam), (long long)(wParam));
    }
    case WM_GETTEXTLENGTH: return LRESULT(w->text.size());
    case WM_SETFONT:
        w->font = reinterpret_cast<HFONT>(wParam);
        if (lParam) InvalidateRect(hwnd, nullptr, true);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(w->font);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        if (w->background == CLR_INVALID) return 0;
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH brush = CreateSolidBrush(w->background);
        FillRect(dc, r, brush);
        DeleteObject(brush);
        return 1;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    default: return 0;
    }
}

int GetClassName(HWND hwnd, char* buffer, int size) {
    Window* w = W(hwnd);
    return w ? CopyToBuffer(w->className, buffer, size) : 0;
}

intptr_t GetWindowLongPtr(HWND hwnd, int index) {
    Window* w = W(hwnd);
    if (!w) return 0;
    switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<intptr_t>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<intptr_t>(w->instance);
    case GWLP_ID: return intptr_t(w->controlId);
    case GWL_STYLE: return intptr_t(w->style);
    case GWL_EXSTYLE: return intptr_t(w->exStyle);
    case GWLP_USERDATA: return w->userData;
    default: return 0;
    }
}

intptr_t SetWindowLongPtr(HWND hwnd, int index, intptr_t value) {
    Window* w = W(hwnd);
    if (!w) return 0;
    intptr_t old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); break;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
    case GWLP_ID: w->controlId = uintptr_t(value); break;
    case GWL_STYLE: w->style = uint32_t(value); break;
    case GWL_EXSTYLE:
        if (SeeThrough(w->exStyle) != SeeThrough(uint32_t(value))) {
            cairo_surface_destroy(w->surface);
            w->surface = NewSurface(Width(w->rect), Height(w->rect), SeeThrough(uint32_t(value)));
            if (w->ownDC) ReattachSurfaceDC(w->ownDC, w->surface);
            w->update = {0, 0, Width(w->rect), Height(w->rect)};
            w->erase = true;
        }
        w->exStyle = uint32_t(value);
        break;
    case GWLP_USERDATA: w->userData = value; break;
    default: return 0;
    }
    return old;
}

bool SetWindowText(HWND hwnd, const char* text) {
    return IsWindow(hwnd) && SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

int GetWindowText(HWND hwnd, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (!IsWindow(hwnd)) return 0;
    return int(SendMessage(hwnd, WM_GETTEXT, WPARAM(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd) {
    return IsWindow(hwnd) ? int(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

std::string WindowText(HWND hwnd) {
    std::string text(size_t(GetWindowTextLength(hwnd)) + 1, '\0');
    text.resize(size_t(GetWindowText(hwnd, text.data(), int(text.size()))));
    return text;
}

bool SetWindowFileName(HWND hwnd, std::string_view name) {
    Window* w = W(hwnd);
    if (!w) return false;
    w->fileName = ShowName(name);
    return SetWindowText(hwnd, w->fileName.text.c_str());
}

void NoteTextReplaced(HWND hwnd, size_t first, size_t removed, std::string_view added) {
    Window* w = W(hwnd);
    if (!w || w->fileName.name.empty()) return;
    // A text changed otherwise since (set anew) is taken in first.
    if (const std::string text = WindowText(hwnd); w->fileName.text != text)
        w->fileName = ShowName(ShownNameFile(w->fileName, text));
    EditShownName(w->fileName, first, removed, added);
}

std::string WindowFileName(HWND hwnd) {
    const std::string text = WindowText(hwnd);
    Window* w = W(hwnd);
    // What is left of the name's display is the name's own: an edited file
    // part keeps its folder, also where the page lacks the folder's letters;
    // what was typed is read from the page, a '?' as a '?'.
    if (w && !w->fileName.name.empty()) return ShownNameFile(w->fileName, text);
    return CodePageToUtf8(text, AnsiCodePage());
}

// ---- Relations ------------------------------------------------------------------

HWND GetParent(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w) return nullptr;
    return IsTopLevel(w) ? w->owner : w->parent;
}

HWND SetParent(HWND hwnd, HWND parent) {
    Window* w = W(hwnd);
    Window* p = W(parent);
    if (!w || !p || hwnd == parent || IsChild(hwnd, parent)) return nullptr;
    HWND old = IsTopLevel(w) ? nullptr : w->parent;
    RemoveFromZOrder(hwnd, w);
    w->parent = parent;
    w->style |= WS_CHILD;
    p->children.push_back(hwnd);
    return old;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = W(hwnd);
    if (!w) return nullptr;
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER) return IsTopLevel(w) ? w->owner : nullptr;
    const auto& list = IsTopLevel(w) ? S().topLevels : W(w->parent)->children;
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end()) return nullptr;
    switch (relation) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return it + 1 == list.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == list.begin() ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd) {
    if (!hwnd || hwnd == S().desktop) return S().topLevels.empty() ? nullptr : S().topLevels.front();
    return GetWindow(hwnd, GW_CHILD);
}

bool IsChild(HWND parent, HWND hwnd) {
    Window* w = W(hwnd);
    while (w && !IsTopLevel(w)) {
        if (w->parent == parent) return true;
        w = W(w->parent);
    }
    return false;
}

HWND GetDlgItem(HWND dialog, int id) {
    Window* d = W(dialog);
    if (!d) return nullptr;
    for (HWND c : d->children)
        if (W(c) && W(c)->controlId == uintptr_t(unsigned(id))) return c;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = W(hwnd);
    return w && !IsTopLevel(w) ? int(w->controlId) : 0;
}

HWND GetAncestorRoot(HWND hwnd) { return RootOf(hwnd); }

bool EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
    std::vector<HWND> list = S().topLevels;
    for (HWND h : list)
        if (IsWindow(h) && !proc(h, lParam)) return false;
    return true;
}

namespace {
bool EnumChildren(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    Window* p = W(parent);
    if (!p) return true;
    std::vector<HWND> list = p->children;
    for (HWND h : list) {
        if (!IsWindow(h)) continue;
        if (!proc(h, lParam) || !EnumChildren(h, proc, lParam)) return false;
    }
    return true;
}
} // namespace

bool EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
    return EnumChildren(parent, proc, lParam);
}

uint32_t GetWindowThreadProcessId(HWND hwnd, uint32_t* processId) {
    if (!IsWindow(hwnd)) return 0;
    if (processId) *processId = uint32_t(getpid());
    // All windows belong to the one GUI thread.
    return uint32_t(getpid());
}

HWND GetLastActivePopup(HWND owner) {
    Window* o = W(owner);
    if (!o) return nullptr;
    HWND popup = o->lastActivePopup;
    Window* p = W(popup);
    if (p && p->owner == owner && (p->style & WS_VISIBLE) && !p->destroying) return popup;
    return owner;
}

// ---- Geometry ------------------------------------------------------------------

bool GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = W(hwnd);
    if (!w || !rect) return false;
    // The window's own scroll bars stand at its right and bottom edges.
    int width = Width(w->rect) - (BarShown(w, SB_VERT) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    int height = Height(w->rect) - (BarShown(w, SB_HORZ) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    *rect = {0, 0, std::max(width, 0), std::max(height, 0)};
    return true;
}

bool ClientToScreen(HWND hwnd, POINT* point) {
    Window* w = W(hwnd);
    if (!w || !point) return false;
    while (w) {
        point->x += w->rect.left;
        point->y += w->rect.top;
        w = IsTopLevel(w) ? nullptr : W(w->parent);
    }
    return true;
}

bool ScreenToClient(HWND hwnd, POINT* point) {
    POINT origin;
    if (!point || !ClientToScreen(hwnd, &origin)) return false;
    point->x -= origin.x;
    point->y -= origin.y;
    return true;
}

bool GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = W(hwnd);
    if (!w || !rect) return false;
    POINT origin;
    ClientToScreen(hwnd, &origin);
    *rect = {origin.x, origin.y, origin.x + Width(w->rect), origin.y + Height(w->rect)};
    return true;
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    Window* w = W(hwnd);
    if (!w) return false;
    WINDOWPOS pos{hwnd, insertAfter, x, y, width, height, flags};
    if (flags & SWP_NOMOVE) {
        pos.x = w->rect.left;
        pos.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = Width(w->rect);
        pos.cy = Height(w->rect);
    }
    SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    w = W(hwnd);
    if (!w) return false;
    pos.cx = std::max(pos.cx, 0);
    pos.cy = std::max(pos.cy, 0);
    if (IsTopLevel(w)) KeepToScreens(w->style, pos.cx, pos.cy);
    bool moved = pos.x != w->rect.left || pos.y != w->rect.top;
    bool sized = pos.cx != Width(w->rect) || pos.cy != Height(w->rect);
    if ((moved || sized) && IsTopLevel(w)) {
        // What the window's popup (a dropped list) was placed against is gone.
        ui_detail::CancelPopupCapture(hwnd);
        w = W(hwnd);
        if (!w) return false;
    }
    if (moved) w->placedByDefault = false;
    HWND parent = IsTopLevel(w) ? nullptr : w->parent;
    RECT old = w->rect;
    w->rect = {pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    if (sized) {
        cairo_surface_t* surface = NewSurface(pos.cx, pos.cy, SeeThrough(w->exStyle));
        GdiFlush();
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_surface(cr, w->surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(w->surface);
        w->surface = surface;
        if (w->ownDC) ReattachSurfaceDC(w->ownDC, surface);
        w->update = {0, 0, pos.cx, pos.cy};
        w->erase = true;
    }
    bool wasVisible = w->style & WS_VISIBLE;
    if (pos.flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (pos.flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    bool visibleNow = w->style & WS_VISIBLE;
    const uint32_t bandBefore = w->exStyle & WS_EX_TOPMOST;
    if (!(pos.flags & SWP_NOZORDER) && IsTopLevel(w) &&
        (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
        // Into or out of the topmost band, at its top.
        if (insertAfter == HWND_TOPMOST)
            w->exStyle |= WS_EX_TOPMOST;
        else
            w->exStyle &= ~WS_EX_TOPMOST;
        ToTopOfBand(hwnd);
    } else if (!(pos.flags & SWP_NOZORDER) && insertAfter == nullptr && IsTopLevel(w)) {
        ToTopOfBand(hwnd);
    } else if (!(pos.flags & SWP_NOZORDER) && insertAfter == nullptr) {
        // To the top of its siblings.
        auto& list = IsTopLevel(w) ? S().topLevels : W(w->parent)->children;
        list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
        list.insert(list.begin(), hwnd);
    } else if (!(pos.flags & SWP_NOZORDER) && insertAfter != hwnd && W(insertAfter)) {
        // Directly below a sibling.
        auto& list = IsTopLevel(w) ? S().topLevels : W(w->parent)->children;
        if (std::find(list.begin(), list.end(), insertAfter) != list.end()) {
            list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
            list.insert(std::find(list.begin(), list.end(), insertAfter) + 1, hwnd);
        }
    }
    const bool bandChanged = (w->exStyle & WS_EX_TOPMOST) != bandBefore;
    SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (wasVisible != visibleNow) SendMessage(hwnd, WM_SHOWWINDOW, visibleNow, 0);
    if (moved) SendMessage(hwnd, WM_MOVE, 0, MAKELPARAM(pos.x, pos.y));
    if (sized) SendMessage(hwnd, WM_SIZE, 0, MAKELPARAM(pos.cx, pos.cy));
    if (parent && W(parent) && (moved || sized || wasVisible != visibleNow) && !(flags & SWP_NOREDRAW)) {
        InvalidateRect(parent, &old, true);
    }
    // The presenter hears of a change of band too (a window manager keeps
    // such windows above others).
    if (moved || sized || wasVisible != visibleNow || bandChanged) NotifyChanged(hwnd);
    return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int width, int height, bool repaint) {
    bool ok = SetWindowPos(hwnd, nullptr, x, y, width, height,
                           SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : UINT(SWP_NOREDRAW)));
    if (ok && repaint) InvalidateRect(hwnd, nullptr, true);
    return ok;
}

bool ShowWindow(HWND hwnd, int command) {
    Window* w = W(hwnd);
    if (!w) return false;
    bool was = w->style & WS_VISIBLE;
    if (ShowWindowState(hwnd, command)) return was;
    bool show = command != SW_HIDE;
    if (was != show)
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    return was;
}

bool IsWindowVisible(HWND hwnd) {
    Window* w = W(hwnd);
    while (w) {
        if (!(w->style & WS_VISIBLE)) return false;
        w = IsTopLevel(w) ? nullptr : W(w->parent);
    }
    return IsWindow(hwnd);
}

bool EnableWindow(HWND hwnd, bool enable) {
    Window* w = W(hwnd);
    if (!w) return false;
    bool wasDisabled = w->style & WS_DISABLED;
    if (wasDisabled == !enable) return wasDisabled;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    if (!enable && (S().focus == hwnd || IsChild(hwnd, S().focus))) SetFocus(nullptr);
    SendMessage(hwnd, WM_ENABLE, enable, 0);
    // Controls draw their text grey while disabled: the window is drawn again
    // in its new state.
    InvalidateRect(hwnd, nullptr, true);
    return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd) {
    Window* w = W(hwnd);
    return w && !(w->style & WS_DISABLED);
}

namespace {
// Windows that mouse input passes through to what lies below: group boxes
// and statics that do not ask for notifications (SS_NOTIFY).
bool HitTransparent(const Window& w) {
    if (strcasecmp(w.className.c_str(), "STATIC") == 0) return !(w.style & 0x100);
    if (strcasecmp(w.className.c_str(), "BUTTON") == 0) return (w.style & 0xF) == 0x7;
    return false;
}

// The first child (topmost) containing the point; parent when none does. For
// mouse input (visibleOnly) hidden and hit-transparent children are passed
// over, and so are children that answer HTTRANSPARENT there.
HWND ChildAt(HWND parent, POINT p, bool visibleOnly) {
    Window* w = W(parent);
    if (!w) return nullptr;
    const std::vector<HWND> children = w->children; // a hit test may change them
    for (HWND c : children) {
        Window* cw = W(c);
        if (!cw || (visibleOnly && (!(cw->style & WS_VISIBLE) || HitTransparent(*cw))) || p.x < cw->rect.left ||
            p.x >= cw->rect.right || p.y < cw->rect.top || p.y >= cw->rect.bottom)
            continue;
        if (visibleOnly) {
            POINT screen = p;
            ClientToScreen(parent, &screen);
            if (SendMessage(c, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) continue;
        }
        return c;
    }
    return parent;
}
} // namespace

HWND ChildWindowFromPoint(HWND parent, POINT p) {
    Window* w = W(parent);
    if (!w || p.x < 0 || p.y < 0 || p.x >= Width(w->rect) || p.y >= Height(w->rect)) return nullptr;
    return ChildAt(parent, p, false);
}

HWND WindowFromPoint(POINT p) {
    for (HWND h : S().topLevels) {
        Window* w = W(h);
        if (!w || !(w->style & WS_VISIBLE) || p.x < w->rect.left || p.x >= w->rect.right ||
            p.y < w->rect.top || p.y >= w->rect.bottom)
            continue;
        POINT local{p.x - w->rect.left, p.y - w->rect.top};
        for (;;) {
            HWND c = ChildAt(h, local, true);
            if (c == h) return h;
            local.x -= W(c)->rect.left;
            local.y -= W(c)->rect.top;
            h = c;
        }
    }
    return nullptr;
}

// ---- Scroll bars -----------------------------------------------------------------

namespace {
Window::Bar* BarOf(HWND hwnd, int bar) {
    Window* w = W(hwnd);
    return w && (bar == SB_HORZ || bar == SB_VERT) ? &w->bars[bar] : nullptr;
}
uint32_t BarStyle(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

bool BarShown(const Window* w, int bar) { return w->ownBars && (w->style & BarStyle(bar)); }

// The bar's place in the window: the vertical one along the right edge, the
// horizontal one along the bottom, the corner between them belonging to
// neither.
RECT BarRect(const Window* w, int bar) {
    const int width = Width(w->rect), height = Height(w->rect);
    const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    if (bar == SB_VERT) return {width - cx, 0, width, height - (BarShown(w, SB_HORZ) ? cy : 0)};
    return {0, height - cy, width - (BarShown(w, SB_VERT) ? cx : 0), height};
}

// A bar's parts: the arrow buttons at its ends, the track between them and
// the thumb on the track at the position.
struct BarParts {
    RECT less, more, track, thumb;
    bool hasThumb = false;
    int trackStart = 0, span = 0; // along the bar, in the window: where the thumb's travel starts, its length
};

BarParts PartsOf(const Window* w, int bar, int pos) {
    const RECT r = BarRect(w, bar);
    const bool vertical = bar == SB_VERT;
    const int length = vertical ? Height(r) : Width(r), thick = vertical ? Width(r) : Height(r);
    const int start = vertical ? r.top : r.left;
    auto along = [&](int from, int size) {
        return vertical ? RECT{r.left, from, r.right, from + size} : RECT{from, r.top, from + size, r.bottom};
    };
    BarParts p;
    const int arrow = std::max(0, std::min(thick, length / 2));
    const int track = length - 2 * arrow;
    p.less = along(start, arrow);
    p.more = along(start + length - arrow, arrow);
    p.track = along(start + arrow, std::max(track, 0));
    const Window::Bar& b = w->bars[bar];
    // As long as the share of the content shown, but long enough to take.
    int thumb = std::min(thick, track);
    if (b.page > 0 && b.max != b.min) {
        const long long range = std::llabs(static_cast<long long>(b.max) - b.min);
        const int share = int(static_cast<long long>(track) * b.page / (b.page + range));
        thumb = std::clamp(share, std::min(std::max(thick / 2, 8), track), track);
    }
    p.hasThumb = !b.disabled && b.max != b.min && thumb >= 6 && track > thumb;
    p.trackStart = start + arrow;
    p.span = std::max(track - thumb, 0);
    if (p.hasThumb) {
        const long long low = std::min(b.min, b.max), high = std::max(b.min, b.max);
        const long long at = std::clamp<long long>(pos, low, high) - low;
        p.thumb = along(p.trackStart + int(at * p.span / (high - low)), thumb);
    }
    return p;
}

void Fill(cairo_t* cr, const RECT& r, COLORREF colour) {
    cairo_set_source_rgb(cr, GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0);
    cairo_rectangle(cr, r.left, r.top, Width(r), Height(r));
    cairo_fill(cr);
}

// A raised button: face, light upper-left and dark lower-right edges.
void Raised(cairo_t* cr, const RECT& r) {
    Fill(cr, r, GetSysColor(COLOR_BTNFACE));
    Fill(cr, {r.left, r.top, r.right, r.top + 1}, GetSysColor(COLOR_BTNHIGHLIGHT));
    Fill(cr, {r.left, r.top, r.left + 1, r.bottom}, GetSysColor(COLOR_BTNHIGHLIGHT));
    Fill(cr, {r.left, r.bottom - 1, r.right, r.bottom}, GetSysColor(COLOR_BTNSHADOW));
    Fill(cr, {r.right - 1, r.top, r.right, r.bottom}, GetSysColor(COLOR_BTNSHADOW));
}

// An arrow button pointing away from the bar's middle.
void ArrowButton(cairo_t* cr, const RECT& r, bool vertical, bool less, bool enabled) {
    if (Empty(r)) return;
    Raised(cr, r);
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double a = std::max(2.0, std::min(Width(r), Height(r)) / 4.0);
    const double sign = less ? -1 : 1;
    if (vertical) {
        cairo_move_to(cr, cx - a, cy - sign * a / 2);
        cairo_line_to(cr, cx + a, cy - sign * a / 2);
        cairo_line_to(cr, cx, cy + sign * a / 2);
    } else {
        cairo_move_to(cr, cx - sign * a / 2, cy - a);
        cairo_line_to(cr, cx - sign * a / 2, cy + a);
        cairo_line_to(cr, cx + sign * a / 2, cy);
    }
    cairo_close_path(cr);
    COLORREF ink = GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    cairo_set_source_rgb(cr, GetRValue(ink) / 255.0, GetGValue(ink) / 255.0, GetBValue(ink) / 255.0);
    cairo_fill(cr);
}

// Draws the window's own bars over its picture at (dx, dy).
void PaintBars(cairo_t* cr, const Window* w, int dx, int dy) {
    if (!w->ownBars || !(w->style & (WS_HSCROLL | WS_VSCROLL))) return;
    cairo_save(cr);
    cairo_translate(cr, dx, dy);
    for (int bar : {SB_HORZ, SB_VERT}) {
        if (!BarShown(w, bar)) continue;
        const Window::Bar& b = w->bars[bar];
        const State::ThumbDrag& t = S().thumbDrag;
        const bool dragged = t.hwnd && W(t.hwnd) == w && t.bar == bar;
        BarParts p = PartsOf(w, bar, dragged ? t.pos : b.pos);
        Fill(cr, p.track, GetSysColor(COLOR_3DLIGHT));
        ArrowButton(cr, p.less, bar == SB_VERT, true, !b.disabled);
        ArrowButton(cr, p.more, bar == SB_VERT, false, !b.disabled);
        if (p.hasThumb) Raised(cr, p.thumb);
    }
    if (BarShown(w, SB_HORZ) && BarShown(w, SB_VERT)) {
        RECT v = BarRect(w, SB_VERT), h = BarRect(w, SB_HORZ);
        Fill(cr, {v.left, h.top, v.right, h.bottom}, GetSysColor(COLOR_BTNFACE));
    }
    cairo_restore(cr);
}

// The bars of the window are to be shown again (the picture of the
// top-level window is sent once the current message is handled).
void DamageBars(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w || !w->ownBars || !S().presenter || !IsWindowVisible(hwnd)) return;
    POINT o = OffsetInRoot(hwnd);
    RECT all{};
    for (int bar : {SB_HORZ, SB_VERT})
        if (BarShown(w, bar)) all = Union(all, BarRect(w, bar));
    if (Empty(all)) return;
    all = {all.left + o.x, all.top + o.y, all.right + o.x, all.bottom + o.y};
    RECT& pending = S().barDamage[RootOf(hwnd)];
    pending = Empty(pending) ? all : Union(pending, all);
}

void FlushBarDamage() {
    State& s = S();
    if (s.barDamage.empty()) return;
    std::map<HWND, RECT> damage;
    damage.swap(s.barDamage);
    for (const auto& [root, rect] : damage)
        if (s.presenter && W(root)) s.presenter->WindowPainted(root, rect);
}

// Takes the window's bars over: they are drawn from now on.
Window::Bar* OwnBar(HWND hwnd, int bar) {
    Window::Bar* b = BarOf(hwnd, bar);
    if (b) W(hwnd)->ownBars = true;
    return b;
}

void PostScroll(HWND hwnd, int bar, int code, int pos = 0) {
    PostMessage(hwnd, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(unsigned(code), unsigned(pos)), 0);
}

// How long an arrow or the track is held before its scroll repeats, and
// how often it repeats then.
constexpr UINT kRepeatDelayMs = 400, kRepeatEveryMs = 50;

void EndBarRepeat() {
    State::BarRepeat& r = S().barRepeat;
    if (r.timer) KillTimer(nullptr, r.timer);
    if (r.hwnd && IsWindow(r.hwnd)) PostScroll(r.hwnd, r.bar, SB_ENDSCROLL);
    r = {};
}

// Whether the mouse is still on the part that was pressed: the arrow, or
// the track on the side of the thumb it was pressed on.
bool OnRepeatedPart(const State::BarRepeat& r) {
    Window* w = W(r.hwnd);
    if (!w || !BarShown(w, r.bar) || w->bars[r.bar].disabled) return false;
    POINT local = S().cursor;
    ScreenToClient(r.hwnd, &local);
    auto inside = [&](const RECT& rect) {
        return local.x >= rect.left && local.x < rect.right && local.y >= rect.top && local.y < rect.bottom;
    };
    const BarParts p = PartsOf(w, r.bar, w->bars[r.bar].pos);
    if (r.code == SB_LINEUP) return inside(p.less);
    if (r.code == SB_LINEDOWN) return inside(p.more);
    if (!p.hasThumb || !inside(p.track)) return false;
    const int along = r.bar == SB_VERT ? local.y : local.x;
    return r.code == SB_PAGEUP ? along < (r.bar == SB_VERT ? p.thumb.top : p.thumb.left)
                               : along >= (r.bar == SB_VERT ? p.thumb.bottom : p.thumb.right);
}

void RepeatBar(HWND, UINT, uintptr_t, uint32_t) {
    State::BarRepeat& r = S().barRepeat;
    if (!r.hwnd || !IsWindow(r.hwnd)) {
        EndBarRepeat();
        return;
    }
    // After the first wait the scroll repeats at its own pace.
    KillTimer(nullptr, r.timer);
    r.timer = SetTimer(nullptr, 0, kRepeatEveryMs, RepeatBar);
    if (OnRepeatedPart(r)) {
        PostScroll(r.hwnd, r.bar, r.code);
        DamageBars(r.hwnd);
    }
}

// The mouse on a window's own bars: a click on an arrow scrolls a line, on
// the track a page, again and again while the button is held; the thumb is
// dragged. True when the bars took the message (it goes to no window then).
bool BarMouse(UINT message, POINT screenPoint) {
    State& s = S();
    if (s.barRepeat.hwnd && !IsWindow(s.barRepeat.hwnd)) EndBarRepeat();
    if (s.barRepeat.hwnd) {
        if (message == WM_LBUTTONUP) EndBarRepeat();
        return true;
    }
    if (State::ThumbDrag& t = s.thumbDrag; t.hwnd) {
        Window* w = W(t.hwnd);
        if (!w || !BarShown(w, t.bar)) {
            t = {};
            return false;
        }
        if (message != WM_MOUSEMOVE && message != WM_LBUTTONUP) return true;
        POINT local = screenPoint;
        ScreenToClient(t.hwnd, &local);
        const Window::Bar& b = w->bars[t.bar];
        BarParts p = PartsOf(w, t.bar, b.pos);
        const int along = (t.bar == SB_VERT ? local.y : local.x) - t.grab - p.trackStart;
        const int low = std::min(b.min, b.max), high = std::max(b.min, b.max);
        const int pos =
            p.span > 0 ? low + int((long long)std::clamp(along, 0, p.span) * (high - low) / p.span) : t.pos;
        HWND hwnd = t.hwnd;
        const int bar = t.bar;
        if (pos != t.pos) {
            t.pos = pos;
            PostScroll(hwnd, bar, SB_THUMBTRACK, pos);
            DamageBars(hwnd);
        }
        if (message == WM_LBUTTONUP) {
            t = {};
            PostScroll(hwnd, bar, SB_THUMBPOSITION, pos);
            PostScroll(hwnd, bar, SB_ENDSCROLL);
            DamageBars(hwnd);
        }
        return true;
    }
    // A window that holds the mouse keeps its own bars.
    HWND target = WindowFromPoint(screenPoint);
    if (GetCapture() && GetCapture() != target) return false;
    Window* w = W(target);
    if (!w || !w->ownBars) return false;
    POINT local = screenPoint;
    ScreenToClient(target, &local);
    auto inside = [&](const RECT& r) {
        return local.x >= r.left && local.x < r.right && local.y >= r.top && local.y < r.bottom;
    };
    RECT client;
    GetClientRect(target, &client);
    if (inside(client) || !inside(RECT{0, 0, Width(w->rect), Height(w->rect)})) return false;
    // Outside the client area: on a bar or on the corner between them.
    if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK) return true;
    if (!IsWindowEnabled(target)) return true;
    for (int bar : {SB_HORZ, SB_VERT}) {
        if (!BarShown(w, bar) || !inside(BarRect(w, bar))) continue;
        const Window::Bar& b = w->bars[bar];
        if (b.disabled) return true;
        BarParts p = PartsOf(w, bar, b.pos);
        const int along = bar == SB_VERT ? local.y : local.x;
        const int thumbStart = bar == SB_VERT ? p.thumb.top : p.thumb.left;
        int code;
        if (inside(p.less)) {
            code = SB_LINEUP;
        } else if (inside(p.more)) {
            code = SB_LINEDOWN;
        } else if (p.hasThumb && inside(p.thumb)) {
            s.thumbDrag = {target, bar, along - thumbStart, b.pos};
            return true;
        } else if (p.hasThumb) {
            code = along < thumbStart ? SB_PAGEUP : SB_PAGEDOWN;
        } else {
            return true;
        }
        PostScroll(target, bar, code);
        s.barRepeat = {target, bar, code, SetTimer(nullptr, 0, kRepeatDelayMs, RepeatBar)};
        return true;
    }
    return true;
}
} // namespace

bool SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, bool) {
    Window::Bar* b = OwnBar(hwnd, bar);
    if (!b) return false;
    b->min = minPos;
    b->max = maxPos;
    b->pos = std::clamp(b->pos, std::min(minPos, maxPos), std::max(minPos, maxPos));
    ShowScrollBar(hwnd, bar, minPos != maxPos);
    DamageBars(hwnd);
    return true;
}

bool SetScrollPage(HWND hwnd, int bar, int page, bool) {
    // Kept for the thumb; the bars show once their range or position is set.
    Window::Bar* b = BarOf(hwnd, bar);
    if (!b) return false;
    page = std::max(page, 0);
    if (b->page == page) return true;
    b->page = page;
    if (W(hwnd)->ownBars) DamageBars(hwnd);
    return true;
}

int GetScrollPage(HWND hwnd, int bar) {
    Window::Bar* b = BarOf(hwnd, bar);
    return b ? b->page : 0;
}

bool GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    Window::Bar* b = BarOf(hwnd, bar);
    if (!b) return false;
    if (minPos) *minPos = b->min;
    if (maxPos) *maxPos = b->max;
    return true;
}

int SetScrollPos(HWND hwnd, int bar, int pos, bool) {
    Window::Bar* b = OwnBar(hwnd, bar);
    if (!b) return 0;
    int old = b->pos;
    b->pos = std::clamp(pos, std::min(b->min, b->max), std::max(b->min, b->max));
    if (b->pos != old) DamageBars(hwnd);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    Window::Bar* b = BarOf(hwnd, bar);
    return b ? b->pos : 0;
}

bool ShowScrollBar(HWND hwnd, int bar, bool show) {
    Window* w = W(hwnd);
    if (!w || bar < SB_HORZ || bar > SB_BOTH || bar == SB_CTL) return false;
    RECT before;
    GetClientRect(hwnd, &before);
    const bool owned = w->ownBars;
    const uint32_t oldStyle = w->style;
    w->ownBars = true;
    uint32_t bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : BarStyle(bar);
    if (show)
        w->style |= bits;
    else
        w->style &= ~bits;
    RECT after;
    GetClientRect(hwnd, &after);
    if (owned && oldStyle == w->style) return true;
    // The client area changed: what a bar left is painted again, what it
    // covers now shows the bar. The window's scroller measures the client
    // area itself; the window is not sent a new size.
    RECT whole{0, 0, Width(w->rect), Height(w->rect)};
    const RECT right{before.right, 0, whole.right, whole.bottom}, bottom{0, before.bottom, whole.right, whole.bottom};
    if (Width(after) > Width(before)) InvalidateRect(hwnd, &right, true);
    if (Height(after) > Height(before)) InvalidateRect(hwnd, &bottom, true);
    DamageBars(hwnd);
    return true;
}

bool IsScrollBarShown(HWND hwnd, int bar) {
    Window* w = W(hwnd);
    return w && BarOf(hwnd, bar) && (w->style & BarStyle(bar));
}

bool EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    if (!W(hwnd) || bar > UINT(SB_BOTH) || bar == UINT(SB_CTL)) return false;
    for (int i : {SB_HORZ, SB_VERT})
        if (bar == UINT(SB_BOTH) || bar == UINT(i)) OwnBar(hwnd, i)->disabled = arrows == ESB_DISABLE_BOTH;
    DamageBars(hwnd);
    return true;
}

bool IsScrollBarEnabled(HWND hwnd, int bar) {
    Window::Bar* b = BarOf(hwnd, bar);
    return b && !b->disabled;
}

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, void*, RECT* updateRect,
                   UINT flags) {
    Window* w = W(hwnd);
    if (!w) return 0;
    RECT client{0, 0, Width(w->rect), Height(w->rect)};
    RECT area = scroll ? Intersect(*scroll, client) : client;
    if (clip) area = Intersect(area, *clip);
    if (updateRect) *updateRect = RECT{};
    if (Empty(area) || (dx == 0 && dy == 0)) return 1;
    // The moved picture: rows moved within the surface, clipped to the area.
    RECT from = Intersect(RECT{area.left - dx, area.top - dy, area.right - dx, area.bottom - dy}, area);
    if (!Empty(from)) {
        GdiFlush();
        cairo_surface_flush(w->surface);
        unsigned char* data = cairo_image_surface_get_data(w->surface);
        const ptrdiff_t stride = cairo_image_surface_get_stride(w->surface);
        const size_t bytes = size_t(Width(from)) * 4;
        auto row = [&](int y) {
            std::memmove(data + (y + dy) * stride + ptrdiff_t(from.left + dx) * 4,
                         data + y * stride + ptrdiff_t(from.left) * 4, bytes);
        };
        if (dy > 0)
            for (int y = from.bottom - 1; y >= from.top; --y) row(y);
        else
            for (int y = from.top; y < from.bottom; ++y) row(y);
        cairo_surface_mark_dirty(w->surface);
    }
    // A pending update moves with the picture.
    if (!Empty(w->update)) {
        RECT u{w->update.left + dx, w->update.top + dy, w->update.right + dx, w->update.bottom + dy};
        w->update = Intersect(u, client);
    }
    if (flags & SW_SCROLLCHILDREN) {
        for (HWND c : std::vector<HWND>(w->children)) {
            Window* cw = W(c);
            if (!cw) continue;
            cw->rect = {cw->rect.left + dx, cw->rect.top + dy, cw->rect.right + dx, cw->rect.bottom + dy};
            SendMessage(c, WM_MOVE, 0, MAKELPARAM(cw->rect.left, cw->rect.top));
        }
    }
    // The uncovered strips.
    RECT strips{};
    RECT moved{area.left + dx, area.top + dy, area.right + dx, area.bottom + dy};
    RECT kept = Intersect(moved, area);
    if (Empty(kept)) {
        strips = area;
    } else {
        if (kept.left > area.left) strips = Union(strips, RECT{area.left, area.top, kept.left, area.bottom});
        if (kept.right < area.right)
            strips = Union(strips, RECT{kept.right, area.top, area.right, area.bottom});
        if (kept.top > area.top) strips = Union(strips, RECT{area.left, area.top, area.right, kept.top});
        if (kept.bottom < area.bottom)
            strips = Union(strips, RECT{area.left, kept.bottom, area.right, area.bottom});
    }
    if (updateRect) *updateRect = strips;
    if (flags & SW_INVALIDATE) InvalidateRect(hwnd, &strips, flags & SW_ERASE);
    if (Presenter* p = S().presenter) {
        POINT o = OffsetInRoot(hwnd);
        p->WindowPainted(RootOf(hwnd),
                         RECT{area.left + o.x, area.top + o.y, area.right + o.x, area.bottom + o.y});
    }
    return Empty(strips) ? 1 : 2;
}

// ---- Messages -------------------------------------------------------------------

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    State& s = S();
    {
        std::lock_guard<std::mutex> lock(s.queueLock);
        s.queue.push_back(MSG{hwnd, message, wParam, lParam, uint32_t(Now()), {}});
    }
    Wake();
    return true;
}

bool PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return PostMessage(nullptr, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    S().quit = true;
    S().quitCode = exitCode;
    Wake();
}

bool PeekMessage(MSG* msg, HWND filter, UINT flags) {
    PollSources(0);
    MSG local;
    if (!NextMessage(&local, filter, flags & PM_REMOVE, flags)) return false;
    if (msg) *msg = local;
    return true;
}

bool GetMessage(MSG* msg, HWND filter) {
    MSG local;
    for (;;) {
        PollSources(0);
        if (NextMessage(&local, filter, true)) break;
        PollSources(MillisecondsToNextTimer());
    }
    if (msg) *msg = local;
    return local.message != WM_QUIT;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, uint32_t(Now()));
        return 0;
    }
    if (msg->message == WM_PAINT) {
        LRESULT r = SendMessage(msg->hwnd, WM_PAINT, 0, 0);
        // A procedure that does not paint must not make the loop spin.
        if (Window* w = W(msg->hwnd); w && !Empty(w->update)) ValidateRect(msg->hwnd, nullptr);
        return r;
    }
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// A key message's lParam: the repeat count in the low word; the character
// the display gave the key, when it gave one, in bits 16 to 23, marked by
// bit 25; Shift, Ctrl and Alt as they were when the key came in bits 27, 28
// and 29, marked by bit 26.
constexpr LPARAM kKeyCarriesCharacter = LPARAM(1) << 25;
constexpr LPARAM kKeyCarriesModifiers = LPARAM(1) << 26;
constexpr LPARAM kKeyShift = LPARAM(1) << 27, kKeyControl = LPARAM(1) << 28, kKeyAlt = LPARAM(1) << 29;

int KeyMessageCharacter(LPARAM lParam) {
    return (lParam & kKeyCarriesCharacter) ? int((lParam >> 16) & 0xFF) : -1;
}

bool KeyMessageModifiers(LPARAM lParam, bool& shift, bool& control, bool& alt) {
    if (!(lParam & kKeyCarriesModifiers)) return false;
    shift = lParam & kKeyShift;
    control = lParam & kKeyControl;
    alt = lParam & kKeyAlt;
    return true;
}

bool TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return false;
    int vk = int(msg->wParam);
    char c = 0;
    if (int given = KeyMessageCharacter(msg->lParam); given >= 0)
        c = char(given);
    else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK ||
             vk == VK_TAB)
        c = char(vk);
    else if (vk >= 'A' && vk <= 'Z') {
        bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0,
             alt = GetKeyState(VK_MENU) < 0;
        KeyMessageModifiers(msg->lParam, shift, control, alt);
        // Ctrl with a letter gives its control character, as a display's keyboard does.
        c = control && !alt ? char(vk - 'A' + 1) : shift ? char(vk) : char(vk - 'A' + 'a');
    }
    if (!c) return false;
    UINT message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // The character comes next, before any input that followed its key.
    {
        std::lock_guard<std::mutex> lock(S().queueLock);
        S().queue.push_front(
            MSG{msg->hwnd, message, WPARAM(static_cast<unsigned char>(c)), msg->lParam, uint32_t(Now()), {}});
    }
    Wake();
    return true;
}

int RunMessageLoop() {
    MSG msg;
    while (GetMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return int(msg.wParam);
}

void PumpWaitingMessages(UINT kinds) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, PM_REMOVE | kinds)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(int(msg.wParam)); // leave it for the outer loop
            return;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

UINT RegisterWindowMessage(const char* name) {
    if (!name || !*name) return 0;
    State& s = S();
    auto [it, added] = s.registered.try_emplace(UpperName(name), s.nextRegistered);
    if (added) ++s.nextRegistered;
    return it->second;
}

// ---- Timers ---------------------------------------------------------------------

uintptr_t SetTimer(HWND hwnd, uintptr_t id, UINT milliseconds, TIMERPROC proc) {
    State& s = S();
    if (hwnd && !IsWindow(hwnd)) return 0;
    if (!hwnd) id = s.nextTimerId++;
    uint64_t due = Now() + std::max<UINT>(milliseconds, 1);
    for (Timer& t : s.timers)
        if (t.hwnd == hwnd && t.id == id) {
            t = Timer{hwnd, id, milliseconds, due, proc};
            return hwnd ? 1 : id;
        }
    s.timers.push_back(Timer{hwnd, id, milliseconds, due, proc});
    Wake();
    return hwnd ? (id ? id : 1) : id;
}

bool KillTimer(HWND hwnd, uintptr_t id) {
    auto& timers = S().timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) return false;
    timers.erase(it);
    return true;
}

uint32_t GetTickCount() { return uint32_t(Now()); }

void SetTickSource(TickSource source) { S().ticks = source; }

// ---- Focus, activation, capture ---------------------------------------------------

// A window under the innermost modal window: of an outer modal window or
// of a disabled top-level window (a modal window's owner). The modal window's
// own popups and windows that came up over it (a box of its own) are not.
namespace {
bool BeneathModal(HWND hwnd) {
    State& s = S();
    if (s.modals.empty() || !hwnd) return false;
    HWND top = s.modals.back().first;
    if (!IsWindow(top) || !IsWindowVisible(top)) return false;
    HWND root = RootOf(hwnd);
    for (HWND h = root; W(h); h = W(h)->owner)
        if (h == top) return false;
    if (!IsWindowEnabled(root)) return true;
    return std::any_of(s.modals.begin(), s.modals.end() - 1, [&](const auto& m) { return m.first == root; });
}
} // namespace

void EnterModal(HWND modal) { S().modals.emplace_back(modal, nullptr); }

void LeaveModal(HWND modal) {
    State& s = S();
    auto it = std::find_if(s.modals.rbegin(), s.modals.rend(), [&](const auto& m) { return m.first == modal; });
    if (it == s.modals.rend()) return;
    s.modalEnded = *it;
    s.modals.erase(std::next(it).base());
}

HWND TakeFocusAskedUnder(HWND modal) {
    State& s = S();
    if (!modal || s.modalEnded.first != modal) return nullptr;
    return std::exchange(s.modalEnded, {}).second;
}

HWND SetFocus(HWND hwnd) {
    State& s = S();
    if (hwnd && !IsWindow(hwnd)) return nullptr;
    HWND previous = s.focus;
    if (BeneathModal(hwnd)) {
        // Keys stay with the modal window; the focus goes there once it ends.
        s.modals.back().second = hwnd;
        return previous;
    }
    if (previous == hwnd) return previous;
    if (hwnd) {
        HWND root = RootOf(hwnd);
        if (root != s.active) SetActiveWindow(root);
    }
    HWND old = s.focus; // activating another window may have taken it already
    s.focus = hwnd;
    if (IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd && s.focus == hwnd) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return previous;
}

HWND GetFocus() { return IsWindow(S().focus) ? S().focus : nullptr; }

HWND SetActiveWindow(HWND hwnd) {
    State& s = S();
    hwnd = RootOf(hwnd);
    HWND old = IsWindow(s.active) ? s.active : nullptr;
    if (old == hwnd || BeneathModal(hwnd)) return old;
    s.active = hwnd;
    if (hwnd) {
        // The topmost owner remembers its last active popup.
        Window* w = W(hwnd);
        HWND top = hwnd;
        while (W(top) && W(top)->owner) top = W(top)->owner;
        if (top != hwnd) W(top)->lastActivePopup = hwnd;
        if (w && IsTopLevel(w)) ToTopOfBand(hwnd);
    }
    if (old) SendMessage(old, WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(hwnd));
    if (hwnd) SendMessage(hwnd, WM_ACTIVATE, 1, reinterpret_cast<LPARAM>(old));
    if (s.focus && RootOf(s.focus) != hwnd) SetFocus(nullptr);
    return old;
}

HWND GetActiveWindow() { return IsWindow(S().active) ? S().active : nullptr; }

bool SetForegroundWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) return false;
    SetActiveWindow(hwnd);
    return true;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetCapture(HWND hwnd) {
    State& s = S();
    HWND old = IsWindow(s.capture) ? s.capture : nullptr;
    if (!IsWindow(hwnd)) return old;
    s.capture = hwnd;
    s.claimed = {}; // a window that takes the mouse begins anew: the clicks are its own
    if (old && old != hwnd) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

bool ReleaseCapture() {
    State& s = S();
    HWND old = IsWindow(s.capture) ? s.capture : nullptr;
    s.capture = nullptr;
    if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

HWND GetCapture() { return IsWindow(S().capture) ? S().capture : nullptr; }

void ui_detail::NotifyWindowChanged(HWND hwnd) { NotifyChanged(hwnd); }

void ui_detail::CancelPopupCapture(HWND owner) {
    HWND capture = GetCapture();
    if (!capture) return;
    const uint32_t style = WindowStyle(capture);
    // A popup without a caption: a list or a menu, not a dialog.
    if ((style & WS_CHILD) || !(style & WS_POPUP) || (style & WS_CAPTION) == WS_CAPTION) return;
    if (owner && GetWindow(capture, GW_OWNER) != owner) return;
    ReleaseCapture();
}

// ---- Painting ------------------------------------------------------------------

bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase) {
    if (!hwnd) {
        for (HWND h : S().topLevels) InvalidateRect(h, nullptr, erase);
        return true;
    }
    Window* w = W(hwnd);
    if (!w) return false;
    RECT client{0, 0, Width(w->rect), Height(w->rect)};
    RECT area = rect ? Intersect(*rect, client) : client;
    if (Empty(area)) return true;
    w->update = Union(w->update, area);
    w->erase = w->erase || erase;
    Wake();
    return true;
}

bool ValidateRect(HWND hwnd, const RECT* rect) {
    Window* w = W(hwnd);
    if (!w) return false;
    if (!rect) {
        w->update = {};
        w->erase = false;
        return true;
    }
    // The update area is one rectangle: validating a part that covers it
    // whole on one axis shrinks it; other parts leave it as it is.
    RECT& u = w->update;
    RECT cut = Intersect(*rect, u);
    if (Empty(cut)) return true;
    if (cut == u) {
        u = {};
    } else if (cut.left == u.left && cut.right == u.right) {
        if (cut.top == u.top)
            u.top = cut.bottom;
        else if (cut.bottom == u.bottom)
            u.bottom = cut.top;
    } else if (cut.top == u.top && cut.bottom == u.bottom) {
        if (cut.left == u.left)
            u.left = cut.right;
        else if (cut.right == u.right)
            u.right = cut.left;
    }
    if (Empty(u)) w->erase = false;
    return true;
}

bool GetUpdateRect(HWND hwnd, RECT* rect, bool) {
    Window* w = W(hwnd);
    if (!w) return false;
    if (rect) *rect = w->update;
    return !Empty(w->update);
}

bool UpdateWindow(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w) return false;
    if (!Empty(w->update) && IsWindowVisible(hwnd)) {
        MSG msg{hwnd, WM_PAINT, 0, 0, uint32_t(Now()), {}};
        DispatchMessage(&msg);
    }
    return true;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    Window* w = W(hwnd);
    if (!w || !paint) return nullptr;
    RECT area = w->update;
    bool erase = w->erase;
    w->update = {};
    w->erase = false;
    if (SeeThrough(w->exStyle) && !Empty(area)) {
        cairo_t* cr = cairo_create(w->surface);
        cairo_rectangle(cr, area.left, area.top, Width(area), Height(area));
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(cr);
        cairo_destroy(cr);
    }
    HDC dc = CreateSurfaceDC(w->surface, nullptr);
    if (dc && !Empty(area))
        IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    else if (dc)
        IntersectClipRect(dc, 0, 0, 0, 0);
    paint->hdc = dc;
    paint->rcPaint = area;
    paint->erase = false;
    if (dc && erase && !Empty(area))
        paint->erase = SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    return dc;
}

bool EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (!paint || !paint->hdc) return false;
    DeleteDC(paint->hdc);
    if (Presenter* p = S().presenter; p && IsWindow(hwnd)) {
        POINT o = OffsetInRoot(hwnd);
        RECT r = paint->rcPaint;
        r.left += o.x;
        r.right += o.x;
        r.top += o.y;
        r.bottom += o.y;
        p->WindowPainted(RootOf(hwnd), r);
    }
    return true;
}

HDC GetDC(HWND hwnd) {
    if (!hwnd || hwnd == S().desktop) return GetDesktopWindowDC();
    Window* w = W(hwnd);
    if (!w) return nullptr;
    if (!(w->classStyle & CS_OWNDC)) return CreateSurfaceDC(w->surface, nullptr);
    if (!w->ownDC) w->ownDC = CreateSurfaceDC(w->surface, nullptr);
    return w->ownDC;
}

HDC GetWindowDC(HWND hwnd) {
    if (!hwnd || hwnd == S().desktop) return GetDesktopWindowDC();
    // Windows have no frame of their own here: the whole window is its surface.
    Window* w = W(hwnd);
    return w ? CreateSurfaceDC(w->surface, nullptr) : nullptr;
}

namespace {
// What was drawn on a window through GetDC (a frame dragged over it, say)
// shows at once, as painting does when it ends.
void PresentDrawn(HWND hwnd, Window& w, HDC dc) {
    Presenter* p = S().presenter;
    if (!p) return;
    const long drawn = SurfaceChanges(dc);
    const long before = dc == w.ownDC ? std::exchange(w.ownDCDrawn, drawn) : 0;
    if (drawn == before) return;
    const POINT o = OffsetInRoot(hwnd);
    p->WindowPainted(RootOf(hwnd), RECT{o.x, o.y, o.x + Width(w.rect), o.y + Height(w.rect)});
}
} // namespace

int ReleaseDC(HWND hwnd, HDC dc) {
    Window* w = hwnd && hwnd != S().desktop ? W(hwnd) : nullptr;
    if (w && dc) PresentDrawn(hwnd, *w, dc);
    if (w && dc && dc == w->ownDC) return 1; // stays with the window
    return dc && DeleteDC(dc) ? 1 : 0;
}

cairo_surface_t* GetWindowSurface(HWND hwnd) {
    Window* w = W(hwnd);
    return w ? w->surface : nullptr;
}

namespace {
cairo_surface_t* g_screen = nullptr; // the screen's overlay, made on first use

// XORs the overlay into a top-level window's picture at its screen place.
void ApplyScreenOverlay(cairo_surface_t* picture, const RECT& place) {
    if (!g_screen) return;
    GdiFlush();
    cairo_surface_flush(g_screen);
    const int sw = cairo_image_surface_get_width(g_screen), sh = cairo_image_surface_get_height(g_screen);
    const int pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
    const unsigned char* src = cairo_image_surface_get_data(g_screen);
    unsigned char* dst = cairo_image_surface_get_data(picture);
    const int ss = cairo_image_surface_get_stride(g_screen), ds = cairo_image_surface_get_stride(picture);
    for (int y = std::max(0, -place.top); y < ph && place.top + y < sh; ++y) {
        const auto* in = reinterpret_cast<const uint32_t*>(src + size_t(place.top + y) * size_t(ss));
        auto* out = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(ds));
        for (int x = std::max(0, -place.left); x < pw && place.left + x < sw; ++x)
            out[x] ^= in[place.left + x] & 0xFFFFFFu;
    }
    cairo_surface_mark_dirty(picture);
}
} // namespace

HDC CreateScreenDC() {
    const int width = std::max(GetSystemMetrics(SM_CXSCREEN), 1), height = std::max(GetSystemMetrics(SM_CYSCREEN), 1);
    // A screen of another size (a display attached, its resolution changed)
    // gets an overlay of its own size.
    if (g_screen && (cairo_image_surface_get_width(g_screen) != width ||
                     cairo_image_surface_get_height(g_screen) != height)) {
        cairo_surface_destroy(g_screen);
        g_screen = nullptr;
    }
    if (!g_screen) {
        g_screen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(g_screen);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    return CreateSurfaceDC(g_screen, nullptr);
}

cairo_surface_t* GetScreenSurface() { return g_screen; }

void ScreenChanged() {
    Presenter* p = S().presenter;
    if (!p) return;
    EnumWindows(
        [](HWND h, LPARAM presenter) {
            RECT r;
            if (IsWindowVisible(h) && GetClientRect(h, &r))
                reinterpret_cast<Presenter*>(presenter)->WindowPainted(h, r);
            return true;
        },
        reinterpret_cast<LPARAM>(p));
}

cairo_surface_t* RenderWindow(HWND hwnd) {
    Window* w = W(hwnd);
    if (!w) return nullptr;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(Width(w->rect), 1),
                                                      std::max(Height(w->rect), 1));
    cairo_t* cr = cairo_create(out);
    ComposeInto(cr, hwnd, 0, 0);
    cairo_destroy(cr);
    cairo_surface_flush(out);
    if (RootOf(hwnd) == hwnd) ApplyScreenOverlay(out, w->rect);
    return out;
}

bool RenderWindowToPng(HWND hwnd, const std::string& path) {
    cairo_surface_t* s = RenderWindow(hwnd);
    if (!s) return false;
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

COLORREF GetWindowPixel(HWND hwnd, int x, int y) {
    Window* w = W(hwnd);
    if (!w || x < 0 || y < 0 || x >= Width(w->rect) || y >= Height(w->rect)) return CLR_INVALID;
    cairo_surface_t* s = RenderWindow(hwnd);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    uint32_t px;
    std::memcpy(&px, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
    cairo_surface_destroy(s);
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

// ---- Input ----------------------------------------------------------------------

namespace {
// Whether a press at `at` and `time` comes soon enough after one at
// `lastAt` and `lastTime`, and near enough, to make a double-click with it.
bool NextOfDoubleClick(POINT lastAt, uint32_t lastTime, POINT at, uint32_t time) {
    return time - lastTime <= S().doubleClickTime &&
           std::abs(at.x - lastAt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
           std::abs(at.y - lastAt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

// A press of the same button on the same window soon after the last one, and
// near it, is its second: the window hears a double-click when its class asks
// for them. A third press begins anew.
UINT DoubleClicked(HWND target, UINT message, POINT at, uint32_t time, bool commit) {
    static const std::pair<UINT, UINT> kDouble[] = {
        {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}, {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK}, {WM_MBUTTONDOWN, WM_MBUTTONDBLCLK}};
    auto it = std::find_if(std::begin(kDouble), std::end(kDouble), [&](const auto& d) { return d.first == message; });
    if (it == std::end(kDouble)) return message;
    State::Click& last = S().lastClick;
    Window* w = W(target);
    const bool second =
        last.message == message && last.hwnd == target && NextOfDoubleClick(last.at, last.time, at, time);
    if (second) {
        if (commit) last = {};
        return w && (w->classStyle & CS_DBLCLKS) ? it->second : message;
    }
    if (commit) last = {message, target, at, time};
    return message;
}

// Whether a button's press or release belongs to a click a popup claimed
// as it closed: a release does while the claim stands; a press when it
// comes soon after the last claimed one and near it (the claim then goes
// on from it), else the claim ends there.
bool ClaimedByPopup(bool press, POINT at, uint32_t time) {
    State::ClaimedClick& c = S().claimed;
    if (!c.on) return false;
    if (!press) return true;
    if (!NextOfDoubleClick(c.at, c.time, at, time)) {
        c = {};
        return false;
    }
    c.at = at;
    c.time = time;
    return true;
}

// A press (1, double-clicks among them) or release (-1) of a button; 0 for other messages.
int ButtonMessage(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: return 1;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: return -1;
    default: return 0;
    }
}

// Input waits for its turn behind what was read before it.
void QueueInput(const MSG& msg) {
    {
        std::lock_guard<std::mutex> lock(S().queueLock);
        S().input.push_back(msg);
    }
    Wake();
}

// A button read before a popup claimed its click, and taken after: the
// claim holds whenever the popup closed, however many of the clicks were
// read before it did.
bool ClaimedOnTaking(const MSG& msg) {
    const int button = ButtonMessage(msg.message);
    return button && ClaimedByPopup(button > 0, msg.pt, msg.time);
}

// Addresses a mouse message read from the display (kToThePoint, its screen
// point in pt) as it is taken: to the window that holds the mouse, or else
// to the enabled window under the point, in its client coordinates; a press
// there soon after one on the same window is a double-click (kept as the
// last press only when `remove`). False when no window takes it.
bool RouteMouse(MSG& msg, bool remove) {
    HWND target = GetCapture();
    if (!target) {
        target = WindowFromPoint(msg.pt);
        // Disabled windows get no mouse input.
        if (target && !IsWindowEnabled(target)) return false;
    }
    if (!target) return false;
    msg.message = DoubleClicked(target, msg.message, msg.pt, msg.time, remove);
    POINT local = msg.pt;
    ScreenToClient(target, &local);
    msg.hwnd = target;
    msg.lParam = MAKELPARAM(local.x, local.y);
    return true;
}

// The button whose message is being handled is the one a claim starts from.
void NoteButton(const MSG& msg) {
    if (ButtonMessage(msg.message)) S().lastButton = {msg.pt, msg.time};
}
} // namespace

void ui_detail::ClaimClick() {
    State& s = S();
    s.claimed = {true, s.lastButton.at, s.lastButton.time};
    s.lastClick = {};
}

void ui_detail::QueueMouseInput(HWND hwnd, UINT message, WPARAM keys, POINT screenPoint, uint32_t time) {
    POINT local = screenPoint;
    ScreenToClient(hwnd, &local);
    QueueInput(MSG{hwnd, message, keys, MAKELPARAM(local.x, local.y), time ? time : uint32_t(Now()), screenPoint});
}

unsigned GetDoubleClickTime() { return S().doubleClickTime; }

bool SetDoubleClickTime(unsigned milliseconds) {
    S().doubleClickTime = milliseconds ? milliseconds : 500;
    return true;
}

void InjectMouse(UINT message, POINT screenPoint, WPARAM keys, uint32_t time) {
    State& s = S();
    s.cursor = screenPoint;
    switch (message) {
    case WM_LBUTTONDOWN: s.keys[VK_LBUTTON] = 0x80; break;
    case WM_LBUTTONUP: s.keys[VK_LBUTTON] = 0; break;
    case WM_RBUTTONDOWN: s.keys[VK_RBUTTON] = 0x80; break;
    case WM_RBUTTONUP: s.keys[VK_RBUTTON] = 0; break;
    case WM_MBUTTONDOWN: s.keys[VK_MBUTTON] = 0x80; break;
    case WM_MBUTTONUP: s.keys[VK_MBUTTON] = 0; break;
    default: break;
    }
    if (const int button = ButtonMessage(message)) {
        if (!time) time = uint32_t(Now());
        if (ClaimedByPopup(button > 0, screenPoint, time)) {
            s.lastClick = {};
            return;
        }
    }
    if (BarMouse(message, screenPoint)) {
        s.lastClick = {};
        return;
    }
    if (!time) time = uint32_t(Now());
    QueueInput(MSG{kToThePoint, message, keys, 0, time, screenPoint});
}

void InjectWheel(POINT screenPoint, int delta, WPARAM keys) {
    S().cursor = screenPoint;
    HWND target = GetCapture();
    if (!target) {
        target = WindowFromPoint(screenPoint);
        if (target && !IsWindowEnabled(target)) return;
    }
    if (!target) return;
    QueueInput(MSG{target, WM_MOUSEWHEEL, MAKEWPARAM(unsigned(keys), unsigned(int16_t(delta))),
                   MAKELPARAM(screenPoint.x, screenPoint.y), uint32_t(Now()), screenPoint});
}

void InjectKey(int virtualKey, bool down, int character) {
    State& s = S();
    if (virtualKey < 0 || virtualKey > 255) return;
    s.keys[virtualKey] = down ? 0x80 : 0;
    LPARAM lParam = 1 | kKeyCarriesModifiers;
    if (character >= 0 && character <= 0xFF) lParam |= kKeyCarriesCharacter | LPARAM(character) << 16;
    if (s.keys[VK_SHIFT] & 0x80) lParam |= kKeyShift;
    if (s.keys[VK_CONTROL] & 0x80) lParam |= kKeyControl;
    if (s.keys[VK_MENU] & 0x80) lParam |= kKeyAlt;
    // Keys with Alt held, and F10, are the system's (menus, accelerators).
    bool system = (s.keys[VK_MENU] & 0x80) || virtualKey == VK_MENU || virtualKey == VK_F10;
    UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    // To the focus as it is when the message is taken; with no focus the
    // active window hears the keys (its menu's among them).
    QueueInput(MSG{kToTheFocus, message, WPARAM(virtualKey), lParam, uint32_t(Now()), s.cursor});
}

void SyncKeyState(int virtualKey, bool down) {
    if (virtualKey < 0 || virtualKey > 255) return;
    S().keys[virtualKey] = S().messageKeys[virtualKey] = down ? 0x80 : 0;
}

int16_t GetAsyncKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    return (S().keys[virtualKey] & 0x80) ? int16_t(0x8000) : 0;
}

int16_t GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return 0;
    return (S().messageKeys[virtualKey] & 0x80) ? int16_t(0x8000) : 0;
}

bool GetCursorPos(POINT* point) {
    if (!point) return false;
    *point = S().cursor;
    return true;
}

bool SetCursorPos(int x, int y) {
    S().cursor = POINT{x, y};
    return true;
}

// ---- Application, input sources, presenter -------------------------------------------

void SetAppMainWindow(HWND hwnd) { S().mainWindow = hwnd; }

HWND GetAppMainWindow() { return IsWindow(S().mainWindow) ? S().mainWindow : nullptr; }

void AddInputSource(int fd, IoHandler handler, void* context) {
    if (fd < 0 || !handler) return;
    RemoveInputSource(fd);
    S().io.push_back(IoSource{fd, handler, context});
    Wake();
}

void RemoveInputSource(int fd) {
    auto& io = S().io;
    io.erase(std::remove_if(io.begin(), io.end(), [fd](const IoSource& s) { return s.fd == fd; }), io.end());
}

void SetInputSourceWritable(int fd, bool writable) {
    for (IoSource& s : S().io)
        if (s.fd == fd && s.writable != writable) {
            s.writable = writable;
            Wake();
        }
}

void SetInputSourceReadable(int fd, bool readable) {
    for (IoSource& s : S().io)
        if (s.fd == fd && s.readable != readable) {
            s.readable = readable;
            Wake();
        }
}

Presenter* SetPresenter(Presenter* presenter) { return std::exchange(S().presenter, presenter); }

Presenter* GetPresenter() { return S().presenter; }

} // namespace plat
