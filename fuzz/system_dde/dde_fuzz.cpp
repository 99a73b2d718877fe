// The input as the bytes a peer sends over one connection to the process's
// DDE server, which runs the viewer's commands ("View", "Print") and one of
// its own that records its argument: the frames are split and bounded, the
// connect and execute frames answered, and each command text parsed into a
// name and an argument. The server must answer or close, never crash, hang
// or hold more than a frame.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/support/object_input.h"
#include "platform/dde/dde.h"
#include "platform/ui/window.h"
#include "system/dde_server.h"
#include "viewer/app.h"

namespace {

constexpr const char* kService = "Z5FUZZ";

bool Echo(const char* argument) { return argument && std::strlen(argument) % 2 == 0; }

DDEServer& Server() {
    static DDEServer* server = [] {
        setenv("XDG_RUNTIME_DIR", fuzz::OwnFolder("dde").c_str(), 1);
        auto* s = new DDEServer(kService);
        if (!s->IsRunning() || !s->AddCommand("View", &DdeViewCommand) ||
            !s->AddCommand("Print", &DdePrintCommand) || !s->AddCommand(" Echo ", &Echo))
            std::abort();
        return s;
    }();
    return *server;
}

int Connect() {
    const std::string path = plat::DdeServiceFolder() + "/z5fuzz";
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof addr.sun_path) std::abort();
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) std::abort();
    return fd;
}

// Whether the server closed the connection; its answers are skipped.
bool Closed(int fd) {
    char chunk[4096];
    for (;;) {
        ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Server();
    int fd = Connect();
    std::size_t sent = 0;
    bool closed = false;
    // The bytes go in as the socket takes them; the server reads between.
    for (int round = 0; round < 4096 && !closed; ++round) {
        if (sent < size) {
            ssize_t n = send(fd, data + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) sent += std::size_t(n);
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
        } else if (round > 0 && sent == size) {
            shutdown(fd, SHUT_WR);
            sent = size + 1;
        }
        plat::PumpWaitingMessages();
        closed = Closed(fd);
        if (sent > size && !closed) {
            // Everything sent: a few more turns for the last frames.
            for (int i = 0; i < 4 && !closed; ++i) {
                plat::PumpWaitingMessages();
                closed = Closed(fd);
            }
            break;
        }
    }
    close(fd);
    plat::PumpWaitingMessages(); // the server sees the close
    return 0;
}
