#!/usr/bin/env bash
# Times whole runs against the analyser simulator and reports what antscan adds beyond the waits
# it is asked for (2 s set-up, TROT s scan, 5 s closing pause), and the CPU time it uses.
# Usage: [ANALYSER_MODEL=plain|basic|ultra] bash bench/run_bench.sh [build-dir] [runs] [antscan.exe under Wine]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-5}"
exe="${3:-}"
work="$(mktemp -d)"
sim=""
trap '[ -n "$sim" ] && kill $sim 2>/dev/null; [ -n "$exe" ] && rm -f "$WINEPREFIX/dosdevices/com77"; rm -rf "$work"' EXIT

model="${ANALYSER_MODEL:-plain}"  # the simulator's console: plain, basic or ultra
"$build/tsasim" --model "$model" --link "$work/tty" >/dev/null &
sim=$!
for _ in $(seq 50); do [ -e "$work/tty" ] && break; sleep 0.1; done
ultra=False
[ "$model" = ultra ] && ultra=True

port="$work/tty"
program=("$build/antscan")
if [ -n "$exe" ]; then
  export WINEPREFIX="${WINEPREFIX:-$build/wineprefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
  unset DISPLAY
  ln -sf "$(readlink -f "$work/tty")" "$WINEPREFIX/dosdevices/com77"
  port=COM77
  program=(wine "$(readlink -f "$exe")")
fi

settings() {
  printf '[PORTS]\nTSAPORT = %s\n[TSA]\nULTRA = %s\nPOINTS = %s\nNORM = 99\nANGLES = 360\nTROT = %s\n[POLPLT]\nMYCALL = N0CALL\nPATH =\n' \
    "$port" "$ultra" "$1" "$2" > "$work/Skellarith.config"
}

measure() {  # points trot -> prints "wall_ms_beyond_waits cpu_ms"
  local waits=$((7 + $2))
  settings "$1" "$2"
  local start end cpu
  start=$(date +%s%N)
  cpu=$( { cd "$work" && TIMEFORMAT='%U %S'; time (printf '145\nb\n\nA\n5\nh\n' | "${program[@]}" >/dev/null 2>"$work/err"); } 2>&1 ) ||
    { echo "antscan failed: $(cat "$work/err")" >&2; exit 1; }
  end=$(date +%s%N)
  awk -v s="$start" -v e="$end" -v c="$cpu" -v w="$waits" 'BEGIN {
      split(c, u, " "); printf "%.1f %.1f\n", (e - s) / 1e6 - w * 1000, (u[1] + u[2]) * 1000 }'
}

worst() {  # points trot -> worst wall and worst CPU over the runs
  local ww=0 wc=0 line
  for _ in $(seq "$runs"); do
    line=$(measure "$@")
    ww=$(awk -v a="$ww" -v b="${line% *}" 'BEGIN { print (b > a) ? b : a }')
    wc=$(awk -v a="$wc" -v b="${line#* }" 'BEGIN { print (b > a) ? b : a }')
  done
  echo "$ww $wc"
}

report() {  # label points trot
  local r
  r=$(worst "$2" "$3")
  printf '%-40s worst of %d: %7.1f ms beyond the waits, %6.1f ms CPU\n' "$1" "$runs" "${r% *}" "${r#* }"
}

if [ "$model" = plain ]; then
  report "450 points, TROT 1" 450 1
  report "450 points, TROT 6" 450 6
  report "100000 points, TROT 1" 100000 1
else
  # The real console sends its own sweep's readings, whatever POINTS says.
  points=290
  [ "$model" = ultra ] && points=450
  report "$model console, $points points, TROT 1" "$points" 1
  report "$model console, $points points, TROT 6" "$points" 6
fi

# CPU used while waiting: the program's own CPU ticks (10 ms each) over 6 s of the scan wait.
settings 450 8
printf '145\nb\n\nA\n5\nh\n' > "$work/typing"
cd "$work"
"${program[@]}" <"$work/typing" >/dev/null 2>&1 &
pid=$!
sleep 3
t0=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
sleep 6
t1=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
printf '%-40s %d ticks of 10 ms over 6 s\n' "CPU during the scan wait" "$((t1 - t0))"
while kill -0 "$pid" 2>/dev/null; do sleep 0.5; done
