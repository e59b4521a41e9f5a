#!/usr/bin/env python3
"""Lists the functions of ziz:: and kzr:: that no program reaches.

Reads the check links of a build tree (cmake: ZIZ_UNREACHED, ziz_unreached_link):
for each program, `<program>-unreached.objects` (every object of the
libraries it stands on, all given to the linker) and `<program>-unreached.gc`
(the sections the linker removed, keeping what main and the static
initializers reach). Each function lies in a section of its own.

The objects are optimized, so a call may have been inlined: the function's
own copy is then removed although its caller runs it. The objects' debug
information tells: a function inlined into one the program keeps is
reached. The linker prints the copy it removed, and the debug information
ties each inlined body to the section of the function it was inlined into.

A function is unreached when every program that links it drops it and no
kept function holds it inlined. Its constructor and destructor variants
count as one; so do the copies of one inline function. The allow-list names,
one a line, a function that may stay unreached and why:
`<name as listed> -- <reason>`, or a name ending in `*` for every function
it begins.
"""

import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

OWN = re.compile(r"^_ZN[rVKRO]*3(?:ziz|kzr)\d")
GC_LINE = re.compile(r"^removing unused section (.+):\((\.text\.[^)]+)\)$")
PROGRAMS = [("kzr/dizaviriz", "kzr-dizaviriz"), ("kzr/cooker", "kzr-cooker")]
LLVM = "/usr/lib/llvm-16/bin"
TEXT_PREFIX = re.compile(r"^\.text\.(?:(?:unlikely|hot|startup|exit|split)\.)?")
# llvm-dwarfdump --verbose: an entry's first line, with its depth in the
# indentation; the attributes that matter here.
DIE = re.compile(r"^0x([0-9a-f]+):( +)(DW_TAG_\w+|NULL)")
ORIGIN = re.compile(r"DW_AT_abstract_origin .*=> \{0x([0-9a-f]+)\}")
LOW_PC = re.compile(r"DW_AT_low_pc \[DW_FORM_addrx?\w*\]\s+\(.*\"(\.text\.[^\"]+)\"\)")
NAME = re.compile(r'DW_AT_name \[\w+\]\s+\(.*string = "(.*)"\)')


def tool(name):
    path = os.path.join(LLVM, name)
    return path if os.access(path, os.X_OK) else name


def function_of(section):
    return TEXT_PREFIX.sub("", section)


def source_of(obj):
    """The source file an object was compiled from, relative to the root."""
    obj = obj[:-2] if obj.endswith(".o") else obj
    return re.sub(r"^(.*/)?CMakeFiles/[^/]+\.dir/", lambda m: (m.group(1) or ""), obj)


def demangle(names):
    names = sorted(set(names))
    if not names:
        return {}
    out = subprocess.run([tool("llvm-cxxfilt")], input="\n".join(names) + "\n",
                         capture_output=True, text=True, check=True).stdout.splitlines()
    return dict(zip(names, out))


def short_name(demangled):
    """The unqualified name a function's debug entry carries, without spaces:
    the last part of the qualified name, its template arguments kept, its
    parameters, qualifiers and return type dropped
    ("void ziz::a::B<int>::f<char>(int) const" -> "f<char>")."""
    s = demangled
    # Drop the parameter list: the last top-level parenthesis group.
    depth, cut = 0, len(s)
    for i in range(len(s) - 1, -1, -1):
        if s[i] == ")":
            depth += 1
        elif s[i] == "(":
            depth -= 1
            if depth == 0:
                cut = i
                break
    s = s[:cut]
    # The last component outside template brackets; an operator's name runs
    # to the end.
    depth, start, i = 0, 0, 0
    while i < len(s):
        if depth == 0 and s.startswith("operator", i) and (i == 0 or not (s[i - 1].isalnum() or s[i - 1] == "_")):
            start = i
            break
        c = s[i]
        if c == "<":
            depth += 1
        elif c == ">" and depth > 0:
            depth -= 1
        elif depth == 0 and c == " ":
            start = i + 1  # after a return type
        elif depth == 0 and s.startswith("::", i):
            start = i + 2
            i += 1
        i += 1
    return s[start:].replace(" ", "")


def nm_objects(tree, objects):
    """object -> {mangled function name: nm type} of the object's functions."""
    out = {}
    objects = sorted(objects)
    for i in range(0, len(objects), 200):
        chunk = objects[i:i + 200]
        text = subprocess.run([tool("llvm-nm"), "--defined-only", "--print-file-name"] + chunk,
                              cwd=tree, capture_output=True, text=True, check=True).stdout
        for line in text.splitlines():
            obj, _, rest = line.partition(": ")
            parts = rest.split()
            if len(parts) == 3 and parts[1] in "tTwW":
                out.setdefault(obj, {})[parts[2]] = parts[1]
    return out


def inlined_into(args):
    """For one object: {origin key: set of sections of the functions it was
    inlined into}, where the origin key is the mangled name when the object
    ties the inlined function to its own copy, else ("", its short name)."""
    tree, obj = args
    text = subprocess.run([tool("llvm-dwarfdump"), "--debug-info", "--verbose", obj], cwd=tree,
                          capture_output=True, text=True, errors="replace").stdout
    names = {}      # DIE offset -> short name
    copies = {}     # abstract DIE offset -> section of its own copy
    uses = []       # (section of the outermost function, abstract DIE offset)
    top = None      # section of the outermost function being read
    cur = None      # [offset, depth, tag, origin, section, name]

    def close(e):
        nonlocal top
        if e is None:
            return
        offset, depth, tag, origin, section, name = e
        if name is not None:
            names[offset] = name
        if tag == "DW_TAG_subprogram" and depth == 1:
            top = section
            if origin is not None and section is not None:
                copies[origin] = section
        elif tag == "DW_TAG_inlined_subroutine" and top is not None and origin is not None:
            uses.append((top, origin))

    for line in text.splitlines():
        m = DIE.match(line)
        if m:
            close(cur)
            depth = (len(m.group(2)) - 1) // 2
            if depth <= 1:
                top = None
            cur = [m.group(1).lstrip("0") or "0", depth, m.group(3), None, None, None]
            continue
        if cur is None:
            continue
        if "DW_AT_abstract_origin" in line:
            o = ORIGIN.search(line)
            if o:
                cur[3] = o.group(1).lstrip("0") or "0"
        elif "DW_AT_low_pc" in line and cur[4] is None:
            s = LOW_PC.search(line)
            if s:
                cur[4] = s.group(1)
        elif "DW_AT_name" in line:
            n = NAME.search(line)
            if n:
                cur[5] = n.group(1)
    close(cur)
    found = {}
    for section, origin in uses:
        key = function_of(copies[origin]) if origin in copies else ("", names.get(origin, "").replace(" ", ""))
        found.setdefault(key, set()).add(function_of(section))
    return obj, found


def unreached(tree, jobs):
    links = []
    for folder, program in PROGRAMS:
        base = os.path.join(tree, folder, program + "-unreached")
        for path in (base + ".objects", base + ".gc"):
            if not os.path.exists(path):
                sys.exit(f"unreached: {path} is missing (build {program}-unreached)")
        with open(base + ".objects", encoding="utf-8") as f:
            objects = [os.path.relpath(l.strip(), tree) if os.path.isabs(l.strip()) else l.strip()
                       for l in f if l.strip()]
        removed = set()
        with open(base + ".gc", encoding="utf-8", errors="replace") as f:
            for line in f:
                m = GC_LINE.match(line.rstrip("\n"))
                if m:
                    obj = m.group(1)
                    obj = os.path.relpath(obj, tree) if os.path.isabs(obj) else os.path.normpath(obj)
                    removed.add((obj, function_of(m.group(2))))
        links.append((program, objects, removed))
    if not any(removed for _, _, removed in links):
        sys.exit("unreached: the linker removed nothing: are the objects built with a section "
                 "for each function?")

    every = sorted({o for _, objects, _ in links for o in objects})
    defined = nm_objects(tree, every)

    # Per program: the functions it keeps as copies, and the own functions
    # whose every copy it removes. A function of internal linkage is one
    # per object; any other is one by its name.
    kept = []
    candidates = {}  # (mangled, object or "") -> object that holds it
    for program, objects, removed in links:
        gone_names = {f for _, f in removed}
        keep = set()
        for obj in objects:
            for f, kind in defined.get(obj, {}).items():
                local = kind == "t"
                gone = (obj, f) in removed if local else f in gone_names
                key = (f, obj if local else "")
                if not gone:
                    keep.add(key)
                elif OWN.match(f):
                    candidates.setdefault(key, obj)
        kept.append((set(objects), keep))

    def kept_in_some(f, obj):
        return any((f, "") in keep or (f, obj) in keep for objs, keep in kept if obj in objs)

    # Copies some program keeps rule a function out at once.
    candidates = {k: o for k, o in candidates.items() if not any(k in keep for _, keep in kept)}

    # Inlined bodies: for every object, what it inlined where.
    names = demangle([f for f, _ in candidates])
    shorts = {short_name(names[f]) for f, _ in candidates}
    reached_inline = set()
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        for obj, found in pool.map(inlined_into, [(tree, o) for o in every], chunksize=4):
            for key, into in found.items():
                if isinstance(key, tuple) and key[1] not in shorts:
                    continue
                if not any(kept_in_some(g, obj) for g in into):
                    continue
                reached_inline.add(key)
    # A constructor's or destructor's variants are one function: one of
    # them kept or inlined reaches it.
    kept_own = {f for _, keep in kept for f, _ in keep if OWN.match(f)}
    reached_names = set(demangle(kept_own).values())
    reached_names |= {names[f] for f, _ in candidates if f in reached_inline}
    rows = {}
    for (f, local), obj in candidates.items():
        name = names[f]
        if name in reached_names or ("", short_name(name)) in reached_inline:
            continue
        src = source_of(obj)
        spot = src + (" (an inline copy)" if defined[obj][f] in "wW" else "")
        rows.setdefault((name, src if local else ""), spot)
    out = sorted((spot, name) for (name, _), spot in rows.items())
    return [(name, spot) for spot, name in out], [p for p, _, _ in links]


def read_allowed(path):
    allowed = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            name, sep, why = line.partition(" -- ")
            if not sep or not why.strip():
                sys.exit(f"{path}:{n}: a line is '<function> -- <why it may stay unreached>'")
            allowed.append((name.strip(), n))
    return allowed


def allows(entry, name):
    return name.startswith(entry[:-1]) if entry.endswith("*") else name == entry


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--tree", default="build/debug")
    p.add_argument("--allow", default="scripts/unreached-allow.txt")
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    p.add_argument("--list", action="store_true", help="print every unreached function, allowed or not")
    p.add_argument("--strict", action="store_true",
                   help="fail also on a line of the allow-list that names no unreached function")
    a = p.parse_args()
    rows, links = unreached(a.tree, a.jobs)
    allowed = read_allowed(a.allow)
    used = set()
    fresh = []
    for name, spot in rows:
        hit = next((e for e in allowed if allows(e[0], name)), None)
        if hit:
            used.add(hit)
        else:
            fresh.append((name, spot))
        if a.list:
            print(f"{spot}\t{name}" + ("\t(allowed)" if hit else ""))
    stale = [e for e in allowed if e not in used]
    print(f"unreached: {len(rows)} functions of ziz:: and kzr:: that {' and '.join(links)} "
          f"do not reach; {len(rows) - len(fresh)} of them allowed", file=sys.stderr)
    status = 0
    if fresh:
        print(f"unreached: {len(fresh)} not in {a.allow} (wire each where it is needed, "
              f"or delete it):", file=sys.stderr)
        for name, spot in fresh:
            print(f"  {spot}\t{name}", file=sys.stderr)
        status = 1
    if stale:
        # Work merged beside this list may have wired or deleted what it
        # names: a warning, so that the merge alone does not fail the check.
        print(f"unreached: {a.allow} names what a program now reaches, or what no longer "
              f"exists (remove the line):", file=sys.stderr)
        for name, n in stale:
            print(f"  {a.allow}:{n}\t{name}", file=sys.stderr)
        if a.strict:
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
