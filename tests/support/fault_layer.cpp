/*
 * Replaces C library file functions with wrappers that can count a call, fail it, kill the process
 * or pretend a write was done, and otherwise hand it to the library's own function. A wrapper
 * works out whether its file lies in the chosen folder and asks Strike, which sets errno and
 * returns true when the call must not go through. Control functions such as Arm set process-wide
 * globals that Strike and its helpers read. Refusals and dropped rewrites have their own switches,
 * apart from arming. A forked child works on its own copy of this state, so its parent does not
 * see its counts.
 */
#include "tests/support/fault_layer.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace faults {
namespace {

// Bit mask of the armed kinds; 0 means disarmed.
std::atomic<unsigned> g_ops{0};
std::atomic<long> g_nth{0};
std::atomic<long> g_calls{0};
std::atomic<bool> g_fired{false};
Action g_action = Action::Fail;
int g_error = EIO;
// Set only while Trace runs; points to that function's local vector.
std::vector<Op>* g_trace = nullptr;
std::atomic<bool> g_noUnnamed{false};
std::atomic<unsigned> g_refused{0};
std::atomic<int> g_refusal{EPERM};
std::atomic<bool> g_streams{false};
std::atomic<bool> g_dropRewrites{false};
// Set before the program runs, when only the calls on files in one folder
// count.
std::string g_folder;

// Whether a file (a path, relative to the current folder, or an open file's
// name under /proc/self/fd) is one whose calls count.
bool Counted(const char* path) {
    // With no folder set everything counts, even a null path, and no name is looked up.
    if (g_folder.empty()) return true;
    if (!path) return false;
    char buffer[4096];
    std::string name = path;
    if (name.starts_with("/proc/self/fd/")) {
        // readlink adds no terminating zero, so the name is cut to the length it returns. If it
        // fails the name is empty and the call does not count.
        const ssize_t n = ::readlink(path, buffer, sizeof buffer - 1);
        name.assign(buffer, n > 0 ? size_t(n) : 0);
    } else if (!name.starts_with("/") && ::getcwd(buffer, sizeof buffer)) {
        name = std::string(buffer) + "/" + name;
    }
    // The added "/" keeps a folder /tmp/a from matching /tmp/ab/x. The folder itself does not
    // match either, and ".." or symbolic links in a path are compared as written.
    return name.starts_with(g_folder + "/");
}

bool CountedFile(int fd) { return g_folder.empty() || Counted(("/proc/self/fd/" + std::to_string(fd)).c_str()); }

// True when this call is to fail (errno set); kills the process when that is
// the armed action. A call on a file whose calls do not count goes through.
bool Strike(Op op, bool counted = true) {
    // Refusals come first: they ignore the folder and the arming, and leave the count and the
    // trace as they were.
    if (g_refused.load() & op) {
        errno = g_refusal.load();
        return true;
    }
    if (!(g_ops.load() & op) || !counted) return false;
    long n = ++g_calls;
    if (g_trace) g_trace->push_back(op);
    // Equality makes the fault strike once: with nth 3, calls 1 and 2 pass, 3 is struck, and 4
    // onwards pass again while still being counted. An nth of 0 never matches, as the first call
    // is already number 1.
    if (n != g_nth.load()) return false;
    g_fired = true;
    if (g_action == Action::Kill) ::kill(::getpid(), SIGKILL);
    errno = g_error;
    return true;
}

// Whether a write at `offset` of a file is dropped as a rewrite in place.
bool Dropped(int fd, off_t offset) {
    if (!g_dropRewrites.load() || !CountedFile(fd)) return false;
    struct stat st {};
    // In a file of 16 bytes, a write at offset 10 is dropped whole, even the part beyond byte 16,
    // while one at offset 16 extends the file and goes through. Pipes and devices are never
    // dropped.
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && offset < st.st_size;
}

// An open that the file system is made to refuse.
bool Refused(int flags) {
    // O_TMPFILE is made of several bits, one shared with O_DIRECTORY, so all of them must be
    // present; a plain test for any bit would refuse directory opens too.
    if (!g_noUnnamed.load() || (flags & O_TMPFILE) != O_TMPFILE) return false;
    errno = EOPNOTSUPP;
    return true;
}

template <class F>
F Real(const char* name) {
    static_assert(sizeof(F) == sizeof(void*));
    // RTLD_NEXT skips the wrapper's own definition; finding that one again would make it call
    // itself without end.
    void* p = ::dlsym(RTLD_NEXT, name);
    if (!p) {
        std::fprintf(stderr, "fault layer: no %s to pass calls to\n", name);
        ::_exit(127);
    }
    return reinterpret_cast<F>(p);
}

} // namespace

void Arm(unsigned ops, long nth, Action action, int error) {
    // Kinds are cleared first and set last, so a call that sees the new mask also sees the new
    // number, action and error, and none is counted against a half-reset state.
    g_ops = 0;
    g_calls = 0;
    g_fired = false;
    g_action = action;
    g_error = error;
    g_nth = nth;
    g_ops = ops;
}

// The count and the fired flag stay readable until the next Arm. Refusals, dropped rewrites and
// the folder stay in force.
void Disarm() { g_ops = 0; }

void CountOnlyIn(const std::string& folder) { g_folder = folder; }

void CountStreams(bool count) { g_streams = count; }

void DropRewrites(bool drop) { g_dropRewrites = drop; }

void RefuseUnnamedFiles(bool refuse) { g_noUnnamed = refuse; }

void RefuseAlways(unsigned ops, int error) {
    // Stored before the mask, so a call that meets the new refusal reports its error. Each use
    // replaces the kinds refused before rather than adding to them.
    g_refusal = error;
    g_refused = ops;
}

long Calls() { return g_calls.load(); }

bool Fired() { return g_fired.load(); }

long CountCalls(unsigned ops, const std::function<void()>& body) {
    // Position 0 is never reached, so the run is only counted; refusals set elsewhere still apply.
    Arm(ops, 0, Action::Fail);
    body();
    long n = Calls();
    Disarm();
    return n;
}

std::vector<Op> Trace(unsigned ops, const std::function<void()>& body) {
    std::vector<Op> trace;
    g_trace = &trace;
    CountCalls(ops, body);
    g_trace = nullptr;
    return trace;
}

// The result can serve as nth for Arm with the same ops: in a trace of open, write, fsync, rename,
// kSync gives 3, and arming at 3 strikes that fsync if the run repeats itself.
long PositionOf(const std::vector<Op>& trace, Op op) {
    for (std::size_t i = 0; i < trace.size(); ++i)
        if (trace[i] == op) return long(i) + 1;
    return 0;
}

ChildEnd RunChild(const std::function<bool()>& body) {
    // Output still buffered here would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    // _exit skips the exit handlers and static destructors inherited from the parent.
    if (pid == 0) ::_exit(body() ? 0 : 1);
    ChildEnd end;
    int status = 0;
    // When fork or the wait fails, the defaults (not killed, status -1) are returned; a child
    // ended by a signal other than SIGKILL gives the same result.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return end;
    if (WIFSIGNALED(status)) end.killed = WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
    return end;
}

} // namespace faults

using faults::Counted;
using faults::CountedFile;
using faults::Dropped;
using faults::g_dropRewrites;
using faults::Op;
using faults::Real;
using faults::Refused;
using faults::Strike;

extern "C" {

ssize_t write(int fd, const void* data, size_t n) {
    static auto real = Real<ssize_t (*)(int, const void*, size_t)>("write");
    if (g_dropRewrites.load()) {
        // The probes below fail on a pipe, for example, and must not change the errno the caller
        // sees.
        const int saved = errno;
        // An appending file is written at its end, whatever its offset.
        const int flags = ::fcntl(fd, F_GETFL);
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        const bool dropped = flags >= 0 && !(flags & O_APPEND) && at >= 0 && Dropped(fd, at);
        // Moves the file offset as a real write would, so the caller's next write lands after the
        // dropped bytes.
        if (dropped) ::lseek(fd, off_t(n), SEEK_CUR);
        errno = saved;
        if (dropped) return ssize_t(n);
    }
    if (Strike(faults::kWrite, CountedFile(fd))) return -1;
    return real(fd, data, n);
}

ssize_t pwrite(int fd, const void* data, size_t n, off_t offset) {
    static auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    // No seek is needed here, as pwrite leaves the file offset alone.
    if (Dropped(fd, offset)) return ssize_t(n);
    if (Strike(faults::kWrite, CountedFile(fd))) return -1;
    return real(fd, data, n, offset);
}

ssize_t pwrite64(int fd, const void* data, size_t n, off_t offset) {
    static auto real = Real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    if (Dropped(fd, offset)) return ssize_t(n);
    if (Strike(faults::kWrite, CountedFile(fd))) return -1;
    return real(fd, data, n, offset);
}

int fsync(int fd) {
    static auto real = Real<int (*)(int)>("fsync");
    if (Strike(faults::kSync, CountedFile(fd))) return -1;
    return real(fd);
}

int fdatasync(int fd) {
    static auto real = Real<int (*)(int)>("fdatasync");
    if (Strike(faults::kSync, CountedFile(fd))) return -1;
    return real(fd);
}

int ftruncate(int fd, off_t length) {
    static auto real = Real<int (*)(int, off_t)>("ftruncate");
    if (Strike(faults::kTruncate, CountedFile(fd))) return -1;
    return real(fd, length);
}

int ftruncate64(int fd, off_t length) {
    static auto real = Real<int (*)(int, off_t)>("ftruncate64");
    if (Strike(faults::kTruncate, CountedFile(fd))) return -1;
    return real(fd, length);
}

// A move into or out of the folder counts, since either name is enough.
int rename(const char* from, const char* to) {
    static auto real = Real<int (*)(const char*, const char*)>("rename");
    if (Strike(faults::kRename, Counted(from) || Counted(to))) return -1;
    return real(from, to);
}

// open's mode argument, passed only with O_CREAT or O_TMPFILE.
#define FAULT_LAYER_MODE(flags)                                                                              \
    mode_t mode = 0;                                                                                         \
    if ((flags) & (O_CREAT | O_TMPFILE)) {                                                                   \
        va_list args;                                                                                        \
        va_start(args, flags);                                                                               \
        mode = mode_t(va_arg(args, int));                                                                    \
        va_end(args);                                                                                        \
    }

int open(const char* path, int flags, ...) {
    static auto real = Real<int (*)(const char*, int, ...)>("open");
    FAULT_LAYER_MODE(flags)
    return Refused(flags) || Strike(faults::kOpen, Counted(path)) ? -1 : real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    static auto real = Real<int (*)(const char*, int, ...)>("open64");
    FAULT_LAYER_MODE(flags)
    return Refused(flags) || Strike(faults::kOpen, Counted(path)) ? -1 : real(path, flags, mode);
}

// With a directory descriptor, the directory's own name decides whether the call counts, not the
// path below it.
int openat(int dir, const char* path, int flags, ...) {
    static auto real = Real<int (*)(int, const char*, int, ...)>("openat");
    FAULT_LAYER_MODE(flags)
    return Refused(flags) || Strike(faults::kOpen, dir == AT_FDCWD ? Counted(path) : CountedFile(dir)) ? -1
                                                                                                      : real(dir, path, flags, mode);
}

int close(int fd) {
    static auto real = Real<int (*)(int)>("close");
    // A failing close still releases the descriptor, as the kernel does.
    if (Strike(faults::kClose, CountedFile(fd))) {
        // The real close may set errno itself, so the injected error is kept and put back.
        int err = errno;
        real(fd);
        errno = err;
        return -1;
    }
    return real(fd);
}

// The operation is not looked at: unlocking counts just like locking.
int flock(int fd, int operation) {
    static auto real = Real<int (*)(int, int)>("flock");
    if (Strike(faults::kLock, CountedFile(fd))) return -1;
    return real(fd, operation);
}

int chmod(const char* path, mode_t mode) {
    static auto real = Real<int (*)(const char*, mode_t)>("chmod");
    if (Strike(faults::kChmod, Counted(path))) return -1;
    return real(path, mode);
}

int fchmod(int fd, mode_t mode) {
    static auto real = Real<int (*)(int, mode_t)>("fchmod");
    if (Strike(faults::kChmod, CountedFile(fd))) return -1;
    return real(fd, mode);
}

int chown(const char* path, uid_t owner, gid_t group) {
    static auto real = Real<int (*)(const char*, uid_t, gid_t)>("chown");
    if (Strike(faults::kChown, Counted(path))) return -1;
    return real(path, owner, group);
}

int fchown(int fd, uid_t owner, gid_t group) {
    static auto real = Real<int (*)(int, uid_t, gid_t)>("fchown");
    if (Strike(faults::kChown, CountedFile(fd))) return -1;
    return real(fd, owner, group);
}

int link(const char* from, const char* to) {
    static auto real = Real<int (*)(const char*, const char*)>("link");
    if (Strike(faults::kLink, Counted(from) || Counted(to))) return -1;
    return real(from, to);
}

// A source written as /proc/self/fd/N is judged by the file behind that descriptor, because
// Counted follows the link.
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    static auto real = Real<int (*)(int, const char*, int, const char*, int)>("linkat");
    if (Strike(faults::kLink, Counted(from) || Counted(to))) return -1;
    return real(fromDir, from, toDir, to, flags);
}

int mkdir(const char* path, mode_t mode) {
    static auto real = Real<int (*)(const char*, mode_t)>("mkdir");
    if (Strike(faults::kMkdir, Counted(path))) return -1;
    return real(path, mode);
}

int mkdirat(int dir, const char* path, mode_t mode) {
    static auto real = Real<int (*)(int, const char*, mode_t)>("mkdirat");
    if (Strike(faults::kMkdir, dir == AT_FDCWD ? Counted(path) : CountedFile(dir))) return -1;
    return real(dir, path, mode);
}

// The C library's streams, where counting them was asked for: their
// opening, writing and closing count as those of a file.
FILE* fopen(const char* path, const char* mode) {
    static auto real = Real<FILE* (*)(const char*, const char*)>("fopen");
    // With stream counting off, Strike is not asked at all, so refusals do not reach streams
    // either.
    return faults::g_streams.load() && Strike(faults::kOpen, Counted(path)) ? nullptr : real(path, mode);
}

// Counts calls, not data reaching the file: two small fwrites count as two writes even if both
// stay in the buffer until fclose. A struck call reports 0 items and buffers nothing.
size_t fwrite(const void* data, size_t size, size_t n, FILE* stream) {
    static auto real = Real<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    return faults::g_streams.load() && Strike(faults::kWrite, CountedFile(::fileno(stream))) ? 0
                                                                                              : real(data, size, n, stream);
}

int fclose(FILE* stream) {
    static auto real = Real<int (*)(FILE*)>("fclose");
    if (faults::g_streams.load() && Strike(faults::kClose, CountedFile(::fileno(stream)))) {
        int err = errno;
        // The stream is still flushed and released, so the caller must not use it again although
        // EOF is returned.
        real(stream);
        errno = err;
        return EOF;
    }
    return real(stream);
}

} // extern "C"
