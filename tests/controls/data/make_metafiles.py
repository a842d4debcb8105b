#!/usr/bin/env python3
"""Writes the simple metafiles of the rendering tests and LibreOffice's PNG of each.

Run in this folder: python3 make_metafiles.py (LibreOffice must be installed).
"""
import struct
import subprocess

W, H = 192, 96  # pixels at 96 per inch


def emf():
    body = b""
    recs = 0

    def rec(kind, *fields):
        nonlocal body, recs
        data = struct.pack("<%di" % len(fields), *fields)
        body += struct.pack("<II", kind, 8 + len(data)) + data
        recs += 1

    rec(38, 1, 0, 3, 0, 0x000000FF)          # red pen, 3 wide
    rec(39, 2, 0, 0x0000FF00, 0)             # green brush
    rec(37, 1)
    rec(37, 2)
    rec(43, 10, 10, 90, 80)                  # rectangle
    rec(39, 3, 0, 0x00FF0000, 0)             # blue brush
    rec(37, 3)
    rec(42, 100, 10, 180, 80)                # ellipse
    rec(14, 0, 16, 20)                       # end
    recs += 1
    frame = (0, 0, W * 2540 // 96, H * 2540 // 96)
    header = struct.pack("<II4i4iIIIIHHIII2i2iIII2i", 1, 108, 0, 0, W - 1, H - 1, *frame,
                         0x464D4520, 0x10000, 108 + len(body), recs, 4, 0, 0, 0, 0,
                         1920, 1440, 508, 381, 0, 0, 0, 508000, 381000)
    return header + body


def wmf():
    body = b""
    biggest = 0

    def rec(function, *params):
        nonlocal body, biggest
        words = 3 + len(params)
        biggest = max(biggest, words)
        body += struct.pack("<IH%dH" % len(params), words, function, *params)

    rec(0x020B, 0, 0)                        # window origin
    rec(0x020C, H, W)                        # window extent
    rec(0x02FA, 0, 3, 0, 0x00FF, 0x0000)     # red pen, 3 wide
    rec(0x02FC, 0, 0xFF00, 0x0000, 0)        # green brush
    rec(0x012D, 0)
    rec(0x012D, 1)
    rec(0x041B, 80, 90, 10, 10)              # rectangle
    rec(0x02FC, 0, 0x0000, 0x00FF, 0)        # blue brush
    rec(0x012D, 2)
    rec(0x0418, 80, 180, 10, 100)            # ellipse
    rec(0x0000)
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2, 3, biggest, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, W, H, 96, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    return placeable + struct.pack("<H", checksum) + header + body


for name, data in (("emf-shapes.emf", emf()), ("wmf-shapes.wmf", wmf())):
    with open(name, "wb") as f:
        f.write(data)
    subprocess.run(["soffice", "--headless", "--convert-to", "png", name], check=True)
