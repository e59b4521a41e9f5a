#!/usr/bin/env bash
# windows-libs.sh PREFIX
#
# Cross-builds, for the Windows build, each compiled library that the code
# uses and that Debian has no mingw-w64 package of, from the library's Debian
# source package, into PREFIX (PREFIX/include, PREFIX/lib, static archives
# only). The toolchain file puts PREFIX on CMake's search path, so the usual
# find_package and find_library calls find them.
#
# Cached: a library is built again only when its line or its source version
# changes. Sources are fetched with `apt-get source`; the bootstrap script
# enables Debian's source lists when this table is not empty.
set -euo pipefail

# One line per library:  name | Debian source package | build kind | options
#   cmake      configured with the project's Windows toolchain file; options
#              are cache settings
#   autotools  ./configure --host=x86_64-w64-mingw32 --enable-static
#              --disable-shared, then the options
#   make       the source's own Makefile with the cross compilers: options are
#              make's arguments, then "--" and the files to install (headers
#              to include/, archives to lib/), paths in the source; "a=b"
#              installs a as b (b may hold a folder below include/)
# Lines for the libraries the conventions name that the code does not use yet,
# each cross-built with these options (move the line into the table when the
# code starts to use the library):
#   (none at present)
WINDOWS_LIBS=(
  "libdeflate | libdeflate | make | libdeflatestatic.lib -- libdeflate.h libdeflatestatic.lib=libdeflate.a"
  "pcre2      | pcre2      | cmake | -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_STATIC_PIC=ON"
  "nettle     | nettle     | autotools | --disable-documentation --disable-openssl --disable-public-key"
  "qrcodegen  | qr-code-generator | make | -C cpp libqrcodegencpp.a -- cpp/qrcodegen.hpp=qrcodegen/qrcodegen.hpp cpp/libqrcodegencpp.a"
  "fmt        | fmtlib     | cmake | -DFMT_DOC=OFF -DFMT_TEST=OFF -DFMT_INSTALL=ON"
)

# The bootstrap script asks whether Debian's source lists are needed.
if [[ ${1:-} == --needs-sources ]]; then
  ((${#WINDOWS_LIBS[@]} > 0))
  exit
fi
if [[ $# -ne 1 ]]; then
  echo "usage: $0 PREFIX" >&2
  exit 2
fi
if ((${#WINDOWS_LIBS[@]} == 0)); then
  exit 0
fi

root=$(cd "$(dirname "$0")/.." && pwd)
src_list=/etc/apt/sources.list.d/ziz-debian-src.sources
mkdir -p "$1"
prefix=$(cd "$1" && pwd)
work="$prefix/.work"
mkdir -p "$work" "$prefix/include" "$prefix/lib"
jobs=${ZIZ_JOBS:-$(nproc)}
triple=x86_64-w64-mingw32
launcher=()
if command -v ccache >/dev/null; then launcher=(ccache); fi

trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; echo "${s%"${s##*[![:space:]]}"}"; }

# from_upstream_tarball DIR SOURCE VERSION: unpacks the one upstream tarball
# that apt-get left in DIR, when the .dsc beside it names its SHA-256.
from_upstream_tarball() {
  local dir=$1 source=$2 version=$3
  local dsc="$dir/${source}_${version#*:}.dsc"
  local tarballs=("$dir/${source}_"*.orig.tar.*)
  [[ -f $dsc && ${#tarballs[@]} -eq 1 && -f ${tarballs[0]} ]] || return 1
  local tarball=${tarballs[0]} sum
  sum=$(sha256sum "$tarball" | cut -d' ' -f1)
  awk -v f="$(basename "$tarball")" -v s="$sum" '
    /^Checksums-Sha256:/ { in_sums = 1; next }
    /^[^ ]/ { in_sums = 0 }
    in_sums && $1 == s && $3 == f { found = 1 }
    END { exit !found }' "$dsc" || return 1
  mkdir -p "$dir/upstream" && tar -xf "$tarball" -C "$dir/upstream" --strip-components=1
}

for line in "${WINDOWS_LIBS[@]}"; do
  IFS='|' read -r name source kind options <<<"$line"
  name=$(trim "$name") source=$(trim "$source") kind=$(trim "$kind") options=$(trim "$options")
  # Without source lists apt-cache fails; that is the answer "none", not a
  # reason to stop here without a word.
  showsrc=$(apt-cache showsrc "$source" 2>/dev/null) || showsrc=
  version=$(awk '/^Version: / { print $2; exit }' <<<"$showsrc")
  if [[ -z $version ]]; then
    echo "windows-libs: apt knows no source package $source: add deb-src lists for Debian" \
      "(scripts/bootstrap.sh writes them into $src_list), then run apt-get update" >&2
    exit 1
  fi
  stamp="$prefix/.$name.stamp"
  want="$source $version $kind $options"
  if [[ -f $stamp && $(cat "$stamp") == "$want" ]]; then
    continue
  fi
  echo "windows-libs: $name from $source $version"
  if ! command -v dpkg-source >/dev/null; then
    echo "windows-libs: apt-get source needs dpkg-source: install dpkg-dev (scripts/bootstrap.sh does)" >&2
    exit 1
  fi
  rm -rf "${work:?}/$name"
  mkdir -p "$work/$name"
  if ! (cd "$work/$name" && apt-get source -qq --only-source "$source=$version" >"$work/$name/log" 2>&1); then
    # A mirror may serve the .dsc and the upstream tarball but not the Debian
    # part: then build from the upstream tarball alone, once its checksum is
    # the one the .dsc names (a static archive needs none of Debian's packaging).
    if ! from_upstream_tarball "$work/$name" "$source" "$version"; then
      echo "windows-libs: apt-get source $source=$version failed: $(grep -m1 '^E:' "$work/$name/log" || tail -1 "$work/$name/log")" >&2
      exit 1
    fi
    echo "windows-libs: $name: the mirror has no Debian part of $source $version; built from its checked upstream tarball"
  fi
  src=$(find "$work/$name" -mindepth 1 -maxdepth 1 -type d | head -1)
  read -r -a opts <<<"$options"
  case $kind in
    cmake)
      cmake -S "$src" -B "$work/$name/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows-toolchain.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_C_COMPILER_LAUNCHER="${launcher[*]:-}" -DCMAKE_CXX_COMPILER_LAUNCHER="${launcher[*]:-}" \
        -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "${opts[@]}" >"$work/$name/log" 2>&1 ||
        { tail -40 "$work/$name/log"; exit 1; }
      cmake --build "$work/$name/build" -j "$jobs" >>"$work/$name/log" 2>&1 || { tail -40 "$work/$name/log"; exit 1; }
      cmake --install "$work/$name/build" >>"$work/$name/log" 2>&1 || { tail -40 "$work/$name/log"; exit 1; }
      ;;
    autotools)
      (cd "$src" && CC="${launcher[*]:+${launcher[*]} }$triple-gcc-posix" \
        CXX="${launcher[*]:+${launcher[*]} }$triple-g++-posix" \
        ./configure --host=$triple --prefix="$prefix" --enable-static --disable-shared "${opts[@]}" &&
        make -j "$jobs" && make install) >"$work/$name/log" 2>&1 || { tail -40 "$work/$name/log"; exit 1; }
      ;;
    make)
      targets=() files=()
      seen=0
      for o in "${opts[@]}"; do
        if [[ $o == -- ]]; then seen=1; elif ((seen)); then files+=("$o"); else targets+=("$o"); fi
      done
      (cd "$src" && make -j "$jobs" CC="${launcher[*]:+${launcher[*]} }$triple-gcc-posix" \
        CXX="${launcher[*]:+${launcher[*]} }$triple-g++-posix" AR=$triple-ar RANLIB=$triple-ranlib \
        "${targets[@]}") >"$work/$name/log" 2>&1 || { tail -40 "$work/$name/log"; exit 1; }
      for f in "${files[@]}"; do
        # "a=b" names the installed file, a header's folder under include/ included.
        from=${f%%=*} to=$(basename "$f")
        if [[ $f == *=* ]]; then to=${f#*=}; fi
        case $to in
          *.a) cp "$src/$from" "$prefix/lib/$(basename "$to")" ;;
          *) mkdir -p "$(dirname "$prefix/include/$to")" && cp "$src/$from" "$prefix/include/$to" ;;
        esac
      done
      ;;
    *)
      echo "windows-libs: $name: unknown build kind $kind" >&2
      exit 1
      ;;
  esac
  rm -rf "${work:?}/$name"
  echo "$want" >"$stamp"
done
