#!/bin/bash
# The sources where GCC 12 reports -Wrestrict inside the standard library's
# string code compile at -O3 without a warning, with the project's own
# warning options and its first include; and the warning still stops an
# overlapping copy in the project's code.
#
# usage: optimised_warnings_e2e.sh COMPILER SOURCE_DIR OPTION...
# The options are the project's compile options ("SHELL:" options split at
# blanks, as CMake does).
set -u
compiler=$1
source_dir=$2
shift 2
options=()
for option in "$@"; do
  if [[ $option == SHELL:* ]]; then
    read -r -a words <<<"${option#SHELL:}"
    options+=("${words[@]}")
  else
    options+=("$option")
  fi
done
. "$(dirname "$0")/checks.sh"

# compile SOURCE OPTION...: compiles at -O3 as the Release build does, with
# warnings as errors; its messages land in $work/messages.
compile() {
  local source=$1
  shift
  "$compiler" -std=c++20 -O3 -DNDEBUG -I"$source_dir" "$@" -Werror -c "$source" -o "$work/out.o" \
    >"$work/messages" 2>&1
}

for source in platform/runtime/format.cpp platform/runtime/date_time_text.cpp sysinfo/duration_text.cpp; do
  if compile "$source_dir/$source" "${options[@]}" && [ ! -s "$work/messages" ]; then
    pass "$source compiles at -O3 without a warning"
  else
    fail "$source at -O3:"
    cat "$work/messages"
  fi
done

# Without the first include the compiler's false positive shows, so the
# sources above do meet it (a newer compiler may have lost it: only noted).
if [[ " ${options[*]} " == *" -include "* ]]; then
  without=()
  for ((i = 0; i < ${#options[@]}; i++)); do
    if [ "${options[i]}" = -include ]; then
      i=$((i + 1))
    else
      without+=("${options[i]}")
    fi
  done
  if compile "$source_dir/platform/runtime/format.cpp" "${without[@]}"; then
    echo "note: without the first include format.cpp compiles cleanly too"
  else
    pass "without the first include the false positive shows: $(grep -c 'restrict' "$work/messages") lines"
  fi
fi

# GCC stops an overlapping copy it can see; clang has no such warning.
if "$compiler" -dM -E -x c++ /dev/null | grep -q __clang__; then
  finish
  exit
fi

cat >"$work/overlap.cpp" <<'EOF'
#include <cstring>
void Shift(char* text) { std::memcpy(text, text + 1, 4); }
EOF
if compile "$work/overlap.cpp" "${options[@]}"; then
  fail "an overlapping memcpy compiles without -Wrestrict stopping it"
elif grep -q 'Werror=restrict' "$work/messages"; then
  pass "-Wrestrict still stops an overlapping memcpy"
else
  fail "the overlapping memcpy failed for another reason:"
  cat "$work/messages"
fi
finish
