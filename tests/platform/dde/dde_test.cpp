// The DDE transport: the private folder of the service sockets, registration
// of services, and bounds on what a peer may send.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dde/dde.h"
#include "platform/ui/window.h"

#include "tests/platform/dde/runtime_dir.h"

namespace dde_test {

namespace {

int g_executes = 0;
plat::HSZ g_lastTopic = nullptr;

plat::HDDEDATA Callback(unsigned type, unsigned, plat::HCONV, plat::HSZ topic, plat::HSZ, plat::HDDEDATA data,
                        uintptr_t, uintptr_t) {
    if (type == plat::XTYP_CONNECT) {
        // Topics starting with "Refused" are refused.
        g_lastTopic = topic;
        char text[8] = {};
        plat::DdeQueryString(0, topic, text, sizeof text, 0);
        return reinterpret_cast<plat::HDDEDATA>(uintptr_t(std::string(text) != "Refused"));
    }
    if (type == plat::XTYP_EXECUTE) {
        ++g_executes;
        return reinterpret_cast<plat::HDDEDATA>(
            uintptr_t(plat::DdeGetData(data, nullptr, 0, 0) == 3 ? unsigned(plat::DDE_FACK) : 0u));
    }
    return nullptr;
}

class DdeTransport : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        ASSERT_EQ(plat::DdeInitialize(&server, Callback, 0), plat::DMLERR_NO_ERROR);
        name = plat::DdeCreateStringHandle(server, "Transport Test", plat::CP_WINANSI);
        g_executes = 0;
    }
    void TearDown() override { plat::DdeUninitialize(server); }

    std::string SocketPath() const { return plat::DdeServiceFolder() + "/transport%20test"; }

    // A raw connection to the service that has been accepted and connected.
    int RawConnect() {
        int fd = RawSocket();
        Frame(fd, 1, std::string("Transport Test\0System\0", 22));
        plat::PumpWaitingMessages();
        plat::PumpWaitingMessages();
        EXPECT_EQ(ReadU32(fd, 2), 1u);
        return fd;
    }
    // A socket connected to the service, nothing sent yet.
    int RawSocket() {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strcpy(addr.sun_path, SocketPath().c_str());
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        return fd;
    }
    // Whether the server closed the connection (what it sent first is skipped).
    static bool ClosedByServer(int fd) {
        char chunk[4096];
        for (;;) {
            ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) continue;
            return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        }
    }
    static void Frame(int fd, uint32_t kind, const std::string& payload, uint32_t length = UINT32_MAX) {
        uint32_t header[2] = {kind, length == UINT32_MAX ? uint32_t(payload.size()) : length};
        ASSERT_EQ(write(fd, header, 8), 8);
        ASSERT_EQ(write(fd, payload.data(), payload.size()), ssize_t(payload.size()));
    }
    // Reads one answer frame of that kind; its value.
    static uint32_t ReadU32(int fd, uint32_t kind) {
        uint32_t frame[3] = {};
        EXPECT_EQ(recv(fd, frame, sizeof frame, MSG_DONTWAIT), 12);
        EXPECT_EQ(frame[0], kind);
        return frame[2];
    }

    z5test::RuntimeDir runtime;
    uint32_t server = 0;
    plat::HSZ name = nullptr;
};

TEST_F(DdeTransport, ServicesLiveInAPrivateFolder) {
    EXPECT_FALSE(plat::DdeServiceRunning("Transport Test"));
    ASSERT_TRUE(plat::DdeNameService(server, name, nullptr, plat::DNS_REGISTER));
    // Whether a service runs is told without a conversation, in any case.
    EXPECT_TRUE(plat::DdeServiceRunning("transport test"));
    EXPECT_FALSE(plat::DdeServiceRunning("Transport"));
    EXPECT_FALSE(plat::DdeServiceRunning(nullptr));
    struct stat st;
    ASSERT_EQ(stat(plat::DdeServiceFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(lstat(SocketPath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // A second instance cannot take a live service.
    uint32_t other = 0;
    plat::DdeInitialize(&other, Callback, 0);
    EXPECT_FALSE(plat::DdeNameService(other, name, nullptr, plat::DNS_REGISTER));
    plat::DdeUninitialize(other);
    // Unregistering removes the socket.
    plat::DdeNameService(server, nullptr, nullptr, plat::DNS_UNREGISTER);
    EXPECT_NE(lstat(SocketPath().c_str(), &st), 0);
    EXPECT_FALSE(plat::DdeServiceRunning("Transport Test"));
}

TEST_F(DdeTransport, AStaleSocketIsReplacedAndAnUnsafeFolderRefused) {
    // A socket left by a server that died.
    int dead = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, SocketPath().c_str());
    ASSERT_EQ(bind(dead, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(dead);
    EXPECT_FALSE(plat::DdeServiceRunning("Transport Test"));
    EXPECT_TRUE(plat::DdeNameService(server, name, nullptr, plat::DNS_REGISTER));
    plat::DdeNameService(server, nullptr, nullptr, plat::DNS_UNREGISTER);

    chmod(plat::DdeServiceFolder().c_str(), 0755);
    EXPECT_EQ(plat::DdeServiceFolder(), "");
    EXPECT_FALSE(plat::DdeNameService(server, name, nullptr, plat::DNS_REGISTER));
    chmod((runtime.path() / "z5dde").c_str(), 0700);
    EXPECT_NE(plat::DdeServiceFolder(), "");
}

// Servers of several processes registering one service at the same moment:
// exactly one gets it, and holds it for as long as that process lives. A
// claim made ahead of registering is what the registering takes.
TEST_F(DdeTransport, OfServersRegisteringAtOnceExactlyOneGetsTheService) {
    constexpr int kServers = 6;
    int start[2], results[2], hold[2];
    ASSERT_EQ(pipe(start), 0);
    ASSERT_EQ(pipe(results), 0);
    ASSERT_EQ(pipe(hold), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kServers; ++i) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(start[1]);
            close(hold[1]);
            char c;
            while (read(start[0], &c, 1) > 0) {
            } // all go when the test closes its end
            uint32_t own = 0;
            plat::DdeInitialize(&own, Callback, 0);
            plat::HSZ service = plat::DdeCreateStringHandle(own, "Transport Test", plat::CP_WINANSI);
            const char got = plat::DdeNameService(own, service, nullptr, plat::DNS_REGISTER) ? '1' : '0';
            if (write(results[1], &got, 1) != 1) _exit(2);
            while (read(hold[0], &c, 1) > 0) {
            } // serves until the test lets it end
            _exit(0);
        }
        children.push_back(pid);
    }
    close(start[0]);
    close(results[1]);
    close(hold[0]);
    close(start[1]);
    std::string got;
    char c;
    while (got.size() < size_t(kServers) && read(results[0], &c, 1) == 1) got += c;
    close(results[0]);
    EXPECT_EQ(std::count(got.begin(), got.end(), '1'), 1) << got;
    EXPECT_TRUE(plat::DdeServiceRunning("Transport Test"));
    EXPECT_TRUE(plat::DdeServiceClaimed("transport test"));
    EXPECT_FALSE(plat::DdeClaimService("Transport Test"));
    EXPECT_FALSE(plat::DdeNameService(server, name, nullptr, plat::DNS_REGISTER));
    close(hold[1]);
    for (pid_t pid : children) {
        int status = -1;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The server ended without unregistering: its socket is left, its claim
    // went with it.
    EXPECT_FALSE(plat::DdeServiceRunning("Transport Test"));
    EXPECT_FALSE(plat::DdeServiceClaimed("Transport Test"));
    // Claimed ahead: claimed, not yet served, then registered with it.
    EXPECT_TRUE(plat::DdeClaimService("Transport Test"));
    EXPECT_TRUE(plat::DdeClaimService("Transport Test"));
    EXPECT_TRUE(plat::DdeServiceClaimed("Transport Test"));
    EXPECT_FALSE(plat::DdeServiceRunning("Transport Test"));
    EXPECT_TRUE(plat::DdeNameService(server, name, nullptr, plat::DNS_REGISTER));
    EXPECT_TRUE(plat::DdeServiceRunning("Transport Test"));
    EXPECT_TRUE(plat::DdeClaimService("Transport Test"));
    plat::DdeNameService(server, nullptr, nullptr, plat::DNS_UNREGISTER);
    EXPECT_FALSE(plat::DdeServiceClaimed("Transport Test"));
}

TEST_F(DdeTransport, DataIsBoundedAndFramesChecked) {
    ASSERT_TRUE(plat::DdeNameService(server, name, nullptr, plat::DNS_REGISTER));
    int fd = RawConnect();
    Frame(fd, 3, "abc"); // no terminator: the callback sees its 3 bytes
    plat::PumpWaitingMessages();
    EXPECT_EQ(ReadU32(fd, 4), plat::DDE_FACK);
    Frame(fd, 3, "", 0); // empty data
    plat::PumpWaitingMessages();
    EXPECT_EQ(ReadU32(fd, 4), 0u);
    // A frame longer than the bound is refused and the conversation ended
    // without reading what follows.
    Frame(fd, 3, "x", plat::kMaxExecuteBytes + 1);
    plat::PumpWaitingMessages();
    EXPECT_EQ(ReadU32(fd, 4), 0u);
    char byte;
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0); // closed
    close(fd);
    EXPECT_EQ(g_executes, 2);

    // An unknown frame kind ends the conversation too.
    fd = RawConnect();
    Frame(fd, 99, "");
    plat::PumpWaitingMessages();
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0);
    close(fd);
}

// A client may send its frames and shut its sending side (or close) before
// the server reads: what it sent is handled all the same, and answered while
// it still reads.
TEST_F(DdeTransport, FramesBeforeTheClientsEndAreHandled) {
    ASSERT_TRUE(plat::DdeNameService(server, name, nullptr, plat::DNS_REGISTER));
    for (bool closeAll : {false, true}) {
        SCOPED_TRACE(closeAll ? "closed" : "half-closed");
        g_executes = 0;
        int fd = RawSocket();
        Frame(fd, 1, std::string("Transport Test\0System\0", 22));
        Frame(fd, 3, "abc");
        Frame(fd, 3, "abc");
        if (closeAll) {
            close(fd);
        } else {
            shutdown(fd, SHUT_WR);
        }
        for (int i = 0; i < 4; ++i) plat::PumpWaitingMessages();
        EXPECT_EQ(g_executes, 2);
        if (!closeAll) {
            EXPECT_EQ(ReadU32(fd, 2), 1u);
            EXPECT_EQ(ReadU32(fd, 4), plat::DDE_FACK);
            EXPECT_EQ(ReadU32(fd, 4), plat::DDE_FACK);
            char byte;
            EXPECT_EQ(recv(fd, &byte, 1, 0), 0); // then the server closes
            close(fd);
        }
    }
}

// A client that sends many commands at once and then shuts its sending side
// gets every answer as it reads, not only what the socket took at first.
TEST_F(DdeTransport, AClientAtItsEndReadsEveryAnswer) {
    ASSERT_TRUE(plat::DdeNameService(server, name, nullptr, plat::DNS_REGISTER));
    constexpr int kCommands = 3000;
    int fd = RawSocket();
    std::string frames = std::string("\1\0\0\0\x16\0\0\0Transport Test\0System\0", 30);
    for (int i = 0; i < kCommands; ++i) frames += std::string("\3\0\0\0\3\0\0\0abc", 11);
    ASSERT_EQ(send(fd, frames.data(), frames.size(), 0), ssize_t(frames.size()));
    shutdown(fd, SHUT_WR);
    std::string answers;
    bool ended = false;
    for (int i = 0; i < 100000 && !ended; ++i) {
        plat::PumpWaitingMessages();
        char chunk[4096];
        for (ssize_t n; (n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT)) != 0;) {
            if (n < 0) break;
            answers.append(chunk, size_t(n));
        }
        ended = recv(fd, frames.data(), 1, MSG_DONTWAIT | MSG_PEEK) == 0;
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(g_executes, kCommands);
    ASSERT_EQ(answers.size(), size_t(kCommands + 1) * 12);
    uint32_t last[3];
    std::memcpy(last, answers.data() + answers.size() - 12, 12);
    EXPECT_EQ(last[0], 4u);
    EXPECT_EQ(last[2], plat::DDE_FACK);
    close(fd);
}

TEST_F(DdeTransport, ClientsRefuseWhatCannotBeSent) {
    uint32_t client = 0;
    ASSERT_EQ(plat::DdeInitialize(&client, nullptr, plat::APPCMD_CLIENTONLY), plat::DMLERR_NO_ERROR);
    // No such service.
    EXPECT_EQ(plat::DdeConnect(client, name, nullptr, nullptr), nullptr);
    EXPECT_EQ(plat::DdeGetLastError(client), plat::DMLERR_NO_CONV_ESTABLISHED);
    // Nor to a service of this process.
    ASSERT_TRUE(plat::DdeNameService(server, name, nullptr, plat::DNS_REGISTER));
    EXPECT_EQ(plat::DdeConnect(client, name, nullptr, nullptr), nullptr);
    std::string big(plat::kMaxExecuteBytes + 1, 'x');
    uint32_t result = 7;
    EXPECT_EQ(plat::DdeClientTransaction(big.data(), uint32_t(big.size()), nullptr, nullptr, 0,
                                         plat::XTYP_EXECUTE, 100, &result),
              nullptr);
    EXPECT_EQ(result, 0u);
    EXPECT_FALSE(plat::DdeNameService(client, name, nullptr, plat::DNS_REGISTER)); // client only
    EXPECT_EQ(plat::DdeCreateStringHandle(client, "a", 0), plat::DdeCreateStringHandle(client, "A", 0));
    char text[8];
    EXPECT_EQ(plat::DdeQueryString(client, name, text, sizeof text, 0), 7u);
    EXPECT_STREQ(text, "Transpo");
    plat::DdeUninitialize(client);
}

uint64_t g_fakeTicks = 0;
uint64_t FakeTicks() { return g_fakeTicks; }

void Quit(plat::HWND, plat::UINT, uintptr_t id, uint32_t) {
    plat::KillTimer(nullptr, id);
    plat::PostQuitMessage(0);
}

// CPU time of the process, in milliseconds.
double CpuMs() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

TEST_F(DdeTransport, AClientThatNeverReadsIsDroppedAndOthersAreServed) {
    ASSERT_TRUE(plat::DdeNameService(server, name, nullptr, plat::DNS_REGISTER));
    int hog = RawConnect(), other = RawConnect();
    int small = 4096;
    setsockopt(hog, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    uint32_t frame[5] = {3, 3, 0};
    std::memcpy(frame + 2, "abc", 3);
    bool dropped = false;
    for (int i = 0; i < 200000 && !dropped; ++i) {
        ssize_t n = send(hog, frame, 11, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) dropped = true;
        plat::PumpWaitingMessages();
    }
    EXPECT_TRUE(dropped || ClosedByServer(hog));
    close(hog);
    // The other client is answered at once.
    Frame(other, 3, "abc");
    plat::PumpWaitingMessages();
    EXPECT_EQ(ReadU32(other, 4), plat::DDE_FACK);
    close(other);
}

TEST_F(DdeTransport, RefusedConnectsKeepNoNames) {
    ASSERT_TRUE(plat::DdeNameService(server, name, nullptr, plat::DNS_REGISTER));
    for (const char* topic : {"RefusedTopic", "Accepted"}) {
        int fd = RawSocket();
        Frame(fd, 1, std::string("Transport Test\0", 15) + topic + std::string(1, '\0'));
        g_lastTopic = nullptr;
        plat::PumpWaitingMessages();
        plat::PumpWaitingMessages();
        ASSERT_NE(g_lastTopic, nullptr);
        char text[32] = {};
        const bool refused = std::string(topic) == "RefusedTopic";
        // The handle the callback saw lives on only for an accepted topic.
        EXPECT_EQ(plat::DdeQueryString(server, g_lastTopic, text, sizeof text, 0), refused ? 0u : 8u)
            << topic;
        EXPECT_EQ(ReadU32(fd, 2), refused ? 0u : 1u) << topic;
        close(fd);
    }
}

TEST_F(DdeTransport, ASilentConnectionIsClosedAfterAMinute) {
    g_fakeTicks = 1000;
    plat::SetTickSource(FakeTicks);
    ASSERT_TRUE(plat::DdeNameService(server, name, nullptr, plat::DNS_REGISTER));
    int silent = RawConnect(), talking = RawConnect();
    for (int step = 1; step <= 8; ++step) {
        g_fakeTicks += 10000; // ten seconds
        Frame(talking, 3, "abc");
        plat::PumpWaitingMessages();
        plat::PumpWaitingMessages();
        ReadU32(talking, 4);
        if (step < 6) { EXPECT_FALSE(ClosedByServer(silent)) << step; }
    }
    EXPECT_TRUE(ClosedByServer(silent));
    EXPECT_FALSE(ClosedByServer(talking));
    plat::SetTickSource(nullptr);
    close(silent);
    close(talking);
}

TEST_F(DdeTransport, AtTheDescriptorLimitTheServerNeitherSpinsNorStops) {
    ASSERT_TRUE(plat::DdeNameService(server, name, nullptr, plat::DNS_REGISTER));
    int served = RawConnect();
    int waiting = RawSocket(); // in the backlog until the server accepts it
    Frame(waiting, 1, std::string("Transport Test\0System\0", 22));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    std::vector<int> taken;
    {
        rlimit low = old;
        low.rlim_cur = 256;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
        const int null = open("/dev/null", O_RDONLY);
        ASSERT_GE(null, 0);
        taken.push_back(null);
        for (int fd; (fd = dup(null)) >= 0;) taken.push_back(fd);
        ASSERT_EQ(errno, EMFILE);
        // The connection served goes on being served.
        Frame(served, 3, "abc");
        plat::PumpWaitingMessages();
        EXPECT_EQ(ReadU32(served, 4), plat::DDE_FACK);
        // The loop waits instead of spinning on the connection it cannot take.
        const double before = CpuMs();
        plat::SetTimer(nullptr, 0, 300, Quit);
        plat::RunMessageLoop();
        EXPECT_LT(CpuMs() - before, 150.0);
    }
    for (int fd : taken) close(fd);
    setrlimit(RLIMIT_NOFILE, &old);
    // With descriptors again the waiting connection is taken.
    plat::SetTimer(nullptr, 0, 400, Quit);
    plat::RunMessageLoop();
    EXPECT_EQ(ReadU32(waiting, 2), 1u);
    close(waiting);
    close(served);
}

TEST(DdeFolder, WithoutARuntimeFolderTheUsersCacheFolderHoldsTheSockets) {
    z5test::RuntimeDir home;
    struct Env {
        const char* name;
        std::string old;
        bool had;
    } env[] = {{"XDG_RUNTIME_DIR", "", false}, {"XDG_CACHE_HOME", "", false}, {"HOME", "", false}};
    for (Env& e : env)
        if (const char* v = std::getenv(e.name)) e.old = v, e.had = true;
    unsetenv("XDG_RUNTIME_DIR");
    setenv("XDG_CACHE_HOME", (home.path() / "cache").c_str(), 1);
    EXPECT_EQ(plat::DdeServiceFolder(), (home.path() / "cache" / "z5dde").string());
    unsetenv("XDG_CACHE_HOME");
    setenv("HOME", home.path().c_str(), 1);
    EXPECT_EQ(plat::DdeServiceFolder(), (home.path() / ".cache" / "z5dde").string());
    struct stat st;
    ASSERT_EQ(stat((home.path() / ".cache" / "z5dde").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (Env& e : env)
        if (e.had)
            setenv(e.name, e.old.c_str(), 1);
        else
            unsetenv(e.name);
}

} // namespace

}  // namespace dde_test
