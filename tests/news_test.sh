#!/usr/bin/env bash
# The release date comes from the newest NEWS.md heading: configure accepts
# real dates only, and turns them into the right midnight UTC.
# Usage: news_test.sh CMAKE NEWS_CMAKE
set -euo pipefail
cmake=$1
news_cmake=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail=0

# heading date, then the epoch it must give, or "reject".
while read -r date want; do
  printf '# news\n\n## 1.0.0 (%s)\n\n- An entry.\n' "$date" >"$dir/NEWS.md"
  status=0
  out=$("$cmake" -DNEWS="$dir/NEWS.md" -DPROJECT_VERSION=1.0.0 -P "$news_cmake" 2>&1) || status=$?
  # CMake wraps its messages.
  out=$(tr -s '[:space:]' ' ' <<<"$out")
  out=${out% }
  if [[ $want == reject ]]; then
    if ((status == 0)) || [[ $out != *"$date is no real date"* ]]; then
      printf '%s: accepted, or rejected without saying why (status %d):\n%s\n' "$date" "$status" "$out"
      fail=1
    fi
  elif ((status != 0)) || [[ $out != "$date $want" ]]; then
    printf '%s: wanted "%s %s", got (status %d):\n%s\n' "$date" "$date" "$want" "$status" "$out"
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

# The entry must be for the project's version.
printf '# news\n\n## 0.9.0 (2026-01-01)\n\n- Old.\n' >"$dir/NEWS.md"
if out=$("$cmake" -DNEWS="$dir/NEWS.md" -DPROJECT_VERSION=1.0.0 -P "$news_cmake" 2>&1) ||
  [[ $(tr -s '[:space:]' ' ' <<<"$out") != *"the newest entry is for 0.9.0"* ]]; then
  printf 'an entry for another version was not rejected:\n%s\n' "$out"
  fail=1
fi

if ((fail == 0)); then
  echo "news dates ok"
fi
exit "$fail"
