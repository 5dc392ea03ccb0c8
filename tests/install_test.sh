#!/usr/bin/env bash
# Installs the build into a fresh folder and checks what lands there, that
# the installed program runs, and that it is linked the way the build says.
# Usage: install_test.sh CMAKE BUILD_DIR KIND READER [EMULATOR...]
# KIND is what the build linked: static-pie, static-non-pie, static-runtime,
# shared, or windows. READER reads the program's headers: readelf, or objdump
# for windows. EMULATOR, for a cross build, runs the target's programs here.
set -euo pipefail
cmake=$1
build=$2
kind=$3
reader=$4
shift 4
emulator=("$@")
if ! command -v "$reader" >/dev/null; then
  echo "$reader not found (Debian: apt-get install binutils); skipped"
  exit 77
fi

# Everything lands under root, through DESTDIR, even where an install
# directory is absolute (as packagers give CMAKE_INSTALL_MANDIR).
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=/prefix
# One component at a time, which leaves alone the build's
# install_manifest.txt that the README's uninstall reads: each such install
# writes install_manifest_COMPONENT.txt instead.
for component in program man; do
  DESTDIR=$root "$cmake" --install "$build" --prefix "$prefix" --component "$component" >/dev/null
done
fail=0

# dir NAME DEFAULT: where the build installs GNUInstallDirs' NAME, as
# configured: under the prefix unless absolute. GNUInstallDirs caches an
# empty DATAROOTDIR and MANDIR for their defaults.
dir() {
  local value
  value=$(sed -n "s/^CMAKE_INSTALL_$1:[A-Z]*=//p" "$build/CMakeCache.txt")
  value=${value:-$2}
  [[ $value == /* ]] || value=$prefix/$value
  echo "${value#/}"
}
bindir=$(dir BINDIR bin)
mandir=$(dir MANDIR "/$(dir DATAROOTDIR share)/man")

exe=
eol=$'\n'
# wine needs an environment of its own.
environments=("env" "env -i")
if [[ $kind == windows ]]; then
  exe=.exe
  eol=$'\r\n'
  environments=("env")
fi
want=$(printf '%s\n' "$bindir/rangedraw$exe" "$mandir/man1/rangedraw.1" | LC_ALL=C sort)
got=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [[ $got != "$want" ]]; then
  printf 'installed files:\n%s\nexpected:\n%s\n' "$got" "$want"
  fail=1
fi
program=$root/$bindir/rangedraw$exe
if [[ ! -x $program ]]; then
  echo "$bindir/rangedraw$exe is not executable"
  exit 1
fi

# The installed program runs on its own and exits 0; the status after the
# output also keeps the last line end from being cut by the substitution.
lines=
for _ in {1..9}; do lines+="Random # = 4$eol"; done
expected="Enter two integers: ${lines}status 0"
for env in "${environments[@]}"; do
  out=$(printf '4 4\n' | $env "${emulator[@]}" "$program"; echo "status $?")
  if [[ $out != "$expected" ]]; then
    printf 'installed program, run with %s, printed:\n%q\n' "$env" "$out"
    fail=1
  fi
done

problem() {
  echo "linked $kind, yet $1"
  fail=1
}
if [[ $kind == windows ]]; then
  pe=$(LC_ALL=C TZ=UTC "$reader" -p -h "$program")
  # Windows' own DLLs only: the C runtime (msvcrt), KERNEL32, and ADVAPI32,
  # whose random source seeds the stack protector's guard.
  while read -r dll; do
    case ${dll,,} in
      kernel32.dll | msvcrt.dll | advapi32.dll) ;;
      *) problem "it needs $dll, which is not part of Windows" ;;
    esac
  done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$pe")
  for flag in DYNAMIC_BASE HIGH_ENTROPY_VA NX_COMPAT; do
    grep -qw "$flag" <<<"$pe" || problem "DllCharacteristics lacks $flag"
  done
  # Without base relocations the loader cannot move it, whatever the flags say.
  grep -qE '^ +[0-9]+ \.reloc ' <<<"$pe" || problem "it has no .reloc section"
  # A time in the header would make every build's bytes differ.
  grep -qE '^Time/Date[[:space:]]+Thu Jan +1 00:00:00 1970$' <<<"$pe" ||
    problem "its header carries a link time: $(grep '^Time/Date' <<<"$pe")"
else
  elf=$(LC_ALL=C "$reader" -hld "$program")
  needed=$(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$elf")
  interp=$(grep -c 'INTERP' <<<"$elf" || true)
  pie=$(grep -cE 'Type: +DYN' <<<"$elf" || true)
  case $kind in
    static-pie | static-non-pie)
      ((interp == 0)) || problem "it asks for a dynamic loader"
      [[ -z $needed ]] || problem "it needs shared libraries: $needed"
      if [[ $kind == static-pie ]]; then
        # Still position-independent, so it keeps address-space randomisation.
        ((pie == 1)) || problem "it is not position-independent"
      else
        ((pie == 0)) || problem "it is position-independent, which a non-PIE link does not make"
      fi
      ;;
    static-runtime)
      grep -qE '^libc\.so' <<<"$needed" || problem "it does not need the shared C library"
      ! grep -qE '^lib(stdc\+\+|gcc_s)\.so' <<<"$needed" || problem "it needs the shared C++ runtime"
      ;;
    shared)
      grep -qE '^libstdc\+\+\.so' <<<"$needed" || problem "it does not need libstdc++"
      ;;
    *)
      echo "unknown link kind: $kind"
      exit 2
      ;;
  esac
fi

if ((fail == 0)); then
  echo "install ok ($kind): $(tr '\n' ' ' <<<"$got")"
fi
exit "$fail"
