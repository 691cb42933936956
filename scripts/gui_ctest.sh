#!/usr/bin/env bash
# Runs ctest with a pool of Xvfb servers, one for each job: ctest gives every
# GUI test (resource "display", see tests/CMakeLists.txt) a server of the
# pool that no other test holds meanwhile, and scripts/gui_test.sh points the
# test at it. Usage: scripts/gui_ctest.sh <jobs> <ctest arguments...>
# ctest itself runs under one more, shared display for any test that opens a
# window without being marked GUI. A run that finds no tests fails: a build
# configured without them must not pass for one whose tests all passed.
set -euo pipefail
jobs=$1
shift

dir=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

for i in $(seq "$jobs"); do
  # -displayfd: the server picks a free display number itself and writes it
  # once it accepts connections, so starts never race for a number.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display$i" 2>"$dir/xvfb$i.log" &
  pids+=($!)
done
displays=()
for i in $(seq "$jobs"); do
  for _ in $(seq 600); do
    [ -s "$dir/display$i" ] && break
    kill -0 "${pids[$((i - 1))]}" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$dir/display$i" ]; then
    echo "gui_ctest: Xvfb $i did not start" >&2
    cat "$dir/xvfb$i.log" >&2
    exit 1
  fi
  displays+=("$(head -n1 "$dir/display$i")")
done

{
  echo '{"version": {"major": 1, "minor": 0}, "local": [{"display": ['
  sep=
  for d in "${displays[@]}"; do
    printf '%s{"id": "%s", "slots": 1}' "$sep" "$d"
    sep=', '
  done
  echo ']}]}'
} >"$dir/resources.json"

xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --resource-spec-file "$dir/resources.json" -j "$jobs" --no-tests=error "$@"
