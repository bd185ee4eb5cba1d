#!/usr/bin/env bash
# What the noise floor step and a resumed plan cost, against the analyser simulator (basic model)
# and the stand-in rotator (90 degrees a second): a plan of three azimuth cuts (TROT 5) run whole,
# run whole with NOISEFLOOR = True, and resumed at cut 2 from a session file that holds cut 1 only.
# The noise step should cost its 3 s sweep and the reading back, and the resumed plan the whole
# plan less one cut; anything beyond is a wait of their own.
# Usage: bash bench/resume_bench.sh [build-dir]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
work="$(mktemp -d)"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$build/rotsim" --port "$port" --speed 90 >/dev/null &
pids+=($!)
"$build/tsasim" --model basic --link "$work/tty" >/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -e "$work/tty" ] && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
cd "$work"

settings() {
  printf "[PORTS]\nTSAPORT = %s\n[TSA]\nULTRA = False\nPOINTS = 290\nNORM = 99\nANGLES = 360\nTROT = 5\n%s[POLPLT]\nMYCALL = N0CALL\nPATH =\n[ROTATOR]\nROTCTLD = 127.0.0.1:%s\nELEVATIONS = 0, 10, 20\n" \
    "$work/tty" "$1" "$port" > "$work/Skellarith.config"
}
TIMEFORMAT='%R'
run() {  # typing -> seconds
  printf "$1" > "$work/typing"
  { time "$build/antscan" <"$work/typing" >"$work/out" 2>"$work/err"; } 2>&1 ||
    { echo "antscan failed: $(cat "$work/err")" >&2; exit 1; }
}

settings ""
whole=$(run '145\na\n\nA\n5\nh\n')
settings $'NOISEFLOOR = True\n'
noise=$(run '145\nb\n\nA\n5\nh\n\n')
# Cut 1 only, as a run stopped in cut 2 leaves it.
awk -F, '/^#/ || /^cut,/ || $1 == "1"' b-session.csv > c-session.csv
first=$(sed -n 's/^# cuts: 1 elevation \([0-9.-]*\);.*/\1/p' b-session.csv | tr -d '\r')
cp "b-el$first.PLP" "c-el$first.PLP"
resumed=$(run '145\nc\n\n\n\n')
grep -q 'Running cut 2 of 3' out && ! grep -q 'Running cut 1 of 3' out || { echo "the plan was not resumed" >&2; exit 1; }
awk -v whole="$whole" -v noise="$noise" -v resumed="$resumed" 'BEGIN {
  printf "Plan of 3 cuts: %.1f s; with the noise floor %.1f s: the step costs %.1f s for its 3 s sweep\n", whole, noise, noise - whole
  printf "Resumed at cut 2 (with the noise floor): %.1f s, %.1f s less than the whole plan (one cut: a 5 s sweep and its moves)\n", resumed, noise - resumed }'
