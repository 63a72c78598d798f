#!/usr/bin/env bash
# The application on its own X server, as the operator sees it, taken from the
# server itself (window tree, stacking, screenshots, the protocol through a
# tracing proxy):
#   - the splash is mapped and painted before the main window is mapped, and
#     is gone again;
#   - after start-up only the main window is mapped (no splash left over it),
#     maximised on the screen also without a window manager;
#   - the keyboard is the main window's after start-up, without a click;
#   - a message box (Help, F1) is mapped above the main window, owned by it and
#     titled with the application's title; once it is closed the keyboard is
#     the main window's again;
#   - one SIGTERM ends the program with exit code 0;
#   - the engine's timed info text is painted before its wait ends;
#   - in the Output sheet a start position typed beyond the job's room and
#     left by Tab shows the largest start the job allows.
# The screenshots stay in the output folder for review.
#   real_display_test.sh <program> <engine_info_probe> <output_sheet_probe> <output folder>
set -euo pipefail
# shellcheck source=../shell/process_wait.sh
. "$(dirname "$0")/../shell/process_wait.sh"
program="$1"
probe="$2"
sheet_probe="$3"
out="$4"
mkdir -p "$out"
rm -f "$out"/*.png
work="$(mktemp -d)"
data="$work/data"
mkdir -p "$data"
xvfb_pid=""
trace_pid=""
proxy=""
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  if [ -n "$trace_pid" ]; then
    kill -TERM "$trace_pid" 2>/dev/null
    wait "$trace_pid" 2>/dev/null
  fi
  # The proxy leaves its socket behind; the number was free, so both are ours.
  [ -n "$proxy" ] && rm -f "/tmp/.X11-unix/X${proxy#:}" "/tmp/.X${proxy#:}-lock"
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

fail() {
  echo "real_display_test: $*" >&2
  for f in "$work/out.txt" "$work/probe.txt" "$work/sheet.txt"; do [ -f "$f" ] && tail -n 20 "$f" >&2; done
  [ -f "$data/orv.log" ] && tail -n 30 "$data/orv.log" >&2
  exit 1
}

for tool in Xvfb xwininfo xprop xdotool import convert xtrace; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done

start_xvfb "$work" || fail "Xvfb named no display"

shot() { import -window root "$out/$1.png"; }

printf '[Settings]\nLaserPort=%s\n' "$data/no-such-line" >"$data/VeldmarkOrv.ini"
# The start-up through a proxy that writes down every request: which window is
# mapped when, and what is drawn into it (plain image requests, no shared
# memory, so that the drawing shows in the protocol).
server_display="$DISPLAY"
# A number with no socket and no lock, reserved by a lock file as an X
# server does, so that neither a parallel test nor Xvfb takes it meanwhile;
# sockets others left behind are skipped, not removed.
for n in $(seq 50 999); do
  [ -e "/tmp/.X11-unix/X$n" ] && continue
  if (set -C; printf '%10d\n' "$$" >"/tmp/.X$n-lock") 2>/dev/null; then proxy=":$n"; break; fi
done
[ -n "$proxy" ] || fail "no free display number for the tracing proxy"
xtrace -n -k -d "$server_display" -D "$proxy" -o "$work/trace.txt" >"$work/xtrace.txt" 2>&1 &
trace_pid=$!
wait_for '[ -e "/tmp/.X11-unix/X${proxy#:}" ]' 50 || fail "the tracing proxy did not start"
DISPLAY="$proxy" QT_XCB_NO_MITSHM=1 ORV_HOME="$data" "$program" >"$work/out.txt" 2>&1 &
pid=$!
wait_for 'grep -q "Sollwerte für AnalogRack" "$data/orv.log" 2>/dev/null' 600 || fail "no start-up within 60 s"
kill -0 "$pid" 2>/dev/null || fail "it ended after its start-up"
# The event loop runs by now; give the server a moment to show its result.
wait_for '[ "$(mapped | wc -l)" -eq 1 ]' 30 || true
sleep 0.5
mapped >"$work/startup.txt"
[ "$(wc -l <"$work/startup.txt")" -eq 1 ] || fail "after start-up these windows are mapped, not the main window alone: $(cat "$work/startup.txt")"
read -r main_id main_name <"$work/startup.txt"
case "$main_name" in \"QUN*) ;; *) fail "the window mapped after start-up is $main_name, not the main window" ;; esac
# Maximised (the shipped setting), also with no window manager to do it.
size_of() { xwininfo -id "$1" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }
wait_for '[ "$(size_of "$main_id")" = 1600x1000 ]' 50 || fail "the main window is $(size_of "$main_id"), not maximised on the 1600x1000 screen"
shot startup

# The splash (the default picture's 388 x 267): mapped, drawn into, then the
# main window mapped, and the splash gone.
splash_id="$(sed -n 's/.*CreateWindow .* window=\(0x[0-9a-f]*\) .* width=388 height=267 .*/\1/p' "$work/trace.txt" | head -n 1)"
[ -n "$splash_id" ] || fail "no splash window was made"
first_line() { grep -n -m 1 "$1" "$work/trace.txt" | cut -d: -f1; }
main_hex="$(printf '0x%08x' "$((main_id))")"
splash_mapped="$(first_line "MapWindow window=$splash_id")"
splash_drawn="$(first_line "\(CopyArea .*dst-drawable\|PutImage .*drawable\)=$splash_id ")"
main_mapped="$(first_line "MapWindow window=$main_hex")"
splash_gone="$(first_line "DestroyWindow window=$splash_id")"
[ -n "$splash_mapped" ] || fail "the splash $splash_id was never mapped"
[ -n "$splash_drawn" ] || fail "nothing was drawn into the splash $splash_id"
[ -n "$main_mapped" ] || fail "the main window $main_hex was never mapped"
[ -n "$splash_gone" ] || fail "the splash $splash_id was not destroyed"
[ "$splash_mapped" -lt "$splash_drawn" ] && [ "$splash_drawn" -lt "$main_mapped" ] ||
  fail "splash mapped at request line $splash_mapped, drawn at $splash_drawn, main window mapped at $main_mapped"

# The keyboard is the main window's after start-up without a click, also with
# no window manager to give it: F1 there says there is no help viewer, in a box.
focus_is_main() { [ "$(($(xdotool getwindowfocus 2>/dev/null || echo 0)))" -eq "$((main_id))" ]; }
wait_for focus_is_main 30 || fail "after start-up the focus is on '$(xdotool getwindowfocus 2>&1)', not on the main window $main_id"
xdotool key F1
wait_for '[ "$(mapped | wc -l)" -ge 2 ]' 50 || fail "no box mapped after F1"
sleep 0.5
shot message_box
mapped >"$work/box.txt"
top="$(head -n 1 "$work/box.txt")"
read -r box_id box_name <<<"$top"
[ "$box_id" != "$main_id" ] || fail "the main window is above the box: $(cat "$work/box.txt")"
[ "$box_name" = '"LYX Windows Application"' ] || fail "the box is titled $box_name, not with the application's title"
owner="$(xprop -id "$box_id" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')"
[ "$((owner))" -eq "$((main_id))" ] || fail "the box belongs to $owner, not to the main window $main_id"
xdotool windowfocus --sync "$box_id" key Return
wait_for '[ "$(mapped | wc -l)" -eq 1 ]' 50 || fail "the box did not close on Enter"
# The keyboard is the main window's again without a click (also with no
# window manager to give it back): F1 there opens the next box.
wait_for focus_is_main 30 || fail "after the box the focus is on '$(xdotool getwindowfocus 2>&1)', not on the main window $main_id"
xdotool key F1
wait_for '[ "$(mapped | wc -l)" -ge 2 ]' 50 || fail "F1 after the box opened nothing"
read -r box_id _ <<<"$(mapped | head -n 1)"
xdotool windowfocus --sync "$box_id" key Return
wait_for '[ "$(mapped | wc -l)" -eq 1 ]' 50 || fail "the second box did not close on Enter"

kill -TERM "$pid"
wait_exit "$pid" || fail "still running 10 s after one SIGTERM"
pid=""
[ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"
kill -TERM "$trace_pid" 2>/dev/null
wait "$trace_pid" 2>/dev/null || true
trace_pid=""

# The engine's timed info text over a plain window: while its wait runs, the
# window on the screen holds dark text pixels (unpainted, it shows the plain
# grey underneath or nothing).
ORV_HOME="$data" "$probe" >"$work/probe.txt" 2>&1 &
pid=$!
wait_for 'grep -q "wait begins" "$work/probe.txt"' 100 || fail "the probe did not reach the wait"
info_id=""
find_info() {
  info_id="$(mapped | awk '$2 == "\"LYX" {print $1}' | head -n 1)"
  [ -n "$info_id" ]
}
wait_for find_info 20 || fail "no info window mapped during the engine's wait"
sleep 0.3
import -window "$info_id" "$out/info_window.png"
shot info_over_window
grep -q "wait ended" "$work/probe.txt" && fail "the wait ended before the info window could be looked at"
dark="$(convert "$out/info_window.png" -colorspace Gray -threshold 50% -negate -format '%[fx:mean]' info:)"
awk -v d="$dark" 'BEGIN { exit !(d > 0.002) }' || fail "the info window holds no text during the wait (dark share $dark)"
wait_for 'grep -q "wait ended" "$work/probe.txt"' 100 || fail "the probe's wait did not end"
wait "$pid" || fail "the probe failed"
pid=""
# The start position typed through the server into the Output sheet's field
# and left by Tab: the field shows what the rule took.
ORV_HOME="$data" "$sheet_probe" >"$work/sheet.txt" 2>&1 &
pid=$!
wait_for 'grep -q "^highest " "$work/sheet.txt"' 100 || fail "the Output sheet probe did not show its sheet"
read -r _ field_x field_y <<<"$(grep -m 1 '^field ' "$work/sheet.txt")"
highest="$(sed -n 's/^highest //p' "$work/sheet.txt")"
sheet_id="$(mapped | awk '$2 == "\"Output\"" {print $1}' | head -n 1)"
[ -n "$sheet_id" ] || fail "no Output sheet mapped: $(mapped)"
xdotool mousemove --sync "$field_x" "$field_y" click 1
xdotool key ctrl+a
xdotool type --delay 20 99999
last_shown() { sed -n 's/^shown //p' "$work/sheet.txt" | tail -n 1; }
wait_for '[ "$(last_shown)" = 99999 ]' 50 || fail "the start position field shows '$(last_shown)' after typing 99999"
xdotool key Tab
wait_for '[ "$(last_shown)" = "$highest" ]' 50 || fail "after Tab the start position field shows '$(last_shown)', not the largest start $highest"
sleep 0.3
shot start_position_after_tab
kill -TERM "$pid"
wait "$pid" 2>/dev/null || true
pid=""

echo "real_display_test: splash mapped and painted before the main window, main window alone after start-up, box above it, info text painted in the wait, SIGTERM exit 0, start position ruled on Tab"
