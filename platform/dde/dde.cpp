#include "platform/dde/dde.h"

#include "platform/resources/text_buffer.h"
#include "platform/ui/window.h"
#include "platform/registry/nocase.h"
#include "platform/kernel/local_socket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <pwd.h>
#include <set>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <utility>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

// Wire format: frames of a 4-byte kind, a 4-byte payload length (both little
// endian as the host writes them) and the payload.
enum FrameKind : uint32_t { kConnect = 1, kConnectAck = 2, kExecute = 3, kResult = 4 };
constexpr uint32_t kMaxNames = 1024; // service and topic of a connect frame
constexpr int kConnectTimeoutMs = 5000;
// Answers waiting for a client that does not read them: past this many bytes
// the client is dropped (it cannot stall the server or other clients).
constexpr size_t kMaxQueuedAnswers = 64 * 1024;
// A client that has sent its last byte can only read: its frames are handled
// as its answers leave, while fewer than this many bytes of them wait.
constexpr size_t kAnswersAhead = kMaxQueuedAnswers / 2;
// A connection that sends nothing for this long is closed; checked this often.
constexpr uint32_t kIdleMs = 60000;
constexpr UINT kIdleCheckMs = 5000;
// Out of descriptors, a service stops accepting for this long.
constexpr UINT kAcceptPauseMs = 250;

// ---- String handles -----------------------------------------------------------

struct HszEntry {
    std::string text;
};

std::map<std::string, std::unique_ptr<HszEntry>>& Strings() {
    static auto* strings = new std::map<std::string, std::unique_ptr<HszEntry>>;
    return *strings;
}

const std::string* TextOf(HSZ h) {
    for (auto& [key, entry] : Strings())
        if (reinterpret_cast<HSZ>(entry.get()) == h) return &entry->text;
    return nullptr;
}

// The handle of a text that has one, else null (nothing is kept).
HSZ Lookup(const std::string& text) {
    auto it = Strings().find(UpperAscii(text));
    return it == Strings().end() ? nullptr : reinterpret_cast<HSZ>(it->second.get());
}

void Forget(HSZ h) {
    auto& strings = Strings();
    for (auto it = strings.begin(); it != strings.end(); ++it)
        if (reinterpret_cast<HSZ>(it->second.get()) == h) {
            strings.erase(it);
            return;
        }
}

HSZ Intern(const std::string& text) {
    auto& slot = Strings()[UpperAscii(text)];
    if (!slot) slot = std::make_unique<HszEntry>(HszEntry{text});
    return reinterpret_cast<HSZ>(slot.get());
}

// ---- Instances, services, conversations ------------------------------------------

struct DataBlock {
    std::vector<uint8_t> bytes;
};
std::set<const DataBlock*> g_liveData;

struct Instance;

struct ServerConn {
    int fd = -1;
    Instance* instance = nullptr;
    HSZ service = nullptr;
    HSZ topic = nullptr;
    std::string buffer;
    std::string out;         // answers the client has not taken yet
    uint32_t lastActive = 0; // tick of the last bytes received (or, once ended, sent)
    int handling = 0;        // frames being handled (a callback may pump messages)
    bool connected = false;
    bool ended = false; // the client sent its last byte
    bool closed = false;
};

struct Service {
    HSZ name = nullptr;
    int listenFd = -1;
    int lockFd = -1; // holds the service's claim (see ClaimService)
    std::string path;
};

struct ClientConv {
    int fd = -1;
    Instance* instance = nullptr;
    uint32_t pendingReplies = 0; // answers of abandoned transactions still to come
};

struct Instance {
    uint32_t id = 0;
    pid_t process = 0; // a child made by fork inherits instances that are not its own
    PFNCALLBACK callback = nullptr;
    uint32_t flags = 0;
    unsigned lastError = DMLERR_NO_ERROR;
    std::vector<Service> services;
    std::vector<std::shared_ptr<ServerConn>> conns;
    std::vector<std::unique_ptr<ClientConv>> convs;
};

std::map<uint32_t, std::unique_ptr<Instance>>& Instances() {
    static auto* instances = new std::map<uint32_t, std::unique_ptr<Instance>>;
    return *instances;
}

uint32_t g_nextInstance = 1;
uint32_t g_nextTransaction = 1;

Instance* FindInstance(uint32_t id) {
    auto it = Instances().find(id);
    return it == Instances().end() ? nullptr : it->second.get();
}

ClientConv* FindClient(HCONV h) {
    for (auto& [id, inst] : Instances())
        for (auto& c : inst->convs)
            if (reinterpret_cast<HCONV>(c.get()) == h) return c.get();
    return nullptr;
}

// ---- Frames ---------------------------------------------------------------------

void AppendU32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

uint32_t GetU32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool SendWhole(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 1000) <= 0) return false;
        } else {
            return false;
        }
    }
    return true;
}

bool SendFrame(int fd, FrameKind kind, const std::string& payload) {
    std::string frame;
    AppendU32(frame, kind);
    AppendU32(frame, uint32_t(payload.size()));
    frame += payload;
    return SendWhole(fd, frame);
}

// Reads one frame within the deadline (blocking descriptor); false on a
// timeout, a closed connection or a frame out of bounds.
bool ReadFrame(int fd, uint32_t& kind, std::string& payload, std::chrono::steady_clock::time_point deadline) {
    auto readExactly = [&](char* out, size_t n) {
        size_t done = 0;
        while (done < n) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
            if (left <= 0) return false;
            pollfd p{fd, POLLIN, 0};
            int r = poll(&p, 1, int(std::min<long long>(left, 60000)));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
            ssize_t got = recv(fd, out + done, n - done, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += size_t(got);
        }
        return true;
    };
    char header[8];
    if (!readExactly(header, 8)) return false;
    kind = GetU32(header);
    uint32_t length = GetU32(header + 4);
    if (length > kMaxExecuteBytes + kMaxNames) return false;
    payload.assign(length, '\0');
    return readExactly(payload.data(), length);
}

// ---- Server side -------------------------------------------------------------------

void CloseConn(const std::shared_ptr<ServerConn>& conn) {
    if (conn->closed) return;
    conn->closed = true;
    RemoveInputSource(conn->fd);
    close(conn->fd);
    Instance* inst = conn->instance;
    if (conn->connected && inst && inst->callback && !(inst->flags & CBF_SKIP_ALLNOTIFICATIONS))
        inst->callback(XTYP_DISCONNECT, 0, reinterpret_cast<HCONV>(conn.get()), nullptr, nullptr, nullptr, 0,
                       0);
    if (inst) {
        auto& conns = inst->conns;
        conns.erase(std::remove(conns.begin(), conns.end(), conn), conns.end());
    }
}

// Sends what the socket takes of the queued answers; the rest waits until
// the client reads (the loop calls back when the socket is writable).
void FlushAnswers(const std::shared_ptr<ServerConn>& conn) {
    while (!conn->closed && !conn->out.empty()) {
        ssize_t n = send(conn->fd, conn->out.data(), conn->out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            conn->out.erase(0, size_t(n));
            if (conn->ended) conn->lastActive = GetTickCount(); // it still reads
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else if (conn->ended) {
            conn->out.clear(); // nobody reads any more: the frames sent are still handled
            break;
        } else {
            CloseConn(conn);
            return;
        }
    }
    if (!conn->closed) SetInputSourceWritable(conn->fd, !conn->out.empty());
}

// Queues an answer for the client; one that lets too many answers pile up
// is dropped.
void Answer(const std::shared_ptr<ServerConn>& conn, FrameKind kind, uint32_t value) {
    if (conn->closed) return;
    AppendU32(conn->out, kind);
    AppendU32(conn->out, 4);
    AppendU32(conn->out, value);
    if (conn->out.size() > kMaxQueuedAnswers) {
        CloseConn(conn);
        return;
    }
    FlushAnswers(conn);
}

std::shared_ptr<ServerConn> FindConn(int fd) {
    for (auto& [id, inst] : Instances())
        for (auto& c : inst->conns)
            if (c->fd == fd && !c->closed) return c;
    return nullptr;
}

void HandleFrame(const std::shared_ptr<ServerConn>& conn, uint32_t kind, const std::string& payload) {
    Instance* inst = conn->instance;
    if (kind == kConnect) {
        // "service\0topic\0"
        size_t cut = payload.find('\0');
        std::string service = payload.substr(0, cut);
        std::string topic = cut == std::string::npos ? std::string() : payload.substr(cut + 1);
        topic = topic.substr(0, topic.find('\0'));
        // Names of refused connects are not kept: only a topic the callback
        // accepts keeps the handle made for it.
        bool accepted = false;
        if (Lookup(service) == conn->service && inst->callback) {
            HSZ hszTopic = Lookup(topic);
            const bool fresh = !hszTopic;
            if (fresh) hszTopic = Intern(topic);
            accepted = inst->callback(XTYP_CONNECT, 0, nullptr, hszTopic, conn->service, nullptr, 0, 0);
            if (accepted && !conn->closed) {
                conn->connected = true;
                conn->topic = hszTopic;
            } else if (fresh) {
                Forget(hszTopic);
            }
        }
        if (conn->closed) return;
        Answer(conn, kConnectAck, accepted ? 1 : 0);
        if (!accepted) CloseConn(conn);
        return;
    }
    if (kind == kExecute) {
        uint32_t answer = 0;
        if (conn->connected && inst->callback) {
            DataBlock block{std::vector<uint8_t>(payload.begin(), payload.end())};
            g_liveData.insert(&block);
            HDDEDATA r = inst->callback(XTYP_EXECUTE, 0, reinterpret_cast<HCONV>(conn.get()), conn->topic,
                                        nullptr, reinterpret_cast<HDDEDATA>(&block), 0, 0);
            g_liveData.erase(&block);
            answer = uint32_t(reinterpret_cast<uintptr_t>(r));
        }
        Answer(conn, kResult, answer);
        return;
    }
    CloseConn(conn); // anything else is a broken peer
}

void ConnReadable(int fd, void*) {
    std::shared_ptr<ServerConn> conn = FindConn(fd);
    if (!conn) return;
    FlushAnswers(conn);
    if (conn->closed) return;
    char chunk[4096];
    while (!conn->ended) {
        ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            conn->lastActive = GetTickCount();
            conn->buffer.append(chunk, size_t(n));
            if (conn->buffer.size() > 8 + kMaxExecuteBytes + kMaxNames)
                break; // more than one frame can hold: checked below
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {
            // The client has shut its sending side (or gone): the whole frames
            // it sent before are still handled, and their answers go out while
            // it reads. A socket at its end stays readable, so the loop only
            // watches it for writing from now on.
            conn->ended = true;
            conn->lastActive = GetTickCount();
            SetInputSourceReadable(fd, false);
            break;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            CloseConn(conn);
            return;
        }
        break;
    }
    // Frames are taken out of the buffer before they are handled: a callback
    // that pumps messages may come back here for the next one. A client at its
    // end gets the answers of its frames as it reads them.
    while (!conn->closed && conn->buffer.size() >= 8 && !(conn->ended && conn->out.size() >= kAnswersAhead)) {
        uint32_t kind = GetU32(conn->buffer.data());
        uint32_t length = GetU32(conn->buffer.data() + 4);
        uint32_t limit = kind == kConnect ? kMaxNames : kMaxExecuteBytes;
        if (length > limit) {
            if (kind == kExecute) {
                Answer(conn, kResult, DDE_FNOTPROCESSED);
                FlushAnswers(conn);
            }
            CloseConn(conn);
            return;
        }
        if (conn->buffer.size() < 8 + size_t(length)) break;
        std::string payload = conn->buffer.substr(8, length);
        conn->buffer.erase(0, 8 + size_t(length));
        ++conn->handling;
        HandleFrame(conn, kind, payload);
        --conn->handling;
    }
    if (!conn->ended || conn->closed) return;
    FlushAnswers(conn);
    // Closed once every frame is handled and answered (a part of a frame
    // left at the end is dropped).
    const bool wholeFrameLeft =
        conn->buffer.size() >= 8 && conn->buffer.size() >= 8 + size_t(GetU32(conn->buffer.data() + 4));
    if (!conn->closed && conn->handling == 0 && conn->out.empty() && !wholeFrameLeft) CloseConn(conn);
}

void AcceptClient(int listenFd, void*);

bool Listening(int listenFd) {
    for (auto& [id, inst] : Instances())
        for (const Service& s : inst->services)
            if (s.listenFd == listenFd) return true;
    return false;
}

std::vector<int> g_pausedListeners;
uintptr_t g_acceptTimer = 0;

void ResumeAccepting(HWND, UINT, uintptr_t, uint32_t) {
    KillTimer(nullptr, std::exchange(g_acceptTimer, 0));
    for (int fd : std::exchange(g_pausedListeners, {}))
        if (Listening(fd)) AddInputSource(fd, AcceptClient, nullptr);
}

// Out of descriptors the waiting connection cannot be taken, and the socket
// would wake the loop again at once: the service stops listening for a
// moment (the connection waits in the backlog) while the connections it has
// go on being served.
void PauseAccepting(int listenFd) {
    RemoveInputSource(listenFd);
    g_pausedListeners.push_back(listenFd);
    if (!g_acceptTimer) g_acceptTimer = SetTimer(nullptr, 0, kAcceptPauseMs, ResumeAccepting);
}

uintptr_t g_idleTimer = 0;

void CloseIdle(HWND, UINT, uintptr_t, uint32_t) {
    const uint32_t now = GetTickCount();
    std::vector<std::shared_ptr<ServerConn>> idle;
    for (auto& [id, inst] : Instances())
        for (auto& c : inst->conns)
            if (!c->closed && now - c->lastActive >= kIdleMs) idle.push_back(c);
    for (auto& c : idle) CloseConn(c);
}

void AcceptClient(int listenFd, void*) {
    for (auto& [id, inst] : Instances())
        for (Service& s : inst->services) {
            if (s.listenFd != listenFd) continue;
            int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                    PauseAccepting(listenFd);
                return;
            }
            if (!SameUserPeer(fd)) {
                close(fd); // only the same user may talk to us
                return;
            }
            auto conn = std::make_shared<ServerConn>();
            conn->fd = fd;
            conn->instance = inst.get();
            conn->service = s.name;
            conn->lastActive = GetTickCount();
            inst->conns.push_back(conn);
            AddInputSource(fd, ConnReadable, nullptr);
            return;
        }
}

// The socket file name of a service: lower case, with bytes outside
// [a-z0-9._-] written as %XX, so any service name makes one safe file name.
std::string SocketPath(const std::string& service) {
    std::string folder = DdeServiceFolder();
    if (folder.empty() || service.empty()) return {};
    std::string name;
    for (unsigned char c : service) {
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-') {
            name += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            name += hex;
        }
    }
    std::string path = folder + "/" + name;
    return path.size() < sizeof(sockaddr_un::sun_path) ? path : std::string();
}

// Whether a live server listens on a service's socket file (a server that
// ended without removing it leaves one that refuses connections).
bool ServerListens(const std::string& path) {
    sockaddr_un addr = LocalSocketAddress(path);
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool alive = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (probe >= 0) close(probe);
    return alive;
}

// The claim of a service: a file beside its socket whose lock the server
// holds for as long as it serves ('#' never stands in a socket's name). The
// lock is taken at once or not at all, so that of servers starting together
// exactly one gets the service, and it goes with the process however that
// ends. The file itself stays: removing it would let two claim it.
std::string ClaimPath(const std::string& socketPath) { return socketPath + "#lock"; }

// The descriptor holding the claim, or -1 when another holds it (or the
// file cannot be made).
int ClaimService(const std::string& socketPath) {
    int fd = open(ClaimPath(socketPath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether a server holds the claim now (this process's included); nothing
// is taken.
bool ServiceClaimed(const std::string& socketPath) {
    int fd = open(ClaimPath(socketPath).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool held = fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    close(fd);
    return held;
}

// Claims this process holds ahead of registering (DdeClaimService): socket
// path to descriptor.
std::map<std::string, int>& HeldClaims() {
    static auto* held = new std::map<std::string, int>;
    return *held;
}

// The claim for registering: the one this process holds already, else a
// new one (-1 when another holds it).
int TakeClaim(const std::string& socketPath) {
    auto& held = HeldClaims();
    if (auto it = held.find(socketPath); it != held.end()) {
        const int fd = it->second;
        held.erase(it);
        return fd;
    }
    return ClaimService(socketPath);
}

bool Register(Instance* inst, HSZ service) {
    const std::string* name = TextOf(service);
    std::string path = name ? SocketPath(*name) : std::string();
    if (path.empty()) return false;
    for (const Service& s : inst->services)
        if (s.name == service) return true;
    const int claim = TakeClaim(path);
    if (claim < 0) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        close(claim);
        return false;
    }
    sockaddr_un addr = LocalSocketAddress(path);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // A socket file is there: with the claim held it was left by a
        // server that ended, unless one that claims nothing listens on it.
        struct stat st;
        if (errno != EADDRINUSE || ServerListens(path) || lstat(path.c_str(), &st) != 0 ||
            !S_ISSOCK(st.st_mode) || unlink(path.c_str()) != 0 ||
            bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            close(claim);
            return false;
        }
    }
    if (listen(fd, 16) != 0) {
        close(fd);
        unlink(path.c_str());
        close(claim);
        return false;
    }
    inst->services.push_back(Service{service, fd, claim, path});
    AddInputSource(fd, AcceptClient, nullptr);
    if (!g_idleTimer) g_idleTimer = SetTimer(nullptr, 0, kIdleCheckMs, CloseIdle);
    return true;
}

void Unregister(Instance* inst, HSZ service) {
    auto& services = inst->services;
    for (auto it = services.begin(); it != services.end();) {
        if (service && it->name != service) {
            ++it;
            continue;
        }
        RemoveInputSource(it->listenFd);
        std::erase(g_pausedListeners, it->listenFd);
        close(it->listenFd);
        unlink(it->path.c_str());
        close(it->lockFd); // the claim goes last, with the socket gone
        it = services.erase(it);
    }
    bool any = false;
    for (auto& [id, other] : Instances()) any = any || !other->services.empty();
    if (!any && g_idleTimer) KillTimer(nullptr, std::exchange(g_idleTimer, 0));
}

} // namespace

// ---- Public functions ------------------------------------------------------------

std::string DdeServiceFolder() {
    // The user's runtime folder, else the user's own cache folder: never a
    // name in a shared folder that another user could take first.
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        folder = std::string(runtime) + "/z5dde";
    } else {
        std::string cache;
        if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
            cache = xdg;
        else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
            cache = std::string(home) + "/.cache";
        else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
            cache = std::string(pw->pw_dir) + "/.cache";
        else
            return {};
        if (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) return {};
        folder = cache + "/z5dde";
    }
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 077) != 0)
        return {}; // not a private folder of this user: nobody talks through it
    return folder;
}

unsigned DdeInitialize(uint32_t* instance, PFNCALLBACK callback, uint32_t flags, uint32_t) {
    if (!instance) return DMLERR_INVALIDPARAMETER;
    if (*instance != 0) return DMLERR_DLL_USAGE; // re-initialising an instance is not supported
    if (!(flags & APPCMD_CLIENTONLY) && !callback) return DMLERR_INVALIDPARAMETER;
    auto inst = std::make_unique<Instance>();
    inst->id = g_nextInstance++;
    inst->process = getpid();
    inst->callback = callback;
    inst->flags = flags;
    *instance = inst->id;
    Instances().emplace(inst->id, std::move(inst));
    return DMLERR_NO_ERROR;
}

bool DdeUninitialize(uint32_t instance) {
    Instance* inst = FindInstance(instance);
    if (!inst) return false;
    Unregister(inst, nullptr);
    auto conns = inst->conns;
    for (auto& c : conns) CloseConn(c);
    for (auto& c : inst->convs) close(c->fd);
    Instances().erase(instance);
    return true;
}

unsigned DdeGetLastError(uint32_t instance) {
    Instance* inst = FindInstance(instance);
    if (!inst) return DMLERR_INVALIDPARAMETER;
    return std::exchange(inst->lastError, unsigned(DMLERR_NO_ERROR));
}

HSZ DdeCreateStringHandle(uint32_t instance, const char* text, int) {
    if (!FindInstance(instance) || !text) return nullptr;
    return Intern(text);
}

bool DdeFreeStringHandle(uint32_t instance, HSZ handle) {
    // Handles live for the process: equal strings share them.
    return FindInstance(instance) && TextOf(handle);
}

uint32_t DdeQueryString(uint32_t, HSZ handle, char* buffer, uint32_t size, int) {
    const std::string* text = TextOf(handle);
    if (!text) return 0;
    if (!buffer || size == 0) return uint32_t(text->size());
    return uint32_t(CopyToBuffer(*text, buffer, size));
}

HDDEDATA DdeNameService(uint32_t instance, HSZ service, HSZ, unsigned command) {
    Instance* inst = FindInstance(instance);
    if (!inst || (inst->flags & APPCMD_CLIENTONLY)) return nullptr;
    if (command & DNS_REGISTER) {
        if (!service || !Register(inst, service)) {
            inst->lastError = DMLERR_SYS_ERROR;
            return nullptr;
        }
        return reinterpret_cast<HDDEDATA>(1);
    }
    if (command & DNS_UNREGISTER) {
        Unregister(inst, service);
        return reinterpret_cast<HDDEDATA>(1);
    }
    inst->lastError = DMLERR_INVALIDPARAMETER;
    return nullptr;
}

bool DdeServiceRunning(const char* service) {
    const std::string path = service ? SocketPath(service) : std::string();
    return !path.empty() && ServerListens(path);
}

bool DdeClaimService(const char* service) {
    const std::string path = service ? SocketPath(service) : std::string();
    if (path.empty()) return false;
    if (HeldClaims().count(path)) return true;
    for (auto& [id, inst] : Instances())
        for (const Service& s : inst->services)
            if (s.path == path && inst->process == getpid()) return true;
    const int fd = ClaimService(path);
    if (fd < 0) return false;
    HeldClaims()[path] = fd;
    return true;
}

bool DdeServiceClaimed(const char* service) {
    const std::string path = service ? SocketPath(service) : std::string();
    return !path.empty() && ServiceClaimed(path);
}

HCONV DdeConnect(uint32_t instance, HSZ service, HSZ topic, const void*) {
    Instance* inst = FindInstance(instance);
    const std::string* serviceName = TextOf(service);
    const std::string* topicName = TextOf(topic);
    if (!inst || !serviceName) return nullptr;
    // A service of this very process cannot answer while its caller waits
    // here (the answers come from the same loop): refused, as self-connections are.
    for (auto& [id, other] : Instances())
        for (const Service& s : other->services)
            if (s.name == service && other->process == getpid()) {
                inst->lastError = DMLERR_NO_CONV_ESTABLISHED;
                return nullptr;
            }
    std::string path = SocketPath(*serviceName);
    if (path.empty()) {
        inst->lastError = DMLERR_NO_CONV_ESTABLISHED;
        return nullptr;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr = LocalSocketAddress(path);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || !SameUserPeer(fd)) {
        if (fd >= 0) close(fd);
        inst->lastError = DMLERR_NO_CONV_ESTABLISHED;
        return nullptr;
    }
    std::string payload = *serviceName;
    payload += '\0';
    payload += topicName ? *topicName : std::string();
    payload += '\0';
    uint32_t kind = 0;
    std::string answer;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
    if (payload.size() > kMaxNames || !SendFrame(fd, kConnect, payload) ||
        !ReadFrame(fd, kind, answer, deadline) || kind != kConnectAck || answer.size() != 4 ||
        GetU32(answer.data()) != 1) {
        close(fd);
        inst->lastError = DMLERR_NO_CONV_ESTABLISHED;
        return nullptr;
    }
    auto conv = std::make_unique<ClientConv>();
    conv->fd = fd;
    conv->instance = inst;
    inst->convs.push_back(std::move(conv));
    return reinterpret_cast<HCONV>(inst->convs.back().get());
}

bool DdeDisconnect(HCONV conversation) {
    ClientConv* conv = FindClient(conversation);
    if (!conv) return false;
    close(conv->fd);
    auto& convs = conv->instance->convs;
    convs.erase(std::remove_if(convs.begin(), convs.end(),
                               [conv](const std::unique_ptr<ClientConv>& c) { return c.get() == conv; }),
                convs.end());
    return true;
}

HDDEDATA DdeClientTransaction(const void* data, uint32_t length, HCONV conversation, HSZ, unsigned,
                              unsigned type, uint32_t timeout, uint32_t* result) {
    if (result) *result = 0;
    ClientConv* conv = FindClient(conversation);
    if (!conv) return nullptr;
    if (type != XTYP_EXECUTE || (!data && length) || length > kMaxExecuteBytes) {
        conv->instance->lastError = DMLERR_INVALIDPARAMETER;
        return nullptr;
    }
    std::string payload(static_cast<const char*>(data), length);
    if (!SendFrame(conv->fd, kExecute, payload)) {
        conv->instance->lastError = DMLERR_NO_CONV_ESTABLISHED;
        return nullptr;
    }
    if (timeout == TIMEOUT_ASYNC) {
        ++conv->pendingReplies;
        uint32_t id = g_nextTransaction++;
        if (result) *result = id;
        return reinterpret_cast<HDDEDATA>(uintptr_t(id));
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    for (;;) {
        uint32_t kind = 0;
        std::string answer;
        if (!ReadFrame(conv->fd, kind, answer, deadline) || kind != kResult || answer.size() != 4) {
            ++conv->pendingReplies; // its answer, if it comes, belongs to nobody
            conv->instance->lastError = DMLERR_EXECACKTIMEOUT;
            return nullptr;
        }
        if (conv->pendingReplies > 0) {
            --conv->pendingReplies; // the answer of an abandoned transaction
            continue;
        }
        uint32_t flags = GetU32(answer.data());
        if (result) *result = flags;
        return (flags & DDE_FACK) ? reinterpret_cast<HDDEDATA>(1) : nullptr;
    }
}

bool DdeAbandonTransaction(uint32_t instance, HCONV, uint32_t) {
    // The answer is skipped when it comes.
    return FindInstance(instance) != nullptr;
}

uint32_t DdeGetData(HDDEDATA data, void* buffer, uint32_t size, uint32_t offset) {
    auto* block = reinterpret_cast<const DataBlock*>(data);
    if (!g_liveData.count(block)) return 0;
    uint32_t total = uint32_t(block->bytes.size());
    if (!buffer) return total;
    if (offset >= total) return 0;
    uint32_t n = std::min(size, total - offset);
    std::memcpy(buffer, block->bytes.data() + offset, n);
    return n;
}

} // namespace plat
