#!/usr/bin/env bash
# Builds antscan, the analyser simulator and the tests in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build-essential cmake libgtest-dev
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The compiler's progress, without the lines for what is already up to date.
cmake --build build -j "$(nproc)" | sed -u '/Built target/d'
echo "(Build ready in build/.)"
