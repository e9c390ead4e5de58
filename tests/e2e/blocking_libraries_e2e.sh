#!/bin/bash
# The report and the monitor where a system library's source never answers,
# each in a mount namespace of its own (which needs root): a FIFO as
# /etc/hosts (the resolver), as /etc/passwd (the user database, which libcups
# reads too), as /etc/localtime (the C library's time zone) and as a sound
# card's control device (libasound), and /dev/urandom as /etc/passwd. The
# report finishes within its bound with the fact missing and the reason in
# --sources; the monitor's window appears and it ticks. Qt looks the user up
# in the user database, without a bound, where XDG_RUNTIME_DIR is not set:
# there the monitor ends within its bound with one line and status 1.
#
# usage: blocking_libraries_e2e.sh VELMAR SYSINFO_REPORT
set -u

velmar=$1
tool=$2
. "$(dirname "$0")/x_session.sh"
require_tools unshare mount mkfifo xdotool xmessage xprop
if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
  echo "SKIP: needs root and a mount namespace of its own (unshare -m)"
  exit 77
fi

fifo="$work/fifo"
mkfifo "$fifo"
# The sound card's control device: /dev/snd in the namespace is a folder of
# its own holding a FIFO as controlC0. Where the machine has no /dev/snd,
# /dev itself is a folder of the namespace's own with the machine's few
# character devices that programs open bound into it.
sound_mounts="mkdir -p '$work/dev' && mount --rbind /dev '$work/dev' && mount -t tmpfs tmpfs /dev && \
for node in null zero full random urandom tty; do : >/dev/\$node && mount --bind '$work/dev/'\$node /dev/\$node; done && \
mkdir /dev/pts /dev/shm /dev/snd && mount --rbind '$work/dev/pts' /dev/pts && mount --rbind '$work/dev/shm' /dev/shm && \
ln -s /proc/self/fd /dev/fd && mkfifo /dev/snd/controlC0"
[ -d /dev/snd ] && sound_mounts="mount -t tmpfs tmpfs /dev/snd && mkfifo /dev/snd/controlC0"

# Each case: what, the mounts, the property whose source says it did not
# answer.
cases=(
  "a FIFO as /etc/hosts|mount --bind '$fifo' /etc/hosts|cmpIPAddress"
  "a FIFO as /etc/passwd|mount --bind '$fifo' /etc/passwd|osUser"
  "/dev/urandom as /etc/passwd|mount --bind /dev/urandom /etc/passwd|osUser"
  "a FIFO as /etc/localtime|mount --bind '$fifo' /etc/localtime|cmpLastBoot"
  "a FIFO as the sound card's control device|$sound_mounts|sndWaveOut"
)
# The report's bound: each library waited for once, at most a few seconds,
# on a busy machine.
report_bound_ms=20000

runtime="$work/runtime"
mkdir -m 0700 "$runtime"
start_x_session
start_other_window
for entry in "${cases[@]}"; do
  IFS='|' read -r what mounts property <<<"$entry"

  started=$(now)
  timeout 60 unshare -m sh -c "$mounts && exec \"\$0\" --sources" "$tool" >"$work/sources" 2>"$work/sources.err"
  status=$?
  took=$(elapsed_ms "$started")
  reason=$(grep -A1 "^$property: " "$work/sources" | sed -n '2s/^ *//p')
  if [ "$status" -eq 0 ] && [ "$took" -lt "$report_bound_ms" ] && grep -q '^dbBDEVersion: ' "$work/sources" &&
    [[ "$reason" == *"did not answer within"* ]]; then
    pass "$what: the report ends in $took ms; $property: $reason"
  else
    fail "$what: the report ended with status $status after $took ms; $property: '$reason'; $(tr '\n' '|' <"$work/sources.err")"
  fi

  monitor_runner=(env XDG_RUNTIME_DIR="$runtime" unshare -m sh -c "$mounts && exec \"\$0\"")
  start_monitor "$velmar"
  timeout 5 xdotool windowactivate --sync "$other" >/dev/null 2>&1 || fail "$what: could not activate the other window"
  reading() { [[ "$(title_of "$monitor")" =~ ^CPU\ [0-9]+\ Mhz$ ]]; }
  if wait_for 10 reading; then
    pass "$what: the monitor's window appears after $startup_ms ms and it ticks: '$(title_of "$monitor")'"
  else
    fail "$what: no reading in the monitor's title: '$(title_of "$monitor")'"
  fi
  kill "$velmar_pid"
  wait "$velmar_pid" 2>/dev/null

  if [ "$property" = osUser ]; then
    started=$(now)
    timeout 30 env -u XDG_RUNTIME_DIR unshare -m sh -c "$mounts && exec \"\$0\"" "$velmar" >"$work/refused.log" 2>&1
    status=$?
    took=$(elapsed_ms "$started")
    if [ "$status" -eq 1 ] && [ "$(wc -l <"$work/refused.log")" -eq 1 ] && [ "$took" -lt 10000 ] &&
      grep -q '^velmar: the user database did not answer within' "$work/refused.log"; then
      pass "$what, without XDG_RUNTIME_DIR: the monitor ends in $took ms: $(cat "$work/refused.log")"
    else
      fail "$what, without XDG_RUNTIME_DIR: status $status after $took ms: $(tr '\n' '|' <"$work/refused.log")"
    fi
  fi
done
finish
