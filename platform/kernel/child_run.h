#pragma once
// Work that may bring its process down, run in a child process.
//
// Some libraries the system stands on crash on input they should refuse (a
// null handle dereferenced deep inside a translator). Such work runs in a
// forked child: the child hands its result back as bytes through a pipe and
// ends with _exit, so nothing of the parent's (stdio buffers, exit handlers,
// the leak check of a sanitised build) runs twice. A child that crashes, is
// killed or outlives its deadline leaves the parent as it was.
#include <functional>
#include <string>

namespace plat {

struct ChildRun {
    enum End {
        Done,     // the work returned true; output holds its bytes
        Refused,  // the work returned false; output holds what it wrote
        Crashed,  // the child died of a signal or ended abnormally
        TimedOut, // the deadline passed: the child was killed
        NotRun,   // no pipe or no child process could be made
    };
    End end = NotRun;
    std::string output;
};

// Runs work in a forked child and waits at most timeoutMs for it to end. The
// work writes its result into the string it is given. In the child, faults
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL) end the child quietly, and the child dies
// with its parent.
ChildRun RunInChild(const std::function<bool(std::string& output)>& work, int timeoutMs);

} // namespace plat
