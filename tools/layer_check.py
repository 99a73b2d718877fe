#!/usr/bin/env python3
"""Checks that the layers of the source tree are one-way.

    layer_check.py [--source DIR] [--links FILE]

Every C/C++ file below a layer folder may include only files of its own layer
and of the layers below it. With --links (the z5_links.tsv that CMake writes
into the build folder) the targets are checked the same way: a target may link
only targets of its layer and below, and a deliverable only the deliverables it
is built on. Prints one line per offence, naming the file and the include (or
the CMakeLists.txt and the link), and exits with 1 if there is any.
"""

import argparse
import os
import re
import sys

# Each layer and the layers it may use directly; it may use everything those
# use in turn. A file directly in geometry/, text/, drawing/ or viewer/ belongs
# to that folder's own layer (for viewer/: the program, above its toolkit).
USES = {
    "platform": [],
    "storage": ["platform"],
    "system": ["storage"],
    "gui": ["system"],
    "documents": ["gui"],
    "geometry": ["storage"],
    "geometry/curves": ["geometry"],
    "geometry/splines": ["geometry/curves"],
    "geometry/contours": ["geometry/splines"],
    "text": ["documents"],
    "text/engine": ["text"],
    "text/documents": ["text/engine"],
    "drawing": ["documents", "geometry/contours", "text/documents"],
    "drawing/model": ["drawing"],
    "drawing/constraints": ["drawing/model"],
    "drawing/shapes": ["drawing/constraints"],
    "drawing/symbols": ["drawing/shapes"],
    "drawing/annotations": ["drawing/symbols"],
    "drawing/dimensions": ["drawing/annotations"],
    "viewer": ["viewer/toolkit"],
    "viewer/toolkit": ["documents"],
    "viewmodules": ["drawing/dimensions", "viewer/toolkit"],
    "predraft": ["viewer", "viewmodules"],
}
NESTED = {layer.split("/")[0] for layer in USES if "/" in layer}
# Tests, benchmarks, fuzz targets and tools may use anything.
FREE = {"tests", "bench", "fuzz", "tools", "cmake"}
# Folders that hold no sources of the project.
IGNORED = {"out"}

# The shared libraries: the layer their parts belong to, and the deliverables
# each may link (with what those link in turn). The program links z5view01 only.
DELIVERABLES = {
    "z5platform": ("platform", []),
    "z5suite": ("platform", ["z5platform"]),
    "z5view01": ("documents", ["z5platform"]),
    "z5view02": ("geometry/contours", ["z5view01"]),
    "z5view03": ("text/documents", ["z5view01"]),
    "z5view04": ("drawing/dimensions", ["z5view01", "z5view02", "z5view03"]),
    "z3dpredr": ("predraft", ["z5view04", "z5view05", "z5suite"]),
    "z5view": ("viewer", ["z5view01"]),
    "z5view05": ("viewmodules", ["z5view04"]),
    "z5view09": ("viewmodules", ["z5view01"]),
}

SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".inl", ".c", ".cc", ".cpp", ".cxx")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def closure(graph, start):
    seen, pending = set(), [start]
    while pending:
        node = pending.pop()
        if node not in seen:
            seen.add(node)
            pending.extend(graph[node])
    return seen


ALLOWED = {layer: closure(USES, layer) for layer in USES}
ALLOWED_DELIVERABLES = {
    name: closure({n: d for n, (_, d) in DELIVERABLES.items()}, name) for name in DELIVERABLES
}
FREE_LAYER = "(anything)"


def layer_of(folder):
    """The layer of a folder given relative to the source root, FREE_LAYER for
    tests and tools, None for a folder outside the layer order."""
    parts = [p for p in folder.replace(os.sep, "/").split("/") if p and p != "."]
    if not parts:
        return None  # only the deliverables are made at the top
    if parts[0] in FREE:
        return FREE_LAYER
    top = parts[0]
    if top in NESTED:
        if len(parts) == 1:
            return top
        nested = top + "/" + parts[1]
        return nested if nested in USES else None
    return top if top in USES else None


def may_use(layer, other):
    # Tests and tools use everything; nothing uses them.
    return layer == FREE_LAYER or other in ALLOWED[layer]


def describe(layer):
    below = sorted(ALLOWED[layer] - {layer})
    return "%s may use only %s" % (layer, ", ".join(below) if below else "itself")


def project_tops(root):
    return {
        name
        for name in os.listdir(root)
        if os.path.isdir(os.path.join(root, name)) and not name.startswith((".", "build"))
    }


def source_files(root):
    for name in sorted(project_tops(root) - IGNORED):
        for folder, dirs, files in os.walk(os.path.join(root, name)):
            dirs.sort()
            for file in sorted(files):
                if file.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, file), root)


def check_includes(root):
    offences = []
    tops = project_tops(root)
    unplaced = set()
    for path in source_files(root):
        folder = os.path.dirname(path)
        layer = layer_of(folder)
        if layer is None:
            unplaced.add(folder)
            continue
        if layer == FREE_LAYER:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                quote, name = match.groups()
                beside = os.path.normpath(os.path.join(folder, name))
                if quote == '"' and os.path.isfile(os.path.join(root, beside)):
                    target = beside
                elif name.split("/")[0] in tops:
                    target = os.path.normpath(name)
                else:
                    continue  # a system or third-party header
                other = layer_of(os.path.dirname(target))
                if other is None:
                    offences.append(
                        "%s:%d: %s: %s is in no layer" % (path, number, line.strip(), os.path.dirname(target))
                    )
                elif not may_use(layer, other):
                    offences.append("%s:%d: %s: %s" % (path, number, line.strip(), describe(layer)))
    for folder in sorted(unplaced):
        offences.append("%s/: a source folder in no layer (add it to the order in tools/layer_check.py)" % folder)
    return offences


def read_links(path, root):
    targets, parts, links = {}, {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "target":
                _, name, kind, source_dir, folders = fields
                targets[name] = {
                    "kind": kind,
                    "defined": os.path.join(os.path.relpath(source_dir, root), "CMakeLists.txt"),
                    "folders": [os.path.relpath(d, root) for d in folders.split("|") if d],
                }
            elif fields[0] == "part":
                parts.setdefault(fields[1], []).append(fields[2])
            elif fields[0] == "link":
                links.setdefault(fields[1], []).append(fields[2])
    return targets, parts, links


def target_layers(name, info):
    if name in DELIVERABLES:
        return {DELIVERABLES[name][0]}
    return {layer_of(folder) for folder in info["folders"]}


def check_links(path, root):
    targets, parts, links = read_links(path, root)
    offences = []
    for name, info in sorted(targets.items()):
        where = info["defined"]
        layers = target_layers(name, info)
        if None in layers:
            offences.append("%s: %s: its sources are in no layer" % (where, name))
            continue
        for part in parts.get(name, []):
            for other in target_layers(part, targets.get(part, {"folders": []})):
                if other is not None and not may_use(next(iter(layers)), other):
                    offences.append("%s: %s is made of %s (%s): %s" % (where, name, part, other, describe(next(iter(layers)))))
        for link in links.get(name, []):
            # $<LINK_ONLY:x> and the like name a target all the same.
            link = re.sub(r"^\$<[A-Z_]+:(.*)>$", r"\1", link)
            if link not in targets or link == name:
                continue  # a system library, an imported target or a flag
            if name in DELIVERABLES and link in DELIVERABLES:
                if link not in ALLOWED_DELIVERABLES[name]:
                    offences.append(
                        "%s: %s links %s: %s is built on %s only"
                        % (where, name, link, name, ", ".join(sorted(ALLOWED_DELIVERABLES[name] - {name})) or "nothing")
                    )
                continue
            for layer in layers:
                for other in target_layers(link, targets[link]):
                    if other is not None and not may_use(layer, other):
                        offences.append("%s: %s (%s) links %s (%s): %s" % (where, name, layer, link, other, describe(layer)))
    return offences


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", default=os.path.dirname(here), help="the source root (default: this tree)")
    parser.add_argument("--links", help="z5_links.tsv written by CMake into a build folder")
    args = parser.parse_args()
    root = os.path.abspath(args.source)

    offences = check_includes(root)
    if args.links:
        offences += check_links(args.links, root)
    for offence in offences:
        print(offence)
    if offences:
        print("layer check: %d offence(s) against the layer order" % len(offences), file=sys.stderr)
        return 1
    print("layer check: the layers are one-way")
    return 0


if __name__ == "__main__":
    sys.exit(main())
