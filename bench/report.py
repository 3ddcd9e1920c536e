#!/usr/bin/env python3
"""Prints the benchmark table from google-benchmark JSON files (and the memory probe's
JSON) and exits 1 when a row fails.

Each row compares the median of an operation with the median of its floor from the
same run. A "ratio <=" target bounds operation / floor; the naive-reader row turns it
round (naive / ours must be at least the target). A row fails when it misses its
target, when it was not measured (every row below is expected unless its group was
skipped for a stated reason), and when its floor takes more than 10 % longer than
the operation, fastest run against fastest run (the measure least moved by other work
on the machine): a floor is the least the operation must do, so one above it is a
wrong floor, not a fast operation.

    report.py [--skip GROUP=REASON]... [--markdown OUT.md] FILE.json...

With --markdown, the same table is also written to OUT.md ready to paste into the
README or docs/benchmarks.md: a line naming the run (date, commit, cores, load), the
table, and the slopes and failures in a text block.
"""

import datetime
import json
import os
import re
import subprocess
import sys
from dataclasses import dataclass

CORE_FILES = ("largest", "typical")
CLI_FILES = ("small", "typical", "largest")

# Groups that a run may leave out, each for a reason it gives (--skip, or a benchmark
# program's context "skipped/<group>"); every other group must be there in full.
OPTIONAL_GROUPS = ("gui", "gui-xvfb", "cli-backup")

FLOOR_SLACK = 1.10  # a floor may be this much slower than its operation: noise


@dataclass
class Row:
    group: str
    operation: str
    bench: str  # {f}: the file's label
    floor: str
    kind: str  # "max": ours / floor <= target; "min": bench / floor >= target; "time":
    # ours <= target microseconds, no floor; "alt": ours beside another program, no target
    target: float
    files: tuple = ("",)
    judged: tuple = None  # the files the target applies to; all when None


def cli_row(group, operation, bench, target):
    """A row of trovela-cli on the three files, judged on the largest."""
    return Row(group, operation, bench + "/{f}", bench + "/{f}/floor", "max", target, CLI_FILES,
               ("largest",))


def map_open_rows(platform, group, where):
    """The window with its map open: a step and Add beside the same with the map
    closed, a pan frame and a zoom frame within a frame of a 60 Hz screen."""
    return [
        Row(group, f"window, map open: one scroll step, {where} (floor: the map closed)",
            f"map_open/scroll_step/{platform}", f"gui_scroll_step/{platform}", "max", 1.5),
        Row(group, f"window, map open: a pan frame, {where}", f"map_open/pan_frame/{platform}",
            "", "time", 16000),
        Row(group, f"window, map open: a zoom frame before the repaint, {where}",
            f"map_open/zoom_frame/{platform}", "", "time", 16000),
        Row(group, f"window, map open, a type hidden, coloured by height, unreached points "
            f"marked: a pan frame, {where}", f"map_open/styled_pan_frame/{platform}", "",
            "time", 16000),
        Row(group, f"window, map open, a type hidden, coloured by height, unreached points "
            f"marked: a zoom frame before the repaint, {where}",
            f"map_open/styled_zoom_frame/{platform}", "", "time", 16000),
        Row(group, f"window, map open: a rectangle selecting 10 000 points, release to drawn, "
            f"{where}", f"map_open/select_frame/{platform}", "", "time", 16000),
        Row(group, f"window, map open: a drag frame of the Move tool, {where}",
            f"map_open/move_frame/{platform}", "", "time", 16000),
        Row(group, f"window, map open: the sharp image after a zoom, from its last wheel step, "
            f"{where}", f"map_open/zoom_sharp/{platform}", "", "time", 100000),
        Row(group, f"window, map open over a 16384 x 16384 picture: a pan frame, {where}",
            f"map_picture/pan_frame/{platform}", "", "time", 16000),
        Row(group, f"window, map open over a 16384 x 16384 picture: a zoom frame before the "
            f"repaint, {where}", f"map_picture/zoom_frame/{platform}", "", "time", 16000),
        Row(group, f"window, map open: Add, click to new point shown, {where} (floor: the map "
            "closed)", f"map_open/add/{platform}", f"gui_add/{platform}", "max", 1.5),
        Row(group, f"window, map open: the Route tool's click on the ground to the new point "
            f"shown, {where} (floor: Add's button with the texts of that click)",
            f"map_route/click/{platform}", f"map_route/add_button/{platform}", "max", 1.5),
        Row(group, f"window, map open: CPU time of one Add until the map has followed it, "
            f"{where} (floor: the Add's own with the map closed; at most 2x more in the "
            "background)", f"map_open/add_cpu/{platform}",
            f"gui_add_cpu/{platform}", "max", 3.0),
        Row(group, f"window: Ctrl+M on the largest file to the map painted, {where} (floor: "
            "build its data and paint it once)", f"map_open/open/{platform}",
            f"map_open/open/{platform}/floor", "max", 1.5),
    ]


# Every row the benchmarks must give, in the order of the table.
ROWS = [
    Row("core", "open and show point 0", "open_show_first/{f}", "open_show_first/{f}/floor",
        "max", 3.0, CORE_FILES),
    Row("core", "show the last point", "show_last/{f}", "show_last/{f}/floor", "max", 1.5,
        CORE_FILES),
    Row("core", "step forward through 1000 points", "step_1000/{f}", "step_1000/{f}/floor",
        "max", 1.5, CORE_FILES),
    Row("core", "Add at the front (everything moves), flushed", "add_front/{f}",
        "add_front/{f}/floor", "max", 1.5, ("largest",)),
    Row("core", "Add at the end, flushed", "add_end/{f}", "add_end/{f}/floor", "max", 1.5,
        ("largest",)),
    Row("core", "Move point 0 to the end (everything moves), flushed", "move_front_to_end/{f}",
        "move_front_to_end/{f}/floor", "max", 1.5, ("largest",)),
    *[Row("core", title, f"{name}/{{f}}", f"{name}/{{f}}/floor", "max", 1.5, ("largest",))
      for name, title in (("delete_point", "Delete point 0, flushed"),
                          ("add_link", "Add link from point 0 to the last point, flushed"),
                          ("delete_link", "Delete link: point 0's first, flushed"),
                          ("undo_add", "Undo of an Add at the front, flushed"),
                          ("redo_add", "Redo of an Add at the front, flushed"))],
    Row("core", "N.P. save, full uniqueness scan and the write", "save_np/{f}",
        "save_np/{f}/floor", "max", 1.5, CORE_FILES),
    Row("core", "type search finding nothing", "find_type_none/{f}", "find_type_none/{f}/floor",
        "max", 1.5, CORE_FILES),
    Row("core", "proximity search finding nothing", "find_nearby_none/{f}",
        "find_nearby_none/{f}/floor", "max", 1.5, CORE_FILES),
    Row("core", "open a location file into the list, its first rows named",
        "open_location_list/{f}", "open_location_list/{f}/floor", "max", 3.0, ("10000",)),
    Row("core", "naive reader (one read per record) vs ours: show the last point",
        "show_last/{f}/naive", "show_last/{f}", "min", 10.0, CORE_FILES),
    Row("memory", "Add on the largest file: peak memory above the process's baseline",
        "memory", "", "memory", 2.0),
    Row("gui", "window: one scroll step on the last point, offscreen",
        "gui_scroll_step/offscreen", "gui_scroll_step/offscreen/floor", "max", 1.5),
    Row("gui-xvfb", "window: one scroll step on the last point, under Xvfb",
        "gui_scroll_step/xcb", "gui_scroll_step/xcb/floor", "max", 1.5),
    *[Row(group, f"editor start with the largest file as argument to its first painted "
          f"window, {where} (floor: a minimal Qt program's one window of the same size to "
          "its first paint)", f"start/{platform}", f"start/{platform}/floor", "max", 1.3)
      for platform, group, where in (("offscreen", "gui", "offscreen"),
                                     ("xcb", "gui-xvfb", "under Xvfb"))],
    Row("gui", "map: decode a 16384 x 16384 PNG and its levels of detail: peak memory above "
        "the process's baseline", "picture_memory", "", "memory", 2.0),
    Row("gui", "map: build its data from the file (floor: read, decode and check it)",
        "map_build/{f}", "map_build/{f}/floor", "max", 2.0, ("largest",)),
    Row("gui", "map: paint one full view", "map_paint/{f}", "map_paint/{f}/floor", "max", 2.0,
        ("largest",)),
    *map_open_rows("offscreen", "gui", "offscreen"),
    *map_open_rows("xcb", "gui-xvfb", "under Xvfb"),
    cli_row("cli", "trovela-cli info (floor: one read of the header and point table)",
            "cli_info", 2.0),
    cli_row("cli", "trovela-cli check", "cli_check", 2.0),
    Row("cli", "trovela-cli check beside the same rules in one plain program (no target)",
        "cli_check/{f}", "cli_check/{f}/plain", "alt", 0, CLI_FILES),
    cli_row("cli", "trovela-cli dump --format json", "cli_dump_json", 3.0),
    Row("cli", "trovela-cli dump --format json beside the best plain program for it (no target)",
        "cli_dump_json/{f}", "cli_dump_json/{f}/plain", "alt", 0, CLI_FILES),
    cli_row("cli", "trovela-cli dump --format csv", "cli_dump_csv", 3.0),
    cli_row("cli", "trovela-cli build of the JSON dump (floor: one read of the JSON and one "
            "durable write of the file)", "cli_build", 3.0),
    Row("cli", "trovela-cli build of the JSON dump beside dump --format json of the file",
        "cli_build/{f}", "cli_dump_json/{f}", "max", 3.0, CLI_FILES, ("largest",)),
    cli_row("cli", "trovela-cli delete of 1000 points in one commit (floor: one read and one "
            "durable replace of the file)", "cli_delete_1000", 1.5),
    cli_row("cli", "trovela-cli add{add_arguments}, one N.P. point at the front", "cli_add", 1.3),
    cli_row("cli-backup", "trovela-cli add with its backup (floor: two replacements)",
            "cli_add_backup", 1.3),
    cli_row("cli", "trovela-cli delete --no-backup, point 0", "cli_delete", 1.3),
    cli_row("cli", "trovela-cli link --no-backup, point 0 to the last point", "cli_link", 1.3),
    cli_row("cli", "trovela-cli move --no-backup, point 0 past the last point", "cli_move", 1.3),
    cli_row("cli", "trovela-cli unlink --no-backup, point 0's first link", "cli_unlink", 1.3),
    cli_row("cli", "trovela-cli fix, a finding of each kind with a fix per 32 points (floor: "
            "check, then one replace)", "cli_fix", 2.0),
]

# The commands whose time is shown per point, with the context key of their counts.
SLOPES = [
    ("info", "cli_info", "points"),
    ("check", "cli_check", "points"),
    ("dump --format json", "cli_dump_json", "points"),
    ("dump --format csv", "cli_dump_csv", "points"),
    ("build", "cli_build", "points"),
    ("add", "cli_add", "add points"),
    ("add with backup", "cli_add_backup", "add points"),
    ("delete", "cli_delete", "points"),
    ("link", "cli_link", "points"),
    ("move", "cli_move", "points"),
    ("unlink", "cli_unlink", "points"),
    ("fix", "cli_fix", "points"),
]

# Segments google-benchmark appends to a name for the options a benchmark was run with.
OPTION_SEGMENT = re.compile(r"^(iterations|repeats|min_time|threads):|^(real|manual)_time$")


def base_name(run_name):
    return "/".join(s for s in run_name.split("/") if not OPTION_SEGMENT.match(s))


def read_times(doc, times, fastest, errors):
    """The median and the fastest run of each benchmark in one google-benchmark
    document, in microseconds; a benchmark that ran once has its one run as both."""
    runs = {}
    for b in doc.get("benchmarks", []):
        name = base_name(b.get("run_name", b["name"]))
        if b.get("error_occurred"):
            errors[name] = b.get("error_message", "failed")
            continue
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
        if b.get("aggregate_name") == "median":
            times[name] = b["real_time"] * scale
        elif b.get("aggregate_name") == "min":
            fastest[name] = b["real_time"] * scale
        elif b.get("run_type") == "iteration":
            runs.setdefault(name, []).append(b["real_time"] * scale)
    for name, values in runs.items():
        if name not in times and len(values) == 1:
            times[name] = fastest[name] = values[0]


def show_time(us):
    if us >= 10000:
        return f"{us / 1000:.1f} ms"
    if us >= 1000:
        return f"{us / 1000:.2f} ms"
    return f"{us:.1f} us"


def judge(row, label, ours, base, fastest):
    """(ratio text, target text, result, problem) of one measured row; fastest holds
    the fastest runs of the operation and its floor, when known."""
    ratio = ours / base
    sign = "<=" if row.kind == "max" else ">="
    target = f"{sign} {row.target:g}x"
    ours_best, base_best = fastest if None not in fastest else (ours, base)
    if row.kind == "max" and base_best > ours_best * FLOOR_SLACK:
        return (f"{ratio:.2f}x", target, "FAIL",
                f"its floor is slower than the operation (fastest runs {show_time(base_best)} "
                f"and {show_time(ours_best)})")
    if row.judged is not None and label not in row.judged:
        return f"{ratio:.2f}x", "(largest only)", "-", ""
    ok = ratio <= row.target if row.kind == "max" else ratio >= row.target
    return f"{ratio:.2f}x", target, "PASS" if ok else "FAIL", "" if ok else missed(
        row, ours, base, fastest)


def missed(row, ours, base, fastest):
    """What a row that misses its target measured: no reason is written in advance, the
    figures say by how much and where."""
    ours_best, base_best = fastest if None not in fastest else (ours, base)
    if row.kind == "min":
        return (f"misses its target: {ours / base:.2f}x, not {row.target:g}x: "
                f"median {show_time(ours)} against {show_time(base)}")
    allowed = base * row.target
    return (f"misses its target: {ours / base:.2f}x, not at most {row.target:g}x: median "
            f"{show_time(ours)} (fastest {show_time(ours_best)}) against the floor's "
            f"{show_time(base)} (fastest {show_time(base_best)}); {show_time(ours - base)} "
            f"above the floor, {show_time(ours - allowed)} more than the target allows")


def parse_arguments(argv):
    skipped, paths, markdown = {}, [], None
    k = 1
    while k < len(argv):
        if argv[k] == "--skip" and k + 1 < len(argv):
            group, _, reason = argv[k + 1].partition("=")
            skipped[group] = reason or "no reason given"
            k += 2
            continue
        if argv[k] == "--markdown" and k + 1 < len(argv):
            markdown = argv[k + 1]
            k += 2
            continue
        paths.append(argv[k])
        k += 1
    return skipped, paths, markdown


HEAD = ("operation", "median", "floor", "ratio", "target", "result")


def table_lines(table):
    """The table as markdown lines, its columns padded to their widest cell."""
    widths = [max(len(r[i]) for r in table + [HEAD]) for i in range(len(HEAD))]
    line = lambda r: "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
    return [line(HEAD), "|" + "|".join("-" * (w + 2) for w in widths) + "|"] + [line(r)
                                                                              for r in table]


def run_line(context):
    """What the run was: when, which commit, on how many cores under what load."""
    try:
        commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True,
                                text=True, check=True,
                                cwd=os.path.dirname(os.path.abspath(__file__))).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        commit = "unknown"
    try:
        with open("/proc/loadavg") as f:
            load = f.read().split()[0]
    except OSError:
        load = "unknown"
    date = context.get("date", datetime.datetime.now().isoformat(timespec="minutes"))
    cores = context.get("num_cpus", os.cpu_count())
    return (f"Run of commit {commit}, {date}, on {cores} cores, load average {load} at the "
            "report's end.")


def write_markdown(path, context, table, notes):
    with open(path, "w") as f:
        f.write(run_line(context) + "\n\n")
        f.write("\n".join(table_lines(table)) + "\n")
        if notes:
            f.write("\n```text\n" + "\n".join(notes) + "\n```\n")


def main(argv):
    skipped, paths, markdown = parse_arguments(argv)
    times, fastest, errors, memories, context = {}, {}, {}, {}, {}
    for path in paths:
        with open(path) as f:
            doc = json.load(f)
        probes = {k: v for k, v in doc.items()
                  if isinstance(v, dict) and "peak_above_baseline" in v}
        if probes:
            memories.update(probes)
            continue
        read_times(doc, times, fastest, errors)
        for key, value in doc.get("context", {}).items():
            context[key] = value
            if key.startswith("skipped/"):
                skipped[key.removeprefix("skipped/")] = value
    problems = [f"the group {g} is required and cannot be skipped"
                for g in skipped if g not in OPTIONAL_GROUPS]
    skipped = {g: why for g, why in skipped.items() if g in OPTIONAL_GROUPS}
    add_arguments = context.get("cli_add_arguments", "")
    add_arguments = f" {add_arguments}" if add_arguments else " (no --no-backup yet)"

    table = []
    for row in ROWS:
        if row.group in skipped:
            continue
        for label in row.files:
            operation = row.operation.format(add_arguments=add_arguments)
            title = f"{operation} ({label})" if label else operation
            if row.kind == "memory":
                memory = memories.get(row.bench)
                if memory is None:
                    table.append((title, "-", "-", "-", "<= 2x", "FAIL"))
                    problems.append(f"{title}: not measured")
                    continue
                ratio = memory["peak_above_baseline"] / memory["file_size"]
                ok = ratio <= memory["target"]
                table.append((title, f"{memory['peak_above_baseline'] / 2**20:.2f} MiB",
                              f"{memory['file_size'] / 2**20:.2f} MiB "
                              f"({memory.get('size_of', 'file')})", f"{ratio:.2f}x",
                              f"<= {memory['target']:g}x", "PASS" if ok else "FAIL"))
                continue
            bench, floor = row.bench.format(f=label), row.floor.format(f=label)
            if row.kind == "time":
                ours = times.get(bench)
                ok = ours is not None and ours <= row.target
                table.append((title, show_time(ours) if ours else "-", "-", "-",
                              f"<= {show_time(row.target)}", "PASS" if ok else "FAIL"))
                if not ok:
                    problems.append(f"{title}: " + (
                        f"misses its target: {show_time(ours)} (fastest "
                        f"{show_time(fastest.get(bench, ours))}), "
                        f"{show_time(ours - row.target)} more than {show_time(row.target)}"
                        if ours else errors.get(bench, "not measured")))
                continue
            ours, base = times.get(bench), times.get(floor)
            if ours is None or base is None or base <= 0:
                why = "; ".join(f"{n}: {errors[n]}" for n in (bench, floor) if n in errors)
                table.append((title, "-", "-", "-", "-", "FAIL"))
                problems.append(f"{title}: not measured" + (f" ({why})" if why else ""))
                continue
            if row.kind == "alt":
                table.append((title, show_time(ours), show_time(base), f"{ours / base:.2f}x",
                              "-", "-"))
                continue
            best = (fastest.get(bench), fastest.get(floor))
            ratio, target, result, problem = judge(row, label, ours, base, best)
            table.append((title, show_time(ours), show_time(base), ratio, target, result))
            if problem:
                problems.append(f"{title}: {problem}")

    notes = [text for name, bench, key in SLOPES
             if (text := slope_line(name, bench, key, times, context))]
    notes += [f"skipped: {group}: {reason}" for group, reason in sorted(skipped.items())]
    notes += [f"FAIL: {p}" for p in problems]
    print("\n".join(table_lines(table)))
    print()
    print("\n".join(notes))
    if markdown:
        write_markdown(markdown, context, table, notes)
    failed = any(r[5] == "FAIL" for r in table) or problems
    return 1 if failed else 0


def slope_line(name, bench, key, times, context):
    """Microseconds per point from the typical to the largest file (and from the small
    to the typical one), so that work that grows faster than the file shows."""
    counts = {f: int(context[f"{key}/{f}"]) for f in CLI_FILES if f"{key}/{f}" in context}
    names = [f"{bench}/{f}{suffix}" for f in CLI_FILES for suffix in ("", "/floor")]
    if len(counts) < len(CLI_FILES) or any(n not in times for n in names):
        return None

    def slope(suffix, a, b):
        return (times[f"{bench}/{b}{suffix}"] - times[f"{bench}/{a}{suffix}"]) / (counts[b] -
                                                                                  counts[a])

    return (f"slope, {name}: {slope('', 'typical', 'largest'):.2f} us/point from "
            f"{counts['typical']} to {counts['largest']} points "
            f"({slope('', 'small', 'typical'):.2f} from {counts['small']}); floor "
            f"{slope('/floor', 'typical', 'largest'):.2f} "
            f"({slope('/floor', 'small', 'typical'):.2f})")


if __name__ == "__main__":
    sys.exit(main(sys.argv))
