# Shared by the tests that start the program as a process; sourced, not run.

# Polls the condition for at most $2 tenths of a second.
wait_for() {
  for _ in $(seq 1 "$2"); do
    if eval "$1"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Waits at most 10 s for the child process $1 to end and sets status to
# its exit code; returns 1 when it is still running then.
wait_exit() {
  wait_for "! kill -0 $1 2>/dev/null" 100 || return 1
  status=0
  wait "$1" || status=$?
}

# Starts an X server of its own (it picks a free display and names it in
# $1/display) and points DISPLAY and Qt's platform at it; xvfb_pid is its
# process. Returns 1 when the server names no display within 10 s.
start_xvfb() {
  local folder="$1"
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$folder/display" >"$folder/xvfb.txt" 2>&1 &
  xvfb_pid=$!
  wait_for '[ -s "$folder/display" ]' 100 || return 1
  export DISPLAY=":$(head -n 1 "$folder/display")"
  export QT_QPA_PLATFORM=xcb
}

# Ends the server start_xvfb started, whatever state the test ended in.
stop_xvfb() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}

# The mapped top-level windows, top of the stack first (as xwininfo lists them): id and name.
mapped() {
  xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) \(.*\): (.*/\1 \2/p' | while read -r id name; do
    if xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then echo "$id $name"; fi
  done
}
