#!/usr/bin/env bash
# Cross-builds a self-contained antscan.exe (and its unit tests) for 64-bit Windows in build-win/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh cmake g++-mingw-w64-x86-64-posix googletest
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-win -j "$(nproc)"
echo "Built $(pwd)/build-win/antscan.exe"
