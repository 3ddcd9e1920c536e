#!/usr/bin/env bash
# Builds the benchmarks in Release (own build folder), makes the files they run on
# with the project's generator, runs every benchmark beside its floor and prints one
# table of medians, also written ready to paste (markdown) to build-bench/bench-table.md.
# The exit status is 1 when a row fails (a missed target, a row not measured, or a
# floor slower than its operation).
#
#   bench/run.sh                      # 15 repetitions of 0.2 s for each benchmark
#   BENCH_REPETITIONS=5 bench/run.sh  # quicker, noisier
#   JOBS=4 bench/run.sh               # build with 4 jobs (default: every core)
#   BENCH_PROCESS_RUNS=51 bench/run.sh  # runs of each trovela-cli process (default 31, at least 11)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BENCH_BUILD_DIR:-build-bench}
repetitions=${BENCH_REPETITIONS:-15}
process_runs=${BENCH_PROCESS_RUNS:-31}
jobs=${JOBS:-$(nproc)}
data=$build/bench-data
mkdir -p "$data"

echo "=== $build: configure and build (Release, $jobs jobs)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTROVELA_BUILD_TESTS=OFF -DTROVELA_BUILD_FUZZ=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 2; }
if [ ! -f "$build/bench/trovela_bench" ] && ! grep -q trovela_bench "$build/build.ninja"; then
  echo "bench/run.sh: Google Benchmark not found (apt-get install libbenchmark-dev)" >&2
  exit 2
fi
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 || { tail -40 "$build/build.log"; exit 2; }

echo "=== generating the files"
"$build/tools/make_checkbin" --points 32767 --links-per-point 4 --seed 1 --out "$data/largest.bin"
"$build/tools/make_checkbin" --points 7000 --links 34000 --seed 2 --out "$data/typical.bin"
"$build/tools/make_checkbin" --points 1000 --links 4860 --seed 4 --out "$data/small.bin"
# Add refuses a full file: its benchmarks run on the largest file it accepts.
"$build/tools/make_checkbin" --points 32766 --links-per-point 4 --seed 1 --out "$data/largest-add.bin"
"$build/tools/make_locations" --records 10000 --seed 3 --out "$data/locations.bin"

# A higher priority, where allowed, keeps other work on the machine from landing in the
# middle of one operation more often than in its floor.
priority=()
if nice -n -10 true 2>/dev/null; then
  priority=(nice -n -10)
fi

# Many short repetitions, each benchmark's interleaved at random with the others', so
# that a change in the machine's load falls on an operation and its floor alike.
common=(--benchmark_repetitions="$repetitions" --benchmark_min_time=0.2
  --benchmark_report_aggregates_only=true
  --benchmark_enable_random_interleaving=true --benchmark_format=json)
results=()
skips=()

echo "=== core benchmarks ($repetitions repetitions, interleaved)"
"${priority[@]}" "$build/bench/trovela_bench" --data="$data" "${common[@]}" >"$build/bench-core.json"
results+=("$build/bench-core.json")

echo "=== peak memory of Add"
"$build/bench/trovela_add_memory" --data="$data" >"$build/bench-memory.json"
results+=("$build/bench-memory.json")

echo "=== trovela-cli, whole processes ($process_runs runs each after 2 warm-ups, interleaved)"
"${priority[@]}" "$build/bench/trovela_cli_bench" --data="$data" --cli="$build/cli/trovela-cli" \
  --floor="$build/bench/trovela_cli_floor" --plain-dump="$build/bench/trovela_plain_dump" \
  --plain-check="$build/bench/trovela_plain_check" \
  --runs="$process_runs" "${common[@]}" \
  >"$build/bench-cli.json"
results+=("$build/bench-cli.json")

# Runs the window's benchmark on the platform of the environment given, output to $1.
run_gui() {
  local out=$1
  shift
  mkdir -p "$build/runtime" && chmod 700 "$build/runtime"
  env XDG_RUNTIME_DIR="$PWD/$build/runtime" "$@" "${priority[@]}" "$build/bench/trovela_gui_bench" \
    --data="$data" "${common[@]}" "${gui_filter[@]}" >"$out" 2>"$out.log" ||
    { cat "$out.log"; exit 2; }
  results+=("$out")
}

# The editor's start to its first painted window with the largest file, beside a minimal
# Qt program's, on the platform of the environment given, output to $1.
run_start() {
  local out=$1
  shift
  env XDG_RUNTIME_DIR="$PWD/$build/runtime" "$@" "${priority[@]}" "$build/bench/trovela_start_bench" \
    --probe="$build/bench/trovela_start_probe" --floor="$build/bench/trovela_first_paint_floor" \
    --file="$data/largest.bin" --runs="$process_runs" "${common[@]}" >"$out" 2>"$out.log" ||
    { cat "$out.log"; exit 2; }
  results+=("$out")
}

# A private X server for the window's step, on a display it picks itself; stopped on exit.
xvfb_pid=
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap stop_xvfb EXIT

if [ ! -x "$build/bench/trovela_gui_bench" ]; then
  skips+=(--skip "gui=the GUI is not built (Qt 6 not found)")
  skips+=(--skip "gui-xvfb=the GUI is not built (Qt 6 not found)")
else
  echo "=== peak memory of a 16384 x 16384 picture under the map"
  "$build/bench/trovela_picture_memory" --data="$data" >"$build/bench-picture-memory.json"
  results+=("$build/bench-picture-memory.json")
  echo "=== window benchmark (offscreen)"
  gui_filter=()
  run_gui "$build/bench-gui.json" QT_QPA_PLATFORM=offscreen
  echo "=== the editor's start to its first painted window, offscreen ($process_runs runs each)"
  run_start "$build/bench-start.json" QT_QPA_PLATFORM=offscreen
  if command -v Xvfb >/dev/null; then
    echo "=== window's scroll step and the map open beside it, under Xvfb"
    : >"$build/xvfb.display"
    Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$build/xvfb.display" \
      2>"$build/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
      [ -s "$build/xvfb.display" ] && break
      sleep 0.1
    done
    display=$(head -1 "$build/xvfb.display")
    [ -n "$display" ] || { cat "$build/xvfb.log"; echo "bench/run.sh: Xvfb did not start" >&2; exit 2; }
    gui_filter=(--benchmark_filter='gui_scroll_step|gui_add|map_open|map_route|map_picture')
    run_gui "$build/bench-gui-xvfb.json" QT_QPA_PLATFORM=xcb DISPLAY=":$display"
    run_start "$build/bench-start-xvfb.json" QT_QPA_PLATFORM=xcb DISPLAY=":$display"
    stop_xvfb
    xvfb_pid=
  else
    echo "=== window's scroll step under Xvfb: skipped, Xvfb is not installed"
    skips+=(--skip "gui-xvfb=Xvfb is not installed (apt-get install xvfb)")
  fi
fi

# The same table, ready for the README and docs/benchmarks.md.
echo "=== the table in markdown: $build/bench-table.md"
python3 bench/report.py --markdown "$build/bench-table.md" "${skips[@]}" "${results[@]}"
