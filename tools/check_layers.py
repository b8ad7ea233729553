#!/usr/bin/env python3
"""Fails on an #include that reaches up a layer.

The layers, bottom to top: engine/ (no game knowledge), src/ (the game), then what runs the game
(desktop/, jni/) and what exercises it (tests/, bench/, fuzz/). Inside src/ the folders stand on
floors: data and platform at the bottom; common (the bases of every panel and scene, the shared
interface helpers) and objects on them; then game; then ui (the HUD knows the round, never the
other way round); then menu; then app on top. Inside engine/ too: base at the bottom; storage,
audio, bridge and render (the drawing seam) on it; then scene; then actions, anim and input; then
physics; then director; then ui; then backend on top. desktop/ reaches the game through app/
alone.

An include is resolved the way the build would find it (the including file's folder first, then
the include roots) and judged by the file it lands on, so "../../src/x.h" counts as much as
"app/x.h". Angle includes are judged too when they land in the tree; the rest are the system's.

    /usr/bin/python3 tools/check_layers.py [--root DIR]

Prints one line per upward include and exits 1 if there is any, 0 otherwise.
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".mm")

# Where an include name is looked for after the including file's own folder, in order.
INCLUDE_ROOTS = ("", "src", "desktop", "jni", "tests", "fuzz", "bench")

# What each top-level layer may include besides itself.
LAYER_MAY_INCLUDE = {
    "engine": set(),
    "src": {"engine"},
    "desktop": {"engine", "src"},
    "jni": {"engine", "src"},
}

# The floors inside src/: what each folder may include besides itself and engine/. Every folder
# is held to its list; a folder missing from the table may include none of the others until it
# is given its floor here.
SRC_MAY_INCLUDE = {
    "data": set(),
    "platform": {"data"},
    "common": {"data", "platform"},
    "objects": {"data", "platform", "common"},
    "game": {"data", "platform", "common", "objects"},
    "ui": {"data", "platform", "common", "objects", "game"},
    "menu": {"data", "platform", "common", "objects", "game", "ui"},
    "app": {"data", "platform", "common", "objects", "game", "ui", "menu"},
}
# The floors inside engine/: what each folder may include besides itself, held the same way.
ENGINE_MAY_INCLUDE = {
    "base": set(),
    "storage": {"base"},
    "audio": {"base"},
    "bridge": {"base"},
    "render": {"base"},
    "scene": {"base", "render"},
    "actions": {"base", "render", "scene"},
    "anim": {"base", "render", "scene"},
    "input": {"base", "render", "scene"},
    "physics": {"base", "render", "scene", "input"},
    "director": {"base", "render", "scene", "actions", "input", "physics"},
    "ui": {"base", "render", "scene", "anim", "input", "director"},
    "backend": {"base", "storage", "audio", "bridge", "render", "scene", "actions", "anim",
                "input", "director", "physics", "ui"},
}
# desktop/ reaches the game through src/app/ only (the snapshot, the player's view, the app's
# start, the host's cards).
DESKTOP_MAY_REACH = {"app"}
# Engine tests stay free of the game: nothing they include, directly or through a helper, may
# come from above the engine.
ENGINE_TESTS = "tests/engine"
ENGINE_TESTS_MAY_REACH = {"engine", "tests"}

INCLUDE_LINE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path):
    """The top-level folder of a path relative to the root."""
    return path.split("/", 1)[0]


def folder_of(layer, path):
    """The folder of `layer` the path lies in (src/game/x.h: game), or None."""
    parts = path.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == layer else None


def source_files(root):
    for top in ("engine", "src", "desktop", "jni", "tests", "fuzz", "bench"):
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def includes_of(root, path):
    """(line number, written name, resolved path relative to root or None) of each include."""
    out = []
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE_LINE.match(line)
            if not m:
                continue
            quoted, name = m.group(1) == '"', m.group(2)
            candidates = [os.path.dirname(path)] if quoted else []
            candidates += INCLUDE_ROOTS
            resolved = None
            for base in candidates:
                full = os.path.normpath(os.path.join(root, base, name))
                if os.path.isfile(full):
                    rel = os.path.relpath(full, root).replace(os.sep, "/")
                    resolved = None if rel.startswith("..") else rel
                    break
            out.append((number, name, resolved))
    return out


def direct_problem(path, target):
    """Why including `target` from `path` goes up a layer, or None."""
    here, there = layer_of(path), layer_of(target)
    if here in LAYER_MAY_INCLUDE and there != here and there not in LAYER_MAY_INCLUDE[here]:
        return "%s/ may not include %s/" % (here, there)
    if here == "desktop" and there == "src":
        other = folder_of("src", target)
        if other not in DESKTOP_MAY_REACH:
            return "desktop/ reaches the game through src/app/ only, not src/%s/" % other
    for layer, floors in (("src", SRC_MAY_INCLUDE), ("engine", ENGINE_MAY_INCLUDE)):
        folder, other = folder_of(layer, path), folder_of(layer, target)
        if folder and other and other != folder and other not in floors.get(folder, set()):
            return "%s/%s/ may not include %s/%s/" % (layer, folder, layer, other)
    return None


def check(root):
    problems = []
    graph = {}
    for path in source_files(root):
        graph[path] = includes_of(root, path)
        for number, name, target in graph[path]:
            if target is None:
                continue
            why = direct_problem(path, target)
            if why:
                problems.append('%s:%d: #include "%s": %s' % (path, number, name, why))

    # Engine tests: every file they reach through their helpers is held to the same rule, and
    # each offending line is named once, with the engine test that first reached it.
    reached = {}
    for path in sorted(p for p in graph if p.startswith(ENGINE_TESTS + "/")):
        stack = [path]
        while stack:
            current = stack.pop()
            if current in reached:
                continue
            reached[current] = path
            for _, _, target in graph.get(current, []):
                if target and layer_of(target) in ENGINE_TESTS_MAY_REACH:
                    stack.append(target)
    for current in sorted(reached):
        for number, name, target in graph.get(current, []):
            if target and layer_of(target) not in ENGINE_TESTS_MAY_REACH:
                problems.append('%s:%d: #include "%s": engine tests may not reach %s/ '
                                '(reached from %s)' %
                                (current, number, name, layer_of(target), reached[current]))
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description="Fails on an #include that reaches up a layer.")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."),
                        help="the repository root (default: this script's parent folder)")
    args = parser.parse_args(argv)
    problems = check(os.path.abspath(args.root))
    for line in problems:
        print(line)
    if problems:
        print("%d upward include(s)" % len(problems), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
