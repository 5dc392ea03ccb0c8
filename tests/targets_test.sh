#!/usr/bin/env bash
# Every place that names the release's targets agrees with the others:
# packaging/release's table, the toolchain files, the README's Install and
# `uname -m` tables, docs/building.md's toolchain table, docs/releasing.md's
# hardening table and CI's packages (docs/releasing.md, "Adding a target").
# Then copies of those files, each with one fault planted, must fail, naming
# it.
# Usage: targets_test.sh SOURCE_DIR
# shellcheck source=init.sh
. "$(dirname "$0")/init.sh"
source=$1
files=(packaging/release cmake/toolchains README.md docs/building.md docs/releasing.md .ci/run)

# rows FILE HEADER: the rows of the Markdown table in FILE whose header line
# starts with HEADER, without the header and the rule under it.
rows() {
  awk -v header="$2" '
    index($0, header) == 1 { inside = 1; getline; next }
    inside && /^\|/ { print; next }
    { inside = 0 }' "$1"
}
# cell N ROW: the Nth cell of the table row ROW.
cell() {
  local cells
  IFS='|' read -ra cells <<<"$2"
  printf '%s\n' "${cells[$1]-}"
}
# spans TEXT: each `code span` of TEXT, on a line of its own.
spans() {
  local text=$1
  while [[ $text =~ \`([^\`]*)\` ]]; do
    printf '%s\n' "${BASH_REMATCH[1]}"
    text=${text#*"${BASH_REMATCH[0]}"}
  done
}
# one WORD LIST: LIST, words between blanks, holds WORD.
one() { [[ " $2 " == *" $1 "* ]]; }
# cmake_set FILE VARIABLE: the value a set(VARIABLE VALUE) line of FILE gives.
cmake_set() { sed -n "s/^set($2 \\([^ )]*\\))\$/\\1/p" "$1"; }

# mismatches DIR: one line for each disagreement in the tree DIR.
mismatches() {
  local dir=$1 row name toolchain file t i found m words word arch install triple qemu cpu want
  local release=$dir/packaging/release readme=$dir/README.md
  local building=$dir/docs/building.md releasing=$dir/docs/releasing.md
  # packaging/release: NAME TOOLCHAIN LINK AGAIN.
  local names=() tools=()
  while read -r name toolchain _; do
    names+=("$name")
    tools+=("$toolchain")
  done < <(sed -n '/^targets=($/,/^)$/s/^ *"\([^"]*\)".*/\1/p' "$release")
  ((${#names[@]})) || echo "packaging/release: no table of targets"

  # The toolchain files but those that the others include.
  local includes targets=()
  # shellcheck disable=SC2016 # CMake's variable, word for word
  includes=$(sed -n 's|^include(${CMAKE_CURRENT_LIST_DIR}/\(.*\)\.cmake)$|\1|p' \
    "$dir"/cmake/toolchains/*.cmake | sort -u)
  for file in "$dir"/cmake/toolchains/*.cmake; do
    t=$(basename "$file" .cmake)
    grep -qxF -- "$t" <<<"$includes" || targets+=("$t")
  done
  for t in "${targets[@]}"; do
    one "$t" "${tools[*]}" ||
      echo "cmake/toolchains/$t.cmake: no row of packaging/release's table builds with it"
  done
  for i in "${!names[@]}"; do
    if [[ ${tools[i]} != - ]] && ! one "${tools[i]}" "${targets[*]}"; then
      echo "packaging/release: row ${names[i]}: no toolchain file cmake/toolchains/${tools[i]}.cmake"
    fi
  done

  # The README: each row's file in the Install table, each linux-MACHINE's
  # MACHINE in the `uname -m` table, and no file or MACHINE without a row.
  local made=() machines=() linux=0
  while IFS= read -r file; do
    case $file in
      rangedraw-VERSION-linux-MACHINE.tar.gz) linux=1 ;;
      rangedraw-VERSION.tar.gz) made+=(source) ;;
      *.deb) made+=("deb-${file%.deb}") ;;
      rangedraw-VERSION-*.zip | rangedraw-VERSION-*.tar.gz)
        file=${file#rangedraw-VERSION-}
        made+=("${file%%.*}")
        ;;
      *) echo "README.md: the Install table names $file, which is no release's file" ;;
    esac
  done < <(rows "$readme" '| file |' | while IFS= read -r row; do
    spans "$(cell 1 "$row")" | sed 's/^.*_\([a-z0-9]*\)\.deb$/\1.deb/'
  done)
  while IFS= read -r row; do
    machines+=("$(spans "$(cell 2 "$row")")")
  done < <(rows "$readme" "| \`uname -m\` |")
  ((${#machines[@]})) || echo "README.md: no \`uname -m\` table"
  for name in "${names[@]}"; do
    case $name in
      linux-*)
        ((linux)) || echo "README.md: the Install table has no rangedraw-VERSION-linux-MACHINE.tar.gz for row $name"
        one "${name#linux-}" "${machines[*]}" ||
          echo "README.md: the \`uname -m\` table has no MACHINE ${name#linux-}, for row $name"
        ;;
      *) one "$name" "${made[*]}" || echo "README.md: the Install table has no file of row $name" ;;
    esac
  done
  for name in "${made[@]}"; do
    one "$name" "${names[*]}" ||
      echo "README.md: the Install table names a file of $name, which no row of packaging/release makes"
  done
  for m in "${machines[@]}"; do
    one "linux-$m" "${names[*]}" ||
      echo "README.md: the \`uname -m\` table has MACHINE $m, which no row linux-$m makes"
  done

  # docs/building.md: a row for each toolchain file, the emulator that the
  # file sets, its compiler among the packages, and those packages, and the
  # foreign architectures of the Debian packages, in CI's.
  local body needed='' foreign='' documented=()
  body=$(sed -n '/^stage_packages() {$/,/^}$/p' "$dir/.ci/run" | tr '\n' ' ')
  [[ $body =~ needed=\(([^\)]*)\) ]] && needed=${BASH_REMATCH[1]}
  [[ $body =~ foreign=\(([^\)]*)\) ]] && foreign=${BASH_REMATCH[1]}
  [[ -n $needed && -n $foreign ]] || echo ".ci/run: no needed=(...) and foreign=(...) in stage_packages"
  while IFS= read -r row; do
    t=$(spans "$(cell 1 "$row")")
    documented+=("$t")
    file=$dir/cmake/toolchains/$t.cmake
    if ! one "$t" "${targets[*]}"; then
      echo "docs/building.md: the toolchain table has $t, which is no toolchain file"
      continue
    fi
    words=$(spans "$(cell 2 "$row")" | head -n 1)
    for word in $words; do
      one "$word" "$needed" ||
        echo ".ci/run: stage_packages lacks $word, which docs/building.md's row $t installs"
    done
    triple=$(cmake_set "$file" RANGEDRAW_CROSS_TRIPLE)
    if [[ -n $triple ]]; then
      qemu=$(cmake_set "$file" RANGEDRAW_CROSS_QEMU)
      cpu=$(cmake_set "$file" RANGEDRAW_CROSS_QEMU_CPU)
      want="qemu-$qemu-static${cpu:+ -cpu $cpu} -L /usr/$triple"
      found=$(spans "$(cell 3 "$row")" | head -n 1)
      [[ $found == "$want" ]] ||
        echo "docs/building.md: row $t's emulator is '$found'; its toolchain file makes '$want'"
      one "g++-$triple" "$words" || echo "docs/building.md: row $t's packages lack g++-$triple"
    fi
    for i in "${!names[@]}"; do
      if [[ ${names[i]} == deb-* && ${tools[i]} == "$t" ]]; then
        arch=${names[i]#deb-}
        install=$(cell 2 "$row")
        [[ $install == *"\`dpkg --add-architecture $arch\`"* && $install == *"libc6:$arch"* ]] ||
          echo "docs/building.md: row $t does not install libc6:$arch for row ${names[i]}"
        one "$arch" "$foreign" || echo ".ci/run: stage_packages has no foreign architecture $arch, for row ${names[i]}"
      fi
    done
  done < <(rows "$building" '| toolchain file |')
  for t in "${targets[@]}"; do
    one "$t" "${documented[*]}" ||
      echo "docs/building.md: the toolchain table has no row for cmake/toolchains/$t.cmake"
  done

  # docs/releasing.md: each Linux tarball in one row of the hardening table.
  local listed=() some
  while IFS= read -r row; do
    row=$(cell 1 "$row")
    row=${row%% tarballs*}
    row=${row//,/ }
    read -ra some <<<"${row// and / }"
    listed+=("${some[@]}")
  done < <(rows "$releasing" '| binary |' | grep ' tarballs')
  for name in "${names[@]}"; do
    if [[ $name == linux-* ]]; then
      found=0
      for m in "${listed[@]}"; do
        [[ $m != "${name#linux-}" ]] || found=$((found + 1))
      done
      ((found == 1)) ||
        echo "docs/releasing.md: the hardening table names ${name#linux-} in $found rows, not 1, for row $name"
    fi
  done
  for m in "${listed[@]}"; do
    one "linux-$m" "${names[*]}" ||
      echo "docs/releasing.md: the hardening table has $m tarballs, which no row linux-$m makes"
  done
}

got=$(mismatches "$source")
if [[ -n $got ]]; then
  while IFS= read -r line; do
    fail "$line"
  done <<<"$got"
fi

# Each: what the report must say, and the fault planted in a copy.
plants=(
  "packaging/release: no table of targets|sed -i 's/^targets=(\$/rows=(/' packaging/release"
  "cmake/toolchains/linux-mips64el.cmake: no row|cp cmake/toolchains/linux-s390x.cmake cmake/toolchains/linux-mips64el.cmake"
  "row linux-riscv64: no toolchain file|rm cmake/toolchains/linux-riscv64.cmake"
  "linux-i686.cmake: no row of packaging/release|sed -i '/^  \"linux-i686 /d' packaging/release"
  "has no MACHINE s390x, for row linux-s390x|sed -i '/^| \`s390x\` |/d' README.md"
  "has MACHINE mips64, which no row|sed -i '/^| \`s390x\` |/a | \`mips64\` | \`mips64\` |' README.md"
  "has no rangedraw-VERSION-linux-MACHINE.tar.gz for row linux-x86_64|sed -i '/^| \`rangedraw-VERSION-linux-MACHINE/d' README.md"
  "README.md: no \`uname -m\` table|sed -i '/^| \`uname -m\` |/d' README.md"
  "names rangedraw-VERSION.tar.xz, which is no release's file|sed -i 's/^| \`rangedraw-VERSION.tar.gz\`/| \`rangedraw-VERSION.tar.xz\`/' README.md"
  "the Install table has no file of row deb-armhf|sed -i 's/, \`_armhf.deb\`//' README.md"
  "the Install table has no file of row windows-x86_64|sed -i '/^| \`rangedraw-VERSION-windows/d' README.md"
  "names a file of macos-arm64, which no row|sed -i '/^| \`rangedraw-VERSION.tar.gz\`/i | \`rangedraw-VERSION-macos-arm64.zip\` | macOS |' README.md"
  "has no row for cmake/toolchains/linux-ppc64le.cmake|sed -i '/^| \`linux-ppc64le\` |/d' docs/building.md"
  "the toolchain table has linux-mips64el, which is no toolchain file|sed -i '/^| \`linux-s390x\` |/{p;s/linux-s390x/linux-mips64el/}' docs/building.md"
  "row linux-ppc64le's emulator|sed -i 's/^set(RANGEDRAW_CROSS_QEMU_CPU power8)\$/set(RANGEDRAW_CROSS_QEMU_CPU power9)/' cmake/toolchains/linux-ppc64le.cmake"
  "row linux-riscv64's packages lack g++-riscv64-linux-gnu|sed -i 's/\`g++-riscv64-linux-gnu /\`g++-riscv64-linux-gnux /' docs/building.md"
  "does not install libc6:armhf for row deb-armhf|sed -i 's/, \`apt-get install libc6:armhf\`//' docs/building.md"
  ".ci/run: no needed=(...) and foreign=(...)|sed -i 's/local needed=(/local wanted=(/' .ci/run"
  "stage_packages lacks g++-s390x-linux-gnu|sed -i 's/ g++-s390x-linux-gnu\\>//' .ci/run"
  "no foreign architecture armhf, for row deb-armhf|sed -i 's/foreign=(arm64 armhf)/foreign=(arm64)/' .ci/run"
  "names s390x in 0 rows, not 1, for row linux-s390x|sed -i 's/, riscv64 and s390x tarballs/ and riscv64 tarballs/' docs/releasing.md"
  "names s390x in 2 rows, not 1, for row linux-s390x|sed -i 's/^| x86_64, aarch64 and i686 tarballs/| x86_64, aarch64, s390x and i686 tarballs/' docs/releasing.md"
  "has mips64el tarballs, which no row linux-mips64el makes|sed -i 's/, riscv64 and s390x tarballs/, riscv64, s390x and mips64el tarballs/' docs/releasing.md"
)
# unchanged COPY: COPY holds the same files as the source.
unchanged() {
  local file
  for file in "${files[@]}"; do
    diff -r -q "$source/$file" "$1/$file" >/dev/null || return 1
  done
}
for i in "${!plants[@]}"; do
  IFS='|' read -r want plant <<<"${plants[i]}"
  copy=$work/copy$i
  for file in "${files[@]}"; do
    mkdir -p "$copy/$(dirname "$file")"
    cp -r "$source/$file" "$copy/$file"
  done
  (cd "$copy" && eval "$plant")
  if unchanged "$copy"; then
    fail "plant $i changed nothing, so it shows nothing (the file it edits was reworded?): $plant"
    continue
  fi
  got=$(mismatches "$copy")
  [[ $got == *"$want"* ]] || fail "planted: $plant; wanted a report of '$want', got:" "$got"
done

finish "targets ok: ${#plants[@]} planted faults found"
