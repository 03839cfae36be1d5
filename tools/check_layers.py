#!/usr/bin/env python3
"""Holds every #include under src/ to the layer order, and the layer libraries in
CMakeLists.txt to the same order.

A file in src/<layer>/ may include files of its own layer and of any layer on a lower floor.
An include of a layer on the same floor (sideways) or on a higher floor (up) fails, as does
an include of a folder that is not a layer. Siblings on one floor meet only through small
interfaces owned by a lower floor (core/Ports.h).

    tools/check_layers.py [--root DIR]     check the tree (default: the repository)
    tools/check_layers.py --self-test      show that a wrong include fails the check

Exit code 0 when every include keeps to the order, 1 otherwise (one line per offence).
"""

import argparse
import os
import re
import sys
import tempfile

# The floors, lowest first. This is the picture in README.md ("Layout"); change both together.
FLOORS = [
    ["platform"],                     # the engine: knows nothing of the game
    ["save"],                         # saved-game format, preference keys, the play modes
    ["core"],                         # the puzzle, and the interfaces the floors above implement
    ["localization", "audio", "theme", "economy"],  # texts, sound, themes, coins and counters
    ["ui", "ads"],                    # screens, and the ads shown over them
    ["app"],                          # main(), automation, the scene and prefab assembly
]

FLOOR_OF = {layer: i for i, floor in enumerate(FLOORS) for layer in floor}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
CMAKE_LAYER = re.compile(r"^\s*bp_layer\((\w+)\s+DEPS\s+([^)]*)\)", re.M)


def allowed(layer):
    below = [l for l in FLOOR_OF if FLOOR_OF[l] < FLOOR_OF[layer]]
    return ", ".join(sorted(below)) or "nothing"


def check_includes(src):
    errors = []
    for dirpath, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp")):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, src)
            layer = rel.split(os.sep)[0]
            if layer not in FLOOR_OF:
                if os.sep in rel:
                    errors.append(f"src/{rel}: folder '{layer}' is not a layer; add it to FLOORS in {sys.argv[0]}")
                continue
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    to = target.split("/")[0]
                    where = f"src/{rel}:{number}: #include \"{target}\""
                    if "/" not in target or to not in FLOOR_OF:
                        errors.append(f"{where} names no layer; write the layer folder first (e.g. \"{layer}/...\")")
                    elif to == layer:
                        continue
                    elif FLOOR_OF[to] == FLOOR_OF[layer]:
                        errors.append(f"{where} goes sideways: {layer} and {to} share a floor and meet only "
                                      f"through interfaces of a lower floor (core/Ports.h)")
                    elif FLOOR_OF[to] > FLOOR_OF[layer]:
                        errors.append(f"{where} goes up: {layer} may include only {allowed(layer)}")
    return errors


def check_cmake(cmake):
    errors = []
    if not os.path.exists(cmake):
        return errors
    with open(cmake, encoding="utf-8") as f:
        text = f.read()
    for m in CMAKE_LAYER.finditer(text):
        layer = m.group(1)
        if layer not in FLOOR_OF:
            errors.append(f"CMakeLists.txt: bp_layer({layer}) is not in FLOORS")
            continue
        for dep in m.group(2).split():
            if not dep.startswith("bp_"):
                continue
            to = dep[3:]
            if to not in FLOOR_OF or FLOOR_OF[to] >= FLOOR_OF[layer]:
                errors.append(f"CMakeLists.txt: bp_{layer} links {dep}, which is not on a lower floor")
    if "LINK_GROUP" in text:
        errors.append("CMakeLists.txt: a link group hides cycles between the layers; link each layer to lower ones only")
    return errors


def check(root):
    return check_includes(os.path.join(root, "src")) + check_cmake(os.path.join(root, "CMakeLists.txt"))


def self_test():
    """A tree with one upward and one sideways include must fail with both named."""
    with tempfile.TemporaryDirectory() as root:
        files = {
            "src/platform/Engine.h": "#pragma once\n",
            "src/core/Board.h": '#include "platform/Engine.h"\n#include "ui/Screen.h"\n',
            "src/ui/Screen.h": '#include "core/Board.h"\n#include "ads/Banner.h"\n',
            "src/ads/Banner.h": '#include "core/Board.h"\n',
        }
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                f.write(text)
        errors = check(root)
    expected = ['src/core/Board.h:2: #include "ui/Screen.h" goes up', 'src/ui/Screen.h:2: #include "ads/Banner.h" goes sideways']
    missing = [e for e in expected if not any(x.startswith(e) for x in errors)]
    if missing or len(errors) != len(expected):
        print("self-test failed; got:", *errors, sep="\n  ")
        return 1
    print("self-test: both wrong includes were reported")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    errors = check(args.root)
    for e in errors:
        print(e)
    if errors:
        print(f"{len(errors)} include(s) break the layer order (see FLOORS in tools/check_layers.py)")
        return 1
    print("every include keeps to the layer order: " + " <- ".join("{" + ", ".join(f) + "}" if len(f) > 1 else f[0] for f in FLOORS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
