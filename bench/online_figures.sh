#!/bin/sh
# The online figures of every screen: the processor share beside the bare
# window, and the pixels sent per poll beside those that changed, each with
# the simulator restless and changing every byte (and restless with its lamps
# flashing, for the flushes). Pinned to two cores, under a virtual X server.
#   bench/online_figures.sh BUILD_DIR OUT_DIR [CORES [pixels|share]]
#                                      runs them all (about 25 min) or a half
#   bench/online_figures.sh --summary OUT_DIR           a table of what ran
# OUT_DIR gets one text file a run; the load is in each row.
set -eu

# A row a screen: its name and the counters asked for, in that order.
summary() {  # file, counters...
  file=$1
  shift
  [ -f "$file" ] || return 0
  awk -v want="$*" '
    /^online/ && !/ERROR/ {
      n = split(want, w, " ")
      label = ""
      for (i = 1; i <= NF; i++) if ($i ~ /^Tab/) { label = $i; for (j = i + 1; j <= NF; j++) label = label " " $j; break }
      sub(/ \[.*\]$/, "", label)
      row = sprintf("%-24s", label)
      for (k = 1; k <= n; k++) {
        v = "-"
        for (i = 1; i <= NF; i++) if (index($i, w[k] "=") == 1) v = substr($i, length(w[k]) + 2)
        row = row sprintf(" %s=%s", w[k], v)
      }
      print "  " row
    }' "$file"
}

summaries() {  # out dir
  for run in pixels_restless pixels_restless_lamps pixels_every_byte; do
    echo "$run:"
    summary "$1/$run.txt" sent_px changed_px x_changed flushes_per_poll load_avg_1min
  done
  for run in share_restless share_every_byte; do
    echo "$run:"
    summary "$1/$run.txt" program_percent floor_percent x_floor goal_x_floor flushes_per_poll load_avg_1min
  done
}

if [ "${1:-}" = "--summary" ]; then
  summaries "$2"
  exit 0
fi

build=$1
out=$2
cores=${3:-6,7}
only=${4:-}
mkdir -p "$out"
run() {  # name, filter, simulator options
  echo "== $1: $3" >&2
  TALVOR_SIM_ARGS="$3" taskset -c "$cores" xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/bin/idle_bench" --benchmark_filter="$2" >"$out/$1.txt" 2>"$out/$1.err" || true
}
if [ "$only" != share ]; then
  run pixels_restless 'online_pixels_per_poll/' '--restless'
  run pixels_restless_lamps 'online_pixels_per_poll/' '--restless --error-state'
  run pixels_every_byte 'online_pixels_per_poll/' '--every-byte'
fi
if [ "$only" != pixels ]; then
  run share_restless 'online_share_against_floor/' '--restless'
  run share_every_byte 'online_share_against_floor/' '--every-byte'
fi
summaries "$out"
