"""The tools on a full disk and with a folder as target: a file is written whole
under its name or not at all. A tool that cannot write says why and exits
non-zero; the file it was to replace stays as it was, byte for byte, and no
new file is left beside it. A folder named as the target is refused ("is a
folder") and stays as it was.

full_disk_test.py SCRATCH NAME=PROGRAM...

The full disk is a small tmpfs mounted in a user namespace of the test's own;
where such a namespace cannot be made the test is skipped (exit 77).
"""
import errno
import os
import shutil
import subprocess
import sys

SKIP = 77
INSIDE = "--inside"

if len(sys.argv) > 1 and sys.argv[1] == INSIDE:
    inside = True
    args = sys.argv[2:]
else:
    inside = False
    args = sys.argv[1:]
scratch = os.path.abspath(args[0])
tools = dict(arg.split("=", 1) for arg in args[1:])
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

mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk], capture_output=True, text=True)
if mounted.returncode != 0:
    print(f"skipped: no tmpfs in the namespace ({mounted.stderr.strip()})")
    sys.exit(SKIP)

failures = []
OLD = b"the old file, which must stay as it is\n" * 20


def run(name, *arguments):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["XDG_CONFIG_HOME"] = os.path.join(scratch, "config")
    return subprocess.run([tools[name], *arguments], cwd=scratch, env=env, capture_output=True, text=True,
                          errors="replace", timeout=300)


def clear_disk():
    for entry in os.listdir(disk):
        path = os.path.join(disk, entry)
        shutil.rmtree(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)


def fill(leave):
    """Fills the disk up to `leave` bytes free (none when 0)."""
    with open(os.path.join(disk, "filler"), "wb", buffering=0) as f:
        block = b"\0" * 1024
        try:
            while True:
                st = os.statvfs(disk)
                if leave and st.f_bavail * st.f_frsize <= leave + 1024:
                    break
                f.write(block)
        except OSError as e:
            if e.errno != errno.ENOSPC:
                raise


# Inputs made on the ordinary disk: a model, a text document, a sample text.
inputs = {}
if "stepmake" in tools and run("stepmake", "model.step", "box:10,10,10").returncode == 0:
    inputs["model"] = os.path.join(scratch, "model.step")
if "z5sample" in tools and run("z5sample", "doc.zdw").returncode == 0:
    inputs["doc"] = os.path.join(scratch, "doc.zdw")
if "richtext" in tools and run("richtext", "sample", "text.zdw").returncode == 0:
    inputs["text"] = os.path.join(scratch, "text.zdw")
with open(os.path.join(scratch, "script.txt"), "w") as f:
    f.write("view front\ncreate\n")
inputs["script"] = os.path.join(scratch, "script.txt")

# What each tool writes, with the target as {}; the inputs it needs.
cases = [
    ("layouts", ["{}"], "l.lyt", []),
    ("z5tolmake", ["{}"], "f.tol", []),
    ("stepmake", ["{}", "grid:9,10"], "a.step", []),
    ("richtext", ["sample", "{}"], "q.zdw", []),
    ("richtext", ["programs", "{}"], "p.bin", []),
    ("richtext", ["render", "{text}", "{}"], "r.png", ["text"]),
    ("flatproject", ["{model}", "1", "0", "{}"], "f.png", ["model"]),
    ("z5sample", ["{}"], "s.zdr", []),
    ("z5sample", ["{}"], "s.zdw", []),
    ("z5sample", ["{}"], "s.zsp", []),
    ("zdwprint", ["{doc}", "{}"], "p.pdf", ["doc"]),
    ("predraft-host", ["{model}", "--script", "{script}", "-o", "{}"], "m.zdr", ["model"]),
]


def arguments(template, target):
    return [a.format(target, **inputs) for a in template]


for name, template, file, needs in cases:
    if name not in tools:
        continue
    if any(n not in inputs for n in needs):
        failures.append(f"{name}: the input {needs} could not be made")
        continue
    what = f"{name} {' '.join(template)} ({file})"
    # Full to the last byte, and with a little room that the file outgrows.
    for leave in (0, 6 * 1024):
        clear_disk()
        target = os.path.join(disk, file)
        with open(target, "wb") as f:
            f.write(OLD)
        fill(leave)
        r = run(name, *arguments(template, target))
        with open(target, "rb") as f:
            now = f.read()
        left = sorted(set(os.listdir(disk)) - {file, "filler"})
        if left:
            failures.append(f"{what}, {leave} bytes free: files left beside it: {left}")
        if r.returncode == 0:
            # Written whole after all (it fitted): the new file, not the old.
            if leave == 0 or now == OLD:
                failures.append(f"{what}, {leave} bytes free: exit 0 over a full disk\n  stderr: {r.stderr[-300:]!r}")
            continue
        if now != OLD:
            failures.append(f"{what}, {leave} bytes free: exit {r.returncode}, the old file changed "
                            f"({len(now)} bytes)")
        if "the disk is full" not in r.stderr or file not in r.stderr:
            failures.append(f"{what}, {leave} bytes free: exit {r.returncode}, no reason given\n"
                            f"  stderr: {r.stderr[-300:]!r}")

    # A folder as target is refused and stays as it was.
    clear_disk()
    folder = os.path.join(disk, file)
    os.makedirs(os.path.join(folder, "inside"))
    r = run(name, *arguments(template, folder))
    if r.returncode == 0 or "is a folder" not in r.stderr:
        failures.append(f"{what} into a folder: exit {r.returncode}\n  stderr: {r.stderr[-300:]!r}")
    if not os.path.isdir(os.path.join(folder, "inside")) or sorted(os.listdir(disk)) != [file]:
        failures.append(f"{what} into a folder: the folder or its place changed: {sorted(os.listdir(disk))}")
    os.rmdir(os.path.join(folder, "inside"))
    r = run(name, *arguments(template, folder))
    if r.returncode == 0 or not os.path.isdir(folder):
        failures.append(f"{what} into an empty folder: exit {r.returncode}, folder there: {os.path.isdir(folder)}")

subprocess.run(["umount", disk])
if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{len(tools)} tools: full disks and folders refused with the reason, old files kept")
