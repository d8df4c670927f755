#!/usr/bin/env python3
"""Runs tarnel-cli suggest with "Bei Drosselung warten" (WaitWhenThrottled=1) against
nginx's limit_req at 5 requests a second (no burst; a refused request gets 429 with
Retry-After: 1), one request at a time and four at once, in the same run, and prints
for each the median time of the runs, the keywords lost (those nginx never answered
with 200) and the rate reached as a part of the limiter's rate.
Target: no keyword lost and at least 0.8 of the limiter's rate, for both.

    bench/throttle/compare_nginx.py [BUILD_DIR] [--runs R] [--keywords N]

BUILD_DIR is an optimised build (default build/bench); its tools/cli/tarnel-cli runs.
nginx (Debian's nginx-light, scripts/install-deps.sh --tests) listens on 127.0.0.7 with
a configuration, pid, logs and temporary files in a folder of its own. Exit status 1
when the target is missed.
"""
import argparse
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))

HOST = "127.0.0.7"
RATE = 5  # requests a second that nginx allows
TARGET = 0.8

ANSWER = ('<?xml version="1.0"?><toplevel><CompleteSuggestion><suggestion data="vorschlag"/>'
          '</CompleteSuggestion></toplevel>')


def free_port():
    with socket.socket() as s:
        s.bind((HOST, 0))
        return s.getsockname()[1]


def start_nginx(folder, port):
    with open(os.path.join(folder, "answer.xml"), "w", encoding="utf-8") as f:
        f.write(ANSWER)
    config = f"""worker_processes 1;
daemon off;
master_process off;
pid {folder}/nginx.pid;
error_log {folder}/error.log;
events {{ worker_connections 64; }}
http {{
  log_format keyword '$status $arg_q';
  access_log {folder}/access.log keyword;
  client_body_temp_path {folder}/body;
  proxy_temp_path {folder}/proxy;
  fastcgi_temp_path {folder}/fastcgi;
  uwsgi_temp_path {folder}/uwsgi;
  scgi_temp_path {folder}/scgi;
  limit_req_zone $binary_remote_addr zone=suggest:1m rate={RATE}r/s;
  server {{
    listen {HOST}:{port};
    root {folder};
    location = /complete/search {{
      limit_req zone=suggest;
      limit_req_status 429;
      error_page 429 = @refused;
      default_type "text/xml; charset=UTF-8";
      try_files /answer.xml =404;
    }}
    location @refused {{
      add_header Retry-After 1 always;
      return 429;
    }}
  }}
}}
"""
    path = os.path.join(folder, "nginx.conf")
    with open(path, "w", encoding="utf-8") as f:
        f.write(config)
    nginx = shutil.which("nginx") or "/usr/sbin/nginx"
    process = subprocess.Popen([nginx, "-p", folder, "-c", path, "-e", os.path.join(folder, "error.log")],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(250):
        if process.poll() is not None:
            sys.exit(f"nginx endete sofort, siehe {folder}/error.log")
        try:
            socket.create_connection((HOST, port), timeout=1).close()
            return process
        except OSError:
            time.sleep(0.02)
    process.terminate()
    sys.exit("nginx nimmt keine Verbindung an")


def harvest(cli, app_dir, port, keywords, connections, log_path):
    """One run; its seconds, the keywords nginx never answered and the 429s it sent."""
    with open(os.path.join(app_dir, "tarnel.ini"), "w", encoding="utf-8") as f:
        f.write(f"[Einstellungen]\nWaitWhenThrottled=1\nParallelRequests={connections}\n")
    # nginx appends to the log it keeps open: emptied, it holds this run only.
    open(log_path, "w").close()
    argv = [cli, "suggest", "--app-dir", app_dir, "--google-host", f"{HOST}:{port}", "--format", "json", "-q"]
    start = time.perf_counter()
    done = subprocess.run(argv, input="".join(k + "\n" for k in keywords).encode(), capture_output=True,
                          timeout=len(keywords) * 2 + 120)
    elapsed = time.perf_counter() - start
    # nginx logs a request after its answer has gone.
    time.sleep(0.3)
    answered, refused = set(), 0
    with open(log_path, encoding="utf-8") as f:
        for line in f:
            status, _, keyword = line.rstrip("\n").partition(" ")
            if status == "200":
                answered.add(keyword.replace("+", " "))
            elif status == "429":
                refused += 1
    lost = [k for k in keywords if k not in answered]
    if done.returncode != 0 and not lost:
        sys.exit(f"k={connections}: Rückgabewert {done.returncode}: {done.stderr.decode('utf-8', 'replace')}")
    return elapsed, len(lost), refused


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir", nargs="?", default=os.path.join(root, "build", "bench"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--keywords", type=int, default=100)
    args = parser.parse_args()
    cli = os.path.join(args.build_dir, "tools", "cli", "tarnel-cli")
    if not os.access(cli, os.X_OK):
        sys.exit(f"{cli} fehlt: erst das Ziel tarnel-cli bauen")
    keywords = [f"kw {i}" for i in range(args.keywords)]

    folder = tempfile.mkdtemp(prefix="tarnel-bench-throttle-")
    app_dir = os.path.join(folder, "app")
    os.mkdir(app_dir)
    port = free_port()
    nginx = start_nginx(folder, port)
    results = {1: [], 4: []}
    try:
        print(f"{args.keywords} Keywords, {args.runs} Läufe je Fall abwechselnd, nginx limit_req {RATE}r/s "
              f"(429, Retry-After: 1)", flush=True)
        for run in range(1, args.runs + 1):
            for connections in (1, 4):
                # The limiter forgets the run before.
                time.sleep(1)
                seconds, lost, refused = harvest(cli, app_dir, port, keywords, connections,
                                                 os.path.join(folder, "access.log"))
                results[connections].append((seconds, lost))
                print(f"Lauf {run}, k={connections}: {seconds:6.1f} s, {lost} verloren, {refused} x 429, "
                      f"{args.keywords / seconds / RATE:.2f} der Rate", flush=True)
    finally:
        nginx.terminate()
        nginx.wait(timeout=10)
        shutil.rmtree(folder, ignore_errors=True)

    ok = True
    for connections, runs in results.items():
        seconds = statistics.median(s for s, _ in runs)
        lost = max(n for _, n in runs)
        ratio = args.keywords / seconds / RATE
        ok = ok and lost == 0 and ratio >= TARGET
        print(f"k={connections}: Median {seconds:6.1f} s, {args.keywords / seconds:.2f} Keywords/s, "
              f"Verhältnis zur Rate {ratio:.2f}, verloren höchstens {lost}")
    print(f"Ziel: 0 verloren und mindestens {TARGET} der Rate: {'erreicht' if ok else 'verfehlt'}")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
