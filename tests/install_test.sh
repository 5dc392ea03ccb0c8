#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what lands there, and
# that the program is linked the way the build says.
# Usage: install_test.sh CMAKE BUILD_DIR LINK_KIND [EMULATOR...]
# LINK_KIND is what the build says it linked: static-pie, static-non-pie,
# static-runtime or shared. EMULATOR, for a cross build, is the command that
# runs the target's programs here.
set -euo pipefail
cmake=$1
build=$2
mode=$3
shift 3
emulator=("$@")
if ! command -v readelf >/dev/null; then
  echo "readelf not found (Debian: apt-get install binutils); skipped"
  exit 77
fi

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
# One component at a time, which leaves alone the build's
# install_manifest.txt that the README's uninstall reads: each such install
# writes install_manifest_COMPONENT.txt instead.
for component in program man; do
  "$cmake" --install "$build" --prefix "$prefix" --component "$component" >/dev/null
done
fail=0

want=$'bin/rangedraw\nshare/man/man1/rangedraw.1'
got=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [[ $got != "$want" ]]; then
  printf 'installed files:\n%s\nexpected:\n%s\n' "$got" "$want"
  fail=1
fi

program=$prefix/bin/rangedraw
if [[ ! -x $program ]]; then
  echo "bin/rangedraw is not executable"
  exit 1
fi

# The installed program works on its own, with an empty environment too
# (both sides lose the final newline).
expected="Enter two integers: $(printf 'Random # = 4\n%.0s' {1..9})"
for env in "env" "env -i"; do
  out=$(printf '4 4\n' | $env "${emulator[@]}" "$program")
  if [[ $out != "$expected" ]]; then
    printf 'installed program, run with %s, printed:\n%s\n' "$env" "$out"
    fail=1
  fi
done

elf=$(LC_ALL=C readelf -hld "$program")
needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$elf")
interp=$(grep -c 'INTERP' <<<"$elf" || true)
pie=$(grep -cE 'Type: +DYN' <<<"$elf" || true)
problem=
case $mode in
  static-pie | static-non-pie)
    ((interp == 0)) || problem="it asks for a dynamic loader"
    [[ -z $needed ]] || problem="it needs shared libraries"
    if [[ $mode == static-pie ]]; then
      # Still position-independent, so it keeps address-space randomisation.
      ((pie == 1)) || problem="it is not position-independent"
    else
      ((pie == 0)) || problem="it is position-independent, which a non-PIE link does not make"
    fi
    ;;
  static-runtime)
    grep -qE '^libc\.so' <<<"$needed" || problem="it does not need the shared C library"
    ! grep -qE '^lib(stdc\+\+|gcc_s)\.so' <<<"$needed" || problem="it needs the shared C++ runtime"
    ;;
  shared)
    grep -qE '^libstdc\+\+\.so' <<<"$needed" || problem="it does not need libstdc++"
    ;;
  *)
    echo "unknown link mode: $mode"
    exit 2
    ;;
esac
if [[ -n $problem ]]; then
  printf 'linked %s, yet %s; NEEDED:\n%s\n' "$mode" "$problem" "$needed"
  fail=1
fi

if ((fail == 0)); then
  echo "install ok ($mode): $(tr '\n' ' ' <<<"$got")"
fi
exit "$fail"
