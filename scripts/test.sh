#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit
# tests under AddressSanitizer and UBSan, each fuzzer for a few seconds, a
# build of the benchmarks, and the Windows phase (scripts/windows.sh).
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
fuzz_seconds=${ZIZ_FUZZ_SECONDS:-5}
find build/fuzz -type f -perm -u+x -name '*_fuzz_*' | sort | while read -r f; do
  echo "fuzz: $(basename "$f")"
  work=$(mktemp -d)
  "$f" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=0 \
       -artifact_prefix="$work/" "$work" >"$work/log" 2>&1 || { tail -50 "$work/log"; exit 1; }
  rm -rf "$work"
done

echo "== benchmarks (build only) [${SECONDS}s]"
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"

echo "== Windows: cross-build, tests under Wine, the example against Linux [${SECONDS}s]"
windows_start=$SECONDS
bash scripts/windows.sh build/release/kzr/cooker
echo "== Windows phase took $((SECONDS - windows_start))s"
echo "== all tests passed [${SECONDS}s]"
