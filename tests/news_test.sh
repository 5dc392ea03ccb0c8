#!/usr/bin/env bash
# The release's date and Debian changelog come from the newest NEWS.md
# heading: packaging/news accepts real dates only, gives each its midnight
# UTC, and turns the entry into a changelog; an "## Unreleased" heading on
# top is passed over (but stops --release), and anywhere else, or twice, is
# refused; configure refuses an entry for another version than the
# project's, builds with "## Unreleased" on top, and an edit of NEWS.md
# reaches the next build.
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
# entry below it is the one read, except for a release. A heading that is
# nearly "## Unreleased" is malformed, as any other.
# options ("-" for none) | headings, newest first, ";" between | the output
# wanted, or "refuse: " and what the message must say
rows=(
  "-|$u;## 1.1.0 (2026-12-22);## 1.0.0 (1970-01-01)|1.1.0 2026-12-22 1797897600"
  "-|$u;## 1.0.0 (1970-01-01);## 1.1.0 (2026-12-22)|1.0.0 1970-01-01 0"
  "--release|$u;## 1.1.0 (2026-12-22)|refuse: the newest heading is '$u'; rename it '## VERSION (YYYY-MM-DD)' to release"
  "--release|## 1.1.0 (2026-12-22);## 1.0.0 (1970-01-01)|1.1.0 2026-12-22 1797897600"
  "-|## 1.1.0 (2026-12-22);$u;## 1.0.0 (1970-01-01)|refuse: line 7: '$u' below another heading"
  "-|## 1.1.0 (2026-12-22);## 1.0.0 (1970-01-01);$u|refuse: line 11: '$u' below another heading"
  "--release|## 1.1.0 (2026-12-22);$u|refuse: line 7: '$u' below another heading"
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

# The newest released entry only, its items in changelog form, dated in RFC
# 2822; the same below "## Unreleased", whose items are left out, except for
# a release, which refuses it.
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
want='rangedraw (1.2.0) unstable; urgency=medium

  * First item, with code,
    continued.
  * Second item.

 -- A Maintainer <a@example.invalid>  Mon, 01 Mar 2027 00:00:00 +0000'
for top in '' "$u"$'\n\n- Not released yet.\n\n'; do
  changelog_news "$top" >"$work/NEWS.md"
  where=
  if [[ -n $top ]]; then
    where=" under '$u'"
  fi
  for opts in --changelog "--release --changelog" "--changelog --release"; do
    read -ra args <<<"$opts"
    status=0
    got=$("$news" "${args[@]}" "$work/NEWS.md" 'A Maintainer <a@example.invalid>' 2>&1) || status=$?
    if [[ -n $top && $opts == *--release* ]]; then
      if ((status != 1)) || [[ $got != *"the newest heading is '$u'"* ]]; then
        fail "$opts$where: wanted exit 1 naming it, got (status $status): $got"
      fi
    elif ((status != 0)) || [[ $got != "$want" ]]; then
      fail "$opts$where: changelog differs (status $status); got:" "$got" "wanted:" "$want"
    fi
  done
done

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
# dated DATE WHEN: fails unless the manual page is dated DATE.
dated() {
  if ! grep -q "^\.TH RANGEDRAW 1 $1 \"rangedraw $version\"" "$page"; then
    fail "$2: the manual page is not dated $1:" "$(head -n 1 "$page")"
  fi
}
entry "$version" 2026-01-01 "$u"
if ! out=$("$cmake" -S "$work/tree" -B "$work/build" -DBUILD_TESTING=OFF -DRANGEDRAW_LINK=shared 2>&1); then
  fail "configure with '$u' on top failed:" "$out"
fi
dated 2026-01-01 "configure with '$u' on top"
entry "$version" 2026-02-02
if ! out=$("$cmake" --build "$work/build" 2>&1); then
  fail "the build failed:" "$out"
fi
dated 2026-02-02 "the build after an edit of NEWS.md's date"
entry "$version" 2026-03-03 "$u"
if ! out=$("$cmake" --build "$work/build" 2>&1); then
  fail "the build with '$u' on top failed:" "$out"
fi
dated 2026-03-03 "the build with '$u' on top"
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

finish "news ok"
