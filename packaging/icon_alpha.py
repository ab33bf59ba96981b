#!/usr/bin/env python3
"""Checks that a hicolor PNG icon is a picture on a transparent background: its corners are clear,
part of it is fully opaque, edges are antialiased (some alpha between), and the picture fills a
fair share of the square. Usage: icon_alpha.py FILE.png ... ; prints one line per file, exits 1 on
the first that fails. Only the standard library (8-bit RGBA PNGs, as broadside-icon writes)."""
import struct
import sys
import zlib


def rgba_rows(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour != 6 or interlace != 0:
                raise ValueError("not 8-bit RGBA without interlace")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):  # undo the row filter (None, Sub, Up, Average, Paeth)
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, rows


def check(path):
    try:
        width, height, rows = rgba_rows(path)
    except (OSError, ValueError, struct.error, zlib.error) as e:
        return str(e)
    alpha = [row[x * 4 + 3] for row in rows for x in range(width)]
    corners = [rows[y][x * 4 + 3] for y in (0, height - 1) for x in (0, width - 1)]
    opaque = sum(1 for a in alpha if a == 255)
    partial = sum(1 for a in alpha if 0 < a < 255)
    covered = sum(a for a in alpha) / (255.0 * len(alpha))
    if any(corners):
        return f"corners not transparent {corners}"
    if opaque == 0 or partial == 0:
        return f"no opaque ({opaque}) or no antialiased ({partial}) pixels"
    if not 0.1 <= covered <= 0.9:
        return f"the picture covers {covered:.0%} of the square"
    return None


def main():
    for path in sys.argv[1:]:
        fault = check(path)
        if fault:
            print(f"{path}: {fault}")
            return 1
        print(f"{path}: transparent background, antialiased edges")
    return 0


if __name__ == "__main__":
    sys.exit(main())
