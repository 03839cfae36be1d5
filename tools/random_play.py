#!/usr/bin/env python3
"""Random-input run of the game through the automation protocol, to shake out crashes,
sanitizer reports, stuck games and saved games that do not come back.

It starts the game with a fresh data folder and sends random commands: taps on every named
button, shape drags and taps, the back key, background and foreground, ad actions and fills,
stray pointer events, coin balances, time. Now and then it kills the process (SIGKILL, no
warning) in a quiet moment and checks that the same mode brings the same game back. A quit
through the back key on the main menu starts a new process on the same folder.

Problems reported:
  - the process ending other than by a quit, and sanitizer or error-level log lines;
  - a timed game on screen whose countdown has stopped;
  - a game on screen in which nothing fits and that does not end;
  - a killed game that comes back different.
After every command (with --watch, the default):
  - a full row or column on the board (a move's result is settled at the drop, so the board
    never holds a completed line);
  - a screen of the play field (pause, alert, rescue, game over) open while the field is hidden;
  - the countdown of a timed game moving while a full-screen ad, the ad overlay or the pause
    screen is up (probed by running a few frames with the cover up).
A restored game stays stored until a newer state replaces it (every move writes it), so a
killed game that comes back as a new one is a lost game and counted like any other difference.

Usage: random_play.py --binary build/sanitize/blockpuzzle [--seed N] [--commands N]
                      [--render none|software] [--data-dir DIR] [--ignore-log TEXT ...]
                      [--no-watch] [--first-launch]
Without --first-launch the first start marks the tutorial and the first-time helps as seen.
Exit code 0 when nothing was found, 1 otherwise.
"""

import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
BUTTONS = ["btn-classic", "btn-timed", "btn-blast", "btn-other-figures", "btn-rotate-figures", "btn-settings",
           "btn-theme", "btn-shop", "btn-language", "btn-rate", "btn-pause", "btn-undo", "btn-shuffle",
           "btn-clear-field", "btn-close", "btn-continue", "btn-restart", "btn-home", "btn-replay",
           "btn-watch-video", "btn-rescue-coins", "btn-watch-ad", "btn-sound", "btn-music", "btn-vibration",
           "btn-privacy", "GamePlay/Coins", "Coins", "btn-select", "btn-unlock", "btn-active", "btn-confirm",
           "star-2", "star-4", "btn-ok", "btn-got-it"]
FIELD_SCREENS = ("Paused", "AlertWindow", "Rescue", "GameOver")
COVERS = ("AdScreen", "AdOverlay", "Paused")
FIRST_LAUNCH_KEYS = ["IsTutorCompleted", "isBasicHelpShown", "isHelpShown_TIMED", "isHelpShown_BLAST",
                     "isHelpShown_ADVANCE", "isHelpShown_ROTATE"]
MODE_BUTTON = {"CLASSIC": "btn-classic", "TIMED": "btn-timed", "BLAST": "btn-blast",
               "ADVANCE": "btn-other-figures", "ROTATE": "btn-rotate-figures"}


def load_shapes(name):
    out = {}
    for shape in ET.parse(os.path.join(ASSETS, "shapes", name + ".xml")).getroot().iter("Shape"):
        out[int(shape.get("id"))] = [(int(b.get("row")), int(b.get("column"))) for b in shape.iter("Block")]
    return out


SHAPES = {"standard": load_shapes("standard"), "extended": load_shapes("extended")}


def full_lines(field):
    cells, rows, cols = field["cells"], field["rows"], field["columns"]
    out = [f"row {r}" for r in range(rows) if all(cells[r][c] >= 0 for c in range(cols))]
    out += [f"column {c}" for c in range(cols) if all(cells[r][c] >= 0 for r in range(rows))]
    return out


def landing_cells(field, blocks, r, c):
    """The cells the shape covers with its first block on (r, c), or None where it does not
    fit (a cell off the board or filled). The protocol answers no fit, so this is the one
    copy the checks here use; it follows the game's fit test (closed cells do not count)."""
    cells, rows, cols = field["cells"], field["rows"], field["columns"]
    r0, c0 = blocks[0]  # the shape is dragged by its first block
    spots = [(r + br - r0, c + bc - c0) for br, bc in blocks]
    if all(0 <= y < rows and 0 <= x < cols and cells[y][x] < 0 for y, x in spots):
        return spots
    return None


def good_drops(state):
    """(container, row, column) of the placements that fit and leave the fullest line (a
    completed line first): played now and then, they fill the board towards clears."""
    field = state["playfield"]
    cells, rows, cols = field["cells"], field["rows"], field["columns"]
    catalogue = SHAPES["extended" if state["mode"] == "ADVANCE" else "standard"]
    best, out = -1, []
    for k, shape_id in enumerate(field["shapes"]):
        blocks = catalogue.get(shape_id)
        if not blocks:
            continue
        for r in range(rows):
            for c in range(cols):
                spots = landing_cells(field, blocks, r, c)
                if spots is None:
                    continue
                filled = set(spots)
                count = lambda line: sum(cells[y][x] >= 0 or (y, x) in filled for y, x in line)
                score = max([count([(y, x) for x in range(cols)]) for y, _ in spots] +
                            [count([(y, x) for y in range(rows)]) for _, x in spots])
                if score > best:
                    best, out = score, []
                if score == best:
                    out.append((k, r, c))
    return out


def something_fits(state):
    field = state["playfield"]
    catalogue = SHAPES["extended" if state["mode"] == "ADVANCE" else "standard"]
    offered = [catalogue[i] for i in field["shapes"] if i in catalogue]
    for blocks in offered:
        for r in range(field["rows"]):
            for c in range(field["columns"]):
                if landing_cells(field, blocks, r, c) is not None:
                    return True
    return not offered


class Run:
    def __init__(self, args):
        self.args = args
        self.rnd = random.Random(args.seed)
        self.dir = args.data_dir or tempfile.mkdtemp(prefix="bp-random-")
        self.problems = []
        self.notes = []
        self.history = []
        self.proc = None
        self.driven = 0  # commands chosen by the run (not the checks' own questions)
        self.watched = 0  # states looked at by the checks after a command

    # ---- the process ---------------------------------------------------------------------
    def start(self):
        if self.proc:
            self.scan_log()
        self.log_path = os.path.join(self.dir, "stderr.log")
        self.proc = subprocess.Popen(
            [self.args.binary, "--automation", "--data-dir", self.dir, "--seed", str(self.rnd.randrange(1 << 20)),
             "--render", self.args.render],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=open(self.log_path, "w"), text=True, bufsize=1)
        if not self.history and not self.args.first_launch:
            # A player past the tutorial and the first-time helps (before the first frame).
            for key in FIRST_LAUNCH_KEYS:
                self.ask({"cmd": "set_pref", "key": key, "int": 1})
        self.ask({"cmd": "advance", "seconds": 4})

    def scan_log(self):
        with open(self.log_path, errors="replace") as f:
            for line in f:
                if "runtime error" in line or "Sanitizer" in line or line.startswith("[error]"):
                    if not any(known in line for known in self.args.ignore_log):
                        self.problems.append(line.rstrip())

    def ask(self, cmd):
        try:
            self.proc.stdin.write(json.dumps(cmd) + "\n")
            self.proc.stdin.flush()
            line = self.proc.stdout.readline()
        except BrokenPipeError:
            line = ""
        if line:
            self.history.append(cmd)
            return json.loads(line)
        rc = self.proc.wait()
        if rc != 0 or self.history[-1:] != [{"cmd": "key", "key": "back"}]:
            self.scan_log()
            self.problems.append(f"the game ended with code {rc} after {self.history[-8:]} and {cmd}")
            raise SystemExit(self.report())
        self.history.append(cmd)
        self.start()  # quit through the back key: a new process on the same folder
        return {}

    # ---- checks --------------------------------------------------------------------------
    def recent(self):
        return [c for c in self.history[-40:] if c.get("cmd") not in ("state", "find", "drain")][-10:]

    def watch(self):
        """The checks that hold after every command."""
        state = self.ask({"cmd": "state"})
        if not state:
            return
        self.watched += 1
        field = state.get("playfield")
        active = state.get("active") or []
        if field:
            lines = full_lines(field)
            if lines:
                self.problems.append(f"{state['mode']}: a completed line stays on the board ({lines[0]}) after "
                                     f"{self.recent()}")
        if field and "GamePlay" not in active:
            opened = [n for n in FIELD_SCREENS if n in active]
            if opened:
                # A screen closing as the field hides (the pause screen after its Home) plays its
                # closing animation first: only one still open half a second later counts.
                self.ask({"cmd": "step", "frames": 30})
                later = self.ask({"cmd": "state"}) or {}
                still = [n for n in opened if n in (later.get("active") or [])]
                if later.get("playfield") and "GamePlay" not in (later.get("active") or []) and still:
                    self.problems.append(f"{still} open while the play field is hidden after {self.recent()}")
        if field and state.get("mode") == "TIMED" and field.get("time_remaining") is not None:
            covers = [n for n in COVERS if n in active]
            if covers:
                self.ask({"cmd": "step", "frames": 12})
                later = self.ask({"cmd": "state"})
                later_field = later.get("playfield") if later else None
                if later_field and all(n in (later.get("active") or []) for n in covers):
                    # Ticks take 0.1 s at a time; a larger change is the game's own (a rescue's
                    # +30 s under its rewarded video, a saved game's time restored as it opens).
                    lost = field["time_remaining"] - later_field["time_remaining"]
                    if 0 < lost <= 0.25:
                        self.problems.append(f"the countdown moved under {covers} ({field.get('time_remaining')} -> "
                                             f"{later_field.get('time_remaining')}) after {self.recent()}")

    def quiet(self, state):
        if not state.get("playfield") or state.get("stack") != ["GamePlay"] or state.get("active") != ["GamePlay"]:
            return False
        if state.get("alert"):
            return False
        return not any(self.ask({"cmd": "find", "name": n}).get("active") for n in ("AdScreen", "AdOverlay"))

    def check_state(self):
        state = self.ask({"cmd": "state"})
        self.ask({"cmd": "drain"})
        if not self.quiet(state):
            return
        if state["mode"] == "TIMED":
            self.ask({"cmd": "advance", "seconds": 0.5})
            later = self.ask({"cmd": "state"})
            if self.quiet(later) and not later["playfield"]["timer_running"]:
                self.problems.append(f"a timed game on screen with its countdown stopped after {self.history[-12:]}")
        if state["mode"] != "ROTATE" and not something_fits(state):
            self.ask({"cmd": "advance", "seconds": 6})
            later = self.ask({"cmd": "state"})
            if self.quiet(later) and not something_fits(later):
                self.problems.append(f"nothing fits and the game does not end after {self.history[-12:]}")

    def kill_and_compare(self):
        state = self.ask({"cmd": "state"})
        if not self.quiet(state) or state["mode"] not in MODE_BUTTON:
            return
        self.ask({"cmd": "advance", "seconds": 1.5})
        state = self.ask({"cmd": "state"})
        if not self.quiet(state):
            return
        mode, before = state["mode"], state["playfield"]
        saved = self.ask({"cmd": "prefs"}).get("prefs", {}).get("GameProgress" + mode, "")
        recent = self.recent()
        self.proc.kill()
        self.proc.wait()
        self.start()
        self.ask({"cmd": "tap", "target": MODE_BUTTON[mode]})
        self.ask({"cmd": "advance", "seconds": 1.5})
        after = self.ask({"cmd": "state"}).get("playfield") or {}
        keys = ("cells", "score", "shapes", "moves", "bombs", "free_rescues", "rescues")
        differs = [k for k in keys if before.get(k) != after.get(k)]
        unplayed = before.get("moves") == 0 and before.get("score") == 0
        if differs and not unplayed:
            shown = {k: (before.get(k), after.get(k)) for k in differs if k != "cells"}
            came = "came back new" if after.get("moves") == 0 and after.get("score") == 0 else "came back different"
            self.problems.append(f"{mode}: the game {came} in {differs} {shown} after {recent}")
            if os.environ.get("RANDOM_PLAY_DEBUG"):
                print("saved before the kill:", saved)

    # ---- the run -------------------------------------------------------------------------
    def step(self):
        r, rnd = self.rnd.random(), self.rnd
        if r < 0.03:
            self.kill_and_compare()
        elif r < 0.22:
            self.ask({"cmd": "drag_shape", "container": rnd.randrange(3), "row": rnd.randrange(10),
                      "column": rnd.randrange(10)})
        elif r < 0.35:
            # A drop towards the fullest line (a completing one when there is one): the moves that
            # clear, score and refill are the ones interruptions can break.
            state = self.ask({"cmd": "state"})
            drops = good_drops(state) if state.get("playfield") and state.get("mode") != "ROTATE" else []
            k, row, column = rnd.choice(drops) if drops else (rnd.randrange(3), rnd.randrange(10), rnd.randrange(10))
            self.ask({"cmd": "drag_shape", "container": k, "row": row, "column": column})
        elif r < 0.60:
            self.ask({"cmd": "tap", "target": rnd.choice(BUTTONS)})
        elif r < 0.65:
            self.ask({"cmd": "key", "key": "back"})
        elif r < 0.70:
            self.ask({"cmd": "app", "state": "background"})
            self.ask({"cmd": "app", "state": "foreground"})
        elif r < 0.75:
            self.ask({"cmd": "tap_shape", "container": rnd.randrange(3)})
        elif r < 0.80:
            self.ask({"cmd": "ad", "action": rnd.choice(["complete", "close", "fail", "click"])})
        elif r < 0.83:
            self.ask({"cmd": "ads", "unit": rnd.choice(["banner", "interstitial", "rewarded"]),
                      "fill": rnd.random() < 0.7})
        elif r < 0.86:
            self.ask({"cmd": "pointer", "action": rnd.choice(["down", "move", "up"]),
                      "x": rnd.uniform(-50, 600), "y": rnd.uniform(-50, 1000)})
        elif r < 0.88:
            self.ask({"cmd": "set_pref", "key": "coinBalance", "value": rnd.randrange(0, 500)})
        elif r < 0.95:
            self.ask({"cmd": "advance", "seconds": rnd.choice([0.1, 0.5, 1, 3, 8])})
        else:
            self.check_state()

    def report(self):
        if self.args.save_history:
            with open(self.args.save_history, "w") as f:
                json.dump(self.history, f)
        unique = sorted(set(self.problems))
        print(f"seed {self.args.seed}: {self.driven} driven steps, {len(self.history)} protocol commands, "
              f"{self.watched} states watched, {len(unique)} distinct problems")
        for p in unique:
            print("  " + p)
        for n in sorted(set(self.notes)):
            print("  note: " + n)
        return 1 if unique else 0

    def run(self):
        self.start()
        for _ in range(self.args.commands):
            before = len(self.history)
            self.step()
            self.driven += 1
            if self.args.watch and len(self.history) > before:
                self.watch()
        self.proc.stdin.close()
        self.proc.wait()
        self.scan_log()
        return self.report()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--binary", required=True)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--commands", type=int, default=2000)
    ap.add_argument("--render", choices=["none", "software"], default="none")
    ap.add_argument("--save-history", metavar="PATH", help="write every command sent, as JSON, to PATH")
    ap.add_argument("--no-watch", dest="watch", action="store_false",
                    help="skip the checks after every command")
    ap.add_argument("--first-launch", action="store_true",
                    help="start as a fresh installation: the tutorial and the first-time helps come first")
    ap.add_argument("--data-dir")
    ap.add_argument("--ignore-log", action="append", default=[], metavar="TEXT",
                    help="do not report error lines containing TEXT (repeatable)")
    args = ap.parse_args()
    if args.data_dir:
        shutil.rmtree(args.data_dir, ignore_errors=True)
        os.makedirs(args.data_dir)
    sys.exit(Run(args).run())


if __name__ == "__main__":
    main()
