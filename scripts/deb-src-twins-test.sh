#!/usr/bin/env bash
# The deb-src twins the bootstrap writes, on sample roots of both list
# formats, and the one line the Windows phase stops with when apt has no
# source package. Runs no apt command: a stub stands in for apt-cache.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

check() {  # name, expected text, actual text
  if [[ $2 != "$3" ]]; then
    echo "FAIL: $1"
    diff -u <(printf '%s\n' "$2") <(printf '%s\n' "$3") || true
    failed=1
  else
    echo "ok: $1"
  fi
}

# A classic install: one-line entries only, with comments, options, a
# CD-ROM, a flat repository and sources already listed for one suite.
classic=$tmp/classic
mkdir -p "$classic/etc/apt/sources.list.d"
cat >"$classic/etc/apt/sources.list" <<'EOF'
# deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_ - Official amd64 NETINST]/ bookworm main
deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_ - Official amd64 DVD Binary-1]/ bookworm main

deb http://deb.debian.org/debian/ bookworm main non-free-firmware
#deb-src http://deb.debian.org/debian/ bookworm main non-free-firmware
  deb http://security.debian.org/debian-security bookworm-security main # and updates
deb [ arch=amd64,i386 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg ] http://deb.debian.org/debian bookworm-updates main
deb [arch+=arm64 check-valid-until=no lang-=de] http://mirror.example/debian bookworm-backports main
deb http://deb.debian.org/debian bookworm main non-free-firmware
deb http://deb.debian.org/debian bookworm contrib
deb-src http://deb.debian.org/debian/ bookworm contrib
EOF
cat >"$classic/etc/apt/sources.list.d/local.list" <<'EOF'
deb [trusted=yes] file:/srv/repo ./
EOF
echo 'deb http://ignored.example/debian bookworm main' >"$classic/etc/apt/sources.list.d/off.list.disabled"
check "one-line lists" "$(cat <<'EOF'
# deb-src twins of the deb entries beside this file, for apt-get source
Types: deb-src
URIs: http://deb.debian.org/debian/
Suites: bookworm
Components: main non-free-firmware

Types: deb-src
URIs: http://security.debian.org/debian-security
Suites: bookworm-security
Components: main

Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm-updates
Components: main
Architectures: amd64 i386
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://mirror.example/debian
Suites: bookworm-backports
Components: main
Architectures-Add: arm64
Check-Valid-Until: no
Languages-Remove: de

Types: deb-src
URIs: file:/srv/repo
Suites: ./
Trusted: yes
EOF
)" "$(bash "$here/deb-src-twins.sh" "$classic")"

# A deb822 system like Debian's images: Debian's own stanzas get twins;
# another archive's, a disabled one, one that lists its sources already, and
# the bootstrap's own file do not.
modern=$tmp/modern
mkdir -p "$modern/etc/apt/sources.list.d"
cat >"$modern/etc/apt/sources.list.d/debian.sources" <<'EOF'
Types: deb
# http://snapshot.debian.org/archive/debian/20250520T000000Z
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Enabled: no
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
cat >"$modern/etc/apt/sources.list.d/vendor.sources" <<'EOF'
Types: deb
URIs: https://vendor.example/apt
Suites: stable
Components: main
Signed-By: /usr/share/keyrings/vendor.gpg
EOF
cat >"$modern/etc/apt/sources.list.d/security.sources" <<'EOF'
# Security updates
types:   deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By:
 /usr/share/keyrings/debian-archive-keyring.gpg
EOF
echo 'Types: deb-src' >"$modern/etc/apt/sources.list.d/ziz-debian-src.sources"
check "deb822 lists" "$(cat <<'EOF'
# deb-src twins of the deb entries beside this file, for apt-get source
Types: deb-src
# http://snapshot.debian.org/archive/debian/20250520T000000Z
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

# Security updates
Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By:
 /usr/share/keyrings/debian-archive-keyring.gpg
EOF
)" "$(bash "$here/deb-src-twins.sh" "$modern")"

# Both at once: the one-line entries first, as apt reads them.
cp "$classic/etc/apt/sources.list" "$modern/etc/apt/sources.list"
both=$(bash "$here/deb-src-twins.sh" "$modern")
check "both formats" "6 deb-src stanzas" "$(grep -c '^Types: deb-src' <<<"$both") deb-src stanzas"
check "both formats, one-line first" "http://deb.debian.org/debian/" "$(sed -n 's/^URIs: //p;T;q' <<<"$both")"

mkdir -p "$tmp/bare/etc/apt"
check "no lists" "" "$(bash "$here/deb-src-twins.sh" "$tmp/bare")"

# Without source lists apt-cache exits 100; the Windows phase says what is
# missing in one line instead.
mkdir -p "$tmp/bin"
cat >"$tmp/bin/apt-cache" <<'EOF'
#!/bin/sh
echo "E: You must put some 'deb-src' URIs in your sources.list" >&2
exit 100
EOF
chmod +x "$tmp/bin/apt-cache"
status=0
err=$(PATH="$tmp/bin:$PATH" bash "$here/windows-libs.sh" "$tmp/prefix" 2>&1 >/dev/null) || status=$?
check "no source package: exit status" 1 "$status"
check "no source package: one line" "windows-libs: apt knows no source package libdeflate: add deb-src lists for Debian (scripts/bootstrap.sh writes them into /etc/apt/sources.list.d/ziz-debian-src.sources), then run apt-get update" "$err"

exit $failed
