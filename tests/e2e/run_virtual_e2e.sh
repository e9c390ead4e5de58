#!/bin/bash
# Running the monitor where there is no display (scripts/run-virtual, which
# scripts/run uses then): it says which virtual display the window is on and
# which VNC port shows it; the port listens on the loopback interface only
# and accepts only this user's clients, also against another user's client
# that leaves a closed connection in TIME_WAIT on the same local port; a
# viewer only watches unless --vnc-control is given; and every way of
# stopping it (closing the window, Ctrl+C, a hang-up, TERM, KILL of the
# script) leaves no process, port or file behind within a few seconds, in
# the home and temporary folders included. Then the same VNC checks with an
# ordinary user running it (when this runs as root). Every wait is bounded.
#
# usage: run_virtual_e2e.sh VELMAR
set -u

velmar=$1
scripts="$(cd "$(dirname "$0")/../.." && pwd)/scripts"
vnc_client="$(cd "$(dirname "$0")" && pwd)/vnc_client.pl"
# The waits, the failure count and the work folder; the X session here is
# the one the script under test starts, and its output is the log to show.
. "$(dirname "$0")/x_session.sh"
failure_log="$work/out"
failure_log_name=run-virtual
# The VNC client runs as other users too, who may not reach the checkout (a
# home folder of mode 0700, as root's is): they run a copy that all may read.
client_dir=$(mktemp -d)
chmod 755 "$client_dir"
cp "$vnc_client" "$client_dir/" && chmod 644 "$client_dir/vnc_client.pl"
vnc_client="$client_dir/vnc_client.pl"
extra_cleanup+=("$client_dir")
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

require_tools Xvfb openbox x11vnc xauth xprop xdotool wmctrl ss perl setpriv

# as UID COMMAND...: COMMAND as that user (any uid will do, with or without
# an account), in no group but its own; as this test's user if it is that.
me=$(id -u)
as() {
  local uid=$1
  shift
  if [ "$uid" = "$me" ]; then
    "$@"
  else
    setpriv --reuid="$uid" --regid="$uid" --clear-groups "$@"
  fi
}
# who UID: how the checks name that user.
who() { [ "$1" = "$me" ] && echo "this test's user ($1)" || echo "user $1"; }
can_switch_users=no
[ "$(id -u)" -eq 0 ] && can_switch_users=yes

# The home and temporary folders the runs see: private ones, so that what a
# run leaves in them shows.
home="$work/home"
tmp="$work/tmp"
mkdir "$home" "$tmp"

group_gone() { ! pgrep -g "$session" >/dev/null; }
told() { grep -q '^run: to stop' "$work/out"; }
# The script has ended (a zombie until waited for, or gone).
ended() { ! ps -o stat= -p "$session" | grep -qv '^Z'; }

# start [--vnc-control] PROGRAM [UID]: runs the script on PROGRAM, as that
# user if given; sets session (its process group), display, xauthority,
# run_folder and port from what it prints.
start() {
  local option=() switch=()
  if [ "$1" = --vnc-control ]; then
    option=(--vnc-control)
    shift
  fi
  local program=$1
  [ -n "${2:-}" ] && switch=(setpriv --reuid="$2" --regid="$2" --clear-groups)
  # A simple command, so that the job's process is the script itself.
  "${switch[@]}" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR HOME="$home" TMPDIR="$tmp" \
    "$run_virtual" "${option[@]}" "$program" >"$work/out" 2>&1 &
  session=$!
  wait_for 20 told || die "it never said how to stop it"
  display=$(sed -n 's/^run: no display; .* virtual X display \(:[0-9]*\) .*/\1/p' "$work/out")
  xauthority=$(sed -n 's/^run: programs here reach it with DISPLAY=[^ ]* XAUTHORITY=\(.*\)$/\1/p' "$work/out")
  port=$(sed -n 's/^run: to see\( and control\)\{0,1\} it, a VNC viewer on this machine at 127\.0\.0\.1 port \([0-9]*\) .*/\2/p' "$work/out")
  [ -n "$display" ] && [ -n "$xauthority" ] && [ -n "$port" ] || die "no display, authority or port in what it printed"
  # Only its own lines: no tool's complaint about a file not yet written.
  ! grep -v -e '^run: ' -e '^  ' "$work/out" | grep -q . || die "it printed more than its own lines"
  run_folder=$(dirname "$xauthority")
  # The listening socket, by inode: another run beside this one may take the
  # same port once this run has let it go.
  listener=$(ss -ltneH "sport = :$port" | sed -n 's/.* ino:\([0-9]*\) .*/\1/p' | head -n1)
  [ -n "$listener" ] || die "nothing listens on port $port"
}

on_display() { DISPLAY=$display XAUTHORITY=$xauthority "$@"; }
find_monitor() {
  monitor=$(on_display xdotool search --onlyvisible --name '^Velmar$' 2>/dev/null | head -n1)
  [ -n "$monitor" ]
}

# Processes of the run: any whose command line or environment names the
# run's folder (every helper has XAUTHORITY in it). The folder is handed to
# grep in a file, so that grep's own command line does not name it.
leftovers() {
  printf '%s\n' "$run_folder" >"$work/pattern"
  grep -lzFf "$work/pattern" /proc/[0-9]*/cmdline /proc/[0-9]*/environ 2>/dev/null |
    sed 's|^/proc/\([0-9]*\)/.*|\1|' | sort -u
}
none_left() { [ -z "$(leftovers)" ] && group_gone; }
folder_gone() { [ ! -e "$run_folder" ]; }
port_closed() { ! ss -ltneH "sport = :$port" | grep -q " ino:$listener "; }

# stop_by HOW EXPECTED_STATUS: waits for the script to end and checks that
# everything the run started is gone within a few seconds. (Whether the
# display's number is free again says nothing: a test running beside this
# one may already have taken it.)
stop_by() {
  local how=$1 expected=$2 status
  if wait_for 10 ended; then
    wait "$session"
    status=$?
    [ "$status" -eq "$expected" ] && pass "$how: the run ends with status $status" || fail "$how: status $status, not $expected"
  else
    fail "$how: the script is still running after 10 s"
  fi
  if wait_for 5 none_left; then
    pass "$how: no process of the run is left"
  else
    fail "$how: still running: $(for pid in $( (leftovers; pgrep -g "$session") | sort -u); do
      printf '%s ' "$pid:$(tr '\0' ' ' </proc/"$pid"/cmdline 2>/dev/null);"
    done)"
  fi
  wait_for 5 folder_gone && pass "$how: its folder is removed" || fail "$how: $run_folder is left"
  wait_for 5 port_closed && pass "$how: port $port is closed" || fail "$how: port $port still listens"
  kill -KILL -- "-$session" 2>/dev/null
  session=""
}

# offered UID: what the server offers a client of that user: 0101 is
# acceptance, nothing a refusal.
offered() { as "$1" timeout 10 perl "$vnc_client" offer "$port"; }
# offered_after_time_wait UID: the same for a client that first leaves a
# connection in TIME_WAIT from its local port to 127.0.0.2 at the VNC port,
# a listener of its own; fails when that socket was not in place.
offered_after_time_wait() {
  local answer
  answer=$(as "$1" timeout 10 perl "$vnc_client" timewait "$port" 2>"$work/timewait.err")
  grep -q '^time-wait socket in place' "$work/timewait.err" || { cat "$work/timewait.err"; return 1; }
  echo "$answer"
}

# check_vnc_clients OWNER OTHER...: the run's own user's VNC client is
# accepted; each OTHER user's is refused, straight and after the TIME_WAIT
# trick, five tries each.
check_vnc_clients() {
  local owner=$1 other answer try
  shift
  answer=$(offered "$owner")
  [ "$answer" = 0101 ] && pass "$(who "$owner"), who runs it: VNC client accepted" ||
    fail "$(who "$owner"), who runs it: VNC client offered '$answer'"
  answer=$(as "$owner" timeout 10 perl "$vnc_client" offer6 "$port")
  case $answer in
    0101) pass "$(who "$owner"), who runs it: VNC client on an IPv6 socket (IPv4-mapped) accepted" ;;
    no-ipv6) echo "skip: a VNC client on an IPv6 socket (no IPv6 here)" ;;
    *) fail "$(who "$owner"), who runs it: VNC client on an IPv6 socket offered '$answer'" ;;
  esac
  for other in "$@"; do
    answer=$(offered "$other")
    [ -z "$answer" ] && pass "$(who "$other"): VNC client refused" || fail "$(who "$other"): VNC client offered '$answer'"
    for try in 1 2 3 4 5; do
      if ! answer=$(offered_after_time_wait "$other"); then
        fail "$(who "$other"): could not leave a connection in TIME_WAIT"
        break
      fi
      [ -z "$answer" ] || { fail "$(who "$other"): after TIME_WAIT on its port, try $try offered '$answer'"; break; }
    done
    [ "$try" -eq 5 ] && [ -z "$answer" ] && pass "$(who "$other"): refused after TIME_WAIT on its port, 5 of 5 tries"
  done
}

# pointer_moves_from_vnc: a VNC client of this user moves the display's
# pointer (from 7,7, put there through the X server, to 300,200)?
pointer_at() { on_display xdotool getmouselocation 2>/dev/null | sed -n 's/^x:\([0-9]*\) y:\([0-9]*\) .*/\1,\2/p'; }
pointer_moves_from_vnc() {
  on_display xdotool mousemove 7 7
  wait_for 5 test "$(pointer_at)" = 7,7 || { echo "could not place the pointer"; return 2; }
  timeout 10 perl "$vnc_client" point "$port" 300 200 || { echo "the VNC client could not log in"; return 2; }
  wait_for 2 test "$(pointer_at)" = 300,200
}

run_virtual="$scripts/run-virtual"

# --- where the window is, the VNC port that shows it, who may use it ---
start "$velmar"
sed 's/^/  | /' "$work/out"
wait_for 20 find_monitor && pass "the monitor's window is on $display" || fail "no window titled Velmar on $display"
listeners=$(ss -ltnH "sport = :$port" | awk '{print $4}')
if [ -n "$listeners" ] && ! grep -qv "^127\.0\.0\.1:$port\$" <<<"$listeners"; then
  pass "VNC port $port listens on 127.0.0.1 only"
else
  fail "VNC port $port listens on: $(tr '\n' ' ' <<<"$listeners")"
fi
# A VNC server greets every client with its protocol version.
greeting=$(timeout 5 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port && head -c 12 <&3")
[[ "$greeting" == "RFB 0"* ]] && pass "port $port speaks VNC (${greeting%$'\n'})" || fail "port $port greets with '$greeting'"
if [ "$can_switch_users" = yes ]; then
  check_vnc_clients "$me" 65534
else
  check_vnc_clients "$me"
  echo "skip: another user's VNC client (needs root to connect as another user)"
fi
DISPLAY=$display XAUTHORITY=/dev/null xprop -root >/dev/null 2>&1 &&
  fail "a client without the cookie can use $display" || pass "a client without the cookie cannot use $display"
pointer_moves_from_vnc
case $? in
  0) fail "without --vnc-control, a VNC client moves the pointer" ;;
  1) pass "without --vnc-control, a VNC client only watches: the pointer stays" ;;
esac

# --- closing the window stops it all, and the home and temporary folders
# stay as they were ---
timeout 5 env DISPLAY="$display" XAUTHORITY="$xauthority" wmctrl -i -c "$monitor" || fail "could not close the window"
stop_by "closing the window" 0
left=$(find "$home" "$tmp" -mindepth 1 | head -n 5)
[ -z "$left" ] && pass "nothing is left in the home or temporary folder" || fail "left behind: $(tr '\n' ' ' <<<"$left")"

# --- Ctrl+C: the signal to the whole foreground group, as a terminal sends it
start "$velmar"
wait_for 20 find_monitor || fail "no window titled Velmar on $display"
kill -INT -- "-$session"
stop_by "Ctrl+C" 130

# --- a hang-up (the terminal closed): the signal to the foreground group ---
start "$velmar"
wait_for 20 find_monitor || fail "no window titled Velmar on $display"
kill -HUP -- "-$session"
stop_by "hang-up" 129

# --- TERM of the script alone, with the viewer given control ---
start --vnc-control "$velmar"
wait_for 20 find_monitor || fail "no window titled Velmar on $display"
grep -q '^run: to see and control it' "$work/out" && pass "--vnc-control: it says the viewer controls it" ||
  fail "--vnc-control: it does not say the viewer controls it"
pointer_moves_from_vnc
case $? in
  0) pass "with --vnc-control, a VNC client moves the pointer" ;;
  1) fail "with --vnc-control, a VNC client cannot move the pointer" ;;
esac
kill -TERM "$session"
stop_by "TERM" 143

# --- KILL of the script alone: it can do nothing, and yet all goes ---
start "$velmar"
wait_for 20 find_monitor || fail "no window titled Velmar on $display"
kill -KILL "$session"
stop_by "KILL" 137

# --- an ordinary user runs it: only that user's clients are let in ---
if [ "$can_switch_users" = yes ]; then
  # The scripts and a program that waits, where that user can read them (in
  # a folder whose name has a space and a sign the shell reads); the monitor
  # stays where the build put it.
  shared_top=$(mktemp -d)
  shared="$shared_top/run &virtual"
  mkdir "$shared"
  chmod 755 "$shared_top" "$shared"
  cp "$scripts/run-virtual" "$scripts/accept-own-user" "$shared/"
  printf '#!/bin/sh\nexec sleep 120\n' >"$shared/program"
  chmod 755 "$shared"/*
  chown 65534:65534 "$home" "$tmp"
  chmod 711 "$work"
  run_virtual="$shared/run-virtual"
  start "$shared/program" 65534
  check_vnc_clients 65534 "$me" 65533
  kill -KILL "$session"
  stop_by "an ordinary user's run, KILL" 137
  rm -rf "$shared_top"
else
  echo "skip: an ordinary user's run (needs root to run it as another user)"
fi

finish
