// The fault layer in a program of its own: built with fault_layer.cpp as a
// library that the program is started with preloaded (LD_PRELOAD), armed
// from its environment. Z5_FAULT="<kinds>:<n>:<error>:<folder>" fails the
// nth call of the kinds (a sum of faults::Op, in hex) on a file in the
// folder with the error (EIO, ENOSPC, EDQUOT or a number); n 0 only counts.
// The C library's streams count too. Where Z5_FAULT_REPORT names a file, the
// program appends "<calls counted> <1 when the fault happened, else 0>" to
// it as it ends.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/fault_layer.h"

namespace {

int ErrorNamed(const std::string& name) {
    if (name == "ENOSPC") return ENOSPC;
    if (name == "EDQUOT") return EDQUOT;
    if (name == "EIO" || name.empty()) return EIO;
    return std::atoi(name.c_str());
}

__attribute__((constructor)) void ArmFromEnvironment() {
    const char* armed = std::getenv("Z5_FAULT");
    if (!armed) return;
    const std::string text = armed;
    const std::size_t a = text.find(':'), b = text.find(':', a + 1), c = text.find(':', b + 1);
    if (c == std::string::npos) return;
    faults::CountOnlyIn(text.substr(c + 1));
    faults::CountStreams(true);
    faults::Arm(unsigned(std::strtoul(text.substr(0, a).c_str(), nullptr, 16)),
                std::atol(text.substr(a + 1, b - a - 1).c_str()), faults::Action::Fail,
                ErrorNamed(text.substr(b + 1, c - b - 1)));
}

__attribute__((destructor)) void Report() {
    const char* report = std::getenv("Z5_FAULT_REPORT");
    if (!report) return;
    const long calls = faults::Calls();
    const bool fired = faults::Fired();
    faults::Disarm();
    const std::string line = std::to_string(calls) + " " + (fired ? "1" : "0") + "\n";
    const int fd = ::open(report, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (::write(fd, line.data(), line.size()) < 0) {
    }
    ::close(fd);
}

} // namespace
