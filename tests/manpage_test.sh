#!/usr/bin/env bash
# The manual page renders without warnings, has its sections, and quotes the
# program's error messages exactly as the program prints them.
# Usage: manpage_test.sh MANPAGE RUN_TARGET PROGRAM
#   RUN_TARGET: the build's run-target, which runs the target's programs here
set -euo pipefail
page=$1
program=("$2" "$3")
fail=0
if ! command -v groff >/dev/null; then
  echo "groff not found (Debian: apt-get install groff-base); skipped"
  exit 77
fi

warnings=$(groff -man -ww -z "$page" 2>&1) || { echo "groff failed: $warnings"; exit 1; }
if [[ -n $warnings ]]; then
  printf 'groff warns:\n%s\n' "$warnings"
  fail=1
fi

text=$(groff -man -Tascii -P-cbou "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION 'EXIT STATUS' EXAMPLES NOTES; do
  if ! grep -qx "$section" <<<"$text"; then
    echo "missing section: $section"
    fail=1
  fi
done

input_error=$(printf 'no numbers\n' | "${program[@]}" 2>&1 >/dev/null) || true
read_error=$("${program[@]}" </ 2>&1 >/dev/null) || true
write_error=$(printf '1 6\n' | "${program[@]}" 2>&1 >/dev/full) || true
for message in "$input_error" "$read_error" "$write_error"; do
  if [[ $message != rangedraw:* ]]; then
    echo "the program did not print an error message: '$message'"
    fail=1
  elif ! awk '{ sub(/^ +/, ""); print }' <<<"$text" | grep -xF -- "$message" >/dev/null; then
    echo "the page does not quote: $message"
    fail=1
  fi
done

if ((fail == 0)); then
  echo "manual page ok"
fi
exit "$fail"
