#!/usr/bin/env bash
# RANGEDRAW_LINK=static decides between a static PIE, a static non-PIE and
# (unless RANGEDRAW_LINK_STRICT is on) static-runtime from two link checks.
# Each case configures this project afresh with the checks' results already
# in the cache, as a toolchain that fails them would leave them, and looks at
# what configure did. The cases configure side by side.
# Usage: link_strict_test.sh CMAKE SOURCE_DIR CXX_COMPILER
# shellcheck source=init.sh
. "$(dirname "$0")/init.sh"
cmake=$1
source=$2
cxx=$3

pids=()
# However the script ends, no configure it started outlives it: init.sh's
# exit trap calls cleanup.
# shellcheck disable=SC2317
cleanup() {
  kill "${pids[@]}" 2>/dev/null || true
  wait
}

# name, RANGEDRAW_LINK_STRICT, static PIE links, static non-PIE links,
# configure succeeds, what configure says
cases=(
  "strict_stops ON 0 0 no RANGEDRAW_LINK_STRICT is on, but this toolchain cannot link a static"
  "falls_back OFF 0 0 yes rangedraw: linking static-runtime"
  "non_pie_is_static_enough ON 0 1 yes rangedraw: linking static-non-pie"
  "static_pie_first ON 1 1 yes rangedraw: linking static-pie"
)

for line in "${cases[@]}"; do
  read -r name strict pie non_pie _ _ <<<"$line"
  "$cmake" --no-warn-unused-cli -S "$source" -B "$work/$name" -DCMAKE_CXX_COMPILER="$cxx" \
    -DBUILD_TESTING=OFF \
    -DRANGEDRAW_LINK=static -DRANGEDRAW_LINK_STRICT="$strict" \
    -DRANGEDRAW_HAVE_STATIC_PIE="$pie" -DRANGEDRAW_HAVE_STATIC_NON_PIE="$non_pie" \
    -DRANGEDRAW_HAVE_PACK_RELATIVE_RELOCS=0 >"$work/$name.out" 2>&1 &
  pids+=($!)
done

for i in "${!cases[@]}"; do
  read -r name _ _ _ succeeds want_text <<<"${cases[$i]}"
  status=0
  wait "${pids[$i]}" || status=$?
  out=$(<"$work/$name.out")
  if { [[ $succeeds == yes ]] && ((status != 0)); } || { [[ $succeeds == no ]] && ((status == 0)); }; then
    fail "$name: configure exited $status; it printed:" "$out"
  # CMake wraps its messages: compare with the line breaks taken out.
  # grep reads all of it (no -q), so tr is never cut off by a closed pipe.
  elif ! tr -s ' \n' '  ' <<<"$out" | grep -F -- "$want_text" >/dev/null; then
    fail "$name: configure did not say \"$want_text\"; it printed:" "$out"
  fi
done
# All reaped: nothing left for the clean-up to stop.
pids=()

finish "link mode choice ok"
