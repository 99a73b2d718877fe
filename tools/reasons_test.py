"""The reasons the writers give are those of the failures: with the fault
layer preloaded, an input/output error at each open, write, sync, link,
rename and close on the files of the target's folder, and a full disk at
each write there, makes every writer that fails say "input/output error" or
"the disk is full" and keep the old file; the viewer's "-p" says so of its
PDF, flatproject of its picture written through cairo's own file. richtext
says why its input does not open. A listening socket as the target is told
as a socket by every writer, and stays.

reasons_test.py SCRATCH NAME=PROGRAM... fault-layer=LIBRARY
"""
import concurrent.futures
import os
import shutil
import socket
import stat
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
from tool_inputs import WRITERS, make_inputs  # noqa: E402

scratch = os.path.abspath(sys.argv[1])
tools = dict(arg.split("=", 1) for arg in sys.argv[2:])
layer = tools.pop("fault-layer")
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
failures = []
OLD = b"the old file, which must stay as it is\n"

# The fault layer's kinds of call (tests/support/fault_layer.h).
KINDS = {"write": 0x01, "sync": 0x02, "rename": 0x04, "open": 0x08, "close": 0x10, "link": 0x200}
TEXTS = {"EIO": "input/output error", "ENOSPC": "the disk is full"}
FAULTS = [(kind, "EIO") for kind in KINDS] + [("write", "ENOSPC")]


def run(name, *arguments, cwd=scratch, fault=None):
    """Runs a tool; with `fault` (kinds, n, error, folder) under the fault
    layer, which reports (calls counted, whether it struck)."""
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.update(HOME=scratch, XDG_CONFIG_HOME=os.path.join(scratch, "config"),
               XDG_RUNTIME_DIR=os.path.join(scratch, "runtime"))
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    if fault:
        report = fault[3] + ".report"
        env.update(LD_PRELOAD=layer, Z5_FAULT="%x:%d:%s:%s" % fault, Z5_FAULT_REPORT=report)
        if os.path.exists(report):
            os.remove(report)
    r = subprocess.run([tools[name], *arguments], cwd=cwd, env=env, capture_output=True, text=True,
                       errors="replace", timeout=300)
    r.struck = None
    if fault and os.path.exists(report):
        with open(report) as f:
            r.struck = f.read().split()[1] == "1"
    return r


def fail(what, r, why):
    failures.append(f"{what}: {why}; exit {r.returncode}\n  stderr: {r.stderr[-300:]!r}")


inputs = make_inputs(run, tools, scratch)
# The writers with their inputs; the viewer prints the document beside its
# PDF ({doc}, a copy of the input named after the PDF).
writers = [w for w in WRITERS if w[0] in tools and all(n in inputs for n in w[3])]


def arguments(template, target, doc):
    return [a.format(target, doc=doc, **inputs) for a in template]


def prepare(folder, template, file, needs):
    """A fresh folder with the document the viewer prints in it; the
    document's name, None for a tool."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    if "{doc}" not in template:
        return None
    doc = os.path.join(folder, os.path.splitext(file)[0] + os.path.splitext(inputs[needs[0]])[1])
    shutil.copyfile(inputs[needs[0]], doc)
    return doc


# Each failing call on the target's folder: the old file kept and the true
# reason, or the file written. One writer of each kind of file (the printers
# of documents of other kinds write as they do), four at a time, each in a
# folder of its own.
def sweep(index, writer):
    name, template, file, needs = writer
    what = f"{name} {' '.join(template)} ({file})"
    folder = os.path.join(scratch, f"faults{index}")
    runs = struck = 0
    for kind, error in FAULTS:
        for n in range(1, 100):
            doc = prepare(folder, template, file, needs)
            target = os.path.join(folder, file)
            with open(target, "wb") as f:
                f.write(OLD)
            r = run(name, *arguments(template, target, doc), fault=(KINDS[kind], n, error, folder))
            runs += 1
            said = f"{what}, {error} at {kind} {n}"
            if r.struck is None:
                fail(said, r, "the fault layer did not report")
                break
            if not r.struck:
                if r.returncode != 0:
                    fail(said, r, "failed with no fault")
                break
            struck += 1
            if r.returncode == 0:
                continue
            if TEXTS[error] not in r.stderr:
                fail(said, r, f"not told \"{TEXTS[error]}\"")
            with open(target, "rb") as f:
                if f.read() != OLD:
                    fail(said, r, "the old file changed")
    return runs, struck


kinds = {}
for w in writers:
    kinds.setdefault((w[0], w[1][0], os.path.splitext(w[2])[1]) if w[0] == "richtext" else w[0], w)
with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
    counts = list(pool.map(lambda args: sweep(*args), enumerate(kinds.values())))
runs, struck = sum(c[0] for c in counts), sum(c[1] for c in counts)

# richtext's input: why it does not open.
if "richtext" in tools and "text" in inputs and "model" in inputs:
    folder = os.path.join(scratch, "input")
    os.makedirs(os.path.join(folder, "a folder"))
    text = os.path.join(folder, "text.zdw")
    shutil.copyfile(inputs["text"], text)
    out = os.path.join(scratch, "out.png")
    for what, given, fault, reason in [
        ("an input/output error at its open", text, (KINDS["open"], 1, "EIO", folder), "input/output error"),
        ("no such file", os.path.join(folder, "none.zdw"), None, "no such file"),
        ("a folder", os.path.join(folder, "a folder"), None, "is a folder"),
        ("a model", inputs["model"], None, "not a document of this system"),
    ]:
        for command in (["render", given, out], ["dump", given]):
            r = run("richtext", *command, fault=fault)
            if r.returncode != 1 or f"cannot open {given}: {reason}" not in r.stderr:
                fail(f"richtext {command[0]} of {what}", r, f"not told \"{reason}\"")

# A listening socket as the target: told so, and still a socket.
sockets = 0
folder = os.path.join(scratch, "socket")
for name, template, file, needs in writers:
    doc = prepare(folder, template, file, needs)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    # Bound by a short name: a socket's path is short.
    os.chdir(folder)
    listener.bind(file)
    listener.listen()
    os.chdir(scratch)
    target = os.path.join(folder, file)
    r = run(name, *arguments(template, target, doc))
    listener.close()
    sockets += 1
    if r.returncode == 0 or "it is a socket" not in r.stderr:
        fail(f"{name} {' '.join(template)} onto a socket", r, "not told \"it is a socket\"")
    if not stat.S_ISSOCK(os.lstat(target).st_mode):
        fail(f"{name} {' '.join(template)} onto a socket", r, "the socket was replaced")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{len(kinds)} writers: {runs} runs under the fault layer ({struck} faults struck), {sockets} onto a "
      f"socket, richtext's inputs: every reason the failure's")
