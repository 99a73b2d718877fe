#!/usr/bin/env python3
"""Shows the runner of the random tables (property_seeds.py) reading lists of
seeds, finding the tables in a scratch tree and telling a passed run from a
failed check, a crash and a hang, seed by seed; then that it finds every table
of the real tests in the build's programs and runs one on two seeds.

    property_seeds_test.py <scratch folder> <source tree> <build's bin folder>
"""

import os
import shutil
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
RUNNER = os.path.join(HERE, "property_seeds.py")
sys.path.insert(0, HERE)
import property_seeds  # noqa: E402

SCRATCH = SOURCE = BIN = None

# Two tables (one with a fixture), a test without a seed, and a seeded helper
# above every test, which no table owns.
TABLES = """#include "support.h"
static uint64_t HelperSeed() { return PropertySeed(3); }

TEST(Demo, Table) {
    Generator gen(PropertySeed(11));
}

TEST(Demo, Plain) {
    // PropertySeed(12) in a comment makes no table.
}

TEST_F(DemoFixture, Other) {
    for (int i = 0; i < 3; ++i) Check(PropertySeed(13), i);
}
"""

# A test program of the scratch tree: by the seed, it passes (1), fails a
# check (2), crashes (3) or hangs (4).
PROGRAM = r"""#!/bin/sh
case "$1" in
--gtest_list_tests)
  printf 'Demo.\n  Table\n  Plain\nDemoFixture.\n  Other\n'; exit 0;;
--gtest_filter=*)
  name=${1#--gtest_filter=};;
*) exit 64;;
esac
echo "[==========] Running 1 test from 1 test suite."
echo "[ RUN      ] $name"
case "$Z5_PROPERTY_SEED" in
1) ;;
2) echo "/somewhere/demo_test.cpp:5: Failure"; echo "Expected: (off) <= (1e-9), actual: 0.5 vs 1e-9"
   echo "/somewhere/demo_test.cpp:7: Failure"; echo "Value of: found"
   echo "[  FAILED  ] $name (1 ms)"; echo "[==========] 1 test from 1 test suite ran. (1 ms total)"; exit 1;;
3) kill -SEGV $$;;
4) sleep 60;;
esac
echo "[       OK ] $name (1 ms)"
echo "[==========] 1 test from 1 test suite ran. (1 ms total)"
echo "[  PASSED  ] 1 test."
"""


def run(*args):
    return subprocess.run([sys.executable, RUNNER, *args], capture_output=True, text=True)


class Seeds(unittest.TestCase):
    def test_lists_and_ranges(self):
        cases = [("20001-20003", [20001, 20002, 20003]),
                 ("13001,13005, 13010-13011", [13001, 13005, 13010, 13011]),
                 ("7 7 6-8", [7, 6, 8]),
                 ("0", [0]),
                 ("18446744073709551615", [2**64 - 1])]
        for text, seeds in cases:
            with self.subTest(text=text):
                self.assertEqual(property_seeds.parse_seeds(text), seeds)

    def test_bad_lists(self):
        for text in ["", "12-", "a-b", "20-10", "-5", "1.5", "18446744073709551616", "1-2000000"]:
            with self.subTest(text=text), self.assertRaises(property_seeds.Error):
                property_seeds.parse_seeds(text)

    def test_seeds_said_as_ranges(self):
        self.assertEqual(property_seeds.format_seeds([1, 2, 3, 7, 9, 10]), "1-3 7 9-10")


class ScratchTree(unittest.TestCase):
    def setUp(self):
        self.root = os.path.join(SCRATCH, self.id().rsplit(".", 1)[1])
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(os.path.join(self.root, "src/tests/demo/part"))
        os.makedirs(os.path.join(self.root, "bin"))
        with open(os.path.join(self.root, "src/tests/demo/part/demo_test.cpp"), "w") as f:
            f.write(TABLES)
        program = os.path.join(self.root, "bin/demo_part_tests")
        with open(program, "w") as f:
            f.write(PROGRAM)
        os.chmod(program, 0o755)
        self.out = os.path.join(self.root, "out")

    def runner(self, seeds, *more):
        return run("--source", os.path.join(self.root, "src"), "--bin", os.path.join(self.root, "bin"),
                   "--out", self.out, "--jobs", "4", "--timeout", "3", *more, seeds)

    def test_finds_the_tables_and_their_program(self):
        done = self.runner("1", "--list")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stdout.splitlines(), [
            "demo_part_tests\tDemo.Table\ttests/demo/part/demo_test.cpp:5",
            "demo_part_tests\tDemoFixture.Other\ttests/demo/part/demo_test.cpp:13"])
        self.assertIn("demo_test.cpp:2: a seed asked for outside a test", done.stderr)
        done = run("--source", os.path.join(self.root, "src"), "--targets", "1")
        self.assertEqual(done.stdout.strip(), "demo_part_tests")

    def test_passes_when_every_run_passes(self):
        done = self.runner("1")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("0 of 2 runs failed", done.stdout)

    def test_tells_each_failing_seed_and_how(self):
        done = self.runner("1-4,1")
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        with open(os.path.join(self.out, "summary.txt")) as f:
            self.assertEqual(f.read(), done.stdout[done.stdout.index("random tables over"):])
        rows = [line.split() for line in done.stdout.splitlines() if line.startswith("demo_part_tests")]
        # program, table, runs, failed, crashed, timed out
        self.assertEqual([row[:6] for row in rows],
                         [["demo_part_tests", "Demo.Table", "4", "1", "1", "1"],
                          ["demo_part_tests", "DemoFixture.Other", "4", "1", "1", "1"]])
        with open(os.path.join(self.out, "failures.tsv")) as f:
            failed = [line.rstrip("\n").split("\t") for line in f][1:]
        self.assertEqual([row[:5] for row in failed], [
            ["demo_part_tests", "Demo.Table", "2", "failed", "2"],
            ["demo_part_tests", "Demo.Table", "3", "crash", "0"],
            ["demo_part_tests", "Demo.Table", "4", "timeout", "0"],
            ["demo_part_tests", "DemoFixture.Other", "2", "failed", "2"],
            ["demo_part_tests", "DemoFixture.Other", "3", "crash", "0"],
            ["demo_part_tests", "DemoFixture.Other", "4", "timeout", "0"]])
        self.assertEqual(failed[0][5], "demo_test.cpp:5: Expected: (off) <= (1e-9), actual: 0.5 vs 1e-9")
        self.assertTrue(failed[1][5].startswith("signal 11"), failed[1][5])
        self.assertEqual(failed[2][5], "still running after 3 s")
        self.assertIn("6 of 8 runs failed (2 failed, 2 crashed, 2 timed out)", done.stdout)
        log = os.path.join(self.out, "logs/demo_part_tests/Demo.Table/2.log")
        with open(log) as f:
            self.assertIn("Value of: found", f.read())
        self.assertFalse(os.path.exists(os.path.join(self.out, "logs/demo_part_tests/Demo.Table/1.log")))

    def test_a_table_no_program_holds_is_an_error(self):
        os.rename(os.path.join(self.root, "bin/demo_part_tests"), os.path.join(self.root, "bin/other_tests"))
        done = self.runner("1", "--list")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertTrue(done.stdout.startswith("other_tests\tDemo.Table"), done.stdout)
        os.remove(os.path.join(self.root, "bin/other_tests"))
        done = self.runner("1")
        self.assertEqual(done.returncode, 2)
        self.assertIn("holds: Demo.Table (tests/demo/part/demo_test.cpp:5)", done.stderr)

    def test_bad_seeds_and_no_table_are_errors(self):
        done = self.runner("9-1")
        self.assertEqual(done.returncode, 2)
        self.assertIn("runs backwards", done.stderr)
        done = self.runner("1", "--tables", "Nothing")
        self.assertEqual(done.returncode, 2)
        self.assertIn("no random table matches 'Nothing'", done.stderr)


class RealTables(unittest.TestCase):
    def test_every_table_is_in_a_program_and_one_runs(self):
        out = os.path.join(SCRATCH, "real")
        done = run("--source", SOURCE, "--bin", BIN, "--out", out, "--list", "1")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, "")
        self.assertGreater(len(done.stdout.splitlines()), 0)
        # The table's own seed, which the suite holds passing: a fresh seed
        # would tell the state of the kernel, not of the runner.
        done = run("--source", SOURCE, "--bin", BIN, "--out", out, "--jobs", "2",
                   "--tables", r"^ContactProperty\.", "7103")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("0 of 1 runs failed", done.stdout)


if __name__ == "__main__":
    SCRATCH, SOURCE, BIN = (os.path.abspath(a) for a in sys.argv[1:4])
    shutil.rmtree(SCRATCH, ignore_errors=True)
    os.makedirs(SCRATCH)
    unittest.main(argv=sys.argv[:1] + sys.argv[4:], verbosity=2)
