#!/bin/bash
# The Debian package on a clean Debian 12: scripts/package builds it from the
# build tree, lintian finds no error or warning in it, and in a fresh
# minimal root (debootstrap, in a private temporary folder) apt-get installs
# it with its dependencies from Debian's mirror; the installed
# sysinfo-report prints its version, the installed monitor shows its window
# on a virtual X server, and after apt-get purge nothing of it is left.
#
# usage: package_install_e2e.sh SOURCE_DIR BUILD_DIR
# The mirror is VELMAR_DEBIAN_MIRROR, by default Debian's own.
set -u
source_dir=$1
build=$2
mirror=${VELMAR_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${VELMAR_DEBIAN_SECURITY:-http://deb.debian.org/debian-security}
for tool in debootstrap lintian chroot mount umount mountpoint Xvfb xauth xdotool dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup installs it)"; exit 77; }
done
[ "$(id -u)" -eq 0 ] || { echo "SKIP: making a root file system and chroot need root"; exit 77; }

work=$(mktemp -d)  # mode 0700: no other user reaches the root inside
root=$work/root
xvfb_pid=""
velmar_pid=""
started=$(date +%s)
elapsed() { echo "$(($(date +%s) - started)) s"; }

# Every exit stops what runs in the root, unmounts what was mounted and only
# then removes the folder; a mount that does not go away keeps the folder.
cleanup() {
  [ -n "$velmar_pid" ] && kill -9 "$velmar_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  if [ -d "$root/proc" ]; then
    # Whatever a package script left running in the root goes first.
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
      [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -9 "$pid" 2>/dev/null
    done
    mountpoint -q "$root/proc" && { umount "$root/proc" || umount -l "$root/proc"; }
  fi
  if [ -d "$root/proc" ] && mountpoint -q "$root/proc"; then
    echo "FAIL: $root/proc is still mounted; $work is left in place"
    exit 1
  fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
die() {
  echo "FAIL: $*"
  exit 1
}
# in_root SECONDS COMMAND...: COMMAND inside the root, for SECONDS at most.
in_root() {
  local limit=$1
  shift
  timeout "$limit" chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}

# The help is the script's opening comment, and no more of it.
help=$("$source_dir/scripts/package" --help)
if grep -q '^usage: scripts/package' <<<"$help" && ! grep -q -e '^#' -e '^set ' <<<"$help"; then
  echo "ok: scripts/package --help prints its usage"
else
  fail "scripts/package --help prints: $help"
fi

# The package, from the build tree's binaries, and lintian on it.
deb=$(timeout 300 "$source_dir/scripts/package" --build-dir "$build" --output "$work" 2>"$work/package.log" | tail -n1)
[ -f "$deb" ] || { cat "$work/package.log"; die "scripts/package made no package"; }
echo "ok: scripts/package made $(basename "$deb") ($(elapsed))"
if timeout 120 lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
  echo "ok: lintian reports no error or warning"
else
  grep -v 'root privileges' "$work/lintian.log"
  fail "lintian"
fi

timeout 300 debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 || {
  tail -n 20 "$work/debootstrap.log"
  die "debootstrap failed"
}
echo "ok: a minimal Debian 12 in $(elapsed)"
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Nothing installed here starts a service.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 0755 "$root/usr/sbin/policy-rc.d"
mount -t proc proc "$root/proc" || die "cannot mount /proc in the root"
export DEBIAN_FRONTEND=noninteractive
in_root 120 apt-get update -qq >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; die "apt-get update failed"; }

# The package's dependencies first, so that the file lists before and after
# differ by the package alone.
cp "$deb" "$root/tmp/"
needs=$(dpkg-deb -f "$deb" Depends)", "$(dpkg-deb -f "$deb" Recommends)
in_root 300 apt-get satisfy -y -qq "$needs" >>"$work/apt.log" 2>&1 || {
  tail -n 20 "$work/apt.log"
  die "the dependencies do not install"
}
echo "ok: dependencies installed ($(elapsed))"

# Every file and folder of the root but the ones that change on their own
# (apt's lists and caches, logs, dpkg's status files) and those of the run.
file_list() {
  in_root 60 find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /run \
    -o -path /var/cache/apt -o -path /var/lib/apt -o -path /var/log -o -path /var/cache/debconf \
    -o -path /var/cache/ldconfig -o -path '/var/lib/dpkg/status*' -o -path /var/lib/dpkg/available \
    -o -path '/var/lib/dpkg/lock*' -o -path /var/lib/dpkg/triggers \) -prune -o -printf '%y %p\n' | sort
}
# The node exporter's folder, as its package makes it: the metrics service
# writes into it.
mkdir -p "$root/var/lib/prometheus/node-exporter"
file_list >"$work/before"

in_root 120 sh -c "cd /tmp && apt-get install -y -qq ./$(basename "$deb")" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  die "apt-get install ./$(basename "$deb") failed"
}
echo "ok: apt-get install ./$(basename "$deb") ($(elapsed))"
for file in /usr/bin/velmar /usr/bin/sysinfo-report /usr/share/applications/velmar.desktop \
  /usr/share/metainfo/org.velmar.velmar.metainfo.xml /lib/systemd/system/velmar-metrics.service \
  /lib/systemd/system/velmar-metrics.timer /usr/share/doc/velmar/examples/velmar-alerts.yml \
  /usr/share/doc/velmar/copyright /usr/share/man/man1/sysinfo-report.1.gz; do
  [ -s "$root$file" ] || fail "$file is not installed"
done

version=$(in_root 30 /usr/bin/sysinfo-report --version)
if [ "$version" = "sysinfo-report $(dpkg-deb -f "$deb" Version)" ]; then
  echo "ok: the installed sysinfo-report prints '$version'"
else
  fail "the installed sysinfo-report --version prints '$version'"
fi

# The monitor, from its installed path, on an X server outside the root
# that only holders of this run's cookie may use; the root reaches it
# through the server's abstract socket.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
echo "add :0 . $cookie" | xauth -q -f "$work/server.auth" source - 2>/dev/null
Xvfb -displayfd 3 -auth "$work/server.auth" -screen 0 640x480x24 -nolisten tcp -noreset 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || die "Xvfb did not start"
display=":$(head -n1 "$work/display")"
mkdir -m 0700 "$root/tmp/home"
echo "add $display . $cookie" | xauth -q -f "$root/tmp/home/.Xauthority" source - 2>/dev/null
echo "add $display . $cookie" | xauth -q -f "$work/client.auth" source - 2>/dev/null
chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/tmp/home DISPLAY="$display" \
  XAUTHORITY=/tmp/home/.Xauthority XDG_RUNTIME_DIR=/tmp/home LC_ALL=C.UTF-8 /usr/bin/velmar >"$work/velmar.log" 2>&1 &
velmar_pid=$!
window=""
for _ in $(seq 200); do
  window=$(DISPLAY=$display XAUTHORITY=$work/client.auth xdotool search --onlyvisible --name '^Velmar$' 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  kill -0 "$velmar_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -n "$window" ]; then
  echo "ok: the installed velmar shows its window ($(elapsed))"
else
  sed 's/^/velmar: /' "$work/velmar.log"
  fail "the installed velmar shows no window"
fi
kill "$velmar_pid" 2>/dev/null
wait "$velmar_pid" 2>/dev/null
velmar_pid=""
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
xvfb_pid=""

# What a run of the metrics service leaves: the file in the exporter's
# folder, written by the installed program, and the state folder systemd
# makes for the service's user. Purging removes both.
in_root 60 /usr/bin/sysinfo-report --openmetrics --output /var/lib/prometheus/node-exporter/velmar.prom ||
  fail "the installed sysinfo-report cannot write the exporter's file"
grep -q '^velmar_machine_info{' "$root/var/lib/prometheus/node-exporter/velmar.prom" 2>/dev/null ||
  fail "the exporter's file holds no metrics"
mkdir -p "$root/var/lib/private/velmar"
ln -s private/velmar "$root/var/lib/velmar"

in_root 120 apt-get purge -y -qq velmar >"$work/purge.log" 2>&1 || {
  cat "$work/purge.log"
  die "apt-get purge velmar failed"
}
file_list >"$work/after"
if diff "$work/before" "$work/after" >"$work/left"; then
  echo "ok: apt-get purge velmar leaves nothing behind"
else
  sed 's/^/left: /' "$work/left"
  fail "apt-get purge velmar left files behind or removed others"
fi
echo "took $(elapsed)"
[ "$failures" -eq 0 ]
