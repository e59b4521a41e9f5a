#!/usr/bin/env bash
# Builds the programs and runs the main job on example data made by the
# project's own test writers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
if command -v ccache >/dev/null; then export ZIZ_LAUNCHER=ccache; fi
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
echo "demo: no program is built yet"
