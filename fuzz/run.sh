#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer + ASan + UBSan) and runs each for
# SECONDS (default 60) on a seed corpus made by the project's generators.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build-fuzz
jobs=${JOBS:-$(nproc)} # build jobs, as test.sh takes them

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
  -DTROVELA_SANITIZE=ON -DTROVELA_BUILD_FUZZ=ON -DTROVELA_BUILD_GUI=OFF -DTROVELA_WERROR="${TROVELA_WERROR:-OFF}" \
  -DTROVELA_BUILD_TESTS=OFF -DTROVELA_BUILD_BENCH=OFF >"$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" >"$build.build.log" 2>&1 || { tail -30 "$build.build.log"; exit 1; }

corpus=$build/corpus
fuzz/make_seeds.sh "$build" "$corpus"

status=0
for target in checkbin_actions location_picks; do
  mkdir -p "$corpus/$target" "$build/crashes/$target"
  echo "=== fuzz_$target for ${seconds}s"
  if ! "$build/fuzz/fuzz_$target" "$corpus/$target" fuzz/seeds/$target \
      -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="$build/crashes/$target/" -print_final_stats=1 2>"$build/fuzz_$target.log"; then
    tail -40 "$build/fuzz_$target.log"
    echo "fuzz_$target: FAILED (input saved under $build/crashes/$target/)"
    status=1
  else
    grep -E "stat::number_of_executed_units|Done" "$build/fuzz_$target.log" | tail -2
  fi
done
exit $status
