#!/bin/bash
# The monitor started without a display it can open: one line on the error
# output, status 1, no crash (an abort would be status 134).
#
# usage: no_display_e2e.sh VELMAR
set -u
velmar=$1
. "$(dirname "$0")/checks.sh"

# check NAME ENV...: runs the monitor under `env ENV...` and checks it.
check() {
  local name=$1
  shift
  local output status lines
  output=$(env "$@" timeout 20 "$velmar" 2>&1 >/dev/null)
  status=$?
  lines=$(printf '%s\n' "$output" | grep -c .)
  if [ "$status" -eq 1 ] && [ "$lines" -eq 1 ] && grep -qi display <<<"$output"; then
    pass "$name: $output"
  else
    fail "$name: status $status, $lines lines:"
    printf '%s\n' "$output"
  fi
}

check "no display set" -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
# A display number that no server listens on.
unused=4000
while [ -e "/tmp/.X11-unix/X$unused" ] || [ -e "/tmp/.X$unused-lock" ]; do unused=$((unused + 1)); done
check "display :$unused not running" -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$unused"

finish
