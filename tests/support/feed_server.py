#!/usr/bin/env python3
"""A local HTTP or HTTPS server for the feed download tests, on 127.0.0.1 only.

Serves the files below --root and a few routes that misbehave on purpose. Writes the
chosen port to --state/port once listening, and every request target, one a line, to
--state/requests.log before answering, and the bytes of every request's head, base64
encoded one a line, to --state/heads.log.
"""
import argparse
import base64
import os
import shutil
import ssl
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CHUNK = b"<" * 65536


class RecordingReader:
    """Reads through to the connection and keeps what was read: a request's head as sent."""

    def __init__(self, stream):
        self.stream = stream
        self.taken = bytearray()

    def readline(self, *args):
        line = self.stream.readline(*args)
        self.taken += line
        return line

    def read(self, *args):
        data = self.stream.read(*args)
        self.taken += data
        return data

    def __getattr__(self, name):
        return getattr(self.stream, name)


class Handler(BaseHTTPRequestHandler):
    def log_message(self, fmt, *args):
        pass

    def setup(self):
        if hasattr(self.request, "do_handshake"):
            self.request.do_handshake()
        super().setup()
        self.rfile = RecordingReader(self.rfile)

    def do_GET(self):
        with open(os.path.join(self.server.state, "requests.log"), "a", encoding="ascii") as log:
            log.write(self.path + "\n")
        with open(os.path.join(self.server.state, "heads.log"), "a", encoding="ascii") as log:
            log.write(base64.b64encode(bytes(self.rfile.taken)).decode("ascii") + "\n")
        self.rfile.taken.clear()
        parts = self.path.split("/")
        # "/goto?URL" has its query right after the route's name.
        route = parts[1].split("?", 1)[0] if len(parts) > 1 else ""
        if route == "status":
            self.answer(int(parts[2]), b"<html><body>Fehlerseite</body></html>")
        elif route == "redirect":
            left = int(parts[2])
            rest = "/".join(parts[3:])
            target = f"/redirect/{left - 1}/{rest}" if left > 1 else "/" + rest
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif route == "goto":
            self.send_response(302)
            self.send_header("Location", urllib.parse.unquote(self.path.split("?", 1)[1]))
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif route == "stall":
            time.sleep(30)
        elif route in ("stream", "declared"):
            size = int(parts[2])
            self.send_response(200)
            if route == "declared":
                self.send_header("Content-Length", str(size))
            self.end_headers()
            try:
                while size > 0:
                    piece = CHUNK[: min(size, len(CHUNK))]
                    self.wfile.write(piece)
                    size -= len(piece)
            except OSError:
                pass
        else:
            path = os.path.join(self.server.root, urllib.parse.unquote(self.path.split("?", 1)[0]).lstrip("/"))
            if not os.path.isfile(path):
                self.answer(404, b"<html><body>Nicht gefunden</body></html>")
                return
            with open(path, "rb") as f:
                body = f.read()
            self.answer(200, body, "application/rss+xml")

    def answer(self, status, body, content_type="text/html"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class QuietServer(ThreadingHTTPServer):
    # Clients that give up (a refused certificate, a time-out) are part of the tests.
    def handle_error(self, request, client_address):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--state", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()

    server = QuietServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.root = args.root
    server.state = args.state
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        # The handshake happens in the request's own thread, so a stalled client
        # cannot hold up the others.
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    port_file = os.path.join(args.state, "port")
    with open(port_file + ".tmp", "w", encoding="ascii") as f:
        f.write(str(server.server_address[1]))
    shutil.move(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
