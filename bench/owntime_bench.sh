#!/usr/bin/env bash
# Where a single cut's own time goes: whole runs against the analyser simulator, split at the
# commands the simulator received (stamped on the monotonic clock, as the run's start and end are),
# each part less the wait the dialogue asks for in it:
#   start-up     the program's start to the first command
#   set-up       the first command to "sweeptime 0.5" (the mode, sweep, rbw, trace and calc round trips)
#   pause        "sweeptime 0.5" to "sweeptime TROT", less the 2 s pause
#   to the scan  "sweeptime TROT" to "resume" (the file name checked)
#   scan         "resume" to "pause", less TROT
#   close        "pause" to the program's end, less the 5 s closing pause (the readings, the file)
# and the CPU time the program used. Prints the median and the worst of the runs for each part.
# Usage: [ANALYSER_MODEL=plain|basic|ultra] bash bench/owntime_bench.sh [build-dir] [runs] [TROT]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-10}"
trot="${3:-5}"
model="${ANALYSER_MODEL:-plain}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
ultra=False
[ "$model" = ultra ] && ultra=True
points=450
[ "$model" = basic ] && points=290

python3 - "$build" "$work" "$runs" "$trot" "$model" "$ultra" "$points" <<'EOF'
import os, resource, subprocess, sys, time

build, work, runs, trot, model, ultra, points = sys.argv[1:]
runs, trot = int(runs), int(trot)
parts = ["start-up", "set-up", "pause", "to the scan", "scan", "close", "total", "CPU"]
waits = {"pause": 2.0, "scan": float(trot), "close": 5.0}
results = {p: [] for p in parts}

for run in range(runs):
    folder = os.path.join(work, str(run))
    os.mkdir(folder)
    record = os.path.join(folder, "record")
    sim = subprocess.Popen([os.path.join(build, "tsasim"), "--model", model, "--link", os.path.join(folder, "tty"),
                            "--record", record], stdout=subprocess.DEVNULL)
    for _ in range(50):
        if os.path.exists(os.path.join(folder, "tty")):
            break
        time.sleep(0.1)
    with open(os.path.join(folder, "Skellarith.config"), "w") as f:
        f.write("[PORTS]\nTSAPORT = %s\n[TSA]\nULTRA = %s\nPOINTS = %s\nNORM = 99\nANGLES = 360\nTROT = %d\n"
                "[POLPLT]\nMYCALL = N0CALL\nPATH =\n" % (os.path.join(folder, "tty"), ultra, points, trot))
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    done = subprocess.run([os.path.join(build, "antscan")], input=b"145\nb\n\nA\n5\nh\n", cwd=folder,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    end = time.monotonic()
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    sim.terminate()
    sim.wait()
    if done.returncode != 0:
        sys.exit("antscan failed: " + done.stderr.decode(errors="replace"))
    received = []
    with open(record) as f:
        for line in f:
            t, data = line.split()
            received.append((float(t), bytes.fromhex(data).decode(errors="replace").strip()))
    def at(command):
        return next(t for t, c in received if c == command)
    first = received[0][0]
    marks = [start, first, at("sweeptime 0.5"), at("sweeptime %d" % trot), at("resume"), at("pause"), end]
    for name, a, b in zip(parts, marks, marks[1:]):
        results[name].append((b - a - waits.get(name, 0.0)) * 1000)
    results["total"].append((end - start - 7 - trot) * 1000)
    results["CPU"].append((after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1000)

print("%s console, %s points, TROT %d, %d runs: ms beyond the waits (median, worst)" % (model, points, trot, runs))
for name in parts:
    v = sorted(results[name])
    print("  %-12s %7.2f %7.2f" % (name, v[len(v) // 2], v[-1]))
EOF
