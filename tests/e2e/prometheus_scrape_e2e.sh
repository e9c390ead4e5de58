#!/bin/bash
# This machine's metrics travel the way they do in use: sysinfo-report
# writes them into a folder, the node exporter's textfile collector serves
# that folder on a loopback port, a Prometheus server scrapes the exporter,
# and its query API returns every processor's core clock as written. Then
# the file is replaced by that of a scripted machine whose names hold
# quotes, backslashes, line feeds and bytes that are not UTF-8 (written by a
# unit test), and the names reach the query API as they were written.
#
# usage: prometheus_scrape_e2e.sh SYSINFO_REPORT UNIT_TESTS
set -u
report=$1
unit_tests=$2
for tool in prometheus prometheus-node-exporter curl ss; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (scripts/setup installs it)"; exit 77; }
done
# The private folder (mode 0700) keeps the data and the configuration ours.
. "$(dirname "$0")/checks.sh"
stop_grace=50
trap 'exit 1' INT TERM HUP
# Every server's log, as it is not known which one failed.
die() {
  echo "FAIL: $*"
  for log in "$work"/*.log; do [ -s "$log" ] && sed "s|^|$(basename "$log" .log): |" "$log" | tail -n 20; done
  exit 1
}

mkdir "$work/textfile"
timeout 120 "$report" --openmetrics --output "$work/textfile/velmar.prom" || die "sysinfo-report --openmetrics failed"
written=$(grep -c '^velmar_cpu_core_clock_hertz{' "$work/textfile/velmar.prom")
[ "$written" -gt 0 ] || die "this machine's metrics hold no core clock"

# A port nobody listens on; should another program take it before the
# server does, the server fails to start and the next port is tried.
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    ss -Htln "sport = :$port" | grep -q . || { echo "$port"; return; }
  done
}
# start NAME URL COMMAND...: starts COMMAND, which listens on the port in
# URL, and waits until URL answers.
start() {
  local name=$1 url=$2
  shift 2
  "$@" >"$work/$name.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 150); do
    curl -fsS -o /dev/null "$url" 2>/dev/null && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

for _ in 1 2 3; do
  exporter_port=$(free_port)
  start exporter "http://127.0.0.1:$exporter_port/metrics" prometheus-node-exporter \
    --web.listen-address="127.0.0.1:$exporter_port" --collector.disable-defaults --collector.textfile \
    --collector.textfile.directory="$work/textfile" && break
  exporter_port=""
done
[ -n "$exporter_port" ] || die "the node exporter did not start"
exported=$(curl -fsS "http://127.0.0.1:$exporter_port/metrics")
grep -q '^node_textfile_scrape_error 0$' <<<"$exported" || die "the textfile collector could not read the file"
[ "$(grep -c '^velmar_cpu_core_clock_hertz{' <<<"$exported")" -eq "$written" ] ||
  die "the exporter serves another number of core clocks than the file holds"
pass "the node exporter serves the file's metrics on 127.0.0.1:$exporter_port"

cat >"$work/prometheus.yml" <<EOF
global:
  scrape_interval: 1s
  evaluation_interval: 1s
scrape_configs:
  - job_name: node
    static_configs:
      - targets: ['127.0.0.1:$exporter_port']
EOF
for _ in 1 2 3; do
  prometheus_port=$(free_port)
  start prometheus "http://127.0.0.1:$prometheus_port/-/ready" prometheus --config.file="$work/prometheus.yml" \
    --storage.tsdb.path="$work/data" --web.listen-address="127.0.0.1:$prometheus_port" && break
  prometheus_port=""
done
[ -n "$prometheus_port" ] || die "Prometheus did not start"
pass "Prometheus runs on 127.0.0.1:$prometheus_port"

# The query API's answer: one series for each processor the file names,
# from this exporter, each with the value written.
query="http://127.0.0.1:$prometheus_port/api/v1/query?query=velmar_cpu_core_clock_hertz"
answer=""
for _ in $(seq 150); do
  answer=$(curl -fsS "$query" 2>/dev/null)
  [ "$(grep -o '"cpu":"[0-9]*"' <<<"$answer" | wc -l)" -eq "$written" ] && break
  sleep 0.2
done
[ "$(grep -o '"cpu":"[0-9]*"' <<<"$answer" | wc -l)" -eq "$written" ] ||
  die "the query API returns no core clock for every processor: $answer"
grep -q "\"instance\":\"127.0.0.1:$exporter_port\"" <<<"$answer" || die "the series are not from the exporter: $answer"
while read -r cpu value; do
  grep -q "\"cpu\":\"$cpu\"[^]]*\"value\":\[[0-9.]*,\"$value\"\]" <<<"$answer" ||
    fail "processor $cpu's core clock is not $value in $answer"
done < <(sed -n 's/^velmar_cpu_core_clock_hertz{cpu="\([0-9]*\)"} \(.*\)$/\1 \2/p' "$work/textfile/velmar.prom")
[ "$failures" -eq 0 ] && pass "the query API returns the core clock of all $written processors as written"

# The hostile names, put in place as --output does it.
mkdir "$work/samples"
VELMAR_OPENMETRICS_SAMPLES=$work/samples timeout 60 "$unit_tests" \
  --gtest_filter='OpenMetricsTest.WritesSamplesForTheRealParser' >"$work/unit.log" 2>&1 ||
  die "the unit test did not write its samples"
cp "$work/samples/hostile.prom" "$work/textfile/.hostile"
mv -f "$work/textfile/.hostile" "$work/textfile/velmar.prom"
# In the query API's JSON: the host name HOST-"Q"\, and the adapter with its
# line feeds and the bytes FF FE read as the characters U+00FF U+00FE.
host='"hostname":"HOST-\"Q\"\\"'
adapter='"network_adapter":"Card of HOST-\"Q\"\\ at '$'\xc3\xbf\xc3\xbe''\n} 1\n# TYPE x counter"'
query="http://127.0.0.1:$prometheus_port/api/v1/query?query=velmar_machine_info"
for _ in $(seq 100); do
  answer=$(curl -fsS "$query" 2>/dev/null)
  grep -qF "$host" <<<"$answer" && break
  sleep 0.2
done
# The system's name with its tab, carriage return and U+0001, which the
# format lets through as they are.
os='"os":"Debian \"bookworm\"\nup=1\\n '$'\xc3\xa9''t'$'\xc3\xa9'' '$'\xc3\xa9''\t\r\u0001."'
if grep -qF "$host" <<<"$answer" && grep -qF "$adapter" <<<"$answer" && grep -qF "$os" <<<"$answer"; then
  pass "the hostile names reach the query API as written"
else
  fail "the hostile names are not in the query API's answer: $answer"
fi
grep -q '^node_textfile_scrape_error 0$' <<<"$(curl -fsS "http://127.0.0.1:$exporter_port/metrics")" ||
  fail "the textfile collector could not read the hostile file"
finish
