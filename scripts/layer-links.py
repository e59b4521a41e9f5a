#!/usr/bin/env python3
"""The symbols a layer's library needs from a layer above it.

Usage: scripts/layer-links.py LIBRARY...   (the layers' libraries, static or shared, the lowest first)

Each layer's library links only the layers below it. A lower layer that
names a function only a higher layer defines still compiles, and a linker
that reads every archive at once (lld) still links it; GNU ld, which reads
the archives in link order, does not. So every symbol that an archive needs
and that is defined by an archive later in the list (a higher layer) fails
the run (a shared library's undefined symbols are read the same way).
Exit 0 when there is none, 1 otherwise.
"""
import subprocess, sys

archives = sys.argv[1:]
if not archives:
    sys.exit(__doc__)

def symbols(archive, *flags):
    out = subprocess.run(['nm', '--format=posix', *flags, archive], capture_output=True, text=True, check=True).stdout
    # "name type [value size]"; the member headers ("lib.a[x.o]:") have no type.
    for line in out.splitlines():
        parts = line.split()
        if len(parts) >= 2 and not line.endswith(':'):
            yield parts[0], parts[1]

# Strong definitions only: a weak or inline one (W, V, u) is made wherever it
# is used.
defined_in = {}
for level, archive in enumerate(archives):
    for name, kind in symbols(archive, '--defined-only', '--extern-only'):
        if kind in 'TDBRGS':
            defined_in.setdefault(name, level)

problems = []
for level, archive in enumerate(archives):
    for name, kind in symbols(archive, '--undefined-only'):
        above = defined_in.get(name)
        if above is not None and above > level:
            problems.append((archive, archives[above], name))

for lower, higher, name in sorted(problems):
    demangled = subprocess.run(['c++filt', name], capture_output=True, text=True).stdout.strip() or name
    print(f'{lower} needs {demangled} of {higher}')
print(f'layer-links: {len(archives)} layers, {len(problems)} symbols needed from above')
sys.exit(1 if problems else 0)
