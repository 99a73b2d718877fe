"""Names in the title block and the PDF of a specification, as printed.

title_block_names_test.py LAYOUTS Z5SAMPLE Z5VIEW ZDWPRINT SCRATCH

Writes the sample specification under names in several scripts (and one of
bytes that are no UTF-8), prints each with "z5view -p" and zdwprint and reads
the PDFs with pdftotext and pdfinfo: the title block's file name cell shows
the name as written, "?" only for what the code page of stored texts lacks,
within the cell (condensed, and shortened with an ellipsis when even that is
not enough); the PDF's Title is the name in UTF-8. The narrow columns' texts
stay within their columns, clear of the lines. A drawing written from a
program folder whose name the code page cannot hold says which stored name
lost letters.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "text", "documents"))
import pgm_ink  # noqa: E402

MM = 72 / 25.4
# The file name cell of the specification's title block on the page (mm):
# the block's bottom right corner on the frame's (205, 292), the cell 50 mm
# wide and 9 mm high at its bottom right.
CELL = (155.0, 283.0, 205.0, 292.0)
LONG = "Очень длинное имя спецификации изделия номер сорок два.zsp"
# (file name, what the cell shows; None: a shortened form of the name)
NAMES = [
    ("Спецификация.zsp", "Спецификация.zsp"),
    ("Café Ωmega.zsp", "Caf? ?mega.zsp"),
    ("日本.zsp", "??.zsp"),
    (os.fsdecode(b"caf\xe9 \xff.zsp"), "caf? ?.zsp"),
    ("Спецификация изделия.zsp", "Спецификация изделия.zsp"),  # condensed only
    (LONG, None),
]


def words(pdf, page=1):
    """(x0, y0, x1, y1 in mm, text) of the words of a page."""
    out = subprocess.run(["pdftotext", "-bbox", "-enc", "UTF-8", "-f", str(page), "-l", str(page), pdf, "-"],
                         check=True, capture_output=True, text=True).stdout
    return [(float(a) / MM, float(b) / MM, float(c) / MM, float(d) / MM, t.replace("&amp;", "&"))
            for a, b, c, d, t in re.findall(
                r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', out)]


def title_of(pdf):
    out = subprocess.run(["pdfinfo", "-enc", "UTF-8", pdf], check=True, capture_output=True).stdout
    m = re.search(rb"^Title:\s*(.*)$", out, re.M)
    return m.group(1).decode("utf-8", "replace") if m else None


def name_cell(pdf):
    """The words on the file name cell's row, right of the block's middle."""
    row = [w for w in words(pdf) if w[1] > CELL[1] - 1 and w[3] < CELL[3] + 1 and w[0] > 140]
    return " ".join(w[4] for w in row), row


def check_name(pdf, name, shown, failures):
    text, row = name_cell(pdf)
    if shown is not None and text != shown:
        failures.append("%s: the cell shows %r, not %r" % (pdf, text, shown))
    if shown is None and not (text.startswith("Очень") and "…" in text and text.endswith(".zsp")):
        failures.append("%s: the long name shows as %r" % (pdf, text))
    for x0, _, x1, _, w in row:
        if x0 < CELL[0] or x1 > CELL[2]:
            failures.append("%s: %r runs from %.2f to %.2f mm, out of its cell" % (pdf, w, x0, x1))
    title = title_of(pdf)
    expected = os.path.basename(name).encode("utf-8", "surrogateescape").decode("utf-8", "replace")
    if title != expected:
        failures.append("%s: the PDF's Title is %r, not %r" % (pdf, title, expected))


def check_columns(pdf, failures):
    """The narrow columns' titles and the format "A4" within their columns,
    clear of the lines (which are up to 0.35 mm each side of their place)."""
    columns = {"Формат": (20, 26), "Зона": (26, 32), "Поз.": (32, 40), "A4": (20, 26)}
    seen = set()
    for x0, _, x1, _, w in words(pdf):
        if w in columns:
            seen.add(w)
            left, right = columns[w]
            if x0 < left + 0.35 or x1 > right - 0.35:
                failures.append("%s: %r from %.2f to %.2f mm, not clear inside %s" % (pdf, w, x0, x1, columns[w]))
    if seen != set(columns):
        failures.append("%s: not found: %s" % (pdf, set(columns) - seen))


def check_program_folder(sample, scratch, failures):
    """z5sample run from a folder "日本bin" that holds the layout library."""
    bin_dir = os.path.dirname(os.path.abspath(sample))
    folder = os.path.join(scratch, "日本bin")
    os.makedirs(folder)
    for f in os.listdir(bin_dir):
        if f.endswith(".so") or f in ("z5sample", "zorven.lyt"):
            shutil.copy2(os.path.join(bin_dir, f), folder)
    doc = os.path.join(scratch, "jp.zdr")
    r = subprocess.run([os.path.join(folder, "z5sample"), doc], capture_output=True, timeout=120)
    said = r.stderr.decode("utf-8", "replace")
    if r.returncode != 0 or "日本bin/zorven.lyt" not in said or "1251" not in said:
        failures.append("z5sample from 日本bin: exit %d, %r" % (r.returncode, said))


def main():
    layouts, sample, viewer, printer, scratch = sys.argv[1:6]
    if not shutil.which("pdftotext") or not shutil.which("pdfinfo"):
        print("pdftotext or pdfinfo is missing: skipped")
        return 77
    lib = pgm_ink.fresh_scratch_with_layouts(layouts, scratch)
    if lib is None:
        return 77
    env = pgm_ink.headless_env(scratch)
    failures = []
    for i, (name, shown) in enumerate(NAMES):
        folder = os.path.join(scratch, str(i))
        os.makedirs(folder)
        doc = os.path.join(folder, name)
        subprocess.run([sample, "--layouts", lib, doc], check=True, env=env, timeout=120)
        subprocess.run([viewer, "-p", doc], check=True, env=env, timeout=120, capture_output=True)
        tool = os.path.join(folder, "tool.pdf")
        subprocess.run([printer, doc, tool], check=True, env=env, timeout=120, capture_output=True)
        for pdf in (os.path.splitext(doc)[0] + ".pdf", tool):
            check_name(pdf, name, shown, failures)
        if i == 0:
            check_columns(tool, failures)
    check_program_folder(sample, scratch, failures)
    for f in failures:
        print("FAIL:", f)
    if not failures:
        print("ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
