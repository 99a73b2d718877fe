#pragma once
// The program's windows on an X server, as a test sees them from outside:
// the mapped top-level windows, and keys sent to one of them.
// Last among the includes of a test: the X headers define names such as None
// and Bool.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <vector>

namespace z5test {

// A connection to the display that watches the program's windows from
// outside. Those windows may go at any moment (a box closes between the
// listing of the windows and the question about one of them), so an error
// about a window that is gone ends no test: Xlib's own handler would end
// the whole process.
inline Display* OpenWatchingDisplay(const char* name) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    return XOpenDisplay(name);
}

// The mapped top-level windows.
inline std::vector<::Window> Viewable(Display* display) {
    ::Window root = DefaultRootWindow(display), rootReturn, parent, *children = nullptr;
    unsigned count = 0;
    std::vector<::Window> out;
    XQueryTree(display, root, &rootReturn, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
            out.push_back(children[i]);
    }
    if (children) XFree(children);
    return out;
}

// A press and release of the key, sent to the window.
inline void SendKey(Display* display, ::Window window, KeySym key) {
    for (int type : {KeyPress, KeyRelease}) {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.window = window;
        event.xkey.keycode = XKeysymToKeycode(display, key);
        event.xkey.display = display;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.same_screen = True;
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XFlush(display);
}

} // namespace z5test
