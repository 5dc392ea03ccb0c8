#!/usr/bin/env bash
# The release's date and Debian changelog come from the newest NEWS.md
# heading: packaging/news accepts real dates only, gives each its midnight
# UTC, and turns the entry into a changelog; configure refuses an entry for
# another version than the project's, and an edit of NEWS.md reaches the
# next build.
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

# The newest entry only, its items in changelog form, dated in RFC 2822.
cat >"$work/NEWS.md" <<'NEWS'
# news

## 1.2.0 (2027-03-01)

- First item, with `code`,
  continued.
- Second item.

## 1.1.0 (2026-12-22)

- Older.
NEWS
want='rangedraw (1.2.0) unstable; urgency=medium

  * First item, with code,
    continued.
  * Second item.

 -- A Maintainer <a@example.invalid>  Mon, 01 Mar 2027 00:00:00 +0000'
got=$("$news" --changelog "$work/NEWS.md" 'A Maintainer <a@example.invalid>')
if [[ $got != "$want" ]]; then
  fail "changelog differs; got:" "$got" "wanted:" "$want"
fi

# NEWS.md is read at configure time, so an edit of it configures again at
# the next build: the manual page takes the new date, and an entry for
# another version than the project's stops the build, as it stops configure.
mkdir "$work/tree"
cp -r "$source/CMakeLists.txt" "$source/bench" "$source/cmake" "$source/src" "$source/man" \
  "$source/packaging" "$work/tree/"
version=$(sed -n 's/^project(rangedraw VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
entry() { printf '# news\n\n## %s (%s)\n\n- An entry.\n' "$1" "$2" >"$work/tree/NEWS.md"; }
page=$work/build/man/rangedraw.1
entry "$version" 2026-01-01
"$cmake" -S "$work/tree" -B "$work/build" -DBUILD_TESTING=OFF -DRANGEDRAW_LINK=shared >/dev/null
entry "$version" 2026-02-02
"$cmake" --build "$work/build" >/dev/null
if ! grep -q "^\.TH RANGEDRAW 1 2026-02-02 \"rangedraw $version\"" "$page"; then
  fail "the build after an edit of NEWS.md's date kept the manual page's:" "$(head -n 1 "$page")"
fi
entry 0.9.0 2026-03-03
if out=$("$cmake" --build "$work/build" 2>&1) ||
  [[ $(tr -s '[:space:]' ' ' <<<"$out") != *"the newest entry is for 0.9.0"* ]]; then
  fail "the build after NEWS.md's version was edited did not stop, saying why:" "$out"
fi
# And configure alone stops on it.
if out=$("$cmake" -S "$work/tree" -B "$work/fresh" -DBUILD_TESTING=OFF -DRANGEDRAW_LINK=shared 2>&1) ||
  [[ $(tr -s '[:space:]' ' ' <<<"$out") != *"the newest entry is for 0.9.0"* ]]; then
  fail "configure did not refuse an entry for another version:" "$out"
fi

finish "news ok"
