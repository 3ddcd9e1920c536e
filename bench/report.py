#!/usr/bin/env python3
"""Prints the benchmark table from google-benchmark JSON files (and the memory probe's
JSON, when given) and exits 1 when a target is missed.

Each row compares the median of an operation with the median of its floor from the
same run. A "ratio <=" target bounds operation / floor; the naive-reader row turns it
round (naive / ours must be at least the target)."""

import json
import sys

FILES = ["largest", "typical", "10000"]

# (operation, benchmark, floor, kind, target); {f} is the file's label.
ROWS = [
    ("open and show point 0", "open_show_first/{f}", "open_show_first/{f}/floor", "max", 3.0),
    ("show the last point", "show_last/{f}", "show_last/{f}/floor", "max", 1.5),
    ("step forward through 1000 points", "step_1000/{f}", "step_1000/{f}/floor", "max", 1.5),
    ("Add at the front (everything moves), flushed", "add_front/{f}", "add_front/{f}/floor",
     "max", 1.5),
    ("Add at the end, flushed", "add_end/{f}", "add_end/{f}/floor", "max", 1.5),
    ("N.P. save, full uniqueness scan", "save_np/{f}", "save_np/{f}/floor", "max", 1.5),
    ("type search finding nothing", "find_type_none/{f}", "find_type_none/{f}/floor", "max", 1.5),
    ("proximity search finding nothing", "find_nearby_none/{f}", "find_nearby_none/{f}/floor",
     "max", 1.5),
    ("load a location file of 10000 records", "load_locations/{f}", "load_locations/{f}/floor",
     "max", 3.0),
    ("open a location file into the list, its first rows named", "open_location_list/{f}",
     "open_location_list/{f}/floor", "max", 3.0),
    ("GUI: one scroll step on the last point, widgets filled and window repainted",
     "gui_scroll_step/{f}", "gui_scroll_step/{f}/floor", "max", 3.0),
    ("map: build its data (drawing and faults) from the file", "map_build/{f}",
     "map_build/{f}/floor", "max", 3.0),
    ("map: paint one full view", "map_paint/{f}", "map_paint/{f}/floor", "max", 2.0),
    ("naive reader (one read per record) vs ours: show the last point",
     "show_last/{f}/naive", "show_last/{f}", "min", 10.0),
]


def medians(doc):
    """The median time of each benchmark in one google-benchmark JSON document."""
    found = {}
    for b in doc.get("benchmarks", []):
        if b.get("aggregate_name") != "median" or b.get("error_occurred"):
            continue
        name = b["run_name"].removesuffix("/real_time")
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
        found[name] = b["real_time"] * scale  # microseconds
    return found


def show_time(us):
    if us >= 10000:
        return f"{us / 1000:.1f} ms"
    if us >= 1000:
        return f"{us / 1000:.2f} ms"
    return f"{us:.1f} us"


def main(argv):
    times = {}
    memory = []
    for path in argv[1:]:
        with open(path) as f:
            doc = json.load(f)
        if "memory" in doc:
            memory.append(doc["memory"])
        else:
            times.update(medians(doc))

    table = []
    failed = False
    for operation, bench, floor, kind, target in ROWS:
        for label in FILES:
            ours, base = times.get(bench.format(f=label)), times.get(floor.format(f=label))
            if ours is None or base is None:
                continue
            ratio = ours / base
            ok = ratio <= target if kind == "max" else ratio >= target
            failed |= not ok
            sign = "<=" if kind == "max" else ">="
            table.append((f"{operation} ({label})", show_time(ours), show_time(base),
                          f"{ratio:.2f}x", f"{sign} {target:g}x", "PASS" if ok else "FAIL"))
    for m in memory:
        ratio = m["peak_above_baseline"] / m["file_size"]
        ok = ratio <= m["target"]
        failed |= not ok
        table.append((m["operation"], f"{m['peak_above_baseline'] / 2**20:.2f} MiB",
                      f"{m['file_size'] / 2**20:.2f} MiB (file)", f"{ratio:.2f}x",
                      f"<= {m['target']:g}x", "PASS" if ok else "FAIL"))

    head = ("operation", "median", "floor", "ratio", "target", "result")
    widths = [max(len(r[i]) for r in table + [head]) for i in range(len(head))]
    line = lambda r: "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
    print(line(head))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in table:
        print(line(r))
    if not table:
        print("bench/report.py: no results", file=sys.stderr)
        return 2
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
