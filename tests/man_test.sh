#!/usr/bin/env bash
# man(1) shows the manual page without a complaint.
# Usage: man_test.sh MANPAGE
# shellcheck source=init.sh
. "$(dirname "$0")/init.sh"
page=$1
if ! command -v man >/dev/null; then
  skip "man not found (Debian: man-db)"
fi
if ! err=$(LC_ALL=C MANWIDTH=80 MANPAGER=cat man -l "$page" 2>&1 >/dev/null) || [[ -n $err ]]; then
  fail "man -l complains:" "$err"
fi
# Not stopped by set -e, so that a failing man still exits 1.
text=$(LC_ALL=C MANWIDTH=80 MANPAGER=cat man -l "$page" 2>/dev/null) || fail "man -l exited $?"
if ! grep -q '^NAME' <<<"$text"; then
  fail "man -l shows no NAME section:" "$text"
fi
finish "man -l ok"
