// stepmake out.step SOLID...: writes simple solids as one STEP file, the
// fixtures of the drawing preparation. Each solid is one argument:
//   box:A,B,C[@X,Y,Z]          a box of that size from its corner
//   cylinder:R,H[@X,Y,Z]       a cylinder on the z axis
//   holed:A,B,C,R,D[@X,Y,Z]    a box with a blind hole bored from its back
//   fillet:A,B,C,R[@X,Y,Z]     a box with its edges along z rounded
//   grid:N,A                   N cubes of side A in rows, A apart

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/suite/model3d.h"
#include "tools/cli.h"

namespace {

// Splits at the commas and converts each piece with strtod. An empty piece between two commas
// counts as 0, so "1,,3" gives three numbers, while an empty text gives none and a trailing comma
// adds nothing.
std::vector<double> Numbers(const std::string& text) {
    std::vector<double> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) out.push_back(std::strtod(item.c_str(), nullptr));
    return out;
}

// Appends the solids of one argument to out. The kind must match exactly and so must the count of
// its sizes; otherwise the result is false and out stays as it was.
bool Parse(const std::string& arg, std::vector<suite::Primitive>& out) {
    const size_t colon = arg.find(':');
    if (colon == std::string::npos) return false;
    const std::string kind = arg.substr(0, colon);
    std::string rest = arg.substr(colon + 1);
    suite::Vec3 at;
    // The placement is cut off before the sizes are read, or its commas would add to their count:
    // "40,20,30@60,10,0" gives the point 60,10,0 and leaves "40,20,30" in rest.
    const size_t atSign = rest.find('@');
    if (atSign != std::string::npos) {
        const std::vector<double> p = Numbers(rest.substr(atSign + 1));
        if (p.size() != 3) return false;
        at = suite::Vec3{p[0], p[1], p[2]};
        rest = rest.substr(0, atSign);
    }
    const std::vector<double> v = Numbers(rest);
    suite::Primitive p;
    p.at = at;
    // A box leaves p.kind at its default, as the cubes of a grid do.
    if (kind == "box" && v.size() == 3) {
        p.a = v[0], p.b = v[1], p.c = v[2];
    } else if (kind == "cylinder" && v.size() == 2) {
        p.kind = suite::Primitive::Cylinder;
        // The height goes into c, the size along z, as for the boxes.
        p.r = v[0], p.c = v[1];
    } else if (kind == "holed" && v.size() == 5) {
        p.kind = suite::Primitive::HoledBox;
        p.a = v[0], p.b = v[1], p.c = v[2], p.r = v[3], p.d = v[4];
    } else if (kind == "fillet" && v.size() == 4) {
        p.kind = suite::Primitive::FilletBox;
        p.a = v[0], p.b = v[1], p.c = v[2], p.r = v[3];
    } else if (kind == "grid" && v.size() == 2 && v[0] >= 1 && v[0] <= 10000) {
        // The range check above keeps this conversion within int and row at 1 or more, so the
        // division and remainder below never meet zero. A fraction is dropped: 2.5 gives 2 cubes.
        const int n = int(v[0]);
        // The root is rounded up to make the layout nearly square: 10 cubes give rows of 4, 4 and
        // 2.
        const int row = int(std::ceil(std::sqrt(double(n))));
        for (int i = 0; i < n; ++i) {
            suite::Primitive cube;
            cube.a = cube.b = cube.c = v[1];
            // A step of two sides leaves a gap of one side. Rows run along x and follow each other
            // along z: in grid:10,10 cube 5 lies at (20, 0, 20).
            cube.at = suite::Vec3{2 * v[1] * (i % row), 0.0, 2 * v[1] * (i / row)};
            out.push_back(cube);
        }
        // The cubes are already in out, so the grid returns before the single solid p would be
        // appended.
        return true;
    } else {
        return false;
    }
    out.push_back(p);
    return true;
}

const char* const kUsage = "usage: stepmake out.step SOLID...\n";

const char* const kHelp =
    "Writes the solids as one STEP file. Each solid is one argument, its sizes\n"
    "in millimetres separated by commas, optionally followed by @X,Y,Z, where\n"
    "its corner (or, for a cylinder, the centre of its base) lies; without it\n"
    "the solid starts at the origin. A is the size along x, B along y, C along z.\n"
    "\n"
    "  box:A,B,C[@X,Y,Z]         a box\n"
    "      stepmake block.step box:40,20,30\n"
    "  cylinder:R,H[@X,Y,Z]      a cylinder of radius R and height H on the z axis\n"
    "      stepmake pin.step cylinder:5,25\n"
    "  holed:A,B,C,R,D[@X,Y,Z]   a box with a blind hole of radius R and depth D\n"
    "                            bored from its back face\n"
    "      stepmake holed.step holed:40,30,20,5,10\n"
    "  fillet:A,B,C,R[@X,Y,Z]    a box whose edges along z are rounded with radius R\n"
    "      stepmake plate.step fillet:60,40,10,5\n"
    "  grid:N,A                  N cubes of side A in rows, A apart\n"
    "      stepmake cubes.step grid:9,10\n"
    "\n"
    "Placement: several solids go into one file, each where its @X,Y,Z puts it:\n"
    "      stepmake pair.step box:40,20,30 cylinder:5,25@60,10,0\n"
    "\n"
    "Exit codes: 0 written, 1 not written, 2 wrong arguments.\n";

} // namespace

int main(int argc, char** argv) {
    // A negative answer means that the run goes on; any other is the exit code.
    if (int answer = toolcli::AnswerCommandLine("stepmake", kUsage, kHelp, argc, argv); answer >= 0) return answer;
    if (argc < 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // All arguments are parsed before the writing starts, so one unreadable solid ends the run
    // with 2 and no output.
    std::vector<suite::Primitive> solids;
    for (int i = 2; i < argc; ++i) {
        if (!Parse(argv[i], solids)) {
            std::fprintf(stderr, "stepmake: cannot read the solid %s\n", argv[i]);
            return 2;
        }
    }
    // The callback writes to the name it is handed, not to argv[1] directly.
    return toolcli::WriteReplacing("stepmake", argv[1], [&](const std::string& newFile) {
        return suite::Model3D::WriteStep(newFile, solids);
    });
}
