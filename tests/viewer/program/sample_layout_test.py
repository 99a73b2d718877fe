"""The demonstration drawing as printed: its texts stand clear of each other
and of every line.

sample_layout_test.py Z5SAMPLE Z5VIEW SCRATCH

Writes the demonstration drawing, prints it with the viewer and reads the
page back: the word boxes from pdftotext (a printed text keeps its words
whole), the ink from pdftoppm. No word's body overlaps that of a word of
another text, and no line runs through a text written upright in words on
one line or a character alone (the ink inside them reaches no further than
their box).
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "text", "documents"))
from pgm_ink import read_pgm  # noqa: E402

DPI = 200


def glyph_boxes(pdf):
    """(x0, y0, x1, y1, text) of every word, in points, in the order drawn."""
    out = subprocess.run(["pdftotext", "-bbox", pdf, "-"], check=True, capture_output=True, text=True).stdout
    return [(float(a), float(b), float(c), float(d), t) for a, b, c, d, t in
            re.findall(r'xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)<', out)]


def body(g):
    """The middle of a glyph's box: without the side bearings, the space above
    the capitals and the descent."""
    x0, y0, x1, y1 = g[:4]
    w, h = x1 - x0, y1 - y0
    return (x0 + 0.15 * w, y0 + 0.25 * h, x1 - 0.15 * w, y1 - 0.25 * h)


def meet(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def same_height(a, b):
    return abs((a[3] - a[1]) - (b[3] - b[1])) < 0.05


def on_one_line(a, b):
    return abs(a[1] - b[1]) < 0.05 and same_height(a, b)


def step(a, b):
    return (b[0] - a[0], b[1] - a[1])


def texts(glyphs):
    """Runs of glyphs of one text: glyphs that follow each other on one line,
    or glyphs of one height that advance by the same short step (a turned
    text). A run's glyphs need not be drawn one after another."""
    runs = []
    for i, g in enumerate(glyphs):
        size = g[3] - g[1]
        home = None
        for run in runs:
            last = glyphs[run[-1]]
            if on_one_line(last, g) and -1.0 < g[0] - last[2] < 0.3 * size:
                home = run
                break
            if not same_height(last, g) or on_one_line(last, g):
                continue
            s = step(last, g)
            if len(run) > 1:
                t = step(glyphs[run[-2]], last)
                if abs(t[0] - s[0]) < 0.5 and abs(t[1] - s[1]) < 0.5:
                    home = run
                    break
            elif 0 < abs(s[0]) + abs(s[1]) < 0.8 * size:
                home = run
                break
        if home is None:
            runs.append([i])
        else:
            home.append(i)
    return runs


def main():
    sample, viewer, scratch = sys.argv[1:4]
    if not shutil.which("pdftoppm") or not shutil.which("pdftotext"):
        print("pdftoppm or pdftotext is missing: skipped")
        return 77
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(scratch, "config"))
    env.pop("DISPLAY", None)
    drawing = os.path.join(scratch, "demo.zdr")
    subprocess.run([sample, drawing], check=True, env=env)
    subprocess.run([viewer, "-p", drawing], check=True, env=env)
    pdf = os.path.join(scratch, "demo.pdf")
    glyphs = glyph_boxes(pdf)
    assert len(glyphs) > 25, len(glyphs)
    runs = texts(glyphs)
    run_of = {i: n for n, run in enumerate(runs) for i in run}
    faults = []
    for i in range(len(glyphs)):
        for j in range(i + 1, len(glyphs)):
            if run_of[i] != run_of[j] and meet(body(glyphs[i]), body(glyphs[j])):
                faults.append("%r and %r overlap" % (glyphs[i][4], glyphs[j][4]))

    subprocess.run(["pdftoppm", "-r", str(DPI), "-gray", "-singlefile", pdf, os.path.join(scratch, "page")],
                   check=True)
    w, h, px = read_pgm(os.path.join(scratch, "page.pgm"))
    k = DPI / 72.0

    def dark(x, y):
        return 0 <= x < w and 0 <= y < h and px[y * w + x] < 128

    for run in runs:
        members = [glyphs[i] for i in run]
        upright = len(members) > 1 and all(on_one_line(members[0], g) for g in members)
        if len(members) == 1:
            # A word alone is taken as upright when it is one character higher
            # than wide: a reader gives a turned word the box of its extent
            # along the nearest axis, at its letters' height, which tells it
            # from a level word no better than the ink does.
            x0, y0, x1, y1, word = members[0]
            upright = len(word) == 1 and y1 - y0 > x1 - x0
        if not upright:
            continue
        x0 = int(min(g[0] for g in members) * k) - 1
        y0 = int(min(g[1] for g in members) * k) - 1
        x1 = int(max(g[2] for g in members) * k) + 1
        y1 = int(max(g[3] for g in members) * k) + 1
        margin = 3
        # Ink of the glyphs' bodies, followed through touching dark pixels: a
        # line through the text leads out of the text's box.
        stack = [(x, y) for g in members for x in range(int(body(g)[0] * k), int(body(g)[2] * k) + 1)
                 for y in range(int(body(g)[1] * k), int(body(g)[3] * k) + 1) if dark(x, y)]
        seen = set()
        while stack:
            x, y = stack.pop()
            if (x, y) in seen:
                continue
            seen.add((x, y))
            if x < x0 - margin or x > x1 + margin or y < y0 - margin or y > y1 + margin:
                faults.append("a line runs through %r at %.0f, %.0f mm from the top left" %
                              ("".join(g[4] for g in members), x / k / 72 * 25.4, y / k / 72 * 25.4))
                break
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                if dark(x + dx, y + dy) and (x + dx, y + dy) not in seen:
                    stack.append((x + dx, y + dy))
    for f in faults:
        print(f)
    assert not faults, "%d texts collide" % len(faults)
    print("ok: %d glyphs in %d texts" % (len(glyphs), len(runs)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
