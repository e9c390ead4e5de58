#!/bin/bash
# promtool, Prometheus' own checker, accepts the metrics: those of scripted
# machines whose names hold quotes, backslashes, line feeds and bytes that
# are not UTF-8 (written by a unit test), and those of this machine. And
# --output puts the file in place whole, with mode 0644, beside the
# folder's other files; where it cannot, the old file stays and the exit
# status says so.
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
echo "old" >"$work/machine.prom"
chmod 0600 "$work/machine.prom"
echo "other" >"$work/other.prom"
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

[ "$(stat -c %a "$work/machine.prom")" = 644 ] || {
  echo "FAIL: --output leaves mode $(stat -c %a "$work/machine.prom")"
  failures=$((failures + 1))
}
[ "$(cat "$work/other.prom")" = other ] || { echo "FAIL: --output changed another file" && failures=$((failures + 1)); }
left=$(find "$work" -maxdepth 1 -name '.machine.prom.*')
[ -z "$left" ] || { echo "FAIL: --output left $left" && failures=$((failures + 1)); }

# Where the file cannot be put in place: a missing folder, a folder in the
# file's place. The old content stays, the status is 1 and the reason is
# on the standard error.
mkdir "$work/taken"
echo "keep" >"$work/taken/inside"
for target in "$work/missing/velmar.prom" "$work/taken"; do
  timeout 120 "$report" --openmetrics --output "$target" >"$work/out" 2>"$work/err"
  status=$?
  if [ "$status" -ne 1 ] || [ ! -s "$work/err" ] || [ -s "$work/out" ]; then
    echo "FAIL: --output $target: status $status, stderr '$(cat "$work/err")'"
    failures=$((failures + 1))
  fi
done
[ "$(cat "$work/taken/inside")" = keep ] && [ ! -e "$work/missing" ] || {
  echo "FAIL: a failed --output changed the folder"
  failures=$((failures + 1))
}
left=$(find "$work" -maxdepth 2 -name '.velmar.prom.*' -o -maxdepth 2 -name '.taken.*')
[ -z "$left" ] || { echo "FAIL: a failed --output left $left" && failures=$((failures + 1)); }
# Options that exclude each other or lack their value are usage errors.
for arguments in "--json --openmetrics" "--openmetrics --output"; do
  # shellcheck disable=SC2086
  timeout 30 "$report" $arguments >/dev/null 2>&1
  status=$?
  [ "$status" -eq 2 ] || { echo "FAIL: $arguments exits with status $status" && failures=$((failures + 1)); }
done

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
