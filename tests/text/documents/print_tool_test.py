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


def title_block_cells(pdf, scratch):
    """The labels "Лист" and "Листов" stand inside their cells, and the page
    number and page count beside them on the labels' base line."""
    dpi = 200
    subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", "-f", "1", "-l", "1", "-singlefile", pdf,
                    os.path.join(scratch, "fine")], check=True)
    img = read_pgm(os.path.join(scratch, "fine.pgm"))
    # The title block's cells on the page (mm from the top left): the table
    # of 185 x 55 mm stands in the frame's bottom right corner (205, 292).
    def cell(left, bottom, right, top):
        return (20 + left, 292 - top, 20 + right, 292 - bottom)

    rows = [(cell(117, 27, 155, 40), cell(155, 27, 185, 40)), (cell(117, 14, 155, 27), cell(155, 14, 185, 27))]
    inset = 0.5  # clear of the cell lines
    for label_cell, value_cell in rows:
        boxes = []
        for c in (label_cell, value_cell):
            inner = (c[0] + inset, c[1] + inset, c[2] - inset, c[3] - inset)
            box = pgm_ink.ink_box(img, *inner, dpi)
            assert box, ("no text in the cell", c)
            # Ink that reaches the inner box's edge runs into the cell's lines.
            assert box[0] > inner[0] + 0.1 and box[2] < inner[2] - 0.1, ("text runs into the cell's sides", c, box)
            assert box[1] > inner[1] + 0.1 and box[3] < inner[3] - 0.1, ("text runs into the cell's top or bottom", c, box)
            boxes.append(box)
        # Base line: the bottom of the ink (no descenders in these texts).
        assert abs(boxes[0][3] - boxes[1][3]) < 0.3, ("label and value on different base lines", boxes)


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
    title_block_cells(pdf, scratch)
    # Text on the text pages only.
    texts = [ink(read_pgm(p), 40, 30, 150, 180) for p in pages]
    assert all(t > 100 for t in texts[:3]) and texts[3] == 0, texts
    unreadable(printer, scratch, doc)
    unwritable(printer, scratch, doc)
    sample_help(sample, scratch)
    print("ok")
    return 0


def unreadable(printer, scratch, doc):
    """Files that cannot be printed: the message names the file and why."""
    with open(doc, "rb") as f:
        whole = f.read()
    os.makedirs(os.path.join(scratch, "folder.zdw"))
    files = {
        "empty.zdw": b"",
        "other.zdw": b"plain text, not a document",
        "cut.zdw": whole[: len(whole) // 3],
    }
    for name, data in files.items():
        with open(os.path.join(scratch, name), "wb") as f:
            f.write(data)
    cases = [
        ("missing.zdw", "no such file"),
        ("folder.zdw", "is a folder"),
        ("empty.zdw", "is empty"),
        ("other.zdw", "not a document of this system"),
        ("cut.zdw", "damaged"),
    ]
    for name, reason in cases:
        path = os.path.join(scratch, name)
        out = os.path.join(scratch, name + ".pdf")
        run = subprocess.run([printer, path, out], capture_output=True, text=True, timeout=60)
        assert run.returncode == 1, (name, run.returncode)
        assert run.stderr == "zdwprint: cannot read %s: %s\n" % (path, reason), run.stderr
        assert not os.path.exists(out), out



def unwritable(printer, scratch, doc):
    """A PDF that cannot be written: the message names it and why."""
    os.makedirs(os.path.join(scratch, "out.pdf"), exist_ok=True)
    cases = [
        (os.path.join(scratch, "nofolder", "o.pdf"), "no such folder"),
        (os.path.join(doc, "o.pdf"), "no such folder"),  # below a file
        (os.path.join(scratch, "out.pdf"), "is a folder"),
    ]
    if os.geteuid() != 0:  # the superuser writes anywhere
        locked = os.path.join(scratch, "locked")
        os.makedirs(locked, exist_ok=True)
        os.chmod(locked, 0o555)
        cases.append((os.path.join(locked, "o.pdf"), "no permission to write in its folder"))
    for out, reason in cases:
        run = subprocess.run([printer, doc, out], capture_output=True, text=True, timeout=60)
        assert run.returncode == 1, (out, run.returncode)
        assert run.stderr == "zdwprint: cannot print to %s: %s\n" % (out, reason), run.stderr


def sample_help(sample, scratch):
    """The sample maker's help prints the usage and writes nothing; a switch
    it does not know is refused."""
    before = sorted(os.listdir(scratch))
    for switch in ("--help", "-h"):
        run = subprocess.run([sample, switch], capture_output=True, text=True, timeout=60, cwd=scratch)
        assert run.returncode == 0 and run.stdout.startswith("usage: z5sample"), run
    run = subprocess.run([sample, "--frobnicate", "x.zdr"], capture_output=True, text=True, timeout=60, cwd=scratch)
    assert run.returncode == 2 and run.stderr.startswith('z5sample: unknown switch "--frobnicate"\nusage: z5sample'), run
    assert sorted(os.listdir(scratch)) == before, sorted(set(os.listdir(scratch)) ^ set(before))


if __name__ == "__main__":
    sys.exit(main())
