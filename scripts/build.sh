#!/usr/bin/env bash
# Builds antscan, the analyser simulator and the tests in build/, or only the targets named
# (bash scripts/build.sh antscan tsasim plpview).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build-essential cmake libgtest-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The compiler's progress, without the lines for what is already up to date.
targets=()
if [ $# -gt 0 ]; then targets=(--target "$@"); fi
cmake --build build -j "$(nproc)" "${targets[@]}" | sed -u '/Built target/d'
echo "(Build ready in build/.)"
