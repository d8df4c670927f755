"""Real proxies for the tests and the benchmarks: tinyproxy (HTTP) and microsocks
(SOCKS5), each listening on a loopback address of its own and connecting out from it,
so that a server on 127.0.0.1 sees the proxy's address as its client's. Either may ask
for a name and password. Nothing is reachable from outside the machine.

    with RealProxies() as proxies:
        http = proxies.tinyproxy()                  # 127.0.0.2, a free port
        socks = proxies.microsocks(auth=("u", "p")) # 127.0.0.3
        strict = proxies.tinyproxy(refuse=True)     # 127.0.0.4, "403 Access denied" to all
        six = proxies.microsocks("::1")             # IPv6 loopback; its server sees 127.0.0.1
        gone = proxies.dead()                       # nothing listens there
        run(["--proxy", http.url(), "--proxy", socks.url("socks5h")])
        http.kill(); ...; http.restart()            # a proxy that dies and comes back

Every proxy is stopped when the block ends, also on an error; the configurations go to
a temporary folder that goes with them. The proxies are started with a parent-death
signal, so that they end with the process that started them even when it is killed.
Debian's packages tinyproxy and microsocks provide the programs
(scripts/install-deps.sh --tests).
"""

import os
import random
import shutil
import socket
import subprocess
import tempfile
import time

START_TIMEOUT_S = 10.0
STOP_TIMEOUT_S = 5.0


class ProxyUnavailable(RuntimeError):
    """The proxy's program is not installed or would not start."""


class Proxy:
    """One proxy: its kind ("http" or "socks5"), loopback address and port."""

    def __init__(self, kind, host, port, launch=None):
        self.kind = kind
        self.host = host
        self.port = port
        self._launch = launch  # starts its program again; None for a dead one
        self._process = None

    @property
    def label(self):
        """"127.0.0.2:8888" or "[::1]:8888", as the program's messages name a proxy."""
        return f"[{self.host}]:{self.port}" if ":" in self.host else f"{self.host}:{self.port}"

    def kill(self):
        """Ends the proxy at once (SIGKILL): its connections break off, new ones are refused."""
        if self._process is not None and self._process.poll() is None:
            self._process.kill()
            self._process.wait(STOP_TIMEOUT_S)

    def restart(self):
        """Starts the proxy again on its address and port, once it takes connections."""
        self.kill()
        self._process = self._launch()
        deadline = time.monotonic() + START_TIMEOUT_S
        while time.monotonic() < deadline and self._process.poll() is None:
            if accepts(self.host, self.port):
                return
            time.sleep(0.01)
        raise ProxyUnavailable(f"{self} did not start again")

    def url(self, scheme=None):
        """The proxy's URL; scheme replaces its own (say "socks5h" for a SOCKS5 proxy
        that is to resolve the target's name)."""
        return f"{scheme or self.kind}://{self.label}"

    def __repr__(self):
        return f"Proxy({self.url()})"


class ProxyKiller:
    """Kills one of the proxies (chosen at random) at a random moment, `times` times,
    and restarts it after a random while down: a proxy that dies in the middle of a run
    and comes back. Only one proxy is down at a time. It works in the calling thread,
    while the run goes on in another: a proxy restarted from a thread that then ends
    would get its parent-death signal.

        run = threading.Thread(target=harvest); run.start()
        kills = ProxyKiller([a, b, c], times=10).accompany(run)
    """

    def __init__(self, proxies, times=10, gap_s=(0.05, 0.25), down_s=(0.0, 0.15), seed=None):
        self.proxies = list(proxies)
        self.times = times
        self.kills = 0
        self.seed = seed if seed is not None else random.randrange(2 ** 32)
        self._random = random.Random(self.seed)
        self._gap_s = gap_s
        self._down_s = down_s

    def accompany(self, run):
        """Kills and restarts while the thread `run` is alive, until `times` kills; then
        waits for it to end. Returns the number of kills."""
        while self.kills < self.times:
            run.join(self._random.uniform(*self._gap_s))
            if not run.is_alive():
                break
            proxy = self._random.choice(self.proxies)
            proxy.kill()
            self.kills += 1
            time.sleep(self._random.uniform(*self._down_s))
            proxy.restart()
        run.join()
        return self.kills


def free_port(host):
    """A port on host where nothing listens now."""
    with socket.socket(socket.AF_INET6 if ":" in host else socket.AF_INET) as probe:
        probe.bind((host, 0))
        return probe.getsockname()[1]


def accepts(host, port):
    try:
        with socket.create_connection((host, port), timeout=0.5):
            return True
    except OSError:
        return False


class RealProxies:
    """Starts proxies on 127.0.0.2, 127.0.0.3, … in the order asked for (or on the
    address given), and stops them all in stop() or at the end of a with block."""

    def __init__(self, first_host=2):
        self._next_host = first_host
        self._taken = set()
        self._processes = []
        self.folder = tempfile.mkdtemp(prefix="tarnel-proxies-")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def address(self):
        """The next loopback address no proxy of this set has."""
        while f"127.0.0.{self._next_host}" in self._taken:
            self._next_host += 1
        if self._next_host > 254:
            raise ProxyUnavailable("no loopback address left")
        host = f"127.0.0.{self._next_host}"
        self._taken.add(host)
        return host

    def _host(self, host):
        if host is None:
            return self.address()
        self._taken.add(host)
        return host

    def tinyproxy(self, host=None, auth=None, refuse=False):
        """An HTTP proxy; with auth=(name, password) it answers 407 to every request
        that does not bring them, with refuse its page "403 Access denied" to every
        client (its Allow names another address). On an IPv6 address it connects out
        from 127.0.0.1."""
        host = self._host(host)

        def command(port, name):
            config = os.path.join(self.folder, name + ".conf")
            lines = [f"Port {port}", f"Listen {host}"] + ([] if ":" in host else [f"Bind {host}"]) + [
                "Timeout 30", "MaxClients 50", "LogLevel Critical", "DisableViaHeader Yes"]
            if auth:
                lines.append(f"BasicAuth {auth[0]} {auth[1]}")
            if refuse:
                lines.append("Allow 192.0.2.1")
            with open(config, "w", encoding="ascii") as f:
                f.write("\n".join(lines) + "\n")
            return ["tinyproxy", "-d", "-c", config]

        return self._start("http", host, "tinyproxy", command)

    def microsocks(self, host=None, auth=None):
        """A SOCKS5 proxy; with auth=(name, password) it offers only the name and
        password method."""
        host = self._host(host)

        def command(port, _name):
            argv = ["microsocks", "-i", host, "-p", str(port)] + ([] if ":" in host else ["-b", host])
            if auth:
                argv += ["-u", auth[0], "-P", auth[1]]
            return argv

        return self._start("socks5", host, "microsocks", command)

    def dead(self, host=None):
        """A proxy address where nothing listens: a connection to it is refused."""
        host = self._host(host)
        return Proxy("http", host, free_port(host))

    def _start(self, kind, host, program, command):
        if shutil.which(program) is None:
            raise ProxyUnavailable(f"{program} is not installed (scripts/install-deps.sh --tests)")
        # Ending with the starter: setpriv sets the parent-death signal, then runs the proxy.
        runner = ["setpriv", "--pdeathsig", "TERM", "--"] if shutil.which("setpriv") else []
        problem = ""
        for attempt in range(3):  # another program may take the free port first
            port = free_port(host)
            name = f"{program}-{host}-{port}"
            argv = runner + command(port, name)

            def launch(name=name, argv=argv):
                with open(os.path.join(self.folder, name + ".log"), "ab") as log:
                    process = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
                self._processes.append(process)
                return process

            proxy = Proxy(kind, host, port, launch)
            process = proxy._process = launch()
            deadline = time.monotonic() + START_TIMEOUT_S
            while time.monotonic() < deadline and process.poll() is None:
                if accepts(host, port):
                    return proxy
                time.sleep(0.02)
            self._end(process)
            with open(os.path.join(self.folder, name + ".log"), "rb") as f:
                problem = f.read().decode("utf-8", "replace").strip()
        raise ProxyUnavailable(f"{program} on {host} did not start: {problem or 'no message'}")

    @staticmethod
    def _end(process):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(STOP_TIMEOUT_S)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(STOP_TIMEOUT_S)

    def stop(self):
        """Stops every proxy started and removes the configurations."""
        processes, self._processes = self._processes, []
        for process in processes:
            try:
                self._end(process)
            except (OSError, subprocess.TimeoutExpired):
                pass
        shutil.rmtree(self.folder, ignore_errors=True)
