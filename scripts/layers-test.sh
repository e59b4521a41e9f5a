#!/usr/bin/env bash
# scripts/layers.py on a small library tree: an include down the order passes,
# one up the order fails unless the allowance names it, a stale allowance
# fails, and so does a folder the order does not name.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

# name, expected exit status, expected text in the output, then the files of
# the allowance (none when "-").
check() {
  local name=$1 want_status=$2 want_text=$3 allow=$4 status=0 out
  out=$(cd "$tmp" && python3 "$here/layers.py" --root lib --allow "$allow" 2>&1) || status=$?
  if [[ $status != "$want_status" || $out != *"$want_text"* ]]; then
    echo "FAIL: $name (exit $status, wanted $want_status and \"$want_text\")"
    printf '%s\n' "$out"
    failed=1
  else
    echo "ok: $name"
  fi
}

mkdir -p "$tmp/lib/top" "$tmp/lib/rules" "$tmp/lib/state"
printf '# top first\ntop\nrules   # may use state\nstate\n' >"$tmp/lib/layers.txt"
printf '#include "lib/rules/r.hpp"\n#include "lib/state/s.hpp"\n' >"$tmp/lib/top/t.cpp"
printf '#include "lib/state/s.hpp"\n' >"$tmp/lib/rules/r.cpp"
: >"$tmp/lib/state/s.hpp"
# A test file of a low folder may use anything.
printf '#include "lib/top/t.hpp"\n' >"$tmp/lib/state/s_test.cpp"
check "includes down the order" 0 "3 includes across them, 0 allowed upward, 0 problems" none

printf '#include "lib/rules/r.hpp"\n' >"$tmp/lib/state/s.cpp"
check "an include up the order" 1 "lib/state/s.cpp includes lib/rules/r.hpp: state is below rules" none
printf 'state/s.cpp -> rules/r.hpp -- the sample needs it\n' >"$tmp/allow.txt"
check "an allowed include up the order" 0 "1 allowed upward, 0 problems" allow.txt

rm "$tmp/lib/state/s.cpp"
check "an allowance that no longer goes up" 1 "state/s.cpp -> rules/r.hpp no longer goes up" allow.txt
printf 'state/s.cpp rules/r.hpp\n' >"$tmp/allow.txt"
check "an allowance line of another shape" 1 'not "<file> -> <file> -- <why>"' allow.txt

mkdir "$tmp/lib/extra"
check "a folder in no layer" 1 "lib/extra is in no layer of lib/layers.txt" none

exit $failed
