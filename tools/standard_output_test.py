"""The standard output as the target of every writer that can write there:
"/dev/stdout" with the standard output a pipe carries the file alone, byte
for byte what the same writer puts in a file on the disk (a PDF's creation
time aside; a document or a model, stamped with the moment it was made, as
long as that file and differing in at most the few bytes of its time
stamps), and what the writer says of it ("a.zdw: printed to
/dev/stdout", the lines of a rendered text) goes to the standard error. The
viewer's "-p" does the same with the printer's file set to "/dev/stdout",
and with a print command that writes the PDF on the standard output.

standard_output_test.py SCRATCH NAME=PROGRAM...
"""
import os
import re
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
from tool_inputs import make_inputs  # noqa: E402

scratch = os.path.abspath(sys.argv[1])
tools = dict(arg.split("=", 1) for arg in sys.argv[2:])
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
failures = []


def run(name, *arguments, config="config"):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.update(XDG_CONFIG_HOME=os.path.join(scratch, config), XDG_RUNTIME_DIR=os.path.join(scratch, "run"))
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return subprocess.run([tools[name], *arguments], cwd=scratch, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=300)


def contents(path):
    with open(path, "rb") as f:
        return f.read()


def comparable(data):
    """The bytes of a file as compared: a PDF without its creation time."""
    return re.sub(rb"/(CreationDate|ModDate) \(D:[^)]*\)", rb"/\1 ()", data)


# Inputs: a model, a text document and a specification, a rich text, a
# script for the drawing preparation.
inputs = make_inputs(run, tools, scratch)

# The writer, its command line with the target as {}, the suffix of the file
# on the disk, the inputs it needs and what it says on the standard error
# when the file goes to the standard output.
cases = [
    ("layouts", ["{}"], ".lyt", [], None),
    ("z5tolmake", ["{}"], ".tol", [], None),
    ("stepmake", ["{}", "grid:2,2"], ".step", [], None),
    ("richtext", ["sample", "{}"], ".zdw", [], None),
    ("richtext", ["programs", "{}"], ".bin", [], None),
    ("richtext", ["render", "{text}", "{}"], ".png", ["text"], b"line 0 gabarit"),
    ("richtext", ["render", "{text}", os.path.join(scratch, "r.png"), "--pdf", "{}"], ".pdf", ["text"],
     b"page\nline 0 gabarit"),
    ("flatproject", ["{model}", "1", "0", "{}"], ".png", ["model"], b"visible "),
    ("zdwprint", ["{zdw}", "{}"], ".pdf", ["zdw"], b": printed to /dev/stdout\n"),
    ("zdwprint", ["{zsp}", "{}"], ".pdf", ["zsp"], b": printed to /dev/stdout\n"),
    ("predraft-host", ["{model}", "--script", "{script}", "-o", "{}"], ".zdr", ["model"], b"/dev/stdout: "),
    # A name without the suffix of a text or a specification is a drawing's.
    ("z5sample", ["{}"], ".zdr", [], None),
]
# The kinds of file stamped with the moment they were made.
stamped = {".zdr", ".zdw", ".step"}


def arguments(template, target):
    return [a.format(target, **inputs) for a in template]


def compare(what, on_disk, piped, stamps=False):
    if stamps and len(on_disk) == len(piped) and sum(a != b for a, b in zip(on_disk, piped)) <= 64:
        return None
    if comparable(on_disk) != comparable(piped):
        differ = sum(a != b for a, b in zip(on_disk, piped))
        return (f"{what}: the standard output carried {len(piped)} bytes, the file {len(on_disk)} "
                f"({differ} differing)")
    return None


for name, template, suffix, needs, said in cases:
    if name not in tools:
        continue
    what = f"{name} {' '.join(template)}"
    if any(n not in inputs for n in needs):
        failures.append(f"{what}: the input {needs} could not be made")
        continue
    target = os.path.join(scratch, "out" + suffix)
    r = run(name, *arguments(template, target))
    p = run(name, *arguments(template, "/dev/stdout"))
    if r.returncode != 0 or p.returncode != 0:
        wrong = (f"{what}: exit {r.returncode} to a file, {p.returncode} to /dev/stdout: "
                 f"{r.stderr[-200:]!r} {p.stderr[-200:]!r}")
    elif said and said not in p.stderr:
        wrong = f"{what}: the standard error does not say {said!r}: {p.stderr[-300:]!r}"
    else:
        wrong = compare(what, contents(target), p.stdout, suffix in stamped)
    if wrong:
        failures.append(wrong)

# The viewer's "-p" with the printer's file set to the standard output: the
# PDF alone there, "printed to /dev/stdout" on the standard error; and the
# same through a print command that writes the PDF on the standard output it
# shares with the viewer.
if "z5view" in tools and "zdr" in inputs:
    printers = (("disk", "File", os.path.join(scratch, "viewer.pdf")), ("piped", "File", "/dev/stdout"),
                ("command", "Command", "cat"))
    for config, value, printer in printers:
        hive = os.path.join(scratch, config, "z5view", "registry")
        os.makedirs(hive, exist_ok=True)
        with open(os.path.join(hive, "user.reg"), "w") as f:
            f.write(f'; z5view registry hive, format 1\n\n[Software\\ORVEX\\Viewer\\Printer]\n'
                    f'"{value}"=sz:"{printer}"\n')
    r = run("z5view", "-p", inputs["zdr"], config="disk")
    for config, said in (("piped", b": printed to /dev/stdout\n"), ("command", b': printed by "cat"\n')):
        what = f"z5view -p ({config})"
        p = run("z5view", "-p", inputs["zdr"], config=config)
        if r.returncode != 0 or p.returncode != 0:
            wrong = (f"{what}: exit {r.returncode} to a file, {p.returncode} here: "
                     f"{r.stderr[-200:]!r} {p.stderr[-200:]!r}")
        elif said not in p.stderr:
            wrong = f"{what}: the standard error does not say where it printed: {p.stderr[-300:]!r}"
        else:
            wrong = compare(what, contents(os.path.join(scratch, "viewer.pdf")), p.stdout)
        if wrong:
            failures.append(wrong)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("every writer's file alone on the standard output, as on the disk")
