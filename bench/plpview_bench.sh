#!/usr/bin/env bash
# plpview on a session of 14 cuts of 450 readings each (13 whole turns at elevations -90 to 90 and
# the vertical cut) beside a NEC model of the whole sphere (nec2c, a 3-element Yagi, 1-degree
# grid), and the Planet file from the same session. Reports the best of 5 runs of each.
# Usage: bash bench/plpview_bench.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'CM 3-element Yagi\nCE\nGW 1 21 -0.42 -0.52 0 -0.42 0.52 0 0.005\nGW 2 21 0 -0.49 0 0 0.49 0 0.005\nGW 3 21 0.35 -0.46 0 0.35 0.46 0 0.005\nGE 0\nEX 0 2 11 0 1 0\nFR 0 1 0 0 144 0\nRP 0 181 361 1000 0 0 1 1\nEN\n' > yagi.nec
nec2c -i yagi.nec -o yagi.out >/dev/null
python3 - <<'PY'
import math
rows = ["# frequency: 144", "# antenna: bench", "cut,kind,polarisation,azimuth,elevation,angle,dbm,value"]
def level(a, e):
    x = math.cos(math.radians(e)) * math.cos(math.radians(a))
    return 1000 * max(x, 0.0) ** 2 + 0.01
cut = 0
for e in range(-90, 91, 15):
    cut += 1
    for j in range(450):
        a = 360 * j / 449
        v = level(a, e)
        rows.append("%d,azimuth,H,%.2f,%.2f,%r,%.7g,%r" % (cut, a % 360, e, a, 20 * math.log10(v / 1000), v))
cut += 1
for j in range(450):
    t = 180 * j / 449
    v = level(0, -90 + t)
    rows.append("%d,vertical,H,0.00,%.2f,%r,%.7g,%r" % (cut, -90 + t, t, 20 * math.log10(v / 1000), v))
open("bench-session.csv", "w").write("\r\n".join(rows) + "\r\n")
PY
best() {
  local fastest=""
  for _ in 1 2 3 4 5; do
    local s e
    s=$(date +%s.%N)
    "$@" >/dev/null
    e=$(date +%s.%N)
    fastest=$(awk -v a="$s" -v b="$e" -v f="$fastest" 'BEGIN { t = b - a; if (f == "" || t < f) print t; else print f }')
  done
  echo "$fastest"
}
model=$(best "$build/plpview" --model yagi.out bench-session.csv)
msi=$(best "$build/plpview" --msi bench.msi bench-session.csv)
awk -v m="$model" -v p="$msi" 'BEGIN {
  printf "14-cut session of 450 readings beside a whole-sphere NEC model: %.3f s (best of 5)\n", m
  printf "Planet file from the same session:                             %.3f s (best of 5)\n", p
  printf "Both:                                                          %.3f s\n", m + p }'
