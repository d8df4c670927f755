#!/usr/bin/env python3
"""Times a suggestion harvest of N keywords against curl fetching the same N URLs over
one reused connection, both from the same loopback keep-alive server in the same run,
and prints the medians and their ratio.

usage: compare.py [BUILD_DIR] [--keywords N] [--repetitions R]
BUILD_DIR is a Release build with -DTARNEL_BENCH=ON (default: build/suggest-bench).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))

parser = argparse.ArgumentParser()
parser.add_argument("build_dir", nargs="?", default=os.path.join(root, "build", "suggest-bench"))
parser.add_argument("--keywords", type=int, default=10000)
parser.add_argument("--repetitions", type=int, default=7)
args = parser.parse_args()

bench = os.path.join(args.build_dir, "bench", "bench_suggest")
if not os.access(bench, os.X_OK):
    sys.exit(f"{bench} is missing: build the target bench_suggest first")
curl = shutil.which("curl")
if curl is None:
    sys.exit("curl is missing")

server = subprocess.Popen([bench, "serve"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
try:
    port = int(server.stdout.readline())
    with tempfile.NamedTemporaryFile("w", suffix=".curlrc", delete=False) as config:
        config.write("silent\n")
        for i in range(args.keywords):
            config.write(f'url = "http://127.0.0.1:{port}/complete/search?output=toolbar&q=kw+{i}"\n')
        config_path = config.name

    def run_harvest():
        start = time.perf_counter()
        done = subprocess.run([bench, "harvest", str(port), str(args.keywords)], capture_output=True, text=True)
        wall = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(f"harvest failed: {done.stdout}{done.stderr}")
        return wall, float(done.stdout.split()[0])

    def run_curl():
        start = time.perf_counter()
        done = subprocess.run([curl, "--config", config_path], stdout=subprocess.DEVNULL)
        wall = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(f"curl failed with status {done.returncode}")
        return wall

    run_harvest()  # warm-up of both, not counted
    run_curl()
    harvest_wall, harvest_inner, curl_wall = [], [], []
    for _ in range(args.repetitions):
        wall, inner = run_harvest()
        harvest_wall.append(wall)
        harvest_inner.append(inner)
        curl_wall.append(run_curl())
    os.unlink(config_path)
finally:
    server.stdin.close()
    server.wait(timeout=10)

h, c, hi = statistics.median(harvest_wall), statistics.median(curl_wall), statistics.median(harvest_inner)
print(f"{args.keywords} keywords, {args.repetitions} repetitions, loopback keep-alive server")
print(f"harvest (whole process)   median {h:.3f} s")
print(f"harvest (Button1Click)    median {hi:.3f} s")
print(f"curl --config (one conn.) median {c:.3f} s")
print(f"ratio harvest/curl        {h / c:.2f}")
