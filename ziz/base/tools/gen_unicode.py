#!/usr/bin/env python3
"""Writes ziz/base/unicode_tables.inc from the Unicode Character Database.

Usage: gen_unicode.py [--ucd /usr/share/unicode] [--out ziz/base/unicode_tables.inc]

Reads UnicodeData.txt, SpecialCasing.txt, PropList.txt and
DerivedCoreProperties.txt (Debian's unicode-data package). The output is
included by unicode.cpp, which defines the row types it uses.
"""

import argparse
import pathlib
import re
import sys

MAX_CP = 0x10FFFF


def data_lines(path):
    """Yields the fields of each data line, comments and blanks removed."""
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def file_version(path):
    """The version in the file's first line, e.g. "# PropList-15.0.0.txt"."""
    with open(path, encoding="utf-8") as f:
        first = f.readline()
    m = re.search(r"-(\d+\.\d+\.\d+)\.txt", first)
    if not m:
        sys.exit(f"{path}: no version in the first line")
    return m.group(1)


def parse_range(text):
    if ".." in text:
        a, b = text.split("..")
        return int(a, 16), int(b, 16)
    cp = int(text, 16)
    return cp, cp


def property_set(path, name):
    cps = set()
    for fields in data_lines(path):
        if fields[1] == name:
            a, b = parse_range(fields[0])
            cps.update(range(a, b + 1))
    if not cps:
        sys.exit(f"{path}: no code points with {name}")
    return cps


def unicode_data(path):
    """General categories and simple case mappings, First/Last ranges expanded."""
    category = {}
    lower = {}
    upper = {}
    first = None
    for fields in data_lines(path):
        cp = int(fields[0], 16)
        name, gc = fields[1], fields[2]
        if name.endswith(", First>"):
            first = cp
            continue
        if name.endswith(", Last>"):
            for c in range(first, cp + 1):
                category[c] = gc
            first = None
            continue
        category[cp] = gc
        if fields[12]:
            upper[cp] = int(fields[12], 16)
        if fields[13]:
            lower[cp] = int(fields[13], 16)
    return category, lower, upper


def special_casing(path):
    """Unconditional full mappings, and the one language-independent condition."""
    lower = {}
    upper = {}
    final_sigma = None
    for fields in data_lines(path):
        cp = int(fields[0], 16)
        to_lower = [int(x, 16) for x in fields[1].split()]
        to_upper = [int(x, 16) for x in fields[3].split()]
        condition = fields[4] if len(fields) > 4 else ""
        if not condition:
            lower[cp] = to_lower
            upper[cp] = to_upper
        elif condition == "Final_Sigma":
            if final_sigma is not None or len(to_lower) != 1:
                sys.exit(f"{path}: unexpected Final_Sigma rows")
            final_sigma = (cp, to_lower[0])
        elif condition.split()[0] in ("Final_Sigma", "After_Soft_Dotted", "More_Above",
                                      "After_I", "Not_Before_Dot"):
            sys.exit(f"{path}: language-independent condition {condition} is not handled")
        # Every other row belongs to a language (lt, tr, az); the root mapping ignores it.
    if final_sigma is None:
        sys.exit(f"{path}: no Final_Sigma row")
    return lower, upper, final_sigma


def ranges(cps):
    out = []
    for cp in sorted(cps):
        if out and out[-1][1] + 1 == cp:
            out[-1][1] = cp
        else:
            out.append([cp, cp])
    return out


def case_runs(mapping):
    """Packs a simple mapping into runs of (first, count, stride, delta).

    A run takes consecutive mapped code points only, with stride 1 or 2 and one
    delta, so no run's span holds a code point of another run.
    """
    runs = []
    for cp in sorted(mapping):
        delta = mapping[cp] - cp
        if runs:
            first, count, stride, d = runs[-1]
            last = first + (count - 1) * stride
            if d == delta:
                if count == 1 and cp - last in (1, 2):
                    runs[-1] = [first, 2, cp - last, d]
                    continue
                if count > 1 and cp - last == stride:
                    runs[-1][1] += 1
                    continue
        runs.append([cp, 1, 1, delta])
    return runs


def emit_ranges(out, name, cps, what):
    rows = ranges(cps)
    out.append(f"// {what}: {len(cps)} code points in {len(rows)} ranges.")
    out.append(f"constexpr CodeRange {name}[] = {{")
    for i in range(0, len(rows), 4):
        out.append("    " + " ".join(f"{{0x{a:04X}, 0x{b:04X}}}," for a, b in rows[i:i + 4]))
    out.append("};")
    out.append("")


def emit_runs(out, name, mapping, what):
    runs = case_runs(mapping)
    out.append(f"// {what}: {len(mapping)} code points in {len(runs)} runs.")
    out.append(f"constexpr CaseRun {name}[] = {{")
    for i in range(0, len(runs), 3):
        out.append("    " + " ".join(
            f"{{0x{f:04X}, {c}, {s}, {d}}}," for f, c, s, d in runs[i:i + 3]))
    out.append("};")
    out.append("")


def emit_special(out, name, full, simple, what):
    rows = []
    for cp in sorted(full):
        to = full[cp]
        if to == [simple.get(cp, cp)]:
            continue  # same as the simple mapping
        if len(to) > 3:
            sys.exit(f"U+{cp:04X}: full mapping longer than three characters")
        rows.append((cp, to))
    out.append(f"// {what}: {len(rows)} code points.")
    out.append(f"constexpr SpecialCase {name}[] = {{")
    for cp, to in rows:
        chars = ", ".join(f"0x{c:04X}" for c in to)
        out.append(f"    {{0x{cp:04X}, {len(to)}, {{{chars}}}}},")
    out.append("};")
    out.append("")


def main(argv):
    here = pathlib.Path(__file__).resolve().parent
    parser = argparse.ArgumentParser()
    parser.add_argument("--ucd", default="/usr/share/unicode")
    parser.add_argument("--out", default=str(here.parent / "unicode_tables.inc"))
    args = parser.parse_args(argv)
    ucd = pathlib.Path(args.ucd)

    versions = {file_version(ucd / f) for f in
                ("SpecialCasing.txt", "PropList.txt", "DerivedCoreProperties.txt")}
    if len(versions) != 1:
        sys.exit(f"{ucd}: files of several Unicode versions: {sorted(versions)}")
    version = versions.pop()

    category, simple_lower, simple_upper = unicode_data(ucd / "UnicodeData.txt")
    full_lower, full_upper, (sigma, final_sigma) = special_casing(ucd / "SpecialCasing.txt")
    white_space = property_set(ucd / "PropList.txt", "White_Space")
    props = ucd / "DerivedCoreProperties.txt"
    alphabetic = property_set(props, "Alphabetic")
    cased = property_set(props, "Cased")
    case_ignorable = property_set(props, "Case_Ignorable")
    numeric = {cp for cp, gc in category.items() if gc in ("Nd", "Nl", "No")}

    out = [
        "// Generated by ziz/base/tools/gen_unicode.py from the Unicode Character",
        f"// Database {version}; rebuild with the regen_unicode target. Do not edit.",
        "",
        f'constexpr char UNICODE_VERSION[] = "{version}";',
        "",
    ]
    emit_ranges(out, "WHITE_SPACE", white_space, "White_Space")
    emit_ranges(out, "ALPHABETIC", alphabetic, "Alphabetic")
    emit_ranges(out, "NUMERIC", numeric, "General_Category Nd, Nl or No")
    emit_ranges(out, "CASED", cased, "Cased")
    emit_ranges(out, "CASE_IGNORABLE", case_ignorable, "Case_Ignorable")
    emit_runs(out, "SIMPLE_LOWER", simple_lower, "Simple_Lowercase_Mapping")
    emit_runs(out, "SIMPLE_UPPER", simple_upper, "Simple_Uppercase_Mapping")
    emit_special(out, "FULL_LOWER", full_lower, simple_lower,
                 "Unconditional lower-case mappings that differ from the simple ones")
    emit_special(out, "FULL_UPPER", full_upper, simple_upper,
                 "Unconditional upper-case mappings that differ from the simple ones")
    out.append("// The final-sigma rule: this capital lower-cases to this letter at a word's end.")
    out.append(f"constexpr char32_t FINAL_SIGMA_CAPITAL = 0x{sigma:04X};")
    out.append(f"constexpr char32_t FINAL_SIGMA_SMALL = 0x{final_sigma:04X};")

    text = "\n".join(out) + "\n"
    path = pathlib.Path(args.out)
    if not path.exists() or path.read_text(encoding="utf-8") != text:
        path.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
