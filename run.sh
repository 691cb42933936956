#!/usr/bin/env bash
# Sets up everything, builds a release build and starts the program with the
# controller simulator beside it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
# Configured once: a folder that already holds these settings configures
# again by itself, in the build, when a CMakeLists.txt changes.
cache=build/CMakeCache.txt
if [[ ! -f build/build.ninja ]] || ! grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$cache" ||
  ! grep -qx 'TALVOR_TESTS:BOOL=OFF' "$cache"; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVOR_TESTS=OFF >/dev/null
fi
cmake --build build

sim_link="${TMPDIR:-/tmp}/talvor-ecu-sim-$$"
build/bin/ecu-sim --link "$sim_link" --log /dev/null </dev/null >/dev/null &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [[ -e "$sim_link" ]] && break; sleep 0.1; done

export TALVOR_PORTS="COM9=$sim_link${TALVOR_PORTS:+;$TALVOR_PORTS}"
build/bin/talvor "$@"
