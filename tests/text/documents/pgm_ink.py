"""Pages rendered by pdftoppm as grey PGM images, and the ink in a box."""
import os
import shutil
import subprocess


def fresh_scratch_with_layouts(layouts, scratch):
    """An empty scratch folder holding our layout library; its path, or None
    (after saying so) when pdftoppm is missing and the test is skipped."""
    if not shutil.which("pdftoppm"):
        print("pdftoppm is missing: skipped")
        return None
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    lib = os.path.join(scratch, "zorven.lyt")
    subprocess.run([layouts, lib], check=True)
    return lib


def headless_env(scratch):
    """The environment of a program run by a test: no display, and settings
    of its own below the scratch folder."""
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["XDG_CONFIG_HOME"] = os.path.join(scratch, "config")
    env["XDG_DATA_HOME"] = os.path.join(scratch, "config", "data")
    return env


def read_pgm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    assert parts[0] == b"P5", path
    w, h = int(parts[1]), int(parts[2])
    return w, h, parts[4][: w * h]


def ink(img, x0, y0, x1, y1, dpi):
    """Dark pixels in the box given in mm from the page's top left."""
    def px_of(v):
        return int(round(v * dpi / 25.4))

    w, h, px = img
    n = 0
    for y in range(px_of(y0), min(px_of(y1), h)):
        row = px[y * w : (y + 1) * w]
        n += sum(1 for x in range(px_of(x0), min(px_of(x1), w)) if row[x] < 128)
    return n


def ink_box(img, x0, y0, x1, y1, dpi):
    """The box (mm from the page's top left) of the dark pixels inside the
    given box, or None."""
    w, h, px = img
    k = dpi / 25.4
    xs, ys = [], []
    for y in range(int(round(y0 * k)), min(int(round(y1 * k)), h)):
        row = px[y * w : (y + 1) * w]
        for x in range(int(round(x0 * k)), min(int(round(x1 * k)), w)):
            if row[x] < 128:
                xs.append(x)
                ys.append(y)
    if not xs:
        return None
    return (min(xs) / k, min(ys) / k, (max(xs) + 1) / k, (max(ys) + 1) / k)
