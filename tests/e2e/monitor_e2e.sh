#!/bin/bash
# The monitor end to end: the real program on a virtual X server under a real
# window manager. It checks the window as it maps, the read-out after the
# first tick, the collapsed look in the background and its return, and the
# alarm. It starts every process it needs, stops them all on the way out and
# bounds every wait.
#
# usage: monitor_e2e.sh VELMAR [SCREENSHOT_DIR]
#   With SCREENSHOT_DIR, saves velmar-active.png and velmar-collapsed.png
#   there: the monitor's frame with its title bar, taken from the screen.
set -u

velmar=$1
shots=${2:-}
. "$(dirname "$0")/x_session.sh"
require_tools xdotool wmctrl xprop xwininfo xmessage import identify

# --- start-up: the window maps, titled Velmar, client area 151 x 164 ---
start_x_session
start_monitor "$velmar"
echo "start-up to a visible window: $startup_ms ms"

client_width() { xwininfo -id "$monitor" | sed -n 's/^ *Width: //p'; }
client_height() { xwininfo -id "$monitor" | sed -n 's/^ *Height: //p'; }
active_window() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*window id # //p'; }

[ "$(title_of "$monitor")" = "Velmar" ] && pass "title Velmar" || fail "title is '$(title_of "$monitor")'"
[ "$(client_width)x$(client_height)" = "151x164" ] && pass "client area 151 x 164" ||
  fail "client area $(client_width)x$(client_height)"
# The program's icon, which window managers and taskbars show for the window.
icons=$(xprop -id "$monitor" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u | tr '\n' ' ')
[ -n "$icons" ] && pass "the window carries its icon: $icons" || fail "the window sets no icon (_NET_WM_ICON)"
actions=$(xprop -id "$monitor" _NET_WM_ALLOWED_ACTIONS)
if grep -q MINIMIZE <<<"$actions" && ! grep -q -e MAXIMIZE -e RESIZE <<<"$actions"; then
  pass "can be minimised, not maximised or resized"
else
  fail "allowed actions: $actions"
fi

# --- the read-out shows a number after the first tick ---
# The big digits are the only dark pixels in the read-out's strip.
readout_shows_text() {
  import -window "$monitor" -crop 151x41+0+8 +repage "$work/readout.png" 2>/dev/null &&
    [ "$(identify -format '%[fx:minima<0.3]' "$work/readout.png" 2>/dev/null)" = 1 ]
}
wait_for 3 readout_shows_text && pass "the read-out shows the reading" || fail "the read-out stays empty"

frame_shot() {
  [ -n "$shots" ] || return 0
  local extents x y w h
  extents=$(xprop -id "$monitor" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' ')
  IFS=, read -r left right top bottom <<<"$extents"
  x=$(xwininfo -id "$monitor" | sed -n 's/^ *Absolute upper-left X: *//p')
  y=$(xwininfo -id "$monitor" | sed -n 's/^ *Absolute upper-left Y: *//p')
  w=$(($(client_width) + left + right))
  h=$(($(client_height) + top + bottom))
  import -window root -crop "${w}x${h}+$((x - left))+$((y - top))" +repage "$shots/$1" &&
    echo "saved $shots/$1"
}
frame_shot velmar-active.png

# --- another window takes the activation: the monitor collapses ---
start_other_window
timeout 5 xdotool windowactivate --sync "$other" || die "could not activate the other window"
switched=$(now)
collapsed() { [[ "$(title_of "$monitor")" =~ ^CPU\ [0-9]+\ Mhz$ ]] && [ "$(client_height)" -le 2 ]; }
if wait_for 1 collapsed; then
  pass "in the background within $(elapsed_ms "$switched") ms: '$(title_of "$monitor")', height $(client_height)"
else
  fail "not collapsed a second after losing the activation: '$(title_of "$monitor")', height $(client_height)"
fi
wait_for 2 collapsed
reading=$(title_of "$monitor" | sed -n 's/^CPU \([0-9]*\) Mhz$/\1/p')
[ -n "$reading" ] && [ "$reading" -gt 0 ] && pass "the title carries a reading of $reading MHz" ||
  fail "no positive reading in the title"
xwininfo -id "$monitor" | grep -q IsViewable && pass "the collapsed window stays mapped" ||
  fail "the collapsed window was unmapped"
frame_shot velmar-collapsed.png

# --- the monitor is activated again: title and height return ---
timeout 5 xdotool windowactivate --sync "$monitor" || fail "could not activate the monitor"
restored=$(now)
full() { [ "$(title_of "$monitor")" = "Velmar" ] && [ "$(client_height)" -eq 164 ]; }
if wait_for 1 full; then
  pass "restored within $(elapsed_ms "$restored") ms"
else
  fail "not restored a second after activation: '$(title_of "$monitor")', height $(client_height)"
fi
wait_for 2 full

# --- a threshold above the reading, the monitor in the background: alarm ---
# The spin field has the focus: select its text and type over it.
timeout 5 xdotool key --clearmodifiers ctrl+a || fail "could not select the threshold"
timeout 5 xdotool type --delay 20 99999 || fail "could not type the threshold"
sleep 0.2
# From now on every tick raises the alarm. The test hands the activation to
# the other window once and then leaves the monitor alone, so whatever the
# window manager records of the monitor afterwards is the monitor's own doing:
# taking the activation back, or asking for attention (which the window
# manager records when it refuses the activation, and which a flash asks for;
# activation takes it back at once). Both are caught as they happen, by
# watching the root window's active window and the monitor's state.
watch_alarm
grep -q DEMANDS_ATTENTION "$work/state.log" && die "the monitor asks for attention while it is active"
# Without --sync: a tick may take the activation back before xdotool would
# see the other window active.
timeout 5 xdotool windowactivate "$other" || die "could not ask for the other window to be activated"
alarmed=$(now)
ids_in() { sed -n 's/.*window id # //p' "$1" | while read -r id; do echo $((id)); done; }
# The active windows recorded after the first (the monitor, still active).
later_actives() { ids_in "$work/active.log" | tail -n +2; }
taken_back() { later_actives | grep -qx $((monitor)); }
asked_attention() { grep -q _NET_WM_STATE_DEMANDS_ATTENTION "$work/state.log"; }
# The next tick or the one after sees the monitor inactive and raises it.
if wait_for 2 alarm_raised; then
  how=""
  taken_back && how="took the activation back"
  asked_attention && how="${how:+$how and }asked for attention"
  pass "alarm within $(elapsed_ms "$alarmed") ms: the monitor $how"
elif ! later_actives | grep -qx $((other)); then
  fail "the other window never became active, so the alarm could not be seen: $(tr '\n' ' ' <"$work/active.log")"
else
  fail "no alarm two seconds after going to the background with a threshold above the reading"
fi

# --- closing the window ends the program ---
timeout 5 wmctrl -i -c "$monitor" || fail "could not ask the window manager to close the monitor"
if wait_for 5 bash -c "! kill -0 $velmar_pid 2>/dev/null"; then
  wait "$velmar_pid"
  status=$?
  [ "$status" -eq 0 ] && pass "closing the window ends the program" || fail "the program ended with status $status"
else
  fail "the program still runs five seconds after its window was closed"
fi

finish
