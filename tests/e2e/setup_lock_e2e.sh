#!/bin/bash
# scripts/setup beside a busy package manager, with a real dpkg: a small
# package made here (no files, a configure step that waits for the test)
# is installed while setup runs on a list that holds it. Setup says that it
# waits while dpkg holds its lock, goes on once dpkg is done and, as the
# package is then installed, installs nothing; it gives up, saying so, when
# the lock is held past its bound; and it configures a package that an
# interrupted operation left unconfigured instead of counting it as missing.
# Nothing is downloaded. Needs root (it installs and purges the package);
# skipped otherwise.
#
# usage: setup_lock_e2e.sh [SETUP]
set -u

setup=${1:-"$(cd "$(dirname "$0")/../.." && pwd)/scripts/setup"}
. "$(dirname "$0")/x_session.sh"
failure_log="$work/out"
failure_log_name=setup

if [ "$(id -u)" -ne 0 ]; then
  echo "skip: needs root to install a package"
  exit 77
fi
require_tools dpkg dpkg-deb dpkg-query

package=velmar-setup-lock-test
installer=""
cleanup() {
  rm -f "$work/hold"
  [ -n "$installer" ] && wait "$installer" 2>/dev/null
  dpkg --purge "$package" >/dev/null 2>&1
  stop_all
}
trap cleanup EXIT
# One left by an interrupted earlier run goes first.
dpkg --purge "$package" >/dev/null 2>&1

# The package: its configure step waits while $work/hold exists and fails
# while $work/fail does.
mkdir -p "$work/package/DEBIAN"
cat >"$work/package/DEBIAN/control" <<EOF
Package: $package
Version: 1.0
Architecture: all
Maintainer: Velmar tests <velmar@localhost>
Description: fixture of the set-up test, safe to purge
EOF
cat >"$work/package/DEBIAN/postinst" <<EOF
#!/bin/sh
[ "\$1" = configure ] || exit 0
while [ -e '$work/hold' ]; do sleep 0.1; done
[ ! -e '$work/fail' ]
EOF
chmod 755 "$work/package/DEBIAN/postinst"
dpkg-deb --root-owner-group --build "$work/package" "$work/package.deb" >/dev/null || die "could not build the package"

# The script under test, beside a list of its own: an installed package and
# the one made here.
mkdir "$work/scripts"
cp "$setup" "$work/scripts/setup"
printf '# test list\ncoreutils\n%s\n' "$package" >"$work/scripts/packages"

status_of() { dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null; }
being_configured() { [ "$(status_of)" = half-configured ]; }
said_waiting() { grep -q '^setup: waiting for another package operation' "$work/out"; }
ended() { ! kill -0 "$1" 2>/dev/null; }

# install_held: dpkg installs the package in the background, holding its
# lock while the configure step waits for the hold file to go.
install_held() {
  touch "$work/hold"
  dpkg -i "$work/package.deb" >"$work/dpkg.log" 2>&1 &
  installer=$!
  wait_for 20 being_configured || { failure_log="$work/dpkg.log"; die "dpkg never started configuring the package"; }
}
release() {
  rm -f "$work/hold"
  wait "$installer"
  installer=""
}

# --- the lock held while the package is being configured ---
install_held
VELMAR_LOCK_WAIT=60 "$work/scripts/setup" >"$work/out" 2>&1 &
runner=$!
wait_for 20 said_waiting && pass "busy: it says that it waits" || fail "busy: it never said that it waits"
sleep 2
ended "$runner" && fail "busy: it did not wait for the other operation" || pass "busy: still waiting after 2 s"
release
if wait_for 20 ended "$runner"; then
  wait "$runner"
  status=$?
  [ "$status" -eq 0 ] && pass "busy: once the other operation is done, it ends with status 0" || fail "busy: status $status"
else
  fail "busy: still running 20 s after the other operation ended"
fi
grep -q 'installing' "$work/out" && fail "busy: it installed what the other operation had installed meanwhile" ||
  pass "busy: nothing to install once the other operation had installed the package"
[ "$(status_of)" = installed ] && pass "busy: the package is installed" || fail "busy: the package is $(status_of)"
sed 's/^/  | /' "$work/out"

# --- with everything installed it waits for nothing, even beside a busy
# package manager ---
dpkg --purge "$package" >/dev/null 2>&1
printf 'coreutils\n' >"$work/scripts/packages"
install_held
started=$(now)
VELMAR_LOCK_WAIT=60 timeout 20 "$work/scripts/setup" >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] && [ ! -s "$work/out" ] && [ "$(elapsed_ms "$started")" -lt 10000 ] &&
  pass "nothing missing: it ends at once, saying nothing, though the lock is held" ||
  fail "nothing missing: status $status after $(elapsed_ms "$started") ms"

# --- the lock held past the bound ---
printf 'coreutils\n%s\n' "$package" >"$work/scripts/packages"
started=$(now)
VELMAR_LOCK_WAIT=2 timeout 30 "$work/scripts/setup" >"$work/out" 2>&1
status=$?
took=$(elapsed_ms "$started")
[ "$status" -eq 1 ] && grep -q 'still holds .* after 2 s' "$work/out" &&
  pass "held past the bound: it gives up with status 1 after $took ms, saying why" ||
  fail "held past the bound: status $status after $took ms"
sed 's/^/  | /' "$work/out"
release

# --- a package an interrupted operation left unconfigured ---
dpkg --purge "$package" >/dev/null 2>&1
touch "$work/fail"
dpkg -i "$work/package.deb" >"$work/dpkg.log" 2>&1 && die "the configure step did not fail"
rm -f "$work/fail"
[ "$(status_of)" = half-configured ] || die "the package is $(status_of), not half-configured"
# Without a network (a network namespace of its own, where one can be made):
# configuring what is unpacked needs none, so nothing may wait on it or fail
# for want of it.
offline=()
unshare -n true 2>/dev/null && offline=(unshare -n)
VELMAR_LOCK_WAIT=60 timeout 60 "${offline[@]}" "$work/scripts/setup" >"$work/out" 2>&1
status=$?
[ "$status" -eq 0 ] && pass "left unconfigured: it ends with status 0" || fail "left unconfigured: status $status"
grep -q '^setup: configuring packages left unpacked: '"$package" "$work/out" && pass "left unconfigured: it says it configures it" ||
  fail "left unconfigured: it does not say it configures it"
[ "$(status_of)" = installed ] && pass "left unconfigured: the package is now installed" || fail "left unconfigured: the package is $(status_of)"
grep -q 'installing' "$work/out" && fail "left unconfigured: it went on to install from the network" ||
  pass "left unconfigured: nothing installed from the network${offline[*]:+ (run without one)}"
sed 's/^/  | /' "$work/out"

finish
