"""The viewer's "-p" on a text document and a specification.

print_documents_test.py LAYOUTS Z5SAMPLE Z5VIEW ZDWPRINT SCRATCH

Writes our layout library, the sample text document and specification,
prints each with "z5view -p" (no display) and with zdwprint, renders every
page of both PDFs with pdftoppm and finds the same pages: as many, and each
pair the same pixels, with the frame and title block inked on every page.
"""
import glob
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "text", "documents"))
import pgm_ink  # noqa: E402
from pgm_ink import read_pgm  # noqa: E402

DPI = 50


def render(pdf, stem):
    subprocess.run(["pdftoppm", "-r", str(DPI), "-gray", pdf, stem], check=True)
    return sorted(glob.glob(stem + "-*.pgm"))


def main():
    layouts, sample, viewer, printer, scratch = sys.argv[1:6]
    lib = pgm_ink.fresh_scratch_with_layouts(layouts, scratch)
    if lib is None:
        return 77
    # Both programs read the same fresh options.
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["XDG_CONFIG_HOME"] = os.path.join(scratch, "config")
    env["XDG_DATA_HOME"] = os.path.join(scratch, "config", "data")
    for name, pages in (("text", 4), ("spec", 2)):
        ext = ".zdw" if name == "text" else ".zsp"
        doc = os.path.join(scratch, name + ext)
        subprocess.run([sample, "--layouts", lib, doc], check=True, env=env)
        subprocess.run([printer, doc, os.path.join(scratch, name + "-tool.pdf")], check=True, env=env)
        # The viewer prints beside the document, under its name.
        subprocess.run([viewer, "-p", doc], check=True, env=env, timeout=120)
        viewed = render(os.path.join(scratch, name + ".pdf"), os.path.join(scratch, name + "-viewer"))
        tool = render(os.path.join(scratch, name + "-tool.pdf"), os.path.join(scratch, name + "-tool"))
        assert len(viewed) == pages, (name, viewed)
        assert len(tool) == pages, (name, tool)
        for a, b in zip(viewed, tool):
            img = read_pgm(a)
            assert img == read_pgm(b), (a, b)
            # The frame line 20 mm from the left edge, the title block at the
            # bottom.
            assert pgm_ink.ink(img, 19, 100, 21.5, 200, DPI) > 10, a
            assert pgm_ink.ink(img, 21, 250, 204, 291, DPI) > 50, a
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
