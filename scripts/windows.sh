#!/usr/bin/env bash
# windows.sh [--build-only | --built] [LINUX_PROGRAMS [LINUX_IMPORTER]]
#
# --build-only stops after the cross-build; --built starts after it, on a
# tree that an earlier --build-only made.
#
# The Windows phase of the tests: cross-builds the programs and every test
# program with mingw-w64 (one tree, release flags, statically linked), checks
# that each program needs only the system's DLLs, runs every test program
# under Wine, and runs the README's main job (the example game's logic step)
# with the Windows programs: its cooked files and its report must equal those
# of the Linux programs in LINUX_PROGRAMS (a folder holding kzr-cooker and
# kzr-example-game; built with the release preset when not given), the
# timing lines aside. Then the README's import of the example save and of
# the played example, alike against LINUX_IMPORTER (kzr-dizaviriz and
# kzr-example-save; by default the folder beside LINUX_PROGRAMS).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${ZIZ_JOBS:-$(nproc)}
build=build/windows-tests
prefix=$root/$build/wine
wine=("$root/scripts/wine-run.sh" "$prefix")
triple=x86_64-w64-mingw32

phase() { echo "-- windows: $1 [${SECONDS}s]"; }

steps=all
case ${1:-} in
  --build-only) steps=build; shift ;;
  --built) steps=run; shift ;;
esac

if [[ $steps != run ]]; then
  phase "libraries without a mingw-w64 package"
  bash scripts/windows-libs.sh build/windows-libs

  phase "cross-build"
  cmake --preset windows-tests >/dev/null
  cmake --build --preset windows-tests -j "$jobs"
  if [[ $steps == build ]]; then
    phase "built"
    exit 0
  fi
fi

phase "system DLLs only"
programs=("$build/kzr/cooker/kzr-cooker.exe")
if [[ -d kzr/dizaviriz ]]; then programs+=("$build/kzr/dizaviriz/kzr-dizaviriz.exe"); fi
# What every Windows has: the kernel, the C runtime, the shell, COM.
system_dll='^(kernel32|msvcrt|advapi32|shell32|ole32|user32|ws2_32|bcrypt|api-ms-win-[a-z0-9-]+)\.dll$'
for exe in "${programs[@]}"; do
  [[ -f $exe ]] || { echo "windows: $exe was not built" >&2; exit 1; }
  dlls=$($triple-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
  echo "$(basename "$exe"): $(echo $dlls)"
  while read -r dll; do
    if ! [[ ${dll,,} =~ $system_dll ]]; then
      echo "windows: $(basename "$exe") needs $dll, which Windows does not have" >&2
      exit 1
    fi
  done <<<"$dlls"
done

phase "an 8 MiB main stack, as on Linux"
# The Wine prefix inside the tree holds Wine's own programs: they are not ours.
mapfile -t exes < <(find "$build" -path "$build/wine" -prune -o -name '*.exe' -not -path '*/googletest/*' -not -path '*/CMakeFiles/*' -print | sort)
for exe in "${exes[@]}"; do
  reserve=$($triple-objdump -p "$exe" | awk '$1 == "SizeOfStackReserve" { print $2 }')
  if [[ $((16#${reserve:-0})) -ne 8388608 ]]; then
    echo "windows: $(basename "$exe") reserves ${reserve:-no} stack, not 8 MiB" >&2
    exit 1
  fi
done
echo "windows: ${#exes[@]} programs reserve 8 MiB of stack"

phase "test programs under Wine"
# A running server keeps each program's start short; it is this prefix's own.
"${wine[@]}" cmd /c exit >/dev/null 2>&1 || true
WINEPREFIX=$prefix wineserver -p 120 2>/dev/null || true  # already running: kept
stop_server() { WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true; }
trap stop_server EXIT
logs=$root/$build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
mapfile -t tests < <(find "$build" -name '*_tests.exe' -not -path '*/googletest/*' | sort)
((${#tests[@]} > 0)) || { echo "windows: no test programs" >&2; exit 1; }
export ZIZ_WINE_RUN="${wine[*]}" ZIZ_TEST_LOGS=$logs
printf '%s\n' "${tests[@]}" | xargs -P "$jobs" -I{} bash -c '
  exe=$1; log=$ZIZ_TEST_LOGS/$(basename "$exe" .exe).log
  # Tests that make temporary files use the build folder of their program.
  cd "$(dirname "$exe")"
  if $ZIZ_WINE_RUN "$(basename "$exe")" >"$log" 2>&1; then echo ok >"$log.status"
  else echo failed >"$log.status"; fi' _ {}
# The number of tests a program's log says passed, or a failure. Wine may end
# a program that crashed with status 0: a log without the test summary, or
# with Wine's report of a fault, is a failure too.
passed_in() {
  local log=$1 n
  n=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?.*/\1/p' "$log" | tail -1)
  [[ -n $n && $(cat "$log.status") == ok ]] || return 1
  ! grep -q '^wine: Unhandled\|^Unhandled exception' "$log" || return 1
  echo "$n"
}
failed=0
passed=0
for exe in "${tests[@]}"; do
  log=$logs/$(basename "$exe" .exe).log
  if ! n=$(passed_in "$log"); then
    # Under load Wine now and then fails to start a program, or a child
    # process a test starts: a program that failed runs once more, alone,
    # and fails the phase only when it fails again.
    echo "windows: $(basename "$exe") failed; it runs again alone:"
    tail -30 "$log"
    mv "$log" "$log.first"
    if (cd "$(dirname "$exe")" && "${wine[@]}" "$(basename "$exe")") >"$log" 2>&1; then echo ok >"$log.status"
    else echo failed >"$log.status"; fi
    if n=$(passed_in "$log"); then
      echo "windows: $(basename "$exe") passed when run again alone"
    else
      echo "windows: $(basename "$exe") failed again:"
      tail -60 "$log"
      failed=$((failed + 1))
      n=0
    fi
  fi
  passed=$((passed + n))
done
# Each skipped test by name, after the reason it gave.
skip_line='^\[  SKIPPED \] [A-Za-z_0-9/.]* ('
skipped=$(cat "$logs"/*.log | grep -c "$skip_line" || true)
echo "windows: ${#tests[@]} test programs, $passed tests passed, $skipped skipped, $failed programs failed"
if ((skipped > 0)); then
  grep -h -B1 "$skip_line" "$logs"/*.log | grep -v '^--$' | paste - - | sed 's/^\(.*\)\t\[  SKIPPED \] \([^ ]*\).*/  \2: \1/'
fi
((failed == 0)) || exit 1

phase "the example's logic step, Windows against Linux"
linux=${1:-}
if [[ -z $linux ]]; then
  cmake --preset release >/dev/null
  targets=(kzr-cooker kzr-example-game)
  if [[ -d kzr/dizaviriz ]]; then targets+=(kzr-dizaviriz kzr-example-save); fi
  cmake --build --preset release -j "$jobs" --target "${targets[@]}" >/dev/null
  linux=build/release/kzr/cooker
fi
demo=build/windows-demo
rm -rf "$demo"
# The same job on each side, in folders of the same shape.
run_job() {  # side run-program exe-folder work-as-the-program-sees-it
  local side=$1 run=$2 bin=$3 work=$4 ext=$5
  mkdir -p "$demo/$side/tools/schemas/ziz" "$demo/$side/tools/schemas/nif"
  cp "$bin/kzr-cooker$ext" "$demo/$side/tools/"
  $run "$bin/kzr-example-game$ext" "$work/game" >/dev/null
  $run "$demo/$side/tools/kzr-cooker$ext" --game "$work/game" --out "$work/cooked" --only logic \
    >"$demo/$side.report" 2>&1
}
run_job linux "" "$linux" "$root/$demo/linux" ""
run_job windows "${wine[*]}" "$build/kzr/cooker" "Z:$root/$demo/windows" ".exe"
# Paths written in the platform's own way become one text; timing lines go.
normalize() {  # file work-folder
  sed -e 's/\r$//' -e "s#$2#<work>#g" -e '/^\(  \)\?[a-z]* done in [0-9]/d' -e '/^The cook is done in/d' \
      -e '/^done in [0-9]/d' -e '/^game data read in [0-9.]* s$/d' "$1" | sed -e '/<work>/s#\\#/#g'
}
compare() {  # label linux-file windows-file
  if ! diff <(normalize "$2" "$root/$demo/linux") <(normalize "$3" "Z:$root/$demo/windows") >"$demo/diff"; then
    echo "windows: $1 differs from the Linux run's:" >&2
    cat "$demo/diff" >&2
    exit 1
  fi
}
compare "the report" "$demo/linux.report" "$demo/windows.report"
(cd "$demo/linux" && find game cooked -type f | sort) >"$demo/linux.files"
(cd "$demo/windows" && find game cooked -type f | sort) >"$demo/windows.files"
compare "the file list" "$demo/linux.files" "$demo/windows.files"
while read -r f; do
  case $f in
    cooked/cook-log.txt | cooked/cook-manifest.txt) compare "$f" "$demo/linux/$f" "$demo/windows/$f" ;;
    cooked/_work/done/*) ;;  # a step's time
    *) cmp "$demo/linux/$f" "$demo/windows/$f" || { echo "windows: $f differs" >&2; exit 1; } ;;
  esac
done <"$demo/linux.files"
echo "windows: the report and $(wc -l <"$demo/linux.files") files are those of the Linux run"
if [[ -d kzr/dizaviriz ]]; then
  importer=${2:-$(dirname "$linux")/dizaviriz}
  # The example and the played example: each imported on both sides into
  # folders of the same shape, its report and files those of Linux.
  import_job() {  # side run-program exe-folder work-as-the-program-sees-it ext example-option save-name
    local side=$1 run=$2 bin=$3 work=$4 ext=$5 option=$6 name=$7
    mkdir -p "$demo/$side"
    $run "$bin/kzr-example-save$ext" $option "$work" >/dev/null
    $run "$bin/kzr-dizaviriz$ext" "$work/$name.fos" "$work/cooked" --out "$work/saves" \
      >"$demo/$side.report" 2>&1
  }
  compare_import() {  # label side-suffix linux-file windows-file
    if ! diff <(normalize "$3" "$root/$demo/linux$2") <(normalize "$4" "Z:$root/$demo/windows$2") \
      >"$demo/diff"; then
      echo "windows: $1 differs from the Linux import's:" >&2
      cat "$demo/diff" >&2
      exit 1
    fi
  }
  for example in ":Example:-import" "--played:Played:-played-import"; do
    IFS=: read -r option name suffix <<<"$example"
    phase "the import of $name.fos, Windows against Linux"
    import_job "linux$suffix" "" "$importer" "$root/$demo/linux$suffix" "" "$option" "$name"
    import_job "windows$suffix" "${wine[*]}" "$build/kzr/dizaviriz" "Z:$root/$demo/windows$suffix" ".exe" "$option" \
      "$name"
    compare_import "the import's report" "$suffix" "$demo/linux$suffix.report" "$demo/windows$suffix.report"
    (cd "$demo/linux$suffix" && find . -type f | sort) >"$demo/linux$suffix.files"
    (cd "$demo/windows$suffix" && find . -type f | sort) >"$demo/windows$suffix.files"
    compare_import "the import's file list" "$suffix" "$demo/linux$suffix.files" "$demo/windows$suffix.files"
    while read -r f; do
      case $f in
        */info.txt)  # its last line is the second it was written, which may differ
          if ! diff <(sed '$s/^written [0-9]*$/written/' "$demo/linux$suffix/$f") \
            <(sed '$s/^written [0-9]*$/written/' "$demo/windows$suffix/$f") >"$demo/diff"; then
            echo "windows: import $f differs:" >&2
            cat "$demo/diff" >&2
            exit 1
          fi ;;
        *) cmp "$demo/linux$suffix/$f" "$demo/windows$suffix/$f" || { echo "windows: import $f differs" >&2; exit 1; } ;;
      esac
    done <"$demo/linux$suffix.files"
    echo "windows: the import's report and $(wc -l <"$demo/linux$suffix.files") files of $name.fos are those of the Linux run"
  done
fi
phase "done"
