# Shared by the end-to-end scripts (sourced): a virtual X server with a real
# window manager, the monitor started on it, and the helpers of checks.sh.
# Every process started here is stopped when the sourcing script exits.

. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# Starts Xvfb on a free display and openbox on it; exports DISPLAY.
start_x_session() {
  require_tools Xvfb openbox xprop xauth
  # Only clients that hold the session's cookie may use the display, as any
  # local user can reach its socket. The X server takes every cookie in its
  # file, whatever display it is written for; the cookie reaches xauth on its
  # standard input (printf is the shell's own), never on a command line.
  local cookie
  cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  export XAUTHORITY="$work/Xauthority"
  (umask 077 && : >"$XAUTHORITY" && printf 'add :0 . %s\n' "$cookie" | xauth -q -f "$XAUTHORITY" source -)
  # The X server picks a free display number and writes it to fd 3.
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp -noreset -auth "$XAUTHORITY" 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  wait_for 10 test -s "$work/display" || die "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
  printf 'add %s . %s\n' "$DISPLAY" "$cookie" | xauth -q -f "$XAUTHORITY" source -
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
# visible; sets velmar_pid, monitor (the window) and startup_ms. The program
# runs through the command in monitor_runner, where a script sets one (as
# run_as_ordinary_user does).
monitor_runner=()
ordinary_program_dir=""
start_monitor() {
  require_tools xdotool
  local started
  started=$(now)
  local program=$1
  # Another user may not reach the checkout (a home folder of mode 0700, as
  # root's is): that user runs a copy in its own home.
  if [ -n "$ordinary_program_dir" ]; then
    program="$ordinary_program_dir/${1##*/}"
    cp "$1" "$program" && chown nobody:nogroup "$program"
  fi
  "${monitor_runner[@]}" "$program" >"$work/velmar.log" 2>&1 &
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

# run_as_ordinary_user: from here on start_monitor runs the monitor as an
# ordinary user, with a home, settings and runtime folder of its own
# (user_home, mode 0700) and nothing else of the environment but the
# display: as user nobody where the script runs as root, as the script's own
# user otherwise. Every run shares the same home, so settings carry over.
run_as_ordinary_user() {
  user_home=$(mktemp -d)
  local environment=(env -i HOME="$user_home" XDG_CONFIG_HOME="$user_home/config" XDG_CACHE_HOME="$user_home/cache"
    XDG_RUNTIME_DIR="$user_home/runtime" DISPLAY="$DISPLAY" PATH=/usr/bin:/bin)
  mkdir -m 0700 "$user_home/runtime"
  # The display's cookie, in a copy of the user's own.
  if [ -n "${XAUTHORITY:-}" ]; then
    cp "$XAUTHORITY" "$user_home/Xauthority"
    environment+=(XAUTHORITY="$user_home/Xauthority")
  fi
  if [ "$(id -u)" -eq 0 ]; then
    require_tools setpriv
    mkdir -m 0700 "$user_home/bin"
    ordinary_program_dir="$user_home/bin"
    chown -R nobody:nogroup "$user_home"
    monitor_runner=(setpriv --reuid=nobody --regid=nogroup --clear-groups "${environment[@]}")
  else
    monitor_runner=("${environment[@]}")
  fi
  # The folder is removed with the rest: root may remove it whoever owns it.
  extra_cleanup+=("$user_home")
}
extra_cleanup=()
remove_extra() { rm -rf "${extra_cleanup[@]}"; }
trap 'stop_all; remove_extra' EXIT

# velmar_windows: the monitor program's visible windows other than its main
# window (its context menu, its tooltip), one id a line.
velmar_windows() {
  xdotool search --onlyvisible --class '^velmar$' 2>/dev/null | while read -r id; do
    [ $((id)) -eq $((monitor)) ] || echo "$id"
  done
}

# geometry_of WINDOW: "X Y WIDTH HEIGHT" of its client area on the screen.
geometry_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
    / Width:/{w=$NF} / Height:/{h=$NF} END{print x, y, w, h}'
}

# start_other_window: a window of another application, for the monitor to
# lose the activation to; sets other.
start_other_window() {
  require_tools xmessage
  xmessage -geometry +380+60 -buttons "" "another application" >/dev/null 2>&1 &
  pids+=($!)
  other=""
  find_other() {
    other=$(xdotool search --onlyvisible --name '^xmessage$' 2>/dev/null | head -n1)
    [ -n "$other" ]
  }
  wait_for 10 find_other || die "the other window did not appear"
}

# watch_alarm: records from now on what the window manager sees the monitor
# do: the root window's active window and the monitor's state. alarm_raised
# is true once the monitor took the activation back from another window or
# asked for attention.
watch_alarm() {
  require_tools stdbuf
  : >"$work/active.log"
  : >"$work/state.log"
  stdbuf -oL xprop -spy -root _NET_ACTIVE_WINDOW >"$work/active.log" 2>/dev/null &
  pids+=($!)
  stdbuf -oL xprop -spy -id "$monitor" _NET_WM_STATE >"$work/state.log" 2>/dev/null &
  pids+=($!)
  # Each spy first prints the value as it is.
  wait_for 5 test -s "$work/active.log" -a -s "$work/state.log" || die "cannot watch the window manager's records"
}
alarm_raised() {
  sed -n 's/.*window id # //p' "$work/active.log" | tail -n +2 | while read -r id; do echo $((id)); done |
    grep -qx $((monitor)) || grep -q _NET_WM_STATE_DEMANDS_ATTENTION "$work/state.log"
}

# start_session_bus: a D-Bus session bus on a socket in the private folder;
# exports DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
  require_tools dbus-daemon dbus-send
  dbus-daemon --session --nofork --address="unix:path=$work/bus" --print-address=3 3>"$work/bus.address" \
    >"$work/dbus.log" 2>&1 &
  pids+=($!)
  wait_for 10 test -s "$work/bus.address" || die "the session bus did not start"
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")
}

# start_notification_server: dunst on the session bus and the X display, its
# settings the packaged ones, and dbus-monitor recording in notify.log every
# Notify call and every answer on the bus.
start_notification_server() {
  require_tools dbus-monitor dunst stdbuf
  stdbuf -oL dbus-monitor --session "type='method_call',interface='org.freedesktop.Notifications',member='Notify'" \
    "type='method_return'" >"$work/notify.log" 2>&1 &
  pids+=($!)
  mkdir -p -m 0700 "$work/dunst-config"
  XDG_CONFIG_HOME="$work/dunst-config" dunst >"$work/dunst.log" 2>&1 &
  pids+=($!)
  server_ready() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q 'boolean true'
  }
  wait_for 10 server_ready || { failure_log="$work/dunst.log"; die "dunst did not take the notification service"; }
}

# The Notify calls recorded, and the body (the fifth argument) of each.
notify_count() { grep -c 'member=Notify' "$work/notify.log"; }
notified() { [ "$(notify_count)" -ge "$1" ]; }
bodies() { awk '/^[^ ]/{call = /member=Notify/; n = 0} call && /^   string "/{if (++n == 4) print}' "$work/notify.log"; }
# The Notify calls the server answered (with the notification's number).
answered_count() {
  awk '/^method call .*member=Notify/ { match($0, /sender=[^ ]+/); s = substr($0, RSTART + 7, RLENGTH - 7)
         match($0, / serial=[0-9]+/); calls[s " " substr($0, RSTART + 8, RLENGTH - 8)] = 1 }
       /^method return/ { match($0, /destination=[^ ]+/); d = substr($0, RSTART + 12, RLENGTH - 12)
         match($0, /reply_serial=[0-9]+/); if ((d " " substr($0, RSTART + 13, RLENGTH - 13)) in calls) n++ }
       END { print n + 0 }' "$work/notify.log"
}
answered() { [ "$(answered_count)" -ge "$1" ]; }
