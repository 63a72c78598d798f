#!/usr/bin/env bash
# scripts/run without any display, or with a DISPLAY that cannot be reached,
# says so and how to run without one, at once (before it builds), instead of
# ending in Qt's abort.
#   run_without_display_test.sh <scripts/run>
set -euo pipefail
work="$(mktemp -d)"
out="$work/out.txt"
trap 'rm -rf "$work"' EXIT
set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ORV_HOME="$work/data" \
  timeout 60 "$1" >"$out" 2>&1
status=$?
set -e
fail() {
  echo "run_without_display_test: $*" >&2
  cat "$out" >&2
  exit 1
}
[ "$status" -eq 2 ] || fail "exit code $status, not 2"
grep -q "no display" "$out" || fail "it does not say that there is no display"
grep -q "xvfb-run" "$out" && grep -q "QT_QPA_PLATFORM=offscreen" "$out" || fail "it does not say how to run without one"
if grep -q "Reinstalling the application" "$out"; then fail "Qt's abort came through"; fi

# A display named but not there (a closed session, a stale DISPLAY).
absent=""
for n in $(seq 90 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then absent=":$n"; break; fi
done
[ -n "$absent" ] || fail "no unused display number"
set +e
env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$absent" ORV_HOME="$work/data" \
  timeout 60 "$1" >"$out" 2>&1
status=$?
set -e
[ "$status" -eq 2 ] || fail "with DISPLAY=$absent: exit code $status, not 2"
grep -q "$absent cannot be reached" "$out" || fail "with DISPLAY=$absent it does not say that the display cannot be reached"
grep -q "xvfb-run" "$out" || fail "with DISPLAY=$absent it does not say how to run without one"
echo "run_without_display_test: no display and an unreachable one said so, with the ways to run without one"
