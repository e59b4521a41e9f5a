#!/usr/bin/env bash
# Installs what is missing, then builds everything once (clang, AddressSanitizer
# and UBSan: the tests, the fuzzers and the benchmarks in one tree), runs every
# unit test and each fuzzer for a few seconds from its seeds, then the Windows
# phase (scripts/windows.sh). Prints each phase's time and the total.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/bootstrap.sh

if command -v ccache >/dev/null; then
  export ZIZ_LAUNCHER=ccache
  # Paths relative to the checkout, so that clones in other folders share
  # the cache. One run's objects of both trees take about 2 GB compressed:
  # the cap keeps a few runs' worth without filling a small disk.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-6G}
fi
jobs=$(nproc)

# Findings stop the program at once, with a symbolized stack.
symbolizer=/usr/lib/llvm-16/bin/llvm-symbolizer
if [[ -x $symbolizer ]]; then export ASAN_SYMBOLIZER_PATH=$symbolizer; fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

phases=()
phase_start=$SECONDS
phase_name=""
phase() {
  if [[ -n $phase_name ]]; then
    phases+=("$(printf '%6ds  %s' $((SECONDS - phase_start)) "$phase_name")")
  fi
  phase_name=$1
  phase_start=$SECONDS
  [[ -n $phase_name ]] && echo "== $phase_name [${SECONDS}s]"
  return 0
}

phase "build (clang, ASan + UBSan): libraries, programs, tests, fuzzers, benchmarks"
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"

phase "unit tests"
ctest --preset debug -j "$jobs"

fuzz_seconds=${ZIZ_FUZZ_SECONDS:-5}
# Each may take up to its resident-memory limit (scripts/fuzz.sh): at most 8 at a time.
fuzz_jobs=$((jobs < 8 ? jobs : 8))
phase "fuzzers (${fuzz_seconds}s each from its seeds, $fuzz_jobs at a time)"
# Nothing is kept between runs; the list of programs is the build's.
ZIZ_FUZZ_FRESH=1 ZIZ_FUZZ_BUILD=build/debug ZIZ_FUZZ_JOBS=$fuzz_jobs bash scripts/fuzz.sh "$fuzz_seconds"

# The Linux tree takes about 6 GB and the Windows tree 3 GB more. On a disk
# with less room than that, only the Linux programs the Windows phase compares
# against are kept: objects, libraries and test programs go (the next build
# makes them again).
free_gib=$(df -P -BG build | awk 'NR == 2 { sub("G", "", $4); print $4 }')
if ((free_gib < ${ZIZ_WINDOWS_FREE_GIB:-12})); then
  echo "== ${free_gib} GiB free: the Linux build's objects, libraries and test programs are removed"
  find build/debug -type f \( -name '*.o' -o -name '*.a' -o -name '*_tests' -o -path '*/fuzz/*' \) -delete
fi

phase "Windows: cross-build, tests under Wine, the example against Linux"
bash scripts/windows.sh build/debug/kzr/cooker

phase ""
echo "== all tests passed [${SECONDS}s]"
printf '%s\n' "${phases[@]}"
printf '%6ds  total\n' "$SECONDS"
