"""Real proxies for the tests and the benchmarks: tinyproxy (HTTP) and microsocks
(SOCKS5), each listening on a loopback address of its own and connecting out from it,
so that a server on 127.0.0.1 sees the proxy's address as its client's. Either may ask
for a name and password. Nothing is reachable from outside the machine.

    with RealProxies() as proxies:
        http = proxies.tinyproxy()                  # 127.0.0.2, a free port
        socks = proxies.microsocks(auth=("u", "p")) # 127.0.0.3
        gone = proxies.dead()                       # nothing listens there
        run(["--proxy", http.url(), "--proxy", socks.url("socks5h")])

Every proxy is stopped when the block ends, also on an error; the configurations go to
a temporary folder that goes with them. The proxies are started with a parent-death
signal, so that they end with the process that started them even when it is killed.
Debian's packages tinyproxy and microsocks provide the programs
(scripts/install-deps.sh --tests).
"""

import os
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

    def __init__(self, kind, host, port):
        self.kind = kind
        self.host = host
        self.port = port

    @property
    def label(self):
        """"127.0.0.2:8888", as the program's messages name a proxy."""
        return f"{self.host}:{self.port}"

    def url(self, scheme=None):
        """The proxy's URL; scheme replaces its own (say "socks5h" for a SOCKS5 proxy
        that is to resolve the target's name)."""
        return f"{scheme or self.kind}://{self.label}"

    def __repr__(self):
        return f"Proxy({self.url()})"


def free_port(host):
    """A port on host where nothing listens now."""
    with socket.socket() as probe:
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

    def tinyproxy(self, host=None, auth=None):
        """An HTTP proxy; with auth=(name, password) it answers 407 to every request
        that does not bring them."""
        host = self._host(host)

        def command(port, name):
            config = os.path.join(self.folder, name + ".conf")
            lines = [f"Port {port}", f"Listen {host}", f"Bind {host}", "Timeout 30", "MaxClients 50",
                     "LogLevel Critical", "DisableViaHeader Yes"]
            if auth:
                lines.append(f"BasicAuth {auth[0]} {auth[1]}")
            with open(config, "w", encoding="ascii") as f:
                f.write("\n".join(lines) + "\n")
            return ["tinyproxy", "-d", "-c", config]

        return self._start("http", host, "tinyproxy", command)

    def microsocks(self, host=None, auth=None):
        """A SOCKS5 proxy; with auth=(name, password) it offers only the name and
        password method."""
        host = self._host(host)

        def command(port, _name):
            argv = ["microsocks", "-i", host, "-p", str(port), "-b", host]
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
            log = open(os.path.join(self.folder, name + ".log"), "wb")
            try:
                process = subprocess.Popen(runner + command(port, name), stdin=subprocess.DEVNULL, stdout=log,
                                           stderr=subprocess.STDOUT)
            finally:
                log.close()
            self._processes.append(process)
            deadline = time.monotonic() + START_TIMEOUT_S
            while time.monotonic() < deadline and process.poll() is None:
                if accepts(host, port):
                    return Proxy(kind, host, port)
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
