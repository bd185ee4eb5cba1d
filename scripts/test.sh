#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# End-to-end runs mostly wait, so many run at once.
ctest --test-dir build --output-on-failure -j 16
