#!/usr/bin/env bash
# Runs every fuzz program for the given number of seconds (default 60) from
# its seed corpus, with its dictionary, and keeps what each run finds in the
# build tree (fuzz-corpus/<program>/), so that the next run starts from there.
#
#   scripts/fuzz.sh [seconds] [name-pattern]
#
# ZIZ_FUZZ_BUILD   build tree holding fuzzers.txt (default build/debug; the
#                  list names every program, its seeds and its dictionary)
# ZIZ_FUZZ_LIST    another list of that form (a subset, or another order)
# ZIZ_FUZZ_JOBS    programs run side by side (default 1), one process each
# ZIZ_FUZZ_FRESH=1 start from the seeds alone and keep nothing (CI)
# ZIZ_FUZZ_SEEDS=0 neither seeds nor dictionary: the baseline the seeds are
#                  measured against (implies ZIZ_FUZZ_FRESH=1)
# ZIZ_FUZZ_ARGS    more libFuzzer flags, e.g. "-max_len=65536" (they come
#                  last, so they win over the limits below)
#
# Work without bound is a finding: every input must end within a few seconds
# (ZIZ_FUZZ_TIMEOUT, default 5) and within a few hundred MB of resident memory
# and of any one allocation (ZIZ_FUZZ_RSS_MB 512, ZIZ_FUZZ_MALLOC_MB 256).
# Each program's own line in the list adds its limits (at least its -max_len,
# sized to the format's real inputs) and says why.
#
# A finding stops the run: its input is kept as fuzz-findings/<program>/crash-*
# and the tail of the log is printed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
pattern=${2:-}
build=${ZIZ_FUZZ_BUILD:-build/debug}
jobs=${ZIZ_FUZZ_JOBS:-1}
list=${ZIZ_FUZZ_LIST:-$build/fuzzers.txt}
if [[ ${ZIZ_FUZZ_SEEDS:-1} == 0 ]]; then export ZIZ_FUZZ_FRESH=1; fi
if [[ ! -f $list ]]; then
  echo "fuzz: no $list (build the target ziz_fuzzers first)" >&2
  exit 2
fi

# Undefined behaviour stops a run as a finding does, and stack traces carry
# names when a symbolizer is at hand. Freed memory waits in the address
# sanitizer's quarantine, 256 MB of it by default: a program that builds and
# frees large arrays input after input would reach the resident limit while
# holding little, so the quarantine is kept to 64 MB, also when the caller
# sets options of its own (the test script does) without naming its size.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
asan_options=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
[[ $asan_options == *quarantine_size_mb=* ]] || asan_options+=:quarantine_size_mb=64
export ASAN_OPTIONS=$asan_options
if [[ -z ${ASAN_SYMBOLIZER_PATH:-} ]]; then
  for s in llvm-symbolizer-16 /usr/lib/llvm-16/bin/llvm-symbolizer llvm-symbolizer; do
    if command -v "$s" >/dev/null; then
      export ASAN_SYMBOLIZER_PATH=$(command -v "$s")
      break
    fi
  done
fi

# One program: prints "name execs coverage features corpus-size" on success.
run_one() {
  local name=$1 binary=$2 seeds=$3 dict=$4 limits=$5
  local corpus="$build/fuzz-corpus/$name" findings="$build/fuzz-findings/$name"
  if [[ ${ZIZ_FUZZ_FRESH:-0} == 1 ]]; then corpus=$(mktemp -d); fi
  mkdir -p "$corpus" "$findings"
  local args=(-max_total_time="$seconds" -print_final_stats=1
              -timeout="${ZIZ_FUZZ_TIMEOUT:-5}" -rss_limit_mb="${ZIZ_FUZZ_RSS_MB:-512}"
              -malloc_limit_mb="${ZIZ_FUZZ_MALLOC_MB:-256}"
              -artifact_prefix="$findings/")
  # shellcheck disable=SC2206
  args+=($limits)
  local dirs=("$corpus")
  if [[ ${ZIZ_FUZZ_SEEDS:-1} != 0 ]]; then
    [[ -f $dict ]] && args+=(-dict="$dict")
    [[ -d $seeds ]] && dirs+=("$seeds")
  fi
  local log="$findings/last.log"
  # shellcheck disable=SC2086
  if ! "$binary" "${args[@]}" ${ZIZ_FUZZ_ARGS:-} "${dirs[@]}" >"$log" 2>&1; then
    echo "fuzz: $name found a fault (input kept in $findings/):"
    tail -60 "$log"
    return 1
  fi
  local execs cov ft units
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  units=$(find "$corpus" -type f | wc -l)
  printf '%-44s %12s execs %7s edges %7s features %6s inputs\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$units"
  if [[ ${ZIZ_FUZZ_FRESH:-0} == 1 ]]; then rm -rf "$corpus"; fi
  return 0
}
export -f run_one
export build seconds

# The list is tab-separated: name, binary, seed folder, dictionary, the
# program's limits and why (every field is there and none is empty).
matched=0
while IFS=$'\t' read -r name _rest; do
  if [[ -n $name && ( -z $pattern || $name == *$pattern* ) ]]; then matched=$((matched + 1)); fi
done <"$list"
if ((matched == 0)); then
  echo "fuzz: no program of $list matches \"$pattern\"" >&2
  exit 2
fi

status=0
while IFS=$'\t' read -r name binary seeds dict limits _why; do
  [[ -z $name || ( -n $pattern && $name != *$pattern* ) ]] && continue
  if [[ ! -x $binary ]]; then
    echo "fuzz: $name is not built ($binary)" >&2
    exit 2
  fi
  printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$binary" "$seeds" "$dict" "$limits"
done <"$list" | {
  if ((jobs > 1)); then
    tr '\t' '\n' | xargs -r -d '\n' -n 5 -P "$jobs" bash -c 'run_one "$@"' _
  else
    while IFS=$'\t' read -r name binary seeds dict limits; do
      run_one "$name" "$binary" "$seeds" "$dict" "$limits"
    done
  fi
} || status=$?
exit "$status"
