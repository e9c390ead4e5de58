#!/bin/bash
# The monitor takes no command line: Qt's own options and any other argument
# change nothing, while Qt's environment variables still apply. The real
# program on a virtual X server under a real window manager; every process
# is stopped on the way out and every wait is bounded.
#
# usage: command_line_e2e.sh VELMAR
set -u

velmar=$1
. "$(dirname "$0")/x_session.sh"
require_tools xdotool xprop xwininfo import compare

class_of() { xprop -id "$1" WM_CLASS 2>/dev/null | sed -n 's/^WM_CLASS(STRING) = //p'; }
size_of() { xwininfo -id "$1" | sed -n 's/^ *Width: *\([0-9]*\)$/\1/p; s/^ *Height: *\([0-9]*\)$/x\1/p' | tr -d '\n'; }

# The spin field's buttons: mirrored to the other side by -reverse, drawn
# otherwise by another style. The caret and the digits stay outside.
buttons_of() { import -window "$1" -crop 19x30+102+89 +repage "$2" 2>/dev/null; }

# stop_monitor: ends the monitor started last and waits for it.
stop_monitor() {
  kill "$velmar_pid" 2>/dev/null
  wait "$velmar_pid" 2>/dev/null
}

# Stands in for what a user may type after the program's name.
arguments=(-qwindowtitle Injected -reverse -style fusion -geometry 400x400+0+0 -name injected -title Injected
  -platform offscreen junk)

start_x_session

# --- without arguments: the reference look ---
start_monitor "$velmar"
plain_class=$(class_of "$monitor")
buttons_of "$monitor" "$work/plain-buttons.png" || die "no picture of the spin field's buttons"
stop_monitor

# --- with arguments: everything as without ---
# start_monitor starts the program with no arguments; this is the same with
# arguments.
started=$(now)
"$velmar" "${arguments[@]}" >"$work/velmar.log" 2>&1 &
velmar_pid=$!
pids+=("$velmar_pid")
find_any() {
  monitor=$(xdotool search --onlyvisible --pid "$velmar_pid" 2>/dev/null | head -n1)
  [ -n "$monitor" ]
}
wait_for 20 find_any || die "the monitor started with arguments shows no window (-platform offscreen taken?)"
echo "start-up with arguments to a visible window: $(elapsed_ms "$started") ms"
# The title is set once the window is made; let the first tick pass.
sleep 0.7
[ "$(title_of "$monitor")" = "Velmar" ] && pass "title Velmar, not the one given on the command line" ||
  fail "title is '$(title_of "$monitor")'"
[ "$(class_of "$monitor")" = "$plain_class" ] && pass "class $plain_class, not the name given" ||
  fail "class is $(class_of "$monitor"), without arguments $plain_class"
[ "$(size_of "$monitor")" = "151x164" ] && pass "client area 151 x 164, not the geometry given" ||
  fail "client area $(size_of "$monitor")"
buttons_of "$monitor" "$work/buttons.png" || die "no picture of the spin field's buttons"
different=$(compare -metric AE "$work/plain-buttons.png" "$work/buttons.png" null: 2>&1)
[ "$different" = 0 ] && pass "the spin field looks as without arguments (no other style, not mirrored)" ||
  fail "$different pixels of the spin field's buttons differ from the look without arguments"
stop_monitor

# --- Qt's environment variables still apply ---
# Twice the scale: the same window, twice as many pixels each way.
QT_SCALE_FACTOR=2 "$velmar" "${arguments[@]}" >"$work/velmar.log" 2>&1 &
velmar_pid=$!
pids+=("$velmar_pid")
wait_for 20 find_any || die "the monitor at scale 2 shows no window"
[ "$(size_of "$monitor")" = "302x328" ] && pass "QT_SCALE_FACTOR=2 makes the client area 302 x 328" ||
  fail "at scale 2 the client area is $(size_of "$monitor")"
stop_monitor

# The offscreen platform, with no display named at all: without the variable
# the monitor ends at once for want of a display; with it, it runs, and no
# argument (-platform xcb) takes it back.
QT_QPA_PLATFORM=offscreen env -u DISPLAY -u WAYLAND_DISPLAY "$velmar" -platform xcb >"$work/velmar.log" 2>&1 &
velmar_pid=$!
pids+=("$velmar_pid")
sleep 2
if kill -0 "$velmar_pid" 2>/dev/null; then
  pass "QT_QPA_PLATFORM=offscreen runs the monitor without a display"
else
  wait "$velmar_pid"
  fail "with QT_QPA_PLATFORM=offscreen and no display the monitor ended with status $?"
fi
stop_monitor

finish
