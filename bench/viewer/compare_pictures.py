#!/usr/bin/env python3
"""compare_pictures.py A.png B.png: how far two pictures of the same size
differ (8-bit grey, RGB or RGBA PNGs without interlacing, as cairo and
pdftoppm write them).

Prints the number of pixels that differ, and of those the number that are
not within a pixel: a difference is within a pixel when each picture's value
there lies, give or take a few shades, between the darkest and the lightest
value of the other picture within one pixel (an edge moved by a pixel, an
antialiased edge drawn once where it was drawn twice), or
when the first picture's pixel is a seam one pixel wide (a crack between two
strokes drawn apart, closed when they are drawn as one). Exits 0 when every
difference is within a pixel, 1 otherwise, 2 when the pictures cannot be
compared."""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, width = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or interlace or colour not in (0, 2, 6):
                raise ValueError(f"{path}: unsupported PNG kind")
            channels = {0: 1, 2: 3, 6: 4}[colour]
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        filt = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if filt == 1:
                line[i] = (line[i] + a) & 0xFF
            elif filt == 2:
                line[i] = (line[i] + b) & 0xFF
            elif filt == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif filt == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([bytes(line[x * channels:x * channels + min(channels, 3)]) for x in range(width)])
        previous = line
    return width, height, rows


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    try:
        wa, ha, a = read_png(sys.argv[1])
        wb, hb, b = read_png(sys.argv[2])
    except (OSError, ValueError, zlib.error) as e:
        print(e)
        return 2
    if (wa, ha) != (wb, hb):
        print(f"sizes differ: {wa}x{ha} and {wb}x{hb}")
        return 2

    shades = 24

    def like(p, q):
        return max(abs(u - v) for u, v in zip(p, q)) <= shades

    # Within the range of the other picture's values around (x, y), per
    # colour, give or take a few shades.
    def near(p, rows, x, y):
        around = [rows[j][i] for j in range(max(0, y - 1), min(ha, y + 2))
                  for i in range(max(0, x - 1), min(wa, x + 2))]
        return all(min(q[c] for q in around) - shades <= p[c] <= max(q[c] for q in around) + shades
                   for c in range(len(p)))

    # A seam: unlike both neighbours across it, in x or in y.
    def alone(rows, x, y):
        def unlike(i, j):
            return 0 <= i < wa and 0 <= j < ha and not like(rows[j][i], rows[y][x])
        return (unlike(x - 1, y) and unlike(x + 1, y)) or (unlike(x, y - 1) and unlike(x, y + 1))

    differ = beyond = 0
    for y in range(ha):
        for x in range(wa):
            if a[y][x] != b[y][x]:
                differ += 1
                if not near(b[y][x], a, x, y) or not (near(a[y][x], b, x, y) or alone(a, x, y)):
                    beyond += 1
    print(f"{wa}x{ha}: {differ} pixels differ, {beyond} beyond a pixel")
    return 0 if beyond == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
