#!/usr/bin/python3
"""Cross-checks the hatch lines of style 0 (step 3, 30 degrees) over a concave
polygon against the same line family clipped by GEOS (shapely): every piece
of every hatch line inside the polygon, ends within 1e-6.

usage: hatch_shapely_check.py <drawing_symbols_tests binary> <scratch file>"""
import math
import os
import subprocess
import sys

from shapely.geometry import LineString, Polygon

POLY = [(0, 0), (40, 0), (40, 25), (25, 25), (25, 10), (12, 18), (0, 30)]
STEP, ANGLE = 3.0, math.radians(30)


def main():
    binary, dump = sys.argv[1], sys.argv[2]
    env = dict(os.environ, Z5_HATCH_DUMP=dump)
    subprocess.run([binary, "--gtest_filter=HatchTest.DumpForGeometryCheck"], env=env, check=True,
                   stdout=subprocess.DEVNULL)
    got = []
    with open(dump) as f:
        for row in f:
            x1, y1, x2, y2 = map(float, row.split())
            got.append(tuple(sorted([(x1, y1), (x2, y2)])))
    polygon = Polygon(POLY)
    d = (math.cos(ANGLE), math.sin(ANGLE))
    nrm = (-d[1], d[0])
    offsets = [nrm[0] * x + nrm[1] * y for x, y in POLY]
    want = []
    k = math.floor(min(offsets) / STEP)
    while k * STEP <= max(offsets):
        c = k * STEP
        base = (nrm[0] * c, nrm[1] * c)
        line = LineString([(base[0] - 200 * d[0], base[1] - 200 * d[1]), (base[0] + 200 * d[0], base[1] + 200 * d[1])])
        cut = polygon.intersection(line)
        parts = getattr(cut, "geoms", [cut])
        for p in parts:
            if p.geom_type == "LineString" and p.length > 1e-9:
                a, b = list(p.coords)[0], list(p.coords)[-1]
                want.append(tuple(sorted([a, b])))
        k += 1
    got.sort()
    want.sort()
    if len(got) != len(want):
        print(f"{len(got)} segments, GEOS gives {len(want)}")
        return 1
    for g, w in zip(got, want):
        if any(abs(g[i][j] - w[i][j]) > 1e-6 for i in range(2) for j in range(2)):
            print(f"segment {g} differs from {w}")
            return 1
    print(f"{len(got)} segments agree with GEOS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
