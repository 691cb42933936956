#!/usr/bin/env bash
# Runs one test of the sanitizer build. LeakSanitizer's stop-the-world tracer
# now and then crashes at exit while threads (Mesa's, Qt's) are going away,
# after the test itself has passed; such a run is repeated once. Every other
# failure stands as it is.
err=$(mktemp)
trap 'rm -f "$err"' EXIT
"$@" 2>"$err"
rc=$?
cat "$err" >&2
if [ "$rc" -ne 0 ] && grep -q "Tracer caught signal" "$err" &&
   grep -q "LeakSanitizer has encountered a fatal error" "$err"; then
  echo "lsan_retry: LeakSanitizer's tracer crashed at exit; running the test once more" >&2
  "$@"
  exit $?
fi
exit "$rc"
