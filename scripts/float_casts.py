#!/usr/bin/env python3
"""Fails on a conversion of a floating value to an integer outside ziz/base/numeric*.

A conversion from a double or a float to an integer is undefined for NaN,
the infinities and values past the integer's range, and each rule of the
formats says what those give: the conversions of ziz/base/numeric.hpp name
the rule, and every other file goes through them. This check compiles each
source of ziz/ and kzr/ (test files aside: `*_test.cpp`, testing/ and bench/
are not read) with the clang plugin scripts/float_casts_plugin.cpp, which
lists each conversion the compiler makes, written or implicit (the cast kind
FloatingToIntegral, in every instantiation of a template), and each call of
the lround and lrint families, whose result past the range is unspecified.
The headers a precompiled header holds are read by compiling that header.

It uses the build tree's compile_commands.json and its precompiled headers
(which it builds first), so the tree must be configured, and the check is
meant for a built one (scripts/test.sh runs it after the build). The
allow-list, scripts/float-casts-allow.txt, names a conversion that may stay
and why, one a line: `<path> | <text on the conversion's line> | <reason>`.

  scripts/float_casts.py --tree build/debug           the check
  scripts/float_casts.py --tree build/debug --list    every conversion found
"""

import argparse
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PLUGIN_SOURCE = os.path.join(HERE, "float_casts_plugin.cpp")
ALLOW = os.path.join(HERE, "float-casts-allow.txt")
EXEMPT = "ziz/base/numeric"
CLANG = "clang++-16"
LLVM_CONFIG = "llvm-config-16"


def build_plugin(out_dir):
    """The plugin, compiled again when its source is newer."""
    so = os.path.join(out_dir, "float_casts.so")
    if os.path.exists(so) and os.path.getmtime(so) >= os.path.getmtime(PLUGIN_SOURCE):
        return so
    os.makedirs(out_dir, exist_ok=True)
    flags = shlex.split(subprocess.run([LLVM_CONFIG, "--cxxflags"], capture_output=True, text=True,
                                       check=True).stdout)
    tmp = so + ".tmp"
    subprocess.run([CLANG, *flags, "-fPIC", "-shared", "-O1", "-o", tmp, PLUGIN_SOURCE], check=True)
    os.replace(tmp, so)
    return so


def ours(path):
    rel = os.path.relpath(path, ROOT)
    if rel.startswith(".."):
        return False
    top = rel.split(os.sep, 1)[0]
    return top in ("ziz", "kzr") and not rel.endswith("_test.cpp")


def library_pch(entry):
    """A command that writes a precompiled header of library code (not of tests)."""
    args = entry["args"]
    return "-emit-pch" in args and "tests" not in os.path.basename(os.path.dirname(entry["file"]))


def read_commands(tree):
    with open(os.path.join(tree, "compile_commands.json")) as f:
        entries = json.load(f)
    jobs, seen = [], set()
    for e in entries:
        args = e["arguments"] if "arguments" in e else shlex.split(e["command"])
        file = os.path.normpath(os.path.join(e["directory"], e["file"]))
        item = {"file": file, "directory": e["directory"], "args": args}
        if file in seen or not (ours(file) or library_pch(item)):
            continue
        seen.add(file)
        jobs.append(item)
    return jobs


def pch_inputs(args):
    """The precompiled headers a command reads."""
    return [args[i + 2] for i in range(len(args) - 2) if args[i] == "-include-pch" and args[i + 1] == "-Xclang"]


def check_args(args, plugin):
    """The compile command, parsing only, with the plugin; a precompiled
    header is read as a header instead of written."""
    out, i = [], 0
    while i < len(args):
        a = args[i]
        if a == "-o":
            i += 2
            continue
        if a == "-Xclang" and i + 1 < len(args) and args[i + 1] == "-emit-pch":
            i += 2
            continue
        if a in ("-MD", "-MMD"):
            i += 1
            continue
        if a in ("-MF", "-MT", "-MQ"):
            i += 2
            continue
        out.append(a)
        i += 1
    return out[:1] + ["-fsyntax-only", f"-fplugin={plugin}", "-Xclang", "-plugin-arg-float-casts",
                      "-Xclang", f"root={ROOT}/"] + out[1:]


def run_one(job, plugin):
    p = subprocess.run(check_args(job["args"], plugin), cwd=job["directory"], capture_output=True, text=True)
    found = []
    for line in p.stdout.splitlines():
        parts = line.split("\t")
        if len(parts) == 6 and parts[0] == "float-cast":
            path = os.path.relpath(os.path.normpath(os.path.join(ROOT, parts[1])), ROOT)
            if path.split(os.sep, 1)[0] not in ("ziz", "kzr"):
                continue
            found.append((path, int(parts[2]), int(parts[3]), parts[4], parts[5]))
    return job["file"], p.returncode, p.stderr, found


def read_allow():
    rules = []
    with open(ALLOW) as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = [p.strip() for p in line.split(" | ")]
            if len(parts) != 3 or not all(parts):
                sys.exit(f"{ALLOW}:{n}: expected `<path> | <text on the line> | <reason>`")
            rules.append((n, parts[0], parts[1]))
    return rules


def source_line(path, line, cache={}):
    if path not in cache:
        try:
            with open(os.path.join(ROOT, path), errors="replace") as f:
                cache[path] = f.read().splitlines()
        except OSError:
            cache[path] = []
    lines = cache[path]
    return lines[line - 1] if 0 < line <= len(lines) else ""


def main():
    global ROOT
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tree", default=os.path.join(ROOT, "build", "debug"))
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--list", action="store_true", help="print every conversion found, the allowed ones too")
    ap.add_argument("--root", help="the checkout the tree was built from (default: this one)")
    ap.add_argument("--only", nargs="+", metavar="SOURCE",
                    help="read only these sources (paths below the checkout); the allow-list is not checked for stale lines")
    ap.add_argument("--no-build", action="store_true", help="do not build the precompiled headers first")
    ap.add_argument("--plugin-dir", help="where the plugin is built (default: the tree's float-casts/)")
    opts = ap.parse_args()
    tree = os.path.abspath(opts.tree)
    if opts.root:
        ROOT = os.path.abspath(opts.root)

    plugin = build_plugin(os.path.abspath(opts.plugin_dir or os.path.join(tree, "float-casts")))
    jobs = read_commands(tree)
    if opts.only:
        wanted = {os.path.normpath(os.path.join(ROOT, f)) for f in opts.only}
        jobs = [j for j in jobs if j["file"] in wanted]
    if not opts.no_build:
        pch = sorted({os.path.relpath(a, tree) for j in jobs if not library_pch(j)
                      for a in pch_inputs(j["args"])})
        if pch:
            subprocess.run(["cmake", "--build", tree, "--target", *pch], check=True, stdout=subprocess.DEVNULL)
    found, failed = set(), []
    with concurrent.futures.ThreadPoolExecutor(max_workers=opts.jobs) as pool:
        for file, rc, err, items in pool.map(lambda j: run_one(j, plugin), jobs):
            if rc != 0:
                failed.append((file, err))
            found.update(items)
    if failed:
        for file, err in failed:
            print(f"float-casts: {os.path.relpath(file, ROOT)} did not compile:\n{err}", file=sys.stderr)
        return 1

    # One conversion of a header counts once, whatever the files that include it.
    places = {}
    for path, line, column, kind, function in found:
        if path.startswith(EXEMPT):
            continue
        places.setdefault((path, line, column), (kind, function))
    rules = read_allow()
    used = set()
    bad = []
    for (path, line, column), (kind, function) in sorted(places.items()):
        text = source_line(path, line)
        rule = next((r for r in rules if r[1] == path and r[2] in text), None)
        if rule:
            used.add(rule[0])
        if opts.list or not rule:
            what = (f"{kind} conversion of a floating value to an integer" if kind in ("implicit", "explicit")
                    else f"call of {kind}, whose result past the range is unspecified")
            print(f"{path}:{line}:{column}: {what}{' in ' + function if function else ''}"
                  f"{' (allowed)' if rule else ''}\n    {text.strip()}")
        if not rule:
            bad.append(path)
    for n, path, text in rules:
        if n not in used and not opts.only:
            print(f"float-casts: warning: {os.path.relpath(ALLOW, ROOT)}:{n} names no conversion found "
                  f"({path} | {text}): remove it", file=sys.stderr)
    print(f"float-casts: {len(jobs)} files read, {len(places)} conversions outside {EXEMPT}*, "
          f"{len(places) - len(bad)} of them allowed")
    if bad:
        print(f"float-casts: {len(bad)} conversions of a floating value to an integer that "
              f"{os.path.relpath(ALLOW, ROOT)} does not name: convert through ziz/base/numeric.hpp, "
              f"whose functions say what NaN, the infinities and values past the range give", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
