#!/bin/bash
# The alarm's desktop notification, end to end: the real program on a virtual
# X server under openbox, a session bus of the test's own with a real
# notification server (dunst) on it, and dbus-monitor recording every Notify
# call on that bus. A threshold above the reading sends one notification for
# the whole time the reading stays below; lowering the threshold and raising
# it again sends a second. Without a session bus the alarm goes on as before,
# with nothing sent and nothing said. Every process is stopped on the way out.
#
# usage: notification_e2e.sh VELMAR
set -u

velmar=$1
. "$(dirname "$0")/x_session.sh"
require_tools xdotool wmctrl

start_x_session
# The monitor's settings, dunst's and the runtime folder are the test's own.
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 0700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"

start_session_bus
start_notification_server

# The number each Notify call asked to replace, and the numbers the server
# gave the notifications, in order.
replaced_ids() { awk '/^[^ ]/{call = /member=Notify/} call && /^   uint32 /{print $2; call = 0}' "$work/notify.log"; }
given_ids() {
  awk '/^method call .*member=Notify/ { match($0, /sender=[^ ]+/); s = substr($0, RSTART + 7, RLENGTH - 7)
         match($0, / serial=[0-9]+/); calls[s " " substr($0, RSTART + 8, RLENGTH - 8)] = 1 }
       /^[^ ]/ { answer = 0 }
       /^method return/ { match($0, /destination=[^ ]+/); d = substr($0, RSTART + 12, RLENGTH - 12)
         match($0, /reply_serial=[0-9]+/); answer = (d " " substr($0, RSTART + 13, RLENGTH - 13)) in calls }
       answer && /^   uint32 / { print $2; answer = 0 }' "$work/notify.log"
}

set_threshold() {
  timeout 5 xdotool key --clearmodifiers ctrl+a && timeout 5 xdotool type --delay 20 "$1"
}

# --- on a session bus with a notification server ---
start_monitor "$velmar"
timeout 5 xdotool windowactivate --sync "$monitor" || fail "could not activate the monitor"
[ "$(notify_count)" -eq 0 ] && pass "no notification while the reading is above the threshold" ||
  fail "notified before any alarm"
set_threshold 99999 || fail "could not type the threshold"
wait_for 3 notified 1 && pass "the alarm sends a notification" || fail "no notification within 3 s"
# The server's number for it must be back before the next alarm can replace
# it; a loaded machine may keep the server's answer a while.
wait_for 10 answered 1 || fail "dunst did not answer the first notification"
# Four more ticks below the threshold.
sleep 2
[ "$(notify_count)" -eq 1 ] && pass "one notification while the reading stays below" ||
  fail "$(notify_count) notifications for one time below the threshold"
body=$(bodies | head -n1)
echo "notified: $body"
# The threshold may be read half typed, at 9999.
if [[ "$body" =~ ^\ *string\ \"(Core\ clock|Counter\ rate)\ [0-9]+\ MHz,\ below\ the\ threshold\ of\ 9999(9)?\ MHz\"$ ]]; then
  pass "it names the reading in force, the reading and the threshold"
else
  fail "the notification says: $body"
fi
grep -q '^   string "Velmar"' "$work/notify.log" && pass "sent by Velmar" || fail "no application name Velmar"

set_threshold 1 || fail "could not lower the threshold"
sleep 1.2
[ "$(notify_count)" -eq 1 ] && pass "none when the reading recovers" || fail "notified on the recovery"
set_threshold 99999 || fail "could not raise the threshold"
wait_for 3 notified 2 && pass "a new notification when it falls again" ||
  fail "no second notification after a recovery"
wait_for 3 answered 2 && pass "dunst answered both" || fail "dunst answered $(answered_count) of the notifications"
# The second replaces the first, which stays on the screen until dismissed.
read -r -d '' -a replaced < <(replaced_ids)
read -r -d '' -a given < <(given_ids)
if [ "${replaced[0]:-}" = 0 ] && [ -n "${given[0]:-}" ] && [ "${replaced[1]:-}" = "${given[0]}" ]; then
  pass "the second replaces the first (number ${given[0]})"
else
  fail "replaced numbers ${replaced[*]:-none}, given numbers ${given[*]:-none}"
fi
timeout 5 wmctrl -i -c "$monitor" || fail "could not close the monitor"
wait_for 5 bash -c "! kill -0 $velmar_pid 2>/dev/null" || fail "the monitor did not end when closed"
[ -s "$work/velmar.log" ] && fail "the monitor wrote: $(cat "$work/velmar.log")"

# --- without a session bus: the alarm as before, nothing else ---
before=$(notify_count)
mkdir -m 0700 "$work/runtime-without-bus"
monitor_runner=(env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/runtime-without-bus")
start_monitor "$velmar"
timeout 5 xdotool windowactivate --sync "$monitor" || fail "could not activate the monitor"
set_threshold 99999 || fail "could not type the threshold"
start_other_window
watch_alarm
timeout 5 xdotool windowactivate "$other" || die "could not ask for the other window to be activated"
wait_for 3 alarm_raised && pass "without a session bus the alarm still fires" || fail "no alarm without a session bus"
kill -0 "$velmar_pid" 2>/dev/null && pass "and the monitor runs on" || fail "the monitor ended without a session bus"
[ "$(notify_count)" -eq "$before" ] && pass "nothing reached the test's bus" || fail "a notification reached the bus"
timeout 5 wmctrl -i -c "$monitor" || fail "could not close the monitor"
wait_for 5 bash -c "! kill -0 $velmar_pid 2>/dev/null" || fail "the monitor did not end when closed"
[ -s "$work/velmar.log" ] && fail "without a bus the monitor wrote: $(cat "$work/velmar.log")"
finish
