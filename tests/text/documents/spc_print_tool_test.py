"""The print tool on the demonstration specification.

spc_print_tool_test.py LAYOUTS Z5SAMPLE ZDWPRINT SCRATCH

Writes our layout library and the sample specification, prints it to PDF and
renders every page with pdftoppm: one PDF page per frame, each with its
frame and title block, and ink on exactly the rows that the pagination
recomputed here from line counts and capacities expects filled.
"""
import glob
import os
import subprocess
import sys

import pgm_ink
from pgm_ink import read_pgm

DPI = 100
CAPACITY = 29          # rows of 8 mm in the specification sheet's line table
TOP = 5 + 15           # the table's top on the frame line, then its header
LEFT, RIGHT = 20, 205  # the line table's edges
COLUMNS = [LEFT + c for c in (0, 6, 12, 20, 90, 153, 163)] + [RIGHT]


def mm(v):
    return int(round(v * DPI / 25.4))


def ink(img, x0, y0, x1, y1):
    return pgm_ink.ink(img, x0, y0, x1, y1, DPI)


def pagination():
    """Filled rows per frame: element 5 holds a two-line fraction, element
    12 (an object element) asks for a new page, every element is one line
    otherwise."""
    lines = [2 if i == 5 else 1 for i in range(40)]
    frames, current = [], 0
    for i, n in enumerate(lines):
        if i == 12 and current:
            frames.append(current)
            current = 0
        for _ in range(n):
            current += 1
            if current == CAPACITY and not (i == len(lines) - 1):
                frames.append(current)
                current = 0
    frames.append(current)
    return frames


def main():
    layouts, sample, printer, scratch = sys.argv[1:5]
    lib = pgm_ink.fresh_scratch_with_layouts(layouts, scratch)
    if lib is None:
        return 77
    doc = os.path.join(scratch, "sample.zsp")
    pdf = os.path.join(scratch, "sample.pdf")
    subprocess.run([sample, "--layouts", lib, doc], check=True)
    subprocess.run([printer, doc, pdf], check=True)
    subprocess.run(["pdftoppm", "-r", str(DPI), "-gray", pdf, os.path.join(scratch, "page")], check=True)
    pages = sorted(glob.glob(os.path.join(scratch, "page-*.pgm")))
    expected = pagination()
    assert len(pages) == len(expected), (len(pages), expected)
    for page, filled in zip(pages, expected):
        img = read_pgm(page)
        # The table's outline and the title block under it.
        assert ink(img, LEFT - 1, TOP - 16, LEFT + 1, TOP + 8 * CAPACITY) > 0, page
        assert ink(img, LEFT, 297 - 5 - 40, RIGHT, 297 - 5) > 0, page
        for row in range(CAPACITY):
            y = TOP + 8 * row
            # Inside the columns, clear of the lines between them.
            inside = sum(ink(img, a + 1, y + 1.5, b - 1, y + 6.5) for a, b in zip(COLUMNS, COLUMNS[1:]))
            if row < filled:
                assert inside > 0, (page, row, inside)
            else:
                assert inside == 0, (page, row, inside)
    print("pages", expected)
    return 0


if __name__ == "__main__":
    sys.exit(main())
