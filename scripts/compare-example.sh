#!/usr/bin/env bash
# Makes docs/compare.svg: a reference dipole and the antenna under test (the simulator's array,
# 7.9 dB stronger) measured the same way with a fixed NORM, then compared on one scale.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" >/dev/null
work="$(mktemp -d)"
sim=""
trap '[ -n "$sim" ] && kill $sim 2>/dev/null; rm -rf "$work"' EXIT
rm -f "$work/tty"; "$root/build/tsasim" --model basic --antenna dipole --gain -7.9 --link "$work/tty" >/dev/null & sim=$!
for _ in $(seq 50); do [ -e "$work/tty" ] && break; sleep 0.1; done
printf '[PORTS]\nTSAPORT = %s\n[TSA]\nULTRA = False\nPOINTS = 290\nNORM = -50\nANGLES = 360\nTROT = 2\n[POLPLT]\nMYCALL = N0CALL\nPATH =\n' \
  "$work/tty" > "$work/Skellarith.config"
(cd "$work" && printf '433.92\ndipole\n\nReference dipole\n1\nh\n' | "$root/build/antscan" >/dev/null)
kill $sim; rm -f "$work/tty"
"$root/build/tsasim" --model basic --link "$work/tty" >/dev/null & sim=$!
for _ in $(seq 50); do [ -e "$work/tty" ] && break; sleep 0.1; done
(cd "$work" && printf '433.92\nyagi6\n\n6 element end-fire array\n6\nh\n' | "$root/build/antscan" >/dev/null)
(cd "$work" && "$root/build/plpview" --common --reference-gain 2.15 -o "$root/docs/compare.svg" dipole.PLP yagi6.PLP)
