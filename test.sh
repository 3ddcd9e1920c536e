#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless: once in
# the normal build and once under AddressSanitizer + UndefinedBehaviorSanitizer.
set -uo pipefail
cd "$(dirname "$0")"
source tools/build-settings.sh

tools/setup-machine.sh || exit 1

# JOBS=4 ./test.sh builds and runs the tests with 4 jobs (default: every core).
jobs=${JOBS:-$(nproc)}
# Warnings fail the build here and in CI (fuzz/run.sh reads it too); a user's own build only warns.
export TROVELA_WERROR=ON
export QT_QPA_PLATFORM=offscreen
status=0

run_build() {
  local dir=$1
  shift
  echo "=== $dir: configure and build"
  cmake -S . -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs" || return 1
  echo "=== $dir: tests"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" || return 1
}

run_build "$main_build" "${main_build_settings[@]}" || status=1

# The newcomer's first command, in the folder just built: it must start the editor
# that this tree builds, at the place where the build puts it.
version=$(sed -n 's/^project(Trovela VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
echo "=== ./run.sh --version"
run_version=$(JOBS=$jobs ./run.sh --version) || true
if [ "$run_version" != "trovela $version" ]; then
  echo "test.sh: ./run.sh --version printed \"$run_version\", not \"trovela $version\""
  status=1
fi
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_build build-asan -DCMAKE_BUILD_TYPE=Debug -DTROVELA_SANITIZE=ON -DTROVELA_WERROR=ON -DTROVELA_BUILD_BENCH=OFF || status=1

if [ -x fuzz/run.sh ]; then
  echo "=== fuzz smoke"
  fuzz/run.sh 30 || status=1
fi

if [ $status -ne 0 ]; then
  echo "test.sh: FAILED"
else
  echo "test.sh: all passed"
fi
exit $status
