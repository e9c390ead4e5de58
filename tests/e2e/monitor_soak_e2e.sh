#!/bin/bash
# The core-clock alarm over time, end to end: the real program as an ordinary
# user on a virtual X server under openbox, with another window active so
# that an alarm would take the activation back. Three phases of SECONDS each
# (default 600): the machine as it is, every processor busy with a spinning
# process, and the monitor under a processor quota of 10 % of one core in a
# cgroup of its own (cgroup v2 cpu.max, else v1 cpu.cfs_quota_us; skipped,
# saying why, where neither can be made). No phase may raise the alarm. Then
# a threshold typed above the reading raises it and turns the read-out red,
# and one typed below clears both. Every process is stopped on the way out.
#
# usage: monitor_soak_e2e.sh VELMAR [SECONDS]
#   SECONDS may also come from VELMAR_SOAK_SECONDS; VELMAR_SOAK_PHASES names
#   the phases to run, of "idle busy quota" (all three by default).
set -u

velmar=$1
seconds=${2:-${VELMAR_SOAK_SECONDS:-600}}
phases=" ${VELMAR_SOAK_PHASES:-idle busy quota} "
runs_phase() { [[ "$phases" == *" $1 "* ]]; }
. "$(dirname "$0")/x_session.sh"
require_tools xdotool xprop xwininfo xmessage import convert

grep -qw constant_tsc /proc/cpuinfo || { echo "this processor's counter follows the clock: nothing to show"; exit 77; }

start_x_session
run_as_ordinary_user
start_monitor "$velmar"
echo "the monitor runs as $(ps -o user= -p "$velmar_pid"), $seconds s a phase"
start_other_window

# The read-out's red pixels: the alarm colour's, not the black of the digits
# nor the window's grey.
red_pixels() {
  import -window "$monitor" -crop 151x41+0+8 +repage "$work/readout.png" 2>/dev/null || { echo -1; return; }
  convert "$work/readout.png" -fx 'r > 0.5 && g < 0.35 && b < 0.35' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null
}

# The monitor's user and system time so far, in clock ticks (fields 14 and
# 15 of its stat; its name holds no blanks).
processor_ticks() { awk '{ print $14 + $15 }' "/proc/$velmar_pid/stat"; }

# phase NAME: the other window active for SECONDS; fails if the monitor
# took the activation back or asked for attention.
phase() {
  timeout 5 xdotool windowactivate "$other" || die "could not activate the other window"
  sleep 1
  watch_alarm
  local load_before ticks_before cost
  load_before=$(cut -d' ' -f1 /proc/loadavg)
  ticks_before=$(processor_ticks)
  sleep "$seconds"
  kill -0 "$velmar_pid" 2>/dev/null || die "the monitor ended during the phase $1"
  cost=$(awk -v t=$(($(processor_ticks) - ticks_before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
    'BEGIN { printf "%.3f", t / hz / s * 100 }')
  local what="load average $load_before, then $(cut -d' ' -f1 /proc/loadavg); the monitor used $cost % of a core"
  if alarm_raised; then
    fail "an alarm during $1 ($what)"
  else
    pass "no alarm in $seconds s $1 ($what)"
  fi
}

runs_phase idle && phase "with the machine as it is"

# --- every processor busy ---
if runs_phase busy; then
  spinners=()
  for _ in $(seq "$(nproc)"); do
    bash -c 'while :; do :; done' &
    spinners+=($!)
    pids+=($!)
  done
  phase "with every processor busy"
  kill "${spinners[@]}" 2>/dev/null
  wait "${spinners[@]}" 2>/dev/null
fi

# --- under a quota of 10 % of one core ---
quota_group=""
make_quota_group() {
  local name
  name="velmar-soak-$$-$(od -An -N4 -tx1 /dev/urandom | tr -d ' \n')"
  if grep -qw cpu /sys/fs/cgroup/cgroup.controllers 2>/dev/null; then
    mkdir -m 0700 "/sys/fs/cgroup/$name" 2>/dev/null || return 1
    quota_group="/sys/fs/cgroup/$name"
    echo "10000 100000" >"$quota_group/cpu.max" 2>/dev/null || return 1
    quota_how="cgroup v2 cpu.max 10000 100000"
  elif [ -e /sys/fs/cgroup/cpu/cpu.cfs_quota_us ]; then
    mkdir -m 0700 "/sys/fs/cgroup/cpu/$name" 2>/dev/null || return 1
    quota_group="/sys/fs/cgroup/cpu/$name"
    echo 100000 >"$quota_group/cpu.cfs_period_us" 2>/dev/null && echo 10000 >"$quota_group/cpu.cfs_quota_us" \
      2>/dev/null || return 1
    quota_how="cgroup v1 cpu.cfs_quota_us 10000 of cpu.cfs_period_us 100000"
  else
    return 1
  fi
  echo "$velmar_pid" >"$quota_group/cgroup.procs" 2>/dev/null
}
# The group goes once the monitor has: a cgroup is removed with rmdir only.
trap 'stop_all; remove_extra; [ -n "$quota_group" ] && rmdir "$quota_group" 2>/dev/null' EXIT
if ! runs_phase quota; then
  :
elif make_quota_group; then
  echo "the monitor's quota: $quota_how"
  phase "under a quota of 10 % of one core"
  grep -E '^(nr_throttled|throttled_)' "$quota_group/cpu.stat" 2>/dev/null | tr '\n' ' '
  echo
else
  echo "SKIP: the phase under a quota: no cgroup with a processor quota can be made here" \
    "(as $(id -un); cgroup v2 without the cpu controller delegated, no cgroup v1 cpu hierarchy)"
fi

# --- a threshold above the reading: the alarm, in red ---
type_threshold() {
  timeout 5 xdotool windowactivate --sync "$monitor" || fail "could not activate the monitor"
  timeout 5 xdotool key --clearmodifiers ctrl+a || fail "could not select the threshold"
  timeout 5 xdotool type --delay 20 "$1" || fail "could not type the threshold"
}
readout_red() { [ "$(red_pixels)" -gt 20 ]; }
readout_plain() { [ "$(red_pixels)" -eq 0 ]; }
type_threshold 99999
timeout 5 xdotool windowactivate "$other" || die "could not activate the other window"
watch_alarm
wait_for 3 alarm_raised && pass "a threshold above the reading raises the alarm" || fail "no alarm above the reading"
wait_for 3 readout_red && pass "the read-out shows the alarm in red ($(red_pixels) red pixels)" ||
  fail "the read-out does not show the alarm"
type_threshold 1
wait_for 3 readout_plain && pass "a threshold below the reading clears the read-out's alarm" ||
  fail "the read-out stays red below the threshold ($(red_pixels) red pixels)"
timeout 5 xdotool windowactivate "$other" || die "could not activate the other window"
sleep 1
watch_alarm
sleep 3
alarm_raised && fail "an alarm with the threshold below the reading" || pass "no alarm once the threshold is below"

[ -s "$work/velmar.log" ] && fail "the monitor wrote: $(cat "$work/velmar.log")"
finish
