#!/usr/bin/env python3
"""Times the overview's wheel of 2,000 suggestions in about twelve groups against
rsvg-convert (Debian's librsvg2-bin, installed by scripts/install-deps.sh) drawing the
same wheel's SVG, both fitted into a window-sized PNG and run as processes, interleaved
in one run. Then the PNG file that "Übersicht" saves (the whole wheel, at most
8,000 pixels a side) against rsvg-convert writing the SVG at the same size, against the
limit of 2 s. Then the in-process medians of laying out and painting, as the page
"Übersicht" does them, against the limit of 200 ms.

    bench/overview/compare_rsvg.py BUILD/bench/bench_overview [--runs N] [--suggestions N]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 680, 438
LIMIT_MS = 200
# The picture file's largest side (WheelPictureWriter::MaxPngSide) and its time limit.
PNG_SIDE = 8000
PNG_LIMIT_MS = 2000


def timed(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    return (time.perf_counter() - start) * 1000


def medians_of(commands, runs):
    """Each command run `runs` times as a process, interleaved after one warm-up run."""
    for cmd in commands.values():
        timed(cmd)  # warm the caches
    times = {name: [] for name in commands}
    for _ in range(runs):
        for name, cmd in commands.items():
            times[name].append(timed(cmd))
    return {name: statistics.median(values) for name, values in times.items()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bench")
    parser.add_argument("--runs", type=int, default=9)
    parser.add_argument("--suggestions", type=int, default=2000)
    args = parser.parse_args()
    count = str(args.suggestions)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")

    with tempfile.TemporaryDirectory() as tmp:
        svg = os.path.join(tmp, "rad.svg")
        subprocess.run([args.bench, "--write-svg", svg, count], check=True, env=env)
        size = os.path.getsize(svg)
        commands = {
            "ours, lines for tiny text": [args.bench, "--paint-once", os.path.join(tmp, "ours.png"),
                                          str(WIDTH), str(HEIGHT), count],
            "ours, every text as text": [args.bench, "--paint-once", os.path.join(tmp, "ours-all.png"),
                                         str(WIDTH), str(HEIGHT), count, "all"],
            "rsvg-convert of the SVG": ["rsvg-convert", "--keep-aspect-ratio", "--width", str(WIDTH),
                                        "--height", str(HEIGHT), "--output", os.path.join(tmp, "rsvg.png"), svg],
        }
        medians = medians_of(commands, args.runs)
        files = {
            "ours, PNG file": [args.bench, "--write-png", os.path.join(tmp, "ours-file.png"), count],
            "rsvg-convert, same size": ["rsvg-convert", "--keep-aspect-ratio", "--width", str(PNG_SIDE),
                                        "--height", str(PNG_SIDE), "--output",
                                        os.path.join(tmp, "rsvg-file.png"), svg],
        }
        file_medians = medians_of(files, args.runs)
        png_size = os.path.getsize(os.path.join(tmp, "ours-file.png"))

    reference = medians["rsvg-convert of the SVG"]
    print(f"wheel of {count} suggestions fitted into {WIDTH}x{HEIGHT}, SVG {size / 1e6:.1f} MB, "
          f"{args.runs} runs each as processes, medians:")
    for name, median in medians.items():
        print(f"  {name:28} {median:8.1f} ms   ratio to rsvg-convert {median / reference:.2f}")

    ok = True
    reference = file_medians["rsvg-convert, same size"]
    print(f"the picture file, at most {PNG_SIDE} pixels a side (ours {png_size / 1e6:.1f} MB), "
          f"{args.runs} runs each as processes, medians:")
    for name, median in file_medians.items():
        verdict = ""
        if name.startswith("ours"):
            verdict = f"   (limit {PNG_LIMIT_MS} ms): {'ok' if median <= PNG_LIMIT_MS else 'TOO SLOW'}"
            ok = ok and median <= PNG_LIMIT_MS
        print(f"  {name:28} {median:8.1f} ms   ratio to rsvg-convert {median / reference:.2f}{verdict}")

    out = subprocess.run(
        [args.bench, f"--benchmark_repetitions={args.runs}", "--benchmark_report_aggregates_only=true",
         "--benchmark_format=json", f"--benchmark_filter=/{count}/real_time$"],
        check=True, capture_output=True, text=True, env=env)
    print(f"in the process, {args.runs} repetitions, medians:")
    for run in json.loads(out.stdout)["benchmarks"]:
        if run.get("aggregate_name") != "median":
            continue
        factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
        ms = run["real_time"] * factor
        name = run["run_name"].removesuffix("/real_time")
        # The picture files are no paint of the window: they have no limit.
        limited = name.startswith(("BM_PaintFitted", "BM_PaintZoomOne", "BM_LayOutAndPaintFitted"))
        verdict = ""
        if limited:
            verdict = f"   (limit {LIMIT_MS} ms): {'ok' if ms < LIMIT_MS else 'TOO SLOW'}"
            ok = ok and ms < LIMIT_MS
        print(f"  {name:46} {ms:8.1f} ms{verdict}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
