#!/usr/bin/env bash
# The probe on its own X server (Xvfb, the xcb platform), without and with a
# window manager: the splash repaints what a closed info window uncovered
# while the start-up runs no message loop. The pictures stay in the output
# folder for review.
#   uncovered_test.sh <splash_uncover_probe> <output folder>
set -euo pipefail
probe="$1"
out="$2"
work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill -TERM "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  wm_pid=""
}
trap 'cleanup; rm -rf "$work"' EXIT
fail() {
  echo "uncovered_test: $*" >&2
  exit 1
}
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done

for manager in none openbox; do
  mkdir -p "$out/$manager"
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.txt" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb named no display"
  export DISPLAY=":$(head -n 1 "$work/display")"
  if [ "$manager" = openbox ]; then
    openbox >"$work/wm.txt" 2>&1 &
    wm_pid=$!
    # A running manager names itself on the root window.
    for _ in $(seq 1 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || fail "openbox did not start"
  fi
  QT_QPA_PLATFORM=xcb ORV_HOME="$work" "$probe" "$out/$manager" || fail "with window manager $manager"
  cleanup
done
