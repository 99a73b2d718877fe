#!/usr/bin/env python3
"""Shows the layer check failing on planted upward includes and links in a
scratch tree, and passing once they are gone.

    layer_check_test.py <scratch folder>
"""

import os
import shutil
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CHECK = os.path.join(HERE, "layer_check.py")
SCRATCH = None


def write(root, path, text):
    path = os.path.join(root, path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def run_check(root, links=None):
    command = [sys.executable, CHECK, "--source", root]
    if links:
        command += ["--links", links]
    done = subprocess.run(command, capture_output=True, text=True)
    return done.returncode, done.stdout


# Includes that keep to the order, in every kind of layer.
SOUND = {
    "platform/kernel/k.h": "#pragma once\n#include <vector>\n",
    "storage/s.h": '#pragma once\n#include "platform/kernel/k.h"\n',
    "storage/containers/c.h": '#pragma once\n#include "storage/s.h"\n',
    "system/sys.cpp": '#include "storage/containers/c.h"\n#include "sys.h"\n',
    "system/sys.h": "#pragma once\n",
    "gui/g.h": '#include "system/sys.h"\n',
    "documents/d.h": '#include "gui/g.h"\n',
    "geometry/curves/c.h": '#include "storage/s.h"\n',
    "geometry/splines/s.h": '#include "geometry/curves/c.h"\n',
    "geometry/contours/k.h": '#include "geometry/splines/s.h"\n',
    "text/engine/e.h": '#include "documents/d.h"\n',
    "text/documents/t.h": '#include "text/engine/e.h"\n',
    "drawing/model/m.h": '#include "geometry/contours/k.h"\n#include "text/documents/t.h"\n',
    "drawing/dimensions/dim.h": '#include "drawing/model/m.h"\n',
    "viewer/main.cpp": '#include "documents/d.h"\n',
    "predraft/p.cpp": '#include "drawing/dimensions/dim.h"\n#include "viewer/main.cpp"\n',
    "tests/gui/g_test.cpp": '#include "predraft/p.cpp"\n',
}

# Each planted include, with the line the check must name.
PLANTED = {
    "system/opt.cpp": ("// settings\n#include \"gui/g.h\"\n", 'system/opt.cpp:2: #include "gui/g.h"'),
    "storage/up.h": ("#  include <documents/d.h>\n", "storage/up.h:1: #  include <documents/d.h>"),
    "geometry/curves/up.cpp": ('#include "geometry/splines/s.h"\n', 'geometry/curves/up.cpp:1: #include "geometry/splines/s.h"'),
    "geometry/splines/up.cpp": ('#include "../contours/k.h"\n', 'geometry/splines/up.cpp:1: #include "../contours/k.h"'),
    "geometry/contours/gui.cpp": ('#include "gui/g.h"\n', 'geometry/contours/gui.cpp:1: #include "gui/g.h"'),
    "text/engine/up.cpp": ('#include "text/documents/t.h"\n', 'text/engine/up.cpp:1: #include "text/documents/t.h"'),
    "drawing/model/up.cpp": ('#include "drawing/dimensions/dim.h"\n', 'drawing/model/up.cpp:1: #include "drawing/dimensions/dim.h"'),
    "viewer/geo.cpp": ('#include "geometry/curves/c.h"\n', 'viewer/geo.cpp:1: #include "geometry/curves/c.h"'),
    "gui/probe.cpp": ('#include "tests/gui/g_test.cpp"\n', 'gui/probe.cpp:1: #include "tests/gui/g_test.cpp"'),
}

CMAKE_SOUND = """
z5_subsystem(z5_storage DIRS ${CMAKE_CURRENT_SOURCE_DIR}/storage)
z5_subsystem(z5_system DIRS ${CMAKE_CURRENT_SOURCE_DIR}/system LINK z5_storage)
z5_subsystem(z5_gui DIRS ${CMAKE_CURRENT_SOURCE_DIR}/gui LINK z5_system)
z5_subsystem(z5_curves DIRS ${CMAKE_CURRENT_SOURCE_DIR}/geometry/curves LINK z5_storage)
z5_deliverable(z5view01 PARTS z5_storage z5_system z5_gui)
z5_deliverable(z5view02 PARTS z5_curves LINK z5view01)
z5_deliverable(z5view03 LINK z5view01)
"""
CMAKE_PLANTED = """
target_link_libraries(z5_curves PUBLIC z5_gui)
target_link_libraries(z5view02 PUBLIC z5view03)
add_library(z5extra SHARED storage/s.cpp)
"""


def scratch_project(root, planted_links):
    write(root, "storage/s.cpp", "int s() { return 1; }\n")
    write(root, "system/sys.cpp", "int sys() { return 2; }\n")
    write(root, "gui/g.cpp", "int g() { return 3; }\n")
    write(root, "geometry/curves/c.cpp", "int c() { return 4; }\n")
    write(
        root,
        "CMakeLists.txt",
        "cmake_minimum_required(VERSION 3.25)\nproject(scratch LANGUAGES CXX)\n"
        "include(%s/cmake/z5.cmake)\n%s%s"
        "z5_write_link_graph(${CMAKE_BINARY_DIR}/z5_links.tsv)\n"
        % (ROOT, CMAKE_SOUND, CMAKE_PLANTED if planted_links else ""),
    )
    build = os.path.join(root, "build")
    done = subprocess.run(["cmake", "-S", root, "-B", build, "-G", "Ninja"], capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError("scratch project does not configure:\n" + done.stdout + done.stderr)
    return os.path.join(build, "z5_links.tsv")


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.root = os.path.join(SCRATCH, self.id().rsplit(".", 1)[-1])
        shutil.rmtree(self.root, ignore_errors=True)
        for path, text in SOUND.items():
            write(self.root, path, text)

    def test_passes_a_tree_that_keeps_to_the_order(self):
        status, out = run_check(self.root)
        self.assertEqual(status, 0, out)

    def test_names_file_line_and_include_of_every_planted_upward_include(self):
        for path, (text, _) in PLANTED.items():
            write(self.root, path, text)
        status, out = run_check(self.root)
        self.assertEqual(status, 1, out)
        for _, (_, expected) in PLANTED.items():
            self.assertIn(expected, out)
        self.assertEqual(len(out.splitlines()), len(PLANTED), out)

    def test_fails_on_a_source_folder_outside_the_order(self):
        write(self.root, "drawing/sketches/s.cpp", "int s;\n")
        status, out = run_check(self.root)
        self.assertEqual(status, 1, out)
        self.assertIn("drawing/sketches/: a source folder in no layer", out)

    def test_names_every_upward_link_of_the_cmake_targets(self):
        links = scratch_project(self.root, planted_links=True)
        status, out = run_check(self.root, links)
        self.assertEqual(status, 1, out)
        self.assertIn("CMakeLists.txt: z5_curves (geometry/curves) links z5_gui (gui)", out)
        self.assertIn("CMakeLists.txt: z5view02 links z5view03", out)
        self.assertIn("CMakeLists.txt: z5extra: its sources are in no layer", out)
        self.assertEqual(len(out.splitlines()), 3, out)

    def test_passes_targets_that_link_downwards(self):
        links = scratch_project(self.root, planted_links=False)
        status, out = run_check(self.root, links)
        self.assertEqual(status, 0, out)


if __name__ == "__main__":
    SCRATCH = os.path.abspath(sys.argv.pop(1))
    unittest.main()
