#!/usr/bin/env bash
# CPU that a whole run with the rotator under control costs: one 360-degree scan of TROT 62 s with
# Hamlib's rotctld (dummy rotator) and the analyser simulator as a basic model, polled as in a real
# run; then the time to place 100,000 readings at their true angles.
# Usage: bash bench/rotator_bench.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work="$(mktemp -d)"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
rotctld -m 1 -T 127.0.0.1 -t "$port" &
pids+=($!)
"$build/tsasim" --model basic --link "$work/tty" >/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -e "$work/tty" ] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

printf '[PORTS]\nTSAPORT = %s\n[TSA]\nULTRA = False\nPOINTS = 290\nNORM = 99\nANGLES = 360\nTROT = 62\n[POLPLT]\nMYCALL = N0CALL\nPATH =\n[ROTATOR]\nROTCTLD = 127.0.0.1:%s\n' \
  "$work/tty" "$port" > "$work/Skellarith.config"
cd "$work"
printf '145\nb\n\nA\n5\nh\n' > "$work/typing"
TIMEFORMAT='%U %S %R'
times=$( { time "$build/antscan" <"$work/typing" >/dev/null 2>"$work/err"; } 2>&1 ) ||
  { echo "antscan failed: $(cat "$work/err")" >&2; exit 1; }
awk -v t="$times" 'BEGIN { split(t, u, " ");
  printf "Whole run with the rotator (TROT 62, 360 degrees): %.1f ms CPU over %.1f s\n", (u[1] + u[2]) * 1000, u[3] }'
"$build/track_bench"
