# Shared by the end-to-end scripts (sourced): a private folder, the stopping
# of every process a script starts, waits that are all bounded, and the
# counting of failed checks.
# Every process whose id is added to pids is stopped when the sourcing script
# exits, and the folder in work is removed.

work=$(mktemp -d)
pids=()
# How long each process gets to go when asked, in tenths of a second, before
# it is made to.
stop_grace=20

stop_all() {
  local n pid
  for ((n = ${#pids[@]} - 1; n >= 0; n--)); do kill "${pids[n]}" 2>/dev/null; done
  for pid in "${pids[@]}"; do
    for _ in $(seq "$stop_grace"); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap stop_all EXIT

# The log that die and finish show when something failed, each line after
# the log's name: the monitor's unless the script names another.
failure_log="$work/velmar.log"
failure_log_name=velmar

die() {
  echo "FAIL: $*"
  [ -s "$failure_log" ] && sed "s/^/$failure_log_name: /" "$failure_log"
  exit 1
}

# Checks that go on after a failure: each failure is counted, and finish
# ends the script with status 1 if there was one.
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }
finish() {
  [ "$failures" -eq 0 ] || { [ -s "$failure_log" ] && sed "s/^/$failure_log_name: /" "$failure_log"; exit 1; }
  echo "all checks passed"
}

now() { date +%s%N; }
elapsed_ms() { echo $((($(now) - $1) / 1000000)); }

# wait_for SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds;
# fails once SECONDS have passed.
wait_for() {
  local limit=$1
  shift
  local deadline=$(($(now) + limit * 1000000000))
  until "$@"; do
    [ "$(now)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# The processors this script may run on, one a line, from the affinity it
# was given: taskset and containers hand out sets that need not hold
# processor 0.
allowed_processors() {
  local list range
  list=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
  for range in ${list//,/ }; do seq "${range%-*}" "${range#*-}"; done
}

# core_clocks_missing FILE: the processors this script may run on that have
# no core clock in the metrics FILE, on one line.
core_clocks_missing() {
  local cpu missing=""
  for cpu in $(allowed_processors); do
    grep -q "^velmar_cpu_core_clock_hertz{cpu=\"$cpu\"} [0-9]" "$1" || missing="$missing $cpu"
  done
  echo "${missing# }"
}

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || die "$tool is not installed (scripts/setup installs it)"
  done
}

# run_limited KIB SECONDS COMMAND...: runs COMMAND with at most KIB KiB of
# address space for at most SECONDS, its output in $work/out and $work/err;
# prints its status (124 when it was still running).
run_limited() {
  local kib=$1 seconds=$2
  shift 2
  (
    ulimit -v "$kib"
    exec timeout -k 2 "$seconds" "$@"
  ) >"$work/out" 2>"$work/err"
  echo $?
}
