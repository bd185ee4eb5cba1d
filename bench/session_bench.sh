#!/usr/bin/env bash
# A plan of cuts with Hamlib's rotctld (dummy rotator) and the analyser simulator as a basic model.
# Reports the run's time against the sum of its sweeps' times: what is left is the plan's overhead,
# the moves between the cuts, the settling at rest and the set-up and closing waits.
#   (default)  the range of a Yaesu G-5500 (azimuth 0 to 450, elevation 0 to 180), H and V, azimuth
#              cuts at elevations 0 and 90 and the vertical plane: 4 whole turns (TROT 62) and 4
#              vertical sweeps (TROT_VERTICAL 33), about 8 minutes
#   --short    elevation -90 to 90, half turns at elevations 0 and 30 and the vertical plane, TROT 33
# Usage: bash bench/session_bench.sh [--short] [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
short=false
if [ "${1:-}" = "--short" ]; then short=true; shift; fi
build="$(cd "${1:-$root/build}" && pwd)"
work="$(mktemp -d)"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

if $short; then
  range="min_el=-90"; angles=180; trot=33; trotv=33
  plan="ELEVATIONS = 0, 30\nVERTICAL = True\n"; typing='145\nb\n\nA\n5\nh\n'
  sweeps=$((2 * trot + 2 * trotv)); inherent=30
else
  range="min_az=0,max_az=450,min_el=0,max_el=180"; angles=360; trot=62; trotv=33
  plan="POLARISATIONS = H, V\nELEVATIONS = 0, 90\nVERTICAL = True\nTROT_VERTICAL = $trotv\n"; typing='145\nb\n\nA\n5\n\n'
  sweeps=$((4 * trot + 4 * trotv)); inherent=60
fi
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
rotctld -m 1 -T 127.0.0.1 -t "$port" -C "$range" &
pids+=($!)
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
"$build/tsasim" --model basic --link "$work/tty" --rotator "$port" --rotator-start 0 >/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -e "$work/tty" ] && break; sleep 0.1; done

printf "[PORTS]\nTSAPORT = %s\n[TSA]\nULTRA = False\nPOINTS = 290\nNORM = 99\nANGLES = %s\nTROT = %s\n[POLPLT]\nMYCALL = N0CALL\nPATH =\n[ROTATOR]\nROTCTLD = 127.0.0.1:%s\nSTART = 0\n$plan" \
  "$work/tty" "$angles" "$trot" "$port" > "$work/Skellarith.config"
cd "$work"
printf "$typing" > "$work/typing"
TIMEFORMAT='%U %S %R'
times=$( { time "$build/antscan" <"$work/typing" >"$work/out" 2>"$work/err"; } 2>&1 ) ||
  { echo "antscan failed: $(cat "$work/err")" >&2; exit 1; }
cuts=$(grep -c '^Saved cut' "$work/out")
awk -v t="$times" -v sweeps="$sweeps" -v cuts="$cuts" -v inherent="$inherent" 'BEGIN { split(t, u, " "); waits = 2 + 5;
  printf "Plan of %d cuts: %.1f s in all; its sweeps %d s, set-up and closing waits %d s,\n", cuts, u[3], sweeps, waits
  printf "  moves between the sweeps and settling at rest %.1f s, of which %d s are the half turns inside the vertical planes; %.0f ms CPU\n", u[3] - sweeps - waits, inherent, (u[1] + u[2]) * 1000 }'
