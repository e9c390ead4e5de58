#!/bin/bash
# This machine's metrics travel the way they do in use: sysinfo-report
# --prometheus writes them into a folder, the node exporter's textfile
# collector serves that folder on a loopback port beside its own processor
# figures, a Prometheus server scrapes the exporter, and its query API
# returns every processor's core clock as written, joined with node
# exporter's series of the same processor on instance and cpu. The
# OpenMetrics output (--openmetrics), this machine's and a scripted one's
# with counters, is served as application/openmetrics-text, as Prometheus
# asks for it, and scraped whole. Then the textfile is replaced by that of a
# scripted machine whose names hold quotes, backslashes, line feeds and
# bytes that are not UTF-8 (written by a unit test), and the names reach the
# query API as they were written.
#
# usage: prometheus_scrape_e2e.sh SYSINFO_REPORT UNIT_TESTS
set -u
report=$1
unit_tests=$2
for tool in prometheus prometheus-node-exporter curl ss python3; do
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
timeout 120 "$report" --prometheus --output "$work/textfile/velmar.prom" || die "sysinfo-report --prometheus failed"
timeout 120 "$report" --openmetrics --output "$work/machine.om" || die "sysinfo-report --openmetrics failed"
# The scripted machines' samples: hostile names, and counters.
mkdir "$work/samples"
VELMAR_OPENMETRICS_SAMPLES=$work/samples timeout 60 "$unit_tests" \
  --gtest_filter='OpenMetricsTest.WritesSamplesForTheRealParser' >"$work/unit.log" 2>&1 ||
  die "the unit test did not write its samples"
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
    --web.listen-address="127.0.0.1:$exporter_port" --collector.disable-defaults --collector.textfile --collector.cpu \
    --collector.textfile.directory="$work/textfile" && break
  exporter_port=""
done
[ -n "$exporter_port" ] || die "the node exporter did not start"
exported=$(curl -fsS "http://127.0.0.1:$exporter_port/metrics")
grep -q '^node_textfile_scrape_error 0$' <<<"$exported" || die "the textfile collector could not read the file"
[ "$(grep -c '^velmar_cpu_core_clock_hertz{' <<<"$exported")" -eq "$written" ] ||
  die "the exporter serves another number of core clocks than the file holds"
pass "the node exporter serves the file's metrics on 127.0.0.1:$exporter_port"

# The OpenMetrics files, each from a server of its own that answers as
# Prometheus asks.
serve() {
  local name=$1 file=$2
  python3 "$(dirname "$0")/prometheus/serve_metrics.py" "$file" "$work/$name.port" 2>"$work/$name.log" &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/$name.port" ] && return 0; sleep 0.1; done
  return 1
}
serve machine-om "$work/machine.om" || die "the OpenMetrics server did not start"
serve scripted-om "$work/samples/hostile.om" || die "the OpenMetrics server did not start"

cat >"$work/prometheus.yml" <<EOF
global:
  scrape_interval: 1s
  evaluation_interval: 1s
scrape_configs:
  - job_name: node
    static_configs:
      - targets: ['127.0.0.1:$exporter_port']
  - job_name: openmetrics
    static_configs:
      - targets: ['127.0.0.1:$(cat "$work/machine-om.port")', '127.0.0.1:$(cat "$work/scripted-om.port")']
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
query="http://127.0.0.1:$prometheus_port/api/v1/query?query=velmar_cpu_core_clock_hertz%7Bjob%3D%22node%22%7D"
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

# query PROMQL: the query API's answer, once it holds at least N results
# (the second argument), within 20 s.
query() {
  local promql=$1 least=$2 answer
  for _ in $(seq 100); do
    answer=$(curl -fsS --get --data-urlencode "query=$promql" "http://127.0.0.1:$prometheus_port/api/v1/query" 2>/dev/null)
    [ "$(grep -o '"metric":' <<<"$answer" | wc -l)" -ge "$least" ] && break
    sleep 0.2
  done
  echo "$answer"
}
# One PromQL query across both: each velmar core clock with node exporter's
# idle time of the same processor on the same instance.
joined=$(query "velmar_cpu_core_clock_hertz{job=\"node\"} * on(instance, cpu) group_left(mode) (node_cpu_seconds_total{mode=\"idle\"} * 0 + 1)" "$written")
if [ "$(grep -o '"mode":"idle"' <<<"$joined" | wc -l)" -eq "$written" ]; then
  pass "velmar's core clocks join node exporter's processor series on instance and cpu ($written processors)"
else
  fail "the join on instance and cpu gives: $joined"
fi

# OpenMetrics: asked for, served as such and read whole (a file without
# "# EOF" marks the target down).
up=$(query 'up{job="openmetrics"} == 1' 2)
[ "$(grep -o '"metric":' <<<"$up" | wc -l)" -eq 2 ] || fail "an OpenMetrics target is down: $up"
for name in machine-om scripted-om; do
  grep -q '^accept: application/openmetrics-text' "$work/$name.log" ||
    fail "Prometheus did not ask $name for OpenMetrics: $(head -n 1 "$work/$name.log")"
done
throttles=$(query 'velmar_cpu_core_throttles_total{job="openmetrics"}' 1)
grep -q '"core":"0"[^]]*"value":\[[0-9.]*,"7"\]' <<<"$throttles" ||
  fail "the OpenMetrics counter is not read as written: $throttles"
clocks=$(query "velmar_cpu_core_clock_hertz{instance=\"127.0.0.1:$(cat "$work/machine-om.port")\"}" "$written")
[ "$(grep -o '"cpu":"[0-9]*"' <<<"$clocks" | wc -l)" -eq "$written" ] ||
  fail "this machine's OpenMetrics core clocks are not all read: $clocks"
[ "$failures" -eq 0 ] && pass "Prometheus scrapes both OpenMetrics files as application/openmetrics-text, counters and all"

# The hostile names, put in place as --output does it.
cp "$work/samples/hostile.prom" "$work/textfile/.hostile"
mv -f "$work/textfile/.hostile" "$work/textfile/velmar.prom"
# In the query API's JSON: the host name HOST-"Q"\, and the adapter with its
# line feeds and the bytes FF FE read as the characters U+00FF U+00FE.
host='"hostname":"HOST-\"Q\"\\"'
adapter='"network_adapter":"Card of HOST-\"Q\"\\ at '$'\xc3\xbf\xc3\xbe''\n} 1\n# TYPE x counter"'
query="http://127.0.0.1:$prometheus_port/api/v1/query?query=velmar_machine_info%7Bjob%3D%22node%22%7D"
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
