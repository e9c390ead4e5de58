#!/bin/bash
# The manual pages render without a single warning, as man shows them and as
# groff checks them, and their NAME lines can be indexed for whatis/apropos.
#
# usage: man_pages_e2e.sh PAGE...
# Exits 77 (skipped) when neither man nor groff is installed.
set -u
failures=0
checked=0
output=$(mktemp)
trap 'rm -f "$output"' EXIT

# check WHAT COMMAND...: runs the command and fails on anything on its error output.
check() {
  local what=$1
  shift
  checked=$((checked + 1))
  if ! "$@" 2>"$output" >/dev/null; then
    echo "FAIL: $what: exit status $?"
    failures=$((failures + 1))
  elif [ -s "$output" ]; then
    echo "FAIL: $what warns:"
    cat "$output"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

for page in "$@"; do
  name=$(basename "$page")
  if command -v man >/dev/null; then
    check "man $name" env MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page"
  fi
  if command -v groff >/dev/null; then
    check "groff $name" groff -man -Tutf8 -ww -z "$page"
  fi
  if command -v lexgrog >/dev/null; then
    checked=$((checked + 1))
    if lexgrog "$page" | grep -q ": \"${name%.1} - "; then
      echo "ok: lexgrog $name: $(lexgrog "$page")"
    else
      echo "FAIL: lexgrog $name: $(lexgrog "$page")"
      failures=$((failures + 1))
    fi
  fi
done

if [ "$checked" -eq 0 ]; then
  echo "skipped: neither man nor groff is installed (packages man-db, groff-base)"
  exit 77
fi
[ "$failures" -eq 0 ]
