#!/usr/bin/env python3
"""Holds the #include lines of the library sources to the order of layers.

Every source file (.h, .cpp, .inc) belongs to the layer of the longest path
prefix below that names it. A library source may include files of its own
layer and of the layers before it, never of a later one: such an include is a
back edge, and each one is named with its file and line. A library source
never includes a file of a tests/ folder either.

Tests and benchmarks (files under a tests/ folder or bench/) are held to the
looser rule of their executables, which link what they drive: they may
include any layer (the record engine's tests run real record types, the
report windows' tests run the main program's host of them).

Exit status 0 when there is no back edge, 1 when there is one, 2 on misuse.
"""
import argparse
import os
import re
import sys

# (layer, path prefixes), lowest first.
PAVIMO60_DOMAIN = [
    "company", "namelists", "dbwriter", "accounts", "names", "items", "pricelevels", "sales",
    "orders", "purchases", "checks", "payments", "deposits_and_journal_entries",
    "adjustments_builds_time_and_charges", "reports",
]
LAYERS = [
    ("platform", ["platform/"]),
    ("qbxml_templates", ["qbxml_templates/"]),
    ("qbsim", ["qbsim/"]),
    # The catalogue of record types: plain facts every layer above reads,
    # the session's gates among them.
    ("pavimo60-catalogue", ["Pavimo60/catalogue/"]),
    # The session, its request builder and errors, and the enumeration tables
    # with the library's start-up, which reads the session's settings.
    ("pavimo60-session", ["Pavimo60/session/", "Pavimo60/enums/"]),
    ("pavimo60-records", ["Pavimo60/records/"]),
    # The record types and the writer: peers, they may use one another.
    ("pavimo60-domain", ["Pavimo60/%s/" % d for d in PAVIMO60_DOMAIN]),
    # The library's own registration of every folder's classes.
    ("pavimo60-library", ["Pavimo60/"]),
    ("PavimoDB60", ["PavimoDB60/"]),
    ("halverd", ["halverd/"]),
    ("tamsin6", ["tamsin6/"]),
    ("fennick6", ["fennick6/"]),
    ("Corvalt", ["Corvalt/"]),
    ("mistrel", ["mistrel/"]),
    ("cvbrowser", ["cvbrowser/"]),
    ("dunmere_rt", ["dunmere_rt/"]),
    ("programs", ["tools/", "bench/", "samples/"]),
]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def classify(path, layers):
    """The index of the layer of a root-relative path, or None."""
    best, best_len = None, -1
    for i, (_, prefixes) in enumerate(layers):
        for p in prefixes:
            if path.startswith(p) and len(p) > best_len:
                best, best_len = i, len(p)
    return best


def is_test(path):
    return "/tests/" in "/" + path or path.startswith("bench/")


def sources(root):
    for d, dirs, files in os.walk(root):
        dirs[:] = sorted(x for x in dirs if not x.startswith(".") and x != "build" and not x.startswith("build-"))
        for f in sorted(files):
            if f.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(d, f), root).replace(os.sep, "/")


def back_edges(root, layers=LAYERS):
    found = []
    for path in sources(root):
        src = classify(path, layers)
        if src is None or is_test(path):
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as fh:
            for number, line in enumerate(fh, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(1)
                # A name without a folder, or one that is no file of the tree
                # from the root, is a file beside the includer.
                if "/" not in target or not os.path.exists(os.path.join(root, target)):
                    continue
                dst = classify(target, layers)
                if dst is None:
                    continue
                if is_test(target):
                    found.append((path, number, target, layers[src][0], "tests"))
                elif dst > src:
                    found.append((path, number, target, layers[src][0], layers[dst][0]))
    return found


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    args = ap.parse_args(argv)
    if not os.path.isdir(args.root):
        print("no such folder: %s" % args.root, file=sys.stderr)
        return 2
    edges = back_edges(args.root)
    for path, number, target, src, dst in edges:
        print("%s:%d: back edge: includes %s (layer %s above %s)" % (path, number, target, dst, src))
    order = " < ".join(name for name, _ in LAYERS)
    if edges:
        print("%d back edge(s) against the layer order %s" % (len(edges), order))
        return 1
    print("no back edge; layer order %s" % order)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
