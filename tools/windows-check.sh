#!/usr/bin/env bash
# Cross-builds the core and trovela-cli for 64-bit Windows, runs trovela-cli.exe under
# wine on generated check.bin files and compares everything with the Linux build:
# every file that add writes byte for byte, and every output (standard output,
# standard error, exit status) after line ends and the fixture folder inside
# messages are normalised. Exits non-zero on any difference.
#
#   tools/windows-check.sh [BUILD_FOLDER]     (default: build-windows-check)
#   JOBS=4 tools/windows-check.sh             (build jobs; default: every core)
#
# Installs what is missing (the cross compiler, wine). Needs no display: wine only runs
# console programs here, in a prefix of its own inside the build folder.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(realpath -m "${1:-build-windows-check}")
jobs=${JOBS:-$(nproc)}

# ----- packages
packages=(cmake ninja-build g++ libcli11-dev g++-mingw-w64-x86-64-posix wine wine64)
tools/setup-machine.sh "${packages[@]}" || exit 1

# ----- builds
build() {
  local dir=$1
  shift
  echo "=== build: $dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTROVELA_BUILD_GUI=OFF \
    -DTROVELA_BUILD_TESTS=OFF -DTROVELA_BUILD_BENCH=OFF "$@" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs" >"$dir.build.log" 2>&1 || { tail -50 "$dir.build.log"; return 1; }
}
mkdir -p "$out"
build "$out/linux" || exit 1
build "$out/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" || exit 1

linux_cli=$out/linux/cli/trovela-cli
windows_cli=$out/windows/cli/trovela-cli.exe
generator=$out/linux/tools/make_checkbin
for program in "$linux_cli" "$windows_cli" "$generator"; do
  [ -x "$program" ] || { echo "missing after the build: $program"; exit 1; }
done

# ----- wine, headless and in a prefix of its own
export WINEPREFIX=$out/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
# Wine turns file names into Unix ones with the locale's charset: keep it UTF-8 (and
# one that exists, or wine falls back to ASCII and the fixture folder is lost).
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "=== wine: creating the prefix"
  wineboot -i >"$out/wineboot.log" 2>&1 || { cat "$out/wineboot.log"; exit 1; }
fi
trap 'wineserver -k >/dev/null 2>&1' EXIT

# ----- fixtures: the same files in two folders whose names are not ASCII
folder="données-тест"
run=$out/run
rm -rf "$run"
fixtures=$run/fixtures
mkdir -p "$fixtures" "$run/linux/$folder" "$run/windows/$folder"

generate() {
  local name=$1
  shift
  "$generator" "$@" --out "$fixtures/$name" || { echo "generator failed for $name"; exit 1; }
}
generate small.bin --points 6 --links-per-point 2 --seed 1
generate medium.bin --points 300 --seed 7
generate heavy.bin --points 200 --heavy-points 3 --heavy-links 16 --one-way-share 0.3 --seed 3
generate large.bin --points 5000 --seed 11
generate full.bin --points 32767 --links 40000 --seed 5
# Broken files, cut from or patched into generated ones.
: >"$fixtures/empty.bin"
head -c 8 "$fixtures/small.bin" >"$fixtures/header-only.bin"
head -c 100 "$fixtures/medium.bin" >"$fixtures/cut-short.bin"
cp "$fixtures/small.bin" "$fixtures/negative-count.bin"
printf '\xff\xff\xff\xff' | dd of="$fixtures/negative-count.bin" bs=1 seek=4 conv=notrunc status=none
cp "$fixtures/small.bin" "$fixtures/not-finite.bin"
printf '\x00\x00\xc0\x7f' | dd of="$fixtures/not-finite.bin" bs=1 seek=38 conv=notrunc status=none
printf '\x00\x00\x80\xff' | dd of="$fixtures/not-finite.bin" bs=1 seek=76 conv=notrunc status=none

linux_dir=$run/linux/$folder
windows_dir=$run/windows/$folder
# The Windows side sees the folder through wine's drive Z:, with backslashes.
windows_dir_native="Z:${windows_dir//\//\\}"

failures=0
cases=0

# Prints a file normalised: CR LF as LF, the fixture folder (and the separator after
# it) as DIR. Perl, from Debian's essential perl-base, works on bytes.
normalised() {
  PREFIX=$2 perl -0777 -pe 'BEGIN { $p = $ENV{PREFIX} } s/\r\n/\n/g; s/\Q$p\E[\\\/]/DIR\//g; s/\Q$p\E/DIR/g' "$1"
}

# run_case NAME COMMAND ARGS...: FILE:<name> in ARGS stands for a file of the fixture
# folder. Runs both programs, then compares outputs, exit status and every file.
run_case() {
  local name=$1
  shift
  local linux_args=() windows_args=() arg
  for arg in "$@"; do
    if [[ $arg == FILE:* ]]; then
      linux_args+=("$linux_dir/${arg#FILE:}")
      windows_args+=("$windows_dir_native\\${arg#FILE:}")
    else
      linux_args+=("$arg")
      windows_args+=("$arg")
    fi
  done
  cases=$((cases + 1))
  local log=$run/logs/$name
  mkdir -p "$log"
  (cd "$linux_dir" && "$linux_cli" "${linux_args[@]}" >"$log/linux.out" 2>"$log/linux.err" </dev/null)
  local linux_status=$?
  (cd "$windows_dir" && wine "$windows_cli" "${windows_args[@]}" >"$log/windows.out" \
    2>"$log/windows.err" </dev/null)
  local windows_status=$?

  local differences=()
  if [ "$linux_status" != "$windows_status" ]; then
    differences+=("exit status: $linux_status on Linux, $windows_status under wine")
  fi
  local stream
  for stream in out err; do
    normalised "$log/linux.$stream" "$linux_dir" >"$log/linux.$stream.normalised"
    normalised "$log/windows.$stream" "$windows_dir_native" >"$log/windows.$stream.normalised"
    if ! cmp -s "$log/linux.$stream.normalised" "$log/windows.$stream.normalised"; then
      differences+=("standard $stream:
$(diff "$log/linux.$stream.normalised" "$log/windows.$stream.normalised" | head -20)")
    fi
  done
  local base
  while IFS= read -r base; do
    if ! cmp -s "$linux_dir/$base" "$windows_dir/$base"; then
      differences+=("file $base: $(cmp "$linux_dir/$base" "$windows_dir/$base" 2>&1 | head -1)")
    fi
  done < <( (cd "$linux_dir" && ls -A; cd "$windows_dir" && ls -A) | sort -u)

  if [ ${#differences[@]} -eq 0 ]; then
    echo "same      $name (exit $linux_status)"
    return
  fi
  failures=$((failures + 1))
  echo "DIFFERENT $name"
  local difference
  for difference in "${differences[@]}"; do
    printf '          %s\n' "$difference"
  done
  # The next case starts from the same files on both sides again.
  rm -rf "$windows_dir"
  cp -a "$linux_dir" "$windows_dir"
}

# Puts a fresh copy of fixture NAME into both folders.
place() {
  cp "$fixtures/$1" "$linux_dir/$1"
  cp "$fixtures/$1" "$windows_dir/$1"
}

echo "=== trovela-cli (Linux) and trovela-cli.exe (wine), fixtures in $folder"
for fixture in small.bin medium.bin heavy.bin large.bin full.bin empty.bin header-only.bin \
  cut-short.bin negative-count.bin not-finite.bin; do
  place "$fixture"
  run_case "info $fixture" info "FILE:$fixture"
  run_case "check $fixture" check "FILE:$fixture"
  run_case "dump json $fixture" dump "FILE:$fixture" --format json
done
run_case "dump csv heavy.bin" dump FILE:heavy.bin --format csv
run_case "dump csv not-finite.bin" dump FILE:not-finite.bin --format csv
run_case "info missing file" info FILE:missing.bin
run_case "check missing file" check FILE:missing.bin
run_case "check a folder" check "FILE:"
run_case "info by a relative path" info medium.bin
run_case "help" --help
run_case "version" --version
run_case "add help" add --help
run_case "dump help" dump --help
run_case "unknown command" frobnicate FILE:small.bin

# A series of add calls on one file, each on the result of the one before.
run_case "add np" add FILE:small.bin --type np --point 10.5,0,3
run_case "add bars route" add FILE:small.bin --type bars --point -5.5,0,12 \
  --point 100.25,2,-3 --point 250,1.5,7.125
run_case "add pedestrian route" add FILE:small.bin --type pedestrian --point 0,0,0 \
  --point -1234.5,-0.001,99999
run_case "add techno route" add FILE:small.bin --type techno --point 3.3333333,4,5 \
  --point 3.3333333,4,6 --point 1e3,2,2
run_case "dump after adds" dump FILE:small.bin --format json
run_case "check after adds" check FILE:small.bin
run_case "add np medium" add FILE:medium.bin --type np --point 17,2,4 --point -999.75,3,1
run_case "add bars heavy" add FILE:heavy.bin --type bars --point 1,2,3 --point 4,5,6
run_case "add techno large" add FILE:large.bin --type techno --point 42.5,1,1 \
  --point 43.5,1,2 --point 44.5,1,3 --point 45.5,1,4
run_case "dump large after adds" dump FILE:large.bin --format json
run_case "add refused: full file" add FILE:full.bin --type np --point 1,2,3
run_case "add refused: no points" add FILE:medium.bin --type bars
run_case "add refused: negative count" add FILE:negative-count.bin --type np --point 1,2,3
run_case "add refused: cut short" add FILE:cut-short.bin --type np --point 1,2,3
run_case "add on a missing file" add FILE:missing.bin --type np --point 1,2,3
run_case "add not-finite" add FILE:not-finite.bin --type bars --point 1,1,1 --point 2,2,2
# A file whose own name is not ASCII, found by a relative path.
cp "$fixtures/heavy.bin" "$linux_dir/точки-é.bin"
cp "$fixtures/heavy.bin" "$windows_dir/точки-é.bin"
run_case "add to a file named in Cyrillic" add "точки-é.bin" --type pedestrian \
  --point 5,5,5 --point 6,6,6
run_case "dump a file named in Cyrillic" dump "FILE:точки-é.bin" --format csv
# A temporary file that an interrupted rewrite left behind is not the document and is
# left alone.
for dir in "$linux_dir" "$windows_dir"; do
  printf 'half written' >"$dir/medium.bin.trovela-tmp-stale00000"
done
run_case "add beside a stale temporary file" add FILE:medium.bin --type np --point 8,8,8

leftovers=$(find "$run/linux" "$run/windows" -name '*.trovela-tmp-*' ! -name '*-stale00000' | wc -l)
if [ "$leftovers" -ne 0 ]; then
  echo "DIFFERENT temporary files left behind: $leftovers"
  failures=$((failures + 1))
fi

echo "=== windows-check: $cases cases, $failures with differences"
if [ $failures -ne 0 ]; then
  echo "windows-check: FAILED (logs in $run/logs)"
  exit 1
fi
echo "windows-check: all the same"
