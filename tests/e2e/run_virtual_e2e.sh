#!/bin/bash
# Running the monitor where there is no display (scripts/run-virtual, which
# scripts/run uses then): it says which virtual display the window is on and
# which VNC port shows it, the port listens on the loopback interface only
# and accepts only this user's clients,
# and both ways of stopping it, closing the window and Ctrl+C, leave no
# process, port or file behind. Every wait is bounded.
#
# usage: run_virtual_e2e.sh VELMAR
set -u

velmar=$1
run_virtual="$(cd "$(dirname "$0")/../.." && pwd)/scripts/run-virtual"
# The waits, the failure count and the work folder; the X session here is
# the one the script under test starts, and its output is the log to show.
. "$(dirname "$0")/x_session.sh"
failure_log="$work/out"
failure_log_name=run-virtual
session=""

# Job control: each run gets a process group of its own, as a command typed
# in a terminal does, and keeps the default reaction to Ctrl+C's signal
# (without it, a background job would ignore it).
set -m

cleanup() {
  [ -n "$session" ] && kill -KILL -- "-$session" 2>/dev/null
  stop_all
}
trap cleanup EXIT

require_tools Xvfb openbox x11vnc xauth xprop xdotool wmctrl ss

group_gone() { ! pgrep -g "$session" >/dev/null; }
told() { grep -q '^run: to stop' "$work/out"; }

# start: runs the script on the built monitor; sets session (its process
# group), display, xauthority and port from what it prints.
start() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$run_virtual" "$velmar" >"$work/out" 2>&1 &
  session=$!
  wait_for 20 told || die "it never said how to stop it"
  display=$(sed -n 's/^run: no display; .* virtual X display \(:[0-9]*\) .*/\1/p' "$work/out")
  xauthority=$(sed -n 's/^run: programs here reach it with DISPLAY=[^ ]* XAUTHORITY=\(.*\)$/\1/p' "$work/out")
  port=$(sed -n 's/^run: to see it, a VNC viewer on this machine at 127\.0\.0\.1 port \([0-9]*\) .*/\1/p' "$work/out")
  [ -n "$display" ] && [ -n "$xauthority" ] && [ -n "$port" ] || die "no display, authority or port in what it printed"
}

on_display() { DISPLAY=$display XAUTHORITY=$xauthority "$@"; }
find_monitor() {
  monitor=$(on_display xdotool search --onlyvisible --name '^Velmar$' 2>/dev/null | head -n1)
  [ -n "$monitor" ]
}

# stopped HOW: everything the run started is gone. (Whether the display's
# number is free again says nothing: a test running beside this one may
# already have taken it.)
stopped() {
  if wait_for 10 group_gone; then
    pass "$1: no process of the run is left"
  else
    fail "$1: still running: $(pgrep -a -g "$session" | tr '\n' ';')"
  fi
  [ ! -e "$(dirname "$xauthority")" ] && pass "$1: its files are removed" || fail "$1: $(dirname "$xauthority") is left"
  ss -ltnH "sport = :$port" | grep -q . && fail "$1: port $port still listens" || true
}

# --- where the window is, and the VNC port that shows it ---
start
sed 's/^/  | /' "$work/out"
wait_for 20 find_monitor && pass "the monitor's window is on $display" || fail "no window titled Velmar on $display"
listeners=$(ss -ltnH "sport = :$port" | awk '{print $4}')
if [ -n "$listeners" ] && ! grep -qv "^127\.0\.0\.1:$port\$" <<<"$listeners"; then
  pass "VNC port $port listens on 127.0.0.1 only"
else
  fail "VNC port $port listens on: $(tr '\n' ' ' <<<"$listeners")"
fi
# A VNC server greets every client with its protocol version; once the
# client has answered with its own, an accepted client is offered the ways to
# authenticate (01 01: one, none needed) and a refused one is cut off.
greeting=$(timeout 5 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port && head -c 12 <&3")
[[ "$greeting" == "RFB 0"* ]] && pass "port $port speaks VNC (${greeting%$'\n'})" || fail "port $port greets with '$greeting'"
handshake="exec 3<>/dev/tcp/127.0.0.1/$port && head -c 12 <&3 >/dev/null && printf 'RFB 003.008\\n' >&3 &&
  timeout 3 head -c 2 <&3 2>/dev/null | od -An -tx1 | tr -d ' '"
offered=$(timeout 5 bash -c "$handshake")
[ "$offered" = 0101 ] && pass "this user's VNC client is accepted" || fail "this user's VNC client is offered '$offered'"
if command -v setpriv >/dev/null && [ "$(id -u)" -eq 0 ]; then
  offered=$(timeout 5 setpriv --reuid=nobody --regid=nogroup --clear-groups bash -c "$handshake")
  [ -z "$offered" ] && pass "another user's VNC client is refused" || fail "another user's VNC client is offered '$offered'"
else
  echo "skip: another user's VNC client (needs root and setpriv to connect as nobody)"
fi
DISPLAY=$display XAUTHORITY=/dev/null xprop -root >/dev/null 2>&1 &&
  fail "a client without the cookie can use $display" || pass "a client without the cookie cannot use $display"

# --- closing the window stops it all ---
timeout 5 env DISPLAY="$display" XAUTHORITY="$xauthority" wmctrl -i -c "$monitor" || fail "could not close the window"
wait "$session"
status=$?
[ "$status" -eq 0 ] && pass "closing the window: the run ends with status 0" || fail "closing the window: status $status"
stopped "closing the window"

# --- Ctrl+C stops it all ---
start
wait_for 20 find_monitor || fail "no window titled Velmar on $display"
# What a terminal does on Ctrl+C: the signal to the whole foreground group.
kill -INT -- "-$session"
wait "$session"
status=$?
[ "$status" -eq 130 ] && pass "Ctrl+C: the run ends with status 130" || fail "Ctrl+C: status $status"
stopped "Ctrl+C"

finish
