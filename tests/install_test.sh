#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what lands there.
# Usage: install_test.sh CMAKE BUILD_DIR STATIC_RUNTIME(0|1)
set -euo pipefail
cmake=$1
build=$2
static=$3

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
fail=0

want=$'bin/rangedraw\nshare/man/man1/rangedraw.1'
got=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [[ $got != "$want" ]]; then
  printf 'installed files:\n%s\nexpected:\n%s\n' "$got" "$want"
  fail=1
fi

if [[ ! -x $prefix/bin/rangedraw ]]; then
  echo "bin/rangedraw is not executable"
  exit 1
fi

# The installed program works on its own (both sides lose the final newline).
out=$(printf '4 4\n' | "$prefix/bin/rangedraw")
expected="Enter two integers: $(printf 'Random # = 4\n%.0s' {1..9})"
if [[ $out != "$expected" ]]; then
  printf 'installed program printed:\n%s\n' "$out"
  fail=1
fi

# With the static runtime, the program must not need the shared C++ runtime.
needed=$(LC_ALL=C readelf -d "$prefix/bin/rangedraw" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [[ $static == 1 ]] && grep -qE '^lib(stdc\+\+|gcc_s)\.so' <<<"$needed"; then
  printf 'static runtime asked for, yet it needs:\n%s\n' "$needed"
  fail=1
fi
if [[ $static == 0 ]] && ! grep -qE '^libstdc\+\+\.so' <<<"$needed"; then
  printf 'shared runtime asked for, yet it does not need libstdc++:\n%s\n' "$needed"
  fail=1
fi

if command -v man >/dev/null; then
  if ! err=$(LC_ALL=C MANWIDTH=80 MANPAGER=cat man -l "$prefix/share/man/man1/rangedraw.1" 2>&1 >/dev/null) || [[ -n $err ]]; then
    printf 'man -l complains:\n%s\n' "$err"
    fail=1
  fi
fi

if ((fail == 0)); then
  echo "install ok: $(tr '\n' ' ' <<<"$got")"
fi
exit "$fail"
