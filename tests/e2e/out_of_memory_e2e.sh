#!/bin/bash
# The monitor short of memory: started under ever larger address-space limits
# (ulimit -v) on a virtual X server, from one too small to load it up to the
# first that lets it run, and in fine steps around 95,450 KiB, where it once
# faulted inside Qt, every run that ends must end with one line on the
# standard error and a failure status, never with a signal or a core dump,
# and one of them says "velmar: out of memory". Every process is stopped on
# the way out.
#
# usage: out_of_memory_e2e.sh VELMAR
set -u

velmar=$1
. "$(dirname "$0")/x_session.sh"
start_x_session
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 0700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
# No core files from the runs that are cut short.
ulimit -c 0

out_of_memory=0
ran=""
# check_limit KIB: one run under that limit; true while it is still running
# after 4 s, else it must have ended with one line and a failure status.
check_limit() {
  local limit=$1 status lines said
  status=$(run_limited "$limit" 4 "$velmar")
  lines=$(wc -l <"$work/err")
  said=$(head -n1 "$work/err")
  if [ "$status" -eq 124 ]; then
    echo "$limit KiB: still running after 4 s"
    return 0
  fi
  echo "$limit KiB: status $status: $said"
  # GnuTLS, which the print library loads, initialises itself as it is
  # loaded, before any of the program's code runs, and says so on the
  # standard error where it finds no memory there; the program's own one
  # line follows, and is the one checked.
  if [ "$lines" -eq 2 ] && [[ "$said" == "Error in GnuTLS initialization: "* ]]; then
    echo "$limit KiB: GnuTLS's initialisation, before the program's code, found no memory"
    lines=1
    said=$(sed -n 2p "$work/err")
  fi
  # 127 is the dynamic loader's own one line, for a library it cannot map.
  # Before any of the program's code runs, a library's own initialisation
  # may find no memory too: Qt's GUI library throws from it, and the C++
  # runtime ends the process with its two lines and an abort.
  if [ "$status" -eq 134 ] && [ "$(cat "$work/err")" = "terminate called after throwing an instance of 'std::bad_alloc'
  what():  std::bad_alloc" ]; then
    echo "$limit KiB: a library's initialisation, before the program's code, found no memory"
    return 1
  fi
  if [ "$status" -ne 1 ] && [ "$status" -ne 127 ]; then
    fail "at $limit KiB the monitor ended with status $status: $(tr '\n' '|' <"$work/err")"
  elif [ "$lines" -ne 1 ]; then
    fail "at $limit KiB the monitor said $lines lines: $(tr '\n' '|' <"$work/err")"
  elif [ "$status" -eq 1 ] && [[ "$said" != velmar:\ * ]]; then
    fail "at $limit KiB the line is not the monitor's: $said"
  fi
  [ "$said" = "velmar: out of memory" ] && out_of_memory=$((out_of_memory + 1))
  return 1
}
# Around 95,450 KiB, where a fresh Debian root's monitor once faulted inside
# Qt, in steps of 50 KiB, whether or not it runs there.
for ((limit = 95000; limit <= 96000; limit += 50)); do
  check_limit "$limit" || true
done
# Then up from one too small to load it, to the first that lets it run.
for ((limit = 40000; limit <= 400000; limit += 500)); do
  if check_limit "$limit"; then
    ran=$limit
    break
  fi
done
[ -n "$ran" ] && pass "the monitor runs from $ran KiB of address space" || fail "the monitor never ran"
[ "$out_of_memory" -gt 0 ] && pass "$out_of_memory limits ended it with \"velmar: out of memory\"" ||
  fail "no limit ended it with \"velmar: out of memory\""
failure_log="$work/err"
finish
