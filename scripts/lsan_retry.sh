#!/usr/bin/env bash
# Runs one test of the sanitizer build. LeakSanitizer's stop-the-world tracer
# now and then crashes at exit while threads (Mesa's, Qt's) are going away,
# after the test itself has passed; on a busy machine it did so twice in a
# row. Such a run is repeated, up to three runs in all. Every other failure
# stands as it is.
err=$(mktemp)
trap 'rm -f "$err"' EXIT
for attempt in 1 2 3; do
  "$@" 2>"$err"
  rc=$?
  cat "$err" >&2
  if [ "$rc" -eq 0 ] || ! grep -q "Tracer caught signal" "$err" ||
     ! grep -q "LeakSanitizer has encountered a fatal error" "$err"; then
    exit "$rc"
  fi
  [ "$attempt" -lt 3 ] && echo "lsan_retry: LeakSanitizer's tracer crashed at exit; running the test once more" >&2
done
exit "$rc"
