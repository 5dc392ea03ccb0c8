#!/usr/bin/env bash
# Installs the Windows build into a fresh prefix and checks what lands
# there, that the installed program runs, and that it needs no DLL beyond
# Windows' own and keeps address-space randomisation and DEP.
# Usage: install_windows_test.sh CMAKE BUILD_DIR OBJDUMP EMULATOR...
set -euo pipefail
cmake=$1
build=$2
objdump=$3
shift 3
emulator=("$@")

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
# One component at a time, which leaves alone the build's
# install_manifest.txt that the README's uninstall reads: each such install
# writes install_manifest_COMPONENT.txt instead.
for component in program man; do
  "$cmake" --install "$build" --prefix "$prefix" --component "$component" >/dev/null
done
fail=0

want=$'bin/rangedraw.exe\nshare/man/man1/rangedraw.1'
got=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [[ $got != "$want" ]]; then
  printf 'installed files:\n%s\nexpected:\n%s\n' "$got" "$want"
  fail=1
fi
program=$prefix/bin/rangedraw.exe

# The installed program runs. Every line ends in CR LF; the x keeps the
# last one from being cut by the command substitution.
printf -v lines 'Random # = 4\r\n%.0s' {1..9}
expected="Enter two integers: ${lines}x"
out=$(printf '4 4\n' | "${emulator[@]}" "$program"; echo x)
if [[ $out != "$expected" ]]; then
  printf 'installed program printed:\n%q\n' "$out"
  fail=1
fi

pe=$(LC_ALL=C TZ=UTC "$objdump" -p -h "$program")
# Windows' own DLLs only: the C runtime (msvcrt), KERNEL32, and ADVAPI32,
# whose random source seeds the stack protector's guard.
while read -r dll; do
  case ${dll,,} in
    kernel32.dll | msvcrt.dll | advapi32.dll) ;;
    *)
      echo "it needs $dll, which is not part of Windows"
      fail=1
      ;;
  esac
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$pe")
for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
  if ! grep -qw "$flag" <<<"$pe"; then
    echo "DllCharacteristics lacks $flag"
    fail=1
  fi
done
# Without base relocations the loader cannot move it, whatever the flags say.
if ! grep -qE '^ +[0-9]+ \.reloc ' <<<"$pe"; then
  echo "it has no .reloc section"
  fail=1
fi
# A time in the header would make every build's bytes differ.
if ! grep -qE '^Time/Date[[:space:]]+Thu Jan +1 00:00:00 1970$' <<<"$pe"; then
  echo "its header carries a link time: $(grep '^Time/Date' <<<"$pe")"
  fail=1
fi

if ((fail == 0)); then
  echo "install ok (windows): $(tr '\n' ' ' <<<"$got")"
fi
exit "$fail"
