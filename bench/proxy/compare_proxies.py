#!/usr/bin/env python3
"""Times a suggestion harvest through one proxy against the same harvest through four,
from a loopback server that, like a service that throttles per address, answers each
client address at most 5 times a second (a sliding second; above that 429 with
Retry-After: 1). tarnel.ini holds "Warten bei Drosselung" (WaitWhenThrottled=1), so a
429 makes the harvest wait and ask again. Four proxies on four addresses give four
times the answers a second: the target is a median time of at most 0.30 of one
proxy's (0.25 at best). Every run must answer every keyword.

    bench/proxy/compare_proxies.py BUILD_DIR [RUNS] [--keywords N]

BUILD_DIR is an optimised build (build/bench); its tools/cli/tarnel-cli runs. RUNS
(default 3) runs of each case, alternating; --keywords (default 500) per run: a run
through one proxy takes about N/5 seconds, 100 s for 500. The proxies are tinyproxy on
127.0.0.2 to 127.0.0.5 (tests/support/real_proxies.py; Debian's tinyproxy, installed by
scripts/install-deps.sh --tests). Exit status 1 when the target is missed.
"""
import argparse
import collections
import html
import http.server
import json
import os
import shutil
import socketserver
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))
sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
sys.path.insert(0, os.path.join(root, "tests", "support"))
from real_proxies import ProxyUnavailable, RealProxies  # noqa: E402

PER_SECOND = 5
TARGET_RATIO = 0.30


class ThrottlingServer:
    """Google's suggestion service on 127.0.0.1 as far as the harvest sees it: the XML
    answer of /complete/search?output=toolbar&q=KEYWORD with two suggestions, "KEYWORD
    eins" and "KEYWORD zwei"; at most PER_SECOND answers a second to each client
    address, 429 with Retry-After: 1 to the rest."""

    def __init__(self):
        self._lock = threading.Lock()
        self.reset()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
                keyword = query.get("q", [""])[0]
                if not server.admit(self.client_address[0]):
                    self.send_response(429)
                    self.send_header("Retry-After", "1")
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                items = "".join(f'<CompleteSuggestion><suggestion data="{html.escape(keyword)} {n}"/>'
                                "</CompleteSuggestion>" for n in ("eins", "zwei"))
                body = f'<?xml version="1.0"?><toplevel>{items}</toplevel>'.encode("utf-8")
                self.send_response(200)
                self.send_header("Content-Type", "text/xml; charset=UTF-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True

        self._httpd = Server(("127.0.0.1", 0), Handler)
        self.port = self._httpd.server_address[1]
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    def reset(self):
        """Forgets the answers so far: each run starts with a fresh second."""
        with self._lock:
            self._recent = collections.defaultdict(collections.deque)
            self.answered = collections.Counter()
            self.throttled = collections.Counter()

    def admit(self, client):
        now = time.monotonic()
        with self._lock:
            recent = self._recent[client]
            while recent and recent[0] <= now - 1.0:
                recent.popleft()
            if len(recent) >= PER_SECOND:
                self.throttled[client] += 1
                return False
            recent.append(now)
            self.answered[client] += 1
            return True

    def stop(self):
        self._httpd.shutdown()
        self._httpd.server_close()


def harvest(cli, app_dir, server, proxies, keywords):
    """One run of tarnel-cli suggest through the proxies; its seconds, after checking
    that every keyword got its two suggestions and nothing failed."""
    argv = [cli, "suggest", "--app-dir", app_dir, "--google-host", f"127.0.0.1:{server.port}", "--format", "json",
            "-q"]
    for proxy in proxies:
        argv += ["--proxy", proxy.url()]
    server.reset()
    start = time.perf_counter()
    done = subprocess.run(argv, input="".join(k + "\n" for k in keywords).encode(), capture_output=True,
                          timeout=len(keywords) * 3 / PER_SECOND + 120)
    elapsed = time.perf_counter() - start
    if done.returncode != 0 or done.stderr:
        sys.exit(f"{len(proxies)} Proxy/s: Rückgabewert {done.returncode}: {done.stderr.decode('utf-8', 'replace')}")
    found = json.loads(done.stdout)
    answered = [k["keyword"] for k in found if [s["suggestion"] for s in k["suggestions"]] ==
                [k["keyword"] + " eins", k["keyword"] + " zwei"]]
    if answered != keywords:
        sys.exit(f"{len(proxies)} Proxy/s: nur {len(answered)} von {len(keywords)} Keywords beantwortet")
    used = sorted(server.answered)
    if used != sorted(p.host for p in proxies):
        sys.exit(f"{len(proxies)} Proxy/s: der Server sah die Adressen {used}")
    return elapsed, sum(server.throttled.values()), dict(server.answered)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("runs", nargs="?", type=int, default=3)
    parser.add_argument("--keywords", type=int, default=500)
    args = parser.parse_args()
    cli = os.path.join(args.build_dir, "tools", "cli", "tarnel-cli")
    if not os.access(cli, os.X_OK):
        sys.exit(f"{cli} fehlt: erst das Ziel tarnel-cli bauen")
    keywords = [f"kw {i}" for i in range(args.keywords)]

    app_dir = tempfile.mkdtemp(prefix="tarnel-bench-proxy-")
    server = ThrottlingServer()
    times = {1: [], 4: []}
    try:
        with open(os.path.join(app_dir, "tarnel.ini"), "w", encoding="utf-8") as f:
            f.write("[Einstellungen]\nWaitWhenThrottled=1\n")
        with RealProxies() as proxies:
            four = [proxies.tinyproxy(f"127.0.0.{n}") for n in range(2, 6)]
            print(f"{args.keywords} Keywords, {args.runs} Läufe je Fall abwechselnd, höchstens {PER_SECOND} "
                  f"Antworten je Sekunde und Adresse", flush=True)
            for run in range(1, args.runs + 1):
                for count in (1, 4):
                    seconds, throttled, answered = harvest(cli, app_dir, server, four[:count], keywords)
                    times[count].append(seconds)
                    shares = ", ".join(f"{host}: {n}" for host, n in sorted(answered.items()))
                    print(f"Lauf {run}, {count} Proxy{'s' if count > 1 else ''}: {seconds:7.1f} s  "
                          f"({throttled} x 429; Antworten {shares})", flush=True)
    except ProxyUnavailable as reason:
        sys.exit(str(reason))
    finally:
        server.stop()
        shutil.rmtree(app_dir, ignore_errors=True)

    one, many = statistics.median(times[1]), statistics.median(times[4])
    ratio = many / one
    ok = ratio <= TARGET_RATIO
    print(f"Median 1 Proxy:  {one:7.1f} s")
    print(f"Median 4 Proxys: {many:7.1f} s")
    print(f"Verhältnis Median(4)/Median(1): {ratio:.2f}  Ziel <= {TARGET_RATIO:.2f}: {'ok' if ok else 'VERFEHLT'}")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
