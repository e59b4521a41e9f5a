#!/usr/bin/env bash
# scripts/folder-cycles.py on a small library tree: folders that include each
# other are a cycle, which passes only when the allowance names includes
# enough to break it; a test file's include makes none.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

# name, expected exit status, expected text in the output, then the
# allowance's lines ("-": no --allow at all).
check() {
  local name=$1 want_status=$2 want_text=$3 status=0 out
  shift 3
  local allow=()
  if [[ $1 != - ]]; then
    printf '%s\n' "# the includes that go up" "$@" >"$tmp/allow.txt"
    allow=(--allow allow.txt)
  fi
  out=$(cd "$tmp" && python3 "$here/folder-cycles.py" lib --files "${allow[@]}" 2>&1) || status=$?
  if [[ $status != "$want_status" || $out != *"$want_text"* ]]; then
    echo "FAIL: $name (exit $status, wanted $want_status and \"$want_text\")"
    printf '%s\n' "$out"
    failed=1
  else
    echo "ok: $name"
  fi
}

mkdir -p "$tmp/lib/top" "$tmp/lib/rules" "$tmp/lib/state"
printf '#include "lib/rules/r.hpp"\n#include "lib/state/s.hpp"\n' >"$tmp/lib/top/t.cpp"
printf '#include "lib/state/s.hpp"\n' >"$tmp/lib/rules/r.cpp"
: >"$tmp/lib/state/s.hpp"
# A test file of a low folder may include anything.
printf '#include "lib/top/t.hpp"\n' >"$tmp/lib/state/s_test.cpp"
check "no cycle, nothing allowed" 0 "cycles (strongly connected groups of folders): 0" ""
check "no cycle, without an allowance" 0 "cycles (strongly connected groups of folders): 0" -

# state -> top closes a cycle of all three folders.
printf '#include "lib/top/t.hpp"\n' >"$tmp/lib/state/s.cpp"
check "a cycle, without an allowance" 1 "3 folders, 4 edges, 4 includes: rules state top" -
check "a cycle that nothing explains" 1 "cycles left without the 0 includes allow.txt names: 1" ""
check "a cycle the allowance explains" 0 "cycles left without the 1 includes allow.txt names: 0" \
  "state/s.cpp -> top/t.hpp -- the sample needs it"
check "an allowance of another include" 1 "state -> top (1): state/s.cpp" \
  "state/s.cpp -> top/other.hpp -- the sample needs it"

# A second way up, rules -> top, of which only one is allowed.
printf '#include "lib/top/t.hpp"\n' >"$tmp/lib/rules/r2.cpp"
check "a cycle explained in part" 1 "2 folders, 2 edges, 2 includes: rules top" \
  "state/s.cpp -> top/t.hpp -- the sample needs it"
check "a cycle explained in full" 0 "cycles left without the 2 includes allow.txt names: 0" \
  "state/s.cpp -> top/t.hpp -- the sample needs it" "rules/r2.cpp -> top/t.hpp -- and this"

exit $failed
