"""Printed PDFs keep their text: a reader finds and copies it as written.

printed_text_test.py LAYOUTS Z5SAMPLE Z5VIEW ZDWPRINT SCRATCH

Writes our layout library and the sample drawing, text document and
specification, prints each with "z5view -p" (no display) and the text
document and specification with zdwprint too, and reads every PDF with
pdftotext: each text the sample stores comes out whole (fits, tolerances,
paragraphs, column titles, cells and title-block cells), and each page of
the specification carries its own title block: designation, name, sheet
number and count, and the file's name.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "text", "documents"))
import pgm_ink  # noqa: E402

SPEC_ELEMENTS = [i for i in range(40) if i not in (0, 20)]

# The texts each sample stores, as its pages show them.
STORED = {
    "drawing.zdr": ["100H7", "(+0,035)", "60H7", "(+0,03)", "160h14(-1)", "+0,080", "62,83", "Ra 3,2", "M8",
                    "120", "100", "Фланец", "Лист 1", "п.1"],
    "text.zdw": ["%d. Paragraph %d on page %d." % (n, n, (n - 1) // 18 + 1) for n in range(1, 55) if n != 3]
    + ["The ratio is", "of the whole.", "ZRV.100.001", "Лист", "Листов 4", "Масштаб"],
    "spec.zsp": ["Формат", "Зона", "Поз.", "Обозначение", "Наименование", "Кол.", "Примечание",
                 "Assembly units", "Standard parts", "Painted", "A4", "ZRV.100.000", "Фланец", "spec.zsp"]
    + ["ZRV.%d" % (100 + i) for i in SPEC_ELEMENTS]
    + ["Part %d" % i for i in SPEC_ELEMENTS if i != 5],
}


def words(pdf, page=None):
    """The words of a PDF (or of one page) with their boxes in points."""
    pages = ["-f", str(page), "-l", str(page)] if page else []
    out = subprocess.run(["pdftotext", "-bbox", "-enc", "UTF-8"] + pages + [pdf, "-"], check=True,
                         capture_output=True, text=True).stdout
    found = []
    for m in re.finditer(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>',
                         out):
        found.append((float(m.group(1)), float(m.group(2)), m.group(5).replace("&amp;", "&")))
    return found


def text_of(pdf):
    out = subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], check=True, capture_output=True,
                         text=True).stdout
    return " ".join(out.split())


def check_spec_title_blocks(pdf, pages):
    """Each page's title block (the bottom 45 mm) names the specification and
    numbers the page among all."""
    mm = 72 / 25.4
    for page in range(1, pages + 1):
        block = [w for x, y, w in words(pdf, page) if y > (297 - 45) * mm]
        for expected in ["ZRV.100.000", "Фланец", "Лист", "Листов", str(page), str(pages), "spec.zsp"]:
            assert expected in block, (pdf, page, expected, block)


def main():
    layouts, sample, viewer, printer, scratch = sys.argv[1:6]
    if not shutil.which("pdftotext"):
        print("pdftotext is missing: skipped")
        return 77
    lib = pgm_ink.fresh_scratch_with_layouts(layouts, scratch)
    if lib is None:
        return 77
    env = pgm_ink.headless_env(scratch)
    missing = []
    for name, stored in STORED.items():
        doc = os.path.join(scratch, name)
        stem = os.path.splitext(doc)[0]
        options = [] if name.endswith(".zdr") else ["--layouts", lib]
        subprocess.run([sample] + options + [doc], check=True, env=env)
        # The viewer prints beside the document, under its name.
        subprocess.run([viewer, "-p", doc], check=True, env=env, timeout=120)
        pdfs = [stem + ".pdf"]
        if not name.endswith(".zdr"):
            pdfs.append(stem + "-tool.pdf")
            subprocess.run([printer, doc, pdfs[-1]], check=True, env=env)
        for pdf in pdfs:
            text = " " + text_of(pdf) + " "
            missing += [(os.path.basename(pdf), s) for s in stored if " " + s + " " not in text]
            if name.endswith(".zsp"):
                check_spec_title_blocks(pdf, 2)
    assert not missing, missing
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
