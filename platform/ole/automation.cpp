#include "platform/ole/automation.h"

#include "platform/dde/dde.h"
#include "platform/registry/registry.h"
#include "platform/kernel/local_socket.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace plat {

// ---- Values -------------------------------------------------------------------

VARIANT::VARIANT(const VARIANT& other)
    : vt(other.vt), lVal(other.lVal), bstrVal(other.bstrVal), pdispVal(other.pdispVal) {
    if (pdispVal) pdispVal->AddRef();
}

VARIANT::VARIANT(VARIANT&& other) noexcept
    : vt(other.vt), lVal(other.lVal), bstrVal(std::move(other.bstrVal)), pdispVal(other.pdispVal) {
    other.pdispVal = nullptr;
    other.vt = VT_EMPTY;
}

VARIANT& VARIANT::operator=(VARIANT other) noexcept {
    std::swap(vt, other.vt);
    std::swap(lVal, other.lVal);
    std::swap(bstrVal, other.bstrVal);
    std::swap(pdispVal, other.pdispVal);
    return *this;
}

VARIANT::~VARIANT() {
    if (pdispVal) pdispVal->Release();
}

VARIANT VARIANT::I2(int16_t v) {
    VARIANT r;
    r.vt = VT_I2;
    r.lVal = v;
    return r;
}

VARIANT VARIANT::I4(int32_t v) {
    VARIANT r;
    r.vt = VT_I4;
    r.lVal = v;
    return r;
}

VARIANT VARIANT::Bool(bool v) {
    VARIANT r;
    r.vt = VT_BOOL;
    r.lVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return r;
}

VARIANT VARIANT::Str(std::string v) {
    VARIANT r;
    r.vt = VT_BSTR;
    r.bstrVal = std::move(v);
    return r;
}

VARIANT VARIANT::Disp(IDispatch* v) {
    VARIANT r;
    r.vt = VT_DISPATCH;
    r.pdispVal = v;
    if (v) v->AddRef();
    return r;
}

bool VariantToLong(const VARIANT& v, int32_t& out) {
    if (v.vt != VT_I2 && v.vt != VT_I4 && v.vt != VT_BOOL) return false;
    out = v.lVal;
    return true;
}

bool VariantToShort(const VARIANT& v, int16_t& out) {
    int32_t l;
    if (!VariantToLong(v, l) || l < INT16_MIN || l > INT16_MAX) return false;
    out = int16_t(l);
    return true;
}

bool VariantToBool(const VARIANT& v, bool& out) {
    int32_t l;
    if (!VariantToLong(v, l)) return false;
    out = l != 0;
    return true;
}

bool VariantToString(const VARIANT& v, std::string& out) {
    if (v.vt != VT_BSTR) return false;
    out = v.bstrVal;
    return true;
}

namespace {

// A value converted to the type a member declares.
bool Coerce(const VARIANT& in, uint16_t type, VARIANT& out) {
    switch (type) {
    case VT_I4: {
        int32_t l;
        if (!VariantToLong(in, l)) return false;
        out = VARIANT::I4(l);
        return true;
    }
    case VT_BOOL: {
        bool b;
        if (!VariantToBool(in, b)) return false;
        out = VARIANT::Bool(b);
        return true;
    }
    case VT_BSTR:
        if (in.vt != VT_BSTR) return false;
        out = in;
        return true;
    case VT_DISPATCH:
        if (in.vt != VT_DISPATCH && in.vt != VT_EMPTY) return false;
        out = VARIANT::Disp(in.pdispVal);
        return true;
    case VT_EMPTY: out = in; return true; // any value, as it comes
    default: return false;
    }
}

} // namespace

// ---- Automation classes ------------------------------------------------------

TAutoClass::TAutoClass(std::string name, std::vector<Member> members, std::function<void(void*)> destroy)
    : name_(std::move(name)), members_(std::move(members)), destroy_(std::move(destroy)) {}

DISPID TAutoClass::Find(const std::string& name) const {
    for (size_t i = 0; i < members_.size(); ++i)
        if (members_[i].name == name) return DISPID(i + 1);
    return DISPID_UNKNOWN;
}

const TAutoClass::Member* TAutoClass::At(DISPID id) const {
    return id >= 1 && size_t(id) <= members_.size() ? &members_[size_t(id - 1)] : nullptr;
}

TDispatch::TDispatch(void* object, const TAutoClass& cls) : object_(object), class_(cls) {}

unsigned long TDispatch::AddRef() { return ++refs_; }

unsigned long TDispatch::Release() {
    unsigned long left = --refs_;
    if (left == 0) {
        class_.Destroy(object_);
        delete this;
    }
    return left;
}

HRESULT TDispatch::QueryInterface(IID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID::IDispatch && iid != IID::IUnknown) return E_NOINTERFACE;
    AddRef();
    *out = static_cast<IDispatch*>(this);
    return S_OK;
}

HRESULT TDispatch::GetIDsOfNames(const std::string& name, LCID, DISPID* id) {
    if (!id) return E_POINTER;
    *id = class_.Find(name);
    return *id == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT TDispatch::Invoke(DISPID id, LCID, uint16_t flags, DISPPARAMS& params, VARIANT* result,
                          EXCEPINFO* exception, unsigned* argError) {
    const TAutoClass::Member* member = class_.At(id);
    if (!member || !(member->kinds & flags)) return DISP_E_MEMBERNOTFOUND;
    if (params.args.size() != member->argTypes.size()) return DISP_E_BADPARAMCOUNT;
    std::vector<VARIANT> args(params.args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        // The first argument stands last.
        const VARIANT& given = params.args[params.args.size() - 1 - i];
        if (!Coerce(given, member->argTypes[i], args[i])) {
            if (argError) *argError = unsigned(params.args.size() - 1 - i);
            return DISP_E_TYPEMISMATCH;
        }
    }
    AddRef(); // the object outlives a call that releases it
    HRESULT hr = S_OK;
    try {
        VARIANT r = member->call(object_, args);
        if (result) *result = std::move(r);
    } catch (const AutoException& e) {
        if (exception) *exception = EXCEPINFO{e.wCode, e.description, e.scode};
        hr = DISP_E_EXCEPTION;
    }
    Release();
    return hr;
}

// ---- Wire format ---------------------------------------------------------------

namespace olewire {
namespace {

void PutU8(std::string& out, uint8_t v) { out.push_back(char(v)); }
void PutU16(std::string& out, uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void PutText(std::string& out, const std::string& s) {
    PutU32(out, uint32_t(s.size()));
    out += s;
}

struct Reader {
    const std::string& data;
    size_t at = 0;
    bool ok = true;

    bool Need(size_t n) {
        if (!ok || data.size() - at < n) ok = false;
        return ok;
    }
    uint8_t U8() { return Need(1) ? uint8_t(data[at++]) : 0; }
    uint16_t U16() {
        if (!Need(2)) return 0;
        uint16_t v = uint16_t(uint8_t(data[at]) | uint8_t(data[at + 1]) << 8);
        at += 2;
        return v;
    }
    uint32_t U32() {
        if (!Need(4)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(data[at + size_t(i)])) << (8 * i);
        at += 4;
        return v;
    }
    std::string Text() {
        uint32_t n = U32();
        if (!Need(n)) return {};
        std::string s = data.substr(at, n);
        at += n;
        return s;
    }
};

void PutValue(std::string& out, const WireValue& v) {
    PutU16(out, v.vt);
    switch (v.vt) {
    case VT_I2:
    case VT_BOOL: PutU16(out, uint16_t(int16_t(v.number))); break;
    case VT_I4: PutU32(out, uint32_t(v.number)); break;
    case VT_BSTR: PutText(out, v.text); break;
    case VT_DISPATCH:
        PutU8(out, v.side);
        PutU32(out, v.object);
        break;
    default: break;
    }
}

bool GetValue(Reader& r, WireValue& v) {
    v.vt = r.U16();
    switch (v.vt) {
    case VT_EMPTY: break;
    case VT_I2: v.number = int16_t(r.U16()); break;
    case VT_BOOL:
        v.number = int16_t(r.U16());
        if (v.number != VARIANT_TRUE && v.number != VARIANT_FALSE) return false;
        break;
    case VT_I4: v.number = int32_t(r.U32()); break;
    case VT_BSTR: v.text = r.Text(); break;
    case VT_DISPATCH:
        v.side = r.U8();
        v.object = r.U32();
        if (v.side > 1) return false;
        break;
    default: return false;
    }
    return r.ok;
}

} // namespace

bool Decode(uint32_t kind, const std::string& payload, Message& m) {
    if (payload.size() > kMaxPayload) return false;
    m = Message{};
    m.kind = kind;
    Reader r{payload};
    switch (kind) {
    case kCreate: m.text = r.Text(); break;
    case kGetIds:
        m.object = r.U32();
        m.text = r.Text();
        break;
    case kInvoke: {
        m.object = r.U32();
        m.member = DISPID(r.U32());
        m.flags = r.U16();
        uint32_t n = r.U32();
        if (!r.ok || n > kMaxArgs) return false;
        m.args.resize(n);
        for (WireValue& v : m.args)
            if (!GetValue(r, v)) return false;
        uint8_t put = r.U8();
        if (put > 1) return false;
        m.propertyPut = put == 1;
        break;
    }
    case kQueryPersist:
    case kInitNew: m.object = r.U32(); break;
    case kRelease:
        m.object = r.U32();
        m.count = r.U32();
        break;
    case kReply:
        m.code = HRESULT(r.U32());
        if (!GetValue(r, m.result)) return false;
        m.wCode = r.U16();
        m.scode = HRESULT(r.U32());
        m.description = r.Text();
        m.argError = r.U32();
        break;
    default: return false;
    }
    return r.ok && r.at == payload.size();
}

std::string Encode(const Message& m) {
    std::string out;
    switch (m.kind) {
    case kCreate: PutText(out, m.text); break;
    case kGetIds:
        PutU32(out, m.object);
        PutText(out, m.text);
        break;
    case kInvoke:
        PutU32(out, m.object);
        PutU32(out, uint32_t(m.member));
        PutU16(out, m.flags);
        PutU32(out, uint32_t(m.args.size()));
        for (const WireValue& v : m.args) PutValue(out, v);
        PutU8(out, m.propertyPut ? 1 : 0);
        break;
    case kQueryPersist:
    case kInitNew: PutU32(out, m.object); break;
    case kRelease:
        PutU32(out, m.object);
        PutU32(out, m.count);
        break;
    case kReply:
        PutU32(out, uint32_t(m.code));
        PutValue(out, m.result);
        PutU16(out, m.wCode);
        PutU32(out, uint32_t(m.scode));
        PutText(out, m.description);
        PutU32(out, m.argError);
        break;
    default: break;
    }
    return out;
}

} // namespace olewire

// ---- Connections -----------------------------------------------------------------

namespace {

using namespace olewire;
using Clock = std::chrono::steady_clock;

unsigned g_callTimeoutMs = 5 * 60 * 1000;

class RemoteDispatch;
class Channel;

// A thread of a served class's loop that serves one connection's requests
// and makes the calls they lead to. Only one strand of a loop runs at a time,
// or the loop itself: a strand runs until its work is done or its call waits
// for an answer, and the loop runs it again when the answer has come (or the
// call's deadline). Calls on different connections thus wait side by side,
// not inside one another: each returns as soon as its own answer is in.
class ServeLoop;
struct Strand {
    ServeLoop* loop = nullptr;
    std::thread thread;
    std::condition_variable wake;
    std::function<void()> work; // what it is to do; empty while it is idle
    bool quit = false;
    // While it waits: when it is to run again.
    bool parked = false;
    std::function<bool()> ready;
    Clock::time_point until = Clock::time_point::max();
    // Since when it has been idle.
    Clock::time_point idleSince;
};

// The strand this thread runs, if any.
thread_local Strand* t_strand = nullptr;

// The loop of a served class (CoServeClass): its connections and its
// listening socket. Each request is served on a strand of its own
// connection, one request of a connection at a time; a call the server makes
// to a peer (a call back on an object that peer handed over) waits on its
// strand while the loop goes on with every other connection, and the peer's
// requests that come during the call are served inside it, on that strand.
class ServeLoop {
public:
    ServeLoop(const ClassFactory& factory, std::string clsid, int listenFd, std::function<void()> afterEach)
        : factory_(factory), clsid_(std::move(clsid)), listenFd_(listenFd), afterEach_(std::move(afterEach)) {}
    // Ends every connection, lets the strands that wait unwind and ends them.
    ~ServeLoop();
    // Serves a new connection; false when its peer already holds as many
    // as one peer may (the connection is closed).
    bool Add(int fd);
    bool Running() const;
    // One turn: runs the strands whose wait is over and serves the requests
    // that are due, then waits until a connection is due, moves its bytes and
    // takes a new connection. -1 when the wait failed.
    int Turn();
    // Drops the connections that ended.
    void Sweep();
    // From a strand: waits until ready() holds or the time comes while the
    // loop runs on.
    void Park(std::function<bool()> ready, Clock::time_point until);
    // Queues work to run on a strand that serves no connection.
    void Aside(std::function<void()> work) { aside_.push_back(std::move(work)); }
    // Runs the server's afterEach once a message has been served, by the loop
    // or inside a call.
    void AfterEach() const {
        if (afterEach_) afterEach_();
    }

private:
    // Runs a strand until it waits or its work is done.
    void RunOn(Strand* strand);
    // An idle strand, or a new one; null when there is none to be had.
    Strand* Acquire();
    // Gives a connection's due requests to a strand (false: they wait).
    bool StartServing(const std::shared_ptr<Channel>& channel);
    // Starts the work put aside while there are strands for it (starved is
    // set when there are none).
    void StartAside(bool& starved);
    // Ends the strands that have been idle a while, but for a few; the time
    // the next one is due to end.
    Clock::time_point EndIdle(Clock::time_point now);
    // Hands the turn back to the loop (and waits for it again, unless the
    // strand ends).
    void Yield(Strand* strand);
    void StrandMain(Strand* strand);

    const ClassFactory& factory_;
    std::string clsid_;
    int listenFd_;
    std::function<void()> afterEach_;
    std::vector<std::shared_ptr<Channel>> channels_;
    // Out of descriptors, the waiting connection cannot be taken and the
    // socket would wake the loop again at once: accepting pauses a moment
    // while the connections there are go on being served.
    Clock::time_point acceptPaused_ = Clock::time_point::min();
    std::mutex mutex_;
    std::condition_variable loopWake_;
    Strand* running_ = nullptr; // null: the loop itself
    std::vector<std::unique_ptr<Strand>> strands_;
    std::vector<Strand*> idle_;
    std::deque<std::function<void()>> aside_; // work waiting for a strand
};

// The strands a loop keeps at most: requests past what they can take wait
// for one to end its work.
constexpr size_t kMaxStrands = 512;

// A strand idle this long ends, unless the loop has no more than a few: the
// threads of a burst of connections do not stay after it.
constexpr std::chrono::milliseconds kStrandIdle(2000);
constexpr size_t kKeptStrands = 4;

constexpr std::chrono::milliseconds kAcceptPause(250);

// The bytes of unfinished messages held over all connections of the process:
// room for two documents of the largest size at once. A message whose bytes
// would take the total past it is refused and its connection ended, so that
// peers that announce large messages and send most of them cannot take the
// server's memory; the others are served meanwhile.
constexpr size_t kMaxHeldBytes = size_t(160) << 20;
std::atomic<size_t> g_heldBytes{0};

// Frees a message buffer (an assignment would keep it); after a large one the
// allocator gives the free pages back to the system: else the memory of
// refused messages stays with the process, and pieces of it would add to what
// later messages take.
void FreeBuffer(std::string& buffer) {
    const size_t freed = buffer.capacity();
    std::string().swap(buffer);
    if (freed >= (size_t(1) << 20)) malloc_trim(0);
}

// The connections one peer process may hold to a server at once; a further
// one is closed as soon as it is accepted.
constexpr size_t kMaxPeerConnections = 64;

// The calls of one connection that may wait for their answers, each one
// served inside the one before. The bound is the connection's own: a peer
// that never answers holds its own share, never another's.
constexpr int kMaxWaitingCalls = 32;

// The requests a peer makes while a call to it waits are served deeper in
// the stack of the call's thread: a call is refused when less than this is
// left of the thread's stack (or a quarter of a smaller stack).
constexpr size_t kStackReserve = size_t(1) << 20;

// Whether the stack of this thread has room for one more waiting call.
bool StackRoomForCall() {
    struct Bounds {
        uintptr_t low = 0;
        size_t reserve = kStackReserve;
    };
    thread_local const Bounds bounds = [] {
        Bounds b;
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return b;
        void* low = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &low, &size) == 0) {
            b.low = reinterpret_cast<uintptr_t>(low);
            b.reserve = std::min(kStackReserve, size / 4);
        }
        pthread_attr_destroy(&attr);
        return b;
    }();
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    return bounds.low == 0 || (here > bounds.low && here - bounds.low > bounds.reserve);
}

// One connection to a peer and the objects either side handed to the other.
class Channel : public std::enable_shared_from_this<Channel> {
public:
    Channel(int fd, pid_t child) : fd_(fd), child_(child) {}
    ~Channel();

    bool Dead() const { return dead_; }
    int Fd() const { return fd_; }
    pid_t Peer() const { return peer_; }
    void SetPeer(pid_t peer) { peer_ = peer; }
    // Whether a call of this side waits for its answer on the connection.
    bool Calling() const { return calls_ > 0; }
    void SetFactory(const ClassFactory* factory, std::string clsid) {
        factory_ = factory;
        clsid_ = std::move(clsid);
    }

    // Sends a request and waits for its answer, serving the peer's requests
    // that come first.
    HRESULT Call(const Message& request, Message& reply);
    // A request of a kind on an object (with a text): the transport's failure
    // or the answer's code.
    HRESULT Ask(uint32_t kind, uint32_t object, const std::string& text, Message& reply) {
        Message m;
        m.kind = kind;
        m.object = object;
        m.text = text;
        HRESULT hr = Call(m, reply);
        return hr != S_OK ? hr : reply.code;
    }
    // Sends a message that has no answer.
    void Post(const Message& message);
    // Reads one message when one has come (a program's own loop); false when
    // the connection ended.
    bool ServeOne();

    // Served from a server's poll loop: the connection's answers queue and
    // leave as the peer reads them, requests are read as their bytes come,
    // and nothing waits on one connection while others are due.
    void SetLoop(ServeLoop* loop) { loop_ = loop; }
    // What the loop waits for on the connection (0: nothing for now). While
    // a call waits, its answer is read as it comes; else no request is read
    // while an answer waits to leave.
    short Wanted() const;
    // Moves the bytes the events allow.
    void Move(short revents);
    // Whether a request is due and nothing serves the connection: it is to be
    // served on a strand.
    bool ToServe() const {
        return !dead_ && calls_ == 0 && !strand_ && MessageDue() && (out_.empty() || eof_);
    }
    // Whether the peer has ended its side and nothing is left to serve.
    bool Over() const { return !dead_ && eof_ && calls_ == 0 && !strand_ && !MessageDue(); }
    // On a strand: serves the requests that have come while no answer waits
    // to leave; the connection ends after them when its peer has ended its
    // side. The strand is then free.
    void ServeDue();
    void SetStrand(Strand* strand) { strand_ = strand; }
    // When a peer that stopped in the middle of a message, or that does not
    // take its answers, is dropped (the end of time when neither is so, or
    // while a call waits: its deadline holds).
    Clock::time_point StallDeadline() const;

    // Values to and from the wire, on this connection.
    WireValue ToWire(const VARIANT& v);
    bool FromWire(const WireValue& w, VARIANT& v);

    void Forget(uint32_t id, uint32_t received);

    // Ends the connection: every object handed to the peer is released.
    void Kill();

private:
    struct Export {
        IDispatch* object = nullptr;
        uint64_t sent = 0;
    };

    bool Send(const Message& m);
    bool Read(Message& m, Clock::time_point deadline, bool* timedOut);
    // Takes one whole message out of the bytes received: 1 when it did, 0
    // when the message has not all come yet, -1 when it is malformed or
    // announces more than a message may hold.
    int Take(Message& m);
    // Whether Take has a message (or a refusal) to give.
    bool MessageDue() const;
    // Whether a wait on the connection lets its loop run on meanwhile: on a
    // strand of that loop.
    bool Parkable() const { return loop_ && t_strand && t_strand->loop == loop_; }
    // Receives what has come without waiting; false when the connection ended
    // (or was refused: the bytes of its message would pass the process's
    // bound).
    bool Receive();
    // Grows the buffer of the message under way to hold `bytes` of it: false
    // when that would take the bytes held over all connections past their
    // bound.
    bool Grow(size_t bytes, size_t whole);
    // Counts the bytes held in the buffer in the process's total.
    void Count();
    // Sends queued bytes without waiting; false when the connection failed.
    bool Flush();
    // Serves a request of the peer, then runs the server's afterEach: a
    // request served inside a call is followed by it as one the loop served.
    void Serve(const Message& m);
    // Serves a request and answers it (a release has no answer).
    void Answer(const Message& m);
    void Reply(Message reply);
    IDispatch* Exported(uint32_t id) const {
        auto it = exports_.find(id);
        return it == exports_.end() ? nullptr : it->second.object;
    }

    int fd_;
    pid_t child_;
    bool dead_ = false;
    bool eof_ = false; // the peer ended its side (its last requests are still served)
    ServeLoop* loop_ = nullptr;
    Strand* strand_ = nullptr; // the strand serving the connection's requests
    Strand* caller_ = nullptr; // the strand whose calls wait on the connection
    int calls_ = 0;            // calls of this side waiting for their answers
    Clock::time_point callDeadline_ = Clock::time_point::max();
    std::string in_;  // bytes received and not yet taken as messages
    size_t held_ = 0; // the bytes of in_ as counted in the process's total
    pid_t peer_ = 0;  // the peer's process, for the server's count of its connections
    std::string out_; // bytes queued for the peer
    Clock::time_point progress_ = Clock::now(); // the last bytes that moved either way
    std::map<uint32_t, Export> exports_;
    uint32_t nextId_ = 1;
    std::map<uint32_t, RemoteDispatch*> proxies_;
    const ClassFactory* factory_ = nullptr;
    std::string clsid_;
    friend class RemoteDispatch;
};

// An object of the peer.
class RemoteDispatch final : public IDispatch {
public:
    RemoteDispatch(std::shared_ptr<Channel> channel, uint32_t id) : channel_(std::move(channel)), id_(id) {}
    const Channel* Owner() const { return channel_.get(); }
    uint32_t Id() const { return id_; }
    void Received() {
        ++received_;
        ++refs_;
    }

    unsigned long AddRef() override { return ++refs_; }
    unsigned long Release() override {
        unsigned long left = --refs_;
        if (left == 0) {
            std::shared_ptr<Channel> channel = std::move(channel_);
            channel->Forget(id_, received_);
            delete this;
        }
        return left;
    }
    HRESULT QueryInterface(IID iid, void** out) override;
    HRESULT Ask(uint32_t kind, Message& reply) { return channel_->Ask(kind, id_, {}, reply); }
    HRESULT GetIDsOfNames(const std::string& name, LCID, DISPID* id) override {
        if (!id) return E_POINTER;
        Message reply;
        HRESULT hr = channel_->Ask(kGetIds, id_, name, reply);
        *id = hr == S_OK ? DISPID(reply.result.number) : DISPID_UNKNOWN;
        return hr;
    }
    HRESULT Invoke(DISPID member, LCID, uint16_t flags, DISPPARAMS& params, VARIANT* result,
                   EXCEPINFO* exception, unsigned* argError) override {
        Message m;
        m.kind = kInvoke;
        m.object = id_;
        m.member = member;
        m.flags = flags;
        if (params.args.size() > kMaxArgs) return DISP_E_BADPARAMCOUNT;
        for (const VARIANT& a : params.args) m.args.push_back(channel_->ToWire(a));
        m.propertyPut = params.named.size() == 1 && params.named[0] == DISPID_PROPERTYPUT;
        Message reply;
        HRESULT hr = channel_->Call(m, reply);
        if (hr != S_OK) return hr;
        if (exception) *exception = EXCEPINFO{reply.wCode, reply.description, reply.scode};
        if (argError) *argError = reply.argError;
        if (result && !channel_->FromWire(reply.result, *result)) return DISP_E_TYPEMISMATCH;
        return reply.code;
    }

private:
    ~RemoteDispatch() override = default;
    std::shared_ptr<Channel> channel_;
    uint32_t id_;
    uint32_t received_ = 1;
    unsigned long refs_ = 1;
};

class RemotePersist final : public IPersistStreamInit {
public:
    explicit RemotePersist(RemoteDispatch* object) : object_(object) { object_->AddRef(); }
    unsigned long AddRef() override { return ++refs_; }
    unsigned long Release() override {
        unsigned long left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT InitNew() override;

private:
    ~RemotePersist() override { object_->Release(); }
    RemoteDispatch* object_;
    unsigned long refs_ = 1;
};

Channel::~Channel() {
    Kill();
    if (child_ > 0) {
        // The server ends when its connection does; one that does not is
        // stopped.
        for (int i = 0; i < 50; ++i) {
            if (waitpid(child_, nullptr, WNOHANG) == child_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
}

void Channel::Kill() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    dead_ = true;
    FreeBuffer(in_);
    Count();
    // Releasing may destroy objects whose end releases more of them.
    while (!exports_.empty()) {
        auto it = exports_.begin();
        IDispatch* object = it->second.object;
        exports_.erase(it);
        object->Release();
    }
}

// A message on the wire: its 4-byte kind, its 4-byte payload length (both
// little endian) and the payload.
uint32_t Word(const std::string& bytes, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
    return v;
}

bool Channel::Send(const Message& m) {
    if (dead_) return false;
    std::string payload = Encode(m);
    for (uint32_t v : {m.kind, uint32_t(payload.size())})
        for (int i = 0; i < 4; ++i) out_.push_back(char((v >> (8 * i)) & 0xFF));
    out_ += payload;
    if (!Flush()) return false;
    // The server's loop sends the rest as the peer reads; a program's own
    // calls wait until the message has left.
    if (loop_) return true;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(g_callTimeoutMs);
    while (!out_.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd_, POLLOUT, 0};
        const int r = left > 0 ? poll(&p, 1, int(std::min<long long>(left, 60000))) : 0;
        if (r < 0 && errno == EINTR) continue;
        if (r == 0 && left > 0) continue;
        if (r <= 0 || !Flush()) {
            Kill();
            return false;
        }
    }
    return true;
}

bool Channel::Flush() {
    while (!dead_ && !out_.empty()) {
        const ssize_t n = send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            out_.erase(0, size_t(n));
            progress_ = Clock::now();
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        } else {
            Kill();
            return false;
        }
    }
    return !dead_;
}

bool Channel::Receive() {
    // Bytes are taken up to the end of the message under way and no further:
    // what follows stays on the socket, so a program's own loop that watches
    // the connection still sees it come. The payload is kept as it comes: a
    // message that announces a large payload costs only the bytes sent.
    char chunk[65536];
    while (!dead_) {
        size_t need = 0;
        if (in_.size() < 8) {
            need = 8 - in_.size();
        } else {
            const uint32_t length = Word(in_, 4);
            if (length > kMaxPayload) return true; // refused by Take
            need = 8 + size_t(length) - in_.size();
        }
        if (need == 0) return true;
        const ssize_t got = recv(fd_, chunk, std::min(need, sizeof chunk), MSG_DONTWAIT);
        if (got > 0) {
            if (!Grow(in_.size() + size_t(got), in_.size() + need)) {
                Kill(); // refused: the message would take too much of what all connections may hold
                return false;
            }
            in_.append(chunk, size_t(got));
            Count();
            progress_ = Clock::now();
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
    return false;
}

int Channel::Take(Message& m) {
    if (in_.size() < 8) return 0;
    const uint32_t kind = Word(in_, 0), length = Word(in_, 4);
    if (length > kMaxPayload) return -1;
    if (in_.size() - 8 < length) return 0;
    std::string payload;
    if (in_.size() - 8 == length) {
        // The usual case: the buffer holds this message alone and goes with it.
        payload.swap(in_);
        payload.erase(0, 8);
    } else {
        payload = in_.substr(8, length);
        in_.erase(0, 8 + size_t(length));
    }
    Count();
    const bool decoded = Decode(kind, payload, m);
    FreeBuffer(payload);
    return decoded ? 1 : -1;
}

bool Channel::Grow(size_t bytes, size_t whole) {
    if (g_heldBytes.load() - held_ + bytes > kMaxHeldBytes) return false;
    if (bytes <= in_.capacity()) return true;
    // Twice as much each time, never beyond the whole message. What is
    // reserved and not yet written costs address space only.
    const size_t capacity = std::min(whole, std::max({bytes, 2 * in_.capacity(), size_t(64) << 10}));
    std::string bigger;
    bigger.reserve(capacity); // exactly this much: the string is new
    bigger += in_;
    in_.swap(bigger);
    FreeBuffer(bigger);
    return true;
}

void Channel::Count() {
    const size_t now = in_.size();
    if (now >= held_)
        g_heldBytes += now - held_;
    else
        g_heldBytes -= held_ - now;
    held_ = now;
}

bool Channel::MessageDue() const {
    if (in_.size() < 8) return false;
    const uint32_t length = Word(in_, 4);
    return length > kMaxPayload || in_.size() - 8 >= length;
}

bool Channel::Read(Message& m, Clock::time_point deadline, bool* timedOut) {
    if (timedOut) *timedOut = false;
    for (;;) {
        if (dead_) return false;
        const int taken = Take(m);
        if (taken != 0) return taken > 0;
        if (eof_) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            if (timedOut) *timedOut = true;
            return false;
        }
        if (Parkable()) {
            // The loop reads for this strand while it waits, and runs it again
            // when a message is in, the connection has ended or the time is up.
            std::shared_ptr<Channel> self = shared_from_this();
            loop_->Park([self] { return self->dead_ || self->eof_ || self->MessageDue(); }, deadline);
            continue;
        }
        // Answers this side owes the peer leave while it waits: the peer may
        // be waiting for them before it sends what this side waits for.
        pollfd p{fd_, short(POLLIN | (out_.empty() ? 0 : POLLOUT)), 0};
        const int r = poll(&p, 1, int(std::min<long long>(left, 60000)));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) continue;
        if ((p.revents & POLLOUT) && !Flush()) return false;
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) && !Receive())
            return Take(m) > 0; // the last message, if whole
    }
}

HRESULT Channel::Call(const Message& request, Message& reply) {
    std::shared_ptr<Channel> self = shared_from_this(); // a nested call may drop the last proxy
    if (dead_) return RPC_E_DISCONNECTED;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(g_callTimeoutMs);
    if (calls_ > 0 && caller_ != t_strand && Parkable()) {
        // Another strand's calls wait on the connection: the peer answers
        // the last request it was sent, so this one waits its turn.
        loop_->Park([self] { return self->dead_ || self->calls_ == 0; }, deadline);
        if (dead_) return RPC_E_DISCONNECTED;
        if (calls_ > 0) return RPC_E_TIMEOUT;
    }
    // Every request served while a call waits runs deeper in the stack: a
    // peer that answers each call back with a request of its own that calls
    // back again would otherwise nest its calls until the stack ran out.
    if (calls_ >= kMaxWaitingCalls || !StackRoomForCall()) return RPC_E_CALL_REJECTED;
    if (!Send(request)) return RPC_E_DISCONNECTED;
    // One deadline for the whole call and the calls nested in it on this
    // connection: a peer that keeps calling back cannot hold it for ever.
    const Clock::time_point due = std::min(callDeadline_, deadline);
    if (calls_++ == 0) {
        callDeadline_ = due;
        caller_ = t_strand;
    }
    struct Done {
        Channel& channel;
        ~Done() {
            if (--channel.calls_ == 0) {
                channel.callDeadline_ = Clock::time_point::max();
                channel.caller_ = nullptr;
            }
        }
    } done{*this};
    for (;;) {
        Message m;
        bool timedOut = false;
        if (!Read(m, due, &timedOut)) {
            Kill();
            return timedOut ? RPC_E_TIMEOUT : RPC_E_DISCONNECTED;
        }
        if (m.kind == kReply) {
            reply = std::move(m);
            return S_OK;
        }
        Serve(m);
        if (dead_) return RPC_E_DISCONNECTED;
    }
}

void Channel::Post(const Message& message) { Send(message); }

// A peer may stop in the middle of a message, or stop taking its answers, for
// this long before the server drops it.
constexpr std::chrono::milliseconds kStall(5000);

Clock::time_point Channel::StallDeadline() const {
    if (dead_ || calls_ > 0) return Clock::time_point::max();
    if (out_.empty() && (in_.empty() || MessageDue())) return Clock::time_point::max();
    return progress_ + kStall;
}

short Channel::Wanted() const {
    if (dead_) return 0;
    const short out = out_.empty() ? 0 : POLLOUT;
    // Bytes are read up to the end of a message: one that has come waits
    // to be taken before the next is read.
    const bool read = !eof_ && !MessageDue() && (calls_ > 0 || out_.empty());
    return short(out | (read ? POLLIN : 0));
}

void Channel::Move(short revents) {
    if ((revents & POLLOUT) && !Flush()) return;
    if ((revents & (POLLIN | POLLHUP | POLLERR)) && !dead_ && !Receive() && !dead_) eof_ = true;
}

void Channel::ServeDue() {
    std::shared_ptr<Channel> self = shared_from_this();
    // The peer's last requests are served before its end is. While another
    // strand's call waits on the connection (made while afterEach waited),
    // what comes is that call's: its answer, or requests served inside it.
    // The loop serves what is left once the call is done.
    while (!dead_ && calls_ == 0 && (out_.empty() || eof_)) {
        Message m;
        const int taken = Take(m);
        if (taken == 0) break;
        if (taken < 0 || m.kind == kReply) {
            Kill(); // malformed, oversized, or an answer nobody asked for
            break;
        }
        Serve(m);
    }
    if (!dead_ && eof_ && calls_ == 0 && !MessageDue()) Kill();
    strand_ = nullptr;
}

bool Channel::ServeOne() {
    std::shared_ptr<Channel> self = shared_from_this();
    Message m;
    if (!Read(m, Clock::now() + std::chrono::milliseconds(g_callTimeoutMs), nullptr) || m.kind == kReply) {
        Kill(); // an answer nobody asked for is a broken peer
        return false;
    }
    Serve(m);
    return !dead_;
}

void Channel::Reply(Message reply) {
    reply.kind = kReply;
    Send(reply);
}

void Channel::Serve(const Message& m) {
    Answer(m);
    // What the request asked for is taken up even when the connection ended
    // meanwhile.
    if (loop_) loop_->AfterEach();
}

void Channel::Answer(const Message& m) {
    Message reply;
    switch (m.kind) {
    case kCreate: {
        if (!factory_ || m.text != clsid_) {
            reply.code = REGDB_E_CLASSNOTREG;
            break;
        }
        IDispatch* object = (*factory_)();
        if (!object) {
            reply.code = CO_E_SERVER_EXEC_FAILURE;
            break;
        }
        VARIANT v;
        v.vt = VT_DISPATCH;
        v.pdispVal = object; // takes the factory's reference
        reply.result = ToWire(v);
        break;
    }
    case kGetIds: {
        IDispatch* object = Exported(m.object);
        if (!object) {
            reply.code = CO_E_OBJNOTCONNECTED;
            break;
        }
        DISPID id = DISPID_UNKNOWN;
        reply.code = object->GetIDsOfNames(m.text, 0, &id);
        reply.result.vt = VT_I4;
        reply.result.number = id;
        break;
    }
    case kInvoke: {
        IDispatch* object = Exported(m.object);
        if (!object) {
            reply.code = CO_E_OBJNOTCONNECTED;
            break;
        }
        DISPPARAMS params;
        params.args.resize(m.args.size());
        for (size_t i = 0; i < m.args.size(); ++i)
            if (!FromWire(m.args[i], params.args[i])) {
                reply.code = DISP_E_TYPEMISMATCH;
                reply.argError = uint32_t(i);
                break;
            }
        if (reply.code != S_OK) break;
        if (m.propertyPut) params.named.push_back(DISPID_PROPERTYPUT);
        object->AddRef();
        VARIANT result;
        EXCEPINFO exception;
        unsigned argError = 0;
        reply.code = object->Invoke(m.member, 0, m.flags, params, &result, &exception, &argError);
        object->Release();
        if (dead_) return;
        reply.result = ToWire(result);
        reply.wCode = exception.wCode;
        reply.scode = exception.scode;
        reply.description = exception.description;
        reply.argError = argError;
        break;
    }
    case kQueryPersist:
    case kInitNew: {
        IDispatch* object = Exported(m.object);
        if (!object) {
            reply.code = CO_E_OBJNOTCONNECTED;
            break;
        }
        void* persist = nullptr;
        reply.code = object->QueryInterface(IID::IPersistStreamInit, &persist);
        if (reply.code == S_OK && persist) {
            auto* p = static_cast<IPersistStreamInit*>(persist);
            if (m.kind == kInitNew) reply.code = p->InitNew();
            p->Release();
        }
        break;
    }
    case kRelease: {
        auto it = exports_.find(m.object);
        if (it == exports_.end()) return; // already gone with the peer's earlier release
        it->second.sent -= std::min<uint64_t>(it->second.sent, m.count);
        if (it->second.sent == 0) {
            IDispatch* object = it->second.object;
            exports_.erase(it);
            object->Release();
        }
        return;
    }
    default: Kill(); return;
    }
    Reply(std::move(reply));
}

WireValue Channel::ToWire(const VARIANT& v) {
    WireValue w;
    w.vt = v.vt;
    switch (v.vt) {
    case VT_I2:
    case VT_I4:
    case VT_BOOL: w.number = v.lVal; break;
    case VT_BSTR: w.text = v.bstrVal; break;
    case VT_DISPATCH: {
        IDispatch* object = v.pdispVal;
        if (!object) break;
        if (auto* remote = dynamic_cast<RemoteDispatch*>(object); remote && remote->Owner() == this) {
            w.side = 1;
            w.object = remote->Id();
            break;
        }
        for (auto& [id, e] : exports_)
            if (e.object == object) {
                ++e.sent;
                w.object = id;
                return w;
            }
        uint32_t id = nextId_++;
        object->AddRef();
        exports_[id] = Export{object, 1};
        w.object = id;
        break;
    }
    default: w.vt = VT_EMPTY; break;
    }
    return w;
}

bool Channel::FromWire(const WireValue& w, VARIANT& v) {
    v = VARIANT();
    v.vt = w.vt;
    switch (w.vt) {
    case VT_I2:
    case VT_I4:
    case VT_BOOL: v.lVal = w.number; return true;
    case VT_BSTR: v.bstrVal = w.text; return true;
    case VT_DISPATCH:
        if (w.object == 0) return true;
        if (w.side == 1) {
            IDispatch* object = Exported(w.object);
            if (!object) return false;
            object->AddRef();
            v.pdispVal = object;
            return true;
        }
        if (auto it = proxies_.find(w.object); it != proxies_.end()) {
            it->second->Received();
            v.pdispVal = it->second;
            return true;
        }
        {
            auto* proxy = new RemoteDispatch(shared_from_this(), w.object);
            proxies_[w.object] = proxy;
            v.pdispVal = proxy;
        }
        return true;
    case VT_EMPTY: return true;
    default: v.vt = VT_EMPTY; return false;
    }
}

void Channel::Forget(uint32_t id, uint32_t received) {
    proxies_.erase(id);
    if (dead_) return;
    Message m;
    m.kind = kRelease;
    m.object = id;
    m.count = received;
    Post(m);
}

HRESULT RemoteDispatch::QueryInterface(IID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID::IDispatch || iid == IID::IUnknown) {
        AddRef();
        *out = static_cast<IDispatch*>(this);
        return S_OK;
    }
    if (iid != IID::IPersistStreamInit) return E_NOINTERFACE;
    Message reply;
    if (HRESULT hr = Ask(kQueryPersist, reply); hr != S_OK) return hr;
    *out = static_cast<IPersistStreamInit*>(new RemotePersist(this));
    return S_OK;
}

HRESULT RemotePersist::InitNew() {
    Message reply;
    return object_->Ask(kInitNew, reply);
}

// A class identifier as the registry writes it: "{" 8-4-4-4-12 hex digits "}".
bool IsClassId(const std::string& s) {
    if (s.size() != 38 || s.front() != '{' || s.back() != '}') return false;
    for (size_t i = 1; i < 37; ++i) {
        char c = s[i];
        bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

int ConnectRunning(const std::string& clsid) {
    std::string path = CoClassSocketPath(clsid);
    if (path.empty()) return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un addr = LocalSocketAddress(path);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || !SameUserPeer(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Starts the registered program of the class with one end of a socket pair.
int StartRegistered(const std::string& clsid, pid_t& child) {
    RegKey key;
    std::string program;
    if (RegKey::Open(RegRoot::ClassesRoot, "CLSID\\" + clsid + "\\LocalServer32", key) != RegOk ||
        key.QueryString("", program) != RegOk)
        return -2;
    if (program.empty() || program[0] != '/' || access(program.c_str(), X_OK) != 0) return -1;
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return -1;
    constexpr int kChildFd = 3;
    // dup2 onto itself would keep close-on-exec: move the end out of the way.
    if (sv[1] == kChildFd) {
        int moved = fcntl(sv[1], F_DUPFD_CLOEXEC, kChildFd + 1);
        close(sv[1]);
        sv[1] = moved;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sv[1], kChildFd);
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "Z5_OLE_FD=", 10) != 0) env.emplace_back(*e);
    env.emplace_back("Z5_OLE_FD=3");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program, arg1 = "-Embedding";
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    int rc = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(sv[1]);
    if (rc != 0) {
        close(sv[0]);
        return -1;
    }
    return sv[0];
}

} // namespace

void CoSetCallTimeout(unsigned milliseconds) { g_callTimeoutMs = std::max(1u, milliseconds); }

std::string CoClassSocketPath(const std::string& clsid) {
    if (!IsClassId(clsid)) return {};
    std::string folder = DdeServiceFolder();
    if (folder.empty()) return {};
    std::string path = folder + "/ole" + clsid;
    return path.size() < sizeof(sockaddr_un::sun_path) ? path : std::string();
}

HRESULT CLSIDFromProgID(const std::string& progId, std::string& clsid) {
    RegKey key;
    std::string value;
    if (progId.empty() || RegKey::Open(RegRoot::ClassesRoot, progId + "\\CLSID", key) != RegOk ||
        key.QueryString("", value) != RegOk || !IsClassId(value))
        return CO_E_CLASSSTRING;
    clsid = value;
    return S_OK;
}

HRESULT CoCreateInstance(const std::string& clsid, void* outer, uint32_t context, IID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer || !(context & CLSCTX_LOCAL_SERVER)) return REGDB_E_CLASSNOTREG;
    if (!IsClassId(clsid)) return CO_E_CLASSSTRING;
    if (iid != IID::IDispatch && iid != IID::IUnknown) return E_NOINTERFACE;
    pid_t child = 0;
    int fd = ConnectRunning(clsid);
    if (fd < 0) {
        fd = StartRegistered(clsid, child);
        if (fd == -2) return REGDB_E_CLASSNOTREG;
        if (fd < 0) return CO_E_SERVER_EXEC_FAILURE;
    }
    auto channel = std::make_shared<Channel>(fd, child);
    Message reply;
    if (HRESULT hr = channel->Ask(kCreate, 0, clsid, reply); hr != S_OK)
        return channel->Dead() ? CO_E_SERVER_EXEC_FAILURE : hr;
    VARIANT v;
    if (reply.result.vt != VT_DISPATCH || reply.result.side != 0 || !channel->FromWire(reply.result, v) ||
        !v.pdispVal)
        return CO_E_SERVER_EXEC_FAILURE;
    *out = v.pdispVal;
    v.pdispVal = nullptr;
    return S_OK;
}

int CoObjectConnection(IDispatch* object) {
    auto* remote = dynamic_cast<RemoteDispatch*>(object);
    return remote && !remote->Owner()->Dead() ? remote->Owner()->Fd() : -1;
}

bool CoServeIncoming(IDispatch* object) {
    auto* remote = dynamic_cast<RemoteDispatch*>(object);
    if (!remote || remote->Owner()->Dead()) return false;
    return const_cast<Channel*>(remote->Owner())->ServeOne();
}

void CoServeAside(std::function<void()> work) {
    if (t_strand && t_strand->loop)
        t_strand->loop->Aside(std::move(work));
    else
        work();
}

bool ServeLoop::Add(int fd) {
    const pid_t peer = PeerProcess(fd);
    if (peer > 0 && size_t(std::count_if(channels_.begin(), channels_.end(), [&](const auto& c) {
                        return !c->Dead() && c->Peer() == peer;
                    })) >= kMaxPeerConnections) {
        close(fd);
        return false;
    }
    auto channel = std::make_shared<Channel>(fd, 0);
    channel->SetPeer(peer);
    channel->SetFactory(&factory_, clsid_);
    channel->SetLoop(this);
    channels_.push_back(std::move(channel));
    return true;
}

bool ServeLoop::Running() const {
    return !channels_.empty() || listenFd_ >= 0 || idle_.size() < strands_.size() || !aside_.empty();
}

void ServeLoop::RunOn(Strand* strand) {
    std::unique_lock<std::mutex> lock(mutex_);
    running_ = strand;
    strand->wake.notify_one();
    loopWake_.wait(lock, [&] { return running_ == nullptr; });
}

void ServeLoop::Yield(Strand* strand) {
    std::unique_lock<std::mutex> lock(mutex_);
    running_ = nullptr;
    loopWake_.notify_one();
    if (!strand->quit) strand->wake.wait(lock, [&] { return running_ == strand; });
}

void ServeLoop::Park(std::function<bool()> ready, Clock::time_point until) {
    Strand* strand = t_strand;
    strand->parked = true;
    strand->ready = std::move(ready);
    strand->until = until;
    Yield(strand);
    strand->parked = false;
    strand->ready = nullptr;
}

void ServeLoop::StrandMain(Strand* strand) {
    t_strand = strand;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        strand->wake.wait(lock, [&] { return running_ == strand; });
    }
    while (!strand->quit) {
        std::function<void()> work = std::move(strand->work);
        strand->work = nullptr;
        work();
        work = nullptr; // what it holds goes while the strand has the turn
        strand->idleSince = Clock::now();
        idle_.push_back(strand);
        Yield(strand);
    }
    Yield(strand);
}

Strand* ServeLoop::Acquire() {
    Strand* strand = nullptr;
    if (!idle_.empty()) {
        strand = idle_.back();
        idle_.pop_back();
    } else {
        if (strands_.size() >= kMaxStrands) return nullptr;
        auto made = std::make_unique<Strand>();
        made->loop = this;
        try {
            made->thread = std::thread([this, s = made.get()] { StrandMain(s); });
        } catch (const std::system_error&) {
            return nullptr; // out of threads: the work waits
        }
        strand = made.get();
        strands_.push_back(std::move(made));
    }
    return strand;
}

bool ServeLoop::StartServing(const std::shared_ptr<Channel>& channel) {
    Strand* strand = Acquire();
    if (!strand) return false;
    channel->SetStrand(strand);
    strand->work = [channel] { channel->ServeDue(); };
    RunOn(strand);
    return true;
}

Clock::time_point ServeLoop::EndIdle(Clock::time_point now) {
    // The longest idle first (idle_ is in the order they went idle).
    while (strands_.size() > kKeptStrands && !idle_.empty() && now - idle_.front()->idleSince >= kStrandIdle) {
        Strand* s = idle_.front();
        idle_.erase(idle_.begin());
        s->quit = true;
        RunOn(s);
        s->thread.join();
        strands_.erase(std::find_if(strands_.begin(), strands_.end(), [&](const auto& p) { return p.get() == s; }));
    }
    if (strands_.size() <= kKeptStrands || idle_.empty()) return Clock::time_point::max();
    return idle_.front()->idleSince + kStrandIdle;
}

void ServeLoop::StartAside(bool& starved) {
    // Work put aside (the server's own calls to its peers) starts in the
    // order it came; what it waits for holds up no connection.
    while (!aside_.empty()) {
        Strand* strand = Acquire();
        if (!strand) {
            starved = true; // it waits for a strand to be free
            return;
        }
        strand->work = std::move(aside_.front());
        aside_.pop_front();
        RunOn(strand);
    }
}

ServeLoop::~ServeLoop() {
    for (auto& c : channels_) c->Kill();
    aside_.clear(); // work that never ran: the objects it holds go
    // The strands that wait see their connections' end and unwind.
    for (bool waited = true; waited;) {
        waited = false;
        for (auto& s : strands_)
            if (s->parked) {
                RunOn(s.get());
                waited = true;
            }
    }
    for (auto& s : strands_) {
        s->quit = true;
        RunOn(s.get());
        s->thread.join();
    }
}

int ServeLoop::Turn() {
    // The strands whose wait is over run first (each until it waits again or
    // is done), then the requests that are due go to strands of their own:
    // what one peer does or fails to do never holds up another's.
    Clock::time_point now = Clock::now();
    for (size_t i = 0; i < strands_.size(); ++i) {
        Strand* s = strands_[i].get();
        if (s->parked && (now >= s->until || s->ready())) RunOn(s);
    }
    bool starved = false;
    StartAside(starved);
    const std::vector<std::shared_ptr<Channel>> current = channels_;
    for (const auto& c : current) {
        if (c->Over())
            c->Kill();
        else if (c->ToServe() && !StartServing(c))
            starved = true;
        StartAside(starved); // what serving it put aside starts at once
    }
    now = Clock::now();
    for (const auto& c : current)
        if (!c->Dead() && now >= c->StallDeadline()) c->Kill();

    Clock::time_point wake = Clock::time_point::max();
    std::vector<Channel*> polled;
    std::vector<pollfd> polls;
    for (const auto& c : channels_) {
        if (c->Dead()) continue;
        const short events = c->Wanted();
        polled.push_back(c.get());
        polls.push_back(pollfd{events ? c->Fd() : -1, events, 0});
        wake = std::min(wake, c->StallDeadline());
        if ((c->ToServe() && !starved) || c->Over()) wake = now;
    }
    for (const auto& s : strands_)
        if (s->parked) wake = std::min(wake, s->ready() ? now : s->until);
    wake = std::min(wake, EndIdle(now));
    if (starved) wake = std::min(wake, now + kAcceptPause);
    const bool accepting = listenFd_ >= 0 && now >= acceptPaused_ + kAcceptPause;
    if (accepting) polls.push_back(pollfd{listenFd_, POLLIN, 0});
    else if (listenFd_ >= 0) wake = std::min(wake, acceptPaused_ + kAcceptPause);
    int timeout = -1;
    if (wake != Clock::time_point::max())
        timeout = int(std::clamp<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + (wake > now ? 1 : 0),
            0, 60000));
    if (polls.empty() && timeout < 0) return 0; // nothing left to wait for
    if (poll(polls.data(), polls.size(), timeout) < 0) return errno == EINTR ? 0 : -1;
    for (size_t i = 0; i < polled.size(); ++i) polled[i]->Move(polls[i].revents);
    if (accepting && polls.back().revents & POLLIN) {
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0 && SameUserPeer(fd)) {
            Add(fd);
        } else if (fd >= 0) {
            close(fd);
        } else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            acceptPaused_ = Clock::now();
        }
    }
    return 0;
}

void ServeLoop::Sweep() {
    channels_.erase(std::remove_if(channels_.begin(), channels_.end(), [](auto& c) { return c->Dead(); }),
                    channels_.end());
}

int CoServeClass(const std::string& clsid, const ClassFactory& factory, bool listen,
                 const std::function<void()>& afterEach) {
    signal(SIGPIPE, SIG_IGN);
    int handedFd = -1;
    if (const char* handed = std::getenv("Z5_OLE_FD")) {
        char* end = nullptr;
        long fd = std::strtol(handed, &end, 10);
        struct stat st {};
        if (end != handed && *end == 0 && fd >= 3 && fd < 1024 && fstat(int(fd), &st) == 0 &&
            S_ISSOCK(st.st_mode) && SameUserPeer(int(fd))) {
            fcntl(int(fd), F_SETFD, FD_CLOEXEC);
            handedFd = int(fd);
        }
        unsetenv("Z5_OLE_FD");
    }
    int listenFd = -1;
    std::string path;
    if (listen && !(path = CoClassSocketPath(clsid)).empty()) {
        // Bound under a name of this process ('+' is in no service's socket
        // name) and renamed into place once it listens: a client that finds
        // the class's name can connect at once.
        const std::string bound = path.substr(0, path.rfind('/')) + "/+ole" + std::to_string(getpid());
        listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr = LocalSocketAddress(bound);
        unlink(bound.c_str());
        if (listenFd < 0 || bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listenFd, 8) != 0 || rename(bound.c_str(), path.c_str()) != 0) {
            if (listenFd >= 0) close(listenFd);
            unlink(bound.c_str());
            listenFd = -1;
        }
    }
    if (handedFd < 0 && listenFd < 0) return 1;
    {
        ServeLoop loop(factory, clsid, listenFd, afterEach);
        if (handedFd >= 0) loop.Add(handedFd);
        while (loop.Running()) {
            if (loop.Turn() < 0) break;
            loop.Sweep();
        }
    }
    if (listenFd >= 0) {
        close(listenFd);
        unlink(path.c_str());
    }
    return 0;
}

} // namespace plat
