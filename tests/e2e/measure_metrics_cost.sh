#!/bin/bash
# Prints what the metrics cost the processor and memory, the resident mode
# beside the one-shot runs a timer would start: the resident process
# (--every INTERVAL) over SECONDS of wall time after its first write, its
# processor time from /proc/PID/schedstat (nanoseconds) and its resident
# memory; then RUNS one-shot runs of the same output, each one's processor
# time and peak memory, and what either costs over an hour of readings
# every INTERVAL seconds and, for the one-shot, every 5 minutes as the old
# timer ran it. A measurement, not a test: it takes a little over SECONDS.
#
# usage: measure_metrics_cost.sh SYSINFO_REPORT [SECONDS [INTERVAL [RUNS]]]
#        (defaults 600, 60 and 5)
set -u
report=$1
seconds=${2:-600}
interval=${3:-60}
runs=${4:-5}
command -v python3 >/dev/null || { echo "python3 is needed to measure the one-shot runs" >&2; exit 1; }
. "$(dirname "$0")/checks.sh"
output=$work/velmar.prom

"$report" --prometheus --every="$interval" --output="$output" 2>"$work/resident.log" &
resident=$!
pids+=("$resident")
for _ in $(seq 300); do [ -s "$output" ] && break; sleep 0.1; done
[ -s "$output" ] || die "the resident process wrote nothing: $(cat "$work/resident.log")"
cpu_ns() { awk '{ print $1 }' "/proc/$resident/schedstat"; }
memory() { awk -v name="$1" '$1 == name ":" { print $2 }' "/proc/$resident/status"; }
start_ns=$(cpu_ns)
start_rss=$(memory VmRSS)
wall_start=$(date +%s%N)
sleep "$seconds"
end_ns=$(cpu_ns)
wall_ns=$(($(date +%s%N) - wall_start))
end_rss=$(memory VmRSS)
peak=$(memory VmHWM)
kill -0 "$resident" 2>/dev/null || die "the resident process ended during the measurement"
kill -TERM "$resident"
wait "$resident"

# The one-shot runs, each measured by the kernel's accounting of its child.
oneshot=$(python3 - "$report" "$work/oneshot.prom" "$runs" <<'PY'
import resource, subprocess, sys
report, output, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
seconds, peak = [], 0
for _ in range(runs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run([report, "--prometheus", "--output=" + output], check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    seconds.append(after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime)
    peak = max(peak, after.ru_maxrss)
seconds.sort()
print("%.4f %d" % (seconds[len(seconds) // 2], peak))
PY
) || die "the one-shot runs failed"
read -r oneshot_seconds oneshot_peak <<<"$oneshot"

awk -v cpu=$((end_ns - start_ns)) -v wall="$wall_ns" -v every="$interval" -v rss0="$start_rss" -v rss1="$end_rss" \
  -v peak="$peak" -v once="$oneshot_seconds" -v oncepeak="$oneshot_peak" -v runs="$runs" 'BEGIN {
  share = cpu / wall * 100
  printf "resident (--every %d): %.3f s of processor time over %.1f s, %.1f ms a reading\n", every, cpu / 1e9, wall / 1e9, cpu / 1e6 / (wall / 1e9 / every)
  printf "resident: %.4f %% of a core; memory %d kB resident at the start, %d kB at the end, %d kB at most\n", share, rss0, rss1, peak
  printf "one-shot (median of %d): %.3f s of processor time a run, %d kB at most\n", runs, once, oncepeak
  printf "one-shot every %d s: %.4f %% of a core; every 300 s (the old timer): %.4f %% of a core\n", every, once / every * 100, once / 300 * 100
  printf "over an hour of readings every %d s: resident %.2f s, one-shot %.1f s of processor time\n", every, share / 100 * 3600, once * 3600 / every
}'
