#!/usr/bin/env bash
# Builds the programs, runs the cook driver's built-in logic step on an
# example game folder, then imports the bundled example save into a save
# slot. Every input is made by the project's own test writers (no file of
# the real game is used).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
if command -v ccache >/dev/null; then
  export ZIZ_LAUNCHER=ccache CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
echo "demo: building the programs (a first build takes some minutes)"
cmake --preset release >/dev/null
# Ninja's own progress, so that a first build is not minutes of silence.
cmake --build --preset release -j "$(nproc)" --target kzr-cooker kzr-example-game kzr-dizaviriz kzr-example-save
echo

bin=build/release/kzr/cooker
work=${1:-build/demo}
rm -rf "$work"
mkdir -p "$work"
"$bin/kzr-example-game" "$work/game"
# The driver looks for the sister project's schema folders beside itself; the
# logic step reads none of them, so empty ones serve.
mkdir -p "$work/tools/schemas/ziz" "$work/tools/schemas/nif"
cp "$bin/kzr-cooker" "$work/tools/"
"$work/tools/kzr-cooker" --game "$work/game" --out "$work/cooked" --only logic
echo
echo "demo: the cooked folder holds:"
find "$work/cooked" -type f | sort | while read -r f; do
  printf '  %8d  %s\n' "$(stat -c %s "$f")" "${f#"$work"/}"
done

# The import: a cooked folder with "game.snap" and a PC save with its
# co-save, turned into the slot "saves/save0001".
importer=build/release/kzr/dizaviriz
"$importer/kzr-example-save" "$work/example"
echo
"$importer/kzr-dizaviriz" "$work/example/Example.fos" "$work/example/cooked" --out "$work/example/saves" --slot 1
echo
echo "demo: the slot holds:"
find "$work/example/saves" -type f | sort | while read -r f; do
  printf '  %8d  %s\n' "$(stat -c %s "$f")" "${f#"$work"/}"
done
echo
echo "demo: $work/example/saves/save0001/save.txt:"
sed 's/^/  /' "$work/example/saves/save0001/save.txt"
