#!/bin/bash
# promtool, Prometheus' own checker, accepts the metrics: those of scripted
# machines whose names hold quotes, backslashes, line feeds and bytes that
# are not UTF-8 (written by a unit test), and those of this machine.
#
# usage: openmetrics_promtool_e2e.sh UNIT_TESTS SYSINFO_REPORT
set -u
unit_tests=$1
report=$2
command -v promtool >/dev/null || { echo "SKIP: promtool is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

VELMAR_OPENMETRICS_SAMPLES=$work timeout 60 "$unit_tests" --gtest_filter='OpenMetricsTest.WritesSamplesForTheRealParser' \
  >"$work/unit.log" 2>&1 || {
  echo "FAIL: the unit test did not write its samples"
  cat "$work/unit.log"
  exit 1
}
timeout 120 "$report" --openmetrics --output "$work/machine.prom" || {
  echo "FAIL: sysinfo-report --openmetrics --output failed"
  failures=$((failures + 1))
}
timeout 120 "$report" --openmetrics --private >"$work/machine-private.prom" || {
  echo "FAIL: sysinfo-report --openmetrics --private failed"
  failures=$((failures + 1))
}

# promtool prints each lint problem and exits non-zero for a problem or a
# line it cannot parse: both count.
check() {
  local file=$1
  if out=$(promtool check metrics <"$file" 2>&1) && [ -z "$out" ]; then
    echo "ok: promtool accepts $(basename "$file")"
  else
    echo "FAIL: promtool on $(basename "$file"): $out"
    failures=$((failures + 1))
  fi
}
for file in "$work"/hostile.prom "$work"/hostile-private.prom "$work"/no-facts.prom "$work"/machine.prom \
  "$work"/machine-private.prom; do
  check "$file"
done
grep -q '^velmar_cpu_core_clock_hertz{cpu="0"} [0-9]' "$work/machine.prom" || {
  echo "FAIL: this machine's output has no core clock of processor 0"
  failures=$((failures + 1))
}
grep -q '^velmar_machine_info{hostname="<private>",' "$work/machine-private.prom" || {
  echo "FAIL: the private output shows the host name"
  failures=$((failures + 1))
}

# The checker does catch what the escaping prevents: an unescaped quote and
# a raw line feed inside a label value.
printf '# HELP broken_info x\n# TYPE broken_info gauge\nbroken_info{a="say "hi""} 1\n' >"$work/quote.prom"
printf '# HELP broken_info x\n# TYPE broken_info gauge\nbroken_info{a="two\nlines"} 1\n' >"$work/newline.prom"
for file in "$work/quote.prom" "$work/newline.prom"; do
  if promtool check metrics <"$file" >/dev/null 2>&1; then
    echo "FAIL: promtool accepts the broken $(basename "$file")"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ]
