#!/usr/bin/env bash
# The manual page renders without warnings, has its sections, and quotes the
# program's error messages exactly as the program prints them.
# Usage: manpage_test.sh MANPAGE RUN_TARGET PROGRAM
#   RUN_TARGET: the build's run-target, which runs the target's programs here
# shellcheck source=init.sh
. "$(dirname "$0")/init.sh"
page=$1
program=("$2" "$3")
if ! command -v groff >/dev/null; then
  skip "groff not found (Debian: groff-base)"
fi

if ! warnings=$(groff -man -ww -z "$page" 2>&1); then
  fail "groff failed:" "$warnings"
  # Nothing more to read from a page groff cannot render.
  exit 1
fi
if [[ -n $warnings ]]; then
  fail "groff warns:" "$warnings"
fi

text=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION 'EXIT STATUS' EXAMPLES NOTES; do
  if ! grep -qx "$section" <<<"$text"; then
    fail "missing section: $section"
  fi
done

input_error=$(printf 'no numbers\n' | "${program[@]}" 2>&1 >/dev/null) || true
read_error=$("${program[@]}" </ 2>&1 >/dev/null) || true
write_error=$(printf '1 6\n' | "${program[@]}" 2>&1 >/dev/full) || true
for message in "$input_error" "$read_error" "$write_error"; do
  if [[ $message != rangedraw:* ]]; then
    fail "the program did not print an error message: '$message'"
  elif ! awk '{ sub(/^ +/, ""); print }' <<<"$text" | grep -xF -- "$message" >/dev/null; then
    fail "man/rangedraw.1.in, the manual page, does not quote: $message"
  fi
done

finish "manual page ok"
