// Writes our layout library: layouts <file> (usually "zorven.lyt" in the
// system folder).
#include <cstdio>

#include "tools/cli.h"
#include "tools/layouts/layout_library.h"

namespace {

constexpr const char kUsage[] = "usage: layouts FILE\n";
constexpr const char kHelp[] =
    "Writes the standard layout library (the viewer reads \"zorven.lyt\" in its\n"
    "system folder).\n"
    "\n"
    "Exit codes: 0 written, 1 not written, 2 wrong arguments.\n";

} // namespace

int main(int argc, char** argv) {
    // A result of zero or more is the exit code to end with; a negative one lets the run go on.
    if (int answer = toolcli::AnswerCommandLine("layouts", kUsage, kHelp, argc, argv); answer >= 0) return answer;
    // The count includes the program's name, so 2 means exactly one argument, the file to write.
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return toolcli::WriteReplacing("layouts", argv[1], layouts::WriteLayoutLibraryInto);
}
