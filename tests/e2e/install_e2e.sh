#!/bin/bash
# `cmake --install` of a build tree puts both programs, their manual pages,
# the desktop entry and its icon under the prefix.
#
# usage: install_e2e.sh BUILD_DIR
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

timeout 60 cmake --install "$build" --prefix "$prefix" >/dev/null || {
  echo "FAIL: cmake --install failed"
  exit 1
}
failures=0
for file in bin/velmar bin/sysinfo-report share/man/man1/velmar.1 share/man/man1/sysinfo-report.1 \
  share/applications/velmar.desktop share/icons/hicolor/scalable/apps/velmar.svg; do
  if [ -s "$prefix/$file" ]; then echo "ok: $file"; else echo "FAIL: $file is missing" && failures=$((failures + 1)); fi
done
for program in bin/velmar bin/sysinfo-report; do
  [ -x "$prefix/$program" ] || { echo "FAIL: $program is not executable" && failures=$((failures + 1)); }
done
entry="$prefix/share/applications/velmar.desktop"
for line in "Type=Application" "Name=Velmar" "Exec=velmar" "Icon=velmar" "Terminal=false"; do
  grep -qx "$line" "$entry" 2>/dev/null || { echo "FAIL: the desktop entry lacks $line" && failures=$((failures + 1)); }
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || failures=$((failures + 1))
fi
for page in velmar sysinfo-report; do
  head -n 1 "$prefix/share/man/man1/$page.1" 2>/dev/null | grep -q '^\.TH ' || {
    echo "FAIL: $page.1 is no manual page" && failures=$((failures + 1))
  }
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/velmar.svg" || {
  echo "FAIL: the icon is no SVG picture" && failures=$((failures + 1))
}
[ "$failures" -eq 0 ]
