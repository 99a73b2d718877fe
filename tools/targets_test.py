"""What the tools write onto, one rule for every writer: a link is followed to
the file it finally points at (a dangling link: the file it names is made);
a replaced file keeps its permissions and, where the writer may give them,
its owner and group; a device or a pipe is written to and stays what it was;
a folder is refused. No other file of the folder changes, whatever its name,
and twelve writers of one file at once each put a whole file in its place
and are told so.
Another user's file in a folder with the sticky bit is refused with that
reason (run as root, the writers then run as nobody).
Reasons are told truly: a name too long to be a file is no permission
problem, and a temporary folder that is not there breaks nothing.

targets_test.py SCRATCH NAME=PROGRAM...
"""
import concurrent.futures
import os
import select
import shutil
import stat
import subprocess
import sys

scratch = os.path.abspath(sys.argv[1])
tools = {name: os.path.abspath(path) for name, path in (arg.split("=", 1) for arg in sys.argv[2:])}
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
failures = []
root = os.geteuid() == 0


def run(name, *args, cwd, env=None, pipe=None):
    """Runs a tool; with `pipe` (a FIFO's name) reads what it writes there,
    holding the pipe open so that its writer never waits: the result's
    `read`."""
    full = dict(os.environ)
    full.pop("DISPLAY", None)
    full["XDG_CONFIG_HOME"] = os.path.join(scratch, "config")
    full.update(env or {})
    if not pipe:
        return subprocess.run([tools[name], *args], cwd=cwd, env=full, capture_output=True, text=True,
                              errors="replace", timeout=120)
    read = b""
    fd = os.open(pipe, os.O_RDWR | os.O_NONBLOCK)
    p = subprocess.Popen([tools[name], *args], cwd=cwd, env=full, stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True, errors="replace")
    while True:
        done = p.poll() is not None
        select.select([fd], [], [], 0.05)
        try:
            while chunk := os.read(fd, 65536):
                read += chunk
        except BlockingIOError:
            pass
        if done:
            break
    os.close(fd)
    out, err = p.communicate()
    result = subprocess.CompletedProcess(p.args, p.returncode, out, err)
    result.read = read
    return result


def fail(what, result, why):
    failures.append(f"{what}: {why}; exit {result.returncode}\n  stderr: {result.stderr[:300]!r}")


def contents(path):
    with open(path, "rb") as f:
        return f.read()


# The writers: the tool, the name it writes (its kind told by the suffix) and
# the rest of its command line.
writers = [
    ("z5sample", "a.zdr", []),
    ("z5sample", "a.zdw", []),
    ("z5sample", "a.zsp", []),
    ("layouts", "a.lyt", []),
    ("z5tolmake", "a.tol", []),
    ("stepmake", "a.step", ["box:10,10,10"]),
]
writers = [w for w in writers if w[0] in tools]


# Each target: how the folder is set up for a tool that writes `n` (returns
# the name handed to the tool) and what must hold after it wrote (returns what
# is wrong, or None). `made` is what the tool writes to a new file, `read`
# what a pipe's reader got.
def new_file(d, n):
    return n


def check_new(d, n, made, read):
    return None if stat.S_ISREG(os.lstat(f"{d}/{n}").st_mode) and contents(f"{d}/{n}")[:8] == made[:8] \
        else "not made"


def regular(d, n):
    with open(f"{d}/{n}", "wb") as f:
        f.write(b"old")
    os.chmod(f"{d}/{n}", 0o640)
    return n


def check_regular(d, n, made, read):
    st = os.lstat(f"{d}/{n}")
    if not stat.S_ISREG(st.st_mode) or contents(f"{d}/{n}")[:8] != made[:8]:
        return "not replaced"
    return None if stat.S_IMODE(st.st_mode) == 0o640 else f"mode {oct(st.st_mode)}"


def linked(d, n):
    regular(d, n)
    os.symlink(n, f"{d}/link{n}")
    return f"link{n}"


def check_linked(d, n, made, read):
    return "the link was replaced" if os.readlink(f"{d}/link{n}") != n else check_regular(d, n, made, read)


def dangling(d, n):
    os.mkdir(f"{d}/sub")
    os.symlink(f"sub/{n}", f"{d}/link{n}")
    return f"link{n}"


def check_dangling(d, n, made, read):
    if not os.path.islink(f"{d}/link{n}"):
        return "the link was replaced"
    return None if os.path.isfile(f"{d}/sub/{n}") and contents(f"{d}/sub/{n}")[:8] == made[:8] \
        else "the file it names was not made"


def hard_linked(d, n):
    regular(d, n)
    os.link(f"{d}/{n}", f"{d}/other {n}")
    return n


def check_hard_linked(d, n, made, read):
    # A saved file is a new file: the other name keeps the old contents.
    if contents(f"{d}/other {n}") != b"old":
        return "the other name changed"
    return check_regular(d, n, made, read)


def fifo(d, n):
    os.mkfifo(f"{d}/{n}", 0o600)
    return n


def check_fifo(d, n, made, read):
    if not stat.S_ISFIFO(os.lstat(f"{d}/{n}").st_mode):
        return "the pipe was replaced"
    return None if read[:8] == made[:8] and len(read) > 8 else f"the reader got {read[:16]!r}"


def fifo_linked(d, n):
    fifo(d, n)
    os.symlink(n, f"{d}/link{n}")
    return f"link{n}"


def check_fifo_linked(d, n, made, read):
    return "the link was replaced" if not os.path.islink(f"{d}/link{n}") else check_fifo(d, n, made, read)


def device(d, n):
    # A device of the test's own (the null device's numbers) where one can be
    # made; else a link to the null device.
    try:
        os.mknod(f"{d}/{n}", 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    except OSError:
        os.symlink("/dev/null", f"{d}/{n}")
    return n


def check_device(d, n, made, read):
    return None if stat.S_ISCHR(os.stat(f"{d}/{n}").st_mode) and stat.S_ISCHR(os.stat("/dev/null").st_mode) \
        else "the device was replaced"


def others(d, n):
    regular(d, n)
    os.chown(f"{d}/{n}", 65534, 65534)
    return n


def check_others(d, n, made, read):
    st = os.lstat(f"{d}/{n}")
    return check_regular(d, n, made, read) or (None if (st.st_uid, st.st_gid) == (65534, 65534)
                                                else f"owner {st.st_uid}:{st.st_gid}")


targets = [
    ("a new file", new_file, check_new),
    ("a file of mode 0640", regular, check_regular),
    ("a link to a file", linked, check_linked),
    ("a dangling link", dangling, check_dangling),
    ("a file with another name", hard_linked, check_hard_linked),
    ("a pipe", fifo, check_fifo),
    ("a link to a pipe", fifo_linked, check_fifo_linked),
    ("a device", device, check_device),
]
if root:
    targets.append(("a file of another owner", others, check_others))


# The files a user keeps beside the target `n`: never touched.
def kept(n):
    return [f".{n}.before", f".{n}.v2note", f".{n}.ABCDEF", f".{n}.z5-ABCDEF", f".{n}.z5~1", f".link{n}.ABCDEF"]


def listing(d):
    return sorted(os.listdir(d))


def check_writer(tool, name, extra):
    suffix = name[name.index("."):]
    made_dir = os.path.join(scratch, f"{tool}{suffix}")
    os.makedirs(made_dir)
    r = run(tool, name, *extra, cwd=made_dir)
    if r.returncode != 0:
        fail(f"{tool} {name}", r, "not written")
        return
    made = contents(os.path.join(made_dir, name))
    for what, setup, check in targets:
        d = os.path.join(made_dir, what.replace(" ", "_"))
        os.makedirs(d)
        for k in kept(name):
            with open(f"{d}/{k}", "w") as f:
                f.write(k)
        target = setup(d, name)
        before = listing(d)
        pipe = os.path.exists(f"{d}/{target}") and stat.S_ISFIFO(os.stat(f"{d}/{target}").st_mode)
        r = run(tool, target, *extra, cwd=d, pipe=f"{d}/{target}" if pipe else None)
        if r.returncode != 0:
            fail(f"{tool} onto {what} ({name})", r, "refused")
            continue
        wrong = check(d, name, made, getattr(r, "read", b""))
        if wrong:
            fail(f"{tool} onto {what} ({name})", r, wrong)
        if listing(d) != sorted(set(before) | {target}):
            fail(f"{tool} onto {what} ({name})", r, f"the folder held {before}, now {listing(d)}")
        changed = [k for k in kept(name) if not os.path.isfile(f"{d}/{k}") or contents(f"{d}/{k}") != k.encode()]
        if changed:
            fail(f"{tool} onto {what} ({name})", r, f"{changed} changed or removed")
    # A folder is refused and stays.
    d = os.path.join(made_dir, "folder")
    os.makedirs(f"{d}/{name}")
    r = run(tool, name, *extra, cwd=d)
    if r.returncode != 1 or "is a folder" not in r.stderr or listing(d) != [name] or os.listdir(f"{d}/{name}"):
        fail(f"{tool} onto a folder ({name})", r, "not refused as a folder")

# The writers side by side (each in folders of its own).
with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
    list(pool.map(lambda w: check_writer(*w), writers))

# Twelve writers of one file at once, for each writer of a document, a
# library and a PDF, all three kinds side by side for a few rounds: each
# succeeds (none is told it failed while another put its whole file there)
# and the file is one of theirs, whole (each writes the same every time).
ROUNDS = 3
at_once = [(tool, template, file) for tool, template, file in
           (("z5sample", ["--objects", "400", "{}"], "t.zdr"), ("layouts", ["{}"], "t.lyt"),
            ("zdwprint", ["{zdw}", "{}"], "t.pdf")) if tool in tools]
if at_once:
    d = os.path.join(scratch, "twelve")
    os.makedirs(d)
    if "z5sample" in tools:
        run("z5sample", "--pages", "2", "in.zdw", cwd=scratch)
    zdw = os.path.join(scratch, "in.zdw")
    references = {}
    for tool, template, file in at_once:
        r = run(tool, *[a.format(os.path.join(scratch, "one-" + file), zdw=zdw) for a in template], cwd=scratch)
        references[file] = contents(os.path.join(scratch, "one-" + file))
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(scratch, "config"))
    env.pop("DISPLAY", None)
    told = {tool: [0, 0] for tool, _, _ in at_once}  # runs, told failed
    for _ in range(ROUNDS):
        runs = [(tool, file, subprocess.Popen([tools[tool], *[a.format(file, zdw=zdw) for a in template]], cwd=d,
                                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True))
                for _ in range(12) for tool, template, file in at_once]
        for tool, file, p in runs:
            _, err = p.communicate(timeout=300)
            told[tool][0] += 1
            if p.returncode != 0:
                told[tool][1] += 1
                failures.append(f"one of twelve {tool} {file} at once: exit {p.returncode}: {err[:200]!r}")
        for tool, _, file in at_once:
            now = contents(f"{d}/{file}")
            # A document and a PDF carry the time they were made: a few bytes.
            then = references[file]
            if len(now) != len(then) or sum(a != b for a, b in zip(now, then)) > 64:
                failures.append(f"twelve {tool} at once left {file} of {len(now)} bytes")
        if listing(d) != sorted(file for _, _, file in at_once):
            failures.append(f"twelve writers of each file at once left {listing(d)}")
    for tool, (count, bad) in told.items():
        print(f"{tool}, twelve at once: {count} runs, {bad} told failed")

# A name longer than a file's may be names no file: not a file without
# permission to read.
if "zdwprint" in tools:
    for long_name in ("a" * 300 + ".zdw", "ж" * 126 + ".zdw"):
        r = run("zdwprint", long_name, "x.pdf", cwd=scratch)
        if r.returncode != 1 or "permission" in r.stderr or "no such file" not in r.stderr:
            fail(f"zdwprint of a name of {len(long_name.encode())} bytes", r, "wrong reason")

# A temporary folder that is not there.
if "z5sample" in tools:
    d = os.path.join(scratch, "tmpdir")
    os.makedirs(d)
    r = run("z5sample", "x.zdr", cwd=d, env={"TMPDIR": "/nonexistent"})
    if r.returncode != 0 or not os.path.isfile(f"{d}/x.zdr"):
        fail("z5sample with TMPDIR=/nonexistent", r, "not written")

# Another user's file in a folder that lets only a file's owner replace it
# (mode 1777, as /tmp has), written by a user who is not root: refused with
# that reason, the file as it was and nothing beside it.
if root:
    d = os.path.join(scratch, "sticky")
    os.makedirs(os.path.join(d, "config"))
    os.chmod(d, 0o1777)
    os.chmod(os.path.join(d, "config"), 0o777)
    # A temporary folder of nobody's own: the one the test was given may be
    # its owner's alone.
    os.makedirs(os.path.join(d, "tmp"), mode=0o700)
    os.chown(os.path.join(d, "tmp"), 65534, 65534)
    nobody = dict(os.environ, XDG_CONFIG_HOME=os.path.join(d, "config"), HOME=d, TMPDIR=os.path.join(d, "tmp"))
    nobody.pop("DISPLAY", None)

    def as_nobody(*args):
        return subprocess.run(list(args), cwd=d, env=nobody, capture_output=True, text=True, errors="replace",
                              timeout=120, user=65534, group=65534, extra_groups=[])

    if as_nobody(tools[writers[0][0]], "--help").returncode != 0:
        print("another user's file in a sticky folder: not tested (the tools are out of reach of nobody)")
    else:
        for tool, name, extra in writers:
            with open(f"{d}/{name}", "wb") as f:
                f.write(b"old")
            os.chmod(f"{d}/{name}", 0o666)
            r = as_nobody(tools[tool], name, *extra)
            if r.returncode != 1 or "belongs to another user" not in r.stderr or contents(f"{d}/{name}") != b"old":
                fail(f"{tool} as nobody onto root's file in a sticky folder ({name})", r, "not refused truly")
            if set(listing(d)) - {"config", "tmp"} - {w[1] for w in writers}:
                fail(f"{tool} as nobody in a sticky folder ({name})", r, f"left {listing(d)}")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{len(writers)} writers onto {len(targets) + 1} kinds of target: every file where it belongs")
