#!/usr/bin/env bash
# Cross-builds the core and trovela-cli for 64-bit Windows, runs trovela-cli.exe under
# wine and the Linux build on the same files, and holds both to results that come from
# neither: every case's exit status is written below, and every file add writes must
# equal what tools/expected_add.pl works out from the file layout and the rules of Add.
# The two builds' outputs (standard output and error, after line ends, separators and
# the fixture folder are made the same) must also agree, nothing may stay behind in
# either temporary folder, and trovela-cli.exe must carry its manifest. Windows-only
# cases: a document held open by another program (the rewrite's retries), a document
# whose lock another writer holds (the wait, and the replacement while the lock's handle
# is open), two writers at once, a path of
# more than 260 characters, read-only files and a folder that takes no new file (as an
# unprivileged user when run as root), location names in code page 1251.
#
#   tools/windows-check.sh [BUILD_FOLDER]     (default: build-windows-check)
#   JOBS=4 tools/windows-check.sh             (build jobs; default: every core)
#
# Installs what is missing (the cross compiler, wine, the ru_RU.UTF-8 locale) and, run
# as root, the system user trovela-check. Needs no display: wine only runs console
# programs here, in prefixes of its own inside the build folder, made once and kept.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(realpath -m "${1:-build-windows-check}")
jobs=${JOBS:-$(nproc)}

# ----- packages
packages=(cmake ninja-build g++ libcli11-dev rapidjson-dev perl locales util-linux
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64)
tools/setup-machine.sh "${packages[@]}" || exit 1
mkdir -p "$out"

# ----- wine, headless, in prefixes of its own: made while the builds run
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
export WINEPREFIX=$out/wineprefix
# Wine turns file names into Unix ones with the locale's charset: keep it UTF-8 (and
# one that exists, or wine falls back to ASCII and the fixture folder is lost).
export LC_ALL=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
make_prefix() { # LOG [COMMAND-PREFIX...]: wineboot, as the user the prefix runs
  local log=$1
  shift
  "$@" wineboot -i >"$log" 2>&1 || { cat "$log"; return 1; }
}

# Read-only attributes mean nothing to root under wine: those cases run as a user
# who is not root, with a wine prefix of that user's own.
user=trovela-check
as_user=()
user_note=""
if [ "$(id -u)" -eq 0 ]; then
  if ! id "$user" >/dev/null 2>&1; then
    useradd --system --user-group --no-create-home --home-dir /nonexistent \
      --shell /usr/sbin/nologin "$user" || user_note="cannot create the user $user"
  fi
  if [ -z "$user_note" ]; then
    user_home=$out/unprivileged
    mkdir -p "$user_home" && chown "$user:" "$user_home"
    as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups
      env HOME="$user_home" USER="$user" LOGNAME="$user" WINEPREFIX="$user_home/wineprefix")
    if ! "${as_user[@]}" test -w "$user_home"; then
      user_note="$user cannot reach $out"
      as_user=()
    fi
  fi
fi
prefix_pids=()
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "=== wine: creating the prefix"
  make_prefix "$out/wineboot.log" & prefix_pids+=($!)
fi
if [ ${#as_user[@]} -gt 0 ] && [ ! -f "$user_home/wineprefix/system.reg" ]; then
  echo "=== wine: creating the prefix of $user"
  make_prefix "$out/wineboot-user.log" "${as_user[@]}" &
  prefix_pids+=($!)
fi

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
build "$out/linux" || exit 1
build "$out/windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" || exit 1
for pid in "${prefix_pids[@]}"; do
  wait "$pid" || exit 1
done
trap 'wineserver -k >/dev/null 2>&1; [ ${#as_user[@]} -eq 0 ] || "${as_user[@]}" wineserver -k >/dev/null 2>&1' EXIT

declare -A linux_program windows_program
linux_program=([cli]=$out/linux/cli/trovela-cli [locations]=$out/linux/tools/list_locations)
windows_program=([cli]=$out/windows/cli/trovela-cli.exe [locations]=$out/windows/tools/list_locations.exe)
generator=$out/linux/tools/make_checkbin
holder=$out/windows/tools/hold_file.exe
for program in "${linux_program[@]}" "${windows_program[@]}" "$generator" "$holder"; do
  [ -x "$program" ] || { echo "missing after the build: $program"; exit 1; }
done
model=(perl "$root/tools/expected_add.pl")
expected_data=$root/tests/data/windows-check
# Run without it, add writes a backup beside the document first (checked in one case).
no_backup=()
"${linux_program[cli]}" add --help 2>/dev/null | grep -q -- '--no-backup' && no_backup=(--no-backup)

# The folders that the programs' temporary files go to: TMPDIR on Linux, what %TMP% and
# %TEMP% name in the prefix under wine.
windows_temp_folders() { # COMMAND-PREFIX...
  local name
  for name in TMP TEMP; do
    "$@" wine cmd /c echo "%$name%" 2>/dev/null | tr -d '\r' | { read -r dos && "$@" winepath -u "$dos"; }
  done | sort -u
}

# ----- fixtures: generated files, and the same files in folders whose names are not ASCII
folder="données-тест"
run=$out/run
# (Write permission first: the previous run left folders that take no new file.)
chmod -R u+w "$run" "${user_home:-$run}/run" 2>/dev/null
rm -rf "$run" "${user_home:-$run}/run"
fixtures=$run/fixtures
mkdir -p "$fixtures" "$run/logs"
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
# A location file: each line of the description a 128-byte name in Windows-1251
# (\0 and \x98, a byte that code page leaves undefined, stand for themselves), then
# three 9-character coordinates with two bytes of padding each.
perl -Ci -MEncode -ne 'chomp; s/\\0/\x{E000}/g; s/\\x98/\x{E001}/g;
  my $name = encode("cp1251", $_, sub { $_[0] == 0xE000 ? "\0" : $_[0] == 0xE001 ? "\x98" : die });
  print pack("A128", $name), map { pack "A11", $_ } $. * 10.5, "-0.25", 1000 + $.' \
  "$expected_data/cyrillic-names.txt" >"$fixtures/cyrillic-names.loc" || exit 1

# Each area holds the folder three times: what Linux works on, what wine works on, and
# the expected files, which only the model changes. Cases as the unprivileged user run
# in an area of that user's.
use_area() { # BASE
  area=$1
  linux_dir=$area/linux/$folder
  windows_dir=$area/windows/$folder
  expected_dir=$area/expected/$folder
  # The Windows side sees the folder through wine's drive Z:, with backslashes.
  windows_dir_native="Z:${windows_dir//\//\\}"
  linux_temp=$area/linux-temp
  mkdir -p "$linux_dir" "$windows_dir" "$expected_dir" "$linux_temp"
}
# Puts a fresh copy of fixture NAME into the three folders, as SUBPATH if given.
place() {
  local dir
  for dir in "$linux_dir" "$windows_dir" "$expected_dir"; do
    mkdir -p "$(dirname "$dir/${2:-$1}")" && cp "$fixtures/$1" "$dir/${2:-$1}"
  done
}
use_area "$run"
windows_temps=$(windows_temp_folders)
[ -n "$windows_temps" ] || { echo "wine names no temporary folder"; exit 1; }

failures=0
cases=0
skipped=()

# A file normalised: CR LF as LF, the fixture folder as DIR, backslashes as slashes.
normalised() {
  PREFIX=$2 perl -0777 -pe 'BEGIN { $p = $ENV{PREFIX} } s/\r\n/\n/g; s/\Q$p\E/DIR/g; s{\\}{/}g' "$1"
}

# What differs between folder EXPECTED and folder ACTUAL, one line each.
tree_differences() { # EXPECTED ACTUAL SIDE
  local name
  while IFS= read -r name; do
    if [ ! -e "$1/$name" ]; then
      echo "$3: $name should not be there"
    elif [ ! -e "$2/$name" ]; then
      echo "$3: $name is missing"
    elif ! cmp -s "$1/$name" "$2/$name"; then
      echo "$3: $name: $(cmp "$1/$name" "$2/$name" 2>&1 | sed 's/.* differ: //')"
    fi
  done < <( (cd "$1" && find . -type f -printf '%P\n'; cd "$2" && find . -type f -printf '%P\n') | sort -u)
}

temp_listing() { # FOLDERS...: every entry, for a before and after
  local dir
  for dir in "$@"; do
    [ -d "$dir" ] && find "$dir" -mindepth 1 -maxdepth 1 -printf '%p\n'
  done | sort
}

# run_case [OPTIONS] NAME STATUS ARGS...: runs both programs in the area's folders,
# FILE:<path> in ARGS standing for a file there, and checks the exit status of each
# against STATUS, their outputs against each other, the expected output where there is
# one, and their folders against the expected folder. Options:
#   --windows-only      only trovela-cli.exe runs
#   --locations         runs list_locations instead of trovela-cli
#   --locale L          runs with LC_ALL=L
#   --stdout FILE       standard output must be FILE (normalised)
#   --hold MS           another program holds the first FILE: open for MS milliseconds
#   --hold-lock MS      another writer holds the first FILE's lock for MS milliseconds
#   --replaced          on the Windows side the first FILE must be a new file afterwards
#                       (replaced, not written in place)
#   --with-backup       add runs without --no-backup: a backup must hold the old bytes
run_case() {
  local only_windows="" program=cli locale=$LC_ALL expected_out="" hold="" with_backup=""
  local hold_mode=() replaced=""
  while [[ $1 == --* ]]; do
    case $1 in
    --windows-only) only_windows=1 ;;
    --locations) program=locations ;;
    --locale) locale=$2; shift ;;
    --stdout) expected_out=$2; shift ;;
    --hold) hold=$2; shift ;;
    --hold-lock) hold=$2; hold_mode=(--lock); shift ;;
    --replaced) replaced=1 ;;
    --with-backup) with_backup=1 ;;
    esac
    shift
  done
  local name=$1 status=$2
  shift 2
  local linux_args=() windows_args=() arg document="" windows_document=""
  for arg in "$@"; do
    if [[ $arg == FILE:* ]]; then
      linux_args+=("$linux_dir/${arg#FILE:}")
      windows_args+=("$windows_dir_native\\${arg#FILE:}")
      windows_args[-1]=${windows_args[-1]//\//\\}
      [ -n "$document" ] || { document=${arg#FILE:}; windows_document=${windows_args[-1]}; }
    else
      linux_args+=("$arg")
      windows_args+=("$arg")
    fi
  done
  cases=$((cases + 1))
  local log=$run/logs/$name differences=()
  mkdir -p "$log"
  : >"$log/differences"

  # add: the file it must leave, from the model; a refusal leaves it as it was.
  if [ "${1:-}" = add ] && [ "${2:-}" != --help ]; then
    [ -n "$document" ] || document=$2
    [ -n "$with_backup" ] || { linux_args+=("${no_backup[@]}"); windows_args+=("${no_backup[@]}"); }
    cp "$expected_dir/$document" "$log/before" 2>/dev/null
    if [ "$status" -eq 0 ]; then
      expected_out=$log/expected.out
      local model_args=() i value
      for ((i = 3; i < $#; i++)); do
        value=$((i + 1))
        [[ ${!i} == --type || ${!i} == --point ]] && model_args+=("${!i}" "${!value}")
      done
      "${model[@]}" "$log/before" "$log/expected" "${model_args[@]}" >"$expected_out" 2>"$log/model.err" &&
        cp "$log/expected" "$expected_dir/$document" ||
        differences+=("the model refuses the case: $(cat "$log/model.err")")
    fi
  fi

  local temps=("$linux_temp" $windows_temps)
  temp_listing "${temps[@]}" >"$log/temp.before"
  local sides=(windows)
  if [ -z "$only_windows" ]; then
    sides=(linux windows)
    (cd "$linux_dir" && "${runner[@]}" env LC_ALL="$locale" TMPDIR="$linux_temp" \
      "${linux_program[$program]}" "${linux_args[@]}" >"$log/linux.out" 2>"$log/linux.err" </dev/null)
    echo $? >"$log/linux.status"
  fi
  local holding=""
  if [ -n "$hold" ]; then
    "${runner[@]}" wine "$holder" "$windows_document" "$hold" "${hold_mode[@]}" >"$log/holder.out" 2>&1 &
    holding=$!
    for _ in $(seq 100); do grep -q held "$log/holder.out" && break; sleep 0.05; done
  fi
  local inode_before
  inode_before=$(stat -c %i "$windows_dir/$document" 2>/dev/null)
  (cd "$windows_dir" && "${runner[@]}" env LC_ALL="$locale" wine "${windows_program[$program]}" \
    "${windows_args[@]}" >"$log/windows.out" 2>"$log/windows.err" </dev/null)
  echo $? >"$log/windows.status"
  [ -z "$holding" ] || wait "$holding"
  if [ -n "$replaced" ] && [ "$(stat -c %i "$windows_dir/$document" 2>/dev/null)" = "$inode_before" ]; then
    differences+=("windows: $document was written in place, not replaced")
  fi
  if [ -n "$holding" ] && ! grep -q held "$log/holder.out"; then
    differences+=("the holder did not hold the file: $(cat "$log/holder.out")")
  fi
  temp_listing "${temps[@]}" >"$log/temp.after"

  local side stream dir prefix line
  for side in "${sides[@]}"; do
    [ "$(cat "$log/$side.status")" = "$status" ] ||
      differences+=("$side: exit status $(cat "$log/$side.status"), expected $status")
    dir=${side}_dir
    prefix=$linux_dir
    [ "$side" = linux ] || prefix=$windows_dir_native
    for stream in out err; do
      normalised "$log/$side.$stream" "$prefix" >"$log/$side.$stream.normalised"
    done
    if [ -n "$expected_out" ] && ! cmp -s "$expected_out" "$log/$side.out.normalised"; then
      differences+=("$side: standard output is not the expected one:
$(diff "$expected_out" "$log/$side.out.normalised" | head -10)")
    fi
    if [ -n "$with_backup" ] && [ ${#no_backup[@]} -gt 0 ]; then
      local backups=("${!dir}"/*.trovela-backup)
      if [ ${#backups[@]} -ne 1 ] || ! cmp -s "$log/before" "${backups[0]}"; then
        differences+=("$side: no single backup holding the file as it was: ${backups[*]}")
      fi
      rm -f "${backups[@]}"
    fi
    while IFS= read -r line; do differences+=("$line"); done < <(tree_differences "$expected_dir" "${!dir}" "$side")
  done
  if [ -z "$only_windows" ]; then
    for stream in out err; do
      cmp -s "$log/linux.$stream.normalised" "$log/windows.$stream.normalised" ||
        differences+=("standard $stream differs between Linux and wine:
$(diff "$log/linux.$stream.normalised" "$log/windows.$stream.normalised" | head -20)")
    done
  fi
  while IFS= read -r line; do
    differences+=("left in a temporary folder: $line")
    rm -rf "$line"
  done < <(comm -13 "$log/temp.before" "$log/temp.after")

  if [ ${#differences[@]} -eq 0 ]; then
    echo "ok        $name (exit $status)"
  else
    failures=$((failures + 1))
    echo "FAILED    $name"
    printf '          %s\n' "${differences[@]}" | tee "$log/differences"
  fi
  # The next case starts from the expected files on both sides.
  if [ ${#differences[@]} -ne 0 ] || [ -n "$only_windows" ]; then
    for dir in "$linux_dir" "$windows_dir"; do
      chmod -R u+w "$dir" && rm -rf "$dir" && cp -a "$expected_dir" "$dir"
    done
  fi
}
runner=()

echo "=== trovela-cli (Linux) and trovela-cli.exe (wine), fixtures in $folder"
# Each fixture with the exit status of info, check and dump: 0 done, 1 refused (no
# whole header), errors found or records missing, 2 unreadable.
for row in "small.bin 0 0 0" "medium.bin 0 0 0" "heavy.bin 0 0 0" "large.bin 0 0 0" \
  "full.bin 0 0 0" "empty.bin 1 1 1" "header-only.bin 0 1 1" "cut-short.bin 0 1 1" \
  "negative-count.bin 0 1 0" "not-finite.bin 0 0 0"; do
  read -r fixture info check dump <<<"$row"
  place "$fixture"
  run_case "info $fixture" "$info" info "FILE:$fixture"
  run_case "check $fixture" "$check" check "FILE:$fixture"
  run_case "dump json $fixture" "$dump" dump "FILE:$fixture" --format json
done
run_case "dump csv heavy.bin" 0 dump FILE:heavy.bin --format csv
run_case "dump csv not-finite.bin" 0 dump FILE:not-finite.bin --format csv
run_case "info missing file" 2 info FILE:missing.bin
run_case "check missing file" 2 check FILE:missing.bin
run_case "check a folder" 2 check "FILE:"
run_case "info by a relative path" 0 info medium.bin
run_case "help" 0 --help
run_case "version" 0 --version
run_case "add help" 0 add --help
run_case "dump help" 0 dump --help
run_case "unknown command" 2 frobnicate FILE:small.bin

# A series of add calls on one file, each on the result of the one before.
run_case "add np" 0 add FILE:small.bin --type np --point 10.5,0,3
run_case "add bars route" 0 add FILE:small.bin --type bars --point -5.5,0,12 \
  --point 100.25,2,-3 --point 250,1.5,7.125
run_case "add pedestrian route" 0 add FILE:small.bin --type pedestrian --point 0,0,0 \
  --point -1234.5,-0.001,99999
run_case "add techno route" 0 add FILE:small.bin --type techno --point 3.3333333,4,5 \
  --point 3.3333333,4,6 --point 1e3,2,2
run_case "dump after adds" 0 dump FILE:small.bin --format json
run_case "check after adds" 0 check FILE:small.bin
run_case "add np medium" 0 add FILE:medium.bin --type np --point 17,2,4 --point -999.75,3,1
run_case "add bars heavy" 0 add FILE:heavy.bin --type bars --point 1,2,3 --point 4,5,6
run_case "add techno large" 0 add FILE:large.bin --type techno --point 42.5,1,1 \
  --point 43.5,1,2 --point 44.5,1,3 --point 45.5,1,4
run_case "dump large after adds" 0 dump FILE:large.bin --format json
run_case "add refused: full file" 1 add FILE:full.bin --type np --point 1,2,3
run_case "add refused: no points" 2 add FILE:medium.bin --type bars
run_case "add refused: negative count" 1 add FILE:negative-count.bin --type np --point 1,2,3
run_case "add refused: cut short" 1 add FILE:cut-short.bin --type np --point 1,2,3
run_case "add on a missing file" 2 add FILE:missing.bin --type np --point 1,2,3
run_case "add not-finite" 0 add FILE:not-finite.bin --type bars --point 1,1,1 --point 2,2,2
# A file whose own name is not ASCII, found by a relative path.
place heavy.bin "точки-é.bin"
run_case "add to a file named in Cyrillic" 0 add "точки-é.bin" --type pedestrian \
  --point 5,5,5 --point 6,6,6
run_case "dump a file named in Cyrillic" 0 dump "FILE:точки-é.bin" --format csv
# A temporary file that an interrupted rewrite left behind is not the document and is
# left alone.
for dir in "$linux_dir" "$windows_dir" "$expected_dir"; do
  printf 'half written' >"$dir/.trovela-tmp-stale000"
done
run_case "add beside a stale temporary file" 0 add FILE:medium.bin --type np --point 8,8,8
if [ ${#no_backup[@]} -gt 0 ]; then
  run_case --with-backup "add writes a backup first" 0 add FILE:medium.bin --type np --point 9,9,9
fi
# Past MAX_PATH: the Win32 file access prefixes such paths with \\?\ (wine itself has
# no limit, so this only shows that the prefixed path still works).
long=$(printf 'l%.0s' {1..100})/$(printf 'o%.0s' {1..100})/$(printf 'n%.0s' {1..80})
place small.bin "$long/small.bin"
run_case "add on a path of more than 260 characters" 0 add "FILE:$long/small.bin" \
  --type bars --point 1,2,3 --point 4,5,6
run_case "info on a path of more than 260 characters" 0 info "FILE:$long/small.bin"

# An antivirus scanner or an indexer holding the document open without sharing its
# deletion: the rewrite tries again for about a second, then gives up cleanly.
place small.bin held.bin
run_case --windows-only --hold 400 "add while the file is held for a moment" 0 \
  add FILE:held.bin --type np --point 1,1,1
run_case --windows-only --hold 3000 "add while the file stays held" 2 \
  add FILE:held.bin --type np --point 2,2,2

# Another writer holds the document's lock: the write waits for it, and the replacement
# goes through while the lock's own handle (which shares reading, writing and deletion)
# is open; held past the wait, nothing is written. build waits in the same way.
place small.bin locked.bin
run_case --windows-only --hold-lock 700 --replaced "add waits for another writer's lock" 0 \
  add FILE:locked.bin --type np --point 3,3,3
run_case --windows-only --hold-lock 6500 "add gives up on a lock held past the wait" 2 \
  add FILE:locked.bin --type np --point 4,4,4
for dir in "$linux_dir" "$windows_dir" "$expected_dir"; do
  "${linux_program[cli]}" dump "$dir/small.bin" --format json >"$dir/small.json"
done
cp "$expected_dir/small.bin" "$expected_dir/locked.bin"
run_case --windows-only --hold-lock 700 --replaced "build waits for another writer's lock" 0 \
  build --out FILE:locked.bin FILE:small.json --no-backup
run_case "dump after the build" 0 dump FILE:locked.bin --format json

# Two writers at once, trovela-cli.exe twice on one file: both finish, and neither
# change is lost.
cases=$((cases + 1))
lost=()
place small.bin together.bin
for round in 1 2 3 4 5 6; do
  cp "$fixtures/small.bin" "$windows_dir/together.bin"
  wine "${windows_program[cli]}" add "$windows_dir_native\\together.bin" --type np \
    --point 111,0,0 --no-backup >"$run/logs/together-1.out" 2>&1 &
  first=$!
  wine "${windows_program[cli]}" add "$windows_dir_native\\together.bin" --type np \
    --point 222,0,0 --no-backup >"$run/logs/together-2.out" 2>&1
  second=$?
  wait "$first"
  first=$?
  points=$("${linux_program[cli]}" dump "$windows_dir/together.bin" --format csv)
  if [ "$first" -ne 0 ] || [ "$second" -ne 0 ] || ! grep -q '^[0-9]*,111,' <<<"$points" ||
    ! grep -q '^[0-9]*,222,' <<<"$points"; then
    lost+=("round $round: exits $first and $second: $(cat "$run/logs/together-"*.out)")
  fi
done
rm -f "$windows_dir/together.bin" "$linux_dir/together.bin" "$expected_dir/together.bin"
if [ ${#lost[@]} -eq 0 ]; then
  echo "ok        two writers at once, 6 rounds: no change lost"
else
  failures=$((failures + 1))
  echo "FAILED    two writers at once"
  printf '          %s\n' "${lost[@]}"
fi

# Location names in code page 1251, as wine has it under a Russian locale; the same
# names come out on Linux, where a UTF-8 locale falls back to Windows-1251.
if locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8'; then
  place cyrillic-names.loc
  run_case --locations --locale ru_RU.UTF-8 --stdout "$expected_data/cyrillic-names.expected" \
    "location names in code page 1251" 0 FILE:cyrillic-names.loc
else
  cases=$((cases + 1)) failures=$((failures + 1))
  echo "FAILED    location names in code page 1251: no locale ru_RU.UTF-8 (tools/setup-machine.sh makes it)"
fi

# Read-only files and a folder that takes no new file: wine ignores both for root.
if [ "$(id -u)" -ne 0 ] || [ ${#as_user[@]} -gt 0 ]; then
  runner=("${as_user[@]}")
  [ ${#as_user[@]} -eq 0 ] || use_area "$user_home/run"
  [ ${#as_user[@]} -eq 0 ] || windows_temps=$(windows_temp_folders "${as_user[@]}")
  [ -n "$windows_temps" ] || { echo "wine names no temporary folder for $user"; exit 1; }
  place small.bin read-only/small.bin
  place small.bin no-new-files/small.bin
  chmod 444 "$area"/*/"$folder"/read-only/small.bin
  chmod 555 "$area"/*/"$folder"/no-new-files
  [ ${#as_user[@]} -eq 0 ] || chown -R "$user:" "$area"
  run_case "add refused: read-only file" 2 add FILE:read-only/small.bin --type np --point 1,2,3
  run_case "info on a read-only file" 0 info FILE:read-only/small.bin
  run_case "add in a folder that takes no new file" 0 add FILE:no-new-files/small.bin \
    --type pedestrian --point 7,7,7 --point 8,8,8
  runner=()
else
  skipped+=("read-only file and folder: run as root, and no user to run them as ($user_note)")
fi

# The manifest: resource 1 of type RT_MANIFEST (24), long paths, no UTF-8 code page.
cases=$((cases + 1))
resources=$(x86_64-w64-mingw32-objdump -p "${windows_program[cli]}" | sed -n '/Resource Directory section/,$p')
if grep -A2 'Entry: ID: 0x000018' <<<"$resources" | grep -q 'Entry: ID: 0x000001' &&
  grep -aq '<ws2:longPathAware>true</ws2:longPathAware>' "${windows_program[cli]}" &&
  ! grep -aq '<activeCodePage' "${windows_program[cli]}"; then
  echo "ok        trovela-cli.exe carries its manifest"
else
  failures=$((failures + 1))
  echo "FAILED    trovela-cli.exe carries no manifest with longPathAware (or one with activeCodePage)"
fi

for note in "${skipped[@]}"; do
  echo "skipped   $note"
done
echo "=== windows-check: $cases cases, $failures failed, ${#skipped[@]} skipped"
if [ $failures -ne 0 ]; then
  echo "windows-check: FAILED (logs in $run/logs)"
  exit 1
fi
echo "windows-check: all as expected"
