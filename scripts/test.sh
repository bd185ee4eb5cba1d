#!/usr/bin/env bash
# Builds everything and runs every test:
#   1. the Linux build's unit and end-to-end tests, and the same end-to-end tests against the
#      Windows build (antscan.exe) under Wine, with the Windows unit tests;
#   2. every unit and end-to-end test again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. the release packages (scripts/release.sh), checked by tests/packages.sh;
#   4. each fuzz target for FUZZ_SECONDS (default 60) under the same sanitizers.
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

bash scripts/build-windows.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DANTSCAN_WINE_EXE="$root/build-win/antscan.exe" >/dev/null
cmake --build build -j "$(nproc)"

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$sanitize" >/dev/null
cmake --build build-asan -j "$(nproc)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DANTSCAN_FUZZ=ON -DANTSCAN_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"

# Wine runs console programs headless; its server starts once, detached from every output.
export WINEPREFIX="$root/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY
trap 'wineserver -k 2>/dev/null || true' EXIT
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
winesetup
# The first start of a program in a new prefix has been seen to fail without a word; start each
# Windows test program once before its tests are timed and judged.
for exe in build-win/tests/*.exe; do
  wine "$exe" --gtest_list_tests </dev/null >/dev/null 2>&1 || true
done

# How many tests run at once follows from the cores. End-to-end runs mostly sit in the program's
# own waits, so several share a core; under Wine or the sanitizers each run needs more CPU.
cores=$(nproc)
# Every timed check logs its margins; the tightest of each kind are shown at the end.
rm -f build/margins-*.tsv build-asan/margins-*.tsv
ctest --test-dir build-win --output-on-failure -j "$cores"
ANTSCAN_MARGIN_LOG="$root/build/margins-native.tsv" \
  ctest --test-dir build --output-on-failure -LE wine -j $((cores * 4))
# Under Wine fewer at once: Wine's own processes share the cores with the simulator, whose samples
# of a turning rotator were seen to lag the rotator at four runs to two cores.
ANTSCAN_MARGIN_LOG="$root/build/margins-wine.tsv" \
  ctest --test-dir build --output-on-failure -L wine -j $((cores + 1))
ANTSCAN_MARGIN_LOG="$root/build-asan/margins-sanitizers.tsv" \
  ctest --test-dir build-asan --output-on-failure -j $((cores * 3))
bash scripts/margins.sh build/margins-native.tsv build/margins-wine.tsv build-asan/margins-sanitizers.tsv

# The release packages, checked as a user would meet them.
bash scripts/release.sh
bash tests/packages.sh build dist

# A crash, a sanitizer report or a leak ends a fuzz run with a non-zero status.
for target in settings readreal capture necmodel plpfile session; do
  work="build-fuzz/corpus-$target"
  mkdir -p "$work"
  echo "Fuzzing $target for ${fuzzseconds} s"
  log="build-fuzz/fuzz_$target.log"
  if ! build-fuzz/fuzz/fuzz_$target -max_total_time="$fuzzseconds" -print_final_stats=1 \
      -artifact_prefix="build-fuzz/" "$work" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz_$target found a fault (see $log)"
    exit 1
  fi
  grep -E 'number_of_executed_units' "$log"
done
echo "Fuzzing: no crash, sanitizer report or leak."
