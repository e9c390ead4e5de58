#!/bin/bash
# `cmake --install --strip` of a build tree puts both programs, stripped of
# their debug information as a distribution installs them, their manual
# pages, the desktop entry and its icon, the AppStream description, the
# metrics service, the example alerting rules and the copyright
# file under the prefix.
#
# usage: install_e2e.sh BUILD_DIR
set -u
build=$1
. "$(dirname "$0")/checks.sh"
prefix=$work

timeout 60 cmake --install "$build" --prefix "$prefix" --strip >/dev/null || die "cmake --install failed"
for file in bin/velmar bin/sysinfo-report share/man/man1/velmar.1 share/man/man1/sysinfo-report.1 \
  share/applications/velmar.desktop share/icons/hicolor/scalable/apps/velmar.svg \
  share/metainfo/org.velmar.velmar.metainfo.xml lib/systemd/system/velmar-metrics.service \
  share/doc/velmar/examples/velmar-alerts.yml share/doc/velmar/copyright; do
  if [ -s "$prefix/$file" ]; then pass "$file"; else fail "$file is missing"; fi
done
for program in bin/velmar bin/sysinfo-report; do
  [ -x "$prefix/$program" ] || fail "$program is not executable"
  # Stripped: no debug information and no symbol table.
  if readelf -S "$prefix/$program" 2>/dev/null | grep -qE '\.debug_|\.symtab'; then
    fail "$program is installed with debug information or symbols"
  fi
done
entry="$prefix/share/applications/velmar.desktop"
for line in "Type=Application" "Name=Velmar" "Exec=velmar" "Icon=velmar" "Terminal=false"; do
  grep -qx "$line" "$entry" 2>/dev/null || fail "the desktop entry lacks $line"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate does not accept the desktop entry"
fi
for page in velmar sysinfo-report; do
  head -n 1 "$prefix/share/man/man1/$page.1" 2>/dev/null | grep -q '^\.TH ' ||
    fail "$page.1 is no manual page"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/velmar.svg" || {
  echo "FAIL: the icon is no SVG picture" && failures=$((failures + 1))
}
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/org.velmar.velmar.metainfo.xml" >/dev/null ||
    fail "appstreamcli does not accept the metainfo file"
fi
if command -v promtool >/dev/null; then
  promtool check rules "$prefix/share/doc/velmar/examples/velmar-alerts.yml" >/dev/null ||
    fail "promtool does not accept the alerting rules"
fi
if command -v systemd-analyze >/dev/null; then
  # The units name the program by its system path, which this prefix is not.
  out=$(systemd-analyze verify "$prefix/lib/systemd/system/velmar-metrics.service" 2>&1 | grep -v -e 'is not executable' -e "Command 'man ")
  [ -z "$out" ] || fail "systemd-analyze verify: $out"
fi
finish
