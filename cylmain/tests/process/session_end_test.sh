#!/usr/bin/env bash
# The application on a fresh data folder whose laser line leads nowhere: it
# starts, and a session end (SIGTERM) closes it in order with exit code 0.
#   session_end_test.sh <program>            the program itself
#   session_end_test.sh --run-script <path>  scripts/run, which also writes the
#                                            demo patterns and runs the simulated
#                                            laser controller for the session
#   session_end_test.sh --power-recovery <program>
#                                            the signal comes while the start-up's
#                                            power-recovery question is open: it
#                                            closes as Cancel, nothing is stored
#   session_end_test.sh --early <program>    the signal comes during the start-up
#                                            (the splash is up then): the start-up
#                                            ends, then the shutdown, with exit 0
#   session_end_test.sh --second-start <program>
#                                            a second start on the same data folder,
#                                            with another runtime folder (another
#                                            user, a service), says the program runs
#                                            there and ends without a start-up of its own
#   session_end_test.sh --second-start-lock-folder <program>
#                                            the same with a folder named cylmain.lock
#                                            in the data folder
#   session_end_test.sh --no-lock <program>  a start that can take neither lock (a
#                                            FIFO in the data folder's place, a folder
#                                            in the machine's) says so and ends
set -euo pipefail
run_script=0
mode=plain
lock_folder=0
case "${1:-}" in
  --run-script) run_script=1; shift ;;
  --power-recovery) mode=power-recovery; shift ;;
  --early) mode=early; shift ;;
  --second-start) mode=second-start; shift ;;
  --second-start-lock-folder) mode=second-start; lock_folder=1; shift ;;
  --no-lock) mode=no-lock; shift ;;
esac
command="$1"
data="$(mktemp -d)"
pid=""
second=""
# The lock of this machine for the data folder, named by its device and inode.
machine_lock="$([ -d /run/lock ] && echo /run/lock || echo /tmp)/cylmain-$(stat -c '%d-%i' "$data").lock"
# A program killed here leaves the machine's lock file as a crash does: removed with the rest.
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; [ -n "$second" ] && kill -KILL "$second" 2>/dev/null; rm -rf "$data" "$machine_lock"' EXIT
# Each start has a runtime folder of its own.
mkdir "$data/run1" "$data/run2"
port="$data/no-such-line"
printf '[Settings]\nLaserPort=%s\n' "$port" >"$data/VeldmarkOrv.ini"
log="$data/orv.log"
[ "$lock_folder" = 1 ] && mkdir "$data/cylmain.lock"
out="$data/out.txt"

fail() {
  echo "session_end_test: $*" >&2
  [ -f "$out" ] && tail -n 20 "$out" >&2
  [ -f "$log" ] && tail -n 40 "$log" >&2
  exit 1
}

# shellcheck source=../shell/process_wait.sh
. "$(dirname "$0")/../shell/process_wait.sh"

# What saves cut off by a crash left (a process that has ended), beside a
# user's files of similar names: the start removes the first only.
sh -c true &
ended=$!
wait "$ended"
mkdir -p "$data/protocols"
left=("$data/VeldmarkOrv.ini.tmp.$ended.0" "$data/setup.ini.tmp.$ended.3" "$data/protocols/.print.tmp.$ended.Ab12Cd")
kept=("$data/notes.ini.tmp.old" "$data/P.TIF.Ab12Cd" "$data/holiday.tmp.2024.jpg" "$data/notes.tmp.12345.txt"
  "$data/report.tmp.77777.pdf" "$data/protocols/job.tmp.88888.pdf")
for file in "${left[@]}" "${kept[@]}"; do echo cut >"$file"; done

if [ "$mode" = no-lock ]; then
  mkfifo "$data/cylmain.lock"
  mkdir "$machine_lock"
  ORV_HOME="$data" XDG_RUNTIME_DIR="$data/run1" QT_QPA_PLATFORM=offscreen "$command" >"$out" 2>&1 &
  pid=$!
  wait_for 'grep -q "cannot make sure that no other one runs" "$out"' 100 || fail "the start did not say it cannot take a lock"
  grep -qF "$data/cylmain.lock" "$out" && grep -qF "$machine_lock" "$out" || fail "the start did not name both locks"
  # Its box waits for an answer; the session end closes it.
  kill -TERM "$pid"
  wait_exit "$pid" || fail "still running 10 s after SIGTERM"
  pid=""
  [ "$status" -eq 1 ] || fail "exit code $status, not 1"
  ! grep -q "CEngrApp --- InitInstance" "$log" 2>/dev/null || fail "it ran its start-up"
  [ -p "$data/cylmain.lock" ] && [ -d "$machine_lock" ] || fail "what stood under the locks' names went"
  echo "session_end_test ($mode): a start without a lock said so and ended"
  exit 0
fi

arguments=()
[ "$mode" = power-recovery ] && arguments=(powerrecovery)
ORV_HOME="$data" XDG_RUNTIME_DIR="$data/run1" QT_QPA_PLATFORM=offscreen "$command" "${arguments[@]}" >"$out" 2>&1 &
pid=$!

if [ "$mode" = early ]; then
  # The application object's first line; its start-up follows at once.
  for _ in $(seq 1 6000); do
    grep -q "CEngrApp --- Konstruktor" "$log" 2>/dev/null && break
    sleep 0.001
  done
  kill -TERM "$pid"
fi

# The last line of the start-up before the message loop (and before the
# power-recovery question): the laser set-points. scripts/run may build
# first, so it gets longer.
limit=$((run_script ? 3000 : 600))
if [ "$mode" != early ]; then
  wait_for 'grep -q "Sollwerte für AnalogRack" "$log" 2>/dev/null' "$limit" || fail "no start-up within $((limit / 10)) s"
  kill -0 "$pid" 2>/dev/null || fail "it ended after its start-up"
  for file in "${left[@]}"; do [ ! -e "$file" ] || fail "$file, left by a cut-off save, is still there"; done
  for file in "${kept[@]}"; do [ -e "$file" ] || fail "the start removed $file"; done
fi

if [ "$mode" = power-recovery ]; then
  # The question is modal and waits for the operator; give it time to open.
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "it ended while asking for the distance"
fi

if [ "$mode" = second-start ]; then
  second_out="$data/second.txt"
  ORV_HOME="$data" XDG_RUNTIME_DIR="$data/run2" QT_QPA_PLATFORM=offscreen "$command" >"$second_out" 2>&1 &
  second=$!
  wait_for 'grep -q "already running" "$second_out"' 100 || { cat "$second_out" >&2; fail "the second start did not say the program runs"; }
  grep -qF "$data" "$second_out" || fail "the second start did not name the data folder"
  # Its box waits for an answer; the session end closes it.
  kill -TERM "$second"
  wait_exit "$second" || fail "the second start still running 10 s after SIGTERM"
  second=""
  [ "$status" -eq 1 ] || fail "exit code $status of the second start, not 1"
  [ "$(grep -c "CEngrApp --- InitInstance" "$log")" -eq 1 ] || fail "the second start ran a start-up of its own"
  kill -0 "$pid" 2>/dev/null || fail "the first program ended with the second start"
fi

[ "$mode" = early ] || kill -TERM "$pid"
wait_exit "$pid" || fail "still running 10 s after SIGTERM"
pid=""
[ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"

for line in "CCloseOnSignal: end of session asked for" "INFO 3019: shutting down....." \
            "ORVLYXIO_ClearLyxio" "RIGCORE_ClearMaschinenType finished"; do
  grep -qF "$line" "$log" || fail "no \"$line\" in the log"
done
grep -qx 'RecoverFromPowerFailure=0' "$data/VeldmarkOrv.ini" || fail "RecoverFromPowerFailure is not 0 after the exit"
[ ! -e "$machine_lock" ] || fail "the lock file $machine_lock is left after the exit"
if [ "$mode" = power-recovery ]; then
  ! grep -q "RecoverFromPowerFailureDistance" "$data/VeldmarkOrv.ini" || fail "a distance was stored from a cancelled question"
fi

if [ "$run_script" = 1 ]; then
  grep -q "simulated laser controller on" "$out" || fail "no simulated laser controller"
  [ -s "$data/samples/DEMO_SCREEN.SEP" ] && [ -s "$data/samples/DEMO_GREY.GRT" ] || fail "no demo patterns in samples/"
  grep -qxF "LaserPort=$port" "$data/VeldmarkOrv.ini" || fail "the laser line was not put back"
  left="$(grep -lsz "^ORV_HOME=$data\$" /proc/[0-9]*/environ || true)"
  [ -z "$left" ] || fail "a process of the run is left: $left"
fi
echo "session_end_test ($mode): started, closed by SIGTERM with exit 0"
