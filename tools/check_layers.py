#!/usr/bin/env python3
"""Holds every #include under src/ to the layer order, and the layer libraries in
CMakeLists.txt and the layer picture in README.md to the same order.

A file in src/<layer>/ may include files of its own layer and of any layer on a lower floor.
An include of a layer on the same floor (sideways) or on a higher floor (up) fails, as does
an include of a folder that is not a layer. Siblings on one floor meet only through small
interfaces owned by a lower floor (core/Ports.h).

A layer with a face (FACES) shows only those headers to the floors above; an include of any
other of its headers fails, unless the including file builds the scene (ASSEMBLY: it makes
every component, so it sees every header) or is an automation reader that reports on that
layer (AUTOMATION: it reads and drives the controllers themselves). An AUTOMATION layer that
its file no longer reaches past the face fails too, so the list only shrinks.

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
# The check reads that picture too and fails when its floors differ from these.
FLOORS = [
    ["platform"],                     # the engine: knows nothing of the game
    ["save"],                         # saved-game format, preference keys, play modes
    ["core"],                         # the puzzle, the button gate, Ports.h
    ["localization", "audio", "theme", "economy"],  # texts, sound, themes, coins and counters
    ["ui", "ads"],                    # screens; the ads shown over them
    ["app"],                          # assembles the game: scenes, prefabs, automation
]

# The face of each layer: the headers (paths inside the layer's folder; "dir/" admits a whole
# folder) that files of the floors above may include. A layer not named here is included only
# by the assembly.
FACES = {
    # The engine's interface; its backends (sdl/, web/) are for the entry points alone.
    "platform": ["*.h", "audio/", "render/", "services/", "ui/"],
    # Count.h: the bounds and saturating sums of every stored count.
    "save": ["Count.h", "GameMode.h", "GameProgressManager.h", "IntText.h", "PrefKeys.h",
             "PreviousSessionData.h", "SavedGameSnapshot.h"],
    # The ports the floors above implement, the button gate, the play field as screens see it,
    # the one form in which the player reads a number, and the draining bar a help screen shows.
    "core": ["ButtonPress.h", "CountdownBar.h", "Extentions.h", "NumberText.h", "PlayField.h", "Ports.h"],
    "localization": ["Langauge.h", "LocalizationExtention.h"],
    "audio": ["AudioManager.h"],
    "economy": ["AttemptsCounter.h", "CurrencyManager.h", "PercentRecordController.h", "RateManager.h"],
    "theme": [],
    "ui": [],
    "ads": [],
}

# The files that build the scene: the entry points, the game's assembly, the prefabs and the
# screens. They create every component and set its fields, so every face is open to them.
ASSEMBLY = ["app/main.cpp", "app/web/", "app/Run.cpp", "app/GameApp.", "app/MainScene.", "app/Kit.",
            "app/prefabs/", "app/screens/"]

# The automation protocol's readers: a bot or a test drives the game through them and reads
# its state as the controllers themselves hold it (the board's cells, the screen stack, the
# demo ad network's fill), so each sees every header of the layers it reports on, and only
# those. A layer listed here that its file no longer reaches past the face fails, so the list
# only shrinks.
AUTOMATION = {
    "app/PlayFieldAutomation.cpp": ["core"],
    "app/AdsAutomation.cpp": ["ads"],
    "app/ScreenAutomation.cpp": ["audio", "localization", "ui"],
    "app/ThemeAutomation.cpp": ["theme"],
}

FLOOR_OF = {layer: i for i, floor in enumerate(FLOORS) for layer in floor}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
CMAKE_LAYER = re.compile(r"^\s*bp_layer\((\w+)\s+DEPS\s+([^)]*)\)", re.M)


def allowed(layer):
    below = [l for l in FLOOR_OF if FLOOR_OF[l] < FLOOR_OF[layer]]
    return ", ".join(sorted(below)) or "nothing"


def in_face(to, target):
    inside = target[len(to) + 1:]
    for entry in FACES.get(to, []):
        if entry == "*.h" and "/" not in inside:
            return True
        if entry == inside or (entry.endswith("/") and inside.startswith(entry)):
            return True
    return False


def face_of(layer):
    return ", ".join(FACES.get(layer, [])) or "nothing (only the assembly includes it)"


def check_includes(src, automation):
    errors = []
    used = set()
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
                    elif in_face(to, target) or rel.replace(os.sep, "/").startswith(tuple(ASSEMBLY)):
                        continue
                    elif to in automation.get(rel.replace(os.sep, "/"), []):
                        used.add((rel.replace(os.sep, "/"), to))
                    else:
                        errors.append(f"{where} is not in the face of {to}: the floors above may include only "
                                      f"{face_of(to)}")
    for reader, layers in sorted(automation.items()):
        for to in layers:
            if (reader, to) not in used:
                errors.append(f"src/{reader}: no longer reaches past the face of {to}; remove it from AUTOMATION")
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


def check_readme(readme):
    """The picture after "The folders are layers" in README.md, top floor first: each line's
    layer names (each once, in order) are one floor."""
    if not os.path.exists(readme):
        return []
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"The folders are layers[^\n]*\n+```\n(.*?)```", text, re.S)
    if not m:
        return ["README.md: no layer picture (a fenced block after \"The folders are layers\")"]
    drawn = []
    for line in m.group(1).splitlines():
        names = []
        for word in re.findall(r"[a-z]+", line):
            if word in FLOOR_OF and word not in names:
                names.append(word)
        if names:
            drawn.append(names)
    drawn.reverse()
    if drawn != FLOORS:
        return [f"README.md: the layer picture shows the floors {drawn}, FLOORS holds {FLOORS}; change both together"]
    return []


def check(root, automation=None):
    automation = AUTOMATION if automation is None else automation
    return (check_includes(os.path.join(root, "src"), automation) + check_cmake(os.path.join(root, "CMakeLists.txt"))
            + check_readme(os.path.join(root, "README.md")))


def self_test():
    """A tree with an upward, a sideways and a past-the-face include, an automation reader
    past a face not opened to it, a stale automation entry and a README picture with two floors
    swapped must fail with each named; the assembly's includes and a reader's includes of the
    layer it reports on pass."""
    with tempfile.TemporaryDirectory() as root:
        files = {
            "src/platform/Engine.h": "#pragma once\n",
            "src/core/Ports.h": '#include "platform/Engine.h"\n#include "ui/Screen.h"\n',
            "src/core/GamePlay.h": "#pragma once\n",
            "src/ui/Screen.h": '#include "core/Ports.h"\n#include "ads/Banner.h"\n#include "core/GamePlay.h"\n',
            "src/app/FieldAutomation.cpp": '#include "core/GamePlay.h"\n#include "ads/Banner.h"\n',
            "src/ads/Banner.h": '#include "core/Ports.h"\n',
            "src/app/prefabs/Field.cpp": '#include "core/GamePlay.h"\n#include "ui/Screen.h"\n',
            "README.md": "The folders are layers:\n\n```\napp\nui ads\nlocalization audio theme economy\n"
                         "save\ncore\nplatform\n```\n",
        }
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as f:
                f.write(text)
        errors = check(root, {"app/FieldAutomation.cpp": ["core"], "app/GoneAutomation.cpp": ["ads"]})
    expected = ['src/app/FieldAutomation.cpp:2: #include "ads/Banner.h" is not in the face of ads',
                'src/core/Ports.h:2: #include "ui/Screen.h" goes up',
                'src/ui/Screen.h:2: #include "ads/Banner.h" goes sideways',
                'src/ui/Screen.h:3: #include "core/GamePlay.h" is not in the face of core',
                'src/app/GoneAutomation.cpp: no longer reaches past the face of ads',
                'README.md: the layer picture shows the floors']
    missing = [e for e in expected if not any(x.startswith(e) for x in errors)]
    if missing or len(errors) != len(expected):
        print("self-test failed; got:", *errors, sep="\n  ")
        return 1
    print("self-test: every wrong include, the stale automation entry and the wrong picture were reported:",
          *errors, sep="\n  ")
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
        print(f"{len(errors)} include(s) break the layer order (see FLOORS, FACES and AUTOMATION in tools/check_layers.py)")
        return 1
    print("every include keeps to the layer order: " + " <- ".join("{" + ", ".join(f) + "}" if len(f) > 1 else f[0] for f in FLOORS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
