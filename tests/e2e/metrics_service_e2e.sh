#!/bin/bash
# The metrics service's commands, in the order and with the rights systemd
# gives them: its ExecStart as an unprivileged user (nobody here, in place
# of the service's user made for each run) with the unit's real-time
# allowance and umask, writing into a state folder of its own; then its
# ExecStartPost lines, marked "+", as root. The file ends up in the
# exporter's folder, owned by root, mode 0644, whole, and the state folder
# is empty again. The units themselves pass systemd-analyze verify.
#
# usage: metrics_service_e2e.sh SYSINFO_REPORT UNIT_DIR
set -u
report=$1
units=$2
service=$units/velmar-metrics.service
[ "$(id -u)" -eq 0 ] || { echo "SKIP: running as another user needs root"; exit 77; }
for tool in setpriv prlimit; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
id nobody >/dev/null 2>&1 || { echo "SKIP: there is no user nobody"; exit 77; }
. "$(dirname "$0")/checks.sh"
# Only the named folders below are reachable for the unprivileged user.
chmod 0711 "$work"

if command -v systemd-analyze >/dev/null; then
  # The program is not installed at its system path here.
  out=$(systemd-analyze verify "$service" "$units/velmar-metrics.timer" 2>&1 |
    grep -v -e 'is not executable' -e "Command 'man ")
  [ -z "$out" ] && pass "systemd-analyze verify accepts the units" || fail "systemd-analyze verify: $out"
fi

# The unit's settings this run follows.
setting() { sed -n "s/^$1=//p" "$service"; }
[ "$(setting DynamicUser)" = yes ] || fail "the service does not run as a user of its own"
[ "$(setting StateDirectory)" = velmar ] || fail "the service's state folder is not velmar"
rtprio=$(setting LimitRTPRIO)
umask_value=$(setting UMask)

install -m 0755 "$report" "$work/sysinfo-report"
mkdir -m 0755 "$work/textfile"
echo "other 1" >"$work/textfile/other.prom"
mkdir -m 0700 "$work/state"
chown nobody "$work/state"
# The unit's paths, moved into this run's folder.
local_paths() {
  sed -e "s|/usr/bin/sysinfo-report|$work/sysinfo-report|g" -e "s|/var/lib/velmar|$work/state|g" \
    -e "s|/var/lib/prometheus/node-exporter|$work/textfile|g"
}
start=$(setting ExecStart | local_paths)
[ -n "$start" ] || fail "the service has no ExecStart"

# systemd sets the allowance with every right; a root without
# CAP_SYS_RESOURCE (in a container) cannot raise it, and the run goes
# without, as the program does wherever it gets none.
allowance=(prlimit --rtprio="$rtprio")
"${allowance[@]}" true 2>/dev/null || {
  echo "note: this root cannot raise RLIMIT_RTPRIO; ExecStart runs without the allowance"
  allowance=()
}
# shellcheck disable=SC2086
if (umask "$umask_value" && exec "${allowance[@]}" setpriv --reuid=nobody --regid=nogroup --clear-groups \
  --no-new-privs $start) 2>"$work/start.log"; then
  pass "ExecStart as nobody: $start"
else
  fail "ExecStart as nobody: $(cat "$work/start.log")"
fi
while read -r post; do
  case $post in
    +*) post=${post#+} ;;
    *) fail "ExecStartPost without full privileges cannot reach the exporter's folder: $post" ;;
  esac
  # shellcheck disable=SC2086
  $post 2>>"$work/post.log" || fail "ExecStartPost $post: $(cat "$work/post.log")"
done < <(setting ExecStartPost | local_paths)

file=$work/textfile/velmar.prom
if [ -f "$file" ] && [ ! -L "$file" ]; then
  [ "$(stat -c '%U:%G %a' "$file")" = "root:root 644" ] && pass "velmar.prom is root's, mode 0644" ||
    fail "velmar.prom is $(stat -c '%U:%G %a' "$file")"
  missing=$(core_clocks_missing "$file")
  [ -z "$missing" ] && pass "the file holds the core clock of every processor" ||
    fail "the file holds no core clock of processors $missing"
  [ "$(tail -c 1 "$file" | od -An -c | tr -d ' ')" = '\n' ] || fail "the file does not end with a whole line"
else
  fail "no regular file velmar.prom in the exporter's folder"
fi
[ "$(cat "$work/textfile/other.prom")" = "other 1" ] || fail "the exporter's other file changed"
[ -z "$(ls -A "$work/state")" ] && pass "the state folder is empty again" ||
  fail "left in the state folder: $(ls -A "$work/state")"
finish
