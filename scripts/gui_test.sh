#!/usr/bin/env bash
# Runs one GUI test process on an X display of its own, so that the windows
# of tests running side by side never take each other's focus, keys or
# stacking. scripts/gui_ctest.sh starts a pool of Xvfb servers and ctest
# hands one to each GUI test (its "display" resource). Run by ctest without a
# pool, the test keeps the display it was given (DISPLAY, e.g. xvfb-run's), or
# gets a private Xvfb when there is none. Listing the tests needs no display.
#
# Each process also gets a runtime folder of its own: the program's
# one-copy lock lives there, and tests of one executable running side by side
# would otherwise take each other for a second copy.
set -u

case " $* " in
  *" --gtest_list_tests "*) exec "$@" ;;
esac

dir=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP
mkdir -m 700 "$dir/run"
export XDG_RUNTIME_DIR="$dir/run"
# No session bus: an address that refuses at once. Without one, the D-Bus
# library starts its own by forking the test's process, and under the
# address sanitizer that child can hang for good in the sanitizer's
# allocator (held by another thread at the fork), so the program never
# finishes starting. A test that needs a bus runs a private one.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-session-bus"

if [ -n "${CTEST_RESOURCE_GROUP_0_DISPLAY:-}" ]; then
  # "id:<n>,slots:1"
  id=${CTEST_RESOURCE_GROUP_0_DISPLAY#id:}
  export DISPLAY=":${id%%,*}"
elif [ -z "${DISPLAY:-}" ]; then
  # -displayfd: the server picks a free display number itself and writes it
  # once it accepts connections, so parallel starts never race for a number.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 600); do
    [ -s "$dir/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$dir/display" ]; then
    echo "gui_test: Xvfb did not start" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$(head -n1 "$dir/display")"
fi

"$@"
rc=$?
exit "$rc"
