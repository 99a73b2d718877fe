// Writes seeds of what a DDE client sends, with the client's own writer (run
// by hand: system_dde_seeds <corpus dir>). The service is played by a plain
// socket here: it takes the client's connect, answers it, and keeps every
// byte the client sends until it hangs up.
//   view     connect, then View(a drawing)
//   print    connect, then Print(a drawing) and Echo()
//   long     connect, then View of a name of 3000 characters
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "fuzz/support/object_input.h"
#include "platform/dde/dde.h"
#include "system/dde_server.h"

namespace {

constexpr const char* kService = "Z5FUZZ";

// Runs client in a child process against a listening socket of the service;
// the bytes the client sent.
std::string Capture(const std::function<void(DDEClient&)>& client) {
    const std::string path = plat::DdeServiceFolder() + "/z5fuzz";
    unlink(path.c_str());
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener, 1) != 0)
        return {};
    pid_t child = fork();
    if (child == 0) {
        DDEClient c(kService, "System");
        client(c);
        _exit(0);
    }
    int fd = accept(listener, nullptr, nullptr);
    std::string bytes;
    bool answered = false;
    char chunk[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        ssize_t n = recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) break;
        bytes.append(chunk, std::size_t(n));
        uint32_t length = 0;
        if (!answered && bytes.size() >= 8) std::memcpy(&length, bytes.data() + 4, 4);
        if (!answered && bytes.size() >= 8 + std::size_t(length)) {
            const uint32_t ack[3] = {2, 4, 1}; // connect accepted
            if (write(fd, ack, sizeof ack) != ssize_t(sizeof ack)) break;
            answered = true;
        }
    }
    close(fd);
    close(listener);
    waitpid(child, nullptr, 0);
    unlink(path.c_str());
    return bytes;
}

bool Save(const std::string& path, const std::string& bytes) {
    if (bytes.empty()) return false;
    std::ofstream(path, std::ios::binary) << bytes;
    std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const char* given = fuzz::SeedFolder(argc, argv);
    if (!given) return 2;
    char folder[] = "/tmp/z5-dde-seeds-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    setenv("XDG_RUNTIME_DIR", folder, 1);
    const std::string out = given;
    bool ok = Save(out + "/view", Capture([](DDEClient& c) { c.Execute("View", "a.zdr", 0); }));
    ok = Save(out + "/print", Capture([](DDEClient& c) {
             c.Execute("Print", " b c.zdr ", 0);
             c.Execute("Echo", "", 0);
         })) && ok;
    ok = Save(out + "/long", Capture([](DDEClient& c) {
             c.Execute("View", std::string(3000, 'n').c_str(), 0);
         })) && ok;
    rmdir(folder);
    return ok ? 0 : 1;
}
