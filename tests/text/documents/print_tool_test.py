"""The text-document print tool on the demonstration document.

print_tool_test.py LAYOUTS Z5SAMPLE ZDWPRINT SCRATCH

Writes our layout library, the sample text document of three text pages and
one trailing sheet, prints it to PDF and renders every page with pdftoppm:
one PDF page per document page, each with ink on the frame line and in the
title block, and a page-number cell that differs from page to page.
"""
import glob
import os
import subprocess
import sys

import pgm_ink
from pgm_ink import read_pgm

DPI = 50


def mm(v):
    return int(round(v * DPI / 25.4))


def ink(img, x0, y0, x1, y1):
    return pgm_ink.ink(img, x0, y0, x1, y1, DPI)


def crop(img, x0, y0, x1, y1):
    w, h, px = img
    return b"".join(px[y * w + mm(x0) : y * w + mm(x1)] for y in range(mm(y0), mm(y1)))


def main():
    layouts, sample, printer, scratch = sys.argv[1:5]
    lib = pgm_ink.fresh_scratch_with_layouts(layouts, scratch)
    if lib is None:
        return 77
    doc = os.path.join(scratch, "sample.zdw")
    pdf = os.path.join(scratch, "sample.pdf")
    subprocess.run([sample, "--layouts", lib, doc], check=True)
    subprocess.run([printer, doc, pdf], check=True)
    subprocess.run(["pdftoppm", "-r", str(DPI), "-gray", pdf, os.path.join(scratch, "page")], check=True)
    pages = sorted(glob.glob(os.path.join(scratch, "page-*.pgm")))
    assert len(pages) == 4, pages  # three text pages and the trailing sheet
    numbers = []
    for path in pages:
        img = read_pgm(path)
        # The frame line 20 mm from the left edge, the title block at the
        # bottom right (185 x 55 mm above the frame line's bottom at 292 mm).
        assert ink(img, 19, 100, 21.5, 200) > 10, path
        assert ink(img, 21, 238, 204, 291) > 100, path
        # The page-number cell of the title table.
        numbers.append(crop(img, 171, 253, 204, 266))
        assert ink(img, 171, 253, 204, 266) > 0, path
    assert len(set(numbers)) == len(numbers), "page numbers repeat"
    # Text on the text pages only.
    texts = [ink(read_pgm(p), 40, 30, 150, 180) for p in pages]
    assert all(t > 100 for t in texts[:3]) and texts[3] == 0, texts
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
