// Entries and open files of the kernel layer.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <linux/sockios.h>
#include <unistd.h>
#include <thread>
#include <utility>
#include <vector>

#include "platform/kernel/files.h"

namespace plat {

namespace {

// Repeats a system call that a signal broke off (EINTR) until it ends
// otherwise; its result. No close goes through it: a descriptor is closed
// however its close ends.
template <class Call>
auto Uninterrupted(Call call) {
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR) return result;
    }
}

// The error of a failed call on a host path: a missing entry is "file not
// found" when its folder exists and "path not found" when the folder is
// missing too.
uint32_t ErrorFor(int err, const std::string& host) {
    if (err != ENOENT) return ErrorFromErrno(err);
    std::string_view entry = host;
    while (entry.size() > 1 && entry.back() == '/') entry.remove_suffix(1);
    size_t slash = entry.find_last_of('/');
    if (slash == std::string_view::npos) return ERROR_FILE_NOT_FOUND;
    std::string folder = slash == 0 ? "/" : std::string(entry.substr(0, slash));
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

bool Fail(int err, const std::string& host) {
    SetLastError(ErrorFor(err, host));
    return false;
}

// The host path of a name, or false (ERROR_INVALID_NAME) for an empty one.
bool Host(std::string_view name, std::string& host) {
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    ResolveHostPath(name, host);
    return true;
}

FileTime TimeOf(const struct timespec& ts) { return {int64_t(ts.tv_sec), int32_t(ts.tv_nsec)}; }

uint32_t AttributesOf(const struct stat& st) {
    uint32_t attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) attributes |= FILE_ATTRIBUTE_READONLY;
    return attributes;
}

bool HasWildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// The permissions a newly created file gets: read and write for all, less the
// process's file mode mask. The mask is read from the process status where
// the host shows it, as setting it to read it back races with other threads.
mode_t NewFileMode() {
    mode_t mask = 0;
    bool known = false;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        while (!known && std::fgets(line, sizeof line, status))
            known = std::sscanf(line, "Umask: %o", &value) == 1;
        std::fclose(status);
        mask = mode_t(value);
    }
    if (!known) {
        mask = ::umask(022);
        ::umask(mask);
    }
    return 0666 & ~mask;
}

// Takes the sharing lock on a file just opened. On failure closes it, removes
// it when the open created it, and sets the error.
bool TakeLock(int fd, int lock, bool created, const std::string& host) {
    if (!lock || Uninterrupted([&] { return ::flock(fd, lock | LOCK_NB); }) == 0) return true;
    uint32_t err = errno == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ErrorFromErrno(errno);
    ::close(fd);
    if (created) ::unlink(host.c_str());
    SetLastError(err);
    return false;
}

} // namespace

namespace {

// The marks that follow ".<name>." in the names of new files: a new file
// made by name where the file system cannot make one without a name, and a
// new file linked into its folder for its rename, which is named after its
// own inode (so that what a killed replacement left is told from any other
// file by the file itself).
constexpr const char kPendingMark[] = "z5-";
constexpr const char kLinkedMark[] = "z5~";

// The folder of a host path ("." for a bare name) and the first part of
// the names of its replacements (".<name>."), the name cut so that the
// prefix, a mark and the longest inode number fit the folder's limit. The
// short form is "." alone: where a file system refuses or loses names
// derived from the target's (FAT through FUSE, beside other long names), a
// replacement is made under a short name in the same folder.
std::pair<std::string, std::string> ReplacementPlace(const std::string& hostTarget, bool shortForm = false) {
    const size_t slash = hostTarget.rfind('/');
    std::string folder = HostFolderOf(hostTarget);
    if (shortForm) return {folder, "."};
    std::string name = slash == std::string::npos ? hostTarget : hostTarget.substr(slash + 1);
    const size_t limit = NameLimitOf(folder), extra = 2 + 3 + 16;
    if (name.size() + extra > limit) {
        size_t keep = limit > extra ? limit - extra : 0;
        // Not in the middle of a character: continuation bytes go with it.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
        name.resize(keep);
    }
    return {folder, "." + name + "."};
}

std::string InFolder(const std::string& folder, const std::string& name) {
    return (folder == "/" ? "" : folder) + "/" + name;
}

// The text of an inode number in the names of linked new files.
std::string InodeText(ino_t inode) {
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(inode));
    return text;
}

// The name under which the new file open as `fd` is linked beside its
// target; empty (errno set) when the file cannot be told.
std::string LinkedName(const std::string& hostTarget, int fd, bool shortForm = false) {
    struct stat st {};
    if (Uninterrupted([&] { return ::fstat(fd, &st); }) != 0) return {};
    const auto [folder, prefix] = ReplacementPlace(hostTarget, shortForm);
    return InFolder(folder, prefix + kLinkedMark + InodeText(st.st_ino));
}

// A new file made by name beside the target, held locked while it has that
// name and at once renamed after its own inode: the file open anew under
// that name (`fd`, for its writes), the descriptor it was made with, which
// keeps holding the lock (`lock`), and its name; -1 with the errno value of
// the failure (nothing left), `lost` when a rename said it was done and no
// file had the new name after it. Some file systems (FAT through FUSE) lose
// what is written through a descriptor opened before a rename of its file, so
// nothing is written through the first one.
int MakeLinkedFileNamed(const std::string& hostTarget, bool shortForm, std::string& name, int& lock, int& err,
                        bool& lost) {
    const auto [folder, prefix] = ReplacementPlace(hostTarget, shortForm);
    std::string pending = InFolder(folder, prefix + kPendingMark + "XXXXXX");
    lost = false;
    const int made = ::mkostemp(pending.data(), O_CLOEXEC);
    if (made < 0) {
        err = errno;
        return -1;
    }
    err = Uninterrupted([&] { return ::flock(made, LOCK_EX | LOCK_NB); }) != 0 ? errno : 0;
    const std::string linked = err ? std::string() : LinkedName(hostTarget, made, shortForm);
    bool renamed = false;
    if (!err) {
        renamed = !linked.empty() && Uninterrupted([&] { return ::rename(pending.c_str(), linked.c_str()); }) == 0;
        if (!renamed) err = errno ? errno : EIO;
    }
    int fd = -1;
    if (!err) {
        fd = Uninterrupted([&] { return ::open(linked.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC); });
        struct stat first {};
        struct stat again {};
        if (fd < 0) {
            err = errno ? errno : EIO;
            lost = err == ENOENT;
        } else if (::fstat(made, &first) != 0 || ::fstat(fd, &again) != 0 || first.st_ino != again.st_ino ||
                   first.st_dev != again.st_dev) {
            err = EIO; // not the file made: nothing of it is written
        }
    }
    if (err) {
        ::unlink((renamed ? linked : pending).c_str());
        if (fd >= 0) ::close(fd);
        ::close(made);
        return -1;
    }
    name = linked;
    lock = made;
    return fd;
}

// Whether a failure to give a new file a name derived from the target's may
// be the file system's refusal of that name: too long for it, or a name it
// cannot hold (EINVAL, EILSEQ, EPERM).
bool RefusedAsName(int err) { return err == ENAMETOOLONG || err == EINVAL || err == EILSEQ || err == EPERM; }

// A new file made by name (above). It is made where the file system makes no
// file without a name: such file systems (FAT through FUSE) are the ones that
// refuse, or lose at a rename, names as long as those derived from a long
// name of the target's beside other long names, so the short names serve.
// A pending file is removed as left by a killed replacement when it is seen
// in the moment between its making and its lock: it is made anew then.
int MakeLinkedFile(const std::string& hostTarget, std::string& name, int& lock, int& err, bool& lost) {
    for (int attempt = 0;; ++attempt) {
        const int fd = MakeLinkedFileNamed(hostTarget, true, name, lock, err, lost);
        if (fd >= 0 || err != ENOENT || lost || attempt == 2) return fd;
    }
}

// The name by which this process reaches a file it holds open.
std::string OpenFileName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Writes all of `n` bytes; the errno value of a failure, 0 when all went. A
// file opened without waiting that takes nothing for the patience fails with
// ETIMEDOUT.
int WriteFully(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd room{fd, POLLOUT, 0};
            const int ready = ::poll(&room, 1, kDirectWritePatienceMs);
            if (ready == 0) return ETIMEDOUT;
            if (ready < 0 && errno != EINTR) return errno;
            continue;
        }
        if (put < 0) return errno ? errno : EIO;
        if (put == 0) return ENOSPC;
        p += put;
        n -= size_t(put);
    }
    return 0;
}

// Writes all that the file open as `from` holds (read from its start) to
// `to`; the errno value of a failure, 0 when all went.
int CopyAll(int from, int to) {
    char buffer[64 * 1024];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(from, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got < 0 ? errno : 0;
        if (const int err = WriteFully(to, buffer, size_t(got))) return err;
        at += got;
    }
}

// Where a write to `host` lands. A link is followed to its end; a dangling
// link to the name it finally points at, where the file is then made. What
// is there and no regular file (a device, a pipe, also reached through a
// link) is written to directly, by the name given.
struct WriteTarget {
    std::string path;
    bool direct = false;
    int error = 0; // a loop of links
};

WriteTarget WriteTargetOf(const std::string& host) {
    WriteTarget target{host};
    struct stat st {};
    const bool exists = ::stat(host.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        target.direct = !S_ISDIR(st.st_mode);
        return target;
    }
    for (int links = 0;; ++links) {
        struct stat link {};
        if (::lstat(target.path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) break;
        if (links == 40) {
            target.error = ELOOP;
            return target;
        }
        std::string to(PATH_MAX, '\0');
        const ssize_t n = ::readlink(target.path.c_str(), to.data(), to.size());
        if (n < 0) break;
        to.resize(size_t(n));
        target.path = to.starts_with('/') ? to : InFolder(HostFolderOf(target.path), to);
    }
    // A link that names no file of its own (one of /proc's to an open file)
    // is written through.
    struct stat reached {};
    if (exists && (::stat(target.path.c_str(), &reached) != 0 || reached.st_dev != st.st_dev ||
                   reached.st_ino != st.st_ino)) {
        target.path = host;
        target.direct = true;
    }
    return target;
}

// Whether a failed change of a file's mode or owner (errno `err`) only says
// that it cannot be had: not this user's to give (EPERM; EINVAL for an id
// that has no meaning here), or a file system that cannot hold it (FAT
// answers EPERM, some file systems in user space ENOSYS or EOPNOTSUPP). The
// file then keeps what the file system gives it, as a copy does.
bool RefusedAsUnheld(int err) {
    return err == EPERM || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP || err == EINVAL;
}

// Gives the new file the owner and group of the file it replaces, as far as
// this user may and the file system holds them: both, or the group alone;
// `groupKept` tells whether the group is the old one. The errno value of a
// failure other than a refusal.
int KeepOwner(int fd, const struct stat& old, bool& groupKept) {
    struct stat now {};
    if (Uninterrupted([&] { return ::fstat(fd, &now); }) != 0) return errno;
    groupKept = now.st_gid == old.st_gid;
    if (now.st_uid == old.st_uid && groupKept) return 0;
    if (Uninterrupted([&] { return ::fchown(fd, old.st_uid, old.st_gid); }) == 0) {
        groupKept = true;
        return 0;
    }
    if (!RefusedAsUnheld(errno)) return errno;
    if (groupKept) return 0;
    if (Uninterrupted([&] { return ::fchown(fd, uid_t(-1), old.st_gid); }) == 0) {
        groupKept = true;
        return 0;
    }
    return RefusedAsUnheld(errno) ? 0 : errno;
}

// Gives the new file its permissions; 0 also where the file system cannot
// hold them (the file keeps those it has), else the errno value.
int KeepMode(int fd, mode_t mode) {
    if (Uninterrupted([&] { return ::fchmod(fd, mode); }) == 0) return 0;
    const int err = errno;
    return RefusedAsUnheld(err) && err != EINVAL ? 0 : err;
}

// The errno value of a failing disk (or of a failure the codes have no name
// for) that a last error stands for; 0 for any other error, which may be
// left from a call that had nothing to do with the file.
int DiskErrnoOfError(uint32_t error) {
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_IO_DEVICE:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_TOO_LARGE: return ErrnoOfError(error);
    default: return (error & ~uint32_t(0xFFFF)) == ERROR_FROM_ERRNO ? ErrnoOfError(error) : 0;
    }
}

// Whether a refusal (EPERM, EACCES) of a write of `host` came of a full
// disk: FAT through FUSE answers so when it has no free block left.
bool RefusedForRoom(int err, const std::string& host) {
    return (err == EPERM || err == EACCES) && !host.empty() && FolderIsFull(HostFolderOf(host));
}

// While it lives, a write to a pipe whose reader has gone fails with EPIPE
// instead of ending the process: SIGPIPE is held back for this thread, and
// one it raised is taken before it is let through again.
class PipeSignalHeld {
public:
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        pendingBefore_ = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~PipeSignalHeld() {
        if (!pendingBefore_) {
            const timespec none{};
            while (::sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

private:
    sigset_t pipe_{};
    sigset_t previous_{};
    bool pendingBefore_ = false;
};

std::atomic<bool> g_directWritesWait{true};

DirectWriteDriver& Driver() {
    static DirectWriteDriver driver;
    return driver;
}

// The last direct write of this thread: the target (by its device and
// inode), how much of it the target took, and of how much.
struct DirectWriteNote {
    bool made = false;
    dev_t device = 0;
    ino_t inode = 0;
    uint64_t taken = 0;
    uint64_t total = 0;
};
thread_local DirectWriteNote t_lastDirectWrite;

} // namespace

void SetDirectWritesWait(bool wait) { g_directWritesWait = wait; }
bool DirectWritesWait() { return g_directWritesWait; }

void SetDirectWriteDriver(DirectWriteDriver driver) { Driver() = std::move(driver); }

DirectCopy::DirectCopy(int from, int to, uint64_t total) : from_(from), to_(to), total_(total) {
    struct stat st {};
    if (::fstat(to, &st) == 0) kind_ = unsigned(st.st_mode & S_IFMT);
}

int DirectCopy::Step() {
    char buffer[64 * 1024];
    // A few blocks at a time: a target that takes all at once (a device)
    // leaves its writer's window time to answer between the steps.
    for (int block = 0; block < 4 && !Written(); ++block) {
        const size_t want = size_t(std::min<uint64_t>(sizeof buffer, total_ - written_));
        const ssize_t got = Uninterrupted([&] { return ::pread(from_, buffer, want, off_t(written_)); });
        if (got < 0) return errno;
        if (got == 0) return EIO; // the contents are shorter than they were
        const ssize_t put = Uninterrupted([&] { return ::write(to_, buffer, size_t(got)); });
        if (put < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : errno;
        if (put == 0) return ENOSPC;
        written_ += uint64_t(put);
    }
    if (!Written() || drained_) return 0;
    // All went in: done once the reader has taken it, failed where the
    // reader went away with some of it still unread.
    if (Waiting() == 0) {
        drained_ = true;
        return 0;
    }
    pollfd gone{to_, 0, 0};
    if (Uninterrupted([&] { return ::poll(&gone, 1, 0); }) > 0 && (gone.revents & (POLLERR | POLLHUP)))
        return EPIPE;
    return 0;
}

uint64_t DirectCopy::Waiting() const {
    // A pipe tells what it holds; a socket and a terminal what they have not
    // sent (a device that is neither answers nothing: it took what it took).
    int waiting = 0;
    const unsigned long ask = kind_ == S_IFIFO ? FIONREAD : kind_ == S_IFSOCK ? SIOCOUTQ : TIOCOUTQ;
    if ((kind_ != S_IFIFO && kind_ != S_IFSOCK && kind_ != S_IFCHR) || ::ioctl(to_, ask, &waiting) != 0 ||
        waiting < 0)
        return 0;
    return uint64_t(waiting);
}

uint64_t DirectCopy::Taken() const { return written_ - std::min<uint64_t>(written_, Waiting()); }

// The pipe is emptied by one read as large as the pipe: a pipe hands one
// read all it holds at once, so a reader reading meanwhile gets what came
// before it or nothing. Reading in smaller pieces let the reader take a
// piece between two of ours, and it got the text with holes in it.
void DirectCopy::TakeBack(const std::string& host) {
    const int fd = Uninterrupted([&] { return ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
    if (fd < 0) return;
    const int room = ::fcntl(fd, F_GETPIPE_SZ);
    std::vector<char> buffer(size_t(std::max(room, 64 * 1024)));
    for (ssize_t got; (got = Uninterrupted([&] { return ::read(fd, buffer.data(), buffer.size()); })) > 0;)
        written_ -= std::min<uint64_t>(written_, uint64_t(got));
    ::close(fd);
}

int CopyDirectly(DirectCopy& copy) {
    using Clock = std::chrono::steady_clock;
    uint64_t taken = copy.Taken();
    Clock::time_point moved = Clock::now();
    // While the reader reads what is written: a look every few milliseconds,
    // less often the longer it takes.
    int look = 2;
    for (;;) {
        if (const int err = copy.Step()) return err;
        if (copy.Done()) return 0;
        const Clock::time_point now = Clock::now();
        if (const uint64_t nowTaken = copy.Taken(); nowTaken != taken) {
            taken = nowTaken;
            moved = now;
        } else if (now - moved >= std::chrono::milliseconds(kDirectWritePatienceMs)) {
            return ETIMEDOUT;
        }
        const int left = int(kDirectWritePatienceMs -
                             std::chrono::duration_cast<std::chrono::milliseconds>(now - moved).count());
        // Room to write, or (all written) the reader going away, wakes it.
        pollfd room{copy.Target(), short(copy.Written() ? 0 : POLLOUT), 0};
        const int ready = ::poll(&room, 1, std::max(1, copy.Written() ? std::min(look, left) : left));
        if (ready < 0 && errno != EINTR) return errno;
        if (copy.Written()) look = std::min(look * 2, 100);
    }
}

bool LastDirectWriteTaken(const std::string& host, uint64_t& taken, uint64_t& total) {
    const DirectWriteNote& note = t_lastDirectWrite;
    struct stat st {};
    if (!note.made || ::stat(host.c_str(), &st) != 0 || st.st_dev != note.device || st.st_ino != note.inode)
        return false;
    taken = note.taken;
    total = note.total;
    return true;
}

bool WriteReplacesFile(const std::string& host) {
    const WriteTarget target = WriteTargetOf(host);
    struct stat st {};
    return !target.error && !target.direct && ::stat(target.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsStandardOutput(const std::string& host) {
    struct stat out {};
    struct stat named {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && ::stat(host.c_str(), &named) == 0 && out.st_dev == named.st_dev &&
           out.st_ino == named.st_ino;
}

std::string WriteFailureWords(const std::string& host, uint32_t error) {
    struct stat st {};
    const bool pipe = ::stat(host.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    if (pipe && error == ERROR_PIPE_NOT_CONNECTED) return "канал не читает ни одна программа";
    if (error == ERROR_PIPE_NOT_CONNECTED && S_ISSOCK(st.st_mode)) return "это сокет";
    std::string words;
    if (error == ERROR_TIMEOUT)
        words = "получатель перестал принимать данные";
    else if (pipe && error == ERROR_BROKEN_PIPE)
        words = "получатель закрыл канал";
    else if (ErrnoOfError(error) == ECANCELED)
        words = "запись прервана";
    else
        return WriteFaultWords(WriteFaultOfTarget(host, error));
    uint64_t taken = 0, total = 0;
    if (LastDirectWriteTaken(host, taken, total))
        words += "; получено " + std::to_string(taken) + " из " + std::to_string(total) + " байт";
    return words;
}

WriteFault WriteFaultOfTarget(const std::string& host, uint32_t error) {
    const WriteFault fault = CheckWritableHostFile(host);
    if (fault != WriteFault::none) return fault;
    // A write the file system refused for want of room (above).
    const WriteFault said = WriteFaultOfError(error);
    return said == WriteFault::noFolderAccess && RefusedForRoom(ErrnoOfError(error), host) ? WriteFault::noSpace
                                                                                            : said;
}

std::string ReplacementPattern(const std::string& hostTarget) {
    const auto [folder, prefix] = ReplacementPlace(hostTarget);
    return InFolder(folder, prefix + kPendingMark + "XXXXXX");
}

void RemoveStaleReplacements(const std::string& hostTarget) {
    const std::string folder = HostFolderOf(hostTarget);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    // Each with the inode its name tells; 0 for a pending name. The names
    // derived from the target's, and the short ones of its folder.
    std::vector<std::pair<std::string, ino_t>> stale;
    const std::string prefixes[] = {ReplacementPlace(hostTarget).second, ReplacementPlace(hostTarget, true).second};
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        for (const std::string& prefix : prefixes) {
            const std::string linkedLead = prefix + kLinkedMark, pendingLead = prefix + kPendingMark;
            if (name.size() == pendingLead.size() + 6 && name.starts_with(pendingLead) &&
                std::all_of(name.begin() + long(pendingLead.size()), name.end(),
                            [](unsigned char c) { return std::isalnum(c); })) {
                stale.emplace_back(InFolder(folder, name), 0);
                break;
            }
            if (name.size() <= linkedLead.size() || !name.starts_with(linkedLead)) continue;
            const std::string number = name.substr(linkedLead.size());
            char* end = nullptr;
            const unsigned long long inode = std::strtoull(number.c_str(), &end, 16);
            if (*end || inode == 0 || InodeText(ino_t(inode)) != number) continue;
            stale.emplace_back(InFolder(folder, name), ino_t(inode));
            break;
        }
    }
    ::closedir(dir);
    for (const auto& [host, inode] : stale) {
        // Only a file with no other name that no one holds locked, and either
        // named after its own inode (a new file named for a rename that
        // never came; it may have been given the owner of the file it was to
        // replace) or under a pending name as it was made: this user's,
        // owner-only and empty. Opened without following a link.
        const int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        struct stat again {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
            (inode ? st.st_ino == inode
                   : st.st_uid == ::getuid() && (st.st_mode & 07777) == 0600 && st.st_size == 0) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(host.c_str(), &again) == 0 &&
            again.st_ino == st.st_ino && again.st_dev == st.st_dev)
            ::unlink(host.c_str());
        ::close(fd);
    }
}

bool FindFirstFile(std::string_view pattern, FindData& found) {
    std::string host;
    if (!Host(pattern, host)) return false;
    size_t slash = host.find_last_of('/');
    std::string last = slash == std::string::npos ? host : host.substr(slash + 1);
    std::string folder = HostFolderOf(host);
    std::string entryPath;
    if (HasWildcards(last)) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return Fail(errno, host);
        std::string best;
        while (const dirent* entry = ::readdir(dir)) {
            std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (::fnmatch(last.c_str(), entry->d_name, FNM_CASEFOLD | FNM_PERIOD) == 0 &&
                (best.empty() || name < best))
                best = name;
        }
        ::closedir(dir);
        if (best.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return false;
        }
        entryPath = folder + "/" + best;
        last = best;
    } else {
        entryPath = host;
        while (last.empty() && entryPath.size() > 1 && entryPath.back() == '/') {
            entryPath.pop_back();
            size_t s = entryPath.find_last_of('/');
            last = s == std::string::npos ? entryPath : entryPath.substr(s + 1);
        }
    }
    struct stat st;
    if (::stat(entryPath.c_str(), &st) != 0) return Fail(errno, entryPath);
    found.name = SystemName(last);
    found.size = uint64_t(st.st_size);
    found.attributes = AttributesOf(st);
    found.lastWrite = TimeOf(st.st_mtim);
    found.lastAccess = TimeOf(st.st_atim);
    return true;
}

uint32_t GetFileAttributes(std::string_view name) {
    std::string host;
    if (!Host(name, host)) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) {
        Fail(errno, host);
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st);
}

FileFault CheckReadableHostFile(const std::string& host) {
    struct stat st;
    if (host.empty() || ::stat(host.c_str(), &st) != 0)
        // A name longer than the file system takes names no file either.
        return host.empty() || errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG
                   ? FileFault::missing
                   : FileFault::noAccess;
    if (S_ISDIR(st.st_mode)) return FileFault::folder;
    if (!S_ISREG(st.st_mode)) return FileFault::notAFile;
    if (::access(host.c_str(), R_OK) != 0) return FileFault::noAccess;
    if (st.st_size == 0) return FileFault::empty;
    return FileFault::none;
}

FileFault CheckReadableFile(std::string_view name) {
    std::string host;
    if (!Host(name, host)) return FileFault::missing;
    return CheckReadableHostFile(host);
}

const char* FileFaultText(FileFault fault) {
    switch (fault) {
    case FileFault::missing: return "no such file";
    case FileFault::noAccess: return "no permission to read it";
    case FileFault::folder: return "is a folder";
    case FileFault::notAFile: return "is not a regular file";
    case FileFault::empty: return "is empty";
    default: return "";
    }
}

std::string HostFolderOf(const std::string& hostPath) {
    const size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : hostPath.substr(0, slash);
}

bool FolderIsFull(const std::string& hostFolder) {
    struct statvfs fs {};
    return ::statvfs(hostFolder.c_str(), &fs) == 0 && fs.f_bavail == 0;
}

bool OnReadOnlyFileSystem(const std::string& hostPath) {
    std::string at = hostPath.empty() ? std::string(".") : hostPath;
    for (;;) {
        struct statvfs fs {};
        if (::statvfs(at.c_str(), &fs) == 0) return (fs.f_flag & ST_RDONLY) != 0;
        if (errno != ENOENT && errno != ENOTDIR) return false;
        const std::string up = HostFolderOf(at);
        if (up == at) return false;
        at = up;
    }
}

size_t NameLimitOf(const std::string& hostFolder) {
    errno = 0;
    const long limit = ::pathconf(hostFolder.empty() ? "." : hostFolder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? size_t(limit) : size_t(NAME_MAX);
}

WriteFault CheckWritableHostFile(const std::string& name) {
    // A name longer than the file system takes, whole or in one of its parts.
    const auto tooLong = [](const std::string& host) {
        if (host.size() >= PATH_MAX) return true;
        for (std::size_t from = 0; from < host.size();) {
            std::size_t end = host.find('/', from);
            if (end == std::string::npos) end = host.size();
            if (end - from > NAME_MAX) return true;
            from = end + 1;
        }
        return false;
    };
    if (tooLong(name)) return WriteFault::nameTooLong;
    // What cannot be told otherwise is `failed`, the last error saying why.
    const auto failed = [](int err) {
        SetLastError(ErrorFromErrno(err));
        return WriteFault::failed;
    };
    const WriteTarget target = WriteTargetOf(name);
    if (target.error) return failed(target.error);
    if (target.direct)
        return ::access(name.c_str(), W_OK) == 0 ? WriteFault::none
               : errno == EROFS                  ? WriteFault::readOnly
                                                 : WriteFault::noAccess;
    const std::string& host = target.path;
    if (tooLong(host)) return WriteFault::nameTooLong;
    const std::size_t slash = host.find_last_of('/');
    const std::string folder = HostFolderOf(host);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? WriteFault::noFolder
               : errno == ENAMETOOLONG             ? WriteFault::nameTooLong
               : errno == EACCES                   ? WriteFault::noFolderAccess
                                                   : failed(errno);
    if (!S_ISDIR(st.st_mode)) return WriteFault::noFolder;
    if (slash != host.size() - 1 && host.size() - slash - 1 > NameLimitOf(folder)) return WriteFault::nameTooLong;
    const struct stat folderStat = st;
    struct stat file {};
    const bool exists = !host.empty() && host.back() != '/' && ::stat(host.c_str(), &file) == 0;
    if (!exists && !host.empty() && host.back() != '/' && errno != ENOENT && errno != ENOTDIR)
        return errno == EACCES ? WriteFault::noFolderAccess : failed(errno);
    if (exists) {
        if (S_ISDIR(file.st_mode)) return WriteFault::folder;
        if (::access(host.c_str(), W_OK) != 0) return errno == EROFS ? WriteFault::readOnly : WriteFault::noAccess;
    } else if (host.empty() || host.back() == '/') {
        return WriteFault::folder;
    }
    // New or replaced, the file is made in its folder.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return errno == EROFS ? WriteFault::readOnly : WriteFault::noFolderAccess;
    // A folder with the sticky bit lets only the owner of a file (or of the
    // folder, or one who may act for any owner) rename another file over it.
    const uid_t me = ::geteuid();
    if (exists && (folderStat.st_mode & S_ISVTX) && me != 0 && file.st_uid != me && folderStat.st_uid != me)
        return WriteFault::othersFile;
    return WriteFault::none;
}

WriteFault WriteFaultOfError(uint32_t error) {
    switch (error) {
    case ERROR_SUCCESS: return WriteFault::none;
    case ERROR_FILE_NOT_FOUND: // made in a folder that is gone
    case ERROR_PATH_NOT_FOUND: return WriteFault::noFolder;
    case ERROR_ACCESS_DENIED: return WriteFault::noFolderAccess;
    case ERROR_WRITE_PROTECT: return WriteFault::readOnly;
    case ERROR_FILENAME_EXCED_RANGE: return WriteFault::nameTooLong;
    case ERROR_DISK_FULL: return WriteFault::noSpace;
    case ERROR_DIRECTORY: return WriteFault::folder;
    default: return WriteFault::failed;
    }
}

const char* WriteFaultText(WriteFault fault) {
    switch (fault) {
    case WriteFault::noFolder: return "no such folder";
    case WriteFault::noFolderAccess: return "no permission to write in its folder";
    case WriteFault::folder: return "is a folder";
    case WriteFault::noAccess: return "no permission to write it";
    case WriteFault::nameTooLong: return "name too long";
    case WriteFault::noSpace: return "the disk is full";
    case WriteFault::failed: return "write error";
    case WriteFault::readOnly: return "the file system is read-only";
    case WriteFault::othersFile: return "it belongs to another user, and its folder lets only the owner replace it";
    default: return "";
    }
}

const char* WriteFaultWords(WriteFault fault) {
    switch (fault) {
    case WriteFault::noFolder: return "папки нет";
    case WriteFault::noFolderAccess: return "нет прав на запись в папку";
    case WriteFault::folder: return "это папка";
    case WriteFault::noAccess: return "нет прав на запись в файл";
    case WriteFault::nameTooLong: return "слишком длинное имя";
    case WriteFault::noSpace: return "нет места на диске";
    case WriteFault::failed: return "ошибка записи на диск";
    case WriteFault::readOnly: return "файловая система только для чтения";
    case WriteFault::othersFile: return "файл другого пользователя, а заменить его в этой папке может только владелец";
    default: return "";
    }
}

bool SetReadOnly(std::string_view name, bool readOnly) {
    std::string host;
    if (!Host(name, host)) return false;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return Fail(errno, host);
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH) : mode | S_IWUSR;
    if (Uninterrupted([&] { return ::chmod(host.c_str(), mode); }) != 0) return Fail(errno, host);
    return true;
}

bool DeleteFile(std::string_view name) {
    std::string host;
    if (!Host(name, host)) return false;
    struct stat st;
    if (::lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (::unlink(host.c_str()) != 0) return Fail(errno, host);
    return true;
}

bool RemoveDirectory(std::string_view name) {
    std::string host;
    if (!Host(name, host)) return false;
    if (::rmdir(host.c_str()) != 0) {
        if (errno == ENOTDIR) {
            SetLastError(ERROR_DIRECTORY);
            return false;
        }
        return Fail(errno, host);
    }
    return true;
}

bool CreateDirectory(std::string_view name) {
    std::string host;
    if (!Host(name, host)) return false;
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    if (::mkdir(host.c_str(), 0777) != 0) {
        if (errno == EEXIST) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return false;
        }
        return Fail(errno, host);
    }
    return true;
}

bool MoveFile(std::string_view from, std::string_view to) {
    std::string hostFrom, hostTo;
    if (!Host(from, hostFrom) || !Host(to, hostTo)) return false;
    struct stat st;
    if (::lstat(hostFrom.c_str(), &st) != 0) return Fail(errno, hostFrom);
    if (::lstat(hostTo.c_str(), &st) == 0 && hostTo != hostFrom) {
        SetLastError(ERROR_ALREADY_EXISTS); // a move never replaces an entry
        return false;
    }
    if (Uninterrupted([&] { return ::rename(hostFrom.c_str(), hostTo.c_str()); }) != 0)
        return Fail(errno, hostTo);
    return true;
}

bool CopyFile(std::string_view from, std::string_view to, bool failIfExists) {
    FileHandle in = CreateFile(from, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0);
    if (!in.IsValid()) return false;
    FileHandle out = CreateFile(to, GENERIC_WRITE, 0, failIfExists ? CREATE_NEW : CREATE_ALWAYS, 0);
    if (!out.IsValid()) return false;
    char buffer[64 * 1024];
    uint64_t offset = 0;
    for (;;) {
        size_t got = 0, put = 0;
        if (!in.ReadAt(offset, buffer, sizeof buffer, got)) return false;
        if (got == 0) break;
        if (!out.WriteAt(offset, buffer, got, put)) return false;
        offset += got;
    }
    return out.Flush();
}

bool GetFinalPathName(std::string_view name, std::string& finalName) {
    std::string host;
    if (!Host(name, host)) return false;
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(host.c_str(), nullptr), &std::free);
    if (!real) return Fail(errno, host);
    finalName = SystemName(real.get());
    return true;
}

bool ReplaceFile(std::string_view replaced, std::string_view replacement) {
    std::string hostOld, hostNew;
    if (!Host(replaced, hostOld) || !Host(replacement, hostNew)) return false;
    struct stat st;
    if (::lstat(hostNew.c_str(), &st) != 0) return Fail(errno, hostNew);
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    mode_t mode = 0;
    if (::stat(hostOld.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    else if (errno == ENOENT)
        mode = NewFileMode();
    else
        return Fail(errno, hostOld);
    if (Uninterrupted([&] { return ::chmod(hostNew.c_str(), mode); }) != 0 &&
        !(RefusedAsUnheld(errno) && errno != EINVAL))
        return Fail(errno, hostNew);
    if (Uninterrupted([&] { return ::rename(hostNew.c_str(), hostOld.c_str()); }) != 0)
        return Fail(errno, hostOld);
    return true;
}

bool FlushFolder(std::string_view folder) {
    std::string host;
    if (!Host(folder, host)) return false;
    int fd = Uninterrupted([&] { return ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return Fail(errno, host);
    bool ok = Uninterrupted([&] { return ::fsync(fd); }) == 0 || errno == EINVAL || errno == EROFS;
    int err = errno;
    ::close(fd);
    return ok || Fail(err, host);
}

// ---- replacing a file ----

std::string WriteErrorText(int err, const std::string& host) {
    switch (err) {
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    case EIO: return "input/output error";
    case EACCES:
    case EPERM:
        if (RefusedForRoom(err, host))
            return "the disk is full (its file system refused the write)";
        return "no permission to write it";
    case EROFS: return "the file system is read-only";
    case ENAMETOOLONG: return "the name is too long";
    case EISDIR: return "is a folder";
    case ENOENT:
    case ENOTDIR: return "no such folder";
    case EFBIG: return "the file is too large";
    case ENXIO: {
        // Opened without waiting, a pipe no program reads answers so; so
        // does a socket, which no file is ever written to.
        struct stat st {};
        if (host.empty() || ::stat(host.c_str(), &st) != 0 || S_ISFIFO(st.st_mode)) return "no program reads it";
        return S_ISSOCK(st.st_mode) ? "it is a socket" : std::strerror(err);
    }
    case ETIMEDOUT:
    case EPIPE:
    case ECANCELED: {
        std::string text = err == ETIMEDOUT ? "its reader stopped taking it"
                           : err == EPIPE   ? "its reader closed it"
                                            : "the write was cancelled";
        uint64_t taken = 0, total = 0;
        if (!host.empty() && LastDirectWriteTaken(host, taken, total))
            text += "; it took " + std::to_string(taken) + " of " + std::to_string(total) + " bytes";
        return text;
    }
    case EBUSY: return "another program holds it open";
    case 0: return "it could not be written whole";
    default: return std::strerror(err);
    }
}

std::string WriteFailureText(const std::string& host, uint32_t error) {
    const WriteFault fault = CheckWritableHostFile(host);
    // A fault the check cannot name leaves its error as the last one.
    if (fault == WriteFault::failed) error = GetLastError();
    else if (fault != WriteFault::none) return WriteFaultText(fault);
    if (error == ERROR_SHARING_VIOLATION) return WriteErrorText(EBUSY);
    // Without an error the write was taken but did not stand whole (its
    // read-back refused it): told as a replacement tells it.
    return WriteErrorText(ErrnoOfError(error), host);
}

FileReplacement::FileReplacement(const std::string& hostTarget, bool hold) {
    target_ = hostTarget;
    fault_ = CheckWritableHostFile(hostTarget);
    if (fault_ != WriteFault::none) {
        failed_ = true;
        const int behind = ErrnoOfError(GetLastError()); // of `failed`
        error_ = fault_ == WriteFault::folder        ? EISDIR
                 : fault_ == WriteFault::noFolder    ? ENOENT
                 : fault_ == WriteFault::failed      ? (behind ? behind : ELOOP)
                 : fault_ == WriteFault::readOnly    ? EROFS
                 : fault_ == WriteFault::othersFile  ? EPERM
                 : fault_ == WriteFault::nameTooLong ? ENAMETOOLONG
                                                     : EACCES;
        SetLastError(ErrorFromErrno(error_));
        return;
    }
    const WriteTarget target = WriteTargetOf(hostTarget);
    target_ = target.path;
    direct_ = target.direct;
    if (direct_) {
        // What is no regular file is written to on Commit; until then the
        // new contents wait in memory, so that a writer that fails puts
        // nothing there.
        fd_ = ::memfd_create("z5-replacement", MFD_CLOEXEC);
        if (fd_ < 0) {
            Failed(errno);
            return;
        }
        newName_ = OpenFileName(fd_);
        return;
    }
    RemoveStaleReplacements(target_);
    // A new file without a name, which nothing can meet before its rename
    // and which is gone with the process however that ends.
    const int fd = Uninterrupted(
        [&] { return ::open(HostFolderOf(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
    if (fd >= 0 && ::access(OpenFileName(fd).c_str(), F_OK) == 0) {
        fd_ = fd;
        newName_ = OpenFileName(fd);
        return;
    }
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        Failed(errno);
        return;
    }
    // Where the file system has none such: a new file by name; whoever
    // writes it then holds it locked.
    int err = 0;
    fd_ = MakeLinkedFile(target_, newName_, lockFd_, err, lost_);
    if (fd_ < 0) {
        Failed(err);
        return;
    }
    linked_ = true;
    // Let go for the writer that opens it by name (which a lock kept would
    // keep out).
    if (!hold) ReleaseLock();
}

FileReplacement::~FileReplacement() {
    Discard();
    if (fd_ >= 0) ::close(fd_);
    ReleaseLock();
}

void FileReplacement::ReleaseLock() {
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

bool FileReplacement::Failed(int err) {
    if (err == 0 && !newName_.empty()) {
        // A writer that could not say why: what the file layer met last
        // tells it (a failed write, sync or open of the new file), else a
        // full disk is the usual reason, seen while the new file still
        // takes its room.
        err = DiskErrnoOfError(GetLastError());
        if (!err && !direct_ && FolderIsFull(HostFolderOf(target_))) err = ENOSPC;
    }
    if (!failed_) error_ = err;
    failed_ = true;
    // Whoever reads the last error after a failed replacement reads why.
    if (error_) SetLastError(ErrorFromErrno(error_));
    Discard();
    return false;
}

void FileReplacement::Fail(int err) { Failed(err); }

bool FileReplacement::Write(const void* data, size_t n) {
    if (!Ready() || fd_ < 0) return Failed(EBADF);
    if (const int err = WriteFully(fd_, static_cast<const char*>(data), n)) return Failed(err);
    return true;
}

bool FileReplacement::Commit() {
    if (committed_) return true;
    if (!Ready() || fd_ < 0) return false;
    if (direct_) return CommitDirectly();
    int err = Settle();
    if (!err && !linked_) {
        // Named only now, just before its rename: after the target, or by
        // a short name where the file system refuses that one.
        const auto linkAs = [&](const std::string& name) {
            if (name.empty() || Uninterrupted([&] {
                                    return ::linkat(AT_FDCWD, newName_.c_str(), AT_FDCWD, name.c_str(),
                                                    AT_SYMLINK_FOLLOW);
                                }) != 0)
                return false;
            newName_ = name;
            linked_ = true;
            return true;
        };
        const std::string linked = LinkedName(target_, fd_);
        if (!linkAs(linked) && !(!linked.empty() && RefusedAsName(errno) && linkAs(LinkedName(target_, fd_, true)))) {
            err = errno ? errno : EIO;
            // A file system that makes files without a name but has no hard
            // links to give them one: the contents go to a file made by name.
            if (!linked.empty() && (err == EPERM || err == EOPNOTSUPP || err == ENOTSUP || err == ENOSYS))
                err = NameByCopy();
        }
    }
    if (!err && Uninterrupted([&] { return ::rename(newName_.c_str(), target_.c_str()); }) != 0) err = errno;
    if (err) return Failed(err);
    committed_ = true;
    ::close(fd_); // synced already: its closing changes nothing
    fd_ = -1;
    ReleaseLock();
    durable_ = FlushFolder(SystemName(HostFolderOf(target_)));
    return true;
}

int FileReplacement::Settle() {
    // The new file takes the owner, group and permissions of the one it
    // replaces (a new file's permissions when there is none); where the group
    // cannot be kept, the group gets no more than others.
    struct stat old {};
    const bool replacing = ::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    mode_t mode = replacing ? old.st_mode & 07777 : NewFileMode();
    bool groupKept = true;
    int err = replacing ? KeepOwner(fd_, old, groupKept) : 0;
    if (!groupKept) mode = (mode & ~mode_t(070)) | ((mode & 07) << 3);
    if (!err) err = KeepMode(fd_, mode);
    // On the disk before a name points to it.
    if (!err && Uninterrupted([&] { return ::fsync(fd_); }) != 0 && errno != EINVAL && errno != EROFS)
        err = errno;
    // Locked while it has a name (a writer that opened it by name has let
    // it go), so that no one takes it for what a killed replacement left.
    if (!err && lockFd_ < 0) Uninterrupted([&] { return ::flock(fd_, LOCK_EX | LOCK_NB); });
    return err;
}

int FileReplacement::NameByCopy() {
    int err = 0;
    std::string name;
    int lock = -1;
    const int fd = MakeLinkedFile(target_, name, lock, err, lost_);
    if (fd < 0) return err;
    if (!err) err = CopyAll(fd_, fd);
    ::close(fd_);
    fd_ = fd;
    lockFd_ = lock;
    newName_ = name;
    linked_ = true;
    return err ? err : Settle();
}

namespace {

// Opens what is written to directly, without waiting. A pipe that no
// program reads answers ENXIO: where writes wait, a program is waited for,
// up to the patience.
int OpenDirectTarget(const std::string& target, bool wait) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int out = Uninterrupted(
            [&] { return ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK); });
        if (out >= 0 || errno != ENXIO || !wait) return out;
        struct stat st {};
        if (::stat(target.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode) ||
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kDirectWritePatienceMs)) {
            errno = ENXIO;
            return -1;
        }
        ::usleep(20 * 1000);
    }
}

} // namespace

bool FileReplacement::CommitDirectly() {
    const bool wait = DirectWritesWait();
    t_lastDirectWrite = {};
    const int out = OpenDirectTarget(target_, wait);
    if (out < 0) return Failed(errno);
    struct stat st {};
    int err = Uninterrupted([&] { return ::fstat(out, &st); }) == 0 && S_ISREG(st.st_mode) &&
                      Uninterrupted([&] { return ::ftruncate(out, 0); }) != 0
                  ? errno
                  : 0;
    const PipeSignalHeld held;
    struct stat contents {};
    if (!err && Uninterrupted([&] { return ::fstat(fd_, &contents); }) != 0) err = errno;
    if (!err) {
        DirectCopy copy(fd_, out, uint64_t(contents.st_size));
        // A program with a window writes in its loop, answering as it writes.
        err = !wait && Driver() ? Driver()(copy, target_) : CopyDirectly(copy);
        // A write given up leaves its reader no more than it had taken, which
        // is what the user is told it got.
        if (err && S_ISFIFO(st.st_mode)) copy.TakeBack(target_);
        t_lastDirectWrite = {true, st.st_dev, st.st_ino, copy.Taken(), copy.Total()};
    }
    // A device or a pipe has nothing to sync.
    if (!err && Uninterrupted([&] { return ::fsync(out); }) != 0 && errno != EINVAL && errno != EROFS)
        err = errno;
    if (::close(out) != 0 && errno != EINTR && !err) err = errno;
    if (err) return Failed(err);
    committed_ = durable_ = true;
    ::close(fd_);
    fd_ = -1;
    return true;
}

void FileReplacement::Discard() {
    if (committed_ || newName_.empty()) return;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (linked_) ::unlink(newName_.c_str());
    ReleaseLock(); // once it has no name
    linked_ = false;
    newName_.clear();
}

std::string FileReplacement::Why() const {
    // A loop of links (or what else the check could not tell) is told in
    // the system's words.
    if (lost_) return "the file system lost the new file when it renamed it";
    return fault_ != WriteFault::none && fault_ != WriteFault::failed ? WriteFaultText(fault_)
                                                                      : WriteErrorText(error_, target_);
}

bool ReplaceFileWith(const std::string& hostTarget,
                     const std::function<bool(const std::string& newName)>& write, std::string* why,
                     bool* durable) {
    FileReplacement replacement(hostTarget);
    if (replacement.Ready()) {
        SetLastError(ERROR_SUCCESS);
        if (!write(replacement.NewName())) replacement.Fail(0);
    }
    const bool replaced = replacement.Ready() && replacement.Commit();
    if (durable) *durable = replaced && replacement.Durable();
    if (!replaced && why) *why = replacement.Why();
    return replaced;
}

namespace {

// Whether the file of that name holds what the open file holds; a failure
// to read either leaves its reason the last error.
bool SameContents(int fd, const std::string& name) {
    const int other = Uninterrupted([&] { return ::open(name.c_str(), O_RDONLY | O_CLOEXEC); });
    if (other < 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    std::string a(64 * 1024, '\0'), b(a.size(), '\0');
    bool same = true;
    for (off_t at = 0; same;) {
        const ssize_t got = ::pread(fd, a.data(), a.size(), at);
        const ssize_t put = ::pread(other, b.data(), b.size(), at);
        if (got < 0 || put < 0) {
            if (errno == EINTR) continue;
            SetLastError(ErrorFromErrno(errno));
            same = false;
        } else {
            same = got == put && std::equal(a.begin(), a.begin() + got, b.begin());
            if (got == 0) break;
            at += got;
        }
    }
    ::close(other);
    return same;
}

} // namespace

FileRewrite::FileRewrite(const std::string& hostTarget) {
    const WriteTarget target = WriteTargetOf(hostTarget);
    target_ = target.path;
    if (target.error) {
        error_ = target.error;
        return;
    }
    // Opened and locked as a writer in place opens it: a file this user may
    // not write is refused here, and so is one another writer keeps; one that
    // another rewrite holds is waited for, and then it is the file that
    // rewrite put in its place that is copied, so that neither change is lost.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSharingPatienceMs);
    for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, std::chrono::milliseconds(50))) {
        old_ = Uninterrupted([&] { return ::open(target_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC); });
        if (old_ < 0 && errno != ENOENT) {
            error_ = errno;
            return;
        }
        if (old_ < 0) break;
        if (Uninterrupted([&] { return ::flock(old_, LOCK_EX | LOCK_NB); }) == 0) {
            // Still the file of that name (not one a rewrite just replaced)?
            struct stat held {};
            struct stat named {};
            if (::fstat(old_, &held) == 0 && ::stat(target_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino)
                break;
        } else if (errno != EWOULDBLOCK) {
            error_ = errno;
            return;
        }
        ::close(old_);
        old_ = -1;
        if (std::chrono::steady_clock::now() >= until) {
            error_ = EBUSY;
            return;
        }
        std::this_thread::sleep_for(pause);
    }
    const int copy = ::memfd_create("z5-rewrite", MFD_CLOEXEC);
    if (copy < 0 || (old_ >= 0 && (error_ = CopyAll(old_, copy)) != 0)) {
        if (!error_) error_ = errno;
        if (copy >= 0) ::close(copy);
        return;
    }
    copy_ = copy;
    name_ = OpenFileName(copy_);
}

FileRewrite::~FileRewrite() {
    if (copy_ >= 0) ::close(copy_);
    if (old_ >= 0) ::close(old_);
}

bool FileRewrite::Commit(const std::function<bool(const std::string& newName)>& check) {
    if (!Ready()) return false;
    // Not held locked: `check` opens it by name.
    FileReplacement replacement(target_);
    char buffer[64 * 1024];
    for (off_t at = 0; replacement.Ready();) {
        const ssize_t got = ::pread(copy_, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) replacement.Fail(errno);
        if (got <= 0) break;
        replacement.Write(buffer, size_t(got));
        at += got;
    }
    // What the file system holds under the new file's name, read anew: the
    // copy byte for byte, and what `check` asks of it. (A refusal that
    // cannot say why takes the reason of what failed last.)
    if (replacement.Ready() && !(SameContents(copy_, replacement.NewName()) && check(replacement.NewName())))
        replacement.Fail(0);
    if (!replacement.Ready() || !replacement.Commit()) {
        error_ = replacement.Error() ? replacement.Error() : EIO;
        return false;
    }
    durable_ = replacement.Durable();
    return true;
}

bool WriteKeepingReason(const std::string& host, const std::function<bool(const std::string& name)>& write) {
    const int memory = ::memfd_create("z5-written", MFD_CLOEXEC);
    if (memory < 0) return Fail(errno, host);
    const bool made = write(OpenFileName(memory));
    int err = 0;
    if (made) {
        const int out = Uninterrupted(
            [&] { return ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); });
        err = out < 0 ? errno : CopyAll(memory, out);
        if (out >= 0 && ::close(out) != 0 && errno != EINTR && !err) err = errno;
    }
    ::close(memory);
    if (err) return Fail(err, host);
    return made;
}

// ---- open files ----

FileHandle::FileHandle(FileHandle&& other) noexcept
    : fd_(other.fd_), deleteOnClose_(std::move(other.deleteOnClose_)) {
    other.fd_ = -1;
    other.deleteOnClose_.clear();
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        deleteOnClose_ = std::move(other.deleteOnClose_);
        other.fd_ = -1;
        other.deleteOnClose_.clear();
    }
    return *this;
}

FileHandle::~FileHandle() { Close(); }

bool FileHandle::Close() {
    if (fd_ < 0) return true;
    if (!deleteOnClose_.empty()) ::unlink(deleteOnClose_.c_str());
    const bool ok = ::close(fd_) == 0 || errno == EINTR; // releases the lock
    if (!ok) SetLastError(ErrorFromErrno(errno));
    fd_ = -1;
    deleteOnClose_.clear();
    return ok;
}

bool FileHandle::ReadAt(uint64_t offset, void* buffer, size_t n, size_t& done) const {
    done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < n) {
        ssize_t got = ::pread(fd_, p + done, n - done, off_t(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            SetLastError(ErrorFromErrno(errno));
            return false;
        }
        if (got == 0) break;
        done += size_t(got);
    }
    return true;
}

bool FileHandle::WriteAt(uint64_t offset, const void* buffer, size_t n, size_t& done) {
    done = 0;
    const auto* p = static_cast<const char*>(buffer);
    while (done < n) {
        ssize_t put = ::pwrite(fd_, p + done, n - done, off_t(offset + done));
        if (put < 0) {
            if (errno == EINTR) continue;
            SetLastError(ErrorFromErrno(errno));
            return false;
        }
        if (put == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        done += size_t(put);
    }
    return true;
}

bool FileHandle::GetSize(uint64_t& size) const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    size = uint64_t(st.st_size);
    return true;
}

bool FileHandle::SetSize(uint64_t size) {
    if (Uninterrupted([&] { return ::ftruncate(fd_, off_t(size)); }) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    return true;
}

bool FileHandle::Flush() {
    if (Uninterrupted([&] { return ::fsync(fd_); }) != 0 && errno != EINVAL && errno != EROFS) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    return true;
}

bool FileHandle::SetTimes(const FileTime* access, const FileTime* lastWrite) {
    struct timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_OMIT;
    times[0].tv_sec = times[1].tv_sec = 0;
    if (access) times[0] = {time_t(access->seconds), long(access->nanoseconds)};
    if (lastWrite) times[1] = {time_t(lastWrite->seconds), long(lastWrite->nanoseconds)};
    if (::futimens(fd_, times) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return false;
    }
    return true;
}

FileHandle CreateFile(std::string_view name, uint32_t access, uint32_t share, uint32_t disposition,
                      uint32_t flagsAndAttributes) {
    FileHandle handle;
    std::string host;
    if (!Host(name, host)) return handle;
    if (!host.empty() && host.back() == '/') {
        SetLastError(ERROR_INVALID_NAME);
        return handle;
    }
    bool writing = access & GENERIC_WRITE;
    int flags = O_CLOEXEC | (writing ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY);
    switch (disposition) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS:
        flags |= O_CREAT; // cut below, once the lock is held
        break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
        if (!writing) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return handle;
        }
        break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return handle;
    }
    mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    struct stat st;
    bool existed = ::stat(host.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return handle;
    }
    if (existed && disposition == CREATE_NEW) {
        SetLastError(ERROR_FILE_EXISTS);
        return handle;
    }
    int fd = Uninterrupted([&] { return ::open(host.c_str(), flags, mode); });
    if (fd < 0) {
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorFor(errno, host));
        return handle;
    }
    // Sharing: a writer holds the file exclusively; a reader that grants no
    // writing to others keeps writers out; one that grants writing locks
    // nothing.
    int lock = writing ? LOCK_EX : (share & FILE_SHARE_WRITE) ? 0 : LOCK_SH;
    if (!TakeLock(fd, lock, !existed, host)) return handle;
    if ((disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING) &&
        Uninterrupted([&] { return ::ftruncate(fd, 0); }) != 0) {
        uint32_t err = ErrorFromErrno(errno);
        ::close(fd);
        SetLastError(err);
        return handle;
    }
    if (flagsAndAttributes & (FILE_FLAG_RANDOM_ACCESS | FILE_FLAG_SEQUENTIAL_SCAN))
        ::posix_fadvise(fd, 0, 0,
                        (flagsAndAttributes & FILE_FLAG_RANDOM_ACCESS) ? POSIX_FADV_RANDOM
                                                                       : POSIX_FADV_SEQUENTIAL);
    handle.fd_ = fd;
    if (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) handle.deleteOnClose_ = host;
    // Success after an open that replaced or found an existing file reports
    // that, as the platform does for the create-or-open dispositions.
    SetLastError((existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS))
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return handle;
}

FileHandle CreatePrivateFile(std::string_view name) {
    FileHandle handle;
    std::string host;
    if (!Host(name, host)) return handle;
    if (host.back() == '/') {
        SetLastError(ERROR_INVALID_NAME);
        return handle;
    }
    int fd = Uninterrupted([&] { return ::open(host.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600); });
    if (fd < 0) {
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorFor(errno, host));
        return handle;
    }
    if (TakeLock(fd, LOCK_EX, true, host)) {
        handle.fd_ = fd;
        SetLastError(ERROR_SUCCESS);
    }
    return handle;
}

FileHandle CreateUniqueFile(std::string& pattern) {
    FileHandle handle;
    std::string host;
    if (!Host(pattern, host)) return handle;
    if (!host.ends_with("XXXXXX")) {
        SetLastError(ERROR_INVALID_NAME);
        return handle;
    }
    int fd = ::mkostemp(host.data(), O_CLOEXEC); // owner-only and new, or none
    if (fd < 0) {
        SetLastError(ErrorFor(errno, host));
        return handle;
    }
    if (TakeLock(fd, LOCK_EX, true, host)) {
        handle.fd_ = fd;
        pattern = SystemName(host);
        SetLastError(ERROR_SUCCESS);
    }
    return handle;
}

FileHandle OpenExclusive(std::string_view name, int patienceMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
    for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, std::chrono::milliseconds(50))) {
        FileHandle file = CreateFile(name, GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, 0);
        if (file.IsValid() || GetLastError() != ERROR_SHARING_VIOLATION ||
            std::chrono::steady_clock::now() >= until)
            return file;
        std::this_thread::sleep_for(pause);
    }
}

} // namespace plat
