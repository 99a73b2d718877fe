"""The tools' command lines: "--help" answers with the usage and writes
nothing; a switch a tool does not take is refused by name, and never taken
for a file name; a file a tool cannot write is refused with the reason.

command_line_test.py SCRATCH NAME=PROGRAM...
"""
import os
import shutil
import subprocess
import sys

scratch = sys.argv[1]
tools = dict(arg.split("=", 1) for arg in sys.argv[2:])
shutil.rmtree(scratch, ignore_errors=True)
os.makedirs(scratch)
failures = []


def run(name, *args):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env.setdefault("XDG_CONFIG_HOME", os.path.join(scratch, "config"))
    return subprocess.run([tools[name], *args], cwd=scratch, env=env, capture_output=True, text=True,
                          errors="replace", timeout=120)


def check(what, ok, result):
    if not ok:
        failures.append(f"{what}: exit {result.returncode}\n  stdout: {result.stdout[:300]!r}\n"
                        f"  stderr: {result.stderr[:300]!r}")


def leftovers():
    return sorted(n for n in os.listdir(scratch) if n != "config")


for name in tools:
    for asked in ("--help", "-h"):
        r = run(name, asked, "out.file")
        check(f"{name} {asked}", r.returncode == 0 and r.stdout.lower().startswith("usage:"), r)
    r = run(name, "--frobnicate", "out.file")
    check(f"{name} --frobnicate", r.returncode == 2 and f'{name}: unknown switch "--frobnicate"' in r.stderr, r)
    r = run(name, "-x")
    check(f"{name} -x", r.returncode == 2 and 'unknown switch "-x"' in r.stderr, r)
    if leftovers():
        failures.append(f"{name}: files written while refusing or helping: {leftovers()}")
        for n in leftovers():
            p = os.path.join(scratch, n)
            shutil.rmtree(p) if os.path.isdir(p) else os.remove(p)

# A file that cannot be written is refused with the reason, as the printing
# tools do.
writers = {
    "layouts": [],
    "z5tolmake": [],
    "stepmake": ["box:10,10,10"],
    "z5sample": [],
}
names = {"z5sample": ["a.zdr", "a.zdw", "a.zsp"]}
for name, extra in writers.items():
    if name not in tools:
        continue
    for file in names.get(name, ["out.file"]):
        r = run(name, os.path.join("no such folder", file), *extra)
        check(f"{name} into a missing folder ({file})", r.returncode == 1 and "no such folder" in r.stderr, r)

# A switch's value may start with '-' (a negative number).
if "richtext" in tools:
    r = run("richtext", "render", "missing.zdw", "out.png", "--angle", "-30")
    check("richtext --angle -30", r.returncode == 1 and "unknown switch" not in r.stderr, r)

if failures:
    print("\n".join(failures))
    sys.exit(1)
print(f"{len(tools)} tools: help, unknown switches and unwritable files answered")
