#!/usr/bin/env python3
"""Runs the random tables of the tests over many seeds and sums up the failures.

A random table is a test whose body takes its seed from PropertySeed(...)
(tests/geometry/support/geometry_reference.h), that is from
$Z5_PROPERTY_SEED when that is set. The tables are found in the test sources;
each runs once for every seed, a process of its own, JOBS at a time, and the
summary names every table with the seeds it failed on, and how (a failed
check, a crash, a run longer than the time allowed).

    property_seeds.py --source DIR --bin DIR --out DIR [--jobs N]
                      [--timeout SECONDS] [--tables REGEX] [--list] SEEDS
    property_seeds.py --source DIR --targets [--tables REGEX] SEEDS

SEEDS is a list of seeds and ranges: "20001-20300", "13001,13005,13010-13020".
The summary goes to the standard output and to OUT/summary.txt, one line a
failed run to OUT/failures.tsv, and the output of each failed run to
OUT/logs/<program>/<table>/<seed>.log. Exits 1 when a run failed, 2 when
something else is wrong (no table, a table no program holds, bad seeds).
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SEED_CALL = re.compile(r"\bPropertySeed\s*\(")
TEST_HEAD = re.compile(r"^\s*(TEST|TEST_F|TEST_P)\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)")
TEST_SOURCE = re.compile(r"\.(cpp|cc|cxx)$")


class Error(Exception):
    pass


def parse_seeds(text):
    """The seeds of a list such as "13001-13003, 13007": in order, each once."""
    seeds = []
    for item in re.split(r"[,\s]+", text.strip()):
        if not item:
            continue
        m = re.fullmatch(r"(\d+)(?:-(\d+))?", item)
        if not m:
            raise Error(f"not a seed or a range of seeds: '{item}'")
        first = int(m.group(1))
        last = int(m.group(2)) if m.group(2) else first
        if last < first:
            raise Error(f"a range of seeds that runs backwards: '{item}'")
        if last >= 2**64:
            raise Error(f"a seed larger than 64 bits: '{item}'")
        if last - first >= 1_000_000:
            raise Error(f"more than a million seeds in '{item}'")
        seeds.extend(range(first, last + 1))
    if not seeds:
        raise Error("no seeds given")
    return list(dict.fromkeys(seeds))


class Table:
    def __init__(self, kind, suite, name, source, line):
        self.kind, self.suite, self.name = kind, suite, name
        self.source, self.line = source, line
        self.program = None

    @property
    def title(self):
        return f"{self.suite}.{self.name}"

    def gtest_filter(self):
        # A parametrised table runs once for every value: "<prefix>/Suite.Name/<n>".
        return f"*/{self.title}/*" if self.kind == "TEST_P" else self.title


def find_tables(source_root):
    """Every test of the tests below source_root whose body asks for a seed.

    A test is told by the test macro above the call: a call before any test of
    its file (in a helper) belongs to no table and is named in the warnings.
    """
    tables, warnings = {}, []
    tests = os.path.join(source_root, "tests")
    for folder, dirs, files in os.walk(tests):
        dirs.sort()
        for file in sorted(files):
            if not TEST_SOURCE.search(file):
                continue
            path = os.path.join(folder, file)
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.read().split("\n")
            current = None
            for number, text in enumerate(lines, 1):
                code = text.split("//", 1)[0]
                head = TEST_HEAD.match(code)
                if head:
                    current = (head.group(1), head.group(2), head.group(3), number)
                if not SEED_CALL.search(code):
                    continue
                relative = os.path.relpath(path, source_root)
                if current is None:
                    warnings.append(f"{relative}:{number}: a seed asked for outside a test; not run")
                    continue
                kind, suite, name, _ = current
                key = (relative, suite, name)
                if key not in tables:
                    tables[key] = Table(kind, suite, name, relative, number)
    return list(tables.values()), warnings


def conventional_program(table):
    """tests/geometry/cross_points/x.cpp is compiled into geometry_cross_points_tests."""
    parts = os.path.dirname(table.source).split(os.sep)[1:]
    return "_".join(parts) + "_tests" if parts else None


def list_tests(program, scratch):
    """The "Suite.Name" of every test of a GoogleTest program (parametrised
    ones as "prefix/Suite.Name/n")."""
    env = dict(os.environ, XDG_CONFIG_HOME=scratch, XDG_DATA_HOME=os.path.join(scratch, "data"))
    try:
        out = subprocess.run([program, "--gtest_list_tests"], env=env, capture_output=True,
                             text=True, timeout=120).stdout
    except (OSError, subprocess.TimeoutExpired):
        return set()
    names, suite = set(), None
    for line in out.splitlines():
        line = line.split("#", 1)[0].rstrip()
        if not line:
            continue
        if not line.startswith(" "):
            suite = line.strip()
        elif suite:
            names.add(suite + line.strip())
    return names


def place_tables(tables, bin_dir, scratch):
    """Sets each table's program: the one its folder names, else any test program
    of bin_dir that lists it."""
    listed = {}

    def tests_of(program):
        if program not in listed:
            listed[program] = list_tests(os.path.join(bin_dir, program), scratch)
        return listed[program]

    def holds(program, table):
        names = tests_of(program)
        if table.kind == "TEST_P":
            return any(re.fullmatch(r"[^/]+/" + re.escape(table.title) + r"/\d+", n) for n in names)
        return table.title in names

    programs = sorted(f for f in os.listdir(bin_dir)
                      if f.endswith("_tests") and os.access(os.path.join(bin_dir, f), os.X_OK))
    missing = []
    for table in tables:
        first = conventional_program(table)
        candidates = ([first] if first in programs else []) + [p for p in programs if p != first]
        table.program = next((p for p in candidates if holds(p, table)), None)
        if table.program is None:
            missing.append(f"{table.title} ({table.source}:{table.line})")
    if missing:
        raise Error(f"no test program of {bin_dir} holds: " + ", ".join(missing))


def run_one(table, seed, bin_dir, scratch, timeout):
    """Runs one table on one seed: (how it ended, failed checks, the first one or
    what ended the run, output, seconds)."""
    home = tempfile.mkdtemp(prefix="run-", dir=scratch)
    env = dict(os.environ, Z5_PROPERTY_SEED=str(seed), Z5_TEST_TMP=scratch,
               XDG_CONFIG_HOME=home, XDG_DATA_HOME=os.path.join(home, "data"))
    command = [os.path.join(bin_dir, table.program), f"--gtest_filter={table.gtest_filter()}",
               "--gtest_color=no"]
    started = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               start_new_session=True)
    try:
        output, _ = process.communicate(timeout=timeout)
        timed_out = False
    except subprocess.TimeoutExpired:
        # The whole process group: a test may have started programs of its own.
        os.killpg(process.pid, signal.SIGKILL)
        output, _ = process.communicate()
        timed_out = True
    seconds = time.monotonic() - started
    shutil.rmtree(home, ignore_errors=True)
    text = output.decode("utf-8", errors="replace")
    lines = text.splitlines()
    failures = [i for i, line in enumerate(lines) if line.endswith(": Failure")]
    ran = re.search(r"^\[=+\] (\d+) tests? from .* ran\.", text, re.M)
    first = first_failure(lines, failures[0]) if failures else ""
    code = process.returncode
    if timed_out:
        status = "timeout"
        first = f"still running after {timeout:g} s" + (f"; {first}" if first else "")
    elif code < 0 or (code != 0 and not failures):
        # Ended by a signal (a sanitizer's abort among them) or by a failure
        # GoogleTest did not report: what ended it, then the last it said.
        status = "crash"
        said = first or next((line.strip()[:200] for line in reversed(lines) if line.strip()), "")
        first = (f"signal {-code}" if code < 0 else f"exit status {code}") + (f"; {said}" if said else "")
    elif failures or code != 0:
        status = "failed"
    elif not ran or ran.group(1) == "0":
        status = "crash"
        first = "the table did not run"
    else:
        status = "ok"
    return status, len(failures), first, text, seconds


def first_failure(lines, i):
    """A failed check in one line: the source's name and line, then what the
    check says (up to the next line of GoogleTest's own or its trace), "|"
    between lines."""
    where = re.sub(r"^.*/", "", lines[i].rsplit(":", 1)[0])
    said = []
    for line in lines[i + 1:i + 9]:
        if (not line.strip() or line.startswith("[") or line.endswith(": Failure")
                or line.startswith("Google Test trace:")):
            break
        said.append(" ".join(line.split()))
    return f"{where}: {' | '.join(said)}"[:300]


def format_seeds(seeds):
    """13001 13002 13003 13007 -> "13001-13003 13007"."""
    out, i = [], 0
    while i < len(seeds):
        j = i
        while j + 1 < len(seeds) and seeds[j + 1] == seeds[j] + 1:
            j += 1
        out.append(str(seeds[i]) if i == j else f"{seeds[i]}-{seeds[j]}")
        i = j + 1
    return " ".join(out)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("seeds", help='seeds and ranges, e.g. "20001-20300" or "13001,13005"')
    parser.add_argument("--source", required=True, help="the source tree whose tests/ holds the tables")
    parser.add_argument("--bin", help="the build's folder of test programs")
    parser.add_argument("--out", help="where the summary and the failed runs' output go")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2, help="runs at once")
    parser.add_argument("--timeout", type=float, default=300, help="seconds one run may take")
    parser.add_argument("--tables", default="", help='only the tables whose "Suite.Name" matches')
    parser.add_argument("--list", action="store_true", help="list the tables and their programs, run none")
    parser.add_argument("--targets", action="store_true",
                        help="name the programs that hold the tables (from the sources alone), run none")
    args = parser.parse_args(argv)
    if not args.targets and not (args.bin and args.out):
        parser.error("--bin and --out are needed unless --targets is given")
    try:
        seeds = parse_seeds(args.seeds)
        tables, warnings = find_tables(args.source)
        for warning in warnings:
            print(f"warning: {warning}", file=sys.stderr)
        tables = [t for t in tables if re.search(args.tables, t.title)]
        if not tables:
            raise Error(f"no random table matches '{args.tables}' in {args.source}/tests")
        if args.targets:
            print(" ".join(sorted({p for p in map(conventional_program, tables) if p})))
            return 0
        if not os.path.isdir(args.bin):
            raise Error(f"no folder {args.bin}")
        os.makedirs(args.out, exist_ok=True)
        scratch = tempfile.mkdtemp(prefix="tmp-", dir=os.path.abspath(args.out))
        try:
            place_tables(tables, os.path.abspath(args.bin), scratch)
            tables.sort(key=lambda t: (t.program, t.title))
            if args.list:
                for t in tables:
                    print(f"{t.program}\t{t.title}\t{t.source}:{t.line}")
                return 0
            return run(args, seeds, tables, scratch)
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
    except Error as e:
        print(f"property_seeds: {e}", file=sys.stderr)
        return 2


def run(args, seeds, tables, scratch):
    bin_dir = os.path.abspath(args.bin)
    logs = os.path.join(args.out, "logs")
    shutil.rmtree(logs, ignore_errors=True)
    results = {}
    started = time.monotonic()
    print(f"== {len(tables)} random tables x {len(seeds)} seeds ({format_seeds(seeds)}), "
          f"{args.jobs} at a time", flush=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = {pool.submit(run_one, t, s, bin_dir, scratch, args.timeout): (t, s)
                   for t in tables for s in seeds}
        done = 0
        for future in concurrent.futures.as_completed(futures):
            table, seed = futures[future]
            status, count, first, text, seconds = future.result()
            results[(table.program, table.title, seed)] = (status, count, first, seconds)
            if status != "ok":
                folder = os.path.join(logs, table.program, table.title)
                os.makedirs(folder, exist_ok=True)
                with open(os.path.join(folder, f"{seed}.log"), "w", encoding="utf-8") as f:
                    f.write(text)
            done += 1
            if done % 200 == 0:
                print(f"   {done}/{len(futures)} runs", flush=True)

    wp = max(len("program"), *(len(t.program) for t in tables))
    wt = max(len("table"), *(len(t.title) for t in tables))
    summary = [
        f"random tables over seeds {format_seeds(seeds)} ({len(seeds)} seeds), "
        f"programs of {bin_dir}",
        f"a run: one table on one seed, at most {args.timeout:g} s; "
        f"{time.monotonic() - started:.0f} s in all, {args.jobs} at a time",
        "",
        f"{'program':<{wp}} {'table':<{wt}} {'runs':>5} {'failed':>6} {'crash':>5} {'timeout':>7}"
        f" {'slowest':>8}",
    ]
    failures = []
    totals = dict(failed=0, crash=0, timeout=0)
    for t in tables:
        mine = {s: results[(t.program, t.title, s)] for s in seeds}
        count = {k: sum(1 for r in mine.values() if r[0] == k) for k in totals}
        for k in totals:
            totals[k] += count[k]
        slowest = max(r[3] for r in mine.values())
        summary.append(f"{t.program:<{wp}} {t.title:<{wt}} {len(seeds):>5} {count['failed']:>6} "
                       f"{count['crash']:>5} {count['timeout']:>7} {slowest:>7.1f}s")
        for s in seeds:
            status, n, first, _ = mine[s]
            if status != "ok":
                failures.append((t, s, status, n, first))
    summary.append("")
    bad = sum(totals.values())
    if failures:
        summary.append("failed runs (table, seed, how, failed checks, the first one):")
        for t, s, status, n, first in failures:
            summary.append(f"  {t.title} {s} {status} {n} {first}")
        summary.append("")
        summary.append(f"rerun one: Z5_PROPERTY_SEED=<seed> {bin_dir}/<program> --gtest_filter=<table>; "
                       f"output of each failed run in {logs}")
    summary.append(f"{bad} of {len(tables) * len(seeds)} runs failed "
                   f"({totals['failed']} failed, {totals['crash']} crashed, {totals['timeout']} timed out)")
    text = "\n".join(summary) + "\n"
    print(text, end="")
    with open(os.path.join(args.out, "summary.txt"), "w", encoding="utf-8") as f:
        f.write(text)
    with open(os.path.join(args.out, "failures.tsv"), "w", encoding="utf-8") as f:
        f.write("program\ttable\tseed\thow\tfailed_checks\tfirst\n")
        for t, s, status, n, first in failures:
            f.write(f"{t.program}\t{t.title}\t{s}\t{status}\t{n}\t{first}\n")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
