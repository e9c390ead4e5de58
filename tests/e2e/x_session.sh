# Shared by the end-to-end scripts (sourced): a virtual X server with a real
# window manager, the monitor started on it, waits that are all bounded, and
# the counting of failed checks.
# Every process started here is stopped when the sourcing script exits.

work=$(mktemp -d)
pids=()

stop_all() {
  local n pid
  for ((n = ${#pids[@]} - 1; n >= 0; n--)); do kill "${pids[n]}" 2>/dev/null; done
  for pid in "${pids[@]}"; do
    # Each gets two seconds to go, then is made to.
    for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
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
  [ "$failures" -eq 0 ] || { sed "s/^/$failure_log_name: /" "$failure_log"; exit 1; }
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

require_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || die "$tool is not installed (scripts/setup installs it)"
  done
}

# Starts Xvfb on a free display and openbox on it; exports DISPLAY.
start_x_session() {
  require_tools Xvfb openbox xprop
  # The X server picks a free display number and writes it to fd 3.
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  wait_for 10 test -s "$work/display" || die "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  # Openbox with its packaged settings: none of the user's are read.
  XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  wait_for 10 wm_ready || die "openbox did not take over the display"
}

# title_of WINDOW: the window's title as the window manager reads it.
title_of() { xprop -id "$1" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }

# start_monitor VELMAR: starts the program and waits for its window to be
# visible; sets velmar_pid, monitor (the window) and startup_ms.
start_monitor() {
  require_tools xdotool
  local started
  started=$(now)
  "$1" >"$work/velmar.log" 2>&1 &
  velmar_pid=$!
  pids+=($velmar_pid)
  monitor=""
  find_monitor() {
    monitor=$(xdotool search --onlyvisible --name '^Velmar$' 2>/dev/null | head -n1)
    [ -n "$monitor" ]
  }
  wait_for 20 find_monitor || die "no visible window titled Velmar"
  startup_ms=$(elapsed_ms "$started")
}
