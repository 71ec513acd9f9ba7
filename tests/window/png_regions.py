#!/usr/bin/env python3
"""Checks colours in regions of a PNG: png_regions.py FILE "x0 y0 x1 y1 r g b tol min_share" ...
Each region must have at least min_share of its pixels within tol of (r, g b). With "distinct N"
as an argument, the whole picture must also hold at least N distinct colours."""
import struct, sys, zlib

def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, ctype = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and ctype == 6, "expected 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), w * 4, [], bytearray(w * 4)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prev[i], prev[i - 4] if i >= 4 else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, rows

def distinct_colours(w, rows):
    # Every 4th pixel of every 4th row: enough to tell a picture from a flat frame.
    return len({bytes(r[i:i + 3]) for r in rows[::4] for i in range(0, w * 4, 16)})


def share(rows, box, rgb, tol):
    """The part of the box's pixels (x0 y0 x1 y1, x1 and y1 excluded) within tol of rgb; None for an empty box."""
    x0, y0, x1, y1 = box
    hits = total = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            p = rows[y][x * 4:x * 4 + 3]
            total += 1
            hits += abs(p[0] - rgb[0]) <= tol and abs(p[1] - rgb[1]) <= tol and abs(p[2] - rgb[2]) <= tol
    return hits / total if total else None


def main():
    w, h, rows = read_png(sys.argv[1])
    ok, args = True, sys.argv[2:]
    if args and args[0] == "distinct":
        want = int(args[1]); args = args[2:]
        seen = distinct_colours(w, rows)
        if seen < want:
            print(f"only {seen} distinct colours, wanted {want}"); ok = False
    for region in args:
        x0, y0, x1, y1, r, g, b, tol = map(int, region.split()[:8])
        got = share(rows, (x0, y0, x1, y1), (r, g, b), tol)
        if got is None or got < float(region.split()[8]):
            print(f"region {region}: {got} of the pixels match"); ok = False
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
