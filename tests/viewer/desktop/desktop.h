#pragma once
// A desktop of the test binary's own: a virtual X server (Xvfb) on a free
// display number and a small window manager (openbox) on it, started once for
// the whole binary and ended with it. Tests talk to it as a user's input does
// (XTest key and button events) and look at it as a user does (window
// properties, screenshots). Without Xvfb every test skips.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <cairo.h>

#include "tests/support/temp_dir.h"
#include "tests/viewer/program/process.h"
#ifdef Z5_VIEWER
#include "platform/ui/dialog.h"
#endif
// Last: the X headers define names such as None and Bool.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

extern char** environ;

namespace z5desk {

inline pid_t Spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
                   int outputFd = -1) {
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = extraEnvironment;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const std::string& added : extraEnvironment)
            if (entry.compare(0, added.find('=') + 1, added, 0, added.find('=') + 1) == 0) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // The child ends with the test binary, however that ends.
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(outputFd >= 0 ? outputFd : null, 2);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// What a shell command writes to its standard output.
inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// Ends a child of ours: SIGTERM, then SIGKILL after a second.
inline void End(pid_t& pid) { z5test::EndChild(pid, 1000); }

// How many times longer than on an idle machine the programs may take: the
// machine's load (the last minute's runnable tasks a processor), from 1 to 10.
inline double Slowness() {
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    return std::clamp(load / double(processors > 0 ? processors : 1), 1.0, 10.0);
}

// Waits until the condition holds, up to the limit (an idle machine's,
// stretched by the machine's load: a loaded machine is given the time it
// needs, while a state that never comes still fails the test); whether it
// held.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(milliseconds * Slowness()));
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class Desktop {
public:
    static Desktop& Get() {
        static Desktop desktop;
        return desktop;
    }

    // The size of the screen the server starts with (1024 x 768 unless set
    // before the first Up).
    void SetScreenSize(int width, int height) {
        if (!tried_) screen_ = std::to_string(width) + "x" + std::to_string(height) + "x24";
    }
    // The size the screen has.
    XRectangle Screen() {
        XWindowAttributes a{};
        XGetWindowAttributes(display_, root(), &a);
        return {0, 0, (unsigned short)a.width, (unsigned short)a.height};
    }

    // Starts the server and the window manager the first time; false when
    // Xvfb cannot start (the tests skip then).
    bool Up() {
        if (tried_) return display_ != nullptr;
        tried_ = true;
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return false;
        // Xvfb picks a free display number itself and writes it to the pipe.
        fcntl(pipeFds[0], F_SETFD, FD_CLOEXEC);
        xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0", screen_,
                       "-nolisten", "tcp", "-noreset"},
                      {});
        close(pipeFds[1]);
        std::string number;
        pollfd p{pipeFds[0], POLLIN, 0};
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             xvfb_ > 0 && std::chrono::steady_clock::now() < end;) {
            if (poll(&p, 1, 100) <= 0) continue;
            char c;
            if (read(pipeFds[0], &c, 1) != 1) break;
            if (c == '\n') break;
            number += c;
        }
        close(pipeFds[0]);
        if (number.empty()) {
            End(xvfb_);
            return false;
        }
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
        if (!display_) {
            End(xvfb_);
            return false;
        }
        // Windows of the programs come and go while they are looked at.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        int event, error, major, minor;
        xtest_ = XTestQueryExtension(display_, &event, &error, &major, &minor);
        openbox_ = Spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + name_});
        // The window manager is up once it names itself on the root window.
        Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
        wm_ = WaitFor([&] { return Cardinal(DefaultRootWindow(display_), check) != 0; }, 10000);
        // It manages windows once a window mapped now is shown. It names
        // itself before it has taken over the screen, and a window mapped
        // in between is never shown: a fresh probe is mapped until one is.
        WaitFor([&] {
            ::Window probe = XCreateSimpleWindow(display_, root(), 0, 0, 10, 10, 0, 0, 0);
            XMapWindow(display_, probe);
            XSync(display_, False);
            const bool shown = WaitFor([&] { return Viewable(probe); }, 250);
            XDestroyWindow(display_, probe);
            XSync(display_, False);
            return shown;
        }, 10000);
        return true;
    }

    ~Desktop() {
        if (display_) XCloseDisplay(display_);
        End(openbox_);
        End(xvfb_);
    }

    Display* display() const { return display_; }
    const std::string& name() const { return name_; }
    bool HasWindowManager() const { return wm_; }
    // The window manager stopped while the object lives, as a busy machine
    // makes it late: it handles nothing (it neither frames, nor takes away
    // the frames of windows gone, nor moves the keyboard) until it goes on.
    class LateWindowManager {
    public:
        explicit LateWindowManager(Desktop& d) : pid_(d.openbox_) {
            if (pid_ > 0) kill(pid_, SIGSTOP);
        }
        ~LateWindowManager() {
            if (pid_ > 0) kill(pid_, SIGCONT);
        }
        LateWindowManager(const LateWindowManager&) = delete;
        LateWindowManager& operator=(const LateWindowManager&) = delete;

    private:
        pid_t pid_;
    };
    bool HasXTest() const { return xtest_; }
    ::Window root() const { return DefaultRootWindow(display_); }

    // ---- Properties --------------------------------------------------------------
    Atom A(const char* name) { return XInternAtom(display_, name, False); }

    std::vector<unsigned long> Property(::Window w, Atom property, Atom* typeOut = nullptr) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> out;
        if (XGetWindowProperty(display_, w, property, 0, 1 << 16, False, AnyPropertyType, &type, &format, &count,
                               &after, &data) == Success &&
            data) {
            for (unsigned long i = 0; i < count; ++i)
                out.push_back(format == 32   ? reinterpret_cast<unsigned long*>(data)[i]
                              : format == 16 ? reinterpret_cast<unsigned short*>(data)[i]
                                             : data[i]);
            XFree(data);
        }
        if (typeOut) *typeOut = type;
        return out;
    }
    unsigned long Cardinal(::Window w, Atom property) {
        std::vector<unsigned long> v = Property(w, property);
        return v.empty() ? 0 : v[0];
    }
    std::string Text(::Window w, Atom property, Atom* type = nullptr) {
        std::string s;
        for (unsigned long c : Property(w, property, type)) s.push_back(char(c));
        return s;
    }

    // The top-level client windows (below the window manager's frames too).
    std::vector<::Window> Clients() {
        std::vector<::Window> out;
        Collect(root(), 0, out);
        return out;
    }
    // The mapped windows of a process.
    std::vector<::Window> WindowsOf(unsigned long pid) {
        std::vector<::Window> out;
        for (::Window w : Clients())
            if (Cardinal(w, A("_NET_WM_PID")) == pid && Viewable(w)) out.push_back(w);
        return out;
    }
    // The process's mapped window of a type (the end of the type's name:
    // "NORMAL" for its frame, "DROPDOWN_MENU" for a dropped list,
    // "POPUP_MENU" for a menu), waited for; 0 when none came in time.
    ::Window WindowOfType(unsigned long pid, const std::string& type, int milliseconds) {
        const Atom wanted = A(("_NET_WM_WINDOW_TYPE_" + type).c_str());
        ::Window found = 0;
        WaitFor([&] {
            for (::Window w : WindowsOf(pid))
                if (Cardinal(w, A("_NET_WM_WINDOW_TYPE")) == wanted) found = w;
            return found != 0;
        }, milliseconds);
        return found;
    }
    ::Window FrameOf(unsigned long pid, int milliseconds = 60000) { return WindowOfType(pid, "NORMAL", milliseconds); }
    ::Window DroppedListOf(unsigned long pid, int milliseconds = 10000) {
        return WindowOfType(pid, "DROPDOWN_MENU", milliseconds);
    }
    // Whether the process's dropped lists are all gone (unmapped) within the time.
    bool NoDroppedListOf(unsigned long pid, int milliseconds = 5000) {
        return WaitFor([&] { return WindowOfType(pid, "DROPDOWN_MENU", 0) == 0; }, milliseconds);
    }
    // A point of the screen that no window covers (the desktop itself), in
    // a corner; {-1, -1} when every corner is covered.
    XPoint DesktopPoint() {
        XWindowAttributes root{};
        XGetWindowAttributes(display_, this->root(), &root);
        for (XPoint p : {XPoint{short(root.width - 3), short(root.height - 3)}, XPoint{2, short(root.height - 3)},
                         XPoint{short(root.width - 3), 2}, XPoint{2, 2}}) {
            int x = 0, y = 0;
            ::Window child = 0;
            XTranslateCoordinates(display_, this->root(), this->root(), p.x, p.y, &x, &y, &child);
            if (child == 0) return p;
        }
        return {-1, -1};
    }
    // Places a client window at x, y with a size, as a program asks its
    // window manager to (the size 0: unchanged), and waits until it is there.
    bool PlaceClient(::Window w, int x, int y, unsigned width = 0, unsigned height = 0) {
        XRectangle now = Place(w);
        if (!width) width = now.width;
        if (!height) height = now.height;
        XMoveResizeWindow(display_, w, x, y, width, height);
        XSync(display_, False);
        return WaitFor([&] {
            XRectangle p = Place(w);
            return p.x == x && p.y == y && p.width == width && p.height == height;
        }, 5000);
    }
    bool Viewable(::Window w) {
        XWindowAttributes a{};
        return XGetWindowAttributes(display_, w, &a) && a.map_state == IsViewable;
    }
    // The window's place on the screen (its own area, without the frame
    // around it).
    XRectangle Place(::Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(display_, w, &a);
        int x = 0, y = 0;
        ::Window child;
        XTranslateCoordinates(display_, w, root(), 0, 0, &x, &y, &child);
        return {short(x), short(y), (unsigned short)a.width, (unsigned short)a.height};
    }

    // ---- Input -----------------------------------------------------------------------
    void Sync() {
        XSync(display_, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    void MoveTo(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        Sync();
    }
    void Button(unsigned button, bool down) {
        XTestFakeButtonEvent(display_, button, down, CurrentTime);
        Sync();
    }
    // A click, once the server has handed it on: a window manager that is
    // shown a click first (to give the window it falls on the keyboard)
    // holds the pointer until it lets the click go on, and input sent
    // meanwhile (keys) would overtake the click.
    void Click(int x, int y, unsigned button = 1) {
        MoveTo(x, y);
        Button(button, true);
        Button(button, false);
        WaitFor([&] { return !ButtonsHeld(); }, 5000);
    }
    // Whether the server still counts a button down (a release held back
    // with the pointer).
    bool ButtonsHeld() {
        ::Window rootReturn = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        XQueryPointer(display_, root(), &rootReturn, &child, &rootX, &rootY, &x, &y, &mask);
        return mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
    }
    // The top-level window of the screen (a window manager's frame, or a
    // window of its own) that holds w, and the one at a point of the screen.
    ::Window TopLevelOf(::Window w) {
        for (;;) {
            ::Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display_, w, &rootReturn, &parent, &children, &count)) return 0;
            if (children) XFree(children);
            if (parent == rootReturn) return w;
            w = parent;
        }
    }
    ::Window TopLevelAt(int x, int y) {
        int atX = 0, atY = 0;
        ::Window child = 0;
        XTranslateCoordinates(display_, root(), root(), x, y, &atX, &atY, &child);
        return child;
    }
    // Clicks a window at x, y (of its own area) once it shows there: a
    // window just gone over it leaves its frame there until the window
    // manager takes it away, and a click on that frame would be lost.
    void ClickOn(::Window w, int x, int y, unsigned button = 1) {
        const XRectangle p = Place(w);
        WaitFor([&] { return TopLevelAt(p.x + x, p.y + y) == TopLevelOf(w); }, 10000);
        Click(p.x + x, p.y + y, button);
    }
    // A double or triple click (n clicks) at x, y, as a user's: the server
    // spaces the events itself (80 ms from a release to the next press), so
    // that they keep to the double-click time however busy the machine is.
    // The last press may be dragged through points before it is let go.
    void Clicks(int x, int y, int n, const std::vector<XPoint>& dragLast = {}) {
        MoveTo(x, y);
        for (int i = 0; i < n; ++i) {
            XTestFakeButtonEvent(display_, 1, True, i ? 80 : 0);
            if (i == n - 1)
                for (XPoint p : dragLast) XTestFakeMotionEvent(display_, -1, p.x, p.y, 20);
            XTestFakeButtonEvent(display_, 1, False, 40);
        }
        Sync();
    }
    void KeyCode(unsigned code, bool down) {
        XTestFakeKeyEvent(display_, code, down, CurrentTime);
        XSync(display_, False);
    }
    // Presses and releases a key symbol, with Shift when the symbol is the
    // key's second level, and with the modifiers given (key symbols).
    void Key(KeySym sym, const std::vector<KeySym>& modifiers = {}) {
        Stroke(sym, modifiers, [this](unsigned code, bool down) { KeyCode(code, down); });
        Sync();
    }
    // Types ASCII text key by key.
    void Type(const std::string& text) {
        for (const Keystroke& k : Keystrokes(text)) Key(k.sym, k.modifiers);
    }
    // A key symbol and the modifiers held with it.
    struct Keystroke {
        KeySym sym;
        std::vector<KeySym> modifiers;
    };
    // The keys that type ASCII text.
    static std::vector<Keystroke> Keystrokes(const std::string& text) {
        std::vector<Keystroke> out;
        for (char c : text) {
            KeySym sym = c == '\n' ? XK_Return : c == ' ' ? XK_space : XStringToKeysym(std::string(1, c).c_str());
            if (sym == NoSymbol) sym = KeySym(static_cast<unsigned char>(c)); // punctuation: Latin-1 symbols
            out.push_back({sym, {}});
        }
        return out;
    }
    // Keys sent in one burst, as an input method, a macro tool or a fast
    // typist sends them: nothing waits between them, the server gets them
    // all at once.
    void Burst(const std::vector<Keystroke>& keys) {
        for (const Keystroke& k : keys)
            Stroke(k.sym, k.modifiers,
                   [this](unsigned code, bool down) { XTestFakeKeyEvent(display_, code, down, CurrentTime); });
        Sync();
    }
    // The events of one key stroke, each made by `event`: Shift too when the
    // symbol is the key's second level.
    template <typename Event>
    void Stroke(KeySym sym, const std::vector<KeySym>& modifiers, Event event) {
        unsigned code = XKeysymToKeycode(display_, sym);
        // The keypad's second level is NumLock's, not Shift's.
        bool shift = code && !IsKeypadKey(sym) && XkbKeycodeToKeysym(display_, code, 0, 0) != sym &&
                     XkbKeycodeToKeysym(display_, code, 0, 1) == sym;
        std::vector<unsigned> held;
        for (KeySym m : modifiers) held.push_back(XKeysymToKeycode(display_, m));
        if (shift) held.push_back(XKeysymToKeycode(display_, XK_Shift_L));
        for (unsigned m : held) event(m, true);
        event(code, true);
        event(code, false);
        for (auto m = held.rbegin(); m != held.rend(); ++m) event(*m, false);
    }
    // Runs a program against the desktop (setxkbmap, for example); its status.
    int Run(const std::vector<std::string>& arguments) {
        pid_t pid = Spawn(arguments, {"DISPLAY=" + name_});
        int status = -1;
        if (pid > 0) waitpid(pid, &status, 0);
        Sync(); // the clients hear of a new keyboard mapping
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // ---- Screenshots ---------------------------------------------------------------
    struct Shot {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels; // 0xRRGGBB
        uint32_t At(int x, int y) const {
            return x >= 0 && y >= 0 && x < width && y < height ? pixels[size_t(y * width + x)] : 0xFFFFFFFFu;
        }
        // Ink: a dark pixel. Lines and letters are drawn with soft edges, so
        // a stroke a pixel wide may have no pixel of pure black.
        static bool Dark(uint32_t p) { return ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 3 * 96; }
        // The controls' face and the selection's background.
        static bool Face(uint32_t p) { return p == 0xC0C0C0; }
        static bool Selected(uint32_t p) { return p == 0x000080; }
        int Count(int left, int top, int right, int bottom, const std::function<bool(uint32_t)>& test) const {
            int n = 0;
            for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
                for (int x = std::max(left, 0); x < std::min(right, width); ++x) n += test(At(x, y));
            return n;
        }
        // Kept as a PNG beside the test's files, to be looked at.
        void Keep(const std::string& name) const {
            const char* scratch = std::getenv("Z5_TEST_TMP");
            if (!scratch || pixels.empty()) return;
            cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
            auto* data = cairo_image_surface_get_data(image);
            int stride = cairo_image_surface_get_stride(image);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    reinterpret_cast<uint32_t*>(data + y * stride)[x] = pixels[size_t(y * width + x)];
            cairo_surface_mark_dirty(image);
            cairo_surface_write_to_png(image, (std::string(scratch) + "/" + name).c_str());
            cairo_surface_destroy(image);
        }
    };
    Shot Screenshot(::Window w = 0) {
        if (!w) w = root();
        XWindowAttributes a{};
        Shot shot;
        if (!XGetWindowAttributes(display_, w, &a)) return shot;
        XImage* image = XGetImage(display_, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        if (!image) return shot;
        shot.width = a.width;
        shot.height = a.height;
        shot.pixels.resize(size_t(a.width) * size_t(a.height));
        // Pixels of 32 bits in the usual order are read as they are (a large
        // screen pixel by pixel takes long).
        const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                           image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
        for (int y = 0; y < a.height; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
            for (int x = 0; x < a.width; ++x)
                shot.pixels[size_t(y * a.width + x)] =
                    plain ? row[x] & 0xFFFFFF : uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
        }
        XDestroyImage(image);
        return shot;
    }

    // The window shows the program's picture: viewable, with the controls'
    // face colour over a fiftieth of it at least (an X window shows white
    // until the program's first picture comes; a dialog of lists and trees
    // is mostly white), waited for.
    bool Painted(::Window w, int milliseconds = 20000) {
        return WaitFor([&] {
            if (!Viewable(w)) return false;
            const Shot s = Screenshot(w);
            return s.width > 0 && s.Count(0, 0, s.width, s.height, Shot::Face) >= s.width * s.height / 50;
        }, milliseconds);
    }
    // The frame is laid out for the size the window manager gave it: its
    // picture has that size, with the status bar (the face colour) along
    // its bottom edge across its width, waited for.
    bool LaidOut(::Window frame, int milliseconds = 20000) {
        return WaitFor([&] {
            const XRectangle p = Place(frame);
            const Shot s = Screenshot(frame);
            return s.width == p.width && s.height == p.height &&
                   s.Count(0, s.height - 4, s.width, s.height - 3, Shot::Face) > s.width * 9 / 10;
        }, milliseconds);
    }
    // A field of the frame's status bar has the keyboard (shown: a field
    // entered by its access key shows its whole text selected) or none has
    // (no selection shown there), waited for.
    bool StatusFieldEntered(::Window frame, bool entered, int milliseconds = 5000) {
        return WaitFor([&] {
            const Shot s = Screenshot(frame);
            return (s.Count(0, s.height - 24, s.width, s.height, Shot::Selected) > 0) == entered;
        }, milliseconds);
    }

    // The window's picture once it has settled: the same in two screenshots
    // running and, given one, other than that (the last one taken when it
    // does not settle in time).
    Shot Settled(::Window w, const Shot* before = nullptr, int milliseconds = 20000) {
        Shot last;
        WaitFor([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            Shot s = Screenshot(w);
            const bool same = s.pixels == last.pixels && (!before || s.pixels != before->pixels);
            last = std::move(s);
            return same;
        }, milliseconds);
        return last;
    }
    // A window of the process that has the keyboard and shows its picture,
    // other than those given; 0 when none comes in time.
    ::Window FocusedWindowOf(unsigned long pid, const std::vector<::Window>& known = {},
                             int milliseconds = 20000) {
        ::Window found = 0;
        WaitFor([&] {
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(display_, &focus, &revert);
            found = 0;
            for (::Window w : WindowsOf(pid))
                if (w == focus && std::find(known.begin(), known.end(), w) == known.end()) found = w;
            return found != 0;
        }, milliseconds);
        return found && Painted(found) ? found : 0;
    }

    // Whether the keyboard's focus is on w or on a window inside it.
    bool HasKeyboard(::Window w) {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        while (focus != 0 && focus != PointerRoot) {
            if (focus == w) return true;
            ::Window rootReturn, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display_, focus, &rootReturn, &parent, &children, &count)) return false;
            if (children) XFree(children);
            if (parent == rootReturn) return false;
            focus = parent;
        }
        return false;
    }

private:
    Desktop() = default;

    void Collect(::Window w, int depth, std::vector<::Window>& out) {
        ::Window rootReturn, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, w, &rootReturn, &parent, &children, &count)) return;
        for (unsigned i = 0; i < count; ++i) {
            // A client: it has a WM_CLASS or a PID; else a frame of the window manager.
            if (Cardinal(children[i], A("_NET_WM_PID")))
                out.push_back(children[i]);
            else if (depth < 2)
                Collect(children[i], depth + 1, out);
        }
        if (children) XFree(children);
    }

    bool tried_ = false;
    std::string screen_ = "1024x768x24";
    bool wm_ = false;
    bool xtest_ = false;
    pid_t xvfb_ = -1, openbox_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

#ifdef Z5_VIEWER
// A rectangle of a dialog template in pixels: the program's dialogs are
// made with the template font's base units, which a dialog of the test's
// own measures the same way.
inline plat::RECT Dlu(int x, int y, int cx, int cy) {
    static plat::HWND probe = [] {
        plat::DialogDecl d;
        d.style = plat::WS_POPUP | plat::DS_SETFONT;
        d.cx = d.cy = 10;
        return plat::CreateDialogIndirectParam(nullptr, plat::BuildDialogTemplate(d), nullptr,
                                               [](plat::HWND, plat::UINT, plat::WPARAM, plat::LPARAM) -> intptr_t {
                                                   return 0;
                                               },
                                               0);
    }();
    plat::RECT r{x, y, x + cx, y + cy};
    plat::MapDialogRect(probe, &r);
    return r;
}

// The viewer on the demonstration drawing (or, without arguments and
// without `demo`, on nothing), with settings of its own (in the test programs
// that are told where the viewer and the sample maker are).
class Viewer {
public:
    // runner: a program (with its arguments) that runs the viewer, such as
    // setpriv with the rights the viewer is to do without.
    explicit Viewer(z5test::TempDir& dir, std::vector<std::string> arguments = {}, bool demo = true,
                    const std::vector<std::string>& runner = {})
        : dir_(dir) {
        std::filesystem::create_directories(dir.file("config/z5view"));
        std::filesystem::create_directories(dir.file("run"));
        chmod(dir.file("run").c_str(), 0700);
        demo_ = dir.file("demo.zdr");
        if (!std::filesystem::exists(demo_)) {
            EXPECT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + demo_ + "' >/dev/null").c_str()), 0);
        }
        if (arguments.empty() && demo) arguments = {demo_};
        arguments.insert(arguments.begin(), Z5_VIEWER);
        arguments.insert(arguments.begin(), runner.begin(), runner.end());
        int err = open(dir.file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_ = z5desk::Spawn(arguments,
                             {"DISPLAY=" + Desktop::Get().name(), "XDG_CONFIG_HOME=" + dir.file("config"),
                              "XDG_DATA_HOME=" + dir.file("config/data"), "XDG_RUNTIME_DIR=" + dir.file("run")},
                             err);
        if (err >= 0) close(err);
    }
    ~Viewer() { z5desk::End(pid_); }

    // The frame once it is on the screen and painted; the wait ends early
    // (the frame then unpainted) once giveUp holds.
    ::Window Frame(const std::function<bool()>& giveUp = {}) {
        Desktop& d = Desktop::Get();
        if (frame_) return frame_;
        frame_ = d.FrameOf(unsigned(pid_));
        // Painted: the drawing's lines, the menu's titles and the status bar.
        bool painted = false;
        Desktop::Shot last;
        WaitFor(
            [&] {
                last = d.Screenshot(frame_);
                const Desktop::Shot& s = last;
                auto face = [](uint32_t p) { return p == 0xC0C0C0; };
                painted = s.Count(0, 0, s.width, s.height, Desktop::Shot::Dark) > 2000 &&
                          s.Count(0, s.height - 6, s.width, s.height - 5, face) > s.width / 2 &&
                          s.Count(0, 0, 60, 18, Desktop::Shot::Dark) > 10;
                return painted || (giveUp && giveUp());
            },
            60000);
        if (!painted) last.Keep("frame-not-painted.png");
        EXPECT_TRUE(painted) << "the frame was not painted (" << last.width << "x" << last.height << ")";
        return frame_;
    }
    // The program's mapped windows other than the frame.
    std::vector<::Window> Others() {
        std::vector<::Window> out;
        for (::Window w : Desktop::Get().WindowsOf(unsigned(pid_)))
            if (w != frame_) out.push_back(w);
        return out;
    }
    ::Window WaitForOther() {
        ::Window found = 0;
        WaitFor([&] {
            std::vector<::Window> o = Others();
            found = o.empty() ? 0 : o.front();
            return found != 0;
        }, 20000);
        return found;
    }
    // No window but the frame, and the keyboard back with the frame (the
    // window manager hands it back a moment after a dialog goes: a key sent
    // before would be lost), where the frame is known.
    bool WaitForNoOther() {
        if (!WaitFor([&] { return Others().empty(); }, 20000)) return false;
        if (frame_) WaitFor([&] { return Desktop::Get().HasKeyboard(frame_); }, 5000);
        return true;
    }
    // The dialog the viewer shows, once it is on the screen with the keyboard.
    ::Window WaitForDialog() {
        Desktop& d = Desktop::Get();
        ::Window dialog = 0;
        WaitFor([&] {
            for (::Window w : Others())
                if (d.Cardinal(w, d.A("_NET_WM_WINDOW_TYPE")) == d.A("_NET_WM_WINDOW_TYPE_DIALOG")) dialog = w;
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(d.display(), &focus, &revert);
            return dialog && d.Viewable(dialog) && focus == dialog;
        }, 20000);
        if (dialog) d.Painted(dialog);
        return dialog;
    }
    // The exit status once it ended, -1 when it did not within the time.
    int Wait(int milliseconds = 15000) {
        int status = -1;
        bool ended = WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, milliseconds);
        if (!ended) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    pid_t pid() const { return pid_; }
    std::string Errors() const {
        std::ifstream in(dir_.file("stderr.txt"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    const std::string& demo() const { return demo_; }

private:
    z5test::TempDir& dir_;
    std::string demo_;
    pid_t pid_ = -1;
    ::Window frame_ = 0;
};
#endif

// A window of another program (the tests' own connection), placed by
// itself above the others: clicked or given the keyboard, it takes the user
// away from the program under test.
class OtherProgram {
public:
    OtherProgram(int x, int y, int width, int height) {
        Desktop& d = Desktop::Get();
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = 0x336699;
        a.event_mask = ButtonPressMask | KeyPressMask;
        window_ = XCreateWindow(d.display(), d.root(), x, y, unsigned(width), unsigned(height), 0, CopyFromParent,
                                InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &a);
        XMapRaised(d.display(), window_);
        d.Sync();
        place_ = {short(x), short(y), (unsigned short)width, (unsigned short)height};
    }
    ~OtherProgram() {
        XDestroyWindow(Desktop::Get().display(), window_);
        XSync(Desktop::Get().display(), False);
    }
    ::Window window() const { return window_; }
    void Raise() {
        XRaiseWindow(Desktop::Get().display(), window_);
        Desktop::Get().Sync();
    }
    void Click() { Desktop::Get().Click(place_.x + place_.width / 2, place_.y + place_.height / 2); }
    void Focus() {
        XSetInputFocus(Desktop::Get().display(), window_, RevertToParent, CurrentTime);
        Desktop::Get().Sync();
    }

private:
    ::Window window_ = 0;
    XRectangle place_{};
};

// The ways a user leaves a window's dropped list without choosing from it,
// each with its name.
enum class Leaving { Moved, Resized, OtherProgramClicked, DesktopClicked, OtherProgramFocused };
inline const char* LeavingName(Leaving way) {
    switch (way) {
    case Leaving::Moved: return "the window moved";
    case Leaving::Resized: return "the window resized";
    case Leaving::OtherProgramClicked: return "another program clicked";
    case Leaving::DesktopClicked: return "the desktop clicked";
    case Leaving::OtherProgramFocused: return "another program given the keyboard";
    }
    return "";
}
// Leaves the list of the window (a client) that way: moved or resized by
// the window manager, another program's window clicked or given the
// keyboard, the desktop clicked. The window stays where it was put; false
// when a step could not be made.
inline bool Leave(Leaving way, ::Window window, OtherProgram& other) {
    Desktop& d = Desktop::Get();
    const XRectangle p = d.Place(window);
    bool done = true;
    switch (way) {
    case Leaving::Moved: done = d.PlaceClient(window, p.x + (p.x > 100 ? -40 : 40), p.y + 30); break;
    case Leaving::Resized: done = d.PlaceClient(window, p.x, p.y, p.width + 40u, p.height + 30u); break;
    case Leaving::OtherProgramClicked:
        other.Raise();
        other.Click();
        break;
    case Leaving::DesktopClicked: {
        const XPoint at = d.DesktopPoint();
        if (at.x < 0) return false;
        d.Click(at.x, at.y);
        break;
    }
    case Leaving::OtherProgramFocused: other.Focus(); break;
    }
    return done;
}
// Gives the window the keyboard back and waits until it has it.
inline bool Refocus(::Window window) {
    Desktop& d = Desktop::Get();
    XSetInputFocus(d.display(), window, RevertToParent, CurrentTime);
    d.Sync();
    return WaitFor([&] { return d.HasKeyboard(window); }, 5000);
}
// Leaves the process's dropped list of the window that way: its window is
// to go (else the screen is kept, and Escape closes it); the window then
// takes the keyboard back.
inline testing::AssertionResult LeaveList(Leaving way, ::Window window, OtherProgram& other, unsigned long pid) {
    Desktop& d = Desktop::Get();
    if (!Leave(way, window, other)) return testing::AssertionFailure() << "could not leave: " << LeavingName(way);
    const bool closed = d.NoDroppedListOf(pid);
    if (!closed) {
        d.Screenshot().Keep("list-stays-" + std::to_string(int(way)) + ".png");
        d.Key(XK_Escape);
    }
    Refocus(window);
    if (closed) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the list stays: " << LeavingName(way);
}

// The fields of a frame's status bar as a user reaches them, by their access
// keys (on the us layout V: the scale field, N: the page field), and read
// back as another program reads what they copy (xclip).
class StatusFields {
public:
    explicit StatusFields(::Window frame = 0) : frame_(frame) {}
    void SetFrame(::Window frame) { frame_ = frame; }
    // The keyboard to the field of the access key (of the layout set), once
    // the frame has it; back once the field has it.
    void Enter(KeySym field) {
        if (frame_) Refocus(frame_);
        d_.Key(field, {XK_Alt_L});
        if (frame_) d_.StatusFieldEntered(frame_, true);
    }
    // Escape: the keys back to the view, once they are.
    void Leave() {
        d_.Key(XK_Escape);
        if (frame_) d_.StatusFieldEntered(frame_, false);
    }
    // The field's whole text, copied (Ctrl+A, Ctrl+C) on the us layout once
    // it is as wanted or 5 s have passed; the keys then back to the view.
    std::string Copy(KeySym field, const std::function<bool(const std::string&)>& wanted) {
        Enter(field);
        d_.Key(XK_a, {XK_Control_L});
        d_.Key(XK_c, {XK_Control_L});
        std::string copied;
        WaitFor([&] { return wanted(copied = Clipboard()); }, 5000);
        Leave();
        return copied;
    }
    testing::AssertionResult Reads(KeySym field, const std::string& expected) {
        const std::string copied = Copy(field, [&](const std::string& t) { return t == expected; });
        if (copied == expected) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the field reads \"" << copied << "\", not \"" << expected << "\"";
    }
    // The text typed in place of the field's, with Return, and the keys back
    // to the view.
    void Set(KeySym field, const std::string& text) {
        Enter(field);
        d_.Key(XK_a, {XK_Control_L});
        d_.Type(text + "\n");
        Leave();
    }
    // The clipboard's text as another program reads it.
    std::string Clipboard() {
        return Output("DISPLAY=" + d_.name() + " timeout 5 xclip -o -selection clipboard 2>/dev/null");
    }

private:
    Desktop& d_ = Desktop::Get();
    ::Window frame_;
};

// The top of a list's highlighted row (the selection's colour across the
// row) once it is painted, -1 when no row is highlighted.
inline int HighlightedRow(::Window list) {
    int row = -1;
    WaitFor([&] {
        const Desktop::Shot s = Desktop::Get().Screenshot(list);
        auto highlight = [](uint32_t p) { return p == 0x000080; };
        for (int y = 0; y < s.height && row < 0; ++y)
            if (s.Count(2, y, s.width - 2, y + 1, highlight) > s.width / 3) row = y;
        return row >= 0;
    }, 3000);
    return row;
}

// The list's highlighted row, counted from its top in rows of 16 pixels;
// -1 when no row is highlighted.
inline int HighlightedItem(::Window list) {
    const int y = HighlightedRow(list);
    return y < 0 ? -1 : y / 16;
}

// Sends a client message of the type about window to destination, as a
// window manager's button or the window manager itself does.
inline void SendClientMessage(Desktop& d, ::Window destination, ::Window window, const char* type,
                              std::initializer_list<long> data, long mask) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = d.A(type);
    event.xclient.format = 32;
    int i = 0;
    for (long value : data) event.xclient.data.l[i++] = value;
    XSendEvent(d.display(), destination, False, mask, &event);
    XFlush(d.display());
}

// Skips the test when there is no desktop.
#define Z5_NEED_DESKTOP()                                                                                  \
    do {                                                                                                   \
        if (!z5desk::Desktop::Get().Up()) GTEST_SKIP() << "Xvfb cannot start";                             \
    } while (0)

} // namespace z5desk
