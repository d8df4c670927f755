#!/usr/bin/env python3
"""Times the CSV and HTML export of a 100,000-row grid (bench_export) against Python's
csv module writing the same rows to a file, in one run, and prints medians and ratios.

Usage: compare_python_csv.py [path/to/bench_export] [repetitions]
"""
import csv
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROWS = 100_000


def question_rows():
    # The same rows as FillQuestionGrid in ExportBench.cpp.
    rows = [["Nr.", "Titel", "Beschreibung / Text", "Link"]]
    for i in range(1, ROWS):
        rows.append([str(i), f"Wie funktioniert Frage {i}?",
                     f'Ich habe eine Frage zu Thema {i}, und zwar: "wie" geht das mit Grüßen & <Tags>?',
                     f"https://www.gutefrage.net/frage/frage-nummer-{i}"])
    return rows


def python_csv_ms(rows, repetitions):
    times = []
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "python.csv")
        for _ in range(repetitions):
            start = time.perf_counter()
            with open(path, "w", encoding="cp1252", newline="") as f:
                csv.writer(f).writerows(rows)
            times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def tarnel_ms(bench, repetitions):
    out = subprocess.run([bench, "--benchmark_filter=BM_(Csv|Html)Export", f"--benchmark_repetitions={repetitions}", "--benchmark_report_aggregates_only=true",
                          "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
            medians[b["run_name"].split("/")[0]] = b["real_time"] * factor
    return medians


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    bench = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "../../build/export-bench/bench/bench_export")
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 7

    ours = tarnel_ms(bench, repetitions)
    python = python_csv_ms(question_rows(), repetitions)

    print(f"{ROWS} rows, median of {repetitions} runs each")
    print(f"  Python csv.writer:   {python:8.1f} ms")
    worst = 0.0
    for name, label in (("BM_CsvExport", "Tarnel CSV export"), ("BM_HtmlExport", "Tarnel HTML export")):
        ratio = ours[name] / python
        worst = max(worst, ratio)
        print(f"  {label + ':':20} {ours[name]:8.1f} ms   ratio to Python {ratio:.2f}")
    print("OK: both at most as long as Python" if worst <= 1.0 else "SLOWER than Python")
    return 0 if worst <= 1.0 else 1


if __name__ == "__main__":
    sys.exit(main())
