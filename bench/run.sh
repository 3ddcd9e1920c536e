#!/usr/bin/env bash
# Builds the benchmarks in Release (own build folder), makes the files they run on
# with the project's generator, runs every benchmark beside its floor and prints one
# table of medians. The exit status is 1 when a target is missed.
#
#   bench/run.sh                 # 15 repetitions of 0.2 s for each benchmark
#   BENCH_REPETITIONS=5 bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BENCH_BUILD_DIR:-build-bench}
repetitions=${BENCH_REPETITIONS:-15}
data=$build/bench-data
mkdir -p "$data"

echo "=== $build: configure and build (Release)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTROVELA_BUILD_TESTS=OFF -DTROVELA_BUILD_FUZZ=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 2; }
if [ ! -f "$build/bench/trovela_bench" ] && ! grep -q trovela_bench "$build/build.ninja"; then
  echo "bench/run.sh: Google Benchmark not found (apt-get install libbenchmark-dev)" >&2
  exit 2
fi
cmake --build "$build" -j "$(nproc)" >"$build/build.log" 2>&1 || { tail -40 "$build/build.log"; exit 2; }

echo "=== generating the files"
"$build/tools/make_checkbin" --points 32767 --links-per-point 4 --seed 1 --out "$data/largest.bin"
"$build/tools/make_checkbin" --points 7000 --links 34000 --seed 2 --out "$data/typical.bin"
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

echo "=== core benchmarks ($repetitions repetitions, interleaved)"
"${priority[@]}" "$build/bench/trovela_bench" --data="$data" "${common[@]}" >"$build/bench-core.json"
results+=("$build/bench-core.json")

echo "=== peak memory of Add"
"$build/bench/trovela_add_memory" --data="$data" >"$build/bench-memory.json"
results+=("$build/bench-memory.json")

if [ -x "$build/bench/trovela_gui_bench" ]; then
  echo "=== window benchmark (offscreen)"
  mkdir -p "$build/runtime" && chmod 700 "$build/runtime"
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$PWD/$build/runtime" \
    "${priority[@]}" "$build/bench/trovela_gui_bench" --data="$data" "${common[@]}" >"$build/bench-gui.json" 2>"$build/bench-gui.log" ||
    { cat "$build/bench-gui.log"; exit 2; }
  results+=("$build/bench-gui.json")
fi

python3 bench/report.py "${results[@]}"
