#!/usr/bin/env python3
"""Screenshots of the themes through the automation protocol: the theme screen with locked,
unlocked and current entries, and a play field with a board of every block kind in each
theme. Each shot comes from a fresh process whose store was prepared first (the coins, the
unlocked themes, the current theme and a saved classic game).

Usage: theme_screenshots.py --binary build/debug/blockpuzzle [--out DIR] [--lang CODE ...]
                            [--size WxH]
Files: DIR/themes-LANG.png and DIR/playfield-THEME-LANG.png.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

# A game in progress with every block kind (shape ids of the standard list; -1 empty).
BOARD = [
    "18,18,18,-1,-1,-1,7,7,-1,0",
    "18,18,18,-1,-1,-1,7,7,-1,-1",
    "18,18,18,-1,13,-1,-1,-1,3,-1",
    "-1,-1,-1,-1,13,-1,-1,-1,3,3",
    "10,10,10,10,13,-1,1,1,-1,-1",
    "-1,-1,-1,-1,13,-1,-1,-1,-1,-1",
    "14,-1,-1,-1,13,-1,8,8,8,-1",
    "14,-1,-1,0,-1,-1,-1,-1,-1,11",
    "14,14,14,-1,-1,7,7,-1,-1,11",
    "-1,-1,5,5,-1,7,7,-1,-1,11",
]
SAVED_GAME = ("<BoardData><ModeName>CLASSIC</ModeName><BlockData>"
              + "".join("<Row>%s</Row>" % r for r in BOARD)
              + "</BlockData><ShapeInfo>4,9,16</ShapeInfo><Score>1240</Score><TotalRescueDone>0</TotalRescueDone>"
              "<TotalFreeRescueDone>0</TotalFreeRescueDone><PlacedBombs></PlacedBombs><RemainingTime>60</RemainingTime>"
              "<MovesCount>14</MovesCount></BoardData>")


class Game:
    def __init__(self, binary, data_dir, lang, size):
        self.p = subprocess.Popen([binary, "--automation", "--data-dir", data_dir, "--lang", lang, "--seed", "3",
                                   "--render", "software", "--size", size],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)

    def ask(self, **cmd):
        self.p.stdin.write(json.dumps(cmd) + "\n")
        self.p.stdin.flush()
        answer = json.loads(self.p.stdout.readline())
        if not answer.get("ok"):
            raise RuntimeError("%s: %s" % (cmd, answer))
        return answer

    def close(self):
        self.p.stdin.close()
        self.p.wait()


def themes():
    root = ET.parse(os.path.join(ASSETS, "UIThemeSettings.xml")).getroot()
    return [(t.get("themeName"), t.get("defaultStatus") == "1") for t in root.findall("ThemeConfig")]


def prepare(args, data_dir, lang, prefs):
    g = Game(args.binary, data_dir, lang, args.size)
    for key, value in prefs.items():
        g.ask(cmd="set_pref", key=key, **({"int": value} if isinstance(value, int) else {"string": value}))
    g.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--out", default="theme-shots")
    ap.add_argument("--lang", nargs="+", default=["en", "ru"])
    ap.add_argument("--size", default="720x1280")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    names = themes()
    base = {"IsTutorCompleted": 1, "themeButtonAnimated": 1, "attempts": 5}
    for lang in args.lang:
        with tempfile.TemporaryDirectory() as d:
            # The theme screen: the second theme bought and current, the free ones unlocked.
            prefs = dict(base, coinBalance=95, currentThemeName=names[1][0])
            prefs["ThemeUnlockStatus_" + names[1][0]] = 1
            prepare(args, d, lang, prefs)
            g = Game(args.binary, d, lang, args.size)
            g.ask(cmd="advance", seconds=4.2)
            g.ask(cmd="tap", target="btn-theme")
            g.ask(cmd="advance", seconds=1)
            path = os.path.join(args.out, "themes-%s.png" % lang)
            g.ask(cmd="screenshot", path=os.path.abspath(path))
            print(path)
            g.close()
        for name, _ in names:
            with tempfile.TemporaryDirectory() as d:
                prepare(args, d, lang, dict(base, currentThemeName=name, GameProgressCLASSIC=SAVED_GAME))
                g = Game(args.binary, d, lang, args.size)
                g.ask(cmd="advance", seconds=4.2)
                g.ask(cmd="tap", target="btn-classic")
                g.ask(cmd="advance", seconds=2)
                path = os.path.join(args.out, "playfield-%s-%s.png" % (name, lang))
                g.ask(cmd="screenshot", path=os.path.abspath(path))
                print(path)
                g.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
