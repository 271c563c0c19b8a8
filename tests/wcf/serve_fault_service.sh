# serve_fault_service.sh: sourced by the test scripts that run a client
# against fault_service --serve. Not a program of its own.
#
#   start_fault_service FAULT_SERVICE OUT ERR SERVE_ARGUMENTS...
#       runs `FAULT_SERVICE --serve SERVE_ARGUMENTS...` in the background,
#       its output to OUT and ERR, and waits (10 s at most) for its
#       "listening on URL" line; sets fault_service_pid and fault_service_url.
#       An EXIT trap kills the service, so that a failing script leaves
#       nothing running. Exits the script when the service does not listen.
#   stop_fault_service
#       SIGTERM, waits for the service and clears the trap; returns the
#       service's exit status.
start_fault_service() {
  local service=$1 out=$2 err=$3
  shift 3
  # Emptied here, not by the background job's redirection: that may run
  # after the first look below, which would then read the line of a
  # service started before into the same file, or find no file at all.
  : >"$out"
  : >"$err"
  "$service" --serve "$@" >"$out" 2>"$err" &
  fault_service_pid=$!
  trap 'kill -KILL $fault_service_pid 2>/dev/null || true' EXIT
  fault_service_url=""
  for _ in $(seq 1 200); do
    fault_service_url=$(sed -n 's/^listening on //p' "$out")
    [ -n "$fault_service_url" ] && return 0
    if ! kill -0 "$fault_service_pid" 2>/dev/null; then
      echo "fault_service exited before listening:"; cat "$err"; exit 1
    fi
    sleep 0.05
  done
  echo "fault_service did not listen within 10 s:"; cat "$err"; exit 1
}

stop_fault_service() {
  local status=0
  kill -TERM "$fault_service_pid"
  wait "$fault_service_pid" || status=$?
  trap - EXIT
  return "$status"
}
