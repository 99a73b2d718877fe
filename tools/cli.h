// The command lines of the project's tools.
//
// "--help" (or "-h") anywhere answers with the tool's usage on standard output
// and exit status 0, before anything is read or written. An argument that
// starts with '-' and that the tool does not take is refused with its name and
// the usage on standard error and exit status 2: it is never taken for a file
// name (a file whose name starts with '-' is named as "./-name"). A lone "-"
// is an ordinary argument.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/kernel/files.h"

namespace toolcli {

// A switch a tool takes; `takesValue` when the next argument is its value
// (which may itself start with '-', as a negative number does).
struct Switch {
    const char* name;
    bool takesValue = false;
};

inline bool IsHelpSwitch(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

// The answer to a command line that asks for help or holds a switch the tool
// does not take: the exit status after answering, or -1 when the tool is to
// go on. `help` follows the usage on "--help" (may be empty).
inline int AnswerCommandLine(const char* tool, const char* usage, const char* help, int argc, char** argv,
                             std::initializer_list<Switch> known = {}) {
    for (int i = 1; i < argc; ++i)
        if (IsHelpSwitch(argv[i])) {
            std::fputs(usage, stdout);
            if (help && *help) std::fputs(help, stdout);
            return 0;
        }
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg[0] != '-' || arg[1] == '\0') continue;
        const Switch* match = nullptr;
        for (const Switch& s : known)
            if (std::strcmp(s.name, arg) == 0) match = &s;
        if (!match) {
            std::fprintf(stderr, "%s: unknown switch \"%s\"\n", tool, arg);
            std::fputs(usage, stderr);
            return 2;
        }
        if (match->takesValue) ++i;
    }
    return -1;
}

// Why a file the tool failed to write could not be written, as far as the file
// system tells ("no such folder", "no permission to write in its folder", ...).
inline std::string WriteFailure(const std::string& path) {
    // What the file layer met last (a write, a sync) tells what the file
    // system does not.
    return plat::WriteFailureText(path, plat::GetLastError());
}

// Says on standard error that `path` cannot be written and why ("TOOL: cannot
// write PATH: REASON", `failed` in place of "cannot write"); returns 1, the
// tools' exit status for a file not written.
inline int ReportUnwritten(const char* tool, const std::string& path, const char* failed = "cannot write") {
    std::fprintf(stderr, "%s: %s %s: %s\n", tool, failed, path.c_str(), WriteFailure(path).c_str());
    return 1;
}

// Where a tool says what it wrote to `target`: the standard output, or the
// standard error when the target is the standard output itself, so that
// nothing but the file goes there.
inline std::FILE* MessageStream(const std::string& target) {
    return plat::IsStandardOutput(target) ? stderr : stdout;
}

// Writes `target` as documents are written (plat::ReplaceFileWith): `write`
// puts the whole file under the name it is handed (a new hidden file beside
// the target) and says whether it did, and whether it reads back whole where
// it checks that; only then is the new file synced and renamed over the
// target. Returns the tools' exit status: 0 when the target holds the new
// file; otherwise 1 after saying on standard error why (a folder as target, a
// full disk, ...), with the target as it was and no new file left beside it:
// "TOOL: cannot write TARGET: REASON" (`failed` in place of "cannot write").
inline int WriteReplacing(const char* tool, const std::string& target,
                          const std::function<bool(const std::string& newName)>& write,
                          const char* failed = "cannot write") {
    std::string why;
    bool durable = false;
    if (!plat::ReplaceFileWith(target, write, &why, &durable)) {
        std::fprintf(stderr, "%s: %s %s: %s\n", tool, failed, target.c_str(), why.c_str());
        return 1;
    }
    if (!durable)
        std::fprintf(stderr,
                     "%s: %s is written, but its folder could not be synced: the change may not "
                     "survive a crash of the system\n",
                     tool, target.c_str());
    return 0;
}

} // namespace toolcli
