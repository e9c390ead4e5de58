#!/bin/bash
# The monitor on Wayland, end to end: the real program on Qt's Wayland
# platform under a headless weston, with no X display of its own. Where the
# compositor will not bring a window to the front, the desktop notification
# is what reaches the user: the test reads the window and types the
# threshold through the accessibility bus (no input reaches a headless
# compositor), and a notification server on a session bus of the test's own
# records the alarm. dunst, the server, draws on a virtual X display that
# the monitor is never told of. Every process is stopped on the way out.
#
# usage: wayland_e2e.sh VELMAR
set -u

velmar=$1
here=$(dirname "$0")
. "$here/x_session.sh"
require_tools weston /usr/bin/python3
accessible() { /usr/bin/python3 "$here/monitor_accessible.py" "$@"; }

start_x_session
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 0700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
start_session_bus
start_notification_server
# The accessibility bus, started before the monitor, which joins it at start.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
  die "no accessibility bus (at-spi2-core)"

# A headless weston, its socket in the private runtime folder.
weston --backend=headless-backend.so --socket=wayland-velmar --idle-time=0 >"$work/weston.log" 2>&1 &
pids+=($!)
wait_for 10 test -S "$XDG_RUNTIME_DIR/wayland-velmar" || { failure_log="$work/weston.log"; die "weston did not start"; }

env -u DISPLAY WAYLAND_DISPLAY=wayland-velmar QT_QPA_PLATFORM=wayland QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
  "$velmar" >"$work/velmar.log" 2>&1 &
velmar_pid=$!
pids+=($velmar_pid)

# The reading the window shows: in its title while it is in the background,
# in its read-out while it is active.
reading() {
  accessible show 2>/dev/null | sed -n -e 's/^CPU \([0-9][0-9]*\) Mhz$/\1/p' -e 's/^\([0-9][0-9]*\)$/\1/p' | head -n1
}
has_reading() { [ -n "$(reading)" ]; }
wait_for 20 has_reading || die "no reading on the window twenty seconds after the start"
first=$(reading)
pass "it runs on Wayland and shows a reading of $first MHz"
[ "$(notify_count)" -eq 0 ] && pass "no notification above the threshold" || fail "notified before any alarm"

# --- a threshold above the reading: one notification ---
accessible threshold 99999 || fail "could not set the threshold"
wait_for 3 notified 1 && pass "the alarm notifies" || fail "no notification within 3 s of the alarm"
sleep 1.5
[ "$(notify_count)" -eq 1 ] && pass "once while the reading stays below" ||
  fail "$(notify_count) notifications for one time below the threshold"
body=$(bodies | head -n1)
echo "notified: $body"
[[ "$body" =~ \ [0-9]+\ MHz,\ below\ the\ threshold\ of\ 99999\ MHz\"$ ]] && pass "with the reading and the threshold" ||
  fail "the notification says: $body"
wait_for 3 answered 1 && pass "dunst answered it" || fail "dunst did not answer"
kill -0 "$velmar_pid" 2>/dev/null && pass "the monitor runs on" || fail "the monitor ended"
[ "$(reading)" -gt 0 ] 2>/dev/null && pass "and goes on reading: $(reading) MHz" || fail "the readings stopped"
finish
