#!/usr/bin/env bash
# A plan of three cuts with Hamlib's rotctld (dummy rotator, elevation -90 to 90) and the analyser
# simulator as a basic model: two azimuth cuts of 180 degrees at elevations 0 and 30 and the
# vertical cut, TROT 33 s each. Reports the run's time against n x TROT, and its CPU time.
# Usage: bash bench/session_bench.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work="$(mktemp -d)"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
rotctld -m 1 -T 127.0.0.1 -t "$port" -C min_el=-90 &
pids+=($!)
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
"$build/tsasim" --model basic --link "$work/tty" --rotator "$port" --rotator-start 0 >/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -e "$work/tty" ] && break; sleep 0.1; done

trot=33
printf '[PORTS]\nTSAPORT = %s\n[TSA]\nULTRA = False\nPOINTS = 290\nNORM = 99\nANGLES = 180\nTROT = %s\n[POLPLT]\nMYCALL = N0CALL\nPATH =\n[ROTATOR]\nROTCTLD = 127.0.0.1:%s\nSTART = 0\nELEVATIONS = 0, 30\nVERTICAL = True\n' \
  "$work/tty" "$trot" "$port" > "$work/Skellarith.config"
cd "$work"
printf '145\nb\n\nA\n5\nh\n' > "$work/typing"
TIMEFORMAT='%U %S %R'
times=$( { time "$build/antscan" <"$work/typing" >/dev/null 2>"$work/err"; } 2>&1 ) ||
  { echo "antscan failed: $(cat "$work/err")" >&2; exit 1; }
awk -v t="$times" -v trot="$trot" 'BEGIN { split(t, u, " "); n = 3; scans = n * trot; waits = 2 + 5;
  printf "Plan of %d cuts (180 degrees, TROT %d): %.1f s in all; n x TROT = %d s, set-up and closing waits %d s,\n", n, trot, u[3], scans, waits
  printf "  moves between the cuts and settling at rest %.1f s (elevation 0 to 30 and 30 to -90 take 25 s at 6 degrees a second); %.0f ms CPU\n", u[3] - scans - waits, (u[1] + u[2]) * 1000 }'
