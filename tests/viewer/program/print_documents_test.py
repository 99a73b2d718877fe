"""The viewer's "-p" on a text document and a specification.

print_documents_test.py LAYOUTS Z5SAMPLE Z5VIEW ZDWPRINT SCRATCH FIXTURES

Writes our layout library, the sample text document and specification,
prints each with "z5view -p" (no display) and with zdwprint, renders every
page of both PDFs with pdftoppm and finds the same pages: as many, and each
pair the same pixels, with the frame and title block inked on every page.
Both say where they printed; documents of one name and two kinds keep their
PDFs apart; specifications whose form or page format is not in their
library (FIXTURES) never come out as empty pages.
"""
import glob
import os
import shutil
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
    env = pgm_ink.headless_env(scratch)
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
    print_runs_say_where(sample, viewer, printer, lib, scratch, env)
    forms_not_in_the_library(viewer, printer, sys.argv[6], scratch, env)
    print("ok")
    return 0


def title(pdf):
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    return next(line.split(":", 1)[1].strip() for line in info.splitlines() if line.startswith("Title:"))


def print_runs_say_where(sample, viewer, printer, lib, scratch, env):
    """Each print names its PDF on the output; a text document and a
    specification of one name print to PDFs of their own, titled with the
    file name only."""
    folder = os.path.join(scratch, "same")
    os.makedirs(folder)
    for ext in (".zdw", ".zsp"):
        subprocess.run([sample, "--layouts", lib, os.path.join(folder, "a" + ext)], check=True, env=env,
                       stdout=subprocess.DEVNULL)
    for ext in (".zdw", ".zsp"):
        run = subprocess.run([viewer, "-p", "a" + ext], capture_output=True, text=True, env=env, cwd=folder,
                             timeout=120)
        assert run.returncode == 0, run
        assert run.stdout == "a%s: printed to a%s.pdf\n" % (ext, ext), run
        assert title(os.path.join(folder, "a%s.pdf" % ext)) == "a" + ext
    assert not os.path.exists(os.path.join(folder, "a.pdf"))
    run = subprocess.run([printer, "a.zdw", "text.pdf"], capture_output=True, text=True, env=env, cwd=folder,
                         timeout=120)
    assert run.returncode == 0 and run.stdout == "a.zdw: printed to text.pdf\n", run
    # A target that cannot be written: the reason, and the file there kept.
    os.makedirs(os.path.join(folder, "into"))
    run = subprocess.run([printer, "a.zdw", "into"], capture_output=True, text=True, env=env, cwd=folder,
                         timeout=120)
    assert run.returncode == 1 and "cannot print to into" in run.stderr and run.stdout == "", run
    assert os.path.isdir(os.path.join(folder, "into"))


def forms_not_in_the_library(viewer, printer, fixtures, scratch, env):
    """A specification whose first form is no specification form of its
    library prints on the library's standard one, with a warning that names
    that form and not its following-page form, which is one; one of a page
    format that is not known is refused with the reason."""
    folder = os.path.join(scratch, "forms")
    os.makedirs(folder)
    for name in ("unknown-form-number.zsp", "page-format-6.zsp"):
        shutil.copy(os.path.join(fixtures, name), folder)
    for program, arguments, pdf in ((viewer, lambda doc: ["-p", doc], "unknown-form-number.pdf"),
                                    (printer, lambda doc: [doc, "tool.pdf"], "tool.pdf")):
        run = subprocess.run([program] + arguments("unknown-form-number.zsp"), capture_output=True, text=True,
                             env=env, cwd=folder, timeout=120)
        assert run.returncode == 0, run
        assert ": the form 0 is no specification form of" in run.stderr, run
        assert "standard specification form 2" in run.stderr and " forms " not in run.stderr, run
        pages = render(os.path.join(folder, pdf), os.path.join(folder, os.path.basename(program)))
        assert pages, pdf
        # The frame is inked: no empty page.
        assert pgm_ink.ink(read_pgm(pages[0]), 19, 100, 21.5, 200, DPI) > 10, pages[0]
        run = subprocess.run([program] + arguments("page-format-6.zsp"), capture_output=True, text=True, env=env,
                             cwd=folder, timeout=120)
        assert run.returncode == 1 and run.stdout == "" and "неизвестный формат листа 6" in run.stderr, run
    assert not os.path.exists(os.path.join(folder, "page-format-6.pdf"))


if __name__ == "__main__":
    sys.exit(main())
