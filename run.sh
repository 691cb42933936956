#!/usr/bin/env bash
# Sets up everything, builds a release build and starts the program with the
# controller simulator beside it. The build has a folder of its own (build-run;
# test.sh builds elsewhere), so that either command finds its build as it left
# it, whichever ran last.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
# Every setting the build relies on, as the cache spells it: the program
# alone, optimised, without the tests and sanitizers.
settings=(CMAKE_BUILD_TYPE:STRING=Release TALVOR_TESTS:BOOL=OFF TALVOR_SANITIZE:BOOL=OFF)
# Configured once: a folder that already holds these settings configures
# again by itself, in the build, when a CMakeLists.txt changes.
build=build-run
configured=false
if [[ -f $build/build.ninja ]]; then
  configured=true
  for s in "${settings[@]}"; do
    grep -qxF "$s" "$build/CMakeCache.txt" || configured=false
  done
fi
if ! $configured; then
  cmake -S . -B "$build" -G Ninja "${settings[@]/#/-D}" >/dev/null
fi
cmake --build "$build"

sim_link="${TMPDIR:-/tmp}/talvor-ecu-sim-$$"
"$build/bin/ecu-sim" --link "$sim_link" --log /dev/null </dev/null >/dev/null &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [[ -e "$sim_link" ]] && break; sleep 0.1; done

export TALVOR_PORTS="COM9=$sim_link${TALVOR_PORTS:+;$TALVOR_PORTS}"
"$build/bin/talvor" "$@"
