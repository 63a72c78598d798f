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
