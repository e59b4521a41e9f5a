#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the fuzzers and the
# benchmarks need. This is the one list of them. A machine that already has
# every package runs no package command.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build ccache g++ gcc pkg-config python3
  # the test build: clang with its sanitizer and libFuzzer runtimes, its
  # linker, and llvm-symbolizer-16 for the sanitizers' stack traces
  clang-16 libclang-rt-16-dev lld-16 llvm-16
  # the clang plugin of the check of float-to-integer conversions
  # (scripts/float-casts.sh) compiles against clang's and LLVM's headers
  libclang-16-dev llvm-16-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the QR-code tests read the drawn codes back
  libzbar-dev
  # peers the benchmarks measure against, in the same run (benchmarks only)
  rapidjson-dev libsimdjson-dev lua5.4
  # libraries
  libfmt-dev nlohmann-json3-dev zlib1g-dev libdeflate-dev libpcre2-dev libtsl-ordered-map-dev
  nettle-dev libqrcodegencpp-dev
  # Unicode tables are generated from these files and checked against ICU
  unicode-data libicu-dev
  # the Windows build: mingw-w64 (POSIX threads), its zlib, Wine for the tests,
  # m4 for nettle's assembler sources
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 m4
)

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

# The libraries the Windows build cross-builds come from Debian's source
# packages: their lists are the binary lists' twins, one-line or deb822,
# written once into a file of their own (an empty one, as older versions of
# this script left on a one-line system, counts as none).
updated=0
here=$(dirname "$0")
src_list=/etc/apt/sources.list.d/ziz-debian-src.sources
if bash "$here/windows-libs.sh" --needs-sources; then
  PACKAGES+=(dpkg-dev)
  if ! grep -qs '^Types:' "$src_list"; then
    twins=$(bash "$here/deb-src-twins.sh" /)
    if [[ -n $twins ]]; then
      printf '%s\n' "$twins" | "${sudo[@]}" tee "$src_list" >/dev/null
      "${sudo[@]}" apt-get update -qq
      updated=1
    fi
  fi
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "bootstrap: installing ${missing[*]}"
if ((updated == 0)); then "${sudo[@]}" apt-get update -qq; fi
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
