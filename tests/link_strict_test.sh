#!/usr/bin/env bash
# How configure picks the link mode: static is a static PIE, else a static
# non-PIE, else static-runtime, else shared, each checked by a link and a
# run; RANGEDRAW_LINK_STRICT stops at the first fall-back instead, saying
# which static library is missing. Each case configures this project afresh
# with a compiler that cannot find the libraries of its row (and fails any
# link that needs them), or with link checks' results already in the cache,
# as a toolchain that fails them would leave them. A check that a case
# needs to pass is in its cache, so that a case's outcome does not depend on
# the libraries this machine has. The cases configure side by side.
# Usage: link_strict_test.sh CMAKE SOURCE_DIR CXX_COMPILER
# shellcheck source=init.sh
. "$(dirname "$0")/init.sh"
cmake=$1
source=$2
cxx=$3

# However the script ends, no configure it started outlives it: init.sh's
# exit trap calls cleanup. Only jobs still running are stopped: the pid of
# one that has ended may be another process's by then.
# shellcheck disable=SC2317
cleanup() {
  local running
  running=$(jobs -pr)
  # shellcheck disable=SC2086 # one pid a word
  [[ -z $running ]] || kill $running 2>/dev/null || true
  wait
}

# name | RANGEDRAW_LINK | RANGEDRAW_LINK_STRICT | the libraries the compiler
# cannot find | link checks' results in the cache (RANGEDRAW_HAVE_...) |
# configure succeeds | what configure says, each part in that order
cases=(
  "strict_stops|static|ON|-|STATIC_PIE=0 STATIC_NON_PIE=0|no|RANGEDRAW_LINK_STRICT is on, but this toolchain cannot link a static"
  "falls_back|static|OFF|-|STATIC_PIE=0 STATIC_NON_PIE=0 STATIC_RUNTIME=1|yes|linking static-runtime instead|rangedraw: linking static-runtime"
  "non_pie_is_static_enough|static|ON|-|STATIC_PIE=0 STATIC_NON_PIE=1|yes|rangedraw: linking static-non-pie"
  "static_pie_first|static|ON|-|STATIC_PIE=1 STATIC_NON_PIE=1|yes|rangedraw: linking static-pie"
  "no_libc_a|static|OFF|libc.a|STATIC_RUNTIME=1|yes|finds no libc.a|linking static-runtime instead|rangedraw: linking static-runtime"
  "no_static_libraries|static|OFF|libc.a libstdc++.a|-|yes|finds no libc.a, no libstdc++.a; linking static-runtime|finds no libstdc++.a; linking shared instead|rangedraw: linking shared"
  "no_static_libraries_strict|static|ON|libc.a libstdc++.a|-|no|STRICT is on, but|finds no libc.a, no libstdc++.a; configure stops"
  "runtime_falls_back|static-runtime|OFF|libstdc++.a|-|yes|finds no libstdc++.a; linking shared instead|rangedraw: linking shared"
  "runtime_strict_stops|static-runtime|ON|libstdc++.a|-|no|STRICT is on, but|finds no libstdc++.a; configure stops"
  "shared_checked|shared|ON|-|SHARED=0|no|cannot link a C++ program that runs"
)

# wrapper DIR LIBRARY...: writes DIR/c++, the compiler as a toolchain
# without those static libraries shows it: it does not find them, and a link
# that would need them fails as ld does.
wrapper() {
  local dir=$1
  shift
  mkdir -p "$dir"
  {
    echo '#!/usr/bin/env bash'
    printf 'missing=(%s)\n' "$*"
    printf 'cxx=%q\n' "$cxx"
    cat <<'EOF'
for arg; do
  case $arg in
    -print-file-name=*)
      for library in "${missing[@]}"; do
        if [[ $arg == "-print-file-name=$library" ]]; then
          echo "$library"
          exit 0
        fi
      done
      ;;
    -static | -static-pie) needs="${missing[*]}" ;;
    -static-libstdc++) [[ " ${missing[*]} " != *" libstdc++.a "* ]] || needs=libstdc++.a ;;
  esac
done
if [[ -n ${needs-} ]]; then
  echo "ld: cannot find $needs" >&2
  exit 1
fi
exec "$cxx" "$@"
EOF
  } >"$dir/c++"
  chmod +x "$dir/c++"
}

# configured NAME CMAKE-ARGUMENT...: configures, its output in NAME.out and
# its status in NAME.status, written by the job itself, as wait by pid may
# report another process's (tests/hardening_flags_test.sh says why).
configured() {
  local name=$1 status=0
  shift
  "$cmake" --no-warn-unused-cli "$@" >"$work/$name.out" 2>&1 || status=$?
  echo "$status" >"$work/$name.status"
}

for line in "${cases[@]}"; do
  IFS='|' read -r name link strict missing cached _ <<<"$line"
  compiler=$cxx
  if [[ $missing != - ]]; then
    # shellcheck disable=SC2086 # one library a word
    wrapper "$work/$name-compiler" $missing
    compiler=$work/$name-compiler/c++
  fi
  cache=()
  if [[ $cached != - ]]; then
    for setting in $cached; do
      cache+=("-DRANGEDRAW_HAVE_$setting")
    done
  fi
  configured "$name" -S "$source" -B "$work/$name" -DCMAKE_CXX_COMPILER="$compiler" \
    -DBUILD_TESTING=OFF -DRANGEDRAW_LINK="$link" -DRANGEDRAW_LINK_STRICT="$strict" \
    "${cache[@]}" -DRANGEDRAW_HAVE_PACK_RELATIVE_RELOCS=0 &
done
wait

for line in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$line"
  name=${fields[0]}
  succeeds=${fields[5]}
  status=$(cat "$work/$name.status" 2>/dev/null) || status="without a status"
  out=$(<"$work/$name.out")
  # CMake wraps its messages: compare with the line breaks taken out.
  said=$(tr -s ' \n' '  ' <<<"$out")
  if { [[ $succeeds == yes && $status != 0 ]]; } || { [[ $succeeds == no && $status != [1-9]* ]]; }; then
    fail "$name: configure exited $status; it printed:" "$out"
    continue
  fi
  # Each part after the one before it.
  for want in "${fields[@]:6}"; do
    rest=${said#*"$want"}
    if [[ $rest == "$said" ]]; then
      fail "$name: configure did not say \"$want\" (after what came before); it printed:" "$out"
      break
    fi
    said=$rest
  done
done
finish "link mode choice ok"
