"""File names in any script through the programs, from the command line.

file_names_test.py Z5SAMPLE Z5VIEW ZDWPRINT SCRATCH

For each name of the table z5sample writes the document under it, "z5view -p"
prints it to the PDF beside it and zdwprint (texts and specifications) to a
PDF named in the same folder. A name with bytes that are no UTF-8 (made by
another program) is a name like any other; a missing one is said by its
name, and nothing waits.
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys

# Cyrillic with № and «», Latin with accents, Greek, Japanese, spaces, bytes
# that are no UTF-8, and a path of 900 characters.
# (each folder within the 255 bytes a name may have).
LONG = os.path.join(*["Длинная папка номер %d " % i + "ж" * 100 for i in range(8)])
NAMES = [
    "Папка/б.zsp",
    "Ünïcode é/Чертёж №5 «Фланец».zdr",
    "Ελληνικά/σχέδιο.zdw",
    "日本/図面.zdr",
    "with  spaces / a b .zsp",
    os.fsdecode(b"caf\xe9/pi\xe8ce \xff.zdr"),
    LONG + "/Чертёж.zdr",
]


def run(args, env):
    return subprocess.run(args, env=env, capture_output=True, timeout=120)


def main():
    sample, viewer, printer, scratch = sys.argv[1:5]
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["XDG_CONFIG_HOME"] = os.path.join(scratch, "config")
    env["XDG_DATA_HOME"] = os.path.join(scratch, "config", "data")
    assert len(LONG) > 900

    def through_the_programs(name):
        path = os.path.join(scratch, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        stem, ext = os.path.splitext(path)
        steps = [("z5sample", [sample, path], path), ("z5view -p", [viewer, "-p", path], stem + ".pdf")]
        if ext in (".zdw", ".zsp"):
            steps.append(("zdwprint", [printer, path, stem + " zdwprint.pdf"], stem + " zdwprint.pdf"))
        for what, args, made in steps:
            r = run(args, env)
            if r.returncode != 0 or not os.path.isfile(made) or os.path.getsize(made) == 0:
                return ["%s %r: exit %d, %r" % (what, name, r.returncode, r.stderr[-300:])]
        return []

    # The names are independent of each other: three at a time.
    with concurrent.futures.ThreadPoolExecutor(max_workers=3) as pool:
        failures = [f for found in pool.map(through_the_programs, NAMES) for f in found]
    # A missing name is said by its name, as the command line gave it.
    for name, expected in [("Нет/такого «файла».zdr", "Нет/такого «файла».zdr"), ("日本/無い.zdr", "日本/無い.zdr")]:
        r = run([viewer, "-p", os.path.join(scratch, name)], env)
        said = r.stderr.decode("utf-8", "replace")
        if r.returncode != 1 or expected not in said:
            failures.append("z5view -p on missing %r: exit %d, %r" % (name, r.returncode, said[-300:]))
    for f in failures:
        print("FAIL:", f)
    if not failures:
        print("ok")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
