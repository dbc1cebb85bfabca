#!/usr/bin/env python3
"""The speed figures of the game in one table, each against its goal.

Builds an optimised tree with the benchmarks (build-bench/), then measures on one processor:
  - headless classic frames of the benchmark's three fixed views of nukeland at 1920x1080 and
    3840x2160 (bench_classic, with the game's wide view), the median of five runs for each view;
  - the timedemo of the shipped recording (KOLTA_TIMEDEMO=nukeland.rec) in a 1920x1080 window
    on an X display (Xvfb, started here unless DISPLAY names one), frames per second;
  - the time from starting the program to its first presented frame, in the same runs;
  - the peak memory (resident set) of the windowed game and of the headless benchmark.

Environment: KOLTA_BENCH_CPU the processor to run on (default: the last one), KOLTA_BENCH_RUNS
the timedemo runs (default 3), KOLTA_BENCH_DISPLAY the X display number for Xvfb (default: the
first free one from 90), KOLTA_JOBS the build's parallel jobs.
Usage: python3 scripts/bench.py
"""
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build-bench")
CPU = os.environ.get("KOLTA_BENCH_CPU", str(os.cpu_count() - 1))
RUNS = int(os.environ.get("KOLTA_BENCH_RUNS", "3"))


def pinned(cmd):
    return (["taskset", "-c", CPU] if shutil.which("taskset") else []) + cmd


def run(cmd, env=None, cwd=None):
    """Runs a command; its output, seconds from start to end, and peak resident KiB."""
    with tempfile.TemporaryFile() as out:
        start = time.time()
        p = subprocess.Popen(cmd, stdout=out, stderr=subprocess.STDOUT, env=env, cwd=cwd)
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        text = out.read().decode(errors="replace")
    if p.returncode != 0:
        sys.exit("bench: %s failed (%d):\n%s" % (" ".join(cmd), p.returncode, text[-2000:]))
    return text, start, usage.ru_maxrss


def build():
    jobs = os.environ.get("KOLTA_JOBS", str(os.cpu_count()))
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release", "-DKOLTA_BENCH=ON",
                    "-DKOLTA_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j", jobs, "--target", "tamkolta", "kolta_data", "bench_classic"],
                   check=True, stdout=subprocess.DEVNULL)


def headless():
    """Median frame time in ms per view, for each size; and the peak memory."""
    with tempfile.TemporaryDirectory() as scratch:
        report = os.path.join(scratch, "frames.json")
        _, _, rss = run(pinned([os.path.join(BUILD, "bin", "bench_classic"), "--benchmark_filter=Frame/(1920|3840)/",
                                "--benchmark_repetitions=5", "--benchmark_out=" + report,
                                "--benchmark_out_format=json"]),
                        env=dict(os.environ, KOLTA_DATA=os.path.join(BUILD, "data")))
        with open(report) as f:
            data = json.load(f)
    times = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        w, h, view = b["name"].split("/")[1:4]
        times.setdefault((w + "x" + h, int(view)), []).append(b["real_time"])
    return {k: statistics.median(v) for k, v in times.items()}, rss


def freedisplay():
    if "KOLTA_BENCH_DISPLAY" in os.environ:
        return int(os.environ["KOLTA_BENCH_DISPLAY"])
    n = 90
    while os.path.exists("/tmp/.X%d-lock" % n) or os.path.exists("/tmp/.X11-unix/X%d" % n):
        n += 1
    return n


def windowed(display):
    """Frames per second, ms to the first frame and peak KiB of each timedemo run."""
    env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy", KOLTA_NOSTARTWIN="1",
               KOLTA_DATA=os.path.join(BUILD, "data"), KOLTA_TIMEDEMO="nukeland.rec")
    env.pop("KOLTA_HEADLESS", None)
    results = []
    with tempfile.TemporaryDirectory() as play:
        with open(os.path.join(play, "game.cfg"), "w") as f:
            f.write("fullscreen = 0\nxdim3d = 1920\nydim3d = 1080\nbpp = 8\nmouse = 0\nmusic = 0\n")
        for _ in range(RUNS):
            out, start, rss = run(pinned([os.path.join(BUILD, "bin", "tamkolta")]), env=env, cwd=play)
            if "Setting video mode 1920x1080 (8-bit windowed)" not in out:
                sys.exit("bench: the game did not open a 1920x1080 window:\n" + out[-2000:])
            fps = float(re.search(r"timedemo .*, ([0-9.]+) frames per second", out).group(1))
            first = float(re.search(r"first frame at ([0-9.]+)", out).group(1))
            results.append((fps, (first - start) * 1000, rss))
    return results


def main():
    build()
    frames, bench_rss = headless()
    xvfb = None
    display = os.environ.get("DISPLAY")
    if not display:
        n = freedisplay()
        display = ":%d" % n
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "2560x1440x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1.0)
    try:
        demo = windowed(display)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()

    rows = []
    for size, goal in (("1920x1080", 2.5), ("3840x2160", 10.0)):
        views = [frames[(size, v)] for v in range(3)]
        med = statistics.median(views)
        rows.append(("headless frame %s (ms)" % size, "%.2f" % med, "views %s" % " ".join("%.2f" % t for t in views),
                     "<= %.1f" % goal, "yes" if med <= goal else "no"))
    fps = statistics.median(r[0] for r in demo)
    first = statistics.median(r[1] for r in demo)
    rows.append(("timedemo 1920x1080 window (fps)", "%.1f" % fps, "runs %s" % " ".join("%.1f" % r[0] for r in demo),
                 ">= 130", "yes" if fps >= 130 else "no"))
    rows.append(("start to first frame (ms)", "%.1f" % first, "runs %s" % " ".join("%.1f" % r[1] for r in demo),
                 "<= 60", "yes" if first <= 60 else "no"))
    rows.append(("peak memory, game window (MiB)", "%.1f" % (max(r[2] for r in demo) / 1024), "", "", ""))
    rows.append(("peak memory, headless bench (MiB)", "%.1f" % (bench_rss / 1024), "", "", ""))
    head = ("figure", "median", "measured", "goal", "met")
    widths = [max(len(r[i]) for r in rows + [head]) for i in range(5)]
    line = lambda r: "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
    print("One processor (%s), %s" % (CPU, display if xvfb is None else display + " (Xvfb 2560x1440)"))
    print(line(head))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))


if __name__ == "__main__":
    main()
