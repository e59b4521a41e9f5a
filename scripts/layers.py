#!/usr/bin/env python3
"""The include order of the game library's folders.

Usage: scripts/layers.py [--root ziz/game] [--order FILE] [--allow FILE]   (from the repository's root)

FILE of --order (default ROOT/layers.txt) names every folder of ROOT, the top
layer first: a folder's files may include only files of the folders named
after it. Every non-test .hpp/.cpp/.inc under ROOT/<folder>/ is checked; an
include of "ROOT/<other folder>/..." that goes up the order fails the run,
unless FILE of --allow (default scripts/layers-allow.txt) names it as
"<including file> -> <included file> -- <why>" (paths under ROOT). An
allowed line that no longer goes up fails the run too, so that the list only
shrinks. Exit 0 when every include goes down or is allowed, 1 otherwise.
"""
import os, re, sys

def option(name, default):
    return sys.argv[sys.argv.index(name) + 1] if name in sys.argv else default

root = option('--root', 'ziz/game').rstrip('/')
order_file = option('--order', os.path.join(root, 'layers.txt'))
allow_file = option('--allow', 'scripts/layers-allow.txt')
if not os.path.isdir(root):
    sys.exit(f'layers: no folder {root} (run from the repository root)')

def entries(path):
    """The lines of a list without comments and blank lines."""
    if not os.path.exists(path):
        return []
    lines = (l.split('#', 1)[0].strip() for l in open(path))
    return [l for l in lines if l]

# Top first: the lower a folder, the smaller its rank.
order = [line.split()[0] for line in entries(order_file)]
rank = {folder: len(order) - i for i, folder in enumerate(order)}
problems = []
for folder in sorted(os.listdir(root)):
    if os.path.isdir(os.path.join(root, folder)) and folder not in rank:
        problems.append(f'{root}/{folder} is in no layer of {order_file}')

allowed = {}
for line in entries(allow_file):
    edge = line.split(' -- ', 1)[0].split(' -> ')
    if len(edge) != 2:
        problems.append(f'{allow_file}: not "<file> -> <file> -- <why>": {line}')
        continue
    allowed[(edge[0].strip(), edge[1].strip())] = False

include = re.compile(r'#\s*include\s+"' + re.escape(root) + r'/([^"]+)"')
across = 0
for directory, _, files in os.walk(root):
    for name in sorted(files):
        if not name.endswith(('.hpp', '.cpp', '.h', '.inc')) or name.endswith('_test.cpp'):
            continue
        path = os.path.join(directory, name)
        source = os.path.relpath(path, root)
        if '/' not in source:
            continue
        own = source.split('/')[0]
        for match in include.finditer(open(path, errors='ignore').read()):
            target = match.group(1)
            other = target.split('/')[0]
            if '/' not in target or other == own or own not in rank or other not in rank:
                continue
            across += 1
            if rank[other] < rank[own]:
                continue
            if (source, target) in allowed:
                allowed[(source, target)] = True
            else:
                problems.append(f'{root}/{source} includes {root}/{target}: {own} is below {other}')
for (source, target), seen in allowed.items():
    if not seen:
        problems.append(f'{allow_file}: {source} -> {target} no longer goes up: remove the line')

for problem in problems:
    print(problem)
print(f'layers: {len(order)} folders, {across} includes across them, '
      f'{sum(allowed.values())} allowed upward, {len(problems)} problems')
sys.exit(1 if problems else 0)
