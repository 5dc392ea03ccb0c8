#!/usr/bin/env bash
# RANGEDRAW_LINK=static decides between a static PIE, a static non-PIE and
# (unless RANGEDRAW_LINK_STRICT is on) static-runtime from two link checks.
# Each case configures this project afresh with the checks' results already
# in the cache, as a toolchain that fails them would leave them, and looks at
# what configure did.
# Usage: link_strict_test.sh CMAKE SOURCE_DIR CXX_COMPILER
set -euo pipefail
cmake=$1
source=$2
cxx=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# check NAME STRICT STATIC_PIE STATIC_NON_PIE WANT_STATUS WANT_TEXT
check() {
  local name=$1 strict=$2 pie=$3 non_pie=$4 want_status=$5 want_text=$6
  local status=0 out
  out=$("$cmake" -S "$source" -B "$work/$name" -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_TESTING=OFF \
    -DRANGEDRAW_LINK=static -DRANGEDRAW_LINK_STRICT="$strict" \
    -DRANGEDRAW_HAVE_STATIC_PIE="$pie" -DRANGEDRAW_HAVE_STATIC_NON_PIE="$non_pie" \
    -DRANGEDRAW_HAVE_PACK_RELATIVE_RELOCS=0 2>&1) ||
    status=$?
  if (((status == 0) != (want_status == 0))); then
    printf '%s: configure exited %d, expected %d; it printed:\n%s\n' "$name" "$status" \
      "$want_status" "$out"
    fail=1
  # CMake wraps its messages: compare with the line breaks taken out.
  elif ! tr -s ' \n' '  ' <<<"$out" | grep -qF -- "$want_text"; then
    printf '%s: configure did not say "%s"; it printed:\n%s\n' "$name" "$want_text" "$out"
    fail=1
  fi
}

check strict_stops ON 0 0 1 "RANGEDRAW_LINK_STRICT is on, but this toolchain cannot link a static"
check falls_back OFF 0 0 0 "rangedraw: linking static-runtime"
check non_pie_is_static_enough ON 0 1 0 "rangedraw: linking static-non-pie"
check static_pie_first ON 1 1 0 "rangedraw: linking static-pie"

if ((fail == 0)); then
  echo "link mode choice ok"
fi
exit "$fail"
