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
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# compile SOURCE OPTION...: compiles at -O3 as the Release build does, with
# warnings as errors; its messages land in $scratch/messages.
compile() {
  local source=$1
  shift
  "$compiler" -std=c++20 -O3 -DNDEBUG -I"$source_dir" "$@" -Werror -c "$source" -o "$scratch/out.o" \
    >"$scratch/messages" 2>&1
}

for source in platform/runtime/format.cpp platform/runtime/date_time_text.cpp sysinfo/duration_text.cpp; do
  if compile "$source_dir/$source" "${options[@]}" && [ ! -s "$scratch/messages" ]; then
    echo "ok: $source compiles at -O3 without a warning"
  else
    echo "FAIL: $source at -O3:"
    cat "$scratch/messages"
    failures=$((failures + 1))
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
    echo "ok: without the first include the false positive shows: $(grep -c 'restrict' "$scratch/messages") lines"
  fi
fi

# GCC stops an overlapping copy it can see; clang has no such warning.
if "$compiler" -dM -E -x c++ /dev/null | grep -q __clang__; then
  [ "$failures" -eq 0 ]
  exit
fi

cat >"$scratch/overlap.cpp" <<'EOF'
#include <cstring>
void Shift(char* text) { std::memcpy(text, text + 1, 4); }
EOF
if compile "$scratch/overlap.cpp" "${options[@]}"; then
  echo "FAIL: an overlapping memcpy compiles without -Wrestrict stopping it"
  failures=$((failures + 1))
elif grep -q 'Werror=restrict' "$scratch/messages"; then
  echo "ok: -Wrestrict still stops an overlapping memcpy"
else
  echo "FAIL: the overlapping memcpy failed for another reason:"
  cat "$scratch/messages"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ]
