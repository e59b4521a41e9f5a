#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit
# tests under AddressSanitizer and UBSan, each fuzzer for a few seconds from
# its seeds, and a build of the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/bootstrap.sh

if command -v ccache >/dev/null; then
  export ZIZ_LAUNCHER=ccache
  # Paths relative to the checkout, so that clones in other folders share
  # the cache; room for the three builds.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
fi
jobs=$(nproc)

echo "== unit tests (debug, ASan + UBSan) [${SECONDS}s]"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --preset debug -j "$jobs"

echo "== fuzzers (a few seconds each) [${SECONDS}s]"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
# Each from its seeds alone for a few seconds; nothing is kept between runs.
ZIZ_FUZZ_FRESH=1 ZIZ_FUZZ_BUILD=build/fuzz bash scripts/fuzz.sh "${ZIZ_FUZZ_SECONDS:-5}"

echo "== benchmarks (build only) [${SECONDS}s]"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
echo "== all tests passed [${SECONDS}s]"
