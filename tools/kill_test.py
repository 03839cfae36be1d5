#!/usr/bin/env python3
"""Kill test: the game must never lose what it has committed.

Starts the game under the automation protocol on one data folder, plays random classic
moves, stores values through `set_pref`, and kills it (SIGKILL) at random moments: right
after a drop, during a stretch of play, right after it was sent to the background, and
during the first start (while the engine starts and the stored game is restored). After
each kill it starts the game again and compares what comes back with what was committed:

  - every value whose `set_pref` answered ok is stored with that value;
  - no store or saved game was set aside as damaged;
  - the restored game is the one that was left (board, shapes, score, moves). After a kill
    right after a drop the game may come back with that drop (kept) or without it (a lost
    move, counted on its own line); after a kill while the game was ending (a rescue offer
    or the game-over step delete the saved game) a fresh game is right.

Prints a table of figures and exits 1 when anything was lost or damaged (lost moves count
as losses only with --strict-moves).

Usage: kill_test.py --binary build/debug/blockpuzzle [--kills N] [--seed S] [--keep DIR]
"""

import argparse
import json
import os
import random
import selectors
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT = 30.0


class Game:
    """One game process; answers are awaited with a deadline."""

    def __init__(self, binary, data_dir, seed):
        self.proc = subprocess.Popen(
            [binary, "--automation", "--render", "none", "--data-dir", data_dir, "--seed", str(seed), "--lang", "en"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, bufsize=0)
        self.sel = selectors.DefaultSelector()
        self.sel.register(self.proc.stdout, selectors.EVENT_READ)
        self.buf = b""
        self.stderr_lines = []

    def send(self, cmd):
        self.proc.stdin.write((json.dumps(cmd) + "\n").encode())

    def read(self):
        deadline = time.monotonic() + TIMEOUT
        while b"\n" not in self.buf:
            left = deadline - time.monotonic()
            if left <= 0 or not self.sel.select(left):
                raise RuntimeError("no answer in time")
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                raise RuntimeError("the game closed its output")
            self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        return json.loads(line)

    def ask(self, cmd):
        self.send(cmd)
        return self.read()

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        self._collect_stderr()

    def quit(self):
        try:
            self.proc.stdin.close()
        except OSError:
            pass
        try:
            self.proc.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self._collect_stderr()

    def _collect_stderr(self):
        try:
            self.stderr_lines = self.proc.stderr.read().decode(errors="replace").splitlines()
        except (OSError, ValueError):
            self.stderr_lines = []
        self.sel.close()


ENTER = [
    {"cmd": "advance", "seconds": 4},
    {"cmd": "tap", "target": "btn-classic"},
    {"cmd": "advance", "seconds": 1},
]


def board(pf):
    if not isinstance(pf, dict):
        return None
    return {k: pf[k] for k in ("cells", "shapes", "score", "moves", "rows", "columns")}


def fresh(b):
    return b is not None and b["moves"] == 0 and b["score"] == 0 and all(c == -1 for row in b["cells"] for c in row)


def ending(state):
    active = state.get("active") or []
    return state.get("alert") is not None or "Rescue" in active or "GameOver" in active


def legal_drops(pf):
    """Candidate (container, row, column) drops on empty cells, shuffled."""
    out = []
    for container, shape in enumerate(pf["shapes"]):
        if shape == -1:
            continue
        for r in range(pf["rows"]):
            for c in range(pf["columns"]):
                if pf["cells"][r][c] == -1:
                    out.append((container, r, c))
    return out


def drop_one(game, rng):
    """Tries drops until one is placed; True when a shape was placed."""
    pf = game.ask({"cmd": "state"})["playfield"]
    if not isinstance(pf, dict):
        return False
    drops = legal_drops(pf)
    rng.shuffle(drops)
    for container, r, c in drops[:40]:
        a = game.ask({"cmd": "drag_shape", "container": container, "row": r, "column": c})
        if a.get("placed"):
            return True
    return False


class Figures:
    def __init__(self):
        self.rows = {}

    def add(self, key, n=1):
        self.rows[key] = self.rows.get(key, 0) + n

    def get(self, key):
        return self.rows.get(key, 0)


def corrupt_files(data_dir):
    found = [f for f in os.listdir(data_dir) if ".corrupt-" in f]
    saves = os.path.join(data_dir, "corrupt-saves")
    if os.path.isdir(saves):
        found += ["corrupt-saves/" + f for f in os.listdir(saves)]
    return found


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--binary", required=True)
    ap.add_argument("--kills", type=int, default=100)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--keep", help="use this data folder and keep it")
    ap.add_argument("--strict-moves", action="store_true", help="count lost moves as failures")
    args = ap.parse_args()

    rng = random.Random(args.seed)
    data_dir = args.keep or tempfile.mkdtemp(prefix="bp-kill-")
    os.makedirs(data_dir, exist_ok=True)
    fig = Figures()
    problems = []

    committed = {}         # key -> value whose set_pref answered ok
    last_kind = "none"     # how the previous round's process ended
    expected = None        # the settled board that must come back, or None (no saved game)
    counter = 0

    # First start: the tutorial and the helps that would cover the board are marked as seen
    # (the hints help opens once, at the ninth shape placed over all games).
    g = Game(args.binary, data_dir, rng.randrange(1 << 30))
    for key, value in (("IsTutorCompleted", 1), ("isBasicHelpShown", 1), ("countFilledShapes", 10)):
        g.ask({"cmd": "set_pref", "key": key, "int": value})
    g.quit()

    kinds = ["after drop"] * 4 + ["during play"] * 2 + ["after background"] * 2 + ["during the first start"] * 2
    started = time.monotonic()
    for round_no in range(args.kills):
        kind = rng.choice(kinds)
        g = Game(args.binary, data_dir, rng.randrange(1 << 30))
        this_kind, last_kind = last_kind, kind
        try:
            fig.add("kills")
            if kind == "during the first start":
                # The start itself: engine, store, menu and the stored game's restore. The next
                # round's start checks that all of it is still there.
                for cmd in ENTER:
                    g.send(cmd)
                time.sleep(rng.uniform(0, 0.5))
                g.kill()
                fig.add("kills during the first start")
                continue

            # Values committed before the last kill are all there; nothing was set aside.
            prefs = g.ask({"cmd": "prefs"})["prefs"]
            for k, v in committed.items():
                if prefs.get(k) != v:
                    fig.add("lost committed values")
                    problems.append(f"round {round_no}: {k} is {prefs.get(k)!r}, committed {v!r}")
            bad = corrupt_files(data_dir)
            if bad:
                fig.add("corrupt stores or saved games set aside", len(bad))
                problems.append(f"round {round_no}: set aside {bad}")
                for f in bad:
                    p = os.path.join(data_dir, f)
                    if os.path.isfile(p):
                        shutil.move(p, os.path.join(data_dir, "seen-" + os.path.basename(f).replace(".corrupt-", ".c-")))

            for cmd in ENTER:
                g.ask(cmd)
            state = g.ask({"cmd": "state"})
            restored = board(state["playfield"])
            if restored is None:
                raise RuntimeError("no play field after tapping classic: " + json.dumps(state)[:300])
            outcome = compare(expected, restored, fig)
            if outcome:
                problems.append(f"round {round_no} (after a kill {this_kind}): {outcome}")
            expected = None if fresh(restored) else restored

            # Play: a few settled moves, values stored now and then.
            for _ in range(rng.randint(0, 4)):
                if rng.random() < 0.5:
                    counter += 1
                    if rng.random() < 0.5:
                        key, field, val = "killTestCounter", "int", counter
                    else:
                        key, field, val = "killTestText", "string", "v" * (counter % 50)
                    if g.ask({"cmd": "set_pref", "key": key, field: val}).get("ok"):
                        committed[key] = val
                if not drop_one(g, rng):
                    break
                g.ask({"cmd": "advance", "seconds": 1.2})
                st = g.ask({"cmd": "state"})
                if ending(st):
                    expected = "ending"
                    break
                expected = board(st["playfield"])
            if expected == "ending" or ending(g.ask({"cmd": "state"})):
                # A game that is ending is not resumed (its saved game is deleted on the way).
                g.kill()
                fig.add("kills during an ending")
                expected = "ending"
                continue

            fig.add("kills " + kind)
            if kind == "after drop":
                before = expected
                counter += 1
                if g.ask({"cmd": "set_pref", "key": "killTestCounter", "int": counter}).get("ok"):
                    committed["killTestCounter"] = counter
                if drop_one(g, rng):
                    frames = rng.randint(0, 12)
                    if frames:
                        g.ask({"cmd": "step", "frames": frames})
                    g.kill()
                    expected = ("drop", before)
                else:
                    g.kill()
            elif kind == "during play":
                g.send({"cmd": "step", "frames": rng.randint(1, 120)})
                time.sleep(rng.uniform(0, 0.02))
                g.kill()
            else:  # after background
                g.send({"cmd": "app", "state": "background"})
                if rng.random() < 0.5:
                    g.read()
                g.kill()
        except (RuntimeError, OSError, ValueError, KeyError, TypeError) as e:
            fig.add("driver errors")
            problems.append(f"round {round_no}: {e}")
            g.kill()
        finally:
            for line in g.stderr_lines:
                if "runtime error" in line or "AddressSanitizer" in line or "LeakSanitizer" in line:
                    fig.add("sanitizer reports")
                    problems.append(f"round {round_no}: {line}")
                elif "cannot be used" in line or "is damaged" in line:
                    problems.append(f"round {round_no} ({kind}): {line[:300]}")

    elapsed = time.monotonic() - started
    print_table(fig, args.kills, elapsed)
    for p in problems[:30]:
        print("  " + p)
    if not args.keep:
        shutil.rmtree(data_dir, ignore_errors=True)
    failures = (fig.get("lost committed values") + fig.get("corrupt stores or saved games set aside") +
                fig.get("games lost") + fig.get("games that came back different") + fig.get("sanitizer reports") +
                fig.get("driver errors") + (fig.get("lost moves") if args.strict_moves else 0))
    return 1 if failures else 0


def compare(expected, restored, fig):
    """Classifies what came back against what was committed; a message when it is wrong."""
    if expected is None or expected == "ending":
        if fresh(restored):
            fig.add("fresh games as expected")
            return None
        if expected == "ending":
            fig.add("endings resumed")  # the ending had not deleted the save yet: allowed
            return None
        fig.add("games that came back different")
        return f"expected a fresh game, got moves={restored['moves']}"
    if isinstance(expected, tuple):
        _, before = expected
        if before is not None and restored == before:
            fig.add("lost moves")
            return None
        if before is None and fresh(restored):
            fig.add("lost moves")
            return None
        prev_moves = before["moves"] if before else 0
        if restored["moves"] == prev_moves + 1:
            fig.add("moves kept")
            return None
        if fresh(restored):
            # The drop may have ended the game (the rescue offer deletes the saved game).
            fig.add("fresh games after a drop that may have ended the game")
            return None
        fig.add("games that came back different")
        return f"after a drop: moves {prev_moves} -> {restored['moves']}"
    if restored == expected:
        fig.add("games restored exactly")
        return None
    if fresh(restored):
        fig.add("games lost")
        return f"the game with {expected['moves']} moves was lost"
    fig.add("games that came back different")
    differ = [k for k in expected if expected[k] != restored[k]]
    detail = "; ".join(f"{k}: {expected[k]} -> {restored[k]}" for k in differ if k != "cells")
    if "cells" in differ:
        cells = [(r, c, expected["cells"][r][c], restored["cells"][r][c]) for r in range(len(expected["cells"]))
                 for c in range(len(expected["cells"][r])) if expected["cells"][r][c] != restored["cells"][r][c]]
        detail += f"; cells differ at {cells[:6]}"
    return f"moves={expected['moves']}: {detail}"


def print_table(fig, kills, elapsed):
    order = ["kills", "kills after drop", "kills during play", "kills after background", "kills during the first start",
             "kills during an ending", "games restored exactly", "moves kept", "fresh games as expected", "endings resumed",
             "fresh games after a drop that may have ended the game",
             "lost moves", "lost committed values", "corrupt stores or saved games set aside", "games lost",
             "games that came back different", "sanitizer reports", "driver errors"]
    print(f"| kill test: {kills} rounds in {elapsed:.0f} s | count |")
    print("|---|---|")
    for k in order:
        print(f"| {k} | {fig.get(k)} |")
    for k, v in sorted(fig.rows.items()):
        if k not in order:
            print(f"| {k} | {v} |")


if __name__ == "__main__":
    sys.exit(main())
