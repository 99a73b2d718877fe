// z5tolmake: writes a fits library of ISO 286 deviations.
//
//   z5tolmake FILE   (the viewer reads "zorven.tol" in its system folder)
#include <cstdio>

#include "tools/cli.h"
#include "tools/z5tolmake/iso286.h"

namespace {

constexpr const char kUsage[] = "usage: z5tolmake FILE\n";
constexpr const char kHelp[] =
    "Writes a fits library of the ISO 286 deviations (the viewer reads\n"
    "\"zorven.tol\" in its system folder).\n"
    "\n"
    "Exit codes: 0 written, 1 not written, 2 wrong arguments.\n";

} // namespace

int main(int argc, char** argv) {
    if (int answer = toolcli::AnswerCommandLine("z5tolmake", kUsage, kHelp, argc, argv); answer >= 0) return answer;
    if (argc != 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return toolcli::WriteReplacing("z5tolmake", argv[1], [](const std::string& newFile) {
        return WriteQualityLibInto(newFile, Iso286Fits());
    });
}
