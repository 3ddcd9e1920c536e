#!/usr/bin/env python3
"""Writes the named seed corpora of the fuzz targets: small hostile files, each
followed by a sequence of actions that runs every editor action over it."""
import math
import os
import struct
import sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "seeds")

# Every action once, in the fuzz target's encoding (action byte, then parameters).
ACTIONS = bytes([
    1, 0, 0,                 # show position 1
    1, 5, 0,                 # show another position
    2, 1, 1,                 # go to index 1
    3, 0,                    # follow link 0 of the point on show
    4, 1, 14,                # save Y = 100
    5, 0,                    # save Z, box unchanged
    6, 13,                   # save N.P. 10
    7, 0, 1, 2, 3, 4, 6, 7,  # save the nen fields
    8, 0, 1, 1, 1, 14,       # new target 1 for row 0, distance 100
    9, 0, 0, 1, 1,           # save row 0
    10, 0, 1,                # find N.P. 0
    11, 0,                   # find the next pedestrian point
    12, 1, 14, 1, 14, 13,    # find near 100, 100 within 10
    13, 1, 13, 1, 0, 1, 1, 1, 0,   # add a pedestrian Start point at X 10
    13, 1, 0, 1, 0, 1, 0, 3, 0,    # add an N.P. point at X 0
    13, 1, 14, 1, 0, 1, 0, 1, 0,   # add a Middle point at X 100
    13, 1, 22, 1, 0, 1, 0, 1, 1,   # add the End point at X 109.4
    0,                       # open again
    13, 1, 14, 1, 0, 1, 0, 2, 0,   # add a techno Start point
])

def header(count):
    return struct.pack("<Ii", 0x01ABCEDF, count)

def point(x, y=0.0, z=0.0, links=0, type_=1, np=0):
    return struct.pack("<fffhhhhBBhhhBB", x, y, z, type_, np, 185, 9991, 255, 255, 153, 11812, 828,
                       links, links)

def link(target, distance=1.0, kind=1):
    return struct.pack("<hhf", target, kind, distance)

def checkbin_seed(data):
    data = data[:4095]
    return struct.pack("<H", len(data)) + data + bytes([1]) + ACTIONS

def two_linked(x0=0.0, x1=10.0, d=10.0, t0=1, t1=0, z=0.0):
    return header(2) + point(x0, 0, z, 1) + point(x1, 0, z, 1) + link(t0, d) + link(t1, d)

nan, inf = float("nan"), float("inf")
checkbin = {
    "zero-bytes": b"",
    "header-only": header(0),
    "short-header": header(1)[:6],
    "count-minus-one": header(-1) + point(1),
    "count-zero-with-points": header(0) + point(1) + point(2),
    "count-32767-one-point": header(32767) + point(1, links=1) + link(0),
    "count-32768": header(32768) + point(1),
    "count-int32-max": header(2**31 - 1) + point(1),
    "link-counts-past-end": header(2) + point(1, links=200) + point(2, links=3) + link(1),
    "last-record-cut-short": (header(3) + point(1) + point(2) + point(3))[:-7],
    "target-minus-one": header(2) + point(1, links=1) + point(2, links=1) + link(-1) + link(0),
    "target-32767": header(2) + point(1, links=1) + point(2, links=1) + link(32767) + link(0),
    "nan-and-infinite-coordinates": header(3) + point(nan, nan, nan, 1) + point(inf, -inf, inf, 1)
        + point(-inf, 0, nan, 0) + link(1, nan) + link(0, inf),
    "infinite-distances": two_linked(d=inf),
    "seventeen-links": header(2) + point(0, links=17) + point(5, links=1)
        + b"".join(link(1, float(i)) for i in range(17)) + link(0, 5.0),
    "points-out-of-x-order": header(3) + point(50, links=1) + point(10, links=1) + point(30)
        + link(1, 40.0) + link(0, 40.0),
    "duplicate-np": header(2) + point(1, np=7) + point(2, np=7),
    "well-formed-pair": two_linked(),
    "well-formed-pair-near-100": two_linked(95.0, 109.4, 14.4, z=100.0),
}

def location_record(name, x, y, z):
    def field(text, width):
        return text.ljust(width)[:width]
    return (field(name, 128) + field(x, 9) + "  " + field(y, 9) + "  " + field(z, 9) + "  ").encode("cp1251")

locations = {
    "zero-bytes": b"",
    "one-byte-short": location_record("Cafe", "1.5", "2", "3")[:160],
    "names-of-zero-bytes": b"\0" * 128 + b"-12.5    \0\0" + b"0        \0\0" + b"7.25     \0\0",
    "cyrillic-and-latin": location_record("Площадь", "-123.45", "2.0", "1.2.3")
        + location_record("Harbour", "100", "0", "100"),
    "only-spaces-name": location_record("", "9", "9", "9") * 2,
}

def write(folder, name, data):
    path = os.path.join(root, folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)

for name, data in checkbin.items():
    write("checkbin_actions", name, checkbin_seed(data))
for name, data in locations.items():
    # Pick a few entries, then shorten the file to half and pick every entry again.
    write("location_picks", name, bytes([3, 129]) + data)
