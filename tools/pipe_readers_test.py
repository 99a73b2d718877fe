"""The printers of the command line (zdwprint, z5view -p) onto a pipe: a
print is done, "printed to" said and 0 the exit status, only once the pipe's
reader has taken the whole PDF. A slow reader gets it all and the printer
ends after its last read; a reader that takes 1 KiB and goes (the PDF then
lies whole in the pipe) is told with what it took of how much, exit 1; a
reader that never comes is waited for no longer than the patience (5 s) and
told (the bound allows for the work done before the wait: twice what the
same print onto an ordinary file took); an ordinary file and the null
device are written as ever.

pipe_readers_test.py SCRATCH NAME=PROGRAM... z5view=PROGRAM
"""
import os
import re
import shutil
import subprocess
import sys
import threading
import time

scratch = os.path.abspath(sys.argv[1])
tools = {name: os.path.abspath(path) for name, path in (arg.split("=", 1) for arg in sys.argv[2:])}
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
failures = []
environment = dict(os.environ)
environment.pop("DISPLAY", None)
environment["HOME"] = scratch
environment["XDG_CONFIG_HOME"] = os.path.join(scratch, "config")
environment["XDG_RUNTIME_DIR"] = os.path.join(scratch, "run")
os.makedirs(environment["XDG_RUNTIME_DIR"], mode=0o700)
PATIENCE = 5.0
# How long each printer took onto an ordinary file: the same work as before a
# wait for a reader, so that a slow machine is not taken for a long wait.
ordinary = {}


def sample(*args):
    subprocess.run([tools["z5sample"], *args], cwd=scratch, env=environment, check=True, capture_output=True)


# A text document for zdwprint, a drawing for z5view -p: PDFs more than a pipe holds.
sample("--pages", "100", os.path.join(scratch, "a.zdw"))
sample("--objects", "4000", os.path.join(scratch, "d.zdr"))
# And small ones, whose PDFs a pipe holds whole.
sample("--pages", "2", os.path.join(scratch, "s.zdw"))
sample(os.path.join(scratch, "s.zdr"))


class Reader(threading.Thread):
    """Opens the FIFO (unless `never`), takes `chunk` bytes every `pause` s
    until the end or `most` bytes; keeps when it read last."""

    def __init__(self, fifo, chunk=65536, pause=0.0, most=None):
        super().__init__(daemon=True)
        self.fifo, self.chunk, self.pause, self.most = fifo, chunk, pause, most
        self.got = b""
        self.last = None

    def run(self):
        with open(self.fifo, "rb", buffering=0) as f:
            while self.most is None or len(self.got) < self.most:
                want = self.chunk if self.most is None else min(self.chunk, self.most - len(self.got))
                b = f.read(want)
                if not b:
                    break
                self.got += b
                self.last = time.monotonic()
                time.sleep(self.pause)


def printers(folder, text):
    """Each printer: its name and its command line printing to TARGET."""
    return [
        ("zdwprint", lambda target: [tools["zdwprint"], os.path.join(scratch, text), target]),
        # z5view -p prints beside the document: the printer's file is a FIFO
        # put in place of "d.pdf".
        ("z5view -p", lambda target: [tools["z5view"], "-p", os.path.join(folder, "d.zdr")]),
    ]


def run_case(printer, kind):
    folder = os.path.join(scratch, f"{printer.replace(' ', '_')}-{kind}")
    os.makedirs(folder)
    small = kind == "a pipe whose reader goes"
    shutil.copy(os.path.join(scratch, "s.zdr" if small else "d.zdr"), os.path.join(folder, "d.zdr"))
    command = dict(printers(folder, "s.zdw" if small else "a.zdw"))[printer]
    target = os.path.join(folder, "d.pdf")
    what = f"{printer} onto {kind}"
    if kind == "the null device":
        target = "/dev/null"
        if printer != "zdwprint":
            return  # z5view -p prints beside its document
    reader = None
    if kind.startswith("a pipe"):
        os.mkfifo(target)
        if kind == "a pipe whose reader is slow":
            reader = Reader(target, 32768, 0.2)
        elif kind == "a pipe whose reader goes":
            reader = Reader(target, 1024, 0, 1024)
        if reader:
            reader.start()
    start = time.monotonic()
    p = subprocess.run(command(target), cwd=folder, env=environment, capture_output=True, text=True,
                       errors="replace", timeout=120)
    ended = time.monotonic()
    if reader:
        reader.join(10)
    said = (p.stdout + p.stderr).strip()
    if kind == "a pipe whose reader is slow":
        whole = reader.got.startswith(b"%PDF-") and b"%%EOF" in reader.got[-16:]
        if p.returncode != 0 or "printed to" not in said or not whole:
            failures.append(f"{what}: exit {p.returncode}, {len(reader.got)} bytes read: {said}")
        elif len(reader.got) <= 65536:
            failures.append(f"{what}: the PDF ({len(reader.got)} bytes) fits in a pipe")
        elif reader.last is None or reader.last > ended:
            failures.append(f"{what}: said printed {reader.last - ended:.2f} s before the reader had it all")
    elif kind == "a pipe whose reader goes":
        m = re.search(r"took (\d+) of (\d+) bytes", said)
        if p.returncode == 0 or "printed to" in said or not m or int(m.group(1)) != len(reader.got) \
                or len(reader.got) != 1024:
            failures.append(f"{what}: exit {p.returncode}, the reader took {len(reader.got)} bytes: {said}")
    elif kind == "a pipe that no program reads":
        if p.returncode == 0 or "no program reads it" not in said:
            failures.append(f"{what}: exit {p.returncode}: {said}")
        elif not PATIENCE - 0.5 <= ended - start <= PATIENCE + 10 + 2 * ordinary.get(printer, 0):
            failures.append(f"{what}: told after {ended - start:.1f} s, not after the patience of {PATIENCE} s"
                            f" (onto a file it took {ordinary.get(printer, 0):.1f} s)")
    elif kind == "an ordinary file":
        ordinary[printer] = ended - start
        with open(target, "rb") as f:
            pdf = f.read()
        if p.returncode != 0 or "printed to" not in said or not pdf.startswith(b"%PDF-"):
            failures.append(f"{what}: exit {p.returncode}: {said}")
    elif kind == "the null device":
        if p.returncode != 0 or "printed to /dev/null" not in said:
            failures.append(f"{what}: exit {p.returncode}: {said}")


kinds = ["an ordinary file", "the null device", "a pipe whose reader is slow", "a pipe whose reader goes",
         "a pipe that no program reads"]
for printer in ("zdwprint", "z5view -p"):
    for kind in kinds:
        run_case(printer, kind)

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
