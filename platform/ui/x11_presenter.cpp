#include "platform/ui/x11_presenter.h"

#include "platform/resources/codepage.h"
#include "platform/ui/drop.h"
#include "platform/ui/presenter.h"
#include "platform/ui/window.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat {

namespace {

class X11Presenter : public Presenter {
public:
    explicit X11Presenter(Display* display)
        : display_(display), deleteAtom_(XInternAtom(display, "WM_DELETE_WINDOW", False)),
          xdndAware_(XInternAtom(display, "XdndAware", False)),
          xdndEnter_(XInternAtom(display, "XdndEnter", False)),
          xdndPosition_(XInternAtom(display, "XdndPosition", False)),
          xdndStatus_(XInternAtom(display, "XdndStatus", False)),
          xdndDrop_(XInternAtom(display, "XdndDrop", False)),
          xdndLeave_(XInternAtom(display, "XdndLeave", False)),
          xdndFinished_(XInternAtom(display, "XdndFinished", False)),
          xdndSelection_(XInternAtom(display, "XdndSelection", False)),
          xdndActionCopy_(XInternAtom(display, "XdndActionCopy", False)),
          uriList_(XInternAtom(display, "text/uri-list", False)),
          dropProperty_(XInternAtom(display, "Z5_DROP", False)) {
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
        for (auto& [hwnd, window] : windows_) XDestroyWindow(display_, window);
        XCloseDisplay(display_);
    }

    void WindowCreated(HWND hwnd) override {
        if (windows_.count(hwnd)) return;
        RECT r;
        GetWindowRect(hwnd, &r);
        int screen = DefaultScreen(display_);
        ::Window window = XCreateSimpleWindow(display_, RootWindow(display_, screen), r.left, r.top,
                                              unsigned(std::max(1, r.right - r.left)),
                                              unsigned(std::max(1, r.bottom - r.top)), 0,
                                              BlackPixel(display_, screen), WhitePixel(display_, screen));
        XSelectInput(display_, window,
                     ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                         KeyReleaseMask | StructureNotifyMask);
        XSetWMProtocols(display_, window, &deleteAtom_, 1);
        // Files may be dropped on it (drag-and-drop protocol version 5).
        unsigned long version = 5;
        XChangeProperty(display_, window, xdndAware_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&version), 1);
        std::string title = CodePageToUtf8(WindowText(hwnd));
        Xutf8SetWMProperties(display_, window, title.c_str(), title.c_str(), nullptr, 0, nullptr, nullptr,
                             nullptr);
        windows_[hwnd] = window;
        hwnds_[window] = hwnd;
        WindowChanged(hwnd);
    }

    void WindowDestroyed(HWND hwnd) override {
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) return;
        hwnds_.erase(it->second);
        XDestroyWindow(display_, it->second);
        windows_.erase(it);
        XFlush(display_);
        TakeQueued();
    }

    void WindowChanged(HWND hwnd) override {
        auto it = windows_.find(hwnd);
        if (it == windows_.end()) return;
        RECT r;
        GetWindowRect(hwnd, &r);
        XMoveResizeWindow(display_, it->second, r.left, r.top, unsigned(std::max(1, r.right - r.left)),
                          unsigned(std::max(1, r.bottom - r.top)));
        if (IsWindowVisible(hwnd))
            XMapWindow(display_, it->second);
        else
            XUnmapWindow(display_, it->second);
        XFlush(display_);
        Show(hwnd);
        TakeQueued();
    }

    void WindowPainted(HWND hwnd, const RECT& rect) override {
        Show(hwnd, &rect);
        TakeQueued();
    }

private:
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
        cairo_surface_t* target =
            cairo_xlib_surface_create(display_, it->second, DefaultVisual(display_, screen), width, height);
        cairo_t* cr = cairo_create(target);
        if (damage) {
            cairo_rectangle(cr, damage->left, damage->top, damage->right - damage->left,
                            damage->bottom - damage->top);
            cairo_clip(cr);
        }
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
        cairo_surface_destroy(target);
        cairo_surface_destroy(picture);
        XFlush(display_);
    }

    // Requests that wait for replies make Xlib queue the events that come
    // meanwhile, and the connection then shows nothing more to read: those
    // are taken at once.
    void TakeQueued() {
        if (XEventsQueued(display_, QueuedAlready) > 0) Drain();
    }

    static int VirtualKey(KeySym sym) {
        if (sym >= XK_a && sym <= XK_z) return int('A' + (sym - XK_a));
        if ((sym >= XK_A && sym <= XK_Z) || (sym >= XK_0 && sym <= XK_9)) return int(sym);
        if (sym >= XK_F1 && sym <= XK_F12) return int(VK_F1 + (sym - XK_F1));
        switch (sym) {
        case XK_Return: return VK_RETURN;
        case XK_Escape: return VK_ESCAPE;
        case XK_BackSpace: return VK_BACK;
        case XK_Tab: return VK_TAB;
        case XK_space: return VK_SPACE;
        case XK_Left: return VK_LEFT;
        case XK_Right: return VK_RIGHT;
        case XK_Up: return VK_UP;
        case XK_Down: return VK_DOWN;
        case XK_Shift_L:
        case XK_Shift_R: return VK_SHIFT;
        case XK_Control_L:
        case XK_Control_R: return VK_CONTROL;
        default: return 0;
        }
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
                // Buttons 4 and 5 are the wheel's notches away from and towards the user.
                if (event.xbutton.button == 4 || event.xbutton.button == 5) {
                    if (event.type == ButtonPress)
                        InjectWheel({r.left + event.xbutton.x, r.top + event.xbutton.y},
                                    event.xbutton.button == 4 ? 120 : -120, Keys(event.xbutton.state));
                    break;
                }
                static const UINT kDown[] = {0, WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
                static const UINT kUp[] = {0, WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
                if (event.xbutton.button < 1 || event.xbutton.button > 3) break;
                UINT message =
                    event.type == ButtonPress ? kDown[event.xbutton.button] : kUp[event.xbutton.button];
                InjectMouse(message, {r.left + event.xbutton.x, r.top + event.xbutton.y},
                            Keys(event.xbutton.state));
                break;
            }
            case MotionNotify:
                InjectMouse(WM_MOUSEMOVE, {r.left + event.xmotion.x, r.top + event.xmotion.y},
                            Keys(event.xmotion.state));
                break;
            case KeyPress:
            case KeyRelease:
                if (int vk = VirtualKey(XLookupKeysym(&event.xkey, 0))) InjectKey(vk, event.type == KeyPress);
                break;
            case ConfigureNotify: {
                // The user (or a window manager) moved or resized the X window.
                const XConfigureEvent& c = event.xconfigure;
                if (c.width != r.right - r.left || c.height != r.bottom - r.top)
                    SetWindowPos(hwnd, nullptr, 0, 0, c.width, c.height, SWP_NOMOVE | SWP_NOZORDER);
                break;
            }
            case ClientMessage:
                if (event.xclient.message_type == xdndEnter_ || event.xclient.message_type == xdndPosition_ ||
                    event.xclient.message_type == xdndDrop_ || event.xclient.message_type == xdndLeave_)
                    DragAndDrop(hwnd, event.xany.window, event.xclient);
                else if (Atom(event.xclient.data.l[0]) == deleteAtom_)
                    PostMessage(hwnd, WM_CLOSE, 0, 0);
                break;
            case SelectionNotify:
                if (event.xselection.property == dropProperty_) Dropped(hwnd, event.xany.window);
                break;
            default: break;
            }
        }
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
    bool draining_ = false;
    Atom deleteAtom_;
    Atom xdndAware_, xdndEnter_, xdndPosition_, xdndStatus_, xdndDrop_, xdndLeave_, xdndFinished_,
        xdndSelection_, xdndActionCopy_, uriList_, dropProperty_;
    ::Window dropSource_ = 0;
    POINT dropPoint_{0, 0};
    std::map<HWND, ::Window> windows_;
    std::map<::Window, HWND> hwnds_;
};

std::unique_ptr<X11Presenter>& Attached() {
    static std::unique_ptr<X11Presenter> presenter;
    return presenter;
}

} // namespace

bool AttachX11Presenter(const char* displayName) {
    if (Attached()) return true;
    Display* display = XOpenDisplay(displayName);
    if (!display) return false;
    Attached() = std::make_unique<X11Presenter>(display);
    SetPresenter(Attached().get());
    return true;
}

void DetachX11Presenter() {
    if (!Attached()) return;
    if (GetPresenter() == Attached().get()) SetPresenter(nullptr);
    Attached().reset();
}

} // namespace plat
