# shellcheck shell=bash
# Sourced by the shell tests: strict mode, a scratch folder $work, and the
# ways a test records a failure, skips and finishes.
set -euo pipefail

work=$(mktemp -d)
# cleanup: run on exit before $work goes. A test that starts background
# jobs redefines it to stop them.
cleanup() { :; }
# The exit status stays the script's own: the trap does not call exit.
trap 'cleanup; rm -rf "$work"' EXIT

failures=0
# fail WHAT [DETAIL...]: says what failed, with any details on the lines
# after, and records it; the test goes on.
fail() {
  printf 'FAIL: %s\n' "$1"
  if (($# > 1)); then
    printf '%s\n' "${@:2}"
  fi
  failures=$((failures + 1))
}

# skip WHY: the test cannot run here for want of a tool, which WHY names with
# its Debian package; ctest shows 77 as skipped, and a release refuses it.
skip() {
  printf 'skipped: %s\n' "$1"
  exit 77
}

# finish OK_LINE: exits 1 if anything failed, else prints OK_LINE and exits 0.
finish() {
  if ((failures > 0)); then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "$1"
  exit 0
}
