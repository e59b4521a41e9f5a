#!/usr/bin/env bash
# Link launcher of the unreached-code check links (cmake: ziz_unreached_link):
#   unreached-link.sh <gc file> [launcher...] <link command...>
# Runs the link with its program sent to /dev/null (the linker builds it in
# memory; no disk is spent on it), keeps the lines where the linker says
# what it removed in <gc file>, and leaves an empty file where the program
# would be, so that the build counts the link as done.
set -uo pipefail
gc=$1
shift
args=()
out=""
while (($#)); do
  if [[ $1 == -o ]]; then
    out=$2
    args+=(-o /dev/null)
    shift 2
    continue
  fi
  args+=("$1")
  shift
done
"${args[@]}" >"$gc.log" 2>&1
status=$?
grep '^removing unused section ' "$gc.log" >"$gc" || true
# Anything else the linker said (an error, a warning) is shown as usual.
grep -v '^removing unused section ' "$gc.log" >&2 || true
rm -f "$gc.log"
if ((status == 0)) && [[ -n $out ]]; then : >"$out"; fi
exit $status
