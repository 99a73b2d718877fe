#include "platform/ui/x11_presenter.h"

#include "platform/resources/codepage.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/drop.h"
#include "platform/ui/menubar.h"
#include "platform/ui/message_box.h"
#include "platform/ui/presenter.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/tabs.h"
#include "platform/ui/window.h"
#include "platform/ui/window_internal.h"
#include "platform/ui/window_state.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat {

namespace {

// What a top-level window is to the window manager.
enum class Kind {
    Frame,    // managed, decorated, placed by the window manager
    Dialog,   // managed, transient for its owner, centred on it
    Menu,     // placed by the program, above all, holds pointer and keyboard
    Dropdown, // placed by the program, above all, holds the pointer
    Tooltip,  // placed by the program, above all
};

Kind KindOf(HWND hwnd) {
    char name[64] = {};
    GetClassName(hwnd, name, int(sizeof name));
    if (std::strcmp(name, kPopupMenuClass) == 0) return Kind::Menu;
    if (std::strcmp(name, "ComboLBox") == 0) return Kind::Dropdown;
    if (std::strcmp(name, kTooltipClass) == 0) return Kind::Tooltip;
    uint32_t style = uint32_t(GetWindowLongPtr(hwnd, GWL_STYLE));
    bool dialogClass = std::strcmp(name, "#32770") == 0 || std::strcmp(name, kMessageBoxClass) == 0;
    if ((style & WS_CAPTION) == WS_CAPTION && (GetWindow(hwnd, GW_OWNER) || dialogClass)) return Kind::Dialog;
    return Kind::Frame;
}

bool PlacedByProgram(Kind kind) { return kind == Kind::Menu || kind == Kind::Dropdown || kind == Kind::Tooltip; }

bool Grabs(Kind kind) { return kind == Kind::Menu || kind == Kind::Dropdown; }

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The program's name, which window managers and task bars group windows by.
std::string ProgramName() {
    char path[4096] = {};
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string name = n > 0 ? std::string(path, size_t(n)) : std::string("z5");
    return name.substr(name.find_last_of('/') + 1);
}

DisplayLostHandler g_displayLost = nullptr;

using Clock = std::chrono::steady_clock;

// A paste from another program: what it may bring in at most, how long one
// answer of the owner (a reply, a chunk) may take, and how long the whole
// text may take. The program takes no input meanwhile, so an owner that
// keeps a transfer going (a trickle of chunks, or chunks without end) must
// not hold it for longer than that.
constexpr size_t kPasteLimit = size_t(64) << 20;
constexpr auto kPatience = std::chrono::milliseconds(1000);
constexpr auto kPasteDeadline = std::chrono::milliseconds(3000);

struct XWin {
    ::Window window = 0;
    Kind kind = Kind::Frame;
    RECT known{0, 0, 0, 0}; // the place the X window has, as far as we know
    bool mapped = false;
    bool everMapped = false;
    bool above = false; // kept above other windows by the window manager
    // Maximized as the program last asked the window manager to, and as the
    // window manager last said it is.
    bool maximized = false;
    bool maximizedByManager = false;
    RECT normal{0, 0, 0, 0}; // the place it had when last known not to be maximized
    std::string title;
    XIC ic = nullptr;
};

class X11Presenter : public Presenter {
public:
    explicit X11Presenter(Display* display) : display_(display) {
        auto atom = [display](const char* name) { return XInternAtom(display, name, False); };
        deleteAtom_ = atom("WM_DELETE_WINDOW");
        protocols_ = atom("WM_PROTOCOLS");
        utf8_ = atom("UTF8_STRING");
        netName_ = atom("_NET_WM_NAME");
        netIconName_ = atom("_NET_WM_ICON_NAME");
        netPid_ = atom("_NET_WM_PID");
        netIcon_ = atom("_NET_WM_ICON");
        netType_ = atom("_NET_WM_WINDOW_TYPE");
        netState_ = atom("_NET_WM_STATE");
        stateAbove_ = atom("_NET_WM_STATE_ABOVE");
        stateMaximizedVert_ = atom("_NET_WM_STATE_MAXIMIZED_VERT");
        stateMaximizedHorz_ = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
        motifHints_ = atom("_MOTIF_WM_HINTS");
        workArea_ = atom("_NET_WORKAREA");
        frameExtents_ = atom("_NET_FRAME_EXTENTS");
        currentDesktop_ = atom("_NET_CURRENT_DESKTOP");
        typeNormal_ = atom("_NET_WM_WINDOW_TYPE_NORMAL");
        typeDialog_ = atom("_NET_WM_WINDOW_TYPE_DIALOG");
        typeMenu_ = atom("_NET_WM_WINDOW_TYPE_POPUP_MENU");
        typeDropdown_ = atom("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU");
        typeTooltip_ = atom("_NET_WM_WINDOW_TYPE_TOOLTIP");
        xdndAware_ = atom("XdndAware");
        xdndEnter_ = atom("XdndEnter");
        xdndPosition_ = atom("XdndPosition");
        xdndStatus_ = atom("XdndStatus");
        xdndDrop_ = atom("XdndDrop");
        xdndLeave_ = atom("XdndLeave");
        xdndFinished_ = atom("XdndFinished");
        xdndSelection_ = atom("XdndSelection");
        xdndActionCopy_ = atom("XdndActionCopy");
        uriList_ = atom("text/uri-list");
        dropProperty_ = atom("Z5_DROP");
        clipboard_ = atom("CLIPBOARD");
        targets_ = atom("TARGETS");
        textTarget_ = atom("TEXT");
        incr_ = atom("INCR");
        selectionProperty_ = atom("Z5_SELECTION");
        // The selections are held, asked for and received by a window of their own.
        XSetWindowAttributes selectionAttributes{};
        selectionAttributes.event_mask = PropertyChangeMask;
        selectionWindow_ = XCreateWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, 0, InputOnly,
                                         CopyFromParent, CWEventMask, &selectionAttributes);
        program_ = ProgramName();
        // The windows are laid out on the display's screen (its size follows
        // a change of the screen's resolution); the size the system had
        // comes back when the presenter goes.
        unattachedScreen_ = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        // Its monitors, and the work area the window manager leaves beside
        // its panels, followed as they change.
        XSelectInput(display_, DefaultRootWindow(display_), StructureNotifyMask | PropertyChangeMask);
        int randrError = 0, major = 0, minor = 0;
        if (XRRQueryExtension(display_, &randrEvent_, &randrError) && XRRQueryVersion(display_, &major, &minor) &&
            (major > 1 || (major == 1 && minor >= 5))) {
            randrMonitors_ = true;
            XRRSelectInput(display_, DefaultRootWindow(display_), RRScreenChangeNotifyMask);
        }
        SetScreenSize(DisplayWidth(display_, DefaultScreen(display_)),
                      DisplayHeight(display_, DefaultScreen(display_)));
        ReadMonitors();
        AskFrameExtents();
        // Characters through the input method when there is one (dead keys
        // and composed characters), else from the key symbols alone.
        XSetLocaleModifiers("");
        im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
        if (!im_) {
            XSetLocaleModifiers("@im=none");
            im_ = XOpenIM(display_, nullptr, nullptr, nullptr);
        }
        AddInputSource(ConnectionNumber(display_), &X11Presenter::Readable, this);
        EnumWindows(
            [](HWND h, LPARAM self) {
                reinterpret_cast<X11Presenter*>(self)->WindowCreated(h);
                return true;
            },
            reinterpret_cast<LPARAM>(this));
    }

    ~X11Presenter() override {
        RemoveInputSource(ConnectionNumber(display_));
        for (auto& [hwnd, w] : windows_) {
            if (w.ic) XDestroyIC(w.ic);
            XDestroyWindow(display_, w.window);
        }
        if (im_) XCloseIM(im_);
        XDestroyWindow(display_, selectionWindow_);
        XCloseDisplay(display_);
        SetScreenSize(int(unattachedScreen_.cx), int(unattachedScreen_.cy));
        SetMonitors({});
        SetWindowFrame(RECT{});
    }

    Display* display() const { return display_; }

    void WindowCreated(HWND hwnd) override {
        if (windows_.count(hwnd)) return;
        RECT r;
        GetWindowRect(hwnd, &r);
        int screen = DefaultScreen(display_);
        XWin w;
        w.kind = KindOf(hwnd);
        XSetWindowAttributes attributes{};
        attributes.background_pixel = WhitePixel(display_, screen);
        attributes.override_redirect = PlacedByProgram(w.kind) ? True : False;
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                LeaveWindowMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask |
                                FocusChangeMask | (PlacedByProgram(w.kind) ? 0 : PropertyChangeMask);
        w.window = XCreateWindow(display_, RootWindow(display_, screen), r.left, r.top,
                                 unsigned(std::max(1, r.right - r.left)), unsigned(std::max(1, r.bottom - r.top)),
                                 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
        w.known = w.normal = r;
        Atom type = w.kind == Kind::Menu       ? typeMenu_
                    : w.kind == Kind::Dropdown ? typeDropdown_
                    : w.kind == Kind::Tooltip  ? typeTooltip_
                    : w.kind == Kind::Dialog   ? typeDialog_
                                               : typeNormal_;
        XChangeProperty(display_, w.window, netType_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&type), 1);
        long pid = long(getpid());
        XChangeProperty(display_, w.window, netPid_, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
        if (HWND owner = GetWindow(hwnd, GW_OWNER); owner && w.kind != Kind::Frame) {
            auto it = windows_.find(GetAncestorRoot(owner));
            if (it != windows_.end()) XSetTransientForHint(display_, w.window, it->second.window);
        }
        if (!PlacedByProgram(w.kind)) {
            XSetWMProtocols(display_, w.window, &deleteAtom_, 1);
            // Files may be dropped on it (drag-and-drop protocol version 5).
            unsigned long version = 5;
            XChangeProperty(display_, w.window, xdndAware_, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&version), 1);
            SetIcon(w.window);
        }
        // The class, the machine, the hints; the title follows.
        std::string className = program_;
        if (!className.empty()) className[0] = char(std::toupper(static_cast<unsigned char>(className[0])));
        XClassHint classHint{program_.data(), className.data()};
        XWMHints wmHints{};
        wmHints.flags = InputHint | StateHint;
        wmHints.input = True;
        wmHints.initial_state = NormalState;
        // A window made without a place is placed by the window manager.
        XSizeHints* sizeHints = PlaceHints(hwnd, w.kind, r, WindowPlacedByDefault(hwnd) ? 0 : PPosition);
        Xutf8SetWMProperties(display_, w.window, nullptr, nullptr, nullptr, 0, sizeHints, &wmHints, &classHint);
        XFree(sizeHints);
        if (im_)
            w.ic = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, w.window,
                             XNFocusWindow, w.window, nullptr);
        windows_[hwnd] = w;
        hwnds_[w.window] = hwnd;
        SetTitle(hwnd, windows_[hwnd]);
        WindowChanged(hwnd);
    }

    // Size hints of a window at r; positions are those of the window itself,
    // not of the frame around it (position: PPosition or USPosition). A
    // dialog without a sizing border has its size as smallest and largest
    // size, so that the window manager offers it no resizing, maximizing or
    // minimizing. Freed with XFree.
    static XSizeHints* PlaceHints(HWND hwnd, Kind kind, const RECT& r, long position) {
        XSizeHints* hints = XAllocSizeHints();
        hints->flags = position | PSize | PWinGravity;
        hints->x = r.left;
        hints->y = r.top;
        hints->width = std::max(1, int(r.right - r.left));
        hints->height = std::max(1, int(r.bottom - r.top));
        hints->win_gravity = StaticGravity;
        if (kind == Kind::Dialog && !(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_THICKFRAME)) {
            hints->flags |= PMinSize | PMaxSize;
            hints->min_width = hints->max_width = hints->width;
            hints->min_height = hints->max_height = hints->height;
        } else if (const SIZE least = MinimumWindowSize(hwnd); least.cx > 0 || least.cy > 0) {
            // Never more than its monitor's work area: a window manager keeps
            // to the smallest size even where that passes the screen's edge.
            const RECT work = MonitorOf(r, GetMonitors()).work;
            hints->flags |= PMinSize;
            hints->min_width = std::clamp(int(least.cx), 1, std::max(1, int(work.right - work.left)));
            hints->min_height = std::clamp(int(least.cy), 1, std::max(1, int(work.bottom - work.top)));
        }
        return hints;
    }

    void WindowDestroyed(HWND hwnd) override {
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) return;
        if (Grabs(it->second.kind)) Ungrab(hwnd);
        HandOnKeyboard(hwnd, it->second);
        hwnds_.erase(it->second.window);
        if (it->second.ic) XDestroyIC(it->second.ic);
        XDestroyWindow(display_, it->second.window);
        windows_.erase(it);
        XFlush(display_);
        TakeQueued();
    }

    void WindowChanged(HWND hwnd) override {
        auto it = windows_.find(hwnd);
        if (it == windows_.end() || placing_ == hwnd) return;
        XWin& w = it->second;
        bool visible = IsWindowVisible(hwnd);
        // A dialog first shows centred on its owner.
        if (visible && !w.everMapped && w.kind == Kind::Dialog) CentreOnOwner(hwnd);
        RECT r;
        GetWindowRect(hwnd, &r);
        const bool resized = r.right - r.left != w.known.right - w.known.left ||
                             r.bottom - r.top != w.known.bottom - w.known.top;
        if (resized && w.kind == Kind::Dialog && w.everMapped) {
            // The fixed size moves with the program's own resizing.
            XSizeHints* hints = PlaceHints(hwnd, w.kind, r, USPosition);
            XSetWMNormalHints(display_, w.window, hints);
            XFree(hints);
        }
        const bool managed = !PlacedByProgram(w.kind);
        const bool above = managed && (GetWindowLongPtr(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        const bool maximized = managed && IsZoomed(hwnd);
        // Once mapped, a change of state is asked of the window manager (a
        // window manager that does not know the state just ignores the
        // request), before a change of place: a restore gives back the
        // place from before, and then the program's own place follows.
        if (w.mapped && visible) {
            if (above != w.above) AskState(w, above, stateAbove_);
            if (maximized != w.maximized) AskState(w, maximized, stateMaximizedVert_, stateMaximizedHorz_);
            w.above = above;
            w.maximized = maximized;
        }
        // The place of a maximized window is the window manager's. One that
        // is not yet shown stands at its place from before, which the window
        // manager keeps for a restore once it has maximized it.
        RECT place = r;
        if (maximized && !w.mapped) GetNormalPlace(hwnd, &place);
        if (!(maximized && w.mapped)) {
            if (!Same(place, w.known) && syncing_ != hwnd) {
                // A change of size alone leaves the place to the window manager
                // (which may have put the window elsewhere than it was made).
                if (place.left == w.known.left && place.top == w.known.top)
                    XResizeWindow(display_, w.window, unsigned(std::max(1, place.right - place.left)),
                                  unsigned(std::max(1, place.bottom - place.top)));
                else
                    XMoveResizeWindow(display_, w.window, place.left, place.top,
                                      unsigned(std::max(1, place.right - place.left)),
                                      unsigned(std::max(1, place.bottom - place.top)));
            }
            w.known = w.normal = place;
        }
        SetTitle(hwnd, w);
        if (visible && !w.mapped) {
            if (w.kind == Kind::Dialog) {
                // Where the program put it, not where the window manager would.
                XSizeHints* hints = PlaceHints(hwnd, w.kind, r, USPosition);
                XSetWMNormalHints(display_, w.window, hints);
                XFree(hints);
                // A dialog of fixed size may be moved and closed only (window
                // managers that read the Motif hints drop their other buttons).
                if (!(GetWindowLongPtr(hwnd, GWL_STYLE) & WS_THICKFRAME)) {
                    long motif[5] = {1 /* functions given */, 4 /* move */ | 32 /* close */, 0, 0, 0};
                    XChangeProperty(display_, w.window, motifHints_, motifHints_, 32, PropModeReplace,
                                    reinterpret_cast<unsigned char*>(motif), 5);
                }
            }
            if (w.kind == Kind::Frame) {
                // Its smallest size is known once its contents are.
                XSizeHints* hints =
                    PlaceHints(hwnd, w.kind, place, WindowPlacedByDefault(hwnd) ? 0 : PPosition);
                XSetWMNormalHints(display_, w.window, hints);
                XFree(hints);
            }
            // Before it is mapped, the state is the window's own property.
            std::vector<Atom> state;
            if (above) state.push_back(stateAbove_);
            if (maximized) state.insert(state.end(), {stateMaximizedVert_, stateMaximizedHorz_});
            if (!state.empty())
                XChangeProperty(display_, w.window, netState_, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(state.data()), int(state.size()));
            else if (w.above || w.maximized)
                XDeleteProperty(display_, w.window, netState_);
            w.above = above;
            w.maximized = maximized;
            XMapRaised(display_, w.window);
            w.mapped = w.everMapped = true;
            if (Grabs(w.kind)) Grab(hwnd);
        } else if (!visible && w.mapped) {
            if (Grabs(w.kind)) Ungrab(hwnd);
            HandOnKeyboard(hwnd, w);
            XUnmapWindow(display_, w.window);
            w.mapped = false;
        }
        XFlush(display_);
        Show(hwnd);
        TakeQueued();
    }

    void WindowPainted(HWND hwnd, const RECT& rect) override {
        Show(hwnd, &rect);
        TakeQueued();
    }

    void SelectionOwned(Selection which) override {
        XSetSelectionOwner(display_, SelectionAtom(which), selectionWindow_, lastTime_);
        XFlush(display_);
    }

    bool ReadSelection(Selection which, std::string& utf8, size_t most) override;

    // The display is gone: nothing may be asked of it any more.
    void Lost() { lost_ = true; }

private:
    // The display's monitors (RandR's, the primary first; the screen alone
    // without them), each with the part of the window manager's work area
    // (of the desktop shown) that lies on it.
    void ReadMonitors() {
        const ::Window root = DefaultRootWindow(display_);
        const RECT screen{0, 0, DisplayWidth(display_, DefaultScreen(display_)),
                          DisplayHeight(display_, DefaultScreen(display_))};
        std::vector<Monitor> monitors;
        if (randrMonitors_) {
            int count = 0;
            if (XRRMonitorInfo* info = XRRGetMonitors(display_, root, True, &count)) {
                for (int i = 0; i < count; ++i) {
                    const RECT area{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height};
                    monitors.insert(info[i].primary ? monitors.begin() : monitors.end(), Monitor{area, area});
                }
                XRRFreeMonitors(info);
            }
        }
        if (monitors.empty()) monitors.push_back(Monitor{screen, screen});
        const std::vector<long> desktop = CardinalsOf(root, currentDesktop_);
        const std::vector<long> areas = CardinalsOf(root, workArea_);
        const size_t at = 4 * size_t(desktop.empty() || desktop[0] < 0 ? 0 : desktop[0]);
        if (areas.size() >= at + 4 && areas[at + 2] > 0 && areas[at + 3] > 0) {
            const RECT work{int32_t(areas[at]), int32_t(areas[at + 1]), int32_t(areas[at] + areas[at + 2]),
                            int32_t(areas[at + 1] + areas[at + 3])};
            for (Monitor& m : monitors) m.work = work; // SetMonitors cuts it to the monitor
        }
        SetMonitors(monitors);
    }

    // The frame the window manager puts around a window, asked of it for a
    // window that is not shown; one that does not answer within a moment
    // tells it once a frame of the program shows (FrameExtentsOf).
    void AskFrameExtents() {
        const ::Window root = DefaultRootWindow(display_);
        if (CardinalsOf(root, XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW).empty()) return;
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        const ::Window probe = XCreateWindow(display_, root, 0, 0, 100, 100, 0, CopyFromParent, InputOutput,
                                             CopyFromParent, CWEventMask, &attributes);
        XChangeProperty(display_, probe, netType_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&typeNormal_), 1);
        XEvent ask{};
        ask.xclient.type = ClientMessage;
        ask.xclient.window = probe;
        ask.xclient.message_type = XInternAtom(display_, "_NET_REQUEST_FRAME_EXTENTS", False);
        ask.xclient.format = 32;
        XSendEvent(display_, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ask);
        XFlush(display_);
        const auto deadline = Clock::now() + std::chrono::milliseconds(250);
        for (XEvent event; Clock::now() < deadline;) {
            if (XCheckTypedWindowEvent(display_, probe, PropertyNotify, &event)) {
                if (event.xproperty.atom == frameExtents_) break;
                continue;
            }
            pollfd p{ConnectionNumber(display_), POLLIN, 0};
            poll(&p, 1, 10);
        }
        FrameExtentsOf(probe);
        XDestroyWindow(display_, probe);
        XFlush(display_);
    }

    // The frame the window manager has put around a window, when it has.
    void FrameExtentsOf(::Window window) {
        const std::vector<long> sides = CardinalsOf(window, frameExtents_); // left, right, top, bottom
        if (sides.size() == 4)
            SetWindowFrame(RECT{int32_t(sides[0]), int32_t(sides[2]), int32_t(sides[1]), int32_t(sides[3])});
    }

    // A window's property of 32-bit numbers (CARDINAL unless another type
    // is named); empty when it has none.
    std::vector<long> CardinalsOf(::Window window, Atom property, Atom wanted = XA_CARDINAL) {
        std::vector<long> out;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window, property, 0, 1024, False, wanted, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            if (format == 32) out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
            XFree(data);
        }
        return out;
    }

    // Asks the window manager to add or remove states of a mapped window.
    void AskState(const XWin& w, bool add, Atom first, Atom second = 0) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = w.window;
        event.xclient.message_type = netState_;
        event.xclient.format = 32;
        event.xclient.data.l[0] = add ? 1 : 0;
        event.xclient.data.l[1] = long(first);
        event.xclient.data.l[2] = long(second);
        event.xclient.data.l[3] = 1; // from an application
        XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
    }

    // The window manager's state of a shown managed window, as the window's
    // property holds it now: when the window manager maximized the window
    // or took it back (the user did, by its title bar, its keys or a task
    // bar), the window takes the state, with the place it had before as
    // the one a restore gives back.
    void FollowState(HWND hwnd, XWin& w) {
        if (!w.mapped || PlacedByProgram(w.kind)) return;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool vertical = false, horizontal = false;
        if (XGetWindowProperty(display_, w.window, netState_, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            if (format == 32)
                for (unsigned long i = 0; i < count; ++i) {
                    const Atom a = Atom(reinterpret_cast<unsigned long*>(data)[i]);
                    vertical = vertical || a == stateMaximizedVert_;
                    horizontal = horizontal || a == stateMaximizedHorz_;
                }
            XFree(data);
        }
        const bool maximized = vertical && horizontal;
        if (maximized == w.maximizedByManager) return;
        w.maximizedByManager = w.maximized = maximized;
        syncing_ = hwnd;
        SetMaximisedByDesktop(hwnd, maximized, w.normal);
        syncing_ = nullptr;
    }

    void SetTitle(HWND hwnd, XWin& w) {
        if (PlacedByProgram(w.kind)) return;
        std::string title = CodePageToUtf8(WindowText(hwnd));
        if (title == w.title && w.everMapped) return;
        w.title = title;
        Xutf8SetWMProperties(display_, w.window, title.c_str(), title.c_str(), nullptr, 0, nullptr, nullptr,
                             nullptr);
        for (Atom name : {netName_, netIconName_})
            XChangeProperty(display_, w.window, name, utf8_, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
    }

    // A sheet with a drawing on it, in the sizes task bars and title bars use.
    void SetIcon(::Window window) {
        std::vector<unsigned long> data;
        for (int size : {16, 32, 48}) {
            cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
            cairo_t* cr = cairo_create(s);
            cairo_scale(cr, size / 16.0, size / 16.0);
            cairo_rectangle(cr, 2.5, 1.5, 11, 13);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            cairo_arc(cr, 8, 7, 3.2, 0, 6.2832);
            cairo_set_source_rgb(cr, 0.0, 0.6, 0.75);
            cairo_set_line_width(cr, 1.6);
            cairo_stroke(cr);
            cairo_move_to(cr, 4, 12);
            cairo_line_to(cr, 12, 12);
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            cairo_destroy(cr);
            cairo_surface_flush(s);
            data.push_back(unsigned(size));
            data.push_back(unsigned(size));
            const unsigned char* pixels = cairo_image_surface_get_data(s);
            int stride = cairo_image_surface_get_stride(s);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    uint32_t p;
                    std::memcpy(&p, pixels + y * stride + x * 4, 4);
                    data.push_back(p);
                }
            cairo_surface_destroy(s);
        }
        XChangeProperty(display_, window, netIcon_, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(data.data()), int(data.size()));
    }

    // A shown window that has the keyboard is going (hidden or destroyed):
    // the keyboard goes at once to the nearest of its owners that is shown,
    // where the window manager would give it a moment later. A key typed in
    // between would reach no window of the program and be lost (the second
    // Escape of two that close a box and then the dialog under it).
    void HandOnKeyboard(HWND hwnd, const XWin& w) {
        if (PlacedByProgram(w.kind) || !w.mapped) return;
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        if (focus != w.window) return;
        for (HWND owner = GetWindow(hwnd, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER)) {
            owner = GetAncestorRoot(owner);
            auto it = windows_.find(owner);
            if (it == windows_.end() || !it->second.mapped || PlacedByProgram(it->second.kind)) continue;
            // An owner the window manager does not show (minimized, or not
            // yet framed) cannot take it: the server refuses, and that is
            // all; the window manager then gives the keyboard where it will.
            XSync(display_, False);
            XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
            XSetInputFocus(display_, it->second.window, RevertToParent, lastTime_);
            XSync(display_, False);
            XSetErrorHandler(previous);
            return;
        }
    }

    void CentreOnOwner(HWND hwnd) {
        HWND owner = GetWindow(hwnd, GW_OWNER);
        if (!owner) return;
        owner = GetAncestorRoot(owner);
        if (!IsWindowVisible(owner)) return;
        RECT o, r;
        GetWindowRect(owner, &o);
        GetWindowRect(hwnd, &r);
        int width = r.right - r.left, height = r.bottom - r.top;
        int screenWidth = DisplayWidth(display_, DefaultScreen(display_));
        int screenHeight = DisplayHeight(display_, DefaultScreen(display_));
        int x = std::clamp((o.left + o.right - width) / 2, 0, std::max(0, screenWidth - width));
        int y = std::clamp((o.top + o.bottom - height) / 2, 0, std::max(0, screenHeight - height));
        if (x == r.left && y == r.top) return;
        placing_ = hwnd;
        SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        placing_ = nullptr;
    }

    // An open menu takes the pointer and the keyboard, a dropped list the
    // pointer (the keys stay with its box): a click anywhere else, on
    // another program's window, the desktop or a window's frame too, reaches
    // it and closes it.
    void Grab(HWND hwnd) {
        grabs_.erase(std::remove(grabs_.begin(), grabs_.end(), hwnd), grabs_.end());
        grabs_.push_back(hwnd);
        GrabFor(hwnd);
    }

    void GrabFor(HWND hwnd) {
        const XWin& w = windows_[hwnd];
        XSync(display_, False); // mapped: a grab needs a viewable window
        for (int tries = 0; tries < 20; ++tries) {
            int pointer = XGrabPointer(display_, w.window, True,
                                       ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                                       GrabModeAsync, None, None, CurrentTime);
            int keyboard = w.kind != Kind::Menu
                               ? GrabSuccess
                               : XGrabKeyboard(display_, w.window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
            if (pointer == GrabSuccess && keyboard == GrabSuccess) break;
            usleep(5000); // another client's grab ends a moment later
        }
        XFlush(display_);
    }

    void Ungrab(HWND hwnd) {
        auto at = std::find(grabs_.begin(), grabs_.end(), hwnd);
        if (at == grabs_.end()) return;
        bool last = at + 1 == grabs_.end();
        grabs_.erase(at);
        if (!last) return;
        // A closed sub-menu gives the grab back to the menu it came from.
        while (!grabs_.empty() && !windows_.count(grabs_.back())) grabs_.pop_back();
        if (!grabs_.empty() && windows_[grabs_.back()].mapped) {
            GrabFor(grabs_.back());
            return;
        }
        XUngrabPointer(display_, CurrentTime);
        XUngrabKeyboard(display_, CurrentTime);
        XFlush(display_);
    }

    // Copies the window's composed picture to its X window: only the damaged
    // rectangle when one is given.
    void Show(HWND hwnd, const RECT* damage = nullptr) {
        auto it = windows_.find(hwnd);
        if (it == windows_.end() || !IsWindowVisible(hwnd)) return;
        if (damage && (damage->right <= damage->left || damage->bottom <= damage->top)) return;
        cairo_surface_t* picture = RenderWindow(hwnd);
        if (!picture) return;
        int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
        int screen = DefaultScreen(display_);
        if (damage && PutRectangle(it->second.window, picture, *damage)) {
            cairo_surface_destroy(picture);
            XFlush(display_);
            return;
        }
        cairo_surface_t* target =
            cairo_xlib_surface_create(display_, it->second.window, DefaultVisual(display_, screen), width, height);
        cairo_t* cr = cairo_create(target);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
        cairo_surface_destroy(target);
        cairo_surface_destroy(picture);
        XFlush(display_);
    }

    // Copies a rectangle of the picture to the window as it is, on a true
    // colour screen of 24 bits (the picture's pixels are the screen's);
    // false elsewhere, where cairo converts the whole picture.
    bool PutRectangle(::Window window, cairo_surface_t* picture, const RECT& damage) {
        int screen = DefaultScreen(display_);
        Visual* visual = DefaultVisual(display_, screen);
        if (DefaultDepth(display_, screen) != 24 || visual->c_class != TrueColor || visual->red_mask != 0xFF0000 ||
            visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF)
            return false;
        cairo_surface_flush(picture);
        int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
        int left = std::max(0, int(damage.left)), top = std::max(0, int(damage.top));
        int right = std::min(width, int(damage.right)), bottom = std::min(height, int(damage.bottom));
        if (right <= left || bottom <= top) return true;
        XImage* image = XCreateImage(display_, visual, 24, ZPixmap, 0,
                                     reinterpret_cast<char*>(cairo_image_surface_get_data(picture)), unsigned(width),
                                     unsigned(height), 32, cairo_image_surface_get_stride(picture));
        if (!image) return false;
        const uint32_t probe = 1;
        image->byte_order = *reinterpret_cast<const unsigned char*>(&probe) == 1 ? LSBFirst : MSBFirst; // the host's
        XPutImage(display_, window, DefaultGC(display_, screen), image, left, top, left, top, unsigned(right - left),
                  unsigned(bottom - top));
        image->data = nullptr; // the picture's, freed with it
        XDestroyImage(image);
        return true;
    }

    // Requests that wait for replies make Xlib queue the events that come
    // meanwhile, and the connection then shows nothing more to read: those
    // are taken at once.
    void TakeQueued() {
        if (XEventsQueued(display_, QueuedAlready) > 0) Drain();
    }

    static void Readable(int, void* context) { static_cast<X11Presenter*>(context)->Drain(); }

    void Drain() {
        if (draining_) return; // a Show inside the loop below leaves the rest to it
        draining_ = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{draining_};
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            // The input method's: dead keys and the parts of composed characters.
            if (XFilterEvent(&event, None)) continue;
            // Another keyboard layout: the keys are looked up anew.
            if (event.type == MappingNotify) {
                XRefreshKeyboardMapping(&event.xmapping);
                continue;
            }
            if (event.type == SelectionRequest) {
                AnswerSelectionRequest(event.xselectionrequest);
                continue;
            }
            if (event.type == SelectionClear) {
                if (event.xselectionclear.window == selectionWindow_)
                    SelectionTakenAway(event.xselectionclear.selection == clipboard_ ? Selection::Clipboard
                                                                                     : Selection::Primary);
                continue;
            }
            if (event.type == KeyPress || event.type == KeyRelease) lastTime_ = event.xkey.time;
            if (event.type == ButtonPress || event.type == ButtonRelease) lastTime_ = event.xbutton.time;
            if (event.type == ConfigureNotify && event.xconfigure.window == DefaultRootWindow(display_)) {
                SetScreenSize(event.xconfigure.width, event.xconfigure.height);
                ReadMonitors();
                continue;
            }
            if (randrMonitors_ && event.type == randrEvent_ + RRScreenChangeNotify) {
                XRRUpdateConfiguration(&event);
                ReadMonitors();
                continue;
            }
            if (event.type == PropertyNotify && event.xproperty.window == DefaultRootWindow(display_)) {
                if (event.xproperty.atom == workArea_ || event.xproperty.atom == currentDesktop_) ReadMonitors();
                continue;
            }
            auto it = hwnds_.find(event.xany.window);
            if (it == hwnds_.end()) continue;
            HWND hwnd = it->second;
            RECT r;
            GetWindowRect(hwnd, &r);
            switch (event.type) {
            case Expose:
                if (event.xexpose.count == 0) Show(hwnd);
                break;
            case ButtonPress:
            case ButtonRelease: {
                POINT at{r.left + event.xbutton.x, r.top + event.xbutton.y};
                // Buttons 4 and 5 are the wheel's notches away from and towards the user.
                if (event.xbutton.button == 4 || event.xbutton.button == 5) {
                    if (event.type == ButtonPress)
                        InjectWheel(at, event.xbutton.button == 4 ? 120 : -120, Keys(event.xbutton.state));
                    break;
                }
                static const UINT kDown[] = {0, WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
                static const UINT kUp[] = {0, WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
                if (event.xbutton.button < 1 || event.xbutton.button > 3) break;
                UINT message =
                    event.type == ButtonPress ? kDown[event.xbutton.button] : kUp[event.xbutton.button];
                // The state is the one before the event: the button itself is added.
                WPARAM keys = Keys(event.xbutton.state) & ~WPARAM(MK_LBUTTON | MK_MBUTTON | MK_RBUTTON);
                static const WPARAM kButton[] = {0, MK_LBUTTON, MK_MBUTTON, MK_RBUTTON};
                WPARAM held = Keys(event.xbutton.state) & WPARAM(MK_LBUTTON | MK_MBUTTON | MK_RBUTTON);
                if (event.type == ButtonPress)
                    held |= kButton[event.xbutton.button];
                else
                    held &= ~kButton[event.xbutton.button];
                Mouse(hwnd, message, at, keys | held, uint32_t(event.xbutton.time));
                break;
            }
            case MotionNotify:
                Mouse(hwnd, WM_MOUSEMOVE, {r.left + event.xmotion.x, r.top + event.xmotion.y},
                      Keys(event.xmotion.state));
                break;
            case LeaveNotify:
                // The pointer went elsewhere on the desktop: the program's
                // cursor is no longer over this window (a tooltip goes).
                if (event.xcrossing.mode == NotifyNormal && !GetCapture())
                    SetCursorPos(event.xcrossing.x_root, event.xcrossing.y_root);
                break;
            case KeyPress:
            case KeyRelease: Key(hwnd, event.xkey); break;
            case ConfigureNotify: Configured(hwnd, event.xconfigure); break;
            case PropertyNotify:
                if (event.xproperty.atom == netState_) {
                    auto found = windows_.find(hwnd);
                    if (found != windows_.end()) FollowState(hwnd, found->second);
                }
                // The frame of a window as the user places it (a maximized
                // one may have less).
                if (event.xproperty.atom == frameExtents_ && event.xproperty.state == PropertyNewValue &&
                    KindOf(hwnd) == Kind::Frame && !IsZoomed(hwnd))
                    FrameExtentsOf(event.xany.window);
                break;
            case FocusOut:
                // The keyboard went to another program (or the desktop): a
                // dropped list of the window closes. A grab's passing focus
                // (a menu's, the window manager's) is no such move.
                if ((event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed) &&
                    event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer)
                    ui_detail::CancelPopupCapture(hwnd);
                break;
            case ClientMessage:
                if (event.xclient.message_type == xdndEnter_ || event.xclient.message_type == xdndPosition_ ||
                    event.xclient.message_type == xdndDrop_ || event.xclient.message_type == xdndLeave_)
                    DragAndDrop(hwnd, event.xany.window, event.xclient);
                else if (event.xclient.message_type == protocols_ && Atom(event.xclient.data.l[0]) == deleteAtom_)
                    PostMessage(hwnd, WM_CLOSE, 0, 0);
                break;
            case SelectionNotify:
                if (event.xselection.property == dropProperty_) Dropped(hwnd, event.xany.window);
                break;
            default: break;
            }
            if (lost_) return;
        }
    }

    // Mouse input at a screen point; a press outside every window of the
    // program (while a menu holds the pointer) goes to the window the event
    // came to, so that the menu sees it and closes.
    void Mouse(HWND hwnd, UINT message, POINT at, WPARAM keys, uint32_t time = 0) {
        if (GetCapture() || WindowFromPoint(at)) {
            InjectMouse(message, at, keys, time); // at the server's time: a double-click is the user's
            return;
        }
        SetCursorPos(at.x, at.y);
        ui_detail::QueueMouseInput(hwnd, message, keys, at, time);
    }

    // The window manager moved or resized the window (a maximize, a drag of
    // its frame): the window takes its new place at once, and lays itself
    // out for the new size.
    void Configured(HWND hwnd, const XConfigureEvent& c) {
        auto it = windows_.find(hwnd);
        if (it == windows_.end() || PlacedByProgram(it->second.kind)) return;
        int x = 0, y = 0;
        ::Window child;
        if (c.send_event) {
            x = c.x;
            y = c.y;
        } else if (!XTranslateCoordinates(display_, it->second.window, DefaultRootWindow(display_), 0, 0, &x, &y,
                                          &child)) {
            return;
        }
        RECT now{x, y, x + c.width, y + c.height};
        // A maximize or restore is seen before the place it brings.
        FollowState(hwnd, it->second);
        RECT r;
        GetWindowRect(hwnd, &r);
        it->second.known = now;
        if (!it->second.maximizedByManager && !IsZoomed(hwnd)) it->second.normal = now;
        if (Same(now, r)) return;
        syncing_ = hwnd;
        SetWindowPos(hwnd, nullptr, x, y, c.width, c.height, SWP_NOZORDER | SWP_NOACTIVATE);
        syncing_ = nullptr;
    }

    void Key(HWND, XKeyEvent& key) {
        bool press = key.type == KeyPress;
        KeySym sym = 0;
        std::string utf8;
        char buffer[64] = {};
        auto w = std::find_if(windows_.begin(), windows_.end(),
                              [&](const auto& entry) { return entry.second.window == key.window; });
        XIC ic = w != windows_.end() ? w->second.ic : nullptr;
        if (press && ic) {
            Status status = 0;
            int n = Xutf8LookupString(ic, &key, buffer, int(sizeof buffer - 1), &sym, &status);
            if ((status == XLookupChars || status == XLookupBoth) && n > 0) utf8.assign(buffer, size_t(n));
        } else {
            XLookupString(&key, buffer, int(sizeof buffer - 1), &sym, nullptr);
            if (press) {
                char32_t c = KeysymCharacter(sym);
                // Ctrl with a letter gives its control character.
                if ((key.state & ControlMask) && ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z')))
                    c = char32_t(c & 0x1F);
                if (c) utf8 = Utf16ToUtf8(std::u16string(1, char16_t(c)));
            }
        }
        // The key's own virtual key: the keypad's by what NumLock makes of
        // it, any other by the symbol of its first level.
        KeySym first = XLookupKeysym(&key, 0);
        int vk = KeysymVirtualKey(IsKeypadKey(sym) ? sym : first, key.keycode);
        if (!vk && sym) vk = KeysymVirtualKey(sym, key.keycode);
        bool modifier = vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU;
        if (!modifier) {
            // Modifiers pressed while another program had the keyboard.
            SyncKeyState(VK_SHIFT, key.state & ShiftMask);
            SyncKeyState(VK_CONTROL, key.state & ControlMask);
            SyncKeyState(VK_MENU, key.state & Mod1Mask);
        }
        int character = -1;
        if (press) {
            character = 0; // none: a dead key, F1, an arrow
            if (!utf8.empty()) {
                std::string text = Utf8ToCodePage(utf8, AnsiCodePage());
                // One character the code page has; others cannot be typed.
                if (text.size() == 1 && (text != "?" || utf8 == "?")) character = static_cast<unsigned char>(text[0]);
            }
        }
        if (!vk && character <= 0) return;
        InjectKey(vk, press, character);
    }

    // The receiving side of the drag-and-drop protocol: every position is
    // accepted as a copy; a drop asks the source for its URI list, which
    // arrives as a SelectionNotify (Dropped).
    void DragAndDrop(HWND, ::Window window, const XClientMessageEvent& message) {
        ::Window source = ::Window(message.data.l[0]);
        if (message.message_type == xdndPosition_) {
            int x = int(uint32_t(message.data.l[2]) >> 16), y = int(message.data.l[2] & 0xFFFF);
            dropPoint_ = {x, y};
            // Accepted, as a copy.
            SendClientMessage(source, xdndStatus_, {long(window), 1, 0, 0, long(xdndActionCopy_)});
        } else if (message.message_type == xdndDrop_) {
            dropSource_ = source;
            XConvertSelection(display_, xdndSelection_, uriList_, dropProperty_, window,
                              Time(message.data.l[2]));
            XFlush(display_);
        }
    }

    void SendClientMessage(::Window target, Atom type, const std::array<long, 5>& data) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.display = display_;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        for (std::size_t i = 0; i < data.size(); ++i) event.xclient.data.l[i] = data[i];
        XSendEvent(display_, target, False, NoEventMask, &event);
        XFlush(display_);
    }

    void Dropped(HWND hwnd, ::Window window) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<std::string> files;
        if (XGetWindowProperty(display_, window, dropProperty_, 0, 1 << 20, True, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data && format == 8)
            files = FilesOfUriList(std::string(reinterpret_cast<char*>(data), count));
        if (data) XFree(data);
        if (!files.empty()) {
            RECT r;
            GetWindowRect(hwnd, &r);
            POINT at{dropPoint_.x - r.left, dropPoint_.y - r.top};
            PostMessage(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(CreateDrop(files, at)), 0);
        }
        if (dropSource_) {
            SendClientMessage(
                dropSource_, xdndFinished_,
                {long(window), files.empty() ? 0 : 1, files.empty() ? 0 : long(xdndActionCopy_), 0, 0});
            dropSource_ = 0;
        }
    }

    // ---- Selections ----------------------------------------------------------------
    Atom SelectionAtom(Selection which) const { return which == Selection::Clipboard ? clipboard_ : XA_PRIMARY; }

    // Another program asks for the text of a selection this program holds:
    // as UTF-8 (UTF8_STRING, TEXT), as Latin-1 (STRING), or the list of
    // those (TARGETS). A text too large for one request is refused.
    void AnswerSelectionRequest(const XSelectionRequestEvent& request) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = display_;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = None;
        // Clients of old name no property: the target is the property then.
        const Atom property = request.property != None ? request.property : request.target;
        std::string text;
        const bool held = request.owner == selectionWindow_ &&
                          (request.selection == clipboard_ || request.selection == XA_PRIMARY) &&
                          OwnSelectionText(request.selection == clipboard_ ? Selection::Clipboard : Selection::Primary,
                                           text);
        const size_t largest =
            size_t(std::max(XExtendedMaxRequestSize(display_), XMaxRequestSize(display_))) * 4 - 1024;
        if (held && request.target == targets_) {
            Atom targets[] = {targets_, utf8_, textTarget_, XA_STRING};
            XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(targets), int(std::size(targets)));
            reply.property = property;
        } else if (held && (request.target == utf8_ || request.target == textTarget_ || request.target == XA_STRING)) {
            std::string data = CodePageToUtf8(text, AnsiCodePage());
            if (request.target == XA_STRING) {
                std::string latin1;
                for (char16_t c : Utf8ToUtf16(data)) latin1.push_back(c <= 0xFF ? char(c) : '?');
                data = std::move(latin1);
            }
            if (data.size() <= largest) {
                XChangeProperty(display_, request.requestor, property,
                                request.target == XA_STRING ? XA_STRING : utf8_, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
                reply.property = property;
            }
        }
        XSendEvent(display_, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
    }

    // Waits for an event of the type on the selection window that the test
    // accepts, up to the deadline (past it, not even an event already come
    // is taken: an owner whose events never stop must not keep us). Only
    // events of that type and window are taken from the queue: every other
    // event (keys, buttons, exposures) stays queued, in order, for the
    // normal loop.
    template <class Accept>
    bool AwaitSelectionEvent(int type, XEvent& event, Clock::time_point deadline, Accept accept) {
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return false;
            while (XCheckTypedWindowEvent(display_, selectionWindow_, type, &event))
                if (accept(event)) return true;
            pollfd ready{ConnectionNumber(display_), POLLIN, 0};
            if (poll(&ready, 1, int(left.count())) > 0) XEventsQueued(display_, QueuedAfterReading);
        }
    }

    // The property of the selection window that a reply left, taken whole
    // (and deleted); false when there is none, or when an incremental
    // transfer (INCR) is given up: a chunk that does not come within the
    // patience, or a transfer that has not ended by the deadline. A transfer
    // stops at the limit given (the text is its first `limit` bytes): no
    // chunk is taken past it.
    bool TakeSelectionProperty(std::string& data, Atom& type, Clock::time_point deadline, size_t limit) {
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        auto read = [&](bool remove) {
            data.clear();
            long offset = 0;
            do {
                if (XGetWindowProperty(display_, selectionWindow_, selectionProperty_, offset, 1 << 20, False,
                                       AnyPropertyType, &type, &format, &count, &after, &bytes) != Success)
                    return false;
                if (bytes) {
                    const size_t unit = format == 32 ? sizeof(long) : size_t(format / 8);
                    data.append(reinterpret_cast<const char*>(bytes),
                                std::min<size_t>(count * unit, limit - std::min(limit, data.size())));
                    XFree(bytes);
                    bytes = nullptr;
                }
                offset += long(count * size_t(format) / 32);
            } while (after > 0 && data.size() < limit && count > 0);
            if (remove) XDeleteProperty(display_, selectionWindow_, selectionProperty_);
            return type != None;
        };
        if (!read(true)) return false;
        if (type != incr_) return true;
        // Each chunk comes as a new value of the property; an empty one ends.
        // Taking a chunk (deleting the property) asks for the next one. The
        // mark holds the least size of the text: room for that is made at once.
        std::string whole;
        if (format == 32 && data.size() >= sizeof(long)) {
            long least = 0;
            std::memcpy(&least, data.data(), sizeof least);
            whole.reserve(std::min(size_t(std::max(least, 0L)), limit));
        }
        XFlush(display_);
        for (;;) {
            XEvent event;
            if (!AwaitSelectionEvent(PropertyNotify, event, std::min(Clock::now() + kPatience, deadline),
                                     [&](const XEvent& e) {
                                         return e.xproperty.atom == selectionProperty_ &&
                                                e.xproperty.state == PropertyNewValue;
                                     }))
                return false;
            // A notice of a value already taken (the INCR mark's own) finds nothing.
            if (!read(false)) continue;
            if (data.empty()) {
                XDeleteProperty(display_, selectionWindow_, selectionProperty_);
                break;
            }
            whole.append(data, 0, limit - whole.size());
            if (whole.size() >= limit) break; // left there: the owner is asked for no more
            XDeleteProperty(display_, selectionWindow_, selectionProperty_);
            XFlush(display_);
        }
        data = std::move(whole);
        return true;
    }

    static WPARAM Keys(unsigned state) {
        WPARAM keys = 0;
        if (state & Button1Mask) keys |= MK_LBUTTON;
        if (state & Button2Mask) keys |= MK_MBUTTON;
        if (state & Button3Mask) keys |= MK_RBUTTON;
        if (state & ShiftMask) keys |= MK_SHIFT;
        if (state & ControlMask) keys |= MK_CONTROL;
        return keys;
    }

    Display* display_;
    XIM im_ = nullptr;
    bool draining_ = false;
    bool lost_ = false;
    HWND syncing_ = nullptr; // moved to where the window manager put it
    HWND placing_ = nullptr; // placed by the presenter before it is mapped
    std::string program_;
    Atom deleteAtom_, protocols_, utf8_, netName_, netIconName_, netPid_, netIcon_, netType_, netState_,
        stateAbove_, stateMaximizedVert_, stateMaximizedHorz_, motifHints_, workArea_, currentDesktop_, frameExtents_;
    int randrEvent_ = 0;
    bool randrMonitors_ = false; // the server tells its monitors (RandR 1.5)
    Atom typeNormal_, typeDialog_, typeMenu_, typeDropdown_, typeTooltip_;
    Atom xdndAware_, xdndEnter_, xdndPosition_, xdndStatus_, xdndDrop_, xdndLeave_, xdndFinished_,
        xdndSelection_, xdndActionCopy_, uriList_, dropProperty_;
    ::Window dropSource_ = 0;
    ::Window selectionWindow_ = 0;
    SIZE unattachedScreen_{0, 0}; // the screen size before the presenter came
    Atom clipboard_, targets_, textTarget_, incr_, selectionProperty_;
    Time lastTime_ = CurrentTime; // of the last key or button: when the selections change hands
    POINT dropPoint_{0, 0};
    std::map<HWND, XWin> windows_;
    std::map<::Window, HWND> hwnds_;
    std::vector<HWND> grabs_; // open menus, the innermost last
};

// Asks the owner of the selection for its text as UTF-8 (as Latin-1 when it
// has no UTF-8) and waits for each answer up to kPatience and for the whole
// text up to kPasteDeadline, whatever the owner does; the events that come
// meanwhile are handled after, in their order. A transfer ends once it holds
// the bytes the caller can use: a field that takes 30,000 characters does
// not wait for ten megabytes, which a busy machine may not bring within the
// deadline.
bool X11Presenter::ReadSelection(Selection which, std::string& utf8, size_t most) {
    const Atom selection = SelectionAtom(which);
    const ::Window owner = XGetSelectionOwner(display_, selection);
    if (owner == None || owner == selectionWindow_) return false;
    const auto deadline = Clock::now() + kPasteDeadline;
    bool got = false;
    for (Atom target : {utf8_, Atom(XA_STRING)}) {
        // Replies to a question given up on earlier are dropped first.
        XEvent stale;
        while (XCheckTypedWindowEvent(display_, selectionWindow_, SelectionNotify, &stale)) {
        }
        XDeleteProperty(display_, selectionWindow_, selectionProperty_);
        XConvertSelection(display_, selection, target, selectionProperty_, selectionWindow_, lastTime_);
        XFlush(display_);
        XEvent event;
        if (!AwaitSelectionEvent(SelectionNotify, event, std::min(Clock::now() + kPatience, deadline),
                                 [&](const XEvent& e) {
                                     return e.xselection.selection == selection && e.xselection.target == target;
                                 }))
            break; // no answer: nothing to paste
        if (event.xselection.property == None) continue; // refused: the next form
        std::string data;
        Atom type = None;
        if (!TakeSelectionProperty(data, type, deadline, std::min(most, kPasteLimit))) break;
        if (type == XA_STRING) {
            std::u16string latin1;
            for (char c : data) latin1.push_back(char16_t(static_cast<unsigned char>(c)));
            data = Utf16ToUtf8(latin1);
        }
        utf8 = std::move(data);
        got = true;
        break;
    }
    TakeQueued();
    return got;
}

std::unique_ptr<X11Presenter>& Attached() {
    static std::unique_ptr<X11Presenter> presenter;
    return presenter;
}

// The connection broke: the presenter is let go without a word more to the
// server, the program says why it ends, and what must be kept is kept.
int DisplayGone(Display*) {
    X11Presenter* presenter = Attached().release();
    if (presenter) presenter->Lost();
    if (GetPresenter() == presenter) SetPresenter(nullptr);
    std::fprintf(stderr, "%s: the connection to the X display is lost\n", ProgramName().c_str());
    if (g_displayLost) g_displayLost();
    std::fflush(nullptr);
    // Nothing more of the program's exit: its tidying up would still talk
    // to the display.
    std::_Exit(1);
}

} // namespace

bool AttachX11Presenter(const char* displayName) {
    if (Attached()) return true;
    Display* display = XOpenDisplay(displayName);
    if (!display) return false;
    XSetIOErrorHandler(DisplayGone);
    Attached() = std::make_unique<X11Presenter>(display);
    SetPresenter(Attached().get());
    return true;
}

void DetachX11Presenter() {
    if (!Attached()) return;
    if (GetPresenter() == Attached().get()) SetPresenter(nullptr);
    Attached().reset();
}

void SetDisplayLostHandler(DisplayLostHandler handler) { g_displayLost = handler; }

char32_t KeysymCharacter(unsigned long keysym) {
    // Cyrillic letters: the symbols' low bytes are the KOI8-R codes.
    static const char16_t kKoi8Letters[] = u"юабцдефгхийклмнопярстужвьызшэщчъЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧЪ";
    if (keysym >= 0x20 && keysym <= 0x7E) return char32_t(keysym);
    if (keysym >= 0xA0 && keysym <= 0xFF) return char32_t(keysym);
    if (keysym >= 0x1000100 && keysym <= 0x110FFFF) return char32_t(keysym - 0x1000000);
    if (keysym >= XK_Cyrillic_yu && keysym <= XK_Cyrillic_HARDSIGN) return kKoi8Letters[keysym - XK_Cyrillic_yu];
    switch (keysym) {
    case XK_Cyrillic_io: return U'ё';
    case XK_Cyrillic_IO: return U'Ё';
    case XK_numerosign: return U'№';
    case XK_KP_Space: return U' ';
    case XK_KP_Equal: return U'=';
    case XK_KP_Multiply: return U'*';
    case XK_KP_Add: return U'+';
    case XK_KP_Separator: return U',';
    case XK_KP_Subtract: return U'-';
    case XK_KP_Decimal: return U'.';
    case XK_KP_Divide: return U'/';
    case XK_Return:
    case XK_KP_Enter: return U'\r';
    case XK_BackSpace: return U'\b';
    case XK_Tab: return U'\t';
    case XK_Escape: return U'\x1b';
    default: break;
    }
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return char32_t(U'0' + (keysym - XK_KP_0));
    return 0;
}

int KeysymVirtualKey(unsigned long keysym, unsigned keycode) {
    if (keysym >= XK_a && keysym <= XK_z) return int('A' + (keysym - XK_a));
    if ((keysym >= XK_A && keysym <= XK_Z) || (keysym >= XK_0 && keysym <= XK_9)) return int(keysym);
    if (keysym >= XK_F1 && keysym <= XK_F24) return int(VK_F1 + (keysym - XK_F1));
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return int(VK_NUMPAD0 + (keysym - XK_KP_0));
    switch (keysym) {
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_space: return VK_SPACE;
    case XK_Left:
    case XK_KP_Left: return VK_LEFT;
    case XK_Right:
    case XK_KP_Right: return VK_RIGHT;
    case XK_Up:
    case XK_KP_Up: return VK_UP;
    case XK_Down:
    case XK_KP_Down: return VK_DOWN;
    case XK_Prior:
    case XK_KP_Prior: return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next: return VK_NEXT;
    case XK_Home:
    case XK_KP_Home: return VK_HOME;
    case XK_End:
    case XK_KP_End: return VK_END;
    case XK_Insert:
    case XK_KP_Insert: return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete: return VK_DELETE;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Separator: return VK_SEPARATOR;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Decimal: return VK_DECIMAL;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return VK_MENU;
    case XK_semicolon:
    case XK_colon: return VK_OEM_1;
    case XK_equal:
    case XK_plus: return VK_OEM_PLUS;
    case XK_comma:
    case XK_less: return VK_OEM_COMMA;
    case XK_minus:
    case XK_underscore: return VK_OEM_MINUS;
    case XK_period:
    case XK_greater: return VK_OEM_PERIOD;
    case XK_slash:
    case XK_question: return VK_OEM_2;
    case XK_grave:
    case XK_asciitilde: return VK_OEM_3;
    case XK_bracketleft:
    case XK_braceleft: return VK_OEM_4;
    case XK_backslash:
    case XK_bar: return VK_OEM_5;
    case XK_bracketright:
    case XK_braceright: return VK_OEM_6;
    case XK_apostrophe:
    case XK_quotedbl: return VK_OEM_7;
    default: break;
    }
    // Keys of another alphabet: the key at that place of a US keyboard (the
    // key codes of the X server's evdev keyboard).
    static const char kRows[][14] = {"1234567890\xBD\xBB", "QWERTYUIOP\xDB\xDD", "ASDFGHJKL\xBA\xDE\xC0",
                                     "ZXCVBNM\xBC\xBE\xBF"};
    static const unsigned kFirst[] = {10, 24, 38, 52};
    for (int row = 0; row < 4; ++row) {
        size_t length = std::strlen(kRows[row]);
        if (keycode >= kFirst[row] && keycode < kFirst[row] + length)
            return static_cast<unsigned char>(kRows[row][keycode - kFirst[row]]);
    }
    if (keycode == 51) return VK_OEM_5;
    return 0;
}

} // namespace plat
