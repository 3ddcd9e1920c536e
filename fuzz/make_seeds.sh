#!/usr/bin/env bash
# Seeds for the fuzz targets: generated check.bin and location files, each wrapped
# in the input format of its target, followed by a few actions.
set -euo pipefail
build=$1
corpus=$2
mkdir -p "$corpus/checkbin_actions" "$corpus/location_picks"
python3 - "$build" "$corpus" <<'PY'
import os, subprocess, sys, struct
build, corpus = sys.argv[1], sys.argv[2]
gen = os.path.join(build, "tools", "make_checkbin")
loc = os.path.join(build, "tools", "make_locations")
tmp = os.path.join(build, "seed.tmp")
def run(cmd):
    try:
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return True
    except Exception:
        return False
actions = bytes([13, 7, 7, 7, 1, 0, 13, 100, 7, 7, 1, 1, 13, 150, 7, 7, 2, 2,
                 1, 3, 0, 4, 5, 5, 6, 9, 8, 3, 7, 2, 10, 4, 0, 11, 5, 12, 1, 1, 13,
                 # delete a point, link from the point on show both ways, delete a row, undo, redo
                 16, 1, 0, 0, 17, 0, 0, 1, 18, 0, 0, 0, 0, 14, 15])
for i, (points, links) in enumerate([(2, 1), (5, 2), (12, 3), (40, 4)]):
    if os.path.exists(gen) and run([gen, "--points", str(points), "--links-per-point", str(links),
                                    "--seed", str(i + 1), "--out", tmp]):
        data = open(tmp, "rb").read()[:4095]
        with open(os.path.join(corpus, "checkbin_actions", f"generated-{points}"), "wb") as f:
            f.write(struct.pack("<H", len(data)) + data + bytes([i % 3]) + actions)
for n in (0, 1, 3):
    if os.path.exists(loc) and run([loc, "--records", str(n), "--seed", str(n + 1), "--out", tmp]):
        data = open(tmp, "rb").read()
        with open(os.path.join(corpus, "location_picks", f"generated-{n}"), "wb") as f:
            f.write(bytes([5, 129]) + data)
PY
