#!/usr/bin/env python3
"""Times the program's start-up to its first painted window against the smallest Qt
Widgets window with one text box of the main window's client area, in one run, and
prints the medians and the ratio. The same window at the size Qt picks for it (smaller,
so less to fill) is timed too and shown for information.

Usage: compare_startup.py BUILD_DIR [REPETITIONS]
BUILD_DIR is a Release build with -DTARNEL_BENCH=ON (bench_startup and
bench_startup_minimal built)."""

import os
import statistics
import subprocess
import sys
import time


def run_once(command, env):
    start = time.perf_counter()
    subprocess.run(command, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    ours = os.path.join(build, "bench", "bench_startup")
    minimal = os.path.join(build, "bench", "bench_startup_minimal")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    runs = {
        "tarnel (FormCreate + Hauptfenster)": [ours],
        "minimales Qt-Fenster, 680 x 438": [minimal],
        "  dasselbe in Qts Standardgröße": [minimal, "--natural-size"],
    }
    times = {name: [] for name in runs}
    for command in runs.values():  # warm the file cache; the first start writes its files
        for _ in range(3):
            run_once(command, env)
    for _ in range(repetitions):  # interleaved, so all see the same machine load
        for name, command in runs.items():
            times[name].append(run_once(command, env))
    medians = {name: statistics.median(values) * 1000 for name, values in times.items()}
    for name, median in medians.items():
        print(f"{name:40s} Median {median:7.1f} ms  ({repetitions} Läufe)")
    ours_ms, minimal_ms, natural_ms = medians.values()
    print(f"{'Verhältnis tarnel / minimal':40s} {ours_ms / minimal_ms:7.2f}  (Ziel: höchstens 1.30)")
    print(f"{'  zum Vergleich: / Standardgröße':40s} {ours_ms / natural_ms:7.2f}")


if __name__ == "__main__":
    main()
