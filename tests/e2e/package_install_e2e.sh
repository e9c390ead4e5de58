#!/bin/bash
# The Debian packages on a clean Debian 12: scripts/package builds both from
# the build tree, lintian finds no error or warning in them, and in a fresh
# minimal root (debootstrap, in a private temporary folder) apt-get installs
# them with their dependencies from Debian's mirror. The report's package
# goes in alone first: no Qt comes with it, its recommended ID databases
# name the network adapter as outside the root, the installed sysinfo-report
# prints its version, and systemctl enables its service. Then the monitor's
# package, which depends on it: the installed monitor shows its window on a
# virtual X server. After apt-get purge of both, with the service enabled,
# nothing of them is left.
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
    mountpoint -q "$root/sys" && { umount "$root/sys" || umount -l "$root/sys"; }
  fi
  if [ -d "$root/proc" ] && { mountpoint -q "$root/proc" || mountpoint -q "$root/sys"; }; then
    echo "FAIL: $root/proc or $root/sys is still mounted; $work is left in place"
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

# The packages, from the build tree's binaries, and lintian on them.
timeout 300 "$source_dir/scripts/package" --build-dir "$build" --output "$work" >"$work/debs" 2>"$work/package.log"
report_deb=$(grep '/velmar-report_[^/]*\.deb$' "$work/debs")
monitor_deb=$(grep '/velmar_[^/]*\.deb$' "$work/debs")
[ -f "$report_deb" ] && [ -f "$monitor_deb" ] || { cat "$work/package.log"; die "scripts/package made no packages"; }
echo "ok: scripts/package made $(basename "$report_deb") and $(basename "$monitor_deb") ($(elapsed))"
if timeout 120 lintian --fail-on error,warning "$report_deb" "$monitor_deb" >"$work/lintian.log" 2>&1; then
  echo "ok: lintian reports no error or warning"
else
  grep -v 'root privileges' "$work/lintian.log"
  fail "lintian"
fi
case "$(dpkg-deb -f "$monitor_deb" Depends)" in
  *"velmar-report (= $(dpkg-deb -f "$report_deb" Version))"*) ;;
  *) fail "the monitor's package does not depend on the report's of its version" ;;
esac
if dpkg-deb -f "$report_deb" Depends | grep -qi qt; then fail "the report's package depends on Qt"; fi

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
# The machine's devices, which the report names from the ID databases.
mount -t sysfs -o ro sysfs "$root/sys" || die "cannot mount /sys in the root"
export DEBIAN_FRONTEND=noninteractive
in_root 120 apt-get update -qq >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; die "apt-get update failed"; }

# systemctl, to enable the service as an administrator does: installed
# before the file list is taken, as on any machine that runs systemd.
in_root 300 apt-get install -y -qq systemd >>"$work/apt.log" 2>&1 || {
  tail -n 20 "$work/apt.log"
  die "systemd does not install"
}
echo "ok: systemd installed ($(elapsed))"
cp "$report_deb" "$monitor_deb" "$root/tmp/"

# Every file and folder of the root but the ones that change on their own
# (apt's lists and caches, logs, dpkg's status files) and those of the run.
file_list() {
  in_root 60 find / -xdev \( -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /run \
    -o -path /var/cache/apt -o -path /var/lib/apt -o -path /var/log -o -path /var/cache/debconf \
    -o -path /var/cache/ldconfig -o -path '/var/lib/dpkg/status*' -o -path /var/lib/dpkg/available \
    -o -path '/var/lib/dpkg/lock*' -o -path /var/lib/dpkg/triggers \) -prune -o -printf '%y %p\n' | sort
}
# A package's dependencies (its Depends and Recommends, less the packages
# of this source), so that the file lists before and after differ by the
# packages alone.
dependencies_of() {
  echo "$(dpkg-deb -f "$1" Depends), $(dpkg-deb -f "$1" Recommends)" | sed -e 's/velmar-report ([^)]*)//' \
    -e 's/, *,/,/g' -e 's/, *$//'
}
# purge_leaves_nothing BEFORE WHAT PACKAGES...: purges the packages and
# compares the root's files with those in BEFORE.
purge_leaves_nothing() {
  local before=$1 what=$2
  shift 2
  in_root 120 apt-get purge -y -qq "$@" >"$work/purge.log" 2>&1 || {
    cat "$work/purge.log"
    die "apt-get purge $* failed"
  }
  file_list >"$work/after"
  if diff "$before" "$work/after" >"$work/left"; then
    echo "ok: apt-get purge $*${what:+ $what} leaves nothing behind"
  else
    sed 's/^/left: /' "$work/left"
    fail "apt-get purge $*${what:+ $what} left files behind or removed others"
  fi
}
# The node exporter's folder, as its package makes it: the metrics service
# links into it.
mkdir -p "$root/var/lib/prometheus/node-exporter"

# The report's package alone, into a root without Qt: what apt-get would
# install with it, by default with what it recommends.
in_root 120 sh -c "cd /tmp && apt-get install -s ./$(basename "$report_deb")" >"$work/simulate.log" 2>&1 ||
  { cat "$work/simulate.log"; die "apt-get cannot install ./$(basename "$report_deb")"; }
added=$(sed -n 's/^Inst \([^ ]*\) .*/\1/p' "$work/simulate.log" | grep -vx velmar-report)
echo "ok: with velmar-report apt-get installs $(wc -l <<<"$added") packages: $(tr '\n' ' ' <<<"$added")"
if grep -qi -e qt -e libx11 -e wayland <<<"$added"; then fail "the report's package brings Qt or a display stack"; fi
for package in pci.ids usb.ids; do grep -qx "$package" <<<"$added" || fail "$package, recommended, would not be installed"; done
in_root 300 apt-get satisfy -y -qq "$(dependencies_of "$report_deb")" >>"$work/apt.log" 2>&1 || {
  tail -n 20 "$work/apt.log"
  die "the report's dependencies do not install"
}
file_list >"$work/before-report"
in_root 120 sh -c "cd /tmp && apt-get install -y -qq ./$(basename "$report_deb")" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  die "apt-get install ./$(basename "$report_deb") failed"
}
echo "ok: apt-get install ./$(basename "$report_deb") ($(elapsed))"
in_root 30 dpkg-query -W -f '${Package}\n' 2>/dev/null | grep -i qt && fail "Qt is installed beside the report"
for file in /usr/bin/sysinfo-report /lib/systemd/system/velmar-metrics.service \
  /usr/share/doc/velmar-report/examples/velmar-alerts.yml /usr/share/doc/velmar-report/copyright \
  /usr/share/man/man1/sysinfo-report.1.gz; do
  [ -s "$root$file" ] || fail "$file is not installed"
done
version=$(in_root 30 /usr/bin/sysinfo-report --version)
if [ "$version" = "sysinfo-report $(dpkg-deb -f "$report_deb" Version)" ]; then
  echo "ok: the installed sysinfo-report prints '$version'"
else
  fail "the installed sysinfo-report --version prints '$version'"
fi
outside=$(timeout 60 "$build/bin/sysinfo-report" | sed -n 's/^netAdapter: //p')
inside=$(in_root 60 /usr/bin/sysinfo-report | sed -n 's/^netAdapter: //p')
if [ "$inside" = "$outside" ]; then
  echo "ok: netAdapter in the fresh root is '$inside', as outside it"
else
  fail "netAdapter in the fresh root is '$inside', outside it '$outside'"
fi
in_root 60 /usr/bin/sysinfo-report --prometheus | grep -q '^velmar_machine_info{' ||
  fail "the installed sysinfo-report writes no metrics"

# Enabled as an administrator enables it, and what a run of the service
# leaves should it not stop cleanly (the link in the exporter's folder):
# the purge removes both.
in_root 60 systemctl enable velmar-metrics.service >"$work/enable.log" 2>&1 || fail "systemctl enable: $(cat "$work/enable.log")"
[ -L "$root/etc/systemd/system/multi-user.target.wants/velmar-metrics.service" ] ||
  fail "systemctl enable made no link: $(cat "$work/enable.log")"
ln -s /run/velmar/velmar.prom "$root/var/lib/prometheus/node-exporter/velmar.prom"
purge_leaves_nothing "$work/before-report" "after enabling its service" velmar-report

# The monitor's package, which brings the report's with it.
in_root 300 apt-get satisfy -y -qq "$(dependencies_of "$monitor_deb")" >>"$work/apt.log" 2>&1 || {
  tail -n 20 "$work/apt.log"
  die "the monitor's dependencies do not install"
}
echo "ok: the monitor's dependencies installed ($(elapsed))"
file_list >"$work/before-both"
in_root 300 sh -c "cd /tmp && apt-get install -y -qq ./$(basename "$report_deb") ./$(basename "$monitor_deb")" \
  >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  die "apt-get install of both packages failed"
}
echo "ok: apt-get install ./$(basename "$report_deb") ./$(basename "$monitor_deb") ($(elapsed))"
for file in /usr/bin/velmar /usr/bin/sysinfo-report /usr/share/applications/velmar.desktop \
  /usr/share/metainfo/org.velmar.velmar.metainfo.xml /usr/share/doc/velmar/copyright /usr/share/man/man1/velmar.1.gz; do
  [ -s "$root$file" ] || fail "$file is not installed"
done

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

purge_leaves_nothing "$work/before-both" "" velmar velmar-report
echo "took $(elapsed)"
[ "$failures" -eq 0 ]
