#!/bin/bash
# The report tool's options on this machine: help and version texts, write
# failures, usage errors, --output's two forms, and a private report in which neither this
# machine's names nor its addresses are left.
#
# usage: report_tool_e2e.sh SYSINFO_REPORT VERSION
set -u
tool=$1
version=$2
. "$(dirname "$0")/checks.sh"
out=$work/out
err=$work/err

# run ARGS...: runs the tool, its output in $out and $err, its status in $status.
run() {
  timeout 60 "$tool" "$@" >"$out" 2>"$err"
  status=$?
}

run --help
if [ "$status" -eq 0 ] && [ ! -s "$err" ]; then pass "--help exits 0"; else fail "--help: status $status"; fi
for option in --json --private --help -h --version; do
  grep -q -- "$option\b" "$out" || fail "the usage does not list $option"
done
run -h
cmp -s <("$tool" --help) "$out" || fail "-h prints other than --help"

run --version
if [ "$status" -eq 0 ] && [ "$(cat "$out")" = "sysinfo-report $version" ]; then
  pass "--version prints sysinfo-report $version"
else
  fail "--version: status $status, printed '$(cat "$out")'"
fi

# Every output to a full device: the write fails, and so must the tool.
for args in --help -h --version "" --json "--private --json"; do
  # shellcheck disable=SC2086
  timeout 60 "$tool" $args >/dev/full 2>/dev/null
  status=$?
  if [ "$status" -ne 0 ]; then pass "'$args' to /dev/full exits $status"; else fail "'$args' to /dev/full exits 0"; fi
done

# Usage errors: status 2, nothing on the standard output, and two lines on
# the standard error, what is wrong and where to read more.
pointer="Try 'sysinfo-report --help' for more information."
while IFS='|' read -r args said; do
  # shellcheck disable=SC2086
  run $args
  if [ "$status" -eq 2 ] && [ ! -s "$out" ] && [ "$(wc -l <"$err")" -eq 2 ] &&
    [ "$(head -n 1 "$err")" = "sysinfo-report: $said" ] && [ "$(tail -n 1 "$err")" = "$pointer" ]; then
    pass "'$args' exits 2 saying: $said"
  else
    fail "'$args': status $status, stdout $(wc -c <"$out") bytes, stderr: $(cat "$err")"
  fi
done <<'EOF'
--bogus|unknown option '--bogus'
-x|unknown option '-x'
--JSON|unknown option '--JSON'
extra|unexpected argument 'extra'
--json --bogus|unknown option '--bogus'
--help --bogus|unknown option '--bogus'
--output|option '--output' needs an argument
--json --output|option '--output' needs an argument
--json --openmetrics|--json and --openmetrics exclude each other
--every=60 --prometheus|--every needs --output FILE to write to
EOF

# --output takes its file after "=" or as the next word.
for form in "--output=$work/a.txt" "--output $work/b.txt" "--out=$work/c.txt"; do
  # shellcheck disable=SC2086
  run --json $form
  file=${form#*[= ]}
  if [ "$status" -eq 0 ] && [ ! -s "$out" ] && jq -e .cpuSpeed "$file" >/dev/null 2>&1; then
    pass "--json $form writes the report to the file"
  else
    fail "--json $form: status $status, $(cat "$err")"
  fi
done

# The private reports against the full one and this machine's own tools.
full=$("$tool")
address=$(sed -n 's/^cmpIPAddress: //p' <<<"$full")
secrets=("$(hostname)" "$(id -un)")
[ -n "$address" ] && secrets+=("$address")
# shellcheck disable=SC2207
secrets+=($(hostname -I 2>/dev/null))
echo "checking for: ${secrets[*]}"

for args in --private "--private --json" "--json --private"; do
  # shellcheck disable=SC2086
  run $args
  [ "$status" -eq 0 ] || fail "'$args': status $status"
  # What is left once every mark is taken out.
  left=$(sed 's/<private>//g' "$out")
  leaks=0
  for secret in "${secrets[@]}"; do
    if grep -qF -- "$secret" <<<"$left"; then
      fail "'$args' shows '$secret':"
      grep -F -- "$secret" <<<"$left"
      leaks=$((leaks + 1))
    fi
  done
  [ "$leaks" -eq 0 ] && pass "'$args' shows neither names nor addresses"
done

run --private
[ "$(wc -l <"$out")" -eq "$(wc -l <<<"$full")" ] || fail "the private report has another number of lines"
for name in cmpName osUser dskSerialNumber; do
  grep -qx "$name: <private>" "$out" || fail "the private report does not hide $name: $(grep "^$name:" "$out")"
done
grep -qx "dskSign: C" "$out" || fail "the private report lacks dskSign: C"
# The 78 published properties come first; a blank line sets the further facts apart.
[ "$(sed -n '78{s/:.*//;p}' <<<"$full")" = "dbBDEVersion" ] && [ -z "$(sed -n 79p <<<"$full")" ] &&
  grep -q '^cpu[0-9]*CoreClockMHz: [0-9]' <<<"$full" ||
  fail "the report's published part is not apart from its further facts: $(sed -n '77,81p' <<<"$full")"
if command -v jq >/dev/null; then
  # json_holds FILTER: whether $out is one JSON value for which FILTER is
  # true (jq -e alone passes an empty output).
  json_holds() { jq -e -s "length == 1 and (.[0] | $1)" "$out" >/dev/null; }
  run --private --json
  if json_holds '.cmpName == "<private>" and .dskSerialNumber == "<private>" and (.cpuType | type) == "number"'; then
    pass "the private JSON report is JSON, the serial number a string"
  else
    fail "the private JSON report: $(head -c 300 "$out")"
  fi
  run --json
  if json_holds '(keys_unsorted | length) == 79 and (keys_unsorted | .[77]) == "dbBDEVersion" and
      (keys_unsorted | last) == "facts" and (.facts.processors | type) == "array"'; then
    pass "the JSON report's further facts are its last member"
  else
    fail "the JSON report's further facts: $(tail -c 300 "$out")"
  fi
fi

finish
