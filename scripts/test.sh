#!/usr/bin/env bash
# Builds everything and runs every test:
#   1. the Linux build's unit and end-to-end tests, and the same end-to-end tests against the
#      Windows build (antscan.exe) under Wine, with the Windows unit tests;
#   2. every unit and end-to-end test again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. the release packages (scripts/release.sh), checked by tests/packages.sh;
#   4. each fuzz target for FUZZ_SECONDS (default 60) under the same sanitizers.
# The end-to-end tests mostly sit in the program's real waits, so the builds that later steps need
# run beside them at the lowest priority, taking only the cores the tests leave idle; the Wine and
# the sanitizer runs go side by side; ctest starts the longest native and sanitizer tests first
# (tests/costs.txt); the fuzz targets run one per core. Each step's output goes to build-logs/ and is shown when the step
# ends, with its time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
fuzzseconds="${FUZZ_SECONDS:-60}"
# Every program the build and the tests start, each with the Debian package that brings it: the
# packages are installed from this list, and a program still missing afterwards is named before
# anything is built, rather than as a test failing on "not found".
needs=(
  "c++ build-essential" "cmake cmake" "x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64-posix"
  "clang++ clang" "wine wine" "rotctld libhamlib-utils" "nec2c nec2c"
  "python3 python3" "rsvg-convert librsvg2-bin" "script bsdutils" "dpkg-deb dpkg-dev"
  "file file" "man man-db"
)
packages=(libgtest-dev googletest libclang-rt-14-dev wine64)
for need in "${needs[@]}"; do packages+=("${need#* }"); done
bash scripts/deps.sh "${packages[@]}"
for need in "${needs[@]}"; do
  if ! command -v "${need%% *}" >/dev/null; then
    echo "The tests need ${need%% *} (Debian package ${need#* }), which is not on the path after installing it."
    exit 1
  fi
done

cores=$(nproc)
began=$(date +%s)
logs="$root/build-logs"
rm -rf "$logs"
mkdir -p "$logs"

# Steps that run in the background, by name: each writes its log and, when it ends, its status.
declare -A steps=()
# Ends every background step and whatever it started, when the command stops early.
stopall() {
  local pid
  for pid in "$@"; do
    stopall $(ps -o pid= --ppid "$pid" 2>/dev/null || true)
    kill "$pid" 2>/dev/null || true
  done
}
cleanup() {
  stopall "${steps[@]}"
  wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
# step NAME COMMAND...: runs the command in the background, its output in build-logs/NAME.log.
step() {
  local name=$1
  shift
  (
    start=$(date +%s)
    # The command stops at its first failing command, as the whole test command does.
    set +e
    (
      set -e
      "$@"
    ) >"$logs/$name.log" 2>&1
    status=$?
    echo "$(($(date +%s) - start))" >"$logs/$name.seconds"
    exit "$status"
  ) &
  steps[$name]=$!
}
# finish NAME: waits for the step, shows its log and time; a failed step ends the command.
finish() {
  local name=$1 status=0
  [ -n "${steps[$name]:-}" ] || return 0  # finished already
  wait "${steps[$name]}" || status=$?
  unset "steps[$name]"
  cat "$logs/$name.log"
  echo "== $name: $(cat "$logs/$name.seconds" 2>/dev/null || echo '?') s$([ "$status" -eq 0 ] || echo ", FAILED") (at $(($(date +%s) - began)) s)"
  if [ "$status" -ne 0 ]; then
    echo "The step \"$name\" failed (its log: build-logs/$name.log)."
    exit 1
  fi
}
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
buildnative() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DANTSCAN_WINE_EXE="$root/build-win/antscan.exe" >/dev/null
  cmake --build build -j "$cores"
}
buildasan() {
  CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$sanitize" >/dev/null
  cmake --build build-asan -j "$cores"
}
buildfuzz() {
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DANTSCAN_FUZZ=ON -DANTSCAN_TESTS=OFF >/dev/null
  cmake --build build-fuzz -j "$cores"
}

# ctest orders tests by what each took last time, longest first, so that no long test starts last
# and runs on alone. A fresh build has no such record: it starts from the times in tests/costs.txt.
seedcosts() {  # build-dir, then the prefixes its test names take ("" for none)
  local record="$1/Testing/Temporary/CTestCostData.txt" prefix
  shift
  [ -f "$record" ] || [ ! -f tests/costs.txt ] && return 0
  mkdir -p "$(dirname "$record")"
  for prefix in "$@"; do
    awk -v prefix="$prefix" '!/^#/ && NF == 2 { print prefix $2, 1, $1 }' tests/costs.txt
  done >"$record"
}

# The Linux build first: its end-to-end tests start while everything else is built.
step native-build buildnative
finish native-build
# Every timed check logs its margins; the tightest of each kind are shown at the end.
rm -f build/margins-*.tsv build-asan/margins-*.tsv
# Not the Wine runs: the longest are the rotator runs, and three of them at once under Wine were seen
# to let the simulator's samples of the turning rotator lag; they keep the order the tests are written in.
seedcosts build ""
# End-to-end runs mostly sit in the program's own waits, so several share a core.
step native-tests env ANTSCAN_MARGIN_LOG="$root/build/margins-native.tsv" \
  ctest --test-dir build --output-on-failure -LE wine -j $((cores * 4))

# The other builds, one after another beside the tests, at the lowest priority: they take only
# the cores the tests leave idle, and a test's process runs as soon as it wakes.
# BUILD_NICE sets that priority otherwise (0 on a machine shared with other work at normal priority,
# where the lowest would starve them).
buildrest() {
  renice -n "${BUILD_NICE:-19}" -p "$BASHPID" >/dev/null
  bash scripts/build-windows.sh
  echo "== the Windows build is done (at $(($(date +%s) - began)) s)"
  touch "$logs/windows-built"
  buildasan
  echo "== the sanitizer build is done (at $(($(date +%s) - began)) s)"
  touch "$logs/asan-built"
  buildfuzz
  # The release packages, built now, checked after the tests.
  bash scripts/release.sh
}
step builds buildrest
waitfor() {  # a mark the builds step leaves when a build is done
  while [ ! -f "$logs/$1" ]; do
    if [ -f "$logs/builds.seconds" ]; then  # the builds step has ended
      finish builds
      [ -f "$logs/$1" ] && return 0
      echo "The builds ended without $1."
      exit 1
    fi
    sleep 2
  done
}

# Wine runs console programs headless; its server starts once, detached from every output.
export WINEPREFIX="$root/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY
winesetup() {
  local try
  for try in 1 2 3; do
    wineserver -k 2>/dev/null || true
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      # Create the prefix and let every process of its first start finish before any output is captured.
      wineboot -i </dev/null >/dev/null 2>&1 || true
      wineserver -w
    fi
    wineserver -p </dev/null >/dev/null 2>&1
    # The first program of a session starts Wine's own helpers (explorer, services); they live on and
    # would hold the output of whatever started them, so start them here with nothing attached. A
    # prefix whose making was cut short (seen on a new, busy machine: "could not load kernel32.dll")
    # starts no program at all: it is made again.
    if wine cmd /c exit </dev/null >/dev/null 2>&1; then return 0; fi
    echo "Wine started no program in $WINEPREFIX (try $try of 3); making the prefix again"
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
  done
  echo "Wine could start no program in a new prefix at $WINEPREFIX."
  return 1
}
step wine-setup winesetup
finish wine-setup
finish native-tests

# Under Wine fewer at once: Wine's own processes share the cores with the simulator, whose samples
# of a turning rotator were seen to lag the rotator at four runs to two cores.
waitfor windows-built
winetests() {
  # The first start of a program in a new prefix has been seen to fail without a word; start each
  # Windows test program once before its tests are timed and judged.
  for exe in build-win/tests/*.exe; do
    wine "$exe" --gtest_list_tests </dev/null >/dev/null 2>&1 || true
  done
  ctest --test-dir build-win --output-on-failure -j "$cores"
  ANTSCAN_MARGIN_LOG="$root/build/margins-wine.tsv" \
    ctest --test-dir build --output-on-failure -L wine -j $((cores + 1))
}
step wine-tests winetests

# The sanitizer runs beside the Wine runs, fewer at once than alone since they share the cores
# (TEST_STAGES_APART=1 runs them after the Wine runs, three per core).
asanjobs=$((cores * 2))
if [ -n "${TEST_STAGES_APART:-}" ]; then
  finish wine-tests
  asanjobs=$((cores * 3))
fi
waitfor asan-built
seedcosts build-asan ""
step asan-tests env ANTSCAN_MARGIN_LOG="$root/build-asan/margins-sanitizers.tsv" \
  ctest --test-dir build-asan --output-on-failure -j "$asanjobs"
finish asan-tests
finish wine-tests
finish builds
bash scripts/margins.sh build/margins-native.tsv build/margins-wine.tsv build-asan/margins-sanitizers.tsv

# The release packages, checked as a user would meet them.
bash tests/packages.sh build dist

# A crash, a sanitizer report or a leak ends a fuzz run with a non-zero status. The targets run as
# many at once as there are cores, each with a core of its own, as long as each would alone.
fuzz() {
  local target=$1 work="build-fuzz/corpus-$1" log="build-fuzz/fuzz_$1.log"
  mkdir -p "$work"
  echo "Fuzzing $target for ${fuzzseconds} s"
  if ! build-fuzz/fuzz/fuzz_$target -max_total_time="$fuzzseconds" -print_final_stats=1 \
      -artifact_prefix="build-fuzz/" "$work" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz_$target found a fault (see $log)"
    return 1
  fi
  grep -E 'number_of_executed_units' "$log"
}
targets=(settings readreal capture necmodel plpfile session)
for ((i = 0; i < ${#targets[@]}; i += cores)); do
  for target in "${targets[@]:i:cores}"; do step "fuzz-$target" fuzz "$target"; done
  for target in "${targets[@]:i:cores}"; do finish "fuzz-$target"; done
done
echo "Fuzzing: no crash, sanitizer report or leak."
echo "All tests passed in $(($(date +%s) - began)) s."
