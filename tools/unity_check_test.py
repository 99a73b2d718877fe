#!/usr/bin/env python3
"""Shows the unity name check failing, in a scratch tree, on file-local names
declared again in another file of a library and on names that a source's
using-directive or using-declaration can capture in another file, and passing
on names that are distinct, kept in a namespace of their own, or met where
lookup cannot reach what a source brings in.

    unity_check_test.py <scratch folder>
"""

import os
import shutil
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "unity_check.py")
SCRATCH = None

# A header constant that a source means, and what the other sources keep to
# themselves without clashing.
SOUND = {
    "lib/wire.h": """#pragma once
namespace plat::wire {
// The bound of a message.
constexpr unsigned kMaxPayload = 64u << 20;
enum Kind : unsigned { kCreate = 1, kReply = 7 };
int Encode(int);
}
""",
    "lib/wire.cpp": """#include "wire.h"
namespace plat {
namespace {
using namespace wire;
bool Fits(unsigned n) { return n <= kMaxPayload; }
}
int wire::Encode(int v) { return Fits(unsigned(v)) ? v : 0; }
}
""",
    "lib/frames.cpp": """#include <string>
namespace plat {
namespace frames_local {
constexpr unsigned kLimit = 1024;
}
namespace {
/* "static int Fits" in a comment, and in a text: */ const char* kText = "static int Fits(int);";
struct FrameHeader {
    unsigned kind;
    int Fits() const { return 1; }
};
static_assert(sizeof(FrameHeader) == 8);
std::string Describe(const FrameHeader& h) { return h.kind == 1 ? "one" : "other"; }
} // namespace
void Use() { (void)frames_local::kLimit; (void)kText; }
}
""",
    "other/elsewhere.cpp": """namespace {
// Another library may use the same names.
constexpr int kMaxPayload = 1;
int Fits(int) { return 0; }
}
""",
    # The platform layer, outside the library, and another library's header.
    "plat/gdi.h": """#pragma once
namespace plat {
struct ResId { int id; };
using TResId = ResId;
bool Failed(long hr);
int Length(int n);
int Span(long n);
namespace units {
double Width(int n);
}
namespace colours {
int Red();
}
using namespace colours;
}
""",
    "geo/curves.h": """#pragma once
double Length(const char* name);
double Width(const char* name);
namespace shapes {
struct Arc { double r; };
double Span(const Arc& arc);
}
""",
    # A source that brings the platform in, and one whose names it cannot
    # capture: members, qualified names, names that lookup finds in a
    # namespace of their own first, and another name of the same entity.
    "lib/panel.cpp": """#include "plat/gdi.h"
using namespace plat;
bool Shown(long hr) { return !Failed(hr) && Red() > 0; }
""",
    "lib/job.cpp": """#include "plat/gdi.h"
#include "geo/curves.h"
#include "options.h"
struct Job {
    bool Failed() const { return false; }
    int Red() const { return 1; }
};
namespace curves {
double Length(double n) { return n; }
double Twice(double n) { return Length(n) * 2; }
}
TResId Section() { return TResId{plat::Length(1)}; }
double Named() { return ::Length("a"); }
""",
    # A source that brings the platform in itself means its names there.
    "lib/view.cpp": """#include "plat/gdi.h"
#include "geo/curves.h"
namespace view {
using namespace plat;
int Span() { return Length(3); }
}
""",
    "lib/options.h": """#pragma once
#include "plat/gdi.h"
using TResId = plat::ResId;
""",
}

UNITS = "".join("lib\t%s\n" % p for p in ("lib/wire.cpp", "lib/frames.cpp", "lib/panel.cpp", "lib/job.cpp",
                                           "lib/view.cpp")) + "other\tother/elsewhere.cpp\n"

# Each planted file of lib and the lines the check must print.
PLANTED = {
    # A constant that hides the header's for the sources after it.
    # wire.cpp's using-directive (in an unnamed namespace) brings it in for
    # the sources after it as well.
    "lib/dde.cpp": ("namespace plat {\nnamespace {\nconstexpr unsigned kMaxPayload = 64 * 1024;\n}\n"
                    "unsigned Limit() { return kMaxPayload; }\n}\n",
                    ["lib: kMaxPayload is file-local in lib/dde.cpp, lib/wire.h",
                     'lib: lib/wire.cpp:4: "using namespace wire;" can capture kMaxPayload at lib/dde.cpp:5 '
                     "(plat::wire::kMaxPayload of lib/wire.h; also plat::kMaxPayload of lib/dde.cpp)"]),
    # A static function that another file's overload meets, and an
    # enumerator of an unscoped enumeration.
    "lib/parse.cpp": ("namespace plat {\nstatic bool Fits(const char* text) { return text; }\n"
                      "namespace {\nenum Mode { kReply, kOther };\n}\n}\n",
                      ["lib: Fits is file-local in lib/parse.cpp, lib/wire.cpp",
                       "lib: kReply is file-local in lib/parse.cpp, lib/wire.h"]),
}

# Sets of files planted in lib and the lines the check must print: names that
# what a source brings in can capture in another file.
CAPTURES = {
    # A function of a source's own that panel.cpp's using-directive adds an
    # overload to.
    "own function": ({"lib/open.cpp": "namespace {\nint* Failed(const char* why) { return nullptr; }\n}\n"
                                      "int* Open() { return Failed(\"no\"); }\n"},
                     ['lib: lib/panel.cpp:2: "using namespace plat;" can capture Failed at lib/open.cpp:4 '
                      "(plat::Failed of plat/gdi.h; also ::Failed of lib/open.cpp)"]),
    # A function of another library's header, and one of a namespace that
    # the brought-in namespace brings in itself.
    "header and nested directive": (
        {"lib/measure.cpp": "#include \"geo/curves.h\"\ndouble Width() { return Length(\"w\"); }\n"
                            "static int Red() { return 3; }\nint Shade() { return Red(); }\n"},
        ['lib: lib/panel.cpp:2: "using namespace plat;" can capture Length at lib/measure.cpp:2 '
         "(plat::Length of plat/gdi.h; also ::Length of geo/curves.h)",
         'lib: lib/panel.cpp:2: "using namespace plat;" can capture Red at lib/measure.cpp:4 '
         "(plat::colours::Red of plat/gdi.h; also ::Red of lib/measure.cpp)"]),
    # A call that argument-dependent lookup resolved.
    "argument-dependent lookup": (
        {"lib/arcs.cpp": "#include \"geo/curves.h\"\ndouble Half(const shapes::Arc& a) { return Span(a) / 2; }\n"},
        ['lib: lib/panel.cpp:2: "using namespace plat;" can capture Span at lib/arcs.cpp:2 '
         "(plat::Span of plat/gdi.h; also shapes::Span of geo/curves.h)"]),
    # A using-declaration brings in its one name with the same reach, here
    # into a namespace of the library's own.
    "using-declaration": (
        {"lib/ruler.cpp": "#include \"plat/gdi.h\"\nnamespace draw {\nusing plat::units::Width;\n"
                          "int Ruler() { return int(Width(2)); }\n}\n",
         "lib/scale.cpp": "#include \"geo/curves.h\"\nnamespace draw {\n"
                          "double Scale() { return Width(\"s\"); }\n}\n"},
        ['lib: lib/ruler.cpp:3: "using plat::units::Width;" can capture Width at lib/scale.cpp:3 '
         "(plat::units::Width of plat/gdi.h; also ::Width of geo/curves.h)"]),
    # A header's reaches the sources after one that includes it, though
    # not the sources that include it themselves.
    "header's using-declaration": (
        {"lib/names.h": "#pragma once\n#include \"plat/gdi.h\"\nusing plat::units::Width;\n",
         "lib/ruler.cpp": "#include \"names.h\"\nint Ruler() { return int(Width(2)); }\n",
         "lib/scale.cpp": "#include \"geo/curves.h\"\ndouble Scale() { return Width(\"s\"); }\n"},
        ['lib: lib/names.h:3: "using plat::units::Width;" can capture Width at lib/scale.cpp:2 '
         "(plat::units::Width of plat/gdi.h; also ::Width of geo/curves.h)"]),
}


def write(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def run_check(root, units):
    path = os.path.join(root, "units.tsv")
    with open(path, "w", encoding="utf-8") as f:
        for line in units.splitlines():
            target, source = line.split("\t")
            f.write("%s\t%s\n" % (target, os.path.join(root, source)))
    done = subprocess.run([sys.executable, CHECK, "--units", path, "--source", root], capture_output=True, text=True)
    return done.returncode, done.stdout


class UnityCheck(unittest.TestCase):
    def setUp(self):
        self.root = os.path.join(SCRATCH, self.id().rsplit(".", 1)[-1])
        shutil.rmtree(self.root, ignore_errors=True)
        write(self.root, SOUND)

    def test_distinct_names_pass(self):
        code, out = run_check(self.root, UNITS)
        self.assertEqual(out, "")
        self.assertEqual(code, 0)

    def test_each_planted_name_is_found(self):
        for path, (text, lines) in PLANTED.items():
            with self.subTest(path=path):
                write(self.root, {path: text})
                code, out = run_check(self.root, UNITS + "lib\t%s\n" % path)
                self.assertEqual(code, 1)
                for line in lines:
                    self.assertIn(line, out.splitlines())
                os.remove(os.path.join(self.root, path))

    def test_each_capture_is_found(self):
        for case, (files, lines) in CAPTURES.items():
            with self.subTest(case=case):
                write(self.root, files)
                sources = "".join("lib\t%s\n" % p for p in files if p.endswith(".cpp"))
                code, out = run_check(self.root, UNITS + sources)
                self.assertEqual(code, 1)
                self.assertEqual(sorted(out.splitlines()[:-1]), sorted(lines))
                for path in files:
                    os.remove(os.path.join(self.root, path))


if __name__ == "__main__":
    SCRATCH = os.path.abspath(sys.argv.pop(1))
    os.makedirs(SCRATCH, exist_ok=True)
    unittest.main()
