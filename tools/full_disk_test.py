"""Every writer of a file on a disk short of room, and with a folder as target,
on a file system that holds no modes or owners (where bindfs is installed),
on FAT through FUSE (where fusefat and mkfs.vfat are installed; each file
read back after the image is mounted again; also files of names of 150 to
240 letters beside others as long, and every writer on the disk full, where
fusefat refuses a write as not permitted) and on one mounted read-only:
a file is written whole under its name or not at all. At every amount of free
space from none to a little more than the file takes, in steps of 4 KiB: a
writer that says it wrote (exit status 0) leaves the whole file (a PDF that
pdfinfo reads with every page; any other file as long as the one it writes
with room, differing at most in the few bytes of its time stamps); one
that cannot write says why and exits non-zero, the file it was to replace stays
as it was, byte for byte. No other file of the folder changes, and no new file
is left beside it. With room for the file it is written. A folder named as
the target is refused ("is a folder") and stays as it was. Where the file system cannot
hold a mode or an owner (it answers EPERM, as FAT does), every file is
written whole, new or replacing one; where it is
mounted read-only, every writer says so and the old file stays.

The writers are the tools and the viewer's "-p", which prints a drawing, a
text document and a specification to the PDF beside it (the print dialog's
"to a file" prints through the same code).

full_disk_test.py SCRATCH [phase=PHASE] NAME=PROGRAM...

PHASE is one of "disk" (the small disk at every free space, and a folder as
target), "modes" (the file system that holds no modes), "fat" and
"readonly"; without it, all four run. Each is a test of its own in CTest, so
that they run side by side and a failure names its file system.

The disk is a small tmpfs mounted in a user namespace of the test's own; where
such a namespace cannot be made the test is skipped (exit 77).
"""
import errno
import hashlib
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written beside the sources
from tool_inputs import WRITERS, make_inputs  # noqa: E402

SKIP = 77
INSIDE = "--inside"
STEP = 4096

if len(sys.argv) > 1 and sys.argv[1] == INSIDE:
    inside = True
    args = sys.argv[2:]
else:
    inside = False
    args = sys.argv[1:]
scratch = os.path.abspath(args[0])
tools = dict(arg.split("=", 1) for arg in args[1:])
PHASES = ("disk", "modes", "fat", "readonly")
phase = tools.pop("phase", None)
if phase is not None and phase not in PHASES:
    sys.exit(f"unknown phase {phase!r}: one of {', '.join(PHASES)}")
phases = (phase,) if phase else PHASES
disk = os.path.join(scratch, "disk")

if not inside:
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(disk)
    # The same script again, as root of a user and mount namespace of its own.
    if shutil.which("unshare") is None:
        print("skipped: no unshare")
        sys.exit(SKIP)
    probe = subprocess.run(["unshare", "-rm", "true"], capture_output=True)
    if probe.returncode != 0:
        print(f"skipped: no user namespace here ({probe.stderr.decode(errors='replace').strip()})")
        sys.exit(SKIP)
    sys.exit(subprocess.run(["unshare", "-rm", sys.executable, os.path.abspath(__file__), INSIDE, *args]).returncode)

mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", disk], capture_output=True, text=True)
if mounted.returncode != 0:
    print(f"skipped: no tmpfs in the namespace ({mounted.stderr.strip()})")
    sys.exit(SKIP)
if "z5view" in tools and not shutil.which("pdfinfo"):
    print("skipped: no pdfinfo")
    sys.exit(SKIP)

failures = []
OLD = b"the old file, which must stay as it is\n" * 20
home = os.path.join(scratch, "home")
os.makedirs(os.path.join(home, "runtime"), mode=0o700)


def run(name, *arguments, cwd=scratch):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(scratch, "config"),
               XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
    return subprocess.run([tools[name], *arguments], cwd=cwd, env=env, capture_output=True, text=True,
                          errors="replace", timeout=300)


def clear(folder):
    for entry in os.listdir(folder):
        path = os.path.join(folder, entry)
        shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)


def free():
    st = os.statvfs(disk)
    return st.f_bavail * st.f_frsize


def fill(leave):
    """Fills the disk up to `leave` bytes free (a multiple of the page size)."""
    with open(os.path.join(disk, "filler"), "wb", buffering=0) as f:
        try:
            while free() > leave:
                f.write(b"\0" * (free() - leave))
        except OSError as e:
            if e.errno != errno.ENOSPC:
                raise


def pages(path):
    """The pages of a PDF as pdfinfo reads it; None when it cannot."""
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, errors="replace")
    lines = [line for line in info.stdout.splitlines() if line.startswith("Pages:")]
    return int(lines[0].split()[1]) if info.returncode == 0 and lines else None


def whole(path, reference):
    """Whether the file at path is written as its reference was."""
    if path.endswith(".pdf"):
        return pages(path) == pages(reference)
    with open(path, "rb") as f, open(reference, "rb") as g:
        now, then = f.read(), g.read()
    return len(now) == len(then) and sum(a != b for a, b in zip(now, then)) <= 64


def snapshot(folder, but):
    """Every file of the folder but one, by name, with a digest of its bytes."""
    files = {}
    for entry in sorted(os.listdir(folder)):
        if entry != but:
            with open(os.path.join(folder, entry), "rb") as f:
                files[entry] = hashlib.sha256(f.read()).hexdigest()
    return files


# Inputs made on the ordinary disk: a model, the sample documents, a text.
inputs = make_inputs(run, tools, scratch)

# Every writer (the viewer's document lies on the disk beside its PDF), and a
# drawing of a few objects, smaller than one cluster of FAT.
cases = WRITERS + [("z5sample", ["--objects", "5", "{}"], "o.zdr", [])]


def arguments(template, target, doc):
    return [a.format(target, doc=doc, **inputs) for a in template]


def document_for(template, file, needs, folder):
    """The viewer's document beside its PDF in the folder; None for a tool."""
    if "{doc}" not in template:
        return None
    doc = os.path.join(folder, os.path.splitext(file)[0] + os.path.splitext(inputs[needs[0]])[1])
    shutil.copyfile(inputs[needs[0]], doc)
    return doc


runs = {}
references = {}  # each writer's file as written with room, by its name


def write_reference(name, template, file, needs, folder):
    """The file as the writer writes it where there is room, in the folder
    under the same name (which some files hold), kept as its reference; false
    when the writer fails there."""
    clear(folder)
    target = os.path.join(folder, file)
    r = run(name, *arguments(template, target, document_for(template, file, needs, folder)))
    if r.returncode != 0 or not os.path.exists(target):
        failures.append(f"{name} {' '.join(template)} ({file}) with room: exit {r.returncode}\n"
                        f"  stderr: {r.stderr[-300:]!r}")
        return False
    references[file] = os.path.join(scratch, "reference-" + file)
    shutil.copyfile(target, references[file])
    return True


for name, template, file, needs in cases if "disk" in phases else ():
    if name not in tools:
        continue
    if any(n not in inputs for n in needs):
        failures.append(f"{name}: the input {needs} could not be made")
        continue
    what = f"{name} {' '.join(template)} ({file})"
    if not write_reference(name, template, file, needs, disk):
        continue
    reference = references[file]
    size = os.path.getsize(reference)
    bad = 0
    leaves = range(0, (size + STEP - 1) // STEP * STEP + 2 * STEP, STEP)
    for leave in leaves:
        clear(disk)
        target = os.path.join(disk, file)
        doc = document_for(template, file, needs, disk)
        with open(target, "wb") as f:
            f.write(OLD)
        # Files of the user's beside it, one named as a writer might name a
        # scratch file of its own.
        for neighbour in ("notes.txt", file + ".tol"):
            with open(os.path.join(disk, neighbour), "wb") as f:
                f.write(b"the user's own\n")
        fill(leave)
        others = snapshot(disk, file)
        r = run(name, *arguments(template, target, doc))
        with open(target, "rb") as f:
            now = f.read()
        said = f"{what}, {leave} bytes free: exit {r.returncode}"
        faults = []
        if snapshot(disk, file) != others:
            faults.append(f"{said}, the folder's other files changed: {sorted(os.listdir(disk))}")
        if r.returncode == 0:
            if not whole(target, reference):
                faults.append(f"{said}, the file is not whole ({len(now)} bytes of {size})")
        else:
            if now != OLD:
                faults.append(f"{said}, the old file changed ({len(now)} bytes)")
            if leave == leaves[-1]:
                faults.append(f"{said}, with room for the file\n  stderr: {r.stderr[-300:]!r}")
            if "the disk is full" not in r.stderr or file not in r.stderr:
                faults.append(f"{said}, no reason given\n  stderr: {r.stderr[-300:]!r}")
        failures += faults
        bad += bool(faults)
    runs[what] = (len(leaves), bad)

    # A folder as target is refused and stays as it was.
    clear(disk)
    folder = os.path.join(disk, file)
    doc = document_for(template, file, needs, disk)
    os.makedirs(os.path.join(folder, "inside"))
    r = run(name, *arguments(template, folder, doc))
    if r.returncode == 0 or "is a folder" not in r.stderr:
        failures.append(f"{what} into a folder: exit {r.returncode}\n  stderr: {r.stderr[-300:]!r}")
    if not os.path.isdir(os.path.join(folder, "inside")) or set(os.listdir(disk)) - {os.path.basename(doc or "")} != {file}:
        failures.append(f"{what} into a folder: the folder or its place changed: {sorted(os.listdir(disk))}")
    os.rmdir(os.path.join(folder, "inside"))
    r = run(name, *arguments(template, folder, doc))
    if r.returncode == 0 or not os.path.isdir(folder):
        failures.append(f"{what} into an empty folder: exit {r.returncode}, folder there: {os.path.isdir(folder)}")



def writers_on(folder, label, remount=None):
    """Every writer onto a file system that holds files but not a mode or an
    owner: each file written whole, new or replacing one, nothing left beside
    it; with `remount`, as the file system reads after it is mounted anew."""
    count = bad = 0
    for name, template, file, needs in cases:
        if name not in tools or file not in references:
            continue
        for replacing in (False, True):
            clear(folder)
            target = os.path.join(folder, file)
            doc = document_for(template, file, needs, folder)
            if replacing:
                with open(target, "wb") as f:
                    f.write(OLD)
            r = run(name, *arguments(template, target, doc))
            what = f"{name} {' '.join(template)} ({file}) on {label}, {'replacing' if replacing else 'new'}"
            if remount:
                remount()
            faults = []
            if r.returncode != 0 or not os.path.isfile(target) or not whole(target, references[file]):
                faults.append(f"{what}: exit {r.returncode}, not written whole\n  stderr: {r.stderr[-300:]!r}")
            left = set(os.listdir(folder)) - {file, os.path.basename(doc or "")}
            if left:
                faults.append(f"{what}: left beside it: {sorted(left)}")
            failures.extend(faults)
            count += 1
            bad += bool(faults)
    runs[f"every writer on {label}"] = (count, bad)


def mounted(folder, *command):
    os.makedirs(folder, exist_ok=True)
    r = subprocess.run(list(command), capture_output=True, text=True)
    if r.returncode != 0:
        print(f"not tested on {command[0]}: {r.stderr.strip()[:200]}")
    return r.returncode == 0


# The other phases judge each file against the one its writer writes on the
# ordinary disk.
if "disk" not in phases:
    room = os.path.join(scratch, "room")
    os.makedirs(room)
    for name, template, file, needs in cases:
        if name in tools and all(n in inputs for n in needs):
            write_reference(name, template, file, needs, room)

# A file system that refuses to change a file's mode or owner (EPERM, as FAT
# answers a mode other than its mount gives every file): a folder bound through
# FUSE, where bindfs is there.
source, bound = os.path.join(scratch, "plain"), os.path.join(scratch, "bind")
os.makedirs(source)
if "modes" not in phases:
    pass
elif shutil.which("bindfs") is None:
    print("not tested on a file system that holds no modes: no bindfs")
elif mounted(bound, "bindfs", "--chmod-deny", "--chown-deny", source, bound):
    writers_on(bound, "a folder that refuses chmod and chown")
    subprocess.run(["umount", bound])

# FAT through FUSE, where fusefat and mkfs.vfat are there: a file system
# that holds no modes, owners or hard links, makes no file without a name, and
# loses what is written through a file opened before a rename of it, or a
# rewrite of the first bytes of a small file. Each file is read back after the
# image is mounted anew.
image, fat = os.path.join(scratch, "fat.img"), os.path.join(scratch, "fat")
missing = [tool for tool in ("fusefat", "mkfs.vfat") if shutil.which(tool) is None]
if "fat" not in phases:
    pass
elif missing:
    print(f"not tested on FAT: no {' or '.join(missing)}")
else:
    with open(image, "wb") as f:
        f.truncate(64 << 20)
    subprocess.run(["mkfs.vfat", "-F", "16", image], capture_output=True, check=True)

    def mount_fat():
        return mounted(fat, "fusefat", "-o", "rw+", image, fat)

    def remount_fat():
        subprocess.run(["umount", fat], check=True)
        if not mount_fat():
            raise RuntimeError("the FAT image cannot be mounted again")

    def long_names():
        """Files of long names replaced in a folder that holds other long
        names, where fusefat refuses or loses names as long as the target's
        at a rename: each written whole, the others as they were, nothing
        beside them after a remount."""
        count = bad = 0
        for length in (150, 200, 240):
            stem = "n" * length
            # Each writer with the file it writes as its reference.
            for name, template, file in (("z5sample", ["--objects", "5", "{}"], "o.zdr"),
                                         ("layouts", ["{}"], "l.lyt"), ("zdwprint", ["{zdw}", "{}"], "p.pdf")):
                if name not in tools or file not in references:
                    continue
                ext = file.split(".")[1]
                folder = os.path.join(fat, f"L{length}-{name}")
                os.makedirs(folder)
                for e in ("zdr", "lyt", "pdf"):
                    with open(os.path.join(folder, f"{stem}.{e}"), "wb") as f:
                        f.write(OLD)
                target = os.path.join(folder, f"{stem}.{ext}")
                r = run(name, *arguments(template, target, None))
                remount_fat()
                what = f"{name} onto a name of {length + 4} letters on FAT through fusefat"
                faults = []
                if r.returncode != 0 or not os.path.isfile(target) or not whole(target, references[file]):
                    faults.append(f"{what}: exit {r.returncode}, not written whole\n  stderr: {r.stderr[-300:]!r}")
                if sorted(os.listdir(folder)) != sorted(f"{stem}.{e}" for e in ("zdr", "lyt", "pdf")):
                    faults.append(f"{what}: the folder holds {sorted(n[-12:] for n in os.listdir(folder))}")
                for e in ("zdr", "lyt", "pdf"):
                    other = os.path.join(folder, f"{stem}.{e}")
                    if e != ext and os.path.isfile(other):
                        with open(other, "rb") as f:
                            if f.read() != OLD:
                                faults.append(f"{what}: the file beside it ({e}) changed")
                failures.extend(faults)
                count += 1
                bad += bool(faults)
        runs["long names replaced on FAT through fusefat"] = (count, bad)

    def full_fat():
        """The FAT disk full: fusefat refuses a write with EPERM, which is
        told as the full disk it is, the old file kept."""
        count = bad = 0
        clear(fat)
        for name, template, file, needs in cases:
            if name in tools and file in references:
                with open(os.path.join(fat, file), "wb") as f:
                    f.write(OLD)
        with open(os.path.join(fat, "filler"), "wb") as f:
            try:
                while True:
                    f.write(b"\0" * 65536)
                    f.flush()
            except OSError:
                pass
        for name, template, file, needs in cases:
            if name not in tools or file not in references or "{doc}" in template:
                continue
            target = os.path.join(fat, file)
            r = run(name, *arguments(template, target, None))
            with open(target, "rb") as f:
                now = f.read()
            what = f"{name} {' '.join(template)} ({file}) on a full FAT disk through fusefat"
            faults = []
            if r.returncode == 0 and not whole(target, references[file]):
                faults.append(f"{what}: exit 0, the file not whole")
            if r.returncode != 0 and (now != OLD or "the disk is full" not in r.stderr):
                faults.append(f"{what}: exit {r.returncode}, the old file kept: {now == OLD}\n"
                              f"  stderr: {r.stderr[-300:]!r}")
            failures.extend(faults)
            count += 1
            bad += bool(faults)
        runs["every writer on a full FAT disk through fusefat"] = (count, bad)

    if mount_fat():
        # The sample text and the drawing of a few objects are smaller than a
        # cluster: written once, in order, they are saved whole there too.
        writers_on(fat, "FAT through fusefat", remount_fat)
        long_names()
        full_fat()
        subprocess.run(["umount", fat])

# A file system mounted read-only: every writer refuses with that reason, the
# old file as it was and nothing beside it, and so for a new name.
count = bad = 0
for name, template, file, needs in cases if "readonly" in phases else ():
    if name not in tools or any(n not in inputs for n in needs):
        continue
    for replacing in (True, False):
        subprocess.run(["mount", "-o", "remount,rw", disk], check=True)
        clear(disk)
        doc = document_for(template, file, needs, disk)
        target = os.path.join(disk, file)
        if replacing:
            with open(target, "wb") as f:
                f.write(OLD)
        elif doc is None:
            target = os.path.join(disk, "new-" + file)
        before = snapshot(disk, "")
        subprocess.run(["mount", "-o", "remount,ro", disk], check=True)
        r = run(name, *arguments(template, target, doc))
        what = f"{name} {' '.join(template)} ({file}) on a read-only disk, {'replacing' if replacing else 'new'}"
        faults = []
        if r.returncode == 0 or "the file system is read-only" not in r.stderr:
            faults.append(f"{what}: exit {r.returncode}, no reason given\n  stderr: {r.stderr[-300:]!r}")
        if snapshot(disk, "") != before:
            faults.append(f"{what}: the folder changed")
        failures.extend(faults)
        count += 1
        bad += bool(faults)
if "readonly" in phases:
    runs["every writer on a read-only disk"] = (count, bad)
subprocess.run(["mount", "-o", "remount,rw", disk])

subprocess.run(["umount", disk])
for what, (count, bad) in runs.items():
    print(f"{what}: {count} runs, {bad} bad")
if not runs and not failures:
    sys.exit(SKIP)  # the phase's file system is not there (said above)
if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{len(runs)} writers and file systems: whole files or the old ones kept with the reason; folders refused")
