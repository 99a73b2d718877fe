"""Many viewers at once against the suite peer z5suitepeer.

peer_hammer_test.py PEER SCRATCH [--full] TEST...

Starts the peer under a private runtime folder, with its log, script and
errors in SCRATCH (script: listen, a call back deadline, reports after
AutoConnect, OpenAutoDocument and SaveAutoDocument; the last goes to the last
viewer object the peer received, often another connection's, so call backs
cross connections), and runs the tests:

  honest  viewers that answer every call back at once, each making rounds
          of AutoConnect, SaveAutoDocument and GetAutoDocumentFileName side
          by side: every call is answered with code 0 within 5 s and no
          viewer's connection is ended.
  mixed   honest viewers (AutoConnect and GetAutoDocumentFileName) among
          silent ones (a call back never answered), ones that vanish in the
          middle of a message or of a call back, ones that send every
          message in 1-byte pieces and ones that send three requests and
          half-close: each honest call is answered with code 0 within 2 s,
          every piecewise and half-closing client gets all its answers.
  nested  viewers that ask for reports inside the call backs of their
          reports, to a depth of 1 to 3, one or two in a call back, in the
          call back for the name or for the call; a quarter of them vanish
          (closed or reset) at some point: after a request's answer, when a
          call back comes, or after answering one. Every other viewer gets
          each report it asked for, in the order it asked.

After each test every report asked for so far (a logged call of a member
the script reports after) must have been made, to a viewer there or gone (a
logged outcome): the test waits for them, and a report still missing after
twice the call back deadline is lost.

By default the tests take a few seconds (60 honest viewers of 10 rounds; 30
of each kind in the mixed test, 20 piecewise, silent ones held 4 s against a
deadline of 3 s; 40 nested viewers of 4 rounds); --full runs them longer (15
rounds; silent viewers held 15 s against a deadline of 8 s; three waves of 60
nested viewers of 20 rounds, each once the peer's threads of the one before
have ended). Lines start
with ok or BAD; the exit status is 1 when one is BAD, when the peer died or
when it wrote a sanitizer report.
"""
import multiprocessing as mp
import os
import random
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

CREATE, GETIDS, INVOKE, QPERSIST, INITNEW, RELEASE, REPLY = 1, 2, 3, 4, 5, 6, 7
CLSID = "{3A0E5B1C-6F2D-4E89-9B47-1C5D8E2F7A60}"
VT_I4, VT_BSTR, VT_DISPATCH, VT_BOOL = 3, 8, 9, 11

SMALL = {"deadline": 3000, "honest": (60, 10), "mixed": 30, "trickle": 20, "rounds": 6, "hold": 4.0,
         "nested": (40, 4, 1)}
FULL = {"deadline": 8000, "honest": (60, 15), "mixed": 30, "trickle": 20, "rounds": 10, "hold": 15.0,
        "nested": (60, 20, 3)}
# The members the script makes a report after, and the report.
REPORTS = {"AutoConnect": "SaveReport", "SaveAutoDocument": "SaveReport", "OpenAutoDocument": "CloseReport"}


def text(s):
    b = s.encode()
    return struct.pack("<I", len(b)) + b


def frame(kind, payload):
    return struct.pack("<II", kind, len(payload)) + payload


def reply(code=0, result=b"\0\0"):
    return frame(REPLY, struct.pack("<I", code) + result + struct.pack("<HI", 0, 0) + text("") +
                 struct.pack("<I", 0))


IDS_ANSWER = reply(result=struct.pack("<HI", VT_I4, 7))
INVOKE_ANSWER = reply()


def arg_disp(obj=5):
    return struct.pack("<HBI", VT_DISPATCH, 0, obj)


def arg_i4(n):
    return struct.pack("<HI", VT_I4, n)


def arg_text(s):
    return struct.pack("<H", VT_BSTR) + text(s)


def arg_bool(b):
    return struct.pack("<Hh", VT_BOOL, -1 if b else 0)


def status(pid, key):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(key):
                    return int(line.split()[1])
    except OSError:
        pass
    return -1


class Conn:
    """A viewer: its requests wait for their answer while it answers the peer's call backs."""

    def __init__(self, path, honest=True):
        # The peer takes connections as it can: one that comes while the
        # queue of waiting connections is full is refused and tried again.
        for _ in range(500):
            self.s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            self.s.settimeout(30)
            try:
                self.s.connect(path)
                break
            except (BlockingIOError, ConnectionRefusedError):
                self.s.close()
                time.sleep(0.02)
        else:
            raise ConnectionError("cannot connect")
        self.honest = honest
        self.buf = b""

    def read(self):
        """The next message (kind, body); None at the peer's end."""
        while True:
            if len(self.buf) >= 8:
                kind, length = struct.unpack_from("<II", self.buf)
                if len(self.buf) >= 8 + length:
                    body = self.buf[8:8 + length]
                    self.buf = self.buf[8 + length:]
                    return kind, body
            chunk = self.s.recv(1 << 16)
            if not chunk:
                return None
            self.buf += chunk

    def serve(self, kind):
        if not self.honest:
            return
        if kind == GETIDS:
            self.s.sendall(IDS_ANSWER)
        elif kind == INVOKE:
            self.s.sendall(INVOKE_ANSWER)
        elif kind in (QPERSIST, INITNEW):
            self.s.sendall(reply(code=0x80004002))

    def request(self, kind, payload, gap=None):
        data = frame(kind, payload)
        if gap is None:
            self.s.sendall(data)
        else:
            for i in range(len(data)):
                self.s.sendall(data[i:i + 1])
                time.sleep(gap)
        while True:
            f = self.read()
            if f is None:
                raise ConnectionError("closed by the peer")
            if f[0] == REPLY:
                return f[1]
            self.serve(f[0])

    def create(self, **kw):
        b = self.request(CREATE, text(CLSID), **kw)
        return struct.unpack_from("<I", b, 0)[0], struct.unpack_from("<I", b, 7)[0]

    def ids(self, obj, name, **kw):
        return struct.unpack_from("<I", self.request(GETIDS, struct.pack("<I", obj) + text(name), **kw), 6)[0]

    def invoke(self, obj, dispid, args, **kw):
        body = struct.pack("<IIHI", obj, dispid, 1, len(args)) + b"".join(args) + b"\0"
        return struct.unpack_from("<I", self.request(INVOKE, body, **kw), 0)[0]

    def send_invoke(self, obj, dispid, args):
        self.s.sendall(frame(INVOKE, struct.pack("<IIHI", obj, dispid, 1, len(args)) + b"".join(args) + b"\0"))

    def close(self):
        self.s.close()


def honest_viewer(path, rounds, cross, slow_ms, results, i):
    """results[i]: (calls, failures, worst ms, first error)."""
    calls = fails = 0
    worst = 0.0
    err = ""
    c = None
    try:
        c = Conn(path)
        code, obj = c.create()
        calls, fails = 1, int(code != 0)
        d_auto, d_save, d_name = (c.ids(obj, n) for n in ("AutoConnect", "SaveAutoDocument", "GetAutoDocumentFileName"))
        for r in range(rounds):
            todo = [(d_auto, [arg_disp()])] + ([(d_save, [arg_i4(r)])] if cross else []) + [(d_name, [arg_i4(r)])]
            for dispid, args in todo:
                t0 = time.monotonic()
                code = c.invoke(obj, dispid, args)
                ms = (time.monotonic() - t0) * 1000
                calls += 1
                worst = max(worst, ms)
                if code != 0 or ms > slow_ms:
                    fails += 1
                    err = err or "code %08x after %.0f ms (round %d, member %d)" % (code, ms, r, dispid)
    except Exception as e:  # noqa: BLE001
        fails += 1
        err = err or repr(e)
    results[i] = (calls, fails, worst, err)
    if c:
        c.close()


def silent_viewer(path, hold, results, i):
    try:
        c = Conn(path, honest=False)
        _, obj = c.create()
        c.send_invoke(obj, c.ids(obj, "AutoConnect"), [arg_disp()])
        time.sleep(hold)
        c.close()
        results[i] = (1, 0, 0.0, "")
    except Exception as e:  # noqa: BLE001
        results[i] = (1, 1, 0.0, repr(e))


def mid_message(path, i):
    try:
        c = Conn(path)
        data = frame(CREATE, text(CLSID))
        cut = (data[:5], data[:20], struct.pack("<II", CREATE, 1 << 20) + b"\0" * 4096)[i % 3]
        c.s.sendall(cut)
        time.sleep(0.05 * (i % 7))
        if i % 2:
            c.s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))  # a reset
        c.close()
    except OSError:
        pass


def mid_call_back(path, i):
    try:
        c = Conn(path, honest=False)
        _, obj = c.create()
        c.send_invoke(obj, c.ids(obj, "AutoConnect"), [arg_disp()])
        for _ in range(2):  # the answer, then the call back
            if c.read() is None:
                break
        if i % 2:
            c.s.sendall(IDS_ANSWER[:9])  # half an answer
        if i % 3 == 0:
            c.s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        c.close()
    except OSError:
        pass


def trickle(path, results, i):
    t0 = time.monotonic()
    try:
        c = Conn(path)
        code, obj = c.create(gap=0.002)
        d = c.ids(obj, "AutoConnect", gap=0.002)
        code2 = c.invoke(obj, d, [arg_disp()], gap=0.002)
        results[i] = (3, int(code != 0) + int(code2 != 0), (time.monotonic() - t0) * 1000, "")
        c.close()
    except Exception as e:  # noqa: BLE001
        results[i] = (3, 1, (time.monotonic() - t0) * 1000, repr(e))


def half_close(path, results, i):
    """create, GetIDsOfNames and a call in one go, then the sending side shut; reading before, during or after."""
    try:
        c = Conn(path)
        data = frame(CREATE, text(CLSID)) + frame(GETIDS, struct.pack("<I", 1) + text("GetAutoDocumentFileName")) + \
            frame(INVOKE, struct.pack("<IIHI", 1, 6, 1, 1) + arg_i4(1) + b"\0")
        got = 0
        if i % 3 == 0:
            c.s.sendall(data)
        else:
            for k in range(0, len(data), 7):
                c.s.sendall(data[k:k + 7])
                if i % 3 == 1 and k % 21 == 0:
                    c.s.settimeout(0.01)
                    try:
                        f = c.read()
                        got += bool(f and f[0] == REPLY)
                    except socket.timeout:
                        pass
                    c.s.settimeout(30)
        c.s.shutdown(socket.SHUT_WR)
        while got < 3:
            f = c.read()
            if f is None:
                break
            got += f[0] == REPLY
        results[i] = (3, 3 - got, 0.0, "" if got == 3 else "got %d of 3 answers" % got)
        c.close()
    except Exception as e:  # noqa: BLE001
        results[i] = (3, 3, 0.0, repr(e))


class Vanished(Exception):
    pass


class NestedViewer(Conn):
    """Asks for reports by AutoConnect and OpenAutoDocument and, inside the call
    backs of reports, for more, to its depth; vanishes at its event `vanish`
    (None: never). Every report must come, in the order it was asked for."""

    def __init__(self, path, depth, rng, vanish):
        Conn.__init__(self, path)
        self.s.settimeout(10)
        self.depth, self.rng, self.vanish = depth, rng, vanish
        self.events = 0
        self.expected = []  # (report, depth) asked for and not yet made, in order
        self.calls = self.made = 0

    def event(self):
        """Vanishes when its time has come: the connection closed or reset."""
        self.events += 1
        if self.events == self.vanish:
            if self.rng.random() < 0.5:
                self.s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            self.s.close()
            raise Vanished()

    def next(self):
        while True:
            f = self.read()
            if f is None:
                raise ConnectionError("closed by the peer")
            if f[0] != RELEASE:
                return f

    def ask(self, level):
        """A request that asks for a report of this depth; its answer is the next message."""
        member = self.rng.choice(("AutoConnect", "OpenAutoDocument"))
        # The first argument last.
        args = [arg_disp()] if member == "AutoConnect" else [arg_disp(), arg_bool(False), arg_text("x")]
        self.send_invoke(self.app, self.members[member], args)
        self.expected.append((REPORTS[member], level))
        f = self.next()
        self.calls += 1
        if f[0] != REPLY or struct.unpack_from("<I", f[1])[0] != 0:
            raise RuntimeError("%s: %r instead of its answer" % (member, f[1][:4] if f[0] == REPLY else f[:1]))
        self.event()

    def nest(self, level):
        if level < self.depth:
            for _ in range(2 if self.rng.random() < 0.25 else 1):
                self.ask(level + 1)

    def report(self):
        """Serves the next report's call backs, asking for more inside one of them."""
        report, level = self.expected[0]
        f = self.next()
        if f[0] != GETIDS or f[1][8:].decode(errors="replace") != report:
            raise RuntimeError("%r instead of the call back of %s (depth %d)" % (f[1][8:40], report, level))
        self.event()
        in_call = self.rng.random() < 0.5
        if not in_call:
            self.nest(level)
        self.s.sendall(IDS_ANSWER)
        f = self.next()
        if f[0] != INVOKE:
            raise RuntimeError("%r instead of the call of %s" % (f[:1], report))
        self.event()
        if in_call:
            self.nest(level)
        self.s.sendall(INVOKE_ANSWER)
        self.expected.pop(0)
        self.made += 1
        self.event()

    def run(self, rounds):
        _, self.app = self.create()
        self.members = {m: self.ids(self.app, m) for m in ("AutoConnect", "OpenAutoDocument")}
        for _ in range(rounds):
            self.ask(0)
            while self.expected:
                self.report()


def nested_viewer(path, rounds, seed, results, i):
    """results[i]: (calls, failures, 0, first error, reports made, vanished)."""
    rng = random.Random(seed * 1000 + i)
    # A quarter vanish: before, in or after one of their reports' call backs
    # (a round has some 5 to 20 events), or never when that comes after the end.
    vanish = rng.randrange(1, 12 * rounds) if i % 4 == 3 else None
    v = None
    try:
        v = NestedViewer(path, 1 + i % 3, rng, vanish)
        v.run(rounds)
        results[i] = (v.calls, 0, 0.0, "", v.made, False)
        v.close()
    except Vanished:
        results[i] = (v.calls, 0, 0.0, "", v.made, True)
    except Exception as e:  # noqa: BLE001
        results[i] = (v.calls if v else 0, 1, 0.0, repr(e), v.made if v else 0, False)


def run_threads(target, n, *args):
    results = [None] * n
    ts = [threading.Thread(target=target, args=args + (results, i)) for i in range(n)]
    for t in ts:
        t.start()
    for t in ts:
        t.join(120)
    return results


def summary(name, results):
    done = [r for r in results if r]
    fails = sum(r[1] for r in done) + len(results) - len(done)
    errors = [r[3] for r in done if r[3]]
    line = "%-4s %-40s calls=%d failed=%d worst=%.0f ms%s" % (
        "ok" if fails == 0 else "BAD", name, sum(r[0] for r in done), fails, max((r[2] for r in done), default=0),
        " first errors: %s" % errors[:3] if errors else "")
    print(line, flush=True)
    return fails == 0


def test_nested(path, size):
    n, rounds, waves = size["nested"]
    results = []
    for wave in range(waves):
        if wave:
            # The serving threads of the wave before end once idle.
            for _ in range(100):
                if status(size["pid"], "Threads:") <= 6:
                    break
                time.sleep(0.05)
        results += run_threads(nested_viewer, n, path, rounds, 94 + wave)
    done = [r for r in results if r]
    print("     nested: %d reports made to %d viewers, %d of which vanished" %
          (sum(r[4] for r in done), len(results), sum(r[5] for r in done)), flush=True)
    return summary("nested: %d x %d viewers x %d rounds, depth 1-3" % (waves, n, rounds), results)


def report_counts(log, start):
    """Reports asked for and reports made, in the peer's log from byte start."""
    try:
        with open(log, "rb") as f:
            f.seek(start)
            lines = f.read().decode(errors="replace").split("\n")
    except OSError:
        return 0, 0
    return (sum(1 for line in lines if line.split(" ", 1)[0] in REPORTS),
            sum(1 for line in lines if line.startswith("report ")))


def check_reports(name, log, start, size):
    """Waits until every report asked for since start is made, up to twice the call back deadline (and 5 s)."""
    end = time.monotonic() + 2 * size["deadline"] / 1000 + 5
    while True:
        asked, made = report_counts(log, start)
        if made >= asked or time.monotonic() > end:
            break
        time.sleep(0.05)
    print("%-4s %-40s asked=%d made=%d lost=%d (so far)" % ("ok" if made == asked else "BAD", name + ": reports",
                                                             asked, made, asked - made), flush=True)
    return made == asked


def test_honest(path, size):
    n, rounds = size["honest"]
    return summary("honest: %d viewers x %d rounds" % (n, rounds),
                   run_threads(honest_viewer, n, path, rounds, True, 5000.0))


def mixed_group(kind, path, size, q):
    """One kind of client in a process of its own (one process may hold 64 connections)."""
    n = size["trickle"] if kind == "trickle" else size["mixed"]
    if kind == "honest":
        q.put((kind, run_threads(honest_viewer, n, path, size["rounds"], False, 2000.0)))
    elif kind == "silent":
        q.put((kind, run_threads(silent_viewer, n, path, size["hold"])))
    elif kind == "trickle":
        q.put((kind, run_threads(trickle, n, path)))
    elif kind == "halfclose":
        q.put((kind, run_threads(half_close, n, path)))
    else:
        ts = [threading.Thread(target=mid_message if kind == "midmessage" else mid_call_back, args=(path, i))
              for i in range(n)]
        for t in ts:
            t.start()
        for t in ts:
            t.join(120)
        q.put((kind, []))


def test_mixed(path, size):
    q = mp.Queue()
    kinds = ["silent", "honest", "midmessage", "midcallback", "halfclose", "trickle"]
    ps = [mp.Process(target=mixed_group, args=(k, path, size, q)) for k in kinds]
    for p in ps:
        p.start()
    got = dict(q.get(timeout=300) for _ in ps)
    for p in ps:
        p.join(30)
    ok = summary("mixed: honest viewers (slow: over 2 s)", got["honest"])
    ok &= summary("mixed: viewers sending 1-byte pieces", got["trickle"])
    ok &= summary("mixed: half-closing clients", got["halfclose"])
    ok &= summary("mixed: silent viewers", got["silent"])
    return ok


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    size = FULL if "--full" in sys.argv else SMALL
    peer, scratch, tests = args[0], args[1], args[2:]
    os.makedirs(scratch, exist_ok=True)
    # A socket's path is short: the runtime folder is a temporary one's.
    runtime = tempfile.mkdtemp(prefix="z5peer")  # mode 0700
    log = os.path.join(scratch, "peer.log")
    script = os.path.join(scratch, "script.txt")
    with open(script, "w") as f:
        f.write("listen\ntimeout %d\n" % size["deadline"])
        f.writelines("after %s %s doc\n" % (member, report) for member, report in REPORTS.items())
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, Z5_SUITE_LOG=log, Z5_SUITE_SCRIPT=script)
    stderr_path = os.path.join(scratch, "peer.stderr")
    with open(stderr_path, "w") as err:
        proc = subprocess.Popen([peer], env=env, stderr=err)
    size = dict(size, pid=proc.pid)
    path = os.path.join(runtime, "z5dde", "ole" + CLSID)
    for _ in range(300):
        if os.path.exists(path):
            break
        time.sleep(0.05)
    ok = True
    try:
        start = os.path.getsize(log) if os.path.exists(log) else 0  # the log of this run
        for name in tests:
            t0 = time.monotonic()
            ok &= globals()["test_" + name](path, size)
            ok &= check_reports(name, log, start, size)
            print("     %s: %.1f s; peer threads %d, rss %d kB" %
                  (name, time.monotonic() - t0, status(proc.pid, "Threads:"), status(proc.pid, "VmRSS:")), flush=True)
    finally:
        alive = proc.poll() is None
        proc.terminate()
        proc.wait(60)
        shutil.rmtree(runtime, ignore_errors=True)
    with open(stderr_path, errors="replace") as f:
        reports = sum(1 for line in f if "WARNING: ThreadSanitizer" in line or "ERROR: AddressSanitizer" in line or
                      "ERROR: LeakSanitizer" in line or "runtime error" in line)
    print("%-4s peer alive at the end: %s; sanitizer reports: %d" % ("ok" if alive and not reports else "BAD",
                                                                     alive, reports), flush=True)
    return 0 if ok and alive and not reports else 1


if __name__ == "__main__":
    sys.exit(main())
