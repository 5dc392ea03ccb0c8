#!/usr/bin/env bash
# Every script of the project that a maintainer or CI runs by name answers
# a call it cannot take with its usage on standard error and status 2,
# apart from 1, which says that what it checks or makes failed. Each
# executable file of the tree is a row of the table below, so that a
# new script is checked too: one the table lacks fails the test.
# Usage: usage_test.sh SOURCE_DIR
# shellcheck source=init.sh
. "$(dirname "$0")/init.sh"
source=$1

# SCRIPT | ARGUMENTS that it cannot take, between blanks. None does any
# work before it refuses them.
cases=(
  ".ci/apt-repos|"
  ".ci/fresh-systems|a b"
  ".ci/lintian|"
  ".ci/release-again|"
  ".ci/run|no-such-stage"
  "bench/startup|"
  "cmake/wine-run|"
  "packaging/apt-repo|"
  "packaging/apt-sources|"
  "packaging/buildinfo|"
  "packaging/check-buildinfo|"
  "packaging/check-manifests|"
  "packaging/check-targets|a b c"
  "packaging/compare-releases|"
  "packaging/manifests|"
  "packaging/news|"
  "packaging/readme-command|"
  "packaging/rebuild|"
  "packaging/rebuild-in-root|"
  "packaging/release|no-such-row"
  "packaging/run-tests|"
  "packaging/sign|"
  "packaging/targets|--row"
  "packaging/version|an-argument"
  "tests/check-dialogue|"
)

listed=()
for row in "${cases[@]}"; do
  IFS='|' read -r script arguments <<<"$row"
  listed+=("$script")
  if [[ ! -x $source/$script ]]; then
    fail "$script is in the table, but no executable file"
    continue
  fi
  read -r -a arguments <<<"$arguments"
  status=0
  out=$(cd "$source" && "./$script" "${arguments[@]}" </dev/null 2>&1 >/dev/null) || status=$?
  if ((status != 2)) || [[ $out != usage:* && $out != *$'\n'usage:* ]]; then
    fail "$script ${arguments[*]}: wanted status 2 and its usage on standard error, got $status:" \
      "$out"
  fi
done

# Every executable file of the tree is a row; builds (a folder with a
# CMakeCache.txt, whatever its name), releases and git's own files are not
# the tree's.
while IFS= read -r -d '' script; do
  [[ " ${listed[*]} " == *" $script "* ]] || fail "$script is executable, but not in the table"
done < <(cd "$source" && find . -type d \( -path ./dist -o -path './.dist-*' -o -path ./.git \
  -o -exec test -e '{}/CMakeCache.txt' ';' \) -prune -o -type f -perm -u+x -printf '%P\0')

finish "every script's usage error exits 2"
