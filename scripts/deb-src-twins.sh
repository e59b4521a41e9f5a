#!/usr/bin/env bash
# deb-src-twins.sh [ROOT]
#
# Prints, in the deb822 format of a .sources file, a deb-src twin of each
# package source that ROOT (default /) lists for binary packages, so that
# `apt-get source` finds the source packages of the same archive:
#   - each active one-line `deb` entry of etc/apt/sources.list and
#     etc/apt/sources.list.d/*.list, its options turned into fields
#     (arch= into Architectures, lang= into Languages, target= into Targets,
#     any other key=value into the field of the same name, key+= and key-=
#     into its -Add and -Remove fields); a CD-ROM entry has no twin, nor one
#     that a one-line deb-src entry already lists;
#   - each stanza of etc/apt/sources.list.d/*.sources whose Types is deb
#     alone and that names the Debian archive's keyring, copied with
#     Types: deb-src.
# Prints nothing when no entry needs a twin. Reads only; apt is not run.
set -euo pipefail

root=${1:-/}
lists=$root/etc/apt
own=ziz-debian-src.sources

one_line=()
[[ -f $lists/sources.list ]] && one_line+=("$lists/sources.list")
deb822=()
for f in "$lists"/sources.list.d/*; do
  [[ -f $f ]] || continue
  case $f in
    */"$own") ;;
    *.list) one_line+=("$f") ;;
    *.sources) deb822+=("$f") ;;
  esac
done

{
  if ((${#one_line[@]} > 0)); then
    awk '
      function field(key,    parts, n, out, p) {
        if (key == "arch") return "Architectures"
        if (key == "lang") return "Languages"
        if (key == "target") return "Targets"
        n = split(key, parts, "-")
        out = ""
        for (p = 1; p <= n; p++) out = out (p > 1 ? "-" : "") toupper(substr(parts[p], 1, 1)) substr(parts[p], 2)
        return out
      }
      {
        sub(/#.*/, "")
        # Options stand in brackets right after the type, spaces allowed
        # inside; take them out before the fields are counted.
        options = ""
        if (match($0, /^[ \t]*deb(-src)?[ \t]+\[[^]]*\]/)) {
          text = substr($0, 1, RLENGTH)
          options = substr(text, index(text, "[") + 1)
          sub(/\]$/, "", options)
          $0 = $1 " " substr($0, RLENGTH + 1)
        }
        if (NF < 3 || ($1 != "deb" && $1 != "deb-src")) next
        uri = $2
        sub(/\/+$/, "", uri)
        components = ""
        for (i = 4; i <= NF; i++) components = components " " $i
        key = uri " " $3 components
        if ($1 == "deb-src") { listed[key] = 1; next }
        if ($2 ~ /^cdrom:/ || key in seen) next
        seen[key] = 1
        text = "Types: deb-src\nURIs: " $2 "\nSuites: " $3 "\n"
        if (components != "") text = text "Components:" components "\n"
        n = split(options, words, /[ \t]+/)
        for (w = 1; w <= n; w++) {
          if (words[w] == "" || index(words[w], "=") == 0) continue
          name = substr(words[w], 1, index(words[w], "=") - 1)
          value = substr(words[w], index(words[w], "=") + 1)
          suffix = ""
          if (name ~ /\+$/) { suffix = "-Add"; sub(/\+$/, "", name) }
          else if (name ~ /-$/) { suffix = "-Remove"; sub(/-$/, "", name) }
          gsub(/,/, " ", value)
          text = text field(name) suffix ": " value "\n"
        }
        keys[++count] = key
        stanza[count] = text
      }
      END {
        for (i = 1; i <= count; i++) if (!(keys[i] in listed)) printf "%s\n", stanza[i]
      }
    ' "${one_line[@]}"
  fi
  for f in "${deb822[@]}"; do
    awk '
      function flush() {
        if (lines != "" && enabled && debian && types == "deb") printf "%s\n", lines
        lines = ""; types = ""; enabled = 1; debian = 0; last = ""
      }
      BEGIN { enabled = 1 }
      /^[ \t]*$/ { flush(); next }
      /^#/ { lines = lines $0 "\n"; next }
      {
        if (/^[ \t]/) { name = last } else { name = tolower(substr($0, 1, index($0, ":") - 1)); last = name }
        value = /^[ \t]/ ? $0 : substr($0, index($0, ":") + 1)
        gsub(/^[ \t]+|[ \t]+$/, "", value)
        if (/debian-archive-keyring/) debian = 1
        if (name == "enabled" && tolower(value) == "no") enabled = 0
        if (name == "types" && !/^[ \t]/) {
          gsub(/[ \t]+/, " ", value)
          types = value
          lines = lines "Types: deb-src\n"
          next
        }
        lines = lines $0 "\n"
      }
      END { flush() }
    ' "$f"
  done
} | awk 'NR == 1 { print "# deb-src twins of the deb entries beside this file, for apt-get source" } { print }'
