#!/usr/bin/env bash
# packaging/release in a work tree that git cannot read shows git's own
# reason, and says so plainly where git is not installed.
# Usage: release_git_test.sh SOURCE_DIR
# shellcheck source=init.sh
. "$(dirname "$0")/init.sh"
command -v git >/dev/null || skip "git not found (Debian: git)"
mkdir -p "$work/tree/packaging" "$work/bin"
cp "$1/packaging/release" "$1/packaging/targets" "$work/tree/packaging/"
# A .git that points nowhere, as a moved or half-copied clone has.
echo "gitdir: $work/nowhere" >"$work/tree/.git"
# The commands that the release runs before it reads the tree, but git.
for tool in bash dirname nproc; do
  ln -s "$(command -v "$tool")" "$work/bin/"
done

# Each: the PATH, and what the message must hold.
cases=(
  "$PATH|git cannot read it: fatal: not a git repository: $work/nowhere"
  "$work/bin|git is not installed (Debian: git)"
)
for row in "${cases[@]}"; do
  IFS='|' read -r path want <<<"$row"
  status=0
  out=$(PATH=$path "$work/tree/packaging/release" source 2>&1) || status=$?
  if ((status != 1)) || [[ $out != *"$want"* ]]; then
    fail "wanted status 1 and '$want', got status $status:" "$out"
  fi
done

finish "release_git ok"
