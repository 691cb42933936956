#!/usr/bin/env bash
# Sets up everything, builds, and runs every test under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the program's own end-to-end tests
# (app_gui_tests) once more in an optimised build (build: -O2, where run.sh's
# build-run has -O3); the passes over every language and the screenshots run
# there only (see tests/app/CMakeLists.txt). Tests run in parallel, each GUI
# test process on a display of its own; only those that judge pauses on the
# wire run alone. Each build states every setting it relies on, so that a
# folder configured otherwise before (by hand, or by an older run.sh) cannot
# keep a setting of its own that leaves tests out.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh --test

jobs=$(nproc)
# Most of a GUI test's time is spent waiting (for the simulator's replies,
# timer ticks, the display): twice as many tests as cores keep them busy.
test_jobs=$((2 * jobs))
# A quarter of the default quarantine for freed memory: the GUI tests free
# and allocate a great deal, and with the default every allocation touches
# fresh pages (a third of their processor time). A use after free is still
# caught while the next 64 MB are freed.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:quarantine_size_mb=64"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Every GUI test process has an Xvfb display of its own (scripts/gui_ctest.sh),
# so a window never falls back to drawing off screen, which would skip the
# checks that need the window system.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"

tests() {
  local dir=$1
  shift
  scripts/gui_ctest.sh "$test_jobs" --test-dir "$dir" --output-on-failure "$@"
}

# Line tables are all the debug information a failure's stack trace needs;
# full debug information costs a sixth of the build's time. The unit and
# page tests are not built a second time for the optimised build: a third of
# its compile time, for what the sanitizer build checks more closely.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DTALVOR_SANITIZE=OFF \
  -DTALVOR_TESTS=ON -DTALVOR_TEST_EXECUTABLES=app_gui_tests >/dev/null
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
  -DTALVOR_SANITIZE=ON -DTALVOR_TESTS=ON -DTALVOR_TEST_EXECUTABLES= >/dev/null

cmake --build build -j "$jobs"
# The tests that judge pauses first, with nothing else running.
tests build -L alone
# Then the sanitizer build takes the processor time the other tests leave
# while they wait, at the lowest priority so that the tests keep theirs. It
# runs in a process group of its own, stopped whole if the tests fail.
setsid nice -n 19 cmake --build build-asan -j "$jobs" >build-asan/build.log 2>&1 &
asan_build=$!
trap 'kill -- -$asan_build 2>/dev/null || true' EXIT
tests build -LE alone
if ! wait "$asan_build"; then
  tail -n 200 build-asan/build.log
  exit 1
fi
trap - EXIT
echo "sanitizer build: $(tail -n 1 build-asan/build.log)"
tests build-asan
