#!/bin/bash
# The report tool short of memory: run under ever larger address-space limits
# (ulimit -v), from one too small to load it up to the first that lets it
# finish, every run ends with a failure status and a line on the standard
# error, never with a signal or a core dump, and at least one says
# "sysinfo-report: out of memory".
#
# usage: report_out_of_memory_e2e.sh SYSINFO_REPORT
set -u

tool=$1
. "$(dirname "$0")/checks.sh"
ulimit -c 0

out_of_memory=0
finished=""
# The band between the loader's failing and the report's finishing is a few
# hundred KiB wide, so the steps are small; the runs below it end at once.
for ((limit = 8000; limit <= 400000; limit += 64)); do
  status=$(run_limited "$limit" 30 "$tool")
  last=$(tail -n1 "$work/err")
  if [ "$status" -eq 0 ]; then
    finished=$limit
    break
  fi
  # 127 is the dynamic loader's own line, for a library it cannot map; a
  # library may write a line of its own before the tool's.
  if [ "$status" -ne 1 ] && [ "$status" -ne 127 ]; then
    fail "at $limit KiB the tool ended with status $status: $(tr '\n' '|' <"$work/err")"
  elif grep -q -e 'terminate called' -e 'Aborted' "$work/err"; then
    fail "at $limit KiB the runtime aborted: $(tr '\n' '|' <"$work/err")"
  elif [ "$status" -eq 1 ] && [ "$last" != "sysinfo-report: out of memory" ]; then
    fail "at $limit KiB the last line is not the tool's: $last"
  fi
  if [ "$last" = "sysinfo-report: out of memory" ]; then
    out_of_memory=$((out_of_memory + 1))
    echo "$limit KiB: status $status: $last"
  fi
done
[ -n "$finished" ] && pass "the report finishes from $finished KiB of address space" || fail "the report never finished"
[ "$out_of_memory" -gt 0 ] && pass "$out_of_memory limits ended it with \"sysinfo-report: out of memory\"" ||
  fail "no limit ended it with \"sysinfo-report: out of memory\""
failure_log="$work/err"
failure_log_name=sysinfo-report
finish
