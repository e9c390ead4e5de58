#!/bin/bash
# --output onto what is no file, with nodes and links of the script's own:
# a character device node (the null device's numbers) and a FIFO with a
# reader are written through and stay what they were; a FIFO without a
# reader fails at once; a link to the program's own standard output prints
# the report there; a block device node, a socket and a link to a device are
# refused with status 2 and stay as they were; a link to a regular file is
# still replaced, not followed. Making device nodes needs root.
#
# usage: output_devices_e2e.sh SYSINFO_REPORT
set -u

report=$1
. "$(dirname "$0")/checks.sh"
require_tools mknod python3 timeout
if [ "$(id -u)" -ne 0 ] || ! mknod "$work/probe" c 1 3 2>/dev/null; then
  echo "SKIP: making device nodes needs root"
  exit 77
fi
rm -f "$work/probe"

# kind PATH: the file's kind and, for a device, its numbers.
kind() { stat -c '%F %t:%T' "$1"; }

# run PATH: the report, written to PATH; status in $status.
run() {
  timeout 60 "$report" --json --output "$1" >"$work/out" 2>"$work/err"
  status=$?
}

# A character device node with the null device's numbers: written through.
mknod "$work/null" c 1 3
before=$(kind "$work/null")
run "$work/null"
[ "$status" -eq 0 ] && [ "$(kind "$work/null")" = "$before" ] && [ ! -s "$work/out" ] &&
  pass "a character device is written through and stays one" ||
  fail "a character device: status $status, now '$(kind "$work/null")', stderr '$(cat "$work/err")'"

# A FIFO with a reader: the reader gets the whole report.
mkfifo "$work/fifo"
cat "$work/fifo" >"$work/fifo.read" &
reader=$!
# The reader is waiting in its open of the FIFO before the report opens it.
wait_for 10 grep -qx wait_for_partner "/proc/$reader/wchan" || fail "the FIFO's reader did not start"
run "$work/fifo"
wait "$reader"
[ "$status" -eq 0 ] && [ -p "$work/fifo" ] && python3 -m json.tool "$work/fifo.read" >/dev/null 2>&1 &&
  pass "a FIFO with a reader gets the whole report and stays a FIFO" ||
  fail "a FIFO with a reader: status $status, stderr '$(cat "$work/err")'"

# A FIFO without a reader: refused at once rather than waited on.
start=$(now)
run "$work/fifo"
took=$(elapsed_ms "$start")
[ "$status" -eq 2 ] && [ -p "$work/fifo" ] && [ -s "$work/err" ] &&
  pass "a FIFO without a reader is refused after ${took} ms" ||
  fail "a FIFO without a reader: status $status after ${took} ms, stderr '$(cat "$work/err")'"

# A link of the script's own to the program's standard output, which is a
# regular file here: the report goes there, the link stays.
ln -s /proc/self/fd/1 "$work/stdout"
timeout 60 "$report" --json --output "$work/stdout" >"$work/out" 2>"$work/err"
status=$?
[ "$status" -eq 0 ] && [ -L "$work/stdout" ] && python3 -m json.tool "$work/out" >/dev/null 2>&1 &&
  pass "a link to standard output prints the report there and stays a link" ||
  fail "a link to standard output: status $status, stderr '$(cat "$work/err")'"
# ... and as a pipe.
timeout 60 "$report" --json --output "$work/stdout" 2>"$work/err" | python3 -m json.tool >/dev/null 2>&1
statuses=("${PIPESTATUS[@]}")
[ "${statuses[0]}" -eq 0 ] && [ "${statuses[1]}" -eq 0 ] && [ -L "$work/stdout" ] &&
  pass "a link to standard output as a pipe" ||
  fail "a link to standard output as a pipe: statuses ${statuses[*]}, stderr '$(cat "$work/err")'"

# Refused, and left as they were: a block device node (a loop device's
# numbers), a socket, a link to a character device.
mknod "$work/disk" b 7 250
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$work/socket"
ln -s "$work/null" "$work/null-link"
for target in disk socket null-link; do
  before=$(kind "$work/$target")
  run "$work/$target"
  [ "$status" -eq 2 ] && [ "$(kind "$work/$target")" = "$before" ] && [ -s "$work/err" ] &&
    pass "$target is refused and left alone: $(cat "$work/err")" ||
    fail "$target: status $status, now '$(kind "$work/$target")', stderr '$(cat "$work/err")'"
done
[ "$(readlink "$work/null-link")" = "$work/null" ] || fail "the link to a device changed"

# A link to a regular file is still replaced, its target kept.
echo keep >"$work/elsewhere"
ln -s "$work/elsewhere" "$work/report.json"
run "$work/report.json"
[ "$status" -eq 0 ] && [ ! -L "$work/report.json" ] && [ "$(cat "$work/elsewhere")" = keep ] &&
  python3 -m json.tool "$work/report.json" >/dev/null 2>&1 &&
  pass "a link to a regular file is replaced, not followed" ||
  fail "a link to a regular file: status $status, stderr '$(cat "$work/err")'"

left=$(find "$work" -name '.*.??????')
[ -z "$left" ] || fail "temporary files were left: $left"
finish
