#!/bin/bash
# The metrics service's commands, in the order and with the rights systemd
# gives them: its ExecStartPre, marked "+", as root; its ExecStart as an
# unprivileged user (nobody here, in place of the service's user made while
# it runs) with the unit's real-time allowance and umask, staying resident
# and writing into a runtime folder of its own (every second here instead of
# every 60); then SIGTERM, as systemctl stop sends it, and its ExecStopPost
# as root. The exporter's folder holds a link to a whole file, readable by
# another user and replaced at every interval; the real node exporter reads
# it through the link; the stop is prompt and leaves no link and no
# temporary file. The unit passes systemd-analyze verify.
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
id daemon >/dev/null 2>&1 || { echo "SKIP: there is no user daemon"; exit 77; }
. "$(dirname "$0")/checks.sh"
# Only the named folders below are reachable for the unprivileged users.
chmod 0711 "$work"

if command -v systemd-analyze >/dev/null; then
  # The program is not installed at its system path here.
  out=$(systemd-analyze verify "$service" 2>&1 | grep -v -e 'is not executable' -e "Command 'man ")
  [ -z "$out" ] && pass "systemd-analyze verify accepts the unit" || fail "systemd-analyze verify: $out"
fi

# The unit's settings this run follows.
setting() { sed -n "s/^$1=//p" "$service"; }
[ "$(setting Type)" = simple ] || fail "the service is not Type=simple"
[ "$(setting DynamicUser)" = yes ] || fail "the service does not run as a user of its own"
[ "$(setting RuntimeDirectory)" = velmar ] || fail "the service's runtime folder is not velmar"
grep -q '^OnUnitActiveSec\|^\[Timer\]' "$service" && fail "the service still expects a timer"
rtprio=$(setting LimitRTPRIO)
umask_value=$(setting UMask)

install -m 0755 "$report" "$work/sysinfo-report"
mkdir -m 0755 "$work/textfile"
echo "other 1" >"$work/textfile/other.prom"
# The runtime folder as systemd makes it: the service user's, mode 0755.
mkdir -m "$(setting RuntimeDirectoryMode)" "$work/run"
chown nobody "$work/run"
# The unit's paths, moved into this run's folder; an interval of a second.
local_paths() {
  sed -e "s|/usr/bin/sysinfo-report|$work/sysinfo-report|g" -e "s|/run/velmar|$work/run|g" \
    -e "s|/var/lib/prometheus/node-exporter|$work/textfile|g" -e "s|--every=60|--every=1|"
}
run_privileged() {
  local name=$1 line
  while read -r line; do
    case $line in
      +*) line=${line#+} ;;
      *) fail "$name without full privileges cannot reach the exporter's folder: $line" ;;
    esac
    # shellcheck disable=SC2086
    $line 2>>"$work/privileged.log" || fail "$name $line: $(cat "$work/privileged.log")"
  done < <(setting "$name" | local_paths)
}
start=$(setting ExecStart | local_paths)
[ -n "$start" ] || fail "the service has no ExecStart"
grep -q -- '--every=60' <<<"$(setting ExecStart)" || fail "the service does not read every 60 seconds"

run_privileged ExecStartPre
# systemd sets the allowance with every right; a root without
# CAP_SYS_RESOURCE (in a container) cannot raise it, and the run goes
# without, as the program does wherever it gets none.
allowance=(prlimit --rtprio="$rtprio")
"${allowance[@]}" true 2>/dev/null || {
  echo "note: this root cannot raise RLIMIT_RTPRIO; ExecStart runs without the allowance"
  allowance=()
}
# shellcheck disable=SC2086
(umask "$umask_value" && exec "${allowance[@]}" setpriv --reuid=nobody --regid=nogroup --clear-groups \
  --no-new-privs $start) 2>"$work/start.log" &
resident=$!
pids+=("$resident")

link=$work/textfile/velmar.prom
# seen: the inode of the file behind the link, or nothing.
seen() { stat -L -c %i "$link" 2>/dev/null; }
for _ in $(seq 300); do [ -n "$(seen)" ] && break; sleep 0.1; done
first=$(seen)
[ -n "$first" ] || die "no file behind the link within 30 s: $(cat "$work/start.log")"
if [ -L "$link" ] && [ "$(readlink "$link")" = "$work/run/velmar.prom" ]; then
  pass "the exporter's folder links to the service's file"
else
  fail "velmar.prom in the exporter's folder is no link to the runtime folder"
fi
[ "$(stat -c '%U %a' "$work/run/velmar.prom")" = "nobody 644" ] ||
  fail "the file is $(stat -c '%U %a' "$work/run/velmar.prom")"
# Replaced whole at each interval: a new file every time, each one complete.
changes=0
for _ in $(seq 60); do
  now=$(seen)
  if [ -n "$now" ] && [ "$now" != "$first" ]; then changes=$((changes + 1)); first=$now; fi
  [ "$changes" -ge 3 ] && break
  sleep 0.2
done
[ "$changes" -ge 3 ] && pass "the file is replaced at every interval" || fail "the file was replaced $changes times in 12 s"
missing=$(core_clocks_missing "$link")
[ -z "$missing" ] && pass "the file holds the core clock of every processor" ||
  fail "the file holds no core clock of processors $missing"
if out=$(setpriv --reuid=daemon --regid=daemon --clear-groups cat "$link" 2>&1) &&
  grep -q '^velmar_cpu_core_clock_hertz{cpu="[0-9]*"} [0-9]' <<<"$out" && [ "$(tail -n 1 <<<"$out" | cut -c1-7)" = velmar_ ]; then
  pass "another user reads whole metrics through the link"
else
  fail "another user reads: $(head -c 300 <<<"$out")"
fi

if command -v prometheus-node-exporter >/dev/null && command -v curl >/dev/null; then
  exporter_log=$work/exporter.log
  for _ in 1 2 3; do
    port=$((20000 + RANDOM % 40000))
    prometheus-node-exporter --web.listen-address="127.0.0.1:$port" --collector.disable-defaults \
      --collector.textfile --collector.textfile.directory="$work/textfile" >"$exporter_log" 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do curl -fsS -o "$work/exported" "http://127.0.0.1:$port/metrics" 2>/dev/null && break; sleep 0.1; done
    [ -s "$work/exported" ] && break
  done
  if grep -q '^node_textfile_scrape_error 0$' "$work/exported" && grep -q '^velmar_cpu_core_clock_hertz{' "$work/exported"; then
    pass "the node exporter reads the metrics through the link"
  else
    fail "the node exporter does not read the link: $(grep -e scrape_error -e velmar_tsc "$work/exported")"
  fi
fi

# systemctl stop: SIGTERM, then ExecStopPost.
kill -TERM "$resident"
stopped=""
for _ in $(seq 50); do kill -0 "$resident" 2>/dev/null || { stopped=yes; break; }; sleep 0.1; done
# One that does not stop is made to, and the check below fails.
[ -n "$stopped" ] || kill -KILL "$resident" 2>/dev/null
wait "$resident"
status=$?
[ -n "$stopped" ] && [ "$status" -eq 0 ] && pass "SIGTERM ends the service within 5 s, status 0" ||
  fail "after SIGTERM: stopped '${stopped:-no}', status $status: $(cat "$work/start.log")"
run_privileged ExecStopPost
[ ! -e "$link" ] && [ ! -L "$link" ] && pass "stopping takes the link away" || fail "the link is left after the stop"
[ "$(cat "$work/textfile/other.prom")" = "other 1" ] || fail "the exporter's other file changed"
left=$(ls -A "$work/run" | grep -v '^velmar.prom$')
[ -z "$left" ] && pass "no temporary file is left" || fail "left in the runtime folder: $left"
finish
