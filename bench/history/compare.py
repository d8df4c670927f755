#!/usr/bin/env python3
"""Times the history (tarnel.sqlite) in one run of bench_history beside the sqlite3
tool importing the same 10,000 rows in one transaction, prints the medians, their
ratios and the size of a year of nightly runs, and checks the limits: recording a
run of 10,000 suggestions and the first-seen lookup after a harvest within 100 ms
each, the year's file below 200 MB.

    bench/history/compare.py [BUILD/bench/bench_history] [--repetitions N]

BUILD is a Release build with -DTARNEL_BENCH=ON (default build/bench). The year is
made once into BUILD/bench-data/history and kept there.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

LIMIT_MS = 100.0
LIMIT_MB = 200.0
here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))

CHECKED = {
    "BM_RecordRunIntoNewHistory": "Lauf eintragen, alles neu (leerer Verlauf)",
    "BM_RecordNextNightIntoYear": "Lauf eintragen, nach einem Jahr",
    "BM_FirstSeenOfNewRun": "Erstmals gesehen/neu für einen Lauf",
}
INFO = {
    "BM_FirstSeenOfLoadedList": "Erstmals gesehen für eine geladene Liste",
    "BM_RunsOfTheYear": "Liste der 366+ Läufe mit neu/gefunden",
    "BM_NewAndGoneSinceTheNightBefore": "Neu und weggefallen seit der Vornacht",
    "BM_OpenTheYear": "Öffnen (ohne Prüfung jeder Seite)",
    "BM_QuickCheckOfTheYear": "PRAGMA quick_check des Jahres",
}


def medians_of(bench, repetitions, env):
    out = subprocess.run([bench, f"--benchmark_repetitions={repetitions}",
                          "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True, env=env).stdout
    factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    return {b["run_name"]: b["real_time"] * factor[b["time_unit"]]
            for b in json.loads(out)["benchmarks"] if b.get("aggregate_name") == "median"}


def sqlite3_ms(tool, csv_path, repetitions, with_import):
    """The sqlite3 tool making a WAL file with one table and, with_import, importing
    the rows with .import (one transaction, one prepared INSERT for all rows)."""
    script = ("PRAGMA journal_mode=WAL;\nPRAGMA synchronous=NORMAL;\n"
              "CREATE TABLE suggestion (text TEXT NOT NULL, keyword TEXT NOT NULL, "
              "position INTEGER NOT NULL, hits INTEGER NOT NULL);\n")
    if with_import:
        script += f".import --csv {csv_path} suggestion\nSELECT count(*) FROM suggestion;\n"
    times = []
    with tempfile.TemporaryDirectory() as folder:
        for i in range(repetitions + 1):
            db = os.path.join(folder, f"import-{i}.sqlite")
            start = time.perf_counter()
            done = subprocess.run([tool, db], input=script, capture_output=True, text=True)
            elapsed = (time.perf_counter() - start) * 1000
            if done.returncode != 0 or done.stderr:
                sys.exit(f"sqlite3 failed: {done.stderr}")
            if with_import and done.stdout.split()[-1] != "10000":
                sys.exit(f"sqlite3 imported {done.stdout.split()[-1]} rows")
            if i:  # the first one warms the page cache
                times.append(elapsed)
    return statistics.median(times)


def cli_ms(bench, year, repetitions, env):
    """tarnel-cli's case: a process per night that opens a copy of the year, records the
    next night and closes; the time of those three steps as the process measures it."""
    times = []
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, "tarnel.sqlite")
        shutil.copyfile(year, copy)
        for i in range(repetitions + 1):
            out = subprocess.run([bench, f"--record-night-into={copy}", str(365 + i)], check=True,
                                 capture_output=True, text=True, env=env).stdout
            if i:  # the first one warms the operating system's cache of the copy
                times.append(float(out))
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bench", nargs="?", default=os.path.join(root, "build", "bench", "bench", "bench_history"))
    parser.add_argument("--repetitions", type=int, default=9)
    args = parser.parse_args()
    if not os.access(args.bench, os.X_OK):
        sys.exit(f"{args.bench} fehlt: erst das Ziel bench_history bauen")
    tool = shutil.which("sqlite3")
    if tool is None:
        sys.exit("sqlite3 fehlt (Debian-Paket sqlite3)")

    env = dict(os.environ)
    env["TARNEL_BENCH_DATA"] = os.path.join(os.path.dirname(os.path.dirname(args.bench)), "bench-data", "history")
    year = subprocess.run([args.bench, "--year-file"], check=True, capture_output=True, text=True,
                          env=env).stdout.strip()
    with tempfile.TemporaryDirectory() as folder:
        csv_path = os.path.join(folder, "night.csv")
        subprocess.run([args.bench, f"--write-csv={csv_path}"], check=True, env=env)
        ours = medians_of(args.bench, args.repetitions, env)
        whole = sqlite3_ms(tool, csv_path, args.repetitions, True)
        start_only = sqlite3_ms(tool, csv_path, args.repetitions, False)
        cli = cli_ms(args.bench, year, args.repetitions, env)
    imported = max(whole - start_only, 0.01)

    print(f"Mediane aus {args.repetitions} Wiederholungen, 10.000 Vorschläge je Lauf")
    print(f"{'sqlite3: .import der 10.000 Zeilen (ganzer Aufruf)':52s} {whole:8.1f} ms")
    print(f"{'sqlite3: Start ohne Import':52s} {start_only:8.1f} ms")
    print(f"{'sqlite3: also der Import allein':52s} {imported:8.1f} ms")
    failed = False
    for name, label in CHECKED.items():
        ms = ours[name]
        ok = ms <= LIMIT_MS
        failed |= not ok
        ratio = f"  ({ms / imported:4.1f} x Import allein, {ms / whole:4.2f} x ganzer Aufruf)" if "Record" in name else ""
        print(f"{label:52s} {ms:8.1f} ms{ratio}  Grenze {LIMIT_MS:.0f} ms: {'ok' if ok else 'ZU LANGSAM'}")
    print(f"{'Öffnen, eintragen, schließen im eigenen Prozess (Info)':52s} {cli:8.1f} ms  (tarnel-cli aus cron)")
    for name, label in INFO.items():
        print(f"{label + ' (Info)':52s} {ours[name]:8.1f} ms")
    mb = os.path.getsize(year) / 1e6
    ok = mb < LIMIT_MB
    failed |= not ok
    print(f"{'Datei mit 365 Nächten à 10.000 Vorschlägen':52s} {mb:8.1f} MB  Grenze {LIMIT_MB:.0f} MB: "
          f"{'ok' if ok else 'ZU GROSS'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
