#!/usr/bin/env bash
# Times whole runs against the analyser simulator and reports what antscan adds beyond the waits
# it is asked for (2 s set-up, TROT s scan, 5 s closing pause), and the CPU time it uses.
# Usage: bash bench/run_bench.sh [build-dir] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-5}"
work="$(mktemp -d)"
trap 'kill $sim 2>/dev/null || true; rm -rf "$work"' EXIT

"$build/tsasim" --link "$work/tty" >/dev/null &
sim=$!
for _ in $(seq 50); do [ -e "$work/tty" ] && break; sleep 0.1; done

settings() {
  printf '[PORTS]\nTSAPORT = %s\n[TSA]\nULTRA = False\nPOINTS = %s\nNORM = 99\nANGLES = 360\nTROT = %s\n[POLPLT]\nMYCALL = N0CALL\nPATH =\n' \
    "$work/tty" "$1" "$2" > "$work/Skellarith.config"
}

measure() {  # points trot -> prints "wall_ms cpu_ms"
  settings "$1" "$2"
  local start end cpu
  start=$(date +%s%N)
  cpu=$( { cd "$work" && TIMEFORMAT='%U %S'; time (printf '145\nb\n\nA\n5\nh\n' | "$build/antscan" >/dev/null 2>"$work/err"); } 2>&1 ) ||
    { echo "antscan failed: $(cat "$work/err")" >&2; exit 1; }
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" -v c="$cpu" -v trot="$2" 'BEGIN {
      split(c, u, " "); printf "%.1f %.1f\n", (e - s) / 1e6 - (7 + trot) * 1000, (u[1] + u[2]) * 1000 }'
}

report() {  # label points trot
  local worst_wall=0 worst_cpu=0 line
  for _ in $(seq "$runs"); do
    line=$(measure "$2" "$3")
    worst_wall=$(awk -v a="$worst_wall" -v b="${line% *}" 'BEGIN { print (b > a) ? b : a }')
    worst_cpu=$(awk -v a="$worst_cpu" -v b="${line#* }" 'BEGIN { print (b > a) ? b : a }')
  done
  printf '%-44s worst of %d: %7.1f ms beyond the waits, %6.1f ms CPU\n' "$1" "$runs" "$worst_wall" "$worst_cpu"
}

report "450 points, TROT 1 (echoing analyser)" 450 1
report "450 points, TROT 5" 450 5
report "100000 points, TROT 1" 100000 1
