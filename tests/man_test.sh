#!/usr/bin/env bash
# man(1) shows the manual page without a complaint.
# Usage: man_test.sh MANPAGE
set -euo pipefail
page=$1
if ! command -v man >/dev/null; then
  echo "man not found (Debian: apt-get install man-db); skipped"
  exit 77
fi
if ! err=$(LC_ALL=C MANWIDTH=80 MANPAGER=cat man -l "$page" 2>&1 >/dev/null) || [[ -n $err ]]; then
  printf 'man -l complains:\n%s\n' "$err"
  exit 1
fi
text=$(LC_ALL=C MANWIDTH=80 MANPAGER=cat man -l "$page" 2>/dev/null)
if ! grep -q '^NAME' <<<"$text"; then
  printf 'man -l shows no NAME section:\n%s\n' "$text"
  exit 1
fi
echo "man -l ok"
