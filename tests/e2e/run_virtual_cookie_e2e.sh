#!/bin/bash
# The virtual display's cookie is never on a command line: while
# scripts/run-virtual starts, again and again, another user's process reads
# every process's command line (/proc/*/cmdline, readable by all) as fast as
# it can, and none of the cookies the runs wrote is among what it saw.
# Needs root, to run that reader as another user (nobody); skipped otherwise.
#
# usage: run_virtual_cookie_e2e.sh [RUN_VIRTUAL]
set -u

run_virtual=${1:-"$(cd "$(dirname "$0")/../.." && pwd)/scripts/run-virtual"}
. "$(dirname "$0")/x_session.sh"
require_tools Xvfb openbox xauth setpriv perl

if [ "$(id -u)" -ne 0 ]; then
  echo "skip: needs root to read the command lines as another user"
  exit 77
fi

starts=8
pollers=()
stop_pollers() {
  local pid
  for pid in "${pollers[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  pollers=()
}
cleanup() {
  stop_pollers
  stop_all
}
trap cleanup EXIT

# Each run's program writes the cookies of its display (xauth writes them on
# its standard output) and ends, which ends the run.
cat >"$work/program" <<'EOF'
#!/bin/sh
xauth -f "$XAUTHORITY" list >>"$COOKIES"
EOF
chmod 755 "$work/program"

# The readers (two, as a short-lived process may live for a millisecond):
# every 32-digit hexadecimal word in any command line, once.
for _ in 1 2; do
  setpriv --reuid=nobody --regid=nogroup --clear-groups perl -e '
  $| = 1;
  $SIG{TERM} = sub { exit 0 };
  my (%seen, %since);
  for (my $scan = 0; ; $scan++) {
    opendir(my $proc, "/proc") or die;
    my @pids = grep { /^\d+$/ } readdir $proc;
    my %now = map { $_ => $since{$_} // $scan } @pids;
    %since = %now;
    for my $pid (@pids) {
      # New processes are read on every scan, for a while: a command line
      # is the parent'"'"'s until the process runs its program.
      next if $scan - $since{$pid} > 200 && $scan % 50;
      open(my $file, "<", "/proc/$pid/cmdline") or next;
      local $/;
      my $line = <$file>;
      next unless defined $line;
      while ($line =~ /([0-9a-f]{32})/g) { print "$1\n" unless $seen{$1}++ }
    }
  }' >>"$work/seen" &
  pollers+=($!)
done
sleep 0.5
for pid in "${pollers[@]}"; do kill -0 "$pid" 2>/dev/null || die "a reader did not start"; done

# Beside each run, a decoy as short-lived as xauth, with a known word on its
# command line, shows that the readers are fast enough to see such a process.
for n in $(seq "$starts"); do
  decoy=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  echo "$decoy" >>"$work/decoys"
  sh -c 'sleep 0.002' "$decoy"
  COOKIES="$work/cookies" timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY "$run_virtual" "$work/program" \
    >"$work/out.$n" 2>&1 || { failure_log="$work/out.$n"; die "run $n failed"; }
done
stop_pollers
failure_log="$work/out.$starts"
failure_log_name=run-virtual

cookies=$(awk '{ print $3 }' "$work/cookies" | sort -u)
[ "$(wc -l <<<"$cookies")" -eq "$starts" ] && pass "$starts runs, one cookie each" ||
  fail "the runs wrote these cookies: $(tr '\n' ' ' <<<"$cookies")"
decoys=$(sort -u "$work/seen" | grep -Fxcf "$work/decoys")
[ "$decoys" -gt 0 ] && pass "the readers saw $decoys of $starts short-lived decoys" ||
  fail "the readers saw none of $starts short-lived decoys: too slow to show anything"
caught=$(sort -u "$work/seen" | grep -Fxf <(echo "$cookies") | wc -l)
[ "$caught" -eq 0 ] && pass "another user reading every command line saw none of the $starts cookies" ||
  fail "another user read $caught of the $starts cookies from command lines"
finish
