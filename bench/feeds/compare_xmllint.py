#!/usr/bin/env python3
"""Times the feed refresh's reading step against `xmllint --noout` on the same
20,000-item feed, both as processes, interleaved in one run; then the column widening
on 100,000 rows with the grid's real font.

    bench/feeds/compare_xmllint.py BUILD/bench/bench_feeds [--runs N]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def timed(cmd):
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bench")
    parser.add_argument("--runs", type=int, default=9)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as tmp:
        feed = os.path.join(tmp, "feed.xml")
        subprocess.run([args.bench, "--write-feed", feed], check=True)
        items = subprocess.run([args.bench, "--read-once", feed], check=True, capture_output=True, text=True)
        ours_cmd = [args.bench, "--read-once", feed]
        lint_cmd = ["xmllint", "--noout", feed]
        timed(ours_cmd), timed(lint_cmd)  # warm the file cache
        ours, lint = [], []
        for _ in range(args.runs):
            ours.append(timed(ours_cmd))
            lint.append(timed(lint_cmd))
        size = os.path.getsize(feed)

    ours_ms = statistics.median(ours) * 1000
    lint_ms = statistics.median(lint) * 1000
    ratio = ours_ms / lint_ms
    print(f"feed: {items.stdout.strip()} items, {size / 1e6:.1f} MB, {args.runs} runs each, medians")
    print(f"  refresh read (parse, list view, grid rows, work list): {ours_ms:8.1f} ms")
    print(f"  xmllint --noout:                                        {lint_ms:8.1f} ms")
    print(f"  ratio {ratio:.2f} (limit 2.00): {'ok' if ratio <= 2.0 else 'TOO SLOW'}")

    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    out = subprocess.run(
        [args.bench, "--benchmark_filter=BM_GridColWidth", f"--benchmark_repetitions={args.runs}",
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
        check=True, capture_output=True, text=True, env=env)
    for run in json.loads(out.stdout)["benchmarks"]:
        if run.get("aggregate_name") != "median":
            continue
        seconds = run["real_time"] / 1000 if run["time_unit"] == "ms" else run["real_time"] / 1e9
        rows = run["run_name"].split("/")[1]
        print(f"grdColWidth, {rows} rows, grid font: median {seconds * 1000:.1f} ms "
              f"(limit 500 ms): {'ok' if seconds < 0.5 else 'TOO SLOW'}")
    return 0 if ratio <= 2.0 else 1


if __name__ == "__main__":
    sys.exit(main())
