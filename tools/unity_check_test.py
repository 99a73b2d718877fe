#!/usr/bin/env python3
"""Shows the unity name check failing on file-local names declared again in
another file of a library, in a scratch tree, and passing on names that are
distinct or kept in a namespace of their own.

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
}

UNITS = "lib\tlib/wire.cpp\nlib\tlib/frames.cpp\nother\tother/elsewhere.cpp\n"

# Each planted file of lib and the lines the check must print.
PLANTED = {
    # A constant that hides the header's for the sources after it.
    "lib/dde.cpp": ("namespace plat {\nnamespace {\nconstexpr unsigned kMaxPayload = 64 * 1024;\n}\n}\n",
                    ["lib: kMaxPayload is file-local in lib/dde.cpp, lib/wire.h"]),
    # A static function that another file's overload meets, and an
    # enumerator of an unscoped enumeration.
    "lib/parse.cpp": ("namespace plat {\nstatic bool Fits(const char* text) { return text; }\n"
                      "namespace {\nenum Mode { kReply, kOther };\n}\n}\n",
                      ["lib: Fits is file-local in lib/parse.cpp, lib/wire.cpp",
                       "lib: kReply is file-local in lib/parse.cpp, lib/wire.h"]),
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


if __name__ == "__main__":
    SCRATCH = os.path.abspath(sys.argv.pop(1))
    os.makedirs(SCRATCH, exist_ok=True)
    unittest.main()
