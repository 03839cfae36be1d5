#!/usr/bin/env python3
"""Start-up, memory and idle figures of the game against the floor (bench/floor), run alternately.

  bench/ratios.py [--build build/release] [--baseline OTHER_BUILD] [--runs 20] [--idle 25]

Needs a display for the window figures (on a machine without one: `Xvfb :99 &` and
DISPLAY=:99). Both programs run with SDL_AUDIODRIVER=dummy, so a machine without a sound card
does not add ALSA's failed open to the game only. Each figure is the median of the runs, with
the range seen in brackets; the machine's load (1-minute average) is printed at the start and
the end, since figures on a shared machine move with it:

  window start     time from starting the process to its first presented frame (both write
                   that moment on the monotonic clock to standard error: the game with
                   BLOCKPUZZLE_DEBUG set), `blockpuzzle --frames 1` against `floor`, and the ratio
  headless start   the same with `--headless --frames 1` against the floor on SDL's offscreen
                   video driver
  peak memory      the largest resident set (ru_maxrss) of the window runs, in English and in
                   Japanese (`--lang ja`), and the differences from the floor's
  floor --texture  the floor drawing one texture as well, in the same alternation: what any
                   program that shows a picture pays on this display (under Xvfb, Mesa's
                   llvmpipe compiling its first shaders), and the game's start and memory
                   against it; the budgets stay against the bare floor
  idle menu        CPU share of one core (the on-CPU time of all of the game's threads) and
                   frames presented while the main menu sits idle in the window for --idle
                   seconds, after 5 s for start-up, with sound and music switched off (nothing
                   plays, so the audio output is paused; the demo banner reloads every 12 s:
                   each reload is a change that is drawn)

--baseline runs a second build's game in the same alternation (each figure of both builds
from the same minutes of the machine), for side-by-side comparisons of a change.

Every timed start follows an untimed run of the bare floor, so that no program is measured
right after a heavier one (which made a start faster here by some 15-25 %).

A game that does not quit within 10 s of SIGTERM is killed, the figures are still printed,
the fault is reported on the last line and the exit status is 1.
"""
import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

QUIT_BOUND_S = 10
faults = []
# Run, untimed, before every timed start (set in main: the bare floor in the window). Under
# Xvfb a window's start measured right after a game's window run was some 15-25 % faster than
# one measured after the floor's, whatever the program (the offscreen driver's starts showed
# no such difference); with every timed start following the same light run, the order of the
# alternation no longer favours whichever program comes after a game.
primer = None


def run_once(cmd, env):
    """Seconds from starting `cmd` to its first present, and its peak resident set in MiB."""
    if primer:
        subprocess.run(primer[0], env=primer[1], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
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


def cpu_ns(pid):
    """On-CPU nanoseconds and name of each live thread of `pid` ({tid: (ns, name)};
    /proc/PID/task/*/schedstat and comm)."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                out[tid] = (ns, f.read().strip())
        except (OSError, ValueError, IndexError):
            pass
    return out


def ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime of all threads, in clock ticks


def quiet_data_folder(game, env):
    """A data folder whose preferences switch sound and music off (through the automation
    protocol, stored as the game stores them)."""
    data = tempfile.mkdtemp(prefix="bp-ratios-quiet-")
    lines = "".join(json.dumps({"cmd": "set_pref", "key": k, "value": 1}) + "\n"
                    for k in ("isSoundEnabled", "isMusicEnabled"))  # stored inverted: 1 is off
    subprocess.run([game, "--automation", "--render", "none", "--data-dir", data], input=lines.encode(),
                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True, timeout=60)
    return data


def idle_run(game, data, env, seconds):
    """CPU share of one core over `seconds` of idling after 5 s of start-up, and the frames
    presented meanwhile (the game logs each present's moment with BLOCKPUZZLE_DEBUG set)."""
    env = dict(env, BLOCKPUZZLE_DEBUG="1")
    err = tempfile.TemporaryFile()
    proc = subprocess.Popen([game, "--data-dir", data], env=env, stdout=subprocess.DEVNULL, stderr=err)
    time.sleep(5)
    t0, n0, c0, k0 = time.perf_counter(), time.monotonic_ns(), cpu_ns(proc.pid), ticks(proc.pid)
    time.sleep(seconds)
    t1, n1, c1, k1 = time.perf_counter(), time.monotonic_ns(), cpu_ns(proc.pid), ticks(proc.pid)
    proc.send_signal(signal.SIGTERM)  # SDL turns it into a quit event (SIGINT may be ignored)
    try:
        proc.wait(timeout=QUIT_BOUND_S)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        faults.append(f"{game} did not quit within {QUIT_BOUND_S} s of SIGTERM (killed)")
    err.seek(0)
    shown = [int(x) for x in re.findall(rb"Presented a frame at monotonic (\d+) ns", err.read())]
    span = t1 - t0
    # SDL's audio thread on its own (its name starts "SDLAudio"), and the main thread.
    part = lambda keep: sum(c1[t][0] - c0.get(t, (0, ""))[0] for t in c1 if keep(t, c1[t][1])) / 1e9 / span
    audio = part(lambda t, name: name.startswith("SDLAudio"))
    main_thread = part(lambda t, name: t == str(proc.pid))
    if set(c0) <= set(c1):
        # Threads alive at both ends (a thread started in between counts from zero).
        busy = part(lambda t, name: True)
    else:  # a thread ended in between: its time is only in the process's tick counts
        busy = (k1 - k0) / os.sysconf("SC_CLK_TCK") / span
    return busy, main_thread, audio, sum(1 for t in shown if n0 <= t <= n1)


def fig(xs, scale=1.0, unit="", digits=0):
    """Median and range of `xs` (scaled), as 'M unit [lo-hi]'."""
    f = f"{{:.{digits}f}}"
    return (f"{f.format(statistics.median(xs) * scale)}{unit} "
            f"[{f.format(min(xs) * scale)}-{f.format(max(xs) * scale)}]")


def load():
    return f"{os.getloadavg()[0]:.1f}"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--baseline", help="another build directory whose game runs in the same alternation")
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--idle", type=float, default=25.0)
    a = ap.parse_args()
    games = {"game": os.path.join(a.build, "blockpuzzle")}
    if a.baseline:
        games["baseline"] = os.path.join(a.baseline, "blockpuzzle")
    floor = os.path.join(a.build, "bench", "floor")
    for p in list(games.values()) + [floor]:
        if not os.access(p, os.X_OK):
            sys.exit(f"ratios: {p} is missing; build the release preset first")
    if not os.environ.get("DISPLAY"):
        sys.exit("ratios: no DISPLAY (start Xvfb :99 & and set DISPLAY=:99)")
    m = re.fullmatch(r":(\d+)(\.\d+)?", os.environ["DISPLAY"])
    if m and not os.path.exists(f"/tmp/.X11-unix/X{m.group(1)}"):
        # SDL then opens its windows on its offscreen driver, which cannot wait for events
        # (its idle loop polls every millisecond): say so rather than print X's figures.
        print(f"NOTE: no X server on DISPLAY={os.environ['DISPLAY']}: the window runs use SDL's "
              "offscreen driver, not X", flush=True)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    offscreen = dict(env, SDL_VIDEODRIVER="offscreen")
    global primer
    primer = ([floor], env)
    folders = []
    try:
        data = {}
        for name, game in games.items():
            data[name] = tempfile.mkdtemp(prefix="bp-ratios-")
            folders.append(data[name])
        print(f"load at start: {load()}", flush=True)
        # One run each first: the saved data folder and the system's file cache are warm.
        for name, game in games.items():
            run_once([game, "--frames", "1", "--data-dir", data[name]], env)
            run_once([game, "--frames", "1", "--lang", "ja", "--data-dir", data[name]], env)
        run_once([floor], env)
        run_once([floor, "--texture"], env)
        keys = ("win", "head", "mem", "memja")
        g = {name: {k: [] for k in keys} for name in games}
        win_f, mem_f, head_f = [], [], []
        win_t, mem_t = [], []
        for _ in range(a.runs):
            for name, game in games.items():
                t, m = run_once([game, "--frames", "1", "--data-dir", data[name]], env)
                g[name]["win"].append(t)
                g[name]["mem"].append(m)
            t, m = run_once([floor], env)
            win_f.append(t)
            mem_f.append(m)
            t, m = run_once([floor, "--texture"], env)
            win_t.append(t)
            mem_t.append(m)
            for name, game in games.items():
                g[name]["memja"].append(run_once([game, "--frames", "1", "--lang", "ja", "--data-dir", data[name]], env)[1])
                g[name]["head"].append(run_once([game, "--headless", "--frames", "1", "--data-dir", data[name]], env)[0])
            head_f.append(run_once([floor], offscreen)[0])
        med = statistics.median
        print(f"floor:          window start {fig(win_f, 1000, ' ms')}, headless start {fig(head_f, 1000, ' ms')}, "
              f"peak memory {fig(mem_f, 1, ' MiB', 1)}")
        print(f"floor --texture: window start {fig(win_t, 1000, ' ms')}, ratio {med(win_t) / med(win_f):.2f}, "
              f"peak memory {fig(mem_t, 1, ' MiB', 1)}, floor + {med(mem_t) - med(mem_f):.1f} MiB")
        for name in games:
            r = g[name]
            print(f"{name}:")
            print(f"  window start:   {fig(r['win'], 1000, ' ms')}, ratio {med(r['win']) / med(win_f):.2f} "
                  f"[{min(r['win']) / med(win_f):.2f}-{max(r['win']) / med(win_f):.2f}]")
            print(f"  headless start: {fig(r['head'], 1000, ' ms')}, ratio {med(r['head']) / med(head_f):.2f} "
                  f"[{min(r['head']) / med(head_f):.2f}-{max(r['head']) / med(head_f):.2f}]")
            print(f"  peak memory:    English {fig(r['mem'], 1, ' MiB', 1)}, floor + {med(r['mem']) - med(mem_f):.1f} MiB; "
                  f"Japanese {fig(r['memja'], 1, ' MiB', 1)}, floor + {med(r['memja']) - med(mem_f):.1f} MiB")
            print(f"  against floor --texture: window start ratio {med(r['win']) / med(win_t):.2f}, "
                  f"peak memory + {med(r['mem']) - med(mem_t):.1f} MiB (Japanese + {med(r['memja']) - med(mem_t):.1f} MiB)")
        print(f"load after the start runs: {load()}", flush=True)
        for name, game in games.items():
            quiet = quiet_data_folder(game, env)
            folders.append(quiet)
            cpu, main_thread, audio, presents = idle_run(game, quiet, env, a.idle)
            print(f"{name} idle menu (sound and music off): {100 * cpu:.3f} % of a core (main thread "
                  f"{100 * main_thread:.3f} %, audio thread {100 * audio:.3f} %); "
                  f"{presents} frames presented in {a.idle:.0f} s of idling (load {load()})", flush=True)
    finally:
        for d in folders:
            shutil.rmtree(d, ignore_errors=True)
    for f in faults:
        print(f"FAULT: {f}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
