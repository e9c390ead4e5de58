#!/bin/bash
# The manual pages render without a single warning, as man shows them and as
# groff checks them, and their NAME lines can be indexed for whatis/apropos.
# At 80 columns (man with MANWIDTH=80, groff with an 80-character line) no
# line breaks a word of a command, option, name or example: neither a
# hyphenation in or beside bold or italic text, nor one after a character
# that is no letter, nor a break after a hyphen of such a word.
#
# usage: man_pages_e2e.sh PAGE...
# Exits 77 (skipped) when neither man nor groff is installed.
set -u
. "$(dirname "$0")/checks.sh"
checked=0
output=$work/output

# broken_words LINE_LENGTH PAGE: the lines of the page, set by groff at that
# line length, that end inside a word of marked-up text, each with the line
# after it. Bold and italic come from groff's overstrike output ("c\bc" and
# "_\bc").
broken_words() {
  groff -man -Tutf8 -rLL="$1" -P-c "$2" 2>/dev/null | perl -CS -e '
    # A line as (character, marked) pairs.
    sub cells {
      my @cells;
      my @chars = split //, $_[0];
      for (my $i = 0; $i < @chars; $i++) {
        if ($i + 2 < @chars && $chars[$i + 1] eq "\b") {
          push @cells, [$chars[$i + 2], 1];
          $i += 2;
          $i += 2 while $i + 2 < @chars && $chars[$i + 1] eq "\b";  # bold italic
        } else {
          push @cells, [$chars[$i], 0];
        }
      }
      return @cells;
    }
    sub plain { join "", map { $_->[0] } @_ }
    my @lines = map { chomp; [cells($_)] } <STDIN>;
    for my $n (0 .. $#lines - 1) {
      my @line = @{$lines[$n]};
      next if @line < 2;
      my ($last, $before) = @line[-1, -2];
      my ($first) = grep { $_->[0] !~ /\s/ } @{$lines[$n + 1]};
      my $hyphenated = $last->[0] eq "\x{2010}";
      my $broken = $hyphenated && ($last->[1] || $before->[1] || ($first && $first->[1]) || $before->[0] !~ /\w/);
      $broken ||= $last->[0] =~ /^[-\x{2010}\x{2212}]$/ && $last->[1];
      print plain(@line), "\n", plain(@{$lines[$n + 1]}), "\n" if $broken;
    }'
}

# check WHAT COMMAND...: runs the command and fails on anything on its error output.
check() {
  local what=$1
  shift
  checked=$((checked + 1))
  "$@" 2>"$output" >/dev/null
  local status=$?
  if [ "$status" -ne 0 ]; then
    fail "$what: exit status $status"
  elif [ -s "$output" ]; then
    fail "$what warns:"
    cat "$output"
  else
    pass "$what"
  fi
}

for page in "$@"; do
  name=$(basename "$page")
  if command -v man >/dev/null; then
    check "man $name" env MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page"
  fi
  if command -v groff >/dev/null; then
    check "groff $name" groff -man -Tutf8 -ww -z "$page"
    check "groff $name at 80 columns" groff -man -Tutf8 -rLL=80n -ww -z "$page"
    # man's 80 columns are a line of 78 characters and its margin.
    for length in 78n 80n; do
      checked=$((checked + 1))
      broken=$(broken_words "$length" "$page")
      if [ -n "$broken" ]; then
        fail "$name at a line length of $length breaks a word:"
        printf '%s\n' "$broken"
      else
        pass "$name at a line length of $length breaks no word"
      fi
    done
  fi
  if command -v lexgrog >/dev/null; then
    checked=$((checked + 1))
    if lexgrog "$page" | grep -q ": \"${name%.1} - "; then
      pass "lexgrog $name: $(lexgrog "$page")"
    else
      fail "lexgrog $name: $(lexgrog "$page")"
    fi
  fi
done

if [ "$checked" -eq 0 ]; then
  echo "skipped: neither man nor groff is installed (packages man-db, groff-base)"
  exit 77
fi
finish
