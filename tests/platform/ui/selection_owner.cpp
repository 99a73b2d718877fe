// Another program on the display that holds a selection and serves it badly,
// for the tests of pasting from other programs:
//
//   x11_selection_owner MODE [clipboard|primary] [seconds to live=60]
//
// MODE says how a request for the selection's text is answered:
//   drip    an incremental transfer (INCR, announcing 2^31 - 1 bytes) that
//           never ends: a chunk of 16 bytes 0.9 s after the last was taken
//   flood   an incremental transfer that never ends: a chunk of 256 KiB as
//           soon as the last was taken
//   silent  no answer at all
// The list of targets (TARGETS) is answered in every mode but silent. The
// owner ends when its time is up, on SIGTERM or SIGINT, or when another
// program takes the selection; it then prints what it did on one line:
//   "requests R, sent C chunks, B bytes, taken T chunks in S s"
// (a chunk is taken when the requestor deletes it; S is the time from the
// first request to the last chunk taken). "owner" on a line of its own says
// that it holds the selection. selection_owner.h reads the line.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/platform/ui/selection_owner.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void Stop(int) { g_stop = 1; }

using Clock = std::chrono::steady_clock;

enum class Mode { Drip, Flood, Silent };

// The incremental transfer under way.
struct Transfer {
    ::Window to = 0;
    Atom property = None, target = None;
    bool markOut = false;  // the INCR mark waits for the requestor to take it
    bool chunkOut = false; // a chunk does
    Clock::time_point taken{};
};

} // namespace

int main(int argc, char** argv) {
    const std::string modeName = argc > 1 ? argv[1] : "";
    Mode mode;
    if (modeName == "drip")
        mode = Mode::Drip;
    else if (modeName == "flood")
        mode = Mode::Flood;
    else if (modeName == "silent")
        mode = Mode::Silent;
    else {
        std::fprintf(stderr, "usage: %s drip|flood|silent [clipboard|primary] [seconds]\n", argv[0]);
        return 2;
    }
    const bool primary = argc > 2 && std::strcmp(argv[2], "primary") == 0;
    const double live = argc > 3 ? std::atof(argv[3]) : 60.0;

    struct sigaction action {};
    action.sa_handler = Stop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom selection = primary ? XA_PRIMARY : XInternAtom(display, "CLIPBOARD", False);
    const Atom incr = XInternAtom(display, "INCR", False), utf8 = XInternAtom(display, "UTF8_STRING", False),
               targets = XInternAtom(display, "TARGETS", False);
    XSetSelectionOwner(display, selection, window, CurrentTime);
    if (XGetSelectionOwner(display, selection) != window) {
        std::fprintf(stderr, "the selection could not be taken\n");
        return 2;
    }
    std::printf("owner\n");
    std::fflush(stdout);

    const size_t chunkSize = mode == Mode::Drip ? 16 : 256 * 1024;
    const auto gap = mode == Mode::Drip ? std::chrono::milliseconds(900) : std::chrono::milliseconds(0);
    const std::vector<unsigned char> chunk(chunkSize, 'x');
    long requests = 0, sent = 0, taken = 0;
    long long bytes = 0;
    Clock::time_point firstRequest{}, lastTaken{};
    Transfer transfer;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(live));
    bool lost = false;
    while (!g_stop && !lost && Clock::now() < end) {
        while (!lost && XPending(display)) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == SelectionClear) {
                lost = true;
            } else if (e.type == PropertyNotify && e.xproperty.window == transfer.to &&
                       e.xproperty.atom == transfer.property && e.xproperty.state == PropertyDelete) {
                // The INCR mark or a chunk was taken.
                if (transfer.chunkOut) {
                    ++taken;
                    lastTaken = Clock::now();
                }
                transfer.markOut = transfer.chunkOut = false;
                transfer.taken = Clock::now();
            } else if (e.type == SelectionRequest) {
                if (requests++ == 0) firstRequest = Clock::now();
                if (mode == Mode::Silent) continue;
                const XSelectionRequestEvent& q = e.xselectionrequest;
                XEvent reply = z5test::SelectionReply(q, q.property != None ? q.property : q.target);
                if (q.target == targets) {
                    Atom list[] = {utf8, XA_STRING};
                    XChangeProperty(display, q.requestor, reply.xselection.property, XA_ATOM, 32, PropModeReplace,
                                    reinterpret_cast<unsigned char*>(list), 2);
                } else {
                    // A new transfer replaces the one under way.
                    long size = 0x7FFFFFFF;
                    XSelectInput(display, q.requestor, PropertyChangeMask);
                    XChangeProperty(display, q.requestor, reply.xselection.property, incr, 32, PropModeReplace,
                                    reinterpret_cast<unsigned char*>(&size), 1);
                    transfer = {q.requestor, reply.xselection.property, q.target, true, false, Clock::now()};
                }
                XSendEvent(display, q.requestor, False, NoEventMask, &reply);
                XFlush(display);
            }
        }
        const bool due = transfer.to && !transfer.markOut && !transfer.chunkOut;
        if (due && Clock::now() - transfer.taken >= gap) {
            XChangeProperty(display, transfer.to, transfer.property, transfer.target, 8, PropModeReplace,
                            chunk.data(), int(chunk.size()));
            XFlush(display);
            transfer.chunkOut = true;
            ++sent;
            bytes += static_cast<long long>(chunk.size());
        }
        // Until the next event, or the next chunk of a drip.
        int wait = 100;
        if (transfer.to && !transfer.markOut && !transfer.chunkOut) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(transfer.taken + gap - Clock::now());
            wait = int(std::max<long long>(0, std::min<long long>(wait, left.count())));
        }
        pollfd ready{ConnectionNumber(display), POLLIN, 0};
        if (!XPending(display)) poll(&ready, 1, wait);
    }
    const double over = taken ? std::chrono::duration<double>(lastTaken - firstRequest).count() : 0.0;
    std::printf("requests %ld, sent %ld chunks, %lld bytes, taken %ld chunks in %.2f s\n", requests, sent, bytes, taken,
                over);
    std::fflush(stdout);
    XCloseDisplay(display);
    return 0;
}
