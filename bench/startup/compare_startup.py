#!/usr/bin/env python3
"""Times the program's start-up to its first painted window against the smallest Qt
Widgets window with one text box, in one run, and prints the medians and the ratio.
A third line shows the minimal window with the network and XML libraries that the
program links (libcurl, libxml2) preloaded: the share of the start-up that is only
the dynamic loader mapping them.

Usage: compare_startup.py BUILD_DIR [REPETITIONS]
BUILD_DIR is a Release build with -DTARNEL_BENCH=ON (bench_startup and
bench_startup_minimal built)."""

import os
import re
import statistics
import subprocess
import sys
import time


def run_once(exe, env):
    start = time.perf_counter()
    subprocess.run([exe], env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def linked_libraries(exe, names):
    listing = subprocess.run(["ldd", exe], check=True, capture_output=True, text=True).stdout
    paths = []
    for name in names:
        found = re.search(r"^\s*" + re.escape(name) + r"\S*\s+=>\s+(\S+)", listing, re.MULTILINE)
        if found:
            paths.append(found.group(1))
    return paths


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    ours = os.path.join(build, "bench", "bench_startup")
    minimal = os.path.join(build, "bench", "bench_startup_minimal")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    preloaded = dict(env, LD_PRELOAD=" ".join(linked_libraries(ours, ["libcurl.so", "libxml2.so"])))
    runs = {
        "tarnel (FormCreate + Hauptfenster)": (ours, env),
        "minimales Qt-Fenster mit Textfeld": (minimal, env),
        "  dasselbe mit libcurl+libxml2 geladen": (minimal, preloaded),
    }
    times = {name: [] for name in runs}
    for exe, run_env in runs.values():  # warm the file cache; the first start writes its files
        for _ in range(3):
            run_once(exe, run_env)
    for _ in range(repetitions):  # interleaved, so all see the same machine load
        for name, (exe, run_env) in runs.items():
            times[name].append(run_once(exe, run_env))
    medians = {name: statistics.median(values) * 1000 for name, values in times.items()}
    for name, median in medians.items():
        print(f"{name:40s} Median {median:7.1f} ms  ({repetitions} Läufe)")
    ours_ms, minimal_ms, preloaded_ms = medians.values()
    print(f"{'Verhältnis tarnel / minimal':40s} {ours_ms / minimal_ms:7.2f}  (Ziel: höchstens 1.50)")
    print(f"{'  davon Laden von libcurl+libxml2':40s} {preloaded_ms - minimal_ms:7.1f} ms")


if __name__ == "__main__":
    main()
