#!/usr/bin/env bash
# The program itself, started without a display or with a DISPLAY no X
# server answers, says so and how to run without one (exit code 2), before
# it touches the data folder, instead of ending in Qt's abort.
#   program_without_display_test.sh <program>
set -euo pipefail
work="$(mktemp -d)"
out="$work/out.txt"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "program_without_display_test: $*" >&2
  cat "$out" >&2
  exit 1
}
absent=""
for n in $(seq 90 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then absent=":$n"; break; fi
done
[ -n "$absent" ] || fail "no unused display number"

for display in "" "$absent"; do
  set +e
  if [ -z "$display" ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ORV_HOME="$work/data" timeout 60 "$1" >"$out" 2>&1
  else
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" ORV_HOME="$work/data" timeout 60 "$1" >"$out" 2>&1
  fi
  status=$?
  set -e
  what="${display:-no DISPLAY}"
  [ "$status" -eq 2 ] || fail "with $what: exit code $status, not 2"
  if [ -z "$display" ]; then
    grep -q "no display" "$out" || fail "it does not say that there is no display"
  else
    grep -q "$display cannot be reached" "$out" || fail "with $what it does not say that the display cannot be reached"
  fi
  grep -q "xvfb-run" "$out" && grep -q "QT_QPA_PLATFORM=offscreen" "$out" || fail "with $what it does not say how to run without one"
  if grep -q "Reinstalling the application\|could not connect to display" "$out"; then fail "with $what Qt's abort came through"; fi
  [ ! -e "$work/data" ] || fail "with $what it made the data folder"
done
echo "program_without_display_test: no display and an unreachable one said so, with exit code 2"
