#pragma once
// Runs the viewer (or another program) as a child process of the test.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace z5test {

// Ends a child of ours: SIGTERM, then SIGKILL when it has not ended within
// the grace period; the pid becomes -1.
inline void EndChild(pid_t& pid, int graceMilliseconds) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int waited = 0; waited < graceMilliseconds; waited += 10) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

class Child {
public:
    // Starts the program with the arguments; its standard error goes to the
    // file (its standard output to the output file), and extra "NAME=value"
    // texts are added to its environment.
    Child(const std::string& program, const std::vector<std::string>& arguments, const std::string& errorFile,
          const std::vector<std::string>& environment = {}, const std::string& outputFile = "/dev/null") {
        std::vector<std::string> args{program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = environment;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            bool replaced = false;
            for (const std::string& added : environment)
                if (entry.compare(0, added.find('=') + 1, added, 0, added.find('=') + 1) == 0)
                    replaced = true;
            if (!replaced) env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { Stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return pid_ > 0; }
    // The exit status, or -1 when it did not end in time (it is then killed)
    // or ended by a signal.
    int Wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0) {
            int status = 0;
            pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() > end) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Stop();
        return -1;
    }
    // Ends the child (SIGTERM, then SIGKILL).
    void Stop() { EndChild(pid_, 3000); }

    // Whether it still runs (an ended child is reaped).
    bool Running() {
        if (pid_ <= 0) return false;
        if (waitpid(pid_, nullptr, WNOHANG) != pid_) return true;
        pid_ = -1;
        return false;
    }

private:
    pid_t pid_ = -1;
};

// A virtual X server of the test's own (Xvfb on a free display number), for
// runs of the program that need a display; Name() is empty when none could
// be started.
class VirtualDisplay {
public:
    VirtualDisplay() {
        const std::string server = "/usr/bin/Xvfb";
        if (access(server.c_str(), X_OK) != 0) return;
        for (int tries = 0, number = 200 + int(getpid() % 600); tries < 20 && name_.empty(); ++tries, ++number) {
            const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            if (access(lock.c_str(), F_OK) == 0 || access(socket.c_str(), F_OK) == 0) continue;
            server_ = std::make_unique<Child>(
                server, std::vector<std::string>{":" + std::to_string(number), "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                "/dev/null");
            for (int wait = 0; wait < 500 && server_->Running(); ++wait) {
                if (access(socket.c_str(), F_OK) == 0) {
                    name_ = ":" + std::to_string(number);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (name_.empty()) server_.reset();
        }
    }
    const std::string& Name() const { return name_; }

private:
    std::unique_ptr<Child> server_;
    std::string name_;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace z5test
