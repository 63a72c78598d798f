#!/usr/bin/env bash
# scripts/run without any display says that one is needed and how to run
# without one, at once (before it builds), instead of ending in Qt's abort.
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
echo "run_without_display_test: no display said so, with the ways to run without one"
