#!/bin/bash
# The monitor and the report tool with a print server that takes every
# connection and never answers (a real cupsd of the script's own, stopped
# with SIGSTOP), and with the worst files the user's own environment can name
# for the system libraries: FIFOs as the time zone, a locale's settings and
# the CUPS client settings. The monitor's window appears and it ticks; the
# report finishes with every property. Every process is stopped on the way
# out.
#
# Qt itself reads the locale files (setlocale) and the X authority file (the
# X connection) before the monitor's own code runs: with FIFOs as every
# locale file LOCPATH supplies the monitor still ticks, in the system's
# locale; with an X authority file that is no regular file it ends at once
# with one line and status 1.
#
# usage: hostile_hosts_e2e.sh VELMAR SYSINFO_REPORT
set -u

velmar=$1
tool=$2
. "$(dirname "$0")/x_session.sh"
require_tools xdotool xmessage xprop
cupsd=/usr/sbin/cupsd
[ -x "$cupsd" ] || die "$cupsd is not installed (package cups-daemon)"

# --- a stalled print server on a socket in the private work folder ---
cups="$work/cups"
mkdir -p "$cups"/{spool,cache,state,log}
cat >"$cups/cupsd.conf" <<EOF
Listen $cups/cups.sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
EOF
cat >"$cups/cups-files.conf" <<EOF
ServerRoot $cups
RequestRoot $cups/spool
TempDir $cups/spool
CacheDir $cups/cache
StateDir $cups/state
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
SystemGroup root
EOF
"$cupsd" -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" >"$cups/log/cupsd.out" 2>&1 &
cupsd_pid=$!
pids+=($cupsd_pid)
wait_for 15 test -S "$cups/cups.sock" || die "cupsd did not listen: $(cat "$cups/log/cupsd.out" "$cups/log/error_log" 2>/dev/null)"
kill -STOP "$cupsd_pid"
# A stopped server is let go on before it is stopped for good.
trap 'kill -CONT "$cupsd_pid" 2>/dev/null; stop_all; remove_extra' EXIT

# --- the worst files of the user's own environment ---
hostile="$work/hostile"
mkdir -p "$hostile/home/.cups" "$hostile/locales/xx_XX.UTF-8"
for fifo in zone home/.cups/client.conf home/.cups/lpoptions locales/xx_XX.UTF-8/LC_TIME authority; do
  mkfifo "$hostile/$fifo"
done

# Every locale file a folder in LOCPATH could supply, and an X authority file
# in a home folder, as FIFOs.
mkdir -p "$hostile/fifo-locales/xx_XX.UTF-8/LC_MESSAGES" "$hostile/fifo-home"
for category in LC_CTYPE LC_NUMERIC LC_TIME LC_COLLATE LC_MONETARY LC_PAPER LC_NAME LC_ADDRESS LC_TELEPHONE \
  LC_MEASUREMENT LC_IDENTIFICATION LC_MESSAGES/SYS_LC_MESSAGES; do
  mkfifo "$hostile/fifo-locales/xx_XX.UTF-8/$category"
done
mkfifo "$hostile/fifo-home/.Xauthority"

start_x_session
start_other_window

# monitor_ticks WHAT ASSIGNMENTS...: the monitor started with the
# assignments (env's own, "-u NAME" first among them) shows its window, and,
# in the background, its reading in the title, tick after tick; then it is
# stopped.
monitor_ticks() {
  local what=$1
  shift
  monitor_runner=(env "$@")
  start_monitor "$velmar"
  pass "$what: the window appears after $startup_ms ms"
  timeout 5 xdotool windowactivate --sync "$other" >/dev/null 2>&1 || fail "$what: could not activate the other window"
  reading() { [[ "$(title_of "$monitor")" =~ ^CPU\ [0-9]+\ Mhz$ ]]; }
  if wait_for 5 reading; then
    pass "$what: it ticks: '$(title_of "$monitor")'"
  else
    fail "$what: no reading in the title: '$(title_of "$monitor")'"
  fi
  kill "$velmar_pid"
  wait "$velmar_pid" 2>/dev/null
}

# monitor_refuses WHAT ASSIGNMENTS...: the monitor started with the
# assignments (env's own, "-u NAME" first among them) ends within 10 s with
# status 1 and one line about the X authority file.
monitor_refuses() {
  local what=$1 started status
  shift
  started=$(now)
  timeout 10 env "$@" "$velmar" >"$work/refused.log" 2>&1
  status=$?
  if [ "$status" -eq 1 ] && [ "$(wc -l <"$work/refused.log")" -eq 1 ] &&
    grep -q '^velmar: the X authority file .* is not a regular file$' "$work/refused.log"; then
    pass "$what: the monitor ends in $(elapsed_ms "$started") ms: $(cat "$work/refused.log")"
  else
    fail "$what: the monitor ended with status $status: $(tr '\n' '|' <"$work/refused.log")"
  fi
}

# report_finishes WHAT ASSIGNMENTS...: the report with the assignments
# finishes within 30 s with every property, the printer empty.
report_finishes() {
  local what=$1 started
  shift
  started=$(now)
  env "$@" timeout 30 "$tool" >"$work/report" 2>"$work/report.err"
  local status=$?
  if [ "$status" -eq 0 ] && grep -q '^dbBDEVersion:' "$work/report" && grep -qx 'prnName: ' "$work/report"; then
    pass "$what: the report finishes in $(elapsed_ms "$started") ms"
  else
    fail "$what: the report ended with status $status: $(tr '\n' '|' <"$work/report.err")"
  fi
}

stalled=(CUPS_SERVER="$cups/cups.sock")
worst=(TZ=":$hostile/zone" HOME="$hostile/home")
monitor_ticks "a stalled print server" "${stalled[@]}"
monitor_ticks "a FIFO as the time zone and the CUPS settings" "${worst[@]}"
monitor_ticks "FIFOs as every locale file LOCPATH supplies" LOCPATH="$hostile/fifo-locales" LC_ALL=xx_XX.UTF-8
monitor_ticks "FIFOs as the locale files LANG names in LOCPATH" -u LC_ALL LOCPATH="$hostile/fifo-locales" \
  LANG=xx_XX.UTF-8
monitor_refuses "a FIFO as XAUTHORITY" XAUTHORITY="$hostile/authority"
monitor_refuses "a device as XAUTHORITY" XAUTHORITY=/dev/zero
monitor_refuses "a FIFO as .Xauthority in the home folder" -u XAUTHORITY HOME="$hostile/fifo-home"
report_finishes "a stalled print server" "${stalled[@]}"
report_finishes "FIFOs as the time zone, locale, CUPS settings and X authority" "${worst[@]}" \
  LOCPATH="$hostile/locales" LC_ALL=xx_XX.UTF-8 XAUTHORITY="$hostile/authority"
finish
