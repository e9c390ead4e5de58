#!/bin/bash
# Flashing as the window manager records it: the GUI tests that need Qt's
# xcb platform, run on a virtual X server under openbox. Every process is
# stopped on the way out.
#
# usage: flash_window_e2e.sh GUI_TESTS
set -u

gui_tests=$1
. "$(dirname "$0")/x_session.sh"
start_x_session
XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb timeout 60 "$gui_tests" --gtest_filter="QtApplicationOnX11Test.*" \
  >"$work/gui_tests.log" 2>&1
status=$?
cat "$work/gui_tests.log"
[ "$status" -eq 0 ] || exit 1
# A skipped test here means Qt did not run on the X server.
grep -q '^\[  SKIPPED \]' "$work/gui_tests.log" && die "tests were skipped"
grep -q '^\[  PASSED  \] [1-9]' "$work/gui_tests.log" || die "no test ran"
exit 0
