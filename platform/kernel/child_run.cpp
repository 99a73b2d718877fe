/*
 * Forks a child that runs the caller's work, sends the bytes it made through a pipe and tells the
 * outcome by its exit status. The parent reads the pipe up to a deadline, then reaps the child and
 * turns the status into an end. It must read before it waits: a child with more output than the
 * pipe holds cannot exit until someone takes it.
 */
#include "platform/kernel/child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace plat {

namespace {

// The exit status of a child whose work hit a fault.
constexpr int kFaulted = 125;

void EndOnFault(int) { ::_exit(kFaulted); }

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

[[noreturn]] void Child(int fd, pid_t parent, const std::function<bool(std::string&)>& work) {
    struct sigaction fault = {};
    fault.sa_handler = EndOnFault;
    sigemptyset(&fault.sa_mask);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::sigaction(s, &fault, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died between fork and prctl, and then no death signal would come; a
    // changed parent id shows it.
    if (::getppid() != parent) ::_exit(kFaulted);
    std::string output;
    bool done = false;
    try {
        done = work(output);
    } catch (...) {
        ::_exit(kFaulted);
    }
    if (!WriteAll(fd, output.data(), output.size())) ::_exit(kFaulted);
    ::_exit(done ? 0 : 1);
}

} // namespace

ChildRun RunInChild(const std::function<bool(std::string& output)>& work, int timeoutMs) {
    ChildRun run;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return run;
    const pid_t parent = ::getpid();
    // The child has only the calling thread, so work must not wait for a lock that another thread
    // held at the fork.
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return run;
    }
    if (pid == 0) {
        ::close(pipe[0]);
        Child(pipe[1], parent, work);
    }
    ::close(pipe[1]);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    char buffer[65536];
    for (;;) {
        // Counted anew on each pass, so signals and small reads do not stretch the deadline. Less
        // than a whole millisecond counts as 0, which is expired.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p = {pipe[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (ready == 0) continue;
        const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // end of the output: the child has ended or is ending
        run.output.append(buffer, size_t(n));
    }
    ::close(pipe[0]);
    // Killed before the wait below, which has no deadline of its own.
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (timedOut) {
        run.end = ChildRun::TimedOut;
        run.output.clear();
    } else if (waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        run.end = ChildRun::Done;
    } else if (waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 1) {
        // Only 0 and 1 keep the output; kFaulted, another status or a death by signal ends as
        // Crashed.
        run.end = ChildRun::Refused;
    } else {
        run.end = ChildRun::Crashed;
        run.output.clear();
    }
    return run;
}

} // namespace plat
