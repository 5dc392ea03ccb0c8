#!/usr/bin/env bash
# Runs packaging/manifests on a small made-up release: the manifests must
# give the version, the SHA-256 and the address of the zip that SHA256SUMS
# lists (a zip it does not list does not count), and two runs the
# same bytes. Then a table of releases and arguments it must refuse.
# Usage: manifests_test.sh SOURCE_DIR VERSION
set -euo pipefail
manifests=$1/packaging/manifests
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

zip=rangedraw-$version-windows-x86_64.zip
base=https://example.org/rangedraw/$version/
mkdir "$work/dist"
printf 'the zip\n' >"$work/dist/$zip"
printf 'a tarball\n' >"$work/dist/rangedraw-$version-linux-x86_64.tar.gz"
(cd "$work/dist" && sha256sum -- * >SHA256SUMS)
printf 'an older zip\n' >"$work/dist/rangedraw-0.9.0-windows-x86_64.zip"
hash=$(sha256sum "$work/dist/$zip" | cut -d' ' -f1)

"$manifests" --dist "$work/dist" "$base" "$work/one"
"$manifests" --dist "$work/dist" "$base" "$work/two"
if ! diff -r "$work/one" "$work/two"; then
  echo "two runs gave different manifests"
  fail=1
fi
winget=$work/one/winget/rangedraw.rangedraw
scoop=$work/one/scoop/rangedraw.json
files=$(cd "$work/one" && find . -type f | LC_ALL=C sort)
want=$'./scoop/rangedraw.json\n./winget/rangedraw.rangedraw.installer.yaml
./winget/rangedraw.rangedraw.locale.en-US.yaml\n./winget/rangedraw.rangedraw.yaml'
if [[ $files != "$want" ]]; then
  printf 'manifest files:\n%s\nexpected:\n%s\n' "$files" "$want"
  fail=1
fi

# has FILE LINE: FILE holds LINE, leading blanks aside.
has() {
  if [[ ! -f $1 ]] || ! sed 's/^ *//' "$1" | grep -qxF -- "$2"; then
    echo "$1 lacks the line: $2"
    fail=1
  fi
}
for file in "$winget.yaml" "$winget.installer.yaml" "$winget.locale.en-US.yaml"; do
  has "$file" "PackageVersion: \"$version\""
done
has "$winget.installer.yaml" "InstallerSha256: $hash"
has "$winget.installer.yaml" "InstallerUrl: \"$base$zip\""
has "$winget.installer.yaml" "- RelativeFilePath: \"${zip%.zip}/rangedraw.exe\""
has "$scoop" "\"version\": \"$version\","
has "$scoop" "\"hash\": \"$hash\","
has "$scoop" "\"url\": \"$base$zip\","
has "$scoop" "\"extract_dir\": \"${zip%.zip}\""

# CASE        what is done to a copy of the release, and the arguments
#             (STATUS: 1 for a refused release or address, 2 for usage)
cases=(
  "no-sums       rm SHA256SUMS                                 1"
  "no-zip        sed -i /windows/d SHA256SUMS                  1"
  "two-zips      sha256sum rangedraw-0.9.0-windows-x86_64.zip >>SHA256SUMS  1"
  "changed-zip   cp rangedraw-0.9.0-windows-x86_64.zip $zip   1"
  "bad-hash      sed -i s/^./g/ SHA256SUMS                     1"
)
for row in "${cases[@]}"; do
  read -r name _ <<<"$row"
  status=${row##* }
  command=${row#"$name"}
  command=${command%"$status"}
  rm -rf "$work/case"
  cp -r "$work/dist" "$work/case"
  (cd "$work/case" && eval "$command")
  got=0
  "$manifests" --dist "$work/case" "$base" "$work/out-$name" 2>"$work/stderr" || got=$?
  if ((got != status)) || ! grep -q '^packaging/manifests: ' "$work/stderr" ||
    (($(wc -l <"$work/stderr") != 1)); then
    printf '%s: status %d (want %d), stderr:\n%s\n' "$name" "$got" "$status" "$(cat "$work/stderr")"
    fail=1
  fi
done

# ARGUMENTS (after --dist) that are refused, and the status
refused=(
  "2|"
  "2|$base"
  "2|$base $work/x extra"
  "1|https://example.org/rangedraw $work/x"
  "1|ftp://example.org/ $work/x"
  "1|https://example.org/\"quoted\"/ $work/x"
)
for row in "${refused[@]}"; do
  status=${row%%|*}
  read -ra arguments <<<"${row#*|}"
  got=0
  "$manifests" --dist "$work/dist" "${arguments[@]}" 2>"$work/stderr" || got=$?
  if ((got != status)); then
    printf 'arguments %s: status %d (want %d), stderr:\n%s\n' "${row#*|}" "$got" "$status" \
      "$(cat "$work/stderr")"
    fail=1
  fi
done

if ((fail == 0)); then
  echo "manifests ok: $version, $hash, $base$zip"
fi
exit "$fail"
