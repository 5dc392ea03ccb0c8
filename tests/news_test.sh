#!/usr/bin/env bash
# The release's date and Debian changelog come from the newest NEWS.md
# heading: packaging/news accepts real dates only, gives each its midnight
# UTC, and turns the entry into a changelog; configure refuses an entry for
# another version than the project's.
# Usage: news_test.sh SOURCE_DIR CMAKE
set -euo pipefail
source=$1
cmake=$2
news=$source/packaging/news
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0

# heading date, then the epoch it must give, or "reject".
while read -r date want; do
  printf '# news\n\n## 1.0.0 (%s)\n\n- An entry.\n' "$date" >"$dir/NEWS.md"
  status=0
  out=$("$news" "$dir/NEWS.md" 2>&1) || status=$?
  if [[ $want == reject ]]; then
    if ((status == 0)) || [[ $out != *"date $date is no real date"* ]]; then
      printf '%s: accepted, or refused without saying why (status %d): %s\n' "$date" "$status" "$out"
      fail=1
    fi
  elif ((status != 0)) || [[ $out != "1.0.0 $date $want" ]]; then
    printf '%s: wanted "1.0.0 %s %s", got (status %d): %s\n' "$date" "$date" "$want" "$status" "$out"
    fail=1
  fi
done <<'CASES'
1970-01-01 0
2000-02-29 951782400
2024-02-29 1709164800
2026-12-22 1797897600
2026-12-31 1798675200
2026-02-31 reject
2026-13-01 reject
2026-00-10 reject
2026-04-31 reject
2026-01-00 reject
2100-02-29 reject
2023-02-29 reject
CASES

# The newest entry only, its items in changelog form, dated in RFC 2822.
cat >"$dir/NEWS.md" <<'NEWS'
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
got=$("$news" --changelog "$dir/NEWS.md" 'A Maintainer <a@example.invalid>')
if [[ $got != "$want" ]]; then
  printf 'changelog:\n%s\nwanted:\n%s\n' "$got" "$want"
  fail=1
fi

# Configure stops on an entry for another version.
mkdir "$dir/tree"
cp -r "$source/CMakeLists.txt" "$source/cmake" "$source/src" "$source/man" "$source/packaging" \
  "$dir/tree/"
printf '# news\n\n## 0.9.0 (2026-01-01)\n\n- Old.\n' >"$dir/tree/NEWS.md"
if out=$("$cmake" -S "$dir/tree" -B "$dir/build" -DBUILD_TESTING=OFF -DRANGEDRAW_LINK=shared 2>&1) ||
  [[ $(tr -s '[:space:]' ' ' <<<"$out") != *"the newest entry is for 0.9.0"* ]]; then
  printf 'configure did not refuse an entry for another version:\n%s\n' "$out"
  fail=1
fi

if ((fail == 0)); then
  echo "news ok"
fi
exit "$fail"
