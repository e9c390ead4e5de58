#!/bin/bash
# Prints what the running monitor costs the processor, in percent of one
# core: its user and system time from /proc over a span of wall time, on a
# virtual X server with openbox, after start-up and calibration are over.
# A measurement, not a test: it takes a little over SECONDS.
#
# usage: measure_idle_cost.sh VELMAR [SECONDS [ordinary]]   (default 60)
#   With "ordinary", the monitor runs as an ordinary user (nobody where this
#   runs as root), with settings of its own.
set -u
velmar=$1
seconds=${2:-60}
. "$(dirname "$0")/x_session.sh"
start_x_session
if [ "${3:-}" = ordinary ]; then
  run_as_ordinary_user
fi
start_monitor "$velmar"
# Calibration and the first ticks are over well within a few seconds.
sleep 3

# Fields 14 and 15 of /proc/PID/stat, user and system time in clock ticks;
# the name in field 2 holds no blanks here, so plain splitting is safe.
processor_ticks() { awk '{ print $14 + $15 }' "/proc/$velmar_pid/stat"; }
hertz=$(getconf CLK_TCK)
ticks_start=$(processor_ticks)
wall_start=$(now)
sleep "$seconds"
ticks_end=$(processor_ticks)
wall_ns=$(($(now) - wall_start))
kill -0 "$velmar_pid" 2>/dev/null || die "the monitor ended during the measurement"
echo "the monitor ran as $(ps -o user= -p "$velmar_pid") (load average $(cut -d' ' -f1-3 /proc/loadavg))"

awk -v t=$((ticks_end - ticks_start)) -v hz="$hertz" -v ns="$wall_ns" 'BEGIN {
  printf "processor time: %.2f s over %.1f s of wall time\n", t / hz, ns / 1e9
  printf "cost of the monitor: %.3f %% of a core\n", t / hz / (ns / 1e9) * 100
}'
