#!/usr/bin/env python3
"""Placements per second a client drives through the automation protocol without drawing.

  bench/placements.py [--binary build/release/blockpuzzle] [--placements 2000] [--seed 1]

Starts `blockpuzzle --automation --render none` on a fresh data folder, opens a classic game
and places shapes as fast as the protocol answers: one `drag_shape` per placement (10 frames
of drag, the release and one more frame) to the first cell where the shape fits, and a `state`
after each one to choose the next (the client's view of the board), sent together in one write
(the game answers them one after the other; the client waits once a placement), and likewise
the 30 frames of waiting for the next three shapes and the `state` after them. A game that
ends starts again in a new process (not timed). Prints placements per second of the timed wall time, the
commands and the client's own work counted, the part of it spent waiting for the game's
answers (what the game alone allows), and the time the game's main thread ran on a CPU while
it placed (what it allows with a core of its own: on a loaded machine the answers also wait for
one).
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def load_shapes():
    out = {}
    for shape in ET.parse(os.path.join(ASSETS, "shapes", "standard.xml")).getroot().iter("Shape"):
        out[int(shape.get("id"))] = [(int(b.get("row")), int(b.get("column"))) for b in shape.iter("Block")]
    return out


def first_fit(field, shapes):
    """The first shape offered (in container order) and the first cell, row by row, where it fits."""
    cells, rows, cols = field["cells"], field["rows"], field["columns"]
    for k, sid in enumerate(field["shapes"]):
        blocks = shapes.get(sid)
        if not blocks:
            continue
        # Only the rows and columns where every block lands on the board can fit.
        r0, r1 = -min(br for br, _ in blocks), rows - max(br for br, _ in blocks)
        c0, c1 = -min(bc for _, bc in blocks), cols - max(bc for _, bc in blocks)
        for r in range(max(0, r0), r1):
            for c in range(max(0, c0), c1):
                for br, bc in blocks:
                    if cells[r + br][c + bc] >= 0:
                        break
                else:
                    # drag_shape aims the shape's first block (its anchor) at the cell
                    return k, r + blocks[0][0], c + blocks[0][1]
    return None


class Game:
    """One automation process on a fresh data folder, in a classic game."""

    def __init__(self, binary, seed):
        self.data = tempfile.mkdtemp(prefix="bp-placements-")
        self.proc = subprocess.Popen([binary, "--automation", "--render", "none", "--data-dir", self.data, "--seed", str(seed)],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                     bufsize=1)
        # A player past the tutorial and the first-time helps (the hints help opens at the
        # ninth shape placed over all games), set before the first frame.
        for key, value in (("IsTutorCompleted", 1), ("isBasicHelpShown", 1), ("countFilledShapes", 10)):
            self.ask({"cmd": "set_pref", "key": key, "int": value})
        self.ask({"cmd": "advance", "seconds": 4})  # the splash
        self.ask({"cmd": "tap", "target": "btn-classic"})
        self.ask({"cmd": "advance", "seconds": 1})

    waited = 0.0  # seconds spent waiting for answers, over every game

    def ask(self, cmd):
        t = time.perf_counter()
        self.proc.stdin.write(json.dumps(cmd) + "\n")
        self.proc.stdin.flush()
        line = self.proc.stdout.readline()
        Game.waited += time.perf_counter() - t
        return json.loads(line)

    def ask_both(self, first, second):
        """Sends two commands in one write and reads both answers: the game answers each in
        turn as it would have one by one, without a round trip to the client between them."""
        t = time.perf_counter()
        self.proc.stdin.write(json.dumps(first) + "\n" + json.dumps(second) + "\n")
        self.proc.stdin.flush()
        a = self.proc.stdout.readline()
        b = self.proc.stdout.readline()
        Game.waited += time.perf_counter() - t
        return json.loads(a), json.loads(b)

    def cpu_seconds(self):
        """Time the game's main thread has run on a CPU so far (not waiting for one)."""
        try:
            with open(f"/proc/{self.proc.pid}/task/{self.proc.pid}/schedstat") as f:
                return int(f.read().split()[0]) / 1e9
        except OSError:
            return 0.0

    def close(self):
        self.proc.stdin.close()
        self.proc.wait(timeout=10)
        shutil.rmtree(self.data, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default="build/release/blockpuzzle")
    ap.add_argument("--placements", type=int, default=2000)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    shapes = load_shapes()
    placed, elapsed, answering, cpu, games = 0, 0.0, 0.0, 0.0, 0
    while placed < a.placements:
        # A game that ends (nothing offered fits) is left; the next one starts in a new process,
        # and only the placing is timed.
        game = Game(a.binary, a.seed + games)
        games += 1
        try:
            waited0 = Game.waited
            cpu0 = game.cpu_seconds()
            start = time.perf_counter()
            state = game.ask({"cmd": "state"})
            while placed < a.placements:
                field = state.get("playfield")
                if not field:
                    break
                if all(sid < 0 for sid in field["shapes"]):  # the next three are on their way
                    _, state = game.ask_both({"cmd": "step", "frames": 30}, {"cmd": "state"})
                    continue
                fit = first_fit(field, shapes)
                if fit is None:
                    break
                k, r, c = fit
                # The state after the move goes with the move: whatever the drag did, the next
                # choice needs it.
                dragged, state = game.ask_both({"cmd": "drag_shape", "container": k, "row": r, "column": c},
                                               {"cmd": "state"})
                if not dragged.get("placed"):
                    break  # not expected: leave this game rather than retry the same move
                placed += 1
            elapsed += time.perf_counter() - start
            answering += Game.waited - waited0
            cpu += game.cpu_seconds() - cpu0
        finally:
            game.close()
    print(f"placements: {placed} in {elapsed:.2f} s over {games} games, {placed / elapsed:.0f} per second; "
          f"the game's answers took {answering:.2f} s ({placed / answering:.0f} placements per second of it), "
          f"its main thread ran {cpu:.2f} s on a CPU ({placed / cpu if cpu else 0:.0f} placements per second of that)")


if __name__ == "__main__":
    sys.exit(main())
