#!/usr/bin/env python3
"""CPU time a presented frame costs in a window, on an animated screen and during a drag.

  DISPLAY=:N bench/window_frames.py [--build build/release] [--runs 2] [--env NAME=VALUE]

Starts the game in a window on a fresh data folder (so it opens on the tutorial, whose hand
moves on its own), waits 4 s for start-up, then measures two phases of 4 s each: the hand
moving alone, and a drag of the middle shape in a circle above it, the pointer driven through
the X server's XTest extension (libXtst) at 120 moves a second. For each phase it prints the
frames presented (counted from the game's debug log, BLOCKPUZZLE_DEBUG=1), the CPU time of all
of the game's threads, and their quotient; then the peak resident set of the run.

Each run is made once with the window's own choice of renderer and once with
SDL_RENDER_DRIVER=opengl (the accelerated renderer kept even when it is OpenGL on a CPU
rasteriser), alternately; --env adds a variable to both. The window must be 540 x 960 at the
centre of the X screen (the game's default size; the script reads the screen's size).
"""
import argparse
import ctypes
import math
import os
import re
import subprocess
import sys
import tempfile
import time

PHASE_S = 4.0


class Pointer:
    """The X server's pointer, moved and pressed through XTest."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            sys.exit("window_frames: cannot open the display (is DISPLAY set?)")
        for f in (self.x11.XFlush, self.x11.XCloseDisplay):
            f.argtypes = [ctypes.c_void_p]
        for f in (self.x11.XDisplayWidth, self.x11.XDisplayHeight):
            f.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.width = self.x11.XDisplayWidth(self.display, 0)
        self.height = self.x11.XDisplayHeight(self.display, 0)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.display, 0, int(x), int(y), 0)
        self.x11.XFlush(self.display)

    def button(self, down):
        self.xtst.XTestFakeButtonEvent(self.display, 1, 1 if down else 0, 0)
        self.x11.XFlush(self.display)


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_kib(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmHWM"):
            return int(line.split()[1])
    return 0


def drag(pointer, seconds):
    # The middle shape of the tutorial's three, 540 x 960 window at the screen's centre.
    x0 = pointer.width / 2
    y0 = (pointer.height - 960) / 2 + 804
    pointer.move(x0, y0)
    time.sleep(0.05)
    pointer.button(True)
    steps = int(seconds * 120)
    for i in range(steps):
        a = i * 0.05
        pointer.move(x0 + 120 * math.sin(a), y0 - 200 - 150 * math.cos(a))
        time.sleep(1 / 120)
    pointer.move(x0, y0)
    pointer.button(False)


def run(exe, env, pointer):
    log_path = tempfile.mktemp(prefix="window_frames.", suffix=".log")
    with tempfile.TemporaryDirectory() as data, open(log_path, "w") as log:
        p = subprocess.Popen([exe, "--data-dir", data], env=env, stdout=subprocess.DEVNULL, stderr=log)
        time.sleep(4)
        phases = []
        for name in ("moving hand", "drag"):
            t0, c0 = time.monotonic_ns(), cpu_seconds(p.pid)
            if name == "drag":
                drag(pointer, PHASE_S)
            else:
                time.sleep(PHASE_S)
            phases.append((name, t0, time.monotonic_ns(), cpu_seconds(p.pid) - c0))
        peak = peak_kib(p.pid)
        p.terminate()
        p.wait(timeout=10)
    text = open(log_path).read()
    os.unlink(log_path)
    renderer = re.search(r"Renderer: ([^\n]*)", text)
    presents = [int(m.group(1)) for m in re.finditer(r"Presented a frame at monotonic (\d+)", text)]
    out = []
    for name, t0, t1, cpu in phases:
        n = sum(1 for t in presents if t0 <= t < t1)
        out.append(f"{name}: {n} frames in {(t1 - t0) / 1e9:.1f} s, {cpu * 1000:.0f} ms of CPU, "
                   f"{cpu * 1000 / max(n, 1):.2f} ms a frame")
    return (renderer.group(1) if renderer else "?"), out, peak


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--runs", type=int, default=2)
    ap.add_argument("--env", action="append", default=[])
    args = ap.parse_args()
    exe = os.path.join(args.build, "blockpuzzle")
    pointer = Pointer()
    base = dict(os.environ, SDL_AUDIODRIVER="dummy", BLOCKPUZZLE_DEBUG="1")
    base.update(kv.split("=", 1) for kv in args.env)
    print(f"load at start: {os.getloadavg()[0]:.1f}")
    for _ in range(args.runs):
        for extra in ({}, {"SDL_RENDER_DRIVER": "opengl"}):
            renderer, lines, peak = run(exe, dict(base, **extra), pointer)
            print(f"{renderer}")
            for line in lines:
                print(f"  {line}")
            print(f"  peak resident set {peak / 1024:.1f} MiB")
    print(f"load at the end: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
