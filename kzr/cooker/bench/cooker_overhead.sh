#!/usr/bin/env bash
# The cook driver's own overhead: a 46-step cook whose tools exit at once,
# beside running the same 46 tool command lines directly from this shell.
# Prints both times per cook and their ratio.
#
# Usage: kzr/cooker/bench/cooker_overhead.sh [path/to/kzr-cooker] [rounds]
# (default: the release build, build/release/kzr/cooker/kzr-cooker; 20 rounds)
set -euo pipefail

exe=${1:-build/release/kzr/cooker/kzr-cooker}
rounds=${2:-20}
[ -x "$exe" ] || { echo "no driver at $exe (cmake --preset release && cmake --build --preset release)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
data="$work/game/Data"
tools="$work/tools"
out="$work/cooked"
mkdir -p "$data" "$tools/schemas/ziz" "$tools/schemas/nif"
# The smallest master: a TES4 header record without data.
printf 'TES4\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0' > "$data/FalloutNV.esm"
cp "$exe" "$tools/kzr-cooker"
cp "$(type -P true)" "$tools/kzr-noop"

steps="$work/steps.txt"
: > "$steps"
for i in $(seq 1 46); do
  echo "s$i kzr-noop {data} {esm} {nif} {out} --step $i {plugins}" >> "$steps"
done

now() { date +%s%N; }

# One cook first, so the folders exist; then every round runs all 46 again.
"$tools/kzr-cooker" --game "$work/game" --out "$out" --steps "$steps" > /dev/null

start=$(now)
for _ in $(seq 1 "$rounds"); do
  "$tools/kzr-cooker" --game "$work/game" --out "$out" --steps "$steps" --from s1 > /dev/null
done
driver=$(( $(now) - start ))

start=$(now)
for _ in $(seq 1 "$rounds"); do
  for i in $(seq 1 46); do
    "$tools/kzr-noop" "$data" "$tools/schemas/ziz" "$tools/schemas/nif" "$out" --step "$i" FalloutNV.esm \
      > /dev/null 2>&1
  done
done
direct=$(( $(now) - start ))

awk -v d="$driver" -v t="$direct" -v r="$rounds" 'BEGIN {
  printf "46-step cook through kzr-cooker: %.2f ms\n", d / r / 1e6
  printf "the same 46 tools run directly:  %.2f ms\n", t / r / 1e6
  printf "ratio (driver / direct):         %.2f\n", d / t
}'
