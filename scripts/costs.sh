#!/usr/bin/env bash
# Writes tests/costs.txt from the times the tests took in a build's last runs (ctest keeps them in
# Testing/Temporary/CTestCostData.txt): the seconds and the name of each test that took a second or more.
# The test command starts a fresh build's record from that file, so that ctest runs the longest
# tests first from the first run on. Run it after a whole test command when tests were added.
# Usage: bash scripts/costs.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
record="$build/Testing/Temporary/CTestCostData.txt"
[ -f "$record" ] || { echo "No test times in $record: run the tests first."; exit 1; }
{
  echo "# Seconds each end-to-end test took in a native run (bash scripts/costs.sh), for ctest to run"
  echo "# the longest first; the sanitizer runs take the same order."
  awk '/^---/ { exit } NF == 3 && $1 !~ /^wine\./ && $3 >= 1 { printf "%.1f %s\n", $3, $1 }' "$record" | sort -k1,1nr -k2,2
} >"$root/tests/costs.txt"
echo "Wrote $(grep -vc '^#' "$root/tests/costs.txt") test times to tests/costs.txt."
