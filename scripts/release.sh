#!/usr/bin/env bash
# Builds the release packages into dist/: antscan_<version>_amd64.deb (with CPack, its package
# dependencies worked out from the binaries) and antscan-<version>-win64.zip (cross-built,
# self-contained). Installs what it needs with apt-get, like the other scripts.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build-essential cmake dpkg-dev file g++-mingw-w64-x86-64-posix
mkdir -p dist

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DANTSCAN_TESTS=OFF >/dev/null
cmake --build build-release -j "$(nproc)" >/dev/null
(cd build-release && cpack >/dev/null)

cmake -S . -B build-win-release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DANTSCAN_TESTS=OFF >/dev/null
cmake --build build-win-release -j "$(nproc)" >/dev/null
(cd build-win-release && cpack >/dev/null)

cp build-release/dist/antscan_*_amd64.deb build-win-release/dist/antscan-*-win64.zip dist/
ls -1 dist/
