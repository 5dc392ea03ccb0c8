#!/usr/bin/env bash
# Installs the build into a fresh folder and checks what lands there, that
# the installed program runs, and that it is linked the way the build says.
# Usage: install_test.sh CMAKE BUILD_DIR BINDIR MANDIR KIND READER RUN_TARGET
# BINDIR and MANDIR are where the build installs the program and the
# manual pages (CMAKE_INSTALL_BINDIR, CMAKE_INSTALL_MANDIR). KIND is what
# the build linked: static-pie, static-non-pie, static-runtime, shared, or
# windows. READER reads the program's headers: readelf, or objdump for
# windows. RUN_TARGET, the build's run-target, runs the target's programs
# here.
# shellcheck source=init.sh
. "$(dirname "$0")/init.sh"
cmake=$1
build=$2
bindir=$3
mandir=$4
kind=$5
reader=$6
run_target=$7
if ! command -v "$reader" >/dev/null; then
  skip "$reader not found (Debian: binutils)"
fi

# Everything lands under root, through DESTDIR, even where an install
# directory is absolute (as packagers give CMAKE_INSTALL_MANDIR).
root=$work/root
prefix=/prefix
# One component at a time, which leaves alone the build's
# install_manifest.txt that the README's uninstall reads: each such install
# writes install_manifest_COMPONENT.txt instead.
for component in program man; do
  DESTDIR=$root "$cmake" --install "$build" --prefix "$prefix" --component "$component" >/dev/null
done

# under DIR: where the install put DIR, relative to root: under the
# prefix unless absolute.
under() {
  local dir=$1
  [[ $dir == /* ]] || dir=$prefix/$dir
  echo "${dir#/}"
}
bindir=$(under "$bindir")
mandir=$(under "$mandir")

exe=
if [[ $kind == windows ]]; then
  exe=.exe
fi
want=$(printf '%s\n' "$bindir/rangedraw$exe" "$mandir/man1/rangedraw.1" | LC_ALL=C sort)
got=$(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
if [[ $got != "$want" ]]; then
  fail "the installed files are not those expected" "installed:" "$got" "expected:" "$want"
fi
program=$root/$bindir/rangedraw$exe
if [[ ! -x $program ]]; then
  fail "$bindir/rangedraw$exe is not executable"
  exit 1
fi

# The installed program runs on its own and answers "4 4", also in an empty
# environment but under wine, which needs one of its own.
check=$(dirname "$0")/check-dialogue
"$check" "$program" "$run_target" || fail "the installed program"
if [[ $kind != windows ]]; then
  "$check" "$program" env -i "$run_target" || fail "the installed program, run with env -i"
fi

problem() {
  fail "linked $kind, yet $1"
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

finish "install ok ($kind): $(tr '\n' ' ' <<<"$got")"
