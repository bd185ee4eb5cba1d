#!/usr/bin/env bash
# Builds everything and runs every test: the Linux build's unit and end-to-end tests, then the
# Windows build's unit tests and the same end-to-end tests against antscan.exe, under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/deps.sh build-essential cmake libgtest-dev googletest g++-mingw-w64-x86-64-posix wine wine64

bash scripts/build-windows.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DANTSCAN_WINE_EXE="$root/build-win/antscan.exe" >/dev/null
cmake --build build -j "$(nproc)"

# Wine runs console programs headless; its server starts once, detached from every output.
export WINEPREFIX="$root/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY
wineserver -k 2>/dev/null || true
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # Create the prefix and let every process of its first start finish before any output is captured.
  wineboot -i </dev/null >/dev/null 2>&1 || true
  wineserver -w
fi
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k 2>/dev/null || true' EXIT
# The first program of a session starts Wine's own helpers (explorer, services); they live on and
# would hold the output of whatever started them, so start them here with nothing attached.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true

# End-to-end runs mostly wait, so many run at once.
ctest --test-dir build-win --output-on-failure -j 4
ctest --test-dir build --output-on-failure -j 16
