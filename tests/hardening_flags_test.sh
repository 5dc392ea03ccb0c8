#!/usr/bin/env bash
# The builder's hardening flags win: each case configures this project
# afresh with the flags of its row, in the environment (CXXFLAGS, LDFLAGS)
# or as CMake variables, and reads the program's compile commands
# (compile_commands.json) and its link command. Of each family of hardening
# flags, those commands must hold the builder's flags and no flag that the
# project added after them; with no flag of a family given, the project's
# own, as cmake/hardening-families gives them. The cases configure side by
# side, with the generator and build tool of the build that runs the test,
# so that it needs no other.
# Usage: hardening_flags_test.sh CMAKE SOURCE_DIR CXX_COMPILER GENERATOR MAKE_PROGRAM
# shellcheck source=init.sh
. "$(dirname "$0")/init.sh"
cmake=$1
source=$2
cxx=$3
generator=$4
make_program=$5

# link_command DIR: the program's link command in build DIR, from where its
# generator keeps it. ninja lists the commands that make a target
# dependencies first, so the link is the last.
link_command() {
  case $generator in
    Ninja) "$make_program" -C "$1" -t commands rangedraw | tail -n 1 ;;
    *Makefiles) cat "$1/CMakeFiles/rangedraw.dir/link.txt" ;;
    *)
      echo "no way is known here to read the link command of the generator '$generator'" >&2
      return 1
      ;;
  esac
}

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

# Each family's columns, as cmake/hardening-families names them. The
# project and the test reading one pattern, a wrong one is caught by the
# cases, which name the flags they want: a pattern that misses a form
# (-fno-stack-protector) leaves that flag out of the family, and the
# project adds its own; one that takes in a lookalike (-Wformat-overflow=2)
# reads it into the family; either way the command's flags of the family
# are not the case's.
declare -A pattern=() where=() check=() skip=() adds=()
families=()
while read -r family from checked skipped _ cell regex; do
  if [[ -n $family && $family != '#'* ]]; then
    families+=("$family")
    pattern[$family]=$regex
    where[$family]=$from
    check[$family]=$checked
    skip[$family]=$skipped
    adds[$family]=$cell
  fi
done <"$source/cmake/hardening-families"

# takes FAMILY: this compiler and target take the family's flags, as the
# project asks before it adds them (x86 alone has -fcf-protection).
takes() {
  local cell=${adds[$1]} list
  IFS=, read -r -a list <<<"$cell"
  case ${check[$1]} in
    compiler) "$cxx" "${list[@]}" -Werror -x c++ -c -o /dev/null /dev/null ;;
    linker) "$cxx" -Wl,"$cell",--fatal-warnings -x c++ -o "$work/takes" - <<<'int main() {}' ;;
  esac
} 2>/dev/null
declare -A taken=()
for family in "${families[@]}"; do
  if takes "$family"; then
    taken[$family]=1
  fi
done

# own FAMILY BUILD_TYPE: the flags that the project adds of FAMILY in a
# build of that type on this machine, which is no Windows, as flags_of
# reads them.
own() {
  if [[ ${skip[$1]} == "$2" || -z ${taken[$1]-} ]]; then
    echo
  elif [[ ${where[$1]} == link ]]; then
    echo "${adds[$1]//,/}|"
  else
    echo "${adds[$1]//,/|}|"
  fi
}

# name | environment (VAR=VALUE;...) | CMake variables (NAME=VALUE;...)
cases=(
  "none||"
  "debug||CMAKE_BUILD_TYPE=Debug"
  "fortify_3_cmake||CMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=3"
  "fortify_3_cxxflags|CXXFLAGS=-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3|"
  "release_flags||CMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG -U_FORTIFY_SOURCE -fstack-protector-all"
  "fedora_forms||CMAKE_CXX_FLAGS=-Wp,-D_FORTIFY_SOURCE=3 -fstack-protector-strong -fstack-clash-protection -fcf-protection;CMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro -Wl,-z,now"
  "no_forms||CMAKE_CXX_FLAGS=-fno-stack-protector -fno-stack-clash-protection -fcf-protection=none -Wno-format-security"
  # Debian 12's default flags (but -ffile-prefix-map) as debhelper passes
  # them to CMake: CPPFLAGS appended to CXXFLAGS.
  "debhelper|CXXFLAGS=-g -O2 -fstack-protector-strong -Wformat -Werror=format-security -Wdate-time -D_FORTIFY_SOURCE=2;LDFLAGS=-Wl,-z,relro|"
  "lookalikes||CMAKE_CXX_FLAGS=-Wformat-overflow=2 -Wformat-truncation -DNO_FORTIFY_SOURCE;CMAKE_EXE_LINKER_FLAGS=-Wl,-z,now"
  "norelro_ldflags|LDFLAGS=-Wl,-z,norelro|"
  "norelro_two_words||CMAKE_EXE_LINKER_FLAGS_RELEASE=-z norelro"
  "norelro_xlinker||CMAKE_EXE_LINKER_FLAGS=-Xlinker -z -Xlinker norelro"
  "link_flags_not_compiled||CMAKE_EXE_LINKER_FLAGS=-fno-stack-protector"
)

# case | family | its flags on the commands, in order: a link family's as
# the linker gets them, without blanks or commas (-zrelro). Of a family that
# a case does not list, the project's own, for its build type.
wants=(
  "fortify_3_cmake|fortify|-D_FORTIFY_SOURCE=3"
  "fortify_3_cxxflags|fortify|-U_FORTIFY_SOURCE|-D_FORTIFY_SOURCE=3"
  "release_flags|fortify|-U_FORTIFY_SOURCE"
  "release_flags|stack|-fstack-protector-all"
  "fedora_forms|fortify|-Wp,-D_FORTIFY_SOURCE=3"
  "fedora_forms|stack|-fstack-protector-strong"
  "fedora_forms|clash|-fstack-clash-protection"
  "fedora_forms|cf|-fcf-protection"
  "fedora_forms|relro|-zrelro"
  "no_forms|stack|-fno-stack-protector"
  "no_forms|clash|-fno-stack-clash-protection"
  "no_forms|cf|-fcf-protection=none"
  "no_forms|format|-Wno-format-security"
  "debhelper|fortify|-D_FORTIFY_SOURCE=2"
  "debhelper|stack|-fstack-protector-strong"
  "debhelper|format|-Wformat|-Werror=format-security"
  "debhelper|relro|-zrelro"
  "norelro_ldflags|relro|-znorelro"
  "norelro_two_words|relro|-znorelro"
  "norelro_xlinker|relro|-znorelro"
)

# Each family that a case names is one of the table's.
for line in "${wants[@]}"; do
  IFS='|' read -r name family _ <<<"$line"
  [[ -n ${pattern[$family]-} ]] || fail "$name: cmake/hardening-families has no family $family"
done

# configure NAME ENVIRONMENT VARIABLES: configures build NAME, in an
# environment without the builder's flags but those of ENVIRONMENT.
configure() {
  local environment=() variables=() settings setting
  IFS=';' read -r -a environment <<<"$2"
  IFS=';' read -r -a settings <<<"$3"
  for setting in "${settings[@]}"; do
    variables+=("-D$setting")
  done
  env -u CXXFLAGS -u CPPFLAGS -u LDFLAGS "${environment[@]}" \
    "$cmake" --no-warn-unused-cli -S "$source" -B "$work/$1" -G "$generator" \
    -DCMAKE_MAKE_PROGRAM="$make_program" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBUILD_TESTING=OFF \
    -DRANGEDRAW_LINK=shared "${variables[@]}"
}

# configured NAME ENVIRONMENT VARIABLES: configure, its output in
# NAME.out and its status in NAME.status. The status is written by the job
# itself rather than asked of wait by pid: under load, pids wrap (at 32768
# here) while the test runs, and a later child of this shell that gets the
# pid of a configure that has ended makes bash report that child's status
# for it, or none.
configured() {
  local status=0
  configure "$@" >"$work/$1.out" 2>&1 || status=$?
  echo "$status" >"$work/$1.status"
}

for line in "${cases[@]}"; do
  IFS='|' read -r name environment variables <<<"$line"
  configured "$name" "$environment" "$variables" &
done
wait

# flags_of FAMILY COMMAND: the flags of FAMILY on COMMAND in order, each
# followed by |; a flag in two words (-z relro, -D NAME) as one, and a link
# family's as the linker gets it, the part that the pattern matches without
# blanks or commas: -Wl,-z,relro, -Xlinker -z -Xlinker relro and -z relro
# all read -zrelro.
flags_of() {
  local words token found='' i of="(^|[ ,])(${pattern[$1]})([ ,]|$)"
  read -r -a words <<<"${2//-Xlinker /}"
  for ((i = 0; i < ${#words[@]}; i++)); do
    token=${words[i]}
    if [[ $token =~ ^-[DUz]$ ]] && ((i + 1 < ${#words[@]})); then
      i=$((i + 1))
      token+=" ${words[i]}"
    fi
    if [[ ! $token =~ $of ]]; then
      continue
    elif [[ ${where[$1]} == link ]]; then
      token=${BASH_REMATCH[2]//[ ,]/}
    fi
    found+="$token|"
  done
  echo "$found"
}

# want CASE FAMILY: the flags that CASE's commands must hold of FAMILY.
want() {
  local line fields type=Release
  for line in "${wants[@]}"; do
    IFS='|' read -r -a fields <<<"$line"
    if [[ ${fields[0]} == "$1" && ${fields[1]} == "$2" ]]; then
      printf '%s|' "${fields[@]:2}" | sed 's/^|$//'
      return
    fi
  done
  for line in "${cases[@]}"; do
    IFS='|' read -r -a fields <<<"$line"
    if [[ ${fields[0]} == "$1" && ";${fields[2]-};" == *";CMAKE_BUILD_TYPE="* ]]; then
      type=${fields[2]#*CMAKE_BUILD_TYPE=}
      type=${type%%;*}
    fi
  done
  own "$2" "$type"
}

for line in "${cases[@]}"; do
  IFS='|' read -r name _ <<<"$line"
  status=$(cat "$work/$name.status" 2>/dev/null) || status="without a status"
  if [[ $status != 0 ]]; then
    fail "$name: configure exited $status; it printed:" "$(<"$work/$name.out")"
    continue
  fi
  # The compile of each of the program's two sources, and its link.
  commands=()
  for file in main.cpp range_draw.cpp; do
    commands+=("$(sed -n "s|^ *\"command\": \"\\(.* -c [^ ]*/src/$file\\)\",\$|\\1|p" \
      "$work/$name/compile_commands.json")")
  done
  if ! link=$(link_command "$work/$name" 2>"$work/$name.err"); then
    fail "$name: the link command could not be read:" "$(<"$work/$name.err")"
    continue
  fi
  commands+=("$link")
  for command in "${commands[@]}"; do
    [[ -n $command ]] || fail "$name: a command of the program is missing from the build"
  done
  for family in "${families[@]}"; do
    expected=$(want "$name" "$family")
    if [[ ${where[$family]} == link ]]; then
      read_from=("${commands[2]}")
    else
      read_from=("${commands[@]:0:2}")
    fi
    for command in "${read_from[@]}"; do
      got=$(flags_of "$family" "$command")
      if [[ $got != "$expected" ]]; then
        fail "$name: the $family flags are '${got%|}', not '${expected%|}', in:" "$command"
      fi
    done
  done
done

finish "the builder's hardening flags win"
