// Automation between processes: a server found through the registry, calls
// by name with typed values, calls back into this process during a call, and
// peers that misbehave.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "platform/ole/automation.h"
#include "tests/platform/dde/runtime_dir.h"
#include "tests/support/test_provider.h"

namespace automation_test {

using namespace plat;

namespace {

// Calls a member by name; the code of the lookup or the call.
HRESULT CallByName(IDispatch* object, const std::string& name, std::vector<VARIANT> args, VARIANT* result,
                   uint16_t kind = DISPATCH_METHOD, EXCEPINFO* exception = nullptr) {
    DISPID id;
    HRESULT hr = object->GetIDsOfNames(name, 1033, &id);
    if (hr != S_OK) return hr;
    DISPPARAMS params;
    params.args.assign(args.rbegin(), args.rend());
    if (kind == DISPATCH_PROPERTYPUT) params.named.push_back(DISPID_PROPERTYPUT);
    EXCEPINFO e;
    unsigned argError = 0;
    return object->Invoke(id, 1033, kind, params, result, exception ? exception : &e, &argError);
}

// A raw frame: kind, announced payload length, and the payload bytes sent.
std::string Frame(uint32_t kind, uint32_t length, const std::string& payload) {
    std::string frame(8, '\0');
    std::memcpy(frame.data(), &kind, 4);
    std::memcpy(frame.data() + 4, &length, 4);
    return frame + payload;
}

bool SendAll(int fd, const std::string& bytes) {
    return write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
}

// Reads one message the other side sent.
bool ReadMessage(int fd, olewire::Message& message) {
    char header[8];
    if (read(fd, header, 8) != 8) return false;
    uint32_t k, length;
    std::memcpy(&k, header, 4);
    std::memcpy(&length, header + 4, 4);
    std::string body(length, '\0');
    for (size_t done = 0; done < length;) {
        ssize_t got = read(fd, body.data() + done, length - done);
        if (got <= 0) return false;
        done += size_t(got);
    }
    return olewire::Decode(k, body, message);
}

// Sends a raw request and reads its answer.
bool Exchange(int fd, uint32_t kind, const std::string& payload, olewire::Message& reply) {
    return SendAll(fd, Frame(kind, uint32_t(payload.size()), payload)) && ReadMessage(fd, reply);
}

// A request to call a member of an object, as a method without arguments.
olewire::Message InvokeRequest(uint32_t object, DISPID member) {
    olewire::Message m;
    m.kind = olewire::kInvoke;
    m.object = object;
    m.member = member;
    m.flags = DISPATCH_METHOD;
    return m;
}

// The test provider started as a running server that listens for clients;
// stopped at the end of the scope.
class RunningServer {
public:
    RunningServer() {
        char arg0[] = Z5_TEST_PROVIDER;
        char* argv[] = {arg0, nullptr};
        started_ = posix_spawn(&pid_, Z5_TEST_PROVIDER, nullptr, nullptr, argv, environ) == 0;
        path_ = CoClassSocketPath(z5test::TestProvider::kClsid);
        for (int i = 0; started_ && i < 1000 && !std::filesystem::exists(path_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~RunningServer() {
        if (!started_) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    bool Listening() const { return started_ && std::filesystem::exists(path_); }
    pid_t Pid() const { return pid_; }
    // A raw connection to it; -1 when none could be made.
    int Connect(bool nonBlocking = false) const {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    // The processor time the server has used, in seconds.
    double CpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        long ticks = 0;
        // After the name: state is field 3; utime and stime are fields 14 and 15.
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i >= 14) ticks += std::stol(field);
        return double(ticks) / double(sysconf(_SC_CLK_TCK));
    }

private:
    pid_t pid_ = 0;
    bool started_ = false;
    std::string path_;
};

// Whether the peer has ended the connection within the wait (nothing is read).
bool DroppedWithin(int fd, std::chrono::seconds wait) {
    pollfd p{fd, POLLRDHUP, 0};
    return poll(&p, 1, int(std::chrono::milliseconds(wait).count())) == 1 &&
           (p.revents & (POLLHUP | POLLRDHUP | POLLERR));
}

class Automation : public ::testing::Test {
protected:
    void SetUp() override { CoSetCallTimeout(5000); }
    void TearDown() override { CoSetCallTimeout(5 * 60 * 1000); }

    IDispatch* Create() {
        std::string clsid;
        EXPECT_EQ(CLSIDFromProgID("Test.OpenSaveProvider", clsid), S_OK);
        void* out = nullptr;
        HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                      IID::IDispatch, &out);
        EXPECT_EQ(hr, S_OK);
        return static_cast<IDispatch*>(out);
    }
    // What a new object answers to "Who": the name of the server that made
    // it, or "" when no object or no answer came.
    std::string Who() {
        IDispatch* p = Create();
        if (!p) return "";
        VARIANT r;
        const bool answered = CallByName(p, "Who", {}, &r) == S_OK;
        p->Release();
        return answered ? r.bstrVal : std::string();
    }

    z5test::TestProvider provider;
};

// The sinks of this process that are alive.
struct Sink {};
int g_sinks = 0;

TEST_F(Automation, ValuesTravelBothWaysByName) {
    provider.Script({"Short i2:-7", "Long i4:70000", "Yes b:1", "No b:0", "Text s:Привет мир",
                     "Nothing empty", "Take b:1"});
    IDispatch* p = Create();
    ASSERT_NE(p, nullptr);
    struct Case {
        const char* name;
        uint16_t vt;
        int32_t number;
        const char* text;
    } cases[] = {{"Short", VT_I2, -7, ""}, {"Long", VT_I4, 70000, ""},         {"Yes", VT_BOOL, -1, ""},
                 {"No", VT_BOOL, 0, ""},   {"Text", VT_BSTR, 0, "Привет мир"}, {"Nothing", VT_EMPTY, 0, ""}};
    for (const Case& c : cases) {
        VARIANT r;
        ASSERT_EQ(CallByName(p, c.name, {}, &r), S_OK) << c.name;
        EXPECT_EQ(r.vt, c.vt) << c.name;
        EXPECT_EQ(r.lVal, c.number) << c.name;
        EXPECT_EQ(r.bstrVal, c.text) << c.name;
    }
    VARIANT r;
    ASSERT_EQ(CallByName(p, "Take",
                         {VARIANT::Str("a|б"), VARIANT::Bool(true), VARIANT::I4(-5), VARIANT::Disp(nullptr)},
                         &r),
              S_OK);
    p->Release();
    auto log = provider.Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Take s:a|б b:1 i4:-5 d:null"), log.end());
}

TEST_F(Automation, ErrorsOfTheServerReachTheCaller) {
    provider.Script({"Fails raise"});
    IDispatch* p = Create();
    ASSERT_NE(p, nullptr);
    VARIANT r;
    EXPECT_EQ(CallByName(p, "Missing", {}, &r), DISP_E_UNKNOWNNAME);
    EXCEPINFO e;
    EXPECT_EQ(CallByName(p, "Fails", {}, &r, DISPATCH_METHOD, &e), DISP_E_EXCEPTION);
    EXPECT_EQ(e.description, "scripted failure");
    EXPECT_EQ(e.scode, E_INVALIDARG);
    // The connection still serves.
    EXPECT_EQ(CallByName(p, "Missing", {}, &r), DISP_E_UNKNOWNNAME);
    p->Release();
}

TEST_F(Automation, ServerCallsBackDuringACallAndReleasesWhatItWasGiven) {
    provider.Script({"persist", "ZGOSP_SetSink b:1", "Work b:1", "call Work ZGOSPSink_Echo s:x",
                     "call Work ZGOSPSink_Twice i:21", "call Work ZGOSPSink_Missing"});
    IDispatch* p = Create();
    ASSERT_NE(p, nullptr);
    void* persist = nullptr;
    ASSERT_EQ(p->QueryInterface(IID::IPersistStreamInit, &persist), S_OK);
    EXPECT_EQ(static_cast<IPersistStreamInit*>(persist)->InitNew(), S_OK);
    static_cast<IPersistStreamInit*>(persist)->Release();

    // Renamed members for the sink: the provider calls ZGOSPSink_ names.
    static TAutoClass cls(
        "OSProviderSink",
        {{"ZGOSPSink_Echo",
          {VT_BSTR},
          [](void*, const std::vector<VARIANT>& a) { return VARIANT::Str("echo " + a[0].bstrVal); }},
         {"ZGOSPSink_Twice",
          {VT_I4},
          [](void*, const std::vector<VARIANT>& a) { return VARIANT::I4(a[0].lVal * 2); }}},
        [](void* o) {
            --g_sinks;
            delete static_cast<Sink*>(o);
        });
    ++g_sinks;
    IDispatch* sink = new TDispatch(new Sink{}, cls);
    VARIANT r;
    ASSERT_EQ(CallByName(p, "ZGOSP_SetSink", {VARIANT::Disp(sink)}, &r), S_OK);
    sink->Release(); // the provider holds it now
    EXPECT_EQ(g_sinks, 1);
    ASSERT_EQ(CallByName(p, "Work", {}, &r), S_OK);
    EXPECT_EQ(r.lVal, VARIANT_TRUE);
    p->Release();
    // The connection's end releases what the provider held.
    EXPECT_EQ(g_sinks, 0);
    auto log = provider.Log();
    std::vector<std::string> want = {"InitNew",
                                     "ZGOSP_SetSink d:obj",
                                     "Work",
                                     "sink ZGOSPSink_Echo -> s:echo x",
                                     "sink ZGOSPSink_Twice -> i4:42",
                                     "sink ZGOSPSink_Missing -> unknown"};
    for (const std::string& w : want) EXPECT_NE(std::find(log.begin(), log.end(), w), log.end()) << w;
}

TEST_F(Automation, MisbehavingServersFailTheCallAndTheConnection) {
    for (const char* answer : {"die", "garbage", "huge", "hang", "badobj"}) {
        provider.Script({std::string("Bad ") + answer, "Good b:1"});
        // The server starts under the fixture's timeout (a loaded machine
        // may take a while); only its answers get the short one.
        IDispatch* p = Create();
        ASSERT_NE(p, nullptr) << answer;
        CoSetCallTimeout(700);
        VARIANT r;
        HRESULT hr = CallByName(p, "Bad", {}, &r);
        EXPECT_TRUE(Failed(hr)) << answer;
        if (std::string(answer) != "badobj") {
            // The connection is gone: later calls fail as disconnected,
            // without waiting for an answer.
            EXPECT_EQ(CallByName(p, "Good", {}, &r), RPC_E_DISCONNECTED) << answer;
        }
        p->Release(); // stops a server that hangs
        CoSetCallTimeout(5000);
    }
}

TEST_F(Automation, ClassesThatAreNotRegisteredSafelyStartNothing) {
    std::string clsid;
    EXPECT_EQ(CLSIDFromProgID("No.Such.Provider", clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID("", clsid), CO_E_CLASSSTRING);
    void* out = nullptr;
    EXPECT_EQ(CoCreateInstance("{00000000-0000-0000-0000-000000000001}", nullptr, CLSCTX_LOCAL_SERVER,
                               IID::IDispatch, &out),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance("notaclass", nullptr, CLSCTX_LOCAL_SERVER, IID::IDispatch, &out),
              CO_E_CLASSSTRING);
    // A program given as a relative name, or a command line, is not run.
    const std::string marker = provider.dir().file("ran");
    for (std::string program : {std::string("touch"), "/bin/touch " + marker, std::string("sh -c touch")}) {
        z5test::TestProvider::Register("Bad.Provider", "{00000000-0000-0000-0000-000000000002}", program);
        ASSERT_EQ(CLSIDFromProgID("Bad.Provider", clsid), S_OK);
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID::IDispatch, &out),
                  CO_E_SERVER_EXEC_FAILURE)
            << program;
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(Automation, ARunningServerIsUsedBeforeTheProgramIsStarted) {
    provider.Script({"listen", "Who s:running"});
    RunningServer server;
    ASSERT_TRUE(server.Listening());
    // Were the program started instead, it would not know "Who".
    provider.Script({});
    EXPECT_EQ(Who(), "running");
}

TEST_F(Automation, AnotherUsersServerIsRefused) {
    if (getuid() != 0) GTEST_SKIP() << "needs to act as another user";
    provider.Script({"Who s:started"});
    const std::string path = CoClassSocketPath(z5test::TestProvider::kClsid);
    ASSERT_FALSE(path.empty());
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t other = fork();
    if (other == 0) {
        // Listens as another user on the class's socket and never answers.
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || setuid(65534) != 0 ||
            listen(fd, 4) != 0)
            _exit(1);
        (void)!write(ready[1], "r", 1);
        for (;;) {
            int c = accept(fd, nullptr, nullptr);
            (void)c;
        }
    }
    // The listener goes whatever the checks below say: left behind, it
    // would hold the test's output open for ever.
    // A listener that fails before it is ready closes its end: the read
    // below then ends instead of waiting for ever.
    close(ready[1]);
    struct Reaper {
        pid_t pid;
        int fd;
        ~Reaper() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            close(fd);
        }
    } reaper{other, ready[0]};
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(Who(), "started"); // the registered program instead
}

// A client that sends half a message, one that announces the largest message
// and sends a few bytes of it, and one that asks for large answers without
// reading them: another client is answered all the while, and each of them is
// dropped once it has stalled.
TEST_F(Automation, NoClientHoldsUpTheOthersOfARunningServer) {
    provider.Script({"listen", "Who s:running", "Big s:" + std::string(1 << 20, 'x')});
    RunningServer server;
    ASSERT_TRUE(server.Listening());
    // A client waits at most a second for each answer.
    CoSetCallTimeout(1000);
    auto othersAnswered = [&] { return Who() == "running"; };
    ASSERT_TRUE(othersAnswered());

    olewire::Message create;
    create.kind = olewire::kCreate;
    create.text = z5test::TestProvider::kClsid;
    const std::string request = olewire::Encode(create);
    std::vector<std::pair<const char*, int>> hostile;

    int half = server.Connect();
    ASSERT_GE(half, 0) << std::strerror(errno);
    ASSERT_TRUE(SendAll(half, Frame(olewire::kCreate, uint32_t(request.size()), request.substr(0, 10))));
    hostile.emplace_back("half a message", half);
    EXPECT_TRUE(othersAnswered()) << "half a message";

    int huge = server.Connect();
    ASSERT_GE(huge, 0);
    ASSERT_TRUE(SendAll(huge, Frame(olewire::kInvoke, olewire::kMaxPayload, "\x01\0\0\0")));
    hostile.emplace_back("announced 64 MiB", huge);
    EXPECT_TRUE(othersAnswered()) << "announced 64 MiB";

    int deaf = server.Connect();
    ASSERT_GE(deaf, 0);
    olewire::Message reply;
    ASSERT_TRUE(Exchange(deaf, olewire::kCreate, request, reply));
    ASSERT_EQ(reply.result.vt, VT_DISPATCH);
    const std::string ask = olewire::Encode(InvokeRequest(reply.result.object, 2)); // "Big"
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(SendAll(deaf, Frame(olewire::kInvoke, uint32_t(ask.size()), ask)));
    // Time for the server to fill the connection with answers.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    hostile.emplace_back("reads no answers", deaf);
    EXPECT_TRUE(othersAnswered()) << "reads no answers";

    for (auto [what, fd] : hostile) {
        EXPECT_TRUE(DroppedWithin(fd, std::chrono::seconds(60))) << what;
        close(fd);
    }
    EXPECT_TRUE(othersAnswered());
}

// A call the server makes back to a client's object waits on that client's
// connection only: a client that never answers it holds up nobody else.
TEST_F(Automation, AClientThatNeverAnswersACallBackHoldsUpNobody) {
    provider.Script({"listen", "Who s:running", "ZGOSP_SetSink b:1", "call ZGOSP_SetSink ZGOSPSink_GetFilter"});
    RunningServer server;
    ASSERT_TRUE(server.Listening());
    CoSetCallTimeout(1000); // a working client waits at most a second

    olewire::Message create;
    create.kind = olewire::kCreate;
    create.text = z5test::TestProvider::kClsid;
    int silent = server.Connect();
    ASSERT_GE(silent, 0);
    olewire::Message reply;
    ASSERT_TRUE(Exchange(silent, olewire::kCreate, olewire::Encode(create), reply));
    ASSERT_EQ(reply.result.vt, VT_DISPATCH);
    // Hands the server an object of its own, then never reads again: the
    // server's call back on it (GetIDsOfNames of the sink) waits for ever.
    olewire::Message setSink = InvokeRequest(reply.result.object, 2); // "ZGOSP_SetSink"
    setSink.args.resize(1);
    setSink.args[0].vt = VT_DISPATCH;
    setSink.args[0].object = 1;
    const std::string payload = olewire::Encode(setSink);
    ASSERT_TRUE(SendAll(silent, Frame(olewire::kInvoke, uint32_t(payload.size()), payload)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the server is in its call back now

    for (int i = 0; i < 2; ++i) EXPECT_EQ(Who(), "running");
    close(silent);
}

// Out of descriptors, the server leaves the connections it cannot take
// waiting instead of spinning on them, serves the clients it has, and takes
// new ones once descriptors are free again.
TEST_F(Automation, AServerOutOfDescriptorsWaitsToAccept) {
    provider.Script({"listen", "Who s:running"});
    RunningServer server;
    ASSERT_TRUE(server.Listening());
    CoSetCallTimeout(1000);
    IDispatch* p = Create();
    ASSERT_NE(p, nullptr);
    size_t open = 0;
    for ([[maybe_unused]] auto& e :
         std::filesystem::directory_iterator("/proc/" + std::to_string(server.Pid()) + "/fd"))
        ++open;
    rlimit limit{};
    ASSERT_EQ(prlimit(server.Pid(), RLIMIT_NOFILE, nullptr, &limit), 0);
    const rlimit low{rlim_t(open + 2), limit.rlim_max};
    ASSERT_EQ(prlimit(server.Pid(), RLIMIT_NOFILE, &low, nullptr), 0);
    std::vector<int> waiting;
    for (int i = 0; i < 8; ++i)
        if (int fd = server.Connect(true); fd >= 0) waiting.push_back(fd);
    ASSERT_GT(waiting.size(), 2u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double before = server.CpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // A loop woken again and again by a connection it cannot take would use
    // the whole time.
    EXPECT_LT(server.CpuSeconds() - before, 0.5);
    VARIANT r;
    EXPECT_EQ(CallByName(p, "Who", {}, &r), S_OK);
    EXPECT_EQ(r.bstrVal, "running");
    p->Release();
    for (int fd : waiting) close(fd);
    ASSERT_EQ(prlimit(server.Pid(), RLIMIT_NOFILE, &limit, nullptr), 0);
    p = nullptr;
    for (int i = 0; i < 50 && !p; ++i) {
        p = Create();
        if (!p) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(CallByName(p, "Who", {}, &r), S_OK);
    p->Release();
}

// Raw messages to a server: requests on objects it never handed out are
// answered with an error, anything malformed ends the connection.
TEST(AutomationServer, ChecksWhatAPeerSends) {
    const std::string clsid = "{00000000-0000-0000-0000-0000000000C1}";
    static const TAutoClass cls(
        "Echo",
        {{"Twice", {VT_I4}, [](void*, const std::vector<VARIANT>& a) { return VARIANT::I4(2 * a[0].lVal); }}},
        [](void*) {});
    auto exchange = Exchange;
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    setenv("Z5_OLE_FD", std::to_string(sv[1]).c_str(), 1);
    int served = -1;
    std::thread server([&] {
        served = CoServeClass(
            clsid, [] { return static_cast<IDispatch*>(new TDispatch(nullptr, cls)); }, false);
    });
    olewire::Message m, reply;
    m.kind = olewire::kCreate;
    m.text = "{00000000-0000-0000-0000-0000000000C2}"; // another class
    ASSERT_TRUE(exchange(sv[0], m.kind, olewire::Encode(m), reply));
    EXPECT_EQ(reply.code, REGDB_E_CLASSNOTREG);
    m.text = clsid;
    ASSERT_TRUE(exchange(sv[0], m.kind, olewire::Encode(m), reply));
    ASSERT_EQ(reply.code, S_OK);
    ASSERT_EQ(reply.result.vt, VT_DISPATCH);
    const uint32_t object = reply.result.object;

    olewire::Message call = InvokeRequest(object, 1);
    call.args.resize(1);
    call.args[0].vt = VT_I4;
    call.args[0].number = 21;
    ASSERT_TRUE(exchange(sv[0], call.kind, olewire::Encode(call), reply));
    EXPECT_EQ(reply.result.number, 42);
    struct Case {
        const char* what;
        uint32_t object;
        uint16_t vt;
        uint8_t side;
        HRESULT code;
    } cases[] = {
        {"an object never handed out", 77, VT_I4, 0, CO_E_OBJNOTCONNECTED},
        {"a text where a number is due", object, VT_BSTR, 0, DISP_E_TYPEMISMATCH},
        {"one of the server's own objects it does not have", object, VT_DISPATCH, 1, DISP_E_TYPEMISMATCH},
    };
    for (const Case& c : cases) {
        olewire::Message bad = call;
        bad.object = c.object;
        bad.args[0].vt = c.vt;
        bad.args[0].side = c.side;
        bad.args[0].object = 99;
        ASSERT_TRUE(exchange(sv[0], bad.kind, olewire::Encode(bad), reply)) << c.what;
        EXPECT_EQ(reply.code, c.code) << c.what;
    }
    // A malformed request: no answer, the connection ends and the server returns.
    EXPECT_FALSE(exchange(sv[0], olewire::kInvoke, "\x01", reply));
    server.join();
    EXPECT_EQ(served, 0);
    close(sv[0]);
}

// A peer that answers every call back with a request that calls back again
// cannot nest the server's calls without end: from 32 waiting calls on, the
// server's calls fail at once and its members answer all the same.
TEST(AutomationServer, BoundsCallsNestedInOneAnother) {
    const std::string clsid = "{00000000-0000-0000-0000-0000000000C3}";
    // Visit(object): the code of asking the object for "Back".
    static const TAutoClass cls("Visitor",
                                {{"Visit",
                                  {VT_DISPATCH},
                                  [](void*, const std::vector<VARIANT>& a) {
                                      DISPID id;
                                      return VARIANT::I4(a[0].pdispVal->GetIDsOfNames("Back", 0, &id));
                                  }}},
                                [](void*) {});
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    setenv("Z5_OLE_FD", std::to_string(sv[1]).c_str(), 1);
    std::thread server([&] {
        CoServeClass(
            clsid, [] { return static_cast<IDispatch*>(new TDispatch(nullptr, cls)); }, false);
    });
    olewire::Message m, reply;
    m.kind = olewire::kCreate;
    m.text = clsid;
    ASSERT_TRUE(Exchange(sv[0], m.kind, olewire::Encode(m), reply));
    ASSERT_EQ(reply.result.vt, VT_DISPATCH);
    // Each visit is served while the one before waits for its call back.
    constexpr int kVisits = 40, kDeepest = 32;
    for (int i = 0; i < kVisits; ++i) {
        olewire::Message visit;
        visit.kind = olewire::kInvoke;
        visit.object = reply.result.object;
        visit.member = 1;
        visit.flags = DISPATCH_METHOD;
        visit.args.resize(1);
        visit.args[0].vt = VT_DISPATCH;
        visit.args[0].object = uint32_t(100 + i); // one of the peer's
        const std::string payload = olewire::Encode(visit);
        ASSERT_TRUE(SendAll(sv[0], Frame(visit.kind, uint32_t(payload.size()), payload)));
    }
    // The server's messages, the releases of the peer's objects left out.
    auto next = [&](olewire::Message& out) {
        while (ReadMessage(sv[0], out))
            if (out.kind != olewire::kRelease) return true;
        return false;
    };
    olewire::Message got;
    for (int i = 0; i < kDeepest; ++i) {
        ASSERT_TRUE(next(got));
        EXPECT_EQ(got.kind, olewire::kGetIds) << i;
    }
    for (int i = kDeepest; i < kVisits; ++i) {
        ASSERT_TRUE(next(got));
        EXPECT_EQ(got.kind, olewire::kReply) << i;
        EXPECT_EQ(got.result.number, RPC_E_CALL_REJECTED) << i;
    }
    // Answering the calls back unwinds them, the deepest first.
    for (int i = 0; i < kDeepest; ++i) {
        olewire::Message answer;
        answer.kind = olewire::kReply;
        answer.code = DISP_E_UNKNOWNNAME;
        const std::string payload = olewire::Encode(answer);
        ASSERT_TRUE(SendAll(sv[0], Frame(answer.kind, uint32_t(payload.size()), payload)));
        ASSERT_TRUE(next(got));
        EXPECT_EQ(got.kind, olewire::kReply) << i;
        EXPECT_EQ(got.result.number, DISP_E_UNKNOWNNAME) << i;
    }
    shutdown(sv[0], SHUT_WR);
    server.join();
    close(sv[0]);
}

// Two requests on different connections whose calls go to the same peer
// object: the second call waits for the first to have its answer before it is
// sent (the peer answers the last request it was sent), and each gets its own
// answer.
TEST(AutomationServer, CallsOnOneConnectionFromTwoRequestsTakeTurns) {
    const std::string clsid = "{00000000-0000-0000-0000-0000000000C4}";
    z5test::RuntimeDir runtime;
    const char* given = std::getenv("XDG_RUNTIME_DIR");
    struct Restore {
        std::string value;
        bool was;
        ~Restore() {
            if (was)
                setenv("XDG_RUNTIME_DIR", value.c_str(), 1);
            else
                unsetenv("XDG_RUNTIME_DIR");
        }
    } restore{given ? given : "", given != nullptr};
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    unsetenv("Z5_OLE_FD");
    const pid_t server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        // Keep(object) keeps an object; Ask() asks the kept object for the
        // number of "Back" and answers it.
        static VARIANT kept;
        static const TAutoClass cls("Keeper",
                                    {{"Keep",
                                      {VT_DISPATCH},
                                      [](void*, const std::vector<VARIANT>& a) {
                                          kept = a[0];
                                          return VARIANT();
                                      }},
                                     {"Ask",
                                      {},
                                      [](void*, const std::vector<VARIANT>&) {
                                          DISPID id = DISPID_UNKNOWN;
                                          const HRESULT hr = kept.pdispVal->GetIDsOfNames("Back", 0, &id);
                                          return VARIANT::I4(hr == S_OK ? id : hr);
                                      }}},
                                    [](void*) {});
        CoServeClass(
            clsid, [] { return static_cast<IDispatch*>(new TDispatch(nullptr, cls)); }, true);
        _exit(0);
    }
    struct Stop {
        pid_t pid;
        ~Stop() {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } stop{server};
    const std::string path = CoClassSocketPath(clsid);
    auto connectTo = [&] {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        for (int i = 0; i < 500; ++i) {
            if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        close(fd);
        return -1;
    };
    // The server's next message, the releases of objects left out.
    auto next = [](int fd, olewire::Message& out) {
        while (ReadMessage(fd, out))
            if (out.kind != olewire::kRelease) return true;
        return false;
    };
    auto create = [&](int fd) {
        olewire::Message m, reply;
        m.kind = olewire::kCreate;
        m.text = clsid;
        return Exchange(fd, m.kind, olewire::Encode(m), reply) ? reply.result.object : 0u;
    };
    auto send = [](int fd, const olewire::Message& m) {
        const std::string payload = olewire::Encode(m);
        return SendAll(fd, Frame(m.kind, uint32_t(payload.size()), payload));
    };
    auto answer = [&](int fd, int32_t number) {
        olewire::Message m;
        m.kind = olewire::kReply;
        m.result.vt = VT_I4;
        m.result.number = number;
        return send(fd, m);
    };
    const int a = connectTo(), b = connectTo();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const uint32_t appA = create(a), appB = create(b);
    ASSERT_NE(appA, 0u);
    ASSERT_NE(appB, 0u);
    olewire::Message keep = InvokeRequest(appA, 1), got;
    keep.args.resize(1);
    keep.args[0].vt = VT_DISPATCH;
    keep.args[0].object = 100; // one of A's
    ASSERT_TRUE(send(a, keep) && next(a, got));
    ASSERT_EQ(got.kind, olewire::kReply);
    // A's request calls A's object back; B's then calls the same object.
    ASSERT_TRUE(send(a, InvokeRequest(appA, 2)) && next(a, got));
    ASSERT_EQ(got.kind, olewire::kGetIds);
    ASSERT_TRUE(send(b, InvokeRequest(appB, 2)));
    pollfd p{a, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 300), 0) << "B's call was sent while A's waited";
    ASSERT_TRUE(answer(a, 7));
    ASSERT_TRUE(next(a, got));
    EXPECT_EQ(got.kind, olewire::kReply);
    EXPECT_EQ(got.result.number, 7);
    ASSERT_TRUE(next(a, got));
    ASSERT_EQ(got.kind, olewire::kGetIds);
    ASSERT_TRUE(answer(a, 8));
    ASSERT_TRUE(next(b, got));
    EXPECT_EQ(got.kind, olewire::kReply);
    EXPECT_EQ(got.result.number, 8);
    close(a);
    close(b);
}

} // namespace

} // namespace automation_test
