#!/usr/bin/env bash
# Prints, for each log of timed checks and each kind of check in it, the tightest margins seen:
# how far the measured time stayed above its lower bound and below its upper bound, in seconds.
set -euo pipefail
for log in "$@"; do
  [ -f "$log" ] || continue
  name=$(basename "$log" .tsv)
  awk -F '\t' -v name="${name#margins-}" '
    { if (!($1 in lo) || $2 < lo[$1]) { lo[$1] = $2; low[$1] = $4 }
      if (!($1 in hi) || $3 < hi[$1]) { hi[$1] = $3; high[$1] = $4 }
      n[$1]++ }
    END { for (k in n) printf "Timing margins, %s, %s (%d checks): %.3f s above the lower bound (%s), %.3f s below the upper (%s)\n",
                              name, k, n[k], lo[k], low[k], hi[k], high[k] }' "$log" | sort
done
