#!/usr/bin/env bash
# The program on its own X server with a job the operator changed (a pattern
# chosen with Ctrl+F2, its remark edited), as the keys reach it: one SIGTERM
# asks "The pattern parameters have been changed. Do you want to save the
# changes?", the question closes as Cancel without an answer 30 s after the
# signal, and the program ends with exit code 0, its machine
# shutdown in the log.
#   changed_job_session_end_test.sh [--idle|--during-run] <program> <demo_patterns> <output folder>
# --during-run: the signal comes while the Output sheet runs the job; the run
# ends, named as stopped by the session end, then the question as above.
set -euo pipefail
# shellcheck source=../shell/process_wait.sh
. "$(dirname "$0")/../shell/process_wait.sh"
mode=idle
case "${1:-}" in
  --during-run) mode=during-run; shift ;;
  --idle) shift ;;
esac
program="$1"
demo_patterns="$2"
out="$3"
mkdir -p "$out"
work="$(mktemp -d)"
data="$work/data"
mkdir -p "$data"
xvfb_pid=""
pid=""
# Whatever has already ended: the server is ended in every case.
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "changed_job_session_end_test ($mode): $*" >&2
  [ -f "$work/out.txt" ] && tail -n 20 "$work/out.txt" >&2
  [ -f "$data/orv.log" ] && tail -n 40 "$data/orv.log" >&2
  exit 1
}

for tool in Xvfb xdotool xwininfo import; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done

start_xvfb "$work" || fail "Xvfb named no display"

"$demo_patterns" "$data" >/dev/null || fail "no demo patterns"
# The add-files dialog searches the data folder.
printf '[Settings]\nLaserPort=%s\n[FILEPATH]\n0PATH:=%s/\n' "$data/no-such-line" "$data" >"$data/VeldmarkOrv.ini"
log="$data/orv.log"
ORV_HOME="$data" "$program" >"$work/out.txt" 2>&1 &
pid=$!
wait_for 'grep -q "Sollwerte für AnalogRack" "$log" 2>/dev/null' 600 || fail "no start-up within 60 s"

# The window of that title once it is mapped, "" when none is.
window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
wait_for '[ -n "$(window rigsetup)" ]' 100 || fail "no main window"
main="$(window rigsetup)"
xdotool windowfocus --sync "$main" key ctrl+F2
wait_for '[ -n "$(window "Choose pattern")" ]' 100 || fail "Ctrl+F2 opened no add-files dialog"
# The found list's first file to the chosen ones, then OK.
dialog="$(window "Choose pattern")"
xdotool windowfocus --sync "$dialog" key alt+f Down
sleep 0.5
xdotool windowfocus --sync "$dialog" key alt+a
sleep 0.5
shot() { import -window root "$out/changed_job_${mode}_$1.png"; }
shot chosen
xdotool windowfocus --sync "$dialog" key Return
wait_for '[ -z "$(window "Choose pattern")" ]' 100 || fail "the add-files dialog stayed open"
# Alt+K: the remark, edited, once the form shows the file.
sleep 2
xdotool windowfocus --sync "$main" key alt+k
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 20 "changed by the operator"
xdotool key Tab
# The keys are taken in order: once the box F1 opens is mapped, the edit
# before it is the program's; a signal sent earlier may be taken first.
alone="$(mapped | wc -l)"
xdotool key F1
wait_for '[ "$(mapped | wc -l)" -gt "$alone" ]' 300 || fail "F1 after the edit opened no box: the keys are not taken"
xdotool key Return
wait_for '[ "$(mapped | wc -l)" -eq "$alone" ]' 300 || fail "the help box did not close on Enter"
shot edited

if [ "$mode" = during-run ]; then
  xdotool windowfocus --sync "$main" key ctrl+F3
  wait_for '[ -n "$(window Output)" ]' 100 || fail "Ctrl+F3 opened no Output sheet"
  xdotool windowfocus --sync "$(window Output)" key Return
  wait_for 'grep -q "copy engrave data to local structure" "$log"' 300 || fail "OK started no run"
fi

kill -TERM "$pid"
signalled=$(date +%s)
asked() { grep -q "MESSAGE 24: The pattern parameters have been changed" "$log"; }
wait_for 'asked || ! kill -0 $pid 2>/dev/null' 300 || fail "neither a question about the changed job nor an end 30 s after the signal"
asked || fail "the program ended without asking about the changed job"
sleep 1
import -window root "$out/changed_job_question_$mode.png"
# 30 s for the operator, then the question closes and the shutdown runs.
wait_for "! kill -0 $pid 2>/dev/null" 350 || fail "still running $(($(date +%s) - signalled)) s after one SIGTERM"
status=0
wait "$pid" || status=$?
pid=""
took=$(($(date +%s) - signalled))
cp "$log" "$out/changed_job_$mode.log"
[ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"
[ "$took" -ge 29 ] || fail "ended after $took s: the operator did not have the question's 30 s"
# The 30 s count from the signal, also when a run has to stop before the
# question: by the log's clock, which the end of the process (slower under
# the sanitizers) does not move.
log_seconds() {
  local line
  line="$(grep -m1 "$1" "$log" || true)"
  [ -n "$line" ] || fail "no log line '$1'"
  date -d "${line:0:19}" +%s
}
begun=$(log_seconds "CSessionEnd: end of session")
closed=$(log_seconds "CSessionEnd: no answer within")
[ $((closed - begun)) -le 31 ] ||
  fail "the question closed $((closed - begun)) s after the session end began: its 30 s were not counted from the signal"

for line in "CSessionEnd: no answer within 30.0 s, the question closes as Cancel" \
            "CMainFrame: session end without an answer, not saved" "INFO 3019: shutting down....." \
            "ORVLYXIO_ClearLyxio" "RIGCORE_ClearMaschinenType finished"; do
  grep -qF "$line" "$log" || fail "no \"$line\" in the log"
done
grep -qx 'RecoverFromPowerFailure=0' "$data/VeldmarkOrv.ini" || fail "RecoverFromPowerFailure is not 0 after the exit"
if [ "$mode" = during-run ]; then
  grep -qF "The run was stopped by the session end." "$log" || fail "the run's end is not named as the session end's stop"
  ! grep -qF "The run was stopped by the operator." "$log" || fail "the run's end is named as the operator's stop"
fi
echo "changed_job_session_end_test ($mode): one SIGTERM ended the program after $took s, its shutdown logged"
