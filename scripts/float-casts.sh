#!/usr/bin/env bash
# Fails on a conversion of a floating value to an integer outside
# ziz/base/numeric* that scripts/float-casts-allow.txt does not name with its
# reason: each goes through a conversion of ziz/base/numeric.hpp, which says
# what NaN, the infinities and values past the range give.
#
# It compiles each source of ziz/ and kzr/ (not the tests) once more, parsing
# only, with the clang plugin scripts/float_casts_plugin.cpp, several at a
# time; it reads the debug tree's compile commands and precompiled headers.
#
#   scripts/float-casts.sh          the check (builds the precompiled headers it reads first)
#   scripts/float-casts.sh --list   every conversion found, the allowed ones too
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${ZIZ_FLOAT_CASTS_TREE:-build/debug}
if [[ ! -f $tree/CMakeCache.txt ]]; then cmake --preset debug >/dev/null; fi
python3 scripts/float_casts.py --tree "$tree" "$@"
