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
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # peers the benchmarks measure against, in the same run (benchmarks only)
  rapidjson-dev libsimdjson-dev lua5.4
  # libraries
  libfmt-dev nlohmann-json3-dev zlib1g-dev libdeflate-dev libpcre2-dev libtsl-ordered-map-dev
  nettle-dev libqrcodegencpp-dev
  # Unicode tables are generated from these files and checked against ICU
  unicode-data libicu-dev
)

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
sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
