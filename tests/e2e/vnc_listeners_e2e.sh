#!/bin/bash
# The virtual display's VNC server listens on 127.0.0.1 alone, also where the
# hosts file names ::1 as localhost too, as Debian's own hosts file does. The
# run sees such a hosts file, bound over the machine's own in a mount
# namespace of its own (needs root; skipped otherwise).
set -u
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/checks.sh"
failure_log="$work/out"
failure_log_name=run-virtual
require_tools Xvfb openbox x11vnc xauth ss unshare setpriv
if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
  echo "SKIP: needs root and a mount namespace of its own (unshare -m)"
  exit 77
fi

printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$work/hosts"
printf '#!/bin/sh\nexec sleep 120\n' >"$work/program"
chmod 755 "$work/program"
mkdir -m 0700 "$work/home" "$work/tmp"

# shellcheck disable=SC2016
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$work/home" TMPDIR="$work/tmp" \
  unshare -m sh -c 'mount --bind "$1" /etc/hosts && exec "$2" "$3"' sh \
  "$work/hosts" "$here/../../scripts/run-virtual" "$work/program" >"$work/out" 2>&1 &
session=$!
pids+=("$session")
told() { grep -q '^run: to stop' "$work/out"; }
wait_for 20 told || die "it never said how to stop it"
run_folder=$(sed -n 's/^run: programs here reach it with DISPLAY=[^ ]* XAUTHORITY=\(.*\)\/Xauthority$/\1/p' "$work/out")
[ -n "$run_folder" ] || die "no authority file in what it printed"

# The run's VNC server: the x11vnc whose environment names the run's folder.
server=""
for pid in $(pgrep -x x11vnc); do
  grep -qzF "$run_folder" "/proc/$pid/environ" 2>/dev/null && server=$pid
done
[ -n "$server" ] || die "no VNC server of the run"
# Its sockets may take a moment to open, once the port is printed.
sleep 0.5
listeners=$(ss -ltnpH | grep -F "pid=$server," | awk '{print $4}')
echo "listening: $(tr '\n' ' ' <<<"$listeners")"
if [ -n "$listeners" ] && ! grep -qv '^127\.0\.0\.1:[0-9]*$' <<<"$listeners"; then
  pass "the VNC server listens on 127.0.0.1 only"
else
  fail "the VNC server listens on: $(tr '\n' ' ' <<<"$listeners")"
fi

kill -TERM "$session"
wait_for 10 bash -c "! kill -0 $session 2>/dev/null" || fail "the run did not end on TERM"
finish
