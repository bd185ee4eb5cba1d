#!/usr/bin/env bash
# The main job: one measurement. With an analyser on /dev/ttyACM0 it is used; without one the
# analyser simulator stands in, playing a TinySA basic model (290 points a sweep). The run happens
# in scratch/, which gets its own settings file, and the plot file is left there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# On a fresh machine this installs the compiler and builds what the run needs (not the tests): say
# so, and show the build.
echo "(Checking the build: the first run installs what it needs with apt-get and compiles antscan, a few minutes.)"
bash "$root/scripts/build.sh" antscan tsasim plpview
scratch="$root/scratch"
mkdir -p "$scratch"
cd "$scratch"

port=/dev/ttyACM0
sim=""
if [ ! -e "$port" ]; then
  port="$scratch/analyser"
  "$root/build/tsasim" --model basic --link "$port" >/dev/null &
  sim=$!
  trap 'kill $sim 2>/dev/null || true' EXIT
  for _ in $(seq 50); do [ -e "$port" ] && break; sleep 0.1; done
  echo "(No analyser on /dev/ttyACM0: the analyser simulator answers on $port as a TinySA basic model.)"
fi

cat > Skellarith.config <<CONFIG
# Settings for antscan. Edit to suit; see the README.
[PORTS]
TSAPORT = $port
[TSA]
ULTRA = False
POINTS = 290
NORM = 99
ANGLES = 360
TROT = 10
[POLPLT]
MYCALL = N0CALL
PATH =
CONFIG

status=0
"$root/build/antscan" || status=$?
if [ $status -eq 0 ]; then
  newest=$(ls -t -- *.PLP 2>/dev/null | head -n 1 || true)
  if [ -n "$newest" ]; then
    echo "(The plot file is $scratch/$newest)"
    "$root/build/plpview" "$newest" | sed '$d'
    echo "(The polar diagram is $scratch/${newest%.*}.svg)"
  fi
fi
exit $status
