#!/usr/bin/env python3
"""Start-up, memory and idle figures of the game against the floor (bench/floor), run alternately.

  bench/ratios.py [--build build/release] [--runs 20] [--idle 10]

Needs a display for the window figures (on a machine without one: `Xvfb :99 &` and
DISPLAY=:99). Both programs run with SDL_AUDIODRIVER=dummy, so a machine without a sound card
does not add ALSA's failed open to the game only. Each figure is the median of the runs:

  window start     time from starting the process to its first presented frame (both write
                   that moment on the monotonic clock to standard error: the game with
                   BLOCKPUZZLE_DEBUG set), `blockpuzzle --frames 1` against `floor`, and the ratio
  headless start   the same with `--headless --frames 1` against the floor on SDL's offscreen
                   video driver
  peak memory      the largest resident set (ru_maxrss) of the window runs, and the difference
  idle menu        CPU share of one core and frames presented while the main menu sits idle in
                   the window for --idle seconds, after 5 s for start-up (the demo banner
                   reloads every 12 s: each reload is a change that is drawn)
"""
import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def run_once(cmd, env):
    """Seconds from starting `cmd` to its first present, and its peak resident set in MiB."""
    env = dict(env, BLOCKPUZZLE_DEBUG="1")
    err = tempfile.TemporaryFile()
    start = time.monotonic_ns()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=err)
    _, status, usage = os.wait4(proc.pid, 0)
    if status != 0:
        sys.exit(f"ratios: {' '.join(cmd)} failed with status {status}")
    err.seek(0)
    shown = re.findall(rb"First frame presented at monotonic (\d+) ns", err.read())
    if not shown:
        sys.exit(f"ratios: {' '.join(cmd)} did not report its first present")
    return (int(shown[0]) - start) / 1e9, usage.ru_maxrss / 1024.0


def ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime, in clock ticks


def idle_run(game, data, env, seconds):
    """CPU share of one core over `seconds` of idling after 5 s of start-up, and the frames
    presented meanwhile (the game logs each present's moment with BLOCKPUZZLE_DEBUG set)."""
    env = dict(env, BLOCKPUZZLE_DEBUG="1")
    err = tempfile.TemporaryFile()
    proc = subprocess.Popen([game, "--data-dir", data], env=env, stdout=subprocess.DEVNULL, stderr=err)
    time.sleep(5)
    t0, n0, c0 = time.perf_counter(), time.monotonic_ns(), ticks(proc.pid)
    time.sleep(seconds)
    t1, n1, c1 = time.perf_counter(), time.monotonic_ns(), ticks(proc.pid)
    proc.send_signal(signal.SIGTERM)  # SDL turns it into a quit event (SIGINT may be ignored)
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()
        sys.exit("ratios: the game did not quit within 10 s of SIGTERM")
    err.seek(0)
    shown = [int(x) for x in re.findall(rb"Presented a frame at monotonic (\d+) ns", err.read())]
    hz = os.sysconf("SC_CLK_TCK")
    return (c1 - c0) / hz / (t1 - t0), sum(1 for t in shown if n0 <= t <= n1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--idle", type=float, default=10.0)
    a = ap.parse_args()
    game = os.path.join(a.build, "blockpuzzle")
    floor = os.path.join(a.build, "bench", "floor")
    for p in (game, floor):
        if not os.access(p, os.X_OK):
            sys.exit(f"ratios: {p} is missing; build the release preset first")
    if not os.environ.get("DISPLAY"):
        sys.exit("ratios: no DISPLAY (start Xvfb :99 & and set DISPLAY=:99)")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    offscreen = dict(env, SDL_VIDEODRIVER="offscreen")
    data = tempfile.mkdtemp(prefix="bp-ratios-")
    try:
        # One run each first: the saved data folder and the system's file cache are warm.
        run_once([game, "--frames", "1", "--data-dir", data], env)
        run_once([floor], env)
        win_g, win_f, mem_g, mem_f, head_g, head_f = [], [], [], [], [], []
        for _ in range(a.runs):
            t, m = run_once([game, "--frames", "1", "--data-dir", data], env)
            win_g.append(t)
            mem_g.append(m)
            t, m = run_once([floor], env)
            win_f.append(t)
            mem_f.append(m)
            head_g.append(run_once([game, "--headless", "--frames", "1", "--data-dir", data], env)[0])
            head_f.append(run_once([floor], offscreen)[0])
        med = statistics.median
        print(f"window start:   game {med(win_g) * 1000:.0f} ms, floor {med(win_f) * 1000:.0f} ms, "
              f"ratio {med(win_g) / med(win_f):.2f}")
        print(f"headless start: game {med(head_g) * 1000:.0f} ms, floor {med(head_f) * 1000:.0f} ms, "
              f"ratio {med(head_g) / med(head_f):.2f}")
        print(f"peak memory:    game {med(mem_g):.1f} MiB, floor {med(mem_f):.1f} MiB, "
              f"difference {med(mem_g) - med(mem_f):.1f} MiB")
        cpu, presents = idle_run(game, data, env, a.idle)
        print(f"idle menu:      {100 * cpu:.2f} % of a core; {presents} frames presented in {a.idle:.0f} s of idling")
    finally:
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    main()
