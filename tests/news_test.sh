#!/usr/bin/env bash
# The version, its date and the Debian changelog come from NEWS.md:
# packaging/news accepts real dates only, gives each its midnight UTC, and
# turns the newest entry into a changelog; an "## Unreleased" heading on
# top is passed over, and anywhere else, or twice, is refused. Under it,
# packaging/version names a snapshot after its commit, or reads a source
# release's .tarball-version. Configure refuses an entry for another version
# than the project's, and an edit of NEWS.md or a new commit reaches the
# manual page at the next build.
# Usage: news_test.sh SOURCE_DIR CMAKE
# shellcheck source=init.sh
. "$(dirname "$0")/init.sh"
source=$1
cmake=$2
news=$source/packaging/news

# heading date, then the epoch it must give, or "reject"
cases=(
  "1970-01-01 0"
  "2000-02-29 951782400"
  "2024-02-29 1709164800"
  "2026-12-22 1797897600"
  "2026-12-31 1798675200"
  "2026-02-31 reject"
  "2026-13-01 reject"
  "2026-00-10 reject"
  "2026-04-31 reject"
  "2026-01-00 reject"
  "2100-02-29 reject"
  "2023-02-29 reject"
)

for line in "${cases[@]}"; do
  read -r date want <<<"$line"
  printf '# news\n\n## 1.0.0 (%s)\n\n- An entry.\n' "$date" >"$work/NEWS.md"
  status=0
  out=$("$news" "$work/NEWS.md" 2>&1) || status=$?
  if [[ $want == reject ]]; then
    if ((status == 0)) || [[ $out != *"date $date is no real date"* ]]; then
      fail "$date: accepted, or refused without saying why (status $status): $out"
    fi
  elif ((status != 0)) || [[ $out != "1.0.0 $date $want" ]]; then
    fail "$date: wanted \"1.0.0 $date $want\", got (status $status): $out"
  fi
done

u='## Unreleased'
# "## Unreleased" may only be the newest heading, and once; the released
# entry below it is the one read. A heading that is
# nearly "## Unreleased" is malformed, as any other.
# options ("-" for none) | headings, newest first, ";" between | the output
# wanted, or "refuse: " and what the message must say
rows=(
  "-|$u;## 1.1.0 (2026-12-22);## 1.0.0 (1970-01-01)|1.1.0 2026-12-22 1797897600"
  "-|$u;## 1.0.0 (1970-01-01);## 1.1.0 (2026-12-22)|1.0.0 1970-01-01 0"
  "-|## 1.1.0 (2026-12-22);$u;## 1.0.0 (1970-01-01)|refuse: line 7: '$u' below another heading"
  "-|## 1.1.0 (2026-12-22);## 1.0.0 (1970-01-01);$u|refuse: line 11: '$u' below another heading"
  "-|$u;$u;## 1.1.0 (2026-12-22)|refuse: line 7: a second '$u' heading"
  "-|$u;## 1.1.0 (2026-12-22);$u|refuse: line 11: a second '$u' heading"
  "-|$u|refuse: the heading below '$u' '' is not '## VERSION (YYYY-MM-DD)'"
  "-|$u;## 1.1.0|refuse: the heading below '$u' '## 1.1.0' is not"
  "-|$u;## 1.1.0 (2026-02-31)|refuse: the newest released entry's date 2026-02-31 is no real date"
  "-||refuse: the newest heading '' is not '## VERSION (YYYY-MM-DD)'"
  "-|## unreleased;## 1.1.0 (2026-12-22)|refuse: the newest heading '## unreleased' is not"
  "-|## [Unreleased];## 1.1.0 (2026-12-22)|refuse: the newest heading '## [Unreleased]' is not"
  "-|## Unreleased ;## 1.1.0 (2026-12-22)|refuse: the newest heading '## Unreleased ' is not"
)

for row in "${rows[@]}"; do
  IFS='|' read -r opts list want <<<"$row"
  IFS=';' read -ra headings <<<"$list"
  args=()
  if [[ $opts != - ]]; then
    read -ra args <<<"$opts"
  fi
  # Heading k (from 0) is on line 3 + 4k.
  {
    printf '# news\n\n'
    for heading in "${headings[@]}"; do
      printf '%s\n\n- Under %s.\n\n' "$heading" "$heading"
    done
  } >"$work/NEWS.md"
  status=0
  out=$("$news" "${args[@]}" "$work/NEWS.md" 2>&1) || status=$?
  if [[ $want == "refuse: "* ]]; then
    if ((status != 1)) || [[ $out != "packaging/news: $work/NEWS.md: "*"${want#refuse: }"* ]]; then
      fail "$opts $list: wanted exit 1 saying \"${want#refuse: }\", got (status $status): $out"
    fi
  elif ((status != 0)) || [[ $out != "$want" ]]; then
    fail "$opts $list: wanted \"$want\", got (status $status): $out"
  fi
done

# The newest entry's items in changelog form, under the version and time
# given, in RFC 2822; under "## Unreleased" on top, its items.
changelog_news() {
  printf '# news\n\n%s' "$1"
  cat <<'NEWS'
## 1.2.0 (2027-03-01)

- First item, with `code`,
  continued.
- Second item.

## 1.1.0 (2026-12-22)

- Older.
NEWS
}
items='  * First item, with code,
    continued.
  * Second item.'
# changelog TOP VERSION EPOCH ITEMS: with TOP above the entries of
# changelog_news, the changelog for VERSION at EPOCH holds ITEMS.
changelog() {
  local want got status=0
  want=$(printf 'rangedraw (%s) unstable; urgency=medium\n\n%s\n\n -- %s  %s' "$2" "$4" \
    'A Maintainer <a@example.invalid>' "$(date -u -R -d "@$3")")
  changelog_news "$1" >"$work/NEWS.md"
  got=$("$news" --changelog "$work/NEWS.md" 'A Maintainer <a@example.invalid>' "$2" "$3" 2>&1) ||
    status=$?
  if ((status != 0)) || [[ $got != "$want" ]]; then
    fail "changelog of $2 differs (status $status); got:" "$got" "wanted:" "$want"
  fi
}
changelog '' 1.2.0 1803859200 "$items"
changelog "$u"$'\n\n- Not released yet.\n\n' 1.2.0+git20270302.0123abc 1803945600 '  * Not released yet.'

# NEWS.md is read at configure time, so an edit of it configures again at
# the next build: the manual page takes the new date, and an entry for
# another version than the project's stops the build, as it stops configure.
# An "## Unreleased" entry on top neither stops them nor dates the page.
mkdir "$work/tree"
cp -r "$source/CMakeLists.txt" "$source/bench" "$source/cmake" "$source/src" "$source/man" \
  "$source/packaging" "$work/tree/"
version=$(sed -n 's/^project(rangedraw VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
# entry VERSION DATE [TOP]: a NEWS.md of one released entry, below a TOP
# heading if one is given.
entry() {
  {
    printf '# news\n\n'
    if (($# > 2)); then
      printf '%s\n\n- Not released yet.\n\n' "$3"
    fi
    printf '## %s (%s)\n\n- An entry.\n' "$1" "$2"
  } >"$work/tree/NEWS.md"
}
page=$work/build/man/rangedraw.1
# dated DATE VERSION WHEN: fails unless the manual page is of VERSION,
# dated DATE.
dated() {
  if [[ $(head -n 1 "$page") != ".TH RANGEDRAW 1 $1 \"rangedraw $2\" \"User Commands\"" ]]; then
    fail "$3: the manual page is not of $2, dated $1:" "$(head -n 1 "$page")"
  fi
}
entry "$version" 2026-01-01 "$u"
if ! out=$("$cmake" -S "$work/tree" -B "$work/build" -DBUILD_TESTING=OFF -DRANGEDRAW_LINK=shared 2>&1); then
  fail "configure with '$u' on top failed:" "$out"
fi
# Neither a clone nor a source release: no commit to name.
dated 2026-01-01 "$version+unknown" "configure with '$u' on top"
entry "$version" 2026-02-02
if ! out=$("$cmake" --build "$work/build" 2>&1); then
  fail "the build failed:" "$out"
fi
dated 2026-02-02 "$version" "the build after an edit of NEWS.md's date"
entry "$version" 2026-03-03 "$u"
if ! out=$("$cmake" --build "$work/build" 2>&1); then
  fail "the build with '$u' on top failed:" "$out"
fi
dated 2026-03-03 "$version+unknown" "the build with '$u' on top"
for top in '' "$u"; do
  where=
  if [[ -n $top ]]; then
    where=" below '$top'"
  fi
  entry 0.9.0 2026-04-04 ${top:+"$top"}
  if out=$("$cmake" --build "$work/build" 2>&1) ||
    [[ $(tr -s '[:space:]' ' ' <<<"$out") != *"the newest released entry is for 0.9.0"* ]]; then
    fail "the build after NEWS.md's version was edited$where did not stop, saying why:" "$out"
  fi
done
# And configure alone stops on it.
if out=$("$cmake" -S "$work/tree" -B "$work/fresh" -DBUILD_TESTING=OFF -DRANGEDRAW_LINK=shared 2>&1) ||
  [[ $(tr -s '[:space:]' ' ' <<<"$out") != *"the newest released entry is for 0.9.0"* ]]; then
  fail "configure did not refuse an entry for another version:" "$out"
fi

# A snapshot: "## Unreleased" on top in a clone is named after its commit,
# dated by it, and a new commit reaches the manual page at the next build.
# In a source release, .tarball-version names it instead; one that names
# another version stops configure.
entry "$version" 2026-05-05 "$u"
if command -v git >/dev/null; then
  # commit TIME: commits the tree at TIME, and prints the version that names it.
  commit() {
    git -C "$work/tree" add -A
    GIT_COMMITTER_DATE="@$1 +0000" git -C "$work/tree" -c user.name=t -c user.email=t@t.invalid \
      commit -q --allow-empty -m "at $1"
    echo "$version+git$(date -u -d "@$1" +%Y%m%d).$(git -C "$work/tree" rev-parse HEAD | cut -c1-7)"
  }
  git -C "$work/tree" init -q
  # Its own clock: 2027-06-01 23:59:59 UTC, whatever the zone.
  snapshot=$(commit 1811894399)
  if ! out=$("$cmake" -S "$work/tree" -B "$work/git" -DBUILD_TESTING=OFF -DRANGEDRAW_LINK=shared 2>&1); then
    fail "configure of a snapshot failed:" "$out"
  fi
  page=$work/git/man/rangedraw.1
  dated 2027-06-01 "$snapshot" "configure of a snapshot"
  if [[ $("$source/packaging/version" 2>&1) == "$snapshot"* ]] ||
    [[ $("$work/tree/packaging/version") != "$snapshot 2027-06-01 1811894399" ]]; then
    fail "packaging/version in the snapshot says: $("$work/tree/packaging/version" 2>&1)"
  fi
  # dpkg sorts it between the last release and the next.
  if ! dpkg --compare-versions "$version" lt "$snapshot" ||
    ! dpkg --compare-versions "$snapshot" lt "${version%.*}.$((${version##*.} + 1))"; then
    fail "dpkg does not sort $snapshot between $version and the next release"
  fi
  later=$(commit 1811980799)
  if ! out=$("$cmake" --build "$work/git" 2>&1); then
    fail "the build after a new commit failed:" "$out"
  fi
  dated 2027-06-02 "$later" "the build after a new commit"
  rm -rf "$work/tree/.git"
else
  echo "not run: the snapshot of a clone, for want of git (Debian: git)"
fi
page=$work/build/man/rangedraw.1
cases=(
  "$version+git20270601.0123abc 2027-06-01 1811894399|$version+git20270601.0123abc"
  "0.9.0+git20270601.0123abc 2027-06-01 1811894399|refuse"
  "$version+git20270601.0123ab 2027-06-01 1811894399|refuse"
)
for row in "${cases[@]}"; do
  IFS='|' read -r line want <<<"$row"
  echo "$line" >"$work/tree/.tarball-version"
  status=0
  out=$("$cmake" -S "$work/tree" -B "$work/build" 2>&1) || status=$?
  if [[ $want == refuse ]]; then
    if ((status == 0)) || [[ $(tr -s "[:space:]" " " <<<"$out") != *".tarball-version holds '$line', not a snapshot of $version"* ]]; then
      fail ".tarball-version '$line': configure did not refuse it, saying why:" "$out"
    fi
  elif ((status != 0)); then
    fail ".tarball-version '$line': configure failed:" "$out"
  else
    dated 2027-06-01 "$want" ".tarball-version '$line'"
  fi
done

finish "news ok"
