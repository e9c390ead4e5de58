#!/bin/bash
# scripts/compare-output: a build against itself gives the same output once
# what varies between runs is masked, on this machine and every recorded
# machine; a changed value, a changed name and a missing machine are each
# reported as a difference, with status 1.
#
# usage: compare_output_e2e.sh SCRIPT BUILD_DIR
set -u
script=$1
build=$2
. "$(dirname "$0")/checks.sh"

before=$work/before
if ! "$script" --capture "$before" "$build" >/dev/null; then die "--capture failed"; fi
[ -s "$before/this-machine/plain.txt" ] || die "--capture saved no plain report of this machine"
machines=$(ls -d "$before"/recorded-*/ 2>/dev/null | wc -l)
[ "$machines" -ge 1 ] || die "--capture saved no recorded machine"
pass "--capture saved this machine and $machines recorded machines"

# A second run of the same build, compared with the first.
if "$script" "$before" "$build" >"$work/out" 2>&1; then
  pass "the same build twice gives the same output ($(tail -1 "$work/out"))"
else
  fail "the same build twice differs:"; cat "$work/out"
fi

# compare_changed WHAT FILE SED_EXPRESSION EXPECTED_LINE: a copy of the
# capture with FILE changed differs, and the difference shows EXPECTED_LINE.
compare_changed() {
  local changed=$work/changed
  rm -rf "$changed"
  cp -r "$before" "$changed"
  sed -i "$3" "$changed/$2"
  "$script" "$changed" "$before" >"$work/out" 2>&1
  local status=$?
  if [ "$status" -eq 1 ] && grep -qF -- "$4" "$work/out"; then
    pass "$1 is reported"
  else
    fail "$1: status $status, output:"; cat "$work/out"
  fi
}
compare_changed "a changed value on this machine" this-machine/plain.txt 's/^cpuNumber: .*/cpuNumber: 999/' "-cpuNumber: 999"
compare_changed "a renamed property on this machine" this-machine/json.txt 's/"osUser"/"osUserName"/' '-  "osUserName"'
compare_changed "a changed metric of a recorded machine" recorded-laptop-intel/openmetrics.txt \
  's/^velmar_memory_physical_total_bytes .*/velmar_memory_physical_total_bytes 1/' "-velmar_memory_physical_total_bytes 1"
compare_changed "a varying figure with another name" this-machine/plain.txt 's/^cpuSpeed:/cpuSpeedMHz:/' "-cpuSpeedMHz:"

rm -rf "$work/changed" && cp -r "$before" "$work/changed" && rm -rf "$work/changed/recorded-minimal-vm"
"$script" "$work/changed" "$before" >"$work/out" 2>&1
status=$?
if [ "$status" -eq 1 ] && grep -qF "recorded-minimal-vm: only in after" "$work/out"; then
  pass "a machine on one side only is reported"
else
  fail "a machine on one side only: status $status"; cat "$work/out"
fi
finish
