#!/bin/sh
# wine-run.sh PREFIX PROGRAM [ARGS...]
# Runs a Windows program under Wine in PREFIX, which is made on first use.
# The build's test programs run through this (CMake's cross-compiling
# emulator), so that tests and their registry keys stay inside the build tree.
set -eu
prefix=$1
shift
WINEPREFIX=$(mkdir -p "$prefix" && cd "$prefix" && pwd)
export WINEPREFIX WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer prompts; console programs need neither.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ ! -f "$WINEPREFIX/.ziz-ready" ]; then
  # One maker of the prefix at a time: tests start in parallel.
  exec 9>"$WINEPREFIX/.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.ziz-ready" ]; then
    wineboot --init >/dev/null 2>&1
    wineserver --wait
    touch "$WINEPREFIX/.ziz-ready"
  fi
  flock -u 9
  exec 9>&-
fi
exec wine "$@"
