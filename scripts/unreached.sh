#!/usr/bin/env bash
# Lists the functions of ziz:: and kzr:: that neither program reaches and
# fails on one that scripts/unreached-allow.txt does not name with its
# reason (and warns on a line there that names a function the programs reach).
#
# It reuses the debug tree's objects (a section for each function, from the
# fuzzers' coverage): beside each program it links main with every object of
# the libraries it stands on, keeping what main and the static initializers
# reach, and writes no program (see ziz_unreached_link). Those objects are
# optimized; scripts/unreached.py reads their debug information, so that a
# function whose every call was inlined into kept code counts as reached.
#
#   scripts/unreached.sh           the check (builds what it needs first)
#   scripts/unreached.sh --list    every unreached function, with its file
#   scripts/unreached.sh --strict  fails on such a line of the allow-list too
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${ZIZ_UNREACHED_TREE:-build/debug}
if [[ ! -f $tree/CMakeCache.txt ]]; then cmake --preset debug >/dev/null; fi
cmake --build "$tree" --target kzr-dizaviriz-unreached kzr-cooker-unreached
python3 scripts/unreached.py --tree "$tree" "$@"
