// The input as the bytes an automation peer sends a server of a small class
// (see served_class.h): frames of kind, length and payload, then the end of
// the connection. The server runs on this thread over one end of a socket
// pair that already holds the input; the answers it sends are taken after
// every message it serves, and every whole one must decode. Calls the server
// makes back to the peer's objects are answered by whatever frames follow in
// the input. The server must answer or end the connection: nothing may
// crash, hang or leak.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/platform_ole/served_class.h"
#include "platform/ole/automation.h"

namespace {

using namespace plat;

// Takes what the server has sent so far.
void TakeAnswers(int fd, std::string& answers) {
    char chunk[65536];
    for (ssize_t got; (got = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT)) > 0;)
        answers.append(chunk, size_t(got));
}

// Every whole frame the server sent decodes (a frame cut short by the end of
// the connection may follow).
void CheckAnswers(const std::string& answers) {
    size_t at = 0;
    while (answers.size() - at >= 8) {
        uint32_t kind = 0, length = 0;
        std::memcpy(&kind, answers.data() + at, 4);
        std::memcpy(&length, answers.data() + at + 4, 4);
        if (answers.size() - at - 8 < length) break;
        olewire::Message m;
        if (!olewire::Decode(kind, answers.substr(at + 8, length), m)) std::abort();
        at += 8 + size_t(length);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // A call back to the peer ends with the input; should the connection
    // stop taking the server's bytes, the call ends soon all the same.
    CoSetCallTimeout(200);
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) std::abort();
    // The input goes in whole before the server starts; what the socket does
    // not take is left out.
    for (size_t done = 0; done < size;) {
        const ssize_t n = send(sv[0], data + done, size - done, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n <= 0) break;
        done += size_t(n);
    }
    shutdown(sv[0], SHUT_WR);
    setenv("Z5_OLE_FD", std::to_string(sv[1]).c_str(), 1);
    std::string answers;
    const ClassFactory factory = [] {
        VARIANT v = served_class::NewObject();
        IDispatch* object = v.pdispVal;
        v.pdispVal = nullptr;
        return object;
    };
    // The connection's end closes the server's end of the pair.
    if (CoServeClass(served_class::kClsid, factory, false, [&] { TakeAnswers(sv[0], answers); }) != 0)
        std::abort();
    TakeAnswers(sv[0], answers);
    close(sv[0]);
    CheckAnswers(answers);
    return 0;
}
