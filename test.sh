#!/usr/bin/env bash
# Sets up everything, builds, and runs every test: once plainly and once
# under AddressSanitizer and UndefinedBehaviorSanitizer (but for the passes
# over every language, which run plainly only: see tests/app/CMakeLists.txt).
# Tests run in parallel, GUI tests each on a display of its own; only those
# that judge pauses on the wire run alone.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --test

jobs=$(nproc)
# Most of a GUI test's time is spent waiting (for the simulator's replies,
# timer ticks, the display): twice as many tests as cores keep them busy.
test_jobs=$((2 * jobs))
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Every GUI test process has an Xvfb display of its own (scripts/gui_ctest.sh),
# so a window never falls back to drawing off screen, which would skip the
# checks that need the window system.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"

run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  scripts/gui_ctest.sh "$test_jobs" --test-dir "$dir" --output-on-failure
}

# Line tables are all the debug information a failure's stack trace needs;
# full debug information costs a sixth of the build's time.
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DTALVOR_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-g1"
