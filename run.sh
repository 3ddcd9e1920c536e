#!/usr/bin/env bash
# Installs what is missing, builds the editor and trovela-cli, and starts the editor
# with the arguments given: `./run.sh`, `./run.sh FILE`, `./run.sh --version`.
# What it installs and builds goes to standard error; standard output is the editor's.
set -euo pipefail
cd "$(dirname "$0")"
source tools/build-settings.sh

# --help and --version print a line and open no window, so they need no display;
# anything else needs one, and is told so before minutes of building.
needs_display=1
for argument in "$@"; do
  case $argument in
    -h | --help | --version) needs_display=0 ;;
  esac
done
if [ $needs_display = 1 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] &&
  [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display available (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session." >&2
  exit 1
fi

tools/setup-machine.sh >&2
# JOBS=4 ./run.sh builds with 4 jobs (default: every core).
jobs=${JOBS:-$(nproc)}
cmake -S . -B "$main_build" -G Ninja "${main_build_settings[@]}" >"$main_build.configure.log" 2>&1 ||
  { cat "$main_build.configure.log" >&2; exit 1; }
cmake --build "$main_build" --target trovela trovela-cli -j "$jobs" >&2
exec "$main_build/app/trovela" "$@"
