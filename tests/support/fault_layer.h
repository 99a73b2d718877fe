#pragma once
// A test-only fault layer. Linking fault_layer.cpp into a test program
// interposes the system calls through which the libraries write, make durable,
// replace, open, close and lock files and give them their permissions, owner
// and names (write, pwrite, fsync, fdatasync, ftruncate, rename, open, openat,
// close, flock, chmod, fchmod, chown, fchown, link, linkat; mkdir and mkdirat
// only to refuse them). While the layer is armed it
// counts the calls of the chosen kinds made from anywhere in the process, and
// the Nth one fails with the chosen error (nothing done, errno set) or kills
// the process on the spot (SIGKILL, as a power cut would stop it). Disarmed it
// passes every call straight through.
//
// A killed run belongs in a child process: RunChild forks, runs the body there
// and reports how the child ended.
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace faults {

enum Op : unsigned {
    kWrite = 0x01, // write, pwrite
    kSync = 0x02,  // fsync, fdatasync
    kRename = 0x04,
    kOpen = 0x08, // open, openat
    kClose = 0x10,
    kLock = 0x20, // flock
    kTruncate = 0x40,
    kChmod = 0x80,  // chmod, fchmod
    kChown = 0x100, // chown, fchown
    kLink = 0x200,  // link, linkat
    kAll = 0x3FF,
    kMkdir = 0x400, // mkdir, mkdirat: only refused (RefuseAlways), not among kAll
};

enum class Action { Fail, Kill };

// From now on, the nth call (1-based) of the kinds in `ops` fails with `error`
// or kills the process. Resets the count.
void Arm(unsigned ops, long nth, Action action, int error = EIO);
// Passes every call through again.
void Disarm();
// Calls of the armed kinds counted since Arm.
long Calls();
// Whether the armed fault happened.
bool Fired();

// While set, every open of a file without a name (O_TMPFILE) fails as on a
// file system that has none (EOPNOTSUPP), without counting as a call.
void RefuseUnnamedFiles(bool refuse);

// While set, every call of the kinds in `ops` fails with `error` without
// counting as a call, as on a file system that refuses them (FAT answers
// EPERM to a mode it cannot hold and to a hard link, file systems in user
// space ENOSYS or EOPNOTSUPP). RefuseAlways(0) ends it.
void RefuseAlways(unsigned ops, int error = EPERM);

// While set, a write that starts inside the bytes a regular file already
// holds (a rewrite in place) changes nothing and reports every byte written,
// without counting as a call, as FAT through FUSE answers such a write to a
// file of one cluster: what relies on a rewrite leaves the bytes it had.
void DropRewrites(bool drop);

// From now on only the calls on files in `folder` (an absolute path without
// a final '/'; open files by the name they were opened by) count and fail;
// "" for every call again.
void CountOnlyIn(const std::string& folder);
// Whether calls through the C library's streams count too: fopen as an
// open, fwrite as a write, fclose as a close (off unless set).
void CountStreams(bool count);

// Counts the calls of `ops` that `body` makes (nothing fails).
long CountCalls(unsigned ops, const std::function<void()>& body);
// The kinds of the calls of `ops` that `body` makes, in order (nothing fails).
std::vector<Op> Trace(unsigned ops, const std::function<void()>& body);
// The 1-based position of the first call of kind `op` in a trace; 0 when none.
long PositionOf(const std::vector<Op>& trace, Op op);

struct ChildEnd {
    bool killed = false; // ended by SIGKILL
    int status = -1;     // exit status when it exited
};
// Runs body in a forked child that then exits with body's result (0 or 1).
ChildEnd RunChild(const std::function<bool()>& body);

// Guards a refusal of RefuseAlways within a scope.
class Refusing {
public:
    Refusing(unsigned ops, int error) { RefuseAlways(ops, error); }
    ~Refusing() { RefuseAlways(0); }
    Refusing(const Refusing&) = delete;
    Refusing& operator=(const Refusing&) = delete;
};

// Guards DropRewrites within a scope.
class DroppingRewrites {
public:
    DroppingRewrites() { DropRewrites(true); }
    ~DroppingRewrites() { DropRewrites(false); }
    DroppingRewrites(const DroppingRewrites&) = delete;
    DroppingRewrites& operator=(const DroppingRewrites&) = delete;
};

// Guards an armed layer within a scope.
class Armed {
public:
    Armed(unsigned ops, long nth, Action action, int error = EIO) { Arm(ops, nth, action, error); }
    ~Armed() { Disarm(); }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
};

} // namespace faults
