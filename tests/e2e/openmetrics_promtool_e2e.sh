#!/bin/bash
# promtool, Prometheus' own checker, accepts the metrics in the text format
# it reads (--prometheus): those of scripted machines whose names hold
# quotes, backslashes, line feeds and bytes that are not UTF-8 (written by a
# unit test), and those of this machine. OpenMetrics (--openmetrics), which
# promtool does not read, is scraped by the real server in
# prometheus_scrape_e2e.sh; here it is only checked to end as it must. And
# --output puts the file in place whole, with mode 0644, beside the
# folder's other files; where it cannot, the old file stays and the exit
# status says so.
#
# usage: openmetrics_promtool_e2e.sh UNIT_TESTS SYSINFO_REPORT
set -u
unit_tests=$1
report=$2
command -v promtool >/dev/null || { echo "SKIP: promtool is not installed"; exit 77; }
. "$(dirname "$0")/checks.sh"

VELMAR_OPENMETRICS_SAMPLES=$work timeout 60 "$unit_tests" --gtest_filter='OpenMetricsTest.WritesSamplesForTheRealParser' \
  >"$work/unit.log" 2>&1 || {
  failure_log="$work/unit.log" failure_log_name=unit_tests
  die "the unit test did not write its samples"
}
echo "old" >"$work/machine.prom"
chmod 0600 "$work/machine.prom"
echo "other" >"$work/other.prom"
timeout 120 "$report" --prometheus --output "$work/machine.prom" ||
  fail "sysinfo-report --prometheus --output failed"
timeout 120 "$report" --prometheus --private >"$work/machine-private.prom" ||
  fail "sysinfo-report --prometheus --private failed"

# promtool prints each lint problem and exits non-zero for a problem or a
# line it cannot parse: both count.
check() {
  local file=$1
  if out=$(promtool check metrics <"$file" 2>&1) && [ -z "$out" ]; then
    pass "promtool accepts $(basename "$file")"
  else
    fail "promtool on $(basename "$file"): $out"
  fi
}
for file in "$work"/hostile.prom "$work"/hostile-private.prom "$work"/no-facts.prom "$work"/machine.prom \
  "$work"/machine-private.prom; do
  check "$file"
done
timeout 120 "$report" --openmetrics >"$work/machine.om" || fail "sysinfo-report --openmetrics failed"
[ "$(tail -n 1 "$work/machine.om")" = "# EOF" ] || fail "the OpenMetrics output does not end with # EOF"
grep -q '^# TYPE velmar_machine info$' "$work/machine.om" || fail "the OpenMetrics output has no info family"
missing=$(core_clocks_missing "$work/machine.prom")
[ -z "$missing" ] || fail "this machine's output has no core clock of processors $missing"
grep -q '^velmar_machine_info{hostname="<private>",' "$work/machine-private.prom" ||
  fail "the private output shows the host name"

[ "$(stat -c %a "$work/machine.prom")" = 644 ] ||
  fail "--output leaves mode $(stat -c %a "$work/machine.prom")"
[ "$(cat "$work/other.prom")" = other ] || fail "--output changed another file"
left=$(find "$work" -maxdepth 1 -name '.machine.prom.*')
[ -z "$left" ] || fail "--output left $left"

# Where the file cannot be put in place: a missing folder, a folder in the
# file's place. The old content stays, the status is 1 and the reason is
# on the standard error.
mkdir "$work/taken"
echo "keep" >"$work/taken/inside"
for target in "$work/missing/velmar.prom" "$work/taken"; do
  timeout 120 "$report" --prometheus --output "$target" >"$work/out" 2>"$work/err"
  status=$?
  if [ "$status" -ne 1 ] || [ ! -s "$work/err" ] || [ -s "$work/out" ]; then
    fail "--output $target: status $status, stderr '$(cat "$work/err")'"
  fi
done
[ "$(cat "$work/taken/inside")" = keep ] && [ ! -e "$work/missing" ] ||
  fail "a failed --output changed the folder"
left=$(find "$work" -maxdepth 2 -name '.velmar.prom.*' -o -maxdepth 2 -name '.taken.*')
[ -z "$left" ] || fail "a failed --output left $left"
# Options that exclude each other or lack their value are usage errors.
for arguments in "--json --openmetrics" "--json --prometheus" "--prometheus --openmetrics" "--prometheus --output"; do
  # shellcheck disable=SC2086
  timeout 30 "$report" $arguments >/dev/null 2>&1
  status=$?
  [ "$status" -eq 2 ] || fail "$arguments exits with status $status"
done

# The checker does catch what the escaping prevents: an unescaped quote and
# a raw line feed inside a label value.
printf '# HELP broken_info x\n# TYPE broken_info gauge\nbroken_info{a="say "hi""} 1\n' >"$work/quote.prom"
printf '# HELP broken_info x\n# TYPE broken_info gauge\nbroken_info{a="two\nlines"} 1\n' >"$work/newline.prom"
for file in "$work/quote.prom" "$work/newline.prom"; do
  if promtool check metrics <"$file" >/dev/null 2>&1; then
    fail "promtool accepts the broken $(basename "$file")"
  fi
done
finish
