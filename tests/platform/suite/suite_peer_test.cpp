// The suite's peer z5suitepeer as a running server of the application's
// class: several viewers at once, calls back that overlap or are never
// answered, and documents handed over by body.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/ole/automation.h"
#include "platform/suite/suite.h"
#include "tests/platform/dde/runtime_dir.h"
#include "tests/support/temp_dir.h"

namespace suite_peer_test {

using namespace plat;
using Clock = std::chrono::steady_clock;

namespace {

// Reads one message within the wait; false on a timeout or the peer's end.
bool ReadMessage(int fd, olewire::Message& message, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    const Clock::time_point end = Clock::now() + wait;
    auto readExactly = [&](char* out, size_t n) {
        for (size_t done = 0; done < n;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            pollfd p{fd, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, int(left)) <= 0) return false;
            const ssize_t got = recv(fd, out + done, n - done, 0);
            if (got <= 0) return false;
            done += size_t(got);
        }
        return true;
    };
    uint32_t header[2];
    if (!readExactly(reinterpret_cast<char*>(header), 8)) return false;
    std::string payload(header[1], '\0');
    return readExactly(payload.data(), payload.size()) && olewire::Decode(header[0], payload, message);
}

// The next message that is not the release of an object.
bool NextMessage(int fd, olewire::Message& message, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    while (ReadMessage(fd, message, wait))
        if (message.kind != olewire::kRelease) return true;
    return false;
}

bool Send(int fd, const olewire::Message& message) {
    const std::string payload = olewire::Encode(message);
    uint32_t header[2] = {message.kind, uint32_t(payload.size())};
    std::string bytes(reinterpret_cast<const char*>(header), 8);
    bytes += payload;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

olewire::Message Reply(HRESULT code, olewire::WireValue result = {}) {
    olewire::Message m;
    m.kind = olewire::kReply;
    m.code = code;
    m.result = std::move(result);
    return m;
}

// A value on the wire: a number, a text or an object of the sender's own.
olewire::WireValue Value(uint16_t vt, int32_t number, std::string text = {}, uint32_t object = 0) {
    olewire::WireValue v;
    v.vt = vt;
    v.number = number;
    v.text = std::move(text);
    v.object = object;
    return v;
}

olewire::WireValue Number(int32_t n) { return Value(VT_I4, n); }
olewire::WireValue Text(const std::string& s) { return Value(VT_BSTR, 0, s); }
olewire::WireValue Flag(bool b) { return Value(VT_BOOL, b ? VARIANT_TRUE : VARIANT_FALSE); }
olewire::WireValue Object(uint32_t id) { return Value(VT_DISPATCH, 0, {}, id); }

// Whether the peer has ended the connection within the wait (what it sent
// before is skipped).
bool DroppedWithin(int fd, std::chrono::milliseconds wait) {
    const Clock::time_point end = Clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, int(left)) <= 0) return false;
        char chunk[4096];
        if (recv(fd, chunk, sizeof chunk, MSG_DONTWAIT) <= 0) return true;
    }
}

// A viewer's side of a connection to the peer, on the wire: it makes the
// application object and hands over an object of its own with AutoConnect.
class RawViewer {
public:
    explicit RawViewer(const std::string& path) {
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~RawViewer() {
        if (fd_ >= 0) close(fd_);
    }
    RawViewer(const RawViewer&) = delete;
    RawViewer& operator=(const RawViewer&) = delete;
    int Fd() const { return fd_; }

    // Creates the application object; true when it came.
    bool Create() {
        olewire::Message m, reply;
        m.kind = olewire::kCreate;
        m.text = kSuiteClsid;
        if (!Send(fd_, m) || !NextMessage(fd_, reply) || reply.result.vt != VT_DISPATCH) return false;
        application_ = reply.result.object;
        return true;
    }
    // The number of a member of the application object (0 when none came).
    DISPID Member(const std::string& name) {
        olewire::Message m, reply;
        m.kind = olewire::kGetIds;
        m.object = application_;
        m.text = name;
        return Send(fd_, m) && NextMessage(fd_, reply) && reply.kind == olewire::kReply && reply.code == S_OK
                   ? reply.result.number
                   : 0;
    }
    // Sends a call of a member of the application object (the first argument
    // first) and does not wait for its answer.
    bool Call(DISPID member, std::vector<olewire::WireValue> args) {
        olewire::Message m;
        m.kind = olewire::kInvoke;
        m.object = application_;
        m.member = member;
        m.flags = DISPATCH_METHOD;
        m.args.assign(args.rbegin(), args.rend());
        return Send(fd_, m);
    }
    // Waits for the answer to a call of this side: its code.
    bool Answered(HRESULT code = S_OK, std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        olewire::Message reply;
        return NextMessage(fd_, reply, wait) && reply.kind == olewire::kReply && reply.code == code;
    }
    // Creates the application object and calls AutoConnect with object 5 of
    // this side; true when the call was answered.
    bool AutoConnect() {
        if (!Create()) return false;
        const DISPID member = Member("AutoConnect");
        return member != 0 && Call(member, {Object(5)}) && Answered();
    }
    // Waits for the peer's next call on this side's object: its kind.
    uint32_t CallBack(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        olewire::Message m;
        if (!NextMessage(fd_, m, wait)) return 0;
        last_ = m;
        return m.kind;
    }
    const olewire::Message& Last() const { return last_; }
    // Answers a call back: member 7 for a name, S_OK for a call.
    bool Answer() {
        return Send(fd_, last_.kind == olewire::kGetIds ? Reply(S_OK, Number(7)) : Reply(S_OK));
    }

private:
    int fd_ = -1;
    uint32_t application_ = 0;
    olewire::Message last_;
};

// The peer started as a running server with a script; stopped at the end of
// the test.
class SuitePeer : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        setenv("Z5_SUITE_LOG", dir_.file("suite.log").c_str(), 1);
    }
    void TearDown() override { Stop(); }
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }

    void Start(const std::vector<std::string>& script) {
        std::ofstream out(dir_.file("suite.script"));
        for (const std::string& line : script) out << line << "\n";
        out.close();
        setenv("Z5_SUITE_SCRIPT", dir_.file("suite.script").c_str(), 1);
        char arg0[] = Z5_SUITE;
        char* argv[] = {arg0, nullptr};
        ASSERT_EQ(posix_spawn(&pid_, Z5_SUITE, nullptr, nullptr, argv, environ), 0);
        unsetenv("Z5_SUITE_SCRIPT");
        path_ = CoClassSocketPath(kSuiteClsid);
        // The socket's file comes before the peer listens on it.
        bool listening = false;
        for (int i = 0; i < 1000 && !listening; ++i) {
            listening = RawViewer(path_).Fd() >= 0;
            if (!listening) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(listening);
    }
    const std::string& Path() const { return path_; }
    // A figure of the peer's memory in kB ("VmRSS:", "VmHWM:"), or another
    // of its status.
    long MemoryKb(const std::string& key) const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
        return -1;
    }
    bool Alive() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    // The peer's threads.
    long Threads() const { return MemoryKb("Threads:"); }
    std::string LogPath() const { return dir_.file("suite.log"); }
    std::string Log() const {
        std::ostringstream out;
        out << std::ifstream(dir_.file("suite.log")).rdbuf();
        return out.str();
    }
    static size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

private:
    z5test::RuntimeDir runtime_;
    z5test::TempDir dir_;
    pid_t pid_ = 0;
    std::string path_;
};

// Viewer B connects while the peer's call back to viewer A waits: B replaces
// the viewer the peer holds, and A's report still goes to A.
TEST_F(SuitePeer, CallBacksOfTwoViewersOverlap) {
    Start({"listen", "after AutoConnect SaveReport doc"});
    RawViewer a(Path()), b(Path());
    ASSERT_TRUE(a.AutoConnect());
    ASSERT_EQ(a.CallBack(), olewire::kGetIds);
    EXPECT_EQ(a.Last().text, "SaveReport");
    // B is served while A's call back waits, and gets its own inside it.
    ASSERT_TRUE(b.AutoConnect());
    ASSERT_EQ(b.CallBack(), olewire::kGetIds);
    ASSERT_TRUE(a.Answer());
    ASSERT_TRUE(b.Answer());
    ASSERT_EQ(b.CallBack(), olewire::kInvoke);
    ASSERT_TRUE(b.Answer());
    // B's report is done: A's goes on with A's object.
    ASSERT_EQ(a.CallBack(), olewire::kInvoke);
    EXPECT_EQ(a.Last().member, 7);
    ASSERT_TRUE(a.Answer());
    for (int i = 0; i < 100 && Count(Log(), "report SaveReport -> 0") < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Count(Log(), "report SaveReport -> 0"), 2u) << Log();
    EXPECT_TRUE(Alive());
}

// Connections that never answer the peer's calls back each hold their own
// share of waiting calls: an honest viewer's call back still runs at once.
TEST_F(SuitePeer, SilentViewersHoldUpNoHonestOne) {
    Start({"listen", "after AutoConnect SaveReport doc"});
    std::vector<std::unique_ptr<RawViewer>> silent;
    for (int i = 0; i < 32; ++i) {
        silent.push_back(std::make_unique<RawViewer>(Path()));
        ASSERT_TRUE(silent.back()->AutoConnect()) << i;
        ASSERT_EQ(silent.back()->CallBack(), olewire::kGetIds) << i;
    }
    RawViewer honest(Path());
    ASSERT_TRUE(honest.AutoConnect());
    ASSERT_EQ(honest.CallBack(std::chrono::seconds(5)), olewire::kGetIds);
    ASSERT_TRUE(honest.Answer());
    ASSERT_EQ(honest.CallBack(), olewire::kInvoke);
    ASSERT_TRUE(honest.Answer());
    EXPECT_TRUE(Alive());
}

// Each connection's calls back have their own deadline: one that waits up the
// stack is ended at its deadline while a later one still waits inside it.
TEST_F(SuitePeer, ASilentViewerIsDroppedAtItsOwnDeadline) {
    Start({"listen", "timeout 1500", "after AutoConnect SaveReport doc"});
    RawViewer first(Path());
    ASSERT_TRUE(first.AutoConnect());
    ASSERT_EQ(first.CallBack(), olewire::kGetIds);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    RawViewer second(Path());
    ASSERT_TRUE(second.AutoConnect());
    ASSERT_EQ(second.CallBack(), olewire::kGetIds);
    // The first one's deadline comes some 700 ms before the second one's.
    EXPECT_TRUE(DroppedWithin(first.Fd(), std::chrono::seconds(5)));
    pollfd p{second.Fd(), POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0) << "the second viewer was dropped first";
    EXPECT_TRUE(DroppedWithin(second.Fd(), std::chrono::seconds(5)));
    // Both reports failed as timed out; the peer serves on.
    RawViewer later(Path());
    EXPECT_TRUE(later.AutoConnect());
    EXPECT_EQ(Count(Log(), "report SaveReport -> 8001011f"), 2u) << Log();
    EXPECT_TRUE(Alive());
}

// Connections that announce messages of the largest size and send most of
// them hold together no more than the bound over all connections: the one
// that would pass it is refused, the plain viewers are served meanwhile, and
// a whole message of the largest size still gets its answer.
TEST_F(SuitePeer, UnfinishedMessagesOfAllConnectionsAreBounded) {
#if defined(__SANITIZE_THREAD__)
#define Z5_TEST_PEER_THREAD_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define Z5_TEST_PEER_THREAD_CHECKED 1
#endif
#endif
#ifdef Z5_TEST_PEER_THREAD_CHECKED
    // Under ThreadSanitizer the peer moves the hundreds of MiB too slowly for
    // the senders to keep within the stall time, and its memory figures
    // include the sanitizer's own.
    GTEST_SKIP() << "a bound of memory, not of threads";
#endif
    Start({"listen"});
    const long before = MemoryKb("VmRSS:");
    // Three of them fit under the bound, a fourth does not. They send by
    // turns, so that none stops long enough to be dropped as stalled.
    constexpr size_t kEach = size_t(48) << 20, kChunk = size_t(1) << 20;
    std::vector<std::unique_ptr<RawViewer>> large;
    std::vector<bool> open;
    for (int i = 0; i < 4; ++i) {
        large.push_back(std::make_unique<RawViewer>(Path()));
        const uint32_t header[2] = {olewire::kCreate, olewire::kMaxPayload};
        open.push_back(send(large.back()->Fd(), header, sizeof header, MSG_NOSIGNAL) ==
                       ssize_t(sizeof header));
    }
    const std::string chunk(kChunk, '\0');
    for (size_t sent = 0; sent < kEach; sent += kChunk)
        for (size_t i = 0; i < large.size(); ++i)
            for (size_t done = 0; open[i] && done < kChunk;) {
                const ssize_t n = send(large[i]->Fd(), chunk.data() + done, kChunk - done, MSG_NOSIGNAL);
                if (n <= 0)
                    open[i] = false;
                else
                    done += size_t(n);
            }
    EXPECT_EQ(std::count(open.begin(), open.end(), false), 1);
    RawViewer plain(Path());
    EXPECT_TRUE(plain.AutoConnect());
#if defined(__SANITIZE_ADDRESS__)
#define Z5_TEST_PEER_ALLOCATOR_KEEPS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Z5_TEST_PEER_ALLOCATOR_KEEPS 1
#endif
#endif
#ifndef Z5_TEST_PEER_ALLOCATOR_KEEPS
    // The sanitizer's allocator keeps what was freed a while: only a plain
    // build's figure says what the messages cost.
    EXPECT_LT(MemoryKb("VmHWM:") - before, 200L << 10);
#endif
    large.clear();
#ifndef Z5_TEST_PEER_ALLOCATOR_KEEPS
    // Their ends give the memory of their messages back.
    for (int i = 0; i < 100 && MemoryKb("VmRSS:") - before > (32L << 10); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LT(MemoryKb("VmRSS:") - before, 32L << 10);
#endif
    (void)before;
    RawViewer whole(Path());
    olewire::Message create;
    create.kind = olewire::kCreate;
    create.text = std::string(olewire::kMaxPayload - 4, 'C'); // no class of the peer's
    olewire::Message reply;
    ASSERT_TRUE(Send(whole.Fd(), create));
    ASSERT_TRUE(ReadMessage(whole.Fd(), reply, std::chrono::seconds(30)));
    EXPECT_EQ(reply.code, REGDB_E_CLASSNOTREG);
    EXPECT_TRUE(Alive());
}

// One process holds at most 64 connections to the peer at once; a further one
// is closed at once, and one that ends leaves room for another.
TEST_F(SuitePeer, OnePeerHoldsABoundedNumberOfConnections) {
    Start({"listen"});
    std::vector<std::unique_ptr<RawViewer>> viewers;
    for (int i = 0; i < 64; ++i) {
        viewers.push_back(std::make_unique<RawViewer>(Path()));
        ASSERT_TRUE(viewers.back()->AutoConnect()) << i;
    }
    RawViewer further(Path());
    EXPECT_FALSE(further.AutoConnect());
    viewers.pop_back();
    // The peer notices the end before it takes the next connection.
    bool served = false;
    for (int i = 0; i < 50 && !served; ++i) {
        RawViewer again(Path());
        served = again.AutoConnect();
        if (!served) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(served);
    EXPECT_TRUE(Alive());
}

// An honest viewer's report goes through as soon as it answers, while the
// peer's call back to a silent viewer waits, whichever of the two connected
// first; the silent one alone waits out its deadline.
TEST_F(SuitePeer, ASilentViewerHoldsUpNoReportButItsOwn) {
    for (const bool silentFirst : {false, true}) {
        SCOPED_TRACE(silentFirst ? "the silent viewer first" : "the honest viewer first");
        Start({"listen", "timeout 3000", "after AutoConnect SaveReport doc"});
        RawViewer honest(Path()), silent(Path());
        RawViewer* order[] = {silentFirst ? &silent : &honest, silentFirst ? &honest : &silent};
        for (RawViewer* viewer : order) {
            ASSERT_TRUE(viewer->AutoConnect());
            ASSERT_EQ(viewer->CallBack(), olewire::kGetIds);
        }
        const Clock::time_point answered = Clock::now();
        ASSERT_TRUE(honest.Answer());
        ASSERT_EQ(honest.CallBack(), olewire::kInvoke);
        ASSERT_TRUE(honest.Answer());
        for (int i = 0; i < 100 && Count(Log(), "report SaveReport -> 0") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_LT(Clock::now() - answered, std::chrono::milliseconds(1500))
            << "held until the silent one's deadline";
        EXPECT_EQ(Count(Log(), "report SaveReport -> 0"), 1u) << Log();
        EXPECT_TRUE(DroppedWithin(silent.Fd(), std::chrono::seconds(6)));
        for (int i = 0; i < 100 && Count(Log(), "report SaveReport -> 8001011f") == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(Count(Log(), "report SaveReport -> 8001011f"), 1u) << Log();
        EXPECT_TRUE(Alive());
        Stop();
        std::remove(LogPath().c_str());
    }
}

// Calls back that cross connections: a thread that served one viewer's
// request and reported to a second one meanwhile comes back to the first's
// connection while another thread's call back waits there. The first
// viewer's answer to that call back, which comes at the same moment as the
// second one's answer, goes to the call back that waits for it: no viewer's
// connection is ended for an answer it was asked for.
TEST_F(SuitePeer, AnAnswerGoesToTheCallThatWaitsForIt) {
    Start({"listen", "timeout 3000", "after AutoConnect SaveReport doc", "after SaveAutoDocument SaveReport doc"});
    constexpr int kTrials = 12;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE(trial);
        RawViewer a(Path()), c(Path());
        ASSERT_TRUE(a.Create());
        const DISPID open = a.Member("OpenAutoDocument");
        ASSERT_TRUE(c.Create());
        const DISPID autoConnect = c.Member("AutoConnect"), save = c.Member("SaveAutoDocument");
        // C's AutoConnect, and inside its call back SaveAutoDocument: a second
        // report to C, made once the first is answered.
        ASSERT_TRUE(c.Call(autoConnect, {Object(5)}));
        ASSERT_TRUE(c.Answered());
        ASSERT_EQ(c.CallBack(), olewire::kGetIds);
        ASSERT_TRUE(c.Call(save, {Number(1)}));
        ASSERT_TRUE(c.Answered());
        ASSERT_TRUE(c.Answer());
        ASSERT_EQ(c.CallBack(), olewire::kInvoke);
        ASSERT_TRUE(c.Answer());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // A hands its object over while the second report to C runs; inside
        // its call back C's SaveAutoDocument asks for a report to A.
        ASSERT_TRUE(a.Call(open, {Text("x"), Flag(true), Object(5)}));
        ASSERT_TRUE(a.Answered());
        ASSERT_EQ(c.CallBack(), olewire::kGetIds);
        ASSERT_TRUE(c.Answer());
        ASSERT_EQ(c.CallBack(), olewire::kInvoke);
        ASSERT_TRUE(c.Call(save, {Number(2)}));
        ASSERT_TRUE(c.Answered());
        // A third viewer's request while the report to A runs.
        RawViewer e(Path());
        ASSERT_TRUE(e.Create());
        ASSERT_EQ(a.CallBack(), olewire::kGetIds);
        ASSERT_TRUE(a.Answer());
        ASSERT_TRUE(c.Answer());
        ASSERT_EQ(a.CallBack(), olewire::kInvoke) << "A's connection was ended";
        ASSERT_TRUE(a.Answer());
        // Three reports in each trial, all made.
        for (int i = 0; i < 100 && Count(Log(), "report SaveReport -> 0") < 3u * size_t(trial + 1); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(Count(Log(), "report SaveReport -> 0"), 3u * size_t(trial + 1)) << Log();
    }
    EXPECT_TRUE(Alive());
}

// A report to a viewer that never answers, queued while the peer's call back
// to that viewer waits, holds up nobody else: another viewer's requests are
// answered at once, not at the silent viewer's deadline.
TEST_F(SuitePeer, AReportQueuedForASilentViewerHoldsUpNoOtherViewer) {
    Start({"listen", "timeout 3000", "after AutoConnect SaveReport doc", "after SaveAutoDocument SaveReport doc"});
    RawViewer silent(Path());
    ASSERT_TRUE(silent.Create());
    const DISPID autoConnect = silent.Member("AutoConnect"), save = silent.Member("SaveAutoDocument");
    ASSERT_TRUE(silent.Call(autoConnect, {Object(5)}));
    ASSERT_TRUE(silent.Answered());
    ASSERT_EQ(silent.CallBack(), olewire::kGetIds); // never answered
    ASSERT_TRUE(silent.Call(save, {Number(1)}));
    ASSERT_TRUE(silent.Answered());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RawViewer honest(Path());
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(honest.Create());
    const DISPID name = honest.Member("GetAutoDocumentFileName");
    ASSERT_NE(name, 0);
    ASSERT_TRUE(honest.Call(name, {Number(1)}));
    ASSERT_TRUE(honest.Answered());
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << "held until the silent viewer's deadline";
    // The silent one alone waits out its deadline.
    EXPECT_TRUE(DroppedWithin(silent.Fd(), std::chrono::seconds(6)));
    EXPECT_TRUE(Alive());
}

// A viewer's reports come one after another in the order they were asked
// for, the next only once the one before is answered, however slowly.
TEST_F(SuitePeer, AViewersReportsComeInTheirOrder) {
    Start({"listen", "after AutoConnect SaveReport doc", "after AutoConnect CloseReport doc"});
    RawViewer viewer(Path());
    ASSERT_TRUE(viewer.AutoConnect());
    for (const char* report : {"SaveReport", "CloseReport"}) {
        SCOPED_TRACE(report);
        ASSERT_EQ(viewer.CallBack(), olewire::kGetIds);
        EXPECT_EQ(viewer.Last().text, report);
        pollfd p{viewer.Fd(), POLLIN, 0};
        EXPECT_EQ(poll(&p, 1, 200), 0) << "a call back came before the last was answered";
        ASSERT_TRUE(viewer.Answer());
        ASSERT_EQ(viewer.CallBack(), olewire::kInvoke);
        ASSERT_TRUE(viewer.Answer());
    }
    for (int i = 0; i < 100 && Count(Log(), "Report -> 0") < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(Log().find("report SaveReport -> 0\nreport CloseReport -> 0"), std::string::npos) << Log();
}

// Reports asked for by requests the viewer makes inside a report's call back
// (served inside the peer's call) come in their turn, once the reports before
// them are answered: no other client's request is needed to set them going.
// They are asked for in the call back for a name or for the call, one or two
// in one call back, each in the call back of a report asked for the same way,
// four deep.
TEST_F(SuitePeer, ReportsAskedForInsideACallBackComeInTheirTurn) {
    Start({"listen", "timeout 8000", "after AutoConnect SaveReport doc",
           "after OpenAutoDocument CloseReport doc"});
    RawViewer viewer(Path());
    ASSERT_TRUE(viewer.Create());
    const DISPID autoConnect = viewer.Member("AutoConnect"), open = viewer.Member("OpenAutoDocument");
    ASSERT_NE(autoConnect, 0);
    ASSERT_NE(open, 0);
    // Asks for a report: SaveReport by AutoConnect, CloseReport by OpenAutoDocument.
    auto ask = [&](DISPID member) {
        const bool sent = member == autoConnect ? viewer.Call(member, {Object(5)})
                                                : viewer.Call(member, {Text("x"), Flag(false), Object(5)});
        return sent && viewer.Answered();
    };
    struct Step {
        const char* report;          // the report whose call back comes
        bool inCall;                 // the requests go in its call back for the call, not the name's
        std::vector<DISPID> request; // made inside that call back
    };
    const Step steps[] = {
        {"SaveReport", false, {autoConnect}},
        {"SaveReport", true, {open}},
        {"CloseReport", false, {open, autoConnect}},
        {"CloseReport", true, {autoConnect}},
        {"SaveReport", false, {}},
        {"SaveReport", false, {}},
    };
    ASSERT_TRUE(ask(autoConnect));
    for (const Step& step : steps) {
        SCOPED_TRACE(&step - steps);
        ASSERT_EQ(viewer.CallBack(), olewire::kGetIds) << "the report never came";
        EXPECT_EQ(viewer.Last().text, step.report);
        if (!step.inCall) {
            for (DISPID member : step.request) ASSERT_TRUE(ask(member));
        }
        ASSERT_TRUE(viewer.Answer());
        ASSERT_EQ(viewer.CallBack(), olewire::kInvoke);
        if (step.inCall) {
            for (DISPID member : step.request) ASSERT_TRUE(ask(member));
        }
        ASSERT_TRUE(viewer.Answer());
    }
    for (int i = 0; i < 100 && Count(Log(), "Report -> 0") < std::size(steps); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Count(Log(), "Report -> 0"), std::size(steps)) << Log();
    pollfd p{viewer.Fd(), POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 100), 0) << "a report not asked for";
    EXPECT_TRUE(Alive());
}

// The threads that served a burst of viewers end once they have been idle a
// while: the peer comes back to a handful.
TEST_F(SuitePeer, IdleServingThreadsEnd) {
    Start({"listen", "after AutoConnect SaveReport doc"});
    const long before = Threads();
    // Each call back waits on a thread of its own until its viewer answers.
    constexpr int kViewers = 40;
    std::vector<std::unique_ptr<RawViewer>> viewers;
    for (int i = 0; i < kViewers; ++i) {
        viewers.push_back(std::make_unique<RawViewer>(Path()));
        ASSERT_TRUE(viewers.back()->AutoConnect()) << i;
        ASSERT_EQ(viewers.back()->CallBack(), olewire::kGetIds) << i;
    }
    EXPECT_GE(Threads(), before + kViewers);
    for (auto& v : viewers) {
        ASSERT_TRUE(v->Answer());
        ASSERT_EQ(v->CallBack(), olewire::kInvoke);
        ASSERT_TRUE(v->Answer());
    }
    viewers.clear();
    // A handful stay: the few the peer keeps (and a sanitizer's own thread,
    // which starts with the first of the peer's).
    for (int i = 0; i < 100 && Threads() > before + 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(Threads(), before + 5);
    EXPECT_TRUE(Alive());
}

// The viewer object of the in-process side, which the peer reports to.
struct Reports {
    std::vector<std::string> documents;
};

// Documents past 64 KiB go over by body, and the peer's report that carries
// one back comes through: the wire's bound is far above a message of 64 KiB.
TEST_F(SuitePeer, LargeDocumentsTravelByBodyBothWays) {
    ASSERT_TRUE(RegisterSuiteServer(Z5_SUITE));
    z5test::TempDir scriptDir;
    std::ofstream(scriptDir.file("script")) << "after OpenAutoDocumentByBody SaveReport doc body\n";
    setenv("Z5_SUITE_SCRIPT", scriptDir.file("script").c_str(), 1);
    std::string clsid;
    ASSERT_EQ(CLSIDFromProgID(kSuiteProgId, clsid), S_OK);
    void* out = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID::IDispatch, &out), S_OK);
    unsetenv("Z5_SUITE_SCRIPT");
    auto* application = static_cast<IDispatch*>(out);
    static const TAutoClass viewer("MyZorvenView",
                                   {{"SaveReport",
                                     {VT_I4, VT_EMPTY},
                                     [](void* object, const std::vector<VARIANT>& args) {
                                         static_cast<Reports*>(object)->documents.push_back(args[1].bstrVal);
                                         return VARIANT();
                                     }}},
                                   [](void*) {});
    Reports reports;
    IDispatch* view = new TDispatch(&reports, viewer);
    DISPID open = DISPID_UNKNOWN;
    ASSERT_EQ(application->GetIDsOfNames("OpenAutoDocumentByBody", 0, &open), S_OK);
    for (size_t size : {size_t(1) << 16, (size_t(1) << 16) + 1, size_t(1) << 20}) {
        SCOPED_TRACE(size);
        const std::string image(size, 'Z');
        DISPPARAMS params;
        // The first argument last.
        params.args = {VARIANT::Disp(view), VARIANT::Bool(false), VARIANT::Str("x.zdr"), VARIANT::Str(image)};
        VARIANT result;
        EXCEPINFO e;
        unsigned argError = 0;
        ASSERT_EQ(application->Invoke(open, 0, DISPATCH_METHOD, params, &result, &e, &argError), S_OK);
        EXPECT_EQ(result.vt, VT_I4);
        // The report comes back on the connection: its document is the image
        // after one byte.
        const size_t before = reports.documents.size();
        for (int i = 0; i < 500 && reports.documents.size() == before; ++i) {
            pollfd p{CoObjectConnection(application), POLLIN, 0};
            ASSERT_GE(p.fd, 0);
            if (poll(&p, 1, 20) == 1) {
                ASSERT_TRUE(CoServeIncoming(application));
            }
        }
        ASSERT_EQ(reports.documents.size(), before + 1);
        EXPECT_EQ(reports.documents.back(), "X" + image);
    }
    application->Release();
    view->Release();
    UnregisterSuiteServer();
}

} // namespace

} // namespace suite_peer_test
