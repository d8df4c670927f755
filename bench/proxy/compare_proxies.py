#!/usr/bin/env python3
"""Two cases of harvests through proxies, each target checked.

Throttled: times a suggestion harvest through one proxy against the same harvest
through four, from a loopback server that, like a service that throttles per address,
answers each client address at most 5 times a second (a sliding second; above that 429
with Retry-After: 1). tarnel.ini holds "Warten bei Drosselung" (WaitWhenThrottled=1),
so a 429 makes the harvest wait and ask again. Four proxies on four addresses give four
times the answers a second: the target is a median time of at most 0.30 of one
proxy's (0.25 at best). Every run must answer every keyword.

Dying: a harvest of --dying-keywords keywords, four requests at once, through three
proxies of which one at a time is killed (SIGKILL) at a random moment and restarted
after a random while down (up to 0.15 s), ten times during the run; the server answers
every request after 10 ms and throttles nothing. The requests that were on their way
through the killed proxy, and those sent to it while it is down, go through the others:
the target is 0 keywords lost in every run. Each run is timed against the same
harvest without kills.

    bench/proxy/compare_proxies.py BUILD_DIR [RUNS] [--keywords N] [--dying-keywords N]
                                   [--case throttled|dying|both]

BUILD_DIR is an optimised build (build/bench); its tools/cli/tarnel-cli runs. RUNS
(default 3) runs of each case, alternating; --keywords (default 500) per throttled run:
a run through one proxy takes about N/5 seconds, 100 s for 500; --dying-keywords
(default 2000) per dying run, about 6 s. The proxies are tinyproxy on 127.0.0.2 to
127.0.0.5 (tests/support/real_proxies.py; Debian's tinyproxy, installed by
scripts/install-deps.sh --tests). Exit status 1 when a target is missed.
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
import re
import tempfile
import threading
import time
import urllib.parse

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(here))
sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
sys.path.insert(0, os.path.join(root, "tests", "support"))
from real_proxies import ProxyKiller, ProxyUnavailable, RealProxies  # noqa: E402

PER_SECOND = 5
TARGET_RATIO = 0.30
DYING_KILLS = 10
DYING_DELAY_S = 0.010
DYING_PARALLEL = 4


class ThrottlingServer:
    """Google's suggestion service on 127.0.0.1 as far as the harvest sees it: the XML
    answer of /complete/search?output=toolbar&q=KEYWORD with two suggestions, "KEYWORD
    eins" and "KEYWORD zwei"; at most PER_SECOND answers a second to each client
    address, 429 with Retry-After: 1 to the rest."""

    def __init__(self):
        self._lock = threading.Lock()
        self.reset()
        # The dying case: no throttling, every answer after this long.
        self.delay_s = None
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
                keyword = query.get("q", [""])[0]
                if server.delay_s is not None:
                    time.sleep(server.delay_s)
                    with server._lock:
                        server.answered[self.client_address[0]] += 1
                elif not server.admit(self.client_address[0]):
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

            def handle_error(self, request, client_address):
                # A proxy killed in the dying case takes its connections with it.
                if not isinstance(sys.exc_info()[1], ConnectionError):
                    super().handle_error(request, client_address)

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


# What tarnel-cli may say after a dying run: the proxies it left out while they were down.
LEFT_OUT = re.compile(r"^tarnel-cli: Proxy \S+ (nicht erreichbar|antwortet nicht)\.( Proxy \S+ (nicht erreichbar|antwortet "
                      r"nicht)\.)*$")


def harvest_dying(cli, app_dir, server, proxies, keywords, kills):
    """One run of tarnel-cli suggest with DYING_PARALLEL requests at once through the
    proxies, `kills` of them killed and restarted while it runs (in this thread: see
    ProxyKiller). Its seconds, the keywords lost, the kills made and what it said."""
    argv = [cli, "suggest", "--app-dir", app_dir, "--google-host", f"127.0.0.1:{server.port}", "--format", "json",
            "-q", "--parallel", str(DYING_PARALLEL)]
    for proxy in proxies:
        argv += ["--proxy", proxy.url()]
    server.reset()
    ran = {}

    def run():
        ran["done"] = subprocess.run(argv, input="".join(k + "\n" for k in keywords).encode(), capture_output=True,
                                     timeout=len(keywords) * DYING_DELAY_S + 120)

    start = time.perf_counter()
    runner = threading.Thread(target=run)
    runner.start()
    killer = ProxyKiller(proxies, times=kills)
    made = killer.accompany(runner)
    elapsed = time.perf_counter() - start
    done = ran["done"]
    told = done.stderr.decode("utf-8", "replace").strip()
    if done.returncode not in (0, 1) or (told and not LEFT_OUT.match(told)):
        sys.exit(f"Ausfälle (Startwert {killer.seed}): Rückgabewert {done.returncode}: {told}")
    try:
        found = json.loads(done.stdout)
    except ValueError:
        found = []
    answered = {k["keyword"] for k in found if [s["suggestion"] for s in k["suggestions"]] ==
                [k["keyword"] + " eins", k["keyword"] + " zwei"]}
    return elapsed, len(keywords) - len(answered & set(keywords)), made, told


def compare_throttled(cli, app_dir, server, four, args):
    """The throttled case; True when its target is met."""
    keywords = [f"kw {i}" for i in range(args.keywords)]
    with open(os.path.join(app_dir, "tarnel.ini"), "w", encoding="utf-8") as f:
        f.write("[Einstellungen]\nWaitWhenThrottled=1\n")
    server.delay_s = None
    times = {1: [], 4: []}
    print(f"Gedrosselt: {args.keywords} Keywords, {args.runs} Läufe je Fall abwechselnd, höchstens {PER_SECOND} "
          f"Antworten je Sekunde und Adresse", flush=True)
    for run in range(1, args.runs + 1):
        for count in (1, 4):
            seconds, throttled, answered = harvest(cli, app_dir, server, four[:count], keywords)
            times[count].append(seconds)
            shares = ", ".join(f"{host}: {n}" for host, n in sorted(answered.items()))
            print(f"Lauf {run}, {count} Proxy{'s' if count > 1 else ''}: {seconds:7.1f} s  "
                  f"({throttled} x 429; Antworten {shares})", flush=True)
    one, many = statistics.median(times[1]), statistics.median(times[4])
    ratio = many / one
    ok = ratio <= TARGET_RATIO
    print(f"Median 1 Proxy:  {one:7.1f} s")
    print(f"Median 4 Proxys: {many:7.1f} s")
    print(f"Verhältnis Median(4)/Median(1): {ratio:.2f}  Ziel <= {TARGET_RATIO:.2f}: {'ok' if ok else 'VERFEHLT'}",
          flush=True)
    return ok


def compare_dying(cli, app_dir, server, three, args):
    """The dying case; True when no run lost a keyword."""
    keywords = [f"kw {i}" for i in range(args.dying_keywords)]
    with open(os.path.join(app_dir, "tarnel.ini"), "w", encoding="utf-8") as f:
        f.write("[Einstellungen]\n")
    server.delay_s = DYING_DELAY_S
    print(f"Ausfälle: {args.dying_keywords} Keywords, {DYING_PARALLEL} Anfragen gleichzeitig über {len(three)} Proxys, "
          f"{args.runs} Läufe je Fall abwechselnd, {DYING_KILLS} Ausfälle je Lauf mit Ausfällen", flush=True)
    times = {0: [], DYING_KILLS: []}
    lost_in_all = 0
    for run in range(1, args.runs + 1):
        for kills in (0, DYING_KILLS):
            seconds, lost, made, told = harvest_dying(cli, app_dir, server, three, keywords, kills)
            times[kills].append(seconds)
            lost_in_all += lost
            shares = ", ".join(f"{host}: {n}" for host, n in sorted(server.answered.items()))
            print(f"Lauf {run}, {made:2} Ausfälle: {seconds:6.1f} s, {lost} Keywords verloren  (Antworten {shares})"
                  + (f"\n    {told}" if told else ""), flush=True)
    calm, dying = statistics.median(times[0]), statistics.median(times[DYING_KILLS])
    ok = lost_in_all == 0
    print(f"Median ohne Ausfälle: {calm:6.1f} s")
    print(f"Median mit {DYING_KILLS} Ausfällen: {dying:6.1f} s  (Verhältnis {dying / calm:.2f})")
    print(f"Verlorene Keywords in allen Läufen: {lost_in_all}  Ziel 0: {'ok' if ok else 'VERFEHLT'}", flush=True)
    return ok


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("runs", nargs="?", type=int, default=3)
    parser.add_argument("--keywords", type=int, default=500)
    parser.add_argument("--dying-keywords", type=int, default=2000)
    parser.add_argument("--case", choices=("throttled", "dying", "both"), default="both")
    args = parser.parse_args()
    cli = os.path.join(args.build_dir, "tools", "cli", "tarnel-cli")
    if not os.access(cli, os.X_OK):
        sys.exit(f"{cli} fehlt: erst das Ziel tarnel-cli bauen")

    app_dir = tempfile.mkdtemp(prefix="tarnel-bench-proxy-")
    server = ThrottlingServer()
    ok = True
    try:
        with RealProxies() as proxies:
            four = [proxies.tinyproxy(f"127.0.0.{n}") for n in range(2, 6)]
            if args.case in ("throttled", "both"):
                ok = compare_throttled(cli, app_dir, server, four, args) and ok
            if args.case in ("dying", "both"):
                ok = compare_dying(cli, app_dir, server, four[:3], args) and ok
    except ProxyUnavailable as reason:
        sys.exit(str(reason))
    finally:
        server.stop()
        shutil.rmtree(app_dir, ignore_errors=True)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
