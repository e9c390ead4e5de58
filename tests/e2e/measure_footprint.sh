#!/bin/bash
# Prints the monitor's start-up time to a visible window (over a few starts)
# and its resident memory after running one minute, on a virtual X server
# with openbox. A measurement, not a test: it takes a little over a minute.
#
# usage: measure_footprint.sh VELMAR [STARTS]
set -u
velmar=$1
starts=${2:-5}
. "$(dirname "$0")/x_session.sh"
require_tools wmctrl
start_x_session

times=()
for ((n = 1; n <= starts; n++)); do
  start_monitor "$velmar"
  times+=("$startup_ms")
  if ((n < starts)); then
    timeout 5 wmctrl -i -c "$monitor"
    wait_for 5 bash -c "! kill -0 $velmar_pid 2>/dev/null" || kill "$velmar_pid"
    wait "$velmar_pid" 2>/dev/null
  fi
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "start-up to a visible window (ms): $(echo "$sorted" | tr '\n' ' ')"
echo "  median: $(echo "$sorted" | sed -n "$(((starts + 1) / 2))p") ms"

sleep 60
rss=$(sed -n 's/^VmRSS:[[:space:]]*//p' "/proc/$velmar_pid/status")
hwm=$(sed -n 's/^VmHWM:[[:space:]]*//p' "/proc/$velmar_pid/status")
echo "resident memory after one minute: $rss (peak $hwm)"
