#pragma once
// For the tests' owners of a selection (x11_selection_owner and the owners
// of the tests themselves): the answer to a request, and what the owner
// program did, from the last line it wrote to its output file.
#include <X11/Xlib.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace z5test {

// The notice of an answer to the request: the text is in the property
// (None: refused).
inline XEvent SelectionReply(const XSelectionRequestEvent& request, Atom property) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = property;
    return reply;
}

struct SelectionOwnerReport {
    long requests = -1;     // requests for the selection
    long sent = -1;         // chunks of incremental transfers written
    long long bytes = -1;   // in them
    long taken = -1;        // chunks the requestor took
    double seconds = -1;    // from the first request to the last chunk taken

    static SelectionOwnerReport Read(const std::string& file) {
        std::ifstream in(file);
        std::string line, last;
        while (std::getline(in, line))
            if (!line.empty()) last = line;
        SelectionOwnerReport r;
        std::sscanf(last.c_str(), "requests %ld, sent %ld chunks, %lld bytes, taken %ld chunks in %lf s", &r.requests,
                    &r.sent, &r.bytes, &r.taken, &r.seconds);
        return r;
    }
};

} // namespace z5test
