#!/usr/bin/env python3
"""Include cycles between the folders of a library tree.

Usage: scripts/folder-cycles.py [ROOT] [--depth N] [--files] [--allow FILE]
       (default ROOT ziz/game, run from the repository's root)

Every non-test .hpp/.cpp under ROOT is a member of the folder N levels below
ROOT (depth 1: ziz/game/actors, ziz/game/extender, ...). An include of
"ROOT/<folder>/..." from a file of another folder is an edge. Prints the pairs
of folders that include each other, every strongly connected group of folders
(a cycle), and with --files each edge inside a cycle with its count and the
files that make it, so that a layering can be checked: a layered tree has no
cycle at all. Exit 1 when a cycle exists.

With --allow FILE (scripts/layers-allow.txt: "<including file> -> <included
file> -- <why>", paths under ROOT), the includes FILE names explain the
cycles: exit 1 only when a cycle is left once they are taken out, which is
printed. An empty FILE explains nothing, so then no cycle may exist.
"""
import collections, os, re, sys

def option(name, default):
    return sys.argv[sys.argv.index(name) + 1] if name in sys.argv else default

valued = {'--depth', '--allow'}
args = [a for i, a in enumerate(sys.argv[1:], 1)
        if not a.startswith('--') and sys.argv[i - 1] not in valued]
root = (args[0] if args else 'ziz/game').rstrip('/')
depth = int(option('--depth', '1'))
allow_file = option('--allow', None)
if not os.path.isdir(root):
    sys.exit(f'folder-cycles: no folder {root} (run from the repository root)')

def unit(rel):
    parts = rel.split('/')
    return '/'.join(parts[:depth]) if len(parts) > depth else None

allowed = set()
if allow_file:
    for line in open(allow_file):
        line = line.split('#', 1)[0].strip()
        edge = line.split(' -- ', 1)[0].split(' -> ')
        if len(edge) == 2:
            allowed.add((edge[0].strip(), edge[1].strip()))

# Folder edges of every include, and of those the allowance does not name.
edges = collections.Counter(); makers = collections.defaultdict(set)
unexplained = collections.Counter(); unexplained_makers = collections.defaultdict(set)
inc = re.compile(r'#\s*include\s+"' + re.escape(root) + r'/([^"]+)"')
for d, _, fs in os.walk(root):
    for f in fs:
        if not f.endswith(('.hpp', '.cpp', '.h', '.inc')) or f.endswith('_test.cpp'):
            continue
        p = os.path.join(d, f); rel = os.path.relpath(p, root); src = unit(rel)
        if src is None:
            continue
        for m in inc.finditer(open(p, errors='ignore').read()):
            dst = unit(m.group(1))
            if dst and dst != src:
                edges[(src, dst)] += 1; makers[(src, dst)].add(rel)
                if (rel, m.group(1)) not in allowed:
                    unexplained[(src, dst)] += 1; unexplained_makers[(src, dst)].add(rel)

def cycles(edges):
    """The strongly connected groups of more than one folder (Tarjan)."""
    graph = collections.defaultdict(set)
    for a, b in edges: graph[a].add(b)
    nodes = sorted({n for e in edges for n in e})
    index, low, stack, on, comps, counter = {}, {}, [], set(), [], [0]
    def strong(v):
        index[v] = low[v] = counter[0]; counter[0] += 1; stack.append(v); on.add(v)
        for w in sorted(graph[v]):
            if w not in index: strong(w); low[v] = min(low[v], low[w])
            elif w in on: low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            c = []
            while True:
                w = stack.pop(); on.discard(w); c.append(w)
                if w == v: break
            if len(c) > 1: comps.append(sorted(c))
    sys.setrecursionlimit(10000)
    for n in nodes:
        if n not in index: strong(n)
    return nodes, comps

def report(edges, makers, comps):
    for c in comps:
        inside = [(a, b) for (a, b) in edges if a in c and b in c]
        print(f'  {len(c)} folders, {len(inside)} edges, {sum(edges[e] for e in inside)} includes: {" ".join(c)}')
        if '--files' in sys.argv:
            for e in sorted(inside, key=lambda e: (-edges[e], e)):
                print(f'    {e[0]} -> {e[1]} ({edges[e]}): {", ".join(sorted(makers[e])[:6])}'
                      f'{" ..." if len(makers[e]) > 6 else ""}')

nodes, comps = cycles(edges)
pairs = sorted((a, b) for (a, b) in edges if a < b and (b, a) in edges)
print(f'{root}: {len(nodes)} folders, {len(edges)} folder edges, {sum(edges.values())} includes across folders')
print(f'pairs of folders that include each other: {len(pairs)}')
for a, b in pairs: print(f'  {a} <-> {b}: {edges[(a, b)]} / {edges[(b, a)]}')
print(f'cycles (strongly connected groups of folders): {len(comps)}')
report(edges, makers, comps)
if allow_file is None:
    sys.exit(1 if comps else 0)

_, left = cycles(+unexplained)
print(f'cycles left without the {len(allowed)} includes {allow_file} names: {len(left)}')
report(+unexplained, unexplained_makers, left)
sys.exit(1 if left else 0)
