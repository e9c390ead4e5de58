#!/bin/bash
# The reading the monitor shows, end to end: the real program as an ordinary
# user on a virtual X server under openbox. On this machine's processor the
# time-stamp counter runs at a constant rate, so the monitor starts on the
# core clock: its context menu checks "Core clock" and its tooltip names it.
# Choosing "Counter rate" from the menu switches the reading, and a new run
# of the program starts on it; the alarm fires when the threshold is set
# above the reading. Every process is stopped on the way out.
#
# usage: monitor_reading_choice_e2e.sh VELMAR
set -u

velmar=$1
. "$(dirname "$0")/x_session.sh"
require_tools xdotool xprop xwininfo import convert

grep -qw constant_tsc /proc/cpuinfo || { echo "this processor's counter follows the clock: nothing to show"; exit 77; }

start_x_session
run_as_ordinary_user
settings="$user_home/config/velmar/velmar.conf"

# A point on the window away from the spin field, which has a menu of its own:
# the caption "if lower then".
caption_point() {
  local x y w h
  read -r x y w h < <(geometry_of "$monitor")
  echo $((x + 75)) $((y + 66))
}

# away_from_window: moves the pointer off the window and waits for its tooltip
# or menu to go.
away_from_window() {
  xdotool mousemove 0 0
  no_popups() { [ -z "$(velmar_windows)" ]; }
  wait_for 5 no_popups
}

# tooltip_width: hovers over the window and prints the width of the tooltip
# that appears. The two tooltips differ in their text only, so the wider one
# names the core clock ("Core clock of processor N" against "Counter rate").
tooltip_width() {
  local point tip=""
  away_from_window
  read -r -a point < <(caption_point)
  xdotool mousemove "${point[@]}"
  find_tip() {
    tip=$(velmar_windows | head -n1)
    [ -n "$tip" ]
  }
  wait_for 5 find_tip || return 1
  read -r _ _ w _ < <(geometry_of "$tip")
  echo "$w"
}

# open_menu: right-clicks the window; sets menu to the context menu's window.
open_menu() {
  local point
  away_from_window
  read -r -a point < <(caption_point)
  xdotool mousemove "${point[@]}" click 3
  menu=""
  find_menu() {
    menu=$(velmar_windows | head -n1)
    [ -n "$menu" ] && [ "$(geometry_of "$menu" | cut -d' ' -f3)" -gt 60 ]
  }
  wait_for 5 find_menu
}

# checked_item: which of the menu's two items carries the check mark, 1 or
# 2, from the dark pixels of the check column of each half of the menu.
checked_item() {
  local x y w h half first second
  read -r x y w h < <(geometry_of "$menu")
  half=$((h / 2))
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$work/menu.png" 2>/dev/null || return 1
  dark() { convert "$work/menu.png" -crop "26x${half}+0+$1" +repage -colorspace Gray -threshold 50% -negate \
    -format '%[fx:round(mean*w*h)]' info:; }
  first=$(dark 0)
  second=$(dark "$half")
  echo "check column: $first dark pixels in the first item, $second in the second" >&2
  if [ "$first" -gt $((second + 10)) ]; then echo 1; elif [ "$second" -gt $((first + 10)) ]; then echo 2; else echo none; fi
}

# choose ITEM: clicks the menu's first or second item.
choose() {
  local x y w h
  read -r x y w h < <(geometry_of "$menu")
  xdotool mousemove $((x + w / 2)) $((y + h * (2 * $1 - 1) / 4)) click 1
  no_menu() { [ -z "$(velmar_windows)" ]; }
  wait_for 5 no_menu
}

close_monitor() {
  timeout 5 wmctrl -i -c "$monitor" || true
  wait_for 5 bash -c "! kill -0 $velmar_pid 2>/dev/null" || fail "the monitor did not end when closed"
}

# --- first run: on the core clock ---
start_monitor "$velmar"
echo "the monitor runs as $(ps -o user= -p "$velmar_pid")"
sleep 1
core_tip=$(tooltip_width) || die "no tooltip over the window"
open_menu || die "a right-click shows no menu"
[ "$(checked_item)" = 1 ] && pass "starts on the core clock: its item is checked" ||
  fail "the core clock's item is not checked at the start"

# --- the menu switches to the counter rate ---
choose 2 || fail "the menu stayed open after a choice"
grep -qx 'reading=counter rate' "$settings" 2>/dev/null && pass "the choice is kept in $settings" ||
  fail "the settings hold no choice: $(cat "$settings" 2>&1)"
counter_tip=$(tooltip_width) || die "no tooltip over the window after the choice"
[ "$counter_tip" -lt "$core_tip" ] && pass "the tooltip names the counter rate now ($core_tip px, then $counter_tip px)" ||
  fail "the tooltip did not change to the counter rate's ($core_tip px, then $counter_tip px)"
open_menu || die "a right-click shows no menu"
[ "$(checked_item)" = 2 ] && pass "the counter rate's item is checked" || fail "the counter rate's item is not checked"
xdotool key Escape
close_monitor

# --- a new run starts on the counter rate ---
start_monitor "$velmar"
sleep 1
[ "$(tooltip_width)" = "$counter_tip" ] && pass "a new run's tooltip names the counter rate" ||
  fail "a new run's tooltip does not name the counter rate"
open_menu || die "a right-click shows no menu"
[ "$(checked_item)" = 2 ] && pass "a new run starts on the counter rate" || fail "a new run forgot the choice"
# Back to the core clock for the alarm.
choose 1 || fail "the menu stayed open after a choice"
[ "$(tooltip_width)" -gt "$counter_tip" ] && pass "back on the core clock" ||
  fail "the tooltip did not return to the core clock"

# --- a threshold above the reading raises the alarm ---
away_from_window
timeout 5 xdotool windowactivate --sync "$monitor" || fail "could not activate the monitor"
timeout 5 xdotool key --clearmodifiers ctrl+a || fail "could not select the threshold"
timeout 5 xdotool type --delay 20 99999 || fail "could not type the threshold"
start_other_window
watch_alarm
timeout 5 xdotool windowactivate "$other" || die "could not ask for the other window to be activated"
alarmed=$(now)
wait_for 3 alarm_raised && pass "alarm within $(elapsed_ms "$alarmed") ms of going to the background" ||
  fail "no alarm with a threshold above the reading"
close_monitor

[ -s "$work/velmar.log" ] && fail "the monitor wrote: $(cat "$work/velmar.log")"
finish
