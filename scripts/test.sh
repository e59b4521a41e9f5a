#!/usr/bin/env bash
# Installs what is missing, then builds everything once (clang, AddressSanitizer
# and UBSan: the tests, the fuzzers and the benchmarks in one tree), runs every
# unit test and each fuzzer for a few seconds from its seeds, with the Windows
# cross-build beside them, then the rest of the Windows phase
# (scripts/windows.sh). Between the build and the tests, the check of code
# that no program reaches (scripts/unreached.sh) and of conversions from a
# floating value to an integer that bypass ziz/base/numeric.hpp
# (scripts/float-casts.sh). Prints each phase's time and the total.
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

# Links of the objects just built; no program is written.
phase "unreached code: functions of the libraries that no program reaches"
bash scripts/unreached.sh

# Parses each library source once more, with a clang plugin, several at a time.
phase "conversions of floating values to integers outside ziz/base/numeric"
bash scripts/float-casts.sh

# The Windows cross-build runs beside the unit tests and the fuzzers, at the
# lowest priority: the tests leave processors idle (a few long tests run on
# alone at the end), which the build takes, and it slows them little. On a
# disk without room for both trees it runs after them, as before.
free_gib=$(df -P -BG build | awk 'NR == 2 { sub("G", "", $4); print $4 }')
windows_beside=0
if ((free_gib >= ${ZIZ_WINDOWS_FREE_GIB:-12})); then
  windows_beside=1
  windows_log=build/windows-build.log
  windows_start=$SECONDS
  echo "== Windows cross-build, beside the tests (log: $windows_log) [${SECONDS}s]"
  # Its own process group, so that a failure of the tests stops it too.
  setsid nice -n 19 bash scripts/windows.sh --build-only >"$windows_log" 2>&1 &
  windows_pid=$!
  trap 'kill -- -"$windows_pid" 2>/dev/null || true' EXIT
fi

phase "unit tests"
ctest --preset debug -j "$jobs"

fuzz_seconds=${ZIZ_FUZZ_SECONDS:-5}
# Each may take up to its resident-memory limit (scripts/fuzz.sh): at most 8 at a time.
fuzz_jobs=$((jobs < 8 ? jobs : 8))
phase "fuzzers (${fuzz_seconds}s each from its seeds, $fuzz_jobs at a time)"
# Nothing is kept between runs; the list of programs is the build's.
ZIZ_FUZZ_FRESH=1 ZIZ_FUZZ_BUILD=build/debug ZIZ_FUZZ_JOBS=$fuzz_jobs bash scripts/fuzz.sh "$fuzz_seconds"

if ((windows_beside)); then
  phase "Windows cross-build: the rest of it, after the tests"
  windows_status=0
  wait "$windows_pid" || windows_status=$?
  trap - EXIT
  if ((windows_status != 0)); then
    tail -80 "$windows_log"
    echo "== the Windows cross-build failed (whole log: $windows_log)" >&2
    exit 1
  fi
  grep '^-- windows' "$windows_log" || true
  echo "== Windows cross-build: $((SECONDS - windows_start))s in all, beside the tests and after them"
  phase "Windows: tests under Wine, the example against Linux"
  bash scripts/windows.sh --built build/debug/kzr/cooker
else
  # The Linux tree takes about 6 GB and the Windows tree 4 GB more. On a disk
  # with less room than that, only the Linux programs the Windows phase
  # compares against are kept, with the shared libraries they load: objects,
  # archives and test programs go (the next build makes them again).
  echo "== ${free_gib} GiB free: the Linux build's objects, archives and test programs are removed"
  find build/debug -type f \( -name '*.o' -o -name '*.a' -o -name '*_tests' -o -path '*/fuzz/*' \) -delete
  phase "Windows: cross-build, tests under Wine, the example against Linux"
  bash scripts/windows.sh build/debug/kzr/cooker
fi

phase ""
echo "== all tests passed [${SECONDS}s]"
printf '%s\n' "${phases[@]}"
printf '%6ds  total\n' "$SECONDS"
